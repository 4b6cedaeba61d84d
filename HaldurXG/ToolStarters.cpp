// The main dialog's tool buttons: each starts its tool window in a thread of its
// own and stays disabled until the window's closed message arrives.
#include "stdafx.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "PrinterExchange.h"
#include "ToolThread.h"

static UINT ToolButton(int nMode)
{
    switch (nMode) {
    case TOOL_LOGOS: return IDC_LOGOS;
    case TOOL_OPTIONS: return IDC_DATABASE_OPTIONS;
    case TOOL_ZEROING: return IDC_MULTIPLE_ZEROINGS;
    case TOOL_ETHERNET: return IDC_ETHERNET_SETTINGS;
    default: return IDC_SCROLL_TEXT;
    }
}

void CHaldurArmDlg::StartTool(int nMode)
{
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    app->m_nToolMode = nMode;
    if (nMode == TOOL_OPTIONS || nMode == TOOL_ZEROING || nMode == TOOL_ETHERNET) {
        app->m_strDatabasePath = m_strWorkPath;
        app->m_nDbVersion = m_nDbVersion;
        m_strToolPath[nMode] = m_strWorkPath;
    }
    if (nMode == TOOL_OPTIONS) {
        app->m_pVisibilityTables = m_pVisTables;
        app->m_pVisibilityApplicability = m_pVisApplicability;
        app->m_pVisibilityTaxation = m_pVisTaxation;
        app->m_nVisibilityCount = m_nVisCount;
        m_pVisLent = m_pVisTables;
    }
    app->m_pToolThread = CThread::Start(ToolStartFromApp(nMode));
    if (!app->m_pToolThread) {
        GetDlgItem(ToolButton(nMode))->EnableWindow(TRUE);
        if (nMode == TOOL_OPTIONS)
            m_pVisLent = nullptr;
    }
}

void CHaldurArmDlg::OnDatabaseOptions()
{
    GetDlgItem(IDC_DATABASE_OPTIONS)->EnableWindow(FALSE);
    StartTool(TOOL_OPTIONS);
}

void CHaldurArmDlg::OnMultipleZeroings()
{
    GetDlgItem(IDC_MULTIPLE_ZEROINGS)->EnableWindow(FALSE);
    StartTool(TOOL_ZEROING);
}

void CHaldurArmDlg::OnEthernetSettings()
{
    GetDlgItem(IDC_ETHERNET_SETTINGS)->EnableWindow(FALSE);
    StartTool(TOOL_ETHERNET);
}

void CHaldurArmDlg::OnScrollText()
{
    CWaitCursor wait;
    GetDlgItem(IDC_SCROLL_TEXT)->EnableWindow(FALSE);
    StartTool(TOOL_SCROLL);
}

// Whether the printer's picture folder "/Pict" exists or could be made: on the
// drive "X:\Pict\", over the LAN "/Pict" in the FTP area (a folder that is there
// already counts as made, so the tool opens every time).
static BOOL PreparePictureFolder(int nConnection, const CString& strAddress)
{
    if (nConnection == PRINTER_CONNECTION_USB) {
        if (::CreateDirectory(strAddress + ":\\Pict\\", nullptr))
            return TRUE;
        return ::GetLastError() == ERROR_ALREADY_EXISTS;
    }
    const CPrinterTarget target = CPrinterTarget::Lan(strAddress);
    const PrinterLinkResult r = RunPrinterFtp(target, [](CFtpConnection& ftp) -> BOOL {
        if (ftp.CreateDirectory("/Pict"))
            return TRUE;
        return ftp.SetCurrentDirectory("/Pict");
    });
    return r == PrinterLinkResult::Ok;
}

void CHaldurArmDlg::OnLogos()
{
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    CWaitCursor wait;
    CString caption;
    caption.LoadString(IDS_PROGRAM_TITLE);
    GetDlgItem(IDC_LOGOS)->EnableWindow(FALSE);
    app->m_nToolMode = TOOL_LOGOS;
    if (!PreparePictureFolder(app->m_nConnection, app->m_strPrinterAddress)) {
        wait.Restore();
        CString text;
        text.LoadString(IDS_LOGOS_DIRECTORY_DOES_NOT);
        MessageBox(text, caption, MB_OK | MB_ICONERROR);
        GetDlgItem(IDC_LOGOS)->EnableWindow(TRUE);
        return;
    }
    wait.Restore();
    StartTool(TOOL_LOGOS);
}

void CHaldurArmDlg::ToolClosed(int nMode, UINT nButton, WPARAM wParam)
{
    GetDlgItem(nButton)->EnableWindow(TRUE);
    // A window started on another file (a database opened since) changed that file,
    // not the one open now.
    if (wParam == 1 && !m_strWorkPath.IsEmpty() && m_strToolPath[nMode] == m_strWorkPath)
        m_bModified = 1;
}

LRESULT CHaldurArmDlg::OnLogosClosed(WPARAM, LPARAM)
{
    ToolClosed(TOOL_LOGOS, IDC_LOGOS, 0);
    return 0;
}

LRESULT CHaldurArmDlg::OnOptionsClosed(WPARAM wParam, LPARAM)
{
    m_pVisLent = nullptr;
    ReleaseVisibility();
    ToolClosed(TOOL_OPTIONS, IDC_DATABASE_OPTIONS, wParam);
    return 0;
}

LRESULT CHaldurArmDlg::OnZeroingClosed(WPARAM wParam, LPARAM)
{
    ToolClosed(TOOL_ZEROING, IDC_MULTIPLE_ZEROINGS, wParam);
    return 0;
}

LRESULT CHaldurArmDlg::OnEthernetClosed(WPARAM wParam, LPARAM)
{
    ToolClosed(TOOL_ETHERNET, IDC_ETHERNET_SETTINGS, wParam);
    return 0;
}

LRESULT CHaldurArmDlg::OnScrollTextClosed(WPARAM, LPARAM)
{
    ToolClosed(TOOL_SCROLL, IDC_SCROLL_TEXT, 0);
    return 0;
}
