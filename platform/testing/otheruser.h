// Part of a test run as another user (the user nobody, when the tests run as root). That user
// may not enter the test's own temporary area, nor the build folder when it lies in a private
// home (a clone in root's 0700 home): what it runs and the folders it works in are reached
// through a folder below /tmp that it may enter, made by the test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A folder below /tmp itself, open to everyone to enter (0755); removed at the end. Empty
// `path` when it could not be made.
struct OpenTestFolder {
    OpenTestFolder();
    ~OpenTestFolder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    OpenTestFolder(const OpenTestFolder&) = delete;
    OpenTestFolder& operator=(const OpenTestFolder&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Runs `work` in a child process as the user `uid` (the same user: a child all the same),
// from the root folder, since the test's current folder may be closed to that user. Gives
// back the child's exit status: what `work` returns, 0 to 255; -1 when the child could not
// become that user or did not end by itself.
int AsUser(uid_t uid, const std::function<int()>& work);

// A copy of a program of the build that the user `uid` may start, below `folder` (which that
// user may enter): the program in a folder named as its own, with the folders beside it (its
// data, such as DefaultProject; CMake's own not), and the shared libraries it loads that the
// user cannot read where they are (the build's own), in a folder to name in LD_LIBRARY_PATH.
class ProgramCopy {
public:
    ProgramCopy(const std::string& program, const std::string& folder, uid_t uid);

    // What went wrong, empty when the copy is whole.
    const std::string& Error() const { return m_error; }
    const std::string& Program() const { return m_program; }
    // The value of LD_LIBRARY_PATH the copy is started with.
    std::string LibraryPath() const;

private:
    std::string m_program, m_libraries, m_error;
};

inline OpenTestFolder::OpenTestFolder()
{
    std::string pattern = "/tmp/vafx-open-XXXXXX";
    if (mkdtemp(pattern.data()) && chmod(pattern.c_str(), 0755) == 0)
        path = pattern;
}

inline int AsUser(uid_t uid, const std::function<int()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        if (chdir("/") != 0)
            _exit(255);
        if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
            _exit(255);
        _exit(work() & 0xFF);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

namespace otheruser_detail {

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

}  // namespace otheruser_detail

inline ProgramCopy::ProgramCopy(const std::string& program, const std::string& folder, uid_t uid)
{
    namespace fs = std::filesystem;
    using otheruser_detail::CopyOpen;
    std::error_code ec;
    const fs::path source(program), home = source.parent_path();
    const fs::path copy = fs::path(folder) / home.filename(), libraries = fs::path(folder) / "libraries";
    const auto makeFolder = [&](const fs::path& path) {
        if (!fs::create_directory(path, ec) || chmod(path.c_str(), 0755) != 0)
            m_error += "cannot make " + path.string() + "\n";
    };
    makeFolder(copy);
    makeFolder(libraries);
    m_program = (copy / source.filename()).string();
    m_libraries = libraries.string();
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
}

inline std::string ProgramCopy::LibraryPath() const
{
    const char* given = std::getenv("LD_LIBRARY_PATH");
    return m_libraries + (given && *given ? ":" + std::string(given) : std::string());
}
