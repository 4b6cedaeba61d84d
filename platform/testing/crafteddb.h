// Damaged and crafted database files whose header or "-wal" claims far more pages than
// they hold, as a damaged disk or a file made to hold a program would; and the bytes a
// process has read and written, a measure of work that does not depend on the machine.
#pragma once

#include "testing/walfile.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct CraftedDatabase {
    std::string what;
    std::string file;
    bool damaged;   // claims pages that the file and its -wal do not hold
};

namespace crafteddb {

inline std::string Read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Write(const std::string& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The page count of a database file's header set to `pages`.
inline std::string WithPageCount(std::string bytes, std::uint32_t pages)
{
    walfile::Put32(reinterpret_cast<unsigned char*>(bytes.data()) + 28, pages);
    return bytes;
}

// A small real database with pages of `pageSize` bytes.
inline std::string SmallDatabase(const std::string& file, int pageSize)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string sql = "PRAGMA page_size = " + std::to_string(pageSize) + "; create table t(x); insert into t values (1);";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return Read(file);
}

} // namespace crafteddb

// The crafted files, made in `folder` (names starting "crafted-") from the real database
// `real` (in rollback mode, of at least four pages).
inline std::vector<CraftedDatabase> MakeCraftedDatabases(const std::string& folder, const std::string& real)
{
    using namespace crafteddb;
    const std::string bytes = Read(real);
    const std::uint32_t pageSize = (std::uint32_t)(unsigned char)bytes[16] << 8 | (unsigned char)bytes[17];
    const std::string firstPage = bytes.substr(0, pageSize);
    auto path = [&](const char* name) { return folder + "/crafted-" + name + ".db"; };
    std::vector<CraftedDatabase> made = {
        {"one flipped bit in the header's page count", path("flipped"), true},
        {"pages of 512 bytes, 0xFFFFFFF0 claimed", path("p512"), true},
        {"pages of 65536 bytes, 0x7FFFFFFF claimed", path("p65536"), true},
        {"a -wal committing 0xFFFFFFF0 pages, the header's count intact", path("walcommit"), false},
        {"a -wal committing 0xFFFFFFF0 pages with a first page claiming them", path("walheader"), true},
        {"a file cut short", path("short"), true},
        {"a -wal of one frame claiming 0x400000 pages, made as long as them by a hole", path("sparsewal"), true},
    };
    std::string flipped = bytes;
    flipped[28] = (char)(flipped[28] ^ 0x80);
    Write(made[0].file, flipped);
    Write(made[1].file, WithPageCount(SmallDatabase(made[1].file, 512), 0xFFFFFFF0));
    Write(made[2].file, WithPageCount(SmallDatabase(made[2].file, 65536), 0x7FFFFFFF));
    Write(made[3].file, bytes);
    Write(made[3].file + "-wal", MakeWal(pageSize, {{1, 0xFFFFFFF0, firstPage}}));
    Write(made[4].file, bytes);
    Write(made[4].file + "-wal", MakeWal(pageSize, {{1, 0xFFFFFFF0, WithPageCount(firstPage, 0xFFFFFFF0)}}));
    Write(made[5].file, bytes.substr(0, bytes.size() / 2 + 100));
    // Its apparent size covers every claimed page; its bytes on disk hold one frame.
    const std::uint32_t claim = 0x400000;
    Write(made[6].file, bytes);
    Write(made[6].file + "-wal", MakeWal(pageSize, {{1, claim, WithPageCount(firstPage, claim)}}));
    std::filesystem::resize_file(made[6].file + "-wal", 32 + (std::uintmax_t)claim * (pageSize + 24));
    return made;
}

// The bytes this process has read and written through system calls so far.
inline long long ProcessIoBytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0, total = 0;
    while (io >> key >> value)
        if (key == "rchar:" || key == "wchar:")
            total += value;
    return total;
}

// The bytes of a file and its -wal that are on the disk: a hole counts for nothing.
inline long long FileAndWalBytes(const std::string& file)
{
    long long bytes = 0;
    for (const std::string& f : {file, file + "-wal"}) {
        struct stat st {};
        if (stat(f.c_str(), &st) == 0)
            bytes += std::min<long long>(st.st_size, (long long)st.st_blocks * 512);
    }
    return bytes;
}
