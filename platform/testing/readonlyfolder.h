// A folder the user cannot write, as a write-protected stick, a CD or a read-only share is:
// for root, whom permissions do not stop, the folder mounted read-only over itself (a bind
// mount, which needs the right to mount); for any other user its mode 0555. The end puts
// it back as it was.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class ScopedReadOnlyFolder {
public:
    explicit ScopedReadOnlyFolder(const std::string& folder) : m_folder(folder)
    {
        if (geteuid() == 0) {
            if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
                return;
            m_mounted = true;
            if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return;
        } else {
            struct stat st {};
            if (stat(folder.c_str(), &st) != 0 || chmod(folder.c_str(), 0555) != 0)
                return;
            m_mode = st.st_mode & 07777;
        }
        // Whether it worked: no new file can be made there.
        const std::string probe = folder + "/.probe";
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            unlink(probe.c_str());
            return;
        }
        m_readOnly = errno == EROFS || errno == EACCES;
    }
    ~ScopedReadOnlyFolder()
    {
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
        if (m_mode)
            chmod(m_folder.c_str(), m_mode);
    }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

    // False when the folder could not be made read-only here (a test skips).
    bool ReadOnly() const { return m_readOnly; }

private:
    std::string m_folder;
    bool m_mounted = false;
    mode_t m_mode = 0;
    bool m_readOnly = false;
};
