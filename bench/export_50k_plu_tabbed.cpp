// export-50k-plu-tabbed: the Plu table of a 50,000-PLU database exported as tab-separated part files,
// against the sqlite3 tool writing the same rows to a file with "|" between columns.
#include "plu_window.h"

int main()
{
    bench::Scratch scratch;
    const std::string database = scratch.file("plu.db"), theirsFile = scratch.file("plu-sqlite3.txt");
    const CString out = scratch.file("plu.xls").c_str();
    bench::MakePluDatabase(database);
    bench::PluWindow window(database);
    CHaldurArmDlg& dlg = window.dlg();
    const double ours = bench::Best(5, {}, [&] {
        dlg.m_nExportPart = 0;
        dlg.ExportCategoryTabbed(out, "plu.xls");
    });
    const double theirs = bench::Best(5, {}, [&] {
        bench::Run("sqlite3 -separator '|' " + bench::Quote(database) + " 'select * from Plu;' > " +
                   bench::Quote(theirsFile));
    });
    bench::Report("export-50k-plu-tabbed", ours, "sqlite3", theirs, 1.5);
    return 0;
}
