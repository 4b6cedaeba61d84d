// The frame every long job of the main window runs in: the operation controls are
// recorded and disabled, the status text blinks, "Stop" ends the job, and at the end
// exactly the controls that were enabled come back.
#include "stdafx.h"

#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <set>

namespace {

void UsePrivateRuntimeFolder()
{
    ASSERT_TRUE(UseNewRuntimeFolder());
}

std::atomic<int> g_unitsDone{0};
std::atomic<bool> g_jobEnded{false};

// A job of the frame's shape: units until "Stop", each unit a step of the bar.
UINT TestJob(LPVOID param)
{
    auto* dlg = static_cast<CHaldurArmDlg*>(param);
    theApp.SetThreadLanguage();
    dlg->BeginLongOperation(IDS_STATUS_EXPORT, 100000);
    while (!dlg->IsStopRequested()) {
        dlg->m_progress.StepIt();
        ++g_unitsDone;
        Sleep(5);
    }
    dlg->EndLongOperation();
    g_jobEnded = true;
    return 0;
}

} // namespace

TEST(LongOperation, DisablesTheEnabledControlsBlinksAndStopsAndRestoresExactlyThoseControls)
{
    UsePrivateRuntimeFolder();
    theApp.SetThreadLanguage();
    g_unitsDone = 0;
    g_jobEnded = false;

    const int toolButtons[] = {1078, 1079, 1154, 1155, 1192, 1157, 57670, IDOK};
    std::map<int, bool> before, during, after, toolsBefore, toolsDuring;
    std::set<CString> statusTexts;
    bool stopShown = false, progressShown = false, stopHiddenAfter = false, progressHiddenAfter = false;
    bool deleteIgnored = false;
    int stopFlagAfter = -1;
    int progressUpper = 0;

    TestDriver::OnDialog(IDD_HALDURARM_DIALOG, [&](CDialog& d) {
        auto& dlg = static_cast<CHaldurArmDlg&>(d);
        // One control enabled that starts disabled, one disabled that starts enabled.
        dlg.GetDlgItem(IDC_REFRESH)->EnableWindow(TRUE);
        dlg.GetDlgItem(IDC_OPEN_DISK)->EnableWindow(FALSE);
        for (int id : CHaldurArmDlg::kLongOperationControls)
            before[id] = dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
        for (int id : toolButtons)
            toolsBefore[id] = dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;

        dlg.m_pWorker = AfxBeginThread(TestJob, &dlg);
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return g_unitsDone.load() > 3; }));
        for (int id : CHaldurArmDlg::kLongOperationControls)
            during[id] = dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
        for (int id : toolButtons)
            toolsDuring[id] = dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
        stopShown = dlg.m_btnStop.IsWindowVisible() && dlg.m_btnStop.IsWindowEnabled();
        progressShown = dlg.m_progress.IsWindowVisible() != FALSE;
        int lower = 0;
        dlg.m_progress.GetRange(lower, progressUpper);

        // The status line is hidden and shown in turn by timer 1.
        TestDriver::PumpUntil([&] {
            statusTexts.insert(TestDriver::GetText(&dlg, IDC_STATUS));
            return statusTexts.size() >= 2;
        }, 4000);

        // Delete, with an element selected, starts no deletion while the job runs.
        dlg.m_lbElements.AddString("1");
        dlg.m_lbElements.SetSel(0, TRUE);
        dlg.m_lbElements.SetFocus();
        TestDriver::PressKey(&dlg, VK_DELETE);
        deleteIgnored = dlg.IsLongOperationRunning() && TestDriver::MessageBoxes().empty();

        TestDriver::Click(&dlg, IDC_STOP);
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return g_jobEnded.load(); }));
        TestDriver::Pump(50);
        for (int id : CHaldurArmDlg::kLongOperationControls)
            after[id] = dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
        stopHiddenAfter = !dlg.m_btnStop.IsWindowVisible() && !dlg.m_btnStop.IsWindowEnabled();
        progressHiddenAfter = !dlg.m_progress.IsWindowVisible() && dlg.m_progress.GetPos() == 0;
        stopFlagAfter = dlg.m_bStop;
        dlg.EndDialog(IDOK);
    });

    CHaldurArmDlg dlg;
    dlg.DoModal();

    ASSERT_EQ(before.size(), 17u);
    EXPECT_TRUE(before[IDC_REFRESH]);
    EXPECT_FALSE(before[IDC_OPEN_DISK]);
    for (auto [id, enabled] : during)
        EXPECT_FALSE(enabled) << "control " << id << " during the job";
    for (auto [id, enabled] : after)
        EXPECT_EQ(enabled, before[id]) << "control " << id << " after the job";
    for (auto [id, enabled] : toolsDuring)
        EXPECT_EQ(enabled, toolsBefore[id]) << "tool button " << id << " keeps its state";
    EXPECT_TRUE(stopShown);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(progressUpper, 100000) << "the bar's range takes the whole total";
    EXPECT_EQ(statusTexts, (std::set<CString>{"", "Stampa in corso..."}));
    EXPECT_TRUE(deleteIgnored);
    EXPECT_TRUE(stopHiddenAfter);
    EXPECT_TRUE(progressHiddenAfter);
    EXPECT_EQ(stopFlagAfter, 0);
}
