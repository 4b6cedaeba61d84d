// Files made beside a name: their names keep within the file system's limit and carry the
// mark, and the clean-up takes only what nobody holds.
#include "core/besidefile.h"
#include "core/core.h"
#include "testing/besideholder.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// `count` copies of `character` (one or more bytes).
std::string Repeat(const std::string& character, size_t count)
{
    std::string text;
    while (count--)
        text += character;
    return text;
}

} // namespace

TEST(BesideFile, NamesCarryTheMarkAndKeepWithinTheNameLimit)
{
    TempDir dir;
    // Names a plain write accepts, up to the limit, in one-byte and multi-byte characters.
    const std::string names[] = {"Register.db", Repeat("n", 233), Repeat("n", 234), Repeat("n", 255),
                                 Repeat("\xC3\xA8", 127) + "x", "x" + Repeat("\xE2\x82\xAC", 84) + "ab"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), kVafxNameMax);
        std::string made;
        const int fd = VafxCreateBesideFile(dir / name, made, 0644);
        ASSERT_GE(fd, 0) << strerror(errno);
        const std::string part = made.substr(dir.path.size() + 1);
        const size_t mark = part.rfind(kVafxBesideMark);
        ASSERT_NE(mark, std::string::npos);
        EXPECT_TRUE(std::regex_match(part.substr(mark), std::regex("\\.vafx-[0-9a-z]{8}")));
        EXPECT_EQ(name.compare(0, mark, part, 0, mark), 0) << "the name's head is kept";
        EXPECT_TRUE(mark == name.size() || ((unsigned char)name[mark] & 0xC0) != 0x80) << "no character is cut";
        // SQLite's companions of the file fit as well.
        EXPECT_LE(part.size() + std::strlen("-journal"), kVafxNameMax);
        if (name.size() + 14 + 8 <= kVafxNameMax) {
            EXPECT_EQ(part.substr(0, mark), name) << "a name with room is kept whole";
        }
        VafxDropBesideFile(made, fd);
    }
    // An older file kept beside its name has letters no other file has.
    std::string kept;
    const int fd = VafxCreateBesideFile(dir / "out.xls", kept, 0644, VafxBesideUse::KeptOlder);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(std::regex_match(kept.substr(dir.path.size() + 1), std::regex("out\\.xls\\.vafx-kept[0-9a-z]{4}")));
    VafxDropBesideFile(kept, fd);
    EXPECT_TRUE(Names(dir.path).empty());

    // The maker's failure is the folder's.
    std::string made;
    errno = 0;
    EXPECT_EQ(VafxCreateBesideFile(dir / "missing/x.txt", made), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(BesideFile, FilesWrittenBesideTheLongestNameArePutInPlace)
{
    TempDir dir;
    const std::string longest = dir / Repeat("q", 255), copied = dir / Repeat("c", 254) + "d";
    CReplacingFile f;
    ASSERT_TRUE(f.Open(longest.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    f.Write("whole", 5);
    f.Close();
    EXPECT_EQ(ReadBytes(longest), "whole");
    EXPECT_TRUE(CopyFile(longest.c_str(), copied.c_str(), TRUE));
    EXPECT_EQ(ReadBytes(copied), "whole");
    EXPECT_EQ(Names(dir.path).size(), 2u);
}

TEST(BesideFile, TheCleanUpTakesOnlyWhatNobodyHolds)
{
    TempDir dir;
    const std::string target = dir / "Register.db";
    WriteBytes(target, "the printer's own");
    const auto hour = std::chrono::hours(1);

    // Made here and still open: held.
    std::string ours;
    const int fd = VafxCreateBesideFile(target, ours);
    ASSERT_GE(fd, 0);
    WriteBytes(ours + "-journal", "journal");
    // Made by work on another computer, which holds it, with SQLite's files beside it.
    const std::string theirs = target + ".vafx-0ther0ne";
    for (const char* suffix : {"", "-wal", "-shm"})
        WriteBytes(theirs + suffix, "theirs");
    OtherProcessHold hold(theirs);
    ASSERT_TRUE(hold.Held());
    // Left by work that was killed, and companions whose file is gone.
    const std::string left = target + ".vafx-k1lled00", orphan = target + ".vafx-0rphan00";
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        WriteBytes(left + suffix, "left");
    WriteBytes(orphan + "-wal", "left");
    // Names that are not files made beside this target.
    const std::vector<std::string> unrelated = {"Register.db.bak", "Register.db.vafx-short", "Register.db.vafx-0123456789",
                                                "Register.db.vafx-abcdefgh.old", "Other.db.vafx-abcdefgh",
                                                "Register.dbx.vafx-abcdefgh", "Register.db.vafx-abcd.fgh",
                                                "Register.db.vafx-Copia001", "Register.db.vafx-KEPT0001"};
    for (const std::string& name : unrelated)
        WriteBytes(dir / name, "keep");
    std::filesystem::create_directory(dir / "Register.db.vafx-f0lder00");

    VafxRemoveLeftBesideFiles(target, hour);
    std::vector<std::string> expected = unrelated;
    for (const std::string& path : {ours, ours + "-journal", theirs, theirs + "-wal", theirs + "-shm", target,
                                    dir / "Register.db.vafx-f0lder00"})
        expected.push_back(path.substr(dir.path.size() + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.path), expected);

    // Once the work ends its files go at the next clean-up, however new.
    hold.Release();
    close(fd);
    VafxRemoveLeftBesideFiles(target, hour);
    expected = unrelated;
    expected.push_back("Register.db");
    expected.push_back("Register.db.vafx-f0lder00");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.path), expected);
}

TEST(BesideFile, TheMakerFirstClearsWhatKilledWorkLeftBesideItsName)
{
    TempDir dir;
    const std::string target = dir / "shop.prj";
    WriteBytes(target, "the project");
    const std::string killed = LeaveKilledBesideFile(target, "half an archive");
    ASSERT_FALSE(killed.empty());
    WriteBytes(killed + "-journal", "journal");
    std::string held;
    const int running = VafxCreateBesideFile(target, held);
    ASSERT_GE(running, 0);

    std::string made;
    const int fd = VafxCreateBesideFile(target, made);
    ASSERT_GE(fd, 0);
    std::vector<std::string> expected = {"shop.prj", held.substr(dir.path.size() + 1), made.substr(dir.path.size() + 1)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.path), expected) << "the killed writer's file goes, the running one's stays";
    VafxDropBesideFile(made, fd);
    VafxDropBesideFile(held, running);
}

TEST(BesideFile, AnOlderFileKeptBesideAnEmptyNameIsPutBackAndNoNewFileIsEver)
{
    // What a writer killed while it put a group in place leaves beside a name, on a file
    // system without a second link: the older file moved to its kept name, the name empty
    // or already holding the new file. Cleared beside the name, and over the whole folder
    // as a program's start does.
    const std::string longName = std::string(240, 'e') + ".xls";
    const struct Case {
        const char* what;
        std::string name;
        VafxBesideUse use;
        bool nameHolds, held;
        const char* after;   // what the name holds afterwards ("" : nothing)
        bool besideStays;
    } cases[] = {
        {"kept, the name empty", "out.xls", VafxBesideUse::KeptOlder, false, false, "older", false},
        {"kept, the name holding the new file", "out.xls", VafxBesideUse::KeptOlder, true, false, "new", false},
        {"kept and still held", "out.xls", VafxBesideUse::KeptOlder, false, true, "", true},
        {"kept beside a name cut to fit", longName, VafxBesideUse::KeptOlder, false, false, "", true},
        {"a new file beside a free name", "out.xls", VafxBesideUse::NewFile, false, false, "", false},
    };
    for (const bool wholeFolder : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (wholeFolder ? ", the whole folder" : ", beside the name"));
            TempDir dir;
            const std::string target = dir / c.name;
            const std::string made = LeaveKilledBesideFile(target, "older", c.use);
            ASSERT_FALSE(made.empty());
            if (c.nameHolds)
                WriteBytes(target, "new");
            std::unique_ptr<OtherProcessHold> hold;
            if (c.held) {
                hold = std::make_unique<OtherProcessHold>(made);
                ASSERT_TRUE(hold->Held());
            }
            if (wholeFolder)
                VafxRemoveLeftBesideFilesIn(dir.path);
            else
                VafxRemoveLeftBesideFiles(target);
            EXPECT_EQ(std::filesystem::exists(target) ? ReadBytes(target) : "", c.after);
            EXPECT_EQ(std::filesystem::exists(made), c.besideStays);
            EXPECT_EQ(Names(dir.path).size(), (*c.after ? 1u : 0u) + (c.besideStays ? 1u : 0u));
        }
}

TEST(BesideFile, ACleanUpNeverTakesAFileBeingMade)
{
    // A clean-up that runs while files are made beside the same name leaves each maker a
    // file that is still there and held.
    TempDir dir;
    const std::string target = dir / "Register.db";
    std::atomic<bool> stop{false};
    std::thread cleaner([&] {
        while (!stop)
            VafxRemoveLeftBesideFiles(target, std::chrono::hours(1));
    });
    for (int i = 0; i < 300; ++i) {
        std::string made;
        const int fd = VafxCreateBesideFile(target, made);
        ASSERT_GE(fd, 0);
        struct stat open {}, named {};
        ASSERT_EQ(fstat(fd, &open), 0);
        ASSERT_EQ(stat(made.c_str(), &named), 0) << "removed while held";
        EXPECT_EQ(open.st_ino, named.st_ino);
        VafxDropBesideFile(made, fd);
    }
    stop = true;
    cleaner.join();
    EXPECT_TRUE(Names(dir.path).empty());
}
