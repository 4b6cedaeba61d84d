// Sending onto a printer's database that another program changed since it was fetched:
// the editor asks first; and a database with a trigger never reaches the printer.
#include "link_fixture.h"

#include "testing/sqlitewriter.h"

using namespace linktest;

namespace {

CString ChangedText(const char* name)
{
    return FormatString(IDS_FILE_CHANGED_BY_OTHER, name);
}

std::vector<CString> BoxTexts()
{
    std::vector<CString> texts;
    for (const auto& box : TestDriver::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

} // namespace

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

TEST(ReplaceDecision, AsksOnlyWhenTheFileChangedSinceItWasKnown)
{
    const std::string dir = MakeTestFolder("vornel-stamps");
    ASSERT_FALSE(dir.empty());
    const fs::path db = fs::path(dir) / "shop.db";
    MakeDatabase(db, 6);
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

TEST_F(ReplaceOnDrive, ASendOntoADatabaseChangedSinceTheFetchAsksFirst)
{
    CString name;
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
    EXPECT_EQ(std::distance(fs::directory_iterator(PrinterDb().parent_path()), fs::directory_iterator()), 1);
}
