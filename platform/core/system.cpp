#include "core/system.h"
#include "core/fileapi.h"
#include "core/object.h"
#include "core/paths.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cctype>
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

void MakeDirs(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
}

} // namespace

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

std::string RuntimeFolder()
{
    for (const char* var : {"VORNEL_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            return v;
    }
    return "/tmp";
}

} // namespace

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
    return RuntimeFolder() + "/vornel-" + name + ".lock";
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
    MakeDirs(RuntimeFolder());
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT)
        fd = open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        int err = errno;
        delete object;
        SetLastError(err == EACCES || err == EPERM || err == ELOOP ? ERROR_ACCESS_DENIED : VafxWin32Error(err));
        return NULL;
    }
    bool exists = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (exists) {
        close(fd);
        fd = -1;
    }
    g_namedLocks[file] = NamedLock{fd, 1};
    object->lockFile = file;
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return VafxNewHandle(object);
}

// ---- shell ---------------------------------------------------------------------------------

namespace {

// The Windows command line rules, simplified: blanks separate, double quotes group,
// a backslash before a quote makes it literal.
std::vector<std::string> SplitCommandLine(const char* text)
{
    std::vector<std::string> out;
    if (!text)
        return out;
    std::string cur;
    bool inQuotes = false, have = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '\\' && p[1] == '"') {
            cur += '"';
            ++p;
            have = true;
        } else if (*p == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if ((*p == ' ' || *p == '\t') && !inQuotes) {
            if (have)
                out.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += *p;
            have = true;
        }
    }
    if (have)
        out.push_back(cur);
    return out;
}

// The program's path: as given when it holds a "/", else found on PATH; empty when missing.
std::string FindProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t i = 0;
    while (i <= dirs.size()) {
        size_t j = dirs.find(':', i);
        if (j == std::string::npos)
            j = dirs.size();
        std::string candidate = (j > i ? dirs.substr(i, j - i) : std::string(".")) + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        i = j + 1;
    }
    return std::string();
}

std::vector<char*> Argv(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts a program detached from this process (it is not our child afterwards) and
// reports whether exec succeeded: 0, or the errno of the failure.
int SpawnDetached(const std::string& program, std::vector<std::string> args, const std::string& cwd)
{
    std::vector<char*> argv = Argv(args);
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0)
        return errno;
    pid_t first = fork();
    if (first < 0) {
        int err = errno;
        close(pipefd[0]);
        close(pipefd[1]);
        return err;
    }
    if (first == 0) {
        setsid();
        pid_t second = fork();
        if (second != 0)
            _exit(second < 0 ? 1 : 0);
        int err = 0;
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            err = errno;
        if (!err) {
            int devnull = open("/dev/null", O_RDONLY);
            if (devnull >= 0) {
                dup2(devnull, 0);
                close(devnull);
            }
            signal(SIGPIPE, SIG_DFL);
            execv(program.c_str(), argv.data());
            err = errno;
        }
        ssize_t ignored = write(pipefd[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    close(pipefd[1]);
    int status = 0;
    while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = read(pipefd[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(pipefd[0]);
    return n == (ssize_t)sizeof err ? err : 0;
}

// Runs a program and returns its standard output (empty when it cannot run).
std::string RunCapture(const std::string& program, std::vector<std::string> args)
{
    std::vector<char*> argv = Argv(args);
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0)
        return std::string();
    pid_t pid = fork();
    if (pid < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        return std::string();
    }
    if (pid == 0) {
        dup2(pipefd[1], 1);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 2);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    std::string out;
    char buf[512];
    for (;;) {
        ssize_t n = read(pipefd[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, (size_t)n);
    }
    close(pipefd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

bool IsLink(const char* file)
{
    for (const char* scheme : {"http:", "https:", "ftp:", "mailto:", "file:"})
        if (strncasecmp(file, scheme, std::strlen(scheme)) == 0)
            return true;
    return false;
}

// A program file: executable and an ELF image or a script.
bool IsProgram(const std::string& host)
{
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & 0111))
        return false;
    std::ifstream in(host, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return std::memcmp(magic, "\x7f" "ELF", 4) == 0 || (magic[0] == '#' && magic[1] == '!');
}

HINSTANCE Result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

} // namespace

HINSTANCE ShellExecute(HWND, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory, INT)
{
    if (!lpFile || !*lpFile)
        return Result(SE_ERR_FNF);
    if (lpOperation && *lpOperation && strcasecmp(lpOperation, "open") != 0)
        return Result(SE_ERR_NOASSOC);

    std::string cwd;
    if (lpDirectory && *lpDirectory) {
        if (!VafxMapPath(lpDirectory, cwd) || !IsDir(cwd))
            return Result(SE_ERR_PNF);
    }
    const char* customOpener = std::getenv("VORNEL_XDG_OPEN");
    std::string opener = FindProgram(customOpener && *customOpener ? customOpener : "xdg-open");

    if (IsLink(lpFile)) {
        if (opener.empty())
            return Result(SE_ERR_NOASSOC);
        int err = SpawnDetached(opener, {opener, lpFile}, cwd);
        return Result(err ? SE_ERR_NOASSOC : 42);
    }

    std::string host;
    if (!VafxMapPath(lpFile, host))
        return Result(SE_ERR_PNF);
    if (host[0] != '/' && !cwd.empty())
        host = cwd + "/" + host;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        DWORD e = VafxWin32Error(errno, host.c_str());
        return Result(e == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF);
    }
    if (IsProgram(host)) {
        std::vector<std::string> args{host};
        for (std::string& a : SplitCommandLine(lpParameters))
            args.push_back(a);
        int err = SpawnDetached(host, args, cwd);
        if (err == ENOENT)
            return Result(SE_ERR_FNF);
        return Result(err ? SE_ERR_ACCESSDENIED : 42);
    }
    // A document or a folder: the desktop's opener, when some program opens that kind.
    if (opener.empty())
        return Result(SE_ERR_NOASSOC);
    if (!(customOpener && *customOpener) && !S_ISDIR(st.st_mode)) {
        std::string mime = FindProgram("xdg-mime");
        if (!mime.empty()) {
            std::string type = RunCapture(mime, {mime, "query", "filetype", host});
            if (type.empty() || RunCapture(mime, {mime, "query", "default", type}).empty())
                return Result(SE_ERR_NOASSOC);
        }
    }
    int err = SpawnDetached(opener, {opener, host}, cwd);
    return Result(err ? SE_ERR_NOASSOC : 42);
}

// ---- special folders ----------------------------------------------------------------------

namespace {

// XDG_<KIND>_DIR from user-dirs.dirs, with $HOME expanded; empty when not set.
std::string XdgUserDir(const char* kind)
{
    std::ifstream in(XdgDir("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string key = std::string("XDG_") + kind + "_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        if (v.compare(0, 5, "$HOME") == 0)
            v = Home() + v.substr(5);
        return v;
    }
    return std::string();
}

std::string FolderFor(int csidl)
{
    switch (csidl) {
    case CSIDL_PERSONAL: {
        std::string d = XdgUserDir("DOCUMENTS");
        if (!d.empty() && d != Home() && IsDir(d))
            return d;
        if (IsDir(Home() + "/Documents"))
            return Home() + "/Documents";
        return Home();
    }
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: {
        std::string d = XdgUserDir("DESKTOP");
        return (!d.empty() && IsDir(d)) ? d : Home();
    }
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        return XdgDir("XDG_DATA_HOME", ".local/share");
    case CSIDL_PROFILE:
        return Home();
    case CSIDL_WINDOWS: {
        char buf[MAX_PATH];
        UINT n = GetWindowsDirectory(buf, MAX_PATH);
        return n && n < MAX_PATH ? VafxHostPath(buf) : std::string();
    }
    default:
        return std::string();
    }
}

} // namespace

HRESULT SHGetFolderPath(HWND, int csidl, HANDLE, DWORD, LPTSTR pszPath)
{
    if (!pszPath)
        return E_INVALIDARG;
    std::string folder = FolderFor(csidl & ~CSIDL_FLAG_CREATE);
    if (folder.empty()) {
        *pszPath = '\0';
        return E_INVALIDARG;
    }
    if (csidl & CSIDL_FLAG_CREATE)
        MakeDirs(folder);
    CString path = VafxWindowsPath(folder);
    if (path.GetLength() >= MAX_PATH)
        return E_FAIL;
    std::memcpy(pszPath, path.GetString(), (size_t)path.GetLength() + 1);
    return IsDir(folder) ? S_OK : S_FALSE;
}

BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPTSTR lpszPath, int csidl, BOOL fCreate)
{
    return SHGetFolderPath(hwndOwner, csidl | (fCreate ? CSIDL_FLAG_CREATE : 0), NULL, 0, lpszPath) == S_OK;
}

UINT GetWindowsDirectory(LPTSTR lpBuffer, UINT uSize)
{
    std::string folder = XdgDir("XDG_DATA_HOME", ".local/share") + "/Vornel/Windows";
    MakeDirs(folder + "/Temp");
    return VafxReturnText(VafxWindowsPath(folder), uSize, lpBuffer);
}
