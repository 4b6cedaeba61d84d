// build-empty-db: the schema module's empty printer database written into a new file,
// against the sqlite3 tool replaying that file's dump.
#include "stdafx.h"

#include "DbSchema.h"
#include "bench.h"

int main()
{
    bench::Scratch scratch;
    const std::string ours = scratch.file("empty.db");
    const double t = bench::Best(
        5, [&] { std::filesystem::remove(ours); },
        [&] {
            CppSQLite3DB db;
            db.open(ours.c_str());
            BuildPrinterDatabase(db);
        });
    bench::Report("build-empty-db", t, "sqlite3", bench::Sqlite3Replay(scratch, ours, 5), 2);
    return 0;
}
