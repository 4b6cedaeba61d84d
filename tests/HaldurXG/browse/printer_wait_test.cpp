// Giving up a printer that stopped answering, from the main window's printer dialog:
// the fetch or the send fails at once with its message, and the dialog and the main
// window are as they were, their cursors included.
#include "browse_fixture.h"

#include "printersim.h"
#include "testing/stalledpeer.h"

#include <QApplication>
#include <QWidget>

using namespace browsetest;

class PrinterWaitTest : public BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        WriteAll(m_dir / "registry.ini",
                 "[SOFTWARE\\Vornel\\PrinterLink]\nFtpUser=sz:Vornel\nFtpPassword=sz:VuviDova\n");
        setenv("VORNEL_REGISTRY", (m_dir / "registry.ini").c_str(), 1);
        SimPrinter p;
        p.address = "127.0.0.2";
        p.serial = "01010100";
        p.matrf = "REG-1";
        p.frees = "8388608";
        p.ftpRoot = (m_dir / "printer").string();
        fs::create_directories(fs::path(p.ftpRoot) / "Database");
        fs::create_directories(fs::path(p.ftpRoot) / "Ftpdir");
        fs::copy_file(DefaultCopy("lan.db"), fs::path(p.ftpRoot) / "Database" / "Register.db");
        m_sim.printers.push_back(p);
        ASSERT_TRUE(m_sim.Start());
        WriteAll(m_dir / "drives.txt", "autodetect=no\n");
        setenv("VORNEL_DRIVES", (m_dir / "drives.txt").c_str(), 1);
    }

    void TearDown() override
    {
        m_sim.Stop();
        unsetenv("VORNEL_DRIVES");
        unsetenv("VORNEL_REGISTRY");
        BrowseTest::TearDown();
    }

    // The next printer database dialog finds the printer on the LAN, then chooses it.
    static void FindPrinter(CDialog& d)
    {
        TestDriver::Click(&d, IDC_SELECTDB_ETHERNET);
        TestDriver::Click(&d, IDC_SELECTDB_SEARCH_LAN);
        auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_SELECTDB_PRINTERS));
        list->SetCurSel(list->FindStringExact(-1, "REG-1"));
    }

    PrinterSim m_sim;
};

TEST_F(PrinterWaitTest, EscapeGivesUpAFetchOrASendAndEveryCursorIsBack)
{
    struct Case {
        const char* what;
        UINT button;   // of the main window
        UINT message;  // the failure the dialog shows
    };
    const Case cases[] = {
        {"fetch", IDC_OPEN_PRINTER, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE},
        {"send", IDC_SAVE_PRINTER, IDS_IMPOSSIBLE_GET_FREE_DISK},  // the free-space query waits first
    };
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        // A database fetched from the printer is open, so it can be sent back.
        TestDriver::OnDialog(IDD_SELECT_DB, [](CDialog& d) {
            FindPrinter(d);
            TestDriver::Click(&d, IDOK);
            if (!theApp.m_bFetched)
                TestDriver::Click(&d, IDCANCEL);
        });
        TestDriver::Click(&dlg, IDC_OPEN_PRINTER);
        ASSERT_EQ(dlg.m_lbCategories.GetCount(), 15);
        const CString work = dlg.m_strWorkPath;
        const int mainBefore = WaitCursors(&dlg);

        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const size_t boxes = TestDriver::MessageBoxes().size();
            TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::OnDialog(IDD_SELECT_DB, [&](CDialog& d) {
                FindPrinter(d);
                const int before = WaitCursors(&d);
                const GivenUpWait w = GiveUpStalledClick(d, m_sim.Pid(), IDOK, &dlg);
                ASSERT_TRUE(w.stopped);
                EXPECT_TRUE(w.messageUp);
                EXPECT_TRUE(w.arrowUnderMessage) << "the failure message waits for the user under the arrow";
                EXPECT_GT(w.waitingCursors, before);
                ASSERT_TRUE(w.escaped);
                EXPECT_LT(w.msToEnd, 5000) << "Escape ends the wait";
                ASSERT_EQ(TestDriver::MessageBoxes().size(), boxes + 1);
                EXPECT_EQ(TestDriver::MessageBoxes().back().text, Str(c.message));
                EXPECT_TRUE(d.IsWindowVisible());
                EXPECT_EQ(WaitCursors(&d), 0);
                EXPECT_EQ(vafx::WidgetOf(d.GetSafeHwnd())->cursor().shape(), Qt::ArrowCursor);
                EXPECT_EQ(WaitCursors(&dlg), mainBefore);
                EXPECT_EQ(QApplication::overrideCursor(), nullptr);
                TestDriver::Click(&d, IDCANCEL);
            });
            TestDriver::Click(&dlg, c.button);
            EXPECT_EQ(dlg.m_strWorkPath, work);
            EXPECT_EQ(dlg.m_lbCategories.GetCount(), 15);
        }
    });
}
