// Wizards: Next and Back through the pages, a page that refuses to be left,
// Finish with Enter.
#include "testing/testdriver.h"
#include "data/resource.h"

#include <gtest/gtest.h>

namespace {

CPropertySheet* SheetOf(CPropertyPage* p) { return static_cast<CPropertySheet*>(p->GetParent()); }

class CCountPage : public CPropertyPage {
public:
    CCountPage() : CPropertyPage(IDD_PAGE1) {}
    int m_nCount = 0;
    BOOL OnSetActive() override
    {
        SheetOf(this)->SetWizardButtons(PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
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
    sheet.SetWizardMode();
    std::vector<int> visited;
    TestDriver::OnDialog(IDD_PAGE1, [&](CDialog& d) {
        auto& s = static_cast<CPropertySheet&>(d);
        TestDriver::SetText(&first, IDC_PAGE_EDIT, "abc");
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::Click(&s, ID_WIZNEXT);  // refused: not a number
        visited.push_back(s.GetActiveIndex());
        TestDriver::SetText(&first, IDC_PAGE_EDIT, "5");
        TestDriver::Click(&s, ID_WIZNEXT);
        visited.push_back(s.GetActiveIndex());
        TestDriver::Click(&s, ID_WIZBACK);
        visited.push_back(s.GetActiveIndex());
        TestDriver::Click(&s, ID_WIZNEXT);
        TestDriver::Click(&s, ID_WIZNEXT);
        visited.push_back(s.GetActiveIndex());
        EXPECT_FALSE(s.GetDlgItem(ID_WIZNEXT)->IsWindowVisible());
        EXPECT_TRUE(s.GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
        TestDriver::PressKey(&last, VK_RETURN);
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
        PropSheet_SetWizButtons(GetParent()->GetSafeHwnd(), m_buttons);
        return CPropertyPage::OnSetActive();
    }
};

TEST(PropertySheetTest, PagesPostTheirButtonsAndTitleTheWizard)
{
    TestDriver::SetLanguage(1040);
    CPostingPage first(IDD_PAGE1, PSWIZB_NEXT), last(IDD_PAGE3, PSWIZB_BACK | PSWIZB_FINISH);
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
            TestDriver::Pump(20);
            CString title;
            s.GetWindowText(title);
            seen.push_back({s.GetDlgItem(ID_WIZBACK)->IsWindowEnabled() != FALSE,
                            s.GetDlgItem(ID_WIZNEXT)->IsWindowVisible() && s.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled(),
                            s.GetDlgItem(ID_WIZFINISH)->IsWindowVisible() != FALSE, title});
        };
        record();
        TestDriver::Click(&s, ID_WIZNEXT);
        record();
        TestDriver::Click(&s, ID_WIZBACK);
        record();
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
