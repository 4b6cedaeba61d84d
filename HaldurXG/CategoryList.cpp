/*
 * Decides which database tables the main window lists as categories and maps between tables and
 * their labels. The listing filters the table names by prefix and by a fixed hidden list, then
 * looks up each name's _Visibility row. That row is judged by format version, a Taxation bit and
 * the caller's model test. Both lookups walk kCategories, load each pair of strings from the
 * resources on every call and compare them exactly.
 */
#include "stdafx.h"

#include "CategoryList.h"
#include "ProductTargetFunctions.h"
#include "resource.h"

#include <algorithm>

namespace {

// Tables that are never listed as categories (besides those beginning with "_").
const char* const kHiddenTables[] = {"Rounding", "OptDisplaying", "OptPrintingExt", "OptPrintingInt", "OptWorking"};

// The category table: category string, table-name string.
struct Category {
    // String id of the label shown for the table.
    UINT text;
    // String id of the table's name as the database spells it. For PLU this is the same string as
    // the label.
    UINT table;
};

// In the order categories are recognised.
const Category kCategories[] = {
    {IDS_AGREEMENT, IDS_TABLE_AGREEMENT},        {IDS_COMPANY, IDS_TABLE_COMPANY},
    {IDS_CUSTOMER, IDS_TABLE_CUSTOMER},          {IDS_DEPARTMENT, IDS_TABLE_DEPARTMENT},
    {IDS_DEPARTMENT_GROUP, IDS_TABLE_DEPTGROUP}, {IDS_OPERATOR, IDS_TABLE_OPERATOR},
    {IDS_PAYMENT, IDS_TABLE_PAYMENT},            {IDS_PLU, IDS_PLU},
    {IDS_VAT_RATE, IDS_TABLE_TAX},               {IDS_VAT_RATE_GROUP, IDS_TABLE_TAXGROUP},
    {IDS_INVOICE_HEADING, IDS_TABLE_HEADER2},    {IDS_HEADING, IDS_TABLE_HEADERINT},
    {IDS_MODIFIER, IDS_TABLE_MODIFIER},          {IDS_REMOTE_PRINTER, IDS_TABLE_REMOTEPRINTER},
    {IDS_UNIT, IDS_TABLE_UNIT},
};

} // namespace

std::vector<CString> ListedCategoryTables(const std::vector<CString>& tables,
                                          const std::vector<TableVisibility>& visibility, int dbVersion,
                                          const std::function<bool(const CString& bits)>& fitsModel)
{
    std::vector<CString> listed;
    for (const CString& table : tables) {
        // The empty test comes first so table[0] is never read from an empty name.
        if (table.IsEmpty() || table[0] == '_' ||
            std::any_of(std::begin(kHiddenTables), std::end(kHiddenTables),
                        [&](const char* t) { return table == t; }))
            continue;
        // A table without a _Visibility row is never listed. When a name appears in several rows,
        // only the first one counts.
        const auto row = std::find_if(visibility.begin(), visibility.end(),
                                      [&](const TableVisibility& v) { return v.table == table; });
        if (row == visibility.end() || !IsVisibilityRowShown(*row, dbVersion, fitsModel))
            continue;
        listed.push_back(table);
    }
    return listed;
}

bool IsVisibilityRowShown(const TableVisibility& row, int dbVersion,
                          const std::function<bool(const CString& bits)>& fitsModel)
{
    // The Taxation bit matters only from format version 4. Older databases are decided by
    // Applicability alone.
    if (dbVersion >= 4 &&
        !CProductTargetFunctions::IsMaskBitSet(CProductTargetFunctions::MaskBitText(row.taxation), 2))
        return false;
    // fitsModel gets the Applicability value as bit text and decides the rest.
    return fitsModel(CProductTargetFunctions::MaskBitText(row.applicability));
}

UINT CategoryOfTable(const CString& table)
{
    // The entries are searched in kCategories order. The first one whose table string equals the
    // name wins, and 0 means the table shows under its own name.
    for (const Category& c : kCategories) {
        CString name;
        name.LoadString(c.table);
        if (name == table)
            return c.text;
    }
    return 0;
}

CString TableOfCategory(const CString& label)
{
    // This is the reverse of CategoryOfTable. The label text must match exactly, since CString ==
    // compares case-sensitively.
    for (const Category& c : kCategories) {
        CString name;
        name.LoadString(c.text);
        if (name == label) {
            CString table;
            table.LoadString(c.table);
            return table;
        }
    }
    return CString();
}
