// Saving and opening beside other users of the same files: another connection in the
// middle of a transaction, the hot journal of a killed writer, a step of the save that
// fails, and two copies of the editor (two users) working at once, each with its own
// runtime folder.
#include "browse_fixture.h"

#include "PrinterExchange.h"
#include "testing/besideholder.h"
#include "testing/fulldisk.h"
#include "testing/command.h"
#include "testing/hangbound.h"
#include "testing/keptpermissions.h"
#include "testing/scopedenv.h"
#include "testing/sqlitewriter.h"
#include "testing/walfile.h"

#include <spawn.h>
#include <sys/wait.h>

using namespace browsetest;
using namespace std::chrono_literals;

namespace {

// The output of the sqlite3 tool run on `db` with the given commands.
std::string Sqlite(const fs::path& db, const std::string& commands)
{
    return RunCommand("sqlite3 '" + db.string() + "' " + commands + " 2>&1");
}

// What a file holds as the sqlite3 tool reads it: its format version, tables and rows.
std::string Content(const fs::path& db)
{
    return Sqlite(db, "'PRAGMA user_version;'") + Sqlite(db, ".dump");
}

std::string PrinterName(const fs::path& db)
{
    return Sqlite(db, "'select Description from ProPrinterName where Id = 1;'");
}

CString InUseText(const char* name)
{
    CString text;
    text.Format(Str(IDS_DATABASE_IN_USE), name);
    return text;
}

// The default database open in the window with its printer name changed, unsaved.
void OpenAndEdit(CHaldurArmDlg& dlg, const char* name)
{
    TestDriver::Click(&dlg, IDC_OPEN_DEFAULT);
    ASSERT_TRUE(dlg.m_db.handle());
    dlg.m_db.execDML(CString("update ProPrinterName set Description = ") + SqlQuote(name) + " where Id = 1;");
    dlg.m_bModified = 1;
}

// Saves through "Save Database on Disk" to `target` (Yes to replacing a file that is
// there); the text of the box that follows.
CString SaveTo(CHaldurArmDlg& dlg, const fs::path& target)
{
    std::error_code none;   // a link that leads nowhere, or in a loop, names no file
    const bool replace = fs::exists(target, none);
    const size_t expected = TestDriver::MessageBoxes().size() + (replace ? 2 : 1);
    TestDriver::AnswerFileDialogs({target.c_str()});
    if (replace)
        TestDriver::AnswerMessageBoxes({IDYES, IDOK});
    else
        TestDriver::AnswerMessageBoxes({IDOK});
    TestDriver::Click(&dlg, IDC_SAVE_DISK);
    const auto& boxes = TestDriver::MessageBoxes();
    return boxes.size() == expected ? boxes.back().text : CString("(not the boxes expected)");
}

} // namespace

TEST_F(BrowseTest, SaveWaitsForAnotherWriterAndKeepsEverythingWhileItHoldsTheFile)
{
    ScopedEnv timeout("VORNEL_BUSY_TIMEOUT_MS", "1500");
    const fs::path target = DefaultCopy("shop.db");
    SqliteWriter other(target.string());
    ASSERT_EQ(other.Run("BEGIN EXCLUSIVE; UPDATE ProPrinterName SET Description = 'other' WHERE Id = 1;"), "");
    const std::string before = ReadAll(target);

    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenAndEdit(dlg, "haldur");
        const fs::path work = std::string(VafxHostPath(dlg.m_strWorkPath));
        const std::string working = Content(work);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SaveTo(dlg, target), InUseText("shop.db"));
        EXPECT_GE(std::chrono::steady_clock::now() - start, 1s) << "the save waits for the lock first";
        EXPECT_EQ(ReadAll(target), before) << "the other writer's file is untouched";
        EXPECT_EQ(Content(work), working);
        EXPECT_EQ(dlg.m_bModified, 1);

        EXPECT_EQ(other.Run("COMMIT;"), "");
        EXPECT_EQ(SaveTo(dlg, target), Str(IDS_SUCCESSFULLY_SAVED));
        EXPECT_EQ(dlg.m_bModified, 0);
        EXPECT_EQ(Content(target), Content(work)) << "the saved file holds the working copy's tables and rows";
    });
    EXPECT_EQ(PrinterName(target), "haldur\n");
}

TEST_F(BrowseTest, AHotJournalOfAKilledWriterIsNeverAppliedToTheSavedFile)
{
    const fs::path target = DefaultCopy("hot.db");
    // Enough pages that the writer's changes spill into the file before it commits.
    Exec(target, "create table Filler(x);");
    Exec(target, "insert into Filler select randomblob(300) from (with recursive n(i) as "
                 "(select 1 union all select i + 1 from n where i < 2000) select i from n);");
    {
        SqliteWriter killed(target.string());
        ASSERT_EQ(killed.Run("PRAGMA cache_size = 1; BEGIN; UPDATE Filler SET x = randomblob(300);"
                             "UPDATE ProPrinterName SET Description = 'half done' WHERE Id = 1;"),
                  "");
        killed.Kill();
    }
    const fs::path journal = target.string() + "-journal";
    ASSERT_TRUE(fs::exists(journal) && fs::file_size(journal) > 0) << "the writer left a hot journal";

    std::string saved;
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenAndEdit(dlg, "saved");
        EXPECT_EQ(SaveTo(dlg, target), Str(IDS_SUCCESSFULLY_SAVED));
        saved = Content(std::string(VafxHostPath(dlg.m_strWorkPath)));
    });
    // A fresh connection sees the saved content, whole.
    EXPECT_EQ(PrinterName(target), "saved\n");
    EXPECT_EQ(Content(target), saved);
    EXPECT_EQ(Sqlite(target, "'PRAGMA integrity_check;'"), "ok\n");
}

TEST_F(BrowseTest, ASaveThatCannotWriteLeavesTheOldFileAndAnyOtherFileIsReplacedWhole)
{
    const fs::path target = DefaultCopy("kept.db");
    const std::string before = ReadAll(target);
    // The save cannot make its journal beside the file.
    fs::create_directory(target.string() + "-journal");
    const fs::path notes = m_dir / "notes.db";
    WriteAll(notes, "not a database, and rather longer than its header would be\n");

    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenAndEdit(dlg, "new");
        EXPECT_EQ(SaveTo(dlg, target), Str(IDS_IMPOSSIBLE_SAVE_SELECTED_PATH));
        EXPECT_EQ(dlg.m_bModified, 1);

        EXPECT_EQ(SaveTo(dlg, notes), Str(IDS_SUCCESSFULLY_SAVED));
        EXPECT_EQ(Content(notes), Content(std::string(VafxHostPath(dlg.m_strWorkPath))));
    });
    EXPECT_EQ(ReadAll(target), before) << "byte for byte";
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(m_dir))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"kept.db", "kept.db-journal", "notes.db"})) << "nothing half made";
}

TEST_F(BrowseTest, ASaveOverAFileKeepsTheBitsAndGroupOfTheUsersFileAndTheOwnerOfAnothersFile)
{
    const fs::path folder = m_dir / "saves";
    fs::create_directory(folder);
    std::string failures, skipped;
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenAndEdit(dlg, "saved");
        failures = KeptPermissionFailures(folder.string(), [&](const std::string& name) {
            dlg.m_bModified = 1;
            return SaveTo(dlg, name) == Str(IDS_SUCCESSFULLY_SAVED) && PrinterName(name) == "saved\n";
        }, skipped);
    });
    EXPECT_EQ(failures, "");
    if (!skipped.empty())
        std::cout << "skipped: " << skipped;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".vafx-"), std::string::npos) << "left beside";
}

TEST_F(BrowseTest, ASaveOntoANewNameKilledWhileCopyingLeavesNothingOnceTheNextSaveEnds)
{
    const fs::path folder = m_dir / "saves", target = folder / "new.db";
    fs::create_directory(folder);
    ASSERT_FALSE(LeaveKilledBesideFile(target.string(), "SQLite format 3, cut short").empty());
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenAndEdit(dlg, "saved");
        EXPECT_EQ(SaveTo(dlg, target), Str(IDS_SUCCESSFULLY_SAVED));
    });
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"new.db"});
    EXPECT_EQ(PrinterName(target), "saved\n");
}

TEST_F(BrowseTest, OpeningAFileAnotherWriterHoldsSaysItIsInUseAfterOneWaitAndOpensOnceItIsFree)
{
    // The busy time-out is long beside the open's own work, which a sanitizer slows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kBusyMs = 6000;
#else
    constexpr int kBusyMs = 2500;
#endif
    ScopedEnv timeout("VORNEL_BUSY_TIMEOUT_MS", std::to_string(kBusyMs).c_str());
    const fs::path source = DefaultCopy("locked.db");
    SqliteWriter other(source.string());
    ASSERT_EQ(other.Run("BEGIN EXCLUSIVE;"), "");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::AnswerMessageBoxes({IDOK});
        const auto start = std::chrono::steady_clock::now();
        OpenFromDisk(dlg, source);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(kBusyMs));
        ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
        EXPECT_EQ(TestDriver::MessageBoxes()[0].text, InUseText("locked.db"));
        EXPECT_EQ(dlg.m_lbCategories.GetCount(), 0);
        EXPECT_FALSE(dlg.m_btnSaveDisk.IsWindowEnabled());

        EXPECT_EQ(other.Run("COMMIT;"), "");
        // The open of the free file is the measure: the refused one took one wait more.
        HangBound bound;
        bound.TimePlain([&] { OpenFromDisk(dlg, source); });
        EXPECT_TRUE(bound.Holds(waited, std::chrono::milliseconds(kBusyMs))) << "one wait for the file, not two";
        EXPECT_EQ(TestDriver::MessageBoxes().size(), 1u);
        EXPECT_EQ(dlg.m_strDbName, "locked");
        EXPECT_GT(dlg.m_lbCategories.GetCount(), 0);
    });
}

// One copy of the editor in a process of its own, started by the test below: it leaves
// the folders the other tests share alone.
class OneUserTest : public BrowseTest {
protected:
    void SetUp() override
    {
        theApp.SetThreadLanguage();
        UseModel("0101-0100");
    }
    void TearDown() override {}
};

// Opens, changes and saves the database VORNEL_TEST_DB, twenty rounds: a test that exists
// only in the processes the test below starts, so the suite never lists it.
class OneUserRounds : public OneUserTest {
    void TestBody() override
    {
        const char* db = std::getenv("VORNEL_TEST_DB");
        ASSERT_TRUE(db);
        const std::string tag = fs::path(db).stem().string();
        RunMainWindow([&](CHaldurArmDlg& dlg) {
            for (int round = 0; round < 20; ++round) {
                OpenFromDisk(dlg, db);
                ASSERT_EQ(dlg.m_strDbName, tag.c_str()) << "round " << round;
                const CString name = CString(tag.c_str()) + std::to_string(round).c_str();
                dlg.m_db.execDML("update ProPrinterName set Description = " + SqlQuote(name) + " where Id = 1;");
                dlg.m_bModified = 1;
                ASSERT_EQ(SaveTo(dlg, db), Str(IDS_SUCCESSFULLY_SAVED)) << "round " << round;
                ASSERT_EQ(PrinterName(db), std::string(name) + "\n");
            }
        });
    }
};
[[maybe_unused]] const bool g_oneUserChild =
    std::getenv("VORNEL_TEST_DB") &&
    (::testing::RegisterTest("OneUserTest", "OpensModifiesAndSaves", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> OneUserTest* { return new OneUserRounds; }),
     true);

TEST_F(BrowseTest, TwoUsersOfOneInstallationNeverLoseEachOthersWorkingCopies)
{
    struct User {
        fs::path db, runtime;
        pid_t pid = 0;
    } users[2] = {{DefaultCopy("anna.db"), m_dir / "run-anna"}, {DefaultCopy("bruno.db"), m_dir / "run-bruno"}};
    // The fixture's lock on the shared folders is this process's: the users must not wait for it.
    ::flock(m_lock, LOCK_UN);
    std::string self = fs::canonical("/proc/self/exe").string();
    std::string filter = "--gtest_filter=OneUserTest.OpensModifiesAndSaves";
    for (User& u : users) {
        fs::create_directories(u.runtime);
        fs::permissions(u.runtime, fs::perms::owner_all);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "VORNEL_RUNTIME_DIR=", 19) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
                env.emplace_back(*e);
        env.push_back("VORNEL_RUNTIME_DIR=" + u.runtime.string());
        env.push_back("XDG_RUNTIME_DIR=" + u.runtime.string());
        env.push_back("VORNEL_TEST_DB=" + u.db.string());
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        char* argv[] = {self.data(), filter.data(), nullptr};
        ASSERT_EQ(posix_spawn(&u.pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    }
    for (User& u : users) {
        int status = -1;
        waitpid(u.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << u.db << " lost an edit or a save";
    }
    ASSERT_EQ(::flock(m_lock, LOCK_EX), 0);
    EXPECT_EQ(PrinterName(users[0].db), "anna19\n");
    EXPECT_EQ(PrinterName(users[1].db), "bruno19\n");
}

// Open, change and save, round after round, in one window: the rounds leave nothing behind
// (run under LeakSanitizer with --gtest_repeat for a long soak).
TEST_F(BrowseTest, OpenModifySaveRoundsLeaveOneWorkingCopyAndNoOpenFiles)
{
    const fs::path target = DefaultCopy("rounds.db");
    auto openFiles = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
    long filesBefore = 0;
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        for (int round = 0; round < 20; ++round) {
            OpenFromDisk(dlg, target);
            ASSERT_EQ(dlg.m_strDbName, "rounds");
            dlg.m_db.execDML("update ProPrinterName set Description = 'r' || Description where Id = 1;");
            dlg.m_bModified = 1;
            ASSERT_EQ(SaveTo(dlg, target), Str(IDS_SUCCESSFULLY_SAVED));
            if (round == 0)
                filesBefore = openFiles();
        }
        EXPECT_EQ(openFiles(), filesBefore);
        const fs::path temp = std::string(VafxHostPath(GetTempFolderPath()));
        // The open working copy, and the one before it, which was open while the folder was emptied.
        EXPECT_LE(std::distance(fs::directory_iterator(temp), {}), 2);
    });
    EXPECT_EQ(PrinterName(target), std::string(20, 'r') + "AA\n");
}

TEST_F(BrowseTest, FoldersReachedThroughLinksServeForOpeningSavingAndTheWorkingCopies)
{
    // "home" leads to the folder "disk", and the runtime folder (the working copies') lies in
    // a folder reached through a link too.
    fs::create_directories(m_dir / "disk");
    fs::create_directory_symlink(m_dir / "disk", m_dir / "home");
    fs::create_directories(m_dir / "run" / "user");
    fs::permissions(m_dir / "run" / "user", fs::perms::owner_all);
    fs::create_directory_symlink(m_dir / "run", m_dir / "runlink");
    ScopedEnv runtime("VORNEL_RUNTIME_DIR", (m_dir / "runlink" / "user").string());
    const fs::path shop = m_dir / "home" / "shop.db";
    DefaultCopy("disk/shop.db");
    // A WAL database whose last commit lies in its -wal only.
    ASSERT_TRUE(CommitLeftInWal(shop.string(), "update ProPrinterName set Description = 'in the wal' where Id = 1;"));
    ASSERT_GT(fs::file_size(shop.string() + "-wal"), 0u);

    RunMainWindow([&](CHaldurArmDlg& dlg) {
        ASSERT_NE(std::string(VafxHostPath(GetTempFolderPath())).find("runlink"), std::string::npos);
        OpenFromDisk(dlg, shop);
        EXPECT_TRUE(TestDriver::MessageBoxes().empty());
        ASSERT_EQ(dlg.m_strDbName, "shop");
        EXPECT_EQ(dlg.m_lbCategories.GetCount(), 15);
        EXPECT_EQ(CString(dlg.m_db.execQuery("select Description from ProPrinterName where Id = 1;").getStringField(0)),
                  "in the wal")
            << "the working copy holds the -wal's commit";

        dlg.m_db.execDML("update ProPrinterName set Description = 'saved' where Id = 1;");
        dlg.m_bModified = 1;
        EXPECT_EQ(SaveTo(dlg, m_dir / "home" / "new.db"), Str(IDS_SUCCESSFULLY_SAVED));
        dlg.m_bModified = 1;
        EXPECT_EQ(SaveTo(dlg, shop), Str(IDS_SUCCESSFULLY_SAVED)) << "over the file it was opened from, unasked";
    });
    for (const char* name : {"new.db", "shop.db"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PrinterName(m_dir / "disk" / name), "saved\n");
        EXPECT_EQ(Sqlite(m_dir / "disk" / name, "'PRAGMA integrity_check;'"), "ok\n");
    }
}

TEST_F(BrowseTest, ASaveOntoALinkKeepsTheLinkAndWritesTheFileItLeadsTo)
{
    // The shop's database kept where a link leads (a shared disk); links that lead nowhere
    // or in a loop fail the save with nothing written.
    fs::create_directories(m_dir / "shared");
    DefaultCopy("shared/shop.db");
    const struct Case {
        const char* link;
        fs::path leadsTo;   // as the link holds it
        const char* file;   // the file it leads to, from the test's folder ("": none)
    } cases[] = {
        {"absolute.db", m_dir / "shared" / "shop.db", "shared/shop.db"},
        {"relative.db", "shared/shop.db", "shared/shop.db"},
        {"twice.db", "absolute.db", "shared/shop.db"},
        {"dangling.db", "shared/gone.db", ""},
        {"loop.db", "loop2.db", ""},
    };
    fs::create_symlink("loop.db", m_dir / "loop2.db");
    for (const Case& c : cases)
        fs::create_symlink(c.leadsTo, m_dir / c.link);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::Click(&dlg, IDC_OPEN_DEFAULT);
        ASSERT_TRUE(dlg.m_db.handle());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.link);
            dlg.m_db.execDML(CString("update ProPrinterName set Description = ") + SqlQuote(c.link) + " where Id = 1;");
            dlg.m_bModified = 1;
            EXPECT_EQ(SaveTo(dlg, m_dir / c.link), Str(*c.file ? IDS_SUCCESSFULLY_SAVED : IDS_IMPOSSIBLE_SAVE_SELECTED_PATH));
            EXPECT_TRUE(fs::is_symlink(m_dir / c.link));
            EXPECT_EQ(fs::read_symlink(m_dir / c.link), c.leadsTo);
            if (*c.file) {
                EXPECT_EQ(PrinterName(m_dir / c.file), std::string(c.link) + "\n");
                EXPECT_EQ(Sqlite(m_dir / c.file, "'PRAGMA integrity_check;'"), "ok\n");
            }
        }
    });
    EXPECT_FALSE(fs::exists(m_dir / "shared" / "gone.db"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "shared"), {}), 1) << "nothing left beside the file";
}

TEST_F(BrowseTest, AnotherUsersLinkInASharedFolderLeadsNoWriteAnywhere)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root to make";
    constexpr uid_t kOther = 65534;
    // The saver's own file in a private folder, the other user's in theirs, and a shared
    // folder (sticky, anyone may write) where the other user made two names first, as links.
    const fs::path mine = m_dir / "mine", theirs = m_dir / "theirs", shared = m_dir / "shared";
    fs::create_directories(mine);
    fs::create_directories(theirs);
    fs::create_directories(shared);
    fs::permissions(mine, fs::perms::owner_all);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    WriteAll(mine / "mine.txt", "the saver's own\n");
    WriteAll(theirs / "theirs.txt", "the other user's\n");
    fs::permissions(mine / "mine.txt", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
    ASSERT_EQ(chown((theirs / "theirs.txt").c_str(), kOther, kOther), 0);
    const fs::path planted[] = {shared / "to-mine.txt", shared / "to-theirs.txt"};
    fs::create_symlink(mine / "mine.txt", planted[0]);
    fs::create_symlink(theirs / "theirs.txt", planted[1]);
    for (const fs::path& link : planted)
        ASSERT_EQ(lchown(link.c_str(), kOther, kOther), 0);
    // The saver's own link in the same folder, to a file of its own.
    WriteAll(mine / "own.txt", "older\n");
    fs::create_symlink(mine / "own.txt", shared / "own.txt");
    const fs::path source = m_dir / "source.txt";
    WriteAll(source, "copied\n");

    // Each writer onto a name, `refused` when it should fail: the failure it showed ("" for none).
    const struct Writer {
        const char* what;
        std::function<CString(CHaldurArmDlg&, const fs::path&, bool refused)> write;
    } writers[] = {
        {"the export",
         [](CHaldurArmDlg& dlg, const fs::path& name, bool refused) {
             const size_t before = TestDriver::MessageBoxes().size();
             if (refused)
                 TestDriver::AnswerMessageBoxes({IDOK});
             dlg.m_strTable = "ProPrinterName";
             dlg.ExportCategoryText(name.c_str());
             const auto& boxes = TestDriver::MessageBoxes();
             return boxes.size() > before ? boxes.back().text : CString();
         }},
        {"the database save",
         [](CHaldurArmDlg& dlg, const fs::path& name, bool) {
             dlg.m_bModified = 1;
             const CString text = SaveTo(dlg, name);
             return text == Str(IDS_SUCCESSFULLY_SAVED) ? CString() : text;
         }},
        {"CopyFile",
         [&](CHaldurArmDlg&, const fs::path& name, bool) {
             return CopyFile(source.c_str(), name.c_str(), FALSE) ? CString() : CString("CopyFile failed");
         }},
    };
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::Click(&dlg, IDC_OPEN_DEFAULT);
        ASSERT_TRUE(dlg.m_db.handle());
        for (const Writer& w : writers) {
            SCOPED_TRACE(w.what);
            for (const fs::path& link : planted) {
                SCOPED_TRACE(link.filename().string());
                const CString shown = w.write(dlg, link, true);
                if (&w == &writers[0]) {
                    CString inUse;
                    inUse.Format(Str(IDS_FILE_IN_USE), link.filename().c_str());
                    EXPECT_EQ(shown, inUse);
                } else {
                    EXPECT_EQ(shown, &w == &writers[1] ? Str(IDS_IMPOSSIBLE_SAVE_SELECTED_PATH) : CString("CopyFile failed"));
                }
                EXPECT_EQ(ReadAll(mine / "mine.txt"), "the saver's own\n");
                EXPECT_EQ(ReadAll(theirs / "theirs.txt"), "the other user's\n");
                EXPECT_EQ(fs::status(mine / "mine.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
                EXPECT_EQ(FolderNames(mine), (std::vector<std::string>{"mine.txt", "own.txt"}));
                EXPECT_EQ(FolderNames(theirs), (std::vector<std::string>{"theirs.txt"}));
                EXPECT_EQ(FolderNames(shared), (std::vector<std::string>{"own.txt", "to-mine.txt", "to-theirs.txt"}));
            }
            // The saver's own link there still leads the write to its file.
            WriteAll(mine / "own.txt", "older\n");
            EXPECT_EQ(w.write(dlg, shared / "own.txt", false), CString());
            EXPECT_TRUE(fs::is_symlink(shared / "own.txt"));
            EXPECT_NE(ReadAll(mine / "own.txt"), "older\n");
            EXPECT_EQ(FolderNames(mine), (std::vector<std::string>{"mine.txt", "own.txt"}));
        }
    });
}

TEST_F(BrowseTest, AWalDatabaseOpensWithItsCommittedWalWorkOrNotAtAll)
{
    // The -wal commits a first page SQLite cannot read: the file alone would open, without
    // the commit.
    const fs::path broken = DefaultCopy("broken.db");
    std::string page = ReadAll(broken);
    const std::uint32_t pageSize = (std::uint8_t)page[16] << 8 | (std::uint8_t)page[17];
    const std::uint32_t pages = (std::uint32_t)(page.size() / pageSize);
    page.resize(pageSize);
    page[100] = 1;   // no kind of b-tree page
    WriteAll(broken.string() + "-wal", MakeWal(pageSize, {{1, pages, page}}));
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::AnswerMessageBoxes({IDOK});
        OpenFromDisk(dlg, broken);
        ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
        EXPECT_EQ(TestDriver::MessageBoxes()[0].text, Str(IDS_IMPOSSIBLE_FIND_COPY_TEMPORARY));
        EXPECT_TRUE(dlg.m_strWorkPath.IsEmpty());
        EXPECT_EQ(dlg.m_lbCategories.GetCount(), 0);
    });
}

TEST_F(BrowseTest, ASaveOntoAReadOnlyFileSaysItCannotSaveThereAndLeavesTheFile)
{
    const fs::path database = DefaultCopy("readonly.db"), other = m_dir / "readonly.txt";
    WriteAll(other, "not a database");
    for (const fs::path& target : {database, other}) {
        ASSERT_EQ(chmod(target.c_str(), 0444), 0);
        const std::string before = ReadAll(target);
        RunMainWindow([&](CHaldurArmDlg& dlg) {
            OpenAndEdit(dlg, "saved");
            EXPECT_EQ(SaveTo(dlg, target), Str(IDS_IMPOSSIBLE_SAVE_SELECTED_PATH)) << target;
            EXPECT_EQ(dlg.m_bModified, 1);
        });
        EXPECT_TRUE(ReadAll(target) == before) << target << " changed";
    }
}
