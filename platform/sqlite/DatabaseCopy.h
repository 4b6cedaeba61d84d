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
// A new name and a target that exists but is not a database (it has no locks to honour)
// get a complete copy written beside them (flushed; a file made and held as
// core/besidefile.h says, so a clean-up finds it when the copy is killed, and never while
// it is written) and renamed to the name; a copy that fails leaves no file under a name
// that was free. A file replaced keeps its owner, group and bits: the copy takes those of
// the user's own file, and is written into another user's file in place. A symbolic link at the target's name stays: the file it leads to is the
// target, written as any target is (an existing database through SQLite's locks, any
// other file by a copy beside it, in its folder). A link among the target's folders is
// followed (the folder is the one it leads to), as it is for the source, whose links SQLite
// follows. The target's links are followed as VafxReplacedFile (core/besidefile.h) says:
// another user's link in a sticky folder that others may write is not, and only a regular
// file or a free name is a target. A link that leads nowhere, in a loop, or where it may
// not be followed, and a folder, FIFO, device or socket at the target's name or where its
// link leads, fail the copy (Failed) before anything is made: nothing is written, nothing
// beside the name (no "-journal").
#pragma once

#include "sqlite/CppSQLite3.h"
#include "sqlite/DatabaseStamp.h"

#include <functional>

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

// What a copy did: its result, and on Ok the stamps of the source as the copy read it and
// of the target as the copy left it (DatabaseStamp.h; not valid otherwise).
struct DatabaseCopyOutcome {
    DatabaseCopyResult result = DatabaseCopyResult::Failed;
    // The source file's stamp (CopyDatabaseFile), taken within the copy's own wait for the
    // file: under the copy's read lock (a file in rollback mode, which no writer can commit
    // to meanwhile), or just before the copy's read begins (a WAL-mode file, where writers
    // commit beside readers), so that it never holds a commit the copy lacks.
    DatabaseFileStamp read;
    // The stamp of what the copy wrote, read before it let the target go: a commit by
    // another program that waited for the target comes after it.
    DatabaseFileStamp written;
};

// Copies the database of an open connection (its "main") into the file `target` (a
// Windows-shaped or host path, made when missing; a folder reached through a symbolic
// link serves as any folder). Reads the source inside one read transaction of its own
// unless the connection is inside a transaction already. A source whose page count is more
// than its file and -wal hold (FilesHoldPages: SQLite would read zeros past their end,
// page by page) is not copied (Damaged), and nothing of it is written.
DatabaseCopyOutcome CopyDatabase(sqlite3* source, const char* target, const DatabaseCopyCheck& check = {});
// The same from the database file `source`, which must exist (Failed otherwise). The file
// is only read: it, its "-wal" and its journal stay byte for byte as they were, while the
// copy holds its committed content (a hot journal rolled back, the WAL's committed work
// in). As any reader of a WAL-mode file, it may leave SQLite's shared-memory index ("-shm")
// and an empty "-wal" beside it. A file SQLite cannot read in place without changing it (a
// hot journal to roll back; a WAL-mode file whose index it can neither find nor make, as in a
// folder the user cannot write) is copied with that journal or its -wal into a private folder
// of the user's (0700, in the layer's temporary folder) and read there; the folder goes at the
// end. Of a -wal only what SQLite reads is copied: its header and its frames up to the last
// commit, however long or sparse the file is beyond them; a stretch of zeros in the file or a
// journal stays a hole. A "-wal" or "-journal" that is anything but a regular file at its own
// name (a link, which SQLite refuses there, a FIFO, a device, a socket, a folder) fails the copy
// (Failed) before anything of it is opened.
DatabaseCopyOutcome CopyDatabaseFile(const char* source, const char* target, const DatabaseCopyCheck& check = {});

// Removes the private folders that copies killed while they worked left in the layer's
// temporary folder (a program calls it as it starts): only the user's own (a real folder,
// not a link, mode 0700) of the copy's name, and only one no copy still holds, in this
// process or another (each copy holds its folder while it works; the removal takes that hold
// first, so a copy never loses its folder, nor gets one that is being removed).
void RemoveLeftDatabaseCopies();
