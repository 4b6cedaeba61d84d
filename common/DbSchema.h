// The printer database "Register.db": its tables, their creation statements and the
// rows every new database starts with. This module is the only place that holds
// those statements; creating a database and the tests take them from here.
#pragma once

#include "vafx.h"

#include <vector>

// Format version ("PRAGMA user_version") of a database created by this program.
constexpr int kPrinterDbVersion = 6;

// One table of a new printer database.
struct PrinterTableDef {
    const char* name;
    const char* createStatement;
};

// The 48 tables in creation order (also the order of the rows of TableNames).
const std::vector<PrinterTableDef>& GetPrinterTables();
// The creation statement of one of those tables; NULL for any other name.
const char* GetPrinterTableStatement(const char* table);
// "PRAGMA user_version = 6;": the statement that follows the creation statements.
CString GetPrinterVersionStatement();

// The rows a new database receives in a table whose rows do not come from the
// new-database settings, as complete insert statements in row order:
// Modifier, Payment, Rounding, the network tables but ProPrinterName, the lookup
// tables, _Visibility, _Vornel, TableNames, and the option tables. Of the option
// rows, some depend on the chosen protocol (0 not connected ... 4 Xon/Xoff without
// echo) and the chosen printer model (0-based position in the model list).
// Empty for the tables whose rows are generated (element tables, ProPrinterName).
// The statements are plain ASCII, the same in the printer character set.
std::vector<CString> GetPrinterRowStatements(const char* table, int protocol = 0, int model = 0);
// The one row of ProPrinterName; the name must already be in the printer character set.
CString GetPrinterNameRowStatement(const CString& printerName);

// The tables that get rows from GetPrinterRowStatements (and ProPrinterName), in the
// order a new database is filled.
const std::vector<const char*>& GetPrinterFilledTables();

// The six values of _Vornel for a new database, rows 1 to 6: the checksums that the
// database validation computes over the rows above.
const std::vector<int>& GetPrinterCheckValues();

// Builds a complete printer database of format version 6 on an open connection to an
// empty database: all 48 tables, every row above (ProPrinterName holding the name
// given, in the printer character set) and no rows in the element tables. All or nothing,
// in a savepoint (so also inside a transaction of the caller): a failing statement raises
// CppSQLite3Exception and leaves the database as it was.
void BuildPrinterDatabase(CppSQLite3DB& db, const CString& printerName = "AA", int protocol = 0,
                          int model = 0);
