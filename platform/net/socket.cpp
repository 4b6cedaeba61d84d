/*
 * Provides the Winsock and MFC socket calls the program uses, on top of POSIX IPv4 sockets. Each
 * failure turns errno into a WSA code and stores it as the thread's last error, which
 * WSAGetLastError reads back. CAsyncSocket owns one non-blocking descriptor from Create until
 * Close or its destructor. SendTo passes the port through NetPeerPort so tests can move the
 * printers' fixed ports, and sends to the broadcast address when no host is given.
 */
#include "net/winsock.h"
#include "net/netenv.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

// There is nothing to start here; the structure is only filled so callers see version 2.2 and
// 65507, the largest UDP payload over IPv4.
BOOL AfxSocketInit(WSADATA* lpwsaData)
{
    if (lpwsaData) {
        std::memset(lpwsaData, 0, sizeof(*lpwsaData));
        lpwsaData->wVersion = lpwsaData->wHighVersion = MAKEWORD(2, 2);
        lpwsaData->iMaxUdpDg = 65507;
    }
    return TRUE;
}

int WSAGetLastError() { return (int)GetLastError(); }
void WSASetLastError(int error) { SetLastError((DWORD)error); }

// EAGAIN and EINPROGRESS both become WSAEWOULDBLOCK, as a non-blocking socket reports on Windows;
// EPIPE counts as a reset, and any errno not listed falls back to WSAEINVAL.
int WSAErrorFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

namespace {
// Must run before anything else can change errno; it returns SOCKET_ERROR so callers can return
// its result directly.
int FailErrno()
{
    WSASetLastError(WSAErrorFromErrno(errno));
    return SOCKET_ERROR;
}

// Dotted quad or host name to an IPv4 address; FALSE with WSAHOST_NOT_FOUND.
BOOL ResolveIPv4(const char* host, in_addr& out)
{
    // A literal address is used as is, with no lookup; only names go to getaddrinfo, and only its
    // first result is taken.
    if (inet_pton(AF_INET, host, &out) == 1)
        return TRUE;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return FALSE;
    }
    // The AF_INET hint makes every result an IPv4 address, so reading it as sockaddr_in holds.
    out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return TRUE;
}

CString FormatIPv4(const in_addr& a)
{
    uint32_t v = ntohl(a.s_addr);
    CString s;
    s.Format("%u.%u.%u.%u", (v >> 24) & 255, (v >> 16) & 255, (v >> 8) & 255, v & 255);
    return s;
}
} // namespace

CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET) {}

CAsyncSocket::~CAsyncSocket() { Close(); }

// lEvent is ignored, so no notifications are raised. A second Create fails with WSAEINVAL and
// keeps the first socket; port 0 lets the system choose, and a null or empty address binds to
// every interface.
BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCTSTR lpszSocketAddress)
{
    (void)lEvent;
    if (m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)nSocketPort);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (lpszSocketAddress && *lpszSocketAddress && !ResolveIPv4(lpszSocketAddress, addr.sin_addr))
        return FALSE;
    // A failed bind closes the descriptor, so m_hSocket stays invalid and nothing leaks.
    int s = ::socket(AF_INET, nSocketType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        FailErrno();
        return FALSE;
    }
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        FailErrno();
        ::close(s);
        return FALSE;
    }
    m_hSocket = s;
    return TRUE;
}

BOOL CAsyncSocket::SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel)
{
    // Windows grants the buffer size asked; here the plain option stops at
    // the system's maximum, which only a privileged process may pass.
    if (nLevel == SOL_SOCKET && (nOptionName == SO_RCVBUF || nOptionName == SO_SNDBUF)) {
        // The forcing options fail for an unprivileged process; the plain call below then runs, so
        // the size is capped instead of the call failing.
        int forced = nOptionName == SO_RCVBUF ? SO_RCVBUFFORCE : SO_SNDBUFFORCE;
        if (::setsockopt(m_hSocket, nLevel, forced, lpOptionValue, (socklen_t)nOptionLen) == 0)
            return TRUE;
    }
    if (::setsockopt(m_hSocket, nLevel, nOptionName, lpOptionValue, (socklen_t)nOptionLen) != 0) {
        FailErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel)
{
    // A null length pointer passes a length of 0.
    socklen_t len = lpOptionLen ? (socklen_t)*lpOptionLen : 0;
    if (::getsockopt(m_hSocket, nLevel, nOptionName, lpOptionValue, &len) != 0) {
        FailErrno();
        return FALSE;
    }
    if (lpOptionLen)
        *lpOptionLen = (int)len;
    return TRUE;
}

BOOL CAsyncSocket::GetSockName(CString& rSocketAddress, UINT& rSocketPort)
{
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    if (::getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        FailErrno();
        return FALSE;
    }
    rSocketAddress = FormatIPv4(addr.sin_addr);
    rSocketPort = ntohs(addr.sin_port);
    return TRUE;
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress,
                         int nFlags)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // NetPeerPort changes only ports 21 and 15021, and only when the test variables are set.
    addr.sin_port = htons((uint16_t)NetPeerPort(nHostPort));
    if (!lpszHostAddress || !*lpszHostAddress)
        addr.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    else if (!ResolveIPv4(lpszHostAddress, addr.sin_addr))
        return SOCKET_ERROR;
    // MSG_NOSIGNAL turns a failed send into an error code instead of SIGPIPE; a negative length
    // sends an empty datagram.
    ssize_t n = ::sendto(m_hSocket, lpBuf, nBufLen > 0 ? (size_t)nBufLen : 0, nFlags | MSG_NOSIGNAL,
                         reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    if (n < 0)
        return FailErrno();
    return (int)n;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort,
                              int nFlags)
{
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    // MSG_TRUNC makes the call return the datagram's real length, so a datagram
    // larger than the buffer is recognised (it is consumed either way).
    ssize_t n = ::recvfrom(m_hSocket, lpBuf, nBufLen > 0 ? (size_t)nBufLen : 0, nFlags | MSG_TRUNC,
                           reinterpret_cast<sockaddr*>(&addr), &len);
    if (n < 0)
        return FailErrno();
    rSocketAddress = FormatIPv4(addr.sin_addr);
    rSocketPort = ntohs(addr.sin_port);
    // With MSG_TRUNC a 1500-byte datagram read into a 512-byte buffer returns 1500 and is reported
    // as WSAEMSGSIZE, with the sender already filled in and the datagram gone.
    if (n > nBufLen) {
        WSASetLastError(WSAEMSGSIZE);
        return SOCKET_ERROR;
    }
    return (int)n;
}

void CAsyncSocket::Close()
{
    // Safe to call more than once, which the destructor relies on after an explicit Close.
    if (m_hSocket != INVALID_SOCKET) {
        ::close(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}
