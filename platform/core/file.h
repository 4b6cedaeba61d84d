// The framework's file classes: CFile, CStdioFile, CFileFind, CFileException, CFileStatus.
#pragma once

#include <memory>
#include <string>

#include "core/besidefile.h"
#include "core/fileapi.h"
#include "core/object.h"

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszArchiveName = NULL)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

    void Delete() { CException::Delete(); }
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) const override;

    static int OsErrorToException(LONG lOsError);  // a Win32 error code -> m_cause
    static int ErrnoToException(int nErrno);
    [[noreturn]] static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = NULL);
    [[noreturn]] static void ThrowErrno(int nErrno, LPCTSTR lpszFileName = NULL);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = NULL);

struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    ULONGLONG m_size;
    BYTE m_attribute;  // CFile::Attribute bits
    BYTE m_padding;
    CHAR m_szFullName[MAX_PATH];
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffering = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
        typeUnicode = 0x40000
    };
    enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    static const HANDLE hFileNull;

    CFile();
    // Opens the file; throws CFileException* when it cannot.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;

    // FALSE on failure, with *pError filled when given (nothing is thrown). An open for
    // writing, or one that creates, asks the rule for replacing a file first
    // (VafxCheckReplacedFile, core/besidefile.h): another user's link in a shared folder, a
    // folder, a FIFO, a device or a socket at the name (or where its links lead) is refused
    // as access denied, nothing opened and nothing changed; the file is then opened in the
    // folder the check reached, never through a link put at its name since, and truncated
    // only once it is known to be a regular file.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL);
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual void Flush();
    virtual void Close();  // throws on a failed close
    virtual void Abort();  // closes, never throws

    virtual CString GetFileName() const;   // "Register.db"
    virtual CString GetFileTitle() const;  // "Register"
    virtual CString GetFilePath() const;   // the full path, Windows-shaped
    virtual void SetFilePath(LPCTSTR lpszNewName);

    BOOL GetStatus(CFileStatus& rStatus) const;
    static BOOL PASCAL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
    static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);  // throws
    static void PASCAL Remove(LPCTSTR lpszFileName);                     // throws

    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile;  // hFileNull when closed; otherwise non-null

protected:
    int Fd() const { return m_fd; }
    // Takes the open descriptor `fd` as the file's, opened under the name `lpszFileName`.
    void AttachDescriptor(int fd, LPCTSTR lpszFileName, bool readOnly);
    [[noreturn]] void ThrowErrno(int err) const;

    int m_fd = -1;
    CString m_strFileName;

private:
    // A file opened only for reading is read ahead in blocks of kReadAhead: many small
    // reads cost one system call per block. m_ahead[m_aheadPos, m_aheadEnd) is what was
    // read from the file and not yet handed out.
    static constexpr UINT kReadAhead = 64 * 1024;
    void DropReadAhead() { m_aheadPos = m_aheadEnd = 0; }
    UINT ReadDirect(char* out, UINT nCount);
    std::unique_ptr<char[]> m_ahead;
    UINT m_aheadPos = 0, m_aheadEnd = 0;
    bool m_readOnly = false;
};

// Text files: in text mode (the default) '\n' is written as CR LF and CR LF is read as '\n'.
class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;
    // A line without its line break; FALSE at the end of the file.
    virtual BOOL ReadString(CString& rString);
    // Up to nMax-1 bytes, the line break ('\n') included; NULL at the end of the file.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    virtual void WriteString(LPCTSTR lpsz);

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    FILE* m_pStream;

protected:
    // Makes the stream of the descriptor the file holds, as Open does once it is open; on a
    // failure the descriptor is closed.
    BOOL OpenStream(UINT nOpenFlags, LPCTSTR lpszFileName, CFileException* pError);

private:
    int GetTextChar();  // next character with CR LF read as '\n'; EOF at the end
    bool m_text = true;
};

// A file that replaces its path only when it is complete. Open asks the rule for replacing
// a file (core/besidefile.h), creates a new file beside the file it reached (in the folder
// the check held, under a name of its own) and writes there, in text or binary mode as
// CStdioFile; Close writes what is buffered, flushes the file to the disk, closes it and
// renames it over the path, and throws CFileException* when any of that fails. A file
// given up (Abort, a failed Close, or destroyed while open) is removed, so the path keeps
// what it held before, byte for byte, and never holds a part of the new file. An existing
// path that is a folder, read-only or held open by a database connection is refused at
// Open, as a file opened in place would be. A file of the user's own keeps its group and
// permission bits (the new file takes them as it is made); a new name takes the umask's.
// Another user's file, and an existing path in a folder the user may not write in, are
// written in place where the user may write them, as a plain write would do, and keep their
// owner: their old contents are then gone from the Open on.
// The file beside the path, and an older file kept beside it while a group is put in
// place, are held (core/besidefile.h) until they are in place or gone. Every step after the
// check (the file made, the renames, a clean-up) is taken in the folder the check held.
class CReplacingFile : public CStdioFile {
    DECLARE_DYNAMIC(CReplacingFile)
public:
    CReplacingFile();
    ~CReplacingFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;
    void Close() override;
    void Abort() override;

    // Closes the open files of a group and puts every one in place, or none: each is
    // completed and flushed to the disk before any path changes, and an older file under
    // one of the paths is kept beside it (under a name the clean-up knows, core/besidefile.h)
    // until the last one is in place, and put back when one cannot be; should the process be
    // killed while the path is empty, the next write beside it puts the older file back.
    // Throws CFileException* for the first failure, every file given up.
    static void CloseTogether(CReplacingFile* const* files, size_t count);

private:
    int Complete();  // flushes, syncs and closes the stream: 0, or the errno of the failure
    void Discard();
    VafxCheckedName m_target;  // the name replaced, in the folder its check held
    std::string m_temp;        // the new file's name in that folder
    int m_hold = -1;  // the maker's descriptor, which holds m_temp until it is in place or gone
    bool m_inPlace = false;  // written under its own path
};

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind();
    ~CFileFind() override;

    // pstrName: a folder and a name with wildcards ("F:\Pict\*.bmp"); NULL means "*.*".
    virtual BOOL FindFile(LPCTSTR pstrName = NULL, DWORD dwUnused = 0);
    // Moves to the next entry; FALSE when the entry it moved to is the last one
    // (that entry is still valid) or when there was none.
    virtual BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;  // the folder of the pattern + the name
    CString GetFileTitle() const;
    CString GetRoot() const;
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(CTime& refTime) const;
    BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
    BOOL GetCreationTime(CTime& refTime) const;
    BOOL GetLastAccessTime(CTime& refTime) const;
    BOOL MatchesMask(DWORD dwMask) const;
    BOOL IsDots() const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }

private:
    HANDLE m_hFind = NULL;
    WIN32_FIND_DATA m_next{};
    WIN32_FIND_DATA m_found{};
    bool m_haveNext = false;
    bool m_haveFound = false;
    CString m_root;  // with its trailing separator, or empty
};
