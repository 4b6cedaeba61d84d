// The main function of every test program.
//
// - Each test process gets a temporary area of its own: TMPDIR points into it, and so do
//   the runtime folders (XDG_RUNTIME_DIR, VORNEL_RUNTIME_DIR), so that single-instance
//   locks of parallel tests never meet, nor meet a program the user runs. Processes the
//   tests start inherit the area. When the process ends, a file a test left in the
//   temporary folder fails the run (the names are printed), and the area is removed.
// - A test process that is ended by exit() while tests run (a program's single-instance
//   rule, say) would end with that code and no summary: it ends with code 1 and says so.
// - With VORNEL_TEST_XSERVER=1 (CTest sets it for the tests of a suite named "...OnXServer")
//   the process starts an X server of its own, Xvfb on a free display, and runs its tests
//   there under Qt's xcb platform; the server ends with the process. A server that cannot be
//   started fails the process.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Set once the tests have run; an exit before that is the fault the guard reports.
bool g_testsDone = false;
std::string g_runningTest;

class RunningTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        g_runningTest = std::string(info.test_suite_name()) + "." + info.name();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { g_runningTest.clear(); }
};

// The process's own temporary area, unless it inherited one from the test that started it.
class TempArea {
public:
    TempArea()
    {
        if (std::getenv("VORNEL_TEST_AREA"))
            return;
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / "vornel-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_root = pattern;
        m_tmp = m_root / "tmp";
        const fs::path run = m_root / "run";
        fs::create_directory(m_tmp, ec);
        fs::create_directory(run, ec);
        fs::permissions(run, fs::perms::owner_all, ec);
        setenv("VORNEL_TEST_AREA", m_root.c_str(), 1);
        setenv("TMPDIR", m_tmp.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("VORNEL_RUNTIME_DIR", run.c_str(), 1);
    }

    // Fails (false) when the temporary folder is not empty; removes the area.
    bool Close()
    {
        if (m_root.empty())
            return true;
        std::error_code ec;
        bool clean = true;
        for (const fs::directory_entry& e : fs::directory_iterator(m_tmp, ec)) {
            if (clean)
                std::fprintf(stderr, "\nThe tests left files in the temporary folder:\n");
            clean = false;
            std::fprintf(stderr, "  %s\n", e.path().filename().c_str());
        }
        fs::remove_all(m_root, ec);
        return clean;
    }

private:
    fs::path m_root;
    fs::path m_tmp;
};

TempArea* g_area = nullptr;

// Xvfb on the first free display (it writes the display's number once it takes clients), for
// this process alone: it gets SIGTERM when the process ends, however it ends.
class XServer {
public:
    // The error, or empty once DISPLAY names the server.
    std::string Start()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return std::string("pipe: ") + std::strerror(errno);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid < 0)
            return std::string("fork: ") + std::strerror(errno);
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            const int fd = dup(fds[1]);  // without close-on-exec: the server writes to it
            const std::string fdText = std::to_string(fd);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);  // its start-up chatter; errors stay on stderr
            execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            std::fprintf(stderr, "Xvfb: %s\n", std::strerror(errno));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0) {
                close(fds[0]);
                return "Xvfb gave no display within 60 s";
            }
            char c = 0;
            const ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return "Xvfb ended without a display (is it installed? scripts/setup installs it)";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
        return std::string();
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

XServer* g_xserver = nullptr;

// Runs when the process ends, after what the tests made for the whole process (function
// statics, say) is gone.
void AtExit()
{
    if (!g_testsDone && !::testing::internal::InDeathTestChild()) {
        std::fprintf(stderr, "\nThe test process was ended by exit() %s%s: a test must not end its process.\n",
                     g_runningTest.empty() ? "outside a test" : "in test ", g_runningTest.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_xserver)
        g_xserver->Stop();
    if (g_area && !g_area->Close()) {
        std::fflush(stderr);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    g_area = new TempArea;
    const char* x = std::getenv("VORNEL_TEST_XSERVER");
    if (x && std::strcmp(x, "1") == 0 && !GTEST_FLAG_GET(list_tests)) {
        g_xserver = new XServer;
        const std::string error = g_xserver->Start();
        if (!error.empty()) {
            std::fprintf(stderr, "No X server for the tests: %s\n", error.c_str());
            g_xserver->Stop();
            g_area->Close();
            return 1;
        }
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTest);
    std::atexit(AtExit);
    int rc = RUN_ALL_TESTS();
    g_testsDone = true;
    return rc;
}
