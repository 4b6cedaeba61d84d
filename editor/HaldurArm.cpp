#include "stdafx.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"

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
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLanguage();

    // The main dialog is the program's only main window; it lives until the process ends.
    CHaldurArmDlg* pDlg = new CHaldurArmDlg(nullptr);
    m_pMainWnd = pDlg;
    pDlg->DoModal();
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

namespace {

// The version code of a version record (see GetWindowsVersionCode).
unsigned int ClassifyWindowsVersion(BOOL versionOk, const OSVERSIONINFOEX& v, WORD architecture, int serverR2)
{
    if (!versionOk || v.dwPlatformId != VER_PLATFORM_WIN32_NT || v.dwMajorVersion <= 4)
        return 0;
    const bool amd64 = architecture == PROCESSOR_ARCHITECTURE_AMD64;
    const bool workstation = v.wProductType == VER_NT_WORKSTATION;
    if (v.dwMajorVersion == 5) {
        switch (v.dwMinorVersion) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return (serverR2 == 0 && v.wSuiteMask != VER_SUITE_STORAGE_SERVER && workstation && amd64) ? 3 : 4;
        default:
            return 0;
        }
    }
    if (v.dwMajorVersion == 6 && v.dwMinorVersion == 0) {
        if (workstation)
            return amd64 ? 6 : 5;
        return amd64 ? 8 : 7;
    }
    if (v.dwMajorVersion == 6 && v.dwMinorVersion == 1)
        return amd64 ? 10 : 9;
    return amd64 ? 255 : 254;
}

} // namespace

unsigned int CHaldurArmApp::GetWindowsVersionCode()
{
    OSVERSIONINFOEX version;
    memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEX);
    const BOOL ok = ::GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(&version));

    SYSTEM_INFO info;
    memset(&info, 0, sizeof(info));
    typedef void(WINAPI * PGetNativeSystemInfo)(LPSYSTEM_INFO);
    PGetNativeSystemInfo pGetNativeSystemInfo = reinterpret_cast<PGetNativeSystemInfo>(
        ::GetProcAddress(::GetModuleHandle("kernel32.dll"), "GetNativeSystemInfo"));
    if (pGetNativeSystemInfo)
        pGetNativeSystemInfo(&info);
    else
        ::GetSystemInfo(&info);

    return ClassifyWindowsVersion(ok, version, info.wProcessorArchitecture, ::GetSystemMetrics(SM_SERVERR2));
}

CString GetProgramDirectory()
{
    char path[MAX_PATH];
    memset(path, 0, sizeof(path));
    ::GetModuleFileName(AfxGetInstanceHandle(), path, MAX_PATH);
    CString folder(path);
    const int slash = folder.ReverseFind('\\');
    return slash >= 0 ? folder.Left(slash) : CString();
}

void EnforceSingleInstance()
{
    ::CreateMutex(nullptr, FALSE, HALDUR_SINGLE_INSTANCE_NAME);  // never closed
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        DWORD_PTR result = 0;
        ::SendMessageTimeout(HWND_BROADCAST, WM_SINGLE_INSTANCE, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &result);
        exit(0);
    }
}
