// Helpers of the printer model tests.
#pragma once

#include "stdafx.h"
#include "testing/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// A folder of its own for one test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        m_path = MakeTestFolder("haldur-model");
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const char* name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Output of a shell command (stdout); empty when it could not run.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}
