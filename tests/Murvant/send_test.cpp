// "Send Database": the journal copy limited to the chosen days goes to the mail hand-off.
#include "stdafx.h"

#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "SelectDbDialog.h"
#include "SendDatabase.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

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

    // Runs "Send Database" with From = To = 2 January 2024.
    void Send()
    {
        ASSERT_TRUE(UseNewRuntimeFolder());
        CVornelMurvantDlg dlg;
        TestDriver::OnDialog(IDD_MURVANT_DIALOG, [&](CDialog& d) {
            auto& v = static_cast<CVornelMurvantDlg&>(d);
            v.LoadDatabase((m_dir + "/Journal.db").c_str(), "Journal.db");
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

    std::string m_dir;
};

TEST_F(SendDatabase, HandsOffACopyHoldingTheChosenDayOnly)
{
    const std::string script = m_dir + "/mail.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << m_dir << "/args'\ncp \"$4\" '" << m_dir
                          << "/got.db'\n";
    fs::permissions(script, fs::perms::owner_all);
    setenv("VORNEL_MAIL_COMMAND", script.c_str(), 1);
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
