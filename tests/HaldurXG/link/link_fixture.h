// What the printer link's tests share: a scratch folder, the printer login in a
// test registry, the drive table, the printer databases, and the program's
// Temp folder held for one test at a time (tests run as parallel processes of
// one program and share its folder).
#pragma once

#include "stdafx.h"

#include "HaldurArm.h"
#include "PrinterExchange.h"
#include "ProductTargetFunctions.h"
#include "printersim.h"
#include "testing/testdriver.h"
#include "testing/command.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace linktest {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteAll(const fs::path& p, const std::string& data)
{
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(data.data(), (std::streamsize)data.size());
}

// Whether two files hold the same bytes (both must exist).
inline bool SameFile(const fs::path& a, const fs::path& b)
{
    return fs::exists(a) && fs::exists(b) && ReadAll(a) == ReadAll(b);
}

// Whether two database files hold the same format version, tables and rows (as the
// sqlite3 tool reads them).
inline bool SameDatabase(const fs::path& a, const fs::path& b)
{
    auto content = [](const fs::path& db) {
        const std::string tool = "sqlite3 '" + db.string() + "' ";
        return RunCommand(tool + "'PRAGMA user_version;'") + RunCommand(tool + ".dump");
    };
    const std::string first = content(a);
    return first.find("CREATE TABLE") != std::string::npos && first == content(b);
}

// A printer database: format version and a blob of about `bytes` bytes.
inline void MakeDatabase(const fs::path& p, int version, int bytes = 0)
{
    fs::create_directories(p.parent_path());
    fs::remove(p);
    CppSQLite3DB db;
    db.open(p.c_str());
    db.execDML("create table Department (Id integer primary key, Description text, Data blob);");
    CString sql;
    sql.Format("insert into Department values (1, 'REPARTO 1', randomblob(%d));", bytes);
    db.execDML(sql);
    sql.Format("PRAGMA user_version = %d;", version);
    db.execDML(sql);
    db.close();
}

inline CString SingleValue(const fs::path& p, const char* sql)
{
    CppSQLite3DB db;
    db.open(p.c_str());
    CppSQLite3Query q = db.execQuery(sql);
    CString v = q.eof() ? "" : q.getStringField(0, "");
    q.finalize();
    db.close();
    return v;
}

// The texts of the message boxes shown so far, as string ids (0: unknown text).
inline std::vector<UINT> Boxes()
{
    static const UINT known[] = {IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE, IDS_DATABASE_DIRECTORY_DOES_NOT,
                                 IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED, IDS_IMPOSSIBLE_CREATE_TEMPORARY_DIRECTORY,
                                 IDS_IMPOSSIBLE_RENAME_TEMPORARY_DATABASE, IDS_SUCCESSFULLY_SAVED,
                                 IDS_INTEGRITY_CHECK_FAILED, IDS_IMPOSSIBLE_GET_FREE_DISK, IDS_DISK_SPACE_LOW,
                                 IDS_PRINTER_DATABASE_OLDER, IDS_NO_PRINTER_SELECTED,
                                 IDS_UNABLE_SEARCH_ETHERNET_PRINTERS};
    CString title;
    title.LoadString(IDS_PROGRAM_TITLE);
    std::vector<UINT> ids;
    for (const auto& box : TestDriver::MessageBoxes()) {
        EXPECT_EQ(box.caption, title);
        UINT id = 0;
        for (UINT k : known) {
            CString text;
            text.LoadString(k);
            if (text == box.text)
                id = k;
        }
        ids.push_back(id);
    }
    return ids;
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestDriver::SetLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        m_program = std::string(VafxHostPath(GetProgramDirectory()));
        m_lock = ::open((m_program / "Temp.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(m_lock, 0);
        ASSERT_EQ(::flock(m_lock, LOCK_EX), 0);
        m_temp = TempFolder();
        fs::remove_all(m_temp);

        m_dir = MakeTestFolder("vornel-link");
        ASSERT_FALSE(m_dir.empty());
        WriteAll(m_dir / "registry.ini",
                 "[SOFTWARE\\Vornel\\PrinterLink]\nFtpUser=sz:Vornel\nFtpPassword=sz:VuviDova\n");
        setenv("VORNEL_REGISTRY", (m_dir / "registry.ini").c_str(), 1);
        setenv("VORNEL_DRIVES", (m_dir / "drives.txt").c_str(), 1);
        WriteAll(m_dir / "drives.txt", "autodetect=no\n");
    }

    void TearDown() override
    {
        m_sim.Stop();
        fs::remove_all(m_temp);
        fs::remove_all(m_dir);
        unsetenv("VORNEL_DRIVES");
        ::flock(m_lock, LOCK_UN);
        ::close(m_lock);
    }

    // Lines "F=<folder>;..." of the drive table, folders below the scratch folder.
    void SetDrives(const std::vector<std::string>& lines)
    {
        std::string text = "autodetect=no\n";
        for (const auto& l : lines)
            text += l + "\n";
        WriteAll(m_dir / "drives.txt", text);
    }

    // The editor's Temp folder for the current runtime folder.
    static fs::path TempFolder() { return fs::path(std::string(VafxHostPath(GetTempFolderPath()))).parent_path(); }

    // The files of the Temp folder.
    std::set<std::string> TempFiles() const
    {
        std::set<std::string> names;
        if (fs::exists(m_temp))
            for (auto& e : fs::directory_iterator(m_temp))
                names.insert(e.path().filename().string());
        return names;
    }

    PrinterSim m_sim;
    fs::path m_program, m_temp, m_dir;
    int m_lock = -1;
};

} // namespace linktest
