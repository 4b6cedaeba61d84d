#include "sqlite/DatabaseCopy.h"
#include "sqlite/DatabaseFiles.h"

#include "core/besidefile.h"
#include "core/fileapi.h"
#include "core/paths.h"
#include "core/runtimefolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using dbfiles::BeginRead;
using dbfiles::OpenConnection;
using dbfiles::VfsFile;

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
    return dbfiles::ReadDatabaseHeader(host, header, sizeof header) && header[18] == 2 && header[19] == 2;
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
// there (a file that is not a database), or only onto a name still free. On a failure
// nothing of the copy remains. `taken` is set when the name was no longer free.
DatabaseCopyOutcome PlaceCopy(sqlite3* source, const std::string& host, Placing placing, bool& taken,
                              const DatabaseCopyCheck& check)
{
    DatabaseCopyOutcome outcome;
    taken = false;
    // The new file stays held (besidefile.h) until it is in place or gone, so that a clean-up
    // of what interrupted copies left never takes it while it is written. It takes the group
    // and bits of a file of the user's own that it replaces; another user's file keeps its
    // owner: the copy, made private beside it, is then written into it in place.
    VafxCheckedName replaced;
    const bool inPlace = placing == Placing::Replace && VafxCheckReplacedFile(host, replaced) == 0 &&
                         VafxOthersFileAt(replaced.folder, replaced.name);
    std::string fresh;
    const int fd = VafxCreateBesideFile(host, fresh, inPlace ? 0600 : 0644,
                                        inPlace ? VafxBesideUse::WorkCopy : VafxBesideUse::NewFile);
    if (fd < 0) {
        outcome.result = IsNoRoom(errno) ? DatabaseCopyResult::DiskFull : DatabaseCopyResult::Failed;
        return outcome;
    }
    sqlite3* db = OpenConnection(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    const int rc = db ? Backup(db, source) : SQLITE_CANTOPEN;
    outcome.result = ResultOf(rc, db);
    sqlite3_close(db);   // SQLite flushed the new file at the backup's commit
    auto drop = [&] { VafxDropBesideFile(fresh, fd); };
    if (rc != SQLITE_OK) {
        drop();
        return outcome;
    }
    // The file the copy replaces has no lock to hold: it is looked at once the copy is
    // ready, the moment before it is replaced.
    if (check && !check(ReadHostFileStamp(host, StampReading::OwnTransaction))) {
        drop();
        outcome.result = DatabaseCopyResult::Declined;
        return outcome;
    }
    // The copy is still this module's own: what it holds is what goes in place.
    const DatabaseFileStamp written = ReadHostFileStamp(fresh, StampReading::AsItStands);
    if (placing == Placing::OnlyIfMissing) {
        if (VafxRenameNoReplace(fresh, host) != 0) {
            taken = errno == EEXIST;
            drop();
            outcome.result = DatabaseCopyResult::Failed;
            return outcome;
        }
    } else {
        // Whatever journal lay beside the old file belonged to no database of this content.
        unlink((host + "-journal").c_str());
        unlink((host + "-wal").c_str());
        if (inPlace) {
            const int err = VafxCopyIntoCheckedFile(fd, replaced);
            drop();
            if (err) {
                outcome.result = IsNoRoom(err) ? DatabaseCopyResult::DiskFull : DatabaseCopyResult::RenameFailed;
                return outcome;
            }
            outcome.written = written;
            return outcome;
        }
        if (rename(fresh.c_str(), host.c_str()) != 0) {
            drop();
            outcome.result = DatabaseCopyResult::RenameFailed;
            return outcome;
        }
    }
    close(fd);
    FlushFolder(host);
    outcome.written = written;
    return outcome;
}

// The copy into the host path `given`; the outcome's `written` set on Ok.
DatabaseCopyOutcome CopyInto(sqlite3* source, const std::string& given, const DatabaseCopyCheck& check)
{
    // The file the name stands for, with no link on its way (SQLite, asked to follow no link
    // at the name, refuses one anywhere in the path): a link at the name stays, and the file
    // it leads to is written as any target is. Another user's link in a shared folder, or
    // anything but a regular file, is refused before anything is made beside it.
    std::string host;
    if (VafxReplacedFile(given, host) != 0)
        return DatabaseCopyOutcome();
    bool taken = false;
    struct stat st {};
    const bool exists = lstat(host.c_str(), &st) == 0;
    // Saving the working copy onto itself: it holds every committed change already.
    if (SameFile(sqlite3_db_filename(source, "main"), host)) {
        DatabaseCopyOutcome same;
        same.result = DatabaseCopyResult::Ok;
        same.written = ReadHostFileStamp(host, StampReading::AsItStands);   // inside the source's read transaction
        return same;
    }
    // A new name is given the copy only when it is whole: a failure leaves no file behind.
    if (!exists) {
        DatabaseCopyOutcome placed = PlaceCopy(source, host, Placing::OnlyIfMissing, taken, check);
        if (!taken)
            return placed;
        // Another program made the file meanwhile: it is written as any existing one.
    }
    DatabaseCopyOutcome outcome;
    sqlite3* target = OpenConnection(host, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    if (!target)
        return outcome;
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
        return !check || !(declined = !check(ReadHostFileStamp(host, StampReading::AsItStands)));
    };
    if (rc == SQLITE_OK)
        rc = Backup(target, source, hold);
    outcome.result = ResultOf(rc, target);
    if (rc == SQLITE_OK)
        outcome.written = ReadHostFileStamp(host, StampReading::AsItStands);
    sqlite3_close(target);   // the lock goes, and the journal the exclusive mode kept
    if (declined)
        outcome.result = DatabaseCopyResult::Declined;
    else if ((rc & 0xff) == SQLITE_NOTADB)
        return PlaceCopy(source, host, Placing::Replace, taken, check);
    return outcome;
}

// ---- reading a file that SQLite cannot read in place, without changing it ------------
// A read-only connection refuses a file with a hot journal (it would have to roll the
// journal back into it), and a WAL-mode file when it can neither find nor make the file's
// shared-memory index (-shm) beside it, as in a folder the user cannot write. The file and
// that journal or -wal are copied, under a shared lock taken through SQLite's own file
// layer (so that this process's other connections to the file keep their locks), into a
// private folder, where SQLite reads the pair as it reads any database: the copy rolled
// back, or the WAL's committed frames read over it.

// Which file beside the database goes into the private copy with it.
enum class Companion {
    HotJournal,   // "-journal", unless a writer holds the file (then it is that writer's)
    Wal,          // "-wal", always: its committed frames are part of the content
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

// Reads `bytes` bytes at an offset into a buffer: an SQLite result code.
using ReadAt = std::function<int(unsigned char* buffer, int bytes, sqlite3_int64 at)>;

// Writes the first `bytes` bytes that `read` gives into the new file `to` (0600). A stretch
// of zeros is left a hole, so that the copy of a sparse file takes no more room than it. An
// SQLite result code: SQLITE_FULL when no room was left.
int WriteCopy(const std::string& to, sqlite3_int64 bytes, const ReadAt& read)
{
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return IsNoRoom(errno) ? SQLITE_FULL : SQLITE_CANTOPEN;
    std::vector<unsigned char> buffer(1 << 16);
    int rc = SQLITE_OK;
    auto failedWrite = [] { return IsNoRoom(errno) ? SQLITE_FULL : SQLITE_IOERR_WRITE; };
    for (sqlite3_int64 at = 0; rc == SQLITE_OK && at < bytes;) {
        const int chunk = (int)std::min<sqlite3_int64>((sqlite3_int64)buffer.size(), bytes - at);
        rc = read(buffer.data(), chunk, at);
        if (rc != SQLITE_OK)
            break;
        const bool zeros = std::all_of(buffer.begin(), buffer.begin() + chunk, [](unsigned char b) { return b == 0; });
        if (zeros ? lseek(out, chunk, SEEK_CUR) < 0 : !WriteAll(out, buffer.data(), (size_t)chunk))
            rc = failedWrite();
        at += chunk;
    }
    if (rc == SQLITE_OK && ftruncate(out, (off_t)bytes) != 0)
        rc = failedWrite();
    if (close(out) != 0 && rc == SQLITE_OK)
        rc = SQLITE_IOERR_WRITE;
    return rc;
}

// Copies the companion `from` ("-wal" or "-journal" of the database) into the new file `to`:
// of a -wal, what SQLite reads of it (its header and its frames up to the last commit,
// however long or sparse the file beyond them; the database's page size `pageSize`), of a
// journal the whole file, as long as it was when opened. Read only when it is a regular
// file at its own name (OpenWalFile), as SQLite opens it: a free name is no companion,
// anything else fails the copy. An SQLite result code.
int CopyCompanion(const std::string& from, const std::string& to, Companion companion, std::uint32_t pageSize)
{
    const int in = OpenWalFile(from);
    if (in < 0)
        return errno == ENOENT ? SQLITE_OK : SQLITE_CANTOPEN;
    struct stat st {};
    sqlite3_int64 bytes = 0;
    if (companion == Companion::Wal)
        bytes = (sqlite3_int64)ReadWalFile(in, pageSize).bytes;
    else if (fstat(in, &st) == 0)
        bytes = st.st_size;
    int rc = SQLITE_OK;
    if (bytes > 0)
        rc = WriteCopy(to, bytes, [in](unsigned char* buffer, int size, sqlite3_int64 at) {
            for (int done = 0; done < size;) {
                const ssize_t n = pread(in, buffer + done, (size_t)(size - done), (off_t)(at + done));
                if (n <= 0)
                    return SQLITE_IOERR_READ;   // cut short meanwhile
                done += (int)n;
            }
            return SQLITE_OK;
        });
    close(in);
    return rc;
}

// Copies the database file under its shared lock, with its companion beside it. Nothing the
// copy writes is larger than what SQLite reads of the files.
int CopyWithCompanion(const std::string& host, const std::string& copy, Companion companion)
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
    unsigned char header[18] = {};
    if (rc == SQLITE_OK && size >= (sqlite3_int64)sizeof header)
        rc = file.read(header, sizeof header, 0);
    if (rc == SQLITE_OK)
        rc = WriteCopy(copy, size, [&file](unsigned char* buffer, int bytes, sqlite3_int64 at) {
            return file.read(buffer, bytes, at);
        });
    const char* const suffix = companion == Companion::Wal ? "-wal" : "-journal";
    if (rc == SQLITE_OK && (companion == Companion::Wal || !writer)) {
        const std::uint32_t pageSize = (std::uint32_t)header[16] << 8 | header[17];
        rc = CopyCompanion(host + suffix, copy + suffix, companion, pageSize == 1 ? 65536 : pageSize);
    }
    return rc;
}

// The committed content of a file that SQLite cannot read in place, copied into `target`
// from a private copy of it and its companion; the outcome's `read` is the stamp of that
// content (the file's once its journal is rolled back, or with its -wal's commits).
DatabaseCopyOutcome CopyRecovered(const std::string& host, Companion companion, const char* target,
                                  const DatabaseCopyCheck& check)
{
    DatabaseCopyOutcome outcome;
    dbfiles::ScratchFolder scratch;
    if (scratch.path().empty())
        return outcome;
    const std::string copy = scratch.path() + "/copy.db";
    int rc = CopyWithCompanion(host, copy, companion);
    if (rc != SQLITE_OK) {
        outcome.result = ResultOf(rc);
        return outcome;
    }
    sqlite3* db = OpenConnection(copy, SQLITE_OPEN_READWRITE);
    if (!db)
        return outcome;
    rc = BeginRead(db);   // rolls the journal back into the private copy, or reads its -wal
    if (rc == SQLITE_OK) {
        const DatabaseFileStamp read = ReadHostFileStamp(copy, StampReading::AsItStands);
        outcome = CopyDatabase(db, target, check);
        if (outcome.result == DatabaseCopyResult::Ok)
            outcome.read = read;
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    } else {
        outcome.result = ResultOf(rc);
    }
    sqlite3_close(db);
    return outcome;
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
// one its file and "-wal" hold (the stamp's rule). SQLite believes the count a -wal commit
// gives, and reads zeros past the end of both: a damaged or crafted file would have the
// copy write pages up to its claim.
bool HoldsItsPages(sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return true;   // a database in memory
    const sqlite3_int64 pages = ValueOf(db, "PRAGMA main.page_count;");
    const sqlite3_int64 pageSize = ValueOf(db, "PRAGMA main.page_size;");
    if (pages < 0 || pageSize <= 0)
        return true;   // the copy meets the failure itself
    return DatabaseFilesHoldPages(file, (std::uint64_t)pages, (std::uint32_t)pageSize);
}

} // namespace

DatabaseCopyOutcome CopyDatabase(sqlite3* source, const char* target, const DatabaseCopyCheck& check)
{
    DatabaseCopyOutcome outcome;
    std::string host;
    if (!source || !target || !*target || !VafxMapPath(target, host))
        return outcome;
    // The source is read in one state: a writer can neither commit in the middle of the
    // copy nor leave half a transaction in it (a hot journal is rolled back first).
    const bool ownTransaction = sqlite3_get_autocommit(source) != 0;
    if (ownTransaction) {
        const int rc = BeginRead(source);
        if (rc != SQLITE_OK) {
            outcome.result = ResultOf(rc);
            return outcome;
        }
    }
    if (HoldsItsPages(source))
        outcome = CopyInto(source, host, check);
    else
        outcome.result = DatabaseCopyResult::Damaged;
    if (ownTransaction)
        sqlite3_exec(source, "ROLLBACK;", nullptr, nullptr, nullptr);
    return outcome;
}

DatabaseCopyOutcome CopyDatabaseFile(const char* source, const char* target, const DatabaseCopyCheck& check)
{
    DatabaseCopyOutcome outcome;
    std::string given;
    struct stat st {};
    if (!source || !VafxMapPath(source, given))
        return outcome;
    // The file SQLite reads, wherever links lead, and so its -wal and journal.
    const std::string host = dbfiles::Resolved(given);
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return outcome;
    // Nothing but a regular file is read as its -wal or journal, by SQLite or by the copy.
    if (!dbfiles::CompanionsArePlain(host))
        return outcome;
    // The file is only read: a read-only connection, which folds no WAL file into it on
    // closing, and refuses it when a journal would have to be rolled back into it.
    sqlite3* db = OpenConnection(host, SQLITE_OPEN_READONLY);
    if (!db)
        return outcome;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The source's stamp waits for the file only as the copy does. Writers commit beside the
    // readers of a WAL-mode file (or of one with a -wal, which SQLite reads whatever its
    // header says): its stamp is read before the copy's read begins, so that it holds no
    // commit the copy lacks. Any other file is read under the copy's own read lock.
    struct stat wal {};
    const bool walMode = HeaderSelectsWal(host) || lstat((host + "-wal").c_str(), &wal) == 0;
    DatabaseFileStamp read;
    if (walMode)
        read = ReadHostFileStamp(host, StampReading::AsItStands);
    const int rc = BeginRead(db);
    // A hot journal, or a WAL-mode file without the index SQLite cannot make beside it: the
    // file is read from a private copy.
    if (rc == SQLITE_READONLY_ROLLBACK || (walMode && (rc & 0xff) == SQLITE_CANTOPEN)) {
        sqlite3_close(db);
        return CopyRecovered(host, rc == SQLITE_READONLY_ROLLBACK ? Companion::HotJournal : Companion::Wal, target,
                             check);
    }
    if (rc == SQLITE_OK) {
        if (!walMode)
            read = ReadHostFileStamp(host, StampReading::AsItStands);
        outcome = CopyDatabase(db, target, check);
        if (outcome.result == DatabaseCopyResult::Ok)
            outcome.read = read;
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    } else {
        outcome.result = ResultOf(rc);
    }
    sqlite3_close(db);
    return outcome;
}
