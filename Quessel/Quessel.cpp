#include "stdafx.h"
#include "Quessel.h"
#include "QuesselDlg.h"
#include "ProgramStart.h"
#include "sqlite/DatabaseCopy.h"

// Registered during static initialisation, before the framework starts.
UINT WM_QUESSEL_SINGLE_INSTANCE = ::RegisterWindowMessage(QUESSEL_SINGLE_INSTANCE_NAME);

CQuesselApp theApp;

BEGIN_MESSAGE_MAP(CQuesselApp, CWinApp)
END_MESSAGE_MAP()

CQuesselApp::CQuesselApp() {}

BOOL CQuesselApp::InitInstance()
{
    AfxEnableControlContainer();
    // The private folders of database copies killed in any program of the set.
    RemoveLeftDatabaseCopies();
    if (m_lpCmdLine && *m_lpCmdLine) m_strCommandLine = m_lpCmdLine;
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLanguage();
    return RunMainDialog(this, std::make_unique<CQuesselDlg>(nullptr));
}

CString GetProgramFolder()
{
    return ProgramFolder();
}
