// A file made beside a name, held by another process, as a sender on another computer
// sharing the folder (or in another process namespace) holds its staging copy: the child
// takes the hold's lock (core/besidefile.h) and keeps it until Release or the object's end.
#pragma once

#include "core/besidefile.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
        if (m_release >= 0)
            close(m_release);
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
