// Opening printer databases: the default database fitted to a model, disk and drop
// with their version limits, refusals that leave the window as it was.
#include "browse_fixture.h"

#include "testing/crafteddb.h"
#include "testing/filesizelimit.h"

using namespace browsetest;

namespace {

// The defaults are the opposite of what the first test expects, so a field that Capture failed to
// set would fail its check instead of passing by chance.
struct OpenedState {
    std::vector<CString> categories;
    CString version, printerName;
    bool logos = true, scroll = true, nameShown = false, zeroings = false, ethernet = true;
    bool saveDisk = false, savePrinter = false;
};

OpenedState Capture(CHaldurArmDlg& dlg)
{
    OpenedState s;
    s.categories = Lines(dlg.m_lbCategories);
    s.version = TestDriver::GetText(&dlg, IDC_DATABASE_VERSION);
    s.logos = dlg.m_btnLogos.IsWindowEnabled() != FALSE;
    s.scroll = dlg.m_btnScrollText.IsWindowEnabled() != FALSE;
    // The name counts as shown only when both the edit field and its change button are visible.
    s.nameShown = dlg.m_editPrinterName.IsWindowVisible() && dlg.m_btnChange.IsWindowVisible();
    s.zeroings = dlg.m_btnZeroings.IsWindowEnabled() != FALSE;
    s.ethernet = dlg.m_btnEthernet.IsWindowEnabled() != FALSE;
    s.saveDisk = dlg.m_btnSaveDisk.IsWindowEnabled() != FALSE;
    s.savePrinter = dlg.m_btnSavePrinter.IsWindowEnabled() != FALSE;
    return s;
}

// The string ids of the message boxes shown, among those an open may show.
std::vector<UINT> Boxes()
{
    // Matches each message box against every known string: either the texts are equal, or the
    // string holds "%s" and the box text has the same part before it and the same part after it; a
    // box that matches none gets 0.
    static const UINT known[] = {IDS_VERSION_NOT_SUPPORTED, IDS_NOT_VALID_DATABASE, IDS_NOT_SQLITE_DATABASE,
                                 IDS_PRINTER_DATABASE_CORRUPTED, IDS_SAVE_BEFORE_PROCEEDING,
                                 IDS_IMPOSSIBLE_SAVE_SELECTED_PATH, IDS_SUCCESSFULLY_SAVED, IDS_SAVE_BEFORE_EXIT};
    std::vector<UINT> ids;
    for (const auto& box : TestDriver::MessageBoxes()) {
        UINT id = 0;
        // There is no break, so when several strings match, the last one in the list wins.
        for (UINT k : known) {
            CString format = Str(k);
            const int arg = format.Find("%s");
            const CString tail = arg >= 0 ? format.Mid(arg + 2) : CString();
            if (box.text == format || (arg >= 0 && box.text.Left(arg) == format.Left(arg) &&
                                       box.text.Right(tail.GetLength()) == tail))
                id = k;
        }
        ids.push_back(id);
    }
    return ids;
}

} // namespace

TEST_F(BrowseTest, DefaultDatabaseListsTheModelsCategoriesAndToolButtons)
{
    OpenedState s;
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::Click(&dlg, IDC_OPEN_DEFAULT);
        s = Capture(dlg);
        EXPECT_EQ(dlg.m_strDbName, "default");
        EXPECT_TRUE(dlg.m_btnOpenDefault.IsWindowEnabled());
        EXPECT_EQ(dlg.m_bModified, 0);
    });
    const std::vector<CString> expected = {"Convenzione", "Società", "Cliente", "Reparto", "Gruppo reparto",
                                           "Intestazione fattura", "Intestazione", "Modificatore", "Operatore",
                                           "Pagamento", "Plu", "Stampante remota", "Aliquota IVA",
                                           "Gruppo aliquota IVA", "Unità di misura"};
    EXPECT_EQ(s.categories, expected);
    // The default database reports version 6, and the network button is off for the model in use.
    EXPECT_EQ(s.version, "6");
    EXPECT_FALSE(s.logos);
    EXPECT_FALSE(s.scroll);
    EXPECT_TRUE(s.nameShown);
    EXPECT_TRUE(s.zeroings);
    EXPECT_FALSE(s.ethernet);
    EXPECT_TRUE(s.saveDisk && s.savePrinter);
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());

    // A second window with another model must turn the network button on; `s` still holds false
    // from the first capture, so only a new Capture can make this pass.
    UseModel("0801-0100");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        TestDriver::Click(&dlg, IDC_OPEN_DEFAULT);
        s = Capture(dlg);
    });
    EXPECT_TRUE(s.ethernet) << "the network settings apply to this model";
}

TEST_F(BrowseTest, VersionLimitsAndValidationRefuseWithoutReplacingTheOpenDatabase)
{
    const fs::path v7 = DefaultCopy("seven.db", "PRAGMA user_version = 7;");
    const fs::path v11 = DefaultCopy("eleven.db", "PRAGMA user_version = 11;");
    // The tampered copy changes one Applicability value, which the open refuses as not a valid
    // database even though SQLite can read the file.
    const fs::path tampered =
        DefaultCopy("tampered.db", "update OptWorking set Applicability = Applicability - 1 where Id = 1;");
    const fs::path notSqlite = m_dir / "notes.db";
    WriteAll(notSqlite, "just some text, not a database");

    RunMainWindow([&](CHaldurArmDlg& dlg) {
        // No database yet: a refusal leaves nothing open and nothing saveable.
        TestDriver::AnswerMessageBoxes({IDOK});
        OpenFromDisk(dlg, v11);
        EXPECT_FALSE(dlg.m_btnSaveDisk.IsWindowEnabled());
        EXPECT_FALSE(dlg.m_btnSavePrinter.IsWindowEnabled());
        EXPECT_TRUE(dlg.m_strWorkPath.IsEmpty());

        // Version 7 opens from disk.
        OpenFromDisk(dlg, v7);
        EXPECT_EQ(TestDriver::GetText(&dlg, IDC_DATABASE_VERSION), "7");
        EXPECT_EQ(dlg.m_strDbName, "seven");
        const CString openPath = dlg.m_strWorkPath;
        // Marked as modified so that every later open first asks whether to save.
        dlg.m_bModified = 1;  // unsaved changes in the open copy

        // Each refusal keeps the open copy, its flag and its lists.
        const auto refused = [&](const std::function<void()>& attempt) {
            TestDriver::AnswerMessageBoxes({IDNO, IDOK});  // no save; the refusal
            attempt();
            EXPECT_EQ(dlg.m_strWorkPath, openPath);
            EXPECT_EQ(dlg.m_bModified, 1);
            EXPECT_EQ(dlg.m_nDbVersion, 7);
            EXPECT_EQ(dlg.m_lbCategories.GetCount(), 15);
            EXPECT_TRUE(fs::exists(std::string(VafxHostPath(openPath))));
        };
        refused([&] { dlg.OpenDroppedFile(v7.c_str()); });
        refused([&] { dlg.OpenDroppedFile(v11.c_str()); });
        refused([&] { OpenFromDisk(dlg, v11); });
        refused([&] { OpenFromDisk(dlg, tampered); });
        refused([&] { OpenFromDisk(dlg, notSqlite); });
        // Only the open working copy is left in the Temp folder.
        int files = 0;
        for (auto& e : fs::directory_iterator(m_temp))
            files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1);
    });
    // The first refusal has nothing to save, so it shows only the version box; each of the five
    // later attempts shows the save question (answered No) and then its refusal. The dropped
    // version 7 file is refused as well, while the same file opened from disk was accepted.
    EXPECT_EQ(Boxes(), (std::vector<UINT>{IDS_VERSION_NOT_SUPPORTED, IDS_SAVE_BEFORE_PROCEEDING,
                                          IDS_VERSION_NOT_SUPPORTED, IDS_SAVE_BEFORE_PROCEEDING,
                                          IDS_VERSION_NOT_SUPPORTED, IDS_SAVE_BEFORE_PROCEEDING,
                                          IDS_VERSION_NOT_SUPPORTED, IDS_SAVE_BEFORE_PROCEEDING,
                                          IDS_NOT_VALID_DATABASE, IDS_SAVE_BEFORE_PROCEEDING,
                                          IDS_NOT_SQLITE_DATABASE}));
    const auto& boxes = TestDriver::MessageBoxes();
    // Index 8 is the refusal of the tampered file, which must name it.
    EXPECT_NE(boxes[8].text.Find("tampered.db"), -1) << boxes[8].text.GetString();
    EXPECT_NE(boxes.back().text.Find("notes.db"), -1) << boxes.back().text.GetString();
}

TEST_F(BrowseTest, LongSourceNamesAreShortenedOnlyInTheNameField)
{
    const fs::path longName = DefaultCopy("abcdefghijklmnopqrstuvwxy.db");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        OpenFromDisk(dlg, longName);
        // The name field keeps 19 characters and adds "...", while the save-as name keeps the
        // whole 25-character stem.
        EXPECT_EQ(dlg.m_strDbName, "abcdefghijklmnopqrs...");
        EXPECT_EQ(dlg.m_strSaveAsName, "abcdefghijklmnopqrstuvwxy");
    });
}

// For every crafted file, a damaged one must end with a single box equal to the not-SQLite refusal
// formatted with its file name; an undamaged one must open with no box and show its stem as the
// name.
TEST_F(BrowseTest, DamagedAndCraftedFilesEndTheirOpenAtOnceWithTheRefusalOfADamagedFile)
{
    const fs::path real = DefaultCopy("real.db");
    const auto crafted = MakeCraftedDatabases(m_dir.string(), real.string());
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        for (const CraftedDatabase& c : crafted) {
            SCOPED_TRACE(c.what);
            const std::string name = fs::path(c.file).filename().string();
            const size_t boxes = TestDriver::MessageBoxes().size();
            if (c.damaged)
                TestDriver::AnswerMessageBoxes({IDOK});
            // The work is counted in bytes read and written, whatever the machine's speed:
            // the file's pages to its claimed count would be zeros without end.
            const long long before = ProcessIoBytes();
            {
                // 64 << 20 is 64 MiB.
                ScopedFileSizeLimit failsFirst(64 << 20);   // a copy to the claim would fill the disk
                OpenFromDisk(dlg, c.file);
            }
            // The read and write bound grows with the file: a file plus WAL of 1 MiB allows 16 MiB
            // + 16 MiB = 32 MiB of I/O, so reading pages up to a claimed count that the file lacks
            // would go past it.
            EXPECT_LE(ProcessIoBytes() - before, 16 * FileAndWalBytes(c.file) + (16 << 20));
            if (c.damaged) {
                ASSERT_EQ(TestDriver::MessageBoxes().size(), boxes + 1);
                EXPECT_EQ(TestDriver::MessageBoxes().back().text, FormatString(IDS_NOT_SQLITE_DATABASE, name.c_str()));
            } else {
                EXPECT_EQ(TestDriver::MessageBoxes().size(), boxes);
                EXPECT_EQ(dlg.m_strDbName, fs::path(c.file).stem().string().c_str());
            }
        }
    });
}
