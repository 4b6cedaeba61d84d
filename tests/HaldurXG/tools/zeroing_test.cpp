// The zeroing sequence window: the rows that apply to the model and edition, their
// lamps, and "Activate" writing the last clicked state to every selected row.
#include "tools_fixture.h"

#include "ZeroingSequence.h"

using namespace toolstest;

class ZeroingWindow : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // Model 1 with serial "0101-0100" matches the serial of drive F and decides which rows
        // apply.
        CProductTargetFunctions().SetCurrentModel(1, "0101-0100");
        m_db = m_dir / "zeroing.db";
    }

    // Ids 1..5: 4 excluded from the model, 5 from the edition (version 4 and up).
    void MakeDatabase(int version)
    {
        CppSQLite3DB db;
        db.open(m_db.c_str());
        // Applicability or Taxation set to 0 excludes a row, while -1 lets it apply. EnableZeroing
        // sets each row's lamp: row 1 starts off and the others start on.
        db.execDML("create table ProZeroingSequence (Id INTEGER PRIMARY KEY, Description VARCHAR(22), "
                   "EnableZeroing BOOLEAN default 1, Applicability INTEGER, Taxation INTEGER);");
        db.execDML("insert into ProZeroingSequence values (1, 'GIORNALIERO', 0, -1, -1), (2, 'FINANZIARIO', 1, -1, -1), "
                   "(3, 'PLU', 1, -1, -1), (4, 'REPARTI', 1, 0, -1), (5, 'OPERATORI', 1, -1, 0);");
        CString v;
        // The version is stored in the file itself, and Open also sets it on theApp.
        v.Format("PRAGMA user_version = %d;", version);
        db.execDML(v);
    }

    CZeroingSequence* Open(int version)
    {
        MakeDatabase(version);
        theApp.m_strDatabasePath = m_db.c_str();
        theApp.m_nDbVersion = version;
        // The window loads its list from theApp.m_strDatabasePath while it is being constructed.
        return new CZeroingSequence(nullptr);
    }

    // Each row is returned as its first-column text and its image index, where 0 is the red (off)
    // lamp and 1 is on.
    static std::vector<std::pair<CString, int>> Rows(CZeroingSequence* w)
    {
        std::vector<std::pair<CString, int>> rows;
        for (int i = 0; i < w->m_list.GetItemCount(); ++i) {
            LVITEM item = {};
            item.mask = LVIF_IMAGE;
            item.iItem = i;
            w->m_list.GetItem(&item);
            rows.emplace_back(w->m_list.GetItemText(i, 0), item.iImage);
        }
        return rows;
    }

    // Every selection is cleared first so that only the given rows end up selected. NM_CLICK is
    // then sent as the list would send it, because the window updates the Activate button on that
    // notification and not on SetItemState alone.
    static void Select(CZeroingSequence* w, std::initializer_list<int> rows)
    {
        for (int i = 0; i < w->m_list.GetItemCount(); ++i)
            w->m_list.SetItemState(i, 0, LVIS_SELECTED);
        for (int r : rows)
            w->m_list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        NMHDR nm = {w->m_list.GetSafeHwnd(), IDC_ZEROING_LIST, (UINT)NM_CLICK};
        w->SendMessage(WM_NOTIFY, IDC_ZEROING_LIST, (LPARAM)&nm);
    }

    fs::path m_db;
};

TEST_F(ZeroingWindow, ListsTheRowsThatApplyWithTheirLamps)
{
    using Rows_ = std::vector<std::pair<CString, int>>;
    CZeroingSequence* w = Open(6);
    // At version 6, row 4 is dropped by the model and row 5 by the edition. Each lamp matches the
    // row's EnableZeroing value.
    EXPECT_EQ(Rows(w), (Rows_{{"GIORNALIERO", 0}, {"FINANZIARIO", 1}, {"PLU", 1}}));
    // With nothing selected, Activate stays disabled.
    EXPECT_FALSE(w->m_btnActivate.IsWindowEnabled());
    w->EndTool();
    // The file is removed because MakeDatabase's create table would fail on a table that already
    // exists.
    fs::remove(m_db);
    // Version 3 has no edition test.
    w = Open(3);
    // Version 3 does not apply the edition test, so OPERATORI is listed.
    EXPECT_EQ(Rows(w), (Rows_{{"GIORNALIERO", 0}, {"FINANZIARIO", 1}, {"PLU", 1}, {"OPERATORI", 1}}));
    w->EndTool();
}

TEST_F(ZeroingWindow, ActivateWritesTheLastClickedStateToEverySelectedRow)
{
    CZeroingSequence* w = Open(6);
    // An off row: the button shows off; pressing it switches the row on.
    Select(w, {0});
    EXPECT_TRUE(w->m_btnActivate.IsWindowEnabled());
    // The check shows row 0's off state, so pressing the button writes the opposite state, 1.
    EXPECT_EQ(w->m_btnActivate.GetCheck(), 0);
    TestDriver::Click(w, IDC_ZEROING_ACTIVATE);
    EXPECT_EQ(SingleValue(m_db, "select EnableZeroing from ProZeroingSequence where Id = 1"), "1");
    // The selection survives the activation.
    EXPECT_EQ(w->m_list.GetItemState(0, LVIS_SELECTED), (UINT)LVIS_SELECTED);

    // Three rows, the last one on: the button shows on; pressing it writes 0 to all three.
    Select(w, {0, 1, 2});
    // The check follows the last selected row (row 2, on), not the first (row 0, now on as well);
    // pressing it writes 0 to all three rows.
    EXPECT_EQ(w->m_btnActivate.GetCheck(), 1);
    CppSQLite3DB::setTraceEnabled(true);
    // The trace is cleared so that only statements from this click are collected; the loop below
    // keeps just the updates.
    CppSQLite3DB::clearTrace();
    TestDriver::Click(w, IDC_ZEROING_ACTIVATE);
    std::vector<std::string> updates;
    // The trace is read through the window's own database handle.
    for (const auto& e : w->m_db.statementTrace())
        if (e.rfind("update", 0) == 0)
            updates.push_back(e);
    CppSQLite3DB::setTraceEnabled(false);
    EXPECT_EQ(updates, (std::vector<std::string>{"update ProZeroingSequence set EnableZeroing = 0 where Id = 1;",
                                                 "update ProZeroingSequence set EnableZeroing = 0 where Id = 2;",
                                                 "update ProZeroingSequence set EnableZeroing = 0 where Id = 3;"}));
    EXPECT_EQ(SingleValue(m_db, "select group_concat(EnableZeroing) from ProZeroingSequence where Id <= 3"), "0,0,0");
    // Row 4 is not listed, so its value is never touched.
    EXPECT_EQ(SingleValue(m_db, "select EnableZeroing from ProZeroingSequence where Id = 4"), "1");  // not listed
    for (int i = 0; i < 3; ++i) {
        LVITEM item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        w->m_list.GetItem(&item);
        EXPECT_EQ(item.iImage, 0);  // red lamps
    }
    // The window records that it changed the database.
    EXPECT_EQ(w->m_bModified, 1);
    w->EndTool();
}

TEST_F(ZeroingWindow, AChangeMarksTheOpenDatabaseModifiedOnlyWhenTheWindowWasStartedOnIt)
{
    struct Case {
        bool change;
        const char* openAtClose;  // "": the one it was started on
        int modified;
    } cases[] = {
        {false, "", 0},
        {true, "", 1},
        {true, "C:\\Temp\\2_temp.db", 0},  // another database opened meanwhile
        {true, nullptr, 0},                  // no database open any more
    };
    // The database is made once, so each case sees the changes left by the cases before it. Row 1
    // is still switched either way, so a change always happens.
    MakeDatabase(6);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        for (const Case& c : cases) {
            dlg.m_bModified = 0;
            // The window is started on this path; whether the main window is marked modified
            // depends on the path it holds at close.
            dlg.m_strWorkPath = m_db.c_str();
            dlg.m_nDbVersion = 6;
            dlg.GetDlgItem(IDC_MULTIPLE_ZEROINGS)->EnableWindow(TRUE);
            TestDriver::Click(&dlg, IDC_MULTIPLE_ZEROINGS);
            auto* w = dynamic_cast<CZeroingSequence*>(ToolWindow());
            ASSERT_NE(w, nullptr);
            CString caption;
            w->GetWindowText(caption);
            EXPECT_EQ(caption, "Azzeramenti Multipli");
            if (c.change) {
                const fs::path png = m_dir / "zeroing.png";
                ASSERT_TRUE(TestDriver::SaveWindow(w, png.c_str()));
                EXPECT_GT(fs::file_size(png), 2000u);
                Select(w, {1});
                TestDriver::Click(w, IDC_ZEROING_ACTIVATE);
            }
            // The main window's open database is swapped or cleared after the change but before
            // the window closes.
            if (!c.openAtClose)
                dlg.m_strWorkPath.Empty();
            else if (*c.openAtClose)
                dlg.m_strWorkPath = c.openAtClose;
            TestDriver::PressKey(w, VK_ESCAPE);
            ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_MULTIPLE_ZEROINGS)->IsWindowEnabled(); }));
            // Extra pumping after the button returns gives a late message time to set m_bModified
            // before it is read.
            TestDriver::Pump(10);
            EXPECT_EQ(dlg.m_bModified, c.modified) << c.change << " " << (c.openAtClose ? c.openAtClose : "none");
        }
    });
}
