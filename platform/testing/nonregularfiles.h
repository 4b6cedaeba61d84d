// Names that hold something other than a regular file, for a writer that replaces a file
// to be given: a FIFO (no one reads it), a socket, a device node (the null device's numbers,
// made only where the process may make one) and a folder, each at a name of its own and behind a link to it, all in one
// folder. What the folder holds is recorded when they are made, so that a test can tell
// whether a writer left them as they were and made nothing beside them.
#pragma once

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// The lines of `before` missing from `now` and the lines of `now` new to it, one each:
// "" when both hold the same lines.
inline std::string ChangedLines(const std::vector<std::string>& before, const std::vector<std::string>& now)
{
    std::string changes;
    for (const std::string& line : before)
        if (std::find(now.begin(), now.end(), line) == now.end())
            changes += "gone or changed: " + line + "\n";
    for (const std::string& line : now)
        if (std::find(before.begin(), before.end(), line) == before.end())
            changes += "new: " + line + "\n";
    return changes;
}

struct NonRegularName {
    std::string kind;   // "FIFO", "socket", "device", "folder", and " behind a link" after it
    std::string path;   // the host path a writer is given
};

class NonRegularFiles {
public:
    // Makes them in the existing host folder `folder`, which holds nothing else; each name
    // ends in `suffix` (".bmp": as a file dialog with a default extension leaves it).
    explicit NonRegularFiles(const std::string& folder, const std::string& suffix = "")
        : m_folder(folder), m_suffix(suffix)
    {
        Add("FIFO", "fifo", mkfifo((folder + "/fifo" + suffix).c_str(), 0666) == 0);
        Add("socket", "socket", MakeSocket(folder + "/socket" + suffix));
        // A device node needs the right to make one (root, outside most containers).
        Add("device", "device", mknod((folder + "/device" + suffix).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0);
        Add("folder", "folder", mkdir((folder + "/folder" + suffix).c_str(), 0777) == 0);
        m_before = State();
    }

    const std::vector<NonRegularName>& Names() const { return m_names; }
    // Whether the device node could be made (its rows are missing otherwise).
    bool HasDevice() const { return m_device; }
    // What changed in the folder since the names were made, one line each: "" when every
    // name holds what it held and nothing was made beside them, in the folder or in it.
    std::string Changes() const { return ChangedLines(m_before, State()); }

private:
    // A socket bound at `path` (left there once its descriptor is closed).
    static bool MakeSocket(const std::string& path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return false;
        path.copy(address.sun_path, path.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool bound = fd >= 0 && bind(fd, (const sockaddr*)&address, sizeof address) == 0;
        if (fd >= 0)
            close(fd);
        return bound;
    }

    void Add(const std::string& kind, const std::string& name, bool made)
    {
        if (!made)
            return;
        if (kind == "device")
            m_device = true;
        const std::string link = name + "-link" + m_suffix;
        if (symlink((name + m_suffix).c_str(), (m_folder + "/" + link).c_str()) != 0)
            return;
        m_names.push_back({kind, m_folder + "/" + name + m_suffix});
        m_names.push_back({kind + " behind a link", m_folder + "/" + link});
    }

    // A line for every name in the folder and in the folder made there: its name, type,
    // inode, size and device numbers.
    std::vector<std::string> State() const
    {
        std::vector<std::string> lines;
        for (const std::string& dir : {m_folder, m_folder + "/folder" + m_suffix}) {
            DIR* d = opendir(dir.c_str());
            if (!d) {
                lines.push_back(dir + " unreadable");
                continue;
            }
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                struct stat st {};
                if (name == "." || name == ".." || lstat((dir + "/" + name).c_str(), &st) != 0)
                    continue;
                lines.push_back(dir + "/" + name + " type " + std::to_string(st.st_mode & S_IFMT) + " inode " +
                                std::to_string(st.st_ino) + " size " + std::to_string(st.st_size) + " device " +
                                std::to_string(st.st_rdev));
            }
            closedir(d);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::string m_folder, m_suffix;
    std::vector<NonRegularName> m_names;
    std::vector<std::string> m_before;
    bool m_device = false;
};
