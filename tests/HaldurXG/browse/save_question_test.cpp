// Saving onto the file the editor opened after another program changed it (before the
// save, or while the save waits for its lock): the editor asks first; No keeps the file,
// the working copy and the modified flag; Yes saves. A program that only read the file
// is no change, and a disk without room is named.
#include "browse_fixture.h"

#include "PrinterExchange.h"
#include "testing/command.h"
#include "testing/filesizelimit.h"
#include "testing/sqlitewriter.h"

#include <thread>

using namespace browsetest;

namespace {

std::string PrinterName(const fs::path& db)
{
    return RunCommand("sqlite3 '" + db.string() + "' 'select Description from ProPrinterName where Id = 1;'");
}

std::vector<CString> BoxTexts()
{
    std::vector<CString> texts;
    for (const auto& box : TestDriver::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// "Save Database on Disk" onto `target` (which exists: Yes to the dialog's overwrite
// question) with the further answers given.
void SaveOnto(CHaldurArmDlg& dlg, const fs::path& target, std::initializer_list<int> answers)
{
    TestDriver::Reset();
    TestDriver::AnswerFileDialogs({target.c_str()});
    TestDriver::AnswerMessageBoxes({IDYES});
    TestDriver::AnswerMessageBoxes(answers);
    TestDriver::Click(&dlg, IDC_SAVE_DISK);
}

// The printer name of the database open in the window changed to 'mine', unsaved; the
// working copy's path.
fs::path ChangeItUnsaved(CHaldurArmDlg& dlg)
{
    dlg.m_db.execDML("update ProPrinterName set Description = 'mine' where Id = 1;");
    dlg.m_bModified = 1;
    return std::string(VafxHostPath(dlg.m_strWorkPath));
}

} // namespace

// Saving onto the opened file after another program changed it: before the save, or
// holding the file with a change that it commits while the save waits for the file.
class SaveAfterAnotherProgram : public BrowseTest {
protected:
    void Check(bool whileWaiting)
    {
        const fs::path target = DefaultCopy("shop.db");
        RunMainWindow([&](CHaldurArmDlg& dlg) {
            auto saveAfterTheirs = [&](const char* theirs, std::initializer_list<int> answers) {
                const std::string change =
                    std::string("update ProPrinterName set Description = '") + theirs + "' where Id = 1;";
                SqliteWriter other(target.string());
                if (!whileWaiting) {
                    other.Run(change);
                    SaveOnto(dlg, target, answers);
                    return;
                }
                EXPECT_EQ(other.Run("BEGIN IMMEDIATE; " + change), "");
                std::thread commit([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(800));
                    other.Run("COMMIT;");
                });
                SaveOnto(dlg, target, answers);
                commit.join();
            };
            OpenFromDisk(dlg, target);
            ASSERT_EQ(dlg.m_strDbName, "shop");
            const fs::path work = ChangeItUnsaved(dlg);
            const std::string working = ReadAll(work);
            const CString question = FormatString(IDS_FILE_CHANGED_BY_OTHER, "shop.db");

            saveAfterTheirs("theirs", {IDNO});
            ASSERT_EQ(BoxTexts().size(), 2u);
            // The dialog's own question names the file as the user wrote it.
            EXPECT_EQ(std::string(BoxTexts()[0]), target.string() + " esiste gi\xC3\xA0.\nSostituirlo?");
            EXPECT_EQ(BoxTexts()[1], question);
            EXPECT_EQ(PrinterName(target), "theirs\n");
            EXPECT_EQ(ReadAll(work), working);
            EXPECT_EQ(dlg.m_bModified, 1);

            saveAfterTheirs("theirs again", {IDYES, IDOK});
            EXPECT_EQ(BoxTexts(), (std::vector<CString>{BoxTexts()[0], question, Str(IDS_SUCCESSFULLY_SAVED)}));
            EXPECT_EQ(PrinterName(target), "mine\n");
            EXPECT_EQ(dlg.m_bModified, 0);
            EXPECT_EQ(RunCommand("sqlite3 '" + target.string() + "' .dump"),
                      RunCommand("sqlite3 '" + work.string() + "' .dump"))
                << "the working copy saved whole";

            // Nobody changed it since the save: saved with no question.
            dlg.m_db.execDML("update ProPrinterName set Description = 'mine again' where Id = 1;");
            SaveOnto(dlg, target, {IDOK});
            EXPECT_EQ(BoxTexts().size(), 2u);
            EXPECT_EQ(BoxTexts().back(), Str(IDS_SUCCESSFULLY_SAVED));
            EXPECT_EQ(PrinterName(target), "mine again\n");
        });
    }
};

TEST_F(SaveAfterAnotherProgram, ACommitBeforeTheSaveIsAskedAbout)
{
    Check(false);
}

TEST_F(SaveAfterAnotherProgram, ACommitThatLandsWhileTheSaveWaitsIsAskedAbout)
{
    Check(true);
}

TEST_F(BrowseTest, ACommitThatLandsAsASaveLetsTheFileGoIsAskedAboutByTheNextSave)
{
    const fs::path target = DefaultCopy("shop.db");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenFromDisk(dlg, target);
        ASSERT_EQ(dlg.m_strDbName, "shop");
        ChangeItUnsaved(dlg);
        {
            // A reader holds the save's commit back until the other program waits for the
            // file; that one commits the moment the save lets the file go.
            SqliteWriter reader(target.string());
            reader.Run("BEGIN; SELECT count(*) FROM ProPrinterName;");
            EagerWriter other(target.string(), "update ProPrinterName set Description = 'theirs' where Id = 1;");
            bool waited = false, committed = false;
            std::thread release([&] {
                waited = other.KeptWaiting();
                reader.Run("COMMIT;");
                committed = other.Committed();
            });
            SaveOnto(dlg, target, {IDOK});
            release.join();
            EXPECT_TRUE(waited && committed);
        }
        EXPECT_EQ(BoxTexts().back(), Str(IDS_SUCCESSFULLY_SAVED));
        ASSERT_EQ(PrinterName(target), "theirs\n");

        dlg.m_db.execDML("update ProPrinterName set Description = 'mine again' where Id = 1;");
        dlg.m_bModified = 1;
        const fs::path work = std::string(VafxHostPath(dlg.m_strWorkPath));
        const std::string working = ReadAll(work);
        SaveOnto(dlg, target, {IDNO});
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{BoxTexts()[0], FormatString(IDS_FILE_CHANGED_BY_OTHER, "shop.db")}));
        EXPECT_EQ(PrinterName(target), "theirs\n");
        EXPECT_EQ(ReadAll(work), working);
        EXPECT_EQ(dlg.m_db.execScalar("select count(*) from ProPrinterName where Description = 'mine again';"), 1);
        EXPECT_EQ(dlg.m_bModified, 1);
    });
}

TEST_F(BrowseTest, AReaderThatCheckpointsTheFileIsNoChange)
{
    const fs::path target = DefaultCopy("wal.db");
    // Committed work left in the file's -wal, as a program in WAL mode leaves it.
    ASSERT_TRUE(CommitLeftInWal(target.string(), "update ProPrinterName set Description = 'in the wal' where Id = 1;"));
    ASSERT_GT(fs::file_size(target.string() + "-wal"), 0u);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenFromDisk(dlg, target);
        ASSERT_EQ(dlg.m_strDbName, "wal");
        ChangeItUnsaved(dlg);

        // Another program reads it and, closing, moves those frames into the file.
        const std::string bytes = ReadAll(target);
        EXPECT_EQ(PrinterName(target), "in the wal\n");
        EXPECT_NE(ReadAll(target), bytes);

        SaveOnto(dlg, target, {IDOK});
        EXPECT_EQ(BoxTexts().size(), 2u) << "no question";
        EXPECT_EQ(BoxTexts().back(), Str(IDS_SUCCESSFULLY_SAVED));
        EXPECT_EQ(PrinterName(target), "mine\n");
    });
}

TEST_F(BrowseTest, ASaveOntoAFullDiskNamesTheFullDisk)
{
    const fs::path target = DefaultCopy("full.db");
    const std::string before = ReadAll(target);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenFromDisk(dlg, target);
        dlg.m_db.execDML("create table Filler (x);");
        dlg.m_db.execDML("insert into Filler select randomblob(1000) from "
                         "(with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) select i from n);");
        dlg.m_bModified = 1;
        for (const char* name : {"full.db", "new.db"}) {
            SCOPED_TRACE(name);
            const fs::path chosen = m_dir / name;
            {
                ScopedFileSizeLimit full(fs::file_size(target) + 8192);
                if (fs::exists(chosen))
                    SaveOnto(dlg, chosen, {IDOK});
                else {
                    TestDriver::Reset();
                    TestDriver::AnswerFileDialogs({chosen.c_str()});
                    TestDriver::AnswerMessageBoxes({IDOK});
                    TestDriver::Click(&dlg, IDC_SAVE_DISK);
                }
            }
            ASSERT_FALSE(BoxTexts().empty());
            const CString text = BoxTexts().back();
            EXPECT_EQ(text.Find(Str(IDS_IMPOSSIBLE_SAVE_SELECTED_PATH)), 0) << text.str();
            EXPECT_NE(text.Find("Disco pieno"), -1) << text.str();
            EXPECT_EQ(dlg.m_bModified, 1);
        }
        EXPECT_FALSE(fs::exists(m_dir / "new.db"));
    });
    EXPECT_EQ(ReadAll(target), before);
}

// A file SQLite finds damaged, or with a value over the bounds of a file from outside,
// is refused with the editor's own words, never SQLite's.
TEST_F(BrowseTest, ADamagedFileOrOneWithAnOversizedValueIsNotAValidDatabase)
{
    const fs::path oversized = DefaultCopy("oversized.db");
    Exec(oversized, "update _Boolean set Applicability = zeroblob(9000000) where Id = 1;");
    const fs::path damaged = DefaultCopy("damaged.db");
    {
        // Garbage over the pages after the schema's first one.
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(8192);
        const std::string garbage(fs::file_size(damaged) / 2, '\x5a');
        f.write(garbage.data(), (std::streamsize)garbage.size());
    }
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        for (const fs::path& file : {oversized, damaged}) {
            SCOPED_TRACE(file.filename().string());
            const size_t before = BoxTexts().size();
            TestDriver::AnswerMessageBoxes({IDOK});
            OpenFromDisk(dlg, file);
            const std::string name = file.filename().string();
            ASSERT_EQ(BoxTexts().size(), before + 1);
            const CString shown = BoxTexts().back();
            EXPECT_TRUE(shown == FormatString(IDS_NOT_VALID_DATABASE, name.c_str()) ||
                        shown == FormatString(IDS_NOT_SQLITE_DATABASE, name.c_str()))
                << shown.str();
            EXPECT_EQ(dlg.m_lbCategories.GetCount(), 0);
        }
    });
}
