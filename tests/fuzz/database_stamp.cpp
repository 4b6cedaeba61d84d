// The committed frames of a "-wal" another program wrote, as the stamp and the copy read
// them (header, salts, running checksums, the last commit), and the rule of the pages a
// database's files hold: the frame reader is fed the input's bytes directly, then the
// stamp of a database whose -wal is the input is read through the files. The input is the
// -wal; its page size is kept when SQLite uses it (512 otherwise), and its checksums are
// set right, so that every input reaches the frames (salts, page numbers and commit sizes
// as it has them).
#include "sqlite/DatabaseCopy.h"
#include "testing/walfile.h"

#include "fuzz_support.h"

#include <sqlite3.h>

#include <map>
#include <string>

namespace {

// A small database of pages of `pageSize` bytes, made once.
const std::string& Database(std::uint32_t pageSize)
{
    static std::map<std::uint32_t, std::string> made;
    std::string& path = made[pageSize];
    if (path.empty()) {
        path = FuzzScratchFolder() + "stamp" + std::to_string(pageSize) + ".db";
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        const std::string sql = "PRAGMA page_size = " + std::to_string(pageSize) +
                                "; create table if not exists t (x); insert into t values (1);";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string wal(reinterpret_cast<const char*>(data), size);
    std::uint32_t pageSize = 512;
    if (wal.size() >= 32) {
        auto* header = reinterpret_cast<unsigned char*>(wal.data());
        const std::uint32_t given = walfile::Get32(header + 8);
        if (given >= 512 && given <= 65536 && (given & (given - 1)) == 0)
            pageSize = given;
        walfile::Put32(header, 0x377f0682 | (walfile::Get32(header) & 1));
        walfile::Put32(header + 8, pageSize);
        FixWalChecksums(wal);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(wal.data());
    const WalFrames frames = ReadWalFrames(bytes, wal.size(), pageSize);
    // What SQLite reads of the -wal (and a private copy of it takes) is its header and whole
    // frames, within the input, and only when a commit ends them; every newest image the
    // reader points at lies in it.
    if ((frames.bytes != 0) != frames.any() || frames.bytes > wal.size() ||
        (frames.bytes != 0 && (frames.bytes - 32) % (24 + pageSize) != 0))
        __builtin_trap();
    for (const auto& entry : frames.latest)
        if (entry.first == 0 || entry.second < 32 + 24 || entry.second + pageSize > frames.bytes)
            __builtin_trap();
    // The rule never counts more pages than the file's and the frames' (the lock page aside).
    for (std::uint64_t filePages : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(frames.pages)})
        if (FilesHoldPages(frames.pages, filePages, frames, pageSize) &&
            frames.pages > filePages + frames.latest.size() + 1)
            __builtin_trap();

    const std::string& database = Database(pageSize);
    if (!FuzzWriteFile(database + "-wal", bytes, wal.size()))
        return 0;
    // Read from the file, the frames are those of its bytes.
    const WalFrames read = ReadWalFile(database + "-wal", pageSize);
    if (read.pages != frames.pages || read.bytes != frames.bytes || read.latest != frames.latest)
        __builtin_trap();
    (void)ReadDatabaseFileStamp(database.c_str());
    return 0;
}
