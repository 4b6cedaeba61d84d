// Exports into a folder that fills up: the user reads that the disk is full, and the
// folder holds what it held before, an older file under the chosen name byte for byte.
#include "browse_fixture.h"

#include "testing/filesizelimit.h"

using namespace browsetest;

namespace {

std::vector<std::string> Files(const fs::path& dir)
{
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(BrowseTest, ExportsOntoAFullDiskSaySoAndLeaveTheFolderAsItWas)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out";
    {
        CppSQLite3DB c;
        c.open(db.c_str());
        c.execDML("create table Plu (Id INTEGER, Description VARCHAR(20), IdTax2 INTEGER);");
        c.execDML("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
                  "insert into Plu select i, 'plu number ' || i, 1 from n;");
    }
    fs::create_directories(out);
    const std::string older = "an older export\r\n";
    WriteAll(out / "older.txt", older);
    WriteAll(out / "older.xls", older);

    struct Case {
        int button;
        const char* file;
    };
    const Case cases[] = {
        {IDC_EXPORT_CATEGORY, "older.txt"}, {IDC_EXPORT_CATEGORY, "fresh.xls"},
        {IDC_EXPORT_DATABASE, "fresh.txt"}, {IDC_EXPORT_DATABASE, "older.xls"},
        {IDC_EXPORT_CATEGORY, "older.xls"}, {IDC_EXPORT_DATABASE, "older.txt"},
    };
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        dlg.m_db.open(db.c_str());
        dlg.m_strSaveAsName = "shop";
        dlg.m_lbCategories.AddString("Plu");
        dlg.m_lbCategories.SetCurSel(0);
        dlg.m_strTable = "Plu";
        dlg.m_btnExportCategory.EnableWindow(TRUE);
        dlg.m_btnExportDatabase.EnableWindow(TRUE);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            // The file dialog asks before an existing file is replaced.
            const bool exists = fs::exists(out / c.file);
            const size_t boxes = TestDriver::MessageBoxes().size() + (exists ? 1 : 0);
            if (exists)
                TestDriver::AnswerMessageBoxes({IDYES, IDOK});
            else
                TestDriver::AnswerMessageBoxes({IDOK});
            {
                ScopedFileSizeLimit full(16 * 1024);
                TestDriver::AnswerFileDialogs({(out / c.file).c_str()});
                TestDriver::Click(&dlg, c.button);
                ASSERT_TRUE(TestDriver::PumpUntil(
                    [&] { return TestDriver::MessageBoxes().size() > boxes && !dlg.IsLongOperationRunning(); },
                    30000));
            }
            ASSERT_EQ(TestDriver::MessageBoxes().size(), boxes + 1);
            const CString text = TestDriver::MessageBoxes().back().text;
            EXPECT_NE(text.Find("Impossibile salvare"), -1) << text.GetString();
            EXPECT_NE(text.Find("Disco pieno"), -1) << text.GetString();
            EXPECT_EQ(text.Find("in uso"), -1) << text.GetString();
            EXPECT_EQ(Files(out), (std::vector<std::string>{"older.txt", "older.xls"}));
            EXPECT_EQ(ReadAll(out / "older.txt"), older);
            EXPECT_EQ(ReadAll(out / "older.xls"), older);
        }
    });
}
