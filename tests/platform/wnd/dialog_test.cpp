// Dialogs from resource templates: size and language, data exchange both ways,
// the modal loop with Enter and Escape, dialogs inside dialogs.
#include "testing/testdriver.h"
#include "data/resource.h"
#include "ui/wnd/testhooks.h"
#include "ui/wnd/wndimpl.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <functional>

namespace {

// A form dialog whose members are moved to and from the template's controls by DoDataExchange; the
// counters and the swallowEnter switch let tests see which keys reached the dialog and how often
// OnOK ran.
class CFormDlg : public CDialog {
public:
    CFormDlg() : CDialog(IDD_FORM) {}
    CString m_strName = "Anna";
    int m_nCount = 3;
    int m_bActive = 1;
    // A zero-based index into the radio group that starts at IDC_RADIO1, so 1 selects IDC_RADIO2.
    int m_nRadio = 1;
    int enterSeen = 0;
    int okCalls = 0;
    bool swallowEnter = false;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Returning TRUE keeps this Enter from reaching the dialog's default-button handling, so
        // OnOK never runs for it; every other message goes on to the base class.
        if (swallowEnter && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
            ++enterSeen;
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
    void OnOK() override
    {
        // Counted before the base class runs, so the count is right even when the base class ends
        // the dialog.
        ++okCalls;
        CDialog::OnOK();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        // The range check follows the exchange of m_nCount directly, so it checks the value just
        // read; a failed read or check stops the exchange and leaves the rest unread.
        DDV_MinMaxInt(pDX, m_nCount, 0, 99);
        DDX_Check(pDX, IDC_ACTIVE, m_bActive);
        DDX_Radio(pDX, IDC_RADIO1, m_nRadio);
    }
    void OnOpenPlain()
    {
        // Owned by this dialog, the inner dialog runs its own modal loop nested inside the outer
        // one; its result is kept for the test to check.
        CDialog inner(IDD_PLAIN, this);
        innerResult = inner.DoModal();
    }
    DECLARE_MESSAGE_MAP()

public:
    INT_PTR innerResult = 0;
};

BEGIN_MESSAGE_MAP(CFormDlg, CDialog)
    ON_BN_CLICKED(IDC_DRAW, &CFormDlg::OnOpenPlain)
END_MESSAGE_MAP()

struct DialogTest : ::testing::Test {
    // Each test starts with language 1040, so the templates and framework messages come out in
    // Italian unless a test switches language.
    void SetUp() override { TestDriver::SetLanguage(1040); }
};

TEST_F(DialogTest, TemplateSizeAndTextsFollowTheThreadLanguage)
{
    struct Case {
        LANGID lang;
        const char* caption;
        // For 1040 the template is 200 by 120 dialog units: 200 × 1.5 = 300 and 120 × 1.625 = 195.
        int cx, cy;  // client pixels: 1.5 px per unit across, 1.625 down
    } cases[] = {{1040, "Modulo", 300, 195}, {1033, "Form", 330, 211}};
    for (const Case& c : cases) {
        // Set before Create, because the language picks which template and texts are loaded.
        TestDriver::SetLanguage(c.lang);
        CDialog dlg(IDD_FORM);
        ASSERT_TRUE(dlg.Create(IDD_FORM));
        CRect rc;
        dlg.GetClientRect(&rc);
        EXPECT_EQ(rc.Width(), c.cx);
        EXPECT_EQ(rc.Height(), c.cy);
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_STREQ(caption, c.caption);
        // The edit at (50, 7, 80, 14) in dialog units.
        CRect er;
        dlg.GetDlgItem(IDC_NAME)->GetWindowRect(&er);
        dlg.ScreenToClient(&er);
        // Traced: left 50 × 1.5 = 75, top 7 × 1.625 = 11.4 → 11, right (50 + 80) × 1.5 = 195,
        // bottom (7 + 14) × 1.625 = 34.1 → 34.
        EXPECT_EQ(er, CRect(75, 11, 195, 34));
        dlg.DestroyWindow();
    }
}

TEST_F(DialogTest, TheTemplateFontIsSharedByTheControlsAndGoesWithTheDialog)
{
    HFONT font = nullptr;
    {
        CDialog dlg(IDD_FORM);
        ASSERT_TRUE(dlg.Create(IDD_FORM));
        // The handle is kept past the dialog's lifetime so it can be checked again after the
        // dialog is destroyed.
        font = (HFONT)dlg.GetFont()->GetSafeHandle();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ((HFONT)dlg.GetDlgItem(IDC_NAME)->GetFont()->GetSafeHandle(), font);
        LOGFONT lf{};
        EXPECT_EQ(GetObject(font, sizeof lf, &lf), (int)sizeof lf);
        dlg.DestroyWindow();
    }
    // Each dialog makes its own font; a program that opens many would otherwise pile them up.
    LOGFONT lf{};
    // GetObject reports 0 bytes because the handle no longer names a font after DestroyWindow.
    EXPECT_EQ(GetObject(font, sizeof lf, &lf), 0);
}

TEST_F(DialogTest, DataExchangeMovesValuesBothWays)
{
    CFormDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    // FALSE pushes the members into the controls; m_nRadio 1 checks the second button.
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_STREQ(TestDriver::GetText(&dlg, IDC_NAME), "Anna");
    EXPECT_STREQ(TestDriver::GetText(&dlg, IDC_COUNT), "3");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ACTIVE), 1u);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO1, IDC_RADIO3), IDC_RADIO2);

    TestDriver::SetText(&dlg, IDC_NAME, "Bruno");
    // The spaces around the number are accepted; the value read back is 42.
    TestDriver::SetText(&dlg, IDC_COUNT, " 42 ");
    TestDriver::Click(&dlg, IDC_ACTIVE);  // an auto check box toggles
    TestDriver::Click(&dlg, IDC_RADIO3);  // an auto radio button clears its group
    // TRUE reads the controls back: the toggled box gives 0, and IDC_RADIO3 gives index 2.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_STREQ(dlg.m_strName, "Bruno");
    EXPECT_EQ(dlg.m_nCount, 42);
    EXPECT_EQ(dlg.m_bActive, 0);
    EXPECT_EQ(dlg.m_nRadio, 2);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, BadNumbersAreRefusedWithTheFrameworkMessages)
{
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {{"12x", "Immettere un numero intero."},
                 {"", "Immettere un numero intero."},
                 {"150", "Immettere un numero intero compreso tra 0 e 99."}};
    CFormDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    for (const Case& c : cases) {
        // Reset on each pass, so a value left by the previous case cannot affect this one.
        dlg.m_nCount = 5;
        TestDriver::SetText(&dlg, IDC_COUNT, c.typed);
        // Queues the answer for the validation message box that UpdateData is expected to show.
        TestDriver::AnswerMessageBoxes({IDOK});
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.typed;
        ASSERT_FALSE(TestDriver::MessageBoxes().empty());
        EXPECT_STREQ(TestDriver::MessageBoxes().back().text, c.message);
        // After refusing a value, the focus goes back to the control that holds it.
        EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(IDC_COUNT)->GetSafeHwnd());
    }
    dlg.DestroyWindow();
}

TEST_F(DialogTest, EscapeCancelsAndEnterPressesTheDefaultButton)
{
    {
        CFormDlg dlg;
        // Registered before DoModal, which blocks; the action runs while the modal loop is
        // running.
        TestDriver::OnDialog(IDD_FORM, [](CDialog& d) { TestDriver::PressKey(d.GetDlgItem(IDC_NAME), VK_ESCAPE); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.okCalls, 0);
    }
    {
        CFormDlg dlg;
        TestDriver::OnDialog(IDD_FORM, [](CDialog& d) {
            TestDriver::SetText(&d, IDC_NAME, "Carla");
            TestDriver::PressKey(d.GetDlgItem(IDC_NAME), VK_RETURN);
        });
        // Enter in the edit presses the default OK button, so OnOK runs once and reads "Carla"
        // into m_strName.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.okCalls, 1);
        EXPECT_STREQ(dlg.m_strName, "Carla");
    }
}

TEST_F(DialogTest, PreTranslateMessageSeesKeysBeforeTheDialog)
{
    CFormDlg dlg;
    dlg.swallowEnter = true;
    TestDriver::OnDialog(IDD_FORM, [](CDialog& d) {
        TestDriver::PressKey(d.GetDlgItem(IDC_COUNT), VK_RETURN);
        TestDriver::PressKey(d.GetDlgItem(IDC_COUNT), VK_ESCAPE);
    });
    // Only the Escape gets through: the Enter is counted once and swallowed, so the dialog still
    // ends with IDCANCEL.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.enterSeen, 1);
    EXPECT_EQ(dlg.okCalls, 0);
}

TEST_F(DialogTest, DialogsOpenedInsideDialogsGetTheirOwnActions)
{
    CFormDlg dlg;
    TestDriver::OnDialog(IDD_FORM, [](CDialog& d) {
        // The message is sent, not posted, so OnOpenPlain runs at once and its nested modal run
        // finishes before EndDialog ends the outer one.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DRAW, BN_CLICKED), (LPARAM)d.GetDlgItem(IDC_DRAW)->GetSafeHwnd());
        d.EndDialog(IDCANCEL);
    });
    // The action for the inner template is registered too, and it ends the inner dialog with IDOK.
    TestDriver::OnDialog(IDD_PLAIN, [](CDialog& d) { TestDriver::Click(&d, IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.innerResult, IDOK);
    EXPECT_EQ(TestDriver::DialogsOpened(), (std::vector<UINT>{IDD_FORM, IDD_PLAIN}));
}

TEST_F(DialogTest, EveryWayOutOfAModalRunGoesThroughTheDialogsDestroyWindow)
{
    // Counts the calls of DestroyWindow, so each way out must call it exactly once and leave the
    // handle null.
    struct CCountingDlg : CDialog {
        CCountingDlg() : CDialog(IDD_FORM) {}
        int destroyed = 0;
        BOOL DestroyWindow() override
        {
            ++destroyed;
            return CDialog::DestroyWindow();
        }
    };
    const std::function<void(CDialog&)> ways[] = {
        [](CDialog& d) { TestDriver::Click(&d, IDOK); },
        [](CDialog& d) { TestDriver::PressKey(d.GetDlgItem(IDC_NAME), VK_ESCAPE); },
        [](CDialog& d) { d.SendMessage(WM_CLOSE); },
    };
    for (const auto& way : ways) {
        CCountingDlg dlg;
        TestDriver::OnDialog(IDD_FORM, way);
        dlg.DoModal();
        EXPECT_EQ(dlg.destroyed, 1);
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    }
}

TEST_F(DialogTest, AMissingTemplateGivesCancel)
{
    // No template with id 4242 exists, so DoModal gives up with IDCANCEL.
    CDialog dlg(4242);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace

namespace {

// What the driver does when nobody answers: the test fails, nothing hangs.
CDialog* g_idle = nullptr;
// The statement inside EXPECT_NONFATAL_FAILURE cannot use local variables, so the result and the
// dialog are passed through these globals.
int g_result = 0;

TEST(DriverTest, UnansweredBoxesAndForgottenDialogsFailTheTestWithoutHanging)
{
    EXPECT_NONFATAL_FAILURE(g_result = AfxMessageBox("Salvare?", MB_YESNOCANCEL), "Salvare?");
    EXPECT_EQ(g_result, IDYES);  // the default button

    CDialog idle(IDD_PLAIN);
    g_idle = &idle;
    // A short timeout, so the dialog that is left running ends quickly.
    TestDriver::SetDialogTimeout(100);
    TestDriver::OnDialog(IDD_PLAIN, [](CDialog&) {});
    EXPECT_NONFATAL_FAILURE(g_result = (int)g_idle->DoModal(), "still runs");
    EXPECT_EQ(g_result, IDCANCEL);
    // The one action registered was used by the first run, so the second run has none and fails
    // with "no action".
    EXPECT_NONFATAL_FAILURE(g_result = (int)g_idle->DoModal(), "no action");
    EXPECT_EQ(g_result, IDCANCEL);
}

}  // namespace

// A modal dialog disables its owner's window alone, as on Windows: another top-level window
// stays usable, and the owner gets its state back when the dialog ends.
TEST_F(DialogTest, AModalDialogDisablesItsOwnersWindowOnly)
{
    CDialog other, owner;
    ASSERT_TRUE(other.Create(IDD_PLAIN, nullptr));
    ASSERT_TRUE(owner.Create(IDD_PLAIN, nullptr));
    bool ran = false;
    TestDriver::OnDialog(IDD_FORM, [&](CDialog& d) {
        ran = true;
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_TRUE(other.IsWindowEnabled());
        EXPECT_TRUE(d.IsWindowEnabled() && vafx::WidgetOf(d.GetSafeHwnd())->isEnabled());
        EXPECT_TRUE(vafx::WidgetOf(other.GetSafeHwnd())->isEnabled());
        d.EndDialog(IDCANCEL);
    });
    CFormDlg dlg;
    // The owner is found by walking up from the control to its top-level window.
    dlg.m_pParentWnd = owner.GetDlgItem(IDOK);  // a control: its top-level window is the owner
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(owner.IsWindowEnabled());
    other.DestroyWindow();
    owner.DestroyWindow();
}

// The answer of a message box closed with no button pressed.
TEST(MessageBoxTest, AnUnansweredBoxAnswersCancelElseNoElseItsFirstButton)
{
    // Cancel wins when the box has it, No comes next when the box has it, and otherwise the first
    // button is the answer; MB_ICONQUESTION is ORed in to show that the icon bits do not change
    // the result.
    const std::pair<UINT, int> cases[] = {{MB_OK, IDOK},           {MB_OKCANCEL, IDCANCEL},
                                          {MB_YESNO, IDNO},        {MB_YESNOCANCEL, IDCANCEL},
                                          {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const auto& [type, answer] : cases)
        EXPECT_EQ(vafx::UnansweredBoxResult(type | MB_ICONQUESTION), answer) << type;
}
