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

namespace {

long long NanosecondsOf(const struct timespec& t)
{
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Reads up to `size` bytes from the start of a file; the count read (0 on a failure).
size_t ReadHead(const std::string& host, unsigned char* buffer, size_t size)
{
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    close(fd);
    return got;
}

std::uint64_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

bool DatabaseFileStamp::operator==(const DatabaseFileStamp& o) const
{
    return exists == o.exists && database == o.database && changeCounter == o.changeCounter && size == o.size &&
           mtimeNs == o.mtimeNs && device == o.device && inode == o.inode && walSize == o.walSize &&
           walMtimeNs == o.walMtimeNs && walSalt == o.walSalt;
}

DatabaseFileStamp ReadDatabaseFileStamp(const char* path)
{
    DatabaseFileStamp stamp;
    std::string host;
    struct stat st {};
    if (!path || !*path || !VafxMapPath(path, host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtimeNs = NanosecondsOf(st.st_mtim);
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    unsigned char header[28] = {};
    if (ReadHead(host, header, sizeof header) == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0) {
        stamp.database = true;
        stamp.changeCounter = (std::uint32_t)BigEndian(header + 24, 4);
    }
    // A WAL file's header holds its salts from byte 16: they change when it starts anew.
    const std::string wal = host + "-wal";
    struct stat ws {};
    if (stat(wal.c_str(), &ws) == 0 && S_ISREG(ws.st_mode)) {
        stamp.walSize = ws.st_size;
        stamp.walMtimeNs = NanosecondsOf(ws.st_mtim);
        unsigned char walHeader[24] = {};
        if (ReadHead(wal, walHeader, sizeof walHeader) == sizeof walHeader)
            stamp.walSalt = BigEndian(walHeader + 16, 8);
    }
    return stamp;
}
