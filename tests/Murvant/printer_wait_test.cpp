// Giving up a journal fetch from a printer that stopped answering: the fetch fails at
// once with its message and the dialog is as it was, its cursors included.
#include "stdafx.h"

#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "SelectDbDialog.h"
#include "printersim.h"
#include "testing/tempdir.h"
#include "testing/stalledpeer.h"
#include "testing/testdriver.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

TEST(PrinterWait, EscapeGivesUpAStoppedPrinterAndTheDialogKeepsItsOwnCursors)
{
    const std::string dir = MakeTestFolder("murvant-wait");
    ASSERT_FALSE(dir.empty());
    theApp.SetThreadLanguage();
    PrinterSim sim;
    ASSERT_TRUE(StartJournalPrinter(sim, dir));

    RunViewer([&](CVornelMurvantDlg& dlg) {
        const int mainBefore = WaitCursors(&dlg);
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            ASSERT_TRUE(ChooseTheJournalOnLoopback(d));
            const int before = WaitCursors(&d);

            // The printer stops answering: the fetch waits for its FTP greeting.
            const GivenUpWait w = GiveUpStalledClick(d, sim.Pid(), IDOK, &dlg);
            ASSERT_TRUE(w.stopped);
            EXPECT_TRUE(w.messageUp);
            EXPECT_TRUE(w.arrowUnderMessage) << "the failure message waits for the user under the arrow";
            EXPECT_GT(w.waitingCursors, before);
            ASSERT_TRUE(w.escaped);
            EXPECT_LT(w.msToEnd, 5000) << "Escape ends the fetch";
            EXPECT_TRUE(d.IsWindowVisible());
            EXPECT_EQ(WaitCursors(&d), 0);
            EXPECT_EQ(WaitCursors(&dlg), mainBefore);
            EXPECT_EQ(vafx::WidgetOf(d.GetSafeHwnd())->cursor().shape(), Qt::ArrowCursor);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            TestDriver::Click(&d, IDCANCEL);
        });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        EXPECT_EQ(dlg.m_tables.GetCount(), 0);
    });
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ((LPCTSTR)TestDriver::MessageBoxes()[0].text,
                 "Non \xC3\xA8 stato possibile aprire il database della stampante o salvare il file su disco.");
    StopJournalPrinter(sim, dir);
}

// The program's wait cursor gives way to a message box that waits for the user and comes
// back after it; one begun while the box is up shows.
TEST(PrinterWait, AMessageBoxShowsTheArrowOverAWaitCursorBegunBeforeIt)
{
    RunViewer([](CVornelMurvantDlg&) {
        CWaitCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        bool underBox = true, begunMeanwhile = false, afterThat = true;
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::OnMessageBox([&](const TestDriver::MessageBoxRecord&) {
            underBox = QApplication::overrideCursor() != nullptr;
            {
                CWaitCursor meanwhile;
                begunMeanwhile = QApplication::overrideCursor() != nullptr;
            }
            afterThat = QApplication::overrideCursor() != nullptr;
        });
        AfxMessageBox("Stampante non raggiungibile.");
        EXPECT_FALSE(underBox);
        EXPECT_TRUE(begunMeanwhile);
        EXPECT_FALSE(afterThat);
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
