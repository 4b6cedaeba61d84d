// Opening a printer's database from the main window, end to end: the printer database
// dialog fetches it over FTP from the printer simulator or from a drive-table drive, and
// the window opens the working copy in the Temp folder.
#include "browse_fixture.h"

#include "printersim.h"
#include "ui/wnd/testhooks.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <signal.h>

using namespace browsetest;

namespace {

// The string ids of the message boxes shown (0: another text).
std::vector<UINT> BoxIds()
{
    std::vector<UINT> ids;
    for (const auto& box : TestDriver::MessageBoxes()) {
        UINT id = 0;
        for (UINT k : {IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE, IDS_PRINTER_DATABASE_CORRUPTED})
            if (box.text == Str(k))
                id = k;
        ids.push_back(id);
    }
    return ids;
}

} // namespace

class PrinterOpenTest : public BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        WriteAll(m_dir / "registry.ini",
                 "[SOFTWARE\\Vornel\\PrinterLink]\nFtpUser=sz:Vornel\nFtpPassword=sz:VuviDova\n");
        setenv("VORNEL_REGISTRY", (m_dir / "registry.ini").c_str(), 1);
        // Three printers on the LAN: a good database, a tampered one, a transfer that breaks.
        const char* sql[] = {nullptr, "update OptWorking set Applicability = Applicability - 1 where Id = 1;",
                             nullptr};
        for (int i = 0; i < 3; ++i) {
            SimPrinter p;
            p.address = "127.0.0." + std::to_string(i + 2);
            p.serial = "01010100";
            p.matrf = "REG-" + std::to_string(i + 1);
            p.frees = "8388608";
            p.ftpRoot = (m_dir / ("printer" + std::to_string(i))).string();
            fs::create_directories(fs::path(p.ftpRoot) / "Database");
            fs::copy_file(DefaultCopy(("lan" + std::to_string(i) + ".db").c_str(), sql[i]),
                          fs::path(p.ftpRoot) / "Database" / "Register.db");
            if (i == 2)
                p.dropAfter = 4096;
            m_sim.printers.push_back(p);
        }
        ASSERT_TRUE(m_sim.Start());
        // A printer attached as drive F.
        fs::create_directories(m_dir / "usbF" / "Database");
        fs::copy_file(DefaultCopy("usb.db"), m_dir / "usbF" / "Database" / "Register.db");
        WriteAll(m_dir / "drives.txt", "autodetect=no\nF=" + (m_dir / "usbF").string() +
                                           ";type=removable;serial=0101-0100;label=PRINTER\n");
        setenv("VORNEL_DRIVES", (m_dir / "drives.txt").c_str(), 1);
    }

    void TearDown() override
    {
        m_sim.Stop();
        unsetenv("VORNEL_DRIVES");
        unsetenv("VORNEL_REGISTRY");
        BrowseTest::TearDown();
    }

    // The next printer database dialog fetches from the LAN printer with this
    // registration number; a failed fetch leaves the dialog open, which is then cancelled.
    static void ChooseLanPrinter(const char* registration)
    {
        TestDriver::OnDialog(IDD_SELECT_DB, [=](CDialog& d) {
            TestDriver::Click(&d, IDC_SELECTDB_ETHERNET);
            TestDriver::Click(&d, IDC_SELECTDB_SEARCH_LAN);
            auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_SELECTDB_PRINTERS));
            list->SetCurSel(list->FindStringExact(-1, registration));
            TestDriver::Click(&d, IDOK);
            if (!theApp.m_bFetched)
                TestDriver::Click(&d, IDCANCEL);
        });
    }

    // The next printer database dialog fetches from drive F.
    static void ChooseDrive()
    {
        TestDriver::OnDialog(IDD_SELECT_DB, [](CDialog& d) {
            TestDriver::Click(&d, IDC_SELECTDB_USB);
            static_cast<CComboBox*>(d.GetDlgItem(IDC_SELECTDB_DRIVES))->SetCurSel(0);
            TestDriver::Click(&d, IDOK);
            if (!theApp.m_bFetched)
                TestDriver::Click(&d, IDCANCEL);
        });
    }

    fs::path Host(const CString& path) const { return std::string(VafxHostPath(path)); }

    PrinterSim m_sim;
};

TEST_F(PrinterOpenTest, OverFtpAndFromADriveTheWorkingCopyOpensAndSurvivesTheTempFolderEmptying)
{
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        ChooseLanPrinter("REG-1");
        TestDriver::Click(&dlg, IDC_OPEN_PRINTER);
        ASSERT_EQ(dlg.m_lbCategories.GetCount(), 15);
        EXPECT_EQ(TestDriver::GetText(&dlg, IDC_DATABASE_VERSION), "6");
        EXPECT_EQ(theApp.m_strPrinterAddress, "127.0.0.2");
        EXPECT_TRUE(dlg.m_btnSaveDisk.IsWindowEnabled() && dlg.m_btnSavePrinter.IsWindowEnabled());
        const CString first = dlg.m_strWorkPath;
        EXPECT_EQ(Host(first).parent_path(), m_temp);
        SelectCategory(dlg, "Reparto");
        EXPECT_EQ(Lines(dlg.m_lbElements).at(0), "1. Nome reparto 1");

        // Each later fetch empties the Temp folder first; the copy the window has open
        // stays, and the window keeps working on it when the fetch or the copy fails.
        const auto keepsFirst = [&] {
            EXPECT_EQ(dlg.m_strWorkPath, first);
            EXPECT_TRUE(fs::exists(Host(first)));
            EXPECT_EQ(dlg.m_lbCategories.GetCount(), 15);
            EXPECT_GT(dlg.m_db.execScalar("select count(*) from Department;"), 0);
        };
        TestDriver::AnswerMessageBoxes({IDOK});
        ChooseLanPrinter("REG-3");  // the transfer breaks
        TestDriver::Click(&dlg, IDC_OPEN_PRINTER);
        keepsFirst();
        TestDriver::AnswerMessageBoxes({IDOK});
        ChooseLanPrinter("REG-2");  // a tampered database
        TestDriver::Click(&dlg, IDC_OPEN_PRINTER);
        keepsFirst();
        EXPECT_TRUE(dlg.m_btnSaveDisk.IsWindowEnabled());

        ChooseDrive();
        TestDriver::Click(&dlg, IDC_OPEN_PRINTER);
        EXPECT_NE(dlg.m_strWorkPath, first);
        EXPECT_EQ(Host(dlg.m_strWorkPath).parent_path(), m_temp);
        EXPECT_EQ(theApp.m_strPrinterAddress, "F");
        EXPECT_EQ(dlg.m_lbCategories.GetCount(), 15);
        EXPECT_EQ(dlg.m_lbElements.GetCount(), 0);
    });
    EXPECT_EQ(BoxIds(), (std::vector<UINT>{IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE, IDS_PRINTER_DATABASE_CORRUPTED}));
}

TEST_F(PrinterOpenTest, AStoppedPrinterShowsTheWaitCursorAndEscapeOrCancelEndTheWaitAsAFailedFetch)
{
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        ChooseLanPrinter("REG-1");
        TestDriver::Click(&dlg, IDC_OPEN_PRINTER);
        ASSERT_EQ(dlg.m_lbCategories.GetCount(), 15);
        const CString first = dlg.m_strWorkPath;
        const std::string before = ReadAll(Host(first));

        for (const bool escape : {true, false}) {
            SCOPED_TRACE(escape ? "Escape" : "Annulla");
            const size_t boxes = TestDriver::MessageBoxes().size();
            TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::OnDialog(IDD_SELECT_DB, [&](CDialog& d) {
                TestDriver::Click(&d, IDC_SELECTDB_ETHERNET);
                TestDriver::Click(&d, IDC_SELECTDB_SEARCH_LAN);
                auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_SELECTDB_PRINTERS));
                list->SetCurSel(list->FindStringExact(-1, "REG-1"));
                // The printer stops answering: the fetch waits on its FTP greeting.
                ASSERT_EQ(kill(m_sim.Pid(), SIGSTOP), 0);
                QWidget* window = vafx::WidgetOf(d.GetSafeHwnd());
                QWidget* cancel = vafx::WidgetOf(d.GetDlgItem(IDCANCEL)->GetSafeHwnd());
                bool waitCursor = false;
                QElapsedTimer sinceGivenUp;
                QTimer::singleShot(500, [&] {
                    waitCursor = window->cursor().shape() == Qt::WaitCursor &&
                                 cancel->cursor().shape() == Qt::WaitCursor;
                    sinceGivenUp.start();
                    if (escape)
                        TestDriver::PressKey(&d, VK_ESCAPE);
                    else
                        TestDriver::ClickAt(d.GetDlgItem(IDCANCEL), 5, 5);
                });
                TestDriver::Click(&d, IDOK);
                kill(m_sim.Pid(), SIGCONT);
                EXPECT_TRUE(waitCursor);
                ASSERT_TRUE(sinceGivenUp.isValid());
                EXPECT_LT(sinceGivenUp.elapsed(), 1000);
                EXPECT_EQ(TestDriver::MessageBoxes().size(), boxes + 1) << "the failure message, once";
                // The dialog stays, as after a broken transfer, with its own cursor back.
                EXPECT_FALSE(theApp.m_bFetched);
                EXPECT_TRUE(d.IsWindowVisible());
                EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
                TestDriver::Click(&d, IDCANCEL);
            });
            TestDriver::Click(&dlg, IDC_OPEN_PRINTER);
            EXPECT_EQ(dlg.m_strWorkPath, first);
            EXPECT_EQ(ReadAll(Host(first)), before);
            EXPECT_EQ(dlg.m_lbCategories.GetCount(), 15);
        }
    });
    EXPECT_EQ(BoxIds(), (std::vector<UINT>{IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE}));
}
