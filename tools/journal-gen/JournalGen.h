// Makes journal and fiscal-memory databases as the printer writes them: dates declared
// "DATE" and stored as yyyymmdd numbers, times as numbers without leading zeros, the
// fiscal memory's record types and negative seals. Rows are a pure function of their
// position, so tests can tell which row they see.
#pragma once

#include <cstdint>
#include <string>

namespace journalgen {

// Journal row i (0-based, rowid i + 1): closure i / 1000 + 1 on day 2024-01-01 + closure - 1,
// ticket (i % 1000) / 10 + 1, item number i % 10 + 1, time 80000 + (i % 1000) * 7 seconds
// as hhmmss, text "ROW <i + 1>" padded to 10 characters and " 1,00".
struct JournalRow {
    int64_t closure, ticket, itemNum, date, time;
    std::string item;
};
JournalRow JournalRowAt(int64_t i);

// Writes a new journal database (tables Journal and _Vornel) of `rows` rows at `path`,
// replacing any file there; false with `error` set on failure.
bool MakeJournal(const std::string& path, int64_t rows, std::string* error = nullptr);

// Fiscal-memory row i: every fourth row starting at 0 is a closure "C" with Id i / 4 + 1,
// the others cycle through "H", "J" and "A" (Id 0). Date as the journal's closures, time
// 2330 + i % 4, DailyTot (i / 4 + 1) * 12345, EJCheck alternating positive and negative.
struct FiscalRow {
    std::string type;
    int64_t id, date, time, dailyTot, ejCheck, value;
};
FiscalRow FiscalRowAt(int64_t i);

bool MakeFiscalMemory(const std::string& path, int64_t rows, std::string* error = nullptr);

// The journal's and the fiscal memory's table definitions (one statement each).
extern const char* const kJournalSchema;
extern const char* const kVornelSchema;
extern const char* const kFiscalSchema;

}  // namespace journalgen
