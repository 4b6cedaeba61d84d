// create-50k-plu: a new database of the wizard's defaults with 50,000 PLUs through
// CreateDefaultDatabase, against the sqlite3 tool replaying that file's dump.
#include "stdafx.h"

#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "bench.h"

int main()
{
    bench::Scratch scratch;
    const std::string ours = scratch.file("plu.db");
    CHaldurArmDlg::SetWizardDefaults();
    theApp.m_nNewPluCount = 50000;
    const double t = bench::Best(
        3, [&] { std::filesystem::remove(ours); },
        [&] {
            CppSQLite3DB db;
            db.open(ours.c_str());
            CProductTargetFunctions functions;
            int stop = 0;
            functions.CreateDefaultDatabase(db, theApp, {}, &stop);
        });
    bench::Report("create-50k-plu", t, "sqlite3", bench::Sqlite3Replay(scratch, ours, 3), 2);
    return 0;
}
