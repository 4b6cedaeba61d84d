// A printer's drive for a test: drive F: of the drive table, a removable stick in the test's
// own folder with its Database folder, and a local folder for what is fetched from it.
#pragma once

#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

class PrinterDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("vornel-drive");
        ASSERT_FALSE(m_dir.empty());
        m_folder = m_dir / "usbF" / "Database";
        std::filesystem::create_directories(m_folder);
        std::filesystem::create_directories(m_dir / "local");
        std::ofstream(m_dir / "drives.txt")
            << "autodetect=no\nF=" << (m_dir / "usbF").string() << ";type=removable;serial=0A01-0100\n";
        setenv("VORNEL_DRIVES", (m_dir / "drives.txt").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("VORNEL_DRIVES");
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir, m_folder;   // the test's folder; the drive's Database folder
};
