/*
 * The editor's application object. It starts the program and runs the main dialog modally, and
 * holds editor-wide helpers: the program directory, button shading, the database error box and the
 * single-instance check.
 */
#include "stdafx.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "ProgramStart.h"

// Registered during static initialisation, before the framework starts.
UINT WM_SINGLE_INSTANCE = ::RegisterWindowMessage(HALDUR_SINGLE_INSTANCE_NAME);

CHaldurArmApp theApp;

BEGIN_MESSAGE_MAP(CHaldurArmApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CHaldurArmApp::CHaldurArmApp() {}

CHaldurArmApp::~CHaldurArmApp() {}

BOOL CHaldurArmApp::InitInstance()
{
    AfxEnableControlContainer();
    // Locale changes then affect only the calling thread.
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLanguage();

    // The main dialog is the program's only main window; it lives until the process ends.
    CHaldurArmDlg* pDlg = new CHaldurArmDlg(nullptr);
    m_pMainWnd = pDlg;
    pDlg->DoModal();
    // FALSE ends the application once the dialog closes instead of entering a message loop.
    return FALSE;
}

void CHaldurArmApp::SetThreadLanguage()
{
    const LANGID italian = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN);
    if (GetWindowsVersionCode() >= 5)
        ::SetThreadUILanguage(italian);
    else
        ::SetThreadLocale(MAKELCID(italian, SORT_DEFAULT));
}

unsigned int CHaldurArmApp::GetWindowsVersionCode()
{
    return ::GetWindowsVersionCode();
}

CString GetProgramDirectory()
{
    char path[MAX_PATH];
    memset(path, 0, sizeof(path));
    ::GetModuleFileName(AfxGetInstanceHandle(), path, MAX_PATH);
    CString folder(path);
    const int slash = folder.ReverseFind('\\');
    // A path without a backslash gives an empty folder.
    return slash >= 0 ? folder.Left(slash) : CString();
}

void ShadeButton(CxShadeButton& button) { button.SetShade(1, 8, 10, 5, RGB(55, 55, 55)); }

void ReportDatabaseError(CWnd* pWnd, const CppSQLite3Exception& e)
{
    CString caption;
    caption.LoadString(IDS_PROGRAM_TITLE);
    pWnd->MessageBox(CString(e.errorMessage()), caption, MB_OK | MB_ICONERROR);
}

void EnforceSingleInstance()
{
    // The registered message lets the running copy recognise the broadcast.
    EnforceSingleInstance(HALDUR_SINGLE_INSTANCE_NAME, WM_SINGLE_INSTANCE);
}
