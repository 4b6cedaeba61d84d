// The stamp of a database whose "-wal" another program wrote: the frames are read as
// SQLite's recovery reads them (header, salts, running checksums, the last commit), and a
// page count is believed only as far as the file and the -wal hold its pages. The input
// is the -wal; its page size is made the database's and its checksums are set right, so
// that every input reaches the frames (salts, page numbers and commit sizes as it has them).
#include "sqlite/DatabaseCopy.h"
#include "testing/walfile.h"

#include "fuzz_support.h"

#include <sqlite3.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string database = [] {
        const std::string path = FuzzScratchFolder() + "stamp.db";
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA page_size = 512; create table if not exists t (x); insert into t values (1);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    std::string wal(reinterpret_cast<const char*>(data), size);
    if (wal.size() >= 32) {
        auto* header = reinterpret_cast<unsigned char*>(wal.data());
        walfile::Put32(header, 0x377f0682 | (walfile::Get32(header) & 1));
        walfile::Put32(header + 8, 512);
        FixWalChecksums(wal);
    }
    if (!FuzzWriteFile(database + "-wal", reinterpret_cast<const uint8_t*>(wal.data()), wal.size()))
        return 0;
    (void)ReadDatabaseFileStamp(database.c_str());
    return 0;
}
