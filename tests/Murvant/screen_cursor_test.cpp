// What the pointer shows over the viewer's main window while "Selezione Database" blocks
// it, read on an X server as a person sees it: the arrow over every control the dialog
// leaves uncovered, whatever happened in either window meanwhile.
#include "stdafx.h"

#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "testing/scopedenv.h"
#include "testing/screencursor.h"
#include "testing/stalledpeer.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"
#include "ui/wnd/testhooks.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

QPoint CornerOf(CWnd* parent, UINT id)
{
    return vafx::WidgetOf(parent->GetDlgItem(id)->GetSafeHwnd())->mapToGlobal(QPoint(3, 3));
}

// The controls of `main` outside `dialog` over which the server shows anything but the
// arrow, each with what it shows; `looked` counts the controls looked at.
std::vector<std::string> NotTheArrowOver(CWnd& main, CDialog& dialog, std::initializer_list<UINT> ids, int& looked)
{
    std::vector<std::string> wrong;
    const QRect covered = vafx::WidgetOf(dialog.GetSafeHwnd())->frameGeometry();
    looked = 0;
    for (UINT id : ids) {
        const QPoint at = CornerOf(&main, id);
        if (covered.contains(at)) continue;
        ++looked;
        const ScreenCursor shown = ScreenCursorAt(at);
        if (shown != ScreenArrow()) wrong.push_back("control " + std::to_string(id) + ": " + DescribeScreenCursor(shown));
    }
    return wrong;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

struct ScreenCursorOnXServer : ::testing::Test {
    void SetUp() override
    {
        TestDriver::Pump();  // the application
        ASSERT_TRUE(OnXServer()) << "these tests read the cursor on an X server: run them through ctest, which "
                                    "starts one for them (VORNEL_TEST_XSERVER=1)";
        ASSERT_NE(ScreenArrow(), ScreenDefaultCursor()) << "the arrow cannot be told from the server's own cursor";
    }
};

}  // namespace

// A date typed in its field leaves its text cursor on the main window; the field is enabled
// again while the dialog is up, which Qt answers by giving its cursor to the whole window.
TEST_F(ScreenCursorOnXServer, AWindowBlockedByADialogShowsTheArrowOverItsControls)
{
    const std::string dir = MakeTestFolder("murvant-blocked");
    ASSERT_FALSE(dir.empty());
    theApp.SetThreadLanguage();
    ASSERT_TRUE(journalgen::MakeJournal(dir + "/Journal.db", 50));
    RunViewer([&](CVornelMurvantDlg& dlg) {
        dlg.LoadDatabase((dir + "/Journal.db").c_str(), "Journal.db");
        ASSERT_TRUE(ShowFirstTable(dlg));
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return vafx::WidgetOf(dlg.GetSafeHwnd())->windowHandle()->isExposed(); }));
        // The date typed in its field, under its text cursor.
        EXPECT_NE(ScreenCursorAt(CornerOf(&dlg, IDC_DATE_FROM)), ScreenArrow());
        TestDriver::ClickAt(dlg.GetDlgItem(IDC_DATE_FROM), 5, 5);
        TestDriver::TypeText(dlg.GetDlgItem(IDC_DATE_FROM), "01012024");
        for (int id : {IDC_DATE_FROM, IDC_DATE_TO}) dlg.GetDlgItem(id)->EnableWindow(FALSE);

        bool opened = false;
        int looked = 0;
        std::vector<std::string> wrong;
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            opened = true;
            ScreenCursorAt(CornerOf(&d, IDCANCEL));  // into the dialog
            dlg.ApplyFilterAvailability();           // the date filter is given back meanwhile
            TestDriver::Pump(50);
            wrong = NotTheArrowOver(dlg, d, {IDC_OPEN_DATABASE, IDC_ROWS, IDC_PAGE_LABEL, IDC_DATE_FROM, IDOK}, looked);
            TestDriver::Click(&d, IDCANCEL);
        });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        ASSERT_TRUE(opened);
        EXPECT_GT(looked, 0) << "the dialog covers every control looked at";
        EXPECT_TRUE(wrong.empty()) << "not the arrow over the blocked window:" << Joined(wrong);
    });
    fs::remove_all(dir);
}

// "Ricerca" shows the wait cursor while it asks the network; once it has listed the printers
// the main window behind the dialog shows the arrow again, over its controls enabled and not.
TEST_F(ScreenCursorOnXServer, TheMainWindowShowsTheArrowAfterAPrinterSearchInTheDialog)
{
    theApp.SetThreadLanguage();
    PrinterSim sim;
    sim.printers = {AcceptedJournalPrinter("")};
    ASSERT_TRUE(sim.Start());

    RunViewer([&](CVornelMurvantDlg& dlg) {
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return vafx::WidgetOf(dlg.GetSafeHwnd())->windowHandle()->isExposed(); }));
        // The user goes for "Apri Database" over the main window.
        ScreenCursorAt(CornerOf(&dlg, IDC_ROWS));
        ScreenCursorAt(CornerOf(&dlg, IDC_OPEN_DATABASE));
        bool listed = false;
        int looked = 0;
        std::vector<std::string> wrong;
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            ScreenCursorAt(CornerOf(&d, IDC_MODE_PRINTER));
            ChoosePrintersOnLoopback(d);
            ScreenCursorAt(CornerOf(&d, IDC_SEARCH_PRINTERS));
            TestDriver::Click(&d, IDC_SEARCH_PRINTERS);
            CListBox* lines = (CListBox*)d.GetDlgItem(IDC_PRINTER_LINES);
            listed = lines->FindStringExact(-1, "99MEX012345 - Giornale") >= 0;
            wrong = NotTheArrowOver(dlg, d, {IDC_ROWS, IDOK, IDC_DATE_FROM, IDC_DATE_TO, IDC_OPEN_DATABASE, IDC_TABLES},
                                    looked);
            // And again once the pointer was back in the dialog.
            ScreenCursorAt(CornerOf(&d, IDC_PRINTER_LINES));
            int again = 0;
            for (std::string& w : NotTheArrowOver(dlg, d, {IDC_ROWS, IDC_DATE_FROM}, again)) wrong.push_back(w);
            TestDriver::Click(&d, IDCANCEL);
        });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        EXPECT_TRUE(listed) << "the search found the printer";
        EXPECT_GT(looked, 0) << "the dialog covers every control looked at";
        EXPECT_TRUE(wrong.empty()) << "not the arrow over the main window after the search:" << Joined(wrong);
        // Unblocked, the main window shows the arrow over its list.
        const ScreenCursor over = ScreenCursorAt(CornerOf(&dlg, IDC_ROWS));
        EXPECT_TRUE(over == ScreenArrow()) << DescribeScreenCursor(over);
    });
    sim.Stop();
}

// A fetch from a printer that stopped answering shows the wait cursor over the dialog; given
// up with Escape, its failure message waits for the user under the arrow, over the dialog
// and over the main window.
TEST_F(ScreenCursorOnXServer, AGenuineWaitShowsTheWaitCursorAndItsFailureMessageTheArrow)
{
    const std::string dir = MakeTestFolder("murvant-wait-cursor");
    ASSERT_FALSE(dir.empty());
    theApp.SetThreadLanguage();
    PrinterSim sim;
    ASSERT_TRUE(StartJournalPrinter(sim, dir));

    RunViewer([&](CVornelMurvantDlg& dlg) {
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return vafx::WidgetOf(dlg.GetSafeHwnd())->windowHandle()->isExposed(); }));
        ScreenCursor duringWait;
        ScreenCursor underMessage;
        int looked = 0;
        std::vector<std::string> wrong;
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            ASSERT_TRUE(ChooseTheJournalOnLoopback(d));
            const QPoint overDialog = CornerOf(&d, IDC_PRINTER_LINES);
            ScreenCursorAt(CornerOf(&d, IDOK));
            const GivenUpWait w = GiveUpStalledClick(
                d, sim.Pid(), IDOK, &dlg, [&] { duringWait = ScreenCursorAt(overDialog); },
                [&] {
                    underMessage = ScreenCursorAt(overDialog);
                    wrong = NotTheArrowOver(dlg, d, {IDC_ROWS, IDOK, IDC_DATE_FROM, IDC_OPEN_DATABASE}, looked);
                });
            EXPECT_TRUE(w.stopped) << "the printer could not be stopped";
            EXPECT_TRUE(w.messageUp);
            TestDriver::Click(&d, IDCANCEL);
        });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        // The wait cursor of a theme may be animated: any frame of it, neither of the others.
        EXPECT_TRUE(!duringWait.pixels.empty() && duringWait != ScreenArrow() && duringWait != ScreenDefaultCursor())
            << "during the wait: " << DescribeScreenCursor(duringWait);
        EXPECT_TRUE(underMessage == ScreenArrow()) << "under the message, over the dialog: "
                                                   << DescribeScreenCursor(underMessage);
        EXPECT_GT(looked, 0) << "the dialog covers every control looked at";
        EXPECT_TRUE(wrong.empty()) << "under the message, over the main window:" << Joined(wrong);
    });
    StopJournalPrinter(sim, dir);
}

// "Guida" on a desktop where no program opens its guide: while the desktop's helpers look
// for one (seconds there), the window shows the wait cursor; its message, and the window
// after it, the arrow.
TEST_F(ScreenCursorOnXServer, GuidaShowsTheWaitCursorWhileTheDesktopLooksForAnOpener)
{
    const fs::path program = std::string(VafxHostPath(GetProgramDirectory()));
    const ScopedFileLock lock((program / "Help.lock").string());
    ASSERT_TRUE(lock.Locked());
    const fs::path help = program / "Help";
    fs::create_directories(help);
    std::ofstream(help / "Guida_Murvant.html") << "<html></html>\n";
    // The desktop's helpers: an opener that is there, and a type lookup that says so when it
    // starts, answers nothing (no program for the guide) and holds on until it is let go (or
    // half a minute has passed, should the window never see it run).
    const std::string dir = MakeTestFolder("murvant-no-browser");
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/xdg-open") << "#!/bin/sh\nexit 0\n";
    std::ofstream(dir + "/xdg-mime") << "#!/bin/sh\n: > \"$(dirname \"$0\")/asked\"\n"
                                        "i=0; while [ ! -e \"$(dirname \"$0\")/go\" ] && [ $i -lt 600 ]; do\n"
                                        "sleep 0.05; i=$((i + 1)); done\n";
    for (const char* helper : {"/xdg-open", "/xdg-mime"}) fs::permissions(dir + helper, fs::perms::owner_all);
    const ScopedEnv path("PATH", dir + ":" + std::getenv("PATH"));
    const ScopedEnv opener("VORNEL_XDG_OPEN", nullptr);
    theApp.SetThreadLanguage();

    RunViewer([&](CVornelMurvantDlg& dlg) {
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return vafx::WidgetOf(dlg.GetSafeHwnd())->windowHandle()->isExposed(); }));
        const QPoint overList = CornerOf(&dlg, IDC_ROWS);
        const ScreenCursor before = ScreenCursorAt(overList);
        ScreenCursor duringLookup, underMessage;
        bool asked = false;
        // Once the lookup runs, the pointer over the window; then the lookup ends.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!fs::exists(dir + "/asked")) return;
            watch.stop();
            asked = true;
            duringLookup = ScreenCursorAt(overList);
            std::ofstream(dir + "/go");
        });
        watch.start(20);
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::OnMessageBox([&](const TestDriver::MessageBoxRecord&) { underMessage = ScreenCursorAt(overList); });
        TestDriver::Click(&dlg, IDC_HELP_BUTTON);
        watch.stop();
        ASSERT_TRUE(asked) << "the desktop was not asked for an opener";
        EXPECT_TRUE(before == ScreenArrow()) << "before: " << DescribeScreenCursor(before);
        // The wait cursor of a theme may be animated: any frame of it, neither of the others.
        EXPECT_TRUE(!duringLookup.pixels.empty() && duringLookup != ScreenArrow() && duringLookup != ScreenDefaultCursor())
            << "while the desktop looks for an opener: " << DescribeScreenCursor(duringLookup);
        EXPECT_TRUE(underMessage == ScreenArrow()) << "under the message: " << DescribeScreenCursor(underMessage);
        const ScreenCursor after = ScreenCursorAt(overList);
        EXPECT_TRUE(after == ScreenArrow()) << "after the message: " << DescribeScreenCursor(after);
    });
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    CString noProgram;
    noProgram.LoadString(IDS_SHELL_ERROR_31);
    EXPECT_EQ(TestDriver::MessageBoxes()[0].text, noProgram);
    fs::remove_all(help);
    fs::remove_all(dir);
}
