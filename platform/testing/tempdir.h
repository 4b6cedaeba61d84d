// A new folder under the temporary folder ($TMPDIR, else /tmp) for one test. The test
// removes it when done: a test program fails when files are left in the temporary folder.
#pragma once

#include <cstdlib>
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
