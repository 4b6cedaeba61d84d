// export-50k-plu-text (and, built with EXPORT_BENCH_TABBED, export-50k-plu-tabbed): the Plu
// table of a 50,000-PLU database exported by the Export button's worker, the file dialog
// answered with a .txt file (a text table) or an .xls file (tab-separated part files),
// against the sqlite3 tool writing the same rows to a file with "|" between columns. An
// optional argument names the database to export instead.
#include "plu_window.h"

namespace {

namespace fs = std::filesystem;

#ifdef EXPORT_BENCH_TABBED
const char* const kName = "export-50k-plu-tabbed";
const char* const kFile = "plu.xls";
const char* const kWritten = "plu_1.xls";  // the first part file
const size_t kHeadingLines = 1;
#else
const char* const kName = "export-50k-plu-text";
const char* const kFile = "plu.txt";
const char* const kWritten = "plu.txt";
const size_t kHeadingLines = 3;  // dashes, labels, dashes
#endif

// The file's lines without their ends (CR LF or LF).
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Characters a person sees in a UTF-8 text.
[[maybe_unused]] size_t Chars(const std::string& s)
{
    return (size_t)std::count_if(s.begin(), s.end(), [](char c) { return ((unsigned char)c & 0xC0) != 0x80; });
}

// The exported file holds the heading and a line per row, every line of the text table as
// wide as the others; its bytes are the same on every run.
void CheckExport(const std::string& folder, long long rows, long long columns, std::string& bytesSeen)
{
    const std::string text = bench::ReadFile(folder + "/" + kWritten);
    const std::vector<std::string> lines = Lines(text);
    bench::Check((long long)lines.size() == (long long)kHeadingLines + rows,
                 std::string(kWritten) + " holds " + std::to_string(lines.size()) + " lines for " +
                     std::to_string(rows) + " rows");
    for (size_t i = kHeadingLines; i < lines.size(); ++i) {
#ifdef EXPORT_BENCH_TABBED
        bench::Check(std::count(lines[i].begin(), lines[i].end(), '\t') >= columns, "a tab-separated row's cells");
#else
        bench::Check(Chars(lines[i]) + 1 == Chars(lines[0]), "a text table row's width");
        (void)columns;
#endif
    }
    if (bytesSeen.empty())
        bytesSeen = text;
    bench::Check(text == bytesSeen, "the same export on every run");
}

// The Export button as the user presses it, with the file dialog answered, until the
// worker has ended.
void Export(CHaldurArmDlg& dlg, const std::string& path)
{
    TestDriver::AnswerFileDialogs({path.c_str()});
    dlg.OnExportCategory();
    bench::WaitWorkers(dlg);
}

void Clear(const std::string& folder)
{
    fs::remove_all(folder);
    bench::PrivateFolder(folder);
}

} // namespace

int main(int argc, char** argv)
{
    if (bench::IsFirstRun(argc, argv)) {
        if (argc < 4)
            bench::Fail("the first run needs the database and a folder");
        const std::string database = argv[2], folder = argv[3];
        Clear(folder);
        bench::PluWindow window(database);
        const bench::NoMessageBox boxes;
        bench::Tell("seconds", bench::Seconds([&] { Export(window.dlg(), folder + "/" + kFile); }));
        boxes.Check();
        bench::Tell("bytes", (double)fs::file_size(folder + "/" + kWritten));
        return 0;
    }
    bench::Scratch scratch;
    const std::string database = bench::PluInput(argc, argv, scratch, 50000), folder = scratch.file("out"),
                      theirsFile = scratch.file("plu-sqlite3.txt");
    const long long rows = bench::PluRows(database);
    const long long columns = bench::Sqlite3Number(database, "select count(*) from pragma_table_info('Plu');");
    bench::Check(rows <= 65000 || kHeadingLines != 1, "one part file: at most 65000 rows");
    std::string bytes;
    bench::Times ours;
    {
        bench::PluWindow window(database);
        const bench::NoMessageBox boxes;
        ours = bench::Measure(
            5, [&] { Clear(folder); }, [&] { Export(window.dlg(), folder + "/" + kFile); },
            [&] {
                boxes.Check();
                CheckExport(folder, rows, columns, bytes);
            });
    }
    const auto first = bench::FirstRun({database, scratch.file("first")});
    bench::Check(first.at("bytes") == (double)bytes.size(), "the first run's export");
    const bench::Times theirs = bench::Measure(
        5, {},
        [&] {
            bench::Run("sqlite3 -separator '|' " + bench::Quote(database) + " 'select * from Plu;' > " +
                       bench::Quote(theirsFile));
        },
        [&] {
            bench::Check((long long)bench::CountLines(bench::ReadFile(theirsFile)) == rows, "the rows sqlite3 wrote");
        });
    bench::Report(kName, ours, first.at("seconds"), "sqlite3", theirs, 1.5);
    return 0;
}
