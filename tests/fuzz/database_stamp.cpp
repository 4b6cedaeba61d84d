// The stamp of a database whose "-wal" another program wrote: the frames are read as
// SQLite's recovery reads them (header, salts, running checksums, the last commit).
#include "sqlite/DatabaseCopy.h"

#include "fuzz_support.h"

#include <sqlite3.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string database = [] {
        const std::string path = FuzzScratchFolder() + "stamp.db";
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA page_size = 4096; create table if not exists t (x); insert into t values (1);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    if (!FuzzWriteFile(database + "-wal", data, size))
        return 0;
    (void)ReadDatabaseFileStamp(database.c_str());
    return 0;
}
