// Helpers of the bench programs: a scratch folder, timing of our code and of a reference
// tool, the first run in a fresh process, the checks of a result, the dump that the sqlite3
// tool replays, and the lines a measure prints.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bench {

// Ends the program with an error: a measure whose result is wrong prints no line.
[[noreturn]] inline void Fail(const std::string& what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// Fails with `what` unless `ok`.
inline void Check(bool ok, const std::string& what)
{
    if (!ok)
        Fail("wrong result: " + what);
}

// Makes the folder `path`, and each missing folder above it, readable, writable and openable
// by the user only (0700) whatever the umask; an existing `path` is made 0700 too. The layer
// takes a runtime folder only when no one else may open it, and a bench's folders are its own.
inline const std::string& PrivateFolder(const std::string& path)
{
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (mkdir(folder.c_str(), 0700) == 0 || end == std::string::npos) {
            if (chmod(folder.c_str(), 0700) != 0)
                Fail("cannot make the folder " + folder + ": " + std::strerror(errno));
        } else if (errno != EEXIST) {
            Fail("cannot make the folder " + folder + ": " + std::strerror(errno));
        }
        if (end == std::string::npos)
            return path;
    }
}

// A folder of its own, removed at the end.
class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/vornel-bench-XXXXXX";
        if (!mkdtemp(pattern))
            Fail(std::string("mkdtemp: ") + std::strerror(errno));
        m_path = PrivateFolder(pattern);  // 0700 whatever the umask
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Seconds of one run of fn.
inline double Seconds(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The times of a measure's runs: the first one and the best one.
struct Times {
    double first = 0;
    double best = 0;
    int runs = 0;
    void Add(double seconds)
    {
        first = runs == 0 ? seconds : first;
        best = runs == 0 ? seconds : std::min(best, seconds);
        ++runs;
    }
};

// `runs` runs of fn; prepare runs untimed before each one, check untimed after it.
inline Times Measure(int runs, const std::function<void()>& prepare, const std::function<void()>& fn,
                     const std::function<void()>& check = {})
{
    Times t;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        t.Add(Seconds(fn));
        if (check)
            check();
    }
    return t;
}

inline std::string Quote(const std::string& path)
{
    std::string q = "'";
    for (char c : path)
        q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command; ends the program when it fails.
inline void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        Fail("failed: " + command);
}

// What a shell command prints; ends the program when it fails.
inline std::string Output(const std::string& command)
{
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        Fail("cannot run: " + command);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    if (pclose(p) != 0)
        Fail("failed: " + command);
    return out;
}

// The number printed by a shell command (a count of rows, say).
inline long long Number(const std::string& command)
{
    const std::string out = Output(command);
    char* end = nullptr;
    const long long n = std::strtoll(out.c_str(), &end, 10);
    if (end == out.c_str())
        Fail("no number from: " + command);
    return n;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline size_t CountLines(const std::string& text)
{
    return (size_t)std::count(text.begin(), text.end(), '\n');
}

// ---- the first run in a fresh process --------------------------------------------------
//
// A bench program started again with kFirstRunFlag (FirstRun does it) prepares what the run
// needs untimed, makes one run of our side, checks its result and tells what it measured as
// "<key> <value>" lines on its standard output.

constexpr const char* kFirstRunFlag = "--first-run";

// The arguments given to this program as the first-run child; empty when it is not one.
inline std::vector<std::string> FirstRunArgs(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], kFirstRunFlag) != 0)
        return {};
    std::vector<std::string> args(argv + 1, argv + argc);
    return args;  // args[0] is the flag itself
}

inline bool IsFirstRun(int argc, char** argv)
{
    return !FirstRunArgs(argc, argv).empty();
}

// In the child: one value it measured.
inline void Tell(const char* key, double value)
{
    std::printf("%s %.17g\n", key, value);
    std::fflush(stdout);
}

// Runs this program again with kFirstRunFlag and `args`; the values it told, by key. Fails
// when the child fails or does not tell "seconds".
inline std::map<std::string, double> FirstRun(const std::vector<std::string>& args)
{
    std::string command = Quote(std::filesystem::read_symlink("/proc/self/exe").string()) + " " + kFirstRunFlag;
    for (const std::string& a : args)
        command += " " + Quote(a);
    std::fflush(stdout);
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        Fail("cannot start the first run");
    std::map<std::string, double> values;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char key[256];
        double value = 0;
        if (std::sscanf(line, "%255s %lf", key, &value) == 2)
            values[key] = value;
    }
    const int status = pclose(p);
    if (status != 0 || !values.count("seconds"))
        Fail("the first run in a fresh process failed");
    return values;
}

// ---- the lines ---------------------------------------------------------------------------

// A ratio ours / theirs against a goal it must not exceed; for a throughput (atLeast) the
// ratio is their time over ours and must reach the goal.
inline void Line(const std::string& name, double ours, const char* tool, double theirs, double goal, bool atLeast)
{
    const double ratio = atLeast ? theirs / ours : ours / theirs;
    std::printf("%s: %.4f s, %s %.4f s, ratio %.2f (goal %s %g)\n", name.c_str(), ours, tool, theirs, ratio,
                atLeast ? ">=" : "<=", goal);
    std::fflush(stdout);
}

// The measure's two lines: the best runs of both sides, then our first run in a fresh
// process against the tool's first run.
inline void Report(const char* name, const Times& ours, double oursFirst, const char* tool, const Times& theirs,
                   double goal, bool atLeast = false)
{
    Line(name, ours.best, tool, theirs.best, goal, atLeast);
    Line(std::string(name) + "-first", oursFirst, tool, theirs.first, goal, atLeast);
}

// The measure's lines for a throughput: ratio = ours over theirs (their time over ours).
inline void ReportThroughput(const char* name, const Times& ours, double oursFirst, const char* tool,
                             const Times& theirs, double goal)
{
    Report(name, ours, oursFirst, tool, theirs, goal, true);
}

// The resident memory of this process, in bytes.
inline long long ResidentBytes()
{
    long long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f || std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
        Fail("cannot read /proc/self/statm");
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

// A memory measure: the growth of our process against the bytes of what it holds.
inline void ReportMemory(const char* name, double oursBytes, const char* what, double theirsBytes, double goal)
{
    const double mib = 1024.0 * 1024.0;
    std::printf("%s: %.1f MiB, %s %.1f MiB, ratio %.2f (goal <= %g)\n", name, oursBytes / mib, what,
                theirsBytes / mib, oursBytes / theirsBytes, goal);
    std::fflush(stdout);
}

// ---- sqlite3 -----------------------------------------------------------------------------

// The sqlite3 tool replaying the dump of `database` into a new file, `runs` times; `check`
// looks at the replayed file after each run.
inline Times Sqlite3Replay(const Scratch& scratch, const std::string& database, int runs,
                           const std::function<void(const std::string&)>& check)
{
    const std::string dump = scratch.file("replay.sql"), target = scratch.file("replay.db");
    Run("sqlite3 " + Quote(database) + " .dump > " + Quote(dump));
    return Measure(
        runs, [&] { std::filesystem::remove(target); },
        [&] { Run("sqlite3 " + Quote(target) + " < " + Quote(dump)); }, [&] { check(target); });
}

// A number the sqlite3 tool computes on `database`.
inline long long Sqlite3Number(const std::string& database, const std::string& sql)
{
    return Number("sqlite3 " + Quote(database) + " " + Quote(sql));
}

// A database given on a bench's command line must be a file (else the bench fails with
// `missing`) with a `table` the sqlite3 tool reads (else `noTable`) that holds rows (else
// `empty`).
inline void CheckGivenDatabase(const std::string& path, const std::string& table, const std::string& missing,
                               const std::string& noTable, const std::string& empty)
{
    if (!std::filesystem::is_regular_file(path))
        Fail(missing);
    if (std::system(("sqlite3 " + Quote(path) + " 'select 1 from " + table + " limit 0;' 2>/dev/null").c_str()) != 0)
        Fail(noTable);
    if (Sqlite3Number(path, "select count(*) from " + table + ";") == 0)
        Fail(empty);
}

} // namespace bench
