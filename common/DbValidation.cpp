#include "DbValidation.h"

#include "DbSchema.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The checksum of a mask column (Applicability or Taxation) over a set of tables:
//   each row's value, as 32 binary digits (negative values in two's complement), is
//   split into its upper and lower 16 digits; the row's term is
//       (2 * Id + 1) * (upper + lower),
//   the terms are added as a 32-bit total (wrapping), and the total is folded to 16
//   bits by keeping its value modulo 65536.
// Changing one value by one moves upper + lower by 1, or by 2 when the change carries
// between the halves; the weight is odd, so the term moves by a non-multiple of 65536
// and the checksum always changes.
//
// The check table holds the reference values, rows 1 to 6 (see ComputePrinterCheckValues).
// Databases of format version 2 and below are summed by the rules of their format:
// the tables of later formats are left out, and some tables count only the rows their
// format defined. Such a database that holds a table of a later format ("extended")
// is accepted when its sums are those of this program's own default rows.

namespace {

// Tables that came with format version 3 and later.
const char* const kLaterTables[] = {
    "_OperatorMode", "ProZeroingSequence", "ProPrinterName", "ProEmail", "ProNetAddress", "ProSMTPServer",
    "ProUDPClient", "ProUDPServer", "_Com5", "_Header2LinesNr", "_JournalMode", "_PrintSize"};

// The rows that format version 2 defined, by their last Id.
const struct {
    const char* table;
    int lastId;
} kOldRowLimits[] = {
    {"OptDisplaying", 3}, {"OptPrintingInt", 14}, {"OptWorking", 18}, {"_Boolean", 2},
    {"_CDVoltage", 4},    {"_Com0", 4},           {"_Com1", 11},      {"_Com2", 5},
    {"_Com4", 2},         {"_HeaderLinesNr", 6},  {"_HeaderType", 3}, {"_PrintDensity", 9},
    {"_PrintSpeed", 3},   {"_Protocol", 4},       {"_ProtocolBaudRate", 4},
};

const char kVisibilityTable[] = "_Visibility";

// Rows of the check table.
enum CheckRow { kOldApplicability = 1, kOldVisibility = 2, kApplicability = 3, kVisibility = 4,
                kTaxation = 5, kVisibilityTaxation = 6 };

CString CheckTableName()
{
    return PRINTER_CHECK_TABLE;
}

bool IsLaterTable(const CString& name)
{
    return std::any_of(std::begin(kLaterTables), std::end(kLaterTables),
                       [&](const char* t) { return name == t; });
}

int OldRowLimit(const CString& name)
{
    for (const auto& l : kOldRowLimits)
        if (name == l.table)
            return l.lastId;
    return 0;
}

// The tables validation reads: only plain ones, so that a file cannot make it run the
// code of a virtual table or the expressions of generated columns.
std::vector<CString> TableNames(CppSQLite3DB& db)
{
    return SqlPlainTables(db);
}

// The lookup, option and network tables, without the check table and _Visibility.
std::vector<CString> ChecksumTables(const std::vector<CString>& names, const CString& checkTable)
{
    std::vector<CString> out;
    for (const CString& n : names) {
        if (n == checkTable || n == kVisibilityTable)
            continue;
        if (n.Left(3) == "Opt" || n.Left(3) == "Pro" || n.Left(1) == "_")
            out.push_back(n);
    }
    return out;
}

// The low 32 bits of an integer given as decimal text.
uint32_t Low32(const char* text)
{
    return (uint32_t)(uint64_t)std::strtoll(text ? text : "", nullptr, 10);
}

struct ChecksumSum {
    uint32_t total = 0;

    void add(const char* idText, const char* valueText)
    {
        CString bits = MaskBitText((LONGLONG)std::strtoll(valueText ? valueText : "", nullptr, 10));
        uint32_t upper = (uint32_t)BitStringToInt(bits.Left(16));
        uint32_t lower = (uint32_t)BitStringToInt(bits.Right(16));
        uint32_t weight = 2u * Low32(idText) + 1u;
        total += weight * (upper + lower);
    }
    int folded() const { return (int)(total % 65536u); }
};

// The checksum of column over tables; old selects the rules of format version 2.
int Checksum(CppSQLite3DB& db, const std::vector<CString>& tables, const char* column, bool old)
{
    ChecksumSum sum;
    for (const CString& table : tables) {
        if (old && IsLaterTable(table))
            continue;
        CString sql = CString("select Id, ") + column + " from " + SqlIdent(table);
        int limit = old ? OldRowLimit(table) : 0;
        if (limit > 0)
            sql.AppendFormat(" where Id <= %d", limit);
        sql += ";";
        CppSQLite3Query q = db.execQuery(sql);
        for (; !q.eof(); q.nextRow())
            sum.add(q.getStringField(0), q.getStringField(1));
    }
    return sum.folded();
}

int VisibilityChecksum(CppSQLite3DB& db, const std::vector<CString>& names, const char* column)
{
    if (std::find(names.begin(), names.end(), CString(kVisibilityTable)) == names.end())
        return 0;
    return Checksum(db, {kVisibilityTable}, column, false);
}

// Does the check table's row hold the value? A missing row never matches.
bool StoredValueIs(CppSQLite3DB& db, const CString& checkTable, int row, int value)
{
    CString sql;
    sql.Format("select Value from %s where Id = %d;", SqlIdent(checkTable).GetString(), row);
    CppSQLite3Query q = db.execQuery(sql);
    return !q.eof() && !q.fieldIsNull(0) && q.getInt64Field(0) == value;
}

} // namespace

CString MaskBitText(LONGLONG value)
{
    const unsigned long long bits = (unsigned long long)value;
    CString text('0', 32);
    for (int i = 0; i < 32; ++i)
        if (bits & (1ull << i))
            text.SetAt(31 - i, '1');
    return text;
}

int BitStringToInt(const CString& bits)
{
    uint32_t value = 0;
    for (int i = 0; i < bits.GetLength(); ++i) {
        char ch = bits[i];
        value = value * 2u + (ch >= '0' && ch <= '9' ? (uint32_t)(ch - '0') : 0u);
    }
    return (int)value;
}

std::vector<int> ComputePrinterCheckValues(CppSQLite3DB& db)
{
    std::vector<CString> names = TableNames(db);
    std::vector<CString> tables = ChecksumTables(names, CheckTableName());
    return {
        Checksum(db, tables, "Applicability", true),
        VisibilityChecksum(db, names, "Applicability"),
        Checksum(db, tables, "Applicability", false),
        VisibilityChecksum(db, names, "Applicability"),
        Checksum(db, tables, "Taxation", false),
        VisibilityChecksum(db, names, "Taxation"),
    };
}

int ValidatePrinterDatabase(CppSQLite3DB& db)
{
    const CString checkTable = CheckTableName();
    const int version = db.execScalar("PRAGMA user_version;");
    std::vector<CString> names = TableNames(db);
    if (version == 0 || std::find(names.begin(), names.end(), checkTable) == names.end())
        return 0;

    const bool old = version <= 2;
    const bool extended = old && std::any_of(names.begin(), names.end(), IsLaterTable);
    const std::vector<CString> tables = ChecksumTables(names, checkTable);
    // An extended old database is judged by the sums of this program's default rows.
    const std::vector<int>& defaults = GetPrinterCheckValues();
    auto holds = [&](int sum, int row) {
        return extended ? sum == defaults[(size_t)row - 1] : StoredValueIs(db, checkTable, row, sum);
    };

    if (!holds(Checksum(db, tables, "Applicability", old), old ? kOldApplicability : kApplicability))
        return 1;
    if (!holds(VisibilityChecksum(db, names, "Applicability"), old ? kOldVisibility : kVisibility))
        return 2;
    if (version <= 3)
        return 5;   // no Taxation columns before format version 4
    if (!StoredValueIs(db, checkTable, kTaxation, Checksum(db, tables, "Taxation", false)))
        return 3;
    if (!StoredValueIs(db, checkTable, kVisibilityTaxation, VisibilityChecksum(db, names, "Taxation")))
        return 4;
    return 5;
}
