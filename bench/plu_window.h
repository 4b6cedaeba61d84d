// What the 50,000-PLU measures share: a database of the wizard's defaults with 50,000
// PLUs, and the editor's main window (offscreen) with that database open and the
// "Plu" category listed.
#pragma once

#include "stdafx.h"

#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "bench.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// Makes the database at `path` (untimed).
inline void MakePluDatabase(const std::string& path)
{
    CHaldurArmDlg::SetWizardDefaults();
    theApp.m_nNewPluCount = 50000;
    CppSQLite3DB db;
    db.open(path.c_str());
    CProductTargetFunctions functions;
    int stop = 0;
    functions.CreateDefaultDatabase(db, theApp, {}, &stop);
}

// Handles what is pending for the windows of this thread.
inline void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Whether a loader of the window holds its lock (a load is under way). The loader takes
// the lock before its first call into the window and frees it at its very end.
inline bool LoaderHoldsLock(CHaldurArmDlg& dlg)
{
    if (dlg.m_lock.Lock(0)) {
        dlg.m_lock.Unlock();
        return false;
    }
    return true;
}

// The main window, modeless and offscreen, on the database with "Plu" selected.
class PluWindow {
public:
    explicit PluWindow(const std::string& database)
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // A runtime folder of its own: the window's single-instance lock must not meet an
        // editor (or another bench) running beside it, which would end this program.
        char runtime[] = "/tmp/vornel-bench-run-XXXXXX";
        if (mkdtemp(runtime)) {
            m_runtime = runtime;
            setenv("VORNEL_RUNTIME_DIR", runtime, 1);
        }
        theApp.SetThreadLanguage();
        if (!m_dlg.Create(IDD_HALDURARM_DIALOG, nullptr)) {
            std::fprintf(stderr, "bench: the main window could not be made\n");
            std::exit(1);
        }
        m_dlg.m_db.open(database.c_str());
        m_dlg.m_lbCategories.AddString("Plu");
        m_dlg.m_lbCategories.SetCurSel(0);
        m_dlg.m_strTable = "Plu";
    }
    ~PluWindow()
    {
        m_dlg.DestroyWindow();
        if (!m_runtime.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_runtime, ec);
        }
    }
    CHaldurArmDlg& dlg() { return m_dlg; }

private:
    CHaldurArmDlg m_dlg;
    std::string m_runtime;
};

} // namespace bench
