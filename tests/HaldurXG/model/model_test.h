// Helpers of the printer model tests.
#pragma once

#include "stdafx.h"
#include "testing/command.h"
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

