// Sending onto a printer's database that another program changed since it was fetched
// (before the send, or while the send waits for it): the editor asks first; a database
// with a trigger never reaches the printer; a full drive is named.
#include "link_fixture.h"

#include "testing/filesizelimit.h"
#include "testing/sqlitewriter.h"

#include <thread>

using namespace linktest;

namespace {

// The exact text of the question asked when another program changed the named file, so tests
// compare whole message texts and not just the resource id.
CString ChangedText(const char* name)
{
    return FormatString(IDS_FILE_CHANGED_BY_OTHER, name);
}

// Returns the texts of the message boxes the test driver has recorded, in the order shown, so
// comparing with a vector checks both how many boxes appeared and which.
std::vector<CString> BoxTexts()
{
    std::vector<CString> texts;
    for (const auto& box : TestDriver::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

} // namespace

// Each test gets a removable drive F whose printer database sits at usbF/Database/Register.db,
// created before the drive is registered so the fetch and send flows find it there.
class ReplaceOnDrive : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        MakeDatabase(PrinterDb(), 6, 1000);
        SetDrives({"F=" + (m_dir / "usbF").string() + ";type=removable;serial=0101-0100;label=PRINTER;free=100000000"});
    }
    fs::path PrinterDb() const { return m_dir / "usbF" / "Database" / "Register.db"; }
};

// DecideReplace asks only when a readable known stamp differs from the current one; no stamp, a
// stamp of a missing file, or a file removed since all replace without asking.
TEST(ReplaceDecision, AsksOnlyWhenTheFileChangedSinceItWasKnown)
{
    const std::string dir = MakeTestFolder("vornel-stamps");
    ASSERT_FALSE(dir.empty());
    const fs::path db = fs::path(dir) / "shop.db";
    MakeDatabase(db, 6);
    // Two reads of an unchanged file must give equal stamps, so the stamp holds only what the file
    // contains and nothing from the moment it was read.
    const DatabaseFileStamp opened = ReadDatabaseFileStamp(db.c_str());
    const DatabaseFileStamp same = ReadDatabaseFileStamp(db.c_str());
    SqliteWriter(db.string()).Run("update Department set Description = 'other';");
    const DatabaseFileStamp changed = ReadDatabaseFileStamp(db.c_str());
    const DatabaseFileStamp gone = ReadDatabaseFileStamp((fs::path(dir) / "gone.db").c_str());
    struct Case {
        const char* what;
        const DatabaseFileStamp* known;
        const DatabaseFileStamp& now;
        ReplaceStep step;
    } cases[] = {
        {"never read or written", nullptr, changed, ReplaceStep::Replace},
        {"unreadable when it was read", &gone, changed, ReplaceStep::Replace},
        {"untouched since", &opened, same, ReplaceStep::Replace},
        {"changed by another program", &opened, changed, ReplaceStep::Ask},
        {"removed since", &opened, gone, ReplaceStep::Replace},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideReplace(c.known, c.now), c.step) << c.what;
    fs::remove_all(dir);
}

TEST(ReplaceDecision, AskedRoundsCompareAgainstTheFileAsTheUserLastSawIt)
{
    // Stamps that differ only in digest[0] let a small number stand for a file's content, so equal
    // numbers compare as the same file.
    auto stamp = [](std::uint64_t content) {
        DatabaseFileStamp s;
        s.exists = s.database = true;
        s.pages = 1;
        s.digest[0] = (unsigned char)content;
        return s;
    };
    const DatabaseFileStamp known = stamp(1);
    struct Case {
        const char* what;
        const DatabaseFileStamp* known;
        std::vector<std::uint64_t> seen;   // the file's content at each round's check
        std::vector<bool> answers;          // Yes or No to each question
        DatabaseCopyResult result;
        int questions;
    } cases[] = {
        {"never known", nullptr, {7}, {}, DatabaseCopyResult::Ok, 0},
        {"untouched", &known, {1}, {}, DatabaseCopyResult::Ok, 0},
        {"changed, No", &known, {2}, {false}, DatabaseCopyResult::Declined, 1},
        {"changed, Yes", &known, {2, 2}, {true}, DatabaseCopyResult::Ok, 1},
        {"changed again while asking", &known, {2, 3, 3}, {true, true}, DatabaseCopyResult::Ok, 2},
        {"changed again, then No", &known, {2, 3}, {true, false}, DatabaseCopyResult::Declined, 2},
        {"back as it was known after a Yes", &known, {2, 1, 1}, {true, true}, DatabaseCopyResult::Ok, 2},
    };
    // Each round calls the copy with a check; a failed check declines the round and asks, and a
    // Yes starts a new round compared against what that round saw. For example, with seen {2, 3,
    // 3}: round 1 sees 2 against known 1 and asks, round 2 sees 3 against 2 and asks, and round 3
    // sees 3 against 3 and copies.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t round = 0, question = 0;
        const DatabaseCopyResult result = ReplaceRounds(
            c.known,
            [&](const DatabaseCopyCheck& check) {
                EXPECT_LT(round, c.seen.size()) << "a copy too many";
                // The index is clamped so an unexpected extra round reuses the last content
                // instead of reading past the vector; the EXPECT above already reports it.
                const DatabaseFileStamp now = stamp(c.seen[std::min(round, c.seen.size() - 1)]);
                ++round;
                return check(now) ? DatabaseCopyResult::Ok : DatabaseCopyResult::Declined;
            },
            [&] { return question < c.answers.size() && c.answers[question++]; });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ((int)question, c.questions);
        // Each listed content must have been checked exactly once, so a case with fewer rounds
        // than listed fails too.
        EXPECT_EQ(round, c.seen.size());
    }
    // A copy that fails otherwise asks nothing.
    int asked = 0;
    EXPECT_EQ(ReplaceRounds(&known, [](const DatabaseCopyCheck&) { return DatabaseCopyResult::Busy; },
                            [&] { return ++asked > 0; }),
              DatabaseCopyResult::Busy);
    EXPECT_EQ(asked, 0);
}

TEST_F(ReplaceOnDrive, ASendOntoADatabaseChangedSinceTheFetchAsksFirst)
{
    CString name;
    // Fetches the printer's database into m_temp; name is the working copy's file name, and the
    // fetch is what gives the send a known stamp to compare against.
    ASSERT_TRUE(RunOpenFlow(nullptr, CPrinterTarget::Drive('F'), name));
    const fs::path work = m_temp / name.str();
    SqliteWriter(work.string()).Run("update Department set Description = 'mine';");

    // Nobody touched the printer's database: sent with no question.
    ASSERT_TRUE(RunSaveFlow(nullptr, CPrinterTarget::Drive('F'), work.c_str(), 6));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(SingleValue(PrinterDb(), "select Description from Department;"), "mine");

    // Another program changes it; No keeps it as that program left it.
    SqliteWriter(PrinterDb().string()).Run("update Department set Description = 'other';");
    SqliteWriter(work.string()).Run("update Department set Description = 'mine again';");
    // The printer's file is kept byte for byte, so a No can be checked to leave it exactly as the
    // other program wrote it.
    const std::string theirs = ReadAll(PrinterDb());
    TestDriver::AnswerMessageBoxes({IDNO});
    EXPECT_FALSE(RunSaveFlow(nullptr, CPrinterTarget::Drive('F'), work.c_str(), 6));
    EXPECT_EQ(BoxTexts(), std::vector<CString>{ChangedText("Register.db")});
    EXPECT_EQ(ReadAll(PrinterDb()), theirs);

    // Yes replaces it.
    TestDriver::Reset();
    TestDriver::AnswerMessageBoxes({IDYES});
    EXPECT_TRUE(RunSaveFlow(nullptr, CPrinterTarget::Drive('F'), work.c_str(), 6));
    EXPECT_EQ(BoxTexts(), std::vector<CString>{ChangedText("Register.db")});
    EXPECT_EQ(SingleValue(PrinterDb(), "select Description from Department;"), "mine again");
}

TEST_F(ReplaceOnDrive, ADatabaseWithATriggerOnPluIsRefusedByTheSend)
{
    // This working copy was never fetched, so no changed-file question comes before the integrity
    // check.
    const fs::path work = m_temp / "66666_temp.db";
    MakeDatabase(work, 6);
    SqliteWriter(work.string())
        .Run("create table Plu (Id integer primary key, Description text);"
             "create trigger Wipe after update on Plu begin delete from Plu where Id <> new.Id; end;");
    const std::string before = ReadAll(PrinterDb());
    TestDriver::AnswerMessageBoxes({IDOK});
    EXPECT_FALSE(RunSaveFlow(nullptr, CPrinterTarget::Drive('F'), work.c_str(), 6));
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_INTEGRITY_CHECK_FAILED});
    EXPECT_EQ(ReadAll(PrinterDb()), before);
    // Only one entry may remain in the printer's Database folder, so the refused send must leave
    // no temporary or journal file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(PrinterDb().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(ReplaceOnDrive, ACommitThatLandsWhileTheSendWaitsIsAskedAbout)
{
    CString name;
    ASSERT_TRUE(RunOpenFlow(nullptr, CPrinterTarget::Drive('F'), name));
    const fs::path work = m_temp / name.str();
    SqliteWriter(work.string()).Run("update Department set Description = 'mine';");
    const std::string working = ReadAll(work);

    // Another program holds the printer's database with a change it commits while the
    // send waits for the lock.
    auto sendWhileTheyCommit = [&](const char* theirs, std::initializer_list<int> answers) {
        SqliteWriter other(PrinterDb().string());
        // BEGIN IMMEDIATE takes the write lock with the update still uncommitted, so the send has
        // to wait for the lock and finds the change only once the commit lands.
        EXPECT_EQ(other.Run(std::string("BEGIN IMMEDIATE; update Department set Description = '") + theirs + "';"),
                  "");
        // The thread captures other by reference, so it must be joined before the lambda returns
        // and other is destroyed.
        std::thread commit([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            other.Run("COMMIT;");
        });
        TestDriver::Reset();
        TestDriver::AnswerMessageBoxes(answers);
        const BOOL sent = RunSaveFlow(nullptr, CPrinterTarget::Drive('F'), work.c_str(), 6);
        commit.join();
        return sent;
    };
    EXPECT_FALSE(sendWhileTheyCommit("theirs", {IDNO}));
    EXPECT_EQ(BoxTexts(), std::vector<CString>{ChangedText("Register.db")});
    EXPECT_EQ(SingleValue(PrinterDb(), "select Description from Department;"), "theirs");
    // A declined send must leave the working copy untouched as well as the printer's file.
    EXPECT_EQ(ReadAll(work), working);

    EXPECT_TRUE(sendWhileTheyCommit("theirs again", {IDYES}));
    EXPECT_EQ(BoxTexts(), std::vector<CString>{ChangedText("Register.db")});
    EXPECT_TRUE(SameDatabase(PrinterDb(), work)) << "the working copy went whole";
}

TEST_F(ReplaceOnDrive, ACommitThatLandsAsASendLetsTheFileGoIsAskedAboutByTheNextSend)
{
    CString name;
    ASSERT_TRUE(RunOpenFlow(nullptr, CPrinterTarget::Drive('F'), name));
    const fs::path work = m_temp / name.str();
    SqliteWriter(work.string()).Run("update Department set Description = 'mine';");
    {
        // A reader holds the send's commit back until the other program waits for the
        // printer's file; that one commits the moment the send lets it go.
        SqliteWriter reader(PrinterDb().string());
        // The open read transaction keeps the send's commit from finishing until the release
        // thread ends it.
        reader.Run("BEGIN; SELECT count(*) FROM Department;");
        EagerWriter other(PrinterDb().string(), "update Department set Description = 'theirs';");
        bool waited = false, committed = false;
        std::thread release([&] {
            // The other writer is first seen waiting for the printer's file, and only then does
            // the reader let the send finish, so the other commit lands right after the send.
            waited = other.KeptWaiting();
            reader.Run("COMMIT;");
            committed = other.Committed();
        });
        EXPECT_TRUE(RunSaveFlow(nullptr, CPrinterTarget::Drive('F'), work.c_str(), 6));
        release.join();
        EXPECT_TRUE(waited && committed);
    }
    // The send itself saw no change, so it asked nothing, yet its result was overwritten straight
    // away.
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(SingleValue(PrinterDb(), "select Description from Department;"), "theirs");

    // The next send compares against what the previous send wrote, finds the other program's
    // commit, and asks.
    SqliteWriter(work.string()).Run("update Department set Description = 'mine again';");
    const std::string working = ReadAll(work);
    TestDriver::AnswerMessageBoxes({IDNO});
    EXPECT_FALSE(RunSaveFlow(nullptr, CPrinterTarget::Drive('F'), work.c_str(), 6));
    EXPECT_EQ(BoxTexts(), std::vector<CString>{ChangedText("Register.db")});
    EXPECT_EQ(SingleValue(PrinterDb(), "select Description from Department;"), "theirs");
    EXPECT_EQ(ReadAll(work), working);
}

TEST_F(ReplaceOnDrive, ASendOntoAFullDriveNamesTheFullDisk)
{
    const fs::path work = m_temp / "77777_temp.db";
    // The working database is built large enough to exceed the size limit below, so its copy onto
    // the drive fails partway.
    MakeDatabase(work, 6, 400000);
    const std::string before = ReadAll(PrinterDb());
    TestDriver::AnswerMessageBoxes({IDOK});
    {
        // The file size limit lasts only for this scope, so the later reads of the printer's file
        // are not limited.
        ScopedFileSizeLimit full(64 << 10);
        EXPECT_FALSE(SendPrinterDatabase(nullptr, CPrinterTarget::Drive('F'), work.c_str(), m_temp.c_str()));
    }
    ASSERT_EQ(BoxTexts().size(), 1u);
    const CString text = BoxTexts()[0];
    CString failed;
    failed.LoadString(IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED);
    // The message must begin with the copy-failed text and also carry the disk-full reason.
    EXPECT_EQ(text.Find(failed), 0) << text.str();
    EXPECT_NE(text.Find("disk is full"), -1) << text.str();
    EXPECT_EQ(ReadAll(PrinterDb()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(PrinterDb().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(ReplaceOnDrive, TriggersAreRefusedHoweverTheirSchemaRowsAreWritten)
{
    // Rows written through writable_schema, as a crafted file would hold them; SQLite
    // loads each as a trigger (the type column aside, it goes by the statement).
    const char* kBody = " Wipe after update on Plu begin delete from Plu where Id <> new.Id; end";
    struct Case {
        const char* type;
        const char* create;
    } cases[] = {
        {"Trigger", "CREATE TRIGGER"}, {"TRIGGER", "create trigger"}, {"trigger", "CREATE TEMP TRIGGER"},
        {"TrIgGeR", "create temporary/* a comment */trigger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.create);
        const fs::path work = m_temp / "88888_temp.db";
        MakeDatabase(work, 6);
        // Inserts a row directly into sqlite_master with rootpage 0, in the column order type,
        // name, tbl_name, rootpage, sql, bypassing CREATE TRIGGER.
        const std::string row = std::string("insert into sqlite_master values ('") + c.type + "', 'Wipe', 'Plu', 0, '" +
                                c.create + kBody + "');";
        // A Run result of an empty string means every statement succeeded.
        EXPECT_EQ(SqliteWriter(work.string())
                      .Run("create table Plu (Id integer primary key, Description text);"
                           "insert into Plu values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');"
                           "PRAGMA writable_schema = ON;" + row),
                  "");
        // The programs' connections run none of it.
        {
            CppSQLite3DB db;
            db.openOutsideFile(work.c_str());
            // If the trigger ran, updating row 1 would delete rows 2 to 4 and leave a count of 1.
            db.execDML("update Plu set Description = 'x' where Id = 1;");
            EXPECT_EQ(db.execScalar("select count(*) from Plu;"), 4);
        }
        // The integrity check must refuse each spelling of the type and each form of the create
        // statement, comments and TEMP variants included.
        EXPECT_FALSE(PassesIntegrityCheck(work.c_str()));
        // The same path is reused by the next case, so the file is removed after each one.
        fs::remove(work);
    }
}
