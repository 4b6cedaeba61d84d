// The database stamp's own unit: the -wal frame reader fed bytes, the rule of the pages a
// database's files hold, and the digest, which every shaped change of the content moves.
#include "sqlite/DatabaseCopy.h"
#include "testing/crafteddb.h"
#include "testing/tempdir.h"
#include "testing/walfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Page(char fill, std::uint32_t pageSize = 4096)
{
    return std::string(pageSize, fill);
}

const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(WalFrameReader, CountsOnlyCommittedFramesThatSqliteWouldRecover)
{
    const std::string two = MakeWal(4096, {{1, 0, Page('a')}, {2, 2, Page('b')}, {1, 2, Page('c')}, {3, 0, Page('d')}});
    std::string broken = two;
    broken[32 + 2 * (24 + 4096) + 100] ^= 1;   // the third frame's page, its checksum no longer holds
    std::string otherSalt = MakeWal(4096, {{1, 1, Page('a')}, {2, 2, Page('b')}});
    otherSalt[32 + 24 + 4096 + 8] ^= 1;   // a frame of another generation of the -wal,
    FixWalChecksums(otherSalt);           // its checksums right
    const std::string cut = two.substr(0, 32 + 3 * (24 + 4096) - 1);
    std::string badHeader = two;
    badHeader[24] ^= 1;
    const struct Case {
        const char* what;
        std::string wal;
        std::uint32_t pageSize;
        std::uint32_t pages;                      // the last commit's count
        std::map<std::uint32_t, int> latest;      // page -> index of the frame of its newest image
        int read;                                 // the frames SQLite reads, up to the last commit
    } cases[] = {
        {"two commits, then a frame of no commit", two, 4096, 2, {{1, 2}, {2, 1}}, 3},
        {"a frame that fails its checksum ends the frames", broken, 4096, 2, {{1, 0}, {2, 1}}, 2},
        {"a frame of other salts ends them", otherSalt, 4096, 1, {{1, 0}}, 1},
        {"a frame cut short is not read", cut, 4096, 2, {{1, 0}, {2, 1}}, 2},
        {"zeros after the frames, as a hole reads", two + std::string(1 << 20, '\0'), 4096, 2, {{1, 2}, {2, 1}}, 3},
        {"a header whose checksum fails", badHeader, 4096, 0, {}, 0},
        {"a page size other than the database's", two, 8192, 0, {}, 0},
        {"a page size SQLite never uses", two, 4095, 0, {}, 0},
        {"nothing", "", 4096, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WalFrames frames = ReadWalFrames(Bytes(c.wal), c.wal.size(), c.pageSize);
        EXPECT_EQ(frames.pages, c.pages);
        std::map<std::uint32_t, std::uint64_t> latest;
        for (const auto& [page, frame] : c.latest)
            latest[page] = 32 + (std::uint64_t)frame * (24 + 4096) + 24;
        EXPECT_EQ(frames.latest, latest);
        EXPECT_EQ(frames.bytes, c.read ? 32 + (std::uint64_t)c.read * (24 + 4096) : 0);
    }
}

TEST(PagesTheFilesHold, OnlyTheFilesPagesAndTheWalsCommittedFramesCount)
{
    const std::uint32_t big = 0x400000;
    const std::string walOfOne = MakeWal(4096, {{1, big, Page('a')}});
    std::string zeros = walOfOne;
    zeros.resize(zeros.size() + (64 << 20), '\0');   // as a hole reads: no frame
    const std::string framed = MakeWal(4096, {{3, 0, Page('c')}, {4, 4, Page('d')}});
    const std::string uncommitted = MakeWal(4096, {{3, 0, Page('c')}, {4, 0, Page('d')}});
    // Pages of 512 bytes: SQLite's lock page, 2097153, is never written, in a file or a -wal.
    const std::uint32_t lockPage = 0x40000000 / 512 + 1;
    const std::string pastLock = MakeWal(512, {{lockPage + 1, lockPage + 1, Page('e', 512)}});
    const struct Case {
        const char* what;
        std::uint64_t pages, filePages;
        const std::string& wal;
        std::uint32_t pageSize;
        bool held;
    } cases[] = {
        {"the file's own pages", 2, 2, uncommitted, 4096, true},
        {"a page past the file and any frame", 3, 2, uncommitted, 4096, false},
        {"pages in committed frames", 4, 2, framed, 4096, true},
        {"one more than the frames hold", 5, 2, framed, 4096, false},
        {"frames that no commit ends", 4, 2, uncommitted, 4096, false},
        {"real frames of one page claiming more", big, 2, walOfOne, 4096, false},
        {"zeros after a frame claiming more", big, 2, zeros, 4096, false},
        {"the lock page skipped", lockPage + 1, lockPage - 1, pastLock, 512, true},
        {"the lock page and one more missing", lockPage + 2, lockPage - 1, pastLock, 512, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FilesHoldPages(c.pages, c.filePages, ReadWalFrames(Bytes(c.wal), c.wal.size(), c.pageSize), c.pageSize),
                  c.held);
    }
}

class DatabaseStampTest : public ::testing::Test {
public:
    void SetUp() override
    {
        m_dir = MakeTestFolder("vornel-dbstamp");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

// Runs `sql` on `db` with `blob` bound to its parameter.
void RunWithBlob(sqlite3* db, const char* sql, const std::string& blob)
{
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_blob(statement, 1, blob.data(), (int)blob.size(), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
}

// `bytes` with the little-endian 64-bit word at `at` changed by `bits`.
std::string Flipped(std::string bytes, size_t at, std::uint64_t bits)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = (char)(bytes[at + i] ^ (char)(bits >> (8 * i)));
    return bytes;
}

TEST_F(DatabaseStampTest, ACommittedChangeMovesTheStampHoweverItIsShaped)
{
    // Changes of two words that a multiply-and-shift digest of eight-byte words cancels: a
    // word differing only in its top bit, then one differing in the bits the shift moved
    // that bit to; and others of their kind.
    const std::uint64_t top = 1ULL << 63;
    const struct Shape {
        const char* what;
        std::uint64_t first, second;
    } shapes[] = {
        {"top bit, then bits 63 and 34", top, top | 1ULL << 34},
        {"top bit, then bits 63, 34 and 5", top, top | 1ULL << 34 | 1ULL << 5},
        {"top bit alone", top, 0},
        {"bit 34, then bit 5", 1ULL << 34, 1ULL << 5},
    };
    std::string blob(200, '\0');
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = (char)(i * 37 + 11);
    int round = 0;
    for (const char* mode : {"delete", "wal"})
        for (int pageSize : {4096, 65536})
            for (const Shape& shape : shapes)
                for (size_t word : {0, 64, 168}) {
                    SCOPED_TRACE(std::string(mode) + ", pages of " + std::to_string(pageSize) + ", " + shape.what +
                                 ", word " + std::to_string(word));
                    const std::string file = path("shaped" + std::to_string(++round) + ".db");
                    sqlite3* db = nullptr;
                    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
                    const std::string setup = "PRAGMA page_size = " + std::to_string(pageSize) +
                                              "; CREATE TABLE t(b BLOB); PRAGMA journal_mode = " + mode +
                                              "; PRAGMA wal_autocheckpoint = 0;";
                    ASSERT_EQ(sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
                    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                    RunWithBlob(db, "INSERT INTO t VALUES (?);", blob);
                    sqlite3_exec(db, "PRAGMA wal_checkpoint;", nullptr, nullptr, nullptr);
                    // The change is laid on the digest's words: the blob's place in its page.
                    const std::string image = crafteddb::Read(file);
                    const size_t at = image.find(blob);
                    ASSERT_NE(at, std::string::npos);
                    const size_t aligned = (8 - at % 8) % 8 + word;
                    const std::string changed =
                        Flipped(Flipped(blob, aligned, shape.first), aligned + 8, shape.second);
                    const DatabaseFileStamp before = ReadDatabaseFileStamp(file.c_str());
                    RunWithBlob(db, "UPDATE t SET b = ?;", changed);
                    sqlite3_close(db);
                    // The new value lies where the old one did, in the file or a -wal frame.
                    const std::string after = crafteddb::Read(std::string(mode) == "wal" ? file + "-wal" : file);
                    const size_t now = after.find(changed);
                    ASSERT_NE(now, std::string::npos);
                    EXPECT_EQ(std::string(mode) == "wal" ? (now - 32) % (pageSize + 24) - 24 : now % pageSize,
                              at % pageSize);
                    EXPECT_FALSE(ReadDatabaseFileStamp(file.c_str()) == before);
                }
}

} // namespace
