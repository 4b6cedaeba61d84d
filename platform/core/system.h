// System services: the program's module, the Windows version the programs see, user and
// machine names, environment, single instance (named mutexes), program exit and the
// Windows folder. (The shell's "open" and the special folders are in core/shell.h;
// RegisterWindowMessage belongs to the windows module.)
#pragma once

#include "core/cstring.h"
#include "core/handles.h"

// ---- modules --------------------------------------------------------------------------
// An HMODULE is an address inside the module's image: GetModuleHandle(NULL) is the program.
// GetModuleFileName gives the file in the programs' Windows shape: the executable
// /opt/set/HaldurXG/HaldurXG is "\opt\set\HaldurXG\HaldurXG", so the text left of the last
// backslash is the program folder (its folder as a host path, "\" for "/").
HMODULE GetModuleHandle(LPCTSTR lpModuleName);  // NULL, "kernel32.dll" (any case)
DWORD GetModuleFileName(HMODULE hModule, LPTSTR lpFilename, DWORD nSize);
// kernel32.dll answers "GetNativeSystemInfo" and "GetSystemInfo"; other names give NULL.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
inline HMODULE GetModuleHandleA(LPCSTR n) { return GetModuleHandle(n); }
inline DWORD GetModuleFileNameA(HMODULE m, LPSTR f, DWORD n) { return GetModuleFileName(m, f, n); }

// ---- version --------------------------------------------------------------------------
struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEX {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
typedef OSVERSIONINFO OSVERSIONINFOA;
typedef OSVERSIONINFO* LPOSVERSIONINFO;
typedef OSVERSIONINFOEX OSVERSIONINFOEXA;
typedef OSVERSIONINFOEX* LPOSVERSIONINFOEX;
static_assert(sizeof(OSVERSIONINFO) == 148 && sizeof(OSVERSIONINFOEX) == 156, "Windows layout");

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003
#define VER_SUITE_SMALLBUSINESS 0x00000001
#define VER_SUITE_ENTERPRISE 0x00000002
#define VER_SUITE_TERMINAL 0x00000010
#define VER_SUITE_SINGLEUSERTS 0x00000100
#define VER_SUITE_PERSONAL 0x00000200
#define VER_SUITE_STORAGE_SERVER 0x00002000
#define VER_SUITE_WH_SERVER 0x00008000

struct SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        };
    };
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xffff

// Answers as a 64-bit Windows 10 workstation: 10.0 build 19045, VER_PLATFORM_WIN32_NT,
// VER_NT_WORKSTATION. dwOSVersionInfoSize must be sizeof(OSVERSIONINFO) or
// sizeof(OSVERSIONINFOEX) (ERROR_INVALID_PARAMETER otherwise).
BOOL GetVersionEx(LPOSVERSIONINFO lpVersionInformation);
BOOL GetVersionEx(LPOSVERSIONINFOEX lpVersionInformation);
inline BOOL GetVersionExA(LPOSVERSIONINFO v) { return GetVersionEx(v); }
inline BOOL GetVersionExA(LPOSVERSIONINFOEX v) { return GetVersionEx(v); }
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);        // PROCESSOR_ARCHITECTURE_AMD64
void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);  // PROCESSOR_ARCHITECTURE_AMD64

// Test hook: what the version functions answer. Tests set a record to walk a table of
// Windows versions through the programs' own classification; NULL restores the real answers.
struct VafxVersionRecord {
    OSVERSIONINFOEX version;   // GetVersionEx (dwOSVersionInfoSize is ignored)
    SYSTEM_INFO system;        // GetSystemInfo
    SYSTEM_INFO nativeSystem;  // GetNativeSystemInfo
    BOOL versionFails;         // GetVersionEx returns FALSE
    BOOL nativeExported;       // GetProcAddress(kernel32, "GetNativeSystemInfo") finds it
    int serverR2;              // what GetSystemMetrics(SM_SERVERR2) answers
};
void VafxSetVersionRecordForTest(const VafxVersionRecord* record);
VafxVersionRecord VafxGetVersionRecord();  // the record in force (the real one by default)

// The run-time library's per-thread locale switch: remembered per thread, no other effect.
#define _ENABLE_PER_THREAD_LOCALE 0x1
#define _DISABLE_PER_THREAD_LOCALE 0x2
int _configthreadlocale(int type);

// ---- user, machine, environment ----------------------------------------------------------
BOOL GetUserName(LPTSTR lpBuffer, LPDWORD pcbBuffer);
BOOL GetComputerName(LPTSTR lpBuffer, LPDWORD nSize);
DWORD GetEnvironmentVariable(LPCTSTR lpName, LPTSTR lpBuffer, DWORD nSize);
BOOL SetEnvironmentVariable(LPCTSTR lpName, LPCTSTR lpValue);
inline BOOL GetUserNameA(LPSTR b, LPDWORD n) { return GetUserName(b, n); }
inline BOOL GetComputerNameA(LPSTR b, LPDWORD n) { return GetComputerName(b, n); }
inline DWORD GetEnvironmentVariableA(LPCSTR n, LPSTR b, DWORD s) { return GetEnvironmentVariable(n, b, s); }

// ---- single instance ---------------------------------------------------------------------
// A named mutex is a lock file in the user's runtime folder (VORNEL_RUNTIME_DIR, else
// XDG_RUNTIME_DIR, else the user's cache folder: $XDG_CACHE_HOME/Vornel or ~/.cache/Vornel,
// the first that is a folder of the user's own, never a folder other users share;
// runtimefolder.h), "vornel-<name>.lock", where <name> is the mutex name without
// a "Global\" or "Local\" prefix and with every character other than letters, digits, ".",
// "-" and "_" written "_". The first process to create it holds an exclusive flock; when
// another process (or this one) already has it, CreateMutex still returns a handle and
// GetLastError() is ERROR_ALREADY_EXISTS, and only then. A lock that cannot be taken gives
// NULL: ERROR_ACCESS_DENIED for a lock file that cannot be opened (a link, or another user's),
// the file system's error otherwise (no runtime folder, a file system without locks). The
// lock file is made readable by all (0644) whatever the umask, so that each copy meets the
// lock of another. The lock ends with the last handle or the process.
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCTSTR lpName);
inline HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES a, BOOL o, LPCSTR n) { return CreateMutex(a, o, n); }
std::string VafxMutexLockFile(LPCTSTR lpName);

// ---- program exit --------------------------------------------------------------------------
// Ends the program with `code` as the run-time library's exit does (functions registered
// with atexit and static destructors run). Program code ends the process only through it.
// In a test program an exit while tests run fails the run (code 1, with the test's name),
// so a program's rule that ends the process cannot pass a test silently.
[[noreturn]] void AfxExitProgram(int code);

// ---- the Windows folder ---------------------------------------------------------------
// The layer's stand-in for the Windows folder: $XDG_DATA_HOME/Vornel/Windows (default
// ~/.local/share/Vornel/Windows), created with its "Temp" sub-folder on first use.
UINT GetWindowsDirectory(LPTSTR lpBuffer, UINT uSize);
inline UINT GetWindowsDirectoryA(LPSTR b, UINT n) { return GetWindowsDirectory(b, n); }
