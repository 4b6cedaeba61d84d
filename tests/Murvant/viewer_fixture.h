// What the viewer's window tests share: the main window run inside its modal loop with a
// single-instance folder of its own, and the wait for its loader or export worker.
#pragma once

#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "SelectDbDialog.h"
#include "printersim.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

inline void RunViewer(const std::function<void(CVornelMurvantDlg&)>& action)
{
    ASSERT_TRUE(UseNewRuntimeFolder());
    CVornelMurvantDlg dlg;
    TestDriver::OnDialog(IDD_MURVANT_DIALOG, [&](CDialog& d) {
        action(static_cast<CVornelMurvantDlg&>(d));
        d.EndDialog(IDCANCEL);
    });
    theApp.m_pMainWnd = &dlg;
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
}

// Whether the loader or export worker started last has ended.
inline bool ViewerWorkerEnded(CVornelMurvantDlg& dlg)
{
    return dlg.m_pWorker && ::WaitForSingleObject(dlg.m_pWorker->m_hThread, 0) == WAIT_OBJECT_0;
}

// Waits for the loader or export worker started last to end.
inline bool WaitViewerWorker(CVornelMurvantDlg& dlg)
{
    return TestDriver::PumpUntil([&] { return ViewerWorkerEnded(dlg); }, 60000);
}

// Selects the table list's line, which loads the table.
inline bool ShowFirstTable(CVornelMurvantDlg& dlg)
{
    dlg.m_tables.SetCurSel(0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TABLES, LBN_SELCHANGE), (LPARAM)dlg.m_tables.GetSafeHwnd());
    return WaitViewerWorker(dlg);
}

// A printer whose journal the viewer accepts (model 0A01-0100, "99MEX012345") at 127.0.0.21,
// serving `ftpRoot` (none when empty).
inline SimPrinter AcceptedJournalPrinter(const std::string& ftpRoot)
{
    SimPrinter printer;
    printer.address = "127.0.0.21";
    printer.serial = "0A010100";
    printer.matrf = "99MEX012345";
    printer.ftpRoot = ftpRoot;
    return printer;
}

// In "Selezione Database": the printer mode, on the loopback adapter (the search not run).
inline void ChoosePrintersOnLoopback(CDialog& d)
{
    auto& s = static_cast<CSelectDbDialog&>(d);
    TestDriver::Click(&d, IDC_MODE_PRINTER);
    CComboBox* combo = (CComboBox*)d.GetDlgItem(IDC_INTERFACES);
    for (size_t i = 0; i < s.m_adapters.size(); ++i)
        if (s.m_adapters[i].strAddresses.Left(4) == "127.") combo->SetCurSel((int)i);
}

// In "Selezione Database": the search on the loopback adapter, then the accepted printer's
// journal chosen; false when the search did not list it.
inline bool ChooseTheJournalOnLoopback(CDialog& d)
{
    ChoosePrintersOnLoopback(d);
    TestDriver::Click(&d, IDC_SEARCH_PRINTERS);
    CListBox* lines = (CListBox*)d.GetDlgItem(IDC_PRINTER_LINES);
    lines->SetCurSel(lines->FindStringExact(-1, "99MEX012345 - Giornale"));
    return lines->GetCurSel() >= 0;
}

// The accepted printer serving a journal of 50 rows from `dir`/printer over FTP, with the
// installed set's FTP login in a registry of `dir`; false when it could not be started.
inline bool StartJournalPrinter(PrinterSim& sim, const std::string& dir)
{
    std::filesystem::create_directories(dir + "/printer/D");
    if (!journalgen::MakeJournal(dir + "/printer/D/Journal.db", 50)) return false;
    sim.printers = {AcceptedJournalPrinter(dir + "/printer")};
    if (!sim.Start()) return false;
    std::ofstream(dir + "/registry.ini") << "[SOFTWARE\\Vornel\\PrinterLink]\nFtpUser=sz:Vornel\nFtpPassword=sz:VuviDova\n";
    setenv("VORNEL_REGISTRY", (dir + "/registry.ini").c_str(), 1);
    return true;
}

// Stops it and removes `dir` and the working copies.
inline void StopJournalPrinter(PrinterSim& sim, const std::string& dir)
{
    sim.Stop();
    unsetenv("VORNEL_REGISTRY");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(VafxHostPath(WorkingCopyFolder()));
}
