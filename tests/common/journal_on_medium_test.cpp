// A journal in WAL mode on a medium the user cannot write, its -wal not what SQLite wrote
// there: the layer's copy (the viewer's and the editor's open) and the fetch from a printer's
// drive read it from a private copy of the file and its -wal. Whatever lies at the -wal's
// name, each ends, writes no more than the journal and its -wal's valid frames, and leaves
// the user's files as they were.
#include "PrinterLink.h"
#include "printerdrive.h"
#include "core/runtimefolder.h"
#include "testing/hangbound.h"
#include "testing/ownreader.h"
#include "testing/readonlyfolder.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The bytes this process has written so far (to files, pipes or anything else).
long long WrittenBytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

// What a folder holds, a line per name: its type, size and a digest of a regular file's
// bytes (read whole: a sparse file's holes too).
std::map<std::string, std::string> FolderState(const fs::path& folder)
{
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat st {};
        lstat(entry.path().c_str(), &st);
        std::string line = std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_size);
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string chunk(1 << 20, '\0');
            size_t digest = 0;
            while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
                digest = digest * 31 + std::hash<std::string_view>()(std::string_view(chunk.data(), in.gcount()));
            line += " " + std::to_string(digest);
        }
        state[entry.path().filename().string()] = line;
    }
    return state;
}

// The private copies left in the layer's temporary folder.
int PrivateCopiesLeft()
{
    int left = 0;
    for (const auto& entry : fs::directory_iterator(VafxUserFolder("Temp")))
        left += entry.path().filename().string().rfind("vornel-dbcopy-", 0) == 0;
    return left;
}

// What a run of a reading in a process of its own did: its result, what it wrote and how
// long it took; `ended` false when it was still running at the bound and was killed.
struct Reading {
    bool ended = false;
    int result = -1;
    long long written = 0;
    HangBound::Duration took{};
};

// Runs `read` in a child process whose files cannot grow past 64 MiB (so that a copy without
// bound never fills the disk), killed when it has not ended within `limit`.
Reading RunReading(const std::function<int()>& work, HangBound::Duration limit)
{
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0)
        return Reading();
    Reading run;
    const auto start = HangBound::Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(pipe[0]);
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit bound = {64 << 20, 64 << 20};
        setrlimit(RLIMIT_FSIZE, &bound);
        const long long before = WrittenBytes();
        const long long result = work();
        const long long report[2] = {result, WrittenBytes() - before};
        (void)!write(pipe[1], report, sizeof report);
        _exit(0);
    }
    close(pipe[1]);
    int status = 0;
    while (!(run.ended = waitpid(child, &status, WNOHANG) == child)) {
        if (HangBound::Clock::now() - start > limit) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    run.took = HangBound::Clock::now() - start;
    long long report[2] = {-1, 0};
    if (run.ended && read(pipe[0], report, sizeof report) == (ssize_t)sizeof report) {
        run.result = (int)report[0];
        run.written = report[1];
    }
    close(pipe[0]);
    return run;
}

int RowsIn(const fs::path& file)
{
    try {
        CppSQLite3DB db;
        OpenOwnDatabaseToRead(db, file.string());
        return db.execScalar("select count(*) from t;");
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

class JournalOnAMedium : public PrinterDriveTest {
protected:
    // The printer's database in WAL mode on the drive: 20 rows in the file and 3 more
    // committed into its -wal, which holds them, and no -shm. The -wal's bytes, every frame
    // of which is valid, go into `wal`.
    void MakeJournal(std::string& wal)
    {
        const fs::path file = m_folder / "Register.db";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode = WAL; CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);"
                               "INSERT INTO t(b) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 20) SELECT printf('%0300d', i) FROM n; PRAGMA wal_checkpoint(TRUNCATE);"
                               "PRAGMA wal_autocheckpoint = 0; INSERT INTO t(b) VALUES ('wal 1');"
                               "INSERT INTO t(b) VALUES ('wal 2'); INSERT INTO t(b) VALUES ('wal 3');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        fs::remove(file.string() + "-shm");
        std::ifstream in(file.string() + "-wal", std::ios::binary);
        wal.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(JournalOnAMedium, WhateverLiesAtItsNamesTheCopyAndTheFetchEndAndWriteNoMoreThanItsValidFrames)
{
    std::string realWal;
    MakeJournal(realWal);
    ASSERT_GT(realWal.size(), 32u);
    const fs::path file = m_folder / "Register.db", wal = m_folder / "Register.db-wal";
    const std::string elsewhere = (m_dir / "frames.wal").string();
    std::ofstream(elsewhere, std::ios::binary) << realWal;
    const bool mayMakeDevices = mknod((m_dir / "probe").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    fs::remove(m_dir / "probe");
    // What lies at the -wal's name. Only a regular file there is read, and of it only what
    // SQLite reads; anything else fails the copy before it is opened (SQLite itself refuses
    // a database whose -wal is a link, and waits on a FIFO's open for a writer). Last, the
    // journal's own name, where only a regular file is read too.
    auto instead = [](const fs::path& name, const std::function<bool()>& make) {
        return [name, make] {
            fs::remove(name);
            return make();
        };
    };
    enum Outcome { Copied, Refused, RefusedAsNoDatabase };
    const struct Case {
        const char* what;
        std::function<bool()> make;
        Outcome outcome;
    } cases[] = {
        {"the -wal SQLite wrote", [] { return true; }, Copied},
        {"its valid frames, then a sparse file to 1 GiB", [&] { return truncate(wal.c_str(), 1LL << 30) == 0; },
         Copied},
        {"a FIFO", instead(wal, [&] { return mkfifo(wal.c_str(), 0644) == 0; }), Refused},
        {"a link to the zero device", instead(wal, [&] { return symlink("/dev/zero", wal.c_str()) == 0; }), Refused},
        {"the zero device's node (where devices may be made)",
         instead(wal, [&] { return mknod(wal.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; }), Refused},
        {"a link to its valid frames", instead(wal, [&] { return symlink(elsewhere.c_str(), wal.c_str()) == 0; }),
         Refused},
        {"the journal itself a link to the zero device",
         instead(file, [&] { return symlink("/dev/zero", file.c_str()) == 0; }), RefusedAsNoDatabase},
        {"the journal itself a FIFO", instead(file, [&] { return mkfifo(file.c_str(), 0644) == 0; }),
         RefusedAsNoDatabase},
    };
    // The layer's copy and the drive's fetch, each with its result for each outcome (the
    // fetch takes a drive's file that is no database for a file to copy as it is), and the
    // file it makes.
    const CString source = file.c_str(), local = (m_dir / "local").c_str() + CString("\\");
    const struct Way {
        const char* what;
        std::function<int()> read;
        std::map<Outcome, int> results;
        fs::path made;
    } ways[] = {
        {"the copy", [&] { return (int)CopyDatabaseFile(source, local + "copy.db").result; },
         {{Copied, (int)DatabaseCopyResult::Ok},
          {Refused, (int)DatabaseCopyResult::Failed},
          {RefusedAsNoDatabase, (int)DatabaseCopyResult::Failed}},
         m_dir / "local" / "copy.db"},
        {"the drive's fetch",
         [&] {
             return (int)FetchPrinterDatabaseFile(CPrinterTarget::Drive('F'), "/Database/Register.db", local,
                                                  "fetched.db")
                 .result;
         },
         {{Copied, (int)PrinterLinkResult::Ok},
          {Refused, (int)PrinterLinkResult::NotADatabase},
          {RefusedAsNoDatabase, (int)PrinterLinkResult::CopyFailed}},
         m_dir / "local" / "fetched.db"},
    };
    // A plain run of each way on the -wal SQLite wrote: what it takes and writes (the private
    // copy of the journal and its valid frames, then the copy's target) is the bound of the rest.
    std::map<std::string, HangBound> bounds;
    std::map<std::string, long long> plainWrites;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool plain = &c == &cases[0];
        if (!c.make()) {
            ASSERT_TRUE(std::string(c.what).find("device") != std::string::npos && !mayMakeDevices)
                << "could not be made";
            continue;
        }
        const auto before = FolderState(m_folder);
        ScopedReadOnlyFolder readOnly(m_folder.string());
        if (!readOnly.ReadOnly())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        for (const Way& way : ways) {
            SCOPED_TRACE(way.what);
            HangBound& bound = bounds[way.what];
            const Reading run = RunReading(way.read, plain ? 600s : bound.Limit());
            ASSERT_TRUE(run.ended) << "still running after "
                                   << std::chrono::duration<double>(bound.Limit()).count() << " s";
            if (plain) {
                bound.SetPlain(run.took);
                plainWrites[way.what] = run.written;
                const long long content = (long long)fs::file_size(file) + (long long)realWal.size();
                EXPECT_LE(run.written, 2 * content + (64 << 10));
            } else {
                EXPECT_TRUE(bound.Holds(run.took));
                EXPECT_LE(run.written, plainWrites[way.what] + (16 << 10)) << "wrote more than the plain run";
            }
            EXPECT_EQ(run.result, way.results.at(c.outcome));
            EXPECT_EQ(RowsIn(way.made), c.outcome == Copied ? 23 : -1);
            EXPECT_EQ(PrivateCopiesLeft(), 0);
            fs::remove(way.made);
        }
        EXPECT_EQ(FolderState(m_folder), before);
    }
}

} // namespace
