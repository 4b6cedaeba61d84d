/*
 * Wraps the SQLite C API in exception-throwing classes. CppSQLite3DB opens and hardens a
 * connection, compiles exactly one statement per call, and hands out three result types:
 * CppSQLite3Query, a cursor over a live statement; CppSQLite3Statement, a reusable prepared
 * statement with parameter binding; and CppSQLite3Table, a fully copied result. Every run goes
 * through Step, which resets a thread-local work counter and start time. WorkBound, the progress
 * handler installed on each connection, reads these to interrupt long or runaway statements. While
 * tracing is on, a process-wide list records each top-level statement text with its connection's
 * id, and file connections are registered with the layer's open-file list from open until close.
 */
#include "sqlite/CppSQLite3.h"

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {

// ---- statement trace -------------------------------------------------------
std::atomic<bool> g_traceOn{false};
// Each CppSQLite3DB takes the next id when constructed; the id is passed as the trace callback's
// context so that statementTrace can filter entries by connection.
std::atomic<int> g_nextTraceId{1};
// Guards g_trace, which every connection and thread shares; the list grows until clearTrace
// empties it.
std::mutex g_traceLock;
std::vector<CppSQLite3TraceEntry> g_trace;

// Registered through sqlite3_trace_v2 for SQLITE_TRACE_STMT: ctx carries the connection's trace id
// as an integer, p is the statement and x the text being run; it always returns 0.
int TraceCallback(unsigned type, void* ctx, void* p, void* x)
{
    // The flag is read on every call, so switching tracing off stops recording without
    // unregistering the callback from any connection.
    if (type != SQLITE_TRACE_STMT || !g_traceOn.load())
        return 0;
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    const char* text = static_cast<const char*>(x);
    const char* sql = sqlite3_sql(stmt);
    // A trigger's sub-program is reported as an SQL comment: not a statement of ours.
    if (!sql || !text || std::strcmp(sql, text) != 0)
        return 0;
    // Readers and clearTrace may run on other threads, so each append holds the same lock they
    // take.
    std::lock_guard<std::mutex> lock(g_traceLock);
    g_trace.push_back({(int)(intptr_t)ctx, sql});
    return 0;
}

// ---- one statement per call ------------------------------------------------
// Skips white space, comments and ';'. Returns the first other character (or the end).
const char* SkipTrivia(const char* p)
{
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v' || *p == ';')
            ++p;
        // A line comment stops at its newline, which the next pass of the blank loop consumes; a
        // comment at the end leaves p on the terminating NUL, which is returned.
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);   // an open comment runs to the end, as SQLite reads it
        } else {
            return p;
        }
    }
}

// The message comes from the connection's last error when there is a connection, otherwise from
// SQLite's generic text for the code.
[[noreturn]] void ThrowDB(sqlite3* db, int rc)
{
    throw CppSQLite3Exception(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// Errors found by the wrapper itself, always carrying the code CPPSQLITE_ERROR.
[[noreturn]] void ThrowOwn(const char* message)
{
    throw CppSQLite3Exception(CPPSQLITE_ERROR, message);
}

// ---- bound on the work of one statement -------------------------------------
// SQLite calls WorkBound every few thousand virtual-machine steps; a statement whose
// current run has taken more steps than the connection allows is interrupted
// (SQLITE_INTERRUPT). A crafted file (a view over an endless recursive query, say)
// cannot hold a program. SQLite adds a step's work to the statement's counter only when
// the step returns, so the work of the step under way is counted here.
// On a connection with a time bound the bound is called more often, and also ends a
// step whose time has run out.
thread_local long long t_stepWork = 0;
// Set by Step and by compile; it is thread-local because the progress handler runs on the thread
// that is stepping.
thread_local std::chrono::steady_clock::time_point t_stepStart;

// Returning nonzero makes SQLite end the running statement with SQLITE_INTERRUPT. Each call adds
// one progress period to t_stepWork as an estimate of the work done so far in this step. Example:
// with a period of 1000 and a limit of 50000, the 51st call within one step brings t_stepWork to
// 51000, which exceeds the limit, so the call returns 1.
int WorkBound(void* ctx)
{
    const CppSQLite3DB* owner = static_cast<const CppSQLite3DB*>(ctx);
    t_stepWork += owner->progressPeriod();
    // The time check comes first, so a time bound applies even when no work limit is set.
    if (owner->stepTimeLimit() > 0 &&
        std::chrono::steady_clock::now() - t_stepStart > std::chrono::milliseconds(owner->stepTimeLimit()))
        return 1;
    const long long limit = owner->statementWorkLimit();
    // A limit of zero or less means no bound on work.
    if (limit <= 0)
        return 0;
    if (t_stepWork > limit)
        return 1;
    // Work from earlier steps of a statement sits in its VM_STEP counter, which Step cleared at
    // the start of the run. A busy statement that already has 45000 counted steps and 6000 in the
    // current step therefore exceeds a limit of 50000.
    sqlite3* db = owner->handle();
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s) && sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 0) + t_stepWork > limit)
            return 1;
    return 0;
}

// Steps a statement; true for a row, false when done; throws on an error.
bool Step(sqlite3* db, sqlite3_stmt* stmt)
{
    // A statement starting a run counts its work from zero (see WorkBound).
    if (!sqlite3_stmt_busy(stmt))
        sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    // The counter holds only the step under way; earlier steps are already in the statement's own
    // VM_STEP counter, so adding the two never counts work twice.
    t_stepWork = 0;
    t_stepStart = std::chrono::steady_clock::now();
    // Any result other than a row or done is an error and is thrown below.
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Keep the message before the reset can replace it.
    CppSQLite3Exception e(rc, sqlite3_errmsg(db));
    // The reset leaves the statement ready to run again from the start, which a reused
    // CppSQLite3Statement relies on after a failed run.
    sqlite3_reset(stmt);
    throw e;
}

// The journal mode the file's header selects ("" when it cannot be read yet).
std::string JournalMode(sqlite3* db)
{
    std::string mode;
    sqlite3_stmt* st = nullptr;
    // Any failure (prepare, no row, NULL text) leaves mode empty; finalizing the null statement
    // left by a failed prepare is a no-op in SQLite.
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode;", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return mode;
}

// ---- files -------------------------------------------------------------------
// SQLite's names for a database that has no file.
bool IsFileless(const char* file)
{
    // SQLite treats an empty name as a temporary database and ":memory:" as one held in memory;
    // neither has a path to map or register.
    return !*file || std::strcmp(file, ":memory:") == 0;
}

} // namespace

// ============================================================================
// CppSQLite3Exception

CppSQLite3Exception::CppSQLite3Exception(int errCode, const char* errMessage)
    : m_nErrCode(errCode)
{
    CString s;
    // Produces, for example, "SQLITE_BUSY[5]: database is locked"; a null message becomes empty
    // text.
    s.Format("%s[%d]: %s", errorCodeAsString(errCode), errCode, errMessage ? errMessage : "");
    m_strMessage = s.str();
}

// Only the primary result codes and the wrapper's own code are named; any other value, an extended
// code included, maps to UNKNOWN_ERROR.
const char* CppSQLite3Exception::errorCodeAsString(int errCode)
{
    switch (errCode) {
    case SQLITE_OK: return "SQLITE_OK";
    case SQLITE_ERROR: return "SQLITE_ERROR";
    case SQLITE_INTERNAL: return "SQLITE_INTERNAL";
    case SQLITE_PERM: return "SQLITE_PERM";
    case SQLITE_ABORT: return "SQLITE_ABORT";
    case SQLITE_BUSY: return "SQLITE_BUSY";
    case SQLITE_LOCKED: return "SQLITE_LOCKED";
    case SQLITE_NOMEM: return "SQLITE_NOMEM";
    case SQLITE_READONLY: return "SQLITE_READONLY";
    case SQLITE_INTERRUPT: return "SQLITE_INTERRUPT";
    case SQLITE_IOERR: return "SQLITE_IOERR";
    case SQLITE_CORRUPT: return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND: return "SQLITE_NOTFOUND";
    case SQLITE_FULL: return "SQLITE_FULL";
    case SQLITE_CANTOPEN: return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL: return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY: return "SQLITE_EMPTY";
    case SQLITE_SCHEMA: return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG: return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT: return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH: return "SQLITE_MISMATCH";
    case SQLITE_MISUSE: return "SQLITE_MISUSE";
    case SQLITE_NOLFS: return "SQLITE_NOLFS";
    case SQLITE_AUTH: return "SQLITE_AUTH";
    case SQLITE_FORMAT: return "SQLITE_FORMAT";
    case SQLITE_RANGE: return "SQLITE_RANGE";
    case SQLITE_NOTADB: return "SQLITE_NOTADB";
    case SQLITE_NOTICE: return "SQLITE_NOTICE";
    case SQLITE_WARNING: return "SQLITE_WARNING";
    case SQLITE_ROW: return "SQLITE_ROW";
    case SQLITE_DONE: return "SQLITE_DONE";
    case CPPSQLITE_ERROR: return "CPPSQLITE_ERROR";
    default: return "UNKNOWN_ERROR";
    }
}

// ============================================================================
// CppSQLite3Query

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownStatement)
    : m_pDB(db), m_pStmt(stmt), m_bEof(eof), m_bOwnStatement(ownStatement),
      m_nCols(sqlite3_column_count(stmt))
{
}

// Delegates to move assignment, which first finalizes anything this object holds.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
{
    *this = std::move(other);
}

// The source is left with no statement and reads as at its end, so its destructor and finalize do
// nothing. The catch keeps the noexcept promise.
CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept
{
    if (this != &other) {
        try { finalize(); } catch (...) {}
        m_pDB = other.m_pDB;
        m_pStmt = other.m_pStmt;
        m_bEof = other.m_bEof;
        m_bOwnStatement = other.m_bOwnStatement;
        m_nCols = other.m_nCols;
        other.m_pStmt = nullptr;
        other.m_bEof = true;
        other.m_nCols = 0;
    }
    return *this;
}

// An owned statement is finalized. A borrowed one, from CppSQLite3Statement::execQuery, is only
// reset so that its owner can run it again.
CppSQLite3Query::~CppSQLite3Query()
{
    try { finalize(); } catch (...) {}
}

// Fails after finalize or after the object has been moved from.
void CppSQLite3Query::checkStmt() const
{
    if (!m_pStmt)
        ThrowOwn("Null Virtual Machine pointer");
}

// Checks the column range first and the current row second, so at the end of the result even a
// valid column throws "No current row".
void CppSQLite3Query::checkField(int field) const
{
    checkStmt();
    if (field < 0 || field >= m_nCols)
        ThrowOwn("Invalid field index requested");
    if (m_bEof)
        ThrowOwn("No current row");
}

int CppSQLite3Query::numFields() const
{
    checkStmt();
    return m_nCols;
}

// Finds the first result column whose name matches exactly, case included; a null or unknown name
// throws.
int CppSQLite3Query::fieldIndex(const char* field) const
{
    checkStmt();
    if (field) {
        for (int i = 0; i < m_nCols; ++i) {
            const char* name = sqlite3_column_name(m_pStmt, i);
            if (name && std::strcmp(name, field) == 0)
                return i;
        }
    }
    ThrowOwn("Invalid field name requested");
}

// Needs no current row, so column names can be read on an empty result, as getTable does.
const char* CppSQLite3Query::fieldName(int col) const
{
    checkStmt();
    if (col < 0 || col >= m_nCols)
        ThrowOwn("Invalid field index requested");
    return sqlite3_column_name(m_pStmt, col);
}

const char* CppSQLite3Query::fieldDeclType(int col) const
{
    checkStmt();
    if (col < 0 || col >= m_nCols)
        ThrowOwn("Invalid field index requested");
    return sqlite3_column_decltype(m_pStmt, col);
}

int CppSQLite3Query::fieldDataType(int col) const
{
    checkField(col);
    return sqlite3_column_type(m_pStmt, col);
}

// For an SQL NULL, SQLite returns a null pointer. The text stays valid only until the next row,
// reset or finalize.
const char* CppSQLite3Query::fieldValue(int field) const
{
    checkField(field);
    return reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, field));
}

const char* CppSQLite3Query::fieldValue(const char* field) const
{
    return fieldValue(fieldIndex(field));
}

int CppSQLite3Query::getIntField(int field, int nullValue) const
{
    // SQL NULL yields nullValue; any other value goes through SQLite's own conversion to int, so
    // the real 3.7 gives 3.
    return fieldDataType(field) == SQLITE_NULL ? nullValue : sqlite3_column_int(m_pStmt, field);
}

int CppSQLite3Query::getIntField(const char* field, int nullValue) const
{
    return getIntField(fieldIndex(field), nullValue);
}

sqlite3_int64 CppSQLite3Query::getInt64Field(int field, sqlite3_int64 nullValue) const
{
    return fieldDataType(field) == SQLITE_NULL ? nullValue : sqlite3_column_int64(m_pStmt, field);
}

sqlite3_int64 CppSQLite3Query::getInt64Field(const char* field, sqlite3_int64 nullValue) const
{
    return getInt64Field(fieldIndex(field), nullValue);
}

double CppSQLite3Query::getFloatField(int field, double nullValue) const
{
    return fieldDataType(field) == SQLITE_NULL ? nullValue : sqlite3_column_double(m_pStmt, field);
}

double CppSQLite3Query::getFloatField(const char* field, double nullValue) const
{
    return getFloatField(fieldIndex(field), nullValue);
}

const char* CppSQLite3Query::getStringField(int field, const char* nullValue) const
{
    // The text first: only a value without text (NULL, an empty blob) needs its type,
    // so a row's strings cost one call each.
    checkField(field);
    if (const auto* text = sqlite3_column_text(m_pStmt, field))
        return reinterpret_cast<const char*>(text);
    return sqlite3_column_type(m_pStmt, field) == SQLITE_NULL ? nullValue : "";
}

const char* CppSQLite3Query::getStringField(const char* field, const char* nullValue) const
{
    return getStringField(fieldIndex(field), nullValue);
}

// The blob is fetched before its length so that the byte count matches the form returned; a
// zero-length blob may come back as a null pointer with len 0.
const unsigned char* CppSQLite3Query::getBlobField(int field, int& len) const
{
    checkField(field);
    const void* p = sqlite3_column_blob(m_pStmt, field);
    len = sqlite3_column_bytes(m_pStmt, field);
    return static_cast<const unsigned char*>(p);
}

const unsigned char* CppSQLite3Query::getBlobField(const char* field, int& len) const
{
    return getBlobField(fieldIndex(field), len);
}

bool CppSQLite3Query::fieldIsNull(int field) const
{
    return fieldDataType(field) == SQLITE_NULL;
}

bool CppSQLite3Query::fieldIsNull(const char* field) const
{
    return fieldIsNull(fieldIndex(field));
}

// A scope guard: it must live while getValue is called and while its Value is used, because the
// Value's text points into the statement's memory.
CppSQLite3Query::RowLock::RowLock(const CppSQLite3Query& q)
    : m_pMutex(q.m_pDB ? sqlite3_db_mutex(q.m_pDB) : nullptr)
{
    sqlite3_mutex_enter(m_pMutex);  // no-op for a connection without a lock
}

CppSQLite3Query::RowLock::~RowLock()
{
    sqlite3_mutex_leave(m_pMutex);
}

CppSQLite3Query::Value CppSQLite3Query::getValue(int field) const
{
    checkField(field);
    // A column's value object may be read only under the connection's lock: RowLock.
    sqlite3_value* v = sqlite3_column_value(m_pStmt, field);
    // Integers are kept as int64; every other non-NULL type (real, text, blob) is read as text
    // plus a byte count, so a real comes back in SQLite's text form.
    Value value{sqlite3_value_type(v), 0, nullptr, 0};
    if (value.type == SQLITE_INTEGER) {
        value.integer = sqlite3_value_int64(v);
    } else if (value.type != SQLITE_NULL) {
        value.text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        value.bytes = sqlite3_value_bytes(v);
        if (!value.text)
            value.text = "";  // an empty blob
    }
    return value;
}

bool CppSQLite3Query::eof() const
{
    checkStmt();
    return m_bEof;
}

// Does nothing once the result is at its end. On an error the query is marked as ended before the
// error is rethrown, so later reads throw "No current row" instead of touching the failed
// statement.
void CppSQLite3Query::nextRow()
{
    checkStmt();
    if (m_bEof)
        return;
    try {
        m_bEof = !Step(m_pDB, m_pStmt);
    } catch (...) {
        m_bEof = true;
        throw;
    }
}

// The fields are cleared before SQLite is called, so a repeated call returns at once.
void CppSQLite3Query::finalize()
{
    if (!m_pStmt)
        return;
    sqlite3_stmt* stmt = m_pStmt;
    m_pStmt = nullptr;
    m_bEof = true;
    if (m_bOwnStatement)
        sqlite3_finalize(stmt);
    else
        sqlite3_reset(stmt);
}

// ============================================================================
// CppSQLite3Table

const char* CppSQLite3Table::fieldName(int col) const
{
    // Names are copied when the table is built, so they stay valid for as long as the table does.
    if (col < 0 || col >= numFields())
        ThrowOwn("Invalid field index requested");
    return m_names[(size_t)col].c_str();
}

// Checks the column, then the current row; a table with no rows makes every cell read throw.
const CppSQLite3Table::Cell& CppSQLite3Table::cell(int field) const
{
    if (field < 0 || field >= numFields())
        ThrowOwn("Invalid field index requested");
    if (m_nCurrentRow < 0 || m_nCurrentRow >= numRows())
        ThrowOwn("Invalid row index requested");
    return m_rows[(size_t)m_nCurrentRow][(size_t)field];
}

// Exact, case-sensitive match against the copied column names; the first match wins.
int CppSQLite3Table::indexOf(const char* field) const
{
    if (field) {
        for (int i = 0; i < numFields(); ++i)
            if (m_names[(size_t)i] == field)
                return i;
    }
    ThrowOwn("Invalid field name requested");
}

const char* CppSQLite3Table::fieldValue(int field) const
{
    const Cell& c = cell(field);
    return c.isNull ? nullptr : c.text.c_str();
}

const char* CppSQLite3Table::fieldValue(const char* field) const
{
    return fieldValue(indexOf(field));
}

int CppSQLite3Table::getIntField(int field, int nullValue) const
{
    const Cell& c = cell(field);
    // strtoll reads a leading base-10 integer: "12.9" gives 12, "abc" gives 0, and a real stored
    // as "1.5e3" gives 1.
    return c.isNull ? nullValue : (int)std::strtoll(c.text.c_str(), nullptr, 10);
}

int CppSQLite3Table::getIntField(const char* field, int nullValue) const
{
    return getIntField(indexOf(field), nullValue);
}

sqlite3_int64 CppSQLite3Table::getInt64Field(int field, sqlite3_int64 nullValue) const
{
    const Cell& c = cell(field);
    return c.isNull ? nullValue : (sqlite3_int64)std::strtoll(c.text.c_str(), nullptr, 10);
}

sqlite3_int64 CppSQLite3Table::getInt64Field(const char* field, sqlite3_int64 nullValue) const
{
    return getInt64Field(indexOf(field), nullValue);
}

double CppSQLite3Table::getFloatField(int field, double nullValue) const
{
    const Cell& c = cell(field);
    // strtod reads SQLite's text form of the value, so "1.5e3" gives 1500.0.
    return c.isNull ? nullValue : std::strtod(c.text.c_str(), nullptr);
}

double CppSQLite3Table::getFloatField(const char* field, double nullValue) const
{
    return getFloatField(indexOf(field), nullValue);
}

const char* CppSQLite3Table::getStringField(int field, const char* nullValue) const
{
    const Cell& c = cell(field);
    return c.isNull ? nullValue : c.text.c_str();
}

const char* CppSQLite3Table::getStringField(const char* field, const char* nullValue) const
{
    return getStringField(indexOf(field), nullValue);
}

bool CppSQLite3Table::fieldIsNull(int field) const
{
    return cell(field).isNull;
}

bool CppSQLite3Table::fieldIsNull(const char* field) const
{
    return fieldIsNull(indexOf(field));
}

// Rows are numbered from 0; cell reads use this row until it is set again.
void CppSQLite3Table::setRow(int row)
{
    if (row < 0 || row >= numRows())
        ThrowOwn("Invalid row index requested");
    m_nCurrentRow = row;
}

// Afterwards numRows and numFields are 0, so every cell read throws until a new table is assigned.
void CppSQLite3Table::finalize()
{
    m_names.clear();
    m_rows.clear();
    m_nCurrentRow = 0;
}

// ============================================================================
// CppSQLite3Statement

CppSQLite3Statement::CppSQLite3Statement(sqlite3* db, sqlite3_stmt* stmt)
    : m_pDB(db), m_pStmt(stmt)
{
}

// Delegates to move assignment, which finalizes anything this object holds.
CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement&& other) noexcept
{
    *this = std::move(other);
}

// The source's pointer is cleared, so exactly one object finalizes the statement.
CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement&& other) noexcept
{
    if (this != &other) {
        finalize();
        m_pDB = other.m_pDB;
        m_pStmt = other.m_pStmt;
        other.m_pStmt = nullptr;
    }
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement()
{
    finalize();
}

void CppSQLite3Statement::checkStmt() const
{
    if (!m_pStmt)
        ThrowOwn("Null Virtual Machine pointer");
}

// A failed bind, such as SQLITE_RANGE for an index the statement lacks, throws with the
// connection's message.
void CppSQLite3Statement::checkBind(int rc) const
{
    if (rc != SQLITE_OK)
        ThrowDB(m_pDB, rc);
}

// Steps until the statement is done and discards any rows. sqlite3_changes reports the last
// INSERT, UPDATE or DELETE on the connection even when this statement changed nothing, so the
// total is compared. Example: an UPDATE of 3 rows raises the total by 3 and returns 3, while a
// SELECT run after it leaves the total unchanged and returns 0, not 3.
int CppSQLite3Statement::execDML()
{
    checkStmt();
    sqlite3_int64 before = sqlite3_total_changes64(m_pDB);
    while (Step(m_pDB, m_pStmt)) {
    }
    int changes = sqlite3_total_changes64(m_pDB) != before ? sqlite3_changes(m_pDB) : 0;
    // Resets for the next run; bindings survive a reset, so only changed parameters need binding
    // again.
    sqlite3_reset(m_pStmt);
    return changes;
}

// The query borrows the statement: destroying it resets the statement rather than finalizing it,
// so this object must outlive the query. On an error, Step has already reset the statement.
CppSQLite3Query CppSQLite3Statement::execQuery()
{
    checkStmt();
    bool row = Step(m_pDB, m_pStmt);
    return CppSQLite3Query(m_pDB, m_pStmt, !row, false);
}

// A null pointer binds SQL NULL. The text is copied (SQLITE_TRANSIENT) and read up to its NUL, so
// the caller's buffer may go away right after.
void CppSQLite3Statement::bind(int param, const char* value)
{
    checkStmt();
    if (!value)
        checkBind(sqlite3_bind_null(m_pStmt, param));
    else
        checkBind(sqlite3_bind_text(m_pStmt, param, value, -1, SQLITE_TRANSIENT));
}

void CppSQLite3Statement::bind(int param, int value)
{
    checkStmt();
    checkBind(sqlite3_bind_int(m_pStmt, param, value));
}

void CppSQLite3Statement::bind(int param, sqlite3_int64 value)
{
    checkStmt();
    checkBind(sqlite3_bind_int64(m_pStmt, param, value));
}

void CppSQLite3Statement::bind(int param, double value)
{
    checkStmt();
    checkBind(sqlite3_bind_double(m_pStmt, param, value));
}

void CppSQLite3Statement::bind(int param, const unsigned char* blob, int len)
{
    checkStmt();
    // An empty blob is a zero-length blob, not NULL.
    static const unsigned char kEmpty = 0;
    // A null pointer would bind NULL, so a static byte stands in with a length of 0, and a
    // negative len is treated as 0. Example: blob nullptr and len 0 bind a zero-length blob.
    checkBind(sqlite3_bind_blob(m_pStmt, param, blob && len > 0 ? blob : &kEmpty, len > 0 ? len : 0,
                                SQLITE_TRANSIENT));
}

void CppSQLite3Statement::bindNull(int param)
{
    checkStmt();
    checkBind(sqlite3_bind_null(m_pStmt, param));
}

// The name must include its prefix as written in the SQL, such as ":id". SQLite returns index 0
// for an unknown name, and that case throws.
int CppSQLite3Statement::bindParameterIndex(const char* name) const
{
    checkStmt();
    int index = name ? sqlite3_bind_parameter_index(m_pStmt, name) : 0;
    if (index == 0) {
        CString s;
        s.Format("Parameter '%s' is not valid for this statement", name ? name : "");
        ThrowOwn(s);
    }
    return index;
}

// Each named form resolves the name, which may throw, and then forwards to the indexed form.
void CppSQLite3Statement::bind(const char* name, const char* value) { bind(bindParameterIndex(name), value); }
void CppSQLite3Statement::bind(const char* name, int value) { bind(bindParameterIndex(name), value); }
void CppSQLite3Statement::bind(const char* name, sqlite3_int64 value) { bind(bindParameterIndex(name), value); }
void CppSQLite3Statement::bind(const char* name, double value) { bind(bindParameterIndex(name), value); }
void CppSQLite3Statement::bind(const char* name, const unsigned char* blob, int len)
{
    bind(bindParameterIndex(name), blob, len);
}
void CppSQLite3Statement::bindNull(const char* name) { bindNull(bindParameterIndex(name)); }

// Rewinds the statement for another run; current bindings are kept.
void CppSQLite3Statement::reset()
{
    checkStmt();
    sqlite3_reset(m_pStmt);
}

void CppSQLite3Statement::finalize()
{
    if (m_pStmt) {
        sqlite3_finalize(m_pStmt);
        m_pStmt = nullptr;
    }
}

// ============================================================================
// CppSQLite3DB

CppSQLite3DB::CppSQLite3DB()
    : m_nBusyTimeoutMs(VafxDefaultBusyTimeout()), m_nTraceId(g_nextTraceId.fetch_add(1))
{
}

// Closing unregisters the file; see close for statements that are still alive.
CppSQLite3DB::~CppSQLite3DB()
{
    close();
}

void CppSQLite3DB::open(const char* file)
{
    openWith(file, false);
}

// Opens without write access and then applies the bounds for outside files with their default
// arguments.
void CppSQLite3DB::openReadOnly(const char* file)
{
    openWith(file, true);
    limitOutsideFile();
}

// Allows writes but bounds lengths and work as for a file from outside.
void CppSQLite3DB::openOutsideFile(const char* file)
{
    openWith(file, false);
    limitOutsideFile();
}

// Caps the length of any string, blob or row at maxLength. A stepMs above 0 turns on the time
// bound and the more frequent timed period. Registering again replaces the handler that openWith
// installed.
void CppSQLite3DB::limitOutsideFile(int maxLength, int stepMs)
{
    checkDB();
    sqlite3_limit(m_pDB, SQLITE_LIMIT_LENGTH, maxLength);
    m_nStepMs = stepMs;
    m_nProgressPeriod = stepMs > 0 ? kTimedProgressPeriod : kProgressPeriod;
    sqlite3_progress_handler(m_pDB, m_nProgressPeriod, WorkBound, this);
}

void CppSQLite3DB::openWith(const char* file, bool readOnly)
{
    // Closing first means reopening drops the old connection and its open-file registration.
    close();
    if (!file)
        file = "";
    // A Windows-shaped path is mapped as every file function of the layer maps it.
    std::string path = file;
    // A path that cannot be mapped is reported as SQLITE_CANTOPEN without asking SQLite.
    if (!IsFileless(file) && !VafxMapPath(file, path))
        throw CppSQLite3Exception(SQLITE_CANTOPEN, "unable to open database file");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can return a handle even on failure; its message is taken before the handle
    // is closed.
    if (rc != SQLITE_OK) {
        CppSQLite3Exception e(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw e;
    }
    m_pDB = db;
    // Hardening happens before any statement runs on the new connection, including the
    // journal-mode queries below.
    SqlHardenConnection(m_pDB, m_nBusyTimeoutMs);
    // Default bounds: no time limit and the plain progress period; limitOutsideFile may raise them
    // afterwards.
    m_nStepMs = 0;
    m_nProgressPeriod = kProgressPeriod;
    sqlite3_progress_handler(m_pDB, kProgressPeriod, WorkBound, this);
    // The trace context is the connection's integer id, not a pointer, so entries stay meaningful
    // after this object is gone.
    sqlite3_trace_v2(m_pDB, SQLITE_TRACE_STMT, TraceCallback, (void*)(intptr_t)m_nTraceId);
    // A file in WAL mode keeps committed changes in its "-wal" file while open, and the
    // programs copy database files byte for byte: use a rollback journal instead.
    // A file only read is read as it stands; on closing, its WAL file is not folded in.
    if (readOnly)
        sqlite3_db_config(m_pDB, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    else if (!IsFileless(file) && JournalMode(m_pDB) == "wal") {
        char* message = nullptr;
        int rc2 = sqlite3_exec(m_pDB, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, &message);
        // The mode is read back rather than taken from the exec result; if it is still not
        // "delete", the error is reported as SQLITE_BUSY when exec itself succeeded.
        const bool switched = rc2 == SQLITE_OK && JournalMode(m_pDB) == "delete";
        if (!switched) {
            CppSQLite3Exception e(rc2 != SQLITE_OK ? rc2 : SQLITE_BUSY,
                                  message ? message : "the database stays in WAL mode");
            sqlite3_free(message);
            // The connection is closed before the throw, so the object stays closed and no file is
            // registered.
            sqlite3_close(m_pDB);
            m_pDB = nullptr;
            throw e;
        }
        sqlite3_free(message);
    }
    // While the connection is open, the layer refuses to delete or replace the file.
    m_strFile = IsFileless(file) ? "" : path.c_str();
    // Only file databases are registered; the same path is unregistered in close.
    if (!m_strFile.IsEmpty())
        AfxRegisterOpenFile(m_strFile);
}

// Safe to call when already closed, and called again by openWith and the destructor.
void CppSQLite3DB::close()
{
    if (!m_pDB)
        return;
    // A query or statement still alive keeps the file until it is finalized.
    sqlite3_close_v2(m_pDB);
    m_pDB = nullptr;
    // Unregisters the file now, even though SQLite may keep it open until the remaining statements
    // are finalized.
    if (!m_strFile.IsEmpty())
        AfxUnregisterOpenFile(m_strFile);
    m_strFile.Empty();
}

void CppSQLite3DB::checkDB() const
{
    if (!m_pDB)
        ThrowOwn("Database not open");
}

// Skips leading blanks, comments and ';', prepares one statement, and then requires only trivia
// after it. Example: "select 1; -- done" compiles, while "select 1; select 2" throws.
sqlite3_stmt* CppSQLite3DB::compile(const char* sql)
{
    checkDB();
    // Preparing may read the schema, which runs statements of its own: timed from here.
    t_stepStart = std::chrono::steady_clock::now();
    const char* start = SkipTrivia(sql ? sql : "");
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_pDB, start, -1, &stmt, &tail);
    if (rc != SQLITE_OK)
        ThrowDB(m_pDB, rc);
    if (stmt && *SkipTrivia(tail)) {
        sqlite3_finalize(stmt);
        ThrowOwn("Only one statement may be executed at a time");
    }
    return stmt;   // NULL when the text holds no statement
}

// Counts entries of type 'table' in the main schema with an exactly matching name; views and
// indexes do not count.
bool CppSQLite3DB::tableExists(const char* table)
{
    CppSQLite3Statement st = compileStatement(
        "select count(*) from sqlite_master where type = 'table' and name = ?;");
    st.bind(1, table ? table : "");
    CppSQLite3Query q = st.execQuery();
    return !q.eof() && q.getIntField(0) > 0;
}

// Text with no statement returns 0; the local statement object finalizes the statement on return
// or on a throw.
int CppSQLite3DB::execDML(const char* sql)
{
    sqlite3_stmt* stmt = compile(sql);
    if (!stmt)
        return 0;
    CppSQLite3Statement st(m_pDB, stmt);
    return st.execDML();
}

// The first step runs now, so eof() is correct at once; on an error the statement is finalized
// here because no object owns it yet.
CppSQLite3Query CppSQLite3DB::execQuery(const char* sql)
{
    sqlite3_stmt* stmt = compile(sql);
    if (!stmt)
        ThrowOwn("No statement to execute");
    bool row;
    try {
        row = Step(m_pDB, stmt);
    } catch (...) {
        sqlite3_finalize(stmt);
        throw;
    }
    return CppSQLite3Query(m_pDB, stmt, !row, true);
}

// A result with no row throws; an SQL NULL in the first column yields nullValue.
int CppSQLite3DB::execScalar(const char* sql, int nullValue)
{
    CppSQLite3Query q = execQuery(sql);
    if (q.eof() || q.numFields() < 1)
        ThrowOwn("Invalid scalar query");
    return q.getIntField(0, nullValue);
}

// Copies every row into memory. Column names are taken first, so an empty result still has its
// fields.
CppSQLite3Table CppSQLite3DB::getTable(const char* sql)
{
    CppSQLite3Query q = execQuery(sql);
    CppSQLite3Table t;
    int cols = q.numFields();
    for (int i = 0; i < cols; ++i) {
        const char* name = q.fieldName(i);
        t.m_names.emplace_back(name ? name : "");
    }
    for (; !q.eof(); q.nextRow()) {
        std::vector<CppSQLite3Table::Cell> row((size_t)cols);
        for (int i = 0; i < cols; ++i) {
            // Non-NULL cells are marked and filled; NULL cells keep the Cell defaults.
            if (!q.fieldIsNull(i)) {
                row[(size_t)i].isNull = false;
                int len = 0;
                // Text is fetched before its byte count, so the copy covers the whole value,
                // embedded NUL bytes included.
                const unsigned char* p = sqlite3_column_text(q.m_pStmt, i);
                len = sqlite3_column_bytes(q.m_pStmt, i);
                row[(size_t)i].text.assign(reinterpret_cast<const char*>(p), (size_t)len);
            }
        }
        t.m_rows.push_back(std::move(row));
    }
    return t;
}

// Text with no statement throws here, unlike execDML; the returned object owns and finalizes the
// statement.
CppSQLite3Statement CppSQLite3DB::compileStatement(const char* sql)
{
    sqlite3_stmt* stmt = compile(sql);
    if (!stmt)
        ThrowOwn("No statement to compile");
    return CppSQLite3Statement(m_pDB, stmt);
}

sqlite3_int64 CppSQLite3DB::lastRowId() const
{
    checkDB();
    return sqlite3_last_insert_rowid(m_pDB);
}

// Makes the connection's running statements end with SQLITE_INTERRUPT; does nothing when closed.
void CppSQLite3DB::interrupt()
{
    if (m_pDB)
        sqlite3_interrupt(m_pDB);
}

// Reads the busy timeout in milliseconds from the environment. The whole text must parse as a
// number from 0 to 3600000: "250" gives 250, while "250ms" or "-1" give the default of 60000.
int VafxDefaultBusyTimeout()
{
    const char* text = std::getenv("VORNEL_BUSY_TIMEOUT_MS");
    if (text && *text) {
        char* end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        if (*end == '\0' && ms >= 0 && ms <= 3600000)
            return (int)ms;
    }
    return 60000;
}

bool IsDatabaseBusy(int rc)
{
    // Masks extended codes down to their primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 517 & 0xff
    // = 5, which is SQLITE_BUSY.
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

void SqlHardenConnection(sqlite3* db, int busyTimeoutMs)
{
    // A limit of 0 attached databases makes every ATTACH fail.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // Files come from printers, drives and other people: their schema runs no function
    // with side effects, and they cannot corrupt themselves through SQL.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // No file of the set has triggers: one in a file from outside would run its author's
    // SQL with the user's next edit.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // A connection waits up to this long for another's lock before failing with a busy error.
    sqlite3_busy_timeout(db, busyTimeoutMs);
}

// The value is kept and also passed to every later open of this object.
void CppSQLite3DB::setBusyTimeout(int millisecs)
{
    m_nBusyTimeoutMs = millisecs;
    if (m_pDB)
        sqlite3_busy_timeout(m_pDB, millisecs);
}

// Tracing is process-wide: it switches recording on or off for every connection at once.
void CppSQLite3DB::setTraceEnabled(bool on)
{
    g_traceOn.store(on);
}

bool CppSQLite3DB::traceEnabled()
{
    return g_traceOn.load();
}

// Returns a copy taken under the lock, so the caller may read it while other threads keep
// appending.
std::vector<CppSQLite3TraceEntry> CppSQLite3DB::traceStatements()
{
    std::lock_guard<std::mutex> lock(g_traceLock);
    return g_trace;
}

void CppSQLite3DB::clearTrace()
{
    std::lock_guard<std::mutex> lock(g_traceLock);
    g_trace.clear();
}

// Keeps only the entries recorded under this connection's trace id, in the order they ran.
std::vector<std::string> CppSQLite3DB::statementTrace() const
{
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(g_traceLock);
    for (const auto& e : g_trace)
        if (e.connection == m_nTraceId)
            out.push_back(e.sql);
    return out;
}

// ============================================================================

CString SqlQuote(const CString& value)
{
    // Doubles each single quote and wraps the text in quotes: it's becomes 'it''s'.
    CString s(value);
    s.Replace("'", "''");
    return "'" + s + "'";
}

// Doubles each double quote and wraps the name in double quotes: a"b becomes "a""b".
CString SqlIdent(const CString& name)
{
    CString s(name);
    s.Replace("\"", "\"\"");
    return "\"" + s + "\"";
}

namespace {

// Does the statement text start with the keywords (case-insensitive, comments and blanks
// before and between them)?
bool StartsWithWords(const char* sql, std::initializer_list<const char*> words)
{
    const char* p = SkipTrivia(sql ? sql : "");
    for (const char* word : words) {
        const size_t n = std::strlen(word);
        if (strncasecmp(p, word, n) != 0)
            return false;
        p += n;
        if (std::isalnum((unsigned char)*p) || *p == '_' || *p == '$' || (unsigned char)*p >= 0x80)
            return false;
        p = SkipTrivia(p);
    }
    return true;
}

} // namespace

// Only the leading words are checked, so "create trigger if not exists t ..." also matches.
bool SqlCreatesTrigger(const char* sql)
{
    return StartsWithWords(sql, {"create", "trigger"}) || StartsWithWords(sql, {"create", "temp", "trigger"}) ||
           StartsWithWords(sql, {"create", "temporary", "trigger"});
}

std::vector<CString> SqlPlainTables(CppSQLite3DB& db)
{
    std::vector<CString> names;
    {
        CppSQLite3Query q = db.execQuery(
            "select name, sql from sqlite_master where type = 'table' and rootpage > 0 order by name;");
        for (; !q.eof(); q.nextRow())
            if (!StartsWithWords(q.getStringField(1), {"create", "virtual"}))
                names.emplace_back(q.getStringField(0));
    }
    CppSQLite3Statement generated =
        db.compileStatement("select count(*) from pragma_table_xinfo(?) where hidden <> 0;");
    std::vector<CString> plain;
    for (const CString& name : names) {
        generated.bind(1, name.GetString());
        // Each query borrows the statement, and its destruction at the end of the iteration resets
        // the statement for the next name.
        CppSQLite3Query q = generated.execQuery();
        if (!q.eof() && q.getIntField(0) == 0)
            plain.push_back(name);
    }
    return plain;
}
