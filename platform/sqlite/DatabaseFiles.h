// What the database copy and the database stamp share inside this module: their raw
// connections, their read transactions, a database file read through SQLite's own file
// layer, and the host paths they hand to SQLite. Not for the programs.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dbfiles {

// A connection of this module: no ATTACH, no triggers, defensive, the programs' busy
// time-out; null when the file cannot be opened.
sqlite3* OpenConnection(const std::string& host, int flags);

// Starts a read transaction and reads the schema, so that the file's state is fixed (and a
// hot journal dealt with) before anything is read. SQLite's result code.
int BeginRead(sqlite3* db);

// `host` with every link followed, the file itself included, as SQLite names the file it
// reads (and so the "-wal" it reads beside it). As it is when it does not exist.
std::string Resolved(const std::string& host);

// A database file opened read-only through SQLite's own file layer. Its locks are SQLite's,
// and closing it never drops the locks this process's connections hold on the file (as
// closing a descriptor of one's own would, with POSIX locks).
class VfsFile {
public:
    explicit VfsFile(const std::string& host);
    ~VfsFile();
    VfsFile(const VfsFile&) = delete;
    VfsFile& operator=(const VfsFile&) = delete;

    bool isOpen() const { return m_open; }
    // Takes the shared lock, waiting for a writer as a connection waits (busy time-out).
    int lockShared();
    // Whether another connection holds the file's write lock (a transaction under way).
    bool writerHoldsIt();
    int size(sqlite3_int64& bytes);
    int read(void* buffer, int bytes, sqlite3_int64 at);

private:
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(m_storage.data()); }

    sqlite3_filename m_name = nullptr;
    std::vector<char> m_storage;
    bool m_open = false;
    bool m_locked = false;
};

// The first `bytes` bytes of a database file's header; false when the file is shorter or
// not an SQLite database.
bool ReadDatabaseHeader(const std::string& host, unsigned char* header, int bytes);

// Whether the "-wal" and the "-journal" beside the database file `host` are each free or a
// regular file at its own name: anything else there a connection to the file would open as
// its journal, and fail (a link, a folder) or wait without end (a FIFO without a writer,
// opened to be read) or wake a device. Looked at without opening anything.
bool CompanionsArePlain(const std::string& host);

// A folder of the user's own for a private copy of a database and its journal or -wal:
// "vornel-dbcopy-XXXXXX" in the layer's temporary folder (mode 0700), held while the object
// lives (an open-file-description lock on its file "hold", which RemoveLeftDatabaseCopies
// takes first) and removed with everything in it at the end. A folder a killed copy left
// behind is removed by the next start of a program (RemoveLeftDatabaseCopies).
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // Its host path; empty when none could be made.
    const std::string& path() const { return m_path; }

private:
    std::string m_path, m_name;
    int m_parent = -1, m_folder = -1, m_hold = -1;
};

} // namespace dbfiles
