// The exports run in the same long-operation frame as every other job: after any of
// them, a category load that follows is still guarded (Delete and a dropped file start
// nothing while it runs) and the frame's count of running jobs stays balanced.
#include "browse_fixture.h"

#include "ui/wnd/wndimpl.h"

using namespace browsetest;

namespace {

std::map<int, bool> ControlStates(CHaldurArmDlg& dlg)
{
    std::map<int, bool> states;
    for (int id : CHaldurArmDlg::kLongOperationControls)
        states[id] = dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
    return states;
}

struct ExportCase {
    int button;
    const char* file;
};

const ExportCase kExports[] = {
    {IDC_EXPORT_CATEGORY, "category.txt"},
    {IDC_EXPORT_CATEGORY, "category.xls"},
    {IDC_EXPORT_DATABASE, "database.txt"},
    {IDC_EXPORT_DATABASE, "database.xls"},
};

// Runs one export through its button and waits until its frame has ended.
void RunExport(CHaldurArmDlg& dlg, const ExportCase& c, const fs::path& dir, int& lowestCount)
{
    TestDriver::AnswerFileDialogs({(dir / c.file).c_str()});
    TestDriver::Click(&dlg, c.button);
    // The frame is counted from the moment the file is chosen until the export ends.
    ASSERT_TRUE(TestDriver::PumpUntil([&] { return fs::exists(dir / c.file) && TestDriver::FileDialogs().size() > 0; },
                                      30000));
    ASSERT_TRUE(TestDriver::PumpUntil(
        [&] {
            lowestCount = std::min(lowestCount, dlg.m_nRunningJobs.load());
            return dlg.GetDlgItem(c.button)->IsWindowEnabled() && dlg.m_nRunningJobs.load() == 0;
        },
        30000));
}

bool LoaderRuns(CHaldurArmDlg& dlg)
{
    if (dlg.m_lock.Lock(0)) {
        dlg.m_lock.Unlock();
        return false;
    }
    return true;
}

} // namespace

TEST_F(BrowseTest, AfterEachExportALoadIsStillGuardedAndGivesTheControlsBack)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out", dropped = DefaultCopy("dropped.db");
    MakeExportTables(db, 150000);
    fs::create_directories(out);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        PrepareExports(dlg, db, {"Cliente", "Plu"});
        const CString source = dlg.m_strSourcePath;

        // The controls as a load of Plu leaves them, with no export before it.
        SelectCategory(dlg, "Plu");
        const std::map<int, bool> afterLoad = ControlStates(dlg);

        int lowest = 0;
        for (const ExportCase& c : kExports) {
            SCOPED_TRACE(c.file);
            SelectCategory(dlg, "Cliente");
            const std::map<int, bool> beforeExport = ControlStates(dlg);
            RunExport(dlg, c, out, lowest);
            EXPECT_EQ(ControlStates(dlg), beforeExport) << "the export gives the controls back";

            // A long load: once its frame is up and it has listed a row, the window
            // is not pumped until the checks are done, so the load cannot end meanwhile.
            dlg.m_lbCategories.SetCurSel(dlg.m_lbCategories.FindStringExact(-1, "Plu"));
            dlg.OnSelectCategory();
            ASSERT_TRUE(TestDriver::PumpUntil(
                [&] { return LoaderRuns(dlg) && dlg.m_btnStop.IsWindowVisible() && dlg.m_lbElements.GetCount() > 0; },
                30000));
            EXPECT_TRUE(dlg.IsLongOperationRunning());

            dlg.m_lbElements.SetSel(0, TRUE);
            TestDriver::PressKey(&dlg, VK_DELETE);
            auto* drop = new vafx::DropData;
            drop->files.emplace_back(dropped.c_str());
            dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
            EXPECT_TRUE(TestDriver::MessageBoxes().empty()) << "Delete asked its question during the load";
            EXPECT_EQ(dlg.m_strSourcePath, source) << "the dropped file was opened during the load";

            ASSERT_TRUE(TestDriver::PumpUntil([&] { return !LoaderRuns(dlg) && !dlg.IsLongOperationRunning(); }, 30000));
            TestDriver::Pump(10);
            EXPECT_EQ(ControlStates(dlg), afterLoad) << "the load gives the controls back";
            EXPECT_EQ(dlg.m_nRunningJobs.load(), 0);
        }
        EXPECT_EQ(lowest, 0) << "the count of running jobs went below zero";
    });
    EXPECT_EQ(std::count(TestDriver::DialogsOpened().begin(), TestDriver::DialogsOpened().end(), IDD_SELECT_PRINTER), 0);
}

TEST_F(BrowseTest, TenExportsAndTenLoadsLeaveTheJobCountAtZero)
{
    const fs::path db = m_dir / "tables.db", out = m_dir / "out";
    MakeExportTables(db, 50);
    fs::create_directories(out);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        PrepareExports(dlg, db, {"Plu"});
        int lowest = 0;
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            dlg.m_lbCategories.SetCurSel(0);
            LoadCategory(dlg);
            EXPECT_EQ(dlg.m_lbElements.GetCount(), 50);
            EXPECT_EQ(dlg.m_nRunningJobs.load(), 0) << "after load " << i;
            fs::remove_all(out);
            fs::create_directories(out);
            RunExport(dlg, kExports[i % 4], out, lowest);
            EXPECT_EQ(dlg.m_nRunningJobs.load(), 0) << "after export " << i;
        }
        EXPECT_EQ(lowest, 0);
    });
}
