// journal-open-1m (and, built with JOURNAL_BENCH_DATE_FILTER, journal-date-filter-1m): the
// viewer opens a generated journal of a million rows until its newest page is shown (then
// shows the first page of a date filter), against the sqlite3 tool running the same count
// and page statements. An optional argument names the journal to open instead.
#include "stdafx.h"

#include "JournalGen.h"
#include "JournalView.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "bench_window.h"

#include <cstdlib>

namespace {

const char* const kColumns = "select Item, TicketNum, ItemNum, Date, Time, ClosureNum from Journal";
const char* const kDateFrom = "20240601";
const char* const kDateTo = "20241231";
const std::string kWhere = std::string(" where Date >= ") + kDateFrom + " and Date <= " + kDateTo;

// The window's thread waits for the loader as a program does: painting and the loader's calls
// run meanwhile, and the wait ends the moment the loader does.
void WaitWorker(CVornelMurvantDlg& dlg)
{
    if (!dlg.m_pWorker || ::WaitForSingleObject(dlg.m_pWorker->m_hThread, 600000) != WAIT_OBJECT_0)
        bench::Fail("the viewer's loader did not end");
}

void SetDay(CVornelMurvantDlg& dlg, int id, int y, int m, int d)
{
    SYSTEMTIME st{};
    st.wYear = (WORD)y;
    st.wMonth = (WORD)m;
    st.wDay = (WORD)d;
    ((CDateTimeCtrl*)dlg.GetDlgItem(id))->SetTime(&st);
}

// What a journal of `total` rows (or a filter giving that many) shows: its newest page.
void CheckPage(CVornelMurvantDlg& dlg, long long total, const std::string& what)
{
    const long long pages = (total + kPageSize - 1) / kPageSize;
    const long long shown = total <= kPageSize ? total : total - (pages - 1) * kPageSize;
    bench::Check(dlg.m_rows.GetItemCount() == shown, what + ": the viewer shows " +
                                                         std::to_string(dlg.m_rows.GetItemCount()) + " rows, not " +
                                                         std::to_string(shown));
    if (total > kPageSize)
        bench::Check(dlg.m_nPageCount == pages && dlg.m_nPage == pages, what + ": the newest of its pages");
}

// The newest row's item is among the rows shown (when it is plain text).
void CheckNewest(CVornelMurvantDlg& dlg, const std::string& newest)
{
    if (newest.empty() || std::any_of(newest.begin(), newest.end(), [](char c) { return (unsigned char)c >= 0x80; }))
        return;
    bool found = false;
    for (int i = 0; i < dlg.m_rows.GetItemCount() && !found; ++i)
        found = std::string((const char*)dlg.m_rows.GetItemText(i, 0)) == newest;
    bench::Check(found, "the newest row \"" + newest + "\" is not shown");
}

struct Expected {
    long long total = 0, filtered = 0;
    std::string newest;
};

// One run of the viewer in a window of its own: the journal opened, then the date filter;
// `done` gets both times.
void RunViewer(const bench::Scratch& scratch, int run, const std::string& db, const Expected& expected,
               const std::function<void(double, double)>& done)
{
    // Each window holds a single-instance lock of its own.
    const std::string locks = bench::PrivateFolder(scratch.file("run" + std::to_string(run)));
    setenv("VORNEL_RUNTIME_DIR", locks.c_str(), 1);
    const bench::NoMessageBox boxes("the viewer");
    CVornelMurvantDlg dlg;
    double open = 0, filter = 0;
    TestDriver::OnDialog(IDD_MURVANT_DIALOG, [&](CDialog& d) {
        auto& v = static_cast<CVornelMurvantDlg&>(d);
        open = bench::Seconds([&] {
            v.LoadDatabase(db.c_str(), "Journal.db");
            v.m_tables.SetCurSel(0);
            v.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TABLES, LBN_SELCHANGE), (LPARAM)v.m_tables.GetSafeHwnd());
            WaitWorker(v);
        });
        CheckPage(v, expected.total, "the journal");
        CheckNewest(v, expected.newest);
        SetDay(v, IDC_DATE_FROM, 2024, 6, 1);
        SetDay(v, IDC_DATE_TO, 2024, 12, 31);
        filter = bench::Seconds([&] {
            TestDriver::Click(&v, IDC_DATE_SEARCH);
            WaitWorker(v);
        });
        CheckPage(v, expected.filtered, "the date filter");
        d.EndDialog(IDCANCEL);
    });
    theApp.m_pMainWnd = &dlg;
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    boxes.Check();
    done(open, filter);
}

// The sqlite3 tool running `sql` on the journal, `runs` times; `check` looks at what it printed.
bench::Times Sqlite3(const bench::Scratch& scratch, const std::string& db, const std::string& sql, int runs,
                     const std::function<void(const std::string&)>& check)
{
    const std::string script = scratch.file("query.sql"), printed = scratch.file("printed.txt");
    {
        std::ofstream f(script);
        f << sql;
    }
    return bench::Measure(
        runs, {}, [&] { bench::Run("sqlite3 " + bench::Quote(db) + " < " + bench::Quote(script) + " > " + bench::Quote(printed)); },
        [&] { check(bench::ReadFile(printed)); });
}

// The journal to open: the one named on the command line, which must hold rows, or else a
// new one of a million rows.
std::string JournalInput(int argc, char** argv, const bench::Scratch& scratch)
{
    if (argc > 1) {
        const std::string given = argv[1];
        bench::CheckGivenDatabase(given, "Journal", "no journal at " + given, given + " is not a journal",
                                  "the journal " + given + " is empty");
        return given;
    }
    const std::string made = scratch.file("Journal.db");
    std::string error;
    if (!journalgen::MakeJournal(made, 1000000, &error))
        bench::Fail("the journal could not be made: " + error);
    return made;
}

Expected Expect(const std::string& db)
{
    Expected e;
    e.total = bench::Sqlite3Number(db, "select count(*) from Journal;");
    e.filtered = bench::Sqlite3Number(db, "select count(*) from Journal" + kWhere + ";");
    std::string newest = bench::Output("sqlite3 " + bench::Quote(db) + " 'select Item from Journal order by rowid desc limit 1;'");
    while (!newest.empty() && (newest.back() == '\n' || newest.back() == ' '))
        newest.pop_back();
    e.newest = newest;
    return e;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    theApp.SetThreadLanguage();
    bench::Scratch scratch;
    if (bench::IsFirstRun(argc, argv)) {
        if (argc < 3)
            bench::Fail("the first run needs the journal");
        RunViewer(scratch, 0, argv[2], Expect(argv[2]), [](double open, double filter) {
            bench::Tell("seconds", open);
            bench::Tell("filter", filter);
        });
        return 0;
    }
    const std::string db = JournalInput(argc, argv, scratch);
    const Expected expected = Expect(db);

    // Both sides take their best of several runs: one run lasts a few milliseconds.
    const int kRuns = 7;
    bench::Times open, filter;
    for (int run = 0; run < kRuns; ++run)
        RunViewer(scratch, run, db, expected, [&](double o, double f) {
            open.Add(o);
            filter.Add(f);
        });
    const auto first = bench::FirstRun({db});

    const long long page = std::min<long long>(expected.total, kPageSize);
    const long long filteredPage = std::min<long long>(expected.filtered, kPageSize);
#ifdef JOURNAL_BENCH_DATE_FILTER
    const bench::Times filterRef = Sqlite3(
        scratch, db,
        std::string("select count(*) from Journal") + kWhere + ";\n" + kColumns + kWhere + " order by rowid desc limit 200;\n",
        kRuns, [&](const std::string& printed) {
            bench::Check((long long)bench::CountLines(printed) == 1 + filteredPage &&
                             std::atoll(printed.c_str()) == expected.filtered,
                         "what sqlite3 printed");
        });
    (void)open;
    (void)page;
    bench::Report("journal-date-filter-1m", filter, first.at("filter"), "sqlite3", filterRef, 2);
#else
    const bench::Times openRef = Sqlite3(
        scratch, db,
        std::string("select count(*) from sqlite_master;\nselect max(rowid) from Journal;\n") + kColumns +
            " order by rowid desc limit 200;\n",
        kRuns, [&](const std::string& printed) {
            bench::Check((long long)bench::CountLines(printed) == 2 + page, "what sqlite3 printed");
        });
    (void)filter;
    (void)filteredPage;
    bench::Report("journal-open-1m", open, first.at("seconds"), "sqlite3", openRef, 2);
#endif
    return 0;
}
