// build-empty-db: the schema module's empty printer database written into a new file,
// against the sqlite3 tool replaying that file's dump.
#include "stdafx.h"

#include "DbSchema.h"
#include "bench.h"

namespace {

void Build(const std::string& path)
{
    CppSQLite3DB db;
    db.open(path.c_str());
    BuildPrinterDatabase(db);
}

// The objects (tables, indexes, triggers) of a database.
long long Objects(const std::string& path)
{
    return bench::Sqlite3Number(path, "select count(*) from sqlite_master;");
}

} // namespace

int main(int argc, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    bench::Scratch scratch;
    const std::string ours = scratch.file("empty.db");
    if (bench::IsFirstRun(argc, argv)) {
        // A fresh process: everything from the start of main to the built file is counted.
        Build(ours);
        bench::Tell("seconds", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bench::Tell("objects", (double)Objects(ours));
        return 0;
    }
    const bench::Times t = bench::Measure(
        5, [&] { std::filesystem::remove(ours); }, [&] { Build(ours); });
    const long long objects = Objects(ours);
    bench::Check(objects > 0, "the built database holds no table");
    const auto first = bench::FirstRun({});
    bench::Check(first.at("objects") == (double)objects, "the first run's database");
    // Both sides end with the same schema.
    const bench::Times theirs = bench::Sqlite3Replay(scratch, ours, 5, [&](const std::string& replayed) {
        bench::Check(Objects(replayed) == objects, "the replayed database's objects");
    });
    bench::Report("build-empty-db", t, first.at("seconds"), "sqlite3", theirs, 2);
    return 0;
}
