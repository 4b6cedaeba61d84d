// Fetching and sending the printer database over FTP (printer simulator) and
// over a USB drive (a folder of the drive table).
#include "link_fixture.h"

#include <ctime>
#include <memory>
#include <regex>

using namespace linktest;

namespace {

// Matches only names made of digits followed by "_temp.db". For example, "22222_temp.db" matches
// and "Register.db" does not.
bool IsWorkingCopyName(const CString& name)
{
    return std::regex_match(name.str(), std::regex("[0-9]+_temp\\.db"));
}

} // namespace

class LanExchange : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            SimPrinter p;
            p.address = "127.0.0." + std::to_string(i + 2);
            p.serial = "01010100";
            p.matrf = "REG";
            p.frees = "8388608";
            p.ftpRoot = (m_dir / ("printer" + std::to_string(i))).string();
            fs::create_directories(fs::path(p.ftpRoot) / "Ftpdir");
            MakeDatabase(fs::path(p.ftpRoot) / "Database" / "Register.db", i == 3 ? 5 : 6, 300000);
            m_sim.printers.push_back(p);
        }
        m_sim.printers[1].password = "another";   // refuses the printer login
        m_sim.printers[2].dropAfter = 50000;      // breaks every download
        ASSERT_TRUE(m_sim.Start());
    }

    // Printer i listens at 127.0.0.(i+2). For example, Root(3) is the folder behind 127.0.0.5.
    fs::path Root(int i) const { return m_sim.printers[(size_t)i].ftpRoot; }
};

TEST_F(LanExchange, OpenFlowBringsThePrinterDatabaseIntoAFreshWorkingCopy)
{
    // An older copy goes, the working copy being edited stays.
    WriteAll(m_temp / "11111_temp.db", "old");
    // "11111_temp.db" is plain text and must be removed. "22222_temp.db" is a real database held
    // open below, standing for the copy in the editor, and must survive.
    MakeDatabase(m_temp / "22222_temp.db", 6);
    CppSQLite3DB open;
    open.open((m_temp / "22222_temp.db").c_str());

    CString name;
    ASSERT_TRUE(RunOpenFlow(nullptr, CPrinterTarget::Lan("127.0.0.2"), name));
    EXPECT_TRUE(IsWorkingCopyName(name)) << name.str();
    EXPECT_TRUE(SameFile(m_temp / name.str(), Root(0) / "Database" / "Register.db"));
    // The exact set proves two things at once: the stale copy was deleted, and nothing besides the
    // open copy and the new working copy was left in Temp.
    EXPECT_EQ(TempFiles(), (std::set<std::string>{"22222_temp.db", name.str()}));
    EXPECT_TRUE(Boxes().empty());
    // The database is closed only after the checks, so it stays open for the whole flow.
    open.close();
}

TEST_F(LanExchange, OpenFlowNeverFetchesOntoTheOpenWorkingCopy)
{
    // Working copies being edited under the names of the coming seconds.
    std::vector<std::unique_ptr<CppSQLite3DB>> open;
    std::set<std::string> names;
    // t runs from one second before now to three seconds after, which gives five names. The flow's
    // own time-stamped name could collide with any of them.
    for (time_t t = time(nullptr) - 1, end = t + 5; t < end; ++t) {
        tm lt{};
        localtime_r(&t, &lt);
        CString name;
        // %d does not pad with zeros, so month 3 gives "3", not "03". The names are built the same
        // way the collision case needs.
        name.Format("%d%d%d%d%d%d_temp.db", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min,
                    lt.tm_sec);
        // Version 3 differs from the printer's 6, so an overwrite of any of these files would show
        // in user_version.
        MakeDatabase(m_temp / name.str(), 3);
        open.push_back(std::make_unique<CppSQLite3DB>());
        open.back()->open((m_temp / name.str()).c_str());
        names.insert(name.str());
    }
    CString fetched;
    ASSERT_TRUE(RunOpenFlow(nullptr, CPrinterTarget::Lan("127.0.0.2"), fetched));
    EXPECT_EQ(names.count(fetched.str()), 0u) << fetched.str();
    EXPECT_TRUE(SameFile(m_temp / fetched.str(), Root(0) / "Database" / "Register.db"));
    for (const std::string& name : names)
        EXPECT_EQ(SingleValue(m_temp / name, "PRAGMA user_version;"), "3") << name;
    for (auto& db : open)
        db->close();
}

TEST_F(LanExchange, SaveFlowPutsTheDatabaseByteForByte)
{
    fs::path work = m_temp / "33333_temp.db";
    // The file is about 200000 bytes, well under the 8388608 free bytes the simulator reports.
    MakeDatabase(work, 6, 200000);
    ASSERT_TRUE(RunSaveFlow(nullptr, CPrinterTarget::Lan("127.0.0.2"), work.c_str(), 6));
    EXPECT_TRUE(SameFile(Root(0) / "Ftpdir" / "Register.db", work));
    EXPECT_TRUE(Boxes().empty()) << "8 MiB free: no warning";
    // The printer's own copy was read and removed again; the upload was staged.
    EXPECT_EQ(TempFiles(), (std::set<std::string>{"33333_temp.db", "Register.db"}));
}

TEST_F(LanExchange, OlderPrinterDatabaseStopsTheSaveAndLeavesNoCopy)
{
    fs::path work = m_temp / "33333_temp.db";
    MakeDatabase(work, 6);
    TestDriver::AnswerMessageBoxes({IDOK});
    EXPECT_FALSE(RunSaveFlow(nullptr, CPrinterTarget::Lan("127.0.0.5"), work.c_str(), 6));
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_PRINTER_DATABASE_OLDER});
    // Only the working copy remains in Temp. The printer copy that was read for the version check
    // has been removed.
    EXPECT_EQ(TempFiles(), std::set<std::string>{"33333_temp.db"});
    EXPECT_FALSE(fs::exists(Root(3) / "Ftpdir" / "Register.db"));
    // Version 0 or the same version lets the save go on.
    MakeDatabase(Root(3) / "Database" / "Register.db", 0);
    EXPECT_TRUE(RunSaveFlow(nullptr, CPrinterTarget::Lan("127.0.0.5"), work.c_str(), 6));
    MakeDatabase(Root(3) / "Database" / "Register.db", 6);
    EXPECT_TRUE(RunSaveFlow(nullptr, CPrinterTarget::Lan("127.0.0.5"), work.c_str(), 6));
}

TEST_F(LanExchange, RefusedLoginOrBrokenTransferIsAFailure)
{
    CString name;
    TestDriver::AnswerMessageBoxes({IDOK, IDOK});
    EXPECT_FALSE(RunOpenFlow(nullptr, CPrinterTarget::Lan("127.0.0.3"), name));
    EXPECT_FALSE(RunOpenFlow(nullptr, CPrinterTarget::Lan("127.0.0.4"), name));
    EXPECT_EQ(Boxes(), (std::vector<UINT>{IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE}));
    EXPECT_TRUE(TempFiles().empty()) << "no partial working copy";

    // A send to a printer that refuses the login stages nothing.
    fs::path work = m_temp / "33333_temp.db";
    MakeDatabase(work, 6);
    CString temp;
    // PrepareTempFolder creates the staging folder that SendPrinterDatabase writes into. It is
    // called directly here because the send is run without RunSaveFlow.
    ASSERT_TRUE(PrepareTempFolder(nullptr, temp));
    // Reset clears the boxes and answers recorded so far, so the next Boxes() counts only this
    // send.
    TestDriver::Reset();
    TestDriver::AnswerMessageBoxes({IDOK});
    EXPECT_FALSE(SendPrinterDatabase(nullptr, CPrinterTarget::Lan("127.0.0.3"), work.c_str(), temp));
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE});
    EXPECT_EQ(TempFiles(), std::set<std::string>{"33333_temp.db"});

    // Without the login setting no connection is tried.
    WriteAll(m_dir / "registry.ini", "");
    TestDriver::Reset();
    TestDriver::AnswerMessageBoxes({IDOK});
    EXPECT_FALSE(RunOpenFlow(nullptr, CPrinterTarget::Lan("127.0.0.2"), name));
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE});
}

// Only F gets a database and only J gets a folder. The G and H folders are never created.
class UsbExchange : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        fs::create_directories(m_dir / "usbJ");
        MakeDatabase(m_dir / "usbF" / "Database" / "Register.db", 6, 1000);
        // The default is 1048576 free bytes on F, rewritten per case by the low-space check.
        SetFreeSpace("1048576");
    }
    // F: the printer; G: a fixed disk and H: a LAN-only model's code (never
    // listed); J: a printer drive without a database.
    void SetFreeSpace(const std::string& free)
    {
        // The whole table is rewritten on each call, and only F carries a free value.
        SetDrives({"F=" + (m_dir / "usbF").string() + ";type=removable;serial=0101-0100;label=PRINTER;free=" + free,
                   "G=" + (m_dir / "fixed").string() + ";type=fixed;serial=0101-0100;label=DISK",
                   "H=" + (m_dir / "usbH").string() + ";type=removable;serial=0801-0100;label=LAN",
                   "J=" + (m_dir / "usbJ").string() + ";type=ramdisk;serial=01010100;label=EMPTY"});
    }
    fs::path PrinterDb() const { return m_dir / "usbF" / "Database" / "Register.db"; }
};

TEST_F(UsbExchange, OnlyPrinterDrivesOfKnownCodesAreListed)
{
    CProductTargetFunctions catalogue;
    for (bool save : {false, true}) {
        // The callback decides which product codes count. Open mode accepts any known code, and
        // save mode accepts codes compatible with 0101-0100.
        std::vector<PrinterDriveEntry> drives = FindPrinterDrives([&](const CString& code) {
            return save ? catalogue.AreProductCodesCompatible(code, "0101-0100") != FALSE
                        : catalogue.IsKnownProductCode(code) != FALSE;
        });
        // Both modes give the same two drives. G is dropped as a fixed disk and H for its code. J
        // is listed even though its serial has no dash and its folder has no database.
        ASSERT_EQ(drives.size(), 2u);
        EXPECT_EQ(drives[0].chLetter, 'F');
        EXPECT_EQ(drives[0].strProductCode, "0101-0100");
        EXPECT_EQ(drives[0].strLabel, "PRINTER");
        EXPECT_EQ(drives[1].chLetter, 'J');
    }
}

TEST_F(UsbExchange, OpenFlowCopiesTheDriveDatabase)
{
    CString name;
    // The open flow fetches from drive F's folder into a new working copy.
    ASSERT_TRUE(RunOpenFlow(nullptr, CPrinterTarget::Drive('F'), name));
    EXPECT_TRUE(SameDatabase(m_temp / name.str(), PrinterDb()));
    // The new working copy is the only file left in Temp.
    EXPECT_EQ(TempFiles(), std::set<std::string>{name.str()});

    // A printer address that is not a drive letter names no folder at all.
    fs::path cwd = fs::current_path();
    // The entries in the working folder are counted before the calls, so the check below can show
    // that no folder was created there.
    auto before = std::distance(fs::directory_iterator(cwd), fs::directory_iterator());
    // A USB target is built from an address that is not a drive letter.
    const CPrinterTarget notADrive = CPrinterTarget::FromConnection(PRINTER_CONNECTION_USB, "127.0.0.2");
    TestDriver::AnswerMessageBoxes({IDOK, IDOK});
    EXPECT_FALSE(RunOpenFlow(nullptr, notADrive, name));
    EXPECT_FALSE(RunSaveFlow(nullptr, notADrive, (m_temp / name.str()).c_str(), 6));
    EXPECT_EQ(std::distance(fs::directory_iterator(cwd), fs::directory_iterator()), before);
    // The open fails with an open error and the save with a missing-directory error, in that
    // order.
    EXPECT_EQ(Boxes(), (std::vector<UINT>{IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE, IDS_DATABASE_DIRECTORY_DOES_NOT}));
}

TEST_F(UsbExchange, SaveWarnsOnLowSpaceAndLeavesACheckedDatabase)
{
    struct Case {
        const char* free;
        int size;
        bool warns;
    } cases[] = {
        {"1048576", 1572864, true},      // 1 MiB free + 1.5 MiB database
        {"1048576", 2621440, false},     // 1 MiB free + 2.5 MiB database
        {"5000000000", 1000, false},     // more than 4 GiB free
    };
    for (const Case& c : cases) {
        // The trace carries the database size, so a failure tells which case it came from.
        SCOPED_TRACE(c.size);
        // Each case starts with no recorded boxes and no queued answers.
        TestDriver::Reset();
        SetFreeSpace(c.free);
        fs::path work = m_temp / "44444_temp.db";
        // The blob is 8192 bytes less than the case's size, leaving room for the rest of the file,
        // so the database ends up near the size the case names.
        MakeDatabase(work, 6, c.size - 8192);
        // An answer is queued only when a warning is expected.
        if (c.warns)
            TestDriver::AnswerMessageBoxes({IDOK});
        ASSERT_TRUE(RunSaveFlow(nullptr, CPrinterTarget::Drive('F'), work.c_str(), 6));
        EXPECT_EQ(Boxes(), c.warns ? std::vector<UINT>{IDS_DISK_SPACE_LOW} : std::vector<UINT>{});
        EXPECT_TRUE(SameDatabase(PrinterDb(), work));
        // The copy on the drive must pass SQLite's integrity check.
        EXPECT_EQ(SingleValue(PrinterDb(), "PRAGMA integrity_check;"), "ok");
        // The Database folder must hold just one file, so no staged or backup copy is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(PrinterDb().parent_path()), fs::directory_iterator()), 1);
    }
}

TEST_F(UsbExchange, FailedSendsKeepThePrinterDatabase)
{
    // No database on the drive yet: the version step finds nothing to copy.
    fs::path work = m_temp / "55555_temp.db";
    MakeDatabase(work, 6, 50000);
    SetFreeSpace("100000000");
    TestDriver::AnswerMessageBoxes({IDOK});
    // J's folder has no Database folder, so there is no printer version to read and the send
    // fails.
    EXPECT_FALSE(RunSaveFlow(nullptr, CPrinterTarget::Drive('J'), work.c_str(), 6));
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE});
    // The flow still leaves a Database folder on J.
    EXPECT_TRUE(fs::is_directory(m_dir / "usbJ" / "Database"));

    // A damaged (cut short) database fails its check on the drive; the
    // printer keeps the database it had.
    std::string data = ReadAll(work);
    // Cutting the working copy to half its bytes damages it.
    WriteAll(work, data.substr(0, data.size() / 2));
    // F's database is captured before the send, so the check below can show it was not replaced.
    std::string before = ReadAll(PrinterDb());
    TestDriver::Reset();
    TestDriver::AnswerMessageBoxes({IDOK});
    EXPECT_FALSE(RunSaveFlow(nullptr, CPrinterTarget::Drive('F'), work.c_str(), 6));
    // The damaged copy fails its check on the drive, and the only box shown is the integrity
    // failure.
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_INTEGRITY_CHECK_FAILED});
    EXPECT_TRUE(ReadAll(PrinterDb()) == before);
    // The Database folder holds one file, so the rejected copy was not left beside the printer's
    // own.
    EXPECT_EQ(std::distance(fs::directory_iterator(PrinterDb().parent_path()), fs::directory_iterator()), 1);
}
