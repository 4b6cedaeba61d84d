// Another program working on a database beside the code under test: the sqlite3 tool in a
// process of its own, driven statement by statement (holding a lock, committing, or killed in
// the middle of a transaction); or a writer in Python's sqlite3 that commits the moment the
// code under test lets the file go.
#pragma once

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class SqliteWriter {
public:
    explicit SqliteWriter(const std::string& db) { Start({"sqlite3", db}); }
    ~SqliteWriter()
    {
        if (m_in)
            fclose(m_in);   // the tool ends at the end of its input
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
        if (m_out)
            fclose(m_out);
    }
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    // Runs the statements; what they printed (errors included) once they are done.
    std::string Run(const std::string& sql)
    {
        if (!m_in || !m_out || m_pid <= 0)
            return "no sqlite3";
        fprintf(m_in, "%s\n.print @done\n", sql.c_str());
        fflush(m_in);
        std::string printed;
        char line[4096];
        while (fgets(line, sizeof line, m_out) && std::string(line) != "@done\n")
            printed += line;
        return printed;
    }

    // Ends the tool as a crash would: no commit, no rollback.
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

protected:
    SqliteWriter() = default;

    // Starts the program argv[0] (looked up on the PATH), its input and output piped.
    void Start(std::vector<std::string> argv)
    {
        int in[2], out[2];
        if (pipe(in) != 0)
            return;
        if (pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = fdopen(in[1], "w");
        m_out = fdopen(out[0], "r");
    }

    pid_t m_pid = 0;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
};

// Another program that commits the moment it can: it tries for the database's write lock
// again and again without a pause, and once something has kept it waiting (the code under
// test holding the file), it runs its one statement and commits as soon as it has the lock,
// with no wait for the disk.
// Before that, each lock it gets is let go at once (and after two minutes of that, it ends).
class EagerWriter : private SqliteWriter {
public:
    EagerWriter(const std::string& db, const std::string& statement)
    {
        static const char kScript[] = R"(
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], timeout=0, isolation_level=None)
try:
    db.execute("PRAGMA synchronous = OFF")
except sqlite3.OperationalError:
    pass
kept = False
give_up = time.monotonic() + 120
while True:
    try:
        db.execute("BEGIN IMMEDIATE")
    except sqlite3.OperationalError:
        if not kept:
            print("waiting", flush=True)
        kept = True
        continue
    if kept:
        break
    db.execute("ROLLBACK")
    if time.monotonic() > give_up:
        sys.exit("never kept waiting")
db.execute(sys.argv[2])
while True:
    try:
        db.execute("COMMIT")
        break
    except sqlite3.OperationalError:
        pass
print("committed", flush=True)
)";
        Start({"python3", "-c", kScript, db, statement});
    }
    ~EagerWriter() { Kill(); }

    // Waits until the writer has been kept waiting; false when it ended instead.
    bool KeptWaiting() { return NextLine() == "waiting\n"; }
    // Waits until it has committed; false when it ended without.
    bool Committed() { return NextLine() == "committed\n"; }

private:
    std::string NextLine()
    {
        char line[4096];
        return m_out && fgets(line, sizeof line, m_out) ? std::string(line) : std::string();
    }
};

// Runs `sql` on the database `db` in WAL mode and leaves its commit in the "-wal" file, as a
// program in WAL mode leaves its last work there (no checkpoint while open, none on close).
inline bool CommitLeftInWal(const std::string& db, const std::string& sql)
{
    sqlite3* writer = nullptr;
    bool ok = sqlite3_open(db.c_str(), &writer) == SQLITE_OK &&
              sqlite3_exec(writer, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ok = sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(writer);
    return ok;
}
