// Another program working on a database beside the code under test: the sqlite3 tool in a
// process of its own, driven statement by statement (holding a lock, committing, or killed in
// the middle of a transaction).
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class SqliteWriter {
public:
    explicit SqliteWriter(const std::string& db)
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
        std::string tool = "sqlite3", file = db;
        char* argv[] = {tool.data(), file.data(), nullptr};
        if (posix_spawnp(&m_pid, "sqlite3", &actions, nullptr, argv, environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = fdopen(in[1], "w");
        m_out = fdopen(out[0], "r");
    }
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

private:
    pid_t m_pid = 0;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
};
