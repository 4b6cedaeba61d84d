// Small fixtures shared by the core tests.
#pragma once

#include "testing/scopedenv.h"
#include "testing/tempdir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A fresh folder under the temp folder, removed with its contents at the end.
struct TempDir {
    // Each TempDir gets its own folder from MakeTestFolder, and the destructor below deletes it
    // along with everything in it.
    TempDir()
    {
        path = MakeTestFolder("vafx-core");
    }
    ~TempDir()
    {
        std::error_code ec;
        // The root gets owner read, write and search back first, so that it can be listed and
        // emptied even if a test took those bits away. Errors go to `ec`, so the destructor never
        // throws.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        // Every entry has had owner bits added, so remove_all can enter each subfolder and unlink
        // what it holds.
        std::filesystem::remove_all(path, ec);
    }
    // Joins with a single "/" and does no normalising: dir / "work" gives path + "/work".
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed by the end of this statement. If the
    // file cannot be opened, nothing is written and no error is reported.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // Copying rdbuf reads the whole file in binary. A file that cannot be opened yields "".
    s << in.rdbuf();
    return s.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Sorting makes the result independent of directory order, so tests can compare it with a
    // literal vector.
    std::sort(names.begin(), names.end());
    return names;
}
