#include "PrinterQuery.h"

#include "core/printerwait.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

namespace {

constexpr int kAnswerBufferSize = 1024;
constexpr int kHeadLength = 18;
constexpr int kLengthOffset = 19;
constexpr int kValueOffset = 23;
constexpr int kDiscoveryPolls = 20;
constexpr int kFreeSpacePolls = 100;
constexpr int kPollSleepMs = 100;
constexpr int kSendsPerQuery = 3;
// A segment's printers are a handful: answers from more senders than this are not
// printers, and the lists stay bounded whatever a flood sends.
constexpr int kMaxListedPrinters = 256;
constexpr size_t kMaxRows = (size_t)kMaxListedPrinters * kSendsPerQuery;
// Far more answers than a segment's printers give in one poll; only a host
// that keeps sending without pause reaches it, and the wait still ends.
constexpr int kMaxDatagramsPerPoll = 4096;
// Room for the datagrams of a whole poll: a host flooding the segment with
// large datagrams must not leave the printers' answers without room.
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

// The layer's Sleep: on the GUI thread the windows keep painting while a poll waits.
void PollSleep() { ::Sleep(kPollSleepMs); }

// Leading white space, an optional sign, decimal digits up to the first other
// character; no digit gives 0; clamped to the signed 32-bit range.
long ReadNumber(const char* s)
{
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > (long long)INT_MAX + 1)
            v = (long long)INT_MAX + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return (long)v;
}

CString QueryText(LPCTSTR item)
{
    CString q;
    q.Format("<QZ><FETHQ><%s>", item);
    return q;
}

// A non-blocking datagram socket with broadcast on; FALSE (and closed) when
// it cannot be made ready.
BOOL MakeQuerySocket(CAsyncSocket& socket)
{
    if (!AfxSocketInit())
        return FALSE;
    if (!socket.Create(0, SOCK_DGRAM, 0)) {
        socket.Close();
        return FALSE;
    }
    BOOL on = TRUE;
    if (!socket.SetSockOpt(SO_BROADCAST, &on, sizeof(on))) {
        socket.Close();
        return FALSE;
    }
    // A smaller buffer than asked still serves: no failure.
    int bytes = kReceiveBufferBytes;
    socket.SetSockOpt(SO_RCVBUF, &bytes, sizeof(bytes));
    return TRUE;
}

void SendQuery(CAsyncSocket& socket, LPCTSTR item, const CString& destination)
{
    CString q = QueryText(item);
    for (int i = 0; i < kSendsPerQuery; ++i)
        socket.SendTo(q.GetString(), q.GetLength(), PRINTER_QUERY_PORT, destination);
}

// Every datagram queued now (a bounded number), each as text up to its first
// NUL, with its sender. A datagram too large for the buffer is lost, as if it never came.
struct Datagram {
    CString text;
    CString sender;
};

using Clock = std::chrono::steady_clock;

// Reading stops at `until` too: a flood cannot hold the reader past its phase.
std::vector<Datagram> ReceiveQueued(CAsyncSocket& socket, Clock::time_point until = Clock::time_point::max())
{
    std::vector<Datagram> out;
    for (int read = 0; read < kMaxDatagramsPerPoll && (read % 64 != 0 || Clock::now() < until); ++read) {
        char buf[kAnswerBufferSize];
        std::memset(buf, 0, sizeof(buf));
        CString sender;
        UINT port = 0;
        int n = socket.ReceiveFrom(buf, sizeof(buf), sender, port);
        if (n == SOCKET_ERROR) {
            if (CAsyncSocket::GetLastError() == WSAEMSGSIZE)
                continue;
            break;
        }
        if (n <= 0)
            continue;
        int len = (int)strnlen(buf, (size_t)n);
        out.push_back({CString(buf, len), sender});
    }
    return out;
}

CString ProductCodeOf(const CString& serial)
{
    if (serial.GetLength() < 4)
        return serial + "-";
    return serial.Left(4) + "-" + serial.Mid(4);
}

int IndexOf(const CStringArray& list, const CString& text)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i] == text)
            return (int)i;
    return -1;
}

} // namespace

DWORD ParseIpAddress(const CString& text)
{
    DWORD result = 0;
    int pos = 0;
    const int len = text.GetLength();
    for (int g = 0; g < 4; ++g) {
        DWORD group = 0;
        while (pos < len && text[pos] != '.') {
            group = group * 10 + (DWORD)((unsigned char)text[pos] - 48);
            ++pos;
        }
        if (pos < len && text[pos] == '.')
            ++pos;
        result = result * 256 + group;
    }
    return result;
}

CString FormatIpAddress(DWORD value)
{
    CString s;
    s.Format("%d.%d.%d.%d", (int)((value >> 24) & 255), (int)((value >> 16) & 255), (int)((value >> 8) & 255),
             (int)(value & 255));
    return s;
}

CString MakeBroadcastAddress(const CString& address, const CString& mask)
{
    return IpNumberToText(IpTextToNumber(address) | ~IpTextToNumber(mask));
}

bool ParsePrinterAnswer(const CString& text, LPCTSTR item, CString& value)
{
    CString head;
    head.Format("<QZ><FETHA><%s>", item);
    if (text.GetLength() < kHeadLength || text.Left(kHeadLength) != head)
        return false;
    long length = ReadNumber(text.Mid(kLengthOffset, 2).GetString());
    if (length <= 0) {
        value.Empty();
        return true;
    }
    // The value must be all there: a shorter text is not an answer.
    if ((long long)text.GetLength() < (long long)kValueOffset + length)
        return false;
    value = text.Mid(kValueOffset, (int)length);
    return true;
}

BOOL DiscoverLanPrinters(const CString& broadcastAddress, const PrinterAcceptFn& accept,
                         CStringArray& addresses, CStringArray& modelNames, std::vector<PrinterRow>& rows)
{
    CAsyncSocket socket;
    if (!MakeQuerySocket(socket))
        return FALSE;
    // The user may give up the search (Escape, Cancel): it then fails.
    VafxPrinterWaitScope waiting;

    // Each phase lasts its polls' time, however many answers come: each poll reads
    // every answer queued since the last one, so a segment with many printers loses
    // none of them, and a flood is read only until the phase ends.
    auto runPhase = [&](const std::function<void(const Datagram&)>& take) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kDiscoveryPolls * kPollSleepMs);
        for (Clock::time_point now = Clock::now(); now < end && !VafxWaitCancelled(); now = Clock::now()) {
            for (const Datagram& d : ReceiveQueued(socket, end))
                take(d);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left > 0)
                ::Sleep((DWORD)std::min<long long>(left, kPollSleepMs));
        }
    };

    SendQuery(socket, PRINTER_ITEM_SERIAL, broadcastAddress);
    addresses.RemoveAll();
    modelNames.RemoveAll();
    runPhase([&](const Datagram& d) {
        if (addresses.GetSize() >= kMaxListedPrinters || IndexOf(addresses, d.sender) >= 0)
            return;
        CString serial;
        if (!ParsePrinterAnswer(d.text, PRINTER_ITEM_SERIAL, serial))
            return;
        CString model;
        if (accept && accept(ProductCodeOf(serial), model)) {
            addresses.Add(d.sender);
            modelNames.Add(model);
        }
    });

    SendQuery(socket, PRINTER_ITEM_REGISTRATION, broadcastAddress);
    rows.clear();
    runPhase([&](const Datagram& d) {
        if (rows.size() >= kMaxRows)
            return;
        int printer = IndexOf(addresses, d.sender);
        CString registration;
        if (printer < 0 || !ParsePrinterAnswer(d.text, PRINTER_ITEM_REGISTRATION, registration))
            return;
        rows.push_back({registration, printer});
    });
    socket.Close();
    return !VafxWaitCancelled();
}

BOOL QueryPrinterFreeSpace(const CString& address, DWORD& freeBytes)
{
    CAsyncSocket socket;
    if (!MakeQuerySocket(socket))
        return FALSE;
    VafxPrinterWaitScope waiting;
    SendQuery(socket, PRINTER_ITEM_FREE_SPACE, address);
    for (int poll = 0; poll < kFreeSpacePolls && !VafxWaitCancelled(); ++poll) {
        for (const Datagram& d : ReceiveQueued(socket)) {
            CString value;
            if (d.sender == address && ParsePrinterAnswer(d.text, PRINTER_ITEM_FREE_SPACE, value)) {
                freeBytes = (DWORD)ReadNumber(value.GetString());
                socket.Close();
                return TRUE;
            }
        }
        PollSleep();
    }
    socket.Close();
    return FALSE;
}
