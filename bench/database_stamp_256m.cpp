// database-stamp-256m: the stamp of a database of 256 MiB (every page read and summed, as
// a save asks before it replaces a file), against sha256sum summing the same file.
#include "sqlite/DatabaseStamp.h"

#include "bench.h"

#include <sqlite3.h>

namespace {

constexpr long long kBytes = 256LL << 20;

// A database of about kBytes in rollback mode: rows of random text, so no page repeats.
void MakeDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        bench::Fail("cannot make " + path);
    const std::string sql = "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; CREATE TABLE t(x);"
                            "INSERT INTO t SELECT hex(randomblob(500)) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                            "ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(kBytes / 1010) + ") SELECT i FROM n);";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        bench::Fail(std::string("cannot fill the database: ") + (error ? error : ""));
    sqlite3_close(db);
}

// The stamp of the file, checked: a database read whole, every page of the file counted.
DatabaseFileStamp Stamp(const std::string& path)
{
    const DatabaseFileStamp stamp = ReadDatabaseFileStamp(path.c_str());
    bench::Check(stamp.database && !stamp.damaged, "the stamp read no database");
    unsigned char header[18] = {};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    const long long pageSize = header[16] << 8 | header[17];
    bench::Check((long long)stamp.pages * pageSize == (long long)std::filesystem::file_size(path),
                 "the stamp counted " + std::to_string(stamp.pages) + " pages");
    return stamp;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = bench::FirstRunArgs(argc, argv);
    if (!args.empty()) {
        if (args.size() != 2)
            bench::Fail("the first run needs the database");
        const double seconds = bench::Seconds([&] { Stamp(args[1]); });
        bench::Tell("seconds", seconds);
        return 0;
    }
    bench::Scratch scratch;
    const std::string file = scratch.file("large.db");
    MakeDatabase(file);
    bench::Check((long long)std::filesystem::file_size(file) >= kBytes * 9 / 10, "the database is too small");

    DatabaseFileStamp seen;
    const bench::Times ours = bench::Measure(5, {}, [&] { seen = Stamp(file); }, [&] {
        bench::Check(seen == Stamp(file), "the stamp differs from one run to the next");
    });
    const auto first = bench::FirstRun({file});
    std::string sum;
    const bench::Times theirs = bench::Measure(5, {}, [&] { sum = bench::Output("sha256sum " + bench::Quote(file)); },
                                               [&] { bench::Check(sum.size() > 64 && sum[64] == ' ', "sha256sum: " + sum); });
    bench::Report("database-stamp-256m", ours, first.at("seconds"), "sha256sum", theirs, 1.5);
    return 0;
}
