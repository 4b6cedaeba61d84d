// An export run into a folder that fills up, for the programs' window tests.
#pragma once

#include "testing/filesizelimit.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The names of a folder's entries, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs an export into `file` while no file may grow past `bytes`: the file dialog is
// answered with `file`, its question before an existing file is replaced with Yes, and
// the failure message with OK. `press` starts the export, `ended` tells when it is over.
// Gives the text of the one message shown after the file dialog ("" when there was none;
// a second one fails the test).
inline CString ExportOntoFullDisk(const std::filesystem::path& file, rlim_t bytes, const std::function<void()>& press,
                                  const std::function<bool()>& ended)
{
    const bool exists = std::filesystem::exists(file);
    const size_t before = TestDriver::MessageBoxes().size() + (exists ? 1 : 0);
    if (exists)
        TestDriver::AnswerMessageBoxes({IDYES, IDOK});
    else
        TestDriver::AnswerMessageBoxes({IDOK});
    {
        ScopedFileSizeLimit full(bytes);
        TestDriver::AnswerFileDialogs({file.c_str()});
        press();
        EXPECT_TRUE(TestDriver::PumpUntil(ended, 30000)) << "the export did not end";
    }
    const auto& boxes = TestDriver::MessageBoxes();
    EXPECT_LE(boxes.size(), before + 1) << "more than one message";
    return boxes.size() > before ? boxes[before].text : CString();
}
