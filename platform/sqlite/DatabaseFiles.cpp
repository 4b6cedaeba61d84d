/*
 * Gives the database copy and the stamp their shared file plumbing: connections opened with the
 * module's hardening, read transactions, host paths resolved through links, and a read-only handle
 * on a database file through SQLite's default file layer. A VfsFile is opened in its constructor
 * and unlocked and closed in its destructor; callers check isOpen before the other calls, as
 * ReadDatabaseHeader does.
 */
#include "sqlite/DatabaseFiles.h"

#include "sqlite/CppSQLite3.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace dbfiles {

sqlite3* OpenConnection(const std::string& host, int flags)
{
    sqlite3* db = nullptr;
    // A failed open can still leave a handle, so it is closed before null is returned.
    if (sqlite3_open_v2(host.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    SqlHardenConnection(db, VafxDefaultBusyTimeout());
    return db;
}

int BeginRead(sqlite3* db)
{
    int rc = sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    // A bare BEGIN takes no lock until the first read: the schema query takes the shared lock now
    // and makes SQLite roll back any hot journal first.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    // Any failure ends the transaction, so the connection is left outside one; the first failing
    // code is returned.
    if (rc != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return rc;
}

namespace {

// The real path of an existing file or folder; empty when there is none.
std::string RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string found = real;
    std::free(real);
    return found;
}

// `host` with the symbolic links of its folders followed, its last part as it is. As it is
// when its folder does not exist.
std::string WithFolderResolved(const std::string& host)
{
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos)
        return host;
    // A path such as "/db" has its slash at 0, so the root itself is resolved.
    const std::string folder = RealPath(slash == 0 ? "/" : host.substr(0, slash));
    if (folder.empty())
        return host;
    // The root is rejoined without doubling its slash: "/" and "/db" give "/db", not "//db".
    return (folder == "/" ? std::string() : folder) + host.substr(slash);
}

} // namespace

std::string Resolved(const std::string& host)
{
    const std::string real = RealPath(host);
    return real.empty() ? WithFolderResolved(host) : real;
}

VfsFile::VfsFile(const std::string& host)
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // A name in the form xOpen expects, with no parameters; freed in the destructor.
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

VfsFile::~VfsFile()
{
    if (m_open) {
        if (m_locked)
            file()->pMethods->xUnlock(file(), SQLITE_LOCK_NONE);
        file()->pMethods->xClose(file());
    }
    sqlite3_free_filename(m_name);
}

int VfsFile::lockShared()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(VafxDefaultBusyTimeout());
    int rc;
    // Retries every 10 ms only while the lock is busy, until the busy time-out; the last code is
    // returned.
    while ((rc = file()->pMethods->xLock(file(), SQLITE_LOCK_SHARED)) == SQLITE_BUSY &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Recorded so that the destructor lets a held lock go.
    m_locked = rc == SQLITE_OK;
    return rc;
}

bool VfsFile::writerHoldsIt()
{
    int reserved = 0;
    // A failed check counts as a writer being present.
    return file()->pMethods->xCheckReservedLock(file(), &reserved) != SQLITE_OK || reserved;
}

int VfsFile::size(sqlite3_int64& bytes)
{
    return file()->pMethods->xFileSize(file(), &bytes);
}

int VfsFile::read(void* buffer, int bytes, sqlite3_int64 at)
{
    return file()->pMethods->xRead(file(), buffer, bytes, at);
}

bool ReadDatabaseHeader(const std::string& host, unsigned char* header, int bytes)
{
    VfsFile file(host);
    sqlite3_int64 size = 0;
    // The size is checked first, so a short file fails instead of being read short; the 16 bytes
    // compared include the string's final zero.
    return file.isOpen() && file.size(size) == SQLITE_OK && size >= bytes &&
           file.read(header, bytes, 0) == SQLITE_OK && std::memcmp(header, "SQLite format 3", 16) == 0;
}

bool CompanionsArePlain(const std::string& host)
{
    for (const char* suffix : {"-wal", "-journal"}) {
        struct stat st {};
        // lstat does not follow a link, so a link counts as not plain; a missing file is fine, and
        // any other lstat error fails.
        if (lstat((host + suffix).c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT)
            return false;
    }
    return true;
}

} // namespace dbfiles
