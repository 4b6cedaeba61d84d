// The printer query protocol under a hostile host on the segment.
#include "PrinterQuery.h"
#include "printersim.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

TEST(PrinterQueryFlood, LargeDatagramsDoNotCrowdOutThePrintersAnswers)
{
    // Three printers answer a little after a host that sends 200 datagrams
    // of 2000 bytes for each query (600 per phase).
    PrinterSim sim;
    for (int i = 2; i <= 4; ++i) {
        SimPrinter p;
        p.address = "127.0.0." + std::to_string(i);
        p.serial = "0A010100";
        p.matrf = "REG-" + std::to_string(i);
        p.delayMs = 50;
        sim.printers.push_back(p);
    }
    SimPrinter flood;
    flood.address = "127.0.0.9";
    flood.serial = "0A010100";
    flood.matrf = "FLOOD";
    flood.mode = {{"SRNUM", "oversized"}, {"MATRF", "oversized"}};
    flood.answersPerQuery = 200;
    sim.printers.push_back(flood);
    ASSERT_TRUE(sim.Start());

    CStringArray addresses, names;
    std::vector<PrinterRow> rows;
    auto accept = [](const CString& code, CString& model) {
        model = "model " + code;
        return code == "0A01-0100";
    };
    ASSERT_TRUE(DiscoverLanPrinters("127.255.255.255", accept, addresses, names, rows));
    std::map<std::string, int> rowsPerPrinter;
    for (const PrinterRow& r : rows)
        ++rowsPerPrinter[addresses[r.nPrinter].str()];
    EXPECT_EQ(rowsPerPrinter, (std::map<std::string, int>{{"127.0.0.2", 3}, {"127.0.0.3", 3}, {"127.0.0.4", 3}}));
}

namespace {

// A datagram to `to` that leaves from the loopback address `from` (any of 127/8).
void SendFrom(int sock, const std::string& from, const sockaddr_in& to, const std::string& text)
{
    char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    iovec data{const_cast<char*>(text.data()), text.size()};
    msghdr m = {};
    m.msg_name = const_cast<sockaddr_in*>(&to);
    m.msg_namelen = sizeof(to);
    m.msg_iov = &data;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof(control);
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info = {};
    inet_pton(AF_INET, from.c_str(), &info.ipi_spec_dst);
    std::memcpy(CMSG_DATA(c), &info, sizeof(info));
    sendmsg(sock, &m, 0);
}

std::string Answer(const std::string& item, const std::string& value)
{
    char length[3];
    std::snprintf(length, sizeof length, "%02d", (int)value.size());
    return "<QZ><FETHA><" + item + "><" + length + "><" + value;
}

} // namespace

TEST(PrinterQueryFlood, AnswersFromCountlessSendersKeepTheListAndTheTimeBounded)
{
    // Two printers answer each query; then 60,000 more senders answer the serial query
    // as accepted printers, each from an address of its own.
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any = {};
    any.sin_family = AF_INET;
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    socklen_t len = sizeof any;
    getsockname(sock, reinterpret_cast<sockaddr*>(&any), &len);
    setenv("VORNEL_UDP_PORT", std::to_string(ntohs(any.sin_port)).c_str(), 1);
    timeval wait{0, 200000};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    std::atomic<bool> done{false};
    std::thread printers([&] {
        std::string answered;
        while (!done) {
            char buf[64] = {};
            sockaddr_in from = {};
            socklen_t n = sizeof from;
            const ssize_t got = recvfrom(sock, buf, sizeof buf - 1, 0, reinterpret_cast<sockaddr*>(&from), &n);
            if (got <= 0)
                continue;
            const std::string query(buf, (size_t)got);
            if (query == answered)
                continue;  // the same query sent again
            answered = query;
            const bool serial = query.find("SRNUM") != std::string::npos;
            for (const char* real : {"127.0.0.2", "127.0.0.3"})
                SendFrom(sock, real, from, Answer(serial ? "SRNUM" : "MATRF", serial ? "0A010100" : real));
            if (serial)
                for (int i = 0; i < 60000 && !done; ++i)
                    SendFrom(sock, "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), from,
                             Answer("SRNUM", "0A010100"));
        }
    });

    CStringArray addresses, names;
    std::vector<PrinterRow> rows;
    auto accept = [](const CString& code, CString& model) {
        model = "model";
        return code == "0A01-0100";
    };
    const auto start = std::chrono::steady_clock::now();
    const BOOL ran = DiscoverLanPrinters("127.255.255.255", accept, addresses, names, rows);
    const auto took = std::chrono::steady_clock::now() - start;
    done = true;
    printers.join();
    close(sock);
    unsetenv("VORNEL_UDP_PORT");

    ASSERT_TRUE(ran);
    EXPECT_LT(took, std::chrono::milliseconds(4000 + 1000));
    EXPECT_LE(addresses.GetSize(), 256);
    ASSERT_GE(addresses.GetSize(), 2);
    EXPECT_EQ(addresses[0], CString("127.0.0.2"));
    EXPECT_EQ(addresses[1], CString("127.0.0.3"));
    std::map<std::string, std::string> registrations;
    for (const PrinterRow& r : rows)
        registrations[addresses[r.nPrinter].str()] = r.strRegistration.str();
    EXPECT_EQ(registrations, (std::map<std::string, std::string>{{"127.0.0.2", "127.0.0.2"}, {"127.0.0.3", "127.0.0.3"}}));
}
