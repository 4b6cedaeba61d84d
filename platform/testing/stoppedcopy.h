// A database copy at work in its private folder (sqlite/DatabaseCopy.h), in a process of its
// own: it copies a WAL-mode file with commits in its -wal from a folder it cannot write, so
// that it reads them from a private copy, and stops in its check, the private folder made
// and held. Killed there, it leaves the folder as an open killed by its user leaves it; let
// go on, it ends and removes the folder itself.
#pragma once

#include "core/runtimefolder.h"
#include "sqlite/DatabaseCopy.h"
#include "testing/readonlyfolder.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class StoppedDatabaseCopy {
public:
    // Works in the existing host folder `folder` (its own files there); `runtime` names the
    // runtime folder the copy uses (VORNEL_RUNTIME_DIR; empty: the test's own), in whose
    // Temp folder its private folder lies.
    explicit StoppedDatabaseCopy(const std::string& folder, const std::string& runtime = std::string())
    {
        const std::string medium = folder + "/medium", source = medium + "/journal.db";
        mkdir(medium.c_str(), 0755);
        if (!MakeJournal(source))
            return;
        const std::string temp = TempOf(runtime);
        const std::set<std::string> before = PrivateFolders(temp);
        ScopedReadOnlyFolder readOnly(medium);
        if (!readOnly.ReadOnly())
            return;
        // One channel both ways: the copy says it stopped, and is told to go on.
        int channel[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
            return;
        const std::string target = folder + "/copy.db";
        m_child = fork();
        if (m_child == 0) {
            close(channel[0]);
            if (!runtime.empty())
                setenv("VORNEL_RUNTIME_DIR", runtime.c_str(), 1);
            const DatabaseCopyResult result =
                CopyDatabaseFile(source.c_str(), target.c_str(), [&](const DatabaseFileStamp&) {
                    char none = 1;
                    if (write(channel[1], &none, 1) != 1 || read(channel[1], &none, 1) != 1)
                        _exit(100);
                    return true;
                }).result;
            _exit((int)result);
        }
        close(channel[1]);
        m_channel = channel[0];
        char none = 0;
        if (m_child <= 0 || read(m_channel, &none, 1) != 1)
            return;
        for (const std::string& name : PrivateFolders(temp))
            if (!before.count(name))
                m_folder = temp + "/" + name;
    }
    ~StoppedDatabaseCopy() { Kill(); }
    StoppedDatabaseCopy(const StoppedDatabaseCopy&) = delete;
    StoppedDatabaseCopy& operator=(const StoppedDatabaseCopy&) = delete;

    // The private folder the copy works in; empty when it did not stop there (a test skips
    // where no folder can be made read-only).
    const std::string& Folder() const { return m_folder; }

    // Kills the copy where it stopped.
    void Kill()
    {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        End();
    }
    // Lets the copy go on; its result.
    DatabaseCopyResult Finish()
    {
        int status = -1;
        if (m_child > 0 && write(m_channel, "", 1) == 1)
            waitpid(m_child, &status, 0);
        End();
        return WIFEXITED(status) ? (DatabaseCopyResult)WEXITSTATUS(status) : DatabaseCopyResult::Failed;
    }

private:
    // A WAL-mode file, a commit of it in its -wal, no -shm.
    static bool MakeJournal(const std::string& file)
    {
        sqlite3* db = nullptr;
        bool made = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        made = made && sqlite3_exec(db,
                                    "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                    "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT); INSERT INTO t(b) VALUES ('in the wal');",
                                    nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        unlink((file + "-shm").c_str());
        return made;
    }
    static std::string TempOf(const std::string& runtime)
    {
        if (runtime.empty())
            return VafxUserFolder("Temp");
        const std::string temp = runtime + "/Temp";
        mkdir(temp.c_str(), 0700);
        return temp;
    }
    // The names of the private folders of copies in `temp`.
    static std::set<std::string> PrivateFolders(const std::string& temp)
    {
        std::set<std::string> names;
        if (DIR* dir = opendir(temp.c_str())) {
            while (const dirent* e = readdir(dir))
                if (std::string(e->d_name).rfind("vornel-dbcopy-", 0) == 0)
                    names.insert(e->d_name);
            closedir(dir);
        }
        return names;
    }
    void End()
    {
        if (m_channel >= 0)
            close(m_channel);
        m_channel = -1;
        m_child = -1;
    }

    pid_t m_child = -1;
    int m_channel = -1;
    std::string m_folder;
};
