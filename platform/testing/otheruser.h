// Part of a test run as another user (the user nobody, when the tests run as root). That user
// may not enter the test's own temporary area, nor the build folder when it lies in a private
// home (a clone in root's 0700 home): what it runs and the folders it works in are reached
// through a folder below /tmp that it may enter, made by the test.
//
// What a test starts as that user ends with the test's process, however that ends (a crash,
// the time limit of CTest), and the folder below /tmp of a test process that ended so goes
// when the next one is made.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A folder below /tmp itself, open to everyone to enter (0755); removed at the end. Empty
// `path` when it could not be made. The process holds it (a lock on the folder, which its
// children that do not start another program share) until the end: a folder of this kind
// that no process holds any more, left by a test process that was killed, is removed as the
// next one is made.
struct OpenTestFolder {
    OpenTestFolder();
    ~OpenTestFolder();
    OpenTestFolder(const OpenTestFolder&) = delete;
    OpenTestFolder& operator=(const OpenTestFolder&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;

private:
    int m_held = -1;
};

// In a child process just forked by the process `parent`: becomes the user `uid` (when it is
// not that user already) and is killed when `parent` ends, however it ends. False when either
// fails, or when `parent` ended before the child could see it.
bool BecomeUserTiedToParent(uid_t uid, pid_t parent);

// Runs `work` in a child process as the user `uid` (the same user: a child all the same),
// from the root folder, since the test's current folder may be closed to that user. Gives
// back the child's exit status: what `work` returns, 0 to 255; -1 when the child could not
// become that user or did not end by itself.
int AsUser(uid_t uid, const std::function<int()>& work);

// A copy of a program of the build that the user `uid` may start, below `folder` (which that
// user may enter): the program in a folder named as its own, with the folders beside it (its
// data, such as DefaultProject; CMake's own not), the shared libraries it loads that the
// user cannot read where they are (the build's own), in a folder to name in LD_LIBRARY_PATH,
// and the files the sanitizers' options in the environment name (their suppressions, in
// the test's clone), so that the copy runs under a sanitizer with the test's own options.
class ProgramCopy {
public:
    ProgramCopy(const std::string& program, const std::string& folder, uid_t uid);

    // What went wrong, empty when the copy is whole.
    const std::string& Error() const { return m_error; }
    const std::string& Program() const { return m_program; }
    // What the copy is started with in place of the test's own environment variables of
    // these names ("NAME=value"): LD_LIBRARY_PATH, and the sanitizers' options naming the
    // files carried.
    const std::vector<std::string>& Environment() const { return m_environment; }

private:
    std::string m_program, m_error;
    std::vector<std::string> m_environment;
};

namespace otheruser_detail {

// Where open folders are made, and the start of their names.
constexpr const char* kOpenFolders = "/tmp";
constexpr const char* kOpenFolderPrefix = "vafx-other-user-";

// The names in the folder open as `folder` ("." and ".." left out); the descriptor stays
// open for the caller.
inline std::vector<std::string> NamesIn(int folder)
{
    std::vector<std::string> names;
    const int reading = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* d = reading < 0 ? nullptr : fdopendir(reading);
    if (!d) {
        if (reading >= 0)
            close(reading);
        return names;
    }
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(d);
    return names;
}

// Removes everything in the folder open as `folder`, following no link (a link goes as the
// name it is): what lies below is reached through the folders opened, so that another
// user's process that swaps a folder for a link meanwhile gains nothing.
inline void RemoveContents(int folder)
{
    for (const std::string& name : NamesIn(folder)) {
        const int below = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (below < 0) {
            unlinkat(folder, name.c_str(), 0);
            continue;
        }
        RemoveContents(below);
        close(below);
        unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

// Removes the folder `name` of the folder open as `parent`, as RemoveContents does.
inline void RemoveFolder(int parent, const char* name)
{
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    RemoveContents(folder);
    close(folder);
    unlinkat(parent, name, AT_REMOVEDIR);
}

// Removes the open folders of this user that no process holds: those of test processes
// killed before they could remove their own. Another user's stay, and so does a link.
inline void SweepLeftFolders()
{
    const int top = open(kOpenFolders, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0)
        return;
    for (const std::string& name : NamesIn(top)) {
        if (name.compare(0, std::strlen(kOpenFolderPrefix), kOpenFolderPrefix) != 0)
            continue;
        const int folder = openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        struct stat st {};
        if (fstat(folder, &st) == 0 && st.st_uid == geteuid() && flock(folder, LOCK_EX | LOCK_NB) == 0) {
            RemoveContents(folder);
            unlinkat(top, name.c_str(), AT_REMOVEDIR);
        }
        close(folder);
    }
    close(top);
}

// The shared libraries `program` loads, as the dynamic loader finds them.
inline std::vector<std::string> LoadedLibraries(const std::string& program, std::string& error)
{
    std::vector<std::string> libraries;
    if (program.find('\'') != std::string::npos) {
        error = "a quote in " + program;
        return libraries;
    }
    FILE* out = popen(("ldd '" + program + "' 2>&1").c_str(), "r");
    if (!out) {
        error = "ldd did not start";
        return libraries;
    }
    char line[4096];
    while (fgets(line, sizeof line, out)) {
        // "\tname => /path/name (0x...)"; "not found" in place of the path when missing.
        const std::string text = line;
        const size_t arrow = text.find(" => ");
        if (arrow == std::string::npos)
            continue;
        const size_t start = arrow + 4, end = text.find(" (", start);
        const std::string path = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (path.empty() || path[0] != '/')
            error += text;
        else
            libraries.push_back(path);
    }
    if (pclose(out) != 0 && error.empty())
        error = "ldd failed on " + program;
    return libraries;
}

// Copies `from` to `to`, which every user may read (and run, when `runnable`).
inline bool CopyOpen(const std::filesystem::path& from, const std::filesystem::path& to, bool runnable)
{
    std::error_code ec;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec) &&
           chmod(to.c_str(), runnable ? 0755 : 0644) == 0;
}

// The sanitizers' options that name files: pairs name=value apart by any of the separators,
// the value in quotes or up to the next separator, as the sanitizers read them.
constexpr const char* kSanitizerOptions[] = {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"};
constexpr const char* kOptionSeparators = " ,:\t\r\n";

// `options` with the file its `suppressions` names copied to `to`, which every user may read,
// and named there; what could not be copied is added to `error`.
inline std::string WithFilesCarried(const std::string& options, const std::filesystem::path& to, std::string& error)
{
    std::string carried;
    size_t at = 0;
    while (at < options.size()) {
        const size_t name = options.find_first_not_of(kOptionSeparators, at);
        carried += options.substr(at, name - at);
        if (name == std::string::npos)
            break;
        const size_t equals = options.find_first_of(std::string("=") + kOptionSeparators, name);
        size_t end = equals, value = equals;
        if (equals != std::string::npos && options[equals] == '=') {
            value = equals + 1;
            const char quote = value < options.size() ? options[value] : 0;
            if (quote == '\'' || quote == '"') {
                end = options.find(quote, value + 1);
                end = end == std::string::npos ? end : end + 1;
            } else {
                end = options.find_first_of(kOptionSeparators, value);
            }
        }
        const std::string pair = options.substr(name, end - name);
        if (options.compare(name, value - name, "suppressions=") == 0) {
            std::string file = options.substr(value, end - value);
            if (!file.empty() && (file[0] == '\'' || file[0] == '"'))
                file = file.substr(1, file.size() - 2);
            if (CopyOpen(file, to, false))
                carried += "suppressions=" + to.string();
            else
                error += "cannot copy " + file + ", which the sanitizer's options name\n";
        } else {
            carried += pair;
        }
        at = end;
    }
    return carried;
}

}  // namespace otheruser_detail

inline OpenTestFolder::OpenTestFolder()
{
    using namespace otheruser_detail;
    SweepLeftFolders();
    // A sweep of another test process may take the folder between its making and its lock
    // (it is not held yet): then another is made.
    for (int attempt = 0; attempt < 10 && path.empty(); ++attempt) {
        std::string pattern = std::string(kOpenFolders) + "/" + kOpenFolderPrefix + "XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        m_held = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat held {}, named {};
        const bool ours = m_held >= 0 && flock(m_held, LOCK_EX | LOCK_NB) == 0 && fstat(m_held, &held) == 0 &&
                          lstat(pattern.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                          held.st_ino == named.st_ino;
        if (ours && fchmod(m_held, 0755) == 0) {
            path = pattern;
            break;
        }
        if (ours)
            rmdir(pattern.c_str());
        if (m_held >= 0)
            close(m_held);
        m_held = -1;
    }
}

inline OpenTestFolder::~OpenTestFolder()
{
    if (!path.empty()) {
        const int top = open(otheruser_detail::kOpenFolders, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (top >= 0) {
            otheruser_detail::RemoveFolder(top, std::filesystem::path(path).filename().c_str());
            close(top);
        }
    }
    if (m_held >= 0)
        close(m_held);
}

inline bool BecomeUserTiedToParent(uid_t uid, pid_t parent)
{
    if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
        return false;
    // Set after the change of user, which clears it. It comes when the thread that forked
    // ends (the test's, which waits for what it starts); the check closes the window in
    // which the parent ended before it was set.
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

inline int AsUser(uid_t uid, const std::function<int()>& work)
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir("/") != 0 || !BecomeUserTiedToParent(uid, parent))
            _exit(255);
        _exit(work() & 0xFF);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

inline ProgramCopy::ProgramCopy(const std::string& program, const std::string& folder, uid_t uid)
{
    namespace fs = std::filesystem;
    using otheruser_detail::CopyOpen;
    std::error_code ec;
    const fs::path source(program), home = source.parent_path();
    const fs::path copy = fs::path(folder) / home.filename(), libraries = fs::path(folder) / "libraries",
                   carried = fs::path(folder) / "sanitizers";
    const auto makeFolder = [&](const fs::path& path) {
        if (!fs::create_directory(path, ec) || chmod(path.c_str(), 0755) != 0)
            m_error += "cannot make " + path.string() + "\n";
    };
    makeFolder(copy);
    makeFolder(libraries);
    makeFolder(carried);
    m_program = (copy / source.filename()).string();
    if (!m_error.empty() || !CopyOpen(source, m_program, true)) {
        m_error += "cannot copy " + program;
        return;
    }
    for (const fs::directory_entry& beside : fs::directory_iterator(home, ec)) {
        if (!beside.is_directory() || beside.path().filename() == "CMakeFiles")
            continue;
        makeFolder(copy / beside.path().filename());
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(beside.path(), ec)) {
            const fs::path to = copy / fs::relative(e.path(), home);
            if (e.is_directory())
                makeFolder(to);
            else if (e.is_regular_file() && !CopyOpen(e.path(), to, false))
                m_error += "cannot copy " + e.path().string() + "\n";
        }
    }
    for (const std::string& library : otheruser_detail::LoadedLibraries(program, m_error)) {
        if (AsUser(uid, [&] { return access(library.c_str(), R_OK) == 0 ? 0 : 1; }) == 0)
            continue;
        if (!CopyOpen(library, libraries / fs::path(library).filename(), false))
            m_error += "cannot copy " + library + "\n";
    }
    const char* given = std::getenv("LD_LIBRARY_PATH");
    m_environment.push_back("LD_LIBRARY_PATH=" + libraries.string() + (given && *given ? ":" + std::string(given) : ""));
    for (const char* variable : otheruser_detail::kSanitizerOptions) {
        if (const char* options = std::getenv(variable))
            m_environment.push_back(std::string(variable) + "=" +
                                    otheruser_detail::WithFilesCarried(options, carried / (std::string(variable) + ".supp"), m_error));
    }
}
