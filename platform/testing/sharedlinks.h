// Another user's links in a shared folder, for a writer to be given (needs root, to make a
// second user's link): in a folder that anyone may write, sticky and root's (1777), a second
// user made names first, as links into the saver's own private folder: to the saver's file,
// to a name still free there, and standing for that folder among a name's folders. What the
// saver's folder and the shared one hold is recorded when they are made, so that a test can
// tell whether a writer left them as they were.
//
// The saver may be root or another user (`saver`): the folders are then theirs, and the
// writer is run in a child process as that user (AsUser, testing/otheruser.h).
#pragma once

#include "testing/nonregularfiles.h"
#include "testing/otheruser.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class SharedFolderLinks {
public:
    // Makes "private" (the saver's, 0700, holding "mine<suffix>") and "shared" (1777) in
    // the existing host folder `folder`; the links are `other`'s, and each name a writer is
    // given ends in `suffix` (".txt", ".bmp": as a file dialog with a default extension
    // leaves it).
    SharedFolderLinks(const std::string& folder, uid_t saver, uid_t other, const std::string& suffix = ".txt")
        : m_private(folder + "/private"), m_shared(folder + "/shared"), m_suffix(suffix)
    {
        chmod(folder.c_str(), 0755);
        m_made = mkdir(m_private.c_str(), 0700) == 0 && chown(m_private.c_str(), saver, saver) == 0 &&
                 mkdir(m_shared.c_str(), 0777) == 0 && chmod(m_shared.c_str(), 01777) == 0;
        const std::string mine = m_private + "/mine" + suffix;
        const int fd = open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        m_made = m_made && fd >= 0 && write(fd, kMine, sizeof kMine - 1) == (ssize_t)(sizeof kMine - 1);
        if (fd >= 0)
            close(fd);
        m_made = m_made && chown(mine.c_str(), saver, saver) == 0;
        Link("another user's link to the saver's file", "to-file" + suffix, mine, "", other);
        Link("another user's link to a free name in the saver's folder", "to-free" + suffix,
             m_private + "/new" + suffix, "", other);
        Link("another user's link among the name's folders", "to-folder", m_private, "/mine" + suffix, other);
        Link("the same, to a free name", "to-folder-free", m_private, "/new" + suffix, other);
        m_before = State();
    }

    bool Made() const { return m_made; }
    // The saver's private folder and the shared one.
    const std::string& Private() const { return m_private; }
    const std::string& Shared() const { return m_shared; }
    const std::vector<NonRegularName>& Names() const { return m_names; }
    // What changed in the saver's folder and the shared one since they were made, one line
    // each: "" when every name holds what it held (the saver's file byte for byte) and
    // nothing was made or removed.
    std::string Changes() const { return ChangedLines(m_before, State()); }

private:
    static constexpr char kMine[] = "the saver's own\n";

    void Link(const std::string& kind, const std::string& name, const std::string& to, const std::string& then,
              uid_t other)
    {
        const std::string link = m_shared + "/" + name;
        m_made = m_made && symlink(to.c_str(), link.c_str()) == 0 && lchown(link.c_str(), other, other) == 0;
        m_names.push_back({kind, link + then});
    }

    // A line for every name in the two folders: its name, type, inode, size, permissions,
    // owner, time of last change and where a link leads; and the saver's file's content.
    std::vector<std::string> State() const
    {
        std::vector<std::string> lines;
        for (const std::string& dir : {m_private, m_shared}) {
            DIR* d = opendir(dir.c_str());
            if (!d) {
                lines.push_back(dir + " unreadable");
                continue;
            }
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name, path = dir + "/" + name;
                struct stat st {};
                if (name == "." || name == ".." || lstat(path.c_str(), &st) != 0)
                    continue;
                char to[4096] = "";
                if (S_ISLNK(st.st_mode) && readlink(path.c_str(), to, sizeof to - 1) < 0)
                    to[0] = 0;
                lines.push_back(path + " mode " + std::to_string(st.st_mode) + " inode " + std::to_string(st.st_ino) +
                                " size " + std::to_string(st.st_size) + " owner " + std::to_string(st.st_uid) +
                                " changed " + std::to_string(st.st_mtim.tv_sec) + "." +
                                std::to_string(st.st_mtim.tv_nsec) + " to " + to);
            }
            closedir(d);
        }
        char content[64] = "";
        const int fd = open((m_private + "/mine" + m_suffix).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const ssize_t n = read(fd, content, sizeof content - 1);
            content[n > 0 ? n : 0] = 0;
            close(fd);
        }
        lines.push_back(std::string("the saver's file holds: ") + content);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::string m_private, m_shared, m_suffix;
    std::vector<NonRegularName> m_names;
    std::vector<std::string> m_before;
    bool m_made = false;
};

// The names no write may take, for a table test of a writer: NonRegularFiles in
// "<folder>/nonregular" and, where the test runs as root, SharedFolderLinks (the saver
// root, the links the user nobody's) in "<folder>/links"; without root a note says their
// rows are left out.
class UnwritableNames {
public:
    UnwritableNames(const std::string& folder, const std::string& suffix)
    {
        mkdir((folder + "/nonregular").c_str(), 0755);
        m_nonRegular = std::make_unique<NonRegularFiles>(folder + "/nonregular", suffix);
        m_names = m_nonRegular->Names();
        if (geteuid() != 0) {
            std::printf("[ NOTE ] another user's links need root to make: their rows are left out\n");
            return;
        }
        mkdir((folder + "/links").c_str(), 0755);
        m_links = std::make_unique<SharedFolderLinks>(folder + "/links", 0, 65534, suffix);
        m_made = m_links->Made();
        m_names.insert(m_names.end(), m_links->Names().begin(), m_links->Names().end());
    }

    bool Made() const { return m_made; }
    const std::vector<NonRegularName>& Names() const { return m_names; }
    std::string Changes() const { return m_nonRegular->Changes() + (m_links ? m_links->Changes() : std::string()); }

private:
    std::unique_ptr<NonRegularFiles> m_nonRegular;
    std::unique_ptr<SharedFolderLinks> m_links;
    std::vector<NonRegularName> m_names;
    bool m_made = true;
};
