#include "sqlite/DatabaseCopy.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class DatabaseCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("vornel-dbcopy");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // A database of `rows` rows in table t (a, b), in the journal mode given.
    void makeDatabase(const std::string& name, int rows, const char* journalMode = "delete")
    {
        CppSQLite3DB db;
        db.open(path(name).c_str());
        db.execDML("CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);");
        for (int i = 1; i <= rows; ++i)
            db.execDML(("INSERT INTO t(b) VALUES('row " + std::to_string(i) + "');").c_str());
        if (std::string(journalMode) != "delete")
            db.execQuery((std::string("PRAGMA journal_mode = ") + journalMode + ";").c_str());
    }

    fs::path m_dir;
};

std::string Bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A raw connection that keeps a WAL-mode file's committed work in its "-wal" (no
// checkpoint while it is open, none on close).
sqlite3* OpenWalWriter(const std::string& file)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;", nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

TEST_F(DatabaseCopyTest, StampChangesWithCommittedWorkOnly)
{
    makeDatabase("r.db", 3);
    const std::string file = path("r.db");
    const DatabaseFileStamp before = ReadDatabaseFileStamp(file.c_str());
    ASSERT_TRUE(before.IsValid());
    EXPECT_TRUE(before.database);

    // Reading leaves the stamp as it was.
    {
        CppSQLite3DB reader;
        reader.openReadOnly(file.c_str());
        EXPECT_EQ(reader.execScalar("SELECT count(*) FROM t;"), 3);
    }
    EXPECT_TRUE(ReadDatabaseFileStamp(file.c_str()) == before);

    // A commit changes it: the header counts it.
    {
        CppSQLite3DB writer;
        writer.open(file.c_str());
        writer.execDML("UPDATE t SET b = 'x' WHERE a = 1;");
    }
    const DatabaseFileStamp committed = ReadDatabaseFileStamp(file.c_str());
    EXPECT_NE(committed.changeCounter, before.changeCounter);
    EXPECT_FALSE(committed == before);

    // A file that is not a database changes with its bytes; a missing one is not valid.
    Write(path("plain.txt"), "one");
    const DatabaseFileStamp plain = ReadDatabaseFileStamp(path("plain.txt").c_str());
    EXPECT_TRUE(plain.IsValid());
    EXPECT_FALSE(plain.database);
    Write(path("plain.txt"), "other");
    EXPECT_FALSE(ReadDatabaseFileStamp(path("plain.txt").c_str()) == plain);
    EXPECT_FALSE(ReadDatabaseFileStamp(path("missing.db").c_str()).IsValid());
    EXPECT_FALSE(ReadDatabaseFileStamp(m_dir.string().c_str()).IsValid());
}

TEST_F(DatabaseCopyTest, StampSeesWorkCommittedIntoAWal)
{
    makeDatabase("w.db", 3, "wal");
    const std::string file = path("w.db");
    sqlite3* writer = OpenWalWriter(file);
    ASSERT_EQ(sqlite3_exec(writer, "INSERT INTO t(b) VALUES('first');", nullptr, nullptr, nullptr), SQLITE_OK);
    const DatabaseFileStamp before = ReadDatabaseFileStamp(file.c_str());
    ASSERT_GT(before.walSize, 0);

    ASSERT_EQ(sqlite3_exec(writer, "INSERT INTO t(b) VALUES('second');", nullptr, nullptr, nullptr), SQLITE_OK);
    const DatabaseFileStamp after = ReadDatabaseFileStamp(file.c_str());
    // The database file itself is untouched by a commit into the WAL.
    EXPECT_EQ(Bytes(file).size(), (size_t)before.size);
    EXPECT_EQ(after.changeCounter, before.changeCounter);
    EXPECT_FALSE(after == before);
    sqlite3_close(writer);
}

} // namespace
