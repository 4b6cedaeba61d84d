/*
 * Tests the socket layer against loopback UDP: nonblocking receives on CAsyncSocket, broadcast
 * permission and the environment-redirected fixed port, the adapter list with optional loopback,
 * and a batch reader with a head filter. Each test binds a receiver to port 0, reads back the port
 * the system chose through BoundPort, and sends to it from a second socket. Nothing ever blocks:
 * an empty queue reports WSAEWOULDBLOCK, or 0 for the batch reader. Tests that wait for data poll
 * with 10 ms sleeps.
 */
#include "net/net.h"
#include "net/netenv.h"
#include "net/udp.h"
#include "testing/scopedenv.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives the port the socket is actually bound to, which is how tests that bind to port 0 learn
// their address; a failed GetSockName is recorded as a test failure and yields 0.
UINT BoundPort(CAsyncSocket& s)
{
    CString addr;
    UINT port = 0;
    EXPECT_TRUE(s.GetSockName(addr, port));
    return port;
}

} // namespace

TEST(Udp, ReceiveReportsEmptyQueueSenderAndOversizedDatagrams)
{
    ASSERT_TRUE(AfxSocketInit());
    CAsyncSocket rx, tx;
    ASSERT_TRUE(rx.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
    ASSERT_TRUE(tx.Create(0, SOCK_DGRAM, 0));
    UINT port = BoundPort(rx);

    char buf[1024];
    CString from;
    UINT fromPort = 0;
    // An empty queue must fail with WSAEWOULDBLOCK rather than wait, which shows the socket is
    // nonblocking.
    EXPECT_EQ(rx.ReceiveFrom(buf, sizeof(buf), from, fromPort), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);

    // The query has 18 characters, so sending 18 bytes leaves out its NUL; the 2000-byte datagram
    // sent between two copies cannot fit the 1024-byte buffer.
    const char query[] = "<QZ><FETHQ><SRNUM>";
    ASSERT_EQ(tx.SendTo(query, 18, port, "127.0.0.1"), 18);
    std::string big(2000, 'x');
    ASSERT_EQ(tx.SendTo(big.data(), (int)big.size(), port, "127.0.0.1"), 2000);
    ASSERT_EQ(tx.SendTo(query, 18, port, "127.0.0.1"), 18);

    // Datagrams come back in send order, and the reported sender is the tx socket's own bound
    // port.
    EXPECT_EQ(rx.ReceiveFrom(buf, sizeof(buf), from, fromPort), 18);
    EXPECT_EQ(std::string(buf, 18), query);
    EXPECT_EQ(from, "127.0.0.1");
    EXPECT_EQ(fromPort, BoundPort(tx));
    // Too large for the buffer: an error, and the datagram is gone.
    EXPECT_EQ(rx.ReceiveFrom(buf, sizeof(buf), from, fromPort), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEMSGSIZE);
    // After the oversized datagram is dropped, the copy queued behind it still arrives whole;
    // after that the queue is empty.
    EXPECT_EQ(rx.ReceiveFrom(buf, sizeof(buf), from, fromPort), 18);
    EXPECT_EQ(rx.ReceiveFrom(buf, sizeof(buf), from, fromPort), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
}

TEST(Udp, LoopbackBroadcastNeedsTheOptionAndFixedPortFollowsTheEnvironment)
{
    CAsyncSocket rx, tx;
    ASSERT_TRUE(rx.Create(0, SOCK_DGRAM, 0, "127.255.255.255"));
    UINT port = BoundPort(rx);
    ASSERT_TRUE(tx.Create(0, SOCK_DGRAM, 0));
    // Sending to the loopback broadcast address is refused until SO_BROADCAST is set.
    EXPECT_EQ(tx.SendTo("x", 1, port, "127.255.255.255"), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEACCES);

    BOOL on = TRUE;
    ASSERT_TRUE(tx.SetSockOpt(SO_BROADCAST, &on, sizeof(on)));
    // The send goes to kFixedPrinterUdpPort, yet it must reach rx, so VORNEL_UDP_PORT decides
    // which port that fixed value stands for.
    ScopedEnv env("VORNEL_UDP_PORT", std::to_string(port).c_str());
    EXPECT_EQ(tx.SendTo("hello", 5, kFixedPrinterUdpPort, "127.255.255.255"), 5);
    char buf[64];
    CString from;
    UINT fromPort = 0;
    int n = SOCKET_ERROR;
    // Up to 50 tries 10 ms apart, about half a second, because a receive that finds nothing fails
    // at once.
    for (int i = 0; i < 50 && n == SOCKET_ERROR; ++i) {
        n = rx.ReceiveFrom(buf, sizeof(buf), from, fromPort);
        if (n == SOCKET_ERROR)
            usleep(10000);
    }
    EXPECT_EQ(n, 5);
    EXPECT_EQ(from, "127.0.0.1");
    rx.Close();
    // Close must also reset the handle.
    EXPECT_EQ(rx.m_hSocket, INVALID_SOCKET);
}

TEST(Adapters, LoopbackOnlyOnRequestAndFirst)
{
    // Two-call pattern: the first call with no buffer only asks for the size and must answer
    // ERROR_BUFFER_OVERFLOW; ERROR_NO_DATA means no adapters and leaves every output untouched.
    auto list = [](std::vector<std::string>& names, std::string& firstAddr, std::string& firstMask) {
        ULONG size = 0;
        DWORD rc = GetAdaptersInfo(nullptr, &size);
        if (rc == ERROR_NO_DATA)
            return;
        ASSERT_EQ(rc, (DWORD)ERROR_BUFFER_OVERFLOW);
        std::vector<char> buf(size);
        auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buf.data());
        ASSERT_EQ(GetAdaptersInfo(info, &size), (DWORD)NO_ERROR);
        // Keeps the first adapter's first address and mask, then each description along the Next
        // chain.
        firstAddr = info->IpAddressList.IpAddress.String;
        firstMask = info->IpAddressList.IpMask.String;
        for (auto* a = info; a; a = a->Next)
            names.push_back(a->Description);
    };
    std::vector<std::string> without, with;
    std::string addr, mask;
    {
        ScopedEnv env("VORNEL_SHOW_LOOPBACK", nullptr);
        list(without, addr, mask);
    }
    for (auto& n : without)
        EXPECT_NE(n, "lo");
    ScopedEnv env("VORNEL_SHOW_LOOPBACK", "1");
    list(with, addr, mask);
    // Turning the variable on must add exactly one adapter and put it first, so addr and mask come
    // from loopback.
    ASSERT_EQ(with.size(), without.size() + 1);
    EXPECT_EQ(with.front(), "lo");
    EXPECT_EQ(addr, "127.0.0.1");
    EXPECT_EQ(mask, "255.0.0.0");
    DWORD flags = 0;
    EXPECT_TRUE(InternetGetConnectedState(&flags, 0));
    EXPECT_TRUE(flags & INTERNET_CONNECTION_LAN);
}

namespace {

// Prints a host-order address high byte first: 0x7F000001 gives 127.0.0.1.
CString FormatIpAddress(DWORD v)
{
    CString s;
    s.Format("%u.%u.%u.%u", (unsigned)(v >> 24), (unsigned)(v >> 16 & 255), (unsigned)(v >> 8 & 255),
             (unsigned)(v & 255));
    return s;
}

// What the reader takes from the socket until `last` arrives (5 s at most): each
// datagram's length and its first bytes, as far as they fit.
std::vector<std::string> ReadUntil(UdpBatchReader& reader, CAsyncSocket& rx, const std::string& last,
                                   std::vector<CString>* senders = nullptr)
{
    std::vector<std::string> got;
    // Stops once the newest entry equals `last` or after 500 rounds; it sleeps only on empty
    // rounds, so the limit is about 5 s of silence.
    for (int wait = 0; wait < 500 && (got.empty() || got.back() != last); ++wait) {
        const int n = reader.Receive(rx.m_hSocket);
        EXPECT_NE(n, SOCKET_ERROR);
        if (n <= 0)
            usleep(10000);
        for (int i = 0; i < n; ++i) {
            // A datagram larger than its slot still reports its true length, for example 17 bytes
            // in a 16-byte slot gives "too long: 17".
            got.push_back(reader.Fits(i) ? std::string(reader.Data(i), (size_t)reader.Length(i))
                                         : "too long: " + std::to_string(reader.Length(i)));
            if (senders)
                senders->push_back(FormatIpAddress(reader.SenderAddress(i)));
        }
    }
    return got;
}

} // namespace

TEST(UdpBatch, ReadsManyDatagramsInBatchesWithTheirSendersAndRealLengths)
{
    CAsyncSocket rx, tx;
    ASSERT_TRUE(rx.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
    ASSERT_TRUE(tx.Create(0, SOCK_DGRAM, 0));
    const UINT port = BoundPort(rx);
    // Slots hold 16 bytes, as the 17-byte datagram below relies on.
    UdpBatchReader reader(16, 4);
    EXPECT_EQ(reader.Receive(rx.m_hSocket), 0);  // nothing queued

    std::vector<std::string> sent;
    // Lengths run from 0 to 8, so the first datagram is empty and must still appear as its own
    // entry.
    for (int i = 0; i < 9; ++i)
        sent.push_back(std::string((size_t)i, 'a' + i));
    sent.push_back(std::string(17, 'z'));  // one byte too many for a slot
    sent.push_back("last");
    for (const std::string& s : sent)
        ASSERT_EQ(tx.SendTo(s.data(), (int)s.size(), port, "127.0.0.1"), (int)s.size());

    std::vector<CString> senders;
    sent[9] = "too long: 17";
    EXPECT_EQ(ReadUntil(reader, rx, "last", &senders), sent);
    EXPECT_EQ(senders, std::vector<CString>(sent.size(), CString("127.0.0.1")));
    // An invalid handle fails with WSAENOTSOCK instead of returning 0.
    EXPECT_EQ(reader.Receive(-1), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAENOTSOCK);
}

TEST(UdpBatch, OnlyDatagramsWithTheHeadAndALengthInRangeAreQueued)
{
    for (const std::string head : {"<QZ><FETHA><SRNUM>", "<QZ>ab"}) {
        SCOPED_TRACE(head);
        CAsyncSocket rx, tx;
        ASSERT_TRUE(rx.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
        ASSERT_TRUE(tx.Create(0, SOCK_DGRAM, 0));
        const UINT port = BoundPort(rx);
        const int most = (int)head.size() + 40;
        // The cases below show that only datagrams starting with the exact head and no shorter
        // than the head nor longer than `most` are kept, both ends inclusive.
        ASSERT_TRUE(UdpQueueOnlyHead(rx.m_hSocket, head.data(), (int)head.size(), (int)head.size(), most));

        // The case change in the second byte shows the comparison is case-sensitive, and the
        // flipped low bit in the final byte shows every head byte is checked.
        std::string lower = head;
        lower[1] = (char)std::tolower(lower[1]);
        std::string lastDiffers = head;
        lastDiffers.back() ^= 1;
        const struct {
            std::string datagram;
            bool kept;
        } cases[] = {
            {head, true},
            {head + "<08><0A010100", true},
            {head + std::string((size_t)(most - head.size()), 'x'), true},
            {head + std::string((size_t)(most - head.size() + 1), 'x'), false},
            {head.substr(0, head.size() - 1), false},
            {"", false},
            {lower + "<08><0A010100", false},
            {lastDiffers + "<08><0A010100", false},
            {"x" + head, false},
            {std::string(30, '\0'), false},
        };
        std::vector<std::string> expected;
        for (const auto& c : cases) {
            ASSERT_EQ(tx.SendTo(c.datagram.data(), (int)c.datagram.size(), port, "127.0.0.1"),
                      (int)c.datagram.size());
            if (c.kept)
                expected.push_back(c.datagram);
        }
        // Sent after all the cases, so once it is read every kept datagram before it has been read
        // too.
        const std::string last = head + "last";
        ASSERT_EQ(tx.SendTo(last.data(), (int)last.size(), port, "127.0.0.1"), (int)last.size());
        expected.push_back(last);
        UdpBatchReader reader(1024, 8);
        EXPECT_EQ(ReadUntil(reader, rx, last), expected);
    }
}
