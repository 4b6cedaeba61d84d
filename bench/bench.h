// Helpers of the bench programs: a scratch folder, timing of our code and of a reference
// tool, the dump that the sqlite3 tool replays, and the one line a measure prints.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace bench {

// A folder of its own, removed at the end.
class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/vornel-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_path = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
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

// The best of `runs` runs; prepare runs untimed before each one.
inline double Best(int runs, const std::function<void()>& prepare, const std::function<void()>& fn)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        best = std::min(best, Seconds(fn));
    }
    return best;
}

// Runs a shell command; ends the program when it fails.
inline void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench: failed: %s\n", command.c_str());
        std::exit(1);
    }
}

inline std::string Quote(const std::string& path)
{
    std::string q = "'";
    for (char c : path)
        q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The time the sqlite3 tool takes to replay the dump of `database` into a new file
// (best of `runs`).
inline double Sqlite3Replay(const Scratch& scratch, const std::string& database, int runs)
{
    const std::string dump = scratch.file("replay.sql"), target = scratch.file("replay.db");
    Run("sqlite3 " + Quote(database) + " .dump > " + Quote(dump));
    return Best(
        runs, [&] { std::filesystem::remove(target); },
        [&] { Run("sqlite3 " + Quote(target) + " < " + Quote(dump)); });
}

// The measure's line: ours against the tool's time, ratio ours / theirs.
inline void Report(const char* name, double ours, const char* tool, double theirs, double goal)
{
    std::printf("%s: %.4f s, %s %.4f s, ratio %.2f (goal <= %g)\n", name, ours, tool, theirs, ours / theirs, goal);
    std::fflush(stdout);
}

} // namespace bench
