// Copying a whole database into another file the way SQLite itself writes one, so that
// other connections to either file are honoured.
//
// The copy into an existing database is SQLite's online backup into the target, inside
// one write transaction of the target: it takes the target's write lock as any writer does
// (waiting up to the busy time-out for a writer in the middle of a transaction), a hot
// journal that a killed writer left beside the target is rolled back into the old content
// before the new content is written (never applied to it), and the target is never
// absent: a failure at any step, or a crash, leaves the old file or the new one whole. The
// saved file's tables and rows are the source's.
//
// A new name, a target that exists but is not a database (it has no locks to honour) and
// a symbolic link get a complete copy written beside them (flushed; a file made and held as
// core/besidefile.h says, so a clean-up finds it when the copy is killed, and never while
// it is written) and renamed to the name: a link is replaced itself, the file it points to is never written, and a copy that
// fails leaves no file under a name that was free.
#pragma once

#include "sqlite/CppSQLite3.h"

#include <cstdint>
#include <functional>

// What a file holds at one moment, so that a change another program made (and committed)
// since can be told. For a database: its committed content as SQLite sees it, the pages
// of the file with the committed frames of its "-wal" over them; where those frames lie,
// and the header fields that only say how the file is kept (its journal mode, the change
// counter), do not count, so a reader's checkpoint or a switch of the journal mode keeps
// the stamp. A page count (the header's, or a -wal commit's) is believed only as far as
// the file and the -wal hold those pages: a database that claims more is damaged, and is
// stamped as any other file. For any other file: its size, modification time and
// identity. A file only read keeps its stamp. The work of a stamp is bounded by the sizes
// of the file and its -wal.
struct DatabaseFileStamp {
    bool exists = false;
    bool database = false;            // the file starts with SQLite's header
    bool damaged = false;             // a database that claims pages its file and -wal do not hold
    std::uint32_t changeCounter = 0;  // the header's file change counter (not compared)
    std::uint64_t pages = 0;          // a database's page count
    std::uint64_t digest = 0;         // a database's content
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

enum class DatabaseCopyResult {
    Ok,
    NotADatabase,   // the source is not an SQLite database; nothing was written
    Busy,           // the source or the target stayed locked past the busy time-out
    RenameFailed,   // a target that is not a database could not be replaced
    Failed,         // any other failure; the target is as it was
    DiskFull,       // the disk (or the process's file size limit) left no room; the target is as it was
    Declined,       // the check declined the target as it stood; the target is as it was
    Damaged,        // the source claims pages its file and -wal do not hold; nothing was written
};

// Asked once the copy holds the target's write lock (a database) or has its copy ready
// beside it (any other file, a new name), before the target is written, with the target's
// stamp at that moment (not valid for a name still free): true to go on. The question to
// the user, if any, belongs after the copy has returned Declined and let the lock go.
using DatabaseCopyCheck = std::function<bool(const DatabaseFileStamp& target)>;

// Copies the database of an open connection (its "main") into the file `target` (a
// Windows-shaped or host path, made when missing). Reads the source inside one read
// transaction of its own unless the connection is inside a transaction already. A source
// whose page count is more than its file and -wal hold (SQLite would read zeros past their
// end, page by page) is not copied (Damaged). With `written`, an Ok copy sets it to the stamp
// of what it wrote, read before it lets the target go: a commit by another program that
// waited for the target comes after it.
DatabaseCopyResult CopyDatabase(sqlite3* source, const char* target, const DatabaseCopyCheck& check = {},
                                DatabaseFileStamp* written = nullptr);
// The same from the database file `source`, which must exist (Failed otherwise). The file
// is only read: it, its "-wal" and its journal stay byte for byte as they were, while the
// copy holds its committed content (a hot journal rolled back, the WAL's committed work
// in). As any reader of a WAL-mode file, it may leave SQLite's shared-memory index ("-shm")
// and an empty "-wal" beside it. With `read`, an Ok copy sets it to the source's stamp,
// taken within the copy's own wait for the file: under the copy's read lock (a file in
// rollback mode, which no writer can commit to meanwhile), or just before the copy's read
// begins (a WAL-mode file, where writers commit beside readers), so that it never holds a
// commit the copy lacks.
DatabaseCopyResult CopyDatabaseFile(const char* source, const char* target, const DatabaseCopyCheck& check = {},
                                    DatabaseFileStamp* read = nullptr, DatabaseFileStamp* written = nullptr);
