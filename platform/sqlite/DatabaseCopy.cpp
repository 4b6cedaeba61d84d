#include "sqlite/DatabaseCopy.h"
#include "sqlite/WalChecksum.h"

#include "core/besidefile.h"
#include "core/fileapi.h"
#include "core/paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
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

// SQLite's backup of the source's "main" into the target's "main", in one step. With a
// `hold`, the target's write lock is taken first and `hold` is called while it is held,
// before any page is written: false leaves the target as it was (SQLITE_ABORT).
int Backup(sqlite3* target, sqlite3* source, const std::function<bool()>& hold = {})
{
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        return sqlite3_extended_errcode(target);
    int rc = SQLITE_OK;
    if (hold) {
        // A step of no pages only locks the target (and reads the source's size).
        rc = sqlite3_backup_step(backup, 0);
        if (rc == SQLITE_OK && !hold()) {
            sqlite3_backup_finish(backup);   // the target's transaction is rolled back
            return SQLITE_ABORT;
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finished : rc;
}

// How a stamp reads a database: inside a read transaction of its own, or as the file
// stands (a copy that holds the file's lock, or a file no other program knows yet).
enum class Reading { OwnTransaction, AsItStands };

DatabaseFileStamp StampOf(const std::string& host, Reading reading);

// Whether a system error says the disk, the quota or the process's file size limit left no
// room for what was written (the layer's full disk).
bool IsNoRoom(int error)
{
    return VafxWin32Error(error) == ERROR_DISK_FULL;
}

// What an SQLite result code of the copy means; `db` (when given) is the connection that
// wrote, whose last system error tells a full disk from other failures to write.
DatabaseCopyResult ResultOf(int rc, sqlite3* db = nullptr)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE)
        return DatabaseCopyResult::Ok;
    if ((rc & 0xff) == SQLITE_NOTADB)
        return DatabaseCopyResult::NotADatabase;
    if ((rc & 0xff) == SQLITE_FULL)
        return DatabaseCopyResult::DiskFull;
    if ((rc & 0xff) == SQLITE_IOERR && db) {
        int last = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &last);
        if (IsNoRoom(sqlite3_system_errno(db)) || IsNoRoom(last))
            return DatabaseCopyResult::DiskFull;
    }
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
DatabaseCopyResult PlaceCopy(sqlite3* source, const std::string& host, Placing placing, bool& taken,
                             const DatabaseCopyCheck& check, DatabaseFileStamp* written)
{
    taken = false;
    struct stat old {};
    const mode_t mode = placing == Placing::Replace && stat(host.c_str(), &old) == 0 ? old.st_mode & 07777 : 0;
    // The new file stays held (besidefile.h) until it is in place or gone, so that a clean-up
    // of what interrupted copies left never takes it while it is written.
    std::string fresh;
    const int fd = VafxCreateBesideFile(host, fresh, 0644);
    if (fd < 0)
        return IsNoRoom(errno) ? DatabaseCopyResult::DiskFull : DatabaseCopyResult::Failed;
    if (mode)
        fchmod(fd, mode);
    sqlite3* db = OpenConnection(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    const int rc = db ? Backup(db, source) : SQLITE_CANTOPEN;
    const DatabaseCopyResult copied = ResultOf(rc, db);
    sqlite3_close(db);   // SQLite flushed the new file at the backup's commit
    auto drop = [&] { VafxDropBesideFile(fresh, fd); };
    if (rc != SQLITE_OK) {
        drop();
        return copied;
    }
    // The file the copy replaces has no lock to hold: it is looked at once the copy is
    // ready, the moment before it is replaced.
    if (check && !check(StampOf(host, Reading::OwnTransaction))) {
        drop();
        return DatabaseCopyResult::Declined;
    }
    // The copy is still this module's own: what it holds is what goes in place.
    if (written)
        *written = StampOf(fresh, Reading::AsItStands);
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

DatabaseCopyResult CopyInto(sqlite3* source, const std::string& host, const DatabaseCopyCheck& check,
                            DatabaseFileStamp* written)
{
    bool taken = false;
    struct stat link {};
    const bool exists = lstat(host.c_str(), &link) == 0;
    if (exists && S_ISLNK(link.st_mode))
        return PlaceCopy(source, host, Placing::Replace, taken, check, written);
    // Saving the working copy onto itself: it holds every committed change already.
    if (SameFile(sqlite3_db_filename(source, "main"), host)) {
        if (written)
            *written = StampOf(host, Reading::AsItStands);   // inside the source's read transaction
        return DatabaseCopyResult::Ok;
    }
    // A new name is given the copy only when it is whole: a failure leaves no file behind.
    if (!exists) {
        const DatabaseCopyResult placed = PlaceCopy(source, host, Placing::OnlyIfMissing, taken, check, written);
        if (!taken)
            return placed;
        // Another program made the file meanwhile: it is written as any existing one.
    }
    sqlite3* target = OpenConnection(host, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    if (!target)
        return DatabaseCopyResult::Failed;
    int rc = SQLITE_OK;
    // A backup cannot change the page size of a file in WAL mode. The switch keeps the
    // committed content (and so the file's stamp).
    if (HeaderSelectsWal(host))
        rc = sqlite3_exec(target, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr);
    // What the target holds is looked at while the copy holds its write lock: a writer
    // waited for has committed, or given up, by then. Once the copy holds it, the lock is
    // kept past the commit (SQLite's exclusive locking mode, until the connection closes),
    // so that what was written is read before another writer that waited for the file can
    // commit. (Asked for earlier, the mode would keep the shared lock of a copy waiting for
    // a writer, and so keep that writer from committing.)
    bool declined = false;
    const std::function<bool()> hold = [&] {
        sqlite3_exec(target, "PRAGMA main.locking_mode = EXCLUSIVE;", nullptr, nullptr, nullptr);
        return !check || !(declined = !check(StampOf(host, Reading::AsItStands)));
    };
    if (rc == SQLITE_OK)
        rc = Backup(target, source, hold);
    const DatabaseCopyResult copied = ResultOf(rc, target);
    if (rc == SQLITE_OK && written)
        *written = StampOf(host, Reading::AsItStands);
    sqlite3_close(target);   // the lock goes, and the journal the exclusive mode kept
    if (declined)
        return DatabaseCopyResult::Declined;
    if ((rc & 0xff) == SQLITE_NOTADB || rc == SQLITE_CANTOPEN_SYMLINK)
        return PlaceCopy(source, host, Placing::Replace, taken, check, written);
    return copied;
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
            rc = IsNoRoom(errno) ? SQLITE_FULL : SQLITE_IOERR_WRITE;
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

// The committed content of a file with a hot journal, copied into `target`; `read` is the
// stamp of that content (the file's once its journal is rolled back).
DatabaseCopyResult CopyRecovered(const std::string& host, const char* target, const DatabaseCopyCheck& check,
                                 DatabaseFileStamp* read, DatabaseFileStamp* written)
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
    if (rc == SQLITE_OK && read)
        *read = StampOf(copy, Reading::AsItStands);
    const DatabaseCopyResult result = rc == SQLITE_OK ? CopyDatabase(db, target, check, written) : ResultOf(rc);
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}

// The first value of a one-value statement; -1 when it fails.
sqlite3_int64 ValueOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_int64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// Whether the page count of a connection's database, which a backup reads page by page, is
// one its file and "-wal" can hold. SQLite believes the count a -wal commit gives, and
// reads zeros past the end of both: a damaged or crafted file would have the copy write
// pages up to its claim.
bool HoldsItsPages(sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return true;   // a database in memory
    const sqlite3_int64 pages = ValueOf(db, "PRAGMA main.page_count;");
    const sqlite3_int64 pageSize = ValueOf(db, "PRAGMA main.page_size;");
    struct stat main {}, wal {};
    if (pages < 0 || pageSize <= 0 || stat(file, &main) != 0)
        return true;   // the copy meets the failure itself
    const sqlite3_int64 walBytes = stat((std::string(file) + "-wal").c_str(), &wal) == 0 ? wal.st_size : 0;
    const sqlite3_int64 framed = walBytes > 32 ? (walBytes - 32) / (pageSize + 24) : 0;
    // One page more: the page of SQLite's lock byte, which it never writes.
    return pages <= (main.st_size + pageSize - 1) / pageSize + framed + 1;
}

} // namespace

DatabaseCopyResult CopyDatabase(sqlite3* source, const char* target, const DatabaseCopyCheck& check,
                                DatabaseFileStamp* written)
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
    const DatabaseCopyResult result =
        HoldsItsPages(source) ? CopyInto(source, host, check, written) : DatabaseCopyResult::Damaged;
    if (ownTransaction)
        sqlite3_exec(source, "ROLLBACK;", nullptr, nullptr, nullptr);
    return result;
}

DatabaseCopyResult CopyDatabaseFile(const char* source, const char* target, const DatabaseCopyCheck& check,
                                    DatabaseFileStamp* read, DatabaseFileStamp* written)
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
    // The source's stamp waits for the file only as the copy does. Writers commit beside the
    // readers of a WAL-mode file (or of one with a -wal, which SQLite reads whatever its
    // header says): its stamp is read before the copy's read begins, so that it holds no
    // commit the copy lacks. Any other file is read under the copy's own read lock.
    struct stat wal {};
    const bool walMode = HeaderSelectsWal(host) || stat((host + "-wal").c_str(), &wal) == 0;
    if (read && walMode)
        *read = StampOf(host, Reading::AsItStands);
    const int rc = BeginRead(db);
    if (rc == SQLITE_READONLY_ROLLBACK) {
        sqlite3_close(db);
        return CopyRecovered(host, target, check, read, written);
    }
    if (rc == SQLITE_OK && read && !walMode)
        *read = StampOf(host, Reading::AsItStands);
    const DatabaseCopyResult result = rc == SQLITE_OK ? CopyDatabase(db, target, check, written) : ResultOf(rc);
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}


// ---- stamps ------------------------------------------------------------------------

namespace {

long long NanosecondsOf(const struct timespec& t)
{
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

std::uint32_t BigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t)bytes[0] << 24 | (std::uint32_t)bytes[1] << 16 | (std::uint32_t)bytes[2] << 8 | bytes[3];
}

// Reads `size` bytes at `at` of a file no connection locks (a WAL file); false when short.
bool ReadAt(int fd, unsigned char* buffer, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = pread(fd, buffer, size, at);
        if (n <= 0)
            return false;
        buffer += n;
        size -= (size_t)n;
        at += n;
    }
    return true;
}

// The committed frames of a database's "-wal" file, as SQLite's recovery reads them: the
// frames after a valid header whose salts match it and whose running checksums hold, up
// to the last frame that ends a transaction.
struct WalFrames {
    std::uint32_t pageSize = 0;
    std::uint32_t pages = 0;                              // the database's pages at the last commit
    std::map<std::uint32_t, off_t> latest;               // page number -> offset of its newest page image
    bool any() const { return pages != 0; }
};

WalFrames ReadWalFrames(const std::string& wal, std::uint32_t dbPageSize)
{
    WalFrames found;
    const int fd = open(wal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return found;
    unsigned char header[32];
    const std::uint32_t magic = ReadAt(fd, header, sizeof header, 0) ? BigEndian32(header) : 0;
    const std::uint32_t pageSize = BigEndian32(header + 8);
    if ((magic & 0xfffffffe) != 0x377f0682 || pageSize != dbPageSize || pageSize < 512 || pageSize > 65536 ||
        (pageSize & (pageSize - 1)) != 0) {
        close(fd);
        return found;
    }
    WalChecksum sum;
    sum.bigEndian = magic & 1;
    sum.add(header, 24);
    if (sum.s1 != BigEndian32(header + 24) || sum.s2 != BigEndian32(header + 28)) {
        close(fd);
        return found;
    }
    std::map<std::uint32_t, off_t> pending;
    std::vector<unsigned char> frame(24 + (size_t)pageSize);
    for (off_t at = 32; ReadAt(fd, frame.data(), frame.size(), at); at += (off_t)frame.size()) {
        const std::uint32_t page = BigEndian32(frame.data()), commit = BigEndian32(frame.data() + 4);
        if (page == 0 || std::memcmp(frame.data() + 8, header + 16, 8) != 0)
            break;
        sum.add(frame.data(), 8);
        sum.add(frame.data() + 24, pageSize);
        if (sum.s1 != BigEndian32(frame.data() + 16) || sum.s2 != BigEndian32(frame.data() + 20))
            break;
        pending[page] = at + 24;
        if (commit != 0) {
            for (const auto& entry : pending)
                found.latest[entry.first] = entry.second;
            pending.clear();
            found.pages = commit;
        }
    }
    close(fd);
    found.pageSize = pageSize;
    return found;
}

// A running digest of bytes, eight at a time.
class Digest {
public:
    void add(std::uint64_t value)
    {
        m_value = (m_value ^ value) * 0x100000001b3ULL;
        m_value ^= m_value >> 29;
    }
    void add(const unsigned char* bytes, size_t size)
    {
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            add(word);
        }
        for (; i < size; ++i)
            add((std::uint64_t)bytes[i] | 0x100);
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325ULL;
};

// Whether every page up to `pages` is in the file (its first `filePages`, the last perhaps
// in part) or in a committed frame of the -wal; the page of SQLite's lock byte, which it
// never writes, aside.
bool HoldsPages(std::uint64_t pages, std::uint64_t filePages, const WalFrames& wal, std::uint32_t pageSize)
{
    if (pages <= filePages)
        return true;
    const std::uint64_t lockPage = 0x40000000ULL / pageSize + 1;
    const bool lockPageAfterFile = lockPage > filePages && lockPage <= pages;
    const std::uint64_t missing = pages - filePages - (lockPageAfterFile ? 1 : 0);
    if (missing > wal.latest.size())
        return false;
    std::uint64_t framed = 0;
    for (auto it = wal.latest.upper_bound((std::uint32_t)filePages); it != wal.latest.end() && it->first <= pages; ++it)
        framed += it->first != lockPage;
    return framed == missing;
}

enum class Content { Read, Unreadable, Damaged };

// The content of a database as SQLite reads it: its pages, each from the newest committed
// frame of the "-wal" when one holds it, else from the file. The header fields that say
// how the file is kept rather than what it holds do not count: the journal mode (bytes 18
// and 19), the change counter with the page count and the version it is valid for (24 to
// 31, 92 to 99), which SQLite updates as it writes, switches modes or checkpoints. The
// number of pages is SQLite's: the header's count when it was written with the change
// counter, else the last -wal commit's or the file's; a count above the last commit's or
// the file's (SQLite's damaged file), or one whose pages the file and the -wal do not hold,
// is Damaged, and never read.
Content ReadContent(const std::string& host, DatabaseFileStamp& stamp)
{
    VfsFile file(host);
    sqlite3_int64 size = 0;
    unsigned char header[100] = {};
    if (!file.isOpen() || file.size(size) != SQLITE_OK || size < 100 || file.read(header, 100, 0) != SQLITE_OK)
        return Content::Unreadable;
    std::uint32_t pageSize = (std::uint32_t)header[16] << 8 | header[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return Content::Unreadable;
    const WalFrames wal = ReadWalFrames(host + "-wal", pageSize);
    const int walFd = wal.any() ? open((host + "-wal").c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const std::uint64_t filePages = ((std::uint64_t)size + pageSize - 1) / pageSize;
    std::vector<unsigned char> page(pageSize);
    auto readPage = [&](std::uint64_t number) {
        const auto framed = wal.latest.find((std::uint32_t)number);
        if (framed != wal.latest.end())
            return ReadAt(walFd, page.data(), pageSize, framed->second);
        const sqlite3_int64 at = (sqlite3_int64)(number - 1) * pageSize;
        if (at >= size) {
            std::fill(page.begin(), page.end(), 0);   // past the end: SQLite reads zeros
            return true;
        }
        // A last page in part is read as SQLite reads it, the rest zeros.
        const int rc = file.read(page.data(), (int)pageSize, at);
        return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
    };
    Content content = Content::Unreadable;
    if (readPage(1)) {
        const std::uint64_t available = wal.any() ? wal.pages : filePages;
        std::uint64_t pages = available;
        if (BigEndian32(page.data() + 28) != 0 && std::memcmp(page.data() + 24, page.data() + 92, 4) == 0)
            pages = BigEndian32(page.data() + 28);
        stamp.changeCounter = BigEndian32(page.data() + 24);
        if (pages > available || !HoldsPages(pages, filePages, wal, pageSize)) {
            content = Content::Damaged;
        } else {
            Digest digest;
            digest.add(pageSize);
            digest.add(pages);
            bool ok = true;
            for (std::uint64_t number = 1; ok && number <= pages; ++number) {
                ok = readPage(number);
                if (number == 1) {
                    for (int i : {18, 19})
                        page[i] = 0;
                    std::fill(page.begin() + 24, page.begin() + 32, 0);
                    std::fill(page.begin() + 92, page.begin() + 100, 0);
                }
                digest.add(page.data(), pageSize);
            }
            stamp.pages = pages;
            stamp.digest = digest.value();
            content = ok ? Content::Read : Content::Unreadable;
        }
    }
    if (walFd >= 0)
        close(walFd);
    return content;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

DatabaseFileStamp StampOf(const std::string& host, Reading reading)
{
    DatabaseFileStamp stamp;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtimeNs = NanosecondsOf(st.st_mtim);
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    unsigned char header[20] = {};
    if (!ReadDatabaseHeader(host, header, sizeof header))
        return stamp;
    stamp.database = true;
    // The content is read in one state: inside a read transaction, which no writer can
    // commit across and no checkpoint can restart the WAL under. A read-only connection to
    // a file in WAL mode (or with a -wal, which SQLite reads whatever the header says) makes
    // the -wal and the -shm it lacks, and leaves them: such a file is read as it stands.
    const bool walMode = header[18] == 2 && header[19] == 2;
    const bool hasWal = Exists(host + "-wal");
    sqlite3* reader = nullptr;
    if (reading == Reading::OwnTransaction && ((!walMode && !hasWal) || (hasWal && Exists(host + "-shm")))) {
        reader = OpenConnection(host, SQLITE_OPEN_READONLY);
        if (reader) {
            sqlite3_db_config(reader, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            if (BeginRead(reader) != SQLITE_OK) {
                sqlite3_close(reader);
                reader = nullptr;   // read as it stands (a hot journal, a writer in the way)
            }
        }
    }
    const Content content = ReadContent(host, stamp);
    if (content != Content::Read) {
        // A damaged file, or unreadable pages: the file's bytes stand for its content.
        stamp.damaged = content == Content::Damaged;
        stamp.pages = 0;
        stamp.digest = (std::uint64_t)stamp.size ^ (std::uint64_t)stamp.mtimeNs ^ stamp.inode << 32;
    }
    if (reader) {
        sqlite3_exec(reader, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
    }
    return stamp;
}

} // namespace

bool DatabaseFileStamp::operator==(const DatabaseFileStamp& o) const
{
    if (exists != o.exists || database != o.database)
        return false;
    if (database)
        return pages == o.pages && digest == o.digest;
    return size == o.size && mtimeNs == o.mtimeNs && device == o.device && inode == o.inode;
}

DatabaseFileStamp ReadDatabaseFileStamp(const char* path)
{
    std::string host;
    if (!path || !*path || !VafxMapPath(path, host))
        return DatabaseFileStamp();
    return StampOf(host, Reading::OwnTransaction);
}
