// The element list loaded by the worker, the values view's formatting, the search,
// the save and close prompt, the printer name and the export files.
#include "browse_fixture.h"
#include "testing/command.h"

#include "RecordDialogs.h"

using namespace browsetest;

namespace {

// A small database of the tables the values view and the search format specially.
void MakeFixture(const fs::path& p)
{
    // The Department rows are laid out for the search test: "vino" matches Ids 1 to 10 (exactly
    // ten), "acqua" matches Ids 11 to 21 (eleven, one over the limit of ten), and Id 22 holds a
    // quote doubled for SQL so the stored text is l'olio.
    CppSQLite3DB db;
    db.open(p.c_str());
    for (const char* sql : {
             "create table Agreement (Id INTEGER, Description VARCHAR(20), Value INTEGER);",
             "insert into Agreement values (1, 'small', 5), (2, 'large', 1234), (3, 'none', 0);",
             "create table Tax (Id INTEGER, Description VARCHAR(20), Rate INTEGER);",
             "insert into Tax values (1, 'neg', -5), (2, 'full', 2200), (3, 'zero', 0), (4, 'negbig', -1234);",
             "create table Operator (Id INTEGER, Description VARCHAR(20), Password INTEGER, CashDrawer INTEGER);",
             "insert into Operator values (1, 'short', 7, 0), (2, 'long', 123456, 1);",
             "create table Header2 (Id INTEGER, Description VARCHAR(20), SizeY INTEGER, Bold BOOLEAN);",
             "insert into Header2 values (1, 'head', 2, 1);",
             "create table Payment (Id INTEGER, Description VARCHAR(20), Promotion BOOLEAN, Exchange FLOAT);",
             "insert into Payment values (1, 'cash', 1, 1.5);",
             "create table Plu (Id INTEGER, Description VARCHAR(20), IdTax2 INTEGER, IdTax INTEGER);",
             "insert into Plu values (1, 'bread', 2, 9);",
             "create table Department (Id INTEGER, Description VARCHAR(20));",
             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10) "
             "insert into Department select i, 'vino ' || i from n;",
             "with recursive n(i) as (select 11 union all select i + 1 from n where i < 21) "
             "insert into Department select i, 'acqua ' || i from n;",
             "insert into Department values (22, 'l''olio');",
             "create table Customer (Id INTEGER, Description VARCHAR(20));",
         })
        db.execDML(sql);
}

// The values view of row `id` of `table`.
std::vector<CString> ValuesOf(CHaldurArmDlg& dlg, const char* table, const char* id)
{
    // Makes the window look as if one element, this Id, were loaded and its only line selected, so
    // that ShowElementValues reads row `id` of `table`.
    dlg.m_strTable = table;
    dlg.m_pElementIds = CElementIds{id};
    dlg.m_nElements = 1;
    dlg.m_lbElements.ResetContent();
    dlg.m_lbElements.AddString("1. x");
    dlg.m_lbElements.SetCaretIndex(0, FALSE);
    dlg.ShowElementValues();
    // The element state is cleared again, so the next call and the window's close start with no
    // loaded elements.
    dlg.m_pElementIds.Reset();
    dlg.m_nElements = 0;
    return Lines(dlg.m_lbValues);
}

// Matches whole lines only, not parts of a line.
bool Contains(const std::vector<CString>& lines, const CString& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs the search dialog once with a value (and the column entry to choose).
void AnswerSearch(const char* value, int column = 0, bool exact = false)
{
    // The handler runs later, when OnSearchElement opens the dialog after this function has
    // returned. So value, column and exact are captured by copy.
    TestDriver::OnDialog(IDD_ELEMENT_SEARCH, [=](CDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_SEARCH_COLUMN));
        combo->SetCurSel(column);
        TestDriver::SetText(&d, IDC_SEARCH_VALUE, value);
        if (exact)
            TestDriver::Click(&d, IDC_SEARCH_EXACT);
        TestDriver::Click(&d, IDOK);
    });
}

} // namespace

TEST_F(BrowseTest, SelectingACategoryLoadsItsElementsInTheWorker)
{
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::Click(&dlg, IDC_OPEN_DEFAULT);
        SelectCategory(dlg, "Reparto");
        ASSERT_GT(dlg.m_lbElements.GetCount(), 0);
        EXPECT_EQ(Lines(dlg.m_lbElements)[0], "1. Nome reparto 1");
        // The counter, the list's lines and the loaded Ids must agree, one Id per line in list
        // order.
        EXPECT_EQ(dlg.m_nElements, dlg.m_lbElements.GetCount());
        EXPECT_EQ(dlg.m_pElementIds[0], "1");
        EXPECT_EQ(dlg.m_pElementIds.Loaded(), dlg.m_nElements);
        // Each Id is held once: the hidden list of Ids stays empty.
        EXPECT_EQ(dlg.m_lbIds.GetCount(), 0);
        // The frame ended: controls back, "Stop" and the bar hidden, the status line gone.
        EXPECT_FALSE(dlg.m_btnStop.IsWindowVisible());
        EXPECT_FALSE(dlg.m_progress.IsWindowVisible());
        EXPECT_FALSE(dlg.m_editStatus.IsWindowVisible());
        EXPECT_TRUE(dlg.m_lbCategories.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_btnExportCategory.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_btnSearch.IsWindowEnabled());
        // Modify stays disabled until an element is selected, which is checked just below.
        EXPECT_FALSE(dlg.m_btnModify.IsWindowEnabled());

        // Selecting an element shows its values and enables Modify and Delete.
        dlg.m_lbElements.SetCaretIndex(0, FALSE);
        dlg.ShowElementValues();
        EXPECT_TRUE(Contains(Lines(dlg.m_lbValues), "Descrizione = Nome reparto 1"));
        EXPECT_TRUE(dlg.m_btnModify.IsWindowEnabled() && dlg.m_btnDelete.IsWindowEnabled());
    });
}

TEST_F(BrowseTest, ValuesViewFormatsEachKindOfColumn)
{
    const fs::path db = m_dir / "fixture.db";
    MakeFixture(db);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        dlg.m_db.open(db.c_str());
        struct Case {
            const char *table, *id, *line;
            bool shown;
        };
        // Agreement values are hundredths shown with a comma: 5 gives 0,05 and 1234 gives 12,34,
        // but 0 is shown bare. Tax rates work the same way with a percent sign and keep their
        // sign, so -1234 gives -12,34 %. Passwords are shown as four digits: 7 becomes 0007 and
        // 123456 becomes 1234. Plu's IdTax2 of 2 shows Tax row 2's description "full", while IdTax
        // 9 has no Tax row and shows nothing after the equals sign.
        const Case cases[] = {
            {"Agreement", "1", "Valore = 0,05", true},
            {"Agreement", "2", "Valore = 12,34", true},
            {"Agreement", "3", "Valore = 0", true},
            {"Tax", "1", "Aliquota = -0,05 %", true},
            {"Tax", "2", "Aliquota = 22,00 %", true},
            {"Tax", "3", "Aliquota = 0 %", true},
            {"Tax", "4", "Aliquota = -12,34 %", true},
            {"Operator", "1", "Password = 0007", true},
            {"Operator", "2", "Password = 1234", true},
            {"Operator", "1", "Numero cassetto utilizzato = Nessun cassetto", true},
            {"Header2", "1", "Altezza = x2", true},
            {"Header2", "1", "Grassetto = Si", true},
            {"Payment", "1", "Promozione = Si", false},
            {"Payment", "1", "Cambio = 1.5", false},
            {"Plu", "1", "Aliquota IVA 2 = full", true},
            {"Plu", "1", "Aliquota IVA = ", true},
        };
        for (const Case& c : cases) {
            const std::vector<CString> lines = ValuesOf(dlg, c.table, c.id);
            // Rows marked false must be absent. This checks that the Payment lines are left out,
            // not just formatted some other way.
            EXPECT_EQ(Contains(lines, c.line), c.shown) << c.table << " " << c.id << ": " << c.line;
        }
        // A Payment row shows neither Promotion nor a FLOAT Exchange at all.
        for (const CString& line : ValuesOf(dlg, "Payment", "1"))
            EXPECT_TRUE(line.Find("Promozione") < 0 && line.Find("Cambio") < 0) << line.GetString();
    });
}

TEST_F(BrowseTest, EmptyTablesAndStoppedLoadsKeepWhatWasLoaded)
{
    const fs::path db = m_dir / "big.db";
    MakeFixture(db);
    // 400000 rows keep the load running long enough for Stop to arrive in the middle of it.
    Exec(db, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400000) "
             "insert into Customer select i, 'cliente ' || i from n;");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        dlg.m_db.open(db.c_str());
        dlg.m_lbCategories.AddString("Cliente");
        dlg.m_lbCategories.AddString("Aliquota IVA");
        dlg.m_lbCategories.SetCurSel(1);
        // The rows are deleted after the window opened the file, so the load finds an empty table
        // and Search stays disabled.
        Exec(db, "delete from Tax;");
        LoadCategory(dlg);
        EXPECT_EQ(dlg.m_lbElements.GetCount(), 0);
        EXPECT_FALSE(dlg.m_btnSearch.IsWindowEnabled());

        dlg.m_lbCategories.SetCurSel(0);
        // Started without waiting, so that Stop can be clicked once the first lines have appeared.
        dlg.OnSelectCategory();
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.m_lbElements.GetCount() > 0; }, 20000));
        TestDriver::Click(&dlg, IDC_STOP);
        // Once the loader has freed the lock it has made its last call into the window, so the
        // counts below are final.
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return !LoaderHoldsLock(dlg); }, 20000));
        const int loaded = dlg.m_lbElements.GetCount();
        EXPECT_GT(loaded, 0);
        EXPECT_LT(loaded, 400000);
        EXPECT_EQ(dlg.m_pElementIds.Loaded(), loaded);
        // Customer Ids run 1 to N in order, so after a stop with `loaded` lines the last Id equals
        // `loaded`, and the slot after it is empty.
        EXPECT_EQ(dlg.m_pElementIds[loaded - 1], (std::to_string(loaded)).c_str());
        EXPECT_TRUE(dlg.m_pElementIds[loaded].IsEmpty());
        EXPECT_FALSE(dlg.m_btnStop.IsWindowVisible());

        // A whole load of many batches after it: every row once, in order, nothing left
        // over from the stopped one.
        Exec(db, "delete from Customer where Id > 30000;");
        LoadCategory(dlg);
        const std::vector<CString> lines = Lines(dlg.m_lbElements);
        ASSERT_EQ(lines.size(), 30000u);
        EXPECT_EQ(lines.front(), "1. cliente 1");
        // Each line is "<Id>. <Description>", so index 12345 holds Id 12346.
        EXPECT_EQ(lines[12345], "12346. cliente 12346");
        EXPECT_EQ(lines.back(), "30000. cliente 30000");
        EXPECT_EQ(Ids(dlg).back(), "30000");
        EXPECT_EQ(Ids(dlg).size(), 30000u);
        EXPECT_TRUE(dlg.m_btnSearch.IsWindowEnabled());

        // Closing while a load runs stops it and waits for it: no worker outlives the window.
        dlg.m_bModified = 0;
        dlg.OnSelectCategory();
        dlg.OnOK();
        EXPECT_EQ(dlg.m_nLiveWorkers.load(), 0);
        EXPECT_FALSE(LoaderHoldsLock(dlg));
        EXPECT_FALSE(dlg.IsStopRequested());
    });
}

TEST_F(BrowseTest, SearchSelectsUpToTenRowsAndSkipsIdsThatAreNotListed)
{
    const fs::path db = m_dir / "fixture.db";
    MakeFixture(db);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        dlg.m_db.open(db.c_str());
        dlg.m_lbCategories.AddString("Reparto");
        dlg.m_lbCategories.SetCurSel(0);
        LoadCategory(dlg);
        ASSERT_EQ(dlg.m_lbElements.GetCount(), 22);

        // "vino" matches exactly ten rows, and all are selected. The values view separates each
        // row's values with a line of 72 dashes, so ten separators means ten rows shown.
        AnswerSearch("vino");
        dlg.OnSearchElement();
        EXPECT_EQ(dlg.m_lbElements.GetSelCount(), 10);
        const std::vector<CString> values = Lines(dlg.m_lbValues);
        EXPECT_EQ(std::count(values.begin(), values.end(), CString('-', 72)), 10);
        EXPECT_TRUE(Contains(values, "Descrizione = vino 10"));

        // Eleven matches ask to search again; No leaves the selection.
        AnswerSearch("acqua");
        TestDriver::AnswerMessageBoxes({IDNO});
        dlg.OnSearchElement();
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, Str(IDS_TOO_MANY_RESULTS));
        EXPECT_EQ(dlg.m_lbElements.GetSelCount(), 10);

        AnswerSearch("l'olio");
        dlg.OnSearchElement();
        ASSERT_EQ(dlg.m_lbElements.GetSelCount(), 1);
        // l'olio is Id 22, the 22nd line, so its index is 21.
        EXPECT_TRUE(dlg.m_lbElements.GetSel(21));

        // A row added after the load is found but has no line: nothing is selected.
        Exec(db, "insert into Department values (99, 'nuovo');");
        AnswerSearch("99", 1);
        dlg.OnSearchElement();
        EXPECT_EQ(dlg.m_lbElements.GetSelCount(), 0);
        EXPECT_EQ(dlg.m_lbValues.GetCount(), 0);
    });
    // Across the whole test only the too-many-results question came up.
    EXPECT_EQ(TestDriver::MessageBoxes().size(), 1u);
}

TEST_F(BrowseTest, SaveToDiskCopiesTheWorkingCopyAndTheClosePromptKeepsAFailedSaveOpen)
{
    const fs::path saved = m_dir / "saved.db";
    bool stayedOpen = false, closedAfterCancel = false;
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::Click(&dlg, IDC_OPEN_DEFAULT);
        // Set by hand so that both the save and the close prompt have something to do.
        dlg.m_bModified = 1;
        TestDriver::AnswerFileDialogs({saved.c_str()});
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::Click(&dlg, IDC_SAVE_DISK);
        // The saved file holds the working copy's tables and rows.
        auto dump = [](const std::string& db) { return RunCommand("sqlite3 '" + db + "' .dump"); };
        // The .dump output must be identical, which compares every table and row of the saved file
        // with the working copy.
        EXPECT_EQ(dump(saved.string()), dump(std::string(VafxHostPath(dlg.m_strWorkPath))));
        EXPECT_NE(dump(saved.string()), "");
        EXPECT_EQ(dlg.m_bModified, 0);
        EXPECT_EQ(dlg.m_strDbName, "default");

        // Yes with a save that fails: the window and its database stay.
        dlg.m_bModified = 1;
        // The "missing" folder is never created, so the save to this name fails.
        const std::string nowhere = (m_dir / "missing" / "x.db").string();
        // Yes answers the save-before-exit question and OK dismisses the save failure. The window
        // must stay open and still be marked modified.
        TestDriver::AnswerMessageBoxes({IDYES, IDOK});
        TestDriver::AnswerFileDialogs({nowhere.c_str()});
        // IDOK is the window's close command, and it asks IDS_SAVE_BEFORE_EXIT while there are
        // unsaved changes.
        TestDriver::Click(&dlg, IDOK);
        stayedOpen = dlg.IsWindowVisible() && dlg.m_bModified == 1;

        // Yes then Cancel in the file dialog: the window closes without saving.
        TestDriver::AnswerMessageBoxes({IDYES});
        // An empty answer cancels the file dialog. The close then goes on without saving.
        TestDriver::AnswerFileDialogs({""});
        TestDriver::Click(&dlg, IDOK);
        closedAfterCancel = !dlg.IsWindowVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(closedAfterCancel);
    const auto& boxes = TestDriver::MessageBoxes();
    // In order: the first save's success, the first close question, the failed save, and the
    // second close question.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, Str(IDS_SUCCESSFULLY_SAVED));
    EXPECT_EQ(boxes[1].text, Str(IDS_SAVE_BEFORE_EXIT));
    EXPECT_EQ(boxes[2].text, Str(IDS_IMPOSSIBLE_SAVE_SELECTED_PATH));
    EXPECT_EQ(boxes[3].text, Str(IDS_SAVE_BEFORE_EXIT));
}

TEST_F(BrowseTest, PrinterNameIsShownAndChangedInThePrinterCharacterSet)
{
    CString shownBefore, shownAfter, stored;
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::Click(&dlg, IDC_OPEN_DEFAULT);
        shownBefore = TestDriver::GetText(&dlg, IDC_PRINTER_NAME);
        // A quote is refused (string 245), then a name with an accented letter is taken.
        TestDriver::AnswerMessageBoxes({IDOK});
        // The same dialog is answered twice: the quote is refused and the dialog stays open, then
        // the second name is accepted and ends it.
        TestDriver::OnDialog(IDD_PRINTER_NAME_EDIT, [](CDialog& d) {
            TestDriver::SetText(&d, IDC_PRINTERNAME_EDIT, "Cassa 'uno'");
            TestDriver::Click(&d, IDOK);
            TestDriver::SetText(&d, IDC_PRINTERNAME_EDIT, "Cassa più");
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&dlg, IDC_CHANGE_PRINTER_NAME);
        shownAfter = TestDriver::GetText(&dlg, IDC_PRINTER_NAME);
        stored = dlg.m_db.execQuery("select Description from ProPrinterName where Id = 1;").getStringField(0, "");
        EXPECT_EQ(dlg.m_bModified, 1);
        // The database holds the name converted to the printer's character set, while the window
        // shows it as typed.
        EXPECT_EQ(stored, dlg.m_targetFunctions.ToPrinterString("Cassa più"));
    });
    EXPECT_EQ(shownBefore, "AA");
    EXPECT_EQ(shownAfter, "Cassa più");
    // "Cassa più" has nine characters, so nine stored bytes means the accented letter takes a
    // single byte.
    EXPECT_EQ(stored.GetLength(), 9) << "one printer byte per character";
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::MessageBoxes()[0].text, Str(IDS_QUOTE_NOT_ADMITTED));
}

TEST_F(BrowseTest, SaveToDiskTakesANewNameAsLongAsTheFileSystemAllows)
{
    // 252 letters plus ".db" make a 255-character file name, which the assertion below confirms
    // before the save is tried.
    const fs::path saved = m_dir / (std::string(252, 's') + ".db");
    ASSERT_EQ(saved.filename().string().size(), 255u);
    auto dump = [](const std::string& db) { return RunCommand("sqlite3 '" + db + "' .dump"); };
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::Click(&dlg, IDC_OPEN_DEFAULT);
        TestDriver::AnswerFileDialogs({saved.c_str()});
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::Click(&dlg, IDC_SAVE_DISK);
        // The long name must receive the whole working copy, compared by its full dump.
        EXPECT_EQ(dump(saved.string()), dump(std::string(VafxHostPath(dlg.m_strWorkPath))));
    });
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::MessageBoxes()[0].text, Str(IDS_SUCCESSFULLY_SAVED));
}
