// A file that replaces its path only when complete: what a full disk, a failed close and
// a file given up leave under the path; a group of files put in place whole or not at all;
// a writable file in a folder the user may not write in; a clean-up beside the names.
#include "core/besidefile.h"
#include "core/core.h"
#include "testing/filesizelimit.h"
#include "testing/otheruser.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process that has no right to override file modes: as the user
// nobody when the tests run as root. Gives the child's exit code (-1 when it did not end).
int RunWithoutOverride(const std::function<int()>& body)
{
    return AsUser(geteuid() == 0 ? kNobody : geteuid(), body);
}

// The files of a group under `names` with `contents`, closed together. The cause of the
// failure (CFileException::none when all went well); `meanwhile` runs between the writes
// and the close.
int WriteGroup(const std::vector<std::string>& names, const std::vector<std::string>& contents,
               const std::function<void()>& meanwhile = {})
{
    std::vector<std::unique_ptr<CReplacingFile>> files;
    std::vector<CReplacingFile*> group;
    for (size_t i = 0; i < names.size(); ++i) {
        files.push_back(std::make_unique<CReplacingFile>());
        if (!files.back()->Open(names[i].c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
            return CFileException::genericException;
        group.push_back(files.back().get());
    }
    int cause = CFileException::none;
    try {
        for (size_t i = 0; i < names.size(); ++i)
            files[i]->Write(contents[i].data(), (UINT)contents[i].size());
        if (meanwhile)
            meanwhile();
        CReplacingFile::CloseTogether(group.data(), group.size());
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    return cause;
}

} // namespace

TEST(ReplacingFile, PutsTheCompleteFileInPlaceOnlyWhenClosed)
{
    TempDir dir;
    const std::string path = dir / "out.txt";
    WriteBytes(path, "old contents");
    CReplacingFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    f.WriteString("one\ntwo\n");
    EXPECT_EQ(ReadBytes(path), "old contents") << "the path changes only at the close";
    f.Close();
    EXPECT_EQ(ReadBytes(path), "one\r\ntwo\r\n");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"out.txt"});

    // Given up, or destroyed without its close: the old file stays, nothing else is left.
    {
        CReplacingFile g;
        ASSERT_TRUE(g.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        g.Write("new", 3);
    }
    CReplacingFile h;
    ASSERT_TRUE(h.Open((dir / "fresh.txt").c_str(), CFile::modeCreate | CFile::modeWrite));
    h.Write("x", 1);
    h.Abort();
    EXPECT_EQ(ReadBytes(path), "one\r\ntwo\r\n");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"out.txt"});
}

TEST(ReplacingFile, AFullDiskIsReportedAsSuchAndLeavesThePathAsItWas)
{
    TempDir dir;
    const std::string existing = dir / "existing.txt", fresh = dir / "fresh.txt";
    const std::string before(1000, 'k');
    WriteBytes(existing, before);
    const std::string block(4096, 'x');
    for (const std::string& path : {existing, fresh}) {
        SCOPED_TRACE(path);
        CReplacingFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        int cause = CFileException::none;
        {
            ScopedFileSizeLimit limit(20000);
            try {
                // The stream buffers: the failure shows in a write or at the latest in the close.
                for (int i = 0; i < 10; ++i)
                    f.Write(block.data(), (UINT)block.size());
                f.Close();
            } catch (CFileException* e) {
                cause = e->m_cause;
                char text[512];
                e->GetErrorMessage(text, sizeof text);
                EXPECT_NE(std::string(text).find("disk is full"), std::string::npos) << text;
                e->Delete();
            }
        }
        EXPECT_EQ(cause, CFileException::diskFull);
        f.Abort();
    }
    EXPECT_EQ(ReadBytes(existing), before);
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"existing.txt"});
}

TEST(ReplacingFile, RefusesWhatAFileOpenedInPlaceWouldRefuse)
{
    TempDir dir;
    const std::string readOnly = dir / "ro.txt";
    WriteBytes(readOnly, "keep");
    chmod(readOnly.c_str(), 0444);
    std::filesystem::create_directory(dir / "folder");
    for (const std::string& path : {readOnly, dir / "folder", dir / "missing/x.txt"}) {
        SCOPED_TRACE(path);
        CReplacingFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &e));
        EXPECT_NE(e.m_cause, CFileException::none);
    }
    EXPECT_EQ(ReadBytes(readOnly), "keep");
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"folder", "ro.txt"}));
}

TEST(ReplacingFile, AGroupIsPutInPlaceWholeOrNotAtAll)
{
    // The last file cannot be completed (the disk fills up at its last flush), or its path
    // cannot take it when the others are already in place; with older files under the
    // names and without.
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older files" : "new names");
        TempDir dir;
        const std::vector<std::string> names = {dir / "out.xls", dir / "out_1.xls", dir / "out_2.xls"};
        const std::vector<std::string> before = {"main before", "part 1 before", "part 2 before"};
        if (older)
            for (size_t i = 0; i < names.size(); ++i)
                WriteBytes(names[i], before[i]);
        const std::vector<std::string> listing = Names(dir.path);
        auto unchanged = [&] {
            EXPECT_EQ(Names(dir.path), listing);
            if (older) {
                for (size_t i = 0; i < names.size(); ++i)
                    EXPECT_EQ(ReadBytes(names[i]), before[i]) << names[i];
            }
        };
        {
            // What is written stays in the stream's buffer until the close.
            ScopedFileSizeLimit limit(16);
            EXPECT_EQ(WriteGroup(names, {"main", "part 1", "part 2, over the limit"}), CFileException::diskFull);
        }
        unchanged();

        // The last path turns into a folder with a file in it while the group is written.
        std::filesystem::remove(names[2]);
        const std::string inside = names[2] + "/x";
        const int cause = WriteGroup(names, {"main", "part 1", "part 2"}, [&] {
            std::filesystem::create_directory(names[2]);
            WriteBytes(inside, "x");
        });
        EXPECT_NE(cause, CFileException::none);
        EXPECT_EQ(ReadBytes(inside), "x");
        std::filesystem::remove_all(names[2]);
        if (older)
            WriteBytes(names[2], before[2]);
        unchanged();

        EXPECT_EQ(WriteGroup(names, {"main", "part 1", "part 2"}), CFileException::none);
        EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"out.xls", "out_1.xls", "out_2.xls"}));
        EXPECT_EQ(ReadBytes(names[0]) + ReadBytes(names[1]) + ReadBytes(names[2]), "mainpart 1part 2");
    }
}

TEST(ReplacingFile, AGroupIsPutBackWhereNoSecondLinkCanBeMade)
{
    // A file system without second links (FAT): the older files leave their names for
    // their kept names, and come back when the group fails.
    TempDir dir;
    const std::string folder = dir.path;
    const std::vector<std::string> names = {folder + "/out.xls", folder + "/out_1.xls", folder + "/out_2.xls"};
    const std::vector<std::string> before = {"main before", "part 1 before", "part 2 before"};
    for (size_t i = 0; i < names.size(); ++i)
        WriteBytes(names[i], before[i]);
    struct Refusal {
        Refusal() { VafxRefuseNoReplaceForTests(VafxNoReplaceRefusal::RenameAndLink); }
        ~Refusal() { VafxRefuseNoReplaceForTests(VafxNoReplaceRefusal::None); }
    } refusal;
    const std::string inside = names[2] + "/x";
    const int cause = WriteGroup(names, {"main", "part 1", "part 2"}, [&] {
        std::filesystem::rename(names[2], folder + "/moved");
        std::filesystem::create_directory(names[2]);
        WriteBytes(inside, "x");
    });
    EXPECT_NE(cause, CFileException::none) << "the failure was not reported";
    EXPECT_EQ(ReadBytes(names[0]), before[0]) << "the older files were not put back";
    EXPECT_EQ(ReadBytes(names[1]), before[1]);
    std::filesystem::remove_all(names[2]);
    std::filesystem::rename(folder + "/moved", names[2]);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"out.xls", "out_1.xls", "out_2.xls"}));
    EXPECT_EQ(WriteGroup(names, {"main", "part 1", "part 2"}), CFileException::none);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"out.xls", "out_1.xls", "out_2.xls"}));
    EXPECT_EQ(ReadBytes(names[0]) + ReadBytes(names[1]) + ReadBytes(names[2]), "mainpart 1part 2");
}

TEST(ReplacingFile, AGroupKilledBetweenItsTwoRenamesLeavesTheOlderFileToAnExportThatFails)
{
    // Without a second link the older file leaves its name for its kept name, and the new
    // file takes the name next: a writer killed between the two leaves the name empty, the
    // older file kept beside it and the new one, complete, beside it too. The next group
    // to these names fails (the disk fills up): the older file is under its name again.
    TempDir dir;
    const std::vector<std::string> names = {dir / "out.xls", dir / "out_1.xls"};
    WriteBytes(names[0], "main before");
    WriteBytes(names[1], "part 1 before");
    std::string fresh, kept;
    const int writing = VafxCreateBesideFile(names[0], fresh);
    const int keeping = VafxCreateBesideFile(names[0], kept, 0600, VafxBesideUse::KeptOlder);
    ASSERT_GE(writing, 0);
    ASSERT_GE(keeping, 0);
    WriteBytes(fresh, "main, complete");
    ASSERT_EQ(rename(names[0].c_str(), kept.c_str()), 0);
    // The kill: every descriptor closed.
    close(writing);
    close(keeping);
    {
        ScopedFileSizeLimit limit(16);
        EXPECT_EQ(WriteGroup(names, {"main", "part 1, over the limit"}), CFileException::diskFull);
    }
    EXPECT_EQ(ReadBytes(names[0]), "main before");
    EXPECT_EQ(ReadBytes(names[1]), "part 1 before");
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"out.xls", "out_1.xls"}));
}

TEST(ReplacingFile, AWritableFileInAFolderWithoutWriteRightIsWrittenInPlace)
{
    OpenTestFolder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string folder = dir / "locked";
    std::filesystem::create_directory(folder);
    const std::string out = folder + "/out.txt", full = folder + "/full.txt", readOnly = folder + "/ro.txt";
    for (const std::string& path : {out, full, readOnly}) {
        WriteBytes(path, "old contents");
        if (geteuid() == 0) {
            ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
        }
    }
    chmod(readOnly.c_str(), 0444);
    chmod(folder.c_str(), 0555);
    const int rc = RunWithoutOverride([&] {
        CReplacingFile f;
        if (!f.Open(out.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText))
            return 1;
        try {
            f.WriteString("one\ntwo\n");
            f.Close();
        } catch (CFileException* e) {
            e->Delete();
            return 2;
        }
        // A failure in place is reported with its reason.
        CReplacingFile g;
        if (!g.Open(full.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
            return 3;
        int cause = CFileException::none;
        {
            ScopedFileSizeLimit limit(8000);
            const std::string block(4096, 'x');
            try {
                for (int i = 0; i < 4; ++i)
                    g.Write(block.data(), (UINT)block.size());
                g.Close();
            } catch (CFileException* e) {
                cause = e->m_cause;
                e->Delete();
            }
        }
        if (cause != CFileException::diskFull)
            return 4;
        // A new name, or a read-only file, in that folder stays refused.
        for (const std::string& path : {folder + "/new.txt", readOnly}) {
            CReplacingFile h;
            CFileException e;
            if (h.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &e) || e.m_cause != CFileException::accessDenied)
                return 5;
        }
        return 0;
    });
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(rc, 0) << "1/2: the file was not written in place, 4: a full disk was not reported as such, "
                        "5: a name the folder cannot take was not refused";
    EXPECT_EQ(ReadBytes(out), "one\r\ntwo\r\n");
    EXPECT_EQ(ReadBytes(readOnly), "old contents");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"full.txt", "out.txt", "ro.txt"}));
}

TEST(ReplacingFile, ACleanUpBesideTheNamesNeverTakesAGroupsFiles)
{
    // A clean-up of what interrupted work left runs beside the names while groups are
    // written over older files and put in place, or fail at their last path and put the
    // older files back: every file written or kept beside a name is held meanwhile.
    TempDir dir;
    const std::vector<std::string> names = {dir / "out.xls", dir / "out_1.xls", dir / "out_2.xls"};
    std::atomic<bool> stop{false};
    std::thread cleaner([&] {
        while (!stop)
            for (const std::string& name : names)
                VafxRemoveLeftBesideFiles(name, std::chrono::hours(1));
    });
    std::string last = "0";
    for (int round = 1; round <= 60; ++round) {
        const std::string text = std::to_string(round);
        const bool fail = round % 3 == 0;
        const int cause = WriteGroup(names, {text, text, text}, [&] {
            if (fail) {
                std::filesystem::remove(names[2]);
                std::filesystem::create_directory(names[2]);
            }
        });
        if (fail) {
            EXPECT_NE(cause, CFileException::none);
            std::filesystem::remove(names[2]);
            WriteBytes(names[2], last);
        } else {
            ASSERT_EQ(cause, CFileException::none) << round;
            last = text;
        }
        ASSERT_EQ(ReadBytes(names[0]) + ReadBytes(names[1]) + ReadBytes(names[2]), last + last + last) << round;
    }
    stop = true;
    cleaner.join();
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"out.xls", "out_1.xls", "out_2.xls"}));
}
