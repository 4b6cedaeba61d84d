// What a person reads when a file or a database fails: the reason in plain words, never a
// library's code ("SQLITE_FULL[13]: ...").
#pragma once

#include "vafx.h"


// The reason of a file error in the thread's language, naming the file by its name
// ("The disk is full while writing esporta.txt." / "Disco pieno durante la scrittura di ...").
CString FileFailureReason(const CFileException& e);

// The reason of a write that found no room on the disk, naming the file written
// ("The disk is full while writing Register.db."), as FileFailureReason says it.
CString DiskFullReason(const CString& strFileName);

// The reason of a database error: SQLite's own words without the code in front of them
// ("database or disk is full").
CString DatabaseFailureReason(const CppSQLite3Exception& e);

// A program's failure message followed, on a line of its own, by the reason.
CString WithReason(const CString& message, const CString& reason);
