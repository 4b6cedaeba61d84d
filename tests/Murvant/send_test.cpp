// "Send Database": the journal copy limited to the chosen days goes to the mail hand-off.
#include "stdafx.h"

#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "SelectDbDialog.h"
#include "SendDatabase.h"
#include "testing/besideholder.h"
#include "testing/scopedenv.h"
#include "testing/sqlitewriter.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SendDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("murvant-send");
        ASSERT_FALSE(m_dir.empty());
        theApp.SetThreadLanguage();
        ASSERT_TRUE(journalgen::MakeJournal(m_dir + "/Journal.db", 2500));  // 2024-01-01 to -03
    }
    void TearDown() override
    {
        unsetenv("VORNEL_MAIL_COMMAND");
        fs::remove_all(m_dir);
        fs::remove_all(VafxHostPath(WorkingCopyFolder()));
    }

    // Runs "Send Database" with From = To = 2 January 2024 on the journal `open` opens in the
    // window (by default the file as dropped on it). The window's lock is a new one: in a new
    // runtime folder, or where a test leaves VORNEL_RUNTIME_DIR unset, under its own home.
    void Send(const std::function<void(CVornelMurvantDlg&)>& open = {})
    {
        if (std::getenv("VORNEL_RUNTIME_DIR")) {
            ASSERT_TRUE(UseNewRuntimeFolder());
        }
        CVornelMurvantDlg dlg;
        TestDriver::OnDialog(IDD_MURVANT_DIALOG, [&](CDialog& d) {
            auto& v = static_cast<CVornelMurvantDlg&>(d);
            if (open)
                open(v);
            else
                v.LoadDatabase((m_dir + "/Journal.db").c_str(), "Journal.db");
            if (!v.GetDlgItem(IDC_SEND_DATABASE)->IsWindowEnabled()) {
                ADD_FAILURE() << "nothing to send was opened";
                d.EndDialog(IDCANCEL);
                return;
            }
            TestDriver::OnDialog(IDD_SELECT_DATES, [](CDialog& dates) {
                SYSTEMTIME day{};
                day.wYear = 2024;
                day.wMonth = 1;
                day.wDay = 2;
                ((CDateTimeCtrl*)dates.GetDlgItem(IDC_DATE_FROM))->SetTime(&day);
                ((CDateTimeCtrl*)dates.GetDlgItem(IDC_DATE_TO))->SetTime(&day);
                TestDriver::Click(&dates, IDOK);
            });
            TestDriver::Click(&v, IDC_SEND_DATABASE);
            EXPECT_FALSE(v.GetDlgItem(IDC_SEND_DATABASE)->IsWindowEnabled()) << "one send at a time";
            ASSERT_TRUE(TestDriver::PumpUntil(
                [&] { return ::WaitForSingleObject(v.m_pSendThread->m_hThread, 0) == WAIT_OBJECT_0; }, 30000));
            TestDriver::Pump(50);
            EXPECT_TRUE(v.GetDlgItem(IDC_OPEN_DATABASE)->IsWindowEnabled());
            EXPECT_TRUE(v.GetDlgItem(IDC_SEND_DATABASE)->IsWindowEnabled());
            EXPECT_EQ(TestDriver::GetText(&v, IDC_SEND_STATUS), CString(""));
            d.EndDialog(IDCANCEL);
        });
        theApp.m_pMainWnd = &dlg;
        dlg.DoModal();
        theApp.m_pMainWnd = nullptr;
    }

    // The mail hand-off keeps its arguments in "args" and the attached file as "got.db".
    void CatchMail()
    {
        const std::string script = m_dir + "/mail.sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << m_dir << "/args'\ncp \"$4\" '" << m_dir
                              << "/got.db'\n";
        fs::permissions(script, fs::perms::owner_all);
        setenv("VORNEL_MAIL_COMMAND", script.c_str(), 1);
    }

    // Opens the journal in "Open Database" from a file, as a working copy.
    void OpenInFileMode(CVornelMurvantDlg& v)
    {
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            d.SetDlgItemText(IDC_FILE_PATH, (m_dir + "/Journal.db").c_str());
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::Click(&v, IDC_OPEN_DATABASE);
        EXPECT_EQ(VafxHostPath(v.m_strDatabasePath).rfind(VafxHostPath(WorkingCopyFolder()), 0), 0u);
    }

    // The Item of the row `rowid` in the file the hand-off got (empty when it is not there).
    std::string SentItem(int rowid)
    {
        try {
            CppSQLite3DB db;
            db.openReadOnly((m_dir + "/got.db").c_str());
            CppSQLite3Query row = db.execQuery(("select Item from Journal where rowid = " + std::to_string(rowid)).c_str());
            return row.eof() ? std::string() : std::string(row.getStringField(0, ""));
        } catch (CppSQLite3Exception&) {
            return std::string();
        }
    }

    std::string m_dir;
};

// Everything at and below `path` as lstat sees it, links not followed: names, kinds, sizes,
// owners, modes, times and link targets.
std::string Listing(const std::string& path)
{
    std::ostringstream out;
    const auto entry = [&](const fs::path& p) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0) {
            out << p.string() << " missing\n";
            return;
        }
        out << p.string() << " " << std::oct << st.st_mode << std::dec << " " << st.st_uid << " " << st.st_size << " "
            << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
        if (S_ISLNK(st.st_mode)) out << " -> " << fs::read_symlink(p).string();
        out << "\n";
    };
    entry(path);
    std::error_code ec;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        for (const auto& e : fs::recursive_directory_iterator(path, ec)) entry(e.path());
    return out.str();
}

TEST_F(SendDatabase, HandsOffACopyHoldingTheChosenDayOnly)
{
    CatchMail();
    Send();
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
    std::ifstream in(m_dir + "/args");
    std::string a[5];
    for (std::string& s : a) std::getline(in, s);
    EXPECT_EQ(a[0], "--subject");
    EXPECT_EQ(a[1], "Giornale elettronico");
    EXPECT_EQ(a[2], "--attach");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((m_dir + "/got.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*), min(Date), max(Date), min(rowid) from Journal", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1000);
    EXPECT_EQ(sqlite3_column_int(st, 1), 20240102);
    EXPECT_EQ(sqlite3_column_int(st, 2), 20240102);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // The other days' rows are gone from the file's bytes too, not only from the table.
    std::ifstream raw(m_dir + "/got.db", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(journalgen::JournalRowAt(0).item), std::string::npos);
    EXPECT_EQ(bytes.find(journalgen::JournalRowAt(2499).item), std::string::npos);
    EXPECT_NE(bytes.find(journalgen::JournalRowAt(1500).item), std::string::npos);
}

TEST_F(SendDatabase, AHandOffWithoutAMailClientIsReportedWithOneLineOnTheTerminal)
{
    // As the desktop's helper does when no mail client is installed: a line for every
    // program it tried, on both outputs, and a failure.
    const std::string script = m_dir + "/xdg-email";
    std::ofstream(script) << "#!/bin/sh\nfor i in $(seq 1 15); do echo \"xdg-open: line $i: browser$i: not found\"; "
                             "echo \"xdg-email: line $i: mailer$i: not found\" >&2; done\nexit 3\n";
    fs::permissions(script, fs::perms::owner_all);
    setenv("VORNEL_MAIL_COMMAND", script.c_str(), 1);
    TestDriver::AnswerMessageBoxes({IDOK});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Send();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ((LPCTSTR)TestDriver::MessageBoxes()[0].text,
                 "Impossibile inviare l'email con il database allegato.\n"
                 "Sul desktop non è configurato alcun programma di posta.");
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    EXPECT_EQ(err.find("not found"), std::string::npos) << err;
    std::istringstream lines(err);
    int ours = 0;
    for (std::string line; std::getline(lines, line);) ours += line.find("xdg-email") != std::string::npos;
    EXPECT_EQ(ours, 1) << err;
}

TEST_F(SendDatabase, MissingHandOffIsReportedAndTheWindowRestored)
{
    setenv("VORNEL_MAIL_COMMAND", (m_dir + "/no-such-mailer").c_str(), 1);
    TestDriver::AnswerMessageBoxes({IDOK});
    Send();
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::MessageBoxes()[0].text, "Impossibile localizzare la libreria mapi32.dll.\nIl programma " +
                                                     CString(m_dir.c_str()) +
                                                     "/no-such-mailer, che passa la posta al desktop, non è installato.");
}

TEST_F(SendDatabase, TheJournalsCommitsStillInItsWalAreShownAndSent)
{
    // The journal's last commit lies in its -wal: a row of the day sent, and the newest row,
    // which the list shows first.
    ASSERT_TRUE(CommitLeftInWal(m_dir + "/Journal.db",
                                "UPDATE Journal SET Item = 'CHANGED IN WAL' WHERE rowid IN (1501, 2500);"));
    const struct {
        const char* what;
        bool fileMode;
        bool earlierSent;   // an earlier send left its larger copy of the same name
    } cases[] = {{"opened from a file", true, false},
                 {"dropped on the window", false, false},
                 {"dropped on the window, sent before", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver::Reset();
        CatchMail();
        Send([&](CVornelMurvantDlg& v) {
            if (c.earlierSent) {
                const std::string sent = VafxHostPath(WorkingCopyFolder()) + "/Send";
                fs::create_directories(sent);
                ASSERT_TRUE(journalgen::MakeJournal(sent + "/Journal.db", 3000));
            }
            if (c.fileMode)
                OpenInFileMode(v);
            else
                v.LoadDatabase((m_dir + "/Journal.db").c_str(), "Journal.db");
            ASSERT_TRUE(ShowFirstTable(v));
            const int rows = v.m_rows.GetItemCount();
            ASSERT_GT(rows, 0);
            EXPECT_EQ(v.m_rows.GetItemText(rows - 1, 0), CString("CHANGED IN WAL"));
        });
        EXPECT_TRUE(TestDriver::MessageBoxes().empty());
        EXPECT_EQ(SentItem(1501), "CHANGED IN WAL");
        EXPECT_EQ(SentItem(1500), journalgen::JournalRowAt(1499).item);
        EXPECT_EQ(SentItem(2001), "");
        EXPECT_EQ(SentItem(2999), "");
        fs::remove(m_dir + "/got.db");
    }
}

TEST_F(SendDatabase, WhoeverTookTheSharedTemporaryFoldersNameTheJournalOpensAndIsSent)
{
    // Any user can make "Murvant" in the shared temporary folder first: a link to a folder
    // of theirs, where files of the beside-file maker's shape lie, or a folder of theirs
    // (another user's, whom these tests, run as root, could write to all the same). So can
    // they where the runtime folder given is a shared folder, as some sessions set it: that one
    // is passed over for the user's own under the home. The viewer keeps its working copies in
    // a folder of its user's own: nothing in or through that name changes.
    const char* temp = std::getenv("TMPDIR");
    ASSERT_TRUE(temp && *temp);
    const std::string theirs = m_dir + "/theirs", sharedRuntime = m_dir + "/shared", home = m_dir + "/home";
    const struct {
        const char* what;
        bool link;
        bool runtime;  // the shared folder is the runtime folder given
    } cases[] = {{"a link to another's folder", true, false},
                 {"another user's folder", false, false},
                 {"a link to another's folder, in the shared folder given as the runtime folder", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver::Reset();
        const std::string shared = (c.runtime ? sharedRuntime : std::string(temp)) + "/Murvant";
        fs::create_directories(sharedRuntime);
        ASSERT_EQ(chmod(sharedRuntime.c_str(), 01777), 0);
        fs::create_directories(home);
        ScopedEnv runtime("VORNEL_RUNTIME_DIR", c.runtime ? nullptr : std::getenv("VORNEL_RUNTIME_DIR"));
        ScopedEnv xdgRuntime("XDG_RUNTIME_DIR", c.runtime ? sharedRuntime.c_str() : std::getenv("XDG_RUNTIME_DIR"));
        ScopedEnv homeFolder("HOME", home), cache("XDG_CACHE_HOME", nullptr);
        if (c.link) {
            fs::create_directories(theirs + "/Send");
            ASSERT_FALSE(LeaveKilledBesideFile(theirs + "/journal.db", "theirs").empty());
            ASSERT_FALSE(LeaveKilledBesideFile(theirs + "/Send/journal.db", "theirs").empty());
            fs::create_directory_symlink(theirs, shared);
        } else {
            fs::create_directory(shared);
            ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chmod(shared.c_str(), 0755), 0);
        }
        if (c.runtime) {
            EXPECT_EQ(VafxHostPath(WorkingCopyFolder()), home + "/.cache/Vornel/Murvant/Temp/");
        }
        const std::string before = Listing(shared) + Listing(theirs);
        CatchMail();
        Send([&](CVornelMurvantDlg& v) {
            OpenInFileMode(v);
            EXPECT_EQ(v.m_tables.GetCount(), 1);
        });
        EXPECT_TRUE(TestDriver::MessageBoxes().empty());
        EXPECT_EQ(SentItem(1500), journalgen::JournalRowAt(1499).item);
        EXPECT_EQ(Listing(shared) + Listing(theirs), before);
        fs::remove_all(shared);
        fs::remove_all(theirs);
        fs::remove_all(home);
        fs::remove(m_dir + "/got.db");
    }
}

// The reason under the message, by the hand-off's result (xdg-email's exit codes), in the
// thread's language; none where the result does not tell it.
TEST(MailFailure, TheMessageNamesTheReasonTheHandOffGives)
{
    const CString failed = "Impossibile inviare l'email con il database allegato.";
    const struct {
        LANGID language;
        int result;
        CString text;
    } cases[] = {
        {1040, 0, ""},
        {1040, 1, failed},
        {1040, 2, failed + "\nIl file da allegare non è stato trovato."},
        {1040, 3, failed + "\nSul desktop non è configurato alcun programma di posta."},
        {1040, 4, failed + "\nIl programma di posta del desktop non è riuscito ad aprire il messaggio."},
        {1040, 5, failed + "\nIl file da allegare non può essere letto."},
        {1040, 9, failed},
        {1033, 3, "It is impossible to send the email with the attached database.\nNo mail program is set up on the desktop."},
        {1033, -1, "It is impossible to localize the mapi32.dll library.\nThe program xdg-email, which hands mail to the "
                   "desktop, is not installed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        TestDriver::SetLanguage(c.language);
        EXPECT_EQ(MailFailureText(c.result), c.text);
    }
    theApp.SetThreadLanguage();
}

}  // namespace
