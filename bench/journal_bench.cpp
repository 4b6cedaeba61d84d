// journal-open-1m (and, built with JOURNAL_BENCH_DATE_FILTER, journal-date-filter-1m): the
// viewer opens a generated journal of a million rows until its newest page is shown (then
// shows the first page of a date filter), against the sqlite3 tool running the same count
// and page statements.
#include "stdafx.h"

#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "bench.h"
#include "testing/testdriver.h"

#include <cstdlib>

namespace {

// The window's thread waits for the loader as a program does: painting and the loader's calls
// run meanwhile, and the wait ends the moment the loader does.
bool WaitWorker(CVornelMurvantDlg& dlg)
{
    return dlg.m_pWorker && ::WaitForSingleObject(dlg.m_pWorker->m_hThread, 600000) == WAIT_OBJECT_0;
}

void SetDay(CVornelMurvantDlg& dlg, int id, int y, int m, int d)
{
    SYSTEMTIME st{};
    st.wYear = (WORD)y;
    st.wMonth = (WORD)m;
    st.wDay = (WORD)d;
    ((CDateTimeCtrl*)dlg.GetDlgItem(id))->SetTime(&st);
}

double Sqlite3(const bench::Scratch& scratch, const std::string& db, const std::string& sql, int runs)
{
    const std::string script = scratch.file("query.sql");
    FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(sql.c_str(), f);
    std::fclose(f);
    return bench::Best(runs, nullptr, [&] {
        bench::Run("sqlite3 " + bench::Quote(db) + " < " + bench::Quote(script) + " > /dev/null");
    });
}

}  // namespace

int main()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::Scratch scratch;
    const std::string db = scratch.file("Journal.db");
    if (!journalgen::MakeJournal(db, 1000000)) return 1;
    theApp.SetThreadLanguage();

    double open = 1e30, filter = 1e30;
    // Both sides take their best of several runs: one run lasts a few milliseconds.
    const int kRuns = 7;
    for (int run = 0; run < kRuns; ++run) {
        // Each window holds a single-instance lock of its own.
        const std::string locks = scratch.file("run" + std::to_string(run));
        std::filesystem::create_directory(locks);
        setenv("VORNEL_RUNTIME_DIR", locks.c_str(), 1);
        CVornelMurvantDlg dlg;
        TestDriver::OnDialog(IDD_MURVANT_DIALOG, [&](CDialog& d) {
            auto& v = static_cast<CVornelMurvantDlg&>(d);
            open = std::min(open, bench::Seconds([&] {
                v.LoadDatabase(db.c_str(), "Journal.db");
                v.m_tables.SetCurSel(0);
                v.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TABLES, LBN_SELCHANGE), (LPARAM)v.m_tables.GetSafeHwnd());
                WaitWorker(v);
            }));
            SetDay(v, IDC_DATE_FROM, 2024, 6, 1);
            SetDay(v, IDC_DATE_TO, 2024, 12, 31);
            filter = std::min(filter, bench::Seconds([&] {
                TestDriver::Click(&v, IDC_DATE_SEARCH);
                WaitWorker(v);
            }));
            d.EndDialog(IDCANCEL);
        });
        theApp.m_pMainWnd = &dlg;
        dlg.DoModal();
        theApp.m_pMainWnd = nullptr;
    }

    const char* cols = "select Item, TicketNum, ItemNum, Date, Time, ClosureNum from Journal";
    const double openRef = Sqlite3(scratch, db,
        std::string("select count(*) from sqlite_master;\nselect max(rowid) from Journal;\n") + cols +
            " order by rowid desc limit 200;\n", kRuns);
    const std::string where = " where Date >= 20240601 and Date <= 20241231";
    const double filterRef = Sqlite3(scratch, db,
        std::string("select count(*) from Journal") + where + ";\n" + cols + where + " order by rowid desc limit 200;\n", kRuns);
#ifdef JOURNAL_BENCH_DATE_FILTER
    (void)open;
    (void)openRef;
    bench::Report("journal-date-filter-1m", filter, "sqlite3", filterRef, 2);
#else
    (void)filter;
    (void)filterRef;
    bench::Report("journal-open-1m", open, "sqlite3", openRef, 2);
#endif
    return 0;
}
