#include "sqlite/DatabaseCopy.h"

#include "core/besidefile.h"
#include "core/paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A connection of this module: no ATTACH, no triggers, defensive, the programs' busy time-out.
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

// A database file opened read-only through SQLite's own file layer. Its locks are SQLite's,
// and closing it never drops the locks this process's connections hold on the file (as
// closing a descriptor of one's own would, with POSIX locks).
class VfsFile {
public:
    explicit VfsFile(const std::string& host)
    {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        m_name = sqlite3_create_filename(host.c_str(), "", "", 0, nullptr);
        if (!vfs || !m_name)
            return;
        m_storage.resize((size_t)vfs->szOsFile);
        int flags = 0;
        if (vfs->xOpen(vfs, m_name, file(), SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) == SQLITE_OK)
            m_open = true;
        else if (file()->pMethods)
            file()->pMethods->xClose(file());
    }
    ~VfsFile()
    {
        if (m_open) {
            if (m_locked)
                file()->pMethods->xUnlock(file(), SQLITE_LOCK_NONE);
            file()->pMethods->xClose(file());
        }
        sqlite3_free_filename(m_name);
    }
    VfsFile(const VfsFile&) = delete;
    VfsFile& operator=(const VfsFile&) = delete;

    bool isOpen() const { return m_open; }
    // Takes the shared lock, waiting for a writer as a connection waits (busy time-out).
    int lockShared()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(VafxDefaultBusyTimeout());
        int rc;
        while ((rc = file()->pMethods->xLock(file(), SQLITE_LOCK_SHARED)) == SQLITE_BUSY &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_locked = rc == SQLITE_OK;
        return rc;
    }
    // Whether another connection holds the file's write lock (a transaction under way).
    bool writerHoldsIt()
    {
        int reserved = 0;
        return file()->pMethods->xCheckReservedLock(file(), &reserved) != SQLITE_OK || reserved;
    }
    int size(sqlite3_int64& bytes) { return file()->pMethods->xFileSize(file(), &bytes); }
    int read(void* buffer, int bytes, sqlite3_int64 at) { return file()->pMethods->xRead(file(), buffer, bytes, at); }

private:
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(m_storage.data()); }

    sqlite3_filename m_name = nullptr;
    std::vector<char> m_storage;
    bool m_open = false;
    bool m_locked = false;
};

// The first `bytes` bytes of a database file's header; false when the file is shorter or
// not an SQLite database.
bool ReadDatabaseHeader(const std::string& host, unsigned char* header, int bytes)
{
    VfsFile file(host);
    sqlite3_int64 size = 0;
    return file.isOpen() && file.size(size) == SQLITE_OK && size >= bytes &&
           file.read(header, bytes, 0) == SQLITE_OK && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// Whether the file's header selects WAL mode (write and read versions 2).
bool HeaderSelectsWal(const std::string& host)
{
    unsigned char header[20] = {};
    return ReadDatabaseHeader(host, header, sizeof header) && header[18] == 2 && header[19] == 2;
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
    if ((rc & 0xff) == SQLITE_NOTADB)
        return DatabaseCopyResult::NotADatabase;
    return IsDatabaseBusy(rc) ? DatabaseCopyResult::Busy : DatabaseCopyResult::Failed;
}

// Starts a read transaction and reads the schema, so that the file's state is fixed (and a
// hot journal dealt with) before anything is copied. SQLite's result code.
int BeginRead(sqlite3* db)
{
    int rc = sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return rc;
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

enum class Placing { Replace, OnlyIfMissing };

// The copy is made whole in a new file beside `host` and renamed to it: over whatever is
// there (a file that is not a database, a symbolic link: the name is replaced, never what
// a link points to), or only onto a name still free. On a failure nothing of the copy
// remains. `taken` is set when the name was no longer free.
DatabaseCopyResult PlaceCopy(sqlite3* source, const std::string& host, Placing placing, bool& taken)
{
    taken = false;
    struct stat old {};
    const mode_t mode = placing == Placing::Replace && stat(host.c_str(), &old) == 0 ? old.st_mode & 07777 : 0;
    // The new file stays held (besidefile.h) until it is in place or gone, so that a clean-up
    // of what interrupted copies left never takes it while it is written.
    std::string fresh;
    const int fd = VafxCreateBesideFile(host, fresh, 0644);
    if (fd < 0)
        return DatabaseCopyResult::Failed;
    if (mode)
        fchmod(fd, mode);
    sqlite3* db = OpenConnection(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    const int rc = db ? Backup(db, source) : SQLITE_CANTOPEN;
    sqlite3_close(db);   // SQLite flushed the new file at the backup's commit
    auto drop = [&] { VafxDropBesideFile(fresh, fd); };
    if (rc != SQLITE_OK) {
        drop();
        return ResultOf(rc);
    }
    if (placing == Placing::OnlyIfMissing) {
        if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, host.c_str(), RENAME_NOREPLACE) != 0) {
            const int error = errno;
            // A file system without the no-replace rename: the name was free a moment ago.
            if ((error != EINVAL && error != ENOSYS) || rename(fresh.c_str(), host.c_str()) != 0) {
                drop();
                taken = error == EEXIST;
                return DatabaseCopyResult::Failed;
            }
        }
        close(fd);
        FlushFolder(host);
        return DatabaseCopyResult::Ok;
    }
    // Whatever journal lay beside the old file belonged to no database of this content.
    unlink((host + "-journal").c_str());
    unlink((host + "-wal").c_str());
    if (rename(fresh.c_str(), host.c_str()) != 0) {
        drop();
        return DatabaseCopyResult::RenameFailed;
    }
    close(fd);
    FlushFolder(host);
    return DatabaseCopyResult::Ok;
}

DatabaseCopyResult CopyInto(sqlite3* source, const std::string& host)
{
    bool taken = false;
    struct stat link {};
    const bool exists = lstat(host.c_str(), &link) == 0;
    if (exists && S_ISLNK(link.st_mode))
        return PlaceCopy(source, host, Placing::Replace, taken);
    // Saving the working copy onto itself: it holds every committed change already.
    if (SameFile(sqlite3_db_filename(source, "main"), host))
        return DatabaseCopyResult::Ok;
    // A new name is given the copy only when it is whole: a failure leaves no file behind.
    if (!exists) {
        const DatabaseCopyResult placed = PlaceCopy(source, host, Placing::OnlyIfMissing, taken);
        if (!taken)
            return placed;
        // Another program made the file meanwhile: it is written as any existing one.
    }
    sqlite3* target = OpenConnection(host, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    if (!target)
        return DatabaseCopyResult::Failed;
    int rc = SQLITE_OK;
    // A backup cannot change the page size of a file in WAL mode.
    if (HeaderSelectsWal(host))
        rc = sqlite3_exec(target, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = Backup(target, source);
    sqlite3_close(target);
    if ((rc & 0xff) == SQLITE_NOTADB || rc == SQLITE_CANTOPEN_SYMLINK)
        return PlaceCopy(source, host, Placing::Replace, taken);
    return ResultOf(rc);
}

// ---- reading a file that has a hot journal, without changing it --------------------
// A read-only connection refuses such a file (it would have to roll the journal back into
// it). The file and its journal are copied, under a shared lock taken through SQLite's own
// file layer (so that this process's other connections to the file keep their locks),
// into a private folder, where SQLite rolls the copy back.

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / "vornel-dbcopy-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}

// Copies the plain file `from` into the new file `to`.
bool CopyPlainFile(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    std::vector<unsigned char> buffer(1 << 16);
    while (ok) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n == 0)
            break;
        ok = n > 0 && WriteAll(out, buffer.data(), (size_t)n);
    }
    close(in);
    if (out >= 0)
        ok = close(out) == 0 && ok;
    return ok;
}

// Copies the database file under its shared lock, and its journal too when that is hot
// (no writer holds the file).
int CopyWithJournal(const std::string& host, const std::string& copy)
{
    VfsFile file(host);
    if (!file.isOpen())
        return SQLITE_CANTOPEN;
    int rc = file.lockShared();
    if (rc != SQLITE_OK)
        return rc;
    // A journal beside a file a writer holds is that writer's: the file itself holds the
    // committed content until the writer commits, which our lock holds off.
    const bool writer = file.writerHoldsIt();
    sqlite3_int64 size = 0;
    rc = file.size(size);
    const int out = rc == SQLITE_OK ? open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
    if (rc == SQLITE_OK && out < 0)
        rc = SQLITE_CANTOPEN;
    std::vector<unsigned char> buffer(1 << 16);
    for (sqlite3_int64 at = 0; rc == SQLITE_OK && at < size;) {
        const int chunk = (int)std::min<sqlite3_int64>((sqlite3_int64)buffer.size(), size - at);
        rc = file.read(buffer.data(), chunk, at);
        if (rc == SQLITE_OK && !WriteAll(out, buffer.data(), (size_t)chunk))
            rc = SQLITE_IOERR_WRITE;
        at += chunk;
    }
    if (out >= 0 && close(out) != 0 && rc == SQLITE_OK)
        rc = SQLITE_IOERR_WRITE;
    struct stat journal {};
    if (rc == SQLITE_OK && !writer && stat((host + "-journal").c_str(), &journal) == 0 &&
        !CopyPlainFile(host + "-journal", copy + "-journal"))
        rc = SQLITE_IOERR_READ;
    return rc;
}

// The committed content of a file with a hot journal, copied into `target`.
DatabaseCopyResult CopyRecovered(const std::string& host, const char* target)
{
    ScratchFolder scratch;
    if (scratch.path().empty())
        return DatabaseCopyResult::Failed;
    const std::string copy = scratch.path() + "/copy.db";
    int rc = CopyWithJournal(host, copy);
    if (rc != SQLITE_OK)
        return ResultOf(rc);
    sqlite3* db = OpenConnection(copy, SQLITE_OPEN_READWRITE);
    if (!db)
        return DatabaseCopyResult::Failed;
    rc = BeginRead(db);   // rolls the journal back into the private copy
    const DatabaseCopyResult result = rc == SQLITE_OK ? CopyDatabase(db, target) : ResultOf(rc);
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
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
        const int rc = BeginRead(source);
        if (rc != SQLITE_OK)
            return ResultOf(rc);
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
    // The file is only read: a read-only connection, which folds no WAL file into it on
    // closing, and refuses it when a journal would have to be rolled back into it.
    sqlite3* db = OpenConnection(host, SQLITE_OPEN_READONLY);
    if (!db)
        return DatabaseCopyResult::Failed;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const int rc = BeginRead(db);
    if (rc == SQLITE_READONLY_ROLLBACK) {
        sqlite3_close(db);
        return CopyRecovered(host, target);
    }
    const DatabaseCopyResult result = rc == SQLITE_OK ? CopyDatabase(db, target) : ResultOf(rc);
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}

namespace {

long long NanosecondsOf(const struct timespec& t)
{
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Reads up to `size` bytes from the start of a file no connection locks (a WAL file); the
// count read (0 on a failure).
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
    if (ReadDatabaseHeader(host, header, sizeof header)) {
        stamp.database = true;
        stamp.changeCounter = (std::uint32_t)BigEndian(header + 24, 4);
    }
    // A WAL file's header holds its salts from byte 16: they change when it starts anew.
    const std::string wal = host + "-wal";
    struct stat ws {};
    // An empty one holds no work: a reader of a WAL-mode file makes one when none is there.
    if (stat(wal.c_str(), &ws) == 0 && S_ISREG(ws.st_mode) && ws.st_size > 0) {
        stamp.walSize = ws.st_size;
        stamp.walMtimeNs = NanosecondsOf(ws.st_mtim);
        unsigned char walHeader[24] = {};
        if (ReadHead(wal, walHeader, sizeof walHeader) == sizeof walHeader)
            stamp.walSalt = BigEndian(walHeader + 16, 8);
    }
    return stamp;
}
