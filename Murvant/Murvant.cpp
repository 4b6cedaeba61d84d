#include "stdafx.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "ProgramStart.h"
#include "SelectDbDialog.h"
#include "core/besidefile.h"
#include "sqlite/DatabaseCopy.h"

// Registered during static initialisation, before the framework starts.
UINT WM_MURVANT_INSTANCE = ::RegisterWindowMessage(MURVANT_SINGLE_INSTANCE_NAME);

CVornelMurvantApp theApp;

BEGIN_MESSAGE_MAP(CVornelMurvantApp, CWinApp)
END_MESSAGE_MAP()

BOOL CVornelMurvantApp::InitInstance()
{
    AfxEnableControlContainer();
    // Files beside a name that killed work of an earlier run left in the working-copy
    // folders (the opened copies', the sent ones').
    for (const CString& folder : {WorkingCopyFolder(), WorkingCopyFolder() + "Send\\"})
        VafxRemoveLeftBesideFilesIn(VafxHostPath(folder));
    // The private folders of database copies killed in any program of the set.
    RemoveLeftDatabaseCopies();
    if (m_lpCmdLine && *m_lpCmdLine)
        m_strCommandLine = m_lpCmdLine;
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLanguage();
    return RunMainDialog(this, std::make_unique<CVornelMurvantDlg>(nullptr));
}

void CVornelMurvantApp::SetThreadLanguage()
{
    ::SetThreadLanguage();
}

CString GetProgramDirectory()
{
    return ProgramFolder();
}
