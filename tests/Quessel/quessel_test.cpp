// The launcher: buttons by installed programs, hover pictures, program start and
// its errors, the about box, the administrator switch, and the update check against
// a loopback FTP server.
#include "stdafx.h"

#include "AboutBox.h"
#include "AboutDlg.h"
#include "ProgramStart.h"
#include "Quessel.h"
#include "QuesselDlg.h"

#include "../Porthold/closedport.h"
#include "testing/hangbound.h"
#include "testing/scopedenv.h"
#include "testing/tempdir.h"
#include "helperprocess.h"
#include "printersim.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Italian is the language each test starts in, which is why the message texts expected below are
// in Italian.
const LANGID kItalian = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN);

// Reads the file in binary mode, so line endings are kept as written. A file that cannot be opened
// reads as an empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Creates the key under HKEY_CURRENT_USER if it is missing. When name is non-null, it writes value
// as text, and strlen + 1 stores the terminating zero too. A null name only makes sure the key
// exists. ASSERT_EQ here returns from this helper only, not from the calling test.
void SetValue(const CString& keyPath, const char* name, const char* value)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyEx(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (name) ::RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), (DWORD)strlen(value) + 1);
    ::RegCloseKey(key);
}

// A text value, "<none>" when it is missing.
std::string Value(const CString& keyPath, const char* name)
{
    HKEY key = nullptr;
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
    char buffer[1024] = {0};
    // The size passed is one byte short of the zero-filled buffer. The last byte then always ends
    // the string, even if the stored value has no terminator.
    DWORD type = 0, size = sizeof(buffer) - 1;
    const LONG read = ::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    ::RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::string(buffer) : std::string("<none>");
}

// The tests mark a program installed by giving its subkey under the launcher's key a "Program ver"
// value. The buttons and About lines follow from that value.
void Install(const char* program, const char* version)
{
    SetValue(CString(QUESSEL_KEY "\\") + program, "Program ver", version);
}

// The folder of this test program: the launcher's program folder in these tests.
fs::path ExeFolder()
{
    // Backslashes are turned into forward slashes so the folder can be joined with std::filesystem
    // paths here.
    CString f = GetProgramFolder();
    f.Replace('\\', '/');
    return fs::path((const char*)f);
}

// Each test gets a new test folder holding the registry file named by VORNEL_REGISTRY and the
// runtime folder. It also gets an Italian window language and an empty command line. TearDown
// destroys any open main window before it deletes the folder.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver is reset and pumped before the language and folders are set, so this test
        // starts from a clean driver.
        TestDriver::Reset();
        TestDriver::Pump(0);
        TestDriver::SetLanguage(kItalian);
        m_dir = MakeTestFolder("vornel-quessel");
        ASSERT_FALSE(m_dir.empty());
        ::SetEnvironmentVariable("VORNEL_REGISTRY", (m_dir / "registry.ini").c_str());
        ::SetEnvironmentVariable("VORNEL_RUNTIME_DIR", m_dir.c_str());
        // With a null name, SetValue only creates the launcher's key in the new registry file, so
        // no program is installed yet.
        SetValue(QUESSEL_KEY, nullptr, nullptr);
        // An empty command line keeps administrator mode off unless a test sets the switch itself.
        theApp.m_strCommandLine.Empty();
    }
    void TearDown() override
    {
        if (m_dlg) {
            // theApp stops pointing at the dialog before the dialog is destroyed and freed. A
            // window the test already destroyed has no handle left, so it is only freed.
            theApp.m_pMainWnd = nullptr;
            if (m_dlg->GetSafeHwnd()) m_dlg->DestroyWindow();
            m_dlg.reset();
        }
        // The registry file goes with the folder, so no installed program or setting carries into
        // the next test.
        fs::remove_all(m_dir);
    }
    CQuesselDlg& Open()
    {
        // Each main window holds the single-instance lock for the rest of the process.
        fs::path runtime = m_dir / ("run" + std::to_string(++m_opened));
        // The counter names the folders run1, run2 and so on, one for each Open call in a test.
        // Each folder is made owner-only.
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        ::SetEnvironmentVariable("VORNEL_RUNTIME_DIR", runtime.c_str());
        m_dlg = std::make_unique<CQuesselDlg>();
        // EXPECT_TRUE does not stop the test on failure: the reference is returned anyway, and
        // later checks report the failure.
        EXPECT_TRUE(m_dlg->Create(IDD_QUESSEL_DIALOG));
        // The dialog becomes theApp's main window, as it is when the launcher runs.
        theApp.m_pMainWnd = m_dlg.get();
        return *m_dlg;
    }
    // GetDlgItem's result is used without a check, so id must name a control in the dialog
    // template.
    bool Visible(int id) { return m_dlg->GetDlgItem(id)->IsWindowVisible() != FALSE; }

    fs::path m_dir;
    // Counts the Open calls within one test to name each runtime folder.
    int m_opened = 0;
    // Owns the open main window. TearDown, or a test that reopens, destroys it and resets the
    // pointer.
    std::unique_ptr<CQuesselDlg> m_dlg;
};

}  // namespace

TEST_F(LauncherTest, OnlyInstalledProgramsHaveButtonsAndAboutLines)
{
    // Only Plankor is installed, at version 3.2. Its button and About line show, while the other
    // program buttons and the preview group stay hidden. Help shows even so.
    Install("Plankor", "3.2");
    CQuesselDlg& dlg = Open();
    EXPECT_FALSE(Visible(IDC_BTN_MURVANT));
    EXPECT_FALSE(Visible(IDC_BTN_HALDURXG));
    EXPECT_TRUE(Visible(IDC_BTN_PLANKOR));
    EXPECT_FALSE(Visible(IDC_BTN_GRAVIK));
    EXPECT_TRUE(Visible(IDC_BTN_HELP));
    for (int id : {IDC_GROUP, IDC_LABEL1, IDC_LABEL2, IDC_PREVIEW2, IDC_PREVIEW3}) EXPECT_FALSE(Visible(id)) << id;

    bool ran = false;
    // From here on, shell opens are recorded so the mail link's target can be read back. The
    // handler runs when the About box opens, and its OK click closes the box.
    TestDriver::RecordShellOpens();
    TestDriver::OnDialog(IDD_ABOUTBOX, [&](CDialog& about) {
        ran = true;
        for (int id : {IDC_ABOUT_MURVANT, IDC_ABOUT_HALDURXG, IDC_ABOUT_GRAVIK})
            EXPECT_FALSE(about.GetDlgItem(id)->IsWindowVisible()) << id;
        // The About line pads the name and version with spaces to a fixed layout, and the expected
        // text keeps those trailing spaces.
        EXPECT_STREQ((const char*)TestDriver::GetText(&about, IDC_ABOUT_PLANKOR), "Plankor ver. 3.2          ");
        EXPECT_STREQ((const char*)TestDriver::GetText(&about, IDC_ABOUT_VERSION),
                     "Menù                               ver. 1.05          ");
        EXPECT_STREQ((const char*)TestDriver::GetText(&about, IDC_ABOUT_SCODE), "S Code: " QUESSEL_SOFTWARE_CODE);
        // The mail link hands its address to the mail program.
        TestDriver::ClickAt(about.GetDlgItem(IDC_ABOUT_MAIL), 4, 4);
        EXPECT_EQ(TestDriver::ShellOpens(1), std::vector<std::string>{"mailto:" QUESSEL_SUPPORT_MAIL});
        TestDriver::Click(&about, IDOK);
    });
    // The About box is opened through the system-menu command. ran proves the handler actually saw
    // the box.
    dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    EXPECT_TRUE(ran);
}

TEST(LauncherAbout, ShortVersionOfTheFileVersion)
{
    // Keeps the first field and joins the second and third after a point. "1, 0, 5, 0" gives "1"
    // and "05", so "1.05", and "2, 1, 0, 3" gives "2.10". Three fields are enough. A dotted
    // version or an empty string gives an empty result.
    for (auto [in, out] : {std::pair{"1, 0, 5, 0", "1.05"}, {"2, 1, 0, 3", "2.10"}, {"1, 0, 5", "1.05"}, {"1.0.5", ""}, {"", ""}})
        EXPECT_STREQ((const char*)AboutVersionByPosition(in), out) << in;
}

TEST_F(LauncherTest, HoverShowsTheProgramsPictureAndDescription)
{
    // All four programs are installed, so every button can be hovered.
    for (const char* p : {"Murvant", "HaldurXG", "Plankor", "Gravik"}) Install(p, "1.0");
    CQuesselDlg& dlg = Open();
    // selector is the letter m_strHover takes for the hovered button, and text is the description
    // string that should then show.
    struct Case {
        int button;
        const char* selector;
        UINT text;
    } cases[] = {{IDC_BTN_GRAVIK, "E", IDS_DESC_GRAVIK}, {IDC_BTN_HELP, "D", IDS_DESC_HELP}, {IDC_BTN_MURVANT, "A", IDS_DESC_MURVANT}};
    for (const Case& c : cases) {
        HWND button = dlg.GetDlgItem(c.button)->GetSafeHwnd();
        ::SendMessage(button, WM_SETCURSOR, (WPARAM)button, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        TestDriver::PumpUntil([&] { return dlg.m_strHover == c.selector; }, 2000);
        CString expected;
        expected.LoadString(c.text);
        EXPECT_STREQ((const char*)TestDriver::GetText(&dlg, IDC_DESCRIPTION), (const char*)expected) << c.selector;
    }
    // A report that finds no hovered button shows the last program again.
    dlg.SendMessage(WM_BUTTON_HOVER);
    // Murvant's "A" was the last one hovered, because it is the last case.
    EXPECT_EQ(dlg.m_strHover, "A");
}

TEST_F(LauncherTest, AdministratorModeOnlyWithTheExactSwitch)
{
    // Only the exact "-R48" turns administrator mode on. Lowercase, a leading or trailing space,
    // and the shorter "-R4" all leave it off.
    for (auto [line, admin] : {std::pair{"-R48", 1}, {"-r48", 0}, {" -R48", 0}, {"-R48 ", 0}, {"", 0}, {"-R4", 0}}) {
        theApp.m_strCommandLine = line;
        // Each pass opens a window in its own runtime folder and destroys it before the next pass.
        // Only one main window exists at a time.
        CQuesselDlg& dlg = Open();
        EXPECT_EQ(dlg.m_bAdminMode, admin) << "'" << line << "'";
        theApp.m_pMainWnd = nullptr;
        dlg.DestroyWindow();
        m_dlg.reset();
    }
}

TEST_F(LauncherTest, ButtonsStartProgramsInTheirFoldersOrShowTheShellError)
{
    Install("Plankor", "1.0");
    Install("HaldurXG", "1.0");
    // An installed program that writes where it was started, and one whose file is missing.
    fs::path plankor = ExeFolder() / "Plankor";
    fs::create_directories(plankor);
    fs::create_directories(ExeFolder() / "HaldurXG");
    fs::remove(ExeFolder() / "HaldurXG/HaldurXG");
    fs::path marker = m_dir / "started";
    {
        std::ofstream s(plankor / "Plankor");
        s << "#!/bin/sh\npwd > '" << marker.string() << "'\n";
    }
    fs::permissions(plankor / "Plankor", fs::perms::owner_all);
    CQuesselDlg& dlg = Open();
    TestDriver::Click(&dlg, IDC_BTN_PLANKOR);
    // Checking file_size > 0 waits past the moment the marker exists but pwd has not yet written
    // to it.
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }, 5000));
    EXPECT_EQ(ReadAll(marker), plankor.string() + "\n");
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());

    // The error box is answered with OK in advance, so the click does not stay in the box.
    TestDriver::AnswerMessageBoxes({IDOK});
    TestDriver::Click(&dlg, IDC_BTN_HALDURXG);
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ((const char*)TestDriver::MessageBoxes()[0].text, "Il file specificato non è stato trovato.");
    EXPECT_STREQ((const char*)TestDriver::MessageBoxes()[0].caption, "Errore!");
    EXPECT_TRUE(TestDriver::MessageBoxes()[0].type & MB_ICONERROR);
    // These folders sit beside the test program, outside m_dir, so TearDown would not remove them.
    fs::remove_all(plankor);
    fs::remove_all(ExeFolder() / "HaldurXG");
}

// Help opens the guide of the window's language from the program folder, or says the file is missing.
TEST_F(LauncherTest, HelpOpensTheGuideOfTheLanguage)
{
    struct {
        LANGID language;
        const char* guide;
        const char* missing;
    } cases[] = {{kItalian, "Guida_Quessel.html", "Il file specificato non è stato trovato."},
                 {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "Help_Quessel.html", "File not found."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guide);
        // Each case resets the driver and sets its language before a new window opens. The window
        // then looks for that language's guide name.
        TestDriver::Reset();
        TestDriver::SetLanguage(c.language);
        const fs::path guide = ExeFolder() / c.guide;
        // The guide is removed first, so the first click meets a missing file and shows that
        // language's not-found box.
        fs::remove(guide);
        CQuesselDlg& dlg = Open();
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::Click(&dlg, IDC_BTN_HELP);
        ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
        EXPECT_STREQ((const char*)TestDriver::MessageBoxes()[0].text, c.missing);

        // With the guide copied in, the second click opens it through the shell. The message box
        // count stays at one.
        fs::copy_file(fs::path(QUESSEL_GUIDE_DIR) / c.guide, guide, fs::copy_options::overwrite_existing);
        TestDriver::RecordShellOpens();
        TestDriver::Click(&dlg, IDC_BTN_HELP);
        const std::vector<std::string> opened = TestDriver::ShellOpens();
        // The guide is removed right after the click, before any check.
        fs::remove(guide);
        EXPECT_EQ(opened, std::vector<std::string>{guide.string()});
        EXPECT_EQ(TestDriver::MessageBoxes().size(), 1u);
        theApp.m_pMainWnd = nullptr;
        dlg.DestroyWindow();
        m_dlg.reset();
    }
}

// ---- the update check --------------------------------------------------------------------

namespace {

// One row of the server's Versioni table: the component, the value name holding its installed
// version, the offered version, and the condition that hides the row.
struct VersionRow {
    const char* nome;
    const char* chiave;
    const char* versione;
    const char* condizione;
};

// The versions database the update server offers.
void MakeVersions(const fs::path& file, std::initializer_list<VersionRow> rows)
{
    // The previous case's database is removed first, so the table holds only this case's rows.
    fs::create_directories(file.parent_path());
    fs::remove(file);
    CppSQLite3DB db;
    db.open(file.c_str());
    db.execDML("create table Versioni (Nome text, ChiaveClient text, Versione text, CondizioneInvisibilita text);");
    for (const VersionRow& r : rows) {
        CString sql = CString("insert into Versioni values (") + SqlQuote(r.nome) + ", " + SqlQuote(r.chiave) + ", " +
                      SqlQuote(r.versione) + ", " + SqlQuote(r.condizione) + ");";
        db.execDML(sql);
    }
    db.close();
}


// The balloon that announces updates, when one is shown.
QWidget* Balloon()
{
    // The balloon is found by its title among the visible top-level widgets. The result is null
    // when no balloon shows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Gravik") return w;
    return nullptr;
}

}  // namespace

TEST_F(LauncherTest, UpdateCheckAgainstTheUpdateServer)
{
    fs::path root = m_dir / "ftp";
    fs::path db = root / "Update/DatabaseVersioni.db";
    fs::create_directories(root / "Update");
    HelperProcess server;
    // Start returns the port the helper listens on; an empty string means it did not start.
    std::string port = server.Start(VORNEL_FTP_SERVE, {"--root", root.string(), "--user", "upd", "--password", "pw"});
    ASSERT_FALSE(port.empty());
    ::SetEnvironmentVariable("VORNEL_FTP_PORT", port.c_str());
    ::SetEnvironmentVariable("VORNEL_SHOW_LOOPBACK", "1");
    SetValue(QUESSEL_UPDATE_KEY, "AdminServer", "127.0.0.1");
    SetValue(QUESSEL_UPDATE_KEY, "AdminUser", "upd");
    SetValue(QUESSEL_UPDATE_KEY, "AdminPassword", "pw");
    // Installed versions the cases compare against: HaldurXG 1.05, Plankor 1.1, Murvant 2.5, with
    // the marketing switch at 0.
    Install("HaldurXG", "1.05");
    Install("Plankor", "1.1");
    SetValue(QUESSEL_KEY "\\Murvant", "Program ver", "2.5");
    SetValue(QUESSEL_KEY "\\MarketingFeatures", "MarketingFeatures", "0");

    // The dialog is constructed but never created, so CheckForUpdates is called directly, without
    // a window or a timer.
    CQuesselDlg dlg;
    // Without a configured server nothing happens, before any network traffic.
    MakeVersions(db, {{"HaldurXG", "Program ver", "1.1", ""}});
    EXPECT_EQ(dlg.CheckForUpdates(), 0);
    // The administrator's server (the "-R48" switch) is the configured one here.
    dlg.LoadUpdateSettings();
    EXPECT_EQ(dlg.CheckForUpdates(), 0) << "the normal server is not configured";
    // Administrator mode makes the check use the Admin server, user and password written above.
    dlg.m_bAdminMode = 1;

    // found is what CheckForUpdates returns. 1.1 beats 1.05, while "1.10" equals 1.1 and "2.50"
    // equals 2.5, so versions compare as numbers, not as text. A condition names a key, a value
    // and a version. Murvant 2.5 is hidden by 2.6 but offered by 2.5. Of several rows for one
    // program, the newer one counts.
    struct Case {
        const char* what;
        std::initializer_list<VersionRow> rows;
        int found;
    } cases[] = {
        {"newer version", {{"HaldurXG", "Program ver", "1.1", ""}}, 1},
        {"the same number", {{"Plankor", "Program ver", "1.10", ""}, {"Murvant", "Program ver", "2.50", ""}}, 0},
        {"older on the server", {{"HaldurXG", "Program ver", "1.0", ""}}, 0},
        {"not installed", {{"Gravik", "Program ver", "9.0", ""}}, 0},
        {"hidden by a missing key", {{"HaldurXG", "Program ver", "1.1", "SOFTWARE\\Vornel\\Nowhere \"x\" 1"}}, 0},
        {"hidden below a version", {{"Murvant", "Program ver", "3.0", "SOFTWARE\\Vornel\\Quessel\\Murvant \"Program ver\" 2.6"}}, 0},
        {"offered from a version", {{"Murvant", "Program ver", "3.0", "SOFTWARE\\Vornel\\Quessel\\Murvant \"Program ver\" 2.5"}}, 1},
        {"marketing switched off", {{"MarketingFeatures", "Program ver", "5.0", ""}}, 0},
        {"unknown component, not installed", {{"Extra", "", "1.0", ""}}, 1},
        {"unknown component, hidden", {{"Extra", "", "1.0", "SOFTWARE\\Vornel\\Nowhere \"x\" 1"}}, 0},
        {"unknown component with its key", {{"Extra", "Ver", "1.0", ""}}, 1},
        {"several rows, one newer", {{"HaldurXG", "Program ver", "1.0", ""}, {"HaldurXG", "Program ver", "1.2", ""}}, 1},
    };
    for (const Case& c : cases) {
        MakeVersions(db, c.rows);
        EXPECT_EQ(dlg.CheckForUpdates(), c.found) << c.what;
        // Whatever the result, the copy of the database is gone from the user's temp folder after
        // each check.
        EXPECT_TRUE(fs::is_empty(GetUserTempFolder("Quessel").GetString())) << c.what << ": the copy goes";
    }
    // The marketing key missing altogether: an update.
    ::RegDeleteKey(HKEY_CURRENT_USER, QUESSEL_KEY "\\MarketingFeatures");
    MakeVersions(db, {{"MarketingFeatures", "Program ver", "5.0", ""}});
    // With the marketing key deleted, the same row that was held back under 0 is offered.
    EXPECT_EQ(dlg.CheckForUpdates(), 1);

    // A server without the database, and no server at all.
    fs::remove(db);
    // A missing database, and then a loopback port nothing listens on, both give 0.
    EXPECT_EQ(dlg.CheckForUpdates(), 0);
    ::SetEnvironmentVariable("VORNEL_FTP_PORT", std::to_string(ClosedLoopbackPort()).c_str());
    EXPECT_EQ(dlg.CheckForUpdates(), 0);
    ::SetEnvironmentVariable("VORNEL_FTP_PORT", port.c_str());

    // The whole run: the timer starts the worker, a found update shows the balloon
    // beside the update program's button, and the timer stops.
    theApp.m_strCommandLine = QUESSEL_ADMIN_SWITCH;
    MakeVersions(db, {{"HaldurXG", "Program ver", "1.1", ""}});
    // The admin switch on the command line lets the real window's timer start the worker against
    // the same server.
    CQuesselDlg& shown = Open();
    ASSERT_TRUE(TestDriver::PumpUntil([&] { return Balloon() != nullptr; }, 20000));
    // KillTimer fails when timer 1 no longer exists, which shows the dialog stopped it itself.
    EXPECT_FALSE(shown.KillTimer(1)) << "the timer was stopped";
    theApp.m_pMainWnd = nullptr;
    shown.DestroyWindow();
    m_dlg.reset();
    // Even after the window is gone, the balloon must close on its own within 6 s.
    TestDriver::PumpUntil([] { return Balloon() == nullptr; }, 6000);
    ASSERT_EQ(Balloon(), nullptr) << "the balloon closes itself";

    // Nothing newer: no balloon, and the timer stops all the same.
    MakeVersions(db, {{"HaldurXG", "Program ver", "1.05", ""}});
    CQuesselDlg& quiet = Open();
    // m_bUpdateFinished is read with load(), and 1 marks the worker done. The extra 200 ms pump
    // gives a balloon time to appear before checking that none did.
    TestDriver::PumpUntil([&] { return quiet.m_bUpdateFinished.load() == 1; }, 20000);
    TestDriver::Pump(200);
    EXPECT_EQ(Balloon(), nullptr);
    EXPECT_FALSE(quiet.KillTimer(1));
    ::SetEnvironmentVariable("VORNEL_FTP_PORT", nullptr);
    ::SetEnvironmentVariable("VORNEL_SHOW_LOOPBACK", nullptr);
}

TEST_F(LauncherTest, UpdateCheckEndsOnAServerThatDoesNotStopSending)
{
    fs::path root = m_dir / "ftp";
    fs::create_directories(root / "Update");
    MakeVersions(root / "Update/DatabaseVersioni.db", {{"HaldurXG", "Program ver", "1.1", ""}});
    ::SetEnvironmentVariable("VORNEL_FTP_HELPERS", fs::path(VORNEL_FTP_SERVE).parent_path().c_str());
    ::SetEnvironmentVariable("VORNEL_SHOW_LOOPBACK", "1");
    SetValue(QUESSEL_UPDATE_KEY, "AdminServer", "127.0.0.1");
    SetValue(QUESSEL_UPDATE_KEY, "AdminUser", "upd");
    SetValue(QUESSEL_UPDATE_KEY, "AdminPassword", "pw");
    Install("HaldurXG", "1.05");
    // A plain server first: its check on this machine and build is the measure. Then endless
    // data past the listed size, and a byte a second until the transfer's deadline.
    HangBound bound;
    // The plain run must come first, because its time sets the bound the two hanging servers are
    // measured against.
    for (const std::string mode : {"", "--endless", "--drip"}) {
        HelperProcess server;
        std::vector<std::string> args = {"--root", root.string(), "--user", "upd", "--password", "pw"};
        if (!mode.empty())
            args.push_back(mode);
        std::string port = server.Start(VORNEL_PORTHOLD_SERVER, args);
        ASSERT_FALSE(port.empty());
        ::SetEnvironmentVariable("VORNEL_FTP_PORT", port.c_str());
        ::SetEnvironmentVariable("VORNEL_FTP_DEADLINE_MS", mode == "--drip" ? "1500" : nullptr);
        CQuesselDlg dlg;
        dlg.LoadUpdateSettings();
        dlg.m_bAdminMode = 1;
        int found = -1;
        // HangBound::Time runs the check and returns how long it took.
        const auto took = HangBound::Time([&] { found = dlg.CheckForUpdates(); });
        EXPECT_TRUE(fs::is_empty(GetUserTempFolder("Quessel").GetString())) << mode;
        if (mode.empty()) {
            ASSERT_EQ(found, 1);
            bound.SetPlain(took);
            continue;
        }
        EXPECT_EQ(found, 0) << mode;
        // The deadline, and the wait for the answers to the abort that follows.
        EXPECT_TRUE(bound.Holds(took, std::chrono::milliseconds(1500 + 800))) << mode;
    }
    ::SetEnvironmentVariable("VORNEL_FTP_DEADLINE_MS", nullptr);
    ::SetEnvironmentVariable("VORNEL_FTP_PORT", nullptr);
    ::SetEnvironmentVariable("VORNEL_SHOW_LOOPBACK", nullptr);
}

// Trying the update check as the README tells: the printer simulator's try mode, and the
// install step of "scripts/run Quessel" run with the variables of the line the simulator
// prints for the launcher.
TEST_F(LauncherTest, TryPathFindsTheSimulatorsUpdateAndAnInstallKeepsTheUsersSettings)
{
    // The variables the simulator's line and the install step set go back at the end.
    std::vector<std::unique_ptr<ScopedEnv>> restore;
    // Each variable is saved with its current value. The ScopedEnv objects put it back when the
    // test ends, after the simulator's line and the install step changed it.
    for (const char* name : {"VORNEL_UPDATE_SERVER", "VORNEL_DIST_DIR", "VORNEL_FTP_PORT", "VORNEL_UDP_PORT",
                             "VORNEL_SHOW_LOOPBACK", "VORNEL_DRIVES"})
        restore.push_back(std::make_unique<ScopedEnv>(name, std::getenv(name)));
    TrialPrinters trial;
    ASSERT_FALSE(trial.Start((m_dir / "try").string()).empty()) << "the simulator did not start";
    // The line the simulator prints for the launcher must name an update server.
    const std::string line = trial.UseCommandLine("Quessel");
    ASSERT_NE(line.find("VORNEL_UPDATE_SERVER="), std::string::npos) << line;
    // The set's folder as the install puts it: the programs beside the launcher.
    const fs::path dist = m_dir / "dist";
    for (const char* program : {"HaldurXG", "Plankor", "Murvant"}) {
        fs::create_directories(dist / program);
        std::ofstream(dist / program / program) << "#!/bin/sh\n";
        fs::permissions(dist / program / program, fs::perms::owner_all);
    }
    ::SetEnvironmentVariable("VORNEL_DIST_DIR", dist.c_str());
    const std::string install = std::string("'" VORNEL_SOURCE_DIR "/scripts/install-keys' Quessel");
    // std::system gives 0 only when the shell ran the install script and the script exited with 0.
    ASSERT_EQ(std::system(install.c_str()), 0);

    // The launcher's check finds the simulator's update and the balloon says so.
    CQuesselDlg& shown = Open();
    ASSERT_TRUE(TestDriver::PumpUntil([&] { return Balloon() != nullptr; }, 20000)) << "no balloon";
    theApp.m_pMainWnd = nullptr;
    shown.DestroyWindow();
    m_dlg.reset();
    EXPECT_TRUE(TestDriver::PumpUntil([] { return Balloon() == nullptr; }, 6000)) << "the balloon closes itself";
    // The update is the editor's: recorded at the offered version, nothing is newer.
    SetValue(QUESSEL_KEY "\\HaldurXG", "Program ver", "2.1");
    {
        CQuesselDlg dlg;
        dlg.LoadUpdateSettings();
        // Once recorded at the offered 2.1, HaldurXG has nothing newer, so the check gives 0.
        EXPECT_EQ(dlg.CheckForUpdates(), 0);
    }

    // Installed again: what the user changed stays, what is missing comes back, and only a
    // server given again replaces the one set.
    SetValue(QUESSEL_UPDATE_KEY, "User", "negozio");
    {
        HKEY update = nullptr;
        ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, QUESSEL_UPDATE_KEY, 0, KEY_ALL_ACCESS, &update), ERROR_SUCCESS);
        EXPECT_EQ(::RegDeleteValue(update, "AdminUser"), ERROR_SUCCESS);
        ::RegCloseKey(update);
    }
    // The server the first install wrote is remembered, then VORNEL_UPDATE_SERVER is unset. The
    // second install has no server to write and must keep this one.
    const std::string server = Value(QUESSEL_UPDATE_KEY, "Server");
    ::SetEnvironmentVariable("VORNEL_UPDATE_SERVER", nullptr);
    ASSERT_EQ(std::system(install.c_str()), 0);
    struct {
        CString key;
        const char* name;
        std::string value;
    } const kept[] = {
        {QUESSEL_UPDATE_KEY, "User", "negozio"},
        {QUESSEL_UPDATE_KEY, "Server", server},
        {QUESSEL_UPDATE_KEY, "AdminUser", "updateadmin"},
        {QUESSEL_UPDATE_KEY, "Password", "Harbor5318"},
        {QUESSEL_KEY "\\HaldurXG", "Program ver", "2.1"},
        {QUESSEL_KEY "\\Murvant", "Program ver", "1.0"},
    };
    // After the reinstall, the changed User and the stored Server stay. The deleted AdminUser
    // comes back with the install's value, and installed program versions are untouched.
    for (const auto& k : kept) EXPECT_EQ(Value(k.key, k.name), k.value) << k.name;
    ::SetEnvironmentVariable("VORNEL_UPDATE_SERVER", "127.0.0.9");
    // Given again, the server replaces the stored one, while User still keeps the user's value.
    ASSERT_EQ(std::system(install.c_str()), 0);
    EXPECT_EQ(Value(QUESSEL_UPDATE_KEY, "Server"), "127.0.0.9");
    EXPECT_EQ(Value(QUESSEL_UPDATE_KEY, "User"), "negozio");
}

TEST(LauncherBinary, HoldsNoAccountText)
{
    // strings lists the printable runs in the launcher's binary. The account texts the install
    // writes to the registry must be absent from them.
    FILE* p = ::popen((std::string("strings '") + QUESSEL_PROGRAM + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    ::pclose(p);
    ASSERT_FALSE(text.empty());
    for (const char* secret : {"Harbor5318", "Quillfox8462", "updateadmin"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}
