// Files made beside a name: their names keep within the file system's limit and carry the
// mark, and the clean-up takes only what nobody holds.
#include "core/besidefile.h"
#include "core/core.h"
#include "testing/besideholder.h"
#include "testing/nonregularfiles.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <iostream>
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

TEST(BesideFile, AKeptFileIsOnlyEverPutBackUnderItsOwnName)
{
    // Long names whose bytes are not UTF-8 (Latin-1 "«°»", GBK "啊"), their heads cut to
    // fit, beside a user's file under the shorter name a cut that stepped back over every
    // byte 0x80-0xBF would give; and names on a file system that refuses the no-replace
    // rename, or that and second links (FAT).
    const std::string latin1 = std::string(200, 'p') + Repeat("\xAB\xB0\xBB", 15) + ".xls";
    const std::string gbk = std::string(100, 'g') + Repeat("\xB0\xA1", 70) + ".xls";
    const struct Case {
        const char* what;
        std::string name;
        VafxNoReplaceRefusal refusal;
        bool nameHolds;
        std::string users;   // a user's file beside it ("": none)
        const char* after;   // what the name holds afterwards ("": nothing)
        bool keptStays;
    } cases[] = {
        {"Latin-1", latin1, VafxNoReplaceRefusal::None, false, "", "", true},
        {"Latin-1, a user's file", latin1, VafxNoReplaceRefusal::None, false, std::string(199, 'p'), "", true},
        {"GBK", gbk, VafxNoReplaceRefusal::None, false, "", "", true},
        {"GBK, a user's file", gbk, VafxNoReplaceRefusal::None, false, std::string(99, 'g'), "", true},
        {"no-replace refused, the name empty", "out.xls", VafxNoReplaceRefusal::Rename, false, "", "older", false},
        {"no-replace refused, the name holding the new file", "out.xls", VafxNoReplaceRefusal::Rename, true, "", "new",
         false},
        {"no-replace and second links refused", "out.xls", VafxNoReplaceRefusal::RenameAndLink, false, "", "", true},
    };
    struct Refusal {
        explicit Refusal(VafxNoReplaceRefusal r) { VafxRefuseNoReplaceForTests(r); }
        ~Refusal() { VafxRefuseNoReplaceForTests(VafxNoReplaceRefusal::None); }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string target = dir / c.name;
        const std::string kept = LeaveKilledBesideFile(target, "older", VafxBesideUse::KeptOlder);
        ASSERT_FALSE(kept.empty());
        const size_t head = kept.size() - dir.path.size() - 1 - std::strlen(".vafx-kept1234");
        EXPECT_GE(head, std::min(c.name.size(), kVafxBesideHeadMax - 3)) << "the head is cut at most 3 bytes short";
        if (c.nameHolds)
            WriteBytes(target, "new");
        if (!c.users.empty())
            WriteBytes(dir / c.users, "user's");
        {
            Refusal refusal(c.refusal);
            VafxRemoveLeftBesideFiles(target);
        }
        EXPECT_EQ(std::filesystem::exists(target) ? ReadBytes(target) : "", c.after);
        EXPECT_EQ(std::filesystem::exists(kept) ? ReadBytes(kept) : "", c.keptStays ? "older" : "");
        if (!c.users.empty()) {
            EXPECT_EQ(ReadBytes(dir / c.users), "user's");
        }
        EXPECT_EQ(Names(dir.path).size(), (*c.after ? 1u : 0u) + (c.keptStays ? 1u : 0u) + (c.users.empty() ? 0u : 1u));
    }
}

namespace {

// A writer that replaces a file, given the host path to write: whether it wrote.
using Writer = std::function<bool(const TempDir&, const std::string&)>;

// The writers that replace a file: a file written beside its name, one of a group (whose
// older files are kept beside them while the group goes in place), and a copy.
std::vector<Writer> ReplacingWriters()
{
    return {
        [](const TempDir&, const std::string& name) {
            CReplacingFile f;
            if (!f.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
                return false;
            f.Write("new", 3);
            f.Close();
            return true;
        },
        [](const TempDir& dir, const std::string& name) {
            CReplacingFile a, b;
            if (!a.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary) ||
                !b.Open((dir / "other.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
                return false;
            a.Write("new", 3);
            b.Write("other", 5);
            CReplacingFile* group[] = {&a, &b};
            CReplacingFile::CloseTogether(group, 2);
            return true;
        },
        [](const TempDir& dir, const std::string& name) {
            WriteBytes(dir / "source.txt", "new");
            return CopyFile((dir / "source.txt").c_str(), name.c_str(), FALSE) != FALSE;
        },
    };
}

} // namespace

TEST(BesideFile, ASaveOntoALinkKeepsItAndWritesTheFileItLeadsTo)
{
    const struct Case {
        const char* link;
        std::string leadsTo;   // as the link holds it; "@" stands for the test's folder
        bool written;
    } cases[] = {
        {"absolute.txt", "@/shared/file.txt", true},
        {"relative.txt", "shared/file.txt", true},
        {"twice.txt", "relative.txt", true},
        {"dangling.txt", "shared/gone.txt", false},
        {"loop.txt", "loop.txt", false},
    };
    const std::vector<Writer> writers = ReplacingWriters();
    for (const Writer& write : writers)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.link) + ", writer " + std::to_string(&write - writers.data()));
            TempDir dir;
            std::filesystem::create_directory(dir / "shared");
            WriteBytes(dir / "shared/file.txt", "old");
            std::filesystem::create_symlink(dir / "shared/file.txt", dir / "absolute.txt");
            std::filesystem::create_symlink("shared/file.txt", dir / "relative.txt");
            const std::string leadsTo = c.leadsTo[0] == '@' ? dir.path + c.leadsTo.substr(1) : c.leadsTo;
            if (!std::filesystem::is_symlink(dir / c.link))
                std::filesystem::create_symlink(leadsTo, dir / c.link);
            EXPECT_EQ(write(dir, dir / c.link), c.written);
            EXPECT_EQ(std::filesystem::read_symlink(dir / c.link), leadsTo) << "the link stays";
            EXPECT_EQ(ReadBytes(dir / "shared/file.txt"), c.written ? "new" : "old");
            EXPECT_EQ(Names(dir / "shared"), std::vector<std::string>{"file.txt"}) << "nothing beside it, nothing new";
        }
}

TEST(BesideFile, OnlyARegularFileOrAFreeNameIsReplaced)
{
    const std::vector<Writer> writers = ReplacingWriters();
    for (const Writer& write : writers) {
        SCOPED_TRACE("writer " + std::to_string(&write - writers.data()));
        TempDir dir;
        std::filesystem::create_directory(dir / "nonregular");
        const NonRegularFiles nonRegular(dir / "nonregular");
        if (&write == writers.data() && !nonRegular.HasDevice())
            std::cout << "[ NOTE ] no device node can be made here: its rows are left out\n";
        for (const NonRegularName& name : nonRegular.Names()) {
            SCOPED_TRACE(name.kind);
            EXPECT_FALSE(write(dir, name.path));
        }
        EXPECT_EQ(nonRegular.Changes(), "") << "each left as it was, nothing beside it";
    }
}

TEST(BesideFile, ALinkIsFollowedOnlyWhereTheKernelsRuleForSharedFoldersWould)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's link needs root to make";
    constexpr uid_t kRoot = 0, kOther = 65534;
    // The kernel's own rule, where it is on, must agree with every row.
    const bool kernelRule = ReadBytes("/proc/sys/fs/protected_symlinks").substr(0, 1) == "1";
    const struct Case {
        const char* what;
        mode_t mode;          // the folder holding the link
        uid_t folderOwner, linkOwner;
        bool amongFolders;    // the link stands for a folder of the name, not the name
        bool followed;
    } cases[] = {
        {"another user's link in a sticky folder others may write", 01777, kRoot, kOther, false, false},
        {"the same, among the name's folders", 01777, kRoot, kOther, true, false},
        {"the user's own link there", 01777, kRoot, kRoot, false, true},
        {"a link of the folder's owner", 01777, kOther, kOther, false, true},
        {"another user's link in a folder others may write, not sticky", 0777, kRoot, kOther, false, true},
        {"another user's link in a sticky folder only its group may write", 01775, kRoot, kOther, false, true},
    };
    TempDir dir;
    std::filesystem::create_directory(dir / "target");
    WriteBytes(dir / "target/file.txt", "theirs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir / std::to_string(&c - cases);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        const std::string link = folder + "/link";
        ASSERT_EQ(symlink(c.amongFolders ? (dir / "target").c_str() : (dir / "target/file.txt").c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const std::string name = c.amongFolders ? link + "/file.txt" : link;

        std::string file;
        errno = 0;
        EXPECT_EQ(VafxReplacedFile(name, file), c.followed ? 0 : -1);
        if (c.followed)
            EXPECT_EQ(file, std::filesystem::canonical(dir / "target/file.txt").string());
        else
            EXPECT_EQ(errno, EACCES);
        if (kernelRule) {
            const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(fd >= 0, c.followed) << "the kernel's rule";
            if (fd >= 0)
                close(fd);
        }
    }
}
