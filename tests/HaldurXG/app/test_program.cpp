// The program as a process: one instance at a time, and the main window's picture.
#include <gtest/gtest.h>
#include "testing/tempdir.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// A private folder for the single-instance lock, the registry and the pictures, so that
// a program running on this machine does not meet the tested ones.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("haldur-program");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override
    {
        for (pid_t pid : m_started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::string cmd = "rm -rf '" + m_dir + "'";
        (void)system(cmd.c_str());
    }

    // Starts the program with the offscreen platform; `snapshot` names the picture the
    // layer saves once the main window shows (empty: none).
    pid_t Start(const std::string& snapshot)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("AFX_SNAPSHOT=", 0) == 0 || v.rfind("VORNEL_RUNTIME_DIR=", 0) == 0 ||
                v.rfind("VORNEL_REGISTRY=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0)
                continue;
            env.push_back(v);
        }
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("VORNEL_RUNTIME_DIR=" + m_dir);
        env.push_back("VORNEL_REGISTRY=" + m_dir + "/registry.ini");
        if (!snapshot.empty())
            env.push_back("AFX_SNAPSHOT=" + snapshot);
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string path = HALDURXG_PATH;
        char* argv[] = {path.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            return 0;
        m_started.push_back(pid);
        return pid;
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

    bool WaitFile(const std::string& path, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (FileExists(path))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string m_dir;
    std::vector<pid_t> m_started;
};

// Width and height of a PNG file from its header.
bool PngSize(const std::string& path, unsigned& width, unsigned& height)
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

} // namespace

TEST_F(ProgramRun, SecondInstanceEndsWithoutAWindowWhileTheFirstGoesOn)
{
    const std::string firstPicture = m_dir + "/first.png";
    const pid_t first = Start(firstPicture);
    ASSERT_GT(first, 0);
    // The first instance's main window shows (its picture is saved then).
    ASSERT_TRUE(WaitFile(firstPicture, 60s)) << "the main window never showed";

    unsigned width = 0, height = 0;
    ASSERT_TRUE(PngSize(firstPicture, width, height));
    EXPECT_EQ(width, 852u);
    EXPECT_EQ(height, 543u);

    const std::string secondPicture = m_dir + "/second.png";
    const pid_t second = Start(secondPicture);
    ASSERT_GT(second, 0);
    int status = 0;
    ASSERT_TRUE(WaitExit(second, 30s, status)) << "the second instance kept running";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(FileExists(secondPicture)) << "the second instance showed a window";

    // The first one is still there.
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0);
}

TEST_F(ProgramRun, WithoutADisplayTheProgramSaysHowToRunItOffscreen)
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VORNEL_RUNTIME_DIR='" + m_dir +
                                "' VORNEL_REGISTRY='" + m_dir + "/registry.ini' '" HALDURXG_PATH "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        output.append(buf, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << output;   // not an abort
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, "HaldurXG: no display to show the windows on (DISPLAY and WAYLAND_DISPLAY are not set). "
                      "To run it without a screen: QT_QPA_PLATFORM=offscreen HaldurXG\n");
}
