// Sending a database to a printer drive while things go wrong: a sender killed at any
// moment of its send, and two senders at once. Each sender is this test program in a
// process of its own (a test that exists only there, so the suite never lists it).
#include "PrinterLink.h"
#include "printerdrive.h"
#include "testing/besideholder.h"
#include "testing/ownreader.h"
#include "testing/slowvfs.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The sender's side: sends VORNEL_TEST_SEND to drive F: with the send's check and exits
// with the PrinterLinkResult it got.
class SendOnce : public ::testing::Test {
    void TestBody() override
    {
        const char* source = std::getenv("VORNEL_TEST_SEND");
        ASSERT_TRUE(source);
        const PrinterLinkResult result =
            ReplaceDriveFile(CPrinterTarget::Drive('F'), source, "/Database/Register.db", PassesIntegrityCheck).result;
        std::_Exit((int)result);
    }
};
[[maybe_unused]] const bool g_senderChild =
    std::getenv("VORNEL_TEST_SEND") &&
    (::testing::RegisterTest("SendOnce", "Send", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> ::testing::Test* { return new SendOnce; }),
     true);

// A printer database of `rows` rows of `bytes` bytes each whose table Mark holds `mark`:
// databases of other row sizes have their pages laid out otherwise, so that pages of one
// mixed into the other make a damaged file.
void MakeDatabase(const fs::path& path, const char* mark, int rows, int bytes = 2000)
{
    fs::remove(path);
    CppSQLite3DB db;
    db.open(path.c_str());
    db.execDML("create table Plu (Id integer primary key, Description text, Data blob);");
    db.execDML("create table Mark (Value text);");
    db.execDML(CString("insert into Mark values (") + SqlQuote(mark) + ");");
    db.execDML("begin;");
    CString sql;
    sql.Format("insert into Plu select i, '%s ' || i, randomblob(%d) from (with recursive n(i) as "
               "(select 1 union all select i + 1 from n where i < %d) select i from n);",
               mark, bytes, rows);
    db.execDML(sql);
    db.execDML("commit;");
}

// The mark of a database and whether it passes SQLite's integrity check.
std::string MarkOf(const fs::path& path)
{
    try {
        CppSQLite3DB db;
        OpenOwnDatabaseToRead(db, path.string());
        CppSQLite3Query check = db.execQuery("PRAGMA integrity_check;");
        if (check.eof() || std::strcmp(check.getStringField(0, ""), "ok") != 0)
            return "(fails the integrity check)";
        check.finalize();
        CppSQLite3Query q = db.execQuery("select Value from Mark;");
        return q.eof() ? "(no mark)" : q.getStringField(0, "");
    } catch (const CppSQLite3Exception& e) {
        return std::string("(") + e.errorMessage() + ")";
    }
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

class PrinterSend : public PrinterDriveTest {
protected:

    // Starts a sender of `source`.
    pid_t StartSender(const fs::path& source)
    {
        std::string self = fs::canonical("/proc/self/exe").string();
        std::string filter = "--gtest_filter=SendOnce.Send";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "VORNEL_TEST_SEND=", 17) != 0)
                env.emplace_back(*e);
        env.push_back("VORNEL_TEST_SEND=" + source.string());
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        char* argv[] = {self.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&quiet, 1, 2);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&quiet);
        return pid;
    }

    // The sender's result, or -1 when it did not end on its own.
    static int Result(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The drive's database as the editor fetches it: its mark.
    std::string Fetch()
    {
        const fs::path local = m_dir / "local" / "fetched.db";
        const PrinterLinkResult fetched = FetchPrinterDatabaseFile(
            CPrinterTarget::Drive('F'), "/Database/Register.db", (m_dir / "local").c_str() + CString("\\"),
            "fetched.db").result;
        if (fetched != PrinterLinkResult::Ok)
            return "(fetch failed: " + std::to_string((int)fetched) + ")";
        return MarkOf(local);
    }

    // Starts a sender of `source` and kills it as soon as the drive's folder shows
    // `reached`; whether it was killed before it ended.
    bool KillWhen(const fs::path& source, const std::function<bool(const std::set<std::string>&)>& reached)
    {
        const pid_t sender = StartSender(source);
        for (;;) {
            int status = 0;
            if (waitpid(sender, &status, WNOHANG) == sender)
                return false;
            if (reached(Names(m_folder)))
                break;
        }
        kill(sender, SIGKILL);
        return Result(sender) == -1;
    }
};

// The files made beside the printer's database (a staging copy, the copy routine's new
// file) among `names`, without SQLite's files beside them.
int BesideFiles(const std::set<std::string>& names)
{
    static const std::regex made("Register\\.db\\.vafx-[0-9a-z]{8}");
    int count = 0;
    for (const std::string& name : names)
        count += std::regex_match(name, made);
    return count;
}

} // namespace

TEST_F(PrinterSend, ASenderKilledAtAnyMomentLeavesTheOldOrTheNewDatabaseAndTheNextSendClearsUp)
{
    const fs::path printer = m_folder / "Register.db", fresh = m_dir / "fresh.db", old = m_dir / "old.db";
    MakeDatabase(old, "old", 6000);             // about 12 MB each
    MakeDatabase(fresh, "new", 9000, 1300);
    // What interrupted sends of earlier versions left under their shared staging name.
    std::ofstream(m_folder / "Register.new") << "half a database";
    std::ofstream(m_folder / "Register.new.vafx-Ab12Cd") << "half a copy";

    // How long a whole send takes here, from the sender's start.
    fs::copy_file(old, printer);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Result(StartSender(fresh)), (int)PrinterLinkResult::Ok);
    const auto whole = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Names(m_folder), std::set<std::string>{"Register.db"}) << "the leftovers of earlier sends are gone";
    EXPECT_EQ(Fetch(), "new");

    // Each sender is killed at another moment of the second half of its send, where it
    // writes into the printer's file.
    int interrupted = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Every second send brings the other database, so a cut send is seen either way.
        const fs::path& sent = round % 2 ? fresh : old;
        const std::string before = Fetch();
        const pid_t sender = StartSender(sent);
        std::this_thread::sleep_for(whole / 2 + whole * round / 38);
        kill(sender, SIGKILL);
        interrupted += Result(sender) == -1;
        const std::string after = Fetch();
        EXPECT_TRUE(after == before || after == (round % 2 ? "new" : "old")) << before << " -> " << after;
    }
    std::cout << interrupted << " of 20 sends were killed before they ended\n";
    EXPECT_GT(interrupted, 0);

    ASSERT_EQ(Result(StartSender(fresh)), (int)PrinterLinkResult::Ok);
    EXPECT_EQ(Fetch(), "new");
    EXPECT_EQ(Names(m_folder), std::set<std::string>{"Register.db"}) << "no staging file or journal remains";
}

TEST_F(PrinterSend, ASenderKilledInAnyStepLeavesNothingTheNextSendDoesNotRemove)
{
    const fs::path printer = m_folder / "Register.db", fresh = m_dir / "fresh.db", old = m_dir / "old.db";
    MakeDatabase(old, "old", 6000);
    MakeDatabase(fresh, "new", 9000, 1300);
    const auto size = fs::file_size(fresh);
    auto staging = [&](const std::set<std::string>& names) {
        std::error_code ec;
        for (const std::string& name : names)
            if (BesideFiles({name}) && fs::file_size(m_folder / name, ec) == size)
                return true;
        return false;
    };
    struct Step {
        const char* name;
        bool printerHasItsFile;  // without it the copy is written beside the name, then renamed
        std::function<bool(const std::set<std::string>&)> reached;
    } steps[] = {
        {"the staging copy is written", true, [](const auto& names) { return BesideFiles(names) > 0; }},
        {"the staging copy is checked", true, staging},
        {"the copy is written beside the printer's name", false, [](const auto& names) { return BesideFiles(names) > 1; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        int leftOver = 0;
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            fs::remove(printer);
            if (step.printerHasItsFile)
                fs::copy_file(old, printer);
            if (!KillWhen(fresh, step.reached))
                continue;
            const std::set<std::string> left = Names(m_folder);
            leftOver += BesideFiles(left) > 0;
            EXPECT_EQ(left.count("Register.db"), step.printerHasItsFile ? 1u : 0u);
            if (step.printerHasItsFile) {
                EXPECT_EQ(Fetch(), "old");
            }
            // The next send removes all the killed one left.
            ASSERT_EQ(Result(StartSender(fresh)), (int)PrinterLinkResult::Ok);
            EXPECT_EQ(Fetch(), "new");
            EXPECT_EQ(Names(m_folder), std::set<std::string>{"Register.db"});
        }
        EXPECT_GT(leftOver, 0) << "no send was killed in this step";
    }
}

TEST_F(PrinterSend, EverySendOfAWalDatabaseRemovesAllItMade)
{
    const fs::path printer = m_folder / "Register.db", wal = m_dir / "wal.db", triggered = m_dir / "triggered.db";
    MakeDatabase(printer, "old", 100);
    for (const fs::path& p : {wal, triggered}) {
        MakeDatabase(p, p == wal ? "wal" : "triggered", 100);
        CppSQLite3DB db;
        db.open(p.c_str());
        db.execDML("PRAGMA journal_mode = WAL;");
    }
    {
        CppSQLite3DB db;
        db.open(triggered.c_str());
        db.execDML("create trigger Wipe after update on Plu begin delete from Plu where Id <> new.Id; end;");
    }
    // Sends refused by the check, and sends onto a name where the printer has no file yet.
    const struct {
        const fs::path& source;
        bool printerHasItsFile;
        PrinterLinkResult result;
    } sends[] = {
        {wal, true, PrinterLinkResult::Ok},
        {triggered, true, PrinterLinkResult::CheckFailed},
        {wal, false, PrinterLinkResult::Ok},
        {triggered, false, PrinterLinkResult::CheckFailed},
        {wal, false, PrinterLinkResult::Ok},
    };
    for (const auto& send : sends) {
        SCOPED_TRACE(send.source.string() + (send.printerHasItsFile ? " onto the printer's file" : " onto a free name"));
        if (!send.printerHasItsFile)
            fs::remove(printer);
        EXPECT_EQ(ReplaceDriveFile(CPrinterTarget::Drive('F'), send.source.c_str(), "/Database/Register.db",
                                   PassesIntegrityCheck)
                      .result,
                  send.result);
        EXPECT_EQ(Names(m_folder), send.result == PrinterLinkResult::Ok || send.printerHasItsFile
                                       ? std::set<std::string>{"Register.db"}
                                       : std::set<std::string>{});
    }
    EXPECT_EQ(Fetch(), "wal");
}

TEST_F(PrinterSend, AStagingCopyHeldByAnotherSenderStaysUntilItIsReleased)
{
    // A sender on another computer sharing the drive (or in another process namespace)
    // holds its staging copy; SQLite's files of its check lie beside it.
    const fs::path printer = m_folder / "Register.db", fresh = m_dir / "fresh.db";
    MakeDatabase(printer, "old", 100);
    MakeDatabase(fresh, "new", 100);
    const fs::path theirs = m_folder / "Register.db.vafx-r3m0te00";
    fs::copy_file(fresh, theirs);
    for (const char* companion : {"-wal", "-shm"})
        std::ofstream(theirs.string() + companion) << "theirs";
    const std::set<std::string> held = {"Register.db", "Register.db.vafx-r3m0te00", "Register.db.vafx-r3m0te00-wal",
                                        "Register.db.vafx-r3m0te00-shm"};
    OtherProcessHold hold(theirs.string());
    ASSERT_TRUE(hold.Held());
    for (int send = 0; send < 2; ++send) {
        ASSERT_EQ(Result(StartSender(fresh)), (int)PrinterLinkResult::Ok);
        EXPECT_EQ(Names(m_folder), held);
    }
    hold.Release();
    ASSERT_EQ(Result(StartSender(fresh)), (int)PrinterLinkResult::Ok);
    EXPECT_EQ(Names(m_folder), std::set<std::string>{"Register.db"});
    EXPECT_EQ(Fetch(), "new");
}

TEST_F(PrinterSend, TwoSendersAtOnceBothSucceedOrOneSaysTheFileIsInUse)
{
    const fs::path printer = m_folder / "Register.db", first = m_dir / "first.db", second = m_dir / "second.db";
    MakeDatabase(printer, "old", 1500);
    MakeDatabase(first, "first", 1500);
    MakeDatabase(second, "second", 1500);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const pid_t a = StartSender(first), b = StartSender(second);
        const int ra = Result(a), rb = Result(b);
        for (int r : {ra, rb})
            EXPECT_TRUE(r == (int)PrinterLinkResult::Ok || r == (int)PrinterLinkResult::Busy) << r;
        EXPECT_TRUE(ra == (int)PrinterLinkResult::Ok || rb == (int)PrinterLinkResult::Ok);
        const std::string mark = Fetch();
        EXPECT_TRUE(mark == "first" || mark == "second") << mark;
        EXPECT_EQ(Names(m_folder), std::set<std::string>{"Register.db"});
    }
}

TEST(PrinterSendCheck, ADatabaseWithATriggerFailsTheCheck)
{
    const std::string dir = MakeTestFolder("vornel-ptrigger");
    ASSERT_FALSE(dir.empty());
    const fs::path plain = fs::path(dir) / "plain.db", triggered = fs::path(dir) / "triggered.db";
    for (const fs::path& p : {plain, triggered}) {
        CppSQLite3DB db;
        db.open(p.c_str());
        db.execDML("create table Plu (Id integer primary key, Description text);");
        db.execDML("insert into Plu values (1, 'PLU 1');");
    }
    {
        CppSQLite3DB db;
        db.open(triggered.c_str());
        db.execDML("create trigger Wipe after update on Plu begin delete from Plu where Id <> new.Id; end;");
    }
    EXPECT_TRUE(PassesIntegrityCheck(plain.c_str()));
    EXPECT_FALSE(PassesIntegrityCheck(triggered.c_str()));
    fs::remove_all(dir);
}

TEST(PrinterSendCheck, ALargeDatabaseOnASlowDrivePassesTheCheck)
{
    // A valid database whose check, read from a drive that answers each read late, takes
    // longer than a step of a file from outside may take: as a large database read cold.
    const std::string dir = MakeTestFolder("vornel-pslow");
    ASSERT_FALSE(dir.empty());
    const fs::path large = fs::path(dir) / "large.db";
    MakeDatabase(large, "large", 60000, 20);
    ASSERT_GT(fs::file_size(large), 2u << 20);
    const auto start = std::chrono::steady_clock::now();
    {
        ScopedSlowReads slow(std::chrono::microseconds(2500));
        EXPECT_TRUE(PassesIntegrityCheck(large.c_str()));
    }
    EXPECT_GT(std::chrono::steady_clock::now() - start, 1500ms) << "the drive was not slow enough to show it";
    fs::remove_all(dir);
}
