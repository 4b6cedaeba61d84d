// CppSQLite3-style classes over SQLite 3.
//
// Rules every connection keeps:
// - one call runs exactly one statement: text after the first statement other than
//   white space, comments and ';' is refused with a CppSQLite3Exception (execDML,
//   execQuery, execScalar, getTable, compileStatement);
// - attaching other databases is refused (the ATTACH limit is 0);
// - no trigger ever fires (a file's triggers stay in its schema, unused);
// - a busy database is waited for up to the default busy time-out (setBusyTimeout
//   changes it);
// - while the connection is open, its file counts as open for the layer's file
//   functions, so deleting it fails as it did on Windows.
// Values from users, files or peers go into SQL as bound parameters or through
// SqlQuote; names taken from a database are checked and go through SqlIdent.
#pragma once

#include "core/core.h"

#include <sqlite3.h>

#include <exception>
#include <string>
#include <vector>

// Error code of the wrapper's own failures (not an SQLite result code).
#define CPPSQLITE_ERROR 1000

// Virtual-machine steps one run of a statement may take by default: seconds of work,
// far beyond what the programs' own queries need.
constexpr int kDefaultStatementWorkLimit = 100000000;

// Bounds of a connection to a file from outside (a printer's, a journal, an archive's
// member): the longest string or blob a value may be, far above any real one, and the
// time one step of a statement may take.
constexpr int kOutsideValueLimit = 8 << 20;
constexpr int kOutsideStepMs = 1000;

// A database error. A handler that lets it escape shows what() in the error box.
class CppSQLite3Exception : public std::exception {
public:
    CppSQLite3Exception(int errCode, const char* errMessage);
    CppSQLite3Exception(const CppSQLite3Exception&) = default;
    CppSQLite3Exception& operator=(const CppSQLite3Exception&) = default;
    virtual ~CppSQLite3Exception() = default;

    int errorCode() const { return m_nErrCode; }
    // "<code name>[<code>]: <message>"
    const char* errorMessage() const { return m_strMessage.c_str(); }
    const char* what() const noexcept override { return m_strMessage.c_str(); }

    // The symbolic name of an SQLite result code ("SQLITE_BUSY"), "CPPSQLITE_ERROR"
    // for the wrapper's own code, "UNKNOWN_ERROR" otherwise.
    static const char* errorCodeAsString(int errCode);

private:
    int m_nErrCode;
    std::string m_strMessage;
};

class CppSQLite3Query {
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    virtual ~CppSQLite3Query();

    int numFields() const;
    int fieldIndex(const char* field) const;     // throws when no column has that name
    const char* fieldName(int col) const;
    const char* fieldDeclType(int col) const;    // NULL for an expression column
    int fieldDataType(int col) const;            // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL

    const char* fieldValue(int field) const;     // NULL for a NULL value
    const char* fieldValue(const char* field) const;

    int getIntField(int field, int nullValue = 0) const;
    int getIntField(const char* field, int nullValue = 0) const;
    sqlite3_int64 getInt64Field(int field, sqlite3_int64 nullValue = 0) const;
    sqlite3_int64 getInt64Field(const char* field, sqlite3_int64 nullValue = 0) const;
    double getFloatField(int field, double nullValue = 0.0) const;
    double getFloatField(const char* field, double nullValue = 0.0) const;
    const char* getStringField(int field, const char* nullValue = "") const;
    const char* getStringField(const char* field, const char* nullValue = "") const;
    // The blob's bytes (NULL for an empty or NULL value); len receives its length.
    const unsigned char* getBlobField(int field, int& len) const;
    const unsigned char* getBlobField(const char* field, int& len) const;

    bool fieldIsNull(int field) const;
    bool fieldIsNull(const char* field) const;

    // Holds the connection's lock while a row's values are read: each read then finds the
    // lock its own thread's, instead of taking it once per value. Hold it only around
    // the reads (a connection used from another thread waits meanwhile).
    class RowLock {
    public:
        explicit RowLock(const CppSQLite3Query& q);
        ~RowLock();
        RowLock(const RowLock&) = delete;
        RowLock& operator=(const RowLock&) = delete;

    private:
        sqlite3_mutex* m_pMutex;
    };
    // A value of the current row, read in one call: its type (SQLITE_INTEGER ...), for an
    // integer its number, for any other type its text (NULL for a NULL value) and bytes.
    // Only under a RowLock; the text lasts until the next row.
    struct Value {
        int type;
        sqlite3_int64 integer;
        const char* text;
        int bytes;
    };
    Value getValue(int field) const;

    bool eof() const;
    void nextRow();
    void finalize();

private:
    friend class CppSQLite3DB;
    friend class CppSQLite3Statement;
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownStatement);
    void checkStmt() const;
    void checkField(int field) const;

    sqlite3* m_pDB = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
    bool m_bEof = true;
    bool m_bOwnStatement = true;   // a statement's query resets, not finalizes
    int m_nCols = 0;
};

class CppSQLite3Table {
public:
    CppSQLite3Table() = default;
    virtual ~CppSQLite3Table() = default;

    int numFields() const { return (int)m_names.size(); }
    int numRows() const { return (int)m_rows.size(); }
    const char* fieldName(int col) const;

    const char* fieldValue(int field) const;     // NULL for a NULL value
    const char* fieldValue(const char* field) const;
    int getIntField(int field, int nullValue = 0) const;
    int getIntField(const char* field, int nullValue = 0) const;
    sqlite3_int64 getInt64Field(int field, sqlite3_int64 nullValue = 0) const;
    sqlite3_int64 getInt64Field(const char* field, sqlite3_int64 nullValue = 0) const;
    double getFloatField(int field, double nullValue = 0.0) const;
    double getFloatField(const char* field, double nullValue = 0.0) const;
    const char* getStringField(int field, const char* nullValue = "") const;
    const char* getStringField(const char* field, const char* nullValue = "") const;
    bool fieldIsNull(int field) const;
    bool fieldIsNull(const char* field) const;

    void setRow(int row);
    void finalize();

private:
    friend class CppSQLite3DB;
    struct Cell {
        bool isNull = true;
        std::string text;
    };
    const Cell& cell(int field) const;
    int indexOf(const char* field) const;

    std::vector<std::string> m_names;
    std::vector<std::vector<Cell>> m_rows;
    int m_nCurrentRow = 0;
};

class CppSQLite3Statement {
public:
    CppSQLite3Statement() = default;
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement& operator=(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(const CppSQLite3Statement&) = delete;
    virtual ~CppSQLite3Statement();

    int execDML();               // runs the statement, resets it, returns the changed rows
    CppSQLite3Query execQuery(); // rows of the statement; the statement stays owned here

    // Parameters by 1-based index ...
    void bind(int param, const char* value);
    void bind(int param, int value);
    void bind(int param, sqlite3_int64 value);
    void bind(int param, double value);
    void bind(int param, const unsigned char* blob, int len);
    void bindNull(int param);
    // ... and by name, prefix included (":name", "@name", "$name").
    int bindParameterIndex(const char* name) const;  // throws for an unknown name
    void bind(const char* name, const char* value);
    void bind(const char* name, int value);
    void bind(const char* name, sqlite3_int64 value);
    void bind(const char* name, double value);
    void bind(const char* name, const unsigned char* blob, int len);
    void bindNull(const char* name);

    void reset();     // ready to run again; bound values stay
    void finalize();

private:
    friend class CppSQLite3DB;
    CppSQLite3Statement(sqlite3* db, sqlite3_stmt* stmt);
    void checkStmt() const;
    void checkBind(int rc) const;

    sqlite3* m_pDB = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
};

// One entry of the statement trace.
struct CppSQLite3TraceEntry {
    int connection;      // CppSQLite3DB::traceId() of the connection that ran it
    std::string sql;     // the statement text as it was prepared (bytes as given)
};

class CppSQLite3DB {
public:
    CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    virtual ~CppSQLite3DB();

    // Opens (creating it when missing) a database file; a Windows-shaped path is
    // mapped as the layer maps every path. Closes a connection already open first.
    void open(const char* file);
    // Opens an existing file only to read it: nothing of it is ever written, a WAL-mode
    // file keeps its mode and its "-wal" file as they are. Also takes the bounds of
    // limitOutsideFile with their defaults.
    void openReadOnly(const char* file);
    // Opens a file from outside (or a working copy of one) for work: as open, with the
    // bounds of limitOutsideFile at their defaults.
    void openOutsideFile(const char* file);
    void close();
    // A file from outside: strings and blobs longer than maxLength bytes are refused
    // (SQLITE_TOOBIG), and a step of a statement running longer than stepMs
    // milliseconds is interrupted (SQLITE_INTERRUPT), however its work is spread.
    void limitOutsideFile(int maxLength = kOutsideValueLimit, int stepMs = kOutsideStepMs);

    bool tableExists(const char* table);
    int execDML(const char* sql);                   // rows changed by an insert, update or delete
    CppSQLite3Query execQuery(const char* sql);
    int execScalar(const char* sql, int nullValue = 0);   // first column of the first row
    CppSQLite3Table getTable(const char* sql);
    CppSQLite3Statement compileStatement(const char* sql);

    sqlite3_int64 lastRowId() const;
    void interrupt();
    void setBusyTimeout(int millisecs);            // VafxDefaultBusyTimeout() at first
    // The most virtual-machine steps one run of a statement may take before it is
    // interrupted with SQLITE_INTERRUPT (0: no bound). Every file may come from outside.
    void setStatementWorkLimit(int steps) { m_nWorkLimit = steps; }
    int statementWorkLimit() const { return m_nWorkLimit; }
    int stepTimeLimit() const { return m_nStepMs; }
    int progressPeriod() const { return m_nProgressPeriod; }
    sqlite3* handle() const { return m_pDB; }

    static const char* SQLiteVersion() { return SQLITE_VERSION; }

    // ---- statement trace (for tests): every statement a connection starts
    // running, in the order they ran, while the trace is on (off by default).
    static void setTraceEnabled(bool on);
    static bool traceEnabled();
    static std::vector<CppSQLite3TraceEntry> traceStatements();  // all connections
    static void clearTrace();
    int traceId() const { return m_nTraceId; }
    std::vector<std::string> statementTrace() const;             // this connection's

private:
    void checkDB() const;
    void openWith(const char* file, bool readOnly);
    sqlite3_stmt* compile(const char* sql);

    sqlite3* m_pDB = nullptr;
    int m_nBusyTimeoutMs;
    int m_nWorkLimit = kDefaultStatementWorkLimit;
    int m_nStepMs = 0;            // 0: no time bound on a step
    // Virtual-machine steps between two calls of the work bound, on a connection
    // without and with a time bound.
    static constexpr int kProgressPeriod = 10000;
    static constexpr int kTimedProgressPeriod = 100;
    int m_nProgressPeriod = kProgressPeriod;
    int m_nTraceId;
    CString m_strFile;        // host path registered as open with the layer
};

// The wait on a busy database that every connection starts with: the default busy
// time-out, which VORNEL_BUSY_TIMEOUT_MS (milliseconds) lowers for tests. Raw sqlite3
// handles use it too.
int VafxDefaultBusyTimeout();
// Whether an SQLite result code (extended or not) means a lock held by someone else.
bool IsDatabaseBusy(int rc);
// The rules every connection keeps, on a raw handle just opened: no ATTACH, no triggers,
// defensive, an untrusted schema, and a wait of busyTimeoutMs on a busy database.
void SqlHardenConnection(sqlite3* db, int busyTimeoutMs);

// ---- building SQL text -----------------------------------------------------
// A value as an SQL string literal: in single quotes, every quote doubled.
CString SqlQuote(const CString& value);
// A table or column name as an SQL identifier: in double quotes, every double quote doubled.
CString SqlIdent(const CString& name);
// Whether a statement text creates a trigger (TEMP or not), its words in any case with any
// blanks and comments before and between them: how a schema row reads to SQLite, whatever
// its type column says.
bool SqlCreatesTrigger(const char* sql);
// The tables a file stores as they are, by name: virtual tables (whose module's code would
// run) and tables with generated columns (whose expressions would run) are left out. The
// schema is read without touching either.
std::vector<CString> SqlPlainTables(CppSQLite3DB& db);
