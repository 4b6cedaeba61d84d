// A program of the set run as a process by a test: a private folder for its single-instance
// lock, registry, documents and pictures (so that a program running on this machine does not
// meet the tested ones), starting it under the offscreen platform, and waiting for it.
#pragma once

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

namespace programrun {

using namespace std::chrono_literals;

inline bool FileExists(const std::string& path)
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
        m_dir = MakeTestFolder("vornel-program");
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

    // Starts `program` with the offscreen platform and the arguments `args`; `snapshot`
    // names the picture the layer saves once the main window shows (empty: none).
    pid_t Start(const std::string& program, const std::string& snapshot, const std::vector<std::string>& args = {})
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
        std::string path = program;
        std::vector<std::string> argStore = args;
        std::vector<char*> argv{path.data()};
        for (std::string& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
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
