// The FTP library against a loopback FTP server (pyftpdlib): login, listing,
// transfers, deletion, the progress window and the path helpers.
#include "PortholdImpl.h"
#include "FileInfoArray.h"

#include "closedport.h"
#include "net/ftpengine.h"
#include "helperprocess.h"
#include "testing/hangbound.h"
#include "testing/nonregularfiles.h"
#include "testing/sharedlinks.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"
#include "ui/wnd/testhooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteAll(const fs::path& p, const std::string& data)
{
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(data.data(), (std::streamsize)data.size());
}

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = (char)(gen() & 0xff);
    return s;
}

// Every file below a folder, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& dir)
{
    std::set<std::string> out;
    if (!fs::exists(dir)) return out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
    return out;
}

// Runs `body` and returns the code and text of the CFTPException it throws
// (code -1 when it throws none).
std::pair<int, std::string> Caught(const std::function<void()>& body)
{
    try {
        body();
    } catch (CFTPException* e) {
        std::pair<int, std::string> r{(int)e->m_error, std::string((const char*)e->m_strMessage)};
        e->Delete();
        return r;
    }
    return {-1, std::string()};
}

// The shown progress window whose caption contains `text`.
QWidget* ProgressWindow(const char* text)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().contains(QString::fromUtf8(text))) return w;
    return nullptr;
}

// Presses "Annulla" of the progress window as the user does.
void PressCancel(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text().contains("Annulla")) b->click();
}

// Runs `action` from the event loop while a progress window showing `caption`
// is in the middle of its file.
class WhenProgress {
public:
    WhenProgress(const char* caption, std::function<void(QWidget*)> action) : m_caption(caption), m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = ProgressWindow(m_caption);
            // Into the file: the window shows a transfer's progress every few blocks.
            if (!w || ++m_seen < 3) return;
            m_timer.stop();
            fired = true;
            m_action(w);
        });
        m_timer.start(0);
    }
    bool fired = false;

private:
    const char* m_caption;
    int m_seen = 0;
    std::function<void(QWidget*)> m_action;
    QTimer m_timer;
};

// The shown progress window as a layer window, for the test driver: the window
// comes to the foreground when it is created.
CWnd* LayerWindow(QWidget* widget)
{
    CWnd* active = CWnd::GetActiveWindow();
    return active && vafx::WidgetOf(active->GetSafeHwnd()) == widget ? active : nullptr;
}

// Once `due` answers true, presses "Annulla" of the progress window whose caption
// contains `caption` through the test driver, and notes when.
class PressAnnullaWhen {
public:
    PressAnnullaWhen(const char* caption, std::function<bool()> due) : m_caption(caption), m_due(std::move(due))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = ProgressWindow(m_caption);
            CWnd* dlg = w ? LayerWindow(w) : nullptr;
            if (!dlg || !m_due()) return;
            m_timer.stop();
            pressed = std::chrono::steady_clock::now();
            TestDriver::Click(dlg, IDCANCEL);
        });
        m_timer.start(0);
    }
    std::optional<std::chrono::steady_clock::time_point> pressed;

private:
    const char* m_caption;
    std::function<bool()> m_due;
    QTimer m_timer;
};

uintmax_t SizeOr0(const fs::path& p)
{
    std::error_code ec;
    uintmax_t n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

// The size of the file a download into `folder` writes beside `name` until it is complete
// (0 while there is none).
uintmax_t ArrivingSize(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind(name + ".vafx-", 0) == 0)
            return SizeOr0(e.path());
    return 0;
}

class ExposedClient : public CPorthold {
public:
    using CPorthold::RemoveFirstBS;
    using CPorthold::SeperateFilename;
};

class PortholdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        TestDriver::Pump(0);  // the application, for the tests' timers
        TestDriver::SetLanguage(MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN));  // as the programs run
        ::SetEnvironmentVariable("VORNEL_FTP_HELPERS", fs::path(VORNEL_FTP_SERVE).parent_path().c_str());
        m_dir = MakeTestFolder("vornel-porthold");
        ASSERT_FALSE(m_dir.empty());
        m_root = m_dir / "root";
        m_local = m_dir / "local";
        fs::create_directories(m_root);
        fs::create_directories(m_local);
    }
    void TearDown() override
    {
        m_client.reset();
        m_server.Stop();
        fs::remove_all(m_dir);
    }
    void StartServer(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--root", m_root.string(), "--user", "tester", "--password", "s3cret"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string port = m_server.Start(VORNEL_PORTHOLD_SERVER, args);
        ASSERT_FALSE(port.empty()) << "FTP server did not start";
        m_port = std::stoi(port);
    }
    void Connect(int passive = 1)
    {
        m_client = std::make_unique<ExposedClient>();
        m_client->Login("127.0.0.1", "tester", "s3cret", passive, m_port, 1, 1, 0);
        ASSERT_TRUE(m_client->IsInitialized());
    }
    CString Local(const char* rel = "") const { return CString((m_local / rel).c_str()); }

    fs::path m_dir, m_root, m_local;
    HelperProcess m_server;
    int m_port = 0;
    std::unique_ptr<ExposedClient> m_client;
};


}  // namespace

// ---- path helpers --------------------------------------------------------------------

TEST(PortholdPaths, WildcardMatch)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*.db", "/Update/x.db", true},   {"?.db", "ab.db", false},     {"*.db*", "x.db", true},
        {"*.db", "x.dbx", false},         {"*.txt", "/Logs/S/b.txt", true}, {"a*b*c", "a-b-x-c", true},
        {"a*b*c", "a-b-x-d", false},      {"*", "", true},              {"", "x", false},
        {"*.DB", "x.db", false},          {"x?", "xy", true},           {"x", "xyz", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(PortholdPaths, SeparatorsBlanksAndSplits)
{
    struct Trail {
        const char* in;
        char sep;
        const char* out;
    } trails[] = {{"C:\\Temp", '\\', "C:\\Temp\\"}, {"/data\\", '/', "/data/"}, {"", '/', "/"}, {"/x/", '/', "/x/"}};
    for (const Trail& t : trails) {
        CString s = t.in;
        EnsureTrailingSeparator(s, t.sep);
        EXPECT_STREQ((const char*)s, t.out);
    }
    CString blanks = "  \t\r\nabc  ";
    TrimLeadingBlanks(blanks);
    EXPECT_STREQ((const char*)blanks, "abc  ");

    struct Split {
        const char* path;
        const char* folder;
        const char* name;
    } splits[] = {{"", "", ""}, {"Update/", "Update/", ""}, {"x.db", "", "x.db"}, {"a/b/c.db", "a/b/", "c.db"}};
    ExposedClient c;
    for (const Split& s : splits) {
        CString folder = "junk", name = "junk";
        c.SeperateFilename(s.path, folder, name, '/');
        EXPECT_STREQ((const char*)folder, s.folder) << s.path;
        EXPECT_STREQ((const char*)name, s.name) << s.path;
    }
    for (auto [in, out] : {std::pair{"\\a", "a"}, {"/", ""}, {"a/", "a/"}, {"//a", "/a"}}) {
        CString s = in;
        c.RemoveFirstBS(s);
        EXPECT_STREQ((const char*)s, out);
    }
    for (auto [name, ok] : {std::pair{"a.txt", true}, {"..", false}, {"../x", false}, {"a\\b", false}, {"C:x", false}, {"", false}})
        EXPECT_EQ(IsSafeRemoteName(name), ok) << name;
}

// ---- not connected, login, logoff ------------------------------------------------------

TEST(PortholdLogin, EveryOperationNeedsAConnection)
{
    CPorthold c;
    bool stop = false;
    CStringArray list;
    EXPECT_EQ(Caught([&] { c.Logoff(); }), std::make_pair(3, std::string("Non ancora connesso!")));
    std::vector<std::function<void()>> ops = {
        [&] { c.Download("a", "/tmp", &stop, false, 0, 0); },   [&] { c.Upload("/tmp/a", "x", &stop, false, 0); },
        [&] { c.GetFileList("x", false, list, false, false); }, [&] { c.CreateMultiFolder("a/b"); },
        [&] { c.DeleteFiles("a", &stop, false, false); },       [&] { c.DeleteFolders("a", &stop, false, false); },
    };
    for (auto& op : ops) EXPECT_EQ(Caught(op), std::make_pair(3, std::string("Non connesso ad alcun server FTP!")));
}

TEST_F(PortholdTest, LoginRetriesWithPausesThenFails)
{
    CPorthold c;
    int port = ClosedLoopbackPort();
    auto t0 = std::chrono::steady_clock::now();
    auto r = Caught([&] { c.Login("127.0.0.1", "u", "p", 1, port, 3, 1, 0); });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r, std::make_pair(1, std::string("Impossibile loggarsi al server 127.0.0.1")));
    EXPECT_GE(seconds, 2.0);  // two pauses of a second between three attempts
    EXPECT_FALSE(c.IsInitialized());
    EXPECT_EQ(c.m_bLoggedIn, 0);

    // One attempt: no pause.
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Caught([&] { c.Login("127.0.0.1", "u", "p", 1, port, 1, 5, 0); }).first, 1);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 4.0);
}

TEST_F(PortholdTest, CancelDuringTheRetryPauseEndsTheLogin)
{
    CPorthold c;
    int port = ClosedLoopbackPort();
    bool pressed = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* w = ProgressWindow("")) {
            PressCancel(w);
            pressed = true;
            timer.stop();
        }
    });
    timer.start(50);
    auto t0 = std::chrono::steady_clock::now();
    auto r = Caught([&] { c.Login("127.0.0.1", "u", "p", 1, port, 3, 30, 1); });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(r, std::make_pair(16, std::string("Login interrotto dall'utente")));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 20.0);
    EXPECT_EQ(ProgressWindow(""), nullptr) << "the window goes with the login";
}

TEST_F(PortholdTest, LoginLogoffAndSecondLogin)
{
    fs::create_directories(m_root / "data");
    StartServer({"--backslash-pwd"});
    CPorthold c;
    // Zero attempts still tries once; the flag follows the connection.
    c.Login("127.0.0.1", "tester", "s3cret", 1, m_port, 0, 1, 0);
    ASSERT_TRUE(c.IsInitialized());
    EXPECT_EQ(c.m_bLoggedIn, 1);
    EXPECT_STREQ((const char*)c.m_strRemoteDir, "/data/");
    CFtpConnection* open = c.m_pConnection;
    EXPECT_EQ(Caught([&] { c.Login("127.0.0.1", "tester", "s3cret", 1, m_port, 1, 1, 0); }).first, 2);
    EXPECT_EQ(c.m_pConnection, open);
    c.Logoff();
    EXPECT_FALSE(c.IsInitialized());
    EXPECT_EQ(c.m_bLoggedIn, 0);
    EXPECT_TRUE(c.m_strRemoteDir.IsEmpty());
    // A wrong password is a failed login.
    EXPECT_EQ(Caught([&] { c.Login("127.0.0.1", "tester", "wrong", 1, m_port, 1, 1, 0); }).first, 1);
    // Destroying a connected client closes its connection quietly.
    auto d = std::make_unique<CPorthold>();
    d->Login("127.0.0.1", "tester", "s3cret", 0, m_port, 1, 1, 0);
    EXPECT_NO_THROW(d.reset());
}

// ---- listing and folders --------------------------------------------------------------

TEST_F(PortholdTest, FileListFlatAndRecursive)
{
    WriteAll(m_root / "Data/a.db", std::string(10, 'a'));
    WriteAll(m_root / "Data/b.db", std::string(5000, 'b'));
    WriteAll(m_root / "Data/S/c.db", "c");
    StartServer();
    Connect();
    auto sorted = [](const CStringArray& a) {
        std::vector<std::string> v;
        for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back((const char*)a[i]);
        std::sort(v.begin() + 1, v.end());  // the listed folder first, then in the server's order
        return v;
    };
    CStringArray flat;
    flat.Add("kept");
    m_client->GetFileList("/Data", false, flat, false, false);
    ASSERT_GE(flat.GetSize(), 2);
    EXPECT_STREQ((const char*)flat[0], "kept");
    flat.RemoveAt(0);
    EXPECT_EQ(sorted(flat), (std::vector<std::string>{"|/Data/|0", "a.db|/Data/|10", "b.db|/Data/|5000", "|/Data/S|0"}));

    CStringArray deep;
    m_client->GetFileList("/Data/", true, deep, true, false);
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < deep.GetSize(); ++i) v.push_back((const char*)deep[i]);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0], "|/Data/|0");
    EXPECT_EQ(std::set<std::string>(v.begin() + 1, v.begin() + 3), (std::set<std::string>{"a.db|/Data/|10", "b.db|/Data/|5000"}));
    EXPECT_EQ(v[3], "|/Data/S/|0");
    EXPECT_EQ(v[4], "c.db|/Data/S/|1");

    auto r = Caught([&] { m_client->GetFileList("Missing", false, deep, false, false); });
    EXPECT_EQ(r.first, 7);
    EXPECT_EQ(r.second.substr(0, 3), "550");
}

TEST_F(PortholdTest, CreateMultiFolderMakesEveryLevel)
{
    fs::create_directories(m_root / "a");
    StartServer();
    Connect();
    m_client->CreateMultiFolder("/a\\b/c/");
    EXPECT_TRUE(fs::is_directory(m_root / "a/b/c"));
    WriteAll(m_root / "file", "x");
    auto r = Caught([&] { m_client->CreateMultiFolder("file/x"); });
    EXPECT_EQ(r, std::make_pair(10, std::string("Impossibile creare la cartella /file/x")));
}

// ---- download ------------------------------------------------------------------------

TEST_F(PortholdTest, DownloadOfOneFileInSmallPieces)
{
    std::string data = RandomBytes(1 << 20, 7);
    WriteAll(m_root / "Update/DatabaseVersioni.db", data);
    StartServer({"--chunk", "700"});
    Connect(0);  // active mode, as the launcher uses it
    bool stop = false;
    WriteAll(m_local / "DatabaseVersioni.db", "old contents");
    m_client->Download("Update\\DatabaseVersioni.db", Local(), &stop, false, 2, 0);
    EXPECT_TRUE(ReadAll(m_local / "DatabaseVersioni.db") == data);
    EXPECT_EQ(FilesUnder(m_local), (std::set<std::string>{"DatabaseVersioni.db"}));

    auto r = Caught([&] { m_client->Download("Nowhere/x.db", Local(), &stop, false, 0, 0); });
    EXPECT_EQ(r.first, 7);
    EXPECT_EQ(r.second.substr(0, 3), "550") << r.second;
    r = Caught([&] { m_client->Download("Update/missing.db", Local(), &stop, false, 0, 0); });
    EXPECT_EQ(r, std::make_pair(8, std::string("Impossibile aprire il file remoto missing.db")));
    EXPECT_EQ(FilesUnder(m_local), (std::set<std::string>{"DatabaseVersioni.db"}));
    r = Caught([&] { m_client->Download("Update/DatabaseVersioni.db", Local("no/such/folder"), &stop, false, 0, 0); });
    EXPECT_EQ(r.first, 4);
}

TEST_F(PortholdTest, ADownloadOntoAnythingButARegularFileIsRefused)
{
    // A FIFO no one reads, a socket, a device node, a folder; and (as root) another user's
    // links in a shared folder, into the saver's private one.
    const UnwritableNames unwritable(m_local.string(), "");
    ASSERT_TRUE(unwritable.Made());
    const std::vector<NonRegularName>& names = unwritable.Names();
    for (const NonRegularName& name : names)
        WriteAll(m_root / "Update" / fs::path(name.path).filename(), "new");
    StartServer();
    Connect();
    bool stop = false;
    for (const NonRegularName& name : names) {
        SCOPED_TRACE(name.kind);
        const std::string remote = "Update/" + fs::path(name.path).filename().string();
        const CString folder = fs::path(name.path).parent_path().c_str();
        const auto r = Caught([&] { m_client->Download(remote.c_str(), folder, &stop, false, 0, 0); });
        EXPECT_EQ(r.second.rfind("Impossibile creare il file", 0), 0u) << r.second;
    }
    EXPECT_EQ(unwritable.Changes(), "") << "each left as it was, nothing beside it";
}

TEST_F(PortholdTest, WildcardDownloadMirrorsSubFoldersAndRefusesBadNames)
{
    WriteAll(m_root / "Logs/a.txt", "a");
    WriteAll(m_root / "Logs/x.dat", "x");
    WriteAll(m_root / "Logs/x.txtx", "x");
    WriteAll(m_root / "Logs/S/b.txt", "b");
    WriteAll(m_root / "x", "outside");
    StartServer({"--bad-name", "../x"});
    Connect();
    bool stop = false;
    fs::path target = m_local / "in";
    m_client->Download("/Logs/*.txt", CString(target.c_str()), &stop, true, 0, 1);
    EXPECT_EQ(FilesUnder(m_local), (std::set<std::string>{"in/a.txt", "in/S/b.txt"}));
    EXPECT_EQ(ReadAll(target / "S/b.txt"), "b");

    // A pattern ending in a separator fetches the whole folder, without recursion.
    fs::remove_all(target);
    m_client->Download("Logs/", CString(target.c_str()), &stop, false, 0, 0);
    EXPECT_EQ(FilesUnder(target), (std::set<std::string>{"a.txt", "x.dat", "x.txtx"}));
    EXPECT_TRUE(fs::is_directory(target / "S"));
}

TEST_F(PortholdTest, DownloadStoppedMidFileLeavesNoPartialFile)
{
    WriteAll(m_root / "big.bin", RandomBytes(6 << 20, 3));
    WriteAll(m_root / "small.bin", "s");
    StartServer({"--rate", "1000000"});  // big.bin takes six seconds
    Connect();
    bool stop = false;
    {
        // "Annulla" during the transfer: code 16.
        WhenProgress when("Ricezione /big.bin", [](QWidget* w) { PressCancel(w); });
        auto r = Caught([&] { m_client->Download("big.bin", Local(), &stop, false, 0, 1); });
        EXPECT_TRUE(when.fired);
        EXPECT_EQ(r, std::make_pair(16, std::string("Trasferimento file interrotto dall'utente")));
    }
    EXPECT_TRUE(FilesUnder(m_local).empty());
    {
        // The caller's flag: a normal return, no further file.
        WhenProgress when("Ricezione /big.bin", [&](QWidget*) { stop = true; });
        auto r = Caught([&] { m_client->Download("*.bin", Local(), &stop, false, 0, 1); });
        EXPECT_TRUE(when.fired);
        EXPECT_EQ(r.first, -1);
    }
    // Only a file fetched whole may be there.
    for (const std::string& f : FilesUnder(m_local)) EXPECT_EQ(f, "small.bin");
    fs::remove(m_local / "small.bin");
    // The connection is still usable.
    stop = false;
    m_client->Download("small.bin", Local(), &stop, false, 0, 0);
    EXPECT_EQ(ReadAll(m_local / "small.bin"), "s");
}

TEST_F(PortholdTest, ACutTransferIsAFailureAndLeavesNoFile)
{
    WriteAll(m_root / "Logs/a.bin", RandomBytes(300000, 5));
    StartServer({"--drop-after", "100000"});
    Connect();
    bool stop = false;
    for (const char* remote : {"Logs/a.bin", "Logs/*.bin"}) {
        auto r = Caught([&] { m_client->Download(remote, Local(), &stop, false, 0, 0); });
        EXPECT_EQ(r, std::make_pair(0, std::string("Errore sconosciuto"))) << remote;
        EXPECT_TRUE(FilesUnder(m_local).empty()) << remote;
        // The cut took the control connection too: a new session for the next case.
        m_client->Logoff();
        Connect();
    }
}

TEST_F(PortholdTest, ASenderThatDoesNotStopIsFailedAndLeavesNoFile)
{
    // The listing and SIZE say 100,000 bytes; the data never ends, or comes a byte a second.
    WriteAll(m_root / "Logs/a.db", RandomBytes(100000, 7));
    // The plain run: the same download from a server that sends the file and stops.
    HangBound bound;
    bound.TimePlain([&] {
        m_server.Stop();
        StartServer();
        Connect();
        bool keep = false;
        EXPECT_EQ(Caught([&] { m_client->Download("Logs/a.db", Local(), &keep, false, 0, 0); }).first, -1);
        m_client->Logoff();
    });
    fs::remove_all(m_local);
    fs::create_directories(m_local);
    // The deadline the dripping server meets.
    const auto deadline = std::chrono::milliseconds(1500);
    for (const char* mode : {"--endless", "--drip"}) {
        const bool drip = std::string(mode) == "--drip";
        ::SetEnvironmentVariable("VORNEL_FTP_DEADLINE_MS", drip ? "1500" : nullptr);
        m_server.Stop();
        StartServer({mode});
        Connect();
        bool stop = false;
        for (const char* remote : {"Logs/a.db", "Logs/*.db"}) {
            const auto start = std::chrono::steady_clock::now();
            auto r = Caught([&] { m_client->Download(remote, Local(), &stop, false, 0, 0); });
            // A dripping listing ends at the deadline too, and names no file to fetch.
            if (!drip || std::string(remote).find('*') == std::string::npos) {
                EXPECT_NE(r.first, -1) << mode << " " << remote;
            }
            EXPECT_TRUE(bound.Holds(std::chrono::steady_clock::now() - start, deadline)) << mode << " " << remote;
            EXPECT_TRUE(FilesUnder(m_local).empty()) << mode << " " << remote;
            m_client->Logoff();
            Connect();
        }
        // The layer's own download.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(m_client->m_pConnection->GetFile("/Logs/a.db", Local("a.db"), FALSE)) << mode;
        EXPECT_TRUE(bound.Holds(std::chrono::steady_clock::now() - start, deadline)) << mode;
        EXPECT_TRUE(FilesUnder(m_local).empty()) << mode;
        m_client->Logoff();
    }
    ::SetEnvironmentVariable("VORNEL_FTP_DEADLINE_MS", nullptr);
}

// Listed sizes from 0 to beyond 32 bits: the listing and the download's bound keep them whole.
TEST_F(PortholdTest, ListedSizesBoundTheDownload)
{
    constexpr unsigned long long k4G = 1ull << 32;
    struct Case {
        unsigned long long listed;
        size_t sent;  // what the server really has
        bool ok;
    } cases[] = {
        {0, 0, true},           {0, 1000, false},       {1000, 1000, true},     {1000, 1001, false},
        {k4G - 1, 1000, false}, {k4G, 1000, false},     {k4G + 100, 1000, false}, {1ull << 40, 1000, false},
    };
    for (const Case& c : cases) {
        const std::string row = std::to_string(c.listed) + "/" + std::to_string(c.sent);
        m_server.Stop();
        WriteAll(m_root / "Logs/f.bin", RandomBytes(c.sent, 9));
        StartServer({"--listed-size", std::to_string(c.listed)});
        Connect();
        CStringArray list;
        m_client->GetFileList("Logs", false, list, false, false);
        ASSERT_EQ(list.GetSize(), 2) << row;
        EXPECT_EQ(std::string((const char*)list[1]), "f.bin|/Logs/|" + std::to_string(c.listed)) << row;

        // The window tells the size the download goes by.
        std::string line;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* w = ProgressWindow("Ricezione /Logs/f.bin"))
                if (CWnd* dlg = LayerWindow(w)) {
                    CString text = TestDriver::GetText(dlg, IDC_PROGRESS_LINE1);
                    if (text.Find("KBytes") >= 0) line = (const char*)text;
                }
        });
        watch.start(0);
        bool stop = false;
        auto r = Caught([&] { m_client->Download("Logs/*.bin", Local(), &stop, false, 0, 1); });
        watch.stop();
        if (c.sent > 0 && c.sent <= c.listed) {
            EXPECT_EQ(line, "f.bin (0 of " + std::to_string(c.listed / 1024) + "  KBytes trasmessi)") << row;
        }
        if (c.ok) {
            EXPECT_EQ(r.first, -1) << row << " " << r.second;
            EXPECT_EQ(ReadAll(m_local / "f.bin"), ReadAll(m_root / "Logs/f.bin")) << row;
        } else {
            EXPECT_EQ(r, std::make_pair(0, std::string("Errore sconosciuto"))) << row;
            EXPECT_TRUE(FilesUnder(m_local).empty()) << row;
        }
        fs::remove_all(m_local);
        fs::create_directories(m_local);
        m_client->Logoff();
    }
}

// "Annulla" in the middle of a big transfer and a second before its end: the call
// ends with code 16 within a second of the press, nothing of the file stays on
// either side, and the session goes on.
class PortholdCancelTest : public PortholdTest {
protected:
    static constexpr size_t kBytes = 12u << 20;
    static constexpr unsigned kRate = 1500000;  // bytes a second: the file takes over eight

    void SetUp() override
    {
        PortholdTest::SetUp();
        WriteAll(m_root / "big.bin", RandomBytes(kBytes, 11));
        WriteAll(m_root / "small.dat", "small");
        fs::create_directories(m_root / "in");
        StartServer({"--rate", std::to_string(kRate)});
        Connect();
    }
    // Runs `transfer`, pressing "Annulla" once the receiving side holds `arrived` bytes
    // (`received`); the seconds from the press to the end of the call.
    double CancelledAfter(const char* caption, const std::function<uintmax_t()>& received, uintmax_t arrived,
                          const std::function<void()>& transfer, const std::string& what)
    {
        PressAnnullaWhen press(caption, [&] { return received() >= arrived; });
        auto r = Caught(transfer);
        const auto end = std::chrono::steady_clock::now();
        EXPECT_TRUE(press.pressed.has_value()) << what;
        EXPECT_EQ(r, std::make_pair(16, std::string("Trasferimento file interrotto dall'utente"))) << what;
        if (!press.pressed) return 1e9;
        const double seconds = std::chrono::duration<double>(end - *press.pressed).count();
        std::printf("%s: returned %.3f s after the press\n", what.c_str(), seconds);
        RecordProperty(what.c_str(), std::to_string(seconds));
        return seconds;
    }
    // A byte count a second before the end, and one in the middle.
    static std::vector<std::pair<std::string, uintmax_t>> Moments()
    {
        return {{"in the middle", kBytes / 3}, {"a second before the end", kBytes - kRate}};
    }
};

TEST_F(PortholdCancelTest, DownloadEndsAtOnceAndLeavesNothing)
{
    for (const auto& [when, arrived] : Moments()) {
        bool stop = false;
        const double s = CancelledAfter("Ricezione /big.bin", [&] { return ArrivingSize(m_local, "big.bin"); }, arrived,
                                        [&] { m_client->Download("*.bin", Local(), &stop, false, 0, 1); },
                                        "download " + when);
        EXPECT_LT(s, 1.5) << when;
        EXPECT_EQ(FilesUnder(m_local), std::set<std::string>{}) << when;
        // The same session fetches the next file.
        m_client->Download("small.dat", Local(), &stop, false, 0, 1);
        EXPECT_EQ(ReadAll(m_local / "small.dat"), "small") << when;
        fs::remove(m_local / "small.dat");
    }
}

TEST_F(PortholdCancelTest, UploadEndsAtOnceAndLeavesNothingOnTheServer)
{
    fs::rename(m_root / "big.bin", m_local / "big.bin");
    WriteAll(m_local / "next.txt", "next");
    for (const auto& [when, arrived] : Moments()) {
        bool stop = false;
        const double s = CancelledAfter("Invio ", [&] { return SizeOr0(m_root / "in/big.bin"); }, arrived,
                                        [&] { m_client->Upload(Local("big.bin"), "in", &stop, false, 0); },
                                        "upload " + when);
        EXPECT_LT(s, 1.5) << when;
        EXPECT_TRUE(FilesUnder(m_root / "in").empty()) << when;
        m_client->Upload(Local("next.txt"), "in", &stop, false, 0);
        EXPECT_EQ(ReadAll(m_root / "in/next.txt"), "next") << when;
        fs::remove(m_root / "in/next.txt");
    }
}

// A server that does not answer the abort, or drips its answer a line or a byte every
// 50 ms: the call still ends at once, and the connection it left behind is given up as
// a dropped one. The server itself goes on serving a new login.
TEST_F(PortholdTest, AServerDeafToTheAbortLosesTheConnection)
{
    WriteAll(m_root / "big.bin", RandomBytes(4u << 20, 13));
    WriteAll(m_root / "small.dat", "small");
    for (const char* answer : {"deaf", "drip-lines", "drip-bytes"}) {
        SCOPED_TRACE(answer);
        m_server.Stop();
        StartServer({"--rate", "1000000", "--abort-answer", answer});
        Connect();
        bool stop = false;
        PressAnnullaWhen press("Ricezione /big.bin", [&] { return ArrivingSize(m_local, "big.bin") >= (1u << 20); });
        auto r = Caught([&] { m_client->Download("*.bin", Local(), &stop, false, 0, 1); });
        const auto end = std::chrono::steady_clock::now();
        ASSERT_TRUE(press.pressed.has_value());
        EXPECT_EQ(r.first, 16);
        EXPECT_LT(std::chrono::duration<double>(end - *press.pressed).count(), 1.5);
        EXPECT_TRUE(FilesUnder(m_local).empty());
        // The next command finds the connection closed; a new login works.
        EXPECT_NE(Caught([&] { m_client->Download("big.bin", Local(), &stop, false, 0, 0); }).first, -1);
        EXPECT_TRUE(FilesUnder(m_local).empty());
        m_client->Logoff();
        Connect();
        m_client->Download("small.dat", Local(), &stop, false, 0, 0);
        EXPECT_EQ(ReadAll(m_local / "small.dat"), "small");
        fs::remove(m_local / "small.dat");
        m_client->Logoff();
    }
}

// A data connection reset before the server takes it leaves the throttled servers
// serving; a download given up before its data connection was taken is not sent on
// the next one as the start of another file.
TEST_F(PortholdTest, ATransferGivenUpBeforeItsDataConnectionLeavesTheServerServing)
{
    WriteAll(m_root / "big.bin", RandomBytes(1u << 20, 17));
    WriteAll(m_root / "small.dat", "small");
    for (const char* mode : {"--rate", "--drip"}) {
        SCOPED_TRACE(mode);
        m_server.Stop();
        StartServer(std::string(mode) == "--rate" ? std::vector<std::string>{mode, "1000000"}
                                                  : std::vector<std::string>{mode});
        FtpEngine ftp;
        ASSERT_TRUE(ftp.Open("127.0.0.1", m_port, "tester", "s3cret", true, FtpTimeouts{}));
        for (int i = 0; i < 3; ++i) {
            FtpReply pasv;
            ASSERT_TRUE(ftp.Simple("PASV", false, &pasv));
            unsigned port = 0;
            ASSERT_TRUE(FtpPassivePort(pasv, port));
            int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons((uint16_t)port);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
            const linger reset{1, 0};
            ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            ::close(s);
            EXPECT_TRUE(ftp.Simple("NOOP")) << i;
        }
        if (std::string(mode) == "--rate") {
            // RETR with no data connection yet: the server holds the file back until
            // one comes, and ABOR must drop it.
            FtpReply r;
            ASSERT_TRUE(ftp.Simple("PASV"));
            EXPECT_FALSE(ftp.Simple("RETR big.bin", false, &r));
            EXPECT_EQ(r.code, 150);
            ASSERT_TRUE(ftp.Simple("ABOR"));
            ASSERT_TRUE(ftp.StartRetrieve("small.dat", true));
            char buf[64];
            std::string got;
            for (long long n; (n = ftp.Read(buf, sizeof(buf))) > 0;) got.append(buf, (size_t)n);
            EXPECT_EQ(got, "small") << ftp.Error();
        }
        Connect();
        EXPECT_TRUE(m_client->IsInitialized());
        m_client->Logoff();
    }
}

// A transfer given up right after its start ends the session, and the next command
// logs in again: against a server that keeps such a transfer through ABOR and sends it
// over the next data connection, one that allows a single session and counts the old
// one until a moment after its end, and one that refuses the new login once (421), the
// session's next listing and download are right, and the upload given up leaves
// nothing on the server.
TEST_F(PortholdTest, ATransferGivenUpRightAfterItsStartLeavesTheNextOnesRight)
{
    const std::string other = RandomBytes(300000, 23);
    WriteAll(m_root / "Data/big.bin", RandomBytes(1u << 20, 21));
    WriteAll(m_root / "Other/c.dat", other);
    WriteAll(m_local / "up/big.up", RandomBytes(1u << 20, 22));
    fs::create_directories(m_local / "in");
    bool stop = false;
    struct Case {
        const char* what;
        const char* caption;
        std::function<void()> transfer;
    } cases[] = {
        {"download", "Ricezione /Data/big.bin", [&] { m_client->Download("Data/*.bin", Local("in"), &stop, false, 0, 1); }},
        {"upload", "Invio ", [&] { m_client->Upload(Local("up/big.up"), "Data", &stop, false, 0); }},
    };
    for (const std::vector<std::string>& server :
         {std::vector<std::string>{"--abort-answer", "keep-queued"}, {"--sessions", "1"}, {"--busy", "0"}}) {
        SCOPED_TRACE(server[0]);
        m_client.reset();
        m_server.Stop();
        StartServer(server);
        Connect();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            {
                // "Annulla" as soon as the window names the file: the first wait on the
                // server that looks at it comes right after the 150, before the server
                // takes the data connection.
                PressAnnullaWhen press(c.caption, [] { return true; });
                EXPECT_EQ(Caught(c.transfer).first, 16);
                EXPECT_TRUE(press.pressed.has_value());
            }
            CStringArray list;
            EXPECT_EQ(Caught([&] { m_client->GetFileList("Other", false, list, false, false); }).second, "");
            std::vector<std::string> got;
            for (INT_PTR i = 0; i < list.GetSize(); ++i) got.push_back((const char*)list[i]);
            EXPECT_EQ(got, (std::vector<std::string>{"|/Other/|0", "c.dat|/Other/|300000"}));
            EXPECT_EQ(Caught([&] { m_client->Download("Other/c.dat", Local(), &stop, false, 0, 0); }).second, "");
            EXPECT_TRUE(ReadAll(m_local / "c.dat") == other);
            fs::remove(m_local / "c.dat");
            EXPECT_EQ(FilesUnder(m_local), (std::set<std::string>{"up/big.up"}));
            EXPECT_EQ(FilesUnder(m_root), (std::set<std::string>{"Data/big.bin", "Other/c.dat"}));
        }
    }
}

// A server that refuses new sessions (421) for longer than a login is tried again: the
// command that needs the new session fails, and the next one logs in, into the folder
// the abort left.
TEST_F(PortholdTest, ALoginRefusedAfterAnAbortIsTriedAgainAtTheNextCommand)
{
    fs::create_directories(m_root / "Data");
    WriteAll(m_root / "Data/big.bin", RandomBytes(1u << 20, 25));
    constexpr int kBusySeconds = 4;  // longer than the engine's tries
    StartServer({"--busy", std::to_string(kBusySeconds)});
    FtpEngine ftp;
    ASSERT_TRUE(ftp.Open("127.0.0.1", m_port, "tester", "s3cret", true, FtpTimeouts{}));
    ASSERT_TRUE(ftp.Simple("CWD /Data"));
    ASSERT_TRUE(ftp.StartRetrieve("big.bin", true));
    ftp.Abort();  // nothing came: the session ends
    std::string cwd;
    EXPECT_FALSE(ftp.PrintWorkingDirectory(cwd));
    EXPECT_EQ(ftp.LastReply().code, 421);
    EXPECT_TRUE(ftp.IsOpen());
    std::this_thread::sleep_for(std::chrono::seconds(kBusySeconds));
    ASSERT_TRUE(ftp.PrintWorkingDirectory(cwd)) << ftp.Error() << " " << ftp.LastReply().text;
    EXPECT_EQ(cwd, "/Data");
}

// Servers that trickle a reply a byte every quarter second, for longer than the reply
// time-out: each command ends within a bound set by the time-out, with the time-out's
// error, as after a silent server. The bound is against the same commands' plain run.
TEST_F(PortholdTest, ATrickledReplyEndsItsCommandWithinTheReplyTimeout)
{
    WriteAll(m_root / "big.bin", RandomBytes(1u << 20, 27));
    FtpTimeouts t;
    t.replyMs = 1000;
    struct Case {
        const char* trickled;
        bool loggedIn;  // the trickled reply comes after the login
        std::function<bool(FtpEngine&)> command;  // what trickles; false when it failed
        bool openAfter;  // the session is still (or again) to be used afterwards
    } cases[] = {
        {"greeting", false, nullptr, false},
        {"pass", false, nullptr, false},
        {"list", true, [](FtpEngine& ftp) { std::vector<FtpListEntry> e; return ftp.List("/", e); }, false},
        // Given up at its start: the session ends, and the greeting of the new one trickles.
        {"later-greeting", true,
         [](FtpEngine& ftp) {
             if (!ftp.StartRetrieve("big.bin", true)) return true;
             ftp.Abort();
             std::string cwd;
             return ftp.PrintWorkingDirectory(cwd);
         },
         true},
        // The abort's answer trickles: the connection is given up within the abort's own bound.
        {"abor", true,
         [](FtpEngine& ftp) {
             char buf[4096];
             if (!ftp.StartRetrieve("big.bin", true) || ftp.Read(buf, sizeof(buf)) != (long long)sizeof(buf))
                 return true;
             ftp.Abort();
             return ftp.IsOpen();
         },
         false},
    };
    auto run = [&](const Case& c, FtpEngine& ftp) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = ftp.Open("127.0.0.1", m_port, "tester", "s3cret", true, t);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (ok && c.loggedIn) {
            const auto again = std::chrono::steady_clock::now();
            ok = c.command(ftp);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count();
        }
        return std::make_pair(ok, seconds);
    };
    StartServer();
    double plain = 0;
    for (const Case& c : cases) {
        FtpEngine ftp;
        const auto [ok, seconds] = run(c, ftp);
        EXPECT_TRUE(ok) << c.trickled << " against a plain server";
        plain = std::max(plain, seconds);
    }
    const double bound = 2 * plain + 2 * t.replyMs / 1000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trickled);
        m_server.Stop();
        StartServer({"--trickle", c.trickled});
        FtpEngine ftp;
        const auto [ok, seconds] = run(c, ftp);
        EXPECT_FALSE(ok);
        EXPECT_LT(seconds, bound) << "plain " << plain;
        if (std::string(c.trickled) != "abor") {
            EXPECT_EQ(ftp.Error(), (DWORD)ERROR_INTERNET_TIMEOUT);
        }
        EXPECT_EQ(ftp.IsOpen(), c.openAfter);
    }
}

// ---- upload --------------------------------------------------------------------------

TEST_F(PortholdTest, UploadOfAMaskedTree)
{
    WriteAll(m_local / "data/a.txt", "a");
    WriteAll(m_local / "data/b.dat", "b");
    WriteAll(m_local / "data/s/c.txt", "c");
    WriteAll(m_local / "data/s/t/d.txt", "d");
    StartServer();
    Connect();
    bool stop = false;
    auto r = Caught([&] { m_client->Upload(Local("data/*.txt"), "in", &stop, true, 0); });
    ASSERT_EQ(r.first, -1) << r.second;
    EXPECT_EQ(FilesUnder(m_root), (std::set<std::string>{"in/a.txt", "in/s/c.txt", "in/s/t/d.txt"}));
    EXPECT_EQ(ReadAll(m_root / "in/s/t/d.txt"), "d");

    // Not recursive: the folders are still made, nothing is written into them.
    m_client->Upload(Local("data/*.txt"), "flat/", &stop, false, 0);
    EXPECT_TRUE(fs::is_directory(m_root / "flat/s"));
    EXPECT_EQ(FilesUnder(m_root / "flat"), (std::set<std::string>{"a.txt"}));

    // One file by name, into a folder that exists.
    fs::create_directories(m_root / "one");
    m_client->Upload(Local("data/b.dat"), "one", &stop, false, 0);
    EXPECT_EQ(ReadAll(m_root / "one/b.dat"), "b");
}

TEST_F(PortholdTest, UploadFailures)
{
    WriteAll(m_local / "a.txt", "a");
    fs::create_directories(m_root / "in");
    StartServer();
    Connect();
    bool stop = false;
    EXPECT_EQ(Caught([&] { m_client->Upload("a.txt", "in", &stop, false, 0); }),
              std::make_pair(14, std::string("Il nome della directory locale è vuoto!")));
    auto r = Caught([&] { m_client->Upload(Local("missing.txt"), "in", &stop, false, 0); });
    std::string missing = (m_local / "missing.txt").string();
    std::replace(missing.begin(), missing.end(), '/', '\\');
    EXPECT_EQ(r, std::make_pair(5, "Impossibile aprire il file" + missing));
    EXPECT_EQ(Caught([&] { m_client->Upload(Local("a.txt"), "nowhere", &stop, false, 0); }).first, 7);
    // The caller's flag: no file is sent.
    stop = true;
    m_client->Upload(Local("*.txt"), "in", &stop, false, 0);
    EXPECT_TRUE(FilesUnder(m_root).empty());
}

// ---- deletion ------------------------------------------------------------------------

TEST_F(PortholdTest, DeleteFilesGoesOnAfterAFailureAndReportsIt)
{
    for (const char* n : {"Logs/a.txt", "Logs/b.txt", "Logs/locked.txt", "Logs/keep.dat", "Logs/x.txtx", "Logs/S/c.txt"})
        WriteAll(m_root / n, "x");
    StartServer();
    Connect();
    bool stop = false;
    auto r = Caught([&] { m_client->DeleteFiles("Logs/*.txt", &stop, false, false); });
    EXPECT_EQ(r, std::make_pair(11, std::string("Cancellazione di tutti i files non riuscita!")));
    EXPECT_EQ(FilesUnder(m_root), (std::set<std::string>{"Logs/locked.txt", "Logs/keep.dat", "Logs/x.txtx", "Logs/S/c.txt"}));

    // Recursive, through sub-folders; a single named file that is refused.
    fs::remove(m_root / "Logs/locked.txt");
    m_client->DeleteFiles("Logs/*.txt", &stop, true, true);
    EXPECT_EQ(FilesUnder(m_root), (std::set<std::string>{"Logs/keep.dat", "Logs/x.txtx"}));
    WriteAll(m_root / "Logs/locked.dat", "x");
    EXPECT_EQ(Caught([&] { m_client->DeleteFiles("Logs/locked.dat", &stop, false, false); }).first, 11);
    m_client->DeleteFiles("/Logs/keep.dat", &stop, false, false);
    EXPECT_FALSE(fs::exists(m_root / "Logs/keep.dat"));
}

TEST_F(PortholdTest, DeleteFolders)
{
    fs::create_directories(m_root / "Old/A");
    fs::create_directories(m_root / "Old/B");
    WriteAll(m_root / "Full/f", "x");
    StartServer();
    Connect();
    bool stop = false;
    for (const char* root : {"", "/", "\\"})
        EXPECT_EQ(Caught([&] { m_client->DeleteFolders(root, &stop, false, false); }),
                  std::make_pair(13, std::string("Cancellazione della cartella root non consentita!")));
    m_client->DeleteFolders("Old/*", &stop, false, false);
    EXPECT_TRUE(fs::is_directory(m_root / "Old"));
    EXPECT_FALSE(fs::exists(m_root / "Old/A"));
    EXPECT_FALSE(fs::exists(m_root / "Old/B"));
    EXPECT_EQ(Caught([&] { m_client->DeleteFolders("Full", &stop, false, false); }),
              std::make_pair(12, std::string("Cancellazione di tutte le cartelle non riuscita!")));
    m_client->DeleteFolders("Old", &stop, false, false);
    EXPECT_FALSE(fs::exists(m_root / "Old"));
}

// ---- the progress window ---------------------------------------------------------------

TEST(PortholdProgress, BarCaptionKeysAndAnimation)
{
    TestDriver::Reset();
    TestDriver::Pump(0);
    TestDriver::SetLanguage(MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN));
    HANDLE cancel = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr, cancel));
    CProgressCtrl* bar = static_cast<CProgressCtrl*>(dlg.GetDlgItem(IDC_PROGRESS_BAR));
    ASSERT_NE(bar, nullptr);
    dlg.SetTitle("Invio a.txt");
    dlg.SetRange(4);
    dlg.SetPos(1);
    EXPECT_EQ(bar->GetPos(), 25);
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_STREQ((const char*)caption, "25% Invio a.txt");
    dlg.SetRange(0);
    dlg.SetPos(3);
    EXPECT_EQ(bar->GetPos(), 25);
    dlg.SetRange(100);
    dlg.SetPos(100);
    EXPECT_EQ(bar->GetPos(), 100);

    // Enter does nothing; Escape and "Annulla" set the event and keep the window.
    TestDriver::PressKey(&dlg, VK_RETURN);
    EXPECT_NE(::WaitForSingleObject(cancel, 0), (DWORD)WAIT_OBJECT_0);
    TestDriver::PressKey(&dlg, VK_ESCAPE);
    EXPECT_EQ(::WaitForSingleObject(cancel, 0), (DWORD)WAIT_OBJECT_0);
    ::ResetEvent(cancel);
    TestDriver::Click(&dlg, IDCANCEL);
    EXPECT_EQ(::WaitForSingleObject(cancel, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_TRUE(dlg.IsWindowVisible());

    // The animation of the library's resources plays.
    CAnimateCtrl* anim = static_cast<CAnimateCtrl*>(dlg.GetDlgItem(IDC_PROGRESS_ANIMATE));
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(::SendMessage(anim->GetSafeHwnd(), ACM_ISPLAYING, 0, 0));
    std::string dir = fs::temp_directory_path().string();
    std::string a = dir + "/porthold-anim-a.png", b = dir + "/porthold-anim-b.png";
    ASSERT_TRUE(TestDriver::SaveWindow(anim, a.c_str()));
    TestDriver::Pump(400);
    ASSERT_TRUE(TestDriver::SaveWindow(anim, b.c_str()));
    EXPECT_NE(ReadAll(a), ReadAll(b)) << "the frames move on";
    fs::remove(a);
    fs::remove(b);
    dlg.DestroyWindow();
    ::CloseHandle(cancel);
}

// Reads the progress window whose caption contains `caption` at every pump of a
// transfer: its first line, its bar and, at the same moment, the bytes that have
// arrived on the receiving side.
class ProgressReader {
public:
    struct Reading {
        std::string line;
        int bar;
        uintmax_t arrived;
        std::chrono::steady_clock::time_point at;
    };
    ProgressReader(const char* caption, std::function<uintmax_t()> arrived) : m_caption(caption), m_arrived(std::move(arrived))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = ProgressWindow(m_caption);
            CWnd* dlg = w ? LayerWindow(w) : nullptr;
            if (!dlg) return;
            CString line;
            dlg->GetDlgItemText(IDC_PROGRESS_LINE1, line);
            auto* bar = static_cast<CProgressCtrl*>(dlg->GetDlgItem(IDC_PROGRESS_BAR));
            Reading r{(const char*)line, bar ? bar->GetPos() : -1, m_arrived(), std::chrono::steady_clock::now()};
            // On a loaded machine one pump can read the same moment several times; a
            // reading that shows nothing new is no later moment.
            if (!readings.empty() && readings.back().line == r.line && readings.back().bar == r.bar &&
                readings.back().arrived == r.arrived)
                return;
            readings.push_back(std::move(r));
        });
        m_timer.start(0);
    }
    std::vector<Reading> readings;

    // Checks every reading of the count line "<name> (<done> of <size>  KBytes trasmessi)"
    // of a file of `size` bytes: the count is at least what had arrived a refresh
    // before, and at most `ahead` bytes beyond what has arrived (0 for a download: what
    // is on the disk); the bar shows the count's percentage. The window is at most one
    // refresh behind (25 ms, a poll's 50 ms while the transfer waits on the server), waits
    // included; the windows are read far more often, while a burst of data can arrive,
    // so the count is held to what had arrived a fifth of a second before. Returns how
    // many readings showed the count, and how many of them the middle of the file.
    std::pair<int, int> Check(const std::string& name, uintmax_t size, uintmax_t ahead) const
    {
        constexpr auto kRefreshLag = std::chrono::milliseconds(200);
        int counted = 0, middle = 0;
        size_t refreshed = 0;  // readings at least a refresh older than the one checked
        for (size_t i = 0; i < readings.size(); ++i) {
            const Reading& r = readings[i];
            while (refreshed < i && readings[refreshed].at <= r.at - kRefreshLag) ++refreshed;
            const uintmax_t arrivedBefore = refreshed > 0 ? readings[refreshed - 1].arrived : 0;
            const size_t open = r.line.rfind(" (");
            unsigned long long done = 0, whole = 0;
            if (open == std::string::npos ||
                std::sscanf(r.line.c_str() + open, " (%llu of %llu  KBytes trasmessi)", &done, &whole) != 2)
                continue;
            SCOPED_TRACE("reading " + std::to_string(i) + ": \"" + r.line + "\", bar " + std::to_string(r.bar) +
                         ", arrived " + std::to_string(r.arrived) + ", a refresh before " + std::to_string(arrivedBefore));
            EXPECT_EQ(r.line.substr(0, open), name);
            EXPECT_EQ(whole, size / 1024);
            EXPECT_GE(done, arrivedBefore / 1024) << "the window lags what has arrived";
            EXPECT_LE(done * 1024, r.arrived + ahead) << "the window runs ahead of what has arrived";
            const uintmax_t low = done * 1024, high = std::min<uintmax_t>(done * 1024 + 1023, size);
            EXPECT_GE(r.bar, (int)(low * 100 / size)) << "the bar lags its line";
            EXPECT_LE(r.bar, (int)(high * 100 / size)) << "the bar runs ahead of its line";
            ++counted;
            if (done > 0 && done < size / 1024) ++middle;
        }
        return {counted, middle};
    }

private:
    const char* m_caption;
    std::function<uintmax_t()> m_arrived;
    QTimer m_timer;
};

// A server that sends and takes data in bursts with pauses between them: the window
// follows what has been written or sent, also while the transfer waits on the server,
// and its line and bar move together; the upload's line names the file as the host
// writes its path.
TEST_F(PortholdTest, TheWindowFollowsABurstyTransfer)
{
    constexpr uintmax_t kSize = 1u << 20;
    WriteAll(m_root / "big.bin", RandomBytes(kSize, 31));
    WriteAll(m_local / "up/big.up", RandomBytes(kSize, 32));
    fs::create_directories(m_root / "in");
    fs::create_directories(m_local / "down");
    StartServer({"--rate", "400000"});
    Connect();
    bool stop = false;
    {
        ProgressReader reader("Ricezione /big.bin", [&] {
            const uintmax_t arriving = ArrivingSize(m_local / "down", "big.bin");
            return arriving ? arriving : SizeOr0(m_local / "down/big.bin");
        });
        m_client->Download("*.bin", Local("down"), &stop, false, 0, 1);
        EXPECT_GT(reader.Check("big.bin", kSize, 0).second, 2);
    }
    EXPECT_EQ(ReadAll(m_local / "down/big.bin"), ReadAll(m_root / "big.bin"));
    {
        ProgressReader reader("Invio ", [&] { return SizeOr0(m_root / "in/big.up"); });
        m_client->Upload(Local("up/big.up"), "in", &stop, false, 0);
        // A server that takes bursts lets the system's buffers fill: no bound ahead.
        EXPECT_GT(reader.Check((m_local / "up/big.up").string(), kSize, kSize).first, 0);
    }
    EXPECT_EQ(ReadAll(m_root / "in/big.up"), ReadAll(m_local / "up/big.up"));
}

// A server that takes an upload steadily and slowly, as a slow disk: the window's count
// keeps within a few hundred KiB of what the server has written, the system's buffers
// notwithstanding, all through the file.
TEST_F(PortholdTest, TheUploadWindowKeepsToWhatTheServerHasWritten)
{
    constexpr uintmax_t kSize = 4u << 20;
    WriteAll(m_local / "up/big.up", RandomBytes(kSize, 33));
    fs::create_directories(m_root / "in");
    StartServer({"--take-rate", "2000000"});
    Connect();
    bool stop = false;
    {
        ProgressReader reader("Invio ", [&] { return SizeOr0(m_root / "in/big.up"); });
        m_client->Upload(Local("up/big.up"), "in", &stop, false, 0);
        EXPECT_GT(reader.Check((m_local / "up/big.up").string(), kSize, 512u << 10).second, 10);
    }
    EXPECT_EQ(ReadAll(m_root / "in/big.up"), ReadAll(m_local / "up/big.up"));
}

TEST(PortholdLocalListing, FoldersFirstEachFollowedByItsEntries)
{
    fs::path d = MakeTestFolder("vornel-fia");
    ASSERT_FALSE(d.empty());
    WriteAll(d / "a.txt", "a");
    WriteAll(d / "b.dat", "b");
    WriteAll(d / "s/c.txt", "c");
    CFileInfoArray list;
    list.AddDir(CString(d.c_str()), "*.txt", true, CFileInfoArray::noSort, true);
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        std::string p = (const char*)list[i].GetFilePath();
        std::replace(p.begin(), p.end(), '\\', '/');
        names.push_back(fs::relative(fs::path(p), d).string() + (list[i].IsDirectory() ? "/" : ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"s/", "s/c.txt", "a.txt"}));
    fs::remove_all(d);
}
