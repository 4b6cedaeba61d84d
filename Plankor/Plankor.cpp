#include "stdafx.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "ProgramStart.h"
#include "core/besidefile.h"
#include "sqlite/DatabaseCopy.h"

// Registered during static initialisation, before the framework starts.
UINT WM_PLANKOR_INSTANCE = ::RegisterWindowMessage(PLANKOR_INSTANCE_MESSAGE);

CPlankorApp theApp;

BEGIN_MESSAGE_MAP(CPlankorApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CPlankorApp::CPlankorApp() {}

CPlankorApp::~CPlankorApp()
{
    delete[] m_pKeySizes;
}

BOOL CPlankorApp::InitInstance()
{
    AfxEnableControlContainer();
    // Files beside a name that killed work of an earlier run left in the work folder, and
    // the private folders of database copies killed in any program of the set.
    VafxRemoveLeftBesideFilesIn(GetUserTempFolder("Plankor").GetString());
    RemoveLeftDatabaseCopies();
    if (m_lpCmdLine && *m_lpCmdLine)
        m_strProjectPath = m_lpCmdLine;
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLanguage();
    return RunMainDialog(this, std::make_unique<CPlankorDlg>(nullptr));
}

void CPlankorApp::SetThreadLanguage()
{
    m_nEdition = 2;
    m_bShortLabels = 1;
    ::SetThreadLanguage();
}

