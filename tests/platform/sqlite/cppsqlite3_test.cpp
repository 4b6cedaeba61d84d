/*
 * Tests a CppSQLite3 wrapper and the SQL helpers beside it. Each SqliteTest opens a.db in a fresh
 * temporary folder, and TearDown closes it, turns the process-wide trace off, clears it and
 * deletes the folder. The tests cover error text, the one-statement-per-call rule, change counts,
 * binding and reading every type, a row lock shared across threads, quoting, the per-connection
 * trace and waiting on a busy file. They also check the connection rules: ATTACH refused, WAL
 * switched off, the schema kept read-only, file triggers inert, long statements interrupted and
 * virtual tables left out of listings. RawCount reads files through a plain read-only sqlite3
 * handle, so those checks don't go through the wrapper.
 */
#include "sqlite/CppSQLite3.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// SetUp opens m_db only after the folder exists. TearDown closes it before remove_all, because an
// open database file can't be deleted (OpenFileCannotBeDeleted shows this). The trace is
// process-wide, so it is turned off and cleared after every test.
class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("vornel-sqlite");
        ASSERT_FALSE(m_dir.empty());
        m_db.open(path("a.db").c_str());
    }
    void TearDown() override
    {
        m_db.close();
        CppSQLite3DB::setTraceEnabled(false);
        CppSQLite3DB::clearTrace();
        fs::remove_all(m_dir);
    }
    std::string path(const char* name) const { return (m_dir / name).string(); }

    fs::path m_dir;
    CppSQLite3DB m_db;
};

// Runs f and returns the exception it threw (fails the test when none).
CppSQLite3Exception Thrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (CppSQLite3Exception& e) {
        return e;
    }
    // Reached only when f returned normally. A code-0 exception goes back so the caller's
    // error-code checks fail instead of crashing. Only CppSQLite3Exception is caught; any other
    // exception passes through.
    ADD_FAILURE() << "no exception";
    return CppSQLite3Exception(0, "");
}

TEST_F(SqliteTest, OpenCreatesMissingFileAndReportsFailure)
{
    EXPECT_TRUE(fs::exists(path("a.db")));
    CppSQLite3DB other;
    // The folder "missing" doesn't exist, so the file can't be created. The message has the form
    // NAME[code]: text, with 14 being SQLITE_CANTOPEN.
    CppSQLite3Exception e = Thrown([&] { other.open((m_dir / "missing" / "b.db").c_str()); });
    EXPECT_EQ(e.errorCode(), SQLITE_CANTOPEN);
    EXPECT_EQ(std::string(e.errorMessage()), "SQLITE_CANTOPEN[14]: unable to open database file");
}

TEST_F(SqliteTest, OpenFileCannotBeDeleted)
{
    // A Windows-shaped path names the same file.
    std::string windowsPath = path("b.db");
    // Each '/' becomes '\\'; open still creates the file at the forward-slash path, which the
    // exists check confirms.
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    CppSQLite3DB other;
    other.open(windowsPath.c_str());
    EXPECT_TRUE(fs::exists(path("b.db")));
    // While a connection holds the file, DeleteFile refuses with a Windows-style sharing
    // violation; after close() the delete succeeds, even through the backslash path.
    EXPECT_FALSE(DeleteFile(path("b.db").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    other.close();
    EXPECT_TRUE(DeleteFile(windowsPath.c_str()));

    CppSQLite3DB memory;   // no file to hold
    memory.open(":memory:");
    EXPECT_EQ(memory.execScalar("select 7;"), 7);
}

TEST_F(SqliteTest, ExceptionTextNamesTheCode)
{
    CppSQLite3Exception e = Thrown([&] { m_db.execQuery("select * from nope;"); });
    EXPECT_EQ(e.errorCode(), SQLITE_ERROR);
    EXPECT_STREQ(e.errorMessage(), "SQLITE_ERROR[1]: no such table: nope");

    // The wrapper's own code 1000 is named CPPSQLITE_ERROR in the message text; errorCodeAsString
    // returns "UNKNOWN_ERROR" for a code it doesn't know, such as 4711.
    CppSQLite3Exception own(CPPSQLITE_ERROR, "bad");
    EXPECT_STREQ(own.errorMessage(), "CPPSQLITE_ERROR[1000]: bad");
    EXPECT_STREQ(CppSQLite3Exception::errorCodeAsString(SQLITE_BUSY), "SQLITE_BUSY");
    EXPECT_STREQ(CppSQLite3Exception::errorCodeAsString(SQLITE_CONSTRAINT), "SQLITE_CONSTRAINT");
    EXPECT_STREQ(CppSQLite3Exception::errorCodeAsString(4711), "UNKNOWN_ERROR");
}

TEST_F(SqliteTest, OneStatementPerExecution)
{
    m_db.execDML("create table t (x INTEGER);");
    // Trailing separators and comments are part of one statement.
    const char* accepted[] = {
        "insert into t values (1)",
        "insert into t values (1);",
        "insert into t values (1) ; ;\n",
        "insert into t values (1); -- done",
        "insert into t values (1) /* one */ ;",
        "-- leading note\n/* and a block */ insert into t values (1);",
        "insert into t values (1); /* open comment",
    };
    // Each accepted text inserts exactly one row, so the final count equals the seven entries. An
    // unclosed block comment after the semicolon is also taken as trailing.
    for (const char* sql : accepted)
        EXPECT_EQ(m_db.execDML(sql), 1) << sql;

    const char* refused[] = {
        "insert into t values (2); insert into t values (2);",
        "insert into t values (2);delete from t",
        "insert into t values (2); /* x */ select 1;",
        "insert into t values (2); 'tail'",
    };
    // Each refused text is rejected as a whole: after every one, no x = 2 row exists, so not even
    // its first statement ran. A bare string literal after the semicolon counts as a second
    // statement.
    for (const char* sql : refused) {
        CppSQLite3Exception e = Thrown([&] { m_db.execDML(sql); });
        EXPECT_EQ(e.errorCode(), CPPSQLITE_ERROR) << sql;
        EXPECT_EQ(m_db.execScalar("select count(*) from t where x = 2;"), 0) << sql;
    }

    // Every entry point keeps the rule.
    const char* two = "select x from t; select 1;";
    std::function<void()> calls[] = {
        [&] { m_db.execQuery(two); },
        [&] { m_db.execScalar(two); },
        [&] { m_db.getTable(two); },
        [&] { m_db.compileStatement(two); },
    };
    // All four entry points throw CPPSQLITE_ERROR on the same two-statement text, so none of them
    // can bypass the rule.
    for (auto& call : calls)
        EXPECT_EQ(Thrown(call).errorCode(), CPPSQLITE_ERROR);
    // The trailing "-- all" comment is accepted here too. The count of 7 is one row per accepted
    // text and none from the refused ones.
    EXPECT_EQ(m_db.execScalar("select count(*) from t; -- all"), (int)std::size(accepted));
}

TEST_F(SqliteTest, ExecDMLCountsChangedRowsOnly)
{
    EXPECT_EQ(m_db.execDML("create table t (x INTEGER PRIMARY KEY, y TEXT);"), 0);
    EXPECT_EQ(m_db.execDML("insert into t values (1, 'a');"), 1);
    EXPECT_EQ(m_db.lastRowId(), 1);
    // The insert-select copies the one existing row (1), and the update then touches both rows
    // (2).
    EXPECT_EQ(m_db.execDML("insert into t (y) select y from t;"), 1);
    EXPECT_EQ(m_db.execDML("update t set y = 'b';"), 2);
    // Statements that change no rows report 0, not the previous statement's count.
    EXPECT_EQ(m_db.execDML("create table u (z);"), 0);
    EXPECT_EQ(m_db.execDML("PRAGMA user_version = 6;"), 0);
    EXPECT_EQ(m_db.execScalar("PRAGMA user_version;"), 6);
    EXPECT_TRUE(m_db.tableExists("u"));
    EXPECT_FALSE(m_db.tableExists("v"));
}

TEST_F(SqliteTest, BindRoundTripsEveryType)
{
    m_db.execDML("create table v (Id INTEGER PRIMARY KEY, i INTEGER, big INTEGER, f FLOAT, s VARCHAR(10), b BLOB);");
    const unsigned char blob[] = {0x00, 0xFF, 0x27, 0x00, 0x80};
    const sqlite3_int64 big = 0x7FFFFFFF12345678LL;

    CppSQLite3Statement st = m_db.compileStatement("insert into v values (?, ?, ?, ?, ?, ?);");
    st.bind(1, 1);
    st.bind(2, -7);
    st.bind(3, big);
    st.bind(4, 2.5);
    // The byte \x8A is not valid UTF-8 on its own, yet it comes back unchanged from getStringField
    // and from the table.
    st.bind(5, "it's \x8A");   // bytes pass as given
    st.bind(6, blob, (int)sizeof(blob));
    EXPECT_EQ(st.execDML(), 1);
    // reset() is called before rebinding so the statement can run again. Only Id is set;
    // parameters 2 to 6 become NULL.
    st.reset();
    st.bind(1, 2);
    for (int p = 2; p <= 6; ++p)
        st.bindNull(p);
    EXPECT_EQ(st.execDML(), 1);

    // Named parameters keep their prefix (':', '@' or '$') in the name passed to bind. A
    // zero-length blob is stored as an empty blob, not NULL, as checked on the third row.
    CppSQLite3Statement named = m_db.compileStatement("insert into v (Id, s, b) values (:id, @s, $b);");
    named.bind(":id", 3);
    named.bind("@s", "");
    named.bind("$b", blob, 0);
    EXPECT_EQ(named.execDML(), 1);
    EXPECT_EQ(Thrown([&] { named.bind(":nope", 1); }).errorCode(), CPPSQLITE_ERROR);

    CppSQLite3Query q = m_db.execQuery("select * from v order by Id;");
    ASSERT_EQ(q.numFields(), 6);
    // Field indexes start at 0, so index 3 is f. The declared column type comes back as written,
    // VARCHAR(10).
    EXPECT_STREQ(q.fieldName(3), "f");
    EXPECT_STREQ(q.fieldDeclType(4), "VARCHAR(10)");
    EXPECT_EQ(q.fieldIndex("b"), 5);
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.getIntField("i"), -7);
    EXPECT_EQ(q.getInt64Field(2), big);
    EXPECT_DOUBLE_EQ(q.getFloatField("f"), 2.5);
    EXPECT_STREQ(q.getStringField(4), "it's \x8A");
    EXPECT_EQ(q.fieldDataType(5), SQLITE_BLOB);
    int len = 0;
    const unsigned char* p = q.getBlobField("b", len);
    ASSERT_EQ(len, (int)sizeof(blob));
    EXPECT_EQ(std::string((const char*)p, len), std::string((const char*)blob, sizeof(blob)));

    q.nextRow();
    ASSERT_FALSE(q.eof());
    for (int f = 1; f <= 5; ++f)
        EXPECT_TRUE(q.fieldIsNull(f)) << f;
    EXPECT_EQ(q.fieldValue("s"), nullptr);
    // The default argument is returned only for a NULL field. On the third row s is an empty
    // string, so getStringField returns "" rather than "none".
    EXPECT_EQ(q.getIntField(1, 42), 42);
    EXPECT_EQ(q.getInt64Field(2, -1), -1);
    EXPECT_DOUBLE_EQ(q.getFloatField(3, 9.5), 9.5);
    EXPECT_STREQ(q.getStringField("s", "none"), "none");

    q.nextRow();
    ASSERT_FALSE(q.eof());
    EXPECT_FALSE(q.fieldIsNull("s"));
    EXPECT_STREQ(q.getStringField("s", "none"), "");
    EXPECT_EQ(q.fieldDataType(5), SQLITE_BLOB);   // zero-length blob, not NULL
    q.getBlobField(5, len);
    EXPECT_EQ(len, 0);
    q.nextRow();
    EXPECT_TRUE(q.eof());
    // After the last row, reading any field throws instead of returning stale data.
    EXPECT_EQ(Thrown([&] { q.fieldValue(0); }).errorCode(), CPPSQLITE_ERROR);

    // getTable reads all three rows at once and starts at row 0. Valid rows are 0 to 2, so
    // setRow(3) throws.
    CppSQLite3Table t = m_db.getTable("select Id, i, s from v order by Id;");
    ASSERT_EQ(t.numRows(), 3);
    ASSERT_EQ(t.numFields(), 3);
    EXPECT_STREQ(t.fieldName(2), "s");
    EXPECT_EQ(t.getIntField("i"), -7);
    EXPECT_STREQ(t.fieldValue(2), "it's \x8A");
    t.setRow(1);
    EXPECT_TRUE(t.fieldIsNull("s"));
    EXPECT_EQ(t.fieldValue(1), nullptr);
    EXPECT_EQ(t.getIntField(1, 5), 5);
    EXPECT_EQ(Thrown([&] { t.setRow(3); }).errorCode(), CPPSQLITE_ERROR);

    // A statement's query leaves the statement usable.
    CppSQLite3Statement sel = m_db.compileStatement("select s from v where Id = ?;");
    sel.bind(1, 1);
    {
        // The first query goes out of scope before the statement is reset and bound again, and the
        // same statement then serves a second query.
        CppSQLite3Query r = sel.execQuery();
        EXPECT_STREQ(r.getStringField(0), "it's \x8A");
    }
    sel.reset();
    sel.bind(1, 3);
    CppSQLite3Query r = sel.execQuery();
    EXPECT_STREQ(r.getStringField(0, "null"), "");
}

// A row read under one take of the connection's lock: each value's type, an integer as
// its number, anything else as its text; meanwhile another thread's statement waits.
TEST_F(SqliteTest, ValuesOfARowReadUnderOneLock)
{
    m_db.execDML("create table t (a);");
    m_db.execDML("insert into t values (-9000000000), ('07'), (NULL), (x''), (2.5), (x'4142');");
    CppSQLite3Query q = m_db.execQuery("select a from t order by rowid;");
    struct Expected {
        int type;
        sqlite3_int64 integer;
        const char* text;
    };
    // An integer value comes back in integer with null text. Every other type except NULL comes
    // back as text with its length in bytes: an empty blob gives "" and 0 bytes, the float 2.5
    // gives "2.5", and NULL gives null text.
    const Expected expected[] = {{SQLITE_INTEGER, -9000000000LL, nullptr}, {SQLITE_TEXT, 0, "07"},
                                 {SQLITE_NULL, 0, nullptr},                 {SQLITE_BLOB, 0, ""},
                                 {SQLITE_FLOAT, 0, "2.5"},                  {SQLITE_BLOB, 0, "AB"}};
    for (const Expected& e : expected) {
        ASSERT_FALSE(q.eof());
        const CppSQLite3Query::RowLock row(q);
        const CppSQLite3Query::Value v = q.getValue(0);
        EXPECT_EQ(v.type, e.type);
        EXPECT_EQ(v.integer, e.integer);
        if (e.text) {
            ASSERT_NE(v.text, nullptr);
            EXPECT_STREQ(v.text, e.text);
            EXPECT_EQ(v.bytes, (int)std::strlen(e.text));
        } else {
            EXPECT_EQ(v.text, nullptr);
        }
        q.nextRow();
    }
    EXPECT_TRUE(q.eof());
    // Past the end, getValue throws like the other field readers.
    EXPECT_THROW(q.getValue(0), CppSQLite3Exception);

    // The lock is the connection's: another thread's statement waits until the row is left.
    CppSQLite3Query again = m_db.execQuery("select a from t;");
    std::atomic<bool> ran{false};
    std::thread other;
    {
        const CppSQLite3Query::RowLock row(again);
        // The thread's execScalar needs the same connection lock that the RowLock holds. After 50
        // ms it must still be waiting; once the scope ends and the lock is released, it finishes
        // and join returns.
        other = std::thread([&] {
            m_db.execScalar("select count(*) from t;");
            ran = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(ran);
    }
    other.join();
    EXPECT_TRUE(ran);
}

TEST_F(SqliteTest, QuotedValuesStayValues)
{
    m_db.execDML("create table q (s TEXT);");
    // The single quotes inside would end the literal early if the text were pasted in raw.
    // SqlQuote doubles them and wraps the result, so "a'b" becomes "'a''b'", and the whole text is
    // stored as one value.
    const char* hostile = "O'Brien'); drop table q; --";
    m_db.execDML("insert into q values (" + SqlQuote(hostile) + ");");
    EXPECT_STREQ(SqlQuote("a'b").GetString(), "'a''b'");
    EXPECT_STREQ(m_db.execQuery("select s from q;").getStringField(0), hostile);

    CString name = "we\"ird";
    // SqlIdent doubles embedded double quotes and wraps the name in them, so we"ird becomes
    // "we""ird"; tableExists takes the unquoted name.
    m_db.execDML("create table " + SqlIdent(name) + " (x);");
    EXPECT_STREQ(SqlIdent(name).GetString(), "\"we\"\"ird\"");
    EXPECT_TRUE(m_db.tableExists(name));
}

TEST_F(SqliteTest, TraceRecordsEachConnectionsStatements)
{
    CppSQLite3DB other;
    other.open(path("b.db").c_str());
    // Runs while the trace is off, so it is not in the expected list.
    m_db.execDML("create table t (x);");   // trace off: not recorded

    CppSQLite3DB::clearTrace();
    CppSQLite3DB::setTraceEnabled(true);
    m_db.execDML("insert into t values (1);");
    other.execScalar("select 2;");
    CppSQLite3Statement st = m_db.compileStatement("insert into t values (?);");
    st.bind(1, 5);
    // A statement run twice is recorded twice, with its ? placeholder rather than the bound value.
    st.execDML();
    st.execDML();
    m_db.execQuery("select count(*) from t;");
    CppSQLite3DB::setTraceEnabled(false);
    // Runs after the trace is turned off, so it is not recorded.
    m_db.execDML("delete from t;");

    std::vector<std::string> mine = m_db.statementTrace();
    std::vector<std::string> expected = {"insert into t values (1);", "insert into t values (?);",
                                         "insert into t values (?);", "select count(*) from t;"};
    EXPECT_EQ(mine, expected);
    EXPECT_EQ(other.statementTrace(), std::vector<std::string>{"select 2;"});
    // The process-wide list keeps every connection's entries in run order, five in all. Entry 1 is
    // the other connection's, tagged with that connection's traceId.
    auto all = CppSQLite3DB::traceStatements();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[1].connection, other.traceId());
    EXPECT_EQ(all[1].sql, "select 2;");
}

TEST_F(SqliteTest, BusyDatabaseIsWaitedFor)
{
    m_db.execDML("create table t (x);");
    CppSQLite3DB holder;
    holder.open(path("a.db").c_str());
    // BEGIN IMMEDIATE takes the write lock at once, so every other writer gets busy until holder
    // commits.
    holder.execDML("begin immediate;");   // holds the write lock

    // Without waiting, the write fails as busy.
    m_db.setBusyTimeout(0);
    CppSQLite3Exception e = Thrown([&] { m_db.execDML("insert into t values (1);"); });
    EXPECT_EQ(e.errorCode(), SQLITE_BUSY);
    EXPECT_STREQ(e.errorMessage(), "SQLITE_BUSY[5]: database is locked");

    // The default wait outlasts a writer that finishes.
    CppSQLite3DB waiter;
    waiter.open(path("a.db").c_str());
    // The waiter's insert blocks until holder commits after about 300 ms. The final count of 2 is
    // holder's row 0 plus the waiter's row 1.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.execDML("insert into t values (0);");
        holder.execDML("commit;");
    });
    EXPECT_EQ(waiter.execDML("insert into t values (1);"), 1);
    release.join();
    EXPECT_EQ(waiter.execScalar("select count(*) from t;"), 2);
}

TEST_F(SqliteTest, AttachIsRefused)
{
    // The error is SQLite's attach-limit message, and b.db is never created on disk.
    std::string sql = "attach database " + std::string(SqlQuote(path("b.db").c_str())) + " as other;";
    CppSQLite3Exception e = Thrown([&] { m_db.execDML(sql.c_str()); });
    EXPECT_EQ(e.errorCode(), SQLITE_ERROR);
    EXPECT_NE(std::string(e.errorMessage()).find("too many attached databases"), std::string::npos)
        << e.errorMessage();
    EXPECT_FALSE(fs::exists(path("b.db")));
}

// What a raw connection (not ours) reads from a file.
int RawCount(const std::string& file, const char* sql)
{
    // Opened read-only, so a missing file is not created and nothing is written. The result is -1
    // when opening, preparing or stepping fails or no row comes back.
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

TEST_F(SqliteTest, WalFileCopiedWhileOpenKeepsCommittedChanges)
{
    // A file whose header selects WAL mode, as another tool may leave it.
    const std::string file = path("wal.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode = WAL; create table t (x);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    CppSQLite3DB db;
    // Only the main file is copied, without any -wal file beside it. The copy still shows the
    // committed row, and the connection reports journal_mode "delete", not WAL.
    db.open(file.c_str());
    db.execDML("insert into t values (1);");
    fs::create_directory(path("copy"));
    fs::copy_file(file, path("copy/wal.db"));   // a byte copy while the connection is open
    EXPECT_EQ(RawCount(path("copy/wal.db"), "select count(*) from t;"), 1);
    EXPECT_STREQ(db.getTable("PRAGMA journal_mode;").getStringField(0), "delete");
}

TEST_F(SqliteTest, FileSchemaCannotBeRewrittenNorRunUntrustedCode)
{
    m_db.execDML("create table t (x);");
    m_db.execDML("PRAGMA writable_schema = 1;");
    CppSQLite3Exception e = Thrown([&] { m_db.execDML("update sqlite_master set sql = 'x';"); });
    EXPECT_EQ(e.errorCode(), SQLITE_ERROR);
    EXPECT_EQ(m_db.execScalar("PRAGMA trusted_schema;"), 0);
}

TEST_F(SqliteTest, TriggerInAFileNeverFires)
{
    m_db.execDML("create table Plu (Id integer primary key, Description text);");
    for (int id = 1; id <= 4; ++id)
        m_db.execDML(("insert into Plu values (" + std::to_string(id) + ", 'plu');").c_str());
    // As a file from outside could hold it: an edit of one row would delete the others.
    m_db.execDML("create trigger wipe after update on Plu begin delete from Plu where Id <> new.Id; end;");
    m_db.close();

    CppSQLite3DB db;
    db.open(path("a.db").c_str());
    // One row changes and all four remain, so the stored trigger did not run on the reopened
    // connection.
    EXPECT_EQ(db.execDML("update Plu set Description = 'changed' where Id = 2;"), 1);
    EXPECT_EQ(db.execScalar("select count(*) from Plu;"), 4);
    db.close();
    // A raw handle with the connection rules alike.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path("a.db").c_str(), &raw), SQLITE_OK);
    // After SqlHardenConnection, the raw handle's update also leaves all four rows, as RawCount
    // confirms through a separate handle.
    SqlHardenConnection(raw, 1000);
    ASSERT_EQ(sqlite3_exec(raw, "update Plu set Description = 'again' where Id = 3;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(RawCount(path("a.db"), "select count(*) from Plu;"), 4);
}

TEST(SqlText, CreatesTriggerReadsTheStatementAsSQLiteDoes)
{
    const struct {
        const char* sql;
        bool trigger;
    } cases[] = {
        {"CREATE TRIGGER w AFTER UPDATE ON t BEGIN SELECT 1; END", true},
        {"create trigger w after update on t begin select 1; end", true},
        {"  \n\tCrEaTe  TEMP trigger w", true},
        {"CREATE TEMPORARY TRIGGER w", true},
        {"/* x */ create -- y\n temporary /**/ trigger w", true},
        {"create/**/trigger w", true},
        {"CREATE TABLE trigger_log (x)", false},
        {"CREATE TEMP TABLE t (x)", false},
        {"CREATE TRIGGERS", false},
        {"CREATE INDEX trigger ON t (x)", false},
        {"", false},
        {nullptr, false},
    };
    // Matching ignores case and skips whitespace and both comment styles, including a comment with
    // no space around it. An optional TEMP or TEMPORARY may come between CREATE and TRIGGER, and
    // TRIGGER must be a whole word, so TRIGGERS and trigger_log don't match. Null and empty text
    // give false.
    for (const auto& c : cases)
        EXPECT_EQ(SqlCreatesTrigger(c.sql), c.trigger) << (c.sql ? c.sql : "(null)");
}

TEST_F(SqliteTest, StatementThatWorksTooLongIsInterrupted)
{
    // The recursive CTE never ends on its own, so the work limit is what stops it with
    // SQLITE_INTERRUPT.
    m_db.setStatementWorkLimit(1000000);
    // An endless query, as a crafted view can hold, ends with an error.
    CppSQLite3Exception e = Thrown([&] {
        m_db.execQuery("with recursive c(x) as (select 1 union all select x + 1 from c) select max(x) from c;");
    });
    EXPECT_EQ(e.errorCode(), SQLITE_INTERRUPT);
    // The bound is per run: a statement run again and again is never stopped by it,
    // and a query that yields rows one by one counts all of its rows.
    m_db.setStatementWorkLimit(100000);
    m_db.execDML("create table t (x);");
    m_db.execDML("begin;");
    CppSQLite3Statement insert = m_db.compileStatement("insert into t values (?);");
    // 20000 runs of the same insert under a limit of 100000 all succeed, because each run is
    // counted on its own.
    for (int i = 0; i < 20000; ++i) {
        insert.bind(1, i);
        insert.execDML();
    }
    m_db.execDML("commit;");
    EXPECT_EQ(m_db.execScalar("select count(*) from t;"), 20000);
    e = Thrown([&] {
        // The cross join yields 20000 × 20000 = 400,000,000 rows. Stepping through them with
        // nextRow adds up past the limit, so the error comes while rows are being read.
        CppSQLite3Query q = m_db.execQuery("select a.x from t a, t b;");
        while (!q.eof())
            q.nextRow();
    });
    EXPECT_EQ(e.errorCode(), SQLITE_INTERRUPT);
    m_db.setStatementWorkLimit(0);   // no bound
    // With no limit, 30 values of a.x times 20000 rows of b gives 600,000.
    EXPECT_EQ(m_db.execScalar("select count(*) from t a, t b where a.x < 30;"), 600000);
}

TEST_F(SqliteTest, PlainTablesLeaveOutVirtualAndGeneratedOnesWithoutRunningThem)
{
    // A file another tool wrote: a virtual table whose stored text hides its kind behind a
    // comment and mixed case, with a page number it does not have, and a table with a
    // generated column.
    const std::string file = path("crafted.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // The rewritten entry hides the VIRTUAL keyword behind mixed case and comments and gives ftext
    // a rootpage. The listing still has to leave ftext out.
    const char* script =
        "create table plain (a, b);"
        "create table \"two words\" (a);"
        "create table gen (a, b as (a * 2));"
        "create virtual table ftext using fts5(a);"
        "PRAGMA writable_schema = 1;"
        "update sqlite_master set sql = 'cReAtE /* a table */ --\n VIRTUAL TABLE ftext using fts5(a)', rootpage = 2"
        " where name = 'ftext';";
    ASSERT_EQ(sqlite3_exec(raw, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);

    CppSQLite3DB db;
    db.open(file.c_str());
    CppSQLite3DB::clearTrace();
    CppSQLite3DB::setTraceEnabled(true);
    const std::vector<CString> tables = SqlPlainTables(db);
    CppSQLite3DB::setTraceEnabled(false);
    std::vector<std::string> names;
    for (const CString& t : tables)
        names.push_back(t.GetString());
    // The full-text table's own storage tables are plain tables.
    EXPECT_EQ(names, (std::vector<std::string>{"ftext_config", "ftext_content", "ftext_data", "ftext_docsize",
                                               "ftext_idx", "plain", "two words"}));
    // No recorded statement names ftext or its shadow tables, so the listing never ran a query
    // against them.
    for (const std::string& sql : db.statementTrace())
        EXPECT_EQ(sql.find("ftext"), std::string::npos) << sql;
}

} // namespace
