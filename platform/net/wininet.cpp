/*
 * Implements the Internet session, FTP connection, streamed remote file and remote listing classes
 * over an FtpEngine that each connection owns. A session keeps option values and a list of the
 * connections it created. Each connection adds itself to that list when built and removes itself
 * when destroyed, while the session's Close closes them all and clears their pointer back to it. A
 * connection has at most one CInternetFile open at a time: while m_pOpenFile is set, Ready refuses
 * every other command until the file's Close or Abort releases it. Failures either set the
 * thread's last error and return FALSE, or throw a CInternetException allocated with new.
 */
#include "net/wininet.h"
#include "net/ftpengine.h"
#include "net/netenv.h"
#include "net/netif.h"

#include "core/besidefile.h"
#include "core/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A Windows-shaped local path as a path of this system (empty when it names
// no place).
std::string LocalPath(LPCTSTR path) { return VafxHostPath(path ? path : ""); }

// Any code without a case here, such as ERROR_INTERNET_SHUTDOWN or
// ERROR_INTERNET_INVALID_OPERATION, gets the generic text.
const char* ErrorText(DWORD e)
{
    switch (e) {
    case ERROR_INTERNET_OUT_OF_HANDLES: return "No more handles could be generated at this time.";
    case ERROR_INTERNET_TIMEOUT: return "The operation timed out.";
    case ERROR_INTERNET_EXTENDED_ERROR: return "The server returned extended information.";
    case ERROR_INTERNET_INTERNAL_ERROR: return "An internal error occurred.";
    case ERROR_INTERNET_INVALID_URL: return "The URL is invalid.";
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return "The server name or address could not be resolved.";
    case ERROR_INTERNET_INVALID_OPTION: return "The option is not valid.";
    case ERROR_INTERNET_INCORRECT_USER_NAME: return "The user name is not valid.";
    case ERROR_INTERNET_INCORRECT_PASSWORD: return "The password is not valid.";
    case ERROR_INTERNET_LOGIN_FAILURE: return "The login request was denied.";
    case ERROR_INTERNET_OPERATION_CANCELLED: return "The operation was cancelled.";
    case ERROR_INTERNET_INCORRECT_HANDLE_TYPE: return "The operation does not fit this handle.";
    case ERROR_INTERNET_INCORRECT_HANDLE_STATE: return "The operation does not fit the handle's state.";
    case ERROR_INTERNET_ITEM_NOT_FOUND: return "The item was not found.";
    case ERROR_INTERNET_CANNOT_CONNECT: return "A connection with the server could not be established.";
    case ERROR_INTERNET_CONNECTION_ABORTED: return "The connection with the server was terminated.";
    case ERROR_INTERNET_CONNECTION_RESET: return "The connection with the server was reset.";
    case ERROR_FTP_TRANSFER_IN_PROGRESS: return "A transfer is already in progress on this connection.";
    case ERROR_FTP_DROPPED: return "The FTP transfer was not completed.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_FILE_EXISTS: return "The file exists.";
    default: return "An unknown Internet error occurred.";
    }
}

// An option never set gives the fallback, so unset time-outs keep the FtpTimeouts defaults.
DWORD Option(const std::map<DWORD, DWORD>& opts, DWORD key, DWORD fallback)
{
    auto it = opts.find(key);
    return it == opts.end() ? fallback : it->second;
}

// Lets a failing path set the thread's last error and return FALSE in one expression.
BOOL SetErrorFalse(DWORD e)
{
    SetLastError(e);
    return FALSE;
}

} // namespace

// ---------------------------------------------------------------------------

BOOL InternetGetLastResponseInfo(LPDWORD lpdwError, LPTSTR lpszBuffer, LPDWORD lpdwBufferLength)
{
    const FtpReply& r = FtpThreadLastReply();
    // The code is written even when the call then fails for a missing length pointer or a small
    // buffer.
    if (lpdwError)
        *lpdwError = (DWORD)r.code;
    if (!lpdwBufferLength)
        return SetErrorFalse(ERROR_INVALID_PARAMETER);
    DWORD need = (DWORD)r.text.size();
    // A 21-character text needs 22 bytes. A length of 21 is answered with 22 and
    // ERROR_INSUFFICIENT_BUFFER. On success the length becomes 21, which leaves out the
    // terminator.
    if (!lpszBuffer || *lpdwBufferLength < need + 1) {
        *lpdwBufferLength = need + 1;
        return SetErrorFalse(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(lpszBuffer, r.text.c_str(), need + 1);
    *lpdwBufferLength = need;
    return TRUE;
}

BOOL InternetGetConnectedState(LPDWORD lpdwFlags, DWORD dwReserved)
{
    (void)dwReserved;
    // Any interface that is up makes the state online. Loopback interfaces count only when
    // NetShowLoopback allows them, and dwReserved is ignored.
    bool online = false;
    for (const NetInterface& i : NetListInterfaces())
        if (i.up && (!i.loopback || NetShowLoopback()))
            online = true;
    if (lpdwFlags)
        *lpdwFlags = online ? INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED
                            : INTERNET_CONNECTION_OFFLINE;
    return online ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CInternetException, CException)

CInternetException::CInternetException(DWORD dwError) : m_dwError(dwError), m_dwContext(1) {}

BOOL CInternetException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // The help context is always 0. A null or zero-sized buffer gets FALSE and nothing written.
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0)
        return FALSE;
    std::string text = ErrorText(m_dwError);
    // Only for the extended error does the server's reply text replace the fixed text, and only
    // when that text is not empty.
    if (m_dwError == ERROR_INTERNET_EXTENDED_ERROR && !FtpThreadLastReply().text.empty())
        text = FtpThreadLastReply().text;
    // The text is cut to fit: nMaxError 10 with a 30-character text copies 9 characters plus the
    // terminator.
    size_t n = std::min<size_t>(nMaxError - 1, text.size());
    std::memcpy(lpszError, text.data(), n);
    lpszError[n] = '\0';
    return TRUE;
}

void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError)
{
    // Passing 0 reuses the thread's last error, so OpenFile rethrows whatever Ready just set.
    if (dwError == 0)
        dwError = GetLastError();
    auto* e = new CInternetException(dwError);
    e->m_dwContext = dwContext;
    // Thrown by pointer, so the catcher must call Delete.
    throw e;
}

// ---------------------------------------------------------------------------

CInternetSession::CInternetSession(LPCTSTR, DWORD_PTR dwContext, DWORD, LPCTSTR, LPCTSTR, DWORD)
    : m_dwContext(dwContext)
{
}

// Closes the connections but does not delete them; each one keeps living with its session pointer
// cleared.
CInternetSession::~CInternetSession() { Close(); }

CFtpConnection* CInternetSession::GetFtpConnection(LPCTSTR pstrServer, LPCTSTR pstrUserName,
                                                   LPCTSTR pstrPassword, INTERNET_PORT nPort,
                                                   BOOL bPassive)
{
    // An empty server name throws before anything is allocated.
    if (!pstrServer || !*pstrServer)
        AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INVALID_URL);
    FtpTimeouts t;
    t.connectMs = Option(m_options, INTERNET_OPTION_CONNECT_TIMEOUT, t.connectMs);
    t.replyMs = Option(m_options, INTERNET_OPTION_RECEIVE_TIMEOUT, t.replyMs);
    t.sendMs = Option(m_options, INTERNET_OPTION_SEND_TIMEOUT, t.sendMs);
    // The data time-out takes the larger of the two data options; when neither is set, both give
    // t.dataMs.
    t.dataMs = std::max(Option(m_options, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, t.dataMs),
                        Option(m_options, INTERNET_OPTION_DATA_SEND_TIMEOUT, t.dataMs));
    // The transfer deadline comes from NetTransferDeadlineMs, given the default, and from no
    // session option.
    t.transferMs = NetTransferDeadlineMs(t.transferMs);
    // Port 0 becomes 21 before NetPeerPort gets the final say.
    UINT port = NetPeerPort(nPort == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_FTP_PORT : nPort);
    // The constructor registers the connection with this session, so deleting it on failure also
    // takes it off the list.
    auto* c = new CFtpConnection(this, pstrServer);
    if (!c->m_engine->Open(pstrServer, port, pstrUserName ? pstrUserName : "",
                           pstrPassword ? pstrPassword : "", bPassive != FALSE, t)) {
        // The error is read before the delete because the engine is destroyed with the connection.
        DWORD e = c->m_engine->Error();
        delete c;
        AfxThrowInternetException(m_dwContext, e);
    }
    return c;
}

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD)
{
    // Every option is kept, known or not, and a later value replaces an earlier one; the flags are
    // ignored.
    m_options[dwOption] = dwValue;
    return TRUE;
}

BOOL CInternetSession::QueryOption(DWORD dwOption, DWORD& dwValue) const
{
    auto it = m_options.find(dwOption);
    // Only values set earlier are reported; no defaults are given.
    if (it == m_options.end())
        return SetErrorFalse(ERROR_INTERNET_INVALID_OPTION);
    dwValue = it->second;
    return TRUE;
}

void CInternetSession::Close()
{
    std::vector<CFtpConnection*> conns;
    // Swapping first leaves the list empty while the connections close, so nothing edits it during
    // the loop.
    conns.swap(m_connections);
    for (CFtpConnection* c : conns) {
        c->Close();
        // With the pointer cleared, a connection destroyed later does not call Detach on this
        // session.
        c->m_pSession = nullptr;
    }
}

void CInternetSession::Detach(CFtpConnection* c)
{
    // Removes every occurrence of c; nothing changes when it is absent.
    m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), c), m_connections.end());
}

// ---------------------------------------------------------------------------

CFtpConnection::CFtpConnection(CInternetSession* session, const CString& server)
    : m_pSession(session), m_strServer(server), m_engine(std::make_unique<FtpEngine>())
{
    session->m_connections.push_back(this);
}

CFtpConnection::~CFtpConnection()
{
    Close();
    if (m_pSession)
        m_pSession->Detach(this);
}

void CFtpConnection::Close()
{
    // The open file is cut loose first. Its later Read and Write then throw, and its Close does
    // nothing, but it is not deleted here.
    if (m_pOpenFile) {
        m_pOpenFile->m_pConnection = nullptr;
        m_pOpenFile->m_bOpen = false;
        m_pOpenFile = nullptr;
    }
    m_engine->Close();
}

BOOL CFtpConnection::Ready() const
{
    // Callers return FALSE with this error left as the thread's last error: CONNECTION_ABORTED
    // once the engine is closed, TRANSFER_IN_PROGRESS while an opened file is still open.
    if (!m_engine->IsOpen())
        return SetErrorFalse(ERROR_INTERNET_CONNECTION_ABORTED);
    if (m_pOpenFile)
        return SetErrorFalse(ERROR_FTP_TRANSFER_IN_PROGRESS);
    return TRUE;
}

BOOL CFtpConnection::Failed() const { return SetErrorFalse(m_engine->Error()); }

void CFtpConnection::SetDownloadLimit(ULONGLONG bytes)
{
    m_engine->SetDownloadLimit(bytes);
}

void CFtpConnection::SetTransferPoll(std::function<bool()> poll)
{
    m_engine->SetTransferPoll(std::move(poll));
}

BOOL CFtpConnection::GetFile(LPCTSTR pstrRemoteFile, LPCTSTR pstrLocalFile, BOOL bFailIfExists, DWORD,
                             DWORD dwFlags, DWORD_PTR)
{
    if (!Ready())
        return FALSE;
    if (!pstrRemoteFile || !pstrLocalFile || !*pstrLocalFile)
        return SetErrorFalse(ERROR_INVALID_PARAMETER);
    // A link at the local name stays: the file it leads to is replaced. A link that may not
    // be followed and anything but a regular file are refused (core/besidefile.h); every
    // step after that is taken in the folder the check held.
    VafxCheckedName local;
    if (VafxCheckReplacedFile(LocalPath(pstrLocalFile), local) != 0)
        return SetErrorFalse(errno == EACCES || errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    struct stat st;
    // AT_SYMLINK_NOFOLLOW lets a link that leads nowhere still count as an existing file.
    if (bFailIfExists && ::fstatat(local.folder, local.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return SetErrorFalse(ERROR_FILE_EXISTS);
    // A file that a database connection holds open is not replaced.
    if (AfxIsFileOpen(local.path.c_str()))
        return SetErrorFalse(ERROR_SHARING_VIOLATION);
    // The data goes to a temporary file beside the target, which gets the
    // target's name only when the whole file has arrived: it takes the group and bits of
    // a file of the user's own there. Another user's file keeps its owner: the whole file is
    // then copied into it, in place.
    const bool inPlace = !bFailIfExists && VafxOthersFileAt(local.folder, local.name);
    std::string tmp;
    // The work copy for an in-place replace is asked for with mode 0600, and a new file with 0644.
    int fd = VafxCreateBesideFileAt(local.folder, local.name, tmp, inPlace ? 0600 : 0644,
                                    inPlace ? VafxBesideUse::WorkCopy : VafxBesideUse::NewFile);
    // Only ENOENT becomes PATH_NOT_FOUND; every other failure is reported as ACCESS_DENIED.
    if (fd < 0)
        return SetErrorFalse(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    // Binary unless the ASCII flag is set, so FTP_TRANSFER_TYPE_UNKNOWN (0) also gives binary.
    bool ok = m_engine->StartRetrieve(pstrRemoteFile, (dwFlags & FTP_TRANSFER_TYPE_ASCII) == 0);
    DWORD err = ok ? 0 : m_engine->Error();
    std::vector<char> buf(64 * 1024);
    while (ok) {
        // A negative count is the engine's failure and 0 is the end of the data.
        long long n = m_engine->Read(buf.data(), buf.size());
        if (n < 0) {
            ok = false;
            err = m_engine->Error();
        } else if (n == 0) {
            break;
        } else {
            // Loops until the whole chunk is written. With 65536 bytes read and a first write of
            // 40000, `done` becomes 40000 and the next write sends the other 25536. EINTR is
            // retried, while an error or a 0-byte write aborts the transfer.
            for (long long done = 0; ok && done < n;) {
                ssize_t w = ::write(fd, buf.data() + done, (size_t)(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    ok = false;
                    err = ERROR_ACCESS_DENIED;
                    m_engine->Abort();
                } else {
                    done += w;
                }
            }
        }
    }
    // Closing the descriptor reports a write the disk refused; a second descriptor of the
    // same open file keeps the file held (core/besidefile.h) until it is in place or gone.
    const int hold = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // A failed close turns a good transfer into ACCESS_DENIED; after an earlier failure, that
    // error is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = ERROR_ACCESS_DENIED;
    }
    // Checked again because the target may have been opened during the download.
    if (ok && AfxIsFileOpen(local.path.c_str())) {
        ok = false;
        err = ERROR_SHARING_VIOLATION;
    }
    if (ok && inPlace) {
        // A failed duplicate (hold < 0) leaves nothing to copy from, so the in-place replace
        // fails.
        if (hold < 0 || VafxCopyIntoCheckedFile(hold, local) != 0) {
            ok = false;
            err = ERROR_ACCESS_DENIED;
        }
    } else if (ok) {
        // With bFailIfExists the rename will not replace, so a file that appeared during the
        // download survives and EEXIST gives FILE_EXISTS.
        int rc = bFailIfExists ? VafxRenameNoReplaceAt(local.folder, tmp, local.folder, local.name)
                               : ::renameat(local.folder, tmp.c_str(), local.folder, local.name.c_str());
        if (rc != 0) {
            ok = false;
            err = errno == EEXIST ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED;
        }
    }
    // The temporary file is removed after any failure and after an in-place copy. After a
    // successful rename no file is left under the temporary name.
    if (!ok || inPlace)
        ::unlinkat(local.folder, tmp.c_str(), 0);
    // The held descriptor is closed only after the file has been renamed, copied or removed.
    if (hold >= 0)
        ::close(hold);
    return ok ? TRUE : SetErrorFalse(err);
}

BOOL CFtpConnection::PutFile(LPCTSTR pstrLocalFile, LPCTSTR pstrRemoteFile, DWORD dwFlags, DWORD_PTR)
{
    if (!Ready())
        return FALSE;
    // Only the remote name must be non-empty.
    if (!pstrRemoteFile || !*pstrRemoteFile || !pstrLocalFile)
        return SetErrorFalse(ERROR_INVALID_PARAMETER);
    // The local file is opened before the store starts, so a missing file fails without a command
    // to the server.
    int fd = ::open(LocalPath(pstrLocalFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SetErrorFalse(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    bool ok = m_engine->StartStore(pstrRemoteFile, (dwFlags & FTP_TRANSFER_TYPE_ASCII) == 0);
    DWORD err = ok ? 0 : m_engine->Error();
    std::vector<char> buf(64 * 1024);
    while (ok) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            err = ERROR_ACCESS_DENIED;
            // A local read error aborts the store instead of finishing it.
            m_engine->Abort();
        } else if (n == 0) {
            // At end of file the upload counts only when Finish succeeds.
            ok = m_engine->Finish();
            if (!ok)
                err = m_engine->Error();
            break;
        } else if (!m_engine->Write(buf.data(), (size_t)n)) {
            ok = false;
            err = m_engine->Error();
        }
    }
    ::close(fd);
    return ok ? TRUE : SetErrorFalse(err);
}

BOOL CFtpConnection::Remove(LPCTSTR pstrFileName)
{
    if (!Ready())
        return FALSE;
    return m_engine->Simple(std::string("DELE ") + (pstrFileName ? pstrFileName : "")) ? TRUE : Failed();
}

BOOL CFtpConnection::Rename(LPCTSTR pstrExisting, LPCTSTR pstrNew)
{
    if (!Ready())
        return FALSE;
    FtpReply r;
    // The RNFR reply must carry code 350 before RNTO is sent. Any other code gives
    // ERROR_INTERNET_EXTENDED_ERROR, whose message is the server's last reply text.
    if (!m_engine->Simple(std::string("RNFR ") + (pstrExisting ? pstrExisting : ""), true, &r))
        return Failed();
    if (r.code != 350)
        return SetErrorFalse(ERROR_INTERNET_EXTENDED_ERROR);
    return m_engine->Simple(std::string("RNTO ") + (pstrNew ? pstrNew : "")) ? TRUE : Failed();
}

BOOL CFtpConnection::CreateDirectory(LPCTSTR pstrDirName)
{
    if (!Ready())
        return FALSE;
    return m_engine->Simple(std::string("MKD ") + (pstrDirName ? pstrDirName : "")) ? TRUE : Failed();
}

BOOL CFtpConnection::RemoveDirectory(LPCTSTR pstrDirName)
{
    if (!Ready())
        return FALSE;
    return m_engine->Simple(std::string("RMD ") + (pstrDirName ? pstrDirName : "")) ? TRUE : Failed();
}

BOOL CFtpConnection::SetCurrentDirectory(LPCTSTR pstrDirName)
{
    if (!Ready())
        return FALSE;
    // A null name sends the bare command, as Remove, CreateDirectory and RemoveDirectory also do.
    return m_engine->Simple(std::string("CWD ") + (pstrDirName ? pstrDirName : "")) ? TRUE : Failed();
}

BOOL CFtpConnection::GetCurrentDirectory(CString& strDirName) const
{
    // Needs Ready, so it fails while a file opened through OpenFile is still open.
    if (!Ready())
        return FALSE;
    std::string path;
    if (!m_engine->PrintWorkingDirectory(path))
        return Failed();
    strDirName = path;
    return TRUE;
}

BOOL CFtpConnection::GetCurrentDirectory(LPTSTR pstrDirName, LPDWORD lpdwLen) const
{
    CString dir;
    // The length pointer is checked before the server is asked; the buffer rules are those of
    // InternetGetLastResponseInfo.
    if (!lpdwLen)
        return SetErrorFalse(ERROR_INVALID_PARAMETER);
    if (!GetCurrentDirectory(dir))
        return FALSE;
    DWORD need = (DWORD)dir.GetLength();
    if (!pstrDirName || *lpdwLen < need + 1) {
        *lpdwLen = need + 1;
        return SetErrorFalse(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(pstrDirName, dir.GetString(), need + 1);
    *lpdwLen = need;
    return TRUE;
}

CInternetFile* CFtpConnection::OpenFile(LPCTSTR pstrFileName, DWORD dwAccess, DWORD dwFlags,
                                        DWORD_PTR dwContext)
{
    if (!Ready())
        AfxThrowInternetException(dwContext);
    bool write = (dwAccess & GENERIC_WRITE) != 0;
    // Exactly one of read and write must be asked for; both or neither is INVALID_PARAMETER.
    if (write == ((dwAccess & GENERIC_READ) != 0))
        AfxThrowInternetException(dwContext, ERROR_INVALID_PARAMETER);
    std::string name = pstrFileName ? pstrFileName : "";
    bool binary = (dwFlags & FTP_TRANSFER_TYPE_ASCII) == 0;
    bool ok = write ? m_engine->StartStore(name, binary) : m_engine->StartRetrieve(name, binary);
    if (!ok)
        AfxThrowInternetException(dwContext, m_engine->Error());
    // The caller owns and deletes the file. The connection keeps only this pointer, which blocks
    // other commands until the file is closed or aborted.
    m_pOpenFile = new CInternetFile(this, name, write);
    return m_pOpenFile;
}

// ---------------------------------------------------------------------------

CInternetFile::CInternetFile(CFtpConnection* conn, const CString& name, bool write)
    : m_pConnection(conn), m_strName(name), m_bWrite(write)
{
}

CInternetFile::~CInternetFile()
{
    // An upload that fails to finish during destruction is dropped without a report.
    try {
        Close();
    } catch (CInternetException* e) {
        e->Delete();
    }
}

UINT CInternetFile::Read(void* lpBuf, UINT nCount)
{
    // Throws for a closed file, one cut loose by its connection's Close, or one opened for
    // writing. Every throw here carries context 1.
    if (!m_bOpen || !m_pConnection || m_bWrite)
        AfxThrowInternetException(1, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    long long n = m_pConnection->m_engine->Read(lpBuf, nCount);
    if (n < 0)
        AfxThrowInternetException(1, m_pConnection->m_engine->Error());
    // The count is never negative here, and 0 means the data has ended.
    return (UINT)n;
}

void CInternetFile::Write(const void* lpBuf, UINT nCount)
{
    if (!m_bOpen || !m_pConnection || !m_bWrite)
        AfxThrowInternetException(1, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (!m_pConnection->m_engine->Write(lpBuf, nCount))
        AfxThrowInternetException(1, m_pConnection->m_engine->Error());
}

FtpEngine* CInternetFile::Release()
{
    // Works once: a second call returns null, so Close and Abort act only once.
    if (!m_bOpen)
        return nullptr;
    m_bOpen = false;
    CFtpConnection* conn = m_pConnection;
    m_pConnection = nullptr;
    if (!conn)
        return nullptr;
    // Clearing the connection's pointer lets Ready pass again.
    conn->m_pOpenFile = nullptr;
    return conn->m_engine.get();
}

void CInternetFile::Close()
{
    const bool write = m_bWrite;
    FtpEngine* engine = Release();
    if (!engine)
        return;
    if (write) {
        // The file is already marked closed, so after a throw a second Close does nothing.
        if (!engine->Finish())
            AfxThrowInternetException(1, engine->Error());
    } else {
        engine->Abort();  // nothing left to do when the data had ended
    }
}

void CInternetFile::Abort()
{
    // Nothing happens when the file was already closed or cut loose from its connection.
    if (FtpEngine* engine = Release())
        engine->Abort();
}

// ---------------------------------------------------------------------------

CFtpFileFind::CFtpFileFind(CFtpConnection* pConnection, DWORD_PTR) : m_pConnection(pConnection) {}

CFtpFileFind::~CFtpFileFind() { Close(); }

void CFtpFileFind::Close()
{
    m_entries.clear();
    m_next = m_current = -1;
    m_strRoot.Empty();
}

BOOL CFtpFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    // Earlier results are dropped first, so a failed search leaves nothing current.
    Close();
    if (!m_pConnection || !m_pConnection->Ready())
        return FALSE;
    std::string pattern = pstrName && *pstrName ? pstrName : "*";
    std::string folder, mask;
    size_t slash = pattern.find_last_of('/');
    if (slash == std::string::npos) {
        mask = pattern;
    } else {
        folder = pattern.substr(0, slash == 0 ? 1 : slash);
        mask = pattern.substr(slash + 1);
    }
    if (mask.empty())
        mask.assign(1, '*');
    FtpEngine& engine = *m_pConnection->m_engine;
    std::string root = folder;
    // Without a folder, the root is the server's current directory and the listing uses an empty
    // folder.
    if (root.empty() && !engine.PrintWorkingDirectory(root))
        return m_pConnection->Failed();
    std::vector<FtpListEntry> all;
    if (!engine.List(folder, all))
        return m_pConnection->Failed();
    for (auto& e : all)
        if (VafxMatchWildcard(mask.c_str(), e.name.c_str()))
            m_entries.push_back(e);
    // Trailing slashes go but "/" stays: "/pub//" becomes "/pub".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    m_strRoot = root;
    // The root is set even when nothing matches.
    if (m_entries.empty())
        return SetErrorFalse(ERROR_NO_MORE_FILES);
    // No entry is current until the first FindNextFile.
    m_next = 0;
    return TRUE;
}

BOOL CFtpFileFind::FindNextFile()
{
    if (m_next < 0 || m_next >= (int)m_entries.size())
        return SetErrorFalse(ERROR_NO_MORE_FILES);
    // With three entries, successive calls return TRUE, TRUE, FALSE, making entries 0, 1 and 2
    // current. A fourth call fails with NO_MORE_FILES and entry 2 stays current.
    m_current = m_next++;
    return m_next < (int)m_entries.size() ? TRUE : FALSE;
}

const FtpListEntry* CFtpFileFind::Current() const
{
    // Null before the first FindNextFile and after Close.
    return m_current >= 0 && m_current < (int)m_entries.size() ? &m_entries[(size_t)m_current] : nullptr;
}

BOOL CFtpFileFind::IsDirectory() const
{
    const FtpListEntry* e = Current();
    return e && e->directory;
}

BOOL CFtpFileFind::IsDots() const
{
    const FtpListEntry* e = Current();
    return e && (e->name == "." || e->name == "..");
}

BOOL CFtpFileFind::MatchesMask(DWORD dwMask) const
{
    const FtpListEntry* e = Current();
    if (!e)
        return FALSE;
    // Only the directory and normal bits are produced, so a mask such as FILE_ATTRIBUTE_READONLY
    // alone never matches.
    DWORD attrs = e->directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    return (attrs & dwMask) != 0;
}

CString CFtpFileFind::GetFileName() const
{
    const FtpListEntry* e = Current();
    return e ? CString(e->name) : CString();
}

CString CFtpFileFind::GetFilePath() const
{
    const FtpListEntry* e = Current();
    if (!e)
        return CString();
    std::string root = m_strRoot.str();
    // A root of "/" gives "/name", while "pub" gives "pub/name".
    return CString(root == "/" ? "/" + e->name : root + "/" + e->name);
}

CString CFtpFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // dot > 0 keeps ".profile" whole; "a.tar.gz" gives "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

ULONGLONG CFtpFileFind::GetLength() const
{
    const FtpListEntry* e = Current();
    // 0 when no entry is current.
    return e ? e->size : 0;
}
