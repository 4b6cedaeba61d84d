// The Ethernet settings window: the printer's network tables on the pages of a
// property sheet inside the window; "Modify Setting" edits the selected row of the
// active page (of its list clicked last on the "SMTP & UDP" page).
#pragma once

#include "stdafx.h"
#include "EthernetPages.h"

#include <array>

class CEthernetSettings : public CToolWindow {
public:
    explicit CEthernetSettings(CWnd* pParent = nullptr);
    ~CEthernetSettings() override;

    enum { IDD = IDD_ETHERNET_SETTINGS };

    CxShadeButton m_btnModify;
    CxShadeButton m_btnClose;
    int m_bChanged = 0;
    CPropertySheet m_sheet;
    CEthernetSettings_Email m_pageEmail;
    CEthernetSettings_NetAddress m_pageNetAddress;
    CEthernetSettings_SMTPUDP m_pageSmtpUdp;
    CEthernetSettings_Ftp m_pageFtp;
    CEthernetSettings_Registration m_pageRegistration;
    CEthernetSettings_Tcp m_pageTcp;

    afx_msg void OnModifySetting();
    // The six pages, in the order of their tabs when all are in the sheet.
    std::array<CEthernetPage*, 6> Pages();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ReleaseTool() override;
    WPARAM ClosedParam() override;

    DECLARE_MESSAGE_MAP()
};
