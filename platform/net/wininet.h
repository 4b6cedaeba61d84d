// WinINet stand-in: the framework's Internet session and FTP classes over our
// own FTP client. Transfers are binary unless asked otherwise and are always
// complete or fail; a failed call sets the WinINet error as the thread's last
// error, and the server's last reply stays readable through
// InternetGetLastResponseInfo.
#pragma once

#include "core/cstring.h"
#include "core/fileapi.h"
#include "core/object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FtpEngine;
struct FtpListEntry;

typedef WORD INTERNET_PORT;
#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_FTP_PORT 21

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3
#define PRE_CONFIG_INTERNET_ACCESS INTERNET_OPEN_TYPE_PRECONFIG
#define LOCAL_INTERNET_ACCESS INTERNET_OPEN_TYPE_DIRECT

#define INTERNET_FLAG_TRANSFER_ASCII 0x00000001
#define INTERNET_FLAG_TRANSFER_BINARY 0x00000002
#define FTP_TRANSFER_TYPE_UNKNOWN 0x00000000
#define FTP_TRANSFER_TYPE_ASCII INTERNET_FLAG_TRANSFER_ASCII
#define FTP_TRANSFER_TYPE_BINARY INTERNET_FLAG_TRANSFER_BINARY
#define INTERNET_FLAG_DONT_CACHE 0x04000000
#define INTERNET_FLAG_PASSIVE 0x08000000
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000
#define INTERNET_FLAG_RELOAD 0x80000000

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_CONNECT_RETRIES 3
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_CONTROL_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_DATA_SEND_TIMEOUT 7
#define INTERNET_OPTION_DATA_RECEIVE_TIMEOUT 8

#define INTERNET_CONNECTION_MODEM 0x01
#define INTERNET_CONNECTION_LAN 0x02
#define INTERNET_CONNECTION_PROXY 0x04
#define INTERNET_CONNECTION_OFFLINE 0x20
#define INTERNET_CONNECTION_CONFIGURED 0x40

#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#endif
#ifndef GENERIC_WRITE
#define GENERIC_WRITE 0x40000000u
#endif

#define INTERNET_ERROR_BASE 12000
#define ERROR_INTERNET_OUT_OF_HANDLES 12001
#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_EXTENDED_ERROR 12003
#define ERROR_INTERNET_INTERNAL_ERROR 12004
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_INVALID_OPTION 12009
#define ERROR_INTERNET_SHUTDOWN 12012
#define ERROR_INTERNET_INCORRECT_USER_NAME 12013
#define ERROR_INTERNET_INCORRECT_PASSWORD 12014
#define ERROR_INTERNET_LOGIN_FAILURE 12015
#define ERROR_INTERNET_INVALID_OPERATION 12016
#define ERROR_INTERNET_OPERATION_CANCELLED 12017
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE 12019
#define ERROR_INTERNET_ITEM_NOT_FOUND 12028
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_CONNECTION_RESET 12031
#define ERROR_FTP_TRANSFER_IN_PROGRESS 12110
#define ERROR_FTP_DROPPED 12111

// The server's last reply on this thread: its text into lpszBuffer (with the
// length in *lpdwBufferLength) and its three-digit code in *lpdwError. FALSE
// with ERROR_INSUFFICIENT_BUFFER and the needed length when too small.
BOOL InternetGetLastResponseInfo(LPDWORD lpdwError, LPTSTR lpszBuffer, LPDWORD lpdwBufferLength);
// TRUE when a network interface other than loopback is up (loopback counts
// when VORNEL_SHOW_LOOPBACK=1); *lpdwFlags gets INTERNET_CONNECTION_LAN.
BOOL InternetGetConnectedState(LPDWORD lpdwFlags, DWORD dwReserved);

// Thrown by pointer (new), caught as CInternetException* or CException* and
// released with Delete().
class CInternetException : public CException {
    DECLARE_DYNAMIC(CInternetException)
public:
    explicit CInternetException(DWORD dwError);
    // The error's text; for ERROR_INTERNET_EXTENDED_ERROR the server's last reply.
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) const override;

    DWORD m_dwError;
    DWORD_PTR m_dwContext;
};

// Throws a new CInternetException (by pointer, as the framework did).
[[noreturn]] void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError = 0);

class CFtpConnection;

class CInternetSession {
public:
    CInternetSession(LPCTSTR pstrAgent = NULL, DWORD_PTR dwContext = 1,
                     DWORD dwAccessType = PRE_CONFIG_INTERNET_ACCESS, LPCTSTR pstrProxyName = NULL,
                     LPCTSTR pstrProxyBypass = NULL, DWORD dwFlags = 0);
    virtual ~CInternetSession();
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // Connects and logs in; the caller deletes the connection. Throws
    // CInternetException* on failure. Port 0 means the FTP port (21).
    CFtpConnection* GetFtpConnection(LPCTSTR pstrServer, LPCTSTR pstrUserName = NULL,
                                     LPCTSTR pstrPassword = NULL,
                                     INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                     BOOL bPassive = FALSE);
    // Time-outs in milliseconds (connect, control receive and send, data
    // receive and send); other options are accepted and kept.
    BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0);
    BOOL QueryOption(DWORD dwOption, DWORD& dwValue) const;
    // Closes every connection made by this session.
    virtual void Close();
    DWORD_PTR GetContext() const { return m_dwContext; }

private:
    friend class CFtpConnection;
    void Detach(CFtpConnection* c);
    DWORD_PTR m_dwContext;
    std::map<DWORD, DWORD> m_options;
    std::vector<CFtpConnection*> m_connections;
};

class CInternetFile {
public:
    virtual ~CInternetFile();
    CInternetFile(const CInternetFile&) = delete;
    CInternetFile& operator=(const CInternetFile&) = delete;

    // Fills the buffer unless the file ends first; 0 at the end. Throws
    // CInternetException* when the transfer breaks or ends incomplete.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Throws CInternetException* on failure.
    virtual void Write(const void* lpBuf, UINT nCount);
    // Ends the transfer. For an upload, throws CInternetException* when the
    // server does not confirm it; a download closed early is abandoned.
    virtual void Close();
    // Gives the transfer up at once, downloads and uploads alike: the server is told
    // (ABOR) and what an upload had not yet sent is dropped, so the server never takes
    // it as a whole file. Throws nothing; the connection is usable afterwards unless
    // the server did not answer the abort in time (then it is closed).
    virtual void Abort();
    virtual void Flush() {}
    CString GetFileName() const { return m_strName; }

private:
    friend class CFtpConnection;
    CInternetFile(CFtpConnection* conn, const CString& name, bool write);
    FtpEngine* Release();  // marks the file closed; the engine of a transfer still open
    CFtpConnection* m_pConnection;
    CString m_strName;
    bool m_bWrite;
    bool m_bOpen = true;
};

class CFtpConnection {
public:
    virtual ~CFtpConnection();
    CFtpConnection(const CFtpConnection&) = delete;
    CFtpConnection& operator=(const CFtpConnection&) = delete;

    // Downloads into a temporary file beside pstrNewFile and gives it that
    // name only when the transfer is complete.
    BOOL GetFile(LPCTSTR pstrRemoteFile, LPCTSTR pstrLocalFile, BOOL bFailIfExists = TRUE,
                 DWORD dwAttributes = FILE_ATTRIBUTE_NORMAL, DWORD dwFlags = FTP_TRANSFER_TYPE_BINARY,
                 DWORD_PTR dwContext = 1);
    BOOL PutFile(LPCTSTR pstrLocalFile, LPCTSTR pstrRemoteFile, DWORD dwFlags = FTP_TRANSFER_TYPE_BINARY,
                 DWORD_PTR dwContext = 1);
    BOOL Remove(LPCTSTR pstrFileName);
    BOOL Rename(LPCTSTR pstrExisting, LPCTSTR pstrNew);
    BOOL CreateDirectory(LPCTSTR pstrDirName);
    BOOL RemoveDirectory(LPCTSTR pstrDirName);
    BOOL SetCurrentDirectory(LPCTSTR pstrDirName);
    BOOL GetCurrentDirectory(CString& strDirName) const;
    BOOL GetCurrentDirectory(LPTSTR pstrDirName, LPDWORD lpdwLen) const;
    // Opens a remote file for streaming (GENERIC_READ or GENERIC_WRITE); the
    // caller deletes the file object. Throws CInternetException* on failure.
    CInternetFile* OpenFile(LPCTSTR pstrFileName, DWORD dwAccess = GENERIC_READ,
                            DWORD dwFlags = FTP_TRANSFER_TYPE_BINARY, DWORD_PTR dwContext = 1);
    virtual void Close();
    // The most bytes one download (GetFile, a file opened for reading) may bring: 1 GiB
    // unless set. A download is also failed once more arrives than the server's SIZE
    // announced, and once it has taken longer than the transfer deadline
    // (NetTransferDeadlineMs); nothing of it is then left under the local name.
    void SetDownloadLimit(ULONGLONG bytes);
    // While a transfer of this connection waits on the server (its data, or the
    // final reply of an upload), `poll` is called about every 50 ms; when it answers
    // true the transfer is aborted (as CInternetFile::Abort) and the call fails with
    // ERROR_INTERNET_OPERATION_CANCELLED. An empty function ends the polling.
    void SetTransferPoll(std::function<bool()> poll);
    CString GetServerName() const { return m_strServer; }
    CInternetSession* GetSession() const { return m_pSession; }

private:
    friend class CInternetSession;
    friend class CInternetFile;
    friend class CFtpFileFind;
    CFtpConnection(CInternetSession* session, const CString& server);
    BOOL Ready() const;
    BOOL Failed() const;  // copies the engine's error to the thread

    CInternetSession* m_pSession;
    CString m_strServer;
    std::unique_ptr<FtpEngine> m_engine;
    CInternetFile* m_pOpenFile = nullptr;
};

class CFtpFileFind {
public:
    explicit CFtpFileFind(CFtpConnection* pConnection, DWORD_PTR dwContext = 1);
    virtual ~CFtpFileFind();

    // Lists the folder part of the pattern ("*" when empty or ending in "/")
    // and keeps the entries whose names match its last part (case-insensitive
    // "*" and "?"). FALSE with ERROR_NO_MORE_FILES when nothing matches.
    BOOL FindFile(LPCTSTR pstrName = NULL, DWORD dwFlags = INTERNET_FLAG_RELOAD);
    // Makes the next entry current; FALSE when the current one is the last.
    BOOL FindNextFile();
    void Close();

    BOOL IsDirectory() const;
    BOOL IsDots() const;
    BOOL IsHidden() const { return FALSE; }
    BOOL MatchesMask(DWORD dwMask) const;
    CString GetFileName() const;
    CString GetFilePath() const;  // listed folder + "/" + name
    CString GetFileTitle() const;
    CString GetRoot() const { return m_strRoot; }
    ULONGLONG GetLength() const;

private:
    const FtpListEntry* Current() const;
    CFtpConnection* m_pConnection;
    std::vector<FtpListEntry> m_entries;
    int m_next = -1;      // index of the entry FindNextFile makes current
    int m_current = -1;   // index of the current entry
    CString m_strRoot;    // the listed folder, without a trailing "/"
};
