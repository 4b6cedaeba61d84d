// The shared printer link: targets, drive search, adapters, and moving files
// by paths the caller gives, against the printer simulator and drive-table
// folders.
#include "PrinterLink.h"
#include "printersim.h"
#include "testing/hangbound.h"
#include "testing/scopedenv.h"
#include "testing/sqlitewriter.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes; a missing file gives an empty string, since the unopened stream
// yields nothing.
std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Makes the parent folders first, so the fixture can write nested paths in one call, and
// overwrites any existing file.
void WriteAll(const fs::path& p, const std::string& data)
{
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(data.data(), (std::streamsize)data.size());
}

// A folder that does not exist gives an empty set, so tests can compare folders that were never
// made.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    if (fs::exists(folder))
        for (auto& e : fs::directory_iterator(folder))
            names.insert(e.path().filename().string());
    return names;
}

// A folder path as the programs write it, with the trailing backslash.
CString Folder(const fs::path& p)
{
    return CString(p.c_str()) + "\\";
}

} // namespace

// Each case turns a connection kind and an address text into a target and checks every accessor.
// An invalid target reports connection -1 and empty root and address. A letter is accepted in
// either case and shown upper-case, with root F:\; a LAN address must be four dotted decimals from
// 0 to 255, with no leading zero, space or host name; connection kind 7 is neither kind.
TEST(PrinterTarget, DrivesAndAddressesOnlyWhenWellFormed)
{
    struct Case {
        int connection;
        const char* address;
        bool valid;
        const char* root;
        const char* shown;
    } cases[] = {
        {PRINTER_CONNECTION_USB, "F", true, "F:\\", "F"},
        {PRINTER_CONNECTION_USB, "f", true, "F:\\", "F"},
        {PRINTER_CONNECTION_USB, "1", false, "", ""},
        {PRINTER_CONNECTION_USB, "FG", false, "", ""},
        {PRINTER_CONNECTION_USB, "", false, "", ""},
        {PRINTER_CONNECTION_USB, "127.0.0.2", false, "", ""},
        {PRINTER_CONNECTION_LAN, "192.168.1.20", true, "", "192.168.1.20"},
        {PRINTER_CONNECTION_LAN, "0.0.0.0", true, "", "0.0.0.0"},
        {PRINTER_CONNECTION_LAN, "255.255.255.255", true, "", "255.255.255.255"},
        {PRINTER_CONNECTION_LAN, "F", false, "", ""},
        {PRINTER_CONNECTION_LAN, "192.168.1", false, "", ""},
        {PRINTER_CONNECTION_LAN, "192.168.1.20.1", false, "", ""},
        {PRINTER_CONNECTION_LAN, "192.168.1.256", false, "", ""},
        {PRINTER_CONNECTION_LAN, "192.168..20", false, "", ""},
        {PRINTER_CONNECTION_LAN, "192.168.1.20 ", false, "", ""},
        {PRINTER_CONNECTION_LAN, "1000.1.1.1", false, "", ""},
        {PRINTER_CONNECTION_LAN, "010.1.1.1", false, "", ""},
        {PRINTER_CONNECTION_LAN, "10.0.0.100", true, "", "10.0.0.100"},
        {PRINTER_CONNECTION_LAN, "printer.local", false, "", ""},
        {PRINTER_CONNECTION_LAN, "-1.2.3.4", false, "", ""},
        {7, "F", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " / " + std::to_string(c.connection));
        CPrinterTarget t = CPrinterTarget::FromConnection(c.connection, c.address);
        EXPECT_EQ(t.IsValid(), c.valid);
        EXPECT_EQ(t.GetDriveRoot(), c.root);
        EXPECT_EQ(t.GetAddress(), c.shown);
        EXPECT_EQ(t.GetConnection(), c.valid ? c.connection : -1);
        EXPECT_EQ(t.IsDrive(), c.valid && c.connection == PRINTER_CONNECTION_USB);
        EXPECT_EQ(t.IsLan(), c.valid && c.connection == PRINTER_CONNECTION_LAN);
    }
}

TEST(PrinterAdapters, BroadcastOfTheFirstAddressAndLoopbackOnRequest)
{
    PrinterAdapter several{"eth0", "10.1.2.3\r\n192.168.0.1", "255.255.0.0"};
    EXPECT_EQ(several.GetBroadcastAddress(), "10.1.255.255");

    // Asks for the loopback adapter in the listing; the variable is cleared right after the call,
    // before any assertion can end the test early.
    setenv("VORNEL_SHOW_LOOPBACK", "1", 1);
    std::vector<PrinterAdapter> adapters = ListPrinterAdapters();
    unsetenv("VORNEL_SHOW_LOOPBACK");
    ASSERT_FALSE(adapters.empty());
    EXPECT_EQ(adapters[0].strDescription, "lo");
    // Left(9) compares only the first address, since the adapter may list more after it.
    EXPECT_EQ(adapters[0].strAddresses.Left(9), "127.0.0.1");
    EXPECT_EQ(adapters[0].GetBroadcastAddress(), "127.255.255.255");
}

// Builds a throwaway folder with a registry file holding the printer login, a drive table mapping
// letters to folders, and a simulator serving two LAN printers; TearDown stops the simulator and
// clears both variables before the folder is removed.
class PrinterLinkFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("vornel-plink");
        // An empty path means the folder could not be made, and every later path would be wrong.
        ASSERT_FALSE(m_dir.empty());
        m_local = m_dir / "local";
        fs::create_directories(m_local);
        WriteAll(m_dir / "registry.ini",
                 "[SOFTWARE\\Vornel\\PrinterLink]\nFtpUser=sz:Vornel\nFtpPassword=sz:VuviDova\n");
        // The program's registry reads come from this file; a test that empties it later gets
        // NoLogin.
        setenv("VORNEL_REGISTRY", (m_dir / "registry.ini").c_str(), 1);
        // F: and J: are printers of two codes, G: a fixed disk, H: a drive
        // whose folder is gone.
        WriteAll(m_dir / "usbF" / "Database" / "Command.db", "commands on F");
        fs::create_directories(m_dir / "usbJ");
        // Four letters with different types and codes: the drive search below finds only F and J,
        // not the fixed G nor H, whose folder is never made. J's serial without a dash still gives
        // the code 0801-0100, as the search test expects.
        WriteAll(m_dir / "drives.txt",
                 "autodetect=no\n"
                 "F=" + (m_dir / "usbF").string() + ";type=removable;serial=0A01-0100;label=COUNTER\n"
                 "G=" + (m_dir / "fixed").string() + ";type=fixed;serial=0A01-0100;label=DISK\n"
                 "H=" + (m_dir / "missing").string() + ";type=removable;serial=0A01-0100;label=GONE\n"
                 "J=" + (m_dir / "usbJ").string() + ";type=ramdisk;serial=08010100\n");
        setenv("VORNEL_DRIVES", (m_dir / "drives.txt").c_str(), 1);

        for (int i = 0; i < 2; ++i) {
            SimPrinter p;
            p.address = "127.0.0." + std::to_string(i + 2);
            p.serial = "0A010100";
            p.ftpRoot = (m_dir / ("printer" + std::to_string(i))).string();
            WriteAll(fs::path(p.ftpRoot) / "Database" / "Command.db", "commands on the LAN");
            fs::create_directories(fs::path(p.ftpRoot) / "Ftpdir");
            m_sim.printers.push_back(p);
        }
        m_sim.printers[1].password = "another";  // refuses the printer login
        ASSERT_TRUE(m_sim.Start());
    }

    void TearDown() override
    {
        m_sim.Stop();
        unsetenv("VORNEL_DRIVES");
        unsetenv("VORNEL_REGISTRY");
        fs::remove_all(m_dir);
    }

    // Printer i's FTP root, i being 0 or 1; PutStagesOnlyOnceThePrinterIsConnected reads what the
    // upload left there.
    fs::path Ftp(int i) const { return m_sim.printers[(size_t)i].ftpRoot; }

    PrinterSim m_sim;
    fs::path m_dir, m_local;
};

TEST_F(PrinterLinkFiles, DriveSearchKeepsTheAcceptedCodesInLetterOrder)
{
    struct Case {
        std::set<std::string> codes;  // empty: every code
        std::string letters;
    } cases[] = {
        {{}, "FJ"},
        {{"0A01-0100"}, "F"},
        {{"0801-0100"}, "J"},
        {{"0101-0100"}, ""},
    };
    EXPECT_EQ(FindPrinterDriveLetters(), (std::vector<char>{'F', 'J'}));
    for (const Case& c : cases) {
        DriveAcceptFn accept;
        // Leaving accept empty means no filter, which is why the first case expects both F and J.
        if (!c.codes.empty())
            accept = [&](const CString& code) { return c.codes.count(code.str()) > 0; };
        std::string letters;
        for (const PrinterDriveEntry& e : FindPrinterDrives(accept))
            letters += e.chLetter;
        EXPECT_EQ(letters, c.letters) << c.codes.size();
    }
    // With no filter both drives come back in letter order; J's table line has no label, so its
    // label is empty.
    std::vector<PrinterDriveEntry> all = FindPrinterDrives({});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].strProductCode, "0A01-0100");
    EXPECT_EQ(all[0].strLabel, "COUNTER");
    EXPECT_EQ(all[1].strProductCode, "0801-0100");
    EXPECT_EQ(all[1].strLabel, "");
}

TEST_F(PrinterLinkFiles, FetchBringsTheFileAtTheGivenPathUnderTheLocalName)
{
    // A file already at the local name is replaced.
    WriteAll(m_local / "1_temp.db", "stale");
    EXPECT_EQ(FetchPrinterFile(CPrinterTarget::Lan("127.0.0.2"), "/Database/Command.db", Folder(m_local), "1_temp.db"),
              PrinterLinkResult::Ok);
    EXPECT_EQ(ReadAll(m_local / "1_temp.db"), "commands on the LAN");

    WriteAll(m_local / "2_temp.db", "stale");
    EXPECT_EQ(FetchPrinterFile(CPrinterTarget::Drive('f'), "/Database/Command.db", Folder(m_local), "2_temp.db"),
              PrinterLinkResult::Ok);
    EXPECT_EQ(ReadAll(m_local / "2_temp.db"), "commands on F");
    EXPECT_EQ(Names(m_local), (std::set<std::string>{"1_temp.db", "2_temp.db"}));

    struct Case {
        CPrinterTarget target;
        const char* path;
        PrinterLinkResult result;
    } failures[] = {
        {CPrinterTarget::Lan("127.0.0.3"), "/Database/Command.db", PrinterLinkResult::ConnectFailed},
        {CPrinterTarget::Lan("127.0.0.2"), "/Database/Missing.db", PrinterLinkResult::TransferFailed},
        {CPrinterTarget::Lan("127.0.0.9"), "/Database/Command.db", PrinterLinkResult::ConnectFailed},
        {CPrinterTarget::Drive('F'), "/Database/Missing.db", PrinterLinkResult::CopyFailed},
        {CPrinterTarget::Drive('J'), "/Database/Command.db", PrinterLinkResult::CopyFailed},
        {CPrinterTarget(), "/Database/Command.db", PrinterLinkResult::NoTarget},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.target.GetAddress().str() + c.path);
        EXPECT_EQ(FetchPrinterFile(c.target, c.path, Folder(m_local), "3_temp.db"), c.result);
        // No failure may leave a partial file under the local name.
        EXPECT_FALSE(fs::exists(m_local / "3_temp.db"));
    }

    // Without the login setting no connection is tried.
    WriteAll(m_dir / "registry.ini", "");
    // Only the registry file was emptied; the simulator still runs, so NoLogin shows the missing
    // setting stops the fetch before connecting.
    EXPECT_EQ(FetchPrinterFile(CPrinterTarget::Lan("127.0.0.2"), "/Database/Command.db", Folder(m_local), "3_temp.db"),
              PrinterLinkResult::NoLogin);
}

TEST_F(PrinterLinkFiles, DriveFileIsReplacedOnlyByACompleteCheckedFile)
{
    const fs::path folder = m_dir / "usbF" / "Database";
    WriteAll(folder / "Keyboard.db", "old keys");
    WriteAll(m_local / "new.db", "new keys");
    const CPrinterTarget drive = CPrinterTarget::Drive('F');
    // Each check receives a path; accept passes only a file of exactly 8 bytes, the length of the
    // new content, and refuse passes nothing.
    auto refuse = [](const CString&) { return false; };
    auto accept = [](const CString& path) {
        CFileStatus status{};
        return CFile::GetStatus(path, status) && status.m_size == (ULONGLONG)std::strlen("new keys");
    };

    // A missing source, a refusing check and a LAN target each fail; ReplaceDriveFile handles
    // drive targets only, and after every failure Keyboard.db keeps its old bytes with no other
    // file left in the folder.
    struct Case {
        CPrinterTarget target;
        const char* source;
        PrinterFileCheck check;
        PrinterLinkResult result;
    } failures[] = {
        {drive, "missing.db", {}, PrinterLinkResult::CopyFailed},
        {drive, "new.db", refuse, PrinterLinkResult::CheckFailed},
        {CPrinterTarget::Lan("127.0.0.2"), "new.db", {}, PrinterLinkResult::NoTarget},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ReplaceDriveFile(c.target, (m_local / c.source).c_str(), "/Database/Keyboard.db", c.check).result,
                  c.result);
        EXPECT_EQ(ReadAll(folder / "Keyboard.db"), "old keys");
        EXPECT_EQ(Names(folder), (std::set<std::string>{"Command.db", "Keyboard.db"}));
    }
    EXPECT_EQ(ReplaceDriveFile(drive, (m_local / "new.db").c_str(), "/Database/Keyboard.db", accept).result,
              PrinterLinkResult::Ok);
    EXPECT_EQ(ReadAll(folder / "Keyboard.db"), "new keys");
    EXPECT_EQ(Names(folder), (std::set<std::string>{"Command.db", "Keyboard.db"}));
    // A file that is not there yet is written as well.
    EXPECT_EQ(ReplaceDriveFile(drive, (m_local / "new.db").c_str(), "Database/Fresh.db").result, PrinterLinkResult::Ok);
    // The target given without the leading slash and with no check, for a name not yet on the
    // drive, is written just the same.
    EXPECT_EQ(ReadAll(folder / "Fresh.db"), "new keys");
}

TEST_F(PrinterLinkFiles, ADatabaseReplacesTheDrivesOneThroughItsLocks)
{
    const fs::path folder = m_dir / "usbF" / "Database";
    const fs::path printer = folder / "Register.db";
    auto sqlite = [](const fs::path& db, const char* sql) { return SqliteWriter(db.string()).Run(sql); };
    fs::create_directories(folder);
    // Two thousand rows of 300 random bytes make the file many pages long, so the killed writer's
    // update below reaches the file before commit.
    ASSERT_EQ(sqlite(printer, "create table Filler(x); create table Name(v); insert into Name values ('old');"
                              "insert into Filler select randomblob(300) from (with recursive n(i) as "
                              "(select 1 union all select i + 1 from n where i < 2000) select i from n);"),
              "");
    ASSERT_EQ(sqlite(m_local / "new.db", "create table Name(v); insert into Name values ('new');"), "");
    const CPrinterTarget drive = CPrinterTarget::Drive('F');
    const std::string old = ReadAll(printer);
    {
        // Another writer holds the printer's database: the file stays as it was.
        ScopedEnv timeout("VORNEL_BUSY_TIMEOUT_MS", "300");
        // BEGIN EXCLUSIVE holds the printer's database until this writer is destroyed at the end
        // of the block, so the replace meets a lock it cannot get.
        SqliteWriter holder(printer.string());
        ASSERT_EQ(holder.Run("BEGIN EXCLUSIVE;"), "");
        EXPECT_EQ(ReplaceDriveFile(drive, (m_local / "new.db").c_str(), "/Database/Register.db", PassesIntegrityCheck).result,
                  PrinterLinkResult::Busy);
        EXPECT_EQ(ReadAll(printer), old);
    }
    {
        // A writer killed in the middle of a transaction leaves its journal beside the file.
        SqliteWriter killed(printer.string());
        // With a one-page cache the rewrite of every Filler row spills changed pages into the file
        // mid-transaction, so the rollback journal is needed to undo them.
        ASSERT_EQ(killed.Run("PRAGMA cache_size = 1; BEGIN; UPDATE Filler SET x = randomblob(300);"
                             "UPDATE Name SET v = 'half done';"),
                  "");
        killed.Kill();
    }
    // The killed writer's journal is the hot journal the replace must not roll into the new file.
    ASSERT_TRUE(fs::exists(folder / "Register.db-journal"));
    EXPECT_EQ(ReplaceDriveFile(drive, (m_local / "new.db").c_str(), "/Database/Register.db", PassesIntegrityCheck).result,
              PrinterLinkResult::Ok);
    // Had the journal been applied, Name would not read new or Filler would come back; one entry
    // in sqlite_master shows only the new file's schema.
    EXPECT_EQ(sqlite(printer, "select v from Name;"), "new\n") << "the journal was not applied to the new file";
    EXPECT_EQ(sqlite(printer, "select count(*) from sqlite_master;"), "1\n");
    // No journal is left beside the replaced file.
    EXPECT_EQ(Names(folder), (std::set<std::string>{"Command.db", "Register.db"}));
}

TEST_F(PrinterLinkFiles, ASendWritesOnlyOnTheDriveWhereverItsLinksLead)
{
    auto sqlite = [](const fs::path& db, const char* sql) { return SqliteWriter(db.string()).Run(sql); };
    const fs::path outside = m_dir / "outside", drive = m_dir / "usbF";
    fs::create_directories(outside / "Database");
    fs::create_directories(drive / "Other");
    ASSERT_EQ(sqlite(outside / "Register.db", "create table Name(v); insert into Name values ('outside');"), "");
    ASSERT_EQ(sqlite(outside / "Database" / "Register.db", "create table Name(v); insert into Name values ('outside');"), "");
    ASSERT_EQ(sqlite(drive / "Other" / "Register.db", "create table Name(v); insert into Name values ('on the drive');"), "");
    ASSERT_EQ(sqlite(m_local / "new.db", "create table Name(v); insert into Name values ('new');"), "");
    const std::string outsideBytes = ReadAll(outside / "Register.db"), outsideFolder = ReadAll(outside / "Database" / "Register.db");

    // First the database's own name links to a file outside the drive; then J's Database folder
    // links to an outside folder; last, a relative link points to another file on F. Only the last
    // may be written, through the link.
    const struct Case {
        const char* what;
        char letter;
        fs::path link, leadsTo;
        PrinterLinkResult result;
    } cases[] = {
        {"the database's name leads out of the drive", 'F', drive / "Database" / "Register.db", outside / "Register.db",
         PrinterLinkResult::CopyFailed},
        {"its folder leads out of the drive", 'J', m_dir / "usbJ" / "Database", outside / "Database",
         PrinterLinkResult::CopyFailed},
        {"the database's name leads to a file on the drive", 'F', drive / "Database" / "Register.db",
         "../Other/Register.db", PrinterLinkResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is removed first because create_symlink fails on an existing name; removing a
        // name that is not there only returns false.
        fs::remove(c.link);
        fs::create_symlink(c.leadsTo, c.link);
        EXPECT_EQ(ReplaceDriveFile(CPrinterTarget::Drive(c.letter), (m_local / "new.db").c_str(), "/Database/Register.db",
                                   PassesIntegrityCheck)
                      .result,
                  c.result);
        // The replace writes where the link leads, or nowhere, and never swaps the link itself for
        // a file.
        EXPECT_EQ(fs::read_symlink(c.link), c.leadsTo) << "the link stays";
        EXPECT_TRUE(ReadAll(outside / "Register.db") == outsideBytes) << "the outside database byte for byte";
        EXPECT_TRUE(ReadAll(outside / "Database" / "Register.db") == outsideFolder) << "the same in the outside folder";
        EXPECT_EQ(Names(outside), (std::set<std::string>{"Database", "Register.db"}));
        // Nothing may be staged beside the outside files either, not only their contents kept.
        EXPECT_EQ(Names(outside / "Database"), (std::set<std::string>{"Register.db"})) << "nothing made beside them";
    }
    // The relative link led the write into Other/Register.db, which now holds the new database.
    EXPECT_EQ(sqlite(drive / "Other" / "Register.db", "select v from Name;"), "new\n");
    // The Database folder holds only Command.db and the link under its name, with no staging file
    // left.
    EXPECT_EQ(Names(drive / "Database"), (std::set<std::string>{"Command.db", "Register.db"}));
}

TEST(PrinterLinkCheck, IntegrityCheckEndsQuicklyOnAFileBuiltToHoldIt)
{
    const std::string dir = MakeTestFolder("printer-link-check");
    ASSERT_FALSE(dir.empty());
    const std::string hostile = dir + "/hostile.db", normal = dir + "/normal.db";
    {
        // Each row's generated value is built from a 20 MB blob when it is checked. The rows
        // go in while the value is small; the schema is then changed behind SQLite's back.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(hostile.c_str(), &db), SQLITE_OK);
        // The generated column reads 20 + Seed while rows go in; writable_schema then rewrites its
        // definition so each checked row builds 20000000 zero bytes, hex encoded to 40000000
        // digits, each 0 doubled to 80000000 characters.
        const char* sql =
            "CREATE TABLE Logo (Seed INTEGER, Size INTEGER GENERATED ALWAYS AS "
            "(length(replace(hex(zeroblob(20 + Seed)),'0','ab'))) VIRTUAL NOT NULL);"
            "INSERT INTO Logo (Seed) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9);"
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_master SET sql = replace(sql, '20 + Seed', '20000000 + Seed') WHERE name = 'Logo';";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    {
        CppSQLite3DB db;
        db.open(normal.c_str());
        // Two thousand rows with an index and 2000-byte blobs give an ordinary file whose check
        // time sets the bound.
        db.execDML("CREATE TABLE Articoli (Id INTEGER PRIMARY KEY, Descrizione VARCHAR(22), Prezzo INTEGER, "
                   "Immagine BLOB);");
        db.execDML("CREATE INDEX ArticoliDescrizione ON Articoli (Descrizione);");
        db.execDML("BEGIN;");
        for (int i = 0; i < 2000; ++i)
            db.execDML(("insert into Articoli values (" + std::to_string(i) + ", 'Articolo " + std::to_string(i) +
                        "', " + std::to_string(i * 10) + ", zeroblob(2000));")
                           .c_str());
        db.execDML("COMMIT;");
    }
    // The normal file's check on this machine and build is the measure.
    HangBound bound;
    // TimePlain records how long the ordinary check takes; the hostile check must fail and end
    // within the bound this sets, so the test scales with the machine.
    bound.TimePlain([&] { EXPECT_TRUE(PassesIntegrityCheck(normal.c_str())); });
    EXPECT_TRUE(bound.Holds(HangBound::Time([&] { EXPECT_FALSE(PassesIntegrityCheck(hostile.c_str())); })));
    fs::remove_all(dir);
}

TEST_F(PrinterLinkFiles, PutStagesOnlyOnceThePrinterIsConnected)
{
    WriteAll(m_local / "keys.db", "keyboard");
    const CString staged = (m_local / "Keyboard.db").c_str();
    EXPECT_EQ(PutPrinterFile(CPrinterTarget::Lan("127.0.0.3"), (m_local / "keys.db").c_str(), "/Ftpdir/Keyboard.db",
                             staged),
              PrinterLinkResult::ConnectFailed);
    EXPECT_FALSE(fs::exists(m_local / "Keyboard.db"));
    // Connected but with no source file, staging fails and nothing reaches the printer's Ftpdir.
    EXPECT_EQ(PutPrinterFile(CPrinterTarget::Lan("127.0.0.2"), (m_local / "absent.db").c_str(), "/Ftpdir/Keyboard.db",
                             staged),
              PrinterLinkResult::StageFailed);
    EXPECT_FALSE(fs::exists(Ftp(0) / "Ftpdir" / "Keyboard.db"));
    EXPECT_EQ(PutPrinterFile(CPrinterTarget::Lan("127.0.0.2"), (m_local / "keys.db").c_str(), "/Ftpdir/Keyboard.db",
                             staged),
              PrinterLinkResult::Ok);
    // On success the printer's file and the staged local copy both hold the source's bytes.
    EXPECT_EQ(ReadAll(Ftp(0) / "Ftpdir" / "Keyboard.db"), "keyboard");
    EXPECT_EQ(ReadAll(m_local / "Keyboard.db"), "keyboard");
    // PutPrinterFile works only on LAN targets, so a drive target is NoTarget.
    EXPECT_EQ(PutPrinterFile(CPrinterTarget::Drive('F'), (m_local / "keys.db").c_str(), "/Ftpdir/Keyboard.db"),
              PrinterLinkResult::NoTarget);
}

TEST_F(PrinterLinkFiles, WorkingCopyNamesAvoidTakenNames)
{
    // A fresh name is 9 to 14 digits followed by _temp.db.
    EXPECT_TRUE(std::regex_match(MakeWorkingCopyName().str(), std::regex("[0-9]{9,14}_temp\\.db")));
    WriteAll(m_local / "5_temp.db", "");
    WriteAll(m_local / "5_1_temp.db", "");
    EXPECT_EQ(FreeWorkingCopyName(Folder(m_local), "6_temp.db"), "6_temp.db");
    // A taken 5_temp.db tries 5_1_temp.db, also taken, then 5_2_temp.db, which is free; a free
    // name comes back unchanged.
    EXPECT_EQ(FreeWorkingCopyName(Folder(m_local), "5_temp.db"), "5_2_temp.db");
}
