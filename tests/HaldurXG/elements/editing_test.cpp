// The main window's element editing: modify and insert through the element dialogs,
// copy under fresh Ids, and delete in the worker with the references cleared.
#include "browse_fixture.h"

#include "DbSchema.h"
#include "ElementModifiers.h"
#include "RecordDialogs.h"
#include "testing/command.h"

#include <sstream>

using namespace browsetest;

namespace {

// The sqlite3 tool's answer to `sql` on `db`, values quoted (NULL, 'text', numbers).
std::string Sqlite(const fs::path& db, const char* sql)
{
    // Runs the statement through the sqlite3 shell tool. '.mode quote' is applied before the
    // statement, so text comes back in single quotes, NULL bare and numbers unquoted. The path is
    // wrapped in single quotes and the SQL in double quotes, so the SQL passed here must contain
    // no double quote and nothing the shell would expand inside double quotes.
    return RunCommand("sqlite3 -cmd '.mode quote' '" + db.string() + "' \"" + sql + "\"");
}

// A row of the sqlite3 tool's quoted output without its second value (a quoted text).
std::string WithoutDescription(const std::string& line)
{
    // The first ",'" marks the opening quote of the first text value. In the tables used here,
    // that value is the Description right after the numeric Id.
    const size_t start = line.find(",'");
    // A row with no text value, such as "1,2,3", comes back unchanged.
    if (start == std::string::npos)
        return line;
    // Scans from the first character inside the quotes. A doubled quote is an escaped quote and is
    // skipped as a pair. The scan stops at the first single quote. Example: "4,'l''olio',1250"
    // gives start 1, skips the pair at 4–5 and stops at the quote at 10, so the result is
    // "4,1250".
    size_t end = start + 2;
    while (end < line.size() && !(line[end] == '\'' && (end + 1 >= line.size() || line[end + 1] != '\'')))
        end += line[end] == '\'' ? 2 : 1;
    // The closing quote is dropped along with the text, but the comma before the next value is
    // kept.
    return line.substr(0, start) + line.substr(end + 1);
}

// The statements of the trace that begin with `head`.
std::vector<std::string> Traced(const char* head)
{
    std::vector<std::string> found;
    // The trace list is static on CppSQLite3DB, so it holds statements from every connection since
    // the last clearTrace.
    for (const CppSQLite3TraceEntry& e : CppSQLite3DB::traceStatements())
        if (e.sql.rfind(head, 0) == 0)
            found.push_back(e.sql);
    return found;
}

// Each test gets a fresh database file in the fixture directory. The statement trace runs only
// between the end of SetUp and TearDown.
class EditingTest : public BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        m_db = m_dir / "register.db";
        CppSQLite3DB db;
        db.open(m_db.c_str());
        BuildPrinterDatabase(db);
        // Unit Ids 1, 3, 5 and 9 leave gaps, so 2 is the first free Id. Department 4's description
        // holds an escaped quote and Department 3 has a NULL PriceLevel3. Departments 3 and 4 and
        // Customer 1 refer to Tax 3 through IdTax.
        for (const char* sql : {
                 "insert into Unit values (1, 'pz'), (3, 'lt'), (5, 'kg'), (9, 'm');",
                 "insert into TaxGroup values (1, 'ordinaria');",
                 "insert into Tax values (1, 'iva 4', 400, 1), (3, 'iva 22', 2200, 1);",
                 "insert into DeptGroup values (1, 'alimentari');",
                 "insert into RemotePrinter values (1, 'cucina');",
                 "insert into Department (Id, Description, PriceLevel1, PriceLevel2, PriceLevel3, MinPrice, "
                 "MaxPrice, IdUnit, IdTax, IdDeptGroup, IdRemotePrinter, Discountable, QuantityRequired, "
                 "FixedPriceMenu, SingleItem, Descriptive, IdTax2, IdTax3) values "
                 "(1, 'pane', 150, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 3, 3), "
                 "(3, 'vino', 900, 800, NULL, 100, 2000, 5, 3, 1, 1, 1, 1, 0, 1, 0, 1, 3), "
                 "(4, 'l''olio', 1250, 0, 5, 0, 0, 1, 3, 1, 1, 0, 0, 1, 0, 1, 3, 1);",
                 "insert into Customer (Id, Description, IdTax) values (1, 'rossi', 3), (2, 'bianchi', 1);",
             })
            db.execDML(sql);
        // Enabled after seeding, so none of the inserts above show up in a test's trace.
        CppSQLite3DB::setTraceEnabled(true);
    }

    void TearDown() override
    {
        // Disabling and clearing the static trace keeps one test's statements from leaking into
        // the next test's expectations.
        CppSQLite3DB::setTraceEnabled(false);
        CppSQLite3DB::clearTrace();
        BrowseTest::TearDown();
    }

    // The window on the fixture, with the categories these tests use, showing `category`.
    void Open(CHaldurArmDlg& dlg, const char* category, int version = 6)
    {
        // The window opens its own connection to the same file the fixture seeded. The sqlite3
        // tool reads it afterwards as a separate process.
        dlg.m_db.open(m_db.c_str());
        // Version 6 is the default. The description-only test also runs the Department dialog with
        // 5.
        dlg.m_nDbVersion = version;
        for (UINT id : {IDS_UNIT, IDS_DEPARTMENT, IDS_DEPARTMENT_GROUP, IDS_PLU, IDS_VAT_RATE, IDS_HEADING,
                        IDS_PAYMENT, IDS_VAT_RATE_GROUP, IDS_REMOTE_PRINTER})
            dlg.m_lbCategories.AddString(Str(id));
        SelectCategory(dlg, category);
    }

    // Makes item `index` the only selected element and the caret, as a click does (its
    // values shown, Modify, Delete and Copy enabled).
    static void Pick(CHaldurArmDlg& dlg, int index)
    {
        // Index -1 deselects every item, so `index` ends up as the only selection even if several
        // items were selected before.
        dlg.m_lbElements.SetSel(-1, FALSE);
        dlg.m_lbElements.SetSel(index, TRUE);
        dlg.m_lbElements.SetCaretIndex(index, FALSE);
        // Called by hand because setting the selection from code does not send the
        // selection-change notification that a click would.
        dlg.ShowElementValues();
    }

    // Waits for the reload a handler started (after a deletion, its worker first): until
    // no frame runs, no loader holds the lock and `done` holds for the lists.
    static void WaitForLists(CHaldurArmDlg& dlg, const std::function<bool()>& done)
    {
        // All three conditions must hold at once. A count check alone could pass on the old list
        // before the reload has even started.
        ASSERT_TRUE(TestDriver::PumpUntil(
            [&] { return !dlg.IsLongOperationRunning() && !LoaderHoldsLock(dlg) && done(); }, 60000));
        // A short extra pump lets whatever the finished reload posted be handled before the test
        // checks the controls.
        TestDriver::Pump(10);
    }

    fs::path m_db;
};

} // namespace

// NextElementId gets the sorted Ids and their count. It returns the first number missing from the
// run that starts at 1.
TEST(ProposedId, SmallestFreeIdAfterTheRunFromOne)
{
    struct Case {
        std::vector<CString> ids;
        const char* proposed;
    };
    // Traces: none gives 1; 1,2,3 has no gap and gives 4; 1,2,4,5 stops at the gap and gives 3;
    // 2,3 does not start at 1 and gives 1.
    const Case cases[] = {{{}, "1"}, {{"1", "2", "3"}, "4"}, {{"1", "2", "4", "5"}, "3"}, {{"2", "3"}, "1"}};
    for (const Case& c : cases)
        EXPECT_EQ(CHaldurArmDlg::NextElementId(CElementIds(c.ids), (int)c.ids.size()), c.proposed) << c.proposed;
}

TEST_F(EditingTest, ModifyWritesEveryColumnInOneTransactionAndRenamesWithTheId)
{
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Unità di misura");
        ASSERT_EQ(dlg.m_lbElements.GetCount(), 4);

        // Unit 5's description: one statement per column, the list not reloaded.
        Pick(dlg, 2);
        CppSQLite3DB::clearTrace();
        // The handler is registered before the click because the modal dialog takes over the
        // message loop. The handler runs once the dialog appears.
        TestDriver::OnDialog(IDD_UNIT_MODIFIER, [](CDialog& d) {
            TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "Kg");
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&dlg, IDC_MODIFY_ELEMENT);
        // Id is written first even when unchanged, and each statement is keyed by the Id that
        // holds at that moment. Without a reload, clearing the selection and disabling the buttons
        // is what keeps stale values from being edited again.
        EXPECT_EQ(Traced("update"), (std::vector<std::string>{
                                        "update \"Unit\" set \"Id\" = '5' where \"Id\" = '5';",
                                        "update \"Unit\" set \"Description\" = 'Kg' where \"Id\" = '5';"}));
        EXPECT_EQ(Sqlite(m_db, "select Description from Unit where Id = 5;"), "'Kg'\n");
        EXPECT_EQ(dlg.m_bModified, 1);
        EXPECT_EQ(dlg.m_lbElements.GetSelCount(), 0);
        EXPECT_FALSE(dlg.m_btnModify.IsWindowEnabled() || dlg.m_btnDelete.IsWindowEnabled() ||
                     dlg.m_btnCopy.IsWindowEnabled());
        // The list still shows the old "kg", which shows that a description-only change does not
        // reload the list.
        EXPECT_EQ(Lines(dlg.m_lbElements)[2], "3. kg");

        // Id 5 to 7: the Description follows under the new key, and the list reloads.
        Pick(dlg, 2);
        CppSQLite3DB::clearTrace();
        TestDriver::OnDialog(IDD_UNIT_MODIFIER, [](CDialog& d) {
            TestDriver::SetText(&d, IDC_ELEMENT_ID, "7");
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&dlg, IDC_MODIFY_ELEMENT);
        WaitForLists(dlg, [&] { return dlg.m_pElementIds.Loaded() == 4 && Ids(dlg)[2] == "7"; });
        // The first statement moves the key from 5 to 7. The second must then find the row by 7,
        // since 5 no longer exists.
        EXPECT_EQ(Traced("update"), (std::vector<std::string>{
                                        "update \"Unit\" set \"Id\" = '7' where \"Id\" = '5';",
                                        "update \"Unit\" set \"Description\" = 'Kg' where \"Id\" = '7';"}));
        EXPECT_EQ(Ids(dlg), (std::vector<CString>{"1", "3", "7", "9"}));

        // A failing statement undoes the ones before it: the row stays as it was.
        // (Another row holds the new Description under a unique index: the second one fails.)
        Exec(m_db, "update Unit set Description = 'nr' where Id = 9;");
        Exec(m_db, "create unique index refuse on Unit(Description) where Description = 'nr';");
        // Unit 1 goes to Id 2 and 'nr'. The Id statement succeeds and the Description statement
        // then fails.
        Pick(dlg, 0);
        TestDriver::OnDialog(IDD_UNIT_MODIFIER, [](CDialog& d) {
            TestDriver::SetText(&d, IDC_ELEMENT_ID, "2");
            TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "nr");
            TestDriver::Click(&d, IDOK);
        });
        // The answer is queued before the click because the error box is modal.
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::Click(&dlg, IDC_MODIFY_ELEMENT);
        ASSERT_FALSE(TestDriver::MessageBoxes().empty());
        EXPECT_NE(TestDriver::MessageBoxes().back().text.Find("UNIQUE constraint failed"), -1);
        // Only "1,'pz'" remains, with no Id 2. The Id change that had already succeeded was rolled
        // back with the failed statement.
        EXPECT_EQ(Sqlite(m_db, "select Id, Description from Unit where Id in (1, 2);"), "1,'pz'\n");
    });
}

TEST_F(EditingTest, UntouchedColumnsKeepTheirBytesAndNullsAndQuotesAreStoredAsTyped)
{
    // 0x9E and 0xB8 both read as the same letter; a NULL reads as empty.
    Exec(m_db, "update Department set Description = 'vino ' || cast(x'9e' as text) where Id = 3;");
    const std::string before = Sqlite(m_db, "select * from Department where Id = 3;");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Reparto");
        Pick(dlg, 1);
        TestDriver::OnDialog(IDD_DEPARTMENT_MODIFIER, [](CDialog& d) {
            // The dialog shows the byte converted to a two-byte UTF-8 sequence, while the file
            // must keep the single original byte.
            EXPECT_EQ(TestDriver::GetText(&d, IDC_ELEMENT_DESCRIPTION), "vino \xC5\x9E");
            // Toggling Descriptive is the only edit, so every other column must be rewritten with
            // exactly what it held.
            TestDriver::Click(&d, IDC_EL_DESCRIPTIVE);
            TestDriver::Click(&d, IDOK);
        });
        dlg.OnModifyElement();
    });
    std::string expected = before;
    // In the seeded row for Department 3, Descriptive is 0, IdTax2 is 1 and IdTax3 is 3. rfind
    // anchors on the end of the line, and 7 is the length of ",0,1,3\n".
    const size_t descriptive = expected.rfind(",0,1,3\n");  // Descriptive, IdTax2, IdTax3
    ASSERT_NE(descriptive, std::string::npos) << before;
    expected.replace(descriptive, 7, ",1,1,3\n");
    EXPECT_EQ(Sqlite(m_db, "select * from Department where Id = 3;"), expected);
    // The hex still ends in the single original byte, and PriceLevel3 is still NULL, neither 0 nor
    // ''.
    EXPECT_EQ(Sqlite(m_db, "select hex(Description), typeof(PriceLevel3) from Department where Id = 3;"),
              "'76696E6F209E','null'\n");

    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Gruppo reparto");
        Pick(dlg, 0);
        TestDriver::OnDialog(IDD_DEPTGROUP_MODIFIER, [](CDialog& d) {
            TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "dell'orto");
            TestDriver::Click(&d, IDOK);
        });
        dlg.OnModifyElement();
    });
    // The tool doubles quotes on output, so this is one quote in the stored text, not two.
    EXPECT_EQ(Sqlite(m_db, "select Description from DeptGroup where Id = 1;"), "'dell''orto'\n");
}

TEST_F(EditingTest, EachDialogChangesOnlyTheDescriptionOfAnUnchangedRow)
{
    struct Case {
        const char* category;
        UINT dialog;
        const char* table;
        int item, version;
    };
    // Item is the list position of the row edited. Department item 2 is the row whose description
    // holds an escaped quote.
    const Case cases[] = {
        {"Unità di misura", IDD_UNIT_MODIFIER, "Unit", 1, 6},
        {"Gruppo aliquota IVA", IDD_TAXGROUP_MODIFIER, "TaxGroup", 0, 6},
        {"Stampante remota", IDD_REMOTEPRINTER_MODIFIER, "RemotePrinter", 0, 6},
        {"Gruppo reparto", IDD_DEPTGROUP_MODIFIER, "DeptGroup", 0, 6},
        {"Reparto", IDD_DEPARTMENT_MODIFIER, "Department", 2, 6},
        {"Reparto", IDD_DEPARTMENT_MODIFIER, "Department", 0, 5},
        {"Plu", IDD_PLU_MODIFIER, "Plu", 0, 6},
    };
    // Plu is not seeded in SetUp, so the Plu case needs a row of its own.
    Exec(m_db, "insert into Plu values (6, 'grissini', 350, 5, 0, 3, 1, 0);");
    for (const Case& c : cases) {
        const std::string select = std::string("select * from ") + c.table + " order by Id;";
        // The snapshot is taken fresh for each case, after the previous case's cleanup.
        const std::string before = Sqlite(m_db, select.c_str());
        auto after = [&](const std::string& sql) { return Sqlite(m_db, sql.c_str()); };
        RunMainWindow([&](CHaldurArmDlg& dlg) {
            Open(dlg, c.category, c.version);
            Pick(dlg, c.item);
            TestDriver::OnDialog(c.dialog, [](CDialog& d) {
                TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "x");
                TestDriver::Click(&d, IDOK);
            });
            dlg.OnModifyElement();
        });
        // The same rows, but for the one Description.
        std::istringstream b(before), a(after(select));
        std::string lb, la;
        int row = 0, differing = 0;
        // Rows are compared in Id order, line by line, so exactly one line may differ and it must
        // be the edited item.
        while (std::getline(b, lb) && std::getline(a, la)) {
            if (lb != la) {
                ++differing;
                EXPECT_EQ(row, c.item) << c.table;
                // With the quoted Description removed, the rest of the changed row must be byte
                // for byte what it was.
                EXPECT_EQ(WithoutDescription(la), WithoutDescription(lb)) << c.table << " version " << c.version;
                EXPECT_NE(la.find(",'x'"), std::string::npos) << la;
            }
            ++row;
        }
        EXPECT_EQ(differing, 1) << c.table << " version " << c.version;
        // Puts a different text into the row just edited, so no row holds 'x' before the next case
        // runs.
        Exec(m_db, (std::string("update ") + c.table + " set Description = 'restored' where Description = 'x';").c_str());
    }
}

TEST_F(EditingTest, InsertTakesTheProposedIdAndTheRowLimitDisablesInsert)
{
    // Ids 10 to 44 add 35 Units to the seeded 4.
    Exec(m_db, "with recursive n(i) as (select 10 union all select i + 1 from n where i < 44) "
               "insert into Unit select i, 'u' || i from n;");  // 39 Units
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Unità di misura");
        ASSERT_EQ(dlg.m_lbElements.GetCount(), 39);
        EXPECT_TRUE(dlg.m_btnInsert.IsWindowEnabled());
        CppSQLite3DB::clearTrace();
        CString proposed;
        TestDriver::OnDialog(IDD_UNIT_MODIFIER, [&](CDialog& d) {
            proposed = TestDriver::GetText(&d, IDC_ELEMENT_ID);
            TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "pz");
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&dlg, IDC_INSERT_ELEMENT);
        WaitForLists(dlg, [&] { return dlg.m_lbElements.GetCount() == 40; });
        // The dialog proposes 2, the first gap after 1 in 1, 3, 5, 9, 10….
        EXPECT_EQ(proposed, "2");
        EXPECT_EQ(Traced("insert"),
                  (std::vector<std::string>{"insert into \"Unit\"(\"Id\",\"Description\") values('2','pz');"}));
        EXPECT_EQ(dlg.m_lbElements.GetCount(), 40);
        // After the insert, Units number 40 and Insert turns off.
        EXPECT_FALSE(dlg.m_btnInsert.IsWindowEnabled());
    });
    // "insert or replace" overwrites any Payment rows the schema builder may already hold with
    // these Ids. The window must then open with Insert already disabled, not only after an insert.
    Exec(m_db, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 30) "
               "insert or replace into Payment (Id, Description, IdRounding) select i, 'p' || i, 1 from n;");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Pagamento");
        EXPECT_FALSE(dlg.m_btnInsert.IsWindowEnabled());
    });
}

TEST_F(EditingTest, DeleteRunsOneStatementForAFewElementsAndClearsOnlyTheExactReferences)
{
    Exec(m_db, "insert into HeaderInt values (1, 'uno', 0, 0, 0, 1, 1), (2, 'due', 1, 1, 1, 2, 3);");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Unità di misura");
        // Items 1 to 3 are Units 3, 5 and 9.
        dlg.m_lbElements.SetSel(-1, FALSE);
        for (int i : {1, 2, 3})
            dlg.m_lbElements.SetSel(i, TRUE);
        dlg.ShowElementValues();
        CppSQLite3DB::clearTrace();
        TestDriver::AnswerMessageBoxes({IDYES});
        TestDriver::Click(&dlg, IDC_DELETE_ELEMENT);
        WaitForLists(dlg, [&] { return dlg.m_pElementIds.Loaded() == 1; });
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, Str(IDS_CONFIRM_REMOVAL));
        EXPECT_EQ(Traced("delete"),
                  (std::vector<std::string>{"delete from \"Unit\" where  Id = '3' or Id = '5' or Id = '9';"}));
        EXPECT_EQ(Ids(dlg), (std::vector<CString>{"1"}));
        EXPECT_EQ(dlg.m_bModified, 1);

        // No deletes nothing; the Delete key asks too, but not while a long operation runs.
        Pick(dlg, 0);
        TestDriver::AnswerMessageBoxes({IDNO});
        TestDriver::PressKey(&dlg.m_lbElements, VK_DELETE);
        EXPECT_FALSE(dlg.IsLongOperationRunning());
        // Raising the job count makes the window believe a long operation is running. The Delete
        // key must then show no question. The count is lowered again so the later WaitForLists
        // calls can finish.
        ++dlg.m_nRunningJobs;
        const size_t boxes = TestDriver::MessageBoxes().size();
        TestDriver::PressKey(&dlg.m_lbElements, VK_DELETE);
        EXPECT_EQ(TestDriver::MessageBoxes().size(), boxes);
        --dlg.m_nRunningJobs;

        // A heading is blanked, not removed.
        SelectCategory(dlg, Str(IDS_HEADING));
        Pick(dlg, 1);
        TestDriver::AnswerMessageBoxes({IDYES});
        TestDriver::PressKey(&dlg.m_lbElements, VK_DELETE);
        // The heading's list line keeps its number with an empty text.
        WaitForLists(dlg, [&] { return dlg.m_lbElements.GetCount() == 2 && Lines(dlg.m_lbElements)[1] == "2. "; });

        // Tax 3 goes from IdTax wherever it stands, not from IdTax2 or IdTax3.
        SelectCategory(dlg, "Aliquota IVA");
        // Item 1 of Taxes 1 and 3 is Tax 3.
        Pick(dlg, 1);
        TestDriver::AnswerMessageBoxes({IDYES});
        dlg.OnDeleteElement();
        WaitForLists(dlg, [&] { return dlg.m_pElementIds.Loaded() == 1; });
        EXPECT_EQ(Ids(dlg), (std::vector<CString>{"1"}));
    });
    EXPECT_EQ(Sqlite(m_db, "select count(*) from Unit;"), "1\n");
    // Heading 2 ends with an empty description and the same values in the other columns as heading
    // 1.
    EXPECT_EQ(Sqlite(m_db, "select * from HeaderInt order by Id;"), "1,'uno',0,0,0,1,1\n2,'',0,0,0,1,1\n");
    // Departments 3 and 4 lose IdTax 3. Their IdTax2 and IdTax3 keep the value 3, and Customer 1's
    // IdTax is cleared the same way.
    EXPECT_EQ(Sqlite(m_db, "select Id, IdTax, IdTax2, IdTax3 from Department order by Id;"),
              "1,1,3,3\n3,'',1,3\n4,'',3,1\n");
    EXPECT_EQ(Sqlite(m_db, "select Id, IdTax from Customer order by Id;"), "1,''\n2,1\n");
}

TEST_F(EditingTest, TwentyFiveThousandOfFiftyThousandSelectedPlusAreAllDeleted)
{
    Exec(m_db, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 50000) "
               "insert into Plu (Id, Description, IdDepartment) select i, 'plu ' || i, 1 from n;");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Plu");
        ASSERT_EQ(dlg.m_lbElements.GetCount(), 50000);
        // Items 10000 to 34999 are Plu Ids 10001 to 35000, which is 25000 elements.
        dlg.m_lbElements.SelItemRange(TRUE, 10000, 34999);
        CppSQLite3DB::clearTrace();
        TestDriver::AnswerMessageBoxes({IDYES});
        dlg.OnDeleteElement();
        WaitForLists(dlg, [&] { return dlg.m_lbElements.GetCount() == 25000; });
        EXPECT_EQ(TestDriver::MessageBoxes().size(), 1u);  // the question, no error
        // Three statements fit batches of at most 10000: 10000 + 10000 + 5000.
        EXPECT_EQ(Traced("delete").size(), 3u);
        EXPECT_EQ(dlg.m_lbElements.GetCount(), 25000);
        // The Stop button must be hidden again once the worker has finished.
        EXPECT_FALSE(dlg.m_btnStop.IsWindowVisible());
    });
    EXPECT_EQ(Sqlite(m_db, "select count(*), min(Id), max(Id) from Plu where Id > 10000 and Id <= 35000;"),
              "0,NULL,NULL\n");
    EXPECT_EQ(Sqlite(m_db, "select count(*) from Plu;"), "25000\n");
}

TEST_F(EditingTest, CopiesTakeTheFirstFreeIdsAndTheCountIsLimitedByTheTable)
{
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Reparto");
        // Department 4 is copied twice. The copies take 2, the first gap, and then 5, the next
        // free Id after 1, 2, 3, 4.
        Pick(dlg, 2);  // Department 4 among 1, 3, 4
        TestDriver::OnDialog(IDD_NUM_COPY, [](CDialog& d) {
            TestDriver::SetText(&d, IDC_NUMCOPY_EDIT, "2");
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&dlg, IDC_COPY_ELEMENT);
        WaitForLists(dlg, [&] { return dlg.m_lbElements.GetCount() == 5; });
        EXPECT_EQ(Ids(dlg), (std::vector<CString>{"1", "2", "3", "4", "5"}));
    });
    const std::string copies = Sqlite(m_db, "select * from Department where Id in (2, 4, 5) order by Id;");
    std::istringstream lines(copies);
    std::string line;
    std::vector<std::string> rest;
    while (std::getline(lines, line))
        rest.push_back(line.substr(line.find(',')));
    ASSERT_EQ(rest.size(), 3u) << copies;
    EXPECT_EQ(rest[0], rest[1]);
    EXPECT_EQ(rest[2], rest[1]);
    EXPECT_NE(rest[0].find("'l''olio'"), std::string::npos);

    // 38 Units: at most 2 copies; 39: one copy without a question.
    Exec(m_db, "with recursive n(i) as (select 10 union all select i + 1 from n where i < 43) "
               "insert into Unit select i, 'u' || i from n;");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Unità di misura");
        ASSERT_EQ(dlg.m_lbElements.GetCount(), 38);
        Pick(dlg, 0);
        double lower = 0, upper = 0, delta = 0;
        TestDriver::OnDialog(IDD_NUM_COPY, [&](CDialog& d) {
            // The spin's upper bound is the largest number of copies the table can still take.
            static_cast<CNumCopyModifier&>(d).m_spin.GetRangeAndDelta(lower, upper, delta);
            TestDriver::Click(&d, IDOK);
        });
        dlg.OnCopyElement();
        WaitForLists(dlg, [&] { return dlg.m_lbElements.GetCount() == 39; });
        EXPECT_EQ(upper, 2.0);
        EXPECT_EQ(dlg.m_lbElements.GetCount(), 39);
        Pick(dlg, 0);
        // At 39 Units only one copy fits, so no count dialog is registered or expected.
        dlg.OnCopyElement();
        WaitForLists(dlg, [&] { return dlg.m_lbElements.GetCount() == 40; });
    });
    // Both copies of Unit 1 carry 'pz' and take the first free Ids, 2 and then 4.
    EXPECT_EQ(Sqlite(m_db, "select Id, Description from Unit where Id in (2, 4);"), "2,'pz'\n4,'pz'\n");
}

TEST_F(EditingTest, AStoppedDeletionKeepsTheBatchesThatRanWithTheirReferencesCleared)
{
    // Ids 10 to 30009 add 30000 Departments to the seeded 3. Each of the new ones gets a Plu with
    // the same Id that refers to it.
    Exec(m_db, "with recursive n(i) as (select 10 union all select i + 1 from n where i < 30009) "
               "insert into Department (Id, Description, IdUnit, IdTax, IdDeptGroup, IdTax2, IdTax3) "
               "select i, 'r' || i, 1, 1, 1, 1, 1 from n;");
    Exec(m_db, "insert into Plu (Id, Description, IdDepartment) select Id, Description, Id from Department;");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        Open(dlg, "Reparto");
        ASSERT_EQ(dlg.m_lbElements.GetCount(), 30003);
        // Items 3 to 30002 are exactly the 30000 added Departments.
        dlg.m_lbElements.SelItemRange(TRUE, 3, 30002);
        TestDriver::AnswerMessageBoxes({IDYES});
        dlg.OnDeleteElement();
        // Stop as soon as the first batch has run.
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.m_progress.GetPos() >= 10000; }, 60000));
        TestDriver::Click(&dlg, IDC_STOP);
        WaitForLists(dlg, [&] { return dlg.m_lbElements.GetCount() > 0 && dlg.m_lbElements.GetCount() <= 20003; });
    });
    // Stopping mid-run leaves whole batches only, so the count removed is a multiple of 10000.
    const int deleted = 30003 - std::atoi(Sqlite(m_db, "select count(*) from Department;").c_str());
    EXPECT_TRUE(deleted == 10000 || deleted == 20000) << deleted;
    // Exactly as many Plu references were cleared as Departments were deleted.
    EXPECT_EQ(Sqlite(m_db, "select count(*) from Plu where IdDepartment = '';"), std::to_string(deleted) + "\n");
    // No Plu had its reference cleared while its Department still exists, so clearing ran only for
    // the batches that were committed.
    EXPECT_EQ(Sqlite(m_db, "select count(*) from Plu p where IdDepartment = '' and "
                           "exists (select 1 from Department d where d.Id = p.Id);"),
              "0\n");
}
