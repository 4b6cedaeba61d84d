// A new folder under the temporary folder ($TMPDIR, else /tmp) for one test. The test
// removes it when done: a test program fails when files are left in the temporary folder.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <system_error>

inline std::string MakeTestFolder(const char* prefix)
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Points the single-instance locks (VORNEL_RUNTIME_DIR) at a new folder inside the test
// process's own runtime folder, so that one more program window in the same process holds
// a lock of its own. False when the process has no runtime folder or the folder cannot be made.
inline bool UseNewRuntimeFolder()
{
    static int folders = 0;
    const char* run = std::getenv("VORNEL_RUNTIME_DIR");
    if (!run || !*run)
        return false;
    const std::string dir = std::string(run) + "/window-" + std::to_string(++folders);
    std::error_code ec;
    if (!std::filesystem::create_directory(dir, ec))
        return false;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);  // a runtime folder is the user's only
    setenv("VORNEL_RUNTIME_DIR", dir.c_str(), 1);
    return true;
}

// An exclusive lock on the file `path` (made when missing), held for the object's life:
// test processes that change one shared folder take turns.
class ScopedFileLock {
public:
    explicit ScopedFileLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        m_locked = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
    }
    ~ScopedFileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ScopedFileLock(const ScopedFileLock&) = delete;
    ScopedFileLock& operator=(const ScopedFileLock&) = delete;

    bool Locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};
