// list-50k-plu: selecting the Plu category of a 50,000-PLU database until the element
// list holds every row, against the sqlite3 tool selecting and printing the same rows.
#include "plu_window.h"

#include <thread>

int main()
{
    bench::Scratch scratch;
    const std::string database = scratch.file("plu.db"), printed = scratch.file("printed.txt");
    bench::MakePluDatabase(database);
    bench::PluWindow window(database);
    CHaldurArmDlg& dlg = window.dlg();
    auto loaderHoldsLock = [&] { return bench::LoaderHoldsLock(dlg); };
    const double ours = bench::Best(5, {}, [&] {
        dlg.OnSelectCategory();
        // The loader takes the lock before its first call into the window.
        while (!loaderHoldsLock())
            std::this_thread::yield();
        while (loaderHoldsLock() || dlg.m_lbElements.GetCount() != 50000)
            bench::Pump();
    });
    const double theirs = bench::Best(5, {}, [&] {
        bench::Run("sqlite3 " + bench::Quote(database) + " 'select Description,Id from Plu order by Id;' > " +
                   bench::Quote(printed));
    });
    bench::Report("list-50k-plu", ours, "sqlite3", theirs, 1.5);
    return 0;
}
