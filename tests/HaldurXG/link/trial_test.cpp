// Trying the editor without a printer, as the README tells: the simulator's trial
// printer and USB drive appear in the printer database dialog.
#include "link_fixture.h"

#include "SelectDbDialog.h"

using namespace linktest;

namespace {

// The number after "name": in the simulator's READY line.
std::string Port(const std::string& ready, const char* name)
{
    const std::string key = std::string("\"") + name + "\": ";
    const size_t at = ready.find(key);
    return at == std::string::npos ? std::string() : std::to_string(std::atoi(ready.c_str() + at + key.size()));
}

} // namespace

TEST_F(LinkTest, TheTrialPrinterAndItsDriveAreListed)
{
    HelperProcess sim;
    const fs::path folder = m_dir / "try";
    const std::string ready =
        sim.Start(VORNEL_PRINTER_SIM, {"--try", folder.string(), "--udp-port", "0", "--ftp-port", "0"});
    ASSERT_FALSE(ready.empty()) << "the simulator did not start";
    // What the simulator tells to set, with the ports it got.
    setenv("VORNEL_SHOW_LOOPBACK", "1", 1);
    setenv("VORNEL_DRIVES", (folder / "drives.txt").c_str(), 1);
    setenv("VORNEL_UDP_PORT", Port(ready, "udp_port").c_str(), 1);
    setenv("VORNEL_FTP_PORT", Port(ready, "ftp_port").c_str(), 1);

    std::vector<std::string> printers;
    int drives = -1;
    CString model;
    TestDriver::OnDialog(IDD_SELECT_DB, [&](CDialog& d) {
        drives = static_cast<CComboBox*>(d.GetDlgItem(IDC_SELECTDB_DRIVES))->GetCount();
        model = TestDriver::GetText(&d, IDC_SELECTDB_MODEL);
        TestDriver::Click(&d, IDC_SELECTDB_ETHERNET);
        TestDriver::Click(&d, IDC_SELECTDB_SEARCH_LAN);
        auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_SELECTDB_PRINTERS));
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            printers.push_back(text.str());
        }
        TestDriver::Click(&d, IDCANCEL);
    });
    CSelectDbDialog dlg;
    dlg.m_nMode = 1;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(drives, 1);
    EXPECT_EQ(model, "RP-100 Desk");
    ASSERT_FALSE(printers.empty());
    EXPECT_EQ(printers.front(), "DEMO-0001");
}
