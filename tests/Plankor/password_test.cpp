// The options password: the Base64 coder, the password kept as a salted hash in the
// registry (the install step's default, the earlier Base64 form replaced on the first
// correct entry, unreadable values and failed writes reported) and the password dialog.
#include "stdafx.h"

#include "OptionsPassword.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace {

// Each test gets its own folder, and VORNEL_REGISTRY points the program's registry at a
// registry.ini file inside it, so no test sees another's values.
class Password : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("vornel-password");
        ASSERT_FALSE(m_dir.empty());
        m_registry = m_dir + "/registry.ini";
        setenv("VORNEL_REGISTRY", m_registry.c_str(), 1);
        // A known value that no load produces, so a test can show that a failed LoadPassword left
        // the password in memory alone.
        theApp.m_strPassword = "untouched";
        // The messages are checked in English, whatever an earlier test of this run chose.
        TestDriver::SetLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    }
    void TearDown() override
    {
        // Unset before the folder is removed, so nothing run after this test reads a registry file
        // that no longer exists.
        unsetenv("VORNEL_REGISTRY");
        std::filesystem::remove_all(m_dir);
    }
    void WriteRegistry(const std::string& values)
    {
        // Rewrites the whole file: the Plankor key with its version value, then `values`, whose
        // lines must each end in a newline. Without this key header, loads and stores report a
        // broken install, as the missing-key test shows.
        std::ofstream(m_registry) << "[SOFTWARE\\Vornel\\Quessel\\Plankor]\nProgram ver=sz:1.0\n" << values;
    }
    std::string Registry()
    {
        std::ifstream in(m_registry);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the dialog in `mode` with the current, entry (typed) and confirmation texts set and OK
    // pressed (then Cancel, when OK left it open); the message texts shown on the way.
    int RunDialog(int mode, const char* current, const char* entry, const char* confirm, CString* newPassword,
                  std::vector<CString>* messages)
    {
        // Boxes shown before this run are skipped, so `messages` holds only the texts from this
        // dialog.
        const size_t before = TestDriver::MessageBoxes().size();
        TestDriver::OnDialog(IDD_PASSWORD, [&](CDialog& d) {
            TestDriver::SetText(&d, IDC_PASSWORD_CURRENT, current);
            // The entry is typed, not set, so the edit's five-character limit applies; the
            // six-character entry further down relies on this.
            TestDriver::TypeText(d.GetDlgItem(IDC_PASSWORD_ENTRY), entry);
            TestDriver::SetText(&d, IDC_PASSWORD_CONFIRM, confirm);
            // One box is answered with OK, so a refusal message cannot block the modal loop.
            TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::Click(&d, IDOK);
            // A refused entry keeps the dialog open, and Cancel then ends it, which is why every
            // refusal case expects IDCANCEL.
            if (::IsWindow(d.GetSafeHwnd()) && d.IsWindowVisible())
                TestDriver::Click(&d, IDCANCEL);
        });
        CDialogPassword dlg(nullptr);
        dlg.m_nMode = mode;
        // The dialog checks against whatever the last LoadPassword put in theApp, so each test
        // loads before it runs the dialog.
        dlg.m_strExpectedPassword = theApp.m_strPassword;
        const int result = (int)dlg.DoModal();
        if (newPassword)
            *newPassword = dlg.GetNewPassword();
        if (messages)
            for (size_t i = before; i < TestDriver::MessageBoxes().size(); ++i)
                messages->push_back(TestDriver::MessageBoxes()[i].text);
        return result;
    }

    std::string m_dir, m_registry;
};

TEST(Base64Coder, EncodesAndDecodesTheStandardAlphabet)
{
    // Inputs of zero to three bytes cover no padding, two '=' and one '='; the last pair checks
    // the '+' and '/' characters.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"47193", "NDcxOTM="}, {"\xfb\xff", "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(CBase64Coder::Encode(CString(c.first)), CString(c.second)) << c.first;
        std::string bytes;
        EXPECT_TRUE(CBase64Coder::Decode(c.second, bytes)) << c.second;
        EXPECT_EQ(bytes, c.first);
    }
    std::string bytes;
    // Whitespace between groups is skipped, and both groups decode into one byte string.
    EXPECT_TRUE(CBase64Coder::Decode("Zm9v\r\n Zg==", bytes)) << "line breaks and blanks are skipped";
    EXPECT_EQ(bytes, "foof");
    // Each is refused: a length that is not a multiple of four, a character outside the alphabet,
    // three '=', data after padding and '=' inside a group.
    for (const char* bad : {"Zm9", "Zm!v", "Z===", "Zg==Zg==", "Zm=v"})
        EXPECT_FALSE(CBase64Coder::Decode(bad, bytes)) << bad;
}

TEST(PasswordHash, IsSaltedAndChecksOnlyTheRightPassword)
{
    // The same password hashed twice gives different strings, yet both match it.
    const CString a = HashPassword("12345"), b = HashPassword("12345");
    EXPECT_EQ(a.Find("pbkdf2-sha256$"), 0);
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_TRUE(PasswordMatches(a, "12345"));
    EXPECT_TRUE(PasswordMatches(b, "12345"));
    for (const char* wrong : {"12346", "1234", "123456", ""})
        EXPECT_FALSE(PasswordMatches(a, wrong)) << wrong;
    // Damaged hashes are unreadable, never matched.
    CString cut = a.Left(a.GetLength() - 4);
    // A hash cut short or with its number field changed is no longer accepted as a stored
    // password.
    CString tooFew = a;
    tooFew.Replace("$600000$", "$10$");
    for (const CString& bad : {cut, tooFew, CString("pbkdf2-sha256$$$"), CString("pbkdf2-sha256$600000$abc")}) {
        EXPECT_FALSE(IsStoredPasswordReadable(bad)) << (LPCTSTR)bad;
        EXPECT_FALSE(PasswordMatches(bad, "12345")) << (LPCTSTR)bad;
    }
}

TEST_F(Password, MissingKeyIsReportedOnReadAndWrite)
{
    // The registry holds only another key, so both calls must fail with the install message and
    // must not create the Plankor key.
    std::ofstream(m_registry) << "[SOFTWARE\\Vornel\\Other]\nX=sz:1\n";
    for (int store = 0; store < 2; ++store) {
        TestDriver::AnswerMessageBoxes({IDOK});
        // Pass 0 loads and pass 1 stores; each must return 0 and show the message.
        EXPECT_EQ(store ? CPlankorDlg::StorePassword("54321") : CPlankorDlg::LoadPassword(), 0);
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Quessel not properly installed."));
    }
    EXPECT_EQ(theApp.m_strPassword, CString("untouched"));
    EXPECT_EQ(Registry().find("Password"), std::string::npos) << "the program never creates its key";
}

TEST_F(Password, DefaultComesFromTheInstalledSetting)
{
    WriteRegistry("DefaultPassword=sz:47193\n");
    ASSERT_EQ(CPlankorDlg::LoadPassword(), 1);
    EXPECT_EQ(theApp.m_strPassword.Find("pbkdf2-sha256$"), 0) << "no clear text in memory";
    // The default opens the dialog but is never written back as a stored value.
    EXPECT_EQ(RunDialog(0, "", "47193", "", nullptr, nullptr), IDOK);
    EXPECT_EQ(Registry().find("\nPassword=sz:"), std::string::npos) << "the default is not written back";

    // Without the setting there is no password to check against.
    WriteRegistry("");
    TestDriver::AnswerMessageBoxes({IDOK});
    EXPECT_EQ(CPlankorDlg::LoadPassword(), 0);
    EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Quessel not properly installed."));
}

TEST_F(Password, EarlierBase64FormIsReplacedByAHashOnTheFirstCorrectEntry)
{
    // Both a stored value and a default are present; the stored one must be used.
    WriteRegistry("Password=sz:MTIzNDU=\nDefaultPassword=sz:47193\n");  // "12345"
    ASSERT_EQ(CPlankorDlg::LoadPassword(), 1);
    std::vector<CString> messages;
    EXPECT_EQ(RunDialog(0, "", "47193", "", nullptr, &messages), IDCANCEL) << "a stored value wins over the default";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], CString("Incorrect password."));
    // A wrong entry leaves the Base64 value in place.
    EXPECT_NE(Registry().find("MTIzNDU="), std::string::npos) << "a wrong entry changes nothing";

    // The first correct entry replaces the Base64 value with a hash. Loading and checking again
    // shows the new form is read back and still matches.
    EXPECT_EQ(RunDialog(0, "", "12345", "", nullptr, nullptr), IDOK);
    const std::string text = Registry();
    EXPECT_EQ(text.find("MTIzNDU="), std::string::npos);
    EXPECT_EQ(text.find("12345"), std::string::npos);
    EXPECT_NE(text.find("Password=sz:pbkdf2-sha256$"), std::string::npos);
    ASSERT_EQ(CPlankorDlg::LoadPassword(), 1);
    EXPECT_EQ(RunDialog(0, "", "12345", "", nullptr, nullptr), IDOK);
}

TEST_F(Password, UnreadableValueIsAnErrorNotTheDefault)
{
    // Text that is not Base64, a value of the wrong type, a hash with four-character fields and an
    // over-long string each make the load fail; none falls back to DefaultPassword.
    const std::string values[] = {"Password=sz:@@not base64@@\n", "Password=dword:5\n",
                                  "Password=sz:pbkdf2-sha256$600000$AAAA$AAAA\n",
                                  "Password=sz:" + std::string(1100, 'A') + "\n"};
    for (const std::string& value : values) {
        WriteRegistry(value + "DefaultPassword=sz:47193\n");
        TestDriver::AnswerMessageBoxes({IDOK});
        EXPECT_EQ(CPlankorDlg::LoadPassword(), 0) << value;
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Quessel not properly installed."));
        EXPECT_EQ(theApp.m_strPassword, CString("untouched"));
    }
}

TEST_F(Password, DialogRefusalsLeaveItOpenAndChangeStoresAHash)
{
    WriteRegistry("DefaultPassword=sz:47193\n");
    ASSERT_EQ(CPlankorDlg::LoadPassword(), 1);
    struct Case {
        int mode;
        const char *current, *entry, *confirm, *message;
    };
    // Mode 0 checks one entry; mode 1 changes the password using the current, new and confirmation
    // fields. Each refusal shows exactly one message.
    const Case refused[] = {
        {0, "", "4719", "", "The password must be 5 characters."},
        {0, "", "47194", "", "Incorrect password."},
        {1, "47193", "123", "123", "The password must be 5 characters."},
        {1, "11111", "54321", "54321", "Incorrect password."},
        {1, "47193", "54321", "54322", "The inserted passwords do not match."},
    };
    for (const Case& c : refused) {
        std::vector<CString> messages;
        EXPECT_EQ(RunDialog(c.mode, c.current, c.entry, c.confirm, nullptr, &messages), IDCANCEL) << c.message;
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0], CString(c.message));
    }
    // The edits take five characters at most.
    EXPECT_EQ(RunDialog(0, "", "471934", "", nullptr, nullptr), IDOK);

    CString chosen;
    // In mode 1 the new password comes back through GetNewPassword. After storing, neither its
    // clear text nor its Base64 form is in the file, and the old default no longer opens the
    // dialog.
    ASSERT_EQ(RunDialog(1, "47193", "Ab9!z", "Ab9!z", &chosen, nullptr), IDOK);
    EXPECT_EQ(chosen, CString("Ab9!z"));
    ASSERT_EQ(CPlankorDlg::StorePassword(chosen), 1);
    const std::string text = Registry();
    EXPECT_EQ(text.find("Ab9!z"), std::string::npos);
    EXPECT_EQ(text.find((LPCTSTR)CBase64Coder::Encode(CString("Ab9!z"))), std::string::npos);
    ASSERT_EQ(CPlankorDlg::LoadPassword(), 1);
    EXPECT_EQ(RunDialog(0, "", "Ab9!z", "", nullptr, nullptr), IDOK);
    EXPECT_EQ(RunDialog(0, "", "47193", "", nullptr, nullptr), IDCANCEL) << "the default no longer opens it";
}

TEST_F(Password, FailedWriteIsReported)
{
    // A registry file larger than the process may write: the new file cannot be written.
    WriteRegistry("DefaultPassword=sz:47193\n[SOFTWARE\\Other]\nPad=sz:" + std::string(20000, 'x') + "\n");
    // The file-size limit is lowered to 4096 bytes, below the registry file of over 20000 bytes.
    // SIGXFSZ is ignored, so the oversized write fails with an error instead of ending the
    // process.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TestDriver::AnswerMessageBoxes({IDOK});
    const int stored = CPlankorDlg::StorePassword("54321");
    // The limit and the signal handler are restored before any expectation, so a failure cannot
    // leave later tests unable to write.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Saving failed!"));
    // After the failed write, the file still has no Password value.
    EXPECT_EQ(Registry().find("\nPassword=sz:"), std::string::npos);
}

} // namespace
