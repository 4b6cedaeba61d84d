// The Ethernet settings window: its pages by the tables the file has, the rows
// that apply, the edit dialogs writing bound values, the UDP server's port checks,
// and the closed message.
#include "tools_fixture.h"

#include "EthernetSettings.h"

using namespace toolstest;

// Each test creates its own ethernet.db in the fixture's folder. A current model is set before any
// window opens, because the rows listed depend on the model and edition bits in their masks.
class EthernetWindow : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        CProductTargetFunctions().SetCurrentModel(1, "0101-0100");
        m_db = m_dir / "ethernet.db";
    }

    // The five network tables every database has; with `optional` the four others.
    void MakeDatabase(bool optional)
    {
        CProductTargetFunctions f;
        CppSQLite3DB db;
        db.open(m_db.c_str());
        // Every table ends with Applicability and Taxation, the masks that decide which rows the
        // window lists.
        const char* tables[] = {
            "ProEmail (Id INTEGER PRIMARY KEY, Description VARCHAR(22), Text VARCHAR(42), Applicability INTEGER, "
            "Taxation INTEGER)",
            "ProNetAddress (Id INTEGER PRIMARY KEY, Description VARCHAR(22), Address VARCHAR(16), Applicability "
            "INTEGER, Taxation INTEGER)",
            "ProSMTPServer (Id INTEGER PRIMARY KEY, Description VARCHAR(22), SMTP_Server_Address VARCHAR(42), "
            "Printer_Email VARCHAR(42), SMTP_Server_Port INTEGER default 26, Applicability INTEGER, Taxation INTEGER)",
            "ProUDPClient (Id INTEGER PRIMARY KEY, Description VARCHAR(22), UDP_ClPort INTEGER, UDP_Client_Address "
            "VARCHAR(16), Server_Name VARCHAR(42), Applicability INTEGER, Taxation INTEGER)",
            "ProUDPServer (Id INTEGER PRIMARY KEY, Description VARCHAR(22), UDP_RxSvPort INTEGER default 15021, "
            "UDP_TxSvPort INTEGER default 0, ReplyMode INTEGER default 0, UDP_Server_Address VARCHAR(16), "
            "UDP_Server_Name VARCHAR(42), Applicability INTEGER, Taxation INTEGER)",
        };
        for (const char* t : tables) db.execDML(CString("create table ") + t + ";");
        // Ids out of order; 3 lacks the model bit, 4 the edition bit, 5 has an empty Taxation.
        CppSQLite3Statement st = db.compileStatement("insert into ProEmail values (?, ?, ?, ?, ?);");
        struct Row {
            int id;
            CString description, text;
            const char* applicability;
            const char* taxation;
        } rows[] = {{2, "OGGETTO", "Scontrino", "-1", "-1"},
                    {1, f.ToPrinterString("CITTÀ"), f.ToPrinterString("Però"), "-1", "2"},
                    {3, "NON MODELLO", "x", "0", "-1"},
                    {4, "NON EDIZIONE", "x", "-1", "1"},
                    {5, "SENZA EDIZIONE", "x", "-1", ""}};
        for (const Row& r : rows) {
            st.bind(1, r.id);
            st.bind(2, (const char*)r.description);
            st.bind(3, (const char*)r.text);
            st.bind(4, r.applicability);
            st.bind(5, r.taxation);
            st.execDML();
        }
        // These addresses are not in four-byte dotted form;
        // AddressesAreShownAsFourBytesAndStoredDotted checks how each is shown.
        db.execDML("insert into ProNetAddress values (1, 'LOCALIP', '10.20', -1, -1), (2, 'SUBNET', '300.1.1.1', -1, -1), "
                   "(3, 'GATEWAY', '', -1, -1);");
        db.execDML("insert into ProSMTPServer values (1, 'IMPOSTAZ.SERVER SMTP', '10.0.0.1', 'a@b.it', 26, -1, -1);");
        db.execDML("insert into ProUDPClient values (1, 'IMPOSTAZ. CLIENT UDP', 15022, '10.0.0.2', '', -1, -1);");
        db.execDML("insert into ProUDPServer values (1, 'IMPOSTAZ. SERVER UDP', 15021, 0, 5, '10.0.0.3', 'SRV', -1, -1);");
        // With optional set, the four tables behind the FTP, registration and TCP pages and the
        // secure SMTP list are added, one row each.
        if (optional) {
            db.execDML("create table ProSMTPSServer (Id INTEGER PRIMARY KEY, Description VARCHAR(22), SMTPS_Serv_Addr "
                       "VARCHAR(42), SMTPS_Serv_Port INTEGER, Printer_Email VARCHAR(42), UserName VARCHAR(42), Password "
                       "VARCHAR(42), Authentication INTEGER, Applicability INTEGER, Taxation INTEGER);");
            db.execDML("insert into ProSMTPSServer values (1, 'SMTP SICURO', 'smtp.example.it', 465, 'a@b.it', 'u', "
                       "'secret', 4, -1, -1);");
            db.execDML("create table ProPorthold (Id INTEGER PRIMARY KEY, Description VARCHAR(22), Host_FTP_Addr "
                       "VARCHAR(42), Host_FTP_Port INTEGER, Host_FTP_Username VARCHAR(42), Host_FTP_Password "
                       "VARCHAR(42), Applicability INTEGER, Taxation INTEGER);");
            db.execDML("insert into ProPorthold values (1, 'SERVER FTP', 'ftp.example.it', 21, 'user', 'old', -1, -1);");
            db.execDML("create table ProRegistration (Id INTEGER PRIMARY KEY, Description VARCHAR(22), LicenseCode "
                       "VARCHAR(42), ClientCode VARCHAR(42), ShopName VARCHAR(42), InstallerCode VARCHAR(42), "
                       "Applicability INTEGER, Taxation INTEGER);");
            db.execDML("insert into ProRegistration values (1, 'REGISTRAZIONE', 'L1', 'C1', 'Negozio', 'I1', -1, -1);");
            db.execDML("create table ProTCPClient (Id INTEGER PRIMARY KEY, Description VARCHAR(22), TCP_Client_Address "
                       "VARCHAR(16), TCP_Client_Port INTEGER, TCP_Client_Name VARCHAR(42), Applicability INTEGER, "
                       "Taxation INTEGER);");
            db.execDML("insert into ProTCPClient values (1, 'CLIENT TCP', '10.0.0.4', 9100, 'CASSA', -1, -1);");
        }
    }

    CEthernetSettings* Open(bool optional)
    {
        MakeDatabase(optional);
        // The window reads the database from theApp's path, so the path must be set before it is
        // constructed.
        theApp.m_strDatabasePath = m_db.c_str();
        return new CEthernetSettings(nullptr);
    }

    // Returns the text of one column for every item, in list order.
    static std::vector<CString> Column(CListCtrl& list, int column)
    {
        std::vector<CString> texts;
        for (int i = 0; i < list.GetItemCount(); ++i)
            texts.push_back(list.GetItemText(i, column));
        return texts;
    }

    // Selects only the given row and clears the selection of every other row; a row outside the
    // list leaves nothing selected.
    static void Select(CListCtrl& list, int row)
    {
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }

    // Sends the page the NM_CLICK notification that a user's click on the list would send. The
    // page then makes that list the one the Modify button edits.
    static void ClickList(CPropertyPage& page, CListCtrl& list)
    {
        NMHDR nm = {list.GetSafeHwnd(), (UINT_PTR)list.GetDlgCtrlID(), (UINT)NM_CLICK};
        page.SendMessage(WM_NOTIFY, list.GetDlgCtrlID(), (LPARAM)&nm);
    }

    // Reads one value from the test's database file.
    CString Value(const char* sql) { return SingleValue(m_db, sql); }

    fs::path m_db;
};

TEST_F(EthernetWindow, ThePagesFollowTheTablesTheFileHas)
{
    // The same file name is used for both runs: the first database is removed at the end of its
    // loop so the second can be created from scratch.
    for (bool optional : {false, true}) {
        CEthernetSettings* w = Open(optional);
        std::vector<CPropertyPage*> pages;
        for (int i = 0; i < w->m_sheet.GetPageCount(); ++i)
            pages.push_back(w->m_sheet.GetPage(i));
        // The page order is fixed: three pages always, then the three optional pages after them.
        std::vector<CPropertyPage*> expected = {&w->m_pageEmail, &w->m_pageNetAddress, &w->m_pageSmtpUdp};
        if (optional)
            expected.insert(expected.end(), {&w->m_pageFtp, &w->m_pageRegistration, &w->m_pageTcp});
        EXPECT_EQ(pages, expected);
        // The sheet is a child at the top left, above the buttons.
        EXPECT_EQ(w->m_sheet.GetParent(), w);
        CRect sheet, button;
        w->m_sheet.GetWindowRect(&sheet);
        w->m_btnClose.GetWindowRect(&button);
        w->ScreenToClient(&sheet);
        w->ScreenToClient(&button);
        EXPECT_EQ(sheet.TopLeft(), CPoint(0, 0));
        EXPECT_LE(sheet.bottom, button.top);
        // The secure SMTP list shows only with its table.
        w->m_sheet.SetActivePage(&w->m_pageSmtpUdp);
        // List 3 of the SMTP and UDP page is the secure SMTP list.
        EXPECT_EQ((w->m_pageSmtpUdp.List(3).GetStyle() & WS_VISIBLE) != 0, optional);
        w->EndTool();
        fs::remove(m_db);
    }
}

TEST_F(EthernetWindow, ListsTheRowsThatApplyAndWritesAnEmailTextInThePrinterCharacterSet)
{
    CEthernetSettings* w = Open(false);
    CListCtrl& list = w->m_pageEmail.List(0);
    // Rows 3, 4 and 5 are left out for their masks, so only Ids 1 and 2 remain. Their texts are
    // shown converted back from the printer character set.
    EXPECT_EQ(Column(list, 0), (std::vector<CString>{"CITTÀ", "OGGETTO"}));
    EXPECT_EQ(Column(list, 1), (std::vector<CString>{"Però", "Scontrino"}));
    // The row whose description is not ASCII is found and written; the text keeps its apostrophe.
    CString shown;
    // The handler runs when the edit dialog opens: it records the shown text, types a new one and
    // confirms.
    TestDriver::OnDialog(IDD_ETH_EMAIL_MODIFIER, [&](CDialog& d) {
        shown = TestDriver::GetText(&d, IDC_ETH_EMAIL_TEXT);
        TestDriver::SetText(&d, IDC_ETH_EMAIL_TEXT, "L'è così");
        TestDriver::Click(&d, IDOK);
    });
    Select(list, 0);
    TestDriver::Click(w, IDC_ETH_MODIFY);
    EXPECT_EQ(shown, "Però");
    // The new text is stored in the printer character set and shown unconverted; the apostrophe
    // reaches the file unchanged.
    EXPECT_EQ(Value("select Text from ProEmail where Id = 1"), CProductTargetFunctions().ToPrinterString("L'è così"));
    EXPECT_EQ(Column(list, 1), (std::vector<CString>{"L'è così", "Scontrino"}));
    // A confirmed edit marks the page as changed.
    EXPECT_EQ(w->m_pageEmail.m_bChanged, 1);
    // Enter on the page does nothing.
    const HWND h = w->GetSafeHwnd();
    // The window handle is kept so the test can check that the window still exists after Enter.
    TestDriver::PressKey(&list, VK_RETURN);
    TestDriver::Pump(10);
    EXPECT_TRUE(::IsWindow(h));
    w->EndTool();
}

TEST_F(EthernetWindow, AddressesAreShownAsFourBytesAndStoredDotted)
{
    CEthernetSettings* w = Open(false);
    w->m_sheet.SetActivePage(&w->m_pageNetAddress);
    CListCtrl& list = w->m_pageNetAddress.List(0);
    struct Case {
        int row;
        const char* shown;
    } cases[] = {{0, "0.0.10.20"}, {1, "44.1.1.1"}, {2, "0.0.0.0"}};
    for (const Case& c : cases) {
        CString text;
        TestDriver::OnDialog(IDD_ETH_NETADDRESS_MODIFIER, [&](CDialog& d) {
            text = TestDriver::GetText(&d, IDC_ETH_NETADDRESS_ADDRESS);
            TestDriver::Click(&d, IDOK);
        });
        Select(list, c.row);
        // ModifySelected is called on the page directly, without the Modify button.
        w->m_pageNetAddress.ModifySelected();
        EXPECT_EQ(text, c.shown);
    }
    // Confirming each dialog unchanged stores what it showed, in dotted form.
    EXPECT_EQ(Value("select group_concat(Address, '|') from ProNetAddress order by Id"), "0.0.10.20|44.1.1.1|0.0.0.0");
    w->EndTool();
}

TEST_F(EthernetWindow, TheFtpPasswordIsStoredExactlyAndNeverListed)
{
    CEthernetSettings* w = Open(true);
    w->m_sheet.SetActivePage(&w->m_pageFtp);
    CListCtrl& list = w->m_pageFtp.List(0);
    // The password column shows a fixed mask, not the stored password.
    EXPECT_EQ(list.GetItemText(0, 4), "********");
    TestDriver::OnDialog(IDD_ETH_FTP_MODIFIER, [&](CDialog& d) {
        EXPECT_EQ(TestDriver::GetText(&d, IDC_ETH_FTP_PORT), "21");
        TestDriver::SetText(&d, IDC_ETH_FTP_USER, "o'neil");
        TestDriver::SetText(&d, IDC_ETH_FTP_PASSWORD, "a'b");
        // An empty port is accepted without a message box.
        TestDriver::SetText(&d, IDC_ETH_FTP_PORT, "");
        TestDriver::Click(&d, IDOK);
    });
    Select(list, 0);
    TestDriver::Click(w, IDC_ETH_MODIFY);
    // Concatenation with || gives NULL if any part is NULL, so this result shows the emptied port
    // is stored as empty text. The apostrophes are kept exactly.
    EXPECT_EQ(Value("select Host_FTP_Password || '|' || Host_FTP_Username || '|' || Host_FTP_Port from ProPorthold"),
              "a'b|o'neil|");
    EXPECT_EQ(list.GetItemText(0, 3), "o'neil");
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
    w->EndTool();
}

TEST_F(EthernetWindow, TheUdpServerConfirmsAnotherReceivingPortAndRefusesAnEmptyOne)
{
    CEthernetSettings* w = Open(false);
    w->m_sheet.SetActivePage(&w->m_pageSmtpUdp);
    CEthernetSettings_SMTPUDP& page = w->m_pageSmtpUdp;
    // Reply mode 5 is listed as a broadcast answer.
    EXPECT_EQ(page.List(2).GetItemText(0, 4), Str(IDS_ETH_BROADCAST_ANSWER));
    // Nothing happens before a list was clicked.
    Select(page.List(2), 0);
    bool opened = false;
    // OnEveryDialog would cancel any dialog that opened; Reset removes it before the next part.
    TestDriver::OnEveryDialog(IDD_ETH_UDPSERVER_MODIFIER, [&](CDialog& d) {
        opened = true;
        d.EndDialog(IDCANCEL);
    });
    TestDriver::Click(w, IDC_ETH_MODIFY);
    EXPECT_FALSE(opened);
    TestDriver::Reset();

    ClickList(page, page.List(2));
    EXPECT_EQ(page.m_nActiveList, 2);
    int replyAtStart = 0;
    // 15022: No keeps the dialog open; an empty transmit port is refused after Yes;
    // then Yes with both ports writes (the reply mode, never chosen, stays 5).
    TestDriver::AnswerMessageBoxes({IDNO, IDYES, IDOK, IDYES});
    TestDriver::OnDialog(IDD_ETH_UDPSERVER_MODIFIER, [&](CDialog& d) {
        // The stored reply mode 5 has no entry in the combo box, so nothing is selected and the
        // result is -1.
        replyAtStart = static_cast<CComboBox*>(d.GetDlgItem(IDC_ETH_REPLY_MODE))->GetCurSel();
        TestDriver::SetText(&d, IDC_ETH_RX_PORT, "15022");
        // This OK and the next one leave the dialog open, so the handler goes on with the same
        // dialog.
        TestDriver::Click(&d, IDOK);
        TestDriver::SetText(&d, IDC_ETH_TX_PORT, "");
        TestDriver::Click(&d, IDOK);
        TestDriver::SetText(&d, IDC_ETH_TX_PORT, "7");
        TestDriver::SetText(&d, IDC_ETH_UDP_NAME, "l'altro");
        TestDriver::Click(&d, IDOK);
    });
    TestDriver::Click(w, IDC_ETH_MODIFY);
    EXPECT_EQ(replyAtStart, -1);
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{Str(IDS_ETH_RECEIVING_PORT_WARNING), Str(IDS_ETH_RECEIVING_PORT_WARNING),
                                                Str(IDS_ETH_PORT_EMPTY), Str(IDS_ETH_RECEIVING_PORT_WARNING)}));
    // typeof shows the receiving port stored as an integer, not text. The reply mode stays 5,
    // because the combo box was never touched.
    EXPECT_EQ(Value("select UDP_RxSvPort || '|' || typeof(UDP_RxSvPort) || '|' || UDP_TxSvPort || '|' || ReplyMode "
                    "|| '|' || UDP_Server_Name from ProUDPServer"),
              "15022|integer|7|5|l'altro");

    // 15021 closes at once; a reply mode chosen is written as its index.
    TestDriver::Reset();
    // 15021 raises no warning, and the dialog closes on the first OK.
    TestDriver::OnDialog(IDD_ETH_UDPSERVER_MODIFIER, [&](CDialog& d) {
        TestDriver::SetText(&d, IDC_ETH_RX_PORT, "15021");
        // The reply mode is stored as the index of the entry chosen, here 0, which is listed as a
        // direct answer.
        static_cast<CComboBox*>(d.GetDlgItem(IDC_ETH_REPLY_MODE))->SetCurSel(0);
        TestDriver::Click(&d, IDOK);
    });
    Select(page.List(2), 0);
    TestDriver::Click(w, IDC_ETH_MODIFY);
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
    EXPECT_EQ(Value("select UDP_RxSvPort || '|' || ReplyMode from ProUDPServer"), "15021|0");
    EXPECT_EQ(page.List(2).GetItemText(0, 4), Str(IDS_ETH_DIRECT_ANSWER));
    w->EndTool();
}

TEST_F(EthernetWindow, ClosingPostsWhetherAnyEditWasConfirmed)
{
    MakeDatabase(true);
    // The tool is opened from the main window five times. m_bModified must be 1 only when an edit
    // was confirmed with OK, whatever way the window is then closed.
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        struct Case {
            const char* how;  // "ok" one OK, "cancel" a cancelled edit, "" browsing
            UINT closeWith;   // IDOK (Close), WM_CLOSE, VK_ESCAPE
            int modified;
        } cases[] = {{"", IDOK, 0}, {"cancel", VK_ESCAPE, 0}, {"ok", VK_ESCAPE, 1}, {"ok", WM_CLOSE, 1}, {"ok", IDOK, 1}};
        for (const Case& c : cases) {
            // Each pass resets the flag and gives the main window the path, database version and
            // enabled button that opening the tool needs.
            dlg.m_bModified = 0;
            dlg.m_strWorkPath = m_db.c_str();
            dlg.m_nDbVersion = 6;
            dlg.GetDlgItem(IDC_ETHERNET_SETTINGS)->EnableWindow(TRUE);
            TestDriver::Click(&dlg, IDC_ETHERNET_SETTINGS);
            auto* w = dynamic_cast<CEthernetSettings*>(ToolWindow());
            ASSERT_NE(w, nullptr);
            CString caption;
            w->GetWindowText(caption);
            EXPECT_EQ(caption, "Impostazioni Ethernet");
            CRect r;
            w->GetWindowRect(&r);
            EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
            // An empty how means browsing only: the TCP edit is neither confirmed nor cancelled.
            if (*c.how) {
                w->m_sheet.SetActivePage(&w->m_pageTcp);
                TestDriver::OnDialog(IDD_ETH_TCP_MODIFIER, [&](CDialog& d) {
                    TestDriver::Click(&d, CString(c.how) == "ok" ? IDOK : IDCANCEL);
                });
                Select(w->m_pageTcp.List(0), 0);
                TestDriver::Click(w, IDC_ETH_MODIFY);
            } else {
                // The pictures of the window, in Italian: the first page, and the four lists.
                for (int i = 0; i < w->m_sheet.GetPageCount(); ++i) {
                    w->m_sheet.SetActivePage(i);
                    // Only pages 0 and 2 are saved as pictures, but every page is made active in
                    // turn.
                    if (i != 0 && i != 2)
                        continue;
                    const fs::path png = m_dir / ("ethernet" + std::to_string(i) + ".png");
                    ASSERT_TRUE(TestDriver::SaveWindow(w, png.c_str()));
                    // A picture over 2000 bytes, with less than nine tenths of the client area in
                    // the button face colour, shows that the window drew its contents.
                    EXPECT_GT(fs::file_size(png), 2000u);
                    // When the variable names a folder, each picture is also copied there,
                    // replacing any earlier copy.
                    if (const char* keep = std::getenv("VORNEL_KEEP_PICTURES"))
                        fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
                    CRect client;
                    w->GetClientRect(&client);
                    EXPECT_LT(TestDriver::CountPixels(w, client, ::GetSysColor(COLOR_BTNFACE)),
                              client.Width() * client.Height() * 9 / 10);
                }
            }
            if (c.closeWith == IDOK)
                TestDriver::Click(w, IDOK);
            else if (c.closeWith == WM_CLOSE)
                w->SendMessage(WM_CLOSE);
            else
                TestDriver::PressKey(w, VK_ESCAPE);
            // The main window enables the settings button again when the tool has closed, so the
            // test waits for that before reading m_bModified.
            ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_ETHERNET_SETTINGS)->IsWindowEnabled(); }));
            TestDriver::Pump(10);
            EXPECT_EQ(dlg.m_bModified, c.modified) << c.how << " " << c.closeWith;
        }
    });
    // An OK writes what the dialog showed, also unchanged.
    EXPECT_EQ(SingleValue(m_db, "select TCP_Client_Address || '|' || TCP_Client_Port || '|' || TCP_Client_Name "
                                "from ProTCPClient"),
              "10.0.0.4|9100|CASSA");
}

TEST_F(EthernetWindow, TheSecureSmtpServerKeepsAnUnknownAuthenticationAndItsPasswordUnlisted)
{
    CEthernetSettings* w = Open(true);
    w->m_sheet.SetActivePage(&w->m_pageSmtpUdp);
    CEthernetSettings_SMTPUDP& page = w->m_pageSmtpUdp;
    CListCtrl& list = page.List(3);
    // Column 5 shows the secure SMTP password as a fixed mask. Authentication 4 has no named entry
    // and is listed as the number itself.
    EXPECT_EQ(list.GetItemText(0, 5), "********");
    EXPECT_EQ(list.GetItemText(0, 6), "4");
    // Only a click makes a list the one "Modify Setting" edits.
    Select(page.List(0), 0);
    Select(list, 0);
    ClickList(page, list);
    int authentication = 0;
    TestDriver::OnDialog(IDD_ETH_SMTPS_MODIFIER, [&](CDialog& d) {
        authentication = static_cast<CComboBox*>(d.GetDlgItem(IDC_ETH_SMTPS_AUTHENTICATION))->GetCurSel();
        // The dialog shows the stored password, even though the list masks it.
        EXPECT_EQ(TestDriver::GetText(&d, IDC_ETH_SMTPS_PASSWORD), "secret");
        TestDriver::SetText(&d, IDC_ETH_SMTPS_PASSWORD, "n'ew");
        TestDriver::Click(&d, IDOK);
    });
    TestDriver::Click(w, IDC_ETH_MODIFY);
    // The combo box shows no choice for 4, and the value is stored back unchanged together with
    // the new password.
    EXPECT_EQ(authentication, -1);
    EXPECT_EQ(Value("select Password || '|' || Authentication from ProSMTPSServer"), "n'ew|4");
    EXPECT_EQ(page.m_bChanged, 1);
    // A choice made is stored as its index.
    TestDriver::OnDialog(IDD_ETH_SMTPS_MODIFIER, [&](CDialog& d) {
        // Entry 2 is written as the number 2, and the list then shows its name.
        static_cast<CComboBox*>(d.GetDlgItem(IDC_ETH_SMTPS_AUTHENTICATION))->SetCurSel(2);
        TestDriver::Click(&d, IDOK);
    });
    Select(list, 0);
    TestDriver::Click(w, IDC_ETH_MODIFY);
    EXPECT_EQ(Value("select Authentication from ProSMTPSServer"), "2");
    EXPECT_EQ(list.GetItemText(0, 6), Str(IDS_ETH_LOGIN));
    w->EndTool();
}
