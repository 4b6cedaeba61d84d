// The launcher's about box: its own version, the installed programs' versions, the
// software code, the maker and two links, on a white page with a purple frame.
#pragma once

#include "stdafx.h"
#include "resource.h"

#include "MyHyperLink.h"

// The maker's details shown in the box.
#define QUESSEL_WEB_ADDRESS "https://vornel.example"
#define QUESSEL_SUPPORT_MAIL "help@vornel.example"
#define QUESSEL_SOFTWARE_CODE "QS0105ITA"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    enum { IDD = IDD_ABOUTBOX };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    CStatic m_verMurvant, m_verHaldurXG, m_verPlankor, m_verGravik, m_softwareCode;
    CMyHyperLink m_mail, m_web;
    CFont m_headingFont, m_linkFont;
};
