/*
 * The launcher's application object. InitInstance keeps the command line, sets per-thread locale
 * and the Italian UI language, and runs the main dialog modally. It then returns FALSE, so the
 * framework ends the program rather than entering a message loop.
 */
#include "stdafx.h"
#include "Quessel.h"
#include "QuesselDlg.h"

// Registered during static initialisation, before the framework starts.
UINT WM_QUESSEL_SINGLE_INSTANCE = ::RegisterWindowMessage(QUESSEL_SINGLE_INSTANCE_NAME);

CQuesselApp theApp;

BEGIN_MESSAGE_MAP(CQuesselApp, CWinApp)
END_MESSAGE_MAP()

CQuesselApp::CQuesselApp() {}

BOOL CQuesselApp::InitInstance()
{
    AfxEnableControlContainer();
    if (m_lpCmdLine && *m_lpCmdLine) m_strCommandLine = m_lpCmdLine;
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    ::SetThreadUILanguage(MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN));

    // The main dialog lives until the process ends.
    CQuesselDlg* dlg = new CQuesselDlg(nullptr);
    m_pMainWnd = dlg;
    dlg->DoModal();
    return FALSE;
}

// Returns the executable's folder without a trailing backslash, or an empty string when the path
// has no backslash.
CString GetProgramFolder()
{
    char path[MAX_PATH] = {0};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    CString folder(path);
    int slash = folder.ReverseFind('\\');
    return slash >= 0 ? folder.Left(slash) : CString();
}
