#include "PrinterQuery.h"

#include "core/printerwait.h"
#include "core/waitio.h"
#include "net/udp.h"

#include <poll.h>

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
// Datagrams taken from the socket in one call.
constexpr int kReadBatch = 64;
// Room for a phase's worth of answers: the answers of the most printers listed, at up to
// the answer buffer's size each plus what the system counts for every datagram it
// queues. Without privilege the system grants at most its configured maximum.
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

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

CString AnswerHead(LPCTSTR item)
{
    CString head;
    head.Format("<QZ><FETHA><%s>", item);
    return head;
}

// From here on the system queues only the answers to this query (as far as it can:
// the reader checks the heads all the same); the printers may answer at once.
void SendQuery(CAsyncSocket& socket, LPCTSTR item, const CString& destination)
{
    const CString head = AnswerHead(item);
    UdpQueueOnlyHead(socket.m_hSocket, head.GetString(), kHeadLength, kHeadLength, kAnswerBufferSize);
    CString q = QueryText(item);
    for (int i = 0; i < kSendsPerQuery; ++i)
        socket.SendTo(q.GetString(), q.GetLength(), PRINTER_QUERY_PORT, destination);
}

// One answer as a phase sees it: the text up to its first NUL, and its sender.
struct Datagram {
    CString text;
    CString sender;
};

using Clock = std::chrono::steady_clock;

// Reads the answers to `item` until `end`: each datagram is taken as soon as it is
// queued, so that a host flooding the socket does not fill its queue and crowd the
// printers' answers out; whatever does not begin with the item's answer head, or
// does not fit the answer buffer, is dropped before anything else is done with it
// (by the system when it can, see SendQuery). `take` gets every answer left and
// returns true to end the wait. True when `take` ended it; false at `end` or when
// the user gave up.
bool ReadAnswers(CAsyncSocket& socket, LPCTSTR item, Clock::time_point end,
                 const std::function<bool(const Datagram&)>& take)
{
    const CString head = AnswerHead(item);
    UdpBatchReader reader(kAnswerBufferSize, kReadBatch);
    for (;;) {
        int got = 0;
        while (Clock::now() < end && !VafxWaitCancelled() && (got = reader.Receive(socket.m_hSocket)) > 0) {
            for (int i = 0; i < got; ++i) {
                const char* data = reader.Data(i);
                if (!reader.Fits(i) || reader.Length(i) < kHeadLength ||
                    std::memcmp(data, head.GetString(), kHeadLength) != 0)
                    continue;
                const int length = (int)strnlen(data, (size_t)reader.Length(i));
                if (take({CString(data, length), FormatIpAddress(reader.SenderAddress(i))}))
                    return true;
            }
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || VafxWaitCancelled())
            return false;
        // The windows keep painting meanwhile, and giving up the wait ends it at once.
        if (got == SOCKET_ERROR)
            ::Sleep((DWORD)std::min<long long>(left, kPollSleepMs));
        else
            VafxPollFd(socket.m_hSocket, POLLIN, (int)left);
    }
}

Clock::time_point AfterPolls(int polls) { return Clock::now() + std::chrono::milliseconds(polls * kPollSleepMs); }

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
    if (text.GetLength() < kHeadLength || text.Left(kHeadLength) != AnswerHead(item))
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

    // Each phase lasts its polls' time, however many answers come or how few.
    SendQuery(socket, PRINTER_ITEM_SERIAL, broadcastAddress);
    addresses.RemoveAll();
    modelNames.RemoveAll();
    ReadAnswers(socket, PRINTER_ITEM_SERIAL, AfterPolls(kDiscoveryPolls), [&](const Datagram& d) {
        if (addresses.GetSize() >= kMaxListedPrinters || IndexOf(addresses, d.sender) >= 0)
            return false;
        CString serial;
        if (!ParsePrinterAnswer(d.text, PRINTER_ITEM_SERIAL, serial))
            return false;
        CString model;
        if (accept && accept(ProductCodeOf(serial), model)) {
            addresses.Add(d.sender);
            modelNames.Add(model);
        }
        return false;
    });

    SendQuery(socket, PRINTER_ITEM_REGISTRATION, broadcastAddress);
    rows.clear();
    ReadAnswers(socket, PRINTER_ITEM_REGISTRATION, AfterPolls(kDiscoveryPolls), [&](const Datagram& d) {
        if (rows.size() >= kMaxRows)
            return false;
        int printer = IndexOf(addresses, d.sender);
        CString registration;
        if (printer >= 0 && ParsePrinterAnswer(d.text, PRINTER_ITEM_REGISTRATION, registration))
            rows.push_back({registration, printer});
        return false;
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
    const bool answered = ReadAnswers(socket, PRINTER_ITEM_FREE_SPACE, AfterPolls(kFreeSpacePolls), [&](const Datagram& d) {
        CString value;
        if (d.sender != address || !ParsePrinterAnswer(d.text, PRINTER_ITEM_FREE_SPACE, value))
            return false;
        freeBytes = (DWORD)ReadNumber(value.GetString());
        return true;
    });
    socket.Close();
    return answered;
}
