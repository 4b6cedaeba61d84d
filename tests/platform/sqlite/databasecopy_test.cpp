#include "sqlite/DatabaseCopy.h"
#include "sqlite/DatabaseFiles.h"
#include "core/runtimefolder.h"
#include "testing/crafteddb.h"
#include "testing/filesizelimit.h"
#include "testing/ownreader.h"
#include "testing/readonlyfile.h"
#include "testing/readonlyfolder.h"
#include "testing/nonregularfiles.h"
#include "testing/sqlitewriter.h"
#include "testing/stoppedcopy.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DatabaseCopyTest : public ::testing::Test {
public:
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

    // The names in the test's folder.
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir))
            found.insert(entry.path().filename().string());
        return found;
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

    // Reading, or copying, leaves the stamp as it was: of a file in rollback mode, and of
    // files in WAL mode without and with committed work in their "-wal".
    makeDatabase("w.db", 3, "wal");
    makeDatabase("wal.db", 3, "wal");
    sqlite3* writer = OpenWalWriter(path("wal.db"));
    sqlite3_exec(writer, "INSERT INTO t(b) VALUES('in the wal');", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    for (const char* name : {"r.db", "w.db", "wal.db"}) {
        SCOPED_TRACE(name);
        const std::string read = path(name);
        const DatabaseFileStamp untouched = ReadDatabaseFileStamp(read.c_str());
        {
            CppSQLite3DB reader;
            OpenOwnDatabaseToRead(reader, read);
            EXPECT_GE(reader.execScalar("SELECT count(*) FROM t;"), 3);
        }
        EXPECT_EQ(CopyDatabaseFile(read.c_str(), path("copy.db").c_str()).result, DatabaseCopyResult::Ok);
        EXPECT_TRUE(ReadDatabaseFileStamp(read.c_str()) == untouched);
    }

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
    ASSERT_GT(fs::file_size(file + "-wal"), 0u);

    ASSERT_EQ(sqlite3_exec(writer, "INSERT INTO t(b) VALUES('second');", nullptr, nullptr, nullptr), SQLITE_OK);
    const DatabaseFileStamp after = ReadDatabaseFileStamp(file.c_str());
    // The database file itself is untouched by a commit into the WAL.
    EXPECT_EQ(Bytes(file).size(), (size_t)before.size);
    EXPECT_EQ(after.changeCounter, before.changeCounter);
    EXPECT_FALSE(after == before);
    sqlite3_close(writer);
}

// Whether another process can start writing the file (the sqlite3 tool, no waiting).
bool AnotherProcessCanWrite(const std::string& file)
{
    const std::string command = "sqlite3 -cmd '.timeout 0' '" + file + "' 'BEGIN IMMEDIATE; ROLLBACK;' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

TEST_F(DatabaseCopyTest, ReadingAStampOrCopyingLeavesTheLocksOfOtherConnectionsHeld)
{
    makeDatabase("held.db", 3);
    const std::string file = path("held.db");
    CppSQLite3DB writer;
    writer.open(file.c_str());
    writer.execDML("BEGIN IMMEDIATE;");
    ASSERT_FALSE(AnotherProcessCanWrite(file));
    EXPECT_TRUE(ReadDatabaseFileStamp(file.c_str()).database);
    EXPECT_EQ(CopyDatabaseFile(file.c_str(), path("copy.db").c_str()).result, DatabaseCopyResult::Ok);
    EXPECT_FALSE(AnotherProcessCanWrite(file));
    writer.execDML("ROLLBACK;");
    EXPECT_TRUE(AnotherProcessCanWrite(file));
}

// The rows of t and SQLite's verdict on the file, read through a fresh connection.
std::string Content(const std::string& file)
{
    CppSQLite3DB db;
    OpenOwnDatabaseToRead(db, file);
    std::string text = db.getTable("PRAGMA integrity_check;").fieldValue(0);
    CppSQLite3Query q = db.execQuery("SELECT count(*), total(length(b)), max(b) FROM t;");
    return text + " " + q.getStringField(0) + " " + q.getStringField(1) + " " + q.getStringField(2);
}

TEST_F(DatabaseCopyTest, ReadingAFileToCopyItLeavesItAndItsJournalsAsTheyWere)
{
    struct Case {
        const char* name;
        const char* sidecar;
        std::function<std::string(DatabaseCopyTest&)> make;   // returns the committed content
    };
    const Case cases[] = {
        {"committed work in a WAL", "-wal",
         [](DatabaseCopyTest& t) {
             t.makeDatabase("src.db", 3, "wal");
             sqlite3* writer = OpenWalWriter(t.path("src.db"));
             sqlite3_exec(writer, "INSERT INTO t(b) VALUES('wal 1'); INSERT INTO t(b) VALUES('wal 2');", nullptr,
                          nullptr, nullptr);
             sqlite3_close(writer);
             return std::string("ok 5 25.0 wal 2");
         }},
        {"a hot journal of a writer that died", "-journal",
         [](DatabaseCopyTest& t) {
             t.makeDatabase("live.db", 0);
             {
                 CppSQLite3DB db;
                 db.open(t.path("live.db").c_str());
                 db.execDML("INSERT INTO t(b) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 2000) SELECT printf('%0200d', i) FROM n;");
             }
             const std::string committed = Content(t.path("live.db"));
             // A writer whose changes reached the file before it died: its pages spill
             // into the file under its journal; the pair is taken as the writer left it.
             sqlite3* writer = nullptr;
             sqlite3_open(t.path("live.db").c_str(), &writer);
             sqlite3_exec(writer, "PRAGMA cache_size = 10; BEGIN; UPDATE t SET b = 'changed ' || b;", nullptr,
                          nullptr, nullptr);
             fs::copy_file(t.path("live.db"), t.path("src.db"));
             fs::copy_file(t.path("live.db-journal"), t.path("src.db-journal"));
             sqlite3_close(writer);
             EXPECT_NE(Bytes(t.path("src.db")), Bytes(t.path("live.db")));
             return committed;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        const std::string committed = c.make(*this);
        const std::string source = path("src.db"), sidecar = source + c.sidecar;
        const std::string before = Bytes(source), sidecarBefore = Bytes(sidecar);
        ASSERT_FALSE(sidecarBefore.empty());

        EXPECT_EQ(CopyDatabaseFile(source.c_str(), path("copy.db").c_str()).result, DatabaseCopyResult::Ok);
        EXPECT_EQ(Bytes(source), before);
        EXPECT_EQ(Bytes(sidecar), sidecarBefore);
        EXPECT_EQ(Content(path("copy.db")), committed);
    }
}

// A journal on a medium the user cannot write: SQLite cannot make the -shm it needs to read
// a -wal in place, so the file and its -wal are read from a private copy, which goes.
TEST_F(DatabaseCopyTest, AFileInAFolderTheUserCannotWriteIsCopiedWithItsCommitsAndLeftAsItWas)
{
    struct Case {
        const char* name;
        const char* mode;
        bool walWrites;              // commits left in the -wal
        std::set<std::string> files;
        const char* committed;
    };
    const Case cases[] = {
        {"WAL mode with commits in its -wal", "wal", true, {"src.db", "src.db-wal"}, "ok 5 25.0 wal 2"},
        {"WAL mode without a -wal", "wal", false, {"src.db"}, "ok 3 15.0 row 3"},
        {"rollback mode", "delete", false, {"src.db"}, "ok 3 15.0 row 3"},
    };
    const fs::path scratch = VafxUserFolder("Temp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "medium");
        makeDatabase("medium/src.db", 3, c.mode);
        if (c.walWrites) {
            sqlite3* writer = OpenWalWriter(path("medium/src.db"));
            sqlite3_exec(writer, "INSERT INTO t(b) VALUES('wal 1'); INSERT INTO t(b) VALUES('wal 2');", nullptr,
                         nullptr, nullptr);
            sqlite3_close(writer);
            fs::remove(path("medium/src.db-shm"));
        }
        std::set<std::string> files;
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(m_dir / "medium")) {
            files.insert(entry.path().filename().string());
            before[entry.path().string()] = Bytes(entry.path().string());
        }
        ASSERT_EQ(files, c.files);
        {
            ScopedReadOnlyFolder medium(path("medium"));
            if (!medium.ReadOnly())
                GTEST_SKIP() << "the folder cannot be made read-only here";
            EXPECT_EQ(CopyDatabaseFile(path("medium/src.db").c_str(), path("copy.db").c_str()).result,
                      DatabaseCopyResult::Ok);
        }
        EXPECT_EQ(Content(path("copy.db")), c.committed);
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::directory_iterator(m_dir / "medium"))
            after[entry.path().string()] = Bytes(entry.path().string());
        EXPECT_EQ(after, before);
        for (const auto& entry : fs::directory_iterator(scratch))
            EXPECT_NE(entry.path().filename().string().rfind("vornel-dbcopy-", 0), 0u) << "a private copy was left";
    }
}

TEST_F(DatabaseCopyTest, ALinkAtTheTargetStaysAndTheFileItLeadsToTakesTheCopy)
{
    makeDatabase("src.db", 4);
    fs::create_directory(m_dir / "shared");
    // What the link leads to before the copy: a database (written through its locks), a file
    // that is not one (replaced by a copy made beside it, in its folder), nothing, or itself.
    const struct Case {
        const char* link;
        const char* leadsTo;   // as the link holds it
        const char* file;      // the file it leads to ("" : none)
        std::function<void()> make;
    } cases[] = {
        {"abs.db", nullptr, "shared/abs.db", [&] { makeDatabase("shared/abs.db", 1); }},
        {"rel.db", "shared/notes.txt", "shared/notes.txt", [&] { Write(path("shared/notes.txt"), "not a database"); }},
        {"twice.db", "abs.db", "shared/abs.db", [] {}},
        {"dangling.db", "shared/nothing.db", "", [] {}},
        {"loop.db", "loop2.db", "", [&] { fs::create_symlink("loop.db", path("loop2.db")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        c.make();
        fs::create_symlink(c.leadsTo ? fs::path(c.leadsTo) : fs::path(path(c.file)), path(c.link));
        const std::set<std::string> before = names();
        const DatabaseCopyOutcome copied = CopyDatabaseFile(path("src.db").c_str(), path(c.link).c_str());
        EXPECT_TRUE(fs::is_symlink(path(c.link)));
        if (*c.file) {
            ASSERT_EQ(copied.result, DatabaseCopyResult::Ok);
            EXPECT_EQ(Content(path(c.file)), Content(path("src.db")));
            EXPECT_TRUE(copied.written == ReadDatabaseFileStamp(path(c.file).c_str()));
        } else {
            EXPECT_EQ(copied.result, DatabaseCopyResult::Failed);
            EXPECT_FALSE(fs::exists(path("shared/nothing.db")));
        }
        EXPECT_EQ(names(), before);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "shared"), {}), 2) << "nothing left beside the files";
}

TEST_F(DatabaseCopyTest, AFolderReachedThroughALinkServesAsAnyFolder)
{
    // "home" leads to the folder "disk", as a home or documents folder linked to another disk.
    fs::create_directory(m_dir / "disk");
    fs::create_directory_symlink(m_dir / "disk", m_dir / "home");
    auto withWalRows = [&](const std::string& name) {
        makeDatabase(name, 3, "wal");
        sqlite3* writer = OpenWalWriter(path(name));
        sqlite3_exec(writer, "INSERT INTO t(b) VALUES('in the wal');", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        ASSERT_GT(fs::file_size(path(name) + "-wal"), 0u);
    };
    withWalRows("home/src.db");
    withWalRows("disk/linked.db");
    fs::create_symlink(path("disk/linked.db"), path("home/named.db"));   // a link at the source's name
    const std::string whole = "ok 4 25.0 row 3";
    makeDatabase("disk/elsewhere.db", 1);

    const struct Case {
        const char* source;
        const char* target;
        std::function<void()> make;   // what the target is before the copy
    } cases[] = {
        {"home/src.db", "home/new.db", [] {}},
        {"home/src.db", "home/old.db", [&] { makeDatabase("home/old.db", 2); }},
        {"home/src.db", "home/notes.txt", [&] { Write(path("home/notes.txt"), "not a database"); }},
        {"home/src.db", "home/link.db", [&] { fs::create_symlink(path("disk/elsewhere.db"), path("home/link.db")); }},
        {"home/named.db", "copy.db", [] {}},
        {"home/named.db", "home/old.db", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " into " + c.target);
        c.make();
        const DatabaseCopyOutcome copied = CopyDatabaseFile(path(c.source).c_str(), path(c.target).c_str());
        ASSERT_EQ(copied.result, DatabaseCopyResult::Ok);
        EXPECT_EQ(Content(path(c.target)), whole) << "the -wal's committed rows with the file's";
        EXPECT_TRUE(fs::is_regular_file(path(c.target)));
        EXPECT_TRUE(copied.read == ReadDatabaseFileStamp(path(c.source).c_str()));
        EXPECT_TRUE(copied.written == ReadDatabaseFileStamp(path(c.target).c_str()));
    }
    EXPECT_TRUE(fs::is_symlink(path("home/link.db")));
    EXPECT_EQ(Content(path("disk/elsewhere.db")), whole) << "a link at the name stays, the file it leads to takes the copy";

    // A save from an open connection, onto a new name and over a database.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path("home/src.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char* target : {"home/saved.db", "home/saved.db"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(CopyDatabase(db, path(target).c_str()).result, DatabaseCopyResult::Ok);
        EXPECT_EQ(Content(path(target)), whole);
    }
    sqlite3_close(db);
    // Nothing is left beside the copies but SQLite's own files of them.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_dir / "disk")) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || (name.substr(name.size() - 4) != "-wal" && name.substr(name.size() - 4) != "-shm"))
            left.insert(name);
    }
    EXPECT_EQ(left, (std::set<std::string>{"src.db", "named.db", "linked.db", "elsewhere.db", "new.db", "old.db", "notes.txt",
                                           "link.db", "saved.db"}));
}

TEST_F(DatabaseCopyTest, OnlyARegularFileOrAFreeNameIsATarget)
{
    makeDatabase("src.db", 2);
    fs::create_directory(m_dir / "nonregular");
    const NonRegularFiles nonRegular((m_dir / "nonregular").string());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path("src.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const NonRegularName& name : nonRegular.Names()) {
        SCOPED_TRACE(name.kind);
        EXPECT_EQ(CopyDatabaseFile(path("src.db").c_str(), name.path.c_str()).result, DatabaseCopyResult::Failed);
        EXPECT_EQ(CopyDatabase(db, name.path.c_str()).result, DatabaseCopyResult::Failed);
    }
    sqlite3_close(db);
    EXPECT_EQ(nonRegular.Changes(), "") << "each left as it was, nothing beside it (no -journal)";
}

TEST_F(DatabaseCopyTest, TheUsersOwnReadOnlyFileIsNoTargetForRootOrAnotherUser)
{
    makeDatabase("source.db", 3);
    for (const uid_t user : ReadOnlyFileUsers()) {
        SCOPED_TRACE("the user " + std::to_string(user));
        OpenTestFolder dir;
        ASSERT_FALSE(dir.path.empty());
        const std::string saved = FolderOfTheUser(dir.path, "saved", user);
        ASSERT_FALSE(saved.empty());
        const std::string source = saved + "/source.db";
        std::filesystem::copy_file(path("source.db"), source);
        ASSERT_EQ(chown(source.c_str(), user, user == geteuid() ? getegid() : user), 0);
        // A file that is not a database (copied beside it and renamed), and a database
        // (written through SQLite's locks).
        for (const bool database : {false, true}) {
            const auto copy = [&](const std::string& name) {
                return CopyDatabaseFile(source.c_str(), name.c_str()).result == DatabaseCopyResult::Ok;
            };
            EXPECT_EQ(database ? ReadOnlyFileFailure(saved, user, copy, Bytes(path("source.db")))
                               : ReadOnlyFileFailure(saved, user, copy),
                      "")
                << (database ? "a database" : "a file that is not one");
        }
    }
}

TEST_F(DatabaseCopyTest, NamesUpToTheFileSystemsLimitAreWritten)
{
    makeDatabase("src.db", 5);
    // The longest names: free, and taken by a file that is not a database; both get a copy
    // written beside them.
    const std::string fresh = std::string(252, 'n') + ".db", other = std::string(251, 'o') + ".txt";
    Write(path(other), "not a database");
    for (const std::string& name : {fresh, other}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(name.size(), 255u);
        EXPECT_EQ(CopyDatabaseFile(path("src.db").c_str(), path(name).c_str()).result, DatabaseCopyResult::Ok);
        EXPECT_EQ(Content(path(name)), Content(path("src.db")));
    }
    EXPECT_EQ(names(), (std::set<std::string>{"src.db", fresh, other}));
}

// Copies the database `source` into `target` in a child process whose files cannot grow
// past `limit` bytes, as on a full disk; the copy's result.
DatabaseCopyResult CopyOntoFullDisk(const std::string& source, const std::string& target, rlim_t limit)
{
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit bound = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &bound);
        sqlite3* db = nullptr;
        sqlite3_open_v2(source.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const DatabaseCopyResult result = CopyDatabase(db, target.c_str()).result;
        sqlite3_close(db);
        _exit((int)result);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) ? (DatabaseCopyResult)WEXITSTATUS(status) : DatabaseCopyResult::Ok;
}

TEST_F(DatabaseCopyTest, CopyThatRunsOutOfSpaceLeavesNothingNewAndTheOldFileWhole)
{
    makeDatabase("src.db", 0);
    {
        CppSQLite3DB db;
        db.open(path("src.db").c_str());
        db.execDML("INSERT INTO t(b) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                   "WHERE i < 4000) SELECT printf('%0200d', i) FROM n;");
    }
    makeDatabase("old.db", 2);
    Write(path("notes.txt"), "not a database");
    // A new name, an existing database, an existing file of another kind.
    for (const char* target : {"new.db", "old.db", "notes.txt"}) {
        SCOPED_TRACE(target);
        const std::set<std::string> before = names();
        const std::string bytes = fs::exists(path(target)) ? Bytes(path(target)) : "";
        EXPECT_EQ(CopyOntoFullDisk(path("src.db"), path(target), 128 << 10), DatabaseCopyResult::DiskFull);
        EXPECT_EQ(names(), before);
        if (!bytes.empty()) {
            EXPECT_EQ(Bytes(path(target)), bytes);
        }
    }
    // With room, the same copy succeeds.
    EXPECT_EQ(CopyOntoFullDisk(path("src.db"), path("new.db"), RLIM_INFINITY), DatabaseCopyResult::Ok);
    EXPECT_EQ(Content(path("new.db")), Content(path("src.db")));
}

TEST_F(DatabaseCopyTest, StampKeepsTheContentWhereverItsCommittedFramesLie)
{
    makeDatabase("w.db", 3, "wal");
    const std::string file = path("w.db");
    sqlite3* writer = OpenWalWriter(file);
    ASSERT_EQ(sqlite3_exec(writer, "INSERT INTO t(b) VALUES('in the wal');", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    ASSERT_GT(fs::file_size(file + "-wal"), 0u);
    const DatabaseFileStamp opened = ReadDatabaseFileStamp(file.c_str());
    const std::string bytes = Bytes(file);

    // Another program only reads it and, closing, checkpoints the frames into the file.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(reader);
    ASSERT_NE(Bytes(file), bytes) << "the frames went into the file";
    EXPECT_TRUE(ReadDatabaseFileStamp(file.c_str()) == opened);

    // Nor does a switch of the journal mode count; a commit does.
    {
        CppSQLite3DB db;
        db.open(file.c_str());   // the layer's connections leave WAL mode
    }
    EXPECT_TRUE(ReadDatabaseFileStamp(file.c_str()) == opened);
    {
        CppSQLite3DB db;
        db.open(file.c_str());
        db.execDML("UPDATE t SET b = 'other' WHERE a = 1;");
    }
    EXPECT_FALSE(ReadDatabaseFileStamp(file.c_str()) == opened);
}

TEST_F(DatabaseCopyTest, TheCheckSeesWhatAWriterWaitedForCommitted)
{
    makeDatabase("src.db", 5);
    makeDatabase("target.db", 2);
    const std::string target = path("target.db");
    const DatabaseFileStamp known = ReadDatabaseFileStamp(target.c_str());
    SqliteWriter other(target);
    ASSERT_EQ(other.Run("BEGIN IMMEDIATE; UPDATE t SET b = 'theirs' WHERE a = 1;"), "");
    std::thread commit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.Run("COMMIT;");
    });
    std::vector<DatabaseFileStamp> seen;
    auto unchanged = [&](const DatabaseFileStamp& now) {
        seen.push_back(now);
        return now == known;
    };
    EXPECT_EQ(CopyDatabaseFile(path("src.db").c_str(), target.c_str(), unchanged).result, DatabaseCopyResult::Declined);
    commit.join();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0] == ReadDatabaseFileStamp(target.c_str()));
    EXPECT_EQ(Content(target), "ok 2 11.0 theirs") << "the writer's work stays";

    // Asked against what it saw, the copy goes on; the check is asked of a new name too.
    const DatabaseFileStamp agreed = seen[0];
    EXPECT_EQ(CopyDatabaseFile(path("src.db").c_str(), target.c_str(),
                               [&](const DatabaseFileStamp& now) { return now == agreed; }).result,
              DatabaseCopyResult::Ok);
    EXPECT_EQ(Content(target), Content(path("src.db")));
    seen.clear();
    EXPECT_EQ(CopyDatabaseFile(path("src.db").c_str(), path("new.db").c_str(), unchanged).result,
              DatabaseCopyResult::Declined);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].IsValid());
    EXPECT_FALSE(fs::exists(path("new.db")));
}

// A database of many small pages' worth of rows (about 20 KiB), made in one statement.
void MakeRealDatabase(const std::string& file)
{
    CppSQLite3DB db;
    db.open(file.c_str());
    db.execDML("CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);");
    db.execDML("INSERT INTO t(b) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
               "SELECT hex(randomblob(12)) FROM n;");
}

TEST_F(DatabaseCopyTest, DamagedAndCraftedFilesAreStampedAndCopiedWithinTheirOwnSize)
{
    MakeRealDatabase(path("real.db"));
    ASSERT_GE(fs::file_size(path("real.db")), 16384u);
    for (const CraftedDatabase& c : MakeCraftedDatabases(m_dir.string(), path("real.db"))) {
        SCOPED_TRACE(c.what);
        // The work is counted in bytes read and written, whatever the machine's speed: a
        // read to the claimed count would read zeros without end instead.
        const long long own = FileAndWalBytes(c.file);
        long long before = ProcessIoBytes();
        const DatabaseFileStamp stamp = ReadDatabaseFileStamp(c.file.c_str());
        EXPECT_LE(ProcessIoBytes() - before, 4 * own + (1 << 20));
        EXPECT_TRUE(stamp.database);
        EXPECT_EQ(stamp.damaged, c.damaged);
        EXPECT_LE(stamp.pages, (std::uint64_t)own / 512);
        EXPECT_TRUE(ReadDatabaseFileStamp(c.file.c_str()) == stamp) << "the same stamp each time";

        const std::string copy = path("copy.db");
        before = ProcessIoBytes();
        DatabaseCopyResult copied;
        {
            ScopedFileSizeLimit failsFirst(64 << 20);   // a copy to the claim would fill the disk
            copied = CopyDatabaseFile(c.file.c_str(), copy.c_str()).result;
        }
        EXPECT_LE(ProcessIoBytes() - before, 8 * own + (1 << 20));
        if (c.damaged) {
            EXPECT_NE(copied, DatabaseCopyResult::Ok);
            EXPECT_FALSE(fs::exists(copy));
        } else {
            EXPECT_EQ(copied, DatabaseCopyResult::Ok);
            EXPECT_EQ(Content(copy), Content(path("real.db")));
        }
        fs::remove(copy);
    }
}

TEST_F(DatabaseCopyTest, StampingAWalModeFileLeavesNothingBesideIt)
{
    makeDatabase("w.db", 3, "wal");
    makeDatabase("framed.db", 3, "wal");
    sqlite3* writer = OpenWalWriter(path("framed.db"));
    sqlite3_exec(writer, "INSERT INTO t(b) VALUES('in the wal');", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    fs::remove(path("framed.db-shm"));
    const std::set<std::string> before = names();
    ASSERT_EQ(before, (std::set<std::string>{"framed.db", "framed.db-wal", "w.db"}));
    for (const char* name : {"w.db", "framed.db"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ReadDatabaseFileStamp(path(name).c_str()).database);
        EXPECT_EQ(names(), before);
    }
}

TEST_F(DatabaseCopyTest, ACopyGivesTheStampsOfWhatItReadAndWhatItWrote)
{
    makeDatabase("src.db", 5);
    makeDatabase("target.db", 2);
    for (const char* name : {"wal.db", "walsrc.db"}) {
        makeDatabase(name, 2, "wal");
        sqlite3* writer = OpenWalWriter(path(name));
        sqlite3_exec(writer, "INSERT INTO t(b) VALUES('in the wal');", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
    }
    Write(path("plain.txt"), "not a database");
    fs::create_symlink(path("target.db"), path("link.db"));

    // What a copy wrote, as the file stands when it is done.
    for (const char* name : {"target.db", "wal.db", "new.db", "plain.txt", "link.db"}) {
        SCOPED_TRACE(name);
        const DatabaseCopyOutcome copied = CopyDatabaseFile(path("src.db").c_str(), path(name).c_str());
        ASSERT_EQ(copied.result, DatabaseCopyResult::Ok);
        EXPECT_TRUE(copied.written.database);
        EXPECT_TRUE(copied.written == ReadDatabaseFileStamp(path(name).c_str()));
    }

    // What it read: the file as it stands, or as SQLite rolls a hot journal back.
    {
        SqliteWriter killed(path("src.db"));
        ASSERT_EQ(killed.Run("PRAGMA cache_size = 1; BEGIN; UPDATE t SET b = 'half done';"
                             "INSERT INTO t(b) SELECT hex(randomblob(200)) FROM (WITH RECURSIVE n(i) AS "
                             "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) SELECT i FROM n);"),
                  "");
        killed.Kill();
    }
    ASSERT_GT(fs::file_size(path("src.db-journal")), 0u) << "a hot journal";
    makeDatabase("plain.db", 4);
    for (const char* name : {"plain.db", "walsrc.db", "src.db"}) {
        SCOPED_TRACE(name);
        const DatabaseCopyOutcome copied = CopyDatabaseFile(path(name).c_str(), path("copy.db").c_str());
        ASSERT_EQ(copied.result, DatabaseCopyResult::Ok);
        {
            CppSQLite3DB rollsBack;
            rollsBack.open(path(name).c_str());
            rollsBack.execScalar("SELECT count(*) FROM t;");
        }
        EXPECT_TRUE(copied.read == ReadDatabaseFileStamp(path(name).c_str()));
        EXPECT_FALSE(fs::exists(path(name) + "-journal"));
    }
}

TEST_F(DatabaseCopyTest, TheStampOfWhatACopyWroteHoldsNoCommitThatWaitedForIt)
{
    makeDatabase("src.db", 5);
    makeDatabase("target.db", 2);
    const std::string target = path("target.db");
    EagerWriter eager(target, "UPDATE t SET b = 'theirs' WHERE a = 1;");
    auto keptWaiting = [&](const DatabaseFileStamp&) {
        EXPECT_TRUE(eager.KeptWaiting());
        return true;
    };
    const DatabaseCopyOutcome copied = CopyDatabaseFile(path("src.db").c_str(), target.c_str(), keptWaiting);
    ASSERT_EQ(copied.result, DatabaseCopyResult::Ok);
    const DatabaseFileStamp written = copied.written;
    ASSERT_TRUE(eager.Committed());
    EXPECT_NE(Content(target).find("theirs"), std::string::npos);
    EXPECT_FALSE(written == ReadDatabaseFileStamp(target.c_str())) << "the other commit is not taken for the copy's";
}

} // namespace

namespace {

// The private folders of copies as the layer's temporary folder may hold them: one a copy
// killed at work left, one a copy at work in another process holds, one a copy killed before
// it made its hold left, and what is not the layer's own under the same kind of name. The
// sweep a program runs as it starts takes the left ones only.
TEST_F(DatabaseCopyTest, WhatKilledCopiesLeftGoesAtTheNextStartAndNothingElse)
{
    const std::string temp = VafxUserFolder("Temp");
    fs::create_directory(path("killed"));
    fs::create_directory(path("working"));
    StoppedDatabaseCopy killed(path("killed")), working(path("working"));
    if (killed.Folder().empty() || working.Folder().empty())
        GTEST_SKIP() << "no copy stopped in its private folder (no folder can be made read-only here)";
    killed.Kill();
    // Made as mkdtemp makes one (0700), with the names it gives.
    auto privateFolder = [&](const std::string& letters) {
        const std::string folder = temp + "/vornel-dbcopy-" + letters;
        fs::create_directory(folder);
        chmod(folder.c_str(), 0700);
        return folder;
    };
    const std::string unheld = privateFolder("noHo1d");
    Write(unheld + "/copy.db", "cut short");
    const std::string mine = path("mine");
    fs::create_directory(mine);
    chmod(mine.c_str(), 0700);
    Write(mine + "/copy.db", "the user's own");
    const std::string linked = temp + "/vornel-dbcopy-1inked";
    fs::create_directory_symlink(mine, linked);
    const std::string loose = privateFolder("L0ose0");
    chmod(loose.c_str(), 0755);
    const std::string others = privateFolder("0thers");
    const bool asRoot = geteuid() == 0 && chown(others.c_str(), 65534, 65534) == 0;
    const std::string file = temp + "/vornel-dbcopy-aFi1e0";
    Write(file, "a file");
    const struct Case {
        const char* what;
        std::string path;
        bool gone;
    } cases[] = {
        {"a copy killed at work", killed.Folder(), true},
        {"a copy killed before it made its hold", unheld, true},
        {"a copy at work in another process", working.Folder(), false},
        {"a link to a folder of the user's", linked, false},
        {"a folder others may read", loose, false},
        {"another user's folder (as root)", others, !asRoot},
        {"a file", file, false},
    };
    RemoveLeftDatabaseCopies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(!fs::exists(fs::symlink_status(c.path)), c.gone);
    }
    EXPECT_EQ(Bytes(mine + "/copy.db"), "the user's own");
    // The copy at work goes on with its folder, and removes it as it ends.
    EXPECT_EQ(working.Finish(), DatabaseCopyResult::Ok);
    EXPECT_FALSE(fs::exists(working.Folder()));
    EXPECT_EQ(Content(path("working/copy.db")), "ok 1 10.0 in the wal");
    for (const std::string& p : {linked, loose, others, file})
        fs::remove_all(p);
}

// Start-up sweeps, in this and in another process, race copies making their private folders:
// a sweep may take a folder whose hold is not made yet, and the copy then takes another.
// Every copy gets a folder, and keeps it while it works.
TEST_F(DatabaseCopyTest, EveryCopyGetsAFolderItKeepsWhileStartUpSweepsRun)
{
    const pid_t sweeper = fork();
    ASSERT_GE(sweeper, 0);
    if (sweeper == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;)
            RemoveLeftDatabaseCopies();
    }
    std::atomic<bool> copying{true};
    std::vector<std::thread> sweeps;
    for (int i = 0; i < 2; ++i)
        sweeps.emplace_back([&copying] {
            while (copying)
                RemoveLeftDatabaseCopies();
        });
    constexpr int kCopies = 5000;
    std::atomic<int> failed{0}, lost{0};
    std::vector<std::thread> copies;
    for (int i = 0; i < 2; ++i)
        copies.emplace_back([&] {
            for (int n = 0; n < kCopies; ++n) {
                dbfiles::ScratchFolder scratch;
                if (scratch.path().empty()) {
                    ++failed;
                    continue;
                }
                // A file written there is still there once a sweep or two had their turn.
                const std::string file = scratch.path() + "/copy.db";
                const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (fd >= 0)
                    close(fd);
                std::this_thread::yield();
                if (fd < 0 || access(file.c_str(), F_OK) != 0)
                    ++lost;
            }
        });
    for (std::thread& t : copies)
        t.join();
    copying = false;
    for (std::thread& t : sweeps)
        t.join();
    kill(sweeper, SIGKILL);
    waitpid(sweeper, nullptr, 0);
    EXPECT_EQ(failed, 0) << "copies that got no folder, of " << 2 * kCopies;
    EXPECT_EQ(lost, 0) << "copies whose folder went while they worked, of " << 2 * kCopies;
    RemoveLeftDatabaseCopies();
    const std::string temp = VafxUserFolder("Temp");
    for (const auto& entry : fs::directory_iterator(temp))
        EXPECT_NE(entry.path().filename().string().rfind("vornel-dbcopy-", 0), 0u) << entry.path();
}

} // namespace
