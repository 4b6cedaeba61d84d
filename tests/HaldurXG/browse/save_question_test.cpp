// Saving onto the file the editor opened after another program changed it: the editor
// asks first; No keeps the file, the working copy and the modified flag; Yes saves.
#include "browse_fixture.h"

#include "PrinterExchange.h"
#include "testing/command.h"
#include "testing/sqlitewriter.h"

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

} // namespace

TEST_F(BrowseTest, SavingOntoTheOpenedFileAfterAnotherProgramChangedItAsksFirst)
{
    const fs::path target = DefaultCopy("shop.db");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenFromDisk(dlg, target);
        ASSERT_EQ(dlg.m_strDbName, "shop");
        dlg.m_db.execDML("update ProPrinterName set Description = 'mine' where Id = 1;");
        dlg.m_bModified = 1;
        const fs::path work = std::string(VafxHostPath(dlg.m_strWorkPath));

        SqliteWriter(target.string()).Run("update ProPrinterName set Description = 'theirs' where Id = 1;");
        const std::string theirs = ReadAll(target), working = ReadAll(work);
        const CString question = FormatString(IDS_FILE_CHANGED_BY_OTHER, "shop.db");

        SaveOnto(dlg, target, {IDNO});
        ASSERT_EQ(BoxTexts().size(), 2u);
        // The dialog's own question names the file as the user wrote it.
        EXPECT_EQ(std::string(BoxTexts()[0]), target.string() + " esiste gi\xC3\xA0.\nSostituirlo?");
        EXPECT_EQ(BoxTexts()[1], question);
        EXPECT_EQ(ReadAll(target), theirs);
        EXPECT_EQ(ReadAll(work), working);
        EXPECT_EQ(dlg.m_bModified, 1);

        SaveOnto(dlg, target, {IDYES, IDOK});
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{BoxTexts()[0], question, Str(IDS_SUCCESSFULLY_SAVED)}));
        EXPECT_EQ(PrinterName(target), "mine\n");
        EXPECT_EQ(dlg.m_bModified, 0);

        // Nobody changed it since the save: saved with no question.
        dlg.m_db.execDML("update ProPrinterName set Description = 'mine again' where Id = 1;");
        SaveOnto(dlg, target, {IDOK});
        EXPECT_EQ(BoxTexts().size(), 2u);
        EXPECT_EQ(BoxTexts().back(), Str(IDS_SUCCESSFULLY_SAVED));
        EXPECT_EQ(PrinterName(target), "mine again\n");
    });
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
