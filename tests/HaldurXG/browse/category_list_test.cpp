// Which tables the main window lists as categories, apart from the window.
#include "browse_fixture.h"

#include "CategoryList.h"
#include "ResourceText.h"

TEST(CategoryList, ListsOnlyVisibleApplicableTablesInTheGivenOrder)
{
    // Applicability bit 3 (value 4) stands for the current model in these cases.
    const auto fits = [](const CString& bits) { return CProductTargetFunctions::IsMaskBitSet(bits, 3) != FALSE; };
    const std::vector<TableVisibility> vis = {
        {"Department", "4", "2"}, {"Plu", "7", "3"},    {"Operator", "3", "2"}, // not this model
        {"Unit", "4", "1"},                                                     // taxation without bit 2
        {"OptWorking", "4", "2"}, {"_Vat", "4", "2"},   {"Rounding", "4", "2"}, // never listed
        {"Customer", "-1", "-1"},                                               // every bit
    };
    const std::vector<CString> tables = {"Customer", "Department", "Extra", "Operator", "OptWorking",
                                         "Plu",      "Rounding",   "Unit",  "_Vat",     ""};
    struct Case {
        int version;
        std::vector<CString> listed;
    } cases[] = {
        {6, {"Customer", "Department", "Plu"}},
        {4, {"Customer", "Department", "Plu"}},
        {3, {"Customer", "Department", "Plu", "Unit"}}, // taxation is not asked before version 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListedCategoryTables(tables, vis, c.version, fits), c.listed) << "version " << c.version;
    EXPECT_TRUE(ListedCategoryTables(tables, {}, 6, fits).empty());
}

TEST(CategoryList, KnownTablesHaveTheirLabelsOthersTheirNames)
{
    EXPECT_EQ(CategoryOfTable(LoadText(IDS_TABLE_DEPARTMENT)), (UINT)IDS_DEPARTMENT);
    EXPECT_EQ(CategoryOfTable(LoadText(IDS_PLU)), (UINT)IDS_PLU);
    EXPECT_EQ(CategoryOfTable("Extra"), 0u);
}
