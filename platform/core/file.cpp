/*
 * Gives file classes over POSIX descriptors. CFile owns a descriptor, exposes it as handle fd+1,
 * and keeps a read-ahead buffer for files opened read-only; its seek and position calls account
 * for bytes buffered but not yet handed out. CStdioFile wraps the same descriptor in a stdio
 * stream and in text mode turns CRLF into LF on input and LF into CRLF on output. CReplacingFile
 * writes into a new file beside its target and, on Close or CloseTogether, fsyncs every file
 * before renaming each over its name, putting older files back when any rename fails.
 * CFileException maps errno through Win32 codes to causes and formats English or Italian messages.
 * CFileFind stays one entry ahead of the caller.
 */
#include "core/file.h"
#include "core/besidefile.h"
#include "core/paths.h"
#include "core/threadlang.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- CFileException ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFileException, CException)

int CFileException::OsErrorToException(LONG lOsError)
{
    // Several Win32 codes fall into one cause; an existing file counts as access denied, and any
    // unlisted code is genericException.
    switch (lOsError) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

namespace {

// The Win32 error of a failed write or open: as VafxWin32Error, but a file the volume (or
// the process's file size limit) cannot let grow any further is a full disk, as Windows
// reports a FAT volume's file that reaches 4 GiB.
LONG FileWin32Error(int nErrno, const char* hostPath = nullptr)
{
    // Only EFBIG is handled here; every other errno goes through VafxWin32Error, given the host
    // path when one is passed.
    return nErrno == EFBIG ? (LONG)ERROR_DISK_FULL : (LONG)VafxWin32Error(nErrno, hostPath);
}

} // namespace

// Going through the Win32 code means EFBIG reaches the caller as diskFull.
int CFileException::ErrnoToException(int nErrno) { return OsErrorToException(FileWin32Error(nErrno)); }

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    // The errno is converted once, so the stored code and the cause agree.
    LONG os = FileWin32Error(nErrno);
    throw new CFileException(OsErrorToException(os), os, lpszFileName);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // The help context is always 0.
    if (pnHelpContext)
        *pnHelpContext = 0;
    // English and Italian texts; "%s" is the file's name.
    static const char* const kTexts[][2] = {
        {"No error occurred with %s.", "Nessun errore con %s."},
        {"An unexpected error occurred while using %s.", "Errore imprevisto durante l'uso di %s."},
        {"%s was not found.", "Impossibile trovare %s."},
        {"The path of %s is not valid.", "Il percorso di %s non è valido."},
        {"%s could not be opened: too many files are open.", "Impossibile aprire %s: troppi file aperti."},
        {"Access to %s was denied.", "Accesso negato a %s."},
        {"An invalid file handle was used with %s.", "Handle di file non valido per %s."},
        {"%s cannot be removed: it is the current folder.", "Impossibile rimuovere %s: è la cartella corrente."},
        {"%s could not be created: the folder is full.", "Impossibile creare %s: la cartella è piena."},
        {"A seek on %s failed.", "Posizionamento non riuscito in %s."},
        {"A hardware input/output error occurred while using %s.", "Errore hardware di input/output durante l'uso di %s."},
        {"%s is in use by another program.", "%s è in uso da parte di un altro programma."},
        {"A locked region of %s was accessed.", "Accesso a una parte bloccata di %s."},
        {"The disk is full while writing %s.", "Disco pieno durante la scrittura di %s."},
        {"An attempt was made to read past the end of %s.", "Tentativo di lettura oltre la fine di %s."},
    };
    // Rows are indexed by cause, so their order follows the cause values from none to endOfFile;
    // any other value uses the generic text.
    int cause = (m_cause >= none && m_cause <= endOfFile) ? m_cause : genericException;
    // Italian when the thread's UI language is Italian, English for every other language.
    int lang = PRIMARYLANGID(GetThreadUILanguage()) == LANG_ITALIAN ? 1 : 0;
    // An exception with no file name reads "a file" or "un file"; otherwise VafxShownPath gives
    // the name shown.
    CString name = m_strFileName.IsEmpty() ? CString(lang ? "un file" : "a file") : VafxShownPath(m_strFileName);
    CString text;
    text.Format(kTexts[cause][lang], name.GetString());
    VafxCopyText(lpszError, nMaxError, text);
    return TRUE;
}

// ---- CFile -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// Adding one keeps descriptor 0 from giving a null handle: fd 3 gives handle 4, and a negative fd
// gives hFileNull.
HANDLE FdHandle(int fd) { return fd < 0 ? CFile::hFileNull : (HANDLE)(intptr_t)(fd + 1); }

// Falls back to the name as given when GetFullPathName fails (0) or the path needs more than the
// buffer.
CString FullPathOf(LPCTSTR name)
{
    char buf[4096];
    DWORD n = GetFullPathName(name, sizeof buf, buf, nullptr);
    return (n > 0 && n < sizeof buf) ? CString(buf) : CString(name);
}

// Either separator counts; with none, ReverseFind gives -1 and the whole path is the name.
CString NamePart(const CString& path)
{
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return path.Mid(cut + 1);
}

// A dot at position 0 is not an extension, so ".profile" stays whole, while "a.b.txt" gives "a.b".
CString TitlePart(const CString& path)
{
    CString name = NamePart(path);
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

// stat has no creation time, so m_ctime repeats the modification time; times keep whole seconds. A
// folder has size 0 and the directory attribute, and any other file has the archive attribute.
// readOnly is added when VafxOwnerMayWrite refuses.
void FillStatus(const struct stat& st, CFileStatus& s, const CString& fullName)
{
    s.m_mtime = CTime((__time64_t)st.st_mtim.tv_sec);
    s.m_ctime = s.m_mtime;
    s.m_atime = CTime((__time64_t)st.st_atim.tv_sec);
    s.m_size = S_ISDIR(st.st_mode) ? 0 : (ULONGLONG)st.st_size;
    s.m_attribute = S_ISDIR(st.st_mode) ? (BYTE)CFile::directory : (BYTE)CFile::archive;
    if (!VafxOwnerMayWrite(st))
        s.m_attribute |= CFile::readOnly;
    s.m_padding = 0;
    VafxCopyText(s.m_szFullName, sizeof s.m_szFullName, fullName);
}

} // namespace

CFile::CFile() : m_hFile(hFileNull) {}

// Open's error is copied into a new heap exception, so a failed construction always throws.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Closes without flushing or reporting errors.
CFile::~CFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

namespace {

// A failed open: its error in *pError (when given) and as the thread's last error.
BOOL OpenFailed(CFileException* pError, LONG os, LPCTSTR lpszFileName)
{
    // The last error is set even when the caller passes no exception object.
    if (pError) {
        pError->m_cause = CFileException::OsErrorToException(os);
        pError->m_lOsError = os;
        pError->m_strFileName = lpszFileName;
    }
    SetLastError((DWORD)os);
    return FALSE;
}

// Whether the file at `host` may be opened so; 0, or the error that refuses it. A folder
// is not opened, and a file a database connection holds open admits only openers that
// share it. (A writer has met the rule for replacing a file first, which refuses a
// read-only file.)
LONG RefusedOpen(const std::string& host, UINT nOpenFlags)
{
    // A name that does not exist returns 0, leaving open() to report it. Any share setting other
    // than shareDenyNone (the flag bits under 0x70) is refused while AfxIsFileOpen reports the
    // host file held.
    struct stat st;
    if (stat(host.c_str(), &st) != 0)
        return 0;
    if (S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    if ((nOpenFlags & 0x70) != CFile::shareDenyNone && AfxIsFileOpen(host.c_str()))
        return ERROR_SHARING_VIOLATION;
    return 0;
}

} // namespace

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Reopening an open object first abandons the old descriptor without reporting errors.
    if (m_fd >= 0)
        Abort();
    std::string host;
    if (!lpszFileName || !VafxMapPath(lpszFileName, host))
        return OpenFailed(pError, ERROR_PATH_NOT_FOUND, lpszFileName);
    // The low two flag bits select the access; modeCreate truncates unless modeNoTruncate is also
    // given.
    int access = nOpenFlags & 3;
    int flags = access == modeRead ? O_RDONLY : access == modeWrite ? O_WRONLY : O_RDWR;
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    int fd = -1;
    // Only a plain reader skips the replace check; any writer, and any opener with modeCreate,
    // goes through VafxCheckReplacedFile.
    if (access == modeRead && !(nOpenFlags & modeCreate)) {
        if (const LONG refused = RefusedOpen(host, nOpenFlags))
            return OpenFailed(pError, refused, lpszFileName);
        fd = open(host.c_str(), flags | O_CLOEXEC);
    } else {
        // A writer: the rule for replacing a file, and the file opened where it reached.
        VafxCheckedName checked;
        // On failure the check leaves the reason in errno, which becomes the Win32 error.
        if (VafxCheckReplacedFile(host, checked) != 0)
            return OpenFailed(pError, FileWin32Error(errno, host.c_str()), lpszFileName);
        if (const LONG refused = RefusedOpen(checked.path, nOpenFlags))
            return OpenFailed(pError, refused, lpszFileName);
        // Mode 0666 is further reduced by the process umask when the file is created.
        fd = VafxOpenCheckedFile(checked, flags, 0666);
    }
    if (fd < 0)
        return OpenFailed(pError, FileWin32Error(errno, host.c_str()), lpszFileName);
    // Read-ahead is used only for files opened with modeRead.
    AttachDescriptor(fd, lpszFileName, access == modeRead);
    return TRUE;
}

void CFile::AttachDescriptor(int fd, LPCTSTR lpszFileName, bool readOnly)
{
    // The buffer is emptied, so bytes read from a previous file are never returned for this one.
    m_fd = fd;
    m_hFile = FdHandle(fd);
    m_strFileName = FullPathOf(lpszFileName);
    m_readOnly = readOnly;
    DropReadAhead();
}

void CFile::ThrowErrno(int err) const { CFileException::ThrowErrno(err, m_strFileName); }

// Buffered bytes are served first. The descriptor's offset runs ahead of the reader by m_aheadEnd
// minus m_aheadPos, and GetPosition and Seek depend on that.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_fd < 0)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    char* out = static_cast<char*>(lpBuf);
    UINT done = std::min(nCount, m_aheadEnd - m_aheadPos);
    if (done) {
        std::memcpy(out, m_ahead.get() + m_aheadPos, done);
        m_aheadPos += done;
    }
    if (done == nCount)
        return done;
    // A writable file, or a remainder of at least kReadAhead bytes, bypasses the buffer. Smaller
    // reads on a read-only file refill it with one read and copy what was asked.
    if (!m_readOnly || nCount - done >= kReadAhead)
        return done + ReadDirect(out + done, nCount - done);
    if (!m_ahead)
        m_ahead.reset(new char[kReadAhead]);
    DropReadAhead();
    m_aheadEnd = ReadDirect(m_ahead.get(), kReadAhead);
    const UINT more = std::min(nCount - done, m_aheadEnd);
    std::memcpy(out + done, m_ahead.get(), more);
    m_aheadPos = more;
    return done + more;
}

// Up to nCount bytes from the file itself (fewer only at its end).
UINT CFile::ReadDirect(char* out, UINT nCount)
{
    // Short reads are retried until nCount bytes or end of file, and EINTR is retried; any other
    // error throws.
    UINT done = 0;
    while (done < nCount) {
        ssize_t n = read(m_fd, out + done, nCount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowErrno(errno);
        if (n == 0)
            break;
        done += (UINT)n;
    }
    return done;
}

// A failure throws after earlier chunks were already written; partial writes loop until every byte
// is out.
void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_fd < 0)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    UINT done = 0;
    while (done < nCount) {
        ssize_t n = write(m_fd, (const char*)lpBuf + done, nCount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowErrno(errno);
        done += (UINT)n;
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_fd < 0)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    // Any nFrom other than current or end counts from the beginning.
    int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    // The file itself goes back to where its reader stands (past what was handed out).
    if (m_aheadEnd > m_aheadPos)
        lseek(m_fd, -(off_t)(m_aheadEnd - m_aheadPos), SEEK_CUR);
    DropReadAhead();
    off_t r = lseek(m_fd, (off_t)lOff, whence);
    if (r < 0) {
        // EINVAL, which lseek gives for a resulting offset below zero, reports
        // ERROR_NEGATIVE_SEEK.
        if (errno == EINVAL)
            CFileException::ThrowOsError(ERROR_NEGATIVE_SEEK, m_strFileName);
        ThrowErrno(errno);
    }
    return (ULONGLONG)r;
}

ULONGLONG CFile::GetPosition() const
{
    // The descriptor's offset less the unread buffered bytes is where the reader stands.
    off_t r = m_fd < 0 ? -1 : lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    return (ULONGLONG)r - (m_aheadEnd - m_aheadPos);
}

// Taken from fstat, so the read-ahead buffer does not change it.
ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    return (ULONGLONG)st.st_size;
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_fd < 0)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    if (ftruncate(m_fd, (off_t)dwNewLen) != 0)
        ThrowErrno(errno);
}

void CFile::Flush()
{
    // EINVAL and EROFS, which fsync gives for descriptors that cannot be synced, are not treated
    // as failures.
    if (m_fd >= 0 && fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        ThrowErrno(errno);
}

void CFile::Close()
{
    // The object is marked closed before close(), so a throw still leaves it closed. EINTR is not
    // reported, since the descriptor counts as released.
    if (m_fd < 0)
        return;
    int fd = m_fd;
    m_fd = -1;
    m_hFile = hFileNull;
    DropReadAhead();
    if (close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

// Never throws; close errors are ignored.
void CFile::Abort()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_hFile = hFileNull;
    DropReadAhead();
}

CString CFile::GetFileName() const { return NamePart(m_strFileName); }
CString CFile::GetFileTitle() const { return TitlePart(m_strFileName); }
CString CFile::GetFilePath() const { return m_strFileName; }
// Changes only the stored name, not the file on disk.
void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return FALSE;
    // The name stored at open is used as the status's full name.
    FillStatus(st, rStatus, m_strFileName);
    return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    std::string host;
    struct stat st;
    // Maps the name to its host path; stat follows links, and any failure gives FALSE without
    // throwing.
    if (!lpszFileName || !VafxMapPath(lpszFileName, host) || stat(host.c_str(), &st) != 0)
        return FALSE;
    FillStatus(st, rStatus, FullPathOf(lpszFileName));
    return TRUE;
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    // MoveFile's last error becomes the exception's code.
    if (!MoveFile(lpszOldName, lpszNewName))
        CFileException::ThrowOsError((LONG)GetLastError(), lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    // DeleteFile's last error becomes the exception's code.
    if (!DeleteFile(lpszFileName))
        CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
}

// ---- CStdioFile ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_pStream(nullptr)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// fclose also closes the descriptor, so m_fd is cleared to keep CFile's destructor from closing it
// a second time.
CStdioFile::~CStdioFile()
{
    if (m_pStream) {
        fclose(m_pStream);
        m_pStream = nullptr;
        m_fd = -1;
    }
}

// CFile::Open does not use the type bits; OpenStream reads them from the full flags.
BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_pStream)
        Abort();
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(UINT)typeText & ~(UINT)typeBinary, pError))
        return FALSE;
    return OpenStream(nOpenFlags, lpszFileName, pError);
}

BOOL CStdioFile::OpenStream(UINT nOpenFlags, LPCTSTR lpszFileName, CFileException* pError)
{
    // Text mode unless typeBinary is given.
    m_text = !(nOpenFlags & typeBinary);
    int access = nOpenFlags & 3;
    // As the run-time library's fopen modes the framework used: writing to a file that
    // is not truncated appends.
    bool append = access != modeRead && (!(nOpenFlags & modeCreate) || (nOpenFlags & modeNoTruncate));
    if (append)
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_APPEND);
    const char* mode = access == modeRead ? "r" : access == modeWrite ? (append ? "a" : "w") : (append ? "a+" : "r+");
    m_pStream = fdopen(m_fd, mode);
    // When fdopen fails, the descriptor is closed and the error is filled in as Open would, but no
    // last error is set here.
    if (!m_pStream) {
        int err = errno;
        CFile::Abort();
        if (pError) {
            pError->m_lOsError = FileWin32Error(err);
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    return TRUE;
}

// In text mode CR LF becomes LF; a lone CR is returned and the character after it is pushed back.
// Binary mode returns bytes as they are.
int CStdioFile::GetTextChar()
{
    int c = getc(m_pStream);
    if (c == '\r' && m_text) {
        int d = getc(m_pStream);
        if (d == '\n')
            return '\n';
        if (d != EOF)
            ungetc(d, m_pStream);
    }
    return c;
}

// The newline is dropped. FALSE comes only when not even one character was read, so an empty line
// gives TRUE with an empty string.
BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    if (!m_pStream)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    std::string line;
    int c;
    bool any = false;
    while ((c = GetTextChar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += (char)c;
    }
    if (ferror(m_pStream))
        ThrowErrno(errno);
    rString = line;
    return any ? TRUE : FALSE;
}

// Keeps the newline and stops after nMax-1 characters, always adding a NUL: nMax 4 on "abcdef"
// gives "abc". Null when nothing was read.
LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!m_pStream)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    if (!lpsz || nMax == 0)
        return nullptr;
    UINT n = 0;
    int c = 0;
    while (n + 1 < nMax && (c = GetTextChar()) != EOF) {
        lpsz[n++] = (char)c;
        if (c == '\n')
            break;
    }
    lpsz[n] = '\0';
    if (ferror(m_pStream))
        ThrowErrno(errno);
    return n == 0 ? nullptr : lpsz;
}

// A null string writes nothing; going through Write means text mode adds CRs.
void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz)
        Write(lpsz, (UINT)std::strlen(lpsz));
}

// In text mode the count is of translated characters, so CR LF counts as one.
UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (!m_pStream)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    char* out = (char*)lpBuf;
    UINT n = 0;
    if (!m_text) {
        n = (UINT)fread(out, 1, nCount, m_pStream);
    } else {
        int c;
        while (n < nCount && (c = GetTextChar()) != EOF)
            out[n++] = (char)c;
    }
    if (ferror(m_pStream))
        ThrowErrno(errno);
    return n;
}

// In text mode each LF is written as CR LF: "a\nb" goes out as "a", CR LF, "b". A short fwrite
// throws with errno.
void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (!m_pStream)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    const char* p = (const char*)lpBuf;
    bool ok = true;
    if (!m_text) {
        ok = fwrite(p, 1, nCount, m_pStream) == nCount;
    } else {
        UINT start = 0;
        for (UINT i = 0; i < nCount && ok; ++i)
            if (p[i] == '\n') {
                ok = fwrite(p + start, 1, i - start, m_pStream) == i - start && fwrite("\r\n", 1, 2, m_pStream) == 2;
                start = i + 1;
            }
        if (ok && start < nCount)
            ok = fwrite(p + start, 1, nCount - start, m_pStream) == nCount - start;
    }
    if (!ok)
        ThrowErrno(errno);
}

// Every fseeko failure is reported as a negative seek; the result is the stream's new position.
ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (!m_pStream)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    if (fseeko(m_pStream, (off_t)lOff, whence) != 0)
        CFileException::ThrowOsError(ERROR_NEGATIVE_SEEK, m_strFileName);
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const
{
    off_t r = m_pStream ? ftello(m_pStream) : -1;
    if (r < 0)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    return (ULONGLONG)r;
}

// Pending stream output is flushed first so that fstat counts it.
ULONGLONG CStdioFile::GetLength() const
{
    if (m_pStream)
        fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::Flush()
{
    if (m_pStream && fflush(m_pStream) != 0)
        ThrowErrno(errno);
}

// Without a stream this is CFile's close. Otherwise fclose closes the descriptor, so fields are
// cleared first and CFile::Close is not called.
void CStdioFile::Close()
{
    if (!m_pStream) {
        CFile::Close();
        return;
    }
    FILE* f = m_pStream;
    m_pStream = nullptr;
    m_fd = -1;
    m_hFile = hFileNull;
    if (fclose(f) != 0)
        ThrowErrno(errno);
}

// fclose releases the descriptor; CFile::Abort then finds m_fd at -1 and only resets its own
// state.
void CStdioFile::Abort()
{
    if (m_pStream) {
        fclose(m_pStream);
        m_pStream = nullptr;
        m_fd = -1;
        m_hFile = hFileNull;
    }
    CFile::Abort();
}

// ---- CReplacingFile ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CReplacingFile, CStdioFile)

CReplacingFile::CReplacingFile() = default;

// Destroying an unfinished replacement drops the new file and leaves the target as it was.
CReplacingFile::~CReplacingFile() { Discard(); }

BOOL CReplacingFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    Discard();
    std::string named;
    if (!lpszFileName || !VafxMapPath(lpszFileName, named))
        return OpenFailed(pError, ERROR_PATH_NOT_FOUND, lpszFileName);
    // A link at the name stays: the file it leads to is replaced, in the folder the check
    // reached and holds.
    VafxCheckedName target;
    if (VafxCheckReplacedFile(named, target) != 0)
        return OpenFailed(pError, FileWin32Error(errno, named.c_str()), lpszFileName);
    // Checked as a writer, keeping the caller's share bits.
    if (const LONG refused = RefusedOpen(target.path, (nOpenFlags & ~3u) | modeWrite))
        return OpenFailed(pError, refused, lpszFileName);
    // A new name takes the folder's own rules (umask, FAT), as a file created in place
    // would; the new file for a file of the user's own takes that file's group and bits.
    std::string temp;
    // hold is the maker's descriptor for the new file beside the target; temp receives its name.
    const int hold = VafxCreateBesideFileAt(target.folder, target.name, temp, 0666);
    int fd = -1;
    if (hold < 0) {
        const int err = errno;
        // Another user's file, or a folder the user may not write in, holding a file the
        // user may write: the file is written in place, as a plain write would, and keeps
        // its owner.
        const bool inPlace = (err == EACCES || err == EPERM || err == EROFS) && target.exists &&
                             faccessat(target.folder, target.name.c_str(), W_OK, 0) == 0;
        // No O_CREAT: the in-place path is taken only for a target that exists. m_inPlace sends
        // Close through CloseTogether, which has no rename to do for this file.
        fd = inPlace ? VafxOpenCheckedFile(target, O_WRONLY | O_TRUNC) : -1;
        if (fd < 0)
            return OpenFailed(pError, FileWin32Error(inPlace ? errno : err, target.path.c_str()), lpszFileName);
        m_inPlace = true;
    } else {
        // The stream's own descriptor of the file; the maker's one holds it.
        fd = fcntl(hold, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            const int err = errno;
            VafxDropBesideFileAt(target.folder, temp, hold);
            return OpenFailed(pError, FileWin32Error(err), lpszFileName);
        }
        m_temp = temp;
        m_hold = hold;
    }
    m_target = std::move(target);
    AttachDescriptor(fd, lpszFileName, false);
    // modeCreate|modeWrite without modeNoTruncate makes the stream "w", never append; only the
    // type bits pass through from the caller.
    if (!OpenStream(modeCreate | modeWrite | (nOpenFlags & (typeText | typeBinary)), lpszFileName, pError)) {
        Discard();
        return FALSE;
    }
    return TRUE;
}

// Flush, fsync and fclose, keeping the first errno. The stream fields are cleared even on failure,
// and the result is returned rather than thrown.
int CReplacingFile::Complete()
{
    int err = 0;
    if (m_pStream && fflush(m_pStream) != 0)
        err = errno;
    if (!err && m_fd >= 0 && fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        err = errno;
    FILE* f = m_pStream;
    m_pStream = nullptr;
    m_fd = -1;
    m_hFile = hFileNull;
    if (f && fclose(f) != 0 && !err)
        err = errno;
    return err;
}

namespace {

// A new file of a group on its way to its name, and the older file under the name while
// the group is put in place; every name in `folder`, the folder the check held.
struct Placing {
    int folder = -1;
    std::string temp, target;
    // The name beside the target that holds the older file.
    std::string kept;     // the older file's name beside the name ("" when there was none)
    bool moved = false;   // the older file left the name (no second link could be made)
    int hold = -1;        // holds the older file while it is kept
};

// Keeps the file under p.target reachable beside it before it is replaced: a second link
// where the file system has them, else (FAT) the file itself moved there, which leaves the
// name empty until the new file takes it. 0, or the errno of the failure.
int KeepOld(Placing& p)
{
    // AT_SYMLINK_NOFOLLOW looks at the name itself; with no file there, nothing needs keeping.
    struct stat st;
    if (fstatat(p.folder, p.target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    // Closed by PlaceTogether's guard once placing ends.
    p.hold = VafxHoldFileAt(p.folder, p.target);
    // A name a clean-up knows for an older file's: should the process end before the group
    // is in place, the next one puts the file back under its name while that is empty.
    const int fd = VafxCreateBesideFileAt(p.folder, p.target, p.kept, 0600, VafxBesideUse::KeptOlder);
    if (fd < 0) {
        p.kept.clear();
        return errno;
    }
    // The name is held until the older file takes it.
    const bool linked = unlinkat(p.folder, p.kept.c_str(), 0) == 0 &&
                        VafxLinkAt(p.folder, p.target, p.folder, p.kept) == 0;
    close(fd);
    if (linked)
        return 0;
    // Without hard links, the target is moved to the kept name, and the target name stays empty
    // until the new file is renamed in.
    if (renameat(p.folder, p.target.c_str(), p.folder, p.kept.c_str()) == 0) {
        p.moved = true;
        return 0;
    }
    // Both ways failed: the reserved name is removed and nothing is kept.
    const int err = errno;
    unlinkat(p.folder, p.kept.c_str(), 0);
    p.kept.clear();
    return err;
}

// Both names are relative to the same folder descriptor; rename replaces an existing destination
// in one step.
int RenameIn(int folder, const std::string& from, const std::string& to)
{
    return renameat(folder, from.c_str(), folder, to.c_str());
}

// Puts every new file under its name, or none: when one fails, the names already replaced
// get their older files back (or lose the new one when there was none). The last name needs
// no keeping, its rename being the last step. 0, or the errno of the failure and in
// `failed` the index of the file it concerns.
int PlaceTogether(std::vector<Placing>& files, size_t& failed)
{
    // Closes every hold on every way out of the function.
    struct ReleaseHolds {
        std::vector<Placing>& files;
        ~ReleaseHolds()
        {
            for (Placing& p : files)
                if (p.hold >= 0)
                    close(p.hold);
        }
    } release{files};
    size_t i = 0;
    int err = 0;
    for (; i < files.size(); ++i) {
        Placing& p = files[i];
        // The last file is not kept: its rename either replaces the target in one step or fails
        // and leaves it untouched.
        if (i + 1 < files.size() && (err = KeepOld(p)) != 0)
            break;
        if (RenameIn(p.folder, p.temp, p.target) != 0) {
            err = errno;
            // For the file that failed, a moved older file goes back under its name, and an extra
            // link is removed.
            if (p.moved)
                RenameIn(p.folder, p.kept, p.target);
            else if (!p.kept.empty())
                unlinkat(p.folder, p.kept.c_str(), 0);
            break;
        }
    }
    // Earlier files are undone in reverse. With three files and the second failing, failed is 1
    // and the first gets its older file back, or loses its new one when none existed.
    if (err) {
        failed = i;
        while (i-- > 0) {
            const Placing& p = files[i];
            if (!p.kept.empty())
                RenameIn(p.folder, p.kept, p.target);
            else
                unlinkat(p.folder, p.target.c_str(), 0);
        }
        return err;
    }
    // After success, only the kept names beside the targets are removed; the targets hold the new
    // files.
    for (const Placing& p : files)
        if (!p.kept.empty())
            unlinkat(p.folder, p.kept.c_str(), 0);
    return 0;
}

} // namespace

void CReplacingFile::Close()
{
    // A file with no new file and no in-place write closes as a plain stream.
    if (m_temp.empty() && !m_inPlace) {
        CStdioFile::Close();
        return;
    }
    CReplacingFile* self = this;
    CloseTogether(&self, 1);
}

// Runs in phases: complete every file, rename every new file into place, reset each object's
// replacement state, and throw last so that every object is reset first.
void CReplacingFile::CloseTogether(CReplacingFile* const* files, size_t count)
{
    // Every file complete on the disk before any path changes.
    int err = 0;
    CString failedName;
    // Stops at the first file that fails to complete; the rest are discarded below.
    for (size_t i = 0; i < count && !err; ++i)
        if ((err = files[i]->Complete()) != 0)
            failedName = files[i]->m_strFileName;
    if (!err) {
        std::vector<Placing> placing;
        std::vector<CReplacingFile*> owners;
        // Files written in place have no new file to rename and are left out of placing.
        for (size_t i = 0; i < count; ++i)
            if (!files[i]->m_temp.empty()) {
                placing.push_back({files[i]->m_target.folder, files[i]->m_temp, files[i]->m_target.name});
                owners.push_back(files[i]);
            }
        size_t failed = 0;
        // failed indexes placing, and owners maps that index back to its file.
        if ((err = PlaceTogether(placing, failed)) != 0)
            failedName = owners[failed]->m_strFileName;
        else
            for (CReplacingFile* f : owners)
                f->m_temp.clear();
    }
    // A failure gives up every file: what is not in place is removed.
    for (size_t i = 0; i < count; ++i) {
        // Discard removes new files that were not placed; a file written in place keeps what was
        // written.
        if (err)
            files[i]->Discard();
        if (files[i]->m_hold >= 0)
            close(files[i]->m_hold);
        files[i]->m_hold = -1;
        files[i]->m_temp.clear();
        files[i]->m_target.Clear();
        files[i]->m_inPlace = false;
    }
    // The exception names the first file that failed.
    if (err)
        CFileException::ThrowErrno(err, failedName);
}

void CReplacingFile::Abort() { Discard(); }

// The stream is abandoned; a new file is dropped with its hold, otherwise only the hold is closed.
void CReplacingFile::Discard()
{
    CStdioFile::Abort();
    if (!m_temp.empty())
        VafxDropBesideFileAt(m_target.folder, m_temp, m_hold);
    else if (m_hold >= 0)
        close(m_hold);
    m_hold = -1;
    m_temp.clear();
    m_target.Clear();
    m_inPlace = false;
}

// ---- CFileFind ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind() = default;

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close()
{
    // Both NULL and INVALID_HANDLE_VALUE mean no search is open.
    if (m_hFind && m_hFind != INVALID_HANDLE_VALUE)
        FindClose(m_hFind);
    m_hFind = NULL;
    m_haveNext = m_haveFound = false;
    m_root.Empty();
}

// The second argument is ignored, and a null pattern means "*.*". The first match is held in
// m_next, so FindNextFile must be called before any entry is read.
BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    Close();
    CString pattern = pstrName ? pstrName : "*.*";
    HANDLE h = FindFirstFile(pattern, &m_next);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hFind = h;
    m_haveNext = true;
    // The root is the pattern's folder part, or "X:" for "X:*.txt", or the current folder. It is
    // made full and ends with a backslash, so "C:\data\*.txt" gives "C:\data\".
    int cut = std::max(pattern.ReverseFind('\\'), pattern.ReverseFind('/'));
    CString folder = cut >= 0 ? pattern.Left(cut + 1) : CString();
    if (folder.IsEmpty() && pattern.GetLength() >= 2 && pattern[1] == ':')
        folder = pattern.Left(2);
    m_root = FullPathOf(folder.IsEmpty() ? "." : folder.GetString());
    if (m_root.IsEmpty() || m_root[m_root.GetLength() - 1] != '\\')
        m_root += '\\';
    return TRUE;
}

// Moves the entry fetched earlier into m_found and fetches the next one. FALSE means the entry
// just moved was the last, yet it can still be read.
BOOL CFileFind::FindNextFile()
{
    if (!m_haveNext)
        return FALSE;
    m_found = m_next;
    m_haveFound = true;
    m_haveNext = ::FindNextFile(m_hFind, &m_next) != FALSE;
    return m_haveNext;
}

CString CFileFind::GetFileName() const { return m_haveFound ? CString(m_found.cFileName) : CString(); }
// The root ends with a backslash, so joining it to the name needs no separator.
CString CFileFind::GetFilePath() const { return m_haveFound ? m_root + m_found.cFileName : CString(); }
CString CFileFind::GetFileTitle() const { return m_haveFound ? TitlePart(m_found.cFileName) : CString(); }
CString CFileFind::GetRoot() const { return m_root; }

ULONGLONG CFileFind::GetLength() const
{
    // High 1 and low 5 give 4294967301.
    return m_haveFound ? (((ULONGLONG)m_found.nFileSizeHigh << 32) | m_found.nFileSizeLow) : 0;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    if (!m_haveFound)
        return FALSE;
    refTime = CTime(m_found.ftLastWriteTime);
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    if (!m_haveFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_found.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    if (!m_haveFound)
        return FALSE;
    refTime = CTime(m_found.ftCreationTime);
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    if (!m_haveFound)
        return FALSE;
    refTime = CTime(m_found.ftLastAccessTime);
    return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    // True when any bit of the mask is among the entry's attributes.
    return m_haveFound && (m_found.dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const
{
    // Only the exact names "." and ".." count.
    return m_haveFound && (std::strcmp(m_found.cFileName, ".") == 0 || std::strcmp(m_found.cFileName, "..") == 0);
}
