// The About box: the program's name and file version, the maker's line and two
// links (web and mail), on a white page with a frame and two pictures.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "FileVersion.h"
#include "MyHyperLink.h"

// The About box's link targets.
#define HALDUR_ABOUT_WEB_URL "https://www.vornel.example/"
#define HALDUR_ABOUT_MAIL_URL "mailto:info@vornel.example"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

    enum { IDD = IDD_ABOUTBOX };

    CMyHyperLink m_linkMail;
    CMyHyperLink m_linkWeb;
    CFont m_fontTitle;
    CCFileVersion m_version;
    LOGFONT m_lfTitle;
    CFont m_fontLink;
    LOGFONT m_lfLink;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};
