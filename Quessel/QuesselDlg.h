// The launcher's main window: one picture button per installed program, the
// picture and description of the program under the mouse, the help button, the
// about box from the system menu, and the update check (UpdateCheck.cpp).
#pragma once

#include "stdafx.h"
#include "resource.h"

#include "PreviewRect.h"
#include "Porthold.h"
#include "ReadOnlyEdit.h"

#include <atomic>

#define WM_BUTTON_HOVER 2024

// Where the installed programs' keys lie (HKEY_CURRENT_USER).
#define QUESSEL_KEY "SOFTWARE\\Vornel\\Quessel"

// The update server and its accounts: settings written by the install step under
// QUESSEL_UPDATE_KEY. Without a server the update check does nothing. The accounts
// are only handed to the FTP login; they are never logged or shown.
#define QUESSEL_UPDATE_KEY "SOFTWARE\\Vornel\\Quessel\\Update"

// The launcher's picture button: it reports the mouse over it to the main window.
class CHoverButtonST : public CButtonST {
public:
    BOOL m_bHovered = FALSE;

protected:
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};

class CQuesselDlg : public CDialog {
public:
    explicit CQuesselDlg(CWnd* pParent = nullptr);
    ~CQuesselDlg() override;
    enum { IDD = IDD_QUESSEL_DIALOG };

    // The update check (worker thread): 1 when a newer version that is not hidden
    // applies to this PC.
    int CheckForUpdates();
    int IsInternetConnected();
    int IsUpdateHidden(CString condition);
    // Reads the update servers and accounts from the settings.
    void LoadUpdateSettings();

    // State of the update check; the worker writes found before finished.
    std::atomic<int> m_bUpdateStarted{0};
    std::atomic<int> m_bUpdateFinished{0};
    std::atomic<int> m_bUpdateFound{0};
    int m_bAdminMode = 0;
    CString m_strHover;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnLaunchMurvant();
    afx_msg void OnLaunchHaldurXG();
    afx_msg void OnLaunchPlankor();
    afx_msg void OnLaunchGravik();
    afx_msg void OnHelp();
    afx_msg void OnPreview2Clicked();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnProgramButtonHover(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Starts file `fileString` of the set in `folder`; shows the shell's error.
    void Launch(const CString& folder, UINT fileString);

    HICON m_hIcon;
    CPreviewRect m_preview, m_preview2, m_preview3;
    CHoverButtonST m_btnMurvant, m_btnHaldurXG, m_btnPlankor, m_btnGravik, m_btnHelp;
    CReadOnlyEdit m_description;
    CFont m_descriptionFont;

    // Update servers and accounts (settings); the administrator's when m_bAdminMode.
    CString m_strServer, m_strUser, m_strPassword;
    CString m_strAdminServer, m_strAdminUser, m_strAdminPassword;

    CPorthold m_ftp;
    CppSQLite3DB m_db;
    CWinThread* m_pUpdateThread = nullptr;
    int m_bHaldurXG = 0, m_bMurvant = 0, m_bPlankor = 0, m_bQuessel = 0, m_bGravik = 0, m_bMarketingFeatures = 0;
};

UINT UpdateThread(LPVOID pParam);
