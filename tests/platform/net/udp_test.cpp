#include "net/net.h"
#include "net/netenv.h"
#include "testing/scopedenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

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
    EXPECT_EQ(rx.ReceiveFrom(buf, sizeof(buf), from, fromPort), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);

    const char query[] = "<QZ><FETHQ><SRNUM>";
    ASSERT_EQ(tx.SendTo(query, 18, port, "127.0.0.1"), 18);
    std::string big(2000, 'x');
    ASSERT_EQ(tx.SendTo(big.data(), (int)big.size(), port, "127.0.0.1"), 2000);
    ASSERT_EQ(tx.SendTo(query, 18, port, "127.0.0.1"), 18);

    EXPECT_EQ(rx.ReceiveFrom(buf, sizeof(buf), from, fromPort), 18);
    EXPECT_EQ(std::string(buf, 18), query);
    EXPECT_EQ(from, "127.0.0.1");
    EXPECT_EQ(fromPort, BoundPort(tx));
    // Too large for the buffer: an error, and the datagram is gone.
    EXPECT_EQ(rx.ReceiveFrom(buf, sizeof(buf), from, fromPort), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEMSGSIZE);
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
    EXPECT_EQ(tx.SendTo("x", 1, port, "127.255.255.255"), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEACCES);

    BOOL on = TRUE;
    ASSERT_TRUE(tx.SetSockOpt(SO_BROADCAST, &on, sizeof(on)));
    ScopedEnv env("VORNEL_UDP_PORT", std::to_string(port).c_str());
    EXPECT_EQ(tx.SendTo("hello", 5, kFixedPrinterUdpPort, "127.255.255.255"), 5);
    char buf[64];
    CString from;
    UINT fromPort = 0;
    int n = SOCKET_ERROR;
    for (int i = 0; i < 50 && n == SOCKET_ERROR; ++i) {
        n = rx.ReceiveFrom(buf, sizeof(buf), from, fromPort);
        if (n == SOCKET_ERROR)
            usleep(10000);
    }
    EXPECT_EQ(n, 5);
    EXPECT_EQ(from, "127.0.0.1");
    rx.Close();
    EXPECT_EQ(rx.m_hSocket, INVALID_SOCKET);
}

TEST(Adapters, LoopbackOnlyOnRequestAndFirst)
{
    auto list = [](std::vector<std::string>& names, std::string& firstAddr, std::string& firstMask) {
        ULONG size = 0;
        DWORD rc = GetAdaptersInfo(nullptr, &size);
        if (rc == ERROR_NO_DATA)
            return;
        ASSERT_EQ(rc, (DWORD)ERROR_BUFFER_OVERFLOW);
        std::vector<char> buf(size);
        auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buf.data());
        ASSERT_EQ(GetAdaptersInfo(info, &size), (DWORD)NO_ERROR);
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
    ASSERT_EQ(with.size(), without.size() + 1);
    EXPECT_EQ(with.front(), "lo");
    EXPECT_EQ(addr, "127.0.0.1");
    EXPECT_EQ(mask, "255.0.0.0");
    DWORD flags = 0;
    EXPECT_TRUE(InternetGetConnectedState(&flags, 0));
    EXPECT_TRUE(flags & INTERNET_CONNECTION_LAN);
}
