// A helper process for tests: a python script that prints "READY ..." once it
// serves, and runs until it is stopped. Its error output goes to the test's.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

class HelperProcess {
public:
    HelperProcess() = default;
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    ~HelperProcess() { Stop(); }

    // Starts VORNEL_PYTHON with the script and arguments and waits for its
    // "READY" line; returns what follows "READY " (empty on failure).
    std::string Start(const std::string& script, const std::vector<std::string>& args,
                      int timeoutMs = 15000)
    {
        Stop();
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return std::string();
        std::vector<std::string> argv{VORNEL_PYTHON, script};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        int rc = posix_spawn(&m_pid, VORNEL_PYTHON, &fa, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            m_pid = -1;
            return std::string();
        }
        m_out = fds[0];
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        while (NextLine(deadline, line))
            if (line.rfind("READY", 0) == 0)
                return line.size() > 6 ? line.substr(6) : std::string(" ");
        Stop();
        return std::string();
    }

    // The next line the process prints after its READY line, waiting up to `timeoutMs`;
    // false when none came.
    bool ReadLine(std::string& line, int timeoutMs = 15000)
    {
        return NextLine(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs), line);
    }

    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 50 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (::waitpid(m_pid, &status, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
        if (m_out >= 0) {
            ::close(m_out);
            m_out = -1;
        }
        m_buf.clear();
    }

    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

private:
    bool NextLine(std::chrono::steady_clock::time_point deadline, std::string& line)
    {
        for (;;) {
            size_t eol = m_buf.find('\n');
            if (eol != std::string::npos) {
                line = m_buf.substr(0, eol);
                m_buf.erase(0, eol + 1);
                return true;
            }
            if (m_out < 0 || std::chrono::steady_clock::now() >= deadline)
                return false;
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char chunk[512];
                ssize_t n = ::read(m_out, chunk, sizeof(chunk));
                if (n <= 0)
                    return false;
                m_buf.append(chunk, (size_t)n);
            }
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buf;  // what the process printed and no one has read yet
};
