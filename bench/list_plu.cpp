// list-50k-plu (and, built with LIST_BENCH_ROWS=200000, list-200k-plu with its memory line):
// selecting the Plu category until the element list holds every row, against the sqlite3
// tool selecting and printing the same rows. An optional argument names the database to
// list instead of a new one of the wizard's defaults.
#include "plu_window.h"

#ifndef LIST_BENCH_ROWS
#define LIST_BENCH_ROWS 50000
#endif

namespace {

constexpr int kRows = LIST_BENCH_ROWS;
const std::string kName = "list-" + std::to_string(kRows / 1000) + "k-plu";

// The first fill of the list in this fresh process: its time, and the growth of the
// process's resident memory against the bytes of the texts listed.
int FirstFill(const std::string& database)
{
    bench::PluWindow window(database);
    CHaldurArmDlg& dlg = window.dlg();
    const bench::NoMessageBox boxes;
    const long long before = bench::ResidentBytes();
    const double seconds = bench::Seconds([&] { bench::FillList(dlg); });
    const long long growth = bench::ResidentBytes() - before;
    boxes.Check();
    bench::CheckList(dlg, bench::PluRows(database));
    bench::Tell("seconds", seconds);
    bench::Tell("growth", (double)growth);
    bench::Tell("text", (double)bench::ListTextBytes(dlg));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (bench::IsFirstRun(argc, argv)) {
        if (argc < 3)
            bench::Fail("the first run needs the database");
        return FirstFill(argv[2]);
    }
    bench::Scratch scratch;
    const std::string database = bench::PluInput(argc, argv, scratch, kRows), printed = scratch.file("printed.txt");
    const long long rows = bench::PluRows(database);
    bench::Times ours;
    {
        bench::PluWindow window(database);
        CHaldurArmDlg& dlg = window.dlg();
        const bench::NoMessageBox boxes;
        ours = bench::Measure(5, {}, [&] { bench::FillList(dlg); }, [&] {
            boxes.Check();
            bench::CheckList(dlg, rows);
        });
    }
    const auto first = bench::FirstRun({database});
    const bench::Times theirs = bench::Measure(
        5, {},
        [&] {
            bench::Run("sqlite3 " + bench::Quote(database) + " 'select Description,Id from Plu order by Id;' > " +
                       bench::Quote(printed));
        },
        [&] { bench::Check((long long)bench::CountLines(bench::ReadFile(printed)) == rows, "the rows sqlite3 printed"); });
    bench::Report(kName.c_str(), ours, first.at("seconds"), "sqlite3", theirs, 1.5);
#if LIST_BENCH_ROWS >= 200000
    bench::ReportMemory((kName + "-memory").c_str(), first.at("growth"), "row text", first.at("text"), 2);
#endif
    return 0;
}
