#include "core/system.h"
#include "core/fileapi.h"
#include "core/object.h"
#include "core/paths.h"
#include "core/runtimefolder.h"
#include "core/sysimpl.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <pwd.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// ---- modules ----------------------------------------------------------------------------

namespace {

int g_kernel32;  // its address is the pseudo handle of kernel32.dll
HMODULE Kernel32() { return reinterpret_cast<HMODULE>(&g_kernel32); }
HMODULE ProgramModule() { return reinterpret_cast<HMODULE>(getauxval(AT_PHDR)); }

DWORD CopyTruncated(const CString& text, LPTSTR buf, DWORD n)
{
    if (!buf || n == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    DWORD len = (DWORD)text.GetLength();
    if (len < n) {
        std::memcpy(buf, text.GetString(), len + 1);
        SetLastError(ERROR_SUCCESS);
        return len;
    }
    std::memcpy(buf, text.GetString(), n - 1);
    buf[n - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return n;
}

} // namespace

namespace vafx::sys {

std::string Home()
{
    const char* h = std::getenv("HOME");
    if (h && *h)
        return h;
    struct passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

std::string XdgDir(const char* var, const char* fallback)
{
    const char* v = std::getenv(var);
    return (v && *v) ? std::string(v) : Home() + "/" + fallback;
}

bool IsDir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeDirs(const std::string& path, unsigned mode)
{
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), (mode_t)mode);
}

} // namespace vafx::sys

using namespace vafx::sys;

namespace {

// "Porthold.dll", "Porthold" and ".../libPorthold.so" name the same module.
bool SameModuleName(const char* path, const char* wanted)
{
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    auto stem = [](std::string s) {
        for (char& c : s)
            c = (char)std::tolower((unsigned char)c);
        size_t dot = s.find('.');
        if (dot != std::string::npos)
            s.erase(dot);
        if (s.rfind("lib", 0) == 0)
            s.erase(0, 3);
        return s;
    };
    return stem(base) == stem(wanted);
}

struct ModuleScan {
    std::string wanted;
    const void* address = nullptr;
};

int ScanModule(dl_phdr_info* info, size_t, void* data)
{
    auto* scan = static_cast<ModuleScan*>(data);
    if (!info->dlpi_name || !*info->dlpi_name || !SameModuleName(info->dlpi_name, scan->wanted.c_str()))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            scan->address = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
        }
    return 0;
}

} // namespace

HMODULE GetModuleHandle(LPCTSTR lpModuleName)
{
    if (!lpModuleName)
        return ProgramModule();
    if (strcasecmp(lpModuleName, "kernel32.dll") == 0 || strcasecmp(lpModuleName, "kernel32") == 0)
        return Kernel32();
    // A library the program has loaded: its handle is an address inside it.
    ModuleScan scan;
    scan.wanted = lpModuleName;
    std::replace(scan.wanted.begin(), scan.wanted.end(), '\\', '/');
    dl_iterate_phdr(ScanModule, &scan);
    if (scan.address)
        return (HMODULE)const_cast<void*>(scan.address);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
}

DWORD GetModuleFileName(HMODULE hModule, LPTSTR lpFilename, DWORD nSize)
{
    std::string file;
    if (!hModule || hModule == ProgramModule()) {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        file.assign(buf, (size_t)n);
    } else {
        Dl_info info{};
        if (hModule == Kernel32() || !dladdr((const void*)hModule, &info) || !info.dli_fname) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        char* real = realpath(info.dli_fname, nullptr);
        file = real ? real : info.dli_fname;
        free(real);
    }
    return CopyTruncated(VafxWindowsPath(file), lpFilename, nSize);
}

// ---- version --------------------------------------------------------------------------

namespace {

std::mutex g_versionMutex;
bool g_versionOverridden = false;
VafxVersionRecord g_versionOverride;

VafxVersionRecord RealVersionRecord()
{
    VafxVersionRecord r{};
    r.version.dwMajorVersion = 10;
    r.version.dwMinorVersion = 0;
    r.version.dwBuildNumber = 19045;
    r.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    r.version.wProductType = VER_NT_WORKSTATION;
    r.version.wSuiteMask = VER_SUITE_SINGLEUSERTS;
    SYSTEM_INFO& s = r.system;
    s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    s.dwPageSize = (DWORD)sysconf(_SC_PAGESIZE);
    s.lpMinimumApplicationAddress = (LPVOID)0x10000;
    s.lpMaximumApplicationAddress = (LPVOID)0x7FFFFFFEFFFFull;
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    s.dwNumberOfProcessors = cpus > 0 ? (DWORD)cpus : 1;
    s.dwActiveProcessorMask = s.dwNumberOfProcessors >= 64 ? ~(DWORD_PTR)0 : (((DWORD_PTR)1 << s.dwNumberOfProcessors) - 1);
    s.dwProcessorType = 8664;  // PROCESSOR_AMD_X8664
    s.dwAllocationGranularity = 65536;
    s.wProcessorLevel = 6;
    r.nativeSystem = s;
    r.nativeExported = TRUE;
    return r;
}

} // namespace

void VafxSetVersionRecordForTest(const VafxVersionRecord* record)
{
    std::lock_guard<std::mutex> lock(g_versionMutex);
    g_versionOverridden = record != nullptr;
    if (record)
        g_versionOverride = *record;
}

VafxVersionRecord VafxGetVersionRecord()
{
    std::lock_guard<std::mutex> lock(g_versionMutex);
    return g_versionOverridden ? g_versionOverride : RealVersionRecord();
}

BOOL GetVersionEx(LPOSVERSIONINFOEX info)
{
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEX))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    VafxVersionRecord r = VafxGetVersionRecord();
    if (r.versionFails) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size = info->dwOSVersionInfoSize;
    std::memcpy(info, &r.version, size);
    info->dwOSVersionInfoSize = size;
    return TRUE;
}

BOOL GetVersionEx(LPOSVERSIONINFO info) { return GetVersionEx(reinterpret_cast<LPOSVERSIONINFOEX>(info)); }

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (info)
        *info = VafxGetVersionRecord().system;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info)
{
    if (info)
        *info = VafxGetVersionRecord().nativeSystem;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (hModule == Kernel32() && lpProcName && !IS_INTRESOURCE(lpProcName)) {
        if (std::strcmp(lpProcName, "GetNativeSystemInfo") == 0 && VafxGetVersionRecord().nativeExported)
            return reinterpret_cast<FARPROC>(&GetNativeSystemInfo);
        if (std::strcmp(lpProcName, "GetSystemInfo") == 0)
            return reinterpret_cast<FARPROC>(&GetSystemInfo);
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return NULL;
}

namespace {
thread_local int t_threadLocaleMode = _DISABLE_PER_THREAD_LOCALE;
}

int _configthreadlocale(int type)
{
    int old = t_threadLocaleMode;
    if (type == _ENABLE_PER_THREAD_LOCALE || type == _DISABLE_PER_THREAD_LOCALE)
        t_threadLocaleMode = type;
    else if (type != 0)
        return -1;
    return old;
}

// ---- user, machine, environment --------------------------------------------------------

BOOL GetUserName(LPTSTR lpBuffer, LPDWORD pcbBuffer)
{
    if (!pcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct passwd* pw = getpwuid(geteuid());
    const char* env = std::getenv("USER");
    CString name = pw && pw->pw_name ? pw->pw_name : (env ? env : "user");
    DWORD needed = (DWORD)name.GetLength() + 1;
    if (!lpBuffer || *pcbBuffer < needed) {
        *pcbBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpBuffer, name.GetString(), needed);
    *pcbBuffer = needed;
    return TRUE;
}

BOOL GetComputerName(LPTSTR lpBuffer, LPDWORD nSize)
{
    if (!nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    DWORD len = (DWORD)std::strlen(host);
    if (!lpBuffer || *nSize < len + 1) {
        *nSize = len + 1;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(lpBuffer, host, len + 1);
    *nSize = len;
    return TRUE;
}

DWORD GetEnvironmentVariable(LPCTSTR lpName, LPTSTR lpBuffer, DWORD nSize)
{
    const char* v = lpName ? std::getenv(lpName) : nullptr;
    if (!v) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    return VafxReturnText(CString(v), nSize, lpBuffer);
}

BOOL SetEnvironmentVariable(LPCTSTR lpName, LPCTSTR lpValue)
{
    if (!lpName || !*lpName || std::strchr(lpName, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int r = lpValue ? setenv(lpName, lpValue, 1) : unsetenv(lpName);
    return r == 0;
}

// ---- named mutexes --------------------------------------------------------------------------

namespace {

struct NamedLock {
    int fd = -1;
    int refs = 0;
};

std::mutex g_mutexTableLock;
std::map<std::string, NamedLock> g_namedLocks;  // by lock-file path

struct MutexObject : VafxKernelObject {
    std::string lockFile;  // empty for an unnamed mutex
    ~MutexObject() override
    {
        if (lockFile.empty())
            return;
        std::lock_guard<std::mutex> lock(g_mutexTableLock);
        auto it = g_namedLocks.find(lockFile);
        if (it != g_namedLocks.end() && --it->second.refs <= 0) {
            if (it->second.fd >= 0)
                close(it->second.fd);
            g_namedLocks.erase(it);
        }
    }
};

} // namespace

namespace {

// Why the place `folder` may not be the runtime folder, or empty when it may: an absolute
// path (a relative one would name another folder whenever the current folder changes) of a
// real folder, not a link, owned by this user (the effective user), that the user may read,
// write and open and no one else may (0700, as Qt asks of its own). The decision is the
// owner's mode bits, not access(): root may use any folder, but a folder of root's own
// that says root may not write in it is passed over as it is for any other user. A folder
// that still cannot be written (a read-only file system) is passed over too. A folder of the
// user's own with another mode passes when `tighten`, and is made 0700.
std::string RuntimeFolderFault(const std::string& folder, bool tighten)
{
    if (folder.empty() || folder[0] != '/')
        return "its path is not absolute";
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0)
        return std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return "it is a link";
    if (!S_ISDIR(st.st_mode))
        return "it is not a folder";
    if (st.st_uid != geteuid())
        return "it is another user's";
    if ((st.st_mode & 0777) != 0700 && !(tighten && fchmodat(AT_FDCWD, folder.c_str(), 0700, AT_SYMLINK_NOFOLLOW) == 0))
        return (st.st_mode & 077) ? "other users may open it" : "the user may not read, write and open it";
    if (faccessat(AT_FDCWD, folder.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) != 0)
        return std::string("the user cannot use it: ") + std::strerror(errno);
    return std::string();
}

// Once for each folder, as a process may look for it many times.
void WarnRuntimeFolderRefused(const std::string& folder, const std::string& why)
{
    static std::mutex lock;
    static std::vector<std::string> warned;
    std::lock_guard<std::mutex> guard(lock);
    if (std::find(warned.begin(), warned.end(), folder) != warned.end())
        return;
    warned.push_back(folder);
    std::fprintf(stderr, "Vornel: the runtime folder '%s' is not used: %s\n", folder.c_str(), why.c_str());
}

// The place given for a refused folder: below the null device, where no file can be opened or
// made, so every use fails with its caller's own message and nothing is written anywhere.
std::string UnusableFolder(const std::string& folder)
{
    const std::string nowhere = "/dev/null/";
    return folder.compare(0, nowhere.size(), nowhere) == 0 ? folder : nowhere + folder;
}

// This user's own folder, opened without following a link, or -1.
int OpenOwnFolder(int at, const char* name)
{
    const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == geteuid() && (!(st.st_mode & 077) || fchmod(fd, 0700) == 0))
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

} // namespace

// A folder of this user's own: another user's running program never holds a lock here, and no
// other user can read, plant or remove a file in it.
std::string VafxRuntimeFolder()
{
    std::vector<std::string> places;
    for (const char* var : {"VORNEL_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            places.push_back(v);
    }
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') {
        places.push_back(std::string(cache) + "/Vornel");
    } else {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/') {
            const passwd* pw = getpwuid(getuid());
            home = pw && pw->pw_dir ? pw->pw_dir : "";
        }
        places.push_back(std::string(home) + "/.cache/Vornel");
    }
    for (size_t i = 0; i < places.size(); ++i) {
        const std::string& folder = places[i];
        const bool last = i + 1 == places.size();  // the cache folder under the home
        if (!folder.empty() && folder[0] == '/') {
            // Only what is missing; the folder made is 0700 whatever the umask.
            MakeDirs(folder.substr(0, folder.find_last_of('/')), 0700);
            if (mkdir(folder.c_str(), 0700) == 0)
                fchmodat(AT_FDCWD, folder.c_str(), 0700, AT_SYMLINK_NOFOLLOW);
        }
        const std::string why = RuntimeFolderFault(folder, last);
        if (why.empty())
            return folder;
        WarnRuntimeFolderRefused(folder, why);
    }
    return UnusableFolder(places.back());
}

std::string VafxUserFolder(const std::string& relative)
{
    const std::string runtime = VafxRuntimeFolder();
    std::string folder = runtime;
    int fd = OpenOwnFolder(AT_FDCWD, runtime.c_str());
    for (size_t start = 0; fd >= 0 && start < relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        folder += "/" + name;
        mkdirat(fd, name.c_str(), 0700);
        const int next = OpenOwnFolder(fd, name.c_str());
        close(fd);
        fd = next;
    }
    if (fd < 0)
        return UnusableFolder(runtime + (relative.empty() ? "" : "/" + relative));
    close(fd);
    return folder;
}

std::string VafxMutexLockFile(LPCTSTR lpName)
{
    std::string name = lpName ? lpName : "";
    for (const char* prefix : {"Global\\", "Local\\"})
        if (strncasecmp(name.c_str(), prefix, std::strlen(prefix)) == 0) {
            name = name.substr(std::strlen(prefix));
            break;
        }
    for (char& c : name)
        if (!std::isalnum((unsigned char)c) && c != '.' && c != '-' && c != '_')
            c = '_';
    return VafxRuntimeFolder() + "/vornel-" + name + ".lock";
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL, LPCTSTR lpName)
{
    auto* object = new MutexObject;
    if (!lpName || !*lpName) {
        SetLastError(ERROR_SUCCESS);
        return VafxNewHandle(object);
    }
    std::string file = VafxMutexLockFile(lpName);
    std::lock_guard<std::mutex> lock(g_mutexTableLock);
    auto it = g_namedLocks.find(file);
    if (it != g_namedLocks.end()) {  // this process has it already
        ++it->second.refs;
        object->lockFile = file;
        SetLastError(ERROR_ALREADY_EXISTS);
        return VafxNewHandle(object);
    }
    VafxUserFolder(std::string());
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        fd = open(file.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0)
            fchmod(fd, 0644);  // whatever the umask: the next copy must open it to meet the lock
        else if (errno == EEXIST)  // another copy made it first
            fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    int err = fd < 0 ? errno : 0;
    bool exists = false;  // another holds the lock
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Any other failure (a file system without locks) takes no lock and tells of no copy.
        exists = errno == EWOULDBLOCK;
        err = exists ? 0 : errno;
        close(fd);
        fd = -1;
    }
    if (err) {
        delete object;
        SetLastError(err == EACCES || err == EPERM || err == ELOOP ? ERROR_ACCESS_DENIED : VafxWin32Error(err));
        return NULL;
    }
    g_namedLocks[file] = NamedLock{fd, 1};
    object->lockFile = file;
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return VafxNewHandle(object);
}

// ---- program exit --------------------------------------------------------------------------

void AfxExitProgram(int code)
{
    std::fflush(nullptr);
    std::exit(code);
}

UINT GetWindowsDirectory(LPTSTR lpBuffer, UINT uSize)
{
    std::string folder = XdgDir("XDG_DATA_HOME", ".local/share") + "/Vornel/Windows";
    MakeDirs(folder + "/Temp");
    return VafxReturnText(VafxWindowsPath(folder), uSize, lpBuffer);
}
