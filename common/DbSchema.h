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

// The six values of _Vornel for a new database, rows 1 to 6: the checksums
// (ComputePrinterCheckValues) of the rows above.
const std::vector<int>& GetPrinterCheckValues();

// Builds a complete printer database of format version 6 on an open connection to an
// empty database: all 48 tables, every row above (ProPrinterName holding the name
// given, in the printer character set) and no rows in the element tables. All or nothing,
// in a savepoint (so also inside a transaction of the caller): a failing statement raises
// CppSQLite3Exception and leaves the database as it was.
void BuildPrinterDatabase(CppSQLite3DB& db, const CString& printerName = "AA", int protocol = 0,
                          int model = 0);

// ---- the check table -----------------------------------------------------------------------
// The table whose rows 1 to 6 hold a printer database's reference checksums, by which it
// proves to be one of this system that nobody altered (DbValidation.h judges it).

// The name of the check table.
#define PRINTER_CHECK_TABLE "_Vornel"

// The 32 binary digits of a mask column's value (Applicability or Taxation; negative
// values in two's complement), most significant first.
CString MaskBitText(LONGLONG value);

// The value of a text of binary digits, most significant first: each character
// doubles the value so far and adds its digit (0 for a character that is no digit).
int BitStringToInt(const CString& bits);

// The checksums of a printer database's mask columns (the rule is told in DbSchema.cpp).
// A failing query raises CppSQLite3Exception.
class PrinterChecksums {
public:
    // Reads the names of db's plain tables.
    explicit PrinterChecksums(CppSQLite3DB& db);

    bool HasTable(const char* name) const;
    // Whether it holds a table that came with format version 3 or later.
    bool HasLaterTable() const;
    // The checksum of `column` (Applicability or Taxation) over the lookup, option and
    // network tables but the check table and _Visibility; `old`: by the rules of format
    // versions up to 2 (the tables and rows those formats defined).
    int Tables(const char* column, bool old) const;
    // The checksum of `column` over _Visibility; 0 without that table.
    int Visibility(const char* column) const;

private:
    CppSQLite3DB& m_db;
    std::vector<CString> m_names;
    std::vector<CString> m_tables;
};

// The six reference values of the check table, rows 1 to 6, for the content of db:
// rows 1 and 2 by the rule of format versions up to 2, rows 3 to 6 by the current one.
std::vector<int> ComputePrinterCheckValues(CppSQLite3DB& db);
