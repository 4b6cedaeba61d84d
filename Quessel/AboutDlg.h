// The launcher's about box: its own version, the installed programs' versions, the
// software code, the maker and two links, on a white page with a purple frame.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "AboutBox.h"

// The maker's details shown in the box.
#define QUESSEL_WEB_ADDRESS "https://vornel.example"
#define QUESSEL_SUPPORT_MAIL "help@vornel.example"
#define QUESSEL_SOFTWARE_CODE "QS0105ITA"

class CAboutDlg : public CAboutBox {
public:
    CAboutDlg();
    enum { IDD = IDD_ABOUTBOX };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    CStatic m_verMurvant, m_verHaldurXG, m_verPlankor, m_verGravik, m_softwareCode;
};
