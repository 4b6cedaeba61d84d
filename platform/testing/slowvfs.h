// A slow drive, for tests: SQLite's default file layer with every read of a database file
// (and its journals) held back for a while, as a cold USB stick or a network share holds it.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <thread>

// While the object lives, SQLite's default file layer is one that waits `perRead` before
// each read and otherwise does what the usual layer does. The end puts the usual one back.
// Only files opened meanwhile are slowed, and WAL-mode files cannot be opened through it.
class ScopedSlowReads {
public:
    explicit ScopedSlowReads(std::chrono::microseconds perRead)
    {
        s_perRead = perRead;
        m_real = s_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "vornel-slow-reads";
        m_vfs.szOsFile = (int)sizeof(SlowFile) + m_real->szOsFile;
        m_vfs.xOpen = Open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~ScopedSlowReads()
    {
        sqlite3_vfs_register(m_real, 1);
        sqlite3_vfs_unregister(&m_vfs);
    }
    ScopedSlowReads(const ScopedSlowReads&) = delete;
    ScopedSlowReads& operator=(const ScopedSlowReads&) = delete;

private:
    struct SlowFile {
        sqlite3_file base;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<SlowFile*>(f)->real(); }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        SlowFile* slow = reinterpret_cast<SlowFile*>(file);
        slow->base.pMethods = nullptr;
        const int rc = s_real->xOpen(s_real, name, slow->real(), flags, outFlags);
        if (slow->real()->pMethods)
            slow->base.pMethods = &s_methods;
        return rc;
    }
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
    {
        std::this_thread::sleep_for(s_perRead);
        return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
    }
    static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
    {
        return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
    static int CheckReservedLock(sqlite3_file* f, int* out)
    {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg)
    {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

    static inline sqlite3_vfs* s_real = nullptr;
    static inline std::chrono::microseconds s_perRead{0};
    static inline const sqlite3_io_methods s_methods = {
        1,    Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
        DeviceCharacteristics,
    };

    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
};
