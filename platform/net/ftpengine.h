// The FTP protocol engine behind the Internet classes (inside the network
// module): one control connection, passive or active data connections, binary
// transfers that are complete or fail. Errors are WinINet codes.
#pragma once

#include "core/wintypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FtpTimeouts {
    DWORD connectMs = 30000;  // TCP connect of control and data connections
    DWORD replyMs = 60000;    // a whole server reply, however it is spread out
    DWORD sendMs = 60000;     // sending on the control connection
    DWORD dataMs = 60000;     // silence allowed on a data connection
    DWORD transferMs = 30u * 60 * 1000;  // a whole transfer, however steadily data comes
};

// The most a download may bring when its caller sets no other maximum.
constexpr unsigned long long kFtpDefaultDownloadLimit = 1ull << 30;

struct FtpReply {
    int code = 0;       // three-digit reply code, 0 when none was read
    std::string text;   // every line of the reply, each ending in CR LF
};

// A listing is held in memory: beyond these it fails (ERROR_NOT_ENOUGH_MEMORY).
constexpr size_t kFtpMaxListingBytes = 8 * 1024 * 1024;
constexpr size_t kFtpMaxListingEntries = 50000;

struct FtpListEntry {
    std::string name;
    bool directory = false;
    uint64_t size = 0;
};

// Listing parsers (exposed for tests). Each returns false for a line that is
// not an entry. Names are taken as the server gives them; callers filter.
bool FtpParseMlsdLine(const std::string& line, FtpListEntry& out);
bool FtpParseListLine(const std::string& line, FtpListEntry& out);
// A name a listing may hand on: a plain base name (not empty, not "." or "..",
// no "/", "\" or ":", no control character, no blank at either end).
bool FtpIsPlainName(const std::string& name);

// Reply parsers (exposed for tests). FtpTakeReplyLine adds one line (without its LF)
// to the reply being read: 1 when the reply is whole, 0 when more lines follow, -1 when
// the first line has no three-digit code.
int FtpTakeReplyLine(std::string line, FtpReply& r);
// The data port of a PASV (227) or EPSV (229) reply; false when it names none (0 or
// above 65535 included).
bool FtpPassivePort(const FtpReply& r, unsigned& port);
// The folder of a PWD reply: 257 "<path>" with inner quotes doubled.
bool FtpQuotedPath(const std::string& text, std::string& path);

class FtpEngine {
public:
    FtpEngine();
    ~FtpEngine();
    FtpEngine(const FtpEngine&) = delete;
    FtpEngine& operator=(const FtpEngine&) = delete;

    // Connects, reads the greeting, logs in and switches to binary.
    bool Open(const std::string& host, unsigned port, const std::string& user,
              const std::string& password, bool passive, const FtpTimeouts& t);
    void Close();  // QUIT (not waited for, unless sent already) and close everything
    // Open, or to be opened again by the next command (after an abort, below).
    bool IsOpen() const { return m_ctrl >= 0 || m_renew; }
    bool Busy() const { return m_data >= 0 || m_listen >= 0; }

    // One command with a reply of class 2 (or 3 when allowed); otherwise
    // ERROR_INTERNET_EXTENDED_ERROR and the reply text is the last response.
    bool Simple(const std::string& cmd, bool allow3xx = false, FtpReply* reply = nullptr);
    bool PrintWorkingDirectory(std::string& path);
    bool List(const std::string& folder, std::vector<FtpListEntry>& entries);

    // Streaming transfers: start, then Read/Write, then Finish. Finish checks
    // the final reply (and, for a download, the size announced by SIZE).
    bool StartRetrieve(const std::string& remote, bool binary);
    bool StartStore(const std::string& remote, bool binary);
    // Bytes read (0 at the end of the data, after Finish succeeded), -1 on error.
    long long Read(void* buf, size_t len);
    bool Write(const void* buf, size_t len);
    bool Finish();
    // Gives up a transfer that is still running (ABOR, the data connection reset,
    // what an upload gathered dropped) and reads the server's answers up to the reply
    // of a PWD sent after it, all within 800 ms of the call (VORNEL_FTP_ABORT_MS in
    // tests); a server that has not answered by then, or whose answers cannot be told
    // apart from the PWD's, loses the control connection. When the server may still
    // hold the transfer (an upload, or a download or listing of which nothing came),
    // the session is ended (QUIT) and the next command logs in again, into the same
    // folder: once the server has answered the QUIT or closed the connection (within the
    // reply time-out), as a server that allows one session counts the old one until then,
    // and again for a short while when the server answers 421. A login that fails leaves
    // the next command to try again.
    void Abort();

    // The most bytes a download may bring (0: no bound); more is a failed transfer. A
    // download is also failed once more arrives than SIZE announced.
    void SetDownloadLimit(unsigned long long bytes) { m_limit = bytes; }

    // Called about every 50 ms while a transfer waits on the server (its data, or the
    // final reply of an upload); when it answers true the transfer is aborted and the
    // call fails with ERROR_INTERNET_OPERATION_CANCELLED. Empty: no poll.
    void SetTransferPoll(std::function<bool()> poll) { m_poll = std::move(poll); }

    DWORD Error() const { return m_error; }
    const FtpReply& LastReply() const { return m_last; }

private:
    bool Fail(DWORD error);
    // Connects, logs in and switches to binary, as Open says; *busy tells whether the
    // server refused with 421.
    bool LogIn(bool* busy = nullptr);
    bool Renew();  // a new session in the folder the abort left
    void SendQuit();  // QUIT, not waited for
    bool SendLine(const std::string& line);
    // Reads one reply, whole within the reply time-out and by `until`.
    bool ReadReply(FtpReply& r,
                   std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
    bool Command(const std::string& cmd, FtpReply& r);
    bool EnsureType(bool binary);
    bool OpenDataChannel(const std::string& cmd);
    bool ConnectData(const std::string& host, unsigned port);
    bool AcceptData();
    void DropData();
    bool WaitFd(int fd, short events, DWORD ms);
    DWORD DataWaitMs();  // the silence time-out, shortened to what is left of the deadline
    bool CheckArgument(const std::string& arg);
    bool Idle();  // connected and no transfer running
    bool SendData(const char* in, size_t len);
    bool SendGathered();  // sends what Write gathered
    bool StartTransfer(const char* verb, const std::string& remote, bool binary, bool upload);

    std::string m_host, m_user, m_password;  // for a new session after an abort
    unsigned m_port = 0;
    bool m_renew = false;  // the next command opens a new session first (m_ctrl: the old one, QUIT sent)
    bool m_quitSent = false;
    std::string m_renewFolder;
    int m_ctrl = -1;
    int m_data = -1;
    int m_listen = -1;
    bool m_passive = true;
    bool m_upload = false;
    bool m_dataEnded = false;
    bool m_inTransfer = false;  // the server owes the transfer's final reply
    int m_type = 0;          // 0 unknown, 'I' or 'A'
    int m_mlsd = -1;         // -1 unknown, 0 no, 1 yes
    long long m_expected = -1;
    unsigned long long m_moved = 0;
    unsigned long long m_limit = kFtpDefaultDownloadLimit;
    std::chrono::steady_clock::time_point m_deadline;  // of the transfer under way
    std::string m_inbuf;
    static constexpr size_t kSendChunk = 64 * 1024;
    std::string m_out;  // upload bytes written and not yet sent (less than kSendChunk)
    std::string m_peerAddr;  // dotted quad of the server
    std::string m_localAddr; // our address on the control connection
    FtpTimeouts m_t;
    std::function<bool()> m_poll;
    static constexpr std::chrono::milliseconds kPollEvery{50};
    std::chrono::steady_clock::time_point m_lastPoll;
    FtpReply m_last;
    DWORD m_error = 0;
};

// The last server reply seen on this thread (InternetGetLastResponseInfo).
void FtpSetThreadLastReply(const FtpReply& r);
const FtpReply& FtpThreadLastReply();
