// Every writer of the layer meets the rule for replacing a file: another user's link in a
// shared folder, a FIFO no one reads, a socket, a device node or a folder at the name is
// refused, nothing opened, changed or removed; what a writer writes lands in the folder
// its check reached, whatever another user swaps in meanwhile; and a file saved over keeps
// its bits, group and owner.
#include "core/besidefile.h"
#include "core/core.h"
#include "testing/keptpermissions.h"
#include "testing/nonregularfiles.h"
#include "testing/readonlyfile.h"
#include "testing/sharedlinks.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// A writer of the layer: writes "new" at the name, with `work` a folder of the writer's own
// for a file it copies or moves. Whether it wrote.
struct LayerWriter {
    const char* what;
    std::function<bool(const std::string& work, const std::string& name)> write;
};

bool WriteWithCFile(CFile& file, const std::string& name, UINT flags)
{
    if (!file.Open(name.c_str(), flags))
        return false;
    try {
        file.Write("new", 3);
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        return false;
    }
    return true;
}

// "new" at the name with a group of two replacing files, closed together; the other one
// in `work`.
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

std::vector<LayerWriter> LayerWriters()
{
    return {
        {"CFile, made or truncated",
         [](const std::string&, const std::string& name) {
             CFile f;
             return WriteWithCFile(f, name, CFile::modeCreate | CFile::modeWrite);
         }},
        {"CFile, an existing file written",
         [](const std::string&, const std::string& name) {
             CFile f;
             return WriteWithCFile(f, name, CFile::modeWrite);
         }},
        {"CFile, read and written, not truncated",
         [](const std::string&, const std::string& name) {
             CFile f;
             return WriteWithCFile(f, name, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
         }},
        {"CStdioFile",
         [](const std::string&, const std::string& name) {
             CStdioFile f;
             return WriteWithCFile(f, name, CFile::modeCreate | CFile::modeWrite | CFile::typeText);
         }},
        {"CReplacingFile",
         [](const std::string&, const std::string& name) {
             CReplacingFile f;
             return WriteWithCFile(f, name, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
         }},
        {"CReplacingFile, closed in a group", WriteTogether},
        {"CopyFile",
         [](const std::string& work, const std::string& name) {
             WriteBytes(work + "/source.txt", "new");
             return CopyFile((work + "/source.txt").c_str(), name.c_str(), FALSE) != FALSE;
         }},
        {"MoveFileEx, replacing",
         [](const std::string& work, const std::string& name) {
             WriteBytes(work + "/moved.txt", "new");
             return MoveFileEx((work + "/moved.txt").c_str(), name.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
         }},
        {"MoveFile",
         [](const std::string& work, const std::string& name) {
             WriteBytes(work + "/moved.txt", "new");
             return MoveFile((work + "/moved.txt").c_str(), name.c_str()) != FALSE;
         }},
        {"_tfopen, written",
         [](const std::string&, const std::string& name) {
             FILE* f = _tfopen(name.c_str(), "wb");
             return f && fwrite("new", 1, 3, f) == 3 && fclose(f) == 0;
         }},
        {"_tfopen, appended",
         [](const std::string&, const std::string& name) {
             FILE* f = _tfopen(name.c_str(), "a");
             return f && fwrite("new", 1, 3, f) == 3 && fclose(f) == 0;
         }},
    };
}

// The writers that wrote at any of `names`, one line each ("" when none did).
std::string WhoWrote(const std::string& work, const std::vector<NonRegularName>& names)
{
    std::string wrote;
    for (const LayerWriter& w : LayerWriters())
        for (const NonRegularName& name : names)
            if (w.write(work, name.path))
                wrote += std::string(w.what) + " wrote at " + name.kind + "\n";
    return wrote;
}

} // namespace

TEST(Writers, EveryWriterRefusesAFifoASocketADeviceAndAFolderAndChangesNothing)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "nonregular");
    std::filesystem::create_directory(dir / "work");
    const NonRegularFiles nonRegular(dir / "nonregular");
    if (!nonRegular.HasDevice())
        std::cout << "[ NOTE ] no device node can be made here: its rows are left out\n";
    // A FIFO no one reads: a writer that opened it would wait for good.
    EXPECT_EQ(WhoWrote(dir / "work", nonRegular.Names()), "");
    EXPECT_EQ(nonRegular.Changes(), "") << "each left as it was, nothing beside it";
    for (const LayerWriter& w : LayerWriters()) {
        SCOPED_TRACE(w.what);
        SetLastError(0);
        EXPECT_FALSE(w.write(dir / "work", dir / "nonregular/socket"));
        if (std::string(w.what).find("_tfopen") == std::string::npos) {
            EXPECT_EQ(GetLastError(), std::string(w.what) == "MoveFile" ? (DWORD)ERROR_ALREADY_EXISTS
                                                                         : (DWORD)ERROR_ACCESS_DENIED);
        }
    }
}

TEST(Writers, ASaveOverAFileKeepsTheBitsAndGroupOfTheUsersFileAndTheOwnerOfAnothersFile)
{
    // The writers that put a new file over the name; the others write the file itself.
    const std::set<std::string> replacing = {"CReplacingFile", "CReplacingFile, closed in a group", "CopyFile",
                                             "MoveFileEx, replacing"};
    for (const LayerWriter& w : LayerWriters()) {
        if (!replacing.count(w.what))
            continue;
        SCOPED_TRACE(w.what);
        TempDir dir;
        const std::string work = dir / "work", saved = dir / "saved";
        std::filesystem::create_directory(work);
        std::filesystem::create_directory(saved);
        std::string skipped;
        EXPECT_EQ(KeptPermissionFailures(saved, [&](const std::string& name) { return w.write(work, name); }, skipped),
                  "");
        if (!skipped.empty())
            std::cout << "[ NOTE ] left out: " << skipped;
        for (const auto& e : std::filesystem::recursive_directory_iterator(saved))
            EXPECT_EQ(e.path().filename().string().find(kVafxBesideMark), std::string::npos) << "left beside";
    }
}

TEST(Writers, AFileInAGroupTheUserIsNotInIsSavedOverWithoutTheGroupsBits)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root to make";
    constexpr uid_t kNobody = 65534;
    OpenTestFolder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string work = dir / "work", saved = dir / "saved";
    for (const std::string& folder : {work, saved}) {
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    }
    int number = 0;
    for (const LayerWriter& w : LayerWriters()) {
        const std::string what = w.what;
        if (what != "CReplacingFile" && what != "CopyFile" && what != "MoveFileEx, replacing")
            continue;
        SCOPED_TRACE(what);
        // The user's own file, in root's group, which the user is not in.
        const std::string name = saved + "/saved" + std::to_string(++number) + ".txt";
        WriteBytes(name, "old");
        ASSERT_EQ(chown(name.c_str(), kNobody, 0), 0);
        ASSERT_EQ(chmod(name.c_str(), 0640), 0);
        EXPECT_EQ(AsUser(kNobody, [&] { return (int)!w.write(work, name); }), 0);
        struct stat st {};
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "never open to the user's own group";
        EXPECT_EQ(st.st_gid, (gid_t)kNobody);
        EXPECT_EQ(ReadBytes(name), "new");
    }
}

TEST(Writers, AnotherUsersLinkInASharedFolderIsFollowedByNoWriterForRootOrAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user's link needs root to make";
    constexpr uid_t kRoot = 0, kNobody = 65534, kOther = 65533;
    const struct Saver {
        uid_t saver, other;
    } savers[] = {{kRoot, kNobody}, {kNobody, kOther}};
    for (const Saver& s : savers) {
        SCOPED_TRACE("the saver " + std::to_string(s.saver));
        OpenTestFolder dir;
        ASSERT_FALSE(dir.path.empty());
        const SharedFolderLinks links(dir.path, s.saver, s.other);
        ASSERT_TRUE(links.Made());
        const std::string work = dir / "work";
        ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
        ASSERT_EQ(chown(work.c_str(), s.saver, s.saver), 0);
        // Each writer, as the saver, at each name: the child says how many it wrote.
        const int wrote = AsUser(s.saver, [&] {
            const std::string who = WhoWrote(work, links.Names());
            std::fputs(who.c_str(), stderr);
            return (int)std::count(who.begin(), who.end(), '\n');
        });
        EXPECT_EQ(wrote, 0);
        EXPECT_EQ(links.Changes(), "");
        // The saver's own link there still leads a write to the file.
        const std::string own = dir / "shared/own.txt";
        ASSERT_EQ(symlink((dir / "private/mine.txt").c_str(), own.c_str()), 0);
        ASSERT_EQ(lchown(own.c_str(), s.saver, s.saver), 0);
        EXPECT_EQ(AsUser(s.saver, [&] { return (int)!LayerWriters()[4].write(work, own); }), 0);
        EXPECT_EQ(ReadBytes(dir / "private/mine.txt"), "new");
    }
}

// Another user swaps a folder of theirs in a shared folder for a link to the saver's private
// folder, over and over, while the saver writes there: the link is refused whenever the
// check meets it, and a write whose check met the folder lands in that folder, never in the
// private one, whatever the kernel's own rule for links says.
TEST(Writers, NoWriteLandsOutsideTheFolderItsCheckReached)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root to make";
    constexpr uid_t kNobody = 65534;
    OpenTestFolder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string shared = dir / "shared", mine = dir / "private", theirs = shared + "/theirs",
                      bait = shared + "/bait";
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(mkdir(theirs.c_str(), 0777), 0);
    ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(symlink(mine.c_str(), bait.c_str()), 0);
    ASSERT_EQ(lchown(bait.c_str(), kNobody, kNobody), 0);
    WriteBytes(dir / "source.txt", "copied");
    struct stat folder {};
    ASSERT_EQ(stat(theirs.c_str(), &folder), 0);

    // The other user: the folder and the link trade names every few microseconds.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t swapper = fork();
    if (swapper == 0) {
        close(ready[0]);
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(1);
        const int at = open(shared.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const char go = 1;
        if (at < 0 || write(ready[1], &go, 1) != 1)
            _exit(1);
        for (;;) {
            renameat2(at, "theirs", at, "bait", RENAME_EXCHANGE);
            timespec start {}, now {};
            clock_gettime(CLOCK_MONOTONIC, &start);
            do
                clock_gettime(CLOCK_MONOTONIC, &now);
            while ((now.tv_sec - start.tv_sec) * 1000000000L + now.tv_nsec - start.tv_nsec < 3000);
        }
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);

    const std::string name = theirs + "/file.txt";
    const LayerWriter writers[] = {
        {"CReplacingFile",
         [](const std::string&, const std::string& n) {
             CReplacingFile f;
             return WriteWithCFile(f, n, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
         }},
        {"CopyFile",
         [&](const std::string&, const std::string& n) {
             return CopyFile((dir / "source.txt").c_str(), n.c_str(), FALSE) != FALSE;
         }},
        {"CFile", [](const std::string&, const std::string& n) {
             CFile f;
             return WriteWithCFile(f, n, CFile::modeCreate | CFile::modeWrite);
         }},
    };
    int written[3] = {};
    for (const LayerWriter& w : writers)
        for (int save = 0; save < 300; ++save)
            written[&w - writers] += w.write("", name);
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);

    EXPECT_EQ(Names(mine), std::vector<std::string>{}) << "nothing in the saver's private folder";
    // The folder of theirs, under whichever name the swaps left it: the file, nothing beside.
    struct stat st {};
    const std::string real = stat(theirs.c_str(), &st) == 0 && st.st_ino == folder.st_ino ? theirs : bait;
    const std::vector<std::string> inTheirs = Names(real);
    EXPECT_TRUE(inTheirs.empty() || inTheirs == std::vector<std::string>{"file.txt"}) << inTheirs.size();
    for (const LayerWriter& w : writers)
        std::cout << "[ NOTE ] " << w.what << ": " << written[&w - writers] << " of 300 saves met the folder\n";
}

TEST(Writers, EveryWriterRefusesTheUsersOwnReadOnlyFileForRootAndAnotherUserAndLeavesIt)
{
    for (const uid_t user : ReadOnlyFileUsers()) {
        SCOPED_TRACE("the user " + std::to_string(user));
        OpenTestFolder dir;
        ASSERT_FALSE(dir.path.empty());
        const std::string work = FolderOfTheUser(dir.path, "work", user), saved = FolderOfTheUser(dir.path, "saved", user);
        ASSERT_FALSE(work.empty() || saved.empty());
        for (const LayerWriter& w : LayerWriters())
            EXPECT_EQ(ReadOnlyFileFailure(saved, user, [&](const std::string& name) { return w.write(work, name); }), "")
                << w.what;
    }
}

// A move that fails changes nothing: the moved file, which takes the group and bits of the
// file it replaces before its rename, has its own back.
TEST(Writers, AMoveThatFailsLeavesTheMovedFilesBitsAndGroupAsTheyWere)
{
    struct Case {
        const char* what;
        uid_t mover;
        std::string movedFolder, targetFolder;   // the target's folder is the mover's, or root's
        DWORD expected;
    };
    std::vector<Case> cases;
    OpenTestFolder dir;
    ASSERT_FALSE(dir.path.empty());
    // Onto another file system, copying not allowed.
    std::string shm = "/dev/shm/vafx-move-XXXXXX";
    struct stat here {}, there {};
    const bool shmMade = mkdtemp(shm.data()) != nullptr;
    const bool otherFileSystem = shmMade && stat(dir.path.c_str(), &here) == 0 && stat(shm.c_str(), &there) == 0 &&
                                 here.st_dev != there.st_dev;
    if (otherFileSystem)
        cases.push_back({"onto another file system", geteuid(), FolderOfTheUser(dir.path, "from", geteuid()), shm,
                         ERROR_NOT_SAME_DEVICE});
    else
        std::cout << "[ NOTE ] left out: no second file system at /dev/shm\n";
    // Into a folder the mover may not write, onto the mover's own file there.
    if (geteuid() == 0) {
        const std::string closed = dir / "closed";
        mkdir(closed.c_str(), 0755);
        cases.push_back({"into a folder the mover may not write", 65534, FolderOfTheUser(dir.path, "nobody", 65534),
                         closed, ERROR_ACCESS_DENIED});
    } else {
        std::cout << "[ NOTE ] left out: a folder the mover may not write needs a second user\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.movedFolder.empty());
        const gid_t ownGroup = c.mover == geteuid() ? getegid() : (gid_t)c.mover;
        const gid_t otherGroup = c.mover == 0 ? OtherGroupOfTheUser() : ownGroup;
        const std::string moved = c.movedFolder + "/moved.txt", target = c.targetFolder + "/target.txt";
        WriteBytes(moved, "moved");
        WriteBytes(target, "target");
        ASSERT_EQ(chown(moved.c_str(), c.mover, ownGroup), 0);
        ASSERT_EQ(chmod(moved.c_str(), 0600), 0);
        ASSERT_EQ(chown(target.c_str(), c.mover, otherGroup), 0);
        ASSERT_EQ(chmod(target.c_str(), 0644), 0);
        const int error = AsUser(c.mover, [&] {
            return MoveFileEx(moved.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : (int)GetLastError();
        });
        EXPECT_EQ(error, (int)c.expected);
        struct stat st {};
        ASSERT_EQ(stat(moved.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_gid, ownGroup);
        EXPECT_EQ(ReadBytes(moved), "moved");
        EXPECT_EQ(ReadBytes(target), "target");
    }
    if (shmMade)
        std::filesystem::remove_all(shm);
}
