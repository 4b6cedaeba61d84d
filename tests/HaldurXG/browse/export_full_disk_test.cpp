// Exports into a folder that fills up: the user reads that the disk is full, and the
// folder holds what it held before, an older file under the chosen name byte for byte.
#include "browse_fixture.h"

#include "testing/fulldisk.h"

using namespace browsetest;

// Runs six exports one after another in a single window, pairing each button with a name that
// either replaces an older file or is new; since the folder is checked after every case, a failed
// export must neither touch an older file nor leave a new name or a leftover behind.
TEST_F(BrowseTest, ExportsOntoAFullDiskSaySoAndLeaveTheFolderAsItWas)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out";
    MakeExportTables(db, 5000);
    fs::create_directories(out);
    // Both older files get the same CRLF-ended text, so any overwrite, even a partial one, shows
    // up byte for byte in the reads below.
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
            // The helper gets the target path, a 16 KiB figure, the click that starts the export,
            // and a condition that holds once no queued answer is pending and no long operation
            // runs; the text it returns is the message read by the checks below.
            const CString text = ExportOntoFullDisk(
                out / c.file, 16 * 1024, [&] { TestDriver::Click(&dlg, c.button); },
                [&] { return TestDriver::PendingMessageBoxAnswers() == 0 && !dlg.IsLongOperationRunning(); });
            // The message must speak of an impossible save and a full disk, and must not blame a
            // file in use.
            EXPECT_NE(text.Find("Impossibile salvare"), -1) << text.GetString();
            EXPECT_NE(text.Find("Disco pieno"), -1) << text.GetString();
            EXPECT_EQ(text.Find("in uso"), -1) << text.GetString();
            EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"older.txt", "older.xls"}));
            EXPECT_EQ(ReadAll(out / "older.txt"), older);
            EXPECT_EQ(ReadAll(out / "older.xls"), older);
        }
    });
}

TEST_F(BrowseTest, ATabSeparatedExportFailingAtItsLastPartLeavesEveryOlderFile)
{
    // The last part, longer than the others, fills the disk at its last flush, when every
    // file before it is complete.
    const fs::path db = m_dir / "tables.db", out = m_dir / "out";
    MakeExportTables(db, 65000);
    // SQLite's printf with "%.*c" repeats the character, so rows 65001 and 65002 each carry 800000
    // bytes; with parts of 65000 rows they and the short row land in the last part, making it far
    // longer than the first.
    Exec(db, "insert into Plu values (65001, printf('%.*c', 800000, 'd'), 1), (65002, printf('%.*c', 800000, 'e'), 1), "
             "(65003, 'short', 1);");
    fs::create_directories(out);
    const std::vector<std::string> names = {"Plu.xls", "Plu_1.xls", "Plu_2.xls"};
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        PrepareExports(dlg, db, {"Plu"});
        dlg.m_lbCategories.SetCurSel(0);
        dlg.m_strTable = "Plu";
        // An export that goes through gives the sizes of the parts.
        dlg.m_nExportPart = 0;
        dlg.ExportCategoryTabbed((out / "probe.xls").c_str(), "probe.xls");
        // A limit of one byte under the last part's size lets every earlier part be written and
        // fails the last one only at its end.
        const uintmax_t last = fs::file_size(out / "probe_2.xls");
        // The first part must fit below that limit too, or the failure would come earlier than the
        // last part.
        ASSERT_LT(fs::file_size(out / "probe_1.xls"), last - 1);
        for (const char* probe : {"probe.xls", "probe_1.xls", "probe_2.xls"})
            fs::remove(out / probe);

        for (const std::string& name : names)
            WriteAll(out / name, "older " + name + "\r\n");
        // Set back to 0 before each direct call, as for the probe, so the part names are counted
        // again from the start.
        dlg.m_nExportPart = 0;
        const size_t before = TestDriver::MessageBoxes().size();
        // One answer is queued for the error box that the failure shows.
        TestDriver::AnswerMessageBoxes({IDOK});
        {
            // The limit holds only inside this block, so the checks after it run without it.
            ScopedFileSizeLimit full(last - 1);
            dlg.ExportCategoryTabbed((out / "Plu.xls").c_str(), "Plu.xls");
        }
        ASSERT_EQ(TestDriver::MessageBoxes().size(), before + 1);
        const CString text = TestDriver::MessageBoxes().back().text;
        EXPECT_NE(text.Find("Disco pieno"), -1) << text.GetString();
    });
    // Checked after the window has closed: only the three older names are left, each with its
    // older content.
    EXPECT_EQ(FolderNames(out), names);
    for (const std::string& name : names)
        EXPECT_EQ(ReadAll(out / name), "older " + name + "\r\n");
}
