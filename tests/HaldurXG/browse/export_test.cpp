// Export files compared with what the format's rules give for small tables, and the
// part files of a tab-separated export.
#include "browse_fixture.h"

#include "core/besidefile.h"
#include "testing/besideholder.h"
#include "testing/fulldisk.h"

using namespace browsetest;

namespace {

// Exports through the button: the file dialog answered with `path` after the type `type`
// was chosen in its list (0: the type it starts with), then waits for the worker's frame to end.
void ExportThroughButton(CHaldurArmDlg& dlg, int button, const fs::path& path, const fs::path& lastFile,
                         DWORD type = 0)
{
    // The worker disables the button before it creates the file and gives it back
    // after the file is closed.
    ASSERT_FALSE(fs::exists(lastFile));
    TestDriver::AnswerFileDialogWithType(path.c_str(), type);
    TestDriver::Click(&dlg, button);
    ASSERT_TRUE(TestDriver::PumpUntil(
        [&] { return fs::exists(lastFile) && dlg.GetDlgItem(button)->IsWindowEnabled(); }, 30000));
    TestDriver::Pump(20);
}

// The Plu table of `db` as the selected category, ready to export.
void SelectPlu(CHaldurArmDlg& dlg, const fs::path& db)
{
    dlg.m_db.open(db.c_str());
    dlg.m_lbCategories.AddString("Plu");
    dlg.m_lbCategories.SetCurSel(0);
    dlg.m_strTable = "Plu";
    dlg.m_btnExportCategory.EnableWindow(TRUE);
}

} // namespace

TEST_F(BrowseTest, TextTableOfOneTable)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out" / "Customer.TXT";
    MakeExportTables(db, 3);
    // A cell longer than 255 bytes, and a row after it.
    const std::string longText(300, 'x');
    std::string insert = "insert into Customer values (5, '";
    insert += longText;
    insert += "'), (7, 'z');";
    Exec(db, insert.c_str());
    fs::create_directories(out.parent_path());
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        dlg.m_db.open(db.c_str());
        dlg.m_lbCategories.AddString("Cliente");
        dlg.m_lbCategories.SetCurSel(0);
        dlg.m_strTable = "Customer";
        dlg.m_btnExportCategory.EnableWindow(TRUE);
        ExportThroughButton(dlg, IDC_EXPORT_CATEGORY, out, out);
        EXPECT_TRUE(dlg.m_btnExportCategory.IsWindowEnabled()) << "the frame gives the controls back";
    });
    // Widths 2 and 300: cells of width + 2, the last one without its "|".
    const std::string dashes(306, '-');
    auto cell = [](const std::string& text) { return text + std::string(301 - std::min<size_t>(text.size(), 301), ' '); };
    EXPECT_EQ(ReadAll(out), dashes + "\r\n" + "Id |" + cell("Descrizione") + "\r\n" + dashes + "\r\n" + "1  |" +
                                cell("abc") + "\r\n" + "12 |" + cell("hello world") + "\r\n" + "5  |" +
                                cell(longText) + "\r\n" + "7  |" + cell("z") + "\r\n");
}

TEST_F(BrowseTest, TabSeparatedExportSplitsIntoPartsOf65000Rows)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out";
    MakeExportTables(db, 65001);
    fs::create_directories(out);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        SelectPlu(dlg, db);
        ExportThroughButton(dlg, IDC_EXPORT_CATEGORY, out / "Plu.xls", out / "Plu_2.xls");
        // A name whose extension is not three letters long still gets "_n" four from the end.
        dlg.m_nExportPart = 0;
        dlg.ExportCategoryTabbed((out / "x.xlsx").c_str(), "x.xlsx");
    });
    EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"Plu.xls", "Plu_1.xls", "Plu_2.xls", "x._1xlsx", "x._2xlsx", "x.xlsx"}));
    const std::string heading = "Id\tDescrizione\tAliquota IVA 2\t\r\n";
    EXPECT_EQ(ReadAll(out / "Plu.xls"), heading);
    EXPECT_EQ(ReadAll(out / "Plu_2.xls"), heading + "65001\tplu 65001\t1\t\r\n");
    const std::string first = ReadAll(out / "Plu_1.xls");
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 65001);
    const std::string firstRow = "1\tplu 1\t1\t\r\n";
    EXPECT_EQ(first.substr(0, heading.size() + firstRow.size()), heading + firstRow);
}

// A name typed without extension takes the extension of the type chosen in the save dialog,
// and with it its format; a typed extension is kept.
TEST_F(BrowseTest, TheTypeChosenGivesABareNameItsExtensionAndFormat)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out";
    MakeExportTables(db, 2);
    fs::create_directories(out);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        SelectPlu(dlg, db);
        ExportThroughButton(dlg, IDC_EXPORT_CATEGORY, out / "excel", out / "excel_1.xls", 2);
        ExportThroughButton(dlg, IDC_EXPORT_CATEGORY, out / "testo", out / "testo.txt", 1);
        ExportThroughButton(dlg, IDC_EXPORT_CATEGORY, out / "tabella.csv", out / "tabella_1.csv", 2);
    });
    EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"excel.xls", "excel_1.xls", "tabella.csv", "tabella_1.csv",
                                                          "testo.txt"}));
    const std::string heading = "Id\tDescrizione\tAliquota IVA 2\t\r\n";
    const std::string rows = heading + "1\tplu 1\t1\t\r\n2\tplu 2\t1\t\r\n";
    EXPECT_EQ(ReadAll(out / "excel.xls"), heading);
    EXPECT_EQ(ReadAll(out / "excel_1.xls"), rows);
    EXPECT_EQ(ReadAll(out / "tabella_1.csv"), rows);
    const std::string d33(33, '-');
    EXPECT_EQ(ReadAll(out / "testo.txt"), d33 + "\r\nId |Descrizione |Aliquota IVA 2 \r\n" + d33 +
                                              "\r\n1  |plu 1       |1              \r\n2  |plu 2       |1              \r\n");
}

TEST_F(BrowseTest, WholeDatabaseInBothFormats)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out";
    MakeExportTables(db, 2);
    fs::create_directories(out);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        PrepareExports(dlg, db, {});
        ExportThroughButton(dlg, IDC_EXPORT_DATABASE, out / "all.txt", out / "all.txt");
        ExportThroughButton(dlg, IDC_EXPORT_DATABASE, out / "all.xls", out / "all_1.xls");
    });
    // Tables in byte order of their names, each closed by two empty lines.
    const std::string d17(17, '-'), d33(33, '-');
    EXPECT_EQ(ReadAll(out / "all.txt"),
              d17 + "\r\nId |Descrizione \r\n" + d17 + "\r\n1  |abc         \r\n12 |hello world \r\n\r\n\r\n" +
              d33 + "\r\nId |Descrizione |Aliquota IVA 2 \r\n" + d33 + "\r\n1  |plu 1       |1              \r\n" +
              "2  |plu 2       |1              \r\n\r\n\r\n" +
              d17 + "\r\nId |Descrizione \r\n" + d17 + "\r\n0  |No          \r\n\r\n\r\n")
        << ReadAll(out / "all.txt");
    // Tab-separated: the first heading in the chosen file, the rows and the later
    // headings in the part file, an empty line after every table.
    EXPECT_EQ(ReadAll(out / "all.xls"), "Id\tDescrizione\t\r\n");
    EXPECT_EQ(ReadAll(out / "all_1.xls"), "Id\tDescrizione\t\r\n1\tabc\t\r\n12\thello world\t\r\n\r\n"
                                          "Id\tDescrizione\tAliquota IVA 2\t\r\n1\tplu 1\t1\t\r\n2\tplu 2\t1\t\r\n\r\n"
                                          "Id\tDescrizione\t\r\n0\tNo\t\r\n\r\n");
}

TEST_F(BrowseTest, AnExportFirstRemovesWhatInterruptedExportsLeftBesideItsNames)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out";
    MakeExportTables(db, 2);
    fs::create_directories(out);
    // Short names, and names so long that the files beside the chosen file and beside its
    // part share one head: the export's own file beside the first name stays its own.
    for (const std::string& stem : {std::string("all"), std::string(240, 'e')}) {
        SCOPED_TRACE(stem.size());
        const std::string main = stem + ".xls", part = stem + "_1.xls";
        const std::string mainHead = main.substr(0, kVafxBesideHeadMax), partHead = part.substr(0, kVafxBesideHeadMax);
        // Killed exports left files beside the names (perhaps kept in the hold of a process
        // that is gone), and an export that still runs elsewhere holds its file there.
        WriteAll(out / main, "older\r\n");
        WriteAll(out / part, "newer part of a mixed group\r\n");
        WriteAll(out / (mainHead + ".vafx-0lder000"), "older\r\n");
        WriteAll(out / (partHead + ".vafx-k1lled00"), "unfinished");
        const std::string running = partHead + ".vafx-runn1ng0";
        WriteAll(out / running, "being written");
        OtherProcessHold live((out / running).string());
        ASSERT_TRUE(live.Held());

        const size_t boxes = TestDriver::MessageBoxes().size();
        RunMainWindow([&](CHaldurArmDlg& dlg) {
            PrepareExports(dlg, db, {});
            dlg.m_nExportPart = 0;
            dlg.ExportDatabaseTabbed((out / main).c_str(), main.c_str());
        });
        EXPECT_EQ(TestDriver::MessageBoxes().size(), boxes) << "the export went through";
        std::vector<std::string> expected = {main, part, running};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderNames(out), expected);
        EXPECT_EQ(ReadAll(out / main), "Id\tDescrizione\t\r\n");
        EXPECT_EQ(ReadAll(out / part).substr(0, 22), "Id\tDescrizione\t\r\n1\tabc");
        EXPECT_EQ(ReadAll(out / running), "being written");

        // Once its writer is gone, the next export takes it.
        live.Release();
        RunMainWindow([&](CHaldurArmDlg& dlg) {
            PrepareExports(dlg, db, {});
            dlg.m_nExportPart = 0;
            dlg.ExportDatabaseTabbed((out / main).c_str(), main.c_str());
        });
        expected = {main, part};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderNames(out), expected);
        fs::remove(out / main);
        fs::remove(out / part);
    }
}
