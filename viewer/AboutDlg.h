// The viewer's About box: its version read from its own version block, the maker, and two
// links, on a white page with a frame and two pictures.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "FileVersion.h"
#include "MyHyperLink.h"

#define MURVANT_ABOUT_WEB_URL "https://www.vornel.example/"
#define MURVANT_ABOUT_MAIL_URL "mailto:support@vornel.example"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    enum { IDD = IDD_ABOUTBOX };

    CCFileVersion m_version;
    CMyHyperLink m_linkMail;
    CMyHyperLink m_linkWeb;
    CFont m_fontText;
    CFont m_fontLink;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};
