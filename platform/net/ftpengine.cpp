#include "net/ftpengine.h"
#include "net/netenv.h"
#include "net/wininet.h"
#include "core/waitio.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cctype>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

thread_local FtpReply t_lastReply;

constexpr size_t kMaxReplyBytes = 64 * 1024;
// How long the server has to answer an abort before its connection is given up: short
// enough that a cancel ends within a second of the press.
constexpr DWORD kAbortReplyMs = 800;
// A new session that the server refuses with 421 (busy, or still counting the session
// just ended) is tried again after a pause, for this long at most.
constexpr DWORD kBusyRetryMs = 2000;
constexpr DWORD kBusyPauseMs = 250;
// The send buffer of an upload's data connection. The kernel's own grows to megabytes,
// which the upload's count would run ahead of what the server has taken; this much
// still keeps a loopback or LAN transfer at full speed.
constexpr int kUploadSendBuffer = 128 * 1024;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

bool AllDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit((unsigned char)c))
            return false;
    return true;
}

bool ParseSize(const std::string& s, uint64_t& out)
{
    if (!AllDigits(s) || s.size() > 19)
        return false;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return true;
}

std::string AddressText(const sockaddr_in& a)
{
    char buf[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &a.sin_addr, buf, sizeof(buf));
    return buf;
}

// Whitespace-separated tokens with the offset where each starts.
std::vector<std::pair<size_t, std::string>> Tokens(const std::string& line)
{
    std::vector<std::pair<size_t, std::string>> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        out.emplace_back(start, line.substr(start, i - start));
    }
    return out;
}

bool IsMonth(const std::string& t)
{
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    std::string l = Lower(t);
    for (const char* m : months)
        if (l == m)
            return true;
    return false;
}

bool IsTimeOrYear(const std::string& t)
{
    if (AllDigits(t))
        return t.size() == 4;
    size_t colon = t.find(':');
    return colon != std::string::npos && AllDigits(t.substr(0, colon)) && AllDigits(t.substr(colon + 1));
}

// "01-02-20  10:30AM  <DIR>  name" or "... 1234 name"
bool ParseDosLine(const std::string& line, FtpListEntry& out)
{
    auto tok = Tokens(line);
    if (tok.size() < 4)
        return false;
    const std::string& date = tok[0].second;
    if (date.size() < 8 || !std::isdigit((unsigned char)date[0]) ||
        (date[2] != '-' && date[2] != '/' && date[2] != '.'))
        return false;
    std::string time = Lower(tok[1].second);
    if (time.find(':') == std::string::npos)
        return false;
    const std::string& kind = tok[2].second;
    if (kind == "<DIR>" || kind == "<dir>") {
        out.directory = true;
        out.size = 0;
    } else if (!ParseSize(kind, out.size)) {
        return false;
    } else {
        out.directory = false;
    }
    out.name = line.substr(tok[3].first);
    return true;
}

// "drwxr-xr-x 2 owner group 4096 Jan  1 12:00 name" (group may be missing).
bool ParseUnixLine(const std::string& line, FtpListEntry& out)
{
    if (line.size() < 10 || std::string("-dlbcps").find(line[0]) == std::string::npos)
        return false;
    auto tok = Tokens(line);
    for (size_t i = 2; i + 3 < tok.size(); ++i) {
        if (!IsMonth(tok[i].second) || !AllDigits(tok[i + 1].second) || !IsTimeOrYear(tok[i + 2].second))
            continue;
        uint64_t size = 0;
        if (!ParseSize(tok[i - 1].second, size))
            continue;
        // The name starts one blank after the time or year.
        size_t nameAt = tok[i + 2].first + tok[i + 2].second.size() + 1;
        if (nameAt >= line.size())
            return false;
        std::string name = line.substr(nameAt);
        if (line[0] == 'l') {
            size_t arrow = name.find(" -> ");
            if (arrow != std::string::npos)
                name.resize(arrow);
        }
        out.name = name;
        out.directory = line[0] == 'd';
        out.size = out.directory ? 0 : size;  // a folder has no length
        return true;
    }
    return false;
}

} // namespace

bool FtpParseMlsdLine(const std::string& line, FtpListEntry& out)
{
    size_t sp = line.find(' ');
    if (sp == std::string::npos || sp + 1 >= line.size())
        return false;
    std::string facts = line.substr(0, sp);
    out = FtpListEntry{};
    out.name = line.substr(sp + 1);
    std::string type;
    bool haveSize = false;
    size_t pos = 0;
    while (pos < facts.size()) {
        size_t semi = facts.find(';', pos);
        if (semi == std::string::npos)
            semi = facts.size();
        std::string fact = facts.substr(pos, semi - pos);
        pos = semi + 1;
        size_t eq = fact.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = Lower(fact.substr(0, eq));
        std::string value = fact.substr(eq + 1);
        if (key == "type")
            type = Lower(value);
        else if (key == "size" || key == "sizd")
            haveSize = ParseSize(value, out.size) || haveSize;
    }
    if (type == "cdir" || type == "pdir")
        return false;
    out.directory = type == "dir";
    if (!out.directory && type != "file" && !(type.rfind("os.unix=", 0) == 0))
        return false;
    if (out.directory || !haveSize)
        out.size = 0;
    return true;
}

bool FtpParseListLine(const std::string& line, FtpListEntry& out)
{
    out = FtpListEntry{};
    if (line.empty() || line.rfind("total ", 0) == 0)
        return false;
    if (std::isdigit((unsigned char)line[0]))
        return ParseDosLine(line, out);
    return ParseUnixLine(line, out);
}

bool FtpIsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // A drive prefix ("C:name") or blanks around the name would make it name
    // another file than the plain one shown.
    if (std::isspace((unsigned char)name.front()) || std::isspace((unsigned char)name.back()))
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    return true;
}

int FtpTakeReplyLine(std::string line, FtpReply& r)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    r.text += line + "\r\n";
    const bool numbered = line.size() >= 3 && std::isdigit((unsigned char)line[0]) &&
                          std::isdigit((unsigned char)line[1]) && std::isdigit((unsigned char)line[2]);
    const int lineCode = numbered ? (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0') : 0;
    if (r.code == 0) {
        if (!numbered)
            return -1;
        r.code = lineCode;
        return line.size() == 3 || line[3] != '-' ? 1 : 0;
    }
    return lineCode == r.code && (line.size() == 3 || line[3] == ' ') ? 1 : 0;
}

namespace {

// A decimal number of at most five digits at `p`, moved past it.
bool ReadPortNumber(const char*& p, unsigned& value)
{
    value = 0;
    int digits = 0;
    for (; std::isdigit((unsigned char)*p); ++p)
        if (++digits > 5)
            return false;
        else
            value = value * 10 + (unsigned)(*p - '0');
    return digits > 0;
}

} // namespace

bool FtpPassivePort(const FtpReply& r, unsigned& port)
{
    port = 0;
    if (r.code == 227) {
        // (h1,h2,h3,h4,p1,p2): the host is not used; data goes to the server of
        // the control connection.
        size_t open = r.text.find('(');
        if (open == std::string::npos)
            return false;
        const char* p = r.text.c_str() + open + 1;
        unsigned v[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 6; ++i) {
            while (*p == ' ')
                ++p;
            if (!ReadPortNumber(p, v[i]) || v[i] > 255 || (i < 5 && *p++ != ','))
                return false;
        }
        port = v[4] * 256 + v[5];
    } else if (r.code == 229) {
        size_t bars = r.text.find("(|||");
        if (bars == std::string::npos)
            return false;
        const char* p = r.text.c_str() + bars + 4;
        if (!ReadPortNumber(p, port))
            return false;
    } else {
        return false;
    }
    return port != 0 && port <= 65535;
}

bool FtpQuotedPath(const std::string& text, std::string& path)
{
    path.clear();
    size_t q = text.find('"');
    if (q == std::string::npos)
        return false;
    for (size_t i = q + 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                path += '"';
                ++i;
                continue;
            }
            return true;
        }
        path += text[i];
    }
    return false;
}

void FtpSetThreadLastReply(const FtpReply& r) { t_lastReply = r; }
const FtpReply& FtpThreadLastReply() { return t_lastReply; }

// ---------------------------------------------------------------------------

FtpEngine::FtpEngine() = default;

FtpEngine::~FtpEngine() { Close(); }

bool FtpEngine::Fail(DWORD error)
{
    m_error = error;
    return false;
}

bool FtpEngine::WaitFd(int fd, short events, DWORD ms)
{
    // A transfer's waits are cut into slices, with the caller's poll between them.
    const bool polled = m_poll && m_inTransfer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (polled && now - m_lastPoll >= kPollEvery) {
            m_lastPoll = now;
            if (m_poll())
                return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() < 0)
            left = std::chrono::milliseconds(0);
        const auto wait = polled ? std::min(left, std::chrono::duration_cast<std::chrono::milliseconds>(kPollEvery)) : left;
        pollfd p{fd, events, 0};
        int n = VafxPollFd(p.fd, p.events, (int)wait.count());
        if (n > 0)
            return true;
        if (n == 0 && wait == left)
            return Fail(ERROR_INTERNET_TIMEOUT);
        if (n < 0 && errno != EINTR)
            return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    }
}

// Connects a non-blocking TCP socket within the connect time-out.
static int ConnectTcp(const sockaddr_in& addr, DWORD ms, DWORD& error)
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        error = ERROR_INTERNET_OUT_OF_HANDLES;
        return -1;
    }
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        if (errno != EINPROGRESS) {
            error = ERROR_INTERNET_CANNOT_CONNECT;
            ::close(s);
            return -1;
        }
        pollfd p{s, POLLOUT, 0};
        int n;
        do
            n = VafxPollFd(p.fd, p.events, (int)ms);
        while (n < 0 && errno == EINTR);
        int soerr = 0;
        socklen_t len = sizeof(soerr);
        if (n == 0) {
            error = ERROR_INTERNET_TIMEOUT;
            ::close(s);
            return -1;
        }
        if (n < 0 || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0 || soerr != 0) {
            error = soerr == ETIMEDOUT ? ERROR_INTERNET_TIMEOUT : ERROR_INTERNET_CANNOT_CONNECT;
            ::close(s);
            return -1;
        }
    }
    return s;
}

bool FtpEngine::CheckArgument(const std::string& arg)
{
    // A line break in an argument would smuggle a further command to the server.
    if (arg.find_first_of("\r\n") != std::string::npos)
        return Fail(ERROR_INVALID_PARAMETER);
    return true;
}

bool FtpEngine::Open(const std::string& host, unsigned port, const std::string& user,
                     const std::string& password, bool passive, const FtpTimeouts& t)
{
    Close();
    m_t = t;
    m_passive = passive;
    m_error = 0;
    m_host = host;
    m_port = port;
    m_user = user;
    m_password = password;
    return LogIn();
}

bool FtpEngine::LogIn(bool* busy)
{
    if (busy)
        *busy = false;
    if (!CheckArgument(m_user) || !CheckArgument(m_password))
        return false;
    m_error = 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)m_port);
    if (inet_pton(AF_INET, m_host.c_str(), &addr.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        if (getaddrinfo(m_host.c_str(), nullptr, &hints, &res) != 0 || !res)
            return Fail(ERROR_INTERNET_NAME_NOT_RESOLVED);
        addr.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
        freeaddrinfo(res);
    }
    DWORD err = 0;
    m_ctrl = ConnectTcp(addr, m_t.connectMs, err);
    if (m_ctrl < 0)
        return Fail(err);
    sockaddr_in local{}, peer{};
    socklen_t len = sizeof(local);
    ::getsockname(m_ctrl, reinterpret_cast<sockaddr*>(&local), &len);
    len = sizeof(peer);
    ::getpeername(m_ctrl, reinterpret_cast<sockaddr*>(&peer), &len);
    m_localAddr = AddressText(local);
    m_peerAddr = AddressText(peer);

    FtpReply r;
    const bool greeted = ReadReply(r);
    if (!greeted || r.code / 100 != 2) {
        DWORD e = m_error ? m_error : ERROR_INTERNET_CANNOT_CONNECT;
        if (busy)
            *busy = greeted && r.code == 421;
        Close();
        return Fail(e);
    }
    if (!Command("USER " + (m_user.empty() ? std::string("anonymous") : m_user), r)) {
        DWORD e = m_error;
        Close();
        return Fail(e);
    }
    if (r.code == 331 || r.code == 332) {
        if (!Command("PASS " + m_password, r)) {
            DWORD e = m_error;
            Close();
            return Fail(e);
        }
    }
    if (r.code / 100 != 2) {
        if (busy)
            *busy = r.code == 421;
        Close();
        return Fail(r.code == 530 ? ERROR_INTERNET_LOGIN_FAILURE : ERROR_INTERNET_EXTENDED_ERROR);
    }
    if (!EnsureType(true)) {
        DWORD e = m_error;
        Close();
        return Fail(e);
    }
    return true;
}

void FtpEngine::Close()
{
    DropData();
    m_inTransfer = false;
    m_renew = false;
    if (m_ctrl >= 0) {
        if (!m_quitSent)
            SendQuit();
        ::close(m_ctrl);
        m_ctrl = -1;
    }
    m_quitSent = false;
    m_inbuf.clear();
    m_type = 0;
    m_mlsd = -1;
}

void FtpEngine::SendQuit()
{
    const char quit[] = "QUIT\r\n";
    (void)!::send(m_ctrl, quit, sizeof(quit) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    m_quitSent = true;
}

bool FtpEngine::SendLine(const std::string& line)
{
    if (m_ctrl < 0)
        return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
    std::string out = line + "\r\n";
    size_t done = 0;
    while (done < out.size()) {
        if (!WaitFd(m_ctrl, POLLOUT, m_t.sendMs)) {
            Close();
            return false;
        }
        ssize_t n = ::send(m_ctrl, out.data() + done, out.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            Close();
            return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
        }
        done += (size_t)n;
    }
    return true;
}

bool FtpEngine::ReadReply(FtpReply& r, std::chrono::steady_clock::time_point until)
{
    r = FtpReply{};
    // The whole reply comes within the reply time-out, however the server spreads it
    // out (a byte at a time, lines without end).
    until = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(m_t.replyMs));
    for (;;) {
        size_t eol = m_inbuf.find('\n');
        if (eol == std::string::npos) {
            if (m_inbuf.size() > kMaxReplyBytes || r.text.size() > kMaxReplyBytes) {
                Close();
                return Fail(ERROR_INTERNET_INTERNAL_ERROR);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  until - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                Close();
                return Fail(ERROR_INTERNET_TIMEOUT);
            }
            if (!WaitFd(m_ctrl, POLLIN, (DWORD)left)) {
                // The protocol state is unknown after a silent server; a wait the
                // caller gave up is the caller's to settle (Finish aborts).
                if (m_error != ERROR_INTERNET_OPERATION_CANCELLED)
                    Close();
                return false;
            }
            char buf[4096];
            ssize_t n = ::recv(m_ctrl, buf, sizeof(buf), 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                Close();
                return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
            }
            m_inbuf.append(buf, (size_t)n);
            continue;
        }
        std::string line = m_inbuf.substr(0, eol);
        m_inbuf.erase(0, eol + 1);
        const int state = FtpTakeReplyLine(line, r);
        if (state < 0) {
            Close();
            return Fail(ERROR_INTERNET_INTERNAL_ERROR);
        }
        if (state > 0)
            break;
    }
    m_last = r;
    FtpSetThreadLastReply(r);
    return true;
}

bool FtpEngine::Command(const std::string& cmd, FtpReply& r)
{
    if (!SendLine(cmd))
        return false;
    return ReadReply(r);
}

bool FtpEngine::Simple(const std::string& cmd, bool allow3xx, FtpReply* reply)
{
    if (!Idle())
        return false;
    if (!CheckArgument(cmd))
        return false;
    FtpReply r;
    if (!Command(cmd, r))
        return false;
    if (reply)
        *reply = r;
    if (r.code / 100 == 2 || (allow3xx && r.code / 100 == 3))
        return true;
    return Fail(ERROR_INTERNET_EXTENDED_ERROR);
}

bool FtpEngine::EnsureType(bool binary)
{
    int want = binary ? 'I' : 'A';
    if (m_type == want)
        return true;
    FtpReply r;
    if (!Command(binary ? "TYPE I" : "TYPE A", r))
        return false;
    if (r.code / 100 != 2)
        return Fail(ERROR_INTERNET_EXTENDED_ERROR);
    m_type = want;
    return true;
}

bool FtpEngine::PrintWorkingDirectory(std::string& path)
{
    FtpReply r;
    if (!Simple("PWD", false, &r))
        return false;
    return FtpQuotedPath(r.text, path) || Fail(ERROR_INTERNET_EXTENDED_ERROR);
}

bool FtpEngine::ConnectData(const std::string& host, unsigned port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
    DWORD err = 0;
    m_data = ConnectTcp(addr, m_t.connectMs, err);
    return m_data >= 0 || Fail(err);
}

bool FtpEngine::AcceptData()
{
    if (!WaitFd(m_listen, POLLIN, m_t.dataMs))
        return false;
    sockaddr_in peer{};
    socklen_t len = sizeof(peer);
    int s = ::accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    ::close(m_listen);
    m_listen = -1;
    if (s < 0)
        return Fail(ERROR_INTERNET_CANNOT_CONNECT);
    // Only the server we talk to may open our data connection.
    if (AddressText(peer) != m_peerAddr) {
        ::close(s);
        return Fail(ERROR_INTERNET_CANNOT_CONNECT);
    }
    m_data = s;
    return true;
}

// Prepares the data connection, sends the transfer command and waits for its
// preliminary reply; on success m_data is the open data connection.
bool FtpEngine::OpenDataChannel(const std::string& cmd)
{
    if (!Idle())
        return false;
    if (!CheckArgument(cmd))
        return false;
    FtpReply r;
    if (m_passive) {
        unsigned port = 0;
        if (!Command("PASV", r))
            return false;
        if (r.code != 227) {
            if (!Command("EPSV", r))
                return false;
        }
        if (!FtpPassivePort(r, port))
            return Fail(ERROR_INTERNET_EXTENDED_ERROR);
        if (!ConnectData(m_peerAddr, port))
            return false;
    } else {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0)
            return Fail(ERROR_INTERNET_OUT_OF_HANDLES);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, m_localAddr.c_str(), &addr.sin_addr);
        socklen_t len = sizeof(addr);
        if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(s, 1) != 0 ||
            ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(s);
            return Fail(ERROR_INTERNET_INTERNAL_ERROR);
        }
        m_listen = s;
        unsigned port = ntohs(addr.sin_port);
        uint32_t a = ntohl(addr.sin_addr.s_addr);
        char portCmd[64];
        std::snprintf(portCmd, sizeof(portCmd), "PORT %u,%u,%u,%u,%u,%u", (a >> 24) & 255, (a >> 16) & 255,
                      (a >> 8) & 255, a & 255, port >> 8, port & 255);
        if (!Command(portCmd, r)) {
            DropData();
            return false;
        }
        if (r.code / 100 != 2) {
            if (!Command("EPRT |1|" + m_localAddr + "|" + std::to_string(port) + "|", r)) {
                DropData();
                return false;
            }
            if (r.code / 100 != 2) {
                DropData();
                return Fail(ERROR_INTERNET_EXTENDED_ERROR);
            }
        }
    }
    if (!Command(cmd, r)) {
        DropData();
        return false;
    }
    if (r.code / 100 != 1) {
        DropData();
        return Fail(ERROR_INTERNET_EXTENDED_ERROR);
    }
    m_inTransfer = true;
    m_moved = 0;
    if (!m_passive && !AcceptData()) {
        DWORD e = m_error;
        Abort();
        return Fail(e);
    }
    if (m_upload)
        ::setsockopt(m_data, SOL_SOCKET, SO_SNDBUF, &kUploadSendBuffer, sizeof(kUploadSendBuffer));
    m_dataEnded = false;
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_t.transferMs);
    return true;
}

DWORD FtpEngine::DataWaitMs()
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now()).count();
    return (DWORD)std::clamp<long long>(left, 0, m_t.dataMs);
}

bool FtpEngine::List(const std::string& folder, std::vector<FtpListEntry>& entries)
{
    entries.clear();
    if (!Idle())
        return false;
    if (m_mlsd < 0) {
        FtpReply r;
        if (!Command("FEAT", r))
            return false;
        m_mlsd = r.code == 211 && Lower(r.text).find("\r\n mlst") != std::string::npos ? 1 : 0;
    }
    // Listings come as text in ASCII mode; transfers switch back to binary.
    if (!EnsureType(false))
        return false;
    std::string cmd = m_mlsd ? "MLSD" : "LIST";
    if (!folder.empty())
        cmd += " " + folder;
    m_expected = -1;
    m_upload = false;
    if (!OpenDataChannel(cmd))
        return false;
    // Lines are parsed as they come, so only the line being read is held;
    // a listing that goes past either cap is given up as an error.
    std::string pending;
    size_t total = 0;
    bool overflow = false;
    auto takeLine = [&](std::string line) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        FtpListEntry e;
        bool ok = m_mlsd ? FtpParseMlsdLine(line, e) : FtpParseListLine(line, e);
        if (ok && FtpIsPlainName(e.name)) {
            if (entries.size() >= kFtpMaxListingEntries)
                overflow = true;
            else
                entries.push_back(e);
        }
    };
    char buf[16384];
    for (;;) {
        long long n = Read(buf, sizeof(buf));
        if (n < 0) {
            entries.clear();
            return false;
        }
        if (n == 0)
            break;
        total += (size_t)n;
        // What is pending holds no line end: only the new bytes are searched.
        const size_t scanFrom = pending.size();
        pending.append(buf, (size_t)n);
        size_t pos = 0;
        for (size_t eol; !overflow && (eol = pending.find('\n', std::max(pos, scanFrom))) != std::string::npos;
             pos = eol + 1)
            takeLine(pending.substr(pos, eol - pos));
        pending.erase(0, pos);
        if (overflow || total > kFtpMaxListingBytes) {
            Abort();
            entries.clear();
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
    }
    if (!pending.empty())
        takeLine(pending);
    if (overflow) {
        entries.clear();
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    return true;
}

bool FtpEngine::StartRetrieve(const std::string& remote, bool binary)
{
    return StartTransfer("RETR ", remote, binary, false);
}

bool FtpEngine::StartStore(const std::string& remote, bool binary)
{
    return StartTransfer("STOR ", remote, binary, true);
}

bool FtpEngine::StartTransfer(const char* verb, const std::string& remote, bool binary, bool upload)
{
    if (!Idle() || !CheckArgument(remote) || !EnsureType(binary))
        return false;
    m_expected = -1;
    if (binary && !upload) {
        // The announced size lets a silently shortened transfer be recognised.
        FtpReply r;
        if (!Command("SIZE " + remote, r))
            return false;
        uint64_t size = 0;
        if (r.code == 213 && r.text.size() > 4) {
            std::string v = r.text.substr(4);
            while (!v.empty() && (v.back() == '\n' || v.back() == '\r' || v.back() == ' '))
                v.pop_back();
            if (ParseSize(v, size))
                m_expected = (long long)size;
        }
    }
    m_upload = upload;
    return OpenDataChannel(verb + remote);
}

bool FtpEngine::Idle()
{
    if (m_renew && !Renew())
        return false;
    if (m_ctrl < 0)
        return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
    if (Busy())
        return Fail(ERROR_FTP_TRANSFER_IN_PROGRESS);
    return true;
}

long long FtpEngine::Read(void* buf, size_t len)
{
    if (m_upload)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE), -1;
    if (m_data < 0)
        return m_dataEnded ? 0 : (Fail(ERROR_INTERNET_CONNECTION_ABORTED), -1);
    size_t got = 0;
    char* out = static_cast<char*>(buf);
    // The data socket is non-blocking: it is read first and waited for only when
    // nothing is there (a wait on the GUI thread costs far more than a read).
    while (got < len) {
        ssize_t n = ::recv(m_data, out + got, len - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (!WaitFd(m_data, POLLIN, DataWaitMs())) {
                DWORD e = m_error;
                Abort();
                return Fail(e), -1;
            }
            continue;
        }
        if (n < 0) {
            Abort();
            return Fail(ERROR_INTERNET_CONNECTION_RESET), -1;
        }
        if (n == 0) {
            // End of the data: only a confirmed, complete transfer ends well.
            if (!Finish())
                return -1;
            break;
        }
        got += (size_t)n;
        m_moved += (size_t)n;
        // More than announced, or than a file of its kind can be: the sender is not
        // to be trusted with the disk. Data still coming at the deadline is given up.
        if ((m_expected >= 0 && m_moved > (unsigned long long)m_expected) || (m_limit && m_moved > m_limit)) {
            Abort();
            return Fail(ERROR_FTP_DROPPED), -1;
        }
        if (std::chrono::steady_clock::now() >= m_deadline) {
            Abort();
            return Fail(ERROR_INTERNET_TIMEOUT), -1;
        }
    }
    return (long long)got;
}

bool FtpEngine::Write(const void* buf, size_t len)
{
    if (!m_upload)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    if (m_data < 0)
        return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
    // Small writes gather into one send: a file written a few KiB at a time costs a
    // system call per kSendChunk, not per block. What is gathered goes at the latest
    // when the transfer finishes.
    const char* in = static_cast<const char*>(buf);
    if (m_out.size() + len < kSendChunk) {
        m_out.append(in, len);
        return true;
    }
    if (!m_out.empty()) {
        const size_t fill = kSendChunk - m_out.size();
        m_out.append(in, fill);
        in += fill;
        len -= fill;
        if (!SendGathered())
            return false;
    }
    if (len >= kSendChunk)
        return SendData(in, len);
    m_out.append(in, len);
    return true;
}

bool FtpEngine::SendGathered()
{
    const bool ok = SendData(m_out.data(), m_out.size());
    m_out.clear();
    return ok;
}

bool FtpEngine::SendData(const char* in, size_t len)
{
    size_t done = 0;
    while (done < len) {
        ssize_t n = ::send(m_data, in + done, len - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (!WaitFd(m_data, POLLOUT, DataWaitMs())) {
                DWORD e = m_error;
                Abort();
                return Fail(e);
            }
            continue;
        }
        if (n < 0) {
            Abort();
            return Fail(ERROR_INTERNET_CONNECTION_RESET);
        }
        done += (size_t)n;
        m_moved += (size_t)n;
        if (std::chrono::steady_clock::now() >= m_deadline) {
            Abort();
            return Fail(ERROR_INTERNET_TIMEOUT);
        }
    }
    return true;
}

bool FtpEngine::Finish()
{
    if (m_data < 0)
        return m_dataEnded || Fail(ERROR_INTERNET_CONNECTION_ABORTED);
    if (m_upload && !m_out.empty() && !SendGathered())
        return false;
    ::close(m_data);
    m_data = -1;
    FtpReply r;
    const bool answered = ReadReply(r);  // still a transfer's wait: the poll may give it up
    if (!answered && m_error == ERROR_INTERNET_OPERATION_CANCELLED) {
        Abort();
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    }
    m_inTransfer = false;
    if (!answered)
        return Fail(m_error == ERROR_INTERNET_TIMEOUT ? ERROR_INTERNET_TIMEOUT : ERROR_FTP_DROPPED);
    if (r.code / 100 != 2)
        return Fail(r.code == 426 ? ERROR_FTP_DROPPED : ERROR_INTERNET_EXTENDED_ERROR);
    if (!m_upload && m_expected >= 0 && m_moved != (unsigned long long)m_expected)
        return Fail(ERROR_FTP_DROPPED);
    m_dataEnded = true;
    return true;
}

void FtpEngine::DropData()
{
    m_out.clear();
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
    }
    if (m_data >= 0) {
        ::close(m_data);
        m_data = -1;
    }
}

void FtpEngine::Abort()
{
    const bool transferring = m_inTransfer;
    m_inTransfer = false;
    if (!transferring || m_ctrl < 0) {
        DropData();
        return;
    }
    // The standard abort: ABOR on the control connection, then the data connection
    // goes with a reset, so that nothing still queued on it reaches the server as
    // the rest (or the end) of the file. Servers answer ABOR in many ways (426 then
    // 226, a lone 225 or 226, a multi-line reply, 200, 500, nothing at all), so a PWD
    // after it marks where those answers end: its 257 is a code none of them uses.
    const DWORD keep = m_error;
    const FtpReply before = m_last;
    // Once data has come over the data connection, the server has taken it and its
    // transfer with it; before that, or for an upload, it may not have.
    const bool mayBeQueued = m_upload || m_moved == 0;
    const char abort[] = "ABOR\r\nPWD\r\n";
    const bool sent = ::send(m_ctrl, abort, sizeof(abort) - 1, MSG_NOSIGNAL | MSG_DONTWAIT) == (ssize_t)(sizeof(abort) - 1);
    if (m_data >= 0) {
        const linger reset{1, 0};
        ::setsockopt(m_data, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    }
    DropData();
    // One deadline for everything read here, however the server spreads its answers
    // (a line or a byte at a time). A server that has not answered by then is given up
    // with its connection: the next command finds it closed, as after any dropped
    // connection. So is one that says more after the 257: its replies could no longer
    // be told apart.
    bool synced = false, placed = false;
    std::string folder;
    if (sent) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(NetAbortReplyMs(kAbortReplyMs));
        FtpReply r, first;
        while (ReadReply(r, deadline)) {
            if (r.code == 257) {
                synced = m_inbuf.empty();
                placed = FtpQuotedPath(r.text, folder);
                break;
            }
            if (first.code == 0)
                first = r;
        }
        // The last reply to show is the transfer's end, not the PWD's.
        const FtpReply& shown = first.code != 0 ? first : before;
        m_last = shown;
        FtpSetThreadLastReply(shown);
    }
    // Some servers keep a transfer whose data connection they had not taken yet
    // through ABOR, and send it over the next data connection as if it were the next
    // transfer. Only the end of the session ends it for certain: QUIT goes now, and
    // the next command finds a new session, logged in again, in the same folder.
    if (synced && mayBeQueued && placed) {
        SendQuit();
        m_renew = true;
        m_renewFolder = folder;
    } else if (!synced || mayBeQueued) {
        Close();
    }
    m_error = keep;
}

bool FtpEngine::Renew()
{
    m_renew = false;
    const std::string folder = std::move(m_renewFolder);
    // A server may allow one session (per address or in all) and count the old one
    // until it has gone: its answer to QUIT, or the end of its connection, comes first.
    if (m_ctrl >= 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_t.replyMs);
        FtpReply r;
        while (ReadReply(r, until) && r.code != 221) {
        }
        Close();
    }
    // A server may still count it a moment longer: its 421 is tried again, shortly.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyRetryMs);
    for (bool busy = false; !LogIn(&busy);) {
        if (!busy || std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyPauseMs) > giveUp) {
            // The next command tries again.
            m_renew = true;
            m_renewFolder = folder;
            return false;
        }
        // The pause is the windows' one wait on the window thread, so they keep painting.
        VafxPollFd(-1, 0, kBusyPauseMs);
    }
    FtpReply r;
    if (!Command("CWD " + folder, r))
        return false;
    if (r.code / 100 != 2) {
        Close();
        return Fail(ERROR_INTERNET_EXTENDED_ERROR);
    }
    return true;
}
