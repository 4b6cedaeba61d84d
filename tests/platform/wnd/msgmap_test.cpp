// Message maps: derived class first, then its base, then the default
// procedure; private and registered messages; reflection to controls; the
// exception boundary.
#include "testing/testdriver.h"
#include "sqlite/CppSQLite3.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// RegisterWindowMessage hands out its id only at run time, so the derived map below matches this
// variable rather than a constant, and every SendMessage in the tests must use the same variable.
UINT g_regMsg = RegisterWindowMessage("Vornel test message");

// The first link of the map chain: its handlers append to log and keep the last parameters, so
// each test checks which handler ran, in what order, and with what arguments.
class CBaseWnd : public CWnd {
public:
    // Tests compare the whole vector, so a handler that ran twice or out of order fails them.
    std::vector<std::string> log;
    WPARAM lastW = 0;
    LPARAM lastL = 0;

protected:
    // Returns 7 so the test can see that the handler's result reaches the SendMessage caller
    // unchanged.
    LRESULT OnPrivate(WPARAM w, LPARAM l)
    {
        lastW = w;
        lastL = l;
        log.push_back("base private");
        return 7;
    }
    void OnBaseOnly() { log.push_back("base only"); }
    // Command 11 is also bound in CDerivedWnd's map, which is searched first, so in these tests
    // this handler never runs.
    void OnShared() { log.push_back("base shared"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_MESSAGE(2024, &CBaseWnd::OnPrivate)
    ON_COMMAND(10, &CBaseWnd::OnBaseOnly)
    ON_COMMAND(11, &CBaseWnd::OnShared)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    UINT rangeId = 0;

protected:
    void OnShared2() { log.push_back("derived shared"); }
    // Gets the command id that fell in the range: command 25 sets rangeId to 25.
    void OnRange(UINT id) { rangeId = id; }
    // Doubles wParam: sending 21 returns 42.
    LRESULT OnRegistered(WPARAM w, LPARAM) { return (LRESULT)w * 2; }
    void OnStdThrow() { throw std::runtime_error("broken handler"); }
    // Thrown as a pointer, so the boundary must accept a heap-allocated framework exception as
    // well as one thrown by value.
    void OnLayerThrow() { throw new CNotSupportedException; }
    void OnBadQuery()
    {
        CppSQLite3DB db;
        db.open(":memory:");
        // The in-memory database is empty, so the query throws; the box is expected to show only
        // "no such table: missing", without the code prefix.
        db.execQuery("SELECT * FROM missing");
    }
    // A thrown int matches no exception type, so the boundary falls back to its generic text.
    void OnUnknownThrow() { throw 42; }
    void OnClicked() { log.push_back("parent clicked"); }
    DECLARE_MESSAGE_MAP()
};

// Entries for 11 and 10 differ on purpose: 11 is overridden here, while 10 exists only in the
// base, to show both lookups.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_COMMAND(11, &CDerivedWnd::OnShared2)
    ON_COMMAND_RANGE(20, 29, &CDerivedWnd::OnRange)
    ON_REGISTERED_MESSAGE(g_regMsg, &CDerivedWnd::OnRegistered)
    ON_COMMAND(30, &CDerivedWnd::OnStdThrow)
    ON_COMMAND(31, &CDerivedWnd::OnLayerThrow)
    ON_COMMAND(32, &CDerivedWnd::OnBadQuery)
    ON_COMMAND(33, &CDerivedWnd::OnUnknownThrow)
    ON_BN_CLICKED(40, &CDerivedWnd::OnClicked)
    ON_BN_CLICKED(41, &CDerivedWnd::OnClicked)
END_MESSAGE_MAP()

// A button that takes its own click notification (the parent never sees it).
class CSelfButton : public CButton {
public:
    int clicks = 0;

protected:
    void OnReflectedClick() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CSelfButton::OnReflectedClick)
END_MESSAGE_MAP()

struct MapFixture : ::testing::Test {
    CDerivedWnd wnd;
    void SetUp() override
    {
        // A top-level popup with no parent; TearDown destroys it only if creation left a handle.
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "maps", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        if (wnd.GetSafeHwnd()) wnd.DestroyWindow();
    }
};

TEST_F(MapFixture, DerivedEntriesComeFirstThenBaseThenDefault)
{
    // The command id travels in the low word of wParam with notification code 0, and lParam is 0
    // because no control sent it.
    wnd.SendMessage(WM_COMMAND, 11);
    wnd.SendMessage(WM_COMMAND, 10);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"derived shared", "base only"}));

    // lParam -5 checks that a negative value comes through without loss of sign.
    EXPECT_EQ(wnd.SendMessage(2024, 0x1234, -5), 7);
    EXPECT_EQ(wnd.lastW, 0x1234u);
    EXPECT_EQ(wnd.lastL, -5);

    wnd.SendMessage(WM_COMMAND, 25);
    EXPECT_EQ(wnd.rangeId, 25u);
    EXPECT_EQ(wnd.SendMessage(g_regMsg, 21, 0), 42);
    EXPECT_EQ(wnd.SendMessage(WM_USER + 77, 1, 2), 0);  // nobody handles it: the default answers 0
}

TEST_F(MapFixture, PostedMessagesWaitForTheLoop)
{
    // PostMessage only queues the message, so log stays empty until the loop is pumped.
    wnd.PostMessage(2024, 3, 4);
    EXPECT_TRUE(wnd.log.empty());
    ASSERT_TRUE(TestDriver::PumpUntil([&] { return !wnd.log.empty(); }));
    EXPECT_EQ(wnd.lastW, 3u);
    EXPECT_EQ(wnd.lastL, 4);
}

TEST_F(MapFixture, ChildNotificationsReachTheParentUnlessTheControlTakesThem)
{
    CButton plain;
    CSelfButton self;
    ASSERT_TRUE(plain.Create("plain", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &wnd, 40));
    ASSERT_TRUE(self.Create("self", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 30, 50, 50), &wnd, 41));
    plain.SendMessage(BM_CLICK);
    self.SendMessage(BM_CLICK);
    // Only button 40's click reaches the parent, and button 41's is counted by the button itself.
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"parent clicked"}));
    EXPECT_EQ(self.clicks, 1);
}

TEST_F(MapFixture, AnExceptionInAHandlerIsShownAndTheWindowLivesOn)
{
    struct Case {
        UINT cmd;
        const char* text;
    } cases[] = {
        {30, "broken handler"},
        {31, "Operation not supported."},
        {32, "no such table: missing"},  // a database error without its code
        {33, "An unexpected error occurred."},
    };
    for (const Case& c : cases) {
        // Each failing handler shows one error box; answering it in advance keeps SendMessage from
        // waiting on a user.
        TestDriver::AnswerMessageBoxes({IDOK});
        wnd.SendMessage(WM_COMMAND, c.cmd);
        ASSERT_FALSE(TestDriver::MessageBoxes().empty());
        const auto& box = TestDriver::MessageBoxes().back();
        EXPECT_STREQ(box.text, c.text);
        // MB_ICONMASK keeps only the icon bits, so other style flags in the box type do not affect
        // the check.
        EXPECT_EQ(box.type & MB_ICONMASK, (UINT)MB_ICONERROR);
    }
    ASSERT_TRUE(::IsWindow(wnd.GetSafeHwnd()));
    wnd.SendMessage(WM_COMMAND, 10);
    EXPECT_EQ(wnd.log.back(), "base only");
}

// Only a prefix of the form NAME[digits]: is dropped; a non-numeric bracket or a missing name
// leaves the text whole, and an empty remainder gives "".
TEST(PlainErrorText, DropsOnlyADatabaseCodePrefix)
{
    const struct {
        const char* raw;
        const char* plain;
    } cases[] = {
        {"SQLITE_TOOBIG[18]: string or blob too big", "string or blob too big"},
        {"CPPSQLITE_ERROR[1000]: bad", "bad"},
        {"SQLITE_CORRUPT[11]: ", ""},
        {"Disco pieno durante la scrittura di x.txt.", "Disco pieno durante la scrittura di x.txt."},
        {"ERROR[x]: not a code", "ERROR[x]: not a code"},
        {"[5]: no name", "[5]: no name"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(VafxPlainErrorText(c.raw), c.plain) << c.raw;
}

}  // namespace

namespace {

// An item a program adds to the system menu is offered on a right click.
class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(100) {}
    UINT command = 0;

protected:
    void OnSysCommand(UINT nID, LPARAM lParam)
    {
        // The low four bits of a system command id are masked off: 16 stays 16 and is kept here,
        // while system commands such as closing or moving go to CDialog.
        if ((nID & 0xFFF0) == 16)
            command = nID;
        else
            CDialog::OnSysCommand(nID, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

TEST(SystemMenuTest, AnAddedItemIsOfferedOnARightClickAndSendsItsCommand)
{
    // Sets the language whose texts the expectations below assume.
    TestDriver::SetLanguage(1040);
    CAboutDlg dlg;
    ASSERT_TRUE(dlg.Create(100));
    dlg.ShowWindow(SW_SHOW);
    CMenu* sys = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(sys, nullptr);
    sys->AppendMenu(MF_SEPARATOR);
    sys->AppendMenu(MF_STRING, 16, "Informazioni su...");
    TestDriver::AnswerMenus({16});
    // The driver's answer picks item 16, whose WM_SYSCOMMAND reaches OnSysCommand.
    TestDriver::RightClick(dlg.GetDlgItem(1003));  // on a check box: the dialog offers its menu
    EXPECT_EQ(dlg.command, 16u);
    ASSERT_EQ(TestDriver::Menus().size(), 1u);
    EXPECT_STREQ(TestDriver::Menus()[0].back(), "Informazioni su...");
    dlg.DestroyWindow();
}

}  // namespace
