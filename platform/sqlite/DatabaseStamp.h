// A database file's stamp, to tell that another program changed (and committed to) a file
// since it was read; and the rule, shared with the database copy, of how many pages a
// database's files really hold, with the reader of the committed frames of a "-wal".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What a file holds at one moment, so that a change another program made (and committed)
// since can be told. For a database: its committed content as SQLite sees it, the pages
// of the file with the committed frames of its "-wal" over them; where those frames lie,
// and the header fields that only say how the file is kept (its journal mode, the change
// counter), do not count, so a reader's checkpoint or a switch of the journal mode keeps
// the stamp. A page count (the header's, or a -wal commit's) is believed only as far as
// the file and the -wal hold those pages (FilesHoldPages): a database that claims more is
// damaged, and is stamped as any other file. For any other file: its size, modification
// time and identity. A file only read keeps its stamp. The content is summed by SHA-256,
// so no change of it leaves the stamp the same, however it is shaped. The work of a stamp
// is bounded by the sizes of the file and its -wal.
struct DatabaseFileStamp {
    bool exists = false;
    bool database = false;            // the file starts with SQLite's header
    bool damaged = false;             // a database that claims pages its file and -wal do not hold
    std::uint32_t changeCounter = 0;  // the header's file change counter (not compared)
    std::uint64_t pages = 0;          // a database's page count
    std::array<unsigned char, 32> digest{};   // a database's content
    long long size = 0;
    long long mtimeNs = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;

    // Whether the file could be read (it exists and is a regular file).
    bool IsValid() const { return exists; }
    bool operator==(const DatabaseFileStamp& other) const;
    bool operator!=(const DatabaseFileStamp& other) const { return !(*this == other); }
};

// The stamp of the file `path` (Windows-shaped or host); not valid when it cannot be read.
// A database is read inside a read transaction of its own, unless opening one would leave
// SQLite's "-wal" or "-shm" beside a WAL-mode file that has none: it is then read as it
// stands, and the folder is left as it was.
DatabaseFileStamp ReadDatabaseFileStamp(const char* path);

// How the copy has a stamp read (host paths): inside a read transaction of the stamp's own,
// or as the file stands (a copy that holds the file's lock, or a file no other program
// knows yet).
enum class StampReading { OwnTransaction, AsItStands };
DatabaseFileStamp ReadHostFileStamp(const std::string& host, StampReading reading);

// ---- the pages a database's files hold ---------------------------------------------

// The committed frames of a database's "-wal", as SQLite's recovery reads them: the frames
// after a valid header (of the database's page size) whose salts match it and whose
// running checksums hold, up to the last frame that ends a transaction.
struct WalFrames {
    std::uint32_t pages = 0;                       // the database's pages at the last commit; 0: none
    std::map<std::uint32_t, std::uint64_t> latest; // page number -> offset of its newest committed image
    std::uint64_t bytes = 0;                       // the -wal's bytes SQLite reads: its header and every
                                                   // frame up to the last commit's end; 0: none
    bool any() const { return pages != 0; }
};

// Reads the frames from bytes handed in as the -wal holds them: its header, then one frame
// at a time, each of `wanted()` bytes, until `take` refuses one or `wanted()` is 0.
class WalFrameReader {
public:
    explicit WalFrameReader(std::uint32_t dbPageSize);
    // The bytes the next `take` reads: the header's 32, then a frame's 24 and a page.
    std::size_t wanted() const;
    // Takes the next `wanted()` bytes; false when they end the frames (a header or a frame
    // SQLite would not recover): nothing after them counts.
    bool take(const unsigned char* bytes);
    const WalFrames& frames() const { return m_found; }

private:
    std::uint32_t m_pageSize;
    bool m_header = false, m_done = false, m_bigEndian = true;
    std::uint32_t m_s1 = 0, m_s2 = 0;
    unsigned char m_salts[8] = {};
    std::uint64_t m_at = 0;
    std::map<std::uint32_t, std::uint64_t> m_pending;
    WalFrames m_found;
};

// Opens the -wal (or the journal) `host` to read as SQLite opens it: at its own name, never
// through a symbolic link (SQLite refuses a database whose -wal is one), and only when it is a
// regular file. Anything else there (a link, a FIFO, a device, a socket, a folder) is not
// opened at all, so nothing waits for a FIFO's writer nor wakes a device. The descriptor, or
// -1 with errno: ENOENT when the name is free, ELOOP for a link, EISDIR for a folder, EACCES
// for anything else, or the open's own error.
int OpenWalFile(const std::string& host);

// The frames of the -wal held in `bytes`, and of the -wal file `walHost` or the -wal open at
// `fd` (read a frame at a time, as far as its frames go: a file's size beyond them costs
// nothing, and a -wal OpenWalFile does not open holds none).
WalFrames ReadWalFrames(const unsigned char* bytes, std::size_t size, std::uint32_t dbPageSize);
WalFrames ReadWalFile(const std::string& walHost, std::uint32_t dbPageSize);
WalFrames ReadWalFile(int fd, std::uint32_t dbPageSize);

// The rule of how many pages a database's files hold: whether every page up to `pages` is
// in the file (its first `filePages`, the last perhaps in part) or in a committed frame of
// the -wal, the page of SQLite's lock byte (which it never writes) aside. SQLite reads
// zeros for a page neither holds: a count beyond them is a damaged or crafted file's.
bool FilesHoldPages(std::uint64_t pages, std::uint64_t filePages, const WalFrames& wal, std::uint32_t pageSize);
// The same for the database file `host` (as SQLite names it) and its -wal.
bool DatabaseFilesHoldPages(const std::string& host, std::uint64_t pages, std::uint32_t pageSize);

// Whether the file `path` (Windows-shaped or host) is a database whose "-wal" holds
// committed frames: work that a copy of the file alone would leave out.
bool HoldsCommittedWalFrames(const char* path);
