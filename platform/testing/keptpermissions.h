// Files saved over, and what each must keep: the user's own file its permission bits and
// group (named directly and through a link of the user's, whose file keeps them), a new name
// the umask's mode, another user's file its owner and its very file (written in place).
// A test runs a writer over the table (core/besidefile.h says the rule).
#pragma once

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A group the user may give a file other than the user's primary one: any group for root,
// else a supplementary group of the user's. (gid_t)-1 when the user has none.
inline gid_t OtherGroupOfTheUser()
{
    const gid_t own = getegid();
    if (geteuid() == 0)
        return own == 100 ? 101 : 100;
    std::vector<gid_t> groups(256);
    const int n = getgroups((int)groups.size(), groups.data());
    for (int i = 0; i < n; ++i)
        if (groups[i] != own)
            return groups[i];
    return (gid_t)-1;
}

// Runs `write` (new content at the name it is given; true when it wrote) over each case, in
// the empty folder `folder`. A line for each case that did not come out as it must ("" when
// all did); `skipped` gets a line for each case that cannot be made here and why.
inline std::string KeptPermissionFailures(const std::string& folder,
                                          const std::function<bool(const std::string& name)>& write,
                                          std::string& skipped)
{
    constexpr uid_t kOtherUser = 65534;
    const gid_t otherGroup = OtherGroupOfTheUser();
    const struct Case {
        const char* what;
        bool exists;        // an old file is at the name (else the name is free)
        mode_t mode;        // the old file's bits, or those a new name must get
        bool ownGroup;      // the old file in the user's primary group (else another of the user's)
        bool linked;        // named through a link to a file in a folder below
        bool othersFile;    // the old file is another user's
        mode_t umask;
    } cases[] = {
        {"a 0600 file", true, 0600, true, false, false, 022},
        {"a 0600 file through a link", true, 0600, true, true, false, 022},
        {"a 0640 file of another group of the user's", true, 0640, false, false, false, 022},
        {"a 0640 file of another group through a link", true, 0640, false, true, false, 022},
        {"a new name under umask 022", false, 0644, true, false, false, 022},
        {"a new name under umask 077", false, 0600, true, false, false, 077},
        {"another user's 0640 file", true, 0640, false, false, true, 022},
    };
    std::string failures;
    mkdir((folder + "/real").c_str(), 0755);
    int number = 0;
    for (const Case& c : cases) {
        if (c.othersFile && geteuid() != 0) {
            skipped += std::string(c.what) + ": needs root, to give a file to another user\n";
            continue;
        }
        if (!c.ownGroup && otherGroup == (gid_t)-1) {
            skipped += std::string(c.what) + ": the user has no group but the primary one\n";
            continue;
        }
        const std::string leaf = "saved" + std::to_string(++number) + ".txt";
        const std::string name = folder + "/" + leaf;
        const std::string file = c.linked ? folder + "/real/" + leaf : name;
        const uid_t owner = c.othersFile ? kOtherUser : geteuid();
        const gid_t group = c.othersFile ? (gid_t)kOtherUser : c.ownGroup ? getegid() : otherGroup;
        struct stat before {}, after {};
        if (c.exists) {
            std::ofstream(file, std::ios::binary) << "old";
            if (chown(file.c_str(), owner, group) != 0 || chmod(file.c_str(), c.mode) != 0 ||
                stat(file.c_str(), &before) != 0) {
                failures += std::string(c.what) + ": the old file could not be made\n";
                continue;
            }
        }
        if (c.linked && symlink(("real/" + leaf).c_str(), name.c_str()) != 0) {
            failures += std::string(c.what) + ": the link could not be made\n";
            continue;
        }
        const mode_t umaskBefore = umask(c.umask);
        const bool wrote = write(name);
        umask(umaskBefore);
        std::ostringstream got;
        std::stringstream content;
        content << std::ifstream(file, std::ios::binary).rdbuf();
        struct stat link {};
        if (!wrote || stat(file.c_str(), &after) != 0 || content.str().empty() || content.str() == "old") {
            got << "not written";
        } else {
            if ((after.st_mode & 07777) != c.mode)
                got << std::oct << " mode 0" << (after.st_mode & 07777) << " (0" << c.mode << ")" << std::dec;
            if (c.exists && after.st_gid != group)
                got << " group " << after.st_gid << " (" << group << ")";
            if (after.st_uid != owner)
                got << " owner " << after.st_uid << " (" << owner << ")";
            if (c.othersFile && after.st_ino != before.st_ino)
                got << " another file, not written in place";
            if (c.linked && (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)))
                got << " the link is gone";
        }
        if (!got.str().empty())
            failures += std::string(c.what) + ":" + (got.str()[0] == ' ' ? "" : " ") + got.str() + "\n";
    }
    return failures;
}
