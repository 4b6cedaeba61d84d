// A read-only file of the user's own (0444: no write bit for its owner, as a file with
// Windows' read-only attribute), and what every writer must do with it: refuse it, for
// every user, root included, and leave it byte for byte as it was, with nothing beside it.
#pragma once

#include "testing/otheruser.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The users a test runs a writer as: the test's own, and where the test runs as root, the
// user nobody too.
inline std::vector<uid_t> ReadOnlyFileUsers()
{
    std::vector<uid_t> users{geteuid()};
    if (geteuid() == 0)
        users.push_back(65534);
    return users;
}

// A folder of the user `uid`'s own, below `open` (a folder that user may enter): made, and
// given to that user. Empty when it cannot be made.
inline std::string FolderOfTheUser(const std::string& open, const std::string& name, uid_t uid)
{
    const std::string folder = open + "/" + name;
    const gid_t group = uid == geteuid() ? getegid() : (gid_t)uid;
    if (mkdir(folder.c_str(), 0755) != 0 || chown(folder.c_str(), uid, group) != 0)
        return std::string();
    return folder;
}

// Runs `write` (new content at the name it is given; true when it wrote) as the user `uid`
// (AsUser) over a 0444 file of that user's own in `folder`, a folder of that user's, holding
// `old` (some bytes, or a database). What came out wrong, "" when the file was refused and
// is as it was.
inline std::string ReadOnlyFileFailure(const std::string& folder, uid_t uid,
                                       const std::function<bool(const std::string& name)>& write,
                                       const std::string& old = std::string("old\0\r\n\xff content", 15))
{
    static int number = 0;
    const std::string name = folder + "/readonly" + std::to_string(++number) + ".txt";
    std::ofstream(name, std::ios::binary) << old;
    const gid_t group = uid == geteuid() ? getegid() : (gid_t)uid;
    struct stat before {}, after {};
    if (chown(name.c_str(), uid, group) != 0 || chmod(name.c_str(), 0444) != 0 || stat(name.c_str(), &before) != 0)
        return "the read-only file could not be made";
    const int wrote = AsUser(uid, [&] { return write(name) ? 1 : 0; });
    std::ostringstream got;
    if (wrote != 0)
        got << (wrote == 1 ? " written" : " the writer's child did not end by itself");
    std::ifstream in(name, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(in), {}) != old)
        got << " its content changed";
    if (stat(name.c_str(), &after) != 0)
        got << " gone";
    else if (after.st_ino != before.st_ino || after.st_mode != before.st_mode || after.st_uid != before.st_uid ||
             after.st_gid != before.st_gid || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
             after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        got << " another file, or its mode, owner, group or time changed";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename().string().find(".vafx-") != std::string::npos)
            got << " " << e.path().filename().string() << " left beside it";
    return got.str();
}
