// A program of the set run as a process by a test: a private folder for its single-instance
// lock, registry, documents and pictures (so that a program running on this machine does not
// meet the tested ones), starting it under the offscreen platform (or on the test's own X
// server, to close it from its window), and waiting for it.
#pragma once

#include <gtest/gtest.h>
#include "testing/besideholder.h"
#include "testing/hangbound.h"
#include "testing/otheruser.h"
#include "testing/stoppedcopy.h"
#include "testing/tempdir.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace programrun {

using namespace std::chrono_literals;

inline bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Asks the one window `pid` shows on the X server of DISPLAY to close, as a window manager
// does when the user clicks its close box. False when there is no X server, or the process
// shows no window or several.
bool CloseShownWindow(pid_t pid);

// A private folder for the single-instance lock, the registry and the pictures, so that
// a program running on this machine does not meet the tested ones.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("vornel-program");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override
    {
        for (pid_t pid : m_started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (!m_dir.empty())
            (void)system(("rm -rf '" + m_dir + "'").c_str());
    }

    // Starts `program` with the offscreen platform and the arguments `args`; `snapshot`
    // names the picture the layer saves once the main window shows (empty: none).
    pid_t Start(const std::string& program, const std::string& snapshot, const std::vector<std::string>& args = {})
    {
        return Spawn(program, snapshot, args, false, std::string());
    }

    // Closed from its window as its user closes it (on the test's own X server: a suite
    // named "...OnXServer"), `program` started with `args` ends with code 0 and without a
    // sanitizer's report on its error output: under scripts/sanitize asan the leak check
    // runs at that end, over everything the program made and did not free.
    void ExpectCleanCloseFromItsWindow(const std::string& program, const std::vector<std::string>& args = {})
    {
        const std::string picture = m_dir + "/shown.png", errors = m_dir + "/errors.txt";
        HangBound start;
        pid_t pid = 0;
        start.TimePlain([&] {
            pid = Spawn(program, picture, args, true, errors);
            if (pid > 0)
                WaitFile(picture, 120s, pid);
        });
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(FileExists(picture)) << "the main window never showed: " << ReadText(errors);
        ASSERT_TRUE(CloseShownWindow(pid)) << "no single window of the program shown";
        // The end (the windows freed, the leak check) may take what the start took, and more.
        int status = 0;
        ASSERT_TRUE(WaitExit(pid, std::chrono::duration_cast<std::chrono::milliseconds>(start.Limit(30s, 4)), status))
            << "the program did not end after its window was closed";
        const std::string said = ReadText(errors);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
        EXPECT_EQ(WEXITSTATUS(status), 0) << said;
        EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
    }

    // As `program` starts (its main window shown), what killed work left in its work folders
    // (below the test's folder), each beside the member named with it, goes; a file another
    // process holds and a user's look-alike stay. So does the private folder of a database
    // copy killed at work (in the layer's temporary folder), and one a copy at work holds stays.
    void ExpectStartClearsItsWorkFolders(const std::string& program,
                                         const std::vector<std::pair<std::string, std::string>>& folders)
    {
        for (const char* copy : {"killed", "working"})
            std::filesystem::create_directory(m_dir + "/" + copy);
        StoppedDatabaseCopy killed(m_dir + "/killed", m_dir), working(m_dir + "/working", m_dir);
        const bool copies = !killed.Folder().empty() && !working.Folder().empty();
        killed.Kill();
        std::vector<std::unique_ptr<LeftBesideFiles>> left;
        for (const auto& [folder, member] : folders) {
            const std::string work = m_dir + "/" + folder;
            std::error_code ignored;
            std::filesystem::create_directories(work, ignored);
            left.push_back(std::make_unique<LeftBesideFiles>(work, member));
            ASSERT_TRUE(left.back()->Ready()) << folder;
        }
        const std::string picture = m_dir + "/started.png";
        const pid_t pid = Start(program, picture);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFile(picture, 60s, pid)) << "the main window never showed";
        for (size_t i = 0; i < left.size(); ++i)
            EXPECT_TRUE(left[i]->OnlyTheKilledWorksFilesWent()) << folders[i].first;
        if (copies) {   // where a folder can be made read-only for the copies
            EXPECT_FALSE(std::filesystem::exists(killed.Folder())) << "a killed copy's private folder stayed";
            EXPECT_TRUE(std::filesystem::exists(working.Folder())) << "a working copy lost its private folder";
            EXPECT_EQ(working.Finish(), DatabaseCopyResult::Ok);
        }
    }

    // A runtime folder of the user's own that the user cannot use (0500, 0000, 0300), or a
    // relative one, given as VORNEL_RUNTIME_DIR, is passed over for the cache folder under
    // the home: `program` starts there, and says on stderr which folder it passed over; a
    // second copy ends with code 0 and no window while the first goes on; the folder given
    // is left as it was. The programs run as the user nobody when the test runs as root,
    // who could write in any folder: a copy of the program, in a folder that user may enter, as
    // are the cases' folders (the test's own area and the build folder may be closed to others).
    void ExpectStartsPastUnusableRuntimeFolders(const std::string& given)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        const bool root = geteuid() == 0;
        const uid_t user = root ? 65534 : geteuid();
        std::string base = m_dir, program = given, libraries;
        if (root) {
            m_shared = std::make_unique<OpenTestFolder>();
            ASSERT_FALSE(m_shared->path.empty());
            base = m_shared->path;
            const std::string copies = base + "/program";
            ASSERT_EQ(mkdir(copies.c_str(), 0755), 0);
            const ProgramCopy copy(given, copies, user);
            ASSERT_EQ(copy.Error(), "");
            program = copy.Program();
            libraries = copy.LibraryPath();
        }
        const struct {
            const char* what;
            const char* given;  // below the case's folder: "/run" absolute, "run" relative to it
            mode_t mode;
        } cases[] = {{"0500", "/run", 0500}, {"0000", "/run", 0000}, {"0300", "/run", 0300}, {"relative", "run", 0}};
        struct Run {
            std::string folder, given, cache;
            pid_t first = 0;
        };
        std::vector<Run> runs;
        for (const auto& c : cases) {
            Run r;
            r.folder = base + "/" + c.what;
            r.given = *c.given == '/' ? r.folder + c.given : c.given;
            r.cache = r.folder + "/home/.cache/Vornel";
            ASSERT_EQ(mkdir(r.folder.c_str(), 0700), 0);
            ASSERT_EQ(mkdir((r.folder + "/home").c_str(), 0700), 0);
            if (*c.given == '/') {
                ASSERT_EQ(mkdir(r.given.c_str(), 0700), 0);
            }
            for (const auto& e : fs::recursive_directory_iterator(r.folder))
                ASSERT_EQ(lchown(e.path().c_str(), user, user), 0);
            ASSERT_EQ(lchown(r.folder.c_str(), user, user), 0);
            if (*c.given == '/') {
                ASSERT_EQ(chmod(r.given.c_str(), c.mode), 0);
            }
            r.first = StartIn(r.folder, user, program, libraries, r.given, "first");
            ASSERT_GT(r.first, 0) << c.what;
            runs.push_back(r);
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            const Run& r = runs[i];
            SCOPED_TRACE(cases[i].what);
            EXPECT_TRUE(WaitFile(r.folder + "/first.png", 60s, r.first))
                << "the main window never showed\n" << ReadText(r.folder + "/first.txt");
            bool locked = false;
            for (const auto& e : fs::directory_iterator(r.cache, ec))
                locked = locked || (e.path().filename().string().rfind("vornel-", 0) == 0 && e.path().extension() == ".lock");
            EXPECT_TRUE(locked) << "no lock in " << r.cache;
            EXPECT_NE(ReadText(r.folder + "/first.txt").find("runtime folder '" + r.given + "' is not used"), std::string::npos)
                << ReadText(r.folder + "/first.txt");
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            const Run& r = runs[i];
            SCOPED_TRACE(cases[i].what);
            const pid_t second = StartIn(r.folder, user, program, libraries, r.given, "second");
            ASSERT_GT(second, 0);
            int status = 0;
            ASSERT_TRUE(WaitExit(second, 30s, status)) << "the second copy kept running";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_FALSE(FileExists(r.folder + "/second.png")) << "the second copy showed a window";
            EXPECT_EQ(waitpid(r.first, &status, WNOHANG), 0) << "the first copy ended";
            struct stat st {};
            if (*cases[i].given == '/') {
                EXPECT_EQ(stat(r.given.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, cases[i].mode);
                chmod(r.given.c_str(), 0700);
                EXPECT_TRUE(fs::is_empty(r.given, ec)) << r.given;
            } else {
                EXPECT_FALSE(fs::exists(r.folder + "/" + r.given)) << "the relative folder was made";
            }
        }
    }

    // Waits (at most `limit`, a guard against hangs) for the process to end.
    bool WaitExit(pid_t pid, std::chrono::milliseconds limit, int& status)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(m_started, pid);
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Waits (at most `limit`) for the file `path`; no longer once the process `pid` (when
    // given) has ended, which a later WaitExit still sees.
    bool WaitFile(const std::string& path, std::chrono::milliseconds limit, pid_t pid = 0)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (FileExists(path))
                return true;
            siginfo_t ended {};
            if (pid > 0 && waitid(P_PID, (id_t)pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid)
                return FileExists(path);
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string m_dir;
    std::unique_ptr<OpenTestFolder> m_shared;  // a folder under /tmp that other users reach, when one was made
    std::vector<pid_t> m_started;

private:
    // Starts `program`: on the test's X server when `onDisplay`, else offscreen; its error
    // output goes to the file `errors` (empty: the test's own).
    pid_t Spawn(const std::string& program, const std::string& snapshot, const std::vector<std::string>& args,
                bool onDisplay, const std::string& errors)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("AFX_SNAPSHOT=", 0) == 0 || v.rfind("VORNEL_RUNTIME_DIR=", 0) == 0 ||
                v.rfind("VORNEL_REGISTRY=", 0) == 0 || (!onDisplay && v.rfind("QT_QPA_PLATFORM=", 0) == 0))
                continue;
            env.push_back(v);
        }
        if (!onDisplay)
            env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("VORNEL_RUNTIME_DIR=" + m_dir);
        env.push_back("VORNEL_REGISTRY=" + m_dir + "/registry.ini");
        if (!snapshot.empty())
            env.push_back("AFX_SNAPSHOT=" + snapshot);
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string path = program;
        std::vector<std::string> argStore = args;
        std::vector<char*> argv{path.data()};
        for (std::string& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errors.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            return 0;
        m_started.push_back(pid);
        return pid;
    }

    // Starts `program` offscreen as the user `uid` in `folder` (its current folder and home,
    // its registry, its picture `<name>.png` and error output `<name>.txt` there), its runtime
    // folder `runtime` and no other; `libraries` is its LD_LIBRARY_PATH (empty: the test's).
    pid_t StartIn(const std::string& folder, uid_t uid, const std::string& program, const std::string& libraries,
                  const std::string& runtime, const std::string& name)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            bool replaced = false;
            for (const char* n : {"AFX_SNAPSHOT=", "VORNEL_RUNTIME_DIR=", "XDG_RUNTIME_DIR=", "XDG_CACHE_HOME=",
                                  "VORNEL_REGISTRY=", "QT_QPA_PLATFORM=", "HOME=", "TMPDIR="})
                replaced = replaced || v.rfind(n, 0) == 0;
            replaced = replaced || (!libraries.empty() && v.rfind("LD_LIBRARY_PATH=", 0) == 0);
            if (!replaced)
                env.push_back(v);
        }
        for (const std::string& v :
             {std::string("QT_QPA_PLATFORM=offscreen"), "VORNEL_RUNTIME_DIR=" + runtime, "HOME=" + folder + "/home",
              "TMPDIR=" + folder, "VORNEL_REGISTRY=" + folder + "/registry.ini",
              "AFX_SNAPSHOT=" + folder + "/" + name + ".png"})
            env.push_back(v);
        if (!libraries.empty())
            env.push_back("LD_LIBRARY_PATH=" + libraries);
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        const std::string errors = folder + "/" + name + ".txt";
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0)
                _exit(126);
            if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
                _exit(126);
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            execve(path.c_str(), argv, envp.data());
            const char said[] = "the program could not be started\n";
            (void)!write(STDERR_FILENO, said, sizeof said - 1);
            _exit(127);
        }
        if (pid > 0)
            m_started.push_back(pid);
        return pid > 0 ? pid : 0;
    }

    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The same on the test's own X server (CTest starts one for a suite of this name).
class ProgramRunOnXServer : public ProgramRun {};

// Width and height of a PNG file from its header.
inline bool PngSize(const std::string& path, unsigned& width, unsigned& height)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof(h)))
        return false;
    if (h[0] != 0x89 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G')
        return false;
    width = (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
    height = (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
    return true;
}

} // namespace programrun
