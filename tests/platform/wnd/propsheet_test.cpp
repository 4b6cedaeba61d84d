// Wizards: Next and Back through the pages, a page that refuses to be left,
// Finish with Enter.
#include "testing/testdriver.h"
#include "data/resource.h"

#include <gtest/gtest.h>

namespace {

// The cast is valid only once the page has been created inside a CPropertySheet, as it is in
// OnSetActive.
CPropertySheet* SheetOf(CPropertyPage* p) { return static_cast<CPropertySheet*>(p->GetParent()); }

class CCountPage : public CPropertyPage {
public:
    CCountPage() : CPropertyPage(IDD_PAGE1) {}
    // Filled from IDC_PAGE_EDIT by DoDataExchange when the page is left, and stays 0 while
    // validation fails.
    int m_nCount = 0;
    BOOL OnSetActive() override
    {
        SheetOf(this)->SetWizardButtons(PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // A non-numeric text such as "abc" fails here with a message box and keeps the page
        // active; DDV then limits the value to 1 through 10, so 5 passes.
        DDX_Text(pDX, IDC_PAGE_EDIT, m_nCount);
        DDV_MinMaxInt(pDX, m_nCount, 1, 10);
    }
};

class CMiddlePage : public CPropertyPage {
public:
    CMiddlePage() : CPropertyPage(IDD_PAGE2) {}
    BOOL OnSetActive() override
    {
        SheetOf(this)->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }
};

class CLastPage : public CPropertyPage {
public:
    CLastPage() : CPropertyPage(IDD_PAGE3) {}
    // With Finish requested, the sheet hides Next and shows Finish, as checked at 530 and 531.
    BOOL OnSetActive() override
    {
        SheetOf(this)->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        return CPropertyPage::OnSetActive();
    }
};

TEST(PropertySheetTest, AWizardWalksItsPagesAndFinishes)
{
    TestDriver::SetLanguage(1040);
    CCountPage first;
    CMiddlePage middle;
    CLastPage last;
    CPropertySheet sheet("Procedura");
    sheet.AddPage(&first);
    sheet.AddPage(&middle);
    sheet.AddPage(&last);
    // Must come before DoModal, so the sheet shows wizard buttons instead of tabs.
    sheet.SetWizardMode();
    std::vector<int> visited;
    // The callback runs inside DoModal's loop with the sheet as its dialog, so every step below
    // happens while the sheet is up.
    TestDriver::OnDialog(IDD_PAGE1, [&](CDialog& d) {
        auto& s = static_cast<CPropertySheet&>(d);
        TestDriver::SetText(&first, IDC_PAGE_EDIT, "abc");
        TestDriver::AnswerMessageBoxes({IDOK});
        // Refused because "abc" is not a number; the prepared OK answers the box, and the index
        // stays 0.
        TestDriver::Click(&s, ID_WIZNEXT);  // refused: not a number
        visited.push_back(s.GetActiveIndex());
        TestDriver::SetText(&first, IDC_PAGE_EDIT, "5");
        TestDriver::Click(&s, ID_WIZNEXT);
        visited.push_back(s.GetActiveIndex());
        TestDriver::Click(&s, ID_WIZBACK);
        visited.push_back(s.GetActiveIndex());
        // Two Next clicks from page 0 lead through the middle page to the last one, index 2.
        TestDriver::Click(&s, ID_WIZNEXT);
        TestDriver::Click(&s, ID_WIZNEXT);
        visited.push_back(s.GetActiveIndex());
        EXPECT_FALSE(s.GetDlgItem(ID_WIZNEXT)->IsWindowVisible());
        EXPECT_TRUE(s.GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
        TestDriver::PressKey(&last, VK_RETURN);
        // If Enter failed to finish, the sheet is ended here so that DoModal returns and the test
        // does not hang.
        if (::IsWindow(s.GetSafeHwnd()) && s.IsWindowVisible()) {
            ADD_FAILURE() << "Enter did not finish the wizard";
            s.EndDialog(IDABORT);
        }
    });
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 0, 2}));
    EXPECT_EQ(first.m_nCount, 5);
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ(TestDriver::MessageBoxes()[0].text, "Immettere un numero intero.");
}

// A page asks for its buttons by posting PSM_SETWIZBUTTONS to the sheet; a wizard
// without a caption of its own shows the active page's title.
class CPostingPage : public CPropertyPage {
public:
    CPostingPage(UINT id, DWORD buttons) : CPropertyPage(id), m_buttons(buttons) {}
    DWORD m_buttons;
    BOOL OnSetActive() override
    {
        // PropSheet_SetWizButtons posts PSM_SETWIZBUTTONS, so the buttons change only after the
        // sheet's queue is pumped.
        PropSheet_SetWizButtons(GetParent()->GetSafeHwnd(), m_buttons);
        return CPropertyPage::OnSetActive();
    }
};

TEST(PropertySheetTest, PagesPostTheirButtonsAndTitleTheWizard)
{
    TestDriver::SetLanguage(1040);
    CPostingPage first(IDD_PAGE1, PSWIZB_NEXT), last(IDD_PAGE3, PSWIZB_BACK | PSWIZB_FINISH);
    // An empty caption makes the wizard show the active page's title.
    CPropertySheet sheet("");
    sheet.AddPage(&first);
    sheet.AddPage(&last);
    sheet.SetWizardMode();
    struct Seen {
        bool back, next, finish;
        CString title;
    };
    std::vector<Seen> seen;
    TestDriver::OnDialog(IDD_PAGE1, [&](CDialog& d) {
        auto& s = static_cast<CPropertySheet&>(d);
        auto record = [&] {
            // Pumping first lets the posted button request take effect before the buttons are
            // read.
            TestDriver::Pump(20);
            CString title;
            s.GetWindowText(title);
            // Next counts as offered only when it is both visible and enabled, because Finish
            // takes its place on the last page.
            seen.push_back({s.GetDlgItem(ID_WIZBACK)->IsWindowEnabled() != FALSE,
                            s.GetDlgItem(ID_WIZNEXT)->IsWindowVisible() && s.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled(),
                            s.GetDlgItem(ID_WIZFINISH)->IsWindowVisible() != FALSE, title});
        };
        record();
        TestDriver::Click(&s, ID_WIZNEXT);
        record();
        TestDriver::Click(&s, ID_WIZBACK);
        record();
        // Cancel ends DoModal with IDCANCEL.
        TestDriver::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].back);
    EXPECT_TRUE(seen[0].next);
    EXPECT_FALSE(seen[0].finish);
    EXPECT_EQ(seen[0].title, "Primo passo");
    EXPECT_TRUE(seen[1].back);
    EXPECT_FALSE(seen[1].next);
    EXPECT_TRUE(seen[1].finish);
    EXPECT_EQ(seen[1].title, "Ultimo passo");
    EXPECT_FALSE(seen[2].back) << "Back off again on the first page";
    EXPECT_TRUE(seen[2].next);
}

}  // namespace

namespace {

// A dialog holding a property sheet as a child control.
class CSheetHostDlg : public CDialog {
public:
    CSheetHostDlg() : CDialog(IDD_FORM) {}
    CPropertySheet m_sheet;
    CPropertyPage m_first{IDD_PAGE1};
    CPropertyPage m_second{IDD_PAGE2};
    // Counts OnCancel calls; the override does not close the dialog, so the sheet must still exist
    // afterwards.
    int m_nCancels = 0;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_sheet.AddPage(&m_first);
        m_sheet.AddPage(&m_second);
        // Called before Create, so the child sheet is built with its tabs in one scrolling row.
        m_sheet.EnableStackedTabs(FALSE);
        // Created as a child of this dialog, so the sheet has no buttons of its own and sits at
        // the dialog's client origin.
        m_sheet.Create(this, WS_CHILD | WS_VISIBLE, 0);
        return TRUE;
    }
    void OnCancel() override { ++m_nCancels; }
};

}  // namespace

TEST(PropertySheetTest, AChildSheetShowsItsPagesInsideItsParentAndLeavesItTheDialogKeys)
{
    TestDriver::SetLanguage(1040);
    CSheetHostDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    CPropertySheet& sheet = dlg.m_sheet;
    EXPECT_EQ(sheet.GetParent(), &dlg);
    EXPECT_TRUE(sheet.GetStyle() & WS_CHILD);
    CRect r;
    sheet.GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    // No buttons of its own; the first page is active.
    EXPECT_EQ(sheet.GetDlgItem(IDOK), nullptr);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(dlg.m_first.IsWindowVisible());
    // Switching pages hides the previous page and shows the new one.
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_TRUE(dlg.m_second.IsWindowVisible());
    EXPECT_FALSE(dlg.m_first.IsWindowVisible());
    // Escape in a page reaches the dialog around the sheet, which stays.
    TestDriver::PressKey(dlg.m_second.GetNextDlgTabItem(nullptr), VK_ESCAPE);
    EXPECT_EQ(dlg.m_nCancels, 1);
    EXPECT_TRUE(::IsWindow(sheet.GetSafeHwnd()));
    dlg.DestroyWindow();
}
