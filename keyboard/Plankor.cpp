/*
 * The designer's application object. InitInstance keeps a non-empty command line as the project
 * path, turns on per-thread locale, sets the thread language, and returns whatever RunMainDialog
 * returns for a new main dialog.
 */
#include "stdafx.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "ProgramStart.h"

// Registered during static initialisation, before the framework starts.
UINT WM_PLANKOR_INSTANCE = ::RegisterWindowMessage(PLANKOR_INSTANCE_MESSAGE);

CPlankorApp theApp;

BEGIN_MESSAGE_MAP(CPlankorApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CPlankorApp::CPlankorApp() {}

CPlankorApp::~CPlankorApp()
{
    // m_pKeySizes is an array, so it is released with delete[].
    delete[] m_pKeySizes;
}

BOOL CPlankorApp::InitInstance()
{
    AfxEnableControlContainer();
    if (m_lpCmdLine && *m_lpCmdLine)
        m_strProjectPath = m_lpCmdLine;
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLanguage();
    return RunMainDialog(this, new CPlankorDlg(nullptr));
}

void CPlankorApp::SetThreadLanguage()
{
    m_nEdition = 2;
    m_bShortLabels = 1;
    ::SetThreadLanguage();
}

// Starts from the Documents folder, or "c:" when that folder cannot be found, with no trailing
// backslash. Four fixed levels are appended, the last being Temp. With create set, each missing
// level is made in turn, so a parent exists before its child.
void GetWorkFolder(CString& out, BOOL create)
{
    char documents[MAX_PATH];
    memset(documents, 0, sizeof(documents));
    if (::SHGetSpecialFolderPath(nullptr, documents, CSIDL_PERSONAL, FALSE))
        out = documents;
    else
        out = "c:";
    out.TrimRight('\\');
    for (const char* level : {"\\Vornel", "\\Quessel", "\\Plankor", "\\Temp"}) {
        out += level;
        struct _stat info;
        if (create && _stat(out, &info) != 0)
            ::CreateDirectory(out, nullptr);
    }
}

BOOL GetExeFolder(CString& folder)
{
    return ReadProgramFolder(folder);
}

CString GetProgramFolder()
{
    return ProgramFolder();
}
