#include "stdafx.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "ProgramStart.h"
#include "core/besidefile.h"
#include "sqlite/DatabaseCopy.h"
#include "FailureText.h"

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
    // Files beside a name that killed work of an earlier run left in the work folder, and
    // the private folders of database copies killed in any program of the set.
    VafxRemoveLeftBesideFilesIn(GetUserTempFolder("HaldurXG").GetString());
    RemoveLeftDatabaseCopies();
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLanguage();
    return RunMainDialog(this, std::make_unique<CHaldurArmDlg>(nullptr));
}

void CHaldurArmApp::SetThreadLanguage()
{
    ::SetThreadLanguage();
}

unsigned int CHaldurArmApp::GetWindowsVersionCode()
{
    return ::GetWindowsVersionCode();
}

CString GetProgramDirectory()
{
    return ProgramFolder();
}

void ShadeButton(CxShadeButton& button) { button.SetShade(1, 8, 10, 5, RGB(55, 55, 55)); }

void ReportDatabaseError(CWnd* pWnd, const CppSQLite3Exception& e)
{
    CString caption;
    caption.LoadString(IDS_PROGRAM_TITLE);
    pWnd->MessageBox(DatabaseFailureReason(e), caption, MB_OK | MB_ICONERROR);
}

void EnforceSingleInstance()
{
    EnforceSingleInstance(HALDUR_SINGLE_INSTANCE_NAME, WM_SINGLE_INSTANCE);
}
