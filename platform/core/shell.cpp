// The shell: starting programs and opening documents (ShellExecute), and the
// user's special folders.
#include "core/shell.h"
#include "core/system.h"
#include "core/fileapi.h"
#include "core/paths.h"
#include "core/sysimpl.h"
#include "core/waitio.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vafx::sys;

// The process's environment, passed unchanged to the helper programs that VafxRunDesktopHelper
// starts.
extern char** environ;

// ---- shell ---------------------------------------------------------------------------------

namespace {

// The Windows command line rules, simplified: blanks separate, double quotes group,
// a backslash before a quote makes it literal.
std::vector<std::string> SplitCommandLine(const char* text)
{
    // Example: `a "b c" \"d ""` gives four arguments: a, b c, "d and an empty one. A pair of
    // quotes alone still makes an argument because it sets have.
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
    // A name with a slash is not searched for; it only has to be executable from the current
    // folder.
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t i = 0;
    // The <= lets an empty entry at the end be read. With PATH "/bin:", the search tries /bin/name
    // and then ./name, because an empty entry stands for the current folder.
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

// The pointers point into the strings of args, so args must outlive the returned vector and must
// not change size while it is used.
std::vector<char*> Argv(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts a program detached from this process (it is not our child afterwards) and
// reports whether exec succeeded: 0, or the errno of the failure. A quiet program's
// output goes nowhere: the desktop's opener, when it finds nothing to open with,
// prints a line for every program it tried on the terminal that started ours.
int SpawnDetached(const std::string& program, std::vector<std::string> args, const std::string& cwd,
                  bool quiet = false)
{
    std::vector<char*> argv = Argv(args);
    int pipefd[2];
    // The error pipe is close-on-exec, so a successful execv closes its write end, and the
    // parent's read then sees end of file and gives 0.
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
        // A new session and a second fork leave the program with no controlling terminal. Its
        // parent then exits at once, so the program is reparented rather than staying our child.
        setsid();
        pid_t second = fork();
        if (second != 0)
            _exit(second < 0 ? 1 : 0);
        int err = 0;
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            err = errno;
        if (!err) {
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                // Standard input is always the null device. Output stays on our terminal unless
                // quiet is set.
                dup2(devnull, 0);
                if (quiet) {
                    dup2(devnull, 1);
                    dup2(devnull, 2);
                }
                // If open returned 0, 1 or 2, that descriptor is now in use as a standard stream
                // and must stay open.
                if (devnull > 2)
                    close(devnull);
            }
            // An ignored signal stays ignored across exec, so SIGPIPE is reset to its default in
            // case this process ignores it.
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
    // Reaping the first child, which exits at once, keeps it from staying a zombie. The read below
    // then waits only until the grandchild has called execv or has reported why it could not.
    while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = read(pipefd[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(pipefd[0]);
    return n == (ssize_t)sizeof err ? err : 0;
}

// Runs a program and returns its standard output (empty when it cannot run). On the GUI
// thread its output is waited for in the windows' one wait, so they keep painting.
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
        // dup2 clears close-on-exec on descriptor 1, so the program's standard output is the pipe
        // while the pipe's original descriptors close at exec.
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
        if (VafxPollFd(pipefd[0], POLLIN, -1) < 0 && errno != EINTR)
            break;
        ssize_t n = read(pipefd[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file comes once the program and everything it started have closed their standard
        // output.
        if (n <= 0)
            break;
        out.append(buf, (size_t)n);
    }
    close(pipefd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Trailing line breaks and blanks are removed, so "text/plain\n" from xdg-mime compares and
    // tests as "text/plain".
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
    // The file must be a regular file with at least one execute bit. A shorter file leaves zeros
    // in magic and so does not count as a program.
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & 0111))
        return false;
    std::ifstream in(host, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return std::memcmp(magic, "\x7f" "ELF", 4) == 0 || (magic[0] == '#' && magic[1] == '!');
}

// ShellExecute reports through its HINSTANCE: the SE_ERR_ codes on failure, and 42, above 32, for
// success.
HINSTANCE Result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// While the shell works on the GUI thread (the desktop's checks of which program opens a
// document take seconds where the desktop runs none of its own services), the
// application shows the wait cursor, as the program's own long work does.
class ShellWaitCursor {
public:
    ShellWaitCursor()
    {
        const VafxWaitHooks hooks = VafxCurrentWaitHooks();
        // The cursor changes only when both hooks exist and the call is on the GUI thread.
        // Otherwise m_cursor stays null and the destructor does nothing, so each +1 is matched by
        // exactly one -1.
        if (hooks.onGui && hooks.waitCursor && hooks.onGui()) {
            m_cursor = hooks.waitCursor;
            m_cursor(1);
        }
    }
    ~ShellWaitCursor()
    {
        if (m_cursor)
            m_cursor(-1);
    }
    ShellWaitCursor(const ShellWaitCursor&) = delete;
    ShellWaitCursor& operator=(const ShellWaitCursor&) = delete;

private:
    void (*m_cursor)(int) = nullptr;
};

} // namespace

HINSTANCE ShellExecute(HWND, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory, INT)
{
    if (!lpFile || !*lpFile)
        return Result(SE_ERR_FNF);
    // A missing or empty operation counts as "open". Every other verb fails before anything is
    // looked at.
    if (lpOperation && *lpOperation && strcasecmp(lpOperation, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    const ShellWaitCursor busy;

    std::string cwd;
    if (lpDirectory && *lpDirectory) {
        if (!VafxMapPath(lpDirectory, cwd) || !IsDir(cwd))
            return Result(SE_ERR_PNF);
    }
    // VORNEL_XDG_OPEN replaces xdg-open as the opener. It is also searched on PATH, and when it is
    // set the xdg-mime check below is skipped.
    const char* customOpener = std::getenv("VORNEL_XDG_OPEN");
    std::string opener = FindProgram(customOpener && *customOpener ? customOpener : "xdg-open");

    if (IsLink(lpFile)) {
        if (opener.empty())
            return Result(SE_ERR_NOASSOC);
        // Links go straight to the opener. lpParameters is not passed to it.
        int err = SpawnDetached(opener, {opener, lpFile}, cwd, true);
        return Result(err ? SE_ERR_NOASSOC : 42);
    }

    std::string host;
    if (!VafxMapPath(lpFile, host))
        return Result(SE_ERR_PNF);
    // A relative path is taken from lpDirectory when one is given, and otherwise from the current
    // folder.
    if (host[0] != '/' && !cwd.empty())
        host = cwd + "/" + host;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        // The errno of stat decides between "path not found" and "file not found".
        DWORD e = VafxWin32Error(errno, host.c_str());
        return Result(e == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF);
    }
    if (IsProgram(host)) {
        std::vector<std::string> args{host};
        for (std::string& a : SplitCommandLine(lpParameters))
            args.push_back(a);
        int err = SpawnDetached(host, args, cwd);
        // ENOENT from execv (for example, a script whose interpreter is missing) reads as file not
        // found. Every other exec failure reads as access denied.
        if (err == ENOENT)
            return Result(SE_ERR_FNF);
        return Result(err ? SE_ERR_ACCESSDENIED : 42);
    }
    // A document or a folder: the desktop's opener, when some program opens that kind.
    if (opener.empty())
        return Result(SE_ERR_NOASSOC);
    // The opener itself prints its complaints, so before it runs the check asks xdg-mime for the
    // file's type and for the default program of that type. A missing answer fails here with
    // SE_ERR_NOASSOC. When xdg-mime is not installed, the check is skipped.
    if (!(customOpener && *customOpener) && !S_ISDIR(st.st_mode)) {
        std::string mime = FindProgram("xdg-mime");
        if (!mime.empty()) {
            std::string type = RunCapture(mime, {mime, "query", "filetype", host});
            if (type.empty() || RunCapture(mime, {mime, "query", "default", type}).empty())
                return Result(SE_ERR_NOASSOC);
        }
    }
    int err = SpawnDetached(opener, {opener, host}, cwd, true);
    return Result(err ? SE_ERR_NOASSOC : 42);
}

// Returns 0 when the helper exits with 0, -1 when it cannot be found or started, the exit code
// when it exits with another code, and 1 when a signal ends it.
int VafxRunDesktopHelper(const std::vector<std::string>& args)
{
    if (args.empty())
        return -1;
    const std::string program = FindProgram(args[0]);
    if (program.empty())
        return -1;
    std::vector<std::string> copy = args;
    std::vector<char*> argv = Argv(copy);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // All three standard streams go to the null device, so the helper neither reads our input nor
    // prints on our terminal.
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return 0;
    // What it printed went nowhere; one line of ours says that it failed.
    if (WIFEXITED(status))
        std::fprintf(stderr, "%s: %s failed (exit code %d)\n", program_invocation_short_name, args[0].c_str(),
                     WEXITSTATUS(status));
    else
        std::fprintf(stderr, "%s: %s failed (ended by signal %d)\n", program_invocation_short_name,
                     args[0].c_str(), WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// ---- special folders ----------------------------------------------------------------------

namespace {

// XDG_<KIND>_DIR from user-dirs.dirs, with $HOME expanded; empty when not set.
std::string XdgUserDir(const char* kind)
{
    // Reads lines such as XDG_DOCUMENTS_DIR="$HOME/Docs", which becomes the home folder followed
    // by "/Docs". The first line that starts exactly with the key wins. Only a leading $HOME is
    // expanded.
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
        // A documents entry that names the home folder itself, or a folder that does not exist, is
        // passed over in favour of ~/Documents.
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
        // Both data folders map to the same XDG data folder.
        return XdgDir("XDG_DATA_HOME", ".local/share");
    case CSIDL_PROFILE:
        return Home();
    case CSIDL_WINDOWS: {
        char buf[MAX_PATH];
        UINT n = GetWindowsDirectory(buf, MAX_PATH);
        // GetWindowsDirectory returns the length. A result of 0, or one that does not fit in buf,
        // gives an empty string, which the caller turns into E_INVALIDARG.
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
    // The create flag is removed before the lookup so that FolderFor sees the plain folder number,
    // and it is applied afterwards.
    std::string folder = FolderFor(csidl & ~CSIDL_FLAG_CREATE);
    if (folder.empty()) {
        *pszPath = '\0';
        return E_INVALIDARG;
    }
    if (csidl & CSIDL_FLAG_CREATE)
        MakeDirs(folder);
    CString path = VafxWindowsPath(folder);
    // A path that does not fit in MAX_PATH characters with its NUL fails, and pszPath is left
    // unwritten.
    if (path.GetLength() >= MAX_PATH)
        return E_FAIL;
    std::memcpy(pszPath, path.GetString(), (size_t)path.GetLength() + 1);
    // S_FALSE means the path was written but no folder exists there, for example when the data
    // folder has not been made and the create flag was not given.
    return IsDir(folder) ? S_OK : S_FALSE;
}

BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPTSTR lpszPath, int csidl, BOOL fCreate)
{
    // Only S_OK gives TRUE, so a folder that does not exist gives FALSE even though its path has
    // been written to lpszPath.
    return SHGetFolderPath(hwndOwner, csidl | (fCreate ? CSIDL_FLAG_CREATE : 0), NULL, 0, lpszPath) == S_OK;
}
