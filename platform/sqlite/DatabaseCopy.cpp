#include "sqlite/DatabaseCopy.h"

#include "core/paths.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A connection of this module: no ATTACH, defensive, the programs' busy time-out.
sqlite3* OpenConnection(const std::string& host, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(host.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    SqlHardenConnection(db, VafxDefaultBusyTimeout());
    return db;
}

bool SameFile(const char* a, const std::string& b)
{
    struct stat sa {}, sb {};
    return a && *a && stat(a, &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Whether the file's header selects WAL mode (write and read versions 2).
bool HeaderSelectsWal(const std::string& host)
{
    unsigned char header[20] = {};
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = read(fd, header, sizeof header);
    close(fd);
    return n == (ssize_t)sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2 &&
           header[19] == 2;
}

// SQLite's backup of the source's "main" into the target's "main", in one step.
int Backup(sqlite3* target, sqlite3* source)
{
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        return sqlite3_extended_errcode(target);
    const int rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finished : rc;
}

DatabaseCopyResult ResultOf(int rc)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE)
        return DatabaseCopyResult::Ok;
    return IsDatabaseBusy(rc) ? DatabaseCopyResult::Busy : DatabaseCopyResult::Failed;
}

void FlushFolder(const std::string& file)
{
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// A target that is not a database: the copy is made whole beside it and renamed over it.
DatabaseCopyResult ReplaceOtherFile(sqlite3* source, const std::string& host)
{
    std::string fresh = host + ".XXXXXX";
    const int fd = mkstemp(fresh.data());
    if (fd < 0)
        return DatabaseCopyResult::Failed;
    struct stat old {};
    if (stat(host.c_str(), &old) == 0)
        fchmod(fd, old.st_mode & 07777);
    close(fd);
    sqlite3* db = OpenConnection(fresh, SQLITE_OPEN_READWRITE);
    const int rc = db ? Backup(db, source) : SQLITE_CANTOPEN;
    sqlite3_close(db);   // SQLite flushed the new file at the backup's commit
    if (rc != SQLITE_OK) {
        unlink(fresh.c_str());
        unlink((fresh + "-journal").c_str());
        return ResultOf(rc);
    }
    // Whatever journal lay beside the old file belonged to no database of this content.
    unlink((host + "-journal").c_str());
    unlink((host + "-wal").c_str());
    if (rename(fresh.c_str(), host.c_str()) != 0) {
        unlink(fresh.c_str());
        return DatabaseCopyResult::RenameFailed;
    }
    FlushFolder(host);
    return DatabaseCopyResult::Ok;
}

DatabaseCopyResult CopyInto(sqlite3* source, const std::string& host)
{
    // Saving the working copy onto itself: it holds every committed change already.
    if (SameFile(sqlite3_db_filename(source, "main"), host))
        return DatabaseCopyResult::Ok;
    sqlite3* target = OpenConnection(host, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!target)
        return DatabaseCopyResult::Failed;
    int rc = SQLITE_OK;
    // A backup cannot change the page size of a file in WAL mode.
    if (HeaderSelectsWal(host))
        rc = sqlite3_exec(target, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = Backup(target, source);
    sqlite3_close(target);
    if ((rc & 0xff) == SQLITE_NOTADB)
        return ReplaceOtherFile(source, host);
    return ResultOf(rc);
}

} // namespace

DatabaseCopyResult CopyDatabase(sqlite3* source, const char* target)
{
    std::string host;
    if (!source || !target || !*target || !VafxMapPath(target, host))
        return DatabaseCopyResult::Failed;
    // The source is read in one state: a writer can neither commit in the middle of the
    // copy nor leave half a transaction in it (a hot journal is rolled back first).
    const bool ownTransaction = sqlite3_get_autocommit(source) != 0;
    if (ownTransaction) {
        int rc = sqlite3_exec(source, "BEGIN;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(source, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_exec(source, "ROLLBACK;", nullptr, nullptr, nullptr);
            if ((rc & 0xff) == SQLITE_NOTADB)
                return DatabaseCopyResult::NotADatabase;
            return ResultOf(rc);
        }
    }
    const DatabaseCopyResult result = CopyInto(source, host);
    if (ownTransaction)
        sqlite3_exec(source, "ROLLBACK;", nullptr, nullptr, nullptr);
    return result;
}

DatabaseCopyResult CopyDatabaseFile(const char* source, const char* target)
{
    std::string host;
    struct stat st {};
    if (!source || !VafxMapPath(source, host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return DatabaseCopyResult::Failed;
    sqlite3* db = OpenConnection(host, SQLITE_OPEN_READWRITE);
    if (!db)
        db = OpenConnection(host, SQLITE_OPEN_READONLY);
    if (!db)
        return DatabaseCopyResult::Failed;
    const DatabaseCopyResult result = CopyDatabase(db, target);
    sqlite3_close(db);
    return result;
}
