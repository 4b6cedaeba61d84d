// The database options window: the option tables and rows that apply, grouped
// under their headers; the two modify dialogs; values and names from the file
// never change what a statement does.
#include "tools_fixture.h"

#include "OptionsDialog.h"
#include "ui/wnd/testhooks.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Qt's delivery of a mouse event from the window system (QtGui's, as its test library uses it).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

using namespace toolstest;

namespace {

// _Visibility as the main dialog lends it.
struct Visibility {
    std::vector<CString> tables, applicability, taxation;
    void Add(const char* t, const char* a, const char* x)
    {
        tables.push_back(t);
        applicability.push_back(a);
        taxation.push_back(x);
    }
};

}  // namespace

class OptionsWindow : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        CProductTargetFunctions().SetCurrentModel(1, "0101-0100");
        m_db = m_dir / "options.db";
        m_vis.Add("OptDisplaying", "-1", "-1");
        m_vis.Add("OptPrintingExt", "-1", "-1");
        m_vis.Add("OptPrintingInt", "-1", "-1");
        m_vis.Add("OptWorking", "-1", "-1");
        m_vis.Add("OptHidden", "-1", "1");  // the table bit (value 2) is off
        m_vis.Add("OptZeta", "-1", "-1");
    }

    void TearDown() override
    {
        theApp.m_pVisibilityTables = theApp.m_pVisibilityApplicability = theApp.m_pVisibilityTaxation = nullptr;
        theApp.m_nVisibilityCount = 0;
        ToolsTest::TearDown();
    }

    void MakeDatabase(int version)
    {
        CppSQLite3DB db;
        db.open(m_db.c_str());
        const char* tables[] = {"OptDisplaying", "OptPrintingExt", "OptPrintingInt", "OptWorking", "OptHidden",
                                "OptZeta", "OptNoVisibility"};
        for (const char* t : tables) {
            CString sql;
            sql.Format("create table %s (Id INTEGER PRIMARY KEY, Description VARCHAR(40), TabValue VARCHAR(20), "
                       "IdValue VARCHAR(10), Applicability INTEGER, Taxation INTEGER);",
                       t);
            db.execDML(sql);
        }
        db.execDML("create table _Boolean (Id INTEGER PRIMARY KEY, Description VARCHAR(20), Applicability INTEGER, "
                   "Taxation INTEGER);");
        db.execDML("insert into _Boolean values (1, 'NO', -1, -1), (2, 'SI', -1, -1);");
        // A lookup whose second row is not for this model and whose Ids are not positions.
        db.execDML("create table _Baud (Id INTEGER PRIMARY KEY, Description VARCHAR(20), Applicability INTEGER, "
                   "Taxation INTEGER);");
        db.execDML("insert into _Baud values (10, '9600', -1, -1), (20, '14400', 0, -1), (30, '19200', -1, -1), "
                   "(40, '38400', -1, -1), (50, '57600', -1, 0);");
        db.execDML("create table Boolean (Id INTEGER PRIMARY KEY, Description VARCHAR(20));");
        db.execDML("insert into Boolean values (1, 'WRONG');");
        db.execDML("insert into OptDisplaying values (2, 'CIFRE DECIMALI', '#1 999', '5', -1, -1), "
                   "(1, 'STAMPA LOGO', '_Boolean', '2', -1, -1), (3, 'NON PER QUESTO MODELLO', '#0 9', '1', 0, -1), "
                   "(4, 'NON PER QUESTA EDIZIONE', '#0 9', '1', -1, 1), (5, 'ALTRO TIPO', 'X', '1', -1, -1);");
        db.execDML("insert into OptPrintingInt values (1, 'CODICE', '#0 9999E', '7', -1, -1), "
                   "(2, 'VELOCITA''', '_Baud', '10', -1, -1);");
        db.execDML("insert into OptWorking values (1, 'TABELLA ASSENTE', '_Missing', '1', -1, -1), "
                   "(2, 'SENZA TRATTINO', 'Boolean', '1', -1, -1), (3, 'ID NON NUMERICO', '_Boolean', '1 or 1', -1, -1), "
                   "(4, 'TABELLA INIETTATA', '_Boolean where 1; --', '1', -1, -1);");
        db.execDML("insert into OptHidden values (1, 'NASCOSTA', '#0 9', '1', -1, -1);");
        db.execDML("insert into OptNoVisibility values (1, 'SENZA VISIBILITA', '#0 9', '1', -1, -1);");
        CString v;
        v.Format("PRAGMA user_version = %d;", version);
        db.execDML(v);
    }

    void LendVisibility(int version)
    {
        theApp.m_strDatabasePath = m_db.c_str();
        theApp.m_nDbVersion = version;
        theApp.m_nVisibilityCount = (int)m_vis.tables.size();
        theApp.m_pVisibilityTables = m_vis.tables.data();
        theApp.m_pVisibilityApplicability = m_vis.applicability.data();
        theApp.m_pVisibilityTaxation = m_vis.taxation.data();
    }

    // The main window working on the options database, with _Visibility lent as it lends it.
    void LendToMainWindow(CHaldurArmDlg& dlg, int version)
    {
        dlg.m_strWorkPath = m_db.c_str();
        dlg.m_nDbVersion = version;
        dlg.m_nVisCount = (int)m_vis.tables.size();
        dlg.m_pVisTables = m_vis.tables.data();
        dlg.m_pVisApplicability = m_vis.applicability.data();
        dlg.m_pVisTaxation = m_vis.taxation.data();
    }
    static void WithdrawFromMainWindow(CHaldurArmDlg& dlg)
    {
        dlg.m_pVisTables = dlg.m_pVisApplicability = dlg.m_pVisTaxation = nullptr;
        dlg.m_nVisCount = 0;
    }

    COptionsDialog* Open(int version)
    {
        MakeDatabase(version);
        LendVisibility(version);
        return new COptionsDialog(nullptr);
    }

    static std::vector<std::pair<CString, CString>> Rows(COptionsDialog* w)
    {
        std::vector<std::pair<CString, CString>> rows;
        for (int i = 0; i < w->m_list.GetItemCount(); ++i)
            rows.emplace_back(w->m_list.GetItemText(i, 0), w->m_list.GetItemText(i, 1));
        return rows;
    }

    static int RowOf(COptionsDialog* w, const char* name)
    {
        for (int i = 0; i < w->m_list.GetItemCount(); ++i)
            if (w->m_list.GetItemText(i, 0) == name)
                return i;
        return -1;
    }

    // Selects the row and presses "Modify Option".
    static void Modify(COptionsDialog* w, const char* name)
    {
        const int row = RowOf(w, name);
        ASSERT_GE(row, 0) << name;
        for (int i = 0; i < w->m_list.GetItemCount(); ++i)
            w->m_list.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
        TestDriver::Click(w, IDC_OPTION_MODIFY);
    }

    // Modifies the option to entry `choice` of its drop-down list.
    static void Choose(COptionsDialog* w, const char* name, int choice)
    {
        TestDriver::OnDialog(IDD_OPTION_MODIFIER, [choice](CDialog& d) {
            static_cast<CComboBox*>(d.GetDlgItem(IDC_OPTION_CHOICES))->SetCurSel(choice);
            TestDriver::Click(&d, IDOK);
        });
        Modify(w, name);
    }

    CString Stored(const char* table, int id)
    {
        CString sql;
        sql.Format("select IdValue from %s where Id = %d", table, id);
        return SingleValue(m_db, sql);
    }

    fs::path m_db;
    Visibility m_vis;
};

TEST_F(OptionsWindow, ListsTheTablesAndRowsThatApplyUnderTheirHeaders)
{
    using Rows_ = std::vector<std::pair<CString, CString>>;
    const CString sep('-', 60);
    COptionsDialog* w = Open(6);
    // OptPrintingExt (second in name order) has no header and no rows; OptHidden and
    // OptNoVisibility are not listed, nor a row whose domain is of neither kind; a
    // domain naming no "_" table lists an empty value; a table without rows keeps its header.
    EXPECT_EQ(Rows(w), (Rows_{{Str(IDS_DISPLAYING_OPTIONS), ""},
                              {"STAMPA LOGO", "SI"},
                              {"CIFRE DECIMALI", "5"},
                              {sep, sep},
                              {Str(IDS_PRINTING_OPTIONS), ""},
                              {"CODICE", "0007"},
                              {"VELOCITA'", "9600"},
                              {sep, sep},
                              {Str(IDS_WORKING_OPTIONS), ""},
                              {"TABELLA ASSENTE", ""},
                              {"ID NON NUMERICO", "NO"},
                              {"TABELLA INIETTATA", ""},
                              {sep, sep},
                              {"OptZeta", ""}}));
    EXPECT_EQ(w->m_pHeaderRows, (std::vector<int>{0, 4, 8, 13}));
    EXPECT_EQ(w->m_nTables, 5);
    w->EndTool();

    // Version 3: no Taxation column anywhere, so the edition tests all pass.
    fs::remove(m_db);
    w = Open(3);
    EXPECT_NE(RowOf(w, "NON PER QUESTA EDIZIONE"), -1);
    EXPECT_NE(RowOf(w, "NASCOSTA"), -1);
    EXPECT_EQ(RowOf(w, "NON PER QUESTO MODELLO"), -1);
    w->EndTool();
}

TEST_F(OptionsWindow, NumberOptionsKeepTheirRangeAndDigitsAndStoreTheTextTyped)
{
    COptionsDialog* w = Open(6);
    CString shown;
    // "#1 999" holding 5: opens with 5; 0 is out of range; 1000 cannot be typed.
    TestDriver::AnswerMessageBoxes({IDOK});
    TestDriver::OnDialog(IDD_OPTION_MODIFIER_NUMBER, [&](CDialog& d) {
        shown = TestDriver::GetText(&d, IDC_OPTION_NUMBER);
        EXPECT_EQ(TestDriver::GetText(&d, IDC_OPTION_NAME), "CIFRE DECIMALI");
        TestDriver::SetText(&d, IDC_OPTION_NUMBER, "");
        TestDriver::TypeText(d.GetDlgItem(IDC_OPTION_NUMBER), "1000");
        EXPECT_EQ(TestDriver::GetText(&d, IDC_OPTION_NUMBER), "100");
        TestDriver::SetText(&d, IDC_OPTION_NUMBER, "0");
        TestDriver::Click(&d, IDOK);
        TestDriver::Click(&d, IDCANCEL);
    });
    Modify(w, "CIFRE DECIMALI");
    EXPECT_EQ(shown, "5");
    CString range;
    range.Format(Str(IDS_VALUE_OUT_OF_RANGE), "1", "999");
    EXPECT_EQ(BoxTexts(), std::vector<CString>{range});
    EXPECT_EQ(Stored("OptDisplaying", 2), "5");
    EXPECT_EQ(w->m_bModified, 0);

    // "#0 9999E" holding 7: opens with 0007; 77 lacks digits; 0077 is stored as typed.
    TestDriver::Reset();
    TestDriver::AnswerMessageBoxes({IDOK});
    TestDriver::OnDialog(IDD_OPTION_MODIFIER_NUMBER, [&](CDialog& d) {
        shown = TestDriver::GetText(&d, IDC_OPTION_NUMBER);
        TestDriver::SetText(&d, IDC_OPTION_NUMBER, "77");
        TestDriver::Click(&d, IDOK);
        TestDriver::SetText(&d, IDC_OPTION_NUMBER, "0077");
        TestDriver::Click(&d, IDOK);
    });
    Modify(w, "CODICE");
    EXPECT_EQ(shown, "0007");
    CString digits;
    digits.Format(Str(IDS_VALUE_DIGITS), 4);
    EXPECT_EQ(BoxTexts(), std::vector<CString>{digits});
    EXPECT_EQ(Stored("OptPrintingInt", 1), "0077");
    EXPECT_EQ(SingleValue(m_db, "select typeof(IdValue) from OptPrintingInt where Id = 1"), "text");
    EXPECT_EQ(w->m_bModified, 1);
    // The list is rebuilt and shows the new value.
    EXPECT_EQ(w->m_list.GetItemText(RowOf(w, "CODICE"), 1), "0077");
    w->EndTool();
}

TEST_F(OptionsWindow, ALookupOptionStoresTheChosenRowsId)
{
    COptionsDialog* w = Open(6);
    std::vector<CString> offered;
    int selectedAtStart = -1;
    TestDriver::OnDialog(IDD_OPTION_MODIFIER, [&](CDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_OPTION_CHOICES));
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString t;
            combo->GetLBText(i, t);
            offered.push_back(t);
        }
        selectedAtStart = combo->GetCurSel();
        combo->SetCurSel(2);
        TestDriver::Click(&d, IDOK);
    });
    // The label holds an apostrophe.
    Modify(w, "VELOCITA'");
    EXPECT_EQ(offered, (std::vector<CString>{"9600", "19200", "38400"}));
    EXPECT_EQ(selectedAtStart, 0);
    EXPECT_EQ(Stored("OptPrintingInt", 2), "40");
    EXPECT_EQ(w->m_list.GetItemText(RowOf(w, "VELOCITA'"), 1), "38400");
    w->EndTool();
}

TEST_F(OptionsWindow, ADomainOrValueFromTheFileNeverChangesTheStatements)
{
    COptionsDialog* w = Open(6);
    // A domain naming no "_" table of this file offers nothing and writes nothing.
    for (const char* name : {"TABELLA ASSENTE", "TABELLA INIETTATA"}) {
        int count = -1;
        TestDriver::OnDialog(IDD_OPTION_MODIFIER, [&](CDialog& d) {
            count = static_cast<CComboBox*>(d.GetDlgItem(IDC_OPTION_CHOICES))->GetCount();
            TestDriver::Click(&d, IDOK);
        });
        Modify(w, name);
        EXPECT_EQ(count, 0) << name;
    }
    EXPECT_EQ(SingleValue(m_db, "select group_concat(IdValue, '|') from OptWorking"), "1|1|1 or 1|1");
    EXPECT_EQ(w->m_bModified, 0);
    // A value read as an integer selects its lookup row.
    Choose(w, "ID NON NUMERICO", 1);
    EXPECT_EQ(Stored("OptWorking", 3), "2");
    EXPECT_EQ(w->m_bModified, 1);
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
    w->EndTool();
}

TEST_F(OptionsWindow, HeadersAndSeparatorsOpenNothingAndEnterDoesNothing)
{
    COptionsDialog* w = Open(6);
    bool opened = false;
    TestDriver::OnEveryDialog(IDD_OPTION_MODIFIER, [&](CDialog& d) {
        opened = true;
        d.EndDialog(IDCANCEL);
    });
    Modify(w, Str(IDS_DISPLAYING_OPTIONS));
    Modify(w, CString('-', 60));
    EXPECT_FALSE(opened);
    const HWND h = w->GetSafeHwnd();
    TestDriver::PressKey(&w->m_list, VK_RETURN);
    TestDriver::Pump(10);
    ASSERT_TRUE(::IsWindow(h));
    w->EndTool();
}

TEST_F(OptionsWindow, AChangeMarksOnlyTheDatabaseTheWindowWasStartedOn)
{
    MakeDatabase(6);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        struct Case {
            bool change;
            bool otherOpened;
            int modified;
        } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 0}};
        for (const Case& c : cases) {
            dlg.m_bModified = 0;
            LendToMainWindow(dlg, 6);
            dlg.GetDlgItem(IDC_DATABASE_OPTIONS)->EnableWindow(TRUE);
            dlg.GetDlgItem(IDC_MULTIPLE_ZEROINGS)->EnableWindow(FALSE);
            TestDriver::Click(&dlg, IDC_DATABASE_OPTIONS);
            auto* w = dynamic_cast<COptionsDialog*>(ToolWindow());
            ASSERT_NE(w, nullptr);
            CString caption;
            w->GetWindowText(caption);
            EXPECT_EQ(caption, "Opzioni");
            if (!c.change && !c.otherOpened) {  // the picture of the window, in Italian
                const fs::path png = m_dir / "options.png";
                ASSERT_TRUE(TestDriver::SaveWindow(w, png.c_str()));
                EXPECT_GT(fs::file_size(png), 2000u);
                if (const char* keep = std::getenv("VORNEL_KEEP_PICTURES"))
                    fs::copy_file(png, fs::path(keep) / "options_it.png", fs::copy_options::overwrite_existing);
                CRect r;
                w->m_list.GetClientRect(&r);
                // The blue header rows are painted.
                EXPECT_GT(TestDriver::CountPixels(&w->m_list, r, RGB(89, 134, 251)), 100);
            }
            if (c.otherOpened)
                dlg.m_strWorkPath = (m_dir / "other_temp.db").c_str();
            if (c.change)
                Choose(w, "STAMPA LOGO", 0);
            TestDriver::PressKey(w, VK_ESCAPE);
            ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_DATABASE_OPTIONS)->IsWindowEnabled(); }));
            TestDriver::Pump(10);
            EXPECT_FALSE(dlg.GetDlgItem(IDC_MULTIPLE_ZEROINGS)->IsWindowEnabled());
            EXPECT_EQ(dlg.m_bModified, c.modified) << c.change << c.otherOpened;
        }
        WithdrawFromMainWindow(dlg);
    });
    EXPECT_EQ(SingleValue(m_db, "select IdValue from OptDisplaying where Id = 1"), "1");
}

TEST_F(OptionsWindow, OpensBesideTheLogosWindowAndOnlyItsChangeAsksToSave)
{
    MakeDatabase(6);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        LendToMainWindow(dlg, 6);
        dlg.GetDlgItem(IDC_LOGOS)->EnableWindow(TRUE);
        dlg.GetDlgItem(IDC_DATABASE_OPTIONS)->EnableWindow(TRUE);
        TestDriver::Click(&dlg, IDC_LOGOS);
        CWnd* logos = ToolWindow();
        ASSERT_NE(logos, nullptr);
        TestDriver::Click(&dlg, IDC_DATABASE_OPTIONS);
        auto* options = dynamic_cast<COptionsDialog*>(ToolWindow());
        ASSERT_NE(options, nullptr);
        EXPECT_TRUE(logos->IsWindowVisible());
        Choose(options, "STAMPA LOGO", 0);
        TestDriver::Click(options, IDOK);
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_DATABASE_OPTIONS)->IsWindowEnabled(); }));
        EXPECT_FALSE(dlg.GetDlgItem(IDC_LOGOS)->IsWindowEnabled());
        EXPECT_EQ(dlg.m_bModified, 1);
        // Closing the main window now asks to save (Cancel keeps it open).
        TestDriver::AnswerMessageBoxes({IDCANCEL});
        dlg.SendMessage(WM_CLOSE);
        EXPECT_EQ(BoxTexts(), std::vector<CString>{Str(IDS_SAVE_BEFORE_EXIT)});
        logos->PostMessage(WM_CLOSE);
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_LOGOS)->IsWindowEnabled(); }));
        WithdrawFromMainWindow(dlg);
    });
}

namespace {

// A left click on a control as the window system delivers it, where a window that is
// blocked or disabled takes none.
void UserClick(CWnd* control)
{
    QWidget* w = vafx::WidgetOf(control->GetSafeHwnd());
    QWindow* window = w->window()->windowHandle();
    const QPointF at = w->mapTo(w->window(), w->rect().center());
    static int time = 0;
    time += 1000;  // never a double click
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, time);
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, time + 10);
}

}  // namespace

// A question of the main window holds the main window only: the options window, a top-level
// window of its own thread, takes a click meanwhile (its Close ends it), and the main window
// takes none (its "Chiudi" does nothing) yet keeps its look (nothing drawn greyed).
TEST_F(OptionsWindow, AQuestionOfTheMainWindowLeavesTheToolWindowUsable)
{
    MakeDatabase(6);
    bool asked = false;
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        LendToMainWindow(dlg, 6);
        dlg.GetDlgItem(IDC_DATABASE_OPTIONS)->EnableWindow(TRUE);
        theApp.m_pToolThread = nullptr;
        TestDriver::Click(&dlg, IDC_DATABASE_OPTIONS);
        CWnd* options = ToolWindow();
        ASSERT_NE(options, nullptr);
        const HWND tool = options->GetSafeHwnd();
        TestDriver::LeaveMessageBoxesOf(dlg.GetSafeHwnd());
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(TestDriver::PumpUntil([] { return TestDriver::ShownQtDialog() != nullptr; }));
            asked = true;
            EXPECT_FALSE(dlg.IsWindowEnabled());
            CWnd* close = dlg.GetDlgItem(IDOK);
            EXPECT_TRUE(close->IsWindowEnabled() && vafx::WidgetOf(close->GetSafeHwnd())->isEnabled())
                << "drawn as it was";
            CRect r;
            close->GetClientRect(&r);
            TestDriver::ClickAt(close, r.Width() / 2, r.Height() / 2);
            TestDriver::Pump(50);
            EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()) && dlg.IsWindowVisible()) << "the main window takes no click";
            EXPECT_TRUE(options->IsWindowEnabled());
            CWnd* optionsClose = options->GetDlgItem(IDOK);
            optionsClose->GetClientRect(&r);
            TestDriver::ClickAt(optionsClose, r.Width() / 2, r.Height() / 2);
            EXPECT_TRUE(TestDriver::PumpUntil([&] { return !::IsWindow(tool); })) << "the tool window takes the click";
            TestDriver::ShownQtDialog()->reject();
        });
        dlg.MessageBox("Continuare?", "Domanda", MB_OKCANCEL);
        WithdrawFromMainWindow(dlg);
    });
    EXPECT_TRUE(asked);
    theApp.m_pToolThread = nullptr;
}

// "Modifica Opzione" holds only the options window: the main window takes a click meanwhile
// (a second tool window opens), and its "Chiudi" ends the program at once, the question
// ending unanswered and every tool window and its thread with the main window.
TEST_F(OptionsWindow, AQuestionOfTheWindowLeavesTheMainWindowUsableAndItsCloseEndsIt)
{
    MakeDatabase(6);
    std::vector<CWinThread*> threads;  // kept past their end, to be asked
    std::vector<HWND> tools;
    bool asked = false;
    QElapsedTimer closing;
    COptionsDialog* options = nullptr;
    // The main window's loop runs on after the action, which leaves nothing of its own to it.
    RunMainWindow(
        [&](CHaldurArmDlg& dlg) {
            LendToMainWindow(dlg, 6);
            static std::function<CWnd*(UINT, bool)> startTool;
            startTool = [&](UINT button, bool userClick) -> CWnd* {
                dlg.GetDlgItem(button)->EnableWindow(TRUE);
                theApp.m_pToolThread = nullptr;
                userClick ? UserClick(dlg.GetDlgItem(button)) : TestDriver::Click(&dlg, button);
                CWnd* w = theApp.m_pToolThread ? ToolWindow() : nullptr;
                if (w) {
                    theApp.m_pToolThread->m_bAutoDelete = FALSE;
                    threads.push_back(theApp.m_pToolThread);
                    tools.push_back(w->GetSafeHwnd());
                }
                return w;
            };
            options = dynamic_cast<COptionsDialog*>(startTool(IDC_DATABASE_OPTIONS, false));
            ASSERT_NE(options, nullptr);
            TestDriver::OnDialog(IDD_OPTION_MODIFIER, [&](CDialog& question) {
                asked = true;
                static_cast<CComboBox*>(question.GetDlgItem(IDC_OPTION_CHOICES))->SetCurSel(0);  // not yet OK
                EXPECT_FALSE(options->IsWindowEnabled());
                UserClick(options->GetDlgItem(IDOK));  // the options window's Close takes no click
                EXPECT_TRUE(::IsWindow(tools[0]) && options->IsWindowVisible());
                EXPECT_TRUE(dlg.IsWindowEnabled());
                EXPECT_TRUE(vafx::WidgetOf(dlg.GetSafeHwnd())->isEnabled());
                EXPECT_NE(startTool(IDC_SCROLL_TEXT, true), nullptr) << "the main window takes the click";
                EXPECT_FALSE(dlg.GetDlgItem(IDC_SCROLL_TEXT)->IsWindowEnabled());
                WithdrawFromMainWindow(dlg);
                closing.start();
                UserClick(dlg.GetDlgItem(IDOK));  // "Chiudi"
                EXPECT_FALSE(question.IsWindowVisible()) << "the question ends with the main window";
            });
            // From the main window's loop, as the user's double click on the row.
            QTimer::singleShot(0, [&] { Modify(options, "STAMPA LOGO"); });
        },
        true);
    ASSERT_TRUE(asked);
    EXPECT_LT(closing.elapsed(), 10000);
    theApp.m_pToolThread = nullptr;
    EXPECT_EQ(Stored("OptDisplaying", 1), "2");  // the question went unanswered
    ASSERT_EQ(threads.size(), 2u);
    ExpectToolsGone(tools, threads);
    EXPECT_TRUE(BoxTexts().empty());
}
