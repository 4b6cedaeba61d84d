// The About box (opened from the window's menu) and the "Help" button.
#include "stdafx.h"

#include "AboutBox.h"
#include "AboutDlg.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tests count pixels of exactly this colour, so a shade off by one in any channel counts as zero.
const COLORREF kPurple = RGB(156, 60, 156);

void UsePrivateRuntimeFolder()
{
    // An ASSERT in a void helper returns only from the helper. The test goes on but is already
    // marked as failed.
    ASSERT_TRUE(UseNewRuntimeFolder());
}

// A failed save leaves the file unread and returns a null image, which the test stops on at the
// first check afterwards.
QImage Snapshot(CWnd* wnd, const std::string& path)
{
    EXPECT_TRUE(TestDriver::SaveWindow(wnd, path.c_str()));
    return QImage(QString::fromStdString(path));
}

// Moves the control's rectangle from screen coordinates into the parent's client coordinates, the
// frame CountPixels works in on the parent.
CRect ClientRectOf(CWnd* parent, int id)
{
    CRect r;
    parent->GetDlgItem(id)->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    return r;
}

// Runs the main window and `inside` while it is open, then closes it.
void WithMainWindow(const std::function<void(CDialog&)>& inside)
{
    // A fresh runtime folder and the thread language come first, so the dialog shows its Italian
    // texts with no other run's state.
    UsePrivateRuntimeFolder();
    theApp.SetThreadLanguage();
    // The handler is registered before DoModal, which blocks. It runs while the dialog is open and
    // then ends it with IDOK.
    TestDriver::OnDialog(IDD_HALDURARM_DIALOG, [&](CDialog& dlg) {
        inside(dlg);
        dlg.EndDialog(IDOK);
    });
    CHaldurArmDlg dlg;
    dlg.DoModal();
}

} // namespace

TEST(AboutBox, VersionFromTheFileVersionText)
{
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"2, 0, 0, 0", "2.00"},
        {"2.1.3.0", "2.13"},
        {"10, 1, 0, 0", "10.10"},  // numbers, not characters by position
        {"2, 0", ""},
        {"", ""},
        {nullptr, ""},
        {"versione", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAboutVersion(c.text), c.shown) << (c.text ? c.text : "(null)");
}

TEST(AboutBox, OpensFromTheWindowMenuWithVersionFramePicturesAndLinks)
{
    TestDriver::RecordShellOpens();
    const std::string shot = std::string(VORNEL_BINARY_DIR) + "/about-box.png";
    CString caption, version, company;
    LOGFONT title{}, link{};
    QImage atRest;
    CRect versionRect, webRect, mailRect;
    std::vector<std::string> opened;
    int purpleTitle = 0, purpleWeb = 0, blueWebAtRest = -1, blueWebHovered = 0, purpleMailHovered = 0;
    int visitedWeb = 0, blueWebVisited = -1, frameTop = 0, frameRight = 0;
    int bannerMatches = -1;
    // Everything is measured inside the handler, while the box exists. The values are kept in
    // outer variables and checked only after both dialogs have closed.
    TestDriver::OnDialog(IDD_ABOUTBOX, [&](CDialog& about) {
        about.GetWindowText(caption);
        version = TestDriver::GetText(&about, IDC_ABOUT_VERSION);
        company = TestDriver::GetText(&about, IDC_ABOUT_COMPANY);
        about.GetDlgItem(IDC_ABOUT_VERSION)->GetFont()->GetLogFont(&title);
        about.GetDlgItem(IDC_ABOUT_WEB)->GetFont()->GetLogFont(&link);
        versionRect = ClientRectOf(&about, IDC_ABOUT_VERSION);
        webRect = ClientRectOf(&about, IDC_ABOUT_WEB);
        mailRect = ClientRectOf(&about, IDC_ABOUT_MAIL);
        atRest = Snapshot(&about, shot);

        // The banner lies opaque at (145, 40), pixel for pixel.
        CBitmap banner;
        // If the bitmap does not load, bannerMatches stays -1 and the check against 280 fails.
        if (banner.LoadBitmap(IDB_ABOUT_BANNER)) {
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            CBitmap* old = dc.SelectObject(&banner);
            bannerMatches = 0;
            // The sample grid is y 0, 5, …, 45 (10 rows) by x 0, 7, …, 189 (28 columns), 280
            // points in all.
            for (int y = 0; y < 47; y += 5)
                for (int x = 0; x < 196; x += 7) {
                    const COLORREF c = dc.GetPixel(x, y);
                    const QRgb p = atRest.pixel(145 + x, 40 + y);
                    bannerMatches += qRed(p) == GetRValue(c) && qGreen(p) == GetGValue(c) && qBlue(p) == GetBValue(c);
                }
            dc.SelectObject(old);
        }

        // A strip 3 pixels tall across the top edge and one 3 pixels wide across the right edge.
        // Each should hold 2 purple pixels, the frame's width.
        frameTop = TestDriver::CountPixels(&about, CRect(100, 29, 101, 32), kPurple);
        frameRight = TestDriver::CountPixels(&about, CRect(349, 100, 352, 101), kPurple);
        // Purple title and links; the hovered link turns blue, the used one stays visited.
        purpleTitle = TestDriver::CountPixels(&about, versionRect, kPurple);
        purpleWeb = TestDriver::CountPixels(&about, webRect, kPurple);
        blueWebAtRest = TestDriver::CountPixels(&about, webRect, RGB(0, 0, 255));
        CWnd* web = about.GetDlgItem(IDC_ABOUT_WEB);
        // (4, 4) lies inside the web link, so the link is hovered.
        TestDriver::MouseMove(web, 4, 4);
        blueWebHovered = TestDriver::CountPixels(&about, webRect, RGB(0, 0, 255));
        purpleMailHovered = TestDriver::CountPixels(&about, mailRect, kPurple);
        TestDriver::ClickAt(web, 4, 4);
        opened = TestDriver::ShellOpens();
        // x -5 is left of the link, so the hover ends and the visited colour can show.
        TestDriver::MouseMove(web, -5, 4);
        visitedWeb = TestDriver::CountPixels(&about, webRect, RGB(5, 34, 143));
        blueWebVisited = TestDriver::CountPixels(&about, webRect, RGB(0, 0, 255));
        // Closing the box returns to the main window's handler, which then ends the main dialog.
        TestDriver::Click(&about, IDOK);
    });

    WithMainWindow([&](CDialog& dlg) {
        // The menu that the right click brings up is answered with the About command.
        TestDriver::AnswerMenus({IDM_ABOUTBOX});
        TestDriver::RightClick(&dlg);
    });

    // Stops here with no snapshot, since the pixel checks below read from it.
    ASSERT_FALSE(atRest.isNull()) << "the About box opened from the menu";
    EXPECT_EQ(caption, "Informazioni su Razaza DU");
    EXPECT_EQ(version, "HaldurXG ver. 2.00");
    EXPECT_EQ(company, "Vornel");
    // The title: bold Arial, 15 pixels; the links: the same, italic, not underlined.
    EXPECT_STREQ(title.lfFaceName, "Arial");
    EXPECT_EQ(title.lfHeight, -15);
    EXPECT_EQ(title.lfWeight, FW_BOLD);
    EXPECT_FALSE(title.lfItalic);
    EXPECT_TRUE(link.lfItalic);
    EXPECT_EQ(link.lfWeight, FW_BOLD);
    EXPECT_FALSE(link.lfUnderline);

    // White page, purple frame 2 pixels wide through (11, 30) and (350, 224).
    EXPECT_EQ(atRest.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(frameTop, 2);
    EXPECT_EQ(frameRight, 2);
    EXPECT_EQ(bannerMatches, 10 * 28) << "banner pixels that match the bitmap";
    EXPECT_GT(purpleTitle, 30);
    EXPECT_GT(purpleWeb, 30);
    EXPECT_EQ(blueWebAtRest, 0);
    EXPECT_GT(blueWebHovered, 30);
    EXPECT_GT(purpleMailHovered, 30) << "only the link under the mouse";
    // The click opened the web address exactly once and nothing else.
    EXPECT_EQ(opened, std::vector<std::string>{HALDUR_ABOUT_WEB_URL});
    EXPECT_GT(visitedWeb, 30);
    EXPECT_EQ(blueWebVisited, 0);
}

TEST(HelpButton, OpensTheGuideFromTheHelpFolderOrSaysWhatIsMissing)
{
    const fs::path program = std::string(VafxHostPath(GetProgramDirectory()));
    // The lock is held for the whole test, since the Help folder beside the program is shared and
    // removed here.
    const ScopedFileLock lock((program / "Help.lock").string());
    ASSERT_TRUE(lock.Locked());
    const fs::path help = program / "Help";
    fs::remove_all(help);
    TestDriver::RecordShellOpens();

    // No folder, then a folder without the guide, then the guide in place.
    TestDriver::AnswerMessageBoxes({IDOK, IDOK});
    WithMainWindow([&](CDialog& dlg) { TestDriver::Click(&dlg, ID_HELP); });
    fs::create_directories(help);
    WithMainWindow([&](CDialog& dlg) { TestDriver::Click(&dlg, ID_HELP); });
    std::ofstream(help / "Guida_HaldurXG.html") << "<html></html>\n";
    WithMainWindow([&](CDialog& dlg) { TestDriver::Click(&dlg, ID_HELP); });
    const std::vector<std::string> opened = TestDriver::ShellOpens();

    fs::remove_all(help);

    const auto& boxes = TestDriver::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Il percorso specificato non è stato trovato.");
    EXPECT_EQ(boxes[1].text, "Il file specificato non è stato trovato.");
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "Errore!");
        EXPECT_EQ(box.type & MB_ICONMASK, (UINT)MB_ICONERROR);
        EXPECT_EQ(box.type & MB_TYPEMASK, (UINT)MB_OK);
    }
    EXPECT_EQ(opened, std::vector<std::string>{(help / "Guida_HaldurXG.html").string()});
}
