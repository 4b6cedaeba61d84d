// The numeric edit refuses what would not be a number of its shape as it is typed or
// pasted; an up-down control steps by its arrows and, with UDS_ARROWKEYS, by the Up and
// Down keys in its buddy; the numeric spin steps a decimal value in its buddy before its
// parent hears of the click;
// the slider tells its parent when it paints, when the user moves it and when the
// mouse lets it go.
#include "testing/testdriver.h"
#include "kits/kits.h"
#include "data/resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <vector>

namespace {

// Control ID of the up-down that the arrow-key test creates at run time. The message map sends
// UDN_DELTAPOS from this ID to OnArrowDelta, and OnVScroll keeps only WM_VSCROLL from it, so the
// spin on IDC_SPIN never reaches those vectors.
const UINT kArrowSpin = 1500;  // an up-down made by the test

// The handlers only record what the controls report. Tests copy these public members from inside
// RunNumericDialog before the dialog closes, and each new dialog starts them empty.
class CNumericDlg : public CDialog {
public:
    CNumericDlg() : CDialog(IDD_NUMERIC) {}

    CAMSNumericEdit m_amount;
    CEdit m_value;
    CNumSpinCtrl m_spin;
    CSliderCtrl m_slider;

    std::vector<UINT> m_sliderNotes;      // NM_CUSTOMDRAW, NM_RELEASEDCAPTURE as they came
    std::vector<UINT> m_scrollCodes;      // WM_HSCROLL codes from the slider
    // Starts true and is only ever ANDed in OnHScroll, so one slider message that fails either
    // check keeps it false for the rest of the run.
    bool m_senderIsScrollBar = true;      // each WM_HSCROLL named the slider as a true CScrollBar
    CString m_valueAtDelta;               // the buddy's text when the parent heard of a click
    std::vector<int> m_arrowDeltas;       // UDN_DELTAPOS steps of the plain up-down
    std::vector<UINT> m_vscrollPos;       // WM_VSCROLL positions from the plain up-down

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_AMOUNT, m_amount);
        DDX_Control(pDX, IDC_VALUE, m_value);
        DDX_Control(pDX, IDC_SPIN, m_spin);
        DDX_Control(pDX, IDC_SLIDER, m_slider);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_spin.SetBuddy(&m_value);
        m_spin.SetDecimalPlaces(2);
        m_spin.SetTrimTrailingZeros(FALSE);
        // Two decimal places, kept trailing zeros and a step of 0.01 make one up click from 12.5
        // show "12.51". The lower end 0.1 is where the spin test's down clicks from 0.12 stop.
        m_spin.SetRangeAndDelta(0.1, 100, 0.01);
        m_spin.SetPos(12.5);
        m_slider.SetRange(0, 100, TRUE);
        m_slider.SetPos(0);
        return TRUE;
    }
    // Runs while UDN_DELTAPOS is being handled, so m_valueAtDelta shows whether the buddy already
    // holds the stepped value then. Returning 0 lets the step go ahead.
    void OnDeltaPos(NMHDR*, LRESULT* pResult)
    {
        m_value.GetWindowText(m_valueAtDelta);
        *pResult = 0;
    }
    // Records iDelta, +1 for an up step and -1 for a down step, from the test's own up-down only.
    void OnArrowDelta(NMHDR* pNMHDR, LRESULT* pResult)
    {
        m_arrowDeltas.push_back(reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
        *pResult = 0;
    }
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        // Only SB_THUMBPOSITION from kArrowSpin is kept, so the test can expect exactly one entry,
        // the new position, for each key.
        if (pScrollBar && pScrollBar->GetDlgCtrlID() == kArrowSpin && nSBCode == SB_THUMBPOSITION)
            m_vscrollPos.push_back(nPos);
    }
    void OnSliderDraw(NMHDR*, LRESULT* pResult)
    {
        m_sliderNotes.push_back(NM_CUSTOMDRAW);
        *pResult = 0;
    }
    void OnSliderReleased(NMHDR*, LRESULT* pResult)
    {
        m_sliderNotes.push_back(NM_RELEASEDCAPTURE);
        *pResult = 0;
    }
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        if (pScrollBar && pScrollBar->GetDlgCtrlID() == IDC_SLIDER) {
            m_scrollCodes.push_back(nSBCode);
            // The dynamic_cast checks that MFC hands over a real CScrollBar object, and the handle
            // comparison checks that it wraps the slider's own window.
            m_senderIsScrollBar = m_senderIsScrollBar &&
                                  dynamic_cast<CScrollBar*>(static_cast<CWnd*>(pScrollBar)) != nullptr &&
                                  pScrollBar->GetSafeHwnd() == m_slider.GetSafeHwnd();
        }
    }
    DECLARE_MESSAGE_MAP()
};

// Notifications are routed by control ID: IDC_SPIN to OnDeltaPos, kArrowSpin to OnArrowDelta and
// IDC_SLIDER to the two slider recorders. WM_VSCROLL and WM_HSCROLL each reach one handler and are
// filtered there.
BEGIN_MESSAGE_MAP(CNumericDlg, CDialog)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN, &CNumericDlg::OnDeltaPos)
    ON_NOTIFY(UDN_DELTAPOS, kArrowSpin, &CNumericDlg::OnArrowDelta)
    ON_WM_VSCROLL()
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_SLIDER, &CNumericDlg::OnSliderDraw)
    ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_SLIDER, &CNumericDlg::OnSliderReleased)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

// Runs the dialog with `action` inside it.
void RunNumericDialog(const std::function<void(CNumericDlg&)>& action)
{
    // The hook is registered before DoModal, which blocks in its own loop. The action runs inside
    // that loop once the dialog is up, and EndDialog(IDOK) is what lets DoModal return.
    TestDriver::OnDialog(IDD_NUMERIC, [&](CDialog& d) {
        action(static_cast<CNumericDlg&>(d));
        d.EndDialog(IDOK);
    });
    // A fresh dialog for each call, so recorded notifications never carry over from an earlier
    // case.
    CNumericDlg dlg;
    dlg.DoModal();
}

} // namespace

TEST(NumericEdit, TypingKeepsTheNumbersShape)
{
    struct Case {
        int whole, decimals;
        BOOL negative;
        UINT flags;
        int limit;
        const char* typed;
        const char* shown;
    };
    // With 8 whole digits and this flag, "1234567890" becomes "12345678,90": the ninth digit
    // brings in the "," first. Without the flag, the last two digits are refused. The limit of 11
    // is 8 digits, the separator and 2 decimals.
    const UINT kAdd = CAMSNumericEdit::AddDecimalAfterMaxWholeDigits;
    const Case cases[] = {
        // The amount edits of the new-database wizard: 8 whole digits, 2 decimals, ",".
        {8, 2, FALSE, kAdd, 11, "12,5", "12,5"},
        {8, 2, FALSE, kAdd, 11, "12,345", "12,34"},
        {8, 2, FALSE, kAdd, 11, "1234567890", "12345678,90"},
        {8, 2, FALSE, kAdd, 11, "12,,3", "12,3"},
        {8, 2, FALSE, kAdd, 11, "-7a.x8", "78"},
        {8, 2, FALSE, 0, 11, "1234567890", "12345678"},
        // The operator password: 4 whole digits, no decimals.
        {4, 0, FALSE, 0, 4, "12,345", "1234"},
        // Negative numbers when allowed: the sign only in front.
        {5, 2, TRUE, 0, 10, "-3-4,5", "-34,5"},
    };
    for (const Case& c : cases) {
        CString shown;
        RunNumericDialog([&](CNumericDlg& dlg) {
            dlg.m_amount.SetMaxWholeDigits(c.whole);
            dlg.m_amount.SetMaxDecimalPlaces(c.decimals);
            dlg.m_amount.AllowNegative(c.negative);
            dlg.m_amount.SetSeparators(',', '.');
            dlg.m_amount.ModifyFlags(c.flags, 0);
            dlg.m_amount.SetLimitText(c.limit);
            dlg.m_amount.SetWindowText("");
            // Characters arrive one at a time and each is judged against the text so far. In
            // "-7a.x8" the minus is refused because negatives are off, the letters are refused,
            // and "." as the grouping separator is refused, leaving "78".
            TestDriver::TypeText(&dlg.m_amount, c.typed);
            dlg.m_amount.GetWindowText(shown);
        });
        EXPECT_EQ(shown, c.shown) << "typed " << c.typed;
    }
}

TEST(NumericEdit, PastedTextIsTakenAsTypedCharactersAndTheRefusedOnesAreLeftOut)
{
    struct Case {
        const char* text;
        int selStart, selEnd;
        const char* clipboard;
        char way;  // 'k': Ctrl+V, 'm': WM_PASTE, 'c': the context menu's Paste
        const char* shown;
    };
    // The wizard's amount edit: 8 whole digits, 2 decimals, "," as decimal separator.
    const Case cases[] = {
        {"", 0, 0, "12,345", 'k', "12,34"},
        {"", 0, 0, "1.234,5", 'm', "1234,5"},  // the grouping separator is refused
        {"", 0, 0, "-abc", 'm', ""},
        {"12", 0, 2, "7,5\n9", 'k', "7,5"},     // replaces the selection; first line only
        {"12", 2, 2, "3456789", 'm', "12345678,9"},
        {"1,5", 3, 3, "x9", 'c', "1,59"},
    };
    for (const Case& c : cases) {
        CString shown;
        RunNumericDialog([&](CNumericDlg& dlg) {
            dlg.m_amount.SetMaxWholeDigits(8);
            dlg.m_amount.SetMaxDecimalPlaces(2);
            dlg.m_amount.AllowNegative(FALSE);
            dlg.m_amount.SetSeparators(',', '.');
            dlg.m_amount.ModifyFlags(CAMSNumericEdit::AddDecimalAfterMaxWholeDigits, 0);
            dlg.m_amount.SetLimitText(11);
            dlg.m_amount.SetWindowText(c.text);
            // Focus and selection come first, so the paste replaces exactly selStart to selEnd.
            // "12" with the caret at 2 takes "345678" as whole digits, then "," and "9", giving
            // "12345678,9".
            dlg.m_amount.SetFocus();
            dlg.m_amount.SetSel(c.selStart, c.selEnd);
            // The text is put on the application clipboard, which each way of pasting below is
            // expected to read.
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
            if (c.way == 'k') {
                TestDriver::PressKey(&dlg.m_amount, 'V', false, true);
            } else if (c.way == 'm') {
                dlg.m_amount.Paste();
            } else {
                // Sending the context-menu event runs the menu's own loop, so Paste is chosen from
                // a timer that fires 50 ms later inside it. If no popup is up by then, nothing is
                // triggered and the case fails on the text.
                QTimer::singleShot(50, [] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    if (!menu) return;
                    for (QAction* a : menu->actions())
                        if (a->text().startsWith("&Paste")) a->trigger();
                    menu->close();
                });
                // The event goes to the Qt widget that has focus, which SetFocus made the amount
                // edit.
                QWidget* edit = QApplication::focusWidget();
                ASSERT_NE(edit, nullptr);
                QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
                QCoreApplication::sendEvent(edit, &menuEvent);
            }
            dlg.m_amount.GetWindowText(shown);
        });
        EXPECT_EQ(shown, c.shown) << "pasted " << c.clipboard << " into " << c.text;
    }
}

TEST(SpinButtonCtrl, ArrowKeysInTheBuddyStepLikeTheArrows)
{
    struct Case {
        DWORD style;
        const char* typed;  // the buddy's text before the key
        UINT key;
        const char* shown;
        int delta;  // 0: no notification
    };
    // UDS_SETBUDDYINT takes the buddy's text as the number the key steps from and writes the
    // result back, so "5" with VK_UP becomes "6".
    const DWORD kKeys = UDS_ARROWKEYS | UDS_SETBUDDYINT;
    const Case cases[] = {
        {kKeys, "5", VK_UP, "6", 1},  // starts from the number typed in the buddy
        {kKeys, "5", VK_DOWN, "4", -1},
        {kKeys, "10", VK_UP, "10", 1},  // the range holds
        {kKeys, "0", VK_DOWN, "0", -1},
        {kKeys | UDS_WRAP, "10", VK_UP, "0", 1},
        {kKeys | UDS_WRAP, "0", VK_DOWN, "10", -1},
        {UDS_SETBUDDYINT, "5", VK_UP, "5", 0},  // no keys without UDS_ARROWKEYS
    };
    for (const Case& c : cases) {
        CString shown;
        std::vector<int> deltas;
        std::vector<UINT> positions;
        RunNumericDialog([&](CNumericDlg& dlg) {
            CEdit buddy;
            // Buddy and up-down are local to this case's dialog, with IDs 1501 and kArrowSpin.
            buddy.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 100, 60, 120), &dlg, 1501);
            CSpinButtonCtrl spin;
            spin.Create(WS_CHILD | WS_VISIBLE | c.style, CRect(60, 100, 75, 120), &dlg, kArrowSpin);
            spin.SetBuddy(&buddy);
            // The range 0 to 10 gives the ends the cases test. At 10, VK_UP stays at 10 without
            // UDS_WRAP and becomes 0 with it, and a delta of +1 is reported both times.
            spin.SetRange32(0, 10);
            buddy.SetWindowText(c.typed);
            buddy.SetFocus();
            TestDriver::PressKey(&buddy, c.key);
            buddy.GetWindowText(shown);
            deltas = dlg.m_arrowDeltas;
            positions = dlg.m_vscrollPos;
        });
        EXPECT_EQ(shown, c.shown) << c.typed << " key " << c.key << " style " << c.style;
        // A delta of 0 marks the case without UDS_ARROWKEYS, where neither notification may come.
        // Otherwise exactly one of each must arrive, the position equal to the number shown.
        if (c.delta) {
            EXPECT_EQ(deltas, std::vector<int>{c.delta});
            EXPECT_EQ(positions, std::vector<UINT>{(UINT)std::atoi(c.shown)});
        } else {
            EXPECT_TRUE(deltas.empty() && positions.empty());
        }
    }
}

TEST(NumSpinCtrl, StepsTheDecimalValueInItsBuddyBeforeTheParentHearsAndStopsAtTheRange)
{
    CString afterUp, atDelta, afterDowns, formatted, afterKey;
    RunNumericDialog([&](CNumericDlg& dlg) {
        CRect rc;
        dlg.m_spin.GetClientRect(&rc);
        // A quarter of the height hits the upper arrow and three quarters the lower one, whatever
        // size the resource gives the control.
        TestDriver::ClickAt(&dlg.m_spin, rc.Width() / 2, rc.Height() / 4);  // the upper arrow
        dlg.m_value.GetWindowText(afterUp);
        atDelta = dlg.m_valueAtDelta;
        // 0.12 is two steps above the lower end 0.1: of the five down clicks, the first two give
        // 0.11 and 0.10 and the other three are held at 0.10.
        dlg.m_spin.SetPos(0.12);
        for (int i = 0; i < 5; ++i)
            TestDriver::ClickAt(&dlg.m_spin, rc.Width() / 2, rc.Height() * 3 / 4);
        dlg.m_value.GetWindowText(afterDowns);
        // FormatValue uses the two decimal places and the kept trailing zeros set in OnInitDialog,
        // so 3 becomes "3.00".
        formatted = dlg.m_spin.FormatValue(3);
        dlg.m_value.SetFocus();
        // The down clicks left 0.10, so one VK_UP in the buddy gives "0.11".
        TestDriver::PressKey(&dlg.m_value, VK_UP);  // the arrow keys step in the buddy too
        dlg.m_value.GetWindowText(afterKey);
    });
    EXPECT_EQ(afterKey, "0.11");
    EXPECT_EQ(afterUp, "12.51");
    EXPECT_EQ(atDelta, "12.51") << "the parent reads the new value";
    EXPECT_EQ(afterDowns, "0.10") << "the lower end of the range holds";
    EXPECT_EQ(formatted, "3.00") << "trailing zeros kept";
}

TEST(SliderCtrl, NotifiesPaintingUserMovesAndTheRelease)
{
    std::vector<UINT> notes, codes;
    int posAfterKey = -1, posAfterDrag = -1;
    bool drawnWhenShown = false, senderIsScrollBar = false;
    RunNumericDialog([&](CNumericDlg& dlg) {
        // Waits up to 2000 for the shown slider's first notification. The notes are then cleared,
        // so later checks see only what the key and the drag cause.
        TestDriver::PumpUntil([&] { return !dlg.m_sliderNotes.empty(); }, 2000);
        drawnWhenShown = !dlg.m_sliderNotes.empty() && dlg.m_sliderNotes.front() == NM_CUSTOMDRAW;
        dlg.m_sliderNotes.clear();

        // Setting the position is no user move: no scroll notification.
        dlg.m_slider.SetPos(10);
        dlg.m_slider.SetFocus();
        // One VK_RIGHT moves 10 to 11 and, unlike SetPos, sends TB_LINEDOWN, which is why that
        // must be the first code.
        TestDriver::PressKey(&dlg.m_slider, VK_RIGHT);
        posAfterKey = dlg.m_slider.GetPos();

        CRect rc;
        dlg.m_slider.GetClientRect(&rc);
        // The thumb's x is estimated from the 0 to 100 range: a 200-pixel slider at 11 gives
        // 200*11/100 = 22. The drag starts 2 pixels right of that and ends at three quarters of
        // the width, hence a position above 50.
        const int x = rc.Width() * dlg.m_slider.GetPos() / 100;
        TestDriver::Drag(&dlg.m_slider, x + 2, rc.Height() / 2, rc.Width() * 3 / 4, rc.Height() / 2);
        posAfterDrag = dlg.m_slider.GetPos();
        // Pumps briefly so a release notification queued after the drag is recorded before the
        // notes are copied.
        TestDriver::Pump(50);
        notes = dlg.m_sliderNotes;
        codes = dlg.m_scrollCodes;
        senderIsScrollBar = dlg.m_senderIsScrollBar;
    });
    EXPECT_TRUE(drawnWhenShown);
    EXPECT_TRUE(senderIsScrollBar) << "the slider is handed to OnHScroll as a scroll bar of its own handle";
    EXPECT_EQ(posAfterKey, 11);
    EXPECT_GT(posAfterDrag, 50);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), (UINT)TB_LINEDOWN) << "the key's move";
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)TB_THUMBPOSITION), codes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), (UINT)NM_RELEASEDCAPTURE), notes.end());
}

TEST(NumericEdit, APortFieldTakesTheNearerEndOfItsRangeWhenLeft)
{
    struct Case {
        UINT flags;
        const char* text;
        const char* after;
    } cases[] = {
        {CAMSNumericEdit::ClampToRangeOnKillFocus, "99999", "65535"},
        {CAMSNumericEdit::ClampToRangeOnKillFocus, "8080", "8080"},
        {CAMSNumericEdit::ClampToRangeOnKillFocus, "", ""},
        {0, "99999", "99999"},
    };
    for (const Case& c : cases) {
        CString after;
        RunNumericDialog([&](CNumericDlg& d) {
            d.m_amount.SetMaxWholeDigits(5);
            d.m_amount.SetMaxDecimalPlaces(0);
            d.m_amount.AllowNegative(FALSE);
            d.m_amount.SetRange(0, 65535);
            d.m_amount.ModifyFlags(c.flags, 0xFFFF);
            d.m_amount.SetWindowText(c.text);
            // WM_KILLFOCUS is sent directly, without moving focus to another control. With
            // ClampToRangeOnKillFocus, 99999 is above 65535 and becomes it, 8080 stays, and empty
            // text stays empty instead of becoming a number.
            d.m_amount.SendMessage(WM_KILLFOCUS, 0, 0);
            d.m_amount.GetWindowText(after);
        });
        EXPECT_EQ(after, c.after) << c.text << " " << c.flags;
    }
}
