// What the PLU measures share: a database of the wizard's defaults with many PLUs (or one
// given on the command line), the editor's main window (offscreen) with that database open
// and the "Plu" category selected, and the waits and checks on its element list.
#pragma once

#include "stdafx.h"

#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "bench_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace bench {

// The wizard's defaults with `count` new PLUs.
inline void SetPluDefaults(int count)
{
    CHaldurArmDlg::SetWizardDefaults();
    theApp.m_nNewPluCount = count;
}

// A new database at `path` of the defaults set.
inline void CreatePluDatabase(const std::string& path)
{
    CppSQLite3DB db;
    db.open(path.c_str());
    CProductTargetFunctions functions;
    int stop = 0;
    functions.CreateDefaultDatabase(db, theApp, {}, &stop);
}

inline void MakePluDatabase(const std::string& path, int count)
{
    SetPluDefaults(count);
    CreatePluDatabase(path);
}

// The PLUs of a database, counted by the sqlite3 tool.
inline long long PluRows(const std::string& database)
{
    return Sqlite3Number(database, "select count(*) from Plu;");
}

// The database a measure works on: the one named on the command line (argv[1]), which must
// hold PLUs, or else a new one of `count` PLUs in the scratch folder.
inline std::string PluInput(int argc, char** argv, const Scratch& scratch, int count)
{
    if (argc > 1) {
        const std::string given = argv[1];
        CheckGivenDatabase(given, "Plu", "no database at " + given, given + " has no Plu table",
                           "the Plu table of " + given + " is empty");
        return given;
    }
    const std::string made = scratch.file("plu.db");
    MakePluDatabase(made, count);
    return made;
}

// Handles the window's messages until every worker it started has ended (a load, an export,
// a deletion and the reload that follows it) and no frame is shown; fails after two minutes.
inline void WaitWorkers(CHaldurArmDlg& dlg)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (dlg.m_nLiveWorkers.load() > 0 || dlg.IsLongOperationRunning()) {
        Pump();
        if (std::chrono::steady_clock::now() > limit)
            Fail("the window's worker did not end within two minutes");
        std::this_thread::yield();
    }
    Pump();
}

// Selecting the category as the user does, until the element list is filled.
inline void FillList(CHaldurArmDlg& dlg)
{
    dlg.OnSelectCategory();
    WaitWorkers(dlg);
}

// The element list holds `rows` rows, numbered from 1, the last one "<rows>. ...".
inline void CheckList(CHaldurArmDlg& dlg, long long rows)
{
    const int count = dlg.m_lbElements.GetCount();
    Check(count == rows, "the element list shows " + std::to_string(count) + " rows, not " + std::to_string(rows));
    CString first, last;
    dlg.m_lbElements.GetText(0, first);
    dlg.m_lbElements.GetText(count - 1, last);
    Check(first.Left(3) == "1. ", "the element list's first row");
    Check(last.Left(last.Find(' ')) == CString((std::to_string(rows) + ".").c_str()), "the element list's last row");
}

// The bytes of the texts the element list shows.
inline long long ListTextBytes(CHaldurArmDlg& dlg)
{
    long long bytes = 0;
    for (int i = 0, n = dlg.m_lbElements.GetCount(); i < n; ++i)
        bytes += dlg.m_lbElements.GetTextLen(i);
    return bytes;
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
        if (!mkdtemp(runtime))
            Fail(std::string("mkdtemp: ") + std::strerror(errno));
        m_runtime = PrivateFolder(runtime);  // 0700 whatever the umask
        setenv("VORNEL_RUNTIME_DIR", runtime, 1);
        theApp.SetThreadLanguage();
        if (!m_dlg.Create(IDD_HALDURARM_DIALOG, nullptr))
            Fail("the main window could not be made");
        Open(database);
        m_dlg.m_lbCategories.AddString("Plu");
        m_dlg.m_lbCategories.SetCurSel(0);
        m_dlg.m_strTable = "Plu";
        // Shown and drawn, as the window is before the user's first command.
        m_dlg.ShowWindow(SW_SHOW);
        m_dlg.UpdateWindow();
        Pump();
    }
    ~PluWindow()
    {
        m_dlg.DestroyWindow();
        if (!m_runtime.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_runtime, ec);
        }
    }
    PluWindow(const PluWindow&) = delete;
    PluWindow& operator=(const PluWindow&) = delete;
    CHaldurArmDlg& dlg() { return m_dlg; }
    void Open(const std::string& database)
    {
        m_dlg.m_db.close();
        m_dlg.m_db.open(database.c_str());
    }

private:
    CHaldurArmDlg m_dlg;
    std::string m_runtime;
};

} // namespace bench
