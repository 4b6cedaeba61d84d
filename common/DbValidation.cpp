#include "DbValidation.h"

namespace {

// Rows of the check table (see ComputePrinterCheckValues).
enum CheckRow { kOldApplicability = 1, kOldVisibility = 2, kApplicability = 3, kVisibility = 4,
                kTaxation = 5, kVisibilityTaxation = 6 };

// Does the check table's row hold the value? A missing row never matches.
bool StoredValueIs(CppSQLite3DB& db, const CString& checkTable, int row, int value)
{
    CString sql;
    sql.Format("select Value from %s where Id = %d;", SqlIdent(checkTable).GetString(), row);
    CppSQLite3Query q = db.execQuery(sql);
    return !q.eof() && !q.fieldIsNull(0) && q.getInt64Field(0) == value;
}

} // namespace

int ValidatePrinterDatabase(CppSQLite3DB& db)
{
    const CString checkTable = PRINTER_CHECK_TABLE;
    const int version = db.execScalar("PRAGMA user_version;");
    const PrinterChecksums sums(db);
    if (version == 0 || !sums.HasTable(checkTable))
        return 0;

    // Databases of format version 2 and below are summed by the rules of their format.
    // Such a database that holds a table of a later format ("extended") is accepted when
    // its sums are those of this program's own default rows.
    const bool old = version <= 2;
    const bool extended = old && sums.HasLaterTable();
    const std::vector<int>& defaults = GetPrinterCheckValues();
    auto holds = [&](int sum, int row) {
        return extended ? sum == defaults[(size_t)row - 1] : StoredValueIs(db, checkTable, row, sum);
    };

    if (!holds(sums.Tables("Applicability", old), old ? kOldApplicability : kApplicability))
        return 1;
    if (!holds(sums.Visibility("Applicability"), old ? kOldVisibility : kVisibility))
        return 2;
    if (version <= 3)
        return 5;   // no Taxation columns before format version 4
    if (!StoredValueIs(db, checkTable, kTaxation, sums.Tables("Taxation", false)))
        return 3;
    if (!StoredValueIs(db, checkTable, kVisibilityTaxation, sums.Visibility("Taxation")))
        return 4;
    return 5;
}
