// "Open Database": a file from disk or a printer's journal fetched over the LAN, always as a
// working copy in the viewer's private temporary folder.
#include "stdafx.h"

#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "SelectDbDialog.h"
#include "printersim.h"
#include "testing/readonlyfolder.h"
#include "testing/scopedenv.h"
#include "testing/sqlitewriter.h"
#include "testing/tempdir.h"
#include "viewer_fixture.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the stream iterators then yield nothing.
std::string Bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const std::string& folder)
{
    // Keyed by file name, so two snapshots compare equal only when the same files are present with
    // the same bytes. Only the folder's own entries are listed, not those of its subfolders.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = Bytes(e.path().string());
    return files;
}

// While it lives, SQLite's default file layer is the usual one, but for a connection's sleep
// in its busy wait, which first calls `onSleep` (on the thread that waits).
class ScopedBusySleepWatch {
public:
    // Copies the current default VFS, renames the copy, swaps in its sleep method and registers it
    // as the new default. Connections opened without naming a VFS while the watch lives then go
    // through the copy, including the viewer's own.
    explicit ScopedBusySleepWatch(std::function<void()> onSleep)
    {
        // The hook and the real VFS are kept in statics because xSleep is a plain function pointer
        // that cannot capture anything. Two watches alive at once would share them.
        s_onSleep = std::move(onSleep);
        m_real = s_real = sqlite3_vfs_find(nullptr);
        // Every method of the real VFS is copied, so opening, reading and locking behave as
        // before. Only the name and xSleep differ.
        m_vfs = *m_real;
        m_vfs.zName = "vornel-busy-sleep-watch";
        m_vfs.xSleep = Sleep;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~ScopedBusySleepWatch()
    {
        // The real VFS becomes the default again before the copy is unregistered, so connections
        // opened after the watch no longer see the hook.
        sqlite3_vfs_register(m_real, 1);
        sqlite3_vfs_unregister(&m_vfs);
        s_onSleep = nullptr;
    }
    ScopedBusySleepWatch(const ScopedBusySleepWatch&) = delete;
    ScopedBusySleepWatch& operator=(const ScopedBusySleepWatch&) = delete;

private:
    // SQLite calls this wherever a connection sleeps, for example between retries of its busy
    // wait. The hook runs first, then the real sleep of the requested microseconds, whose result
    // is passed on.
    static int Sleep(sqlite3_vfs*, int microseconds)
    {
        if (s_onSleep) s_onSleep();
        return s_real->xSleep(s_real, microseconds);
    }
    static inline std::function<void()> s_onSleep;
    static inline sqlite3_vfs* s_real = nullptr;
    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_real = nullptr;
};

// Each test gets its own folder holding a generated 5-row "Source.db", with the thread's language
// set. TearDown removes only that folder, so tests that fill the working-copy folder clear it
// themselves.
class SelectDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("murvant-select");
        ASSERT_FALSE(m_dir.empty());
        theApp.SetThreadLanguage();
        ASSERT_TRUE(journalgen::MakeJournal(m_dir + "/Source.db", 5));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Run(std::function<void(CVornelMurvantDlg&)> action)
    {
        RunViewer(action);
    }

    // Sorted names of the working-copy folder's own entries, so tests can count a name with
    // std::count.
    static std::vector<std::string> Copies()
    {
        std::vector<std::string> names;
        const std::string folder = VafxHostPath(WorkingCopyFolder());
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // In the open dialog: the printer search on the loopback adapter, then OK on the line
    // `choice` (the first when null). The lines the search listed.
    static std::vector<CString> SearchAndChoose(CDialog& d, const char* choice)
    {
        ChoosePrintersOnLoopback(d);
        TestDriver::Click(&d, IDC_SEARCH_PRINTERS);
        CListBox* list = (CListBox*)d.GetDlgItem(IDC_PRINTER_LINES);
        std::vector<CString> lines;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString t;
            list->GetText(i, t);
            lines.push_back(t);
        }
        // When `choice` is not listed, FindStringExact returns LB_ERR (-1), and SetCurSel(-1)
        // clears the selection.
        list->SetCurSel(choice ? list->FindStringExact(-1, choice) : 0);
        TestDriver::Click(&d, IDOK);
        // A dialog still visible after OK opened nothing; Cancel ends it so that the window's
        // modal loop returns.
        if (d.IsWindowVisible())
            TestDriver::Click(&d, IDCANCEL);  // nothing was opened: end the dialog
        return lines;
    }

    std::string m_dir;
};

TEST_F(SelectDatabase, FileIsOpenedAsAWorkingCopyAndOnlyOlderCopiesGo)
{
    // Taken before the run so the test can check that opening reads the source through a copy and
    // never writes it.
    const auto before = fs::last_write_time(m_dir + "/Source.db");
    CString firstCopy;
    std::string folder;
    Run([&](CVornelMurvantDlg& dlg) {
        // The working-copy folder is the window's user's (its runtime folder's).
        folder = VafxHostPath(WorkingCopyFolder());
        // A stale copy under the viewer's naming, with SQLite's -wal and -shm beside it, plus a
        // foreign file. The test later expects the three stale files gone and keep.db kept.
        for (const char* name : {"1_temp.db", "1_temp.db-wal", "1_temp.db-shm"})
            std::ofstream(folder + "/" + name) << "old copy and SQLite's files of it";
        std::ofstream(folder + "/keep.db") << "not a copy of ours";
        // Nothing chosen: the dialog says so and stays open; then the file.
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            TestDriver::Click(&d, IDOK);
            EXPECT_TRUE(d.IsWindowVisible());
            d.SetDlgItemText(IDC_FILE_PATH, (m_dir + "/Source.db").c_str());
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        // Kept to compare with the path of the second open.
        firstCopy = dlg.m_strDatabasePath;
        EXPECT_EQ(dlg.m_tables.GetCount(), 1);
        EXPECT_EQ(theApp.m_bFetched, 1);
        // rfind(folder, 0) == 0 is a prefix test: the copy lies inside the working-copy folder.
        EXPECT_EQ(VafxHostPath(firstCopy).rfind(folder, 0), 0u) << (LPCTSTR)firstCopy;
        EXPECT_TRUE(dlg.m_strFileStem.Right(5) == "_temp");

        // A second copy: the open one stays until it is no longer open.
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            d.SetDlgItemText(IDC_FILE_PATH, (m_dir + "/Source.db").c_str());
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        // The second open gets a new path, so the copy still open was not overwritten.
        EXPECT_NE(dlg.m_strDatabasePath, firstCopy);
        EXPECT_EQ(dlg.m_tables.GetCount(), 1);
    });
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ((LPCTSTR)TestDriver::MessageBoxes()[0].text, "Nessun database selezionato.");
    const std::vector<std::string> copies = Copies();
    for (const char* name : {"1_temp.db", "1_temp.db-wal", "1_temp.db-shm"})
        EXPECT_EQ(std::count(copies.begin(), copies.end(), name), 0) << name;
    EXPECT_EQ(std::count(copies.begin(), copies.end(), "keep.db"), 1);
    // The source's modification time is unchanged by both opens.
    EXPECT_EQ(fs::last_write_time(m_dir + "/Source.db"), before);
    fs::remove_all(folder);
}

TEST_F(SelectDatabase, ARefusedFileIsNamedAsTheUserChoseItNotAsItsWorkingCopy)
{
    // A text file with a .db name, so it opens as a file but not as a database.
    std::ofstream(m_dir + "/Notes.db") << "not a database";
    Run([&](CVornelMurvantDlg& dlg) {
        // Two refusals come, one naming the stem and one the full file name. Neither may carry the
        // working copy's name.
        TestDriver::AnswerMessageBoxes({IDOK, IDOK});
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            d.SetDlgItemText(IDC_FILE_PATH, (m_dir + "/Notes.db").c_str());
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        EXPECT_EQ(dlg.m_tables.GetCount(), 0);
    });
    std::vector<std::string> texts;
    for (const auto& box : TestDriver::MessageBoxes()) texts.emplace_back((LPCTSTR)box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Il file Notes non \xC3\xA8 un database SQLite valido.",
                                               "Il file Notes.db non \xC3\xA8 un database valido."}));
    fs::remove_all(VafxHostPath(WorkingCopyFolder()));
}

// A journal in WAL mode on a medium the user cannot write, its last commits still in its -wal
// (no -shm beside it, none can be made): the list shows them, and the files stay as they were.
TEST_F(SelectDatabase, AJournalOnAMediumTheUserCannotWriteShowsTheCommitsOfItsWal)
{
    const std::string medium = m_dir + "/medium", file = medium + "/Journal.db";
    fs::create_directory(medium);
    ASSERT_TRUE(journalgen::MakeJournal(file, 5));
    // The writer turns on WAL with autocheckpoint off and no checkpoint on close. The inserted row
    // then survives the close only in the -wal.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &writer), SQLITE_OK);
    // Without this, closing the last connection would checkpoint the WAL into the main file and
    // remove it.
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; INSERT INTO Journal "
                           "VALUES(9, 1, 1, 20240109, 90000, 'IN THE WAL');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(writer);
    // With the -shm deleted, the folder holds only Journal.db and Journal.db-wal, as the size
    // check of 2 confirms. Once the folder is read-only, no shared-memory file can be made.
    fs::remove(file + "-shm");
    const auto before = FolderBytes(medium);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_FALSE(before.at("Journal.db-wal").empty());

    {
        // The guard's scope covers only the viewer run, so the later comparison and TearDown work
        // on the folder afterwards.
        ScopedReadOnlyFolder readOnly(medium);
        if (!readOnly.ReadOnly()) GTEST_SKIP() << "the folder cannot be made read-only here";
        Run([&](CVornelMurvantDlg& dlg) {
            // One answer is armed, yet the test expects no message box at all.
            TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
                d.SetDlgItemText(IDC_FILE_PATH, file.c_str());
                TestDriver::Click(&d, IDOK);
                if (d.IsWindowVisible()) TestDriver::Click(&d, IDCANCEL);  // refused: end the dialog
            });
            TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
            ASSERT_EQ(dlg.m_tables.GetCount(), 1);
            ASSERT_TRUE(ShowFirstTable(dlg));
            std::vector<CString> items;
            for (int i = 0; i < dlg.m_rows.GetItemCount(); ++i) items.push_back(dlg.m_rows.GetItemText(i, 0));
            // Five generated rows plus the one that exists only in the WAL: 5 + 1 = 6.
            EXPECT_EQ(items.size(), 6u);
            EXPECT_EQ(std::count(items.begin(), items.end(), CString("IN THE WAL")), 1);
        });
    }
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
    EXPECT_EQ(FolderBytes(medium), before);
    fs::remove_all(VafxHostPath(WorkingCopyFolder()));
}

// A journal another program holds past the busy wait: the wait shows the wait cursor, the
// file is named as in use, the dialog stays open, and once the file is free it opens.
TEST_F(SelectDatabase, AJournalAnotherProgramHoldsIsNamedAsInUseAndOpensOnceFree)
{
    // A 300 ms busy timeout makes the held file fail after a short wait instead of a long one.
    ScopedEnv timeout("VORNEL_BUSY_TIMEOUT_MS", "300");
    const std::string file = m_dir + "/Held.db";
    ASSERT_TRUE(journalgen::MakeJournal(file, 5));
    // Another connection holds an exclusive transaction, so the viewer's access to the file stays
    // busy and its busy wait sleeps until the timeout.
    SqliteWriter other(file);
    ASSERT_EQ(other.Run("BEGIN EXCLUSIVE;"), "");
    int sleeps = 0, sleepsUnderTheWaitCursor = 0;
    Run([&](CVornelMurvantDlg& dlg) {
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            d.SetDlgItemText(IDC_FILE_PATH, file.c_str());
            {
                // Only sleeps on the GUI thread are counted, together with how many of them happen
                // while an override cursor is set. Sleeps on other threads are ignored.
                ScopedBusySleepWatch watch([&] {
                    if (QThread::currentThread() != qApp->thread()) return;
                    ++sleeps;
                    sleepsUnderTheWaitCursor += QApplication::overrideCursor() != nullptr;
                });
                // The watch ends with this block, before the second OK, so only the first, refused
                // attempt's sleeps are counted.
                TestDriver::Click(&d, IDOK);
            }
            EXPECT_TRUE(d.IsWindowVisible());
            // Nothing was fetched while the file was held.
            EXPECT_EQ(theApp.m_bFetched, 0);
            // Ending the other transaction frees the file, so the second OK opens it.
            EXPECT_EQ(other.Run("ROLLBACK;"), "");
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        EXPECT_EQ(dlg.m_tables.GetCount(), 1);
    });
    EXPECT_GT(sleeps, 0);
    // Every GUI-thread sleep fell under an override cursor: the whole busy wait showed the wait
    // cursor.
    EXPECT_EQ(sleepsUnderTheWaitCursor, sleeps);
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ((LPCTSTR)TestDriver::MessageBoxes()[0].text,
                 "Il file Held.db \xC3\xA8 attualmente in uso da un altro processo. Terminare quel processo quindi "
                 "riprovare.");
    fs::remove_all(VafxHostPath(WorkingCopyFolder()));
}

TEST_F(SelectDatabase, PrinterOnTheLanListsItsDatabasesAndServesItsJournal)
{
    // The printer's drives as folders: only D holds a journal, of 300 rows, and E stays empty.
    fs::create_directories(m_dir + "/printer/D");
    fs::create_directories(m_dir + "/printer/E");
    ASSERT_TRUE(journalgen::MakeJournal(m_dir + "/printer/D/Journal.db", 300));
    PrinterSim sim;
    // Three simulated printers: the accepted one, one with another serial and name, and one
    // answering with a changed MATRF length. Only the accepted printer's lines are expected.
    const SimPrinter accepted = AcceptedJournalPrinter(m_dir + "/printer");
    SimPrinter other;
    other.address = "127.0.0.22";
    other.serial = "01010100";
    other.matrf = "OTHER";
    SimPrinter lying;
    lying.address = "127.0.0.23";
    lying.serial = "0A010100";
    lying.matrf = "LIAR";
    lying.length["MATRF"] = "40";
    sim.printers = {accepted, other, lying};
    ASSERT_TRUE(sim.Start());
    // The printers' FTP login is a setting of the installed set.
    std::ofstream(m_dir + "/registry.ini") << "[SOFTWARE\\Vornel\\PrinterLink]\nFtpUser=sz:Vornel\nFtpPassword=sz:VuviDova\n";
    // VORNEL_REGISTRY points the viewer at the ini file written above. It is overwritten here
    // (third argument 1) and unset at the end.
    setenv("VORNEL_REGISTRY", (m_dir + "/registry.ini").c_str(), 1);

    std::vector<CString> lines;
    Run([&](CVornelMurvantDlg& dlg) {
        // With a null choice, OK goes to the first listed line, the journal.
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) { lines = SearchAndChoose(d, nullptr); });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        EXPECT_EQ(dlg.m_tables.GetCount(), 1);
        EXPECT_EQ(VafxHostPath(dlg.m_strDatabasePath).rfind(VafxHostPath(WorkingCopyFolder()), 0), 0u);
    });
    // Two lines for the one accepted printer: its journal and its fiscal memory. The other two
    // printers add none.
    EXPECT_EQ(lines, (std::vector<CString>{"99MEX012345 - Giornale", "99MEX012345 - Memoria fiscale"}));
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
    fs::remove_all(VafxHostPath(WorkingCopyFolder()));
    unsetenv("VORNEL_REGISTRY");
}

TEST_F(SelectDatabase, TheTrialJournalPrinterIsFoundAndItsJournalOpens)
{
    // The simulator as the README starts it, with its journal of 20 rows.
    TrialPrinters trial;
    // Start gives an empty result when the simulator did not start.
    ASSERT_FALSE(trial.Start(m_dir + "/try", 20).empty()) << "the simulator did not start";
    std::ofstream(m_dir + "/registry.ini") << "[SOFTWARE\\Vornel\\PrinterLink]\nFtpUser=sz:Vornel\nFtpPassword=sz:VuviDova\n";
    setenv("VORNEL_REGISTRY", (m_dir + "/registry.ini").c_str(), 1);
    std::vector<CString> lines;
    Run([&](CVornelMurvantDlg& dlg) {
        TestDriver::OnDialog(IDD_SELECT_DATABASE,
                             [&](CDialog& d) { lines = SearchAndChoose(d, "DEMO-0002 - Giornale"); });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        EXPECT_EQ(dlg.m_tables.GetCount(), 1);
        CppSQLite3DB db;
        db.open(dlg.m_strDatabasePath);
        // The opened working copy holds all 20 rows of the trial journal.
        EXPECT_EQ(db.execScalar("select count(*) from Journal;"), 20);
    });
    // Sorted so that the comparison does not depend on the order in which the lines were listed.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<CString>{"DEMO-0001 - Giornale", "DEMO-0001 - Memoria fiscale",
                                           "DEMO-0002 - Giornale", "DEMO-0002 - Memoria fiscale"}));
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
    fs::remove_all(VafxHostPath(WorkingCopyFolder()));
    unsetenv("VORNEL_REGISTRY");
    unsetenv("VORNEL_DRIVES");
}

}  // namespace
