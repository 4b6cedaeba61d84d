#include "sqlite/DatabaseStamp.h"
#include "sqlite/DatabaseFiles.h"
#include "sqlite/WalChecksum.h"

#include "core/paths.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- the frames of a -wal --------------------------------------------------------------

namespace {

// A big-endian word of SQLite's file formats.
constexpr auto BigEndian32 = &WalChecksum::word;

bool IsPageSize(std::uint32_t size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// The page size a database header gives (bytes 16 and 17, 1 for 65536).
std::uint32_t PageSizeOf(const unsigned char* header)
{
    const std::uint32_t size = (std::uint32_t)header[16] << 8 | header[17];
    return size == 1 ? 65536 : size;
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

} // namespace

WalFrameReader::WalFrameReader(std::uint32_t dbPageSize) : m_pageSize(dbPageSize), m_done(!IsPageSize(dbPageSize))
{
}

std::size_t WalFrameReader::wanted() const
{
    return m_done ? 0 : m_header ? 24 + (std::size_t)m_pageSize : 32;
}

bool WalFrameReader::take(const unsigned char* bytes)
{
    if (m_done)
        return false;
    WalChecksum sum;
    sum.bigEndian = m_bigEndian;
    sum.s1 = m_s1;
    sum.s2 = m_s2;
    if (!m_header) {
        const std::uint32_t magic = BigEndian32(bytes);
        sum.bigEndian = magic & 1;
        sum.add(bytes, 24);
        if ((magic & 0xfffffffe) != 0x377f0682 || BigEndian32(bytes + 8) != m_pageSize ||
            sum.s1 != BigEndian32(bytes + 24) || sum.s2 != BigEndian32(bytes + 28)) {
            m_done = true;
            return false;
        }
        m_bigEndian = sum.bigEndian;
        std::memcpy(m_salts, bytes + 16, 8);
        m_header = true;
        m_at = 32;
    } else {
        const std::uint32_t page = BigEndian32(bytes), commit = BigEndian32(bytes + 4);
        if (page == 0 || std::memcmp(bytes + 8, m_salts, 8) != 0) {
            m_done = true;
            return false;
        }
        sum.add(bytes, 8);
        sum.add(bytes + 24, m_pageSize);
        if (sum.s1 != BigEndian32(bytes + 16) || sum.s2 != BigEndian32(bytes + 20)) {
            m_done = true;
            return false;
        }
        m_pending[page] = m_at + 24;
        if (commit != 0) {
            for (const auto& entry : m_pending)
                m_found.latest[entry.first] = entry.second;
            m_pending.clear();
            m_found.pages = commit;
            m_found.bytes = m_at + 24 + m_pageSize;
        }
        m_at += 24 + (std::uint64_t)m_pageSize;
    }
    m_s1 = sum.s1;
    m_s2 = sum.s2;
    return true;
}

WalFrames ReadWalFrames(const unsigned char* bytes, std::size_t size, std::uint32_t dbPageSize)
{
    WalFrameReader reader(dbPageSize);
    for (std::size_t at = 0; reader.wanted() != 0 && reader.wanted() <= size - at;) {
        const std::size_t step = reader.wanted();
        if (!reader.take(bytes + at))
            break;
        at += step;
    }
    return reader.frames();
}

int OpenWalFile(const std::string& host)
{
    // Looked at first: nothing but a regular file is opened, not even to tell what it is.
    struct stat named {};
    if (lstat(host.c_str(), &named) != 0)
        return -1;
    if (!S_ISREG(named.st_mode)) {
        errno = S_ISLNK(named.st_mode) ? ELOOP : S_ISDIR(named.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    // And again once open, without waiting, in case another took the name meanwhile.
    const int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

WalFrames ReadWalFile(int fd, std::uint32_t dbPageSize)
{
    WalFrameReader reader(dbPageSize);
    std::vector<unsigned char> buffer;
    for (off_t at = 0; fd >= 0 && reader.wanted() != 0;) {
        const std::size_t step = reader.wanted();
        buffer.resize(step);
        if (!ReadAt(fd, buffer.data(), step, at) || !reader.take(buffer.data()))
            break;
        at += (off_t)step;
    }
    return reader.frames();
}

WalFrames ReadWalFile(const std::string& walHost, std::uint32_t dbPageSize)
{
    const int fd = OpenWalFile(walHost);
    const WalFrames frames = ReadWalFile(fd, dbPageSize);
    if (fd >= 0)
        close(fd);
    return frames;
}

// ---- the pages the files hold ----------------------------------------------------------

bool FilesHoldPages(std::uint64_t pages, std::uint64_t filePages, const WalFrames& wal, std::uint32_t pageSize)
{
    if (pages <= filePages)
        return true;
    if (!IsPageSize(pageSize))
        return false;
    const std::uint64_t lockPage = 0x40000000ULL / pageSize + 1;
    const bool lockPageAfterFile = lockPage > filePages && lockPage <= pages;
    const std::uint64_t missing = pages - filePages - (lockPageAfterFile ? 1 : 0);
    if (missing > wal.latest.size())
        return false;
    std::uint64_t framed = 0;
    for (auto it = wal.latest.upper_bound((std::uint32_t)std::min<std::uint64_t>(filePages, UINT32_MAX));
         it != wal.latest.end() && it->first <= pages; ++it)
        framed += it->first != lockPage;
    return framed == missing;
}

bool DatabaseFilesHoldPages(const std::string& host, std::uint64_t pages, std::uint32_t pageSize)
{
    struct stat main {};
    if (stat(host.c_str(), &main) != 0 || !IsPageSize(pageSize))
        return false;
    const std::uint64_t filePages = ((std::uint64_t)main.st_size + pageSize - 1) / pageSize;
    if (pages <= filePages)
        return true;
    return FilesHoldPages(pages, filePages, ReadWalFile(host + "-wal", pageSize), pageSize);
}

bool HoldsCommittedWalFrames(const char* path)
{
    std::string given;
    if (!path || !*path || !VafxMapPath(path, given))
        return false;
    const std::string host = dbfiles::Resolved(given);
    unsigned char header[18] = {};
    if (!dbfiles::ReadDatabaseHeader(host, header, sizeof header))
        return false;
    return ReadWalFile(host + "-wal", PageSizeOf(header)).any();
}

// ---- the stamp -------------------------------------------------------------------------

namespace {

long long NanosecondsOf(const struct timespec& t)
{
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// SHA-256 of what is added, through libcrypto.
class Sha256 {
public:
    Sha256() : m_context(EVP_MD_CTX_new())
    {
        m_ok = m_context && EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) == 1;
    }
    ~Sha256() { EVP_MD_CTX_free(m_context); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const void* bytes, size_t size) { m_ok = m_ok && EVP_DigestUpdate(m_context, bytes, size) == 1; }
    // A number, as eight bytes of the lowest first.
    void add(std::uint64_t value)
    {
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = (unsigned char)(value >> (8 * i));
        add(bytes, sizeof bytes);
    }
    // False when libcrypto failed: the stamp cannot stand for the content.
    bool value(std::array<unsigned char, 32>& digest)
    {
        unsigned int size = 0;
        return m_ok && EVP_DigestFinal_ex(m_context, digest.data(), &size) == 1 && size == digest.size();
    }

private:
    EVP_MD_CTX* m_context;
    bool m_ok = false;
};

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
    dbfiles::VfsFile file(host);
    sqlite3_int64 size = 0;
    unsigned char header[100] = {};
    if (!file.isOpen() || file.size(size) != SQLITE_OK || size < 100 || file.read(header, 100, 0) != SQLITE_OK)
        return Content::Unreadable;
    const std::uint32_t pageSize = PageSizeOf(header);
    if (!IsPageSize(pageSize))
        return Content::Unreadable;
    const int walFd = OpenWalFile(host + "-wal");
    const WalFrames wal = ReadWalFile(walFd, pageSize);
    const std::uint64_t filePages = ((std::uint64_t)size + pageSize - 1) / pageSize;
    std::vector<unsigned char> page(pageSize);
    auto readPage = [&](std::uint64_t number) {
        const auto framed = wal.latest.find((std::uint32_t)number);
        if (framed != wal.latest.end())
            return ReadAt(walFd, page.data(), pageSize, (off_t)framed->second);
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
        if (pages > available || !FilesHoldPages(pages, filePages, wal, pageSize)) {
            content = Content::Damaged;
        } else {
            Sha256 digest;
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
            content = ok && digest.value(stamp.digest) ? Content::Read : Content::Unreadable;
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

} // namespace

DatabaseFileStamp ReadHostFileStamp(const std::string& path, StampReading reading)
{
    // The file SQLite reads, and the -wal beside it, wherever links lead.
    const std::string host = dbfiles::Resolved(path);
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
    if (!dbfiles::ReadDatabaseHeader(host, header, sizeof header))
        return stamp;
    stamp.database = true;
    // The content is read in one state: inside a read transaction, which no writer can
    // commit across and no checkpoint can restart the WAL under. A read-only connection to
    // a file in WAL mode (or with a -wal, which SQLite reads whatever the header says) makes
    // the -wal and the -shm it lacks, and leaves them: such a file is read as it stands, and
    // so is one whose -wal or journal is not a regular file, which a connection would open.
    const bool walMode = header[18] == 2 && header[19] == 2;
    const bool hasWal = Exists(host + "-wal");
    sqlite3* reader = nullptr;
    if (reading == StampReading::OwnTransaction && dbfiles::CompanionsArePlain(host) &&
        ((!walMode && !hasWal) || (hasWal && Exists(host + "-shm")))) {
        reader = dbfiles::OpenConnection(host, SQLITE_OPEN_READONLY);
        if (reader) {
            sqlite3_db_config(reader, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            if (dbfiles::BeginRead(reader) != SQLITE_OK) {
                sqlite3_close(reader);
                reader = nullptr;   // read as it stands (a hot journal, a writer in the way)
            }
        }
    }
    const Content content = ReadContent(host, stamp);
    if (content != Content::Read) {
        // A damaged file, or unreadable pages: the file's bytes stand for its content, and
        // it is compared as any other file.
        stamp.damaged = content == Content::Damaged;
        stamp.pages = 0;
        stamp.digest.fill(0);
    }
    if (reader) {
        sqlite3_exec(reader, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
    }
    return stamp;
}

bool DatabaseFileStamp::operator==(const DatabaseFileStamp& o) const
{
    if (exists != o.exists || database != o.database)
        return false;
    // A database whose content was read is its content; any other file (a damaged or
    // unreadable database too) its size, time and identity.
    if (database && pages != 0)
        return pages == o.pages && digest == o.digest;
    return pages == o.pages && size == o.size && mtimeNs == o.mtimeNs && device == o.device && inode == o.inode;
}

DatabaseFileStamp ReadDatabaseFileStamp(const char* path)
{
    std::string host;
    if (!path || !*path || !VafxMapPath(path, host))
        return DatabaseFileStamp();
    return ReadHostFileStamp(host, StampReading::OwnTransaction);
}
