/*
 * Runs the viewer as one modal dialog. InitInstance keeps any command line, sets the thread's
 * language to Italian and shows the main dialog. It returns FALSE so the framework exits once that
 * dialog closes. GetProgramDirectory gives the folder of the running module.
 */
#include "stdafx.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "ProgramStart.h"

// Registered during static initialisation, before the framework starts.
UINT WM_MURVANT_INSTANCE = ::RegisterWindowMessage(MURVANT_SINGLE_INSTANCE_NAME);

CVornelMurvantApp theApp;

BEGIN_MESSAGE_MAP(CVornelMurvantApp, CWinApp)
END_MESSAGE_MAP()

BOOL CVornelMurvantApp::InitInstance()
{
    AfxEnableControlContainer();
    if (m_lpCmdLine && *m_lpCmdLine)
        m_strCommandLine = m_lpCmdLine;
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLanguage();

    // The main dialog is the program's only main window; it lives until the process ends.
    CVornelMurvantDlg* pDlg = new CVornelMurvantDlg(nullptr);
    m_pMainWnd = pDlg;
    pDlg->DoModal();
    return FALSE;
}

void CVornelMurvantApp::SetThreadLanguage()
{
    const LANGID italian = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN);
    if (GetWindowsVersionCode() >= 5)
        ::SetThreadUILanguage(italian);
    else
        ::SetThreadLocale(MAKELCID(italian, SORT_DEFAULT));
}

CString GetProgramDirectory()
{
    char path[MAX_PATH];
    memset(path, 0, sizeof(path));
    ::GetModuleFileName(AfxGetInstanceHandle(), path, MAX_PATH);
    CString folder(path);
    const int slash = folder.ReverseFind('\\');
    // For C:\Tools\viewer.exe this returns C:\Tools, with no trailing backslash; a path with no
    // backslash gives an empty string.
    return slash >= 0 ? folder.Left(slash) : CString();
}
