// Files made beside a name as work elsewhere leaves them: held by another process, as a
// sender on another computer sharing the folder (or in another process namespace) holds its
// staging copy (OtherProcessHold), or left by work that was killed (LeaveKilledBesideFile).
#pragma once

#include "core/besidefile.h"

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A file made beside `target` by the maker, holding `bytes`, as a writer killed while it
// wrote there leaves it: its descriptor closed, so nothing holds it. Its path.
inline std::string LeaveKilledBesideFile(const std::string& target, const std::string& bytes,
                                         VafxBesideUse use = VafxBesideUse::NewFile)
{
    std::string made;
    const int fd = VafxCreateBesideFile(target, made, 0644, use);
    if (fd < 0)
        return std::string();
    const bool written = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
    close(fd);
    return written ? made : std::string();
}

// The child takes the hold's lock (core/besidefile.h) and keeps it until Release or the
// object's end.
class OtherProcessHold {
public:
    // Holds the existing file `path`; Held() says whether the child took the lock.
    explicit OtherProcessHold(const std::string& path)
    {
        int ready[2], release[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        if (pipe2(release, O_CLOEXEC) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        const char* file = path.c_str();
        m_child = fork();
        if (m_child == 0) {
            // Only calls that are safe between fork and exec.
            close(ready[0]);
            close(release[1]);
            char held = 0;
            const int fd = open(file, O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = kVafxBesideLockByte;
            lock.l_len = 1;
            if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0)
                held = 1;
            if (write(ready[1], &held, 1) != 1)
                _exit(1);
            char none;
            while (read(release[0], &none, 1) < 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char held = 0;
        m_held = m_child > 0 && read(ready[0], &held, 1) == 1 && held == 1;
        close(ready[0]);
    }
    ~OtherProcessHold() { Release(); }
    OtherProcessHold(const OtherProcessHold&) = delete;
    OtherProcessHold& operator=(const OtherProcessHold&) = delete;

    bool Held() const { return m_held; }
    // Ends the child, and with it the hold.
    void Release()
    {
        // A byte, not only the pipe's end: a child forked later by another hold keeps a
        // copy of this pipe's writing end, so its end alone would never come.
        if (m_release >= 0) {
            (void)!write(m_release, "", 1);
            close(m_release);
        }
        m_release = -1;
        if (m_child > 0)
            waitpid(m_child, nullptr, 0);
        m_child = -1;
        m_held = false;
    }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_held = false;
};

// A folder as killed work and others leave it beside the name `name`: a file a killed writer
// made (with SQLite's journal of it), one that work still running in another process holds,
// and a user's file whose name only looks like a made one.
class LeftBesideFiles {
public:
    LeftBesideFiles(const std::string& folder, const std::string& name)
        : m_killed(LeaveKilledBesideFile(folder + "/" + name, "cut short")),
          m_held(folder + "/" + name + ".vafx-r3m0te00"), m_users(folder + "/" + name + ".vafx-Copia001")
    {
        for (const std::string& path : {m_killed + "-journal", m_held, m_users})
            Write(path);
        m_hold = std::make_unique<OtherProcessHold>(m_held);
    }
    // Whether everything is in place to be cleared.
    bool Ready() const { return !m_killed.empty() && m_hold->Held() && Exists(m_killed + "-journal"); }
    // Whether a clean-up took what no one holds, and only that.
    bool OnlyTheKilledWorksFilesWent() const
    {
        return !Exists(m_killed) && !Exists(m_killed + "-journal") && Exists(m_held) && Exists(m_users);
    }

private:
    static void Write(const std::string& path)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            (void)!write(fd, "x", 1);
            close(fd);
        }
    }
    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    std::string m_killed, m_held, m_users;
    std::unique_ptr<OtherProcessHold> m_hold;
};
