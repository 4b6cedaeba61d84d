// A database that a test made itself, opened to read what the code under test left in it.
// It is read as the layer reads a file (read-only, a WAL-mode file left as it is), but without
// the time bound of a step meant for files from outside: an integrity check on a loaded machine,
// or under a sanitizer, may take longer than that bound, and the file is the test's own.
#pragma once

#include "sqlite/CppSQLite3.h"

#include <string>

inline void OpenOwnDatabaseToRead(CppSQLite3DB& db, const std::string& file)
{
    db.openReadOnly(file.c_str());
    db.limitOutsideFile(kOutsideValueLimit, 0);
}
