/*
 * The Ethernet settings window builds a property sheet of network pages, hands each page the start
 * data, and routes "Modify Setting" to the active page. The first three pages are always added;
 * the FTP, registration and TCP pages are added only when the working copy has their table. On
 * closing it reports whether any page changed a row, and releasing the tool closes every page's
 * connection.
 */
#include "stdafx.h"
#include "EthernetSettings.h"

#include "HaldurArm.h"
#include "PrinterExchange.h"

BEGIN_MESSAGE_MAP(CEthernetSettings, CToolWindow)
    ON_BN_CLICKED(IDC_ETH_MODIFY, &CEthernetSettings::OnModifySetting)
END_MESSAGE_MAP()

CEthernetSettings::CEthernetSettings(CWnd* pParent) : CToolWindow(IDD, TOOL_ETHERNET)
{
    // The start data is handed to each page before CreateTool runs.
    for (CEthernetPage* p : Pages())
        p->SetToolStart(&m_start);
    CreateTool(pParent);
}

CEthernetSettings::~CEthernetSettings() { ReleaseTool(); }

std::array<CEthernetPage*, 6> CEthernetSettings::Pages()
{
    return {&m_pageEmail, &m_pageNetAddress, &m_pageSmtpUdp, &m_pageFtp, &m_pageRegistration, &m_pageTcp};
}

void CEthernetSettings::DoDataExchange(CDataExchange* pDX)
{
    CToolWindow::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ETH_MODIFY, m_btnModify);
    DDX_Control(pDX, IDOK, m_btnClose);
}

BOOL CEthernetSettings::OnInitDialog()
{
    CToolWindow::OnInitDialog();
    ShadeButton(m_btnModify);
    ShadeButton(m_btnClose);
    m_bChanged = 0;
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_sheet.AddPage(&m_pageEmail);
    m_sheet.AddPage(&m_pageNetAddress);
    m_sheet.AddPage(&m_pageSmtpUdp);
    try {
        CppSQLite3DB db;
        OpenWorkingCopy(db, Start().strDatabasePath);
        // Ordered by name, "ProPorthold" comes before "ProRegistration" and then "ProTCPClient",
        // so the optional tabs follow the order of Pages().
        CppSQLite3Query q = db.execQuery("select name from sqlite_master where type = 'table' order by name;");
        for (; !q.eof(); q.nextRow()) {
            const CString name = q.getStringField(0, "");
            if (name == "ProPorthold")
                m_sheet.AddPage(&m_pageFtp);
            else if (name == "ProRegistration")
                m_sheet.AddPage(&m_pageRegistration);
            else if (name == "ProTCPClient")
                m_sheet.AddPage(&m_pageTcp);
        }
    } catch (const CppSQLite3Exception& e) {
        // After a database failure the sheet is still created, with the pages added so far.
        ShowDatabaseError(e);
    }
    m_sheet.EnableStackedTabs(FALSE);
    m_sheet.Create(this, WS_CHILD | WS_VISIBLE, 0);
    m_sheet.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    m_sheet.ModifyStyle(0, WS_TABSTOP);
    return TRUE;
}

void CEthernetSettings::OnModifySetting()
{
    // A page that was never added gives -1 from GetPageIndex, so it can never match a non-negative
    // active index.
    const int active = m_sheet.GetActiveIndex();
    if (active < 0)
        return;
    if (active == m_sheet.GetPageIndex(&m_pageEmail))
        m_pageEmail.ModifySelected();
    else if (active == m_sheet.GetPageIndex(&m_pageNetAddress))
        m_pageNetAddress.ModifySelected();
    else if (active == m_sheet.GetPageIndex(&m_pageSmtpUdp)) {
        // Before any list on this page is clicked, the value is -1 and the button does nothing.
        switch (m_pageSmtpUdp.m_nActiveList) {
        case 0: m_pageSmtpUdp.ModifySmtpServer(); break;
        case 1: m_pageSmtpUdp.ModifyUdpClient(); break;
        case 2: m_pageSmtpUdp.ModifyUdpServer(); break;
        case 3: m_pageSmtpUdp.ModifySmtpsServer(); break;
        default: break;
        }
    } else if (active == m_sheet.GetPageIndex(&m_pageFtp))
        m_pageFtp.ModifySelected();
    else if (active == m_sheet.GetPageIndex(&m_pageRegistration))
        m_pageRegistration.ModifySelected();
    else if (active == m_sheet.GetPageIndex(&m_pageTcp))
        m_pageTcp.ModifySelected();
}

WPARAM CEthernetSettings::ClosedParam()
{
    // Once any page has changed a row, the window's flag stays 1 until OnInitDialog resets it.
    for (CEthernetPage* p : Pages())
        if (p->m_bChanged)
            m_bChanged = 1;
    return m_bChanged ? 1 : 0;
}

void CEthernetSettings::ReleaseTool()
{
    for (CEthernetPage* p : Pages())
        p->CloseConnection();
}
