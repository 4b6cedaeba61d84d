// A save over a file keeps what the file had: the user's own file its permission bits and
// group, another user's file its owner; a new name takes the umask's mode. Every writer
// that puts a new file over a name.
#include "core/besidefile.h"
#include "core/core.h"
#include "testing/keptpermissions.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>

namespace {

// Writes "new" at the name with a group of two replacing files, the other one in `work`.
bool WriteTogether(const std::string& work, const std::string& name)
{
    CReplacingFile a, b;
    if (!a.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary) ||
        !b.Open((work + "/part.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return false;
    try {
        a.Write("new", 3);
        b.Write("part", 4);
        CReplacingFile* group[] = {&a, &b};
        CReplacingFile::CloseTogether(group, 2);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

} // namespace

TEST(KeptPermissions, EveryWriterKeepsTheBitsAndGroupOfTheUsersFileAndTheOwnerOfAnothersFile)
{
    const struct Writer {
        const char* what;
        std::function<bool(const std::string& work, const std::string& name)> write;
    } writers[] = {
        {"CReplacingFile",
         [](const std::string&, const std::string& name) {
             CReplacingFile f;
             if (!f.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
                 return false;
             f.Write("new", 3);
             f.Close();
             return true;
         }},
        {"CReplacingFile::CloseTogether", WriteTogether},
        {"CopyFile",
         [](const std::string& work, const std::string& name) {
             WriteBytes(work + "/source.txt", "new");
             return CopyFile((work + "/source.txt").c_str(), name.c_str(), FALSE) != FALSE;
         }},
        {"MoveFileEx, replacing",
         [](const std::string& work, const std::string& name) {
             WriteBytes(work + "/moved.txt", "new");
             return MoveFileEx((work + "/moved.txt").c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        TempDir dir;
        const std::string work = dir / "work", saved = dir / "saved";
        std::filesystem::create_directory(work);
        std::filesystem::create_directory(saved);
        std::string skipped;
        EXPECT_EQ(KeptPermissionFailures(saved, [&](const std::string& name) { return w.write(work, name); }, skipped),
                  "");
        if (!skipped.empty())
            std::cout << "skipped: " << skipped;
        for (const auto& e : std::filesystem::recursive_directory_iterator(saved))
            EXPECT_EQ(e.path().filename().string().find(kVafxBesideMark), std::string::npos) << "left beside";
    }
}
