// delete-25k-plu: deleting 25,000 of 50,000 selected PLUs (every other one) with the
// editor's deletion, from the user's Yes to the end of its worker's frame (the reload that
// follows is list-50k-plu's measure), against the sqlite3 tool deleting the same Ids.
#include "plu_window.h"

#include <filesystem>
#include <fstream>
#include <thread>

int main()
{
    bench::Scratch scratch;
    const std::string master = scratch.file("master.db"), database = scratch.file("plu.db"),
                      statement = scratch.file("delete.sql");
    bench::MakePluDatabase(master);
    std::filesystem::copy_file(master, database);
    {
        std::ofstream sql(statement);
        sql << "delete from Plu where Id in (";
        for (int id = 1; id <= 50000; id += 2)
            sql << (id > 1 ? "," : "") << id;
        sql << ");\n";
    }

    bench::PluWindow window(database);
    CHaldurArmDlg& dlg = window.dlg();
    auto loaderHoldsLock = [&] { return bench::LoaderHoldsLock(dlg); };
    // Waits until no worker of the window runs (the reload included).
    auto settle = [&] {
        while (dlg.IsLongOperationRunning() || loaderHoldsLock())
            bench::Pump();
        for (int i = 0; i < 20; ++i) {
            bench::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        while (dlg.IsLongOperationRunning() || loaderHoldsLock())
            bench::Pump();
    };
    const double ours = bench::Best(
        3,
        [&] {
            settle();
            dlg.m_db.close();
            std::filesystem::copy_file(master, database, std::filesystem::copy_options::overwrite_existing);
            dlg.m_db.open(database.c_str());
            dlg.OnSelectCategory();
            while (!loaderHoldsLock() && dlg.m_lbElements.GetCount() != 50000)
                std::this_thread::yield();
            while (loaderHoldsLock() || dlg.m_lbElements.GetCount() != 50000)
                bench::Pump();
            for (int i = 0; i < 50000; i += 2)
                dlg.m_lbElements.SetSel(i, TRUE);
        },
        [&] {
            dlg.StartDeletion();  // what the user's Yes starts
            while (dlg.IsLongOperationRunning())
                bench::Pump();
        });
    settle();
    const double theirs = bench::Best(
        3, [&] { std::filesystem::copy_file(master, database, std::filesystem::copy_options::overwrite_existing); },
        [&] { bench::Run("sqlite3 " + bench::Quote(database) + " < " + bench::Quote(statement)); });
    bench::Report("delete-25k-plu", ours, "sqlite3", theirs, 2.0);
    return 0;
}
