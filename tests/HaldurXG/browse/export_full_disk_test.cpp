// Exports into a folder that fills up: the user reads that the disk is full, and the
// folder holds what it held before, an older file under the chosen name byte for byte.
#include "browse_fixture.h"

#include "testing/fulldisk.h"

using namespace browsetest;

TEST_F(BrowseTest, ExportsOntoAFullDiskSaySoAndLeaveTheFolderAsItWas)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out";
    MakeExportTables(db, 5000);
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
        PrepareExports(dlg, db, {"Plu"});
        dlg.m_lbCategories.SetCurSel(0);
        dlg.m_strTable = "Plu";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            const CString text = ExportOntoFullDisk(
                out / c.file, 16 * 1024, [&] { TestDriver::Click(&dlg, c.button); },
                [&] { return TestDriver::PendingMessageBoxAnswers() == 0 && !dlg.IsLongOperationRunning(); });
            EXPECT_NE(text.Find("Impossibile salvare"), -1) << text.GetString();
            EXPECT_NE(text.Find("Disco pieno"), -1) << text.GetString();
            EXPECT_EQ(text.Find("in uso"), -1) << text.GetString();
            EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"older.txt", "older.xls"}));
            EXPECT_EQ(ReadAll(out / "older.txt"), older);
            EXPECT_EQ(ReadAll(out / "older.xls"), older);
        }
    });
}
