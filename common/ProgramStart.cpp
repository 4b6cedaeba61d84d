/*
 * Shared start-up helpers of the programs: a Windows version code, the thread language, the
 * program folder, the single-instance lock, the minimised icon, opening the guide and the per-user
 * temp folder. SetThreadLanguage depends on GetWindowsVersionCode, which collects the version
 * record and native architecture before a pure classifier turns them into a code. ProgramFolder
 * wraps ReadProgramFolder. The lock and the temp folder use the runtime-folder layer for their
 * file paths.
 */
#include "ProgramStart.h"

#include "core/runtimefolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The version code of a version record (see GetWindowsVersionCode).
unsigned int ClassifyWindowsVersion(BOOL versionOk, const OSVERSIONINFOEX& v, WORD architecture, int serverR2)
{
    // Non-NT platforms, NT 4 and older, and a failed GetVersionEx all give 0.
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
            // Version 5.2 covers both XP x64 and Server 2003. Only an AMD64 workstation that is
            // neither R2 nor a storage server gives 3. For example, Server 2003 R2 on AMD64 gives
            // 4.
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
    // Anything past 6.1 falls through here. For example, 6.2 on AMD64 gives 255.
    return amd64 ? 255 : 254;
}

// Why a single-instance lock could not be taken, for the line that says so.
std::string LockFailure(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_PATH_NOT_FOUND: return "no runtime folder";
    case ERROR_WRITE_PROTECT: return "a read-only file system";
    case ERROR_DISK_FULL: return "the disk is full";
    default: return "error " + std::to_string(error);
    }
}

} // namespace

unsigned int GetWindowsVersionCode()
{
    OSVERSIONINFOEX version;
    memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEX);
    // The size set to OSVERSIONINFOEX makes the call fill wProductType and wSuiteMask. Its result
    // goes to the classifier, so a failed call yields 0.
    const BOOL ok = ::GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(&version));

    SYSTEM_INFO info;
    memset(&info, 0, sizeof(info));
    typedef void(WINAPI * PGetNativeSystemInfo)(LPSYSTEM_INFO);
    // GetNativeSystemInfo reports the real architecture to a 32-bit process under WOW64, where
    // GetSystemInfo would report x86. It is looked up at run time because older systems lack it.
    PGetNativeSystemInfo pGetNativeSystemInfo = reinterpret_cast<PGetNativeSystemInfo>(
        ::GetProcAddress(::GetModuleHandle("kernel32.dll"), "GetNativeSystemInfo"));
    if (pGetNativeSystemInfo)
        pGetNativeSystemInfo(&info);
    else
        ::GetSystemInfo(&info);

    return ClassifyWindowsVersion(ok, version, info.wProcessorArchitecture, ::GetSystemMetrics(SM_SERVERR2));
}

void SetThreadLanguage()
{
    const LANGID italian = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN);
    if (GetWindowsVersionCode() >= 5)
        ::SetThreadUILanguage(italian);
    else
        ::SetThreadLocale(MAKELCID(italian, SORT_DEFAULT));
}

BOOL ReadProgramFolder(CString& folder)
{
    folder.Empty();
    // The whole path, however long: the buffer grows until the name fits.
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileName(nullptr, path.data(), (DWORD)path.size());
        if (n == 0)
            return FALSE;
        // A truncated name makes GetModuleFileName return the full buffer size. Only a smaller
        // count means the name fitted, so 260 becomes 520 and the call is retried.
        if (n < path.size())
            break;
        path.resize(path.size() * 2);
    }
    const CString full(path.data());
    const int slash = full.ReverseFind('\\');
    if (slash < 0)
        return FALSE;
    // For example, "C:\Prog\x.exe" gives "C:\Prog".
    folder = full.Left(slash);
    return TRUE;
}

CString ProgramFolder()
{
    CString folder;
    ReadProgramFolder(folder);
    return folder;
}

BOOL RunMainDialog(CWinApp* app, std::unique_ptr<CDialog> dialog)
{
    app->m_pMainWnd = dialog.get();
    dialog->DoModal();  // as the main window, it ends the tool windows before it goes
    // The application stops pointing at the dialog before it is freed.
    app->m_pMainWnd = nullptr;
    dialog.reset();
    return FALSE;
}

void EnforceSingleInstance(LPCTSTR name, UINT message)
{
    const HANDLE lock = ::CreateMutex(nullptr, FALSE, name);  // never closed
    // The error is read at once, since CreateMutex reports ERROR_ALREADY_EXISTS while still
    // returning a handle, and a later call could overwrite it.
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        DWORD_PTR result = 0;
        ::SendMessageTimeout(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &result);
        AfxExitProgram(0);
    }
    // No lock, and no other copy holds it: the lock file lies in the user's own runtime
    // folder, where another user's copy never takes one. The program starts and says so.
    if (!lock)
        std::fprintf(stderr, "%s: the single-instance lock '%s' cannot be taken (%s): the program starts without it\n",
                     program_invocation_short_name, VafxMutexLockFile(name).c_str(), LockFailure(error).c_str());
}

BOOL DrawIconWhenMinimized(CWnd* wnd, CDC& dc, HICON icon)
{
    if (!wnd->IsIconic())
        return FALSE;
    wnd->SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rect;
    wnd->GetClientRect(&rect);
    // Centres with a half-pixel round-up. For example, a client width of 36 and an icon of 32 give
    // (36-32+1)/2 = 2.
    const int x = (rect.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rect.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, icon);
    return TRUE;
}

void OpenGuide(CWnd* owner, const CString& folder, UINT guideName, const GuideErrorTexts& texts)
{
    CString guide;
    guide.LoadString(guideName);
    const INT_PTR result = reinterpret_cast<INT_PTR>(::ShellExecute(owner->GetSafeHwnd(), "open", guide, nullptr, folder, SW_SHOW));
    // ShellExecute returns more than 32 on success; lower values are its error codes.
    if (result > 32)
        return;
    // Codes not matched below keep the generic text.
    UINT text = texts.other;
    switch (result) {
    case 0: text = texts.outOfResources; break;
    case SE_ERR_FNF: text = texts.fileNotFound; break;
    case SE_ERR_PNF: text = texts.pathNotFound; break;
    case SE_ERR_ACCESSDENIED: text = texts.accessDenied; break;
    case SE_ERR_OOM: text = texts.outOfMemory; break;
    case SE_ERR_ASSOCINCOMPLETE: text = texts.assocIncomplete; break;
    case SE_ERR_NOASSOC: text = texts.noAssociation; break;
    case SE_ERR_DLLNOTFOUND: text = texts.libraryNotFound; break;
    default: break;
    }
    CString message, caption;
    message.LoadString(text);
    caption.LoadString(texts.caption);
    owner->MessageBox(message, caption, MB_OK | MB_ICONERROR);
}

CString GetUserTempFolder(LPCTSTR program)
{
    return CString(VafxUserFolder(std::string(program) + "/Temp").c_str());
}
