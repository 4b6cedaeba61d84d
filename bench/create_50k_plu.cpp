// create-50k-plu: a new database of the wizard's defaults with 50,000 PLUs through
// CreateDefaultDatabase, against the sqlite3 tool replaying that file's dump.
#include "plu_window.h"

int main(int argc, char** argv)
{
    bench::Scratch scratch;
    const std::string ours = scratch.file("plu.db");
    if (bench::IsFirstRun(argc, argv)) {
        // The child sets the same 50,000-PLU defaults as the parent does below, so both time a
        // database of the same size.
        bench::SetPluDefaults(50000);
        bench::Tell("seconds", bench::Seconds([&] { bench::CreatePluDatabase(ours); }));
        bench::Tell("plus", (double)bench::PluRows(ours));
        return 0;
    }
    bench::SetPluDefaults(50000);
    // Each of the 3 runs removes the file first, so CreatePluDatabase always builds a new
    // database; the check after each run requires exactly 50,000 PLU rows.
    const bench::Times t = bench::Measure(
        3, [&] { std::filesystem::remove(ours); }, [&] { bench::CreatePluDatabase(ours); },
        [&] { bench::Check(bench::PluRows(ours) == 50000, "the new database's PLUs"); });
    const auto first = bench::FirstRun({});
    bench::Check(first.at("plus") == 50000, "the first run's PLUs");
    // The reference replays the dump of the file built above 3 times, and each replayed database
    // must hold the same 50,000 PLUs.
    const bench::Times theirs = bench::Sqlite3Replay(scratch, ours, 3, [&](const std::string& replayed) {
        bench::Check(bench::PluRows(replayed) == 50000, "the replayed database's PLUs");
    });
    bench::Report("create-50k-plu", t, first.at("seconds"), "sqlite3", theirs, 2);
    return 0;
}
