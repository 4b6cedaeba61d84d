/*
 * Runs the program's FTP client against a helper FTP server process that serves a fresh temporary
 * root. It checks byte-for-byte transfers in passive and active mode, streaming through OpenFile,
 * aborts, listings, refusals, dropped connections and timeouts. SetUp makes the root and a local
 * folder. Each test calls StartServer, sometimes with extra server flags, before Connect, and
 * TearDown stops the server before the folder is removed. Results are compared through files on
 * disk: WriteAll and ReadAll move bytes in binary, and RandomBytes makes seeded content. The last
 * tests call the listing, reply and passive-port parsers directly, with no server.
 */
#include "net/net.h"
#include "net/ftpengine.h"
#include "core/paths.h"

#include "helperprocess.h"
#include "testing/hangbound.h"
#include "testing/keptpermissions.h"
#include "testing/scopedenv.h"
#include "testing/nonregularfiles.h"
#include "testing/readonlyfile.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sys/socket.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Creates or truncates the file and writes in binary, so zero bytes, CR and LF go through
// unchanged.
void WriteAll(const fs::path& p, const std::string& data)
{
    std::ofstream f(p, std::ios::binary);
    f.write(data.data(), (std::streamsize)data.size());
}

// A given seed gives the same bytes on every run. Each byte is the low eight bits of one mt19937
// draw, so zeros, CR and LF all occur in data that must come back unchanged.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = (char)(gen() & 0xff);
    return s;
}

// The first call, with a null buffer, only fetches the length. The second fills a buffer of that
// size, and the string is cut to the length it reports back, or is empty if that call fails.
std::string LastResponse()
{
    DWORD code = 0, len = 0;
    InternetGetLastResponseInfo(&code, nullptr, &len);
    std::string text(len, '\0');
    if (!InternetGetLastResponseInfo(&code, text.data(), &len))
        return std::string();
    text.resize(len);
    return text;
}

class FtpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("vornel-net");
        ASSERT_FALSE(m_dir.empty());
        m_root = m_dir / "root";
        m_local = m_dir / "local";
        fs::create_directories(m_root);
        fs::create_directories(m_local);
    }
    // The server is stopped before its root is deleted.
    void TearDown() override
    {
        m_server.Stop();
        fs::remove_all(m_dir);
    }
    // The server gets the root and the fixed credentials that Connect also uses. It reports its
    // port as text, which is parsed into m_port; an empty answer fails the test.
    void StartServer(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--root", m_root.string(), "--user", "tester", "--password", "s3cret"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string port = m_server.Start(VORNEL_FTP_SERVE, args);
        ASSERT_FALSE(port.empty()) << "FTP server did not start";
        m_port = (INTERNET_PORT)std::stoi(port);
    }
    // Returns a raw pointer that each caller wraps in unique_ptr; passive is the default, and
    // FALSE selects active mode.
    CFtpConnection* Connect(BOOL passive = TRUE)
    {
        return m_session.GetFtpConnection("127.0.0.1", "tester", "s3cret", m_port, passive);
    }

    HelperProcess m_server;
    CInternetSession m_session;
    INTERNET_PORT m_port = 0;
    fs::path m_dir, m_root, m_local;
};

} // namespace

TEST_F(FtpTest, LargeFilesGoDownAndUpByteForByteInBothModes)
{
    StartServer();
    const std::string data = RandomBytes(20 * 1024 * 1024, 7);
    WriteAll(m_root / "big.bin", data);
    for (BOOL passive : {TRUE, FALSE}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        std::unique_ptr<CFtpConnection> conn(Connect(passive));
        fs::path down = m_local / "big.bin";
        fs::remove(down);
        // GetFile's last argument asks it to fail if the target exists; this first call passes
        // because the target was removed just before.
        ASSERT_TRUE(conn->GetFile("/big.bin", down.c_str(), TRUE));
        EXPECT_TRUE(ReadAll(down) == data);
        // The target exists now: refused when asked, replaced otherwise.
        EXPECT_FALSE(conn->GetFile("/big.bin", down.c_str(), TRUE));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
        EXPECT_TRUE(conn->GetFile("/big.bin", down.c_str(), FALSE));

        fs::remove(m_root / "up.bin");
        ASSERT_TRUE(conn->PutFile(down.c_str(), "/up.bin"));
        EXPECT_TRUE(ReadAll(m_root / "up.bin") == data);
        conn->Close();
    }
    // Only big.bin may remain after both modes, so a temporary file left by any transfer makes the
    // count exceed 1.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_local), fs::directory_iterator()), 1)
        << "no temporary file stays behind";
}

TEST_F(FtpTest, ADownloadKeepsTheBitsAndGroupOfTheUsersFileAndTheOwnerOfAnothersFile)
{
    StartServer();
    WriteAll(m_root / "new.txt", "new");
    std::unique_ptr<CFtpConnection> conn(Connect());
    std::string skipped;
    // KeptPermissionFailures drives GetFile onto names under m_local and returns an empty string
    // when every check held; what it could not check comes back in skipped and is printed rather
    // than failed.
    EXPECT_EQ(KeptPermissionFailures(
                  m_local, [&](const std::string& name) { return conn->GetFile("/new.txt", name.c_str(), FALSE) != FALSE; },
                  skipped),
              "");
    if (!skipped.empty())
        std::cout << "skipped: " << skipped;
    // Walks the whole local tree, so a name containing ".vafx-" anywhere beside a target fails the
    // test.
    for (const auto& e : fs::recursive_directory_iterator(m_local))
        EXPECT_EQ(e.path().filename().string().find(".vafx-"), std::string::npos) << "left beside";
}

TEST_F(FtpTest, ADownloadRefusesTheUsersOwnReadOnlyFileForRootAndAnotherUserAndLeavesIt)
{
    StartServer();
    WriteAll(m_root / "new.txt", "new");
    for (const uid_t user : ReadOnlyFileUsers()) {
        SCOPED_TRACE("the user " + std::to_string(user));
        OpenTestFolder dir;
        ASSERT_FALSE(dir.path.empty());
        const std::string local = FolderOfTheUser(dir.path, "local", user);
        ASSERT_FALSE(local.empty());
        // Each attempt opens its own session and connection, and a connection that could not be
        // made counts as a failed fetch.
        EXPECT_EQ(ReadOnlyFileFailure(local, user, [&](const std::string& name) {
                      CInternetSession session;
                      std::unique_ptr<CFtpConnection> conn(
                          session.GetFtpConnection("127.0.0.1", "tester", "s3cret", m_port, TRUE));
                      return conn && conn->GetFile("/new.txt", name.c_str(), FALSE) != FALSE;
                  }),
                  "");
    }
}

TEST_F(FtpTest, StreamingReadAndWriteThroughOpenFile)
{
    StartServer();
    const std::string data = RandomBytes(10000, 3);
    WriteAll(m_root / "s.bin", data);
    std::unique_ptr<CFtpConnection> conn(Connect());
    std::unique_ptr<CInternetFile> in(conn->OpenFile("/s.bin"));
    // A transfer is running: other commands wait for it.
    EXPECT_FALSE(conn->Remove("/s.bin"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FTP_TRANSFER_IN_PROGRESS);
    std::string got;
    char buf[4096];
    UINT n;
    std::vector<UINT> sizes;
    while ((n = in->Read(buf, sizeof(buf))) > 0) {
        got.append(buf, n);
        sizes.push_back(n);
    }
    in->Close();
    EXPECT_TRUE(got == data);
    // 10000 bytes read with a 4096-byte buffer give 4096, 4096, then 10000 - 8192 = 1808. Read
    // must fill whole blocks while data remains, rather than returning whatever one network read
    // brought.
    EXPECT_EQ(sizes, (std::vector<UINT>{4096, 4096, 1808})) << "full blocks until the end";

    // The upload is written in two halves of 5000 and must be whole on the server once Close
    // returns.
    std::unique_ptr<CInternetFile> out(conn->OpenFile("/w.bin", GENERIC_WRITE));
    out->Write(data.data(), 5000);
    out->Write(data.data() + 5000, 5000);
    out->Close();
    EXPECT_TRUE(ReadAll(m_root / "w.bin") == data);
}

TEST_F(FtpTest, AnAbortedTransferSendsNothingMoreAndTheConnectionGoesOn)
{
    // What counts here is where the answers to an abort end, not how soon they come: a
    // loaded machine's test server is given all the time it needs.
    ScopedEnv abortWait("VORNEL_FTP_ABORT_MS", "20000");
    StartServer();
    const std::string data = RandomBytes(8 << 20, 5);
    WriteAll(m_root / "big.bin", data);
    std::unique_ptr<CFtpConnection> conn(Connect());

    // An upload given up: what was written and is still gathered never reaches the server.
    std::unique_ptr<CInternetFile> out(conn->OpenFile("/part.bin", GENERIC_WRITE));
    out->Write(data.data(), 5000);
    // Abort drops the 5000 gathered bytes. The server's file exists with size 0, and the following
    // Remove shows the control connection still answers.
    out->Abort();
    out.reset();
    EXPECT_EQ(fs::file_size(m_root / "part.bin"), 0u);
    EXPECT_TRUE(conn->Remove("/part.bin")) << LastResponse();

    // A download given up after its first block, and one closed early.
    for (bool abort : {true, false}) {
        // After 4096 of the 8 MiB, the download is ended by Abort in one pass and by Close in the
        // other; each time, PWD answering "/" shows the control connection is usable.
        std::unique_ptr<CInternetFile> in(conn->OpenFile("/big.bin"));
        char buf[4096];
        ASSERT_EQ(in->Read(buf, sizeof(buf)), sizeof(buf));
        if (abort)
            in->Abort();
        else
            in->Close();
        in.reset();
        CString cwd;
        EXPECT_TRUE(conn->GetCurrentDirectory(cwd)) << abort;
        EXPECT_EQ(cwd, "/") << abort;
    }
    // The connection carries the next transfer whole.
    fs::path down = m_local / "big.bin";
    // A full fetch after the ended transfers shows that no leftover data or reply of theirs is
    // read into this one.
    ASSERT_TRUE(conn->GetFile("/big.bin", down.c_str(), TRUE)) << LastResponse();
    EXPECT_TRUE(ReadAll(down) == data);
}

// However a server answers ABOR, the session is in step afterwards: PWD and SIZE read
// their own replies and the next transfer comes whole. A server that drips its answer
// a line or a byte at a time is given up with its connection within the abort's bound,
// and the next command fails as on any dropped connection.
TEST_F(FtpTest, EveryAnswerToAnAbortLeavesTheSessionInStepOrClosed)
{
    const std::string data = RandomBytes(2 << 20, 6);
    WriteAll(m_root / "big.bin", data);
    struct Case {
        const char* answer;
        bool inStep;
    } cases[] = {
        {"none", true}, {"225", true},       {"226", true},         {"426+226", true},
        {"200", true},  {"multi-426", true}, {"500", true},         {"drip-lines", false},
        {"drip-bytes", false}, {"keep-queued", true},
    };
    // The aborts answered in step (the cases before the dripped ones) are the plain runs
    // that the dripped answers' bound is set against.
    HangBound bound;
    // Each case restarts the server with --abort-answer naming how it answers ABOR, then uses
    // FtpEngine directly. One block is read, Abort is timed, and IsOpen must match inStep.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // An answer that comes is waited for as long as a loaded machine's server needs;
        // a dripped one is held to the real bound.
        ScopedEnv abortWait("VORNEL_FTP_ABORT_MS", c.inStep ? "20000" : nullptr);
        m_server.Stop();
        StartServer({"--abort-answer", c.answer});
        FtpEngine ftp;
        ASSERT_TRUE(ftp.Open("127.0.0.1", m_port, "tester", "s3cret", true, FtpTimeouts{}));
        ASSERT_TRUE(ftp.StartRetrieve("/big.bin", true));
        char buf[4096];
        ASSERT_EQ(ftp.Read(buf, sizeof(buf)), (long long)sizeof(buf));
        const auto start = std::chrono::steady_clock::now();
        ftp.Abort();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(ftp.IsOpen(), c.inStep);
        std::string cwd;
        FtpReply size;
        if (c.inStep)
            bound.SetPlain(std::max(bound.Plain(), took));
        if (!c.inStep) {
            // The engine waits for an answer to ABOR this long before it gives the session up.
            EXPECT_TRUE(bound.Holds(took, std::chrono::milliseconds(800)));
            // Once the session is closed, both PWD and SIZE fail with
            // ERROR_INTERNET_CONNECTION_ABORTED instead of reading dripped bytes as their replies.
            EXPECT_FALSE(ftp.PrintWorkingDirectory(cwd));
            EXPECT_EQ(ftp.Error(), (DWORD)ERROR_INTERNET_CONNECTION_ABORTED);
            EXPECT_FALSE(ftp.Simple("SIZE /big.bin", false, &size));
            EXPECT_EQ(ftp.Error(), (DWORD)ERROR_INTERNET_CONNECTION_ABORTED);
            continue;
        }
        EXPECT_NE(ftp.LastReply().code, 257) << "the transfer's end is the reply shown, not the PWD's";
        ASSERT_TRUE(ftp.PrintWorkingDirectory(cwd)) << ftp.LastReply().text;
        EXPECT_EQ(cwd, "/");
        ASSERT_TRUE(ftp.Simple("SIZE /big.bin", false, &size)) << ftp.LastReply().text;
        // SIZE's reply text keeps its code and CRLF; for 2 << 20 bytes it is "213 2097152\r\n".
        EXPECT_EQ(size.text, "213 " + std::to_string(data.size()) + "\r\n");
        // A second whole retrieve and a NOOP show that no stray reply of the aborted transfer is
        // left to be read later.
        ASSERT_TRUE(ftp.StartRetrieve("/big.bin", true));
        std::string got;
        for (long long n; (n = ftp.Read(buf, sizeof(buf))) > 0;)
            got.append(buf, (size_t)n);
        EXPECT_TRUE(got == data);
        EXPECT_TRUE(ftp.Simple("NOOP"));
    }
}

TEST_F(FtpTest, WritesOfAnySizeArriveWholeAndALostServerFailsTheClose)
{
    StartServer();
    const std::string data = RandomBytes(400000, 4);
    std::unique_ptr<CFtpConnection> conn(Connect());
    std::unique_ptr<CInternetFile> out(conn->OpenFile("/g.bin", GENERIC_WRITE));
    // Small writes, writes across 64 KiB, exactly 64 KiB and larger ones, then the rest.
    size_t at = 0;
    // These sizes add up to 274907 bytes, so the final write sends the other 400000 - 274907 =
    // 125093.
    for (size_t n : {1, 4095, 4096, 70000, 100, 65536, 131072, 7}) {
        out->Write(data.data() + at, (UINT)n);
        at += n;
    }
    out->Write(data.data() + at, (UINT)(data.size() - at));
    out->Close();
    EXPECT_TRUE(ReadAll(m_root / "g.bin") == data);

    // Bytes written but not yet sent when the server went: the transfer fails at its close.
    out.reset(conn->OpenFile("/h.bin", GENERIC_WRITE));
    out->Write(data.data(), 4096);
    // 4096 bytes are written and then the server stops. Close must report this by throwing
    // CInternetException*, which the handler deletes and turns into an int for EXPECT_THROW.
    m_server.Stop();
    EXPECT_THROW(
        {
            try {
                out->Close();
            } catch (CInternetException* e) {
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST_F(FtpTest, FoldersFilesAndListingsWithAndWithoutMlsd)
{
    for (bool mlsd : {true, false}) {
        SCOPED_TRACE(mlsd ? "MLSD" : "LIST");
        fs::remove_all(m_root);
        fs::create_directories(m_root / "Pict");
        WriteAll(m_root / "Pict" / "Logo1.BMP", std::string(1234, 'a'));
        WriteAll(m_root / "Pict" / "logo2.bmp", std::string(5, 'b'));
        WriteAll(m_root / "Pict" / "notes.txt", "x");
        fs::create_directories(m_root / "Pict" / "Sub dir");
        // With --no-mlsd the same tree is listed through LIST. The Stop at the end of each pass
        // lets the next mode start its own server.
        StartServer(mlsd ? std::vector<std::string>{} : std::vector<std::string>{"--no-mlsd"});
        std::unique_ptr<CFtpConnection> conn(Connect());

        CFtpFileFind find(conn.get());
        std::map<std::string, std::pair<bool, ULONGLONG>> seen;
        BOOL more = find.FindFile("/Pict/*");
        ASSERT_TRUE(more);
        // FindFile only starts the search. Each FindNextFile makes the next entry current and
        // returns FALSE when that entry is the last, so the body still reads the last entry before
        // the loop ends.
        while (more) {
            more = find.FindNextFile();
            EXPECT_FALSE(find.IsDots());
            seen[find.GetFileName().str()] = {find.IsDirectory() != FALSE, find.GetLength()};
            EXPECT_EQ(find.GetFilePath(), "/Pict/" + find.GetFileName());
        }
        // Directories report length 0, and "." and ".." must not appear at all.
        std::map<std::string, std::pair<bool, ULONGLONG>> want{{"Logo1.BMP", {false, 1234}},
                                                               {"logo2.bmp", {false, 5}},
                                                               {"notes.txt", {false, 1}},
                                                               {"Sub dir", {true, 0}}};
        EXPECT_EQ(seen, want);

        // Masks match without regard to case; the current folder is the default.
        ASSERT_TRUE(conn->SetCurrentDirectory("Pict"));
        CString cwd;
        ASSERT_TRUE(conn->GetCurrentDirectory(cwd));
        EXPECT_EQ(cwd, "/Pict");
        int bmps = 0;
        // The relative mask searches the current folder /Pict. Logo1.BMP and logo2.bmp both match
        // "*.bmp", which gives the count of 2.
        for (BOOL m = find.FindFile("*.bmp"); m;) {
            m = find.FindNextFile();
            ++bmps;
            EXPECT_EQ(find.GetRoot(), "/Pict");
        }
        EXPECT_EQ(bmps, 2);
        // A mask with no match makes FindFile fail with ERROR_NO_MORE_FILES.
        EXPECT_FALSE(find.FindFile("*.gif"));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);

        ASSERT_TRUE(conn->CreateDirectory("/New"));
        EXPECT_TRUE(fs::is_directory(m_root / "New"));
        ASSERT_TRUE(conn->Rename("/Pict/notes.txt", "/New/n.txt"));
        EXPECT_TRUE(fs::exists(m_root / "New" / "n.txt"));
        // RemoveDirectory is refused while n.txt is inside and succeeds once it is removed.
        EXPECT_FALSE(conn->RemoveDirectory("/New")) << "not empty";
        ASSERT_TRUE(conn->Remove("/New/n.txt"));
        ASSERT_TRUE(conn->RemoveDirectory("/New"));
        EXPECT_FALSE(fs::exists(m_root / "New"));
        m_server.Stop();
    }
}

TEST_F(FtpTest, RefusalsLeaveTheServerReplyAndLoginFailureThrows)
{
    StartServer();
    std::unique_ptr<CFtpConnection> conn(Connect());
    // A 550 refusal sets ERROR_INTERNET_EXTENDED_ERROR and keeps the server's reply for
    // InternetGetLastResponseInfo, which LastResponse reads.
    EXPECT_FALSE(conn->Remove("/missing.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_EXTENDED_ERROR);
    EXPECT_EQ(LastResponse().substr(0, 4), "550 ");
    EXPECT_FALSE(conn->GetFile("/missing.txt", (m_local / "m").c_str(), FALSE));
    EXPECT_EQ(LastResponse().substr(0, 4), "550 ");
    // A refused fetch creates no local file.
    EXPECT_FALSE(fs::exists(m_local / "m"));
    // A line break cannot smuggle a second command to the server.
    EXPECT_FALSE(conn->CreateDirectory("a\r\nDELE x"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_THROW(
        {
            try {
                // OpenFile reports a refusal by throwing rather than returning null. The handler
                // downcasts the exception, checks its error and that its message starts with the
                // 550 reply, deletes it and throws an int for EXPECT_THROW.
                std::unique_ptr<CInternetFile> f(conn->OpenFile("/missing.txt"));
            } catch (CException* base) {
                auto* e = DYNAMIC_DOWNCAST(CInternetException, base);
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->m_dwError, (DWORD)ERROR_INTERNET_EXTENDED_ERROR);
                char text[256];
                EXPECT_TRUE(e->GetErrorMessage(text, sizeof(text)));
                EXPECT_EQ(std::string(text).substr(0, 4), "550 ");
                e->Delete();
                throw 1;
            }
        },
        int);
    // The connection still works after the refusals.
    EXPECT_TRUE(conn->CreateDirectory("/ok"));

    // A file held open by a database connection is not replaced.
    WriteAll(m_root / "new.db", "new");
    WriteAll(m_local / "open.db", "old");
    // Registering the local path as open makes GetFile refuse with ERROR_SHARING_VIOLATION. The
    // content check after unregistering proves "old" was not overwritten.
    AfxRegisterOpenFile((m_local / "open.db").c_str());
    EXPECT_FALSE(conn->GetFile("/new.db", (m_local / "open.db").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    AfxUnregisterOpenFile((m_local / "open.db").c_str());
    EXPECT_EQ(ReadAll(m_local / "open.db"), "old");

    try {
        // With a wrong password GetFtpConnection throws ERROR_INTERNET_LOGIN_FAILURE. A returned
        // connection is deleted and fails the test, and the 530 reply stays readable afterwards.
        delete m_session.GetFtpConnection("127.0.0.1", "tester", "wrong", m_port, TRUE);
        ADD_FAILURE() << "login with a wrong password succeeded";
    } catch (CInternetException* e) {
        EXPECT_EQ(e->m_dwError, (DWORD)ERROR_INTERNET_LOGIN_FAILURE);
        e->Delete();
    }
    EXPECT_EQ(LastResponse().substr(0, 4), "530 ");
}

TEST_F(FtpTest, AFetchOntoAnythingButARegularFileIsRefused)
{
    WriteAll(m_root / "new.txt", "new");
    StartServer();
    fs::create_directory(m_local / "nonregular");
    const NonRegularFiles nonRegular((m_local / "nonregular").string());
    std::unique_ptr<CFtpConnection> conn(Connect());
    // Every fetch onto one of the non-regular names must fail with ERROR_ACCESS_DENIED.
    for (const NonRegularName& name : nonRegular.Names()) {
        SCOPED_TRACE(name.kind);
        EXPECT_FALSE(conn->GetFile("/new.txt", name.path.c_str(), FALSE));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(nonRegular.Changes(), "") << "each left as it was, nothing beside it";
}

TEST_F(FtpTest, DroppedTransferIsAnErrorAndLeavesNoFile)
{
    WriteAll(m_root / "db.bin", RandomBytes(3 * 1024 * 1024, 9));
    // The 3 MiB file is far larger than the 100000 given to --drop-after, so no fetch of it
    // completes; either of the two error codes is accepted.
    StartServer({"--drop-after", "100000"});
    for (BOOL passive : {TRUE, FALSE}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        std::unique_ptr<CFtpConnection> conn(Connect(passive));
        EXPECT_FALSE(conn->GetFile("/db.bin", (m_local / "db.bin").c_str(), FALSE));
        EXPECT_TRUE(GetLastError() == ERROR_FTP_DROPPED || GetLastError() == ERROR_INTERNET_CONNECTION_RESET)
            << GetLastError();
        // The failed GetFile leaves the local folder empty, with no partial or temporary file.
        EXPECT_TRUE(fs::is_empty(m_local));

        conn.reset(Connect(passive));
        std::unique_ptr<CInternetFile> f(conn->OpenFile("/db.bin"));
        char buf[4096];
        EXPECT_THROW(
            {
                try {
                    // Reading to the end through OpenFile must throw a CInternetException, not
                    // stop on a 0 that would look like end of file.
                    while (f->Read(buf, sizeof(buf)) > 0) {
                    }
                } catch (CInternetException* e) {
                    e->Delete();
                    throw 1;
                }
            },
            int);
    }
}

TEST_F(FtpTest, SilentServerTimesOut)
{
    // The socket binds to loopback with port 0, so the system picks a free port, which getsockname
    // reads back. It listens but never accepts or writes, so no greeting arrives.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::listen(s, 1), 0);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    // A 300 ms receive timeout makes the connect give up quickly with ERROR_INTERNET_TIMEOUT.
    m_session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 300);
    try {
        delete m_session.GetFtpConnection("127.0.0.1", "u", "p", ntohs(addr.sin_port), TRUE);
        ADD_FAILURE() << "connected to a silent server";
    } catch (CInternetException* e) {
        EXPECT_EQ(e->m_dwError, (DWORD)ERROR_INTERNET_TIMEOUT);
        e->Delete();
    }
    ::close(s);
}

TEST_F(FtpTest, EndlessListingFailsWithinItsCap)
{
    // Entry lines without end, and one line without end: each is given up
    // with an error once it passes the cap, and the connection goes on.
    for (const char* kind : {"entries", "line"}) {
        SCOPED_TRACE(kind);
        m_server.Stop();
        // Each kind restarts the server so the listing goes through LIST. FindFile fails with
        // ERROR_NOT_ENOUGH_MEMORY, and the SetCurrentDirectory after it shows the control
        // connection is still in step.
        StartServer({"--no-mlsd", "--endless-list", kind});
        std::unique_ptr<CFtpConnection> conn(Connect());
        CFtpFileFind find(conn.get());
        EXPECT_FALSE(find.FindFile("/*"));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_TRUE(conn->SetCurrentDirectory("/"));
    }
}

TEST(FtpListing, LinesOfTheUsualFormats)
{
    struct Case {
        const char* line;
        bool mlsd;
        bool ok;
        const char* name;
        bool dir;
        uint64_t size;
    } cases[] = {
        {"-rw-r--r--    1 ftp      ftp         1234 Jan 01 12:00 Register.db", false, true, "Register.db", false, 1234},
        {"drwxr-xr-x    2 ftp      ftp         4096 Mar  3  2023 My Pict", false, true, "My Pict", true, 0},
        {"-rw-r--r-- 1 owner 77 Dec 31 23:59 nogroup.txt", false, true, "nogroup.txt", false, 77},
        {"lrwxrwxrwx 1 a b 11 Jan 01 2020 link -> target", false, true, "link", false, 11},
        {"total 12", false, false, "", false, 0},
        {"01-02-20  10:30AM       <DIR>          Database", false, true, "Database", true, 0},
        {"12-31-2023  09:05PM            5242880 Big File.db", false, true, "Big File.db", false, 5242880},
        {"garbage", false, false, "", false, 0},
        {"type=file;size=42;modify=20240101120000; Scroll1.txt", true, true, "Scroll1.txt", false, 42},
        {"Type=Dir;Modify=20240101120000; Pict", true, true, "Pict", true, 0},
        {"type=cdir; .", true, false, "", false, 0},
        {"type=pdir; ..", true, false, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FtpListEntry e;
        // The mlsd flag picks the parser, and ok must match exactly; only accepted lines have
        // name, directory and size checked. The Unix lines parse with and without a group column.
        // A symlink is named by the part before " -> " and keeps its own size. DOS lines mark
        // folders with <DIR>. "total 12", "garbage", cdir and pdir are rejected, and MLSD facts
        // match regardless of case.
        bool ok = c.mlsd ? FtpParseMlsdLine(c.line, e) : FtpParseListLine(c.line, e);
        ASSERT_EQ(ok, c.ok);
        if (!ok)
            continue;
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.directory, c.dir);
        EXPECT_EQ(e.size, c.size);
    }
    // Refused names: the empty name, ".", "..", names with a slash or backslash, a colon, a
    // control character, or white space at either end.
    for (const char* bad : {"", ".", "..", "../etc", "a/b", "a\\b", "x\ry", "C:evil.bmp", "evil.bmp:stream",
                            " lead.bmp", "trail.bmp ", "\ttab.bmp"})
        EXPECT_FALSE(FtpIsPlainName(bad)) << bad;
    EXPECT_TRUE(FtpIsPlainName("Register.db"));
}

// Passive replies name the data port; anything else, including a number that would wrap
// round to a small port, names none.
TEST(FtpEngine, PassiveReplies)
{
    struct Case {
        int code;
        const char* text;
        unsigned port;  // 0: refused
    } cases[] = {
        {227, "227 Entering Passive Mode (127,0,0,1,4,1)\r\n", 1025},
        {227, "227 =127,0,0,1,4,1\r\n", 0},
        {227, "227 (127,0,0,1,256,1)\r\n", 0},
        {227, "227 (127,0,0,1,4294967297,1)\r\n", 0},
        {227, "227 (127,0,0,1,0,0)\r\n", 0},
        {227, "227 (127,0,0,1,4\r\n", 0},
        {229, "229 Extended Passive Mode (|||2121|)\r\n", 2121},
        {229, "229 (|||65536|)\r\n", 0},
        {229, "229 (|||4294967317|)\r\n", 0},
        {229, "229 (|||x|)\r\n", 0},
        {500, "500 (|||2121|)\r\n", 0},
    };
    // 227 takes the last two numbers as the high and low byte of the port, so (…,4,1) gives
    // 4*256+1 = 1025. A byte above 255, 0,0, a missing parenthesis or no parentheses is refused.
    // 229 takes the number between the bars and refuses 65536. 4294967297 is 2^32+1 and 4294967317
    // is 2^32+21, which a 32-bit wrap would turn into 1 and 21. A 500 reply is refused whatever
    // its text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FtpReply r;
        r.code = c.code;
        r.text = c.text;
        // 99 is only a marker: port is compared only when the case expects one, so what a refusal
        // leaves there is not checked.
        unsigned port = 99;
        EXPECT_EQ(FtpPassivePort(r, port), c.port != 0);
        if (c.port) {
            EXPECT_EQ(port, c.port);
        }
    }
    std::string path;
    // Inside the quotes a doubled quote stands for one, so "/a ""b""" gives /a "b"; a path without
    // its closing quote is refused.
    EXPECT_TRUE(FtpQuotedPath("257 \"/a \"\"b\"\"\" is current\r\n", path));
    EXPECT_EQ(path, "/a \"b\"");
    EXPECT_FALSE(FtpQuotedPath("257 \"/unterminated\r\n", path));

    // A multi-line reply ends at the line with its own code and a blank.
    FtpReply r;
    // FtpTakeReplyLine returns 0 while the reply goes on, 1 when it is complete and -1 for a line
    // without a valid code. "212 not the end" does not end a 211 reply, and the first line's own
    // "\r" is not doubled: each stored line ends in exactly one "\r\n".
    EXPECT_EQ(FtpTakeReplyLine("211-Features:\r", r), 0);
    EXPECT_EQ(FtpTakeReplyLine(" MLST size*;", r), 0);
    EXPECT_EQ(FtpTakeReplyLine("212 not the end", r), 0);
    EXPECT_EQ(FtpTakeReplyLine("211 End", r), 1);
    EXPECT_EQ(r.code, 211);
    EXPECT_EQ(r.text, "211-Features:\r\n MLST size*;\r\n212 not the end\r\n211 End\r\n");
    FtpReply bad;
    EXPECT_EQ(FtpTakeReplyLine("2x0 no code", bad), -1);
}
