/*
 * Drives a CMyHyperLink subclassed onto a static control in a test dialog and checks what it shows
 * and does: its notify style, underlined font and hand cursor, a tooltip that stays empty until
 * tips are enabled, colours that change as the mouse enters and leaves, and the target handed to
 * the shell on a click. The fixture builds the dialog from the test resource, subclasses the
 * control, sets its URL and records the control's rectangle so pixel counts look only at the link.
 */
#include "MyHyperLink.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <string>
#include <vector>

#include "data/resource.h"

namespace {

class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dlg.Create(IDD_LINK_TEST, nullptr));
        m_dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_link.SubclassDlgItem(IDC_LINK, &m_dlg));
        // The URL holds a space, an ampersand and a $(id) sequence so the click test can see it
        // reach the opener as one argument, unchanged.
        m_link.SetURL("https://www.vornel.example/a b?x=1&y=$(id)");
        m_link.GetWindowRect(&m_rect);
        // Pixels counts inside this rectangle on the dialog, so it must be in the dialog's client
        // coordinates, not screen ones.
        m_dlg.ScreenToClient(&m_rect);
    }
    void TearDown() override { m_dlg.DestroyWindow(); }

    int Pixels(COLORREF colour) { return TestDriver::CountPixels(&m_dlg, m_rect, colour); }

    CDialog m_dlg;
    CMyHyperLink m_link;
    CRect m_rect;
};

TEST_F(HyperLinkTest, BecomesANotifyingUnderlinedLinkWithAHandCursorAndAnEmptyTip)
{
    EXPECT_TRUE(m_link.GetStyle() & SS_NOTIFY);
    LOGFONT lf{};
    ASSERT_NE(m_link.GetFont(), nullptr);
    m_link.GetFont()->GetLogFont(&lf);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif") << "the template's face, only underlined";
    EXPECT_EQ(m_link.m_hLinkCursor, ::LoadCursor(nullptr, IDC_HAND));

    // One tool with an empty text: no tip shows until one is set, and only once
    // tips are enabled.
    EXPECT_EQ(m_link.m_ToolTip.GetToolCount(), 1);
    CString tip;
    m_link.m_ToolTip.GetText(tip, &m_link, CMyHyperLink::kToolId);
    EXPECT_EQ(tip, "");
    EXPECT_EQ(TestDriver::ToolTipAt(&m_link, 5, 5), "");
    // A text set before tips are enabled is dropped, so the tool's text stays empty.
    m_link.SetTipText("ignored");
    m_link.m_ToolTip.GetText(tip, &m_link, CMyHyperLink::kToolId);
    EXPECT_EQ(tip, "");
    m_link.EnableTipText(TRUE);
    m_link.SetTipText("Sito di Vornel");
    m_link.m_ToolTip.GetText(tip, &m_link, CMyHyperLink::kToolId);
    EXPECT_EQ(tip, "Sito di Vornel");
    EXPECT_EQ(TestDriver::ToolTipAt(&m_link, 5, 5), "Sito di Vornel");
    // A point past the control's width lies outside the one tool, so no tip shows there.
    EXPECT_EQ(TestDriver::ToolTipAt(&m_link, m_rect.Width() + 3, 5), "") << "outside the tool";
}

TEST_F(HyperLinkTest, HoverChangesTheColourAndAClickOpensTheTargetAndStaysVisited)
{
    TestDriver::RecordShellOpens();
    const COLORREF link = RGB(0, 0, 255), hover = RGB(255, 0, 0), visited = RGB(5, 34, 143);
    EXPECT_GT(Pixels(link), 10);
    EXPECT_EQ(Pixels(hover), 0);

    // Entering the link captures the mouse so the control still gets the move that takes it off.
    TestDriver::MouseMove(&m_link, 5, 5);
    EXPECT_TRUE(m_link.m_bOverControl);
    EXPECT_EQ(CWnd::GetCapture(), &m_link) << "the link sees the mouse leave";
    EXPECT_GT(Pixels(hover), 10);
    EXPECT_EQ(Pixels(link), 0);

    // Moving inside keeps the hover; moving off (the captured mouse) ends it.
    TestDriver::MouseMove(&m_link, 8, 6);
    EXPECT_TRUE(m_link.m_bOverControl);
    TestDriver::MouseMove(&m_link, -4, 5);
    EXPECT_FALSE(m_link.m_bOverControl);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_GT(Pixels(link), 10);

    TestDriver::MouseMove(&m_link, 5, 5);
    // The move first puts the link in hover, so the check below shows the visited colour winning
    // over hover.
    TestDriver::ClickAt(&m_link, 5, 5);
    EXPECT_EQ(TestDriver::ShellOpens(), std::vector<std::string>{"https://www.vornel.example/a b?x=1&y=$(id)"})
        << "one argument, no shell";
    EXPECT_TRUE(m_link.m_bVisited);
    EXPECT_GT(Pixels(visited), 10) << "visited wins over hover";
    EXPECT_EQ(Pixels(hover), 0);
    TestDriver::MouseMove(&m_link, -4, 5);
    EXPECT_GT(Pixels(visited), 10);
    EXPECT_EQ(Pixels(link), 0);
}

TEST_F(HyperLinkTest, ATargetTheShellCannotOpenOnlyMarksTheLinkVisited)
{
    // The opener is set to a program that does not exist, and unset right after the click so later
    // tests get the default.
    setenv("VORNEL_XDG_OPEN", "/nonexistent/opener", 1);
    m_link.SetURL("https://www.vornel.example/");
    TestDriver::ClickAt(&m_link, 5, 5);
    unsetenv("VORNEL_XDG_OPEN");
    EXPECT_TRUE(m_link.m_bVisited);
    EXPECT_TRUE(TestDriver::MessageBoxes().empty()) << "the outcome is not shown";
    EXPECT_TRUE(::IsWindow(m_dlg.GetSafeHwnd()));
}

}  // namespace
