// delete-25k-plu: deleting every other of 50,000 selected PLUs with the editor's deletion,
// from the user's Yes until the element list has reloaded, against the sqlite3 tool deleting
// the same Ids. An optional argument names the database to delete from instead (a copy of
// it is used).
#include "plu_window.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;

// The rows left after every other row (in Id order) is deleted.
long long RowsLeft(long long rows)
{
    return rows / 2;
}

// A fresh copy of the master in the window, listed, with every other row selected.
void Prepare(bench::PluWindow& window, const std::string& master, const std::string& database, long long rows)
{
    CHaldurArmDlg& dlg = window.dlg();
    bench::WaitWorkers(dlg);
    dlg.m_db.close();
    fs::copy_file(master, database, fs::copy_options::overwrite_existing);
    window.Open(database);
    bench::FillList(dlg);
    bench::CheckList(dlg, rows);
    for (int i = 0; i < rows; i += 2)
        dlg.m_lbElements.SetSel(i, TRUE);
    bench::Check(dlg.m_lbElements.GetSelCount() == rows - RowsLeft(rows), "the selection");
}

// What the user's Yes starts, until the list has reloaded.
void Delete(CHaldurArmDlg& dlg)
{
    dlg.StartDeletion();
    bench::WaitWorkers(dlg);
}

void CheckLeft(CHaldurArmDlg& dlg, const std::string& database, long long rows)
{
    bench::Check(bench::PluRows(database) == RowsLeft(rows), "the rows left in the database");
    bench::CheckList(dlg, RowsLeft(rows));
}

} // namespace

int main(int argc, char** argv)
{
    if (bench::IsFirstRun(argc, argv)) {
        if (argc < 4)
            bench::Fail("the first run needs the master and a scratch file");
        const std::string master = argv[2], database = argv[3];
        const long long rows = bench::PluRows(master);
        fs::copy_file(master, database, fs::copy_options::overwrite_existing);
        bench::PluWindow window(database);
        Prepare(window, master, database, rows);
        const bench::NoMessageBox boxes;
        bench::Tell("seconds", bench::Seconds([&] { Delete(window.dlg()); }));
        boxes.Check();
        CheckLeft(window.dlg(), database, rows);
        return 0;
    }
    bench::Scratch scratch;
    const std::string master = bench::PluInput(argc, argv, scratch, 50000), database = scratch.file("work.db"),
                      statement = scratch.file("delete.sql");
    const long long rows = bench::PluRows(master);
    {
        // The same Ids as the window deletes: every other one in Id order, from the first.
        const std::string ids = bench::Output("sqlite3 " + bench::Quote(master) + " 'select Id from Plu order by Id;'");
        std::istringstream in(ids);
        std::ofstream sql(statement);
        sql << "delete from Plu where Id in (";
        std::string id;
        for (long long i = 0; std::getline(in, id); ++i)
            if (i % 2 == 0)
                sql << (i > 0 ? "," : "") << "'" << id << "'";
        sql << ");\n";
    }
    fs::copy_file(master, database);

    bench::Times ours;
    {
        bench::PluWindow window(database);
        const bench::NoMessageBox boxes;
        ours = bench::Measure(
            3, [&] { Prepare(window, master, database, rows); }, [&] { Delete(window.dlg()); },
            [&] {
                boxes.Check();
                CheckLeft(window.dlg(), database, rows);
            });
    }
    const auto first = bench::FirstRun({master, scratch.file("first.db")});
    const bench::Times theirs = bench::Measure(
        3, [&] { fs::copy_file(master, database, fs::copy_options::overwrite_existing); },
        [&] { bench::Run("sqlite3 " + bench::Quote(database) + " < " + bench::Quote(statement)); },
        [&] { bench::Check(bench::PluRows(database) == RowsLeft(rows), "the rows sqlite3 left"); });
    bench::Report("delete-25k-plu", ours, first.at("seconds"), "sqlite3", theirs, 2.0);
    return 0;
}
