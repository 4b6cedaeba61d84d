// The viewer's exports onto a disk that fills up, and a journal with a value over the
// bounds of a file from outside: the user reads what went wrong in plain words, and the
// folder keeps what it held before.
#include "stdafx.h"

#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "testing/fulldisk.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the "\r\n" line ends the exports write are compared byte
// for byte with the expected text.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh folder, and the thread language is set before any viewer starts, because
// the message texts are checked word for word.
class ExportFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("murvant-failure");
        ASSERT_FALSE(m_dir.empty());
        theApp.SetThreadLanguage();
    }
    // Removes the folder together with whatever the test left in it, including the "out" subfolder
    // and any partial export.
    void TearDown() override { fs::remove_all(m_dir); }

    // Opens the database in a running viewer with its full path and its bare file name, then runs
    // the action inside it. The bare name is what the messages show, as in "Il file Journal.db
    // ...".
    void Run(const fs::path& db, const std::function<void(CVornelMurvantDlg&)>& action)
    {
        RunViewer([&](CVornelMurvantDlg& v) {
            v.LoadDatabase(db.c_str(), db.filename().c_str());
            action(v);
        });
    }

    fs::path m_dir;
};

// The four cases cover both export buttons and both formats. Each writes once over an existing
// file and once under a fresh name, so neither kind of target may be touched when the write fails.
TEST_F(ExportFailure, ExportsOntoAFullDiskSaySoAndLeaveTheFolderAsItWas)
{
    const fs::path db = m_dir / "Journal.db", out = m_dir / "out";
    ASSERT_TRUE(journalgen::MakeJournal(db.string(), 2000));
    fs::create_directories(out);
    const std::string older = "an older export\r\n";
    std::ofstream(out / "older.txt", std::ios::binary) << older;
    std::ofstream(out / "older.xls", std::ios::binary) << older;

    struct Case {
        int button;
        const char* file;
    };
    const Case cases[] = {
        {IDC_EXPORT_TABLE, "older.txt"},    {IDC_EXPORT_TABLE, "fresh.xls"},
        {IDC_EXPORT_DATABASE, "fresh.txt"}, {IDC_EXPORT_DATABASE, "older.xls"},
    };
    Run(db, [&](CVornelMurvantDlg& dlg) {
        ASSERT_TRUE(ShowFirstTable(dlg));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            // The disk takes 16 * 1024 = 16384 bytes before it reports itself full. The click
            // starts the export, the second callback tells when its worker has ended, and the text
            // of the message shown comes back.
            const CString text = ExportOntoFullDisk(
                out / c.file, 16 * 1024, [&] { TestDriver::Click(&dlg, c.button); },
                [&] { return ViewerWorkerEnded(dlg); });
            EXPECT_NE(text.Find("Impossibile scrivere il file"), -1) << text.GetString();
            EXPECT_NE(text.Find("Disco pieno"), -1) << text.GetString();
            // Only the two older files remain: no fresh or partial file is left, and each
            // overwritten target keeps its old bytes.
            EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"older.txt", "older.xls"}));
            EXPECT_EQ(ReadFile(out / "older.txt"), older);
            EXPECT_EQ(ReadFile(out / "older.xls"), older);
            // After the failure the buttons are usable again, so the next case can start its
            // export.
            EXPECT_TRUE(dlg.GetDlgItem(IDC_EXPORT_DATABASE)->IsWindowEnabled());
        }
    });
}

TEST_F(ExportFailure, ATabSeparatedExportFailingAtItsLastPartLeavesEveryOlderFile)
{
    // The continuation file, longer than the first, fills the disk at its last flush, when
    // the first file is complete.
    const fs::path db = m_dir / "Journal.db", out = m_dir / "out";
    // 65401 rows give a first file of 65000 rows and a continuation of 401 rows. The update below
    // then gives 400 of those continuation rows a 15000-character item, about 6,000,000 bytes, so
    // the second file is the larger one.
    ASSERT_TRUE(journalgen::MakeJournal(db.string(), 65401));
    {
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
        // The index lets the export read in its order without a sort in a temporary file,
        // which the file size limit would stop first.
        EXPECT_EQ(sqlite3_exec(c,
                               "UPDATE Journal SET Item = printf('%.*c', 15000, 'x') WHERE rowid IN "
                               "(SELECT rowid FROM Journal ORDER BY ClosureNum, rowid LIMIT 400 OFFSET 65000);"
                               "CREATE INDEX JournalByClosure ON Journal (ClosureNum);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(c);
    }
    fs::create_directories(out);
    const std::vector<std::string> names = {"big.xls", "big_1.xls"};
    Run(db, [&](CVornelMurvantDlg& dlg) {
        ASSERT_TRUE(ShowFirstTable(dlg));
        // An export that goes through gives the sizes of the files.
        TestDriver::AnswerFileDialogs({(out / "probe.xls").c_str()});
        TestDriver::Click(&dlg, IDC_EXPORT_TABLE);
        ASSERT_TRUE(WaitViewerWorker(dlg));
        // A successful export into "probe.xls" measures both parts. A limit of one byte less than
        // the continuation's size stops it at its end, while the smaller first file still fits, as
        // the next assertion requires.
        const uintmax_t last = fs::file_size(out / "probe_1.xls");
        ASSERT_LT(fs::file_size(out / "probe.xls"), last - 1);
        fs::remove(out / "probe.xls");
        fs::remove(out / "probe_1.xls");

        // Older files under both target names must survive: the first part, though complete, is
        // not put in place once its continuation fails.
        for (const std::string& name : names)
            std::ofstream(out / name, std::ios::binary) << "older " << name << "\r\n";
        const CString text = ExportOntoFullDisk(
            out / "big.xls", last - 1, [&] { TestDriver::Click(&dlg, IDC_EXPORT_TABLE); },
            [&] { return ViewerWorkerEnded(dlg); });
        EXPECT_NE(text.Find("Disco pieno"), -1) << text.GetString();
    });
    // Checked after the viewer has ended, so nothing it still held can hide a leftover file.
    EXPECT_EQ(FolderNames(out), names);
    for (const std::string& name : names)
        EXPECT_EQ(ReadFile(out / name), "older " + name + "\r\n");
}

TEST_F(ExportFailure, AValueOverTheBoundsOfAFileFromOutsideHasItsOwnMessage)
{
    const fs::path db = m_dir / "Journal.db";
    // Row 2 gets a 9,000,000-character item, larger than the viewer will read from a file it did
    // not write.
    ASSERT_TRUE(journalgen::MakeJournal(db.string(), 3));
    {
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(c, "UPDATE Journal SET Item = printf('%.*c', 9000000, 'x') WHERE rowid = 2", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(c);
    }
    const fs::path out = m_dir / "all.txt";
    // Two answers are queued before the viewer starts: the table's load hits the large value first
    // and the export hits it again.
    TestDriver::AnswerMessageBoxes({IDOK, IDOK});
    Run(db, [&](CVornelMurvantDlg& dlg) {
        ShowFirstTable(dlg);
        TestDriver::AnswerFileDialogs({out.c_str()});
        TestDriver::Click(&dlg, IDC_EXPORT_DATABASE);
        ASSERT_TRUE(WaitViewerWorker(dlg));
    });
    const CString expected = "Il file Journal.db contiene un valore troppo grande per essere letto.";
    // Both boxes carry the same message, naming the file by its bare name.
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 2u) << "the table's load and the export";
    for (const auto& box : TestDriver::MessageBoxes())
        EXPECT_EQ(box.text, expected);
}

} // namespace
