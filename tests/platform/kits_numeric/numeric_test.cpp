// The numeric edit refuses what would not be a number of its shape as it is typed; the
// numeric spin steps a decimal value in its buddy before its parent hears of the click;
// the slider tells its parent when it paints, when the user moves it and when the
// mouse lets it go.
#include "testing/testdriver.h"
#include "kits/kits.h"
#include "data/resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CNumericDlg : public CDialog {
public:
    CNumericDlg() : CDialog(IDD_NUMERIC) {}

    CAMSNumericEdit m_amount;
    CEdit m_value;
    CNumSpinCtrl m_spin;
    CSliderCtrl m_slider;

    std::vector<UINT> m_sliderNotes;      // NM_CUSTOMDRAW, NM_RELEASEDCAPTURE as they came
    std::vector<UINT> m_scrollCodes;      // WM_HSCROLL codes from the slider
    CString m_valueAtDelta;               // the buddy's text when the parent heard of a click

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
        m_spin.SetRangeAndDelta(0.1, 100, 0.01);
        m_spin.SetPos(12.5);
        m_slider.SetRange(0, 100, TRUE);
        m_slider.SetPos(0);
        return TRUE;
    }
    void OnDeltaPos(NMHDR*, LRESULT* pResult)
    {
        m_value.GetWindowText(m_valueAtDelta);
        *pResult = 0;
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
        if (pScrollBar && pScrollBar->GetDlgCtrlID() == IDC_SLIDER)
            m_scrollCodes.push_back(nSBCode);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNumericDlg, CDialog)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN, &CNumericDlg::OnDeltaPos)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_SLIDER, &CNumericDlg::OnSliderDraw)
    ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_SLIDER, &CNumericDlg::OnSliderReleased)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

// Runs the dialog with `action` inside it.
void RunNumericDialog(const std::function<void(CNumericDlg&)>& action)
{
    TestDriver::OnDialog(IDD_NUMERIC, [&](CDialog& d) {
        action(static_cast<CNumericDlg&>(d));
        d.EndDialog(IDOK);
    });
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
            TestDriver::TypeText(&dlg.m_amount, c.typed);
            dlg.m_amount.GetWindowText(shown);
        });
        EXPECT_EQ(shown, c.shown) << "typed " << c.typed;
    }
}

TEST(NumSpinCtrl, StepsTheDecimalValueInItsBuddyBeforeTheParentHearsAndStopsAtTheRange)
{
    CString afterUp, atDelta, afterDowns, formatted;
    RunNumericDialog([&](CNumericDlg& dlg) {
        CRect rc;
        dlg.m_spin.GetClientRect(&rc);
        TestDriver::ClickAt(&dlg.m_spin, rc.Width() / 2, rc.Height() / 4);  // the upper arrow
        dlg.m_value.GetWindowText(afterUp);
        atDelta = dlg.m_valueAtDelta;
        dlg.m_spin.SetPos(0.12);
        for (int i = 0; i < 5; ++i)
            TestDriver::ClickAt(&dlg.m_spin, rc.Width() / 2, rc.Height() * 3 / 4);
        dlg.m_value.GetWindowText(afterDowns);
        formatted = dlg.m_spin.FormatValue(3);
    });
    EXPECT_EQ(afterUp, "12.51");
    EXPECT_EQ(atDelta, "12.51") << "the parent reads the new value";
    EXPECT_EQ(afterDowns, "0.10") << "the lower end of the range holds";
    EXPECT_EQ(formatted, "3.00") << "trailing zeros kept";
}

TEST(SliderCtrl, NotifiesPaintingUserMovesAndTheRelease)
{
    std::vector<UINT> notes, codes;
    int posAfterKey = -1, posAfterDrag = -1;
    bool drawnWhenShown = false;
    RunNumericDialog([&](CNumericDlg& dlg) {
        TestDriver::PumpUntil([&] { return !dlg.m_sliderNotes.empty(); }, 2000);
        drawnWhenShown = !dlg.m_sliderNotes.empty() && dlg.m_sliderNotes.front() == NM_CUSTOMDRAW;
        dlg.m_sliderNotes.clear();

        // Setting the position is no user move: no scroll notification.
        dlg.m_slider.SetPos(10);
        dlg.m_slider.SetFocus();
        TestDriver::PressKey(&dlg.m_slider, VK_RIGHT);
        posAfterKey = dlg.m_slider.GetPos();

        CRect rc;
        dlg.m_slider.GetClientRect(&rc);
        const int x = rc.Width() * dlg.m_slider.GetPos() / 100;
        TestDriver::Drag(&dlg.m_slider, x + 2, rc.Height() / 2, rc.Width() * 3 / 4, rc.Height() / 2);
        posAfterDrag = dlg.m_slider.GetPos();
        TestDriver::Pump(50);
        notes = dlg.m_sliderNotes;
        codes = dlg.m_scrollCodes;
    });
    EXPECT_TRUE(drawnWhenShown);
    EXPECT_EQ(posAfterKey, 11);
    EXPECT_GT(posAfterDrag, 50);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), (UINT)TB_LINEDOWN) << "the key's move";
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)TB_THUMBPOSITION), codes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), (UINT)NM_RELEASEDCAPTURE), notes.end());
}
