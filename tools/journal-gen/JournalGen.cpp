/*
 * Generates SQLite journal and fiscal-memory databases in which each row is computed from its
 * 0-based index alone. JournalRowAt and FiscalRowAt turn an index into a row, and both derive
 * dates through DayNumber. MakeJournal and MakeFiscalMemory pass those functions, wrapped in
 * binding lambdas, to the shared Make template. Make recreates the file and runs the given
 * statements. It then inserts all rows in one transaction through a single prepared statement,
 * which it rebinds and resets for each row.
 */
#include "JournalGen.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace journalgen {

const char* const kJournalSchema =
    "CREATE TABLE Journal (ClosureNum INTEGER, TicketNum INTEGER, ItemNum INTEGER, Date DATE, "
    "Time INTEGER, Item TEXT)";
const char* const kVornelSchema = "CREATE TABLE _Vornel (Name TEXT, Value TEXT)";
const char* const kFiscalSchema =
    "CREATE TABLE FiscalMemory (Type TEXT, Id INTEGER, Date DATE, Time INTEGER, DailyTot INTEGER, "
    "EJCheck INTEGER, Value INTEGER)";

// yyyymmdd of 2024-01-01 plus `days`.
static int64_t DayNumber(int64_t days)
{
    std::tm t{};
    // tm_year counts from 1900, so 124 is 2024; a day past the month's end stays in tm_mday for
    // timegm to carry over.
    t.tm_year = 124;
    t.tm_mon = 0;
    t.tm_mday = 1 + (int)days;
    t.tm_hour = 12;
    // Only timegm's normalising of the fields is used: days = 31 gives tm_mday 32, which becomes 1
    // February, so the result is 20240201.
    timegm(&t);
    return (int64_t)(t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

JournalRow JournalRowAt(int64_t i)
{
    JournalRow r;
    r.closure = i / 1000 + 1;
    // Example, i = 12345: closure 13, ticket 345 / 10 + 1 = 35, item 6, date 20240113.
    r.ticket = (i % 1000) / 10 + 1;
    r.itemNum = i % 10 + 1;
    r.date = DayNumber(r.closure - 1);
    // Seconds after 08:00, 7 per row within a closure: i = 12345 gives 28800 + 2415 = 31215 s,
    // written as 84015 (08:40:15); the latest, i % 1000 = 999, gives 95633.
    const int64_t secs = 8 * 3600 + (i % 1000) * 7;
    r.time = (secs / 3600) * 10000 + (secs / 60 % 60) * 100 + secs % 60;
    char text[64];
    // The 1-based row number is left-justified in 6 columns, e.g. "ROW 12346  1,00".
    std::snprintf(text, sizeof text, "ROW %-6lld 1,00", (long long)(i + 1));
    r.item = text;
    return r;
}

FiscalRow FiscalRowAt(int64_t i)
{
    static const char* const kOthers[] = {"H", "J", "A"};
    FiscalRow r;
    const int64_t closure = i / 4 + 1;
    // For non-closure rows i % 4 is 1..3, which indexes kOthers 0..2. Example, i = 6: closure 2,
    // type "J", Id 0, time 2332, DailyTot 24690, EJCheck -2, value 6.
    r.type = i % 4 == 0 ? "C" : kOthers[i % 4 - 1];
    r.id = i % 4 == 0 ? closure : 0;
    r.date = DayNumber(closure - 1);
    r.time = 2330 + i % 4;
    r.dailyTot = closure * 12345;
    r.ejCheck = closure % 2 ? (int64_t)0x1234567 + closure : -(int64_t)closure;
    r.value = i;
    return r;
}

namespace {

struct Db {
    // Closes the handle on every return path of Make, failures included; sqlite3_close accepts a
    // null handle.
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
};

bool Fail(sqlite3* db, std::string* error)
{
    // sqlite3_open returns a handle even when it fails, except when memory runs out; only then is
    // db null.
    if (error) *error = db ? sqlite3_errmsg(db) : "out of memory";
    return false;
}

template <class Fill>
bool Make(const std::string& path, const char* const* schema, int n, const char* insert, int64_t rows,
          Fill fill, std::string* error)
{
    // Without this removal, CREATE TABLE would fail on a file that already holds the tables.
    unlink(path.c_str());
    Db d;
    if (sqlite3_open(path.c_str(), &d.db) != SQLITE_OK) return Fail(d.db, error);
    sqlite3_exec(d.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    for (int k = 0; k < n; ++k)
        if (sqlite3_exec(d.db, schema[k], nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(d.db, error);
    // All inserts share one transaction; with rows = 0, only the empty tables remain after COMMIT.
    if (sqlite3_exec(d.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(d.db, error);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.db, insert, -1, &st, nullptr) != SQLITE_OK) return Fail(d.db, error);
    for (int64_t i = 0; i < rows; ++i) {
        fill(st, i);
        if (sqlite3_step(st) != SQLITE_DONE) {
            sqlite3_finalize(st);
            return Fail(d.db, error);
        }
        // Reset makes the statement reusable for the next row; fill rebinds every parameter, so no
        // value carries over from the previous row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(d.db, error);
    return true;
}

}  // namespace

bool MakeJournal(const std::string& path, int64_t rows, std::string* error)
{
    const char* const schema[] = {kJournalSchema, kVornelSchema,
                                  "INSERT INTO _Vornel VALUES ('Version', '1')"};
    return Make(path, schema, 3, "INSERT INTO Journal VALUES (?, ?, ?, ?, ?, ?)", rows,
                [](sqlite3_stmt* st, int64_t i) {
                    const JournalRow r = JournalRowAt(i);
                    sqlite3_bind_int64(st, 1, r.closure);
                    sqlite3_bind_int64(st, 2, r.ticket);
                    sqlite3_bind_int64(st, 3, r.itemNum);
                    sqlite3_bind_int64(st, 4, r.date);
                    sqlite3_bind_int64(st, 5, r.time);
                    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because r and
                    // its string are destroyed when the lambda returns, before sqlite3_step runs.
                    sqlite3_bind_text(st, 6, r.item.c_str(), -1, SQLITE_TRANSIENT);
                },
                error);
}

bool MakeFiscalMemory(const std::string& path, int64_t rows, std::string* error)
{
    const char* const schema[] = {kFiscalSchema};
    return Make(path, schema, 1, "INSERT INTO FiscalMemory VALUES (?, ?, ?, ?, ?, ?, ?)", rows,
                [](sqlite3_stmt* st, int64_t i) {
                    const FiscalRow r = FiscalRowAt(i);
                    sqlite3_bind_text(st, 1, r.type.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(st, 2, r.id);
                    sqlite3_bind_int64(st, 3, r.date);
                    sqlite3_bind_int64(st, 4, r.time);
                    sqlite3_bind_int64(st, 5, r.dailyTot);
                    sqlite3_bind_int64(st, 6, r.ejCheck);
                    sqlite3_bind_int64(st, 7, r.value);
                },
                error);
}

}  // namespace journalgen
