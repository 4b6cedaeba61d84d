// The printer database dialog and the printer model dialog, driven as a user
// would, against the printer simulator and a drive-table folder.
#include "link_fixture.h"

#include "SelectDbDialog.h"
#include "SelectPrinterDialog.h"

using namespace linktest;

namespace {

// Both helpers cast the control without a check, so they are used only inside OnDialog callbacks,
// while the select-database dialog and its controls exist.
CListBox* Printers(CDialog& d) { return static_cast<CListBox*>(d.GetDlgItem(IDC_SELECTDB_PRINTERS)); }
CComboBox* Drives(CDialog& d) { return static_cast<CComboBox*>(d.GetDlgItem(IDC_SELECTDB_DRIVES)); }

// The rows of the LAN list: registration number and model shown for each.
std::vector<std::pair<std::string, std::string>> LanRows(CDialog& d)
{
    std::vector<std::pair<std::string, std::string>> rows;
    CListBox* list = Printers(d);
    // The count is read again on each pass, and rows come back in list order.
    for (int i = 0; i < list->GetCount(); ++i) {
        CString text;
        list->GetText(i, text);
        // SetCurSel alone does not notify the parent, so LBN_SELCHANGE is sent by hand to make the
        // dialog refresh its model field for the row just selected.
        list->SetCurSel(i);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SELECTDB_PRINTERS, LBN_SELCHANGE),
                      (LPARAM)list->GetSafeHwnd());
        // The model field is read only after the notification has been handled, so it belongs to
        // row i and not to the row selected before it.
        rows.emplace_back(text.str(), TestDriver::GetText(&d, IDC_SELECTDB_MODEL).str());
    }
    return rows;
}

// FindStringExact with -1 searches the whole list from the start and returns the first exact
// match, or LB_ERR if there is none. Each printer shows three rows, so this is the first row of
// that printer.
int RowOf(CDialog& d, const char* registration)
{
    return Printers(d)->FindStringExact(-1, registration);
}

} // namespace

class PrinterDialogs : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        // The expectations below show the first serial as "RP-100 Desk" with registration REG-1,
        // and the second as "RP-100 Desk LAN" with REG-2.
        const char* serials[] = {"01010100", "08010100"};
        for (int i = 0; i < 2; ++i) {
            SimPrinter p;
            p.address = "127.0.0." + std::to_string(i + 2);
            p.serial = serials[i];
            p.matrf = "REG-" + std::to_string(i + 1);
            p.frees = "8388608";
            p.ftpRoot = (m_dir / ("printer" + std::to_string(i))).string();
            fs::create_directories(fs::path(p.ftpRoot) / "Ftpdir");
            MakeDatabase(fs::path(p.ftpRoot) / "Database" / "Register.db", 6, 10000);
            m_sim.printers.push_back(p);
        }
        ASSERT_TRUE(m_sim.Start());
        MakeDatabase(m_dir / "usbF" / "Database" / "Register.db", 6, 1000);
        // F is the only drive in the table. Its serial gives product code 0101-0100, which is why
        // the drive list starts with one entry.
        SetDrives({"F=" + (m_dir / "usbF").string() + ";type=removable;serial=0101-0100;label=PRINTER"});
        // theApp is shared by every test in the process. These fields are cleared so that no
        // fetched, saved, model or connection state (-1: none) carries over between tests.
        theApp.m_strProductCode.Empty();
        theApp.m_strModelName.Empty();
        theApp.m_bFetched = theApp.m_bPrinterSaved = 0;
        theApp.m_nConnection = -1;
        theApp.m_strPrinterAddress.Empty();
        theApp.m_strFetchedFile.Empty();
    }

    // The database open in the editor: a working copy of model 0101-0100.
    fs::path OpenWorkingCopy(const char* name, int version, int bytes = 0)
    {
        // Setting the product code makes save mode list only printers of this code, so in the save
        // tests the REG-2 printer drops out.
        theApp.m_strProductCode = "0101-0100";
        fs::path work = m_temp / name;
        MakeDatabase(work, version, bytes);
        // The save dialog sends the file this path points to.
        theApp.m_strSavePath = work.c_str();
        return work;
    }

    // Runs the dialog in save mode for the open database's version.
    static int RunSaveDialog(int version)
    {
        CSelectDbDialog dlg;
        // The save tests use mode 0 and the open tests use mode 1.
        dlg.m_nMode = 0;
        // This version is compared with the target's database version. The refused-save test
        // passes 7 against the printers' 6 and gets IDS_PRINTER_DATABASE_OLDER.
        dlg.m_nDbVersion = version;
        return dlg.DoModal();
    }
};

TEST_F(PrinterDialogs, OpenOverTheLanListsEveryPrinterAndFetchesTheChosenOne)
{
    TestDriver::OnDialog(IDD_SELECT_DB, [&](CDialog& d) {
        // The interface field shows "lo", the loopback interface that the simulator's addresses
        // live on.
        EXPECT_EQ(TestDriver::GetText(&d, IDC_SELECTDB_INTERFACE), "lo");
        TestDriver::Click(&d, IDC_SELECTDB_ETHERNET);
        TestDriver::Click(&d, IDC_SELECTDB_SEARCH_LAN);
        auto rows = LanRows(d);
        // The rows are compared as a multiset because the order in which the printers answer is
        // not fixed. Each printer contributes three identical rows.
        std::multiset<std::pair<std::string, std::string>> got(rows.begin(), rows.end());
        EXPECT_EQ(got, (std::multiset<std::pair<std::string, std::string>>{
                           {"REG-1", "RP-100 Desk"}, {"REG-1", "RP-100 Desk"}, {"REG-1", "RP-100 Desk"},
                           {"REG-2", "RP-100 Desk LAN"}, {"REG-2", "RP-100 Desk LAN"}, {"REG-2", "RP-100 Desk LAN"}}));
        // The first REG-2 row belongs to printers[1], so the fetch must come from 127.0.0.3.
        Printers(d)->SetCurSel(RowOf(d, "REG-2"));
        TestDriver::Click(&d, IDOK);
        // If OK did not fetch, the dialog stays open. Cancel closes it so that DoModal returns and
        // the expectations below can report the failure.
        if (!theApp.m_bFetched)
            TestDriver::Click(&d, IDCANCEL);  // the fetch failed: end the test
    });
    CSelectDbDialog dlg;
    dlg.m_nMode = 1;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(theApp.m_bFetched, 1);
    // A LAN fetch gives connection 0. The USB fetch in a later test gives 1.
    EXPECT_EQ(theApp.m_nConnection, 0);
    EXPECT_EQ(theApp.m_strPrinterAddress, "127.0.0.3");
    EXPECT_EQ(theApp.m_strModelName, "RP-100 Desk LAN");
    // The fetched file name is relative to the Temp folder. The copy must match the printer's
    // Database/Register.db byte for byte.
    EXPECT_TRUE(SameFile(m_temp / theApp.m_strFetchedFile.str(), fs::path(m_sim.printers[1].ftpRoot) / "Database" / "Register.db"));
}

TEST_F(PrinterDialogs, SaveOverTheLanListsOnlyTheOpenModelAndSends)
{
    fs::path work = OpenWorkingCopy("66666_temp.db", 6, 5000);
    // One answer is queued, for the success box.
    TestDriver::AnswerMessageBoxes({IDOK});
    TestDriver::OnDialog(IDD_SELECT_DB, [&](CDialog& d) {
        TestDriver::Click(&d, IDC_SELECTDB_ETHERNET);
        TestDriver::Click(&d, IDC_SELECTDB_SEARCH_LAN);
        auto rows = LanRows(d);
        // Only printers[0] has product code 0101-0100, so its three REG-1 rows are the whole list.
        EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>(3, {"REG-1", "RP-100 Desk"})));
        Printers(d)->SetCurSel(0);
        TestDriver::Click(&d, IDOK);
        if (!theApp.m_bPrinterSaved)
            TestDriver::Click(&d, IDCANCEL);  // the save failed: end the test
    });
    EXPECT_EQ(RunSaveDialog(6), IDOK);
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_SUCCESSFULLY_SAVED});
    // The success box carries the information icon.
    EXPECT_EQ(TestDriver::MessageBoxes().at(0).type & MB_ICONMASK, (UINT)MB_ICONINFORMATION);
    EXPECT_EQ(theApp.m_bPrinterSaved, 1);
    // The upload lands in printer 0's Ftpdir as Register.db and must equal the working copy byte
    // for byte.
    EXPECT_TRUE(SameFile(fs::path(m_sim.printers[0].ftpRoot) / "Ftpdir" / "Register.db", work));
}

TEST_F(PrinterDialogs, CommandsThatArriveWhileASaveWaitsAreIgnored)
{
    OpenWorkingCopy("88888_temp.db", 6, 5000);
    // One spare answer is queued. Boxes() still has to be exactly the success box, so a second box
    // raised by one of the posted commands would make the check fail.
    TestDriver::AnswerMessageBoxes({IDOK, IDOK});
    TestDriver::OnDialog(IDD_SELECT_DB, [&](CDialog& d) {
        TestDriver::Click(&d, IDC_SELECTDB_ETHERNET);
        TestDriver::Click(&d, IDC_SELECTDB_SEARCH_LAN);
        Printers(d)->SetCurSel(0);
        // Reach the dialog while the save waits for the printer's answers.
        for (int id : {IDCANCEL, IDOK, (int)IDC_SELECTDB_SEARCH_LAN})
            d.PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)d.GetDlgItem(id)->GetSafeHwnd());
        // The posted Cancel, OK, search and WM_CLOSE wait in the queue. The synchronous OK click
        // below starts the save, and these messages are dispatched while it runs.
        d.PostMessage(WM_CLOSE);
        TestDriver::Click(&d, IDOK);
        if (!theApp.m_bPrinterSaved)
            TestDriver::Click(&d, IDCANCEL);
    });
    // IDOK with a single success box shows that the queued Cancel and WM_CLOSE closed nothing and
    // the queued OK started no second save.
    EXPECT_EQ(RunSaveDialog(6), IDOK);
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_SUCCESSFULLY_SAVED});
    EXPECT_EQ(theApp.m_bPrinterSaved, 1);
}

TEST_F(PrinterDialogs, OkWithoutAPrinterAsksForOneAndEnterInTheDriveListIsOk)
{
    TestDriver::AnswerMessageBoxes({IDOK});
    TestDriver::OnDialog(IDD_SELECT_DB, [&](CDialog& d) {
        // The drive was found at start; on the LAN nothing is chosen yet.
        EXPECT_EQ(Drives(d)->GetCount(), 1);
        // The model field already names the drive's model before any interface is chosen.
        EXPECT_EQ(TestDriver::GetText(&d, IDC_SELECTDB_MODEL), "RP-100 Desk");
        TestDriver::Click(&d, IDC_SELECTDB_ETHERNET);
        // Ethernet is selected but no search has run and no row is chosen, so OK must raise
        // IDS_NO_PRINTER_SELECTED and leave the dialog open.
        TestDriver::Click(&d, IDOK);
        EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_NO_PRINTER_SELECTED});
        EXPECT_TRUE(d.IsWindowVisible());
        TestDriver::Click(&d, IDC_SELECTDB_USB);
        Drives(d)->SetFocus();
        // Enter in the drive combo box acts as OK and fetches from drive F.
        TestDriver::PressKey(Drives(d), VK_RETURN);
        if (!theApp.m_bFetched)
            TestDriver::Click(&d, IDCANCEL);  // Enter did not fetch: end the test
    });
    CSelectDbDialog dlg;
    dlg.m_nMode = 1;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(theApp.m_bFetched, 1);
    EXPECT_EQ(theApp.m_nConnection, 1);
    // For a USB fetch, the printer address is the drive letter.
    EXPECT_EQ(theApp.m_strPrinterAddress, "F");
    EXPECT_EQ(theApp.m_strProductCode, "0101-0100");
    // The copy is compared by its sqlite3 dump and version, not by its bytes.
    EXPECT_TRUE(SameDatabase(m_temp / theApp.m_strFetchedFile.str(), m_dir / "usbF" / "Database" / "Register.db"));
}

TEST_F(PrinterDialogs, CancelAfterAFailedSaveLeavesTheSavedFlagClear)
{
    // The flag is set first, so the check at the end proves that the refused save cleared it.
    theApp.m_bPrinterSaved = 1;
    OpenWorkingCopy("77777_temp.db", 7);  // the printer's version 6 is older: the save is refused
    TestDriver::AnswerMessageBoxes({IDOK});
    TestDriver::OnDialog(IDD_SELECT_DB, [&](CDialog& d) {
        // OK goes to the target chosen when the dialog opened. Every target here holds version 6,
        // which is older than 7, so the save is refused and Cancel then closes the dialog.
        TestDriver::Click(&d, IDOK);
        TestDriver::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(RunSaveDialog(7), IDCANCEL);
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_PRINTER_DATABASE_OLDER});
    EXPECT_EQ(theApp.m_bPrinterSaved, 0);
}

TEST_F(PrinterDialogs, ModelDialogPreselectsTheFirstModelAndSetsItOnOk)
{
    TestDriver::OnDialog(IDD_SELECT_PRINTER, [&](CDialog& d) {
        auto* models = static_cast<CComboBox*>(d.GetDlgItem(IDC_SELECTPRINTER_MODELS));
        // The combo box lists 13 models, and the first one is selected before the user acts.
        EXPECT_EQ(models->GetCount(), 13);
        EXPECT_EQ(models->GetCurSel(), 0);
        TestDriver::PressKey(models, VK_RETURN);
        if (theApp.m_strModelName.IsEmpty())
            TestDriver::Click(&d, IDCANCEL);  // Enter did not take the model
    });
    CSelectPrinterDialog first;
    EXPECT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(theApp.m_strModelName, "RP-100 Desk");
    EXPECT_EQ(theApp.m_strProductCode, "0101-0100");

    TestDriver::OnDialog(IDD_SELECT_PRINTER, [&](CDialog& d) {
        // A different model is chosen and then cancelled, so the model set by the first dialog has
        // to remain.
        static_cast<CComboBox*>(d.GetDlgItem(IDC_SELECTPRINTER_MODELS))->SetCurSel(2);
        TestDriver::Click(&d, IDCANCEL);
    });
    CSelectPrinterDialog cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(theApp.m_strModelName, "RP-100 Desk");
}
