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
        UnusableRuntimeRuns started;
        StartPastUnusableRuntimeFolders(given, started);
        if (HasFatalFailure())
            return;
        for (const UnusableRuntimeRun& r : started.runs) {
            SCOPED_TRACE(r.what);
            bool locked = false;
            for (const auto& e : fs::directory_iterator(r.cache, ec))
                locked = locked || (e.path().filename().string().rfind("vornel-", 0) == 0 && e.path().extension() == ".lock");
            EXPECT_TRUE(locked) << "no lock in " << r.cache;
            EXPECT_NE(ReadText(r.folder + "/first.txt").find("runtime folder '" + r.given + "' is not used"), std::string::npos)
                << ReadText(r.folder + "/first.txt");
        }
        for (const UnusableRuntimeRun& r : started.runs) {
            SCOPED_TRACE(r.what);
            const pid_t second = StartIn(r.folder, started.user, started.program, started.environment, r.given, "second");
            ASSERT_GT(second, 0);
            int status = 0;
            ASSERT_TRUE(WaitExit(second, 30s, status)) << "the second copy kept running";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_FALSE(FileExists(r.folder + "/second.png")) << "the second copy showed a window";
            EXPECT_EQ(waitpid(r.first, &status, WNOHANG), 0) << "the first copy ended";
            struct stat st {};
            if (r.absolute) {
                EXPECT_EQ(stat(r.given.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, r.mode);
                chmod(r.given.c_str(), 0700);
                EXPECT_TRUE(fs::is_empty(r.given, ec)) << r.given;
            } else {
                EXPECT_FALSE(fs::exists(r.folder + "/" + r.given)) << "the relative folder was made";
            }
        }
    }

    // A first copy of a program started for a case of ExpectStartsPastUnusableRuntimeFolders.
    struct UnusableRuntimeRun {
        const char* what;
        bool absolute;  // the runtime folder given: "run" in the case's folder, absolute or relative to it
        mode_t mode;    // that of an absolute one
        std::string folder, given, cache;
        pid_t first = 0;
    };
    struct UnusableRuntimeRuns {
        uid_t user = 0;
        std::string program;  // what runs: the copy for another user, or the program itself
        std::vector<std::string> environment;  // what the copy is started with
        std::vector<UnusableRuntimeRun> runs;
    };

    // Starts a first copy of `given` for each case of ExpectStartsPastUnusableRuntimeFolders,
    // as the user nobody when the test runs as root (the copy and the cases' folders in
    // m_shared), and waits for their main windows.
    void StartPastUnusableRuntimeFolders(const std::string& given, UnusableRuntimeRuns& started)
    {
        namespace fs = std::filesystem;
        const bool root = geteuid() == 0;
        started.user = root ? 65534 : geteuid();
        started.program = given;
        std::string base = m_dir;
        if (root) {
            m_shared = std::make_unique<OpenTestFolder>();
            ASSERT_FALSE(m_shared->path.empty());
            base = m_shared->path;
            const std::string copies = base + "/program";
            ASSERT_EQ(mkdir(copies.c_str(), 0755), 0);
            const ProgramCopy copy(given, copies, started.user);
            ASSERT_EQ(copy.Error(), "");
            started.program = copy.Program();
            started.environment = copy.Environment();
        }
        const UnusableRuntimeRun cases[] = {
            {"0500", true, 0500}, {"0000", true, 0000}, {"0300", true, 0300}, {"relative", false, 0}};
        for (UnusableRuntimeRun r : cases) {
            r.folder = base + "/" + r.what;
            r.given = r.absolute ? r.folder + "/run" : "run";
            r.cache = r.folder + "/home/.cache/Vornel";
            ASSERT_EQ(mkdir(r.folder.c_str(), 0700), 0);
            ASSERT_EQ(mkdir((r.folder + "/home").c_str(), 0700), 0);
            if (r.absolute) {
                ASSERT_EQ(mkdir(r.given.c_str(), 0700), 0);
            }
            for (const auto& e : fs::recursive_directory_iterator(r.folder))
                ASSERT_EQ(lchown(e.path().c_str(), started.user, started.user), 0);
            ASSERT_EQ(lchown(r.folder.c_str(), started.user, started.user), 0);
            if (r.absolute) {
                ASSERT_EQ(chmod(r.given.c_str(), r.mode), 0);
            }
            r.first = StartIn(r.folder, started.user, started.program, started.environment, r.given, "first");
            ASSERT_GT(r.first, 0) << r.what;
            started.runs.push_back(r);
        }
        for (const UnusableRuntimeRun& r : started.runs) {
            SCOPED_TRACE(r.what);
            EXPECT_TRUE(WaitFile(r.folder + "/first.png", 60s, r.first))
                << "the main window never showed\n" << ReadText(r.folder + "/first.txt");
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
    // folder `runtime` and no other; `environment` ("NAME=value") in place of the test's own
    // variables of those names. It is killed when the test's process ends.
    pid_t StartIn(const std::string& folder, uid_t uid, const std::string& program,
                  const std::vector<std::string>& environment, const std::string& runtime, const std::string& name)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            bool replaced = false;
            for (const char* n : {"AFX_SNAPSHOT=", "VORNEL_RUNTIME_DIR=", "XDG_RUNTIME_DIR=", "XDG_CACHE_HOME=",
                                  "VORNEL_REGISTRY=", "QT_QPA_PLATFORM=", "HOME=", "TMPDIR="})
                replaced = replaced || v.rfind(n, 0) == 0;
            for (const std::string& set : environment)
                replaced = replaced || v.rfind(set.substr(0, set.find('=') + 1), 0) == 0;
            if (!replaced)
                env.push_back(v);
        }
        for (const std::string& v :
             {std::string("QT_QPA_PLATFORM=offscreen"), "VORNEL_RUNTIME_DIR=" + runtime, "HOME=" + folder + "/home",
              "TMPDIR=" + folder, "VORNEL_REGISTRY=" + folder + "/registry.ini",
              "AFX_SNAPSHOT=" + folder + "/" + name + ".png"})
            env.push_back(v);
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        const std::string errors = folder + "/" + name + ".txt";
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0)
                _exit(126);
            if (!BecomeUserTiedToParent(uid, parent))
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
