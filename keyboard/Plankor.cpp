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
    delete[] m_pKeySizes;
}

BOOL CPlankorApp::InitInstance()
{
    AfxEnableControlContainer();
    if (m_lpCmdLine && *m_lpCmdLine)
        m_strProjectPath = m_lpCmdLine;
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLanguage();

    // The main window is the program's only main window; it lives until the process ends.
    CPlankorDlg* pDlg = new CPlankorDlg(nullptr);
    m_pMainWnd = pDlg;
    pDlg->DoModal();
    return FALSE;
}

void CPlankorApp::SetThreadLanguage()
{
    m_nEdition = 2;
    m_bShortLabels = 1;
    const LANGID italian = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN);
    if (GetWindowsVersionCode() > 4)
        ::SetThreadUILanguage(italian);
    else
        ::SetThreadLocale(MAKELCID(italian, SORT_DEFAULT));
}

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
    folder.Empty();
    // The whole path, however long: the buffer grows until the name fits.
    std::vector<char> path(260);
    for (;;) {
        const DWORD n = ::GetModuleFileName(nullptr, path.data(), (DWORD)path.size());
        if (n == 0)
            return FALSE;
        if (n < path.size())
            break;
        path.resize(path.size() * 2);
    }
    CString full(path.data());
    const int slash = full.ReverseFind('\\');
    if (slash < 0)
        return FALSE;
    folder = full.Left(slash);
    return TRUE;
}

CString GetProgramFolder()
{
    CString folder;
    GetExeFolder(folder);
    return folder;
}
