// The printer query protocol under a hostile host on the segment.
#include "PrinterQuery.h"
#include "printersim.h"
#include "testing/hangbound.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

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
void SendFrom(int sock, const std::string& from, const sockaddr_in& to, const char* data, size_t size)
{
    char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    iovec iov{const_cast<char*>(data), size};
    msghdr m = {};
    m.msg_name = const_cast<sockaddr_in*>(&to);
    m.msg_namelen = sizeof(to);
    m.msg_iov = &iov;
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

void SendFrom(int sock, const std::string& from, const sockaddr_in& to, const std::string& text)
{
    SendFrom(sock, from, to, text.data(), text.size());
}

std::string Answer(const std::string& item, const std::string& value)
{
    char length[3];
    std::snprintf(length, sizeof length, "%02d", (int)value.size());
    return "<QZ><FETHA><" + item + "><" + length + "><" + value;
}

// The printers' side on a port of the test's own (VORNEL_UDP_PORT while it lives): every
// query datagram goes to `answer` with the socket to answer from and the querying socket.
class PrinterFake {
public:
    using AnswerFn = std::function<void(int sock, const std::string& query, const sockaddr_in& from)>;

    explicit PrinterFake(AnswerFn answer) : m_answer(std::move(answer))
    {
        m_sock = socket(AF_INET, SOCK_DGRAM, 0);
        if (m_sock < 0)
            return;
        sockaddr_in any = {};
        any.sin_family = AF_INET;
        if (bind(m_sock, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
            return;
        socklen_t len = sizeof any;
        getsockname(m_sock, reinterpret_cast<sockaddr*>(&any), &len);
        setenv("VORNEL_UDP_PORT", std::to_string(ntohs(any.sin_port)).c_str(), 1);
        timeval wait{0, 200000};
        setsockopt(m_sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        m_thread = std::thread([this] {
            while (!m_done) {
                char buf[64] = {};
                sockaddr_in from = {};
                socklen_t n = sizeof from;
                const ssize_t got = recvfrom(m_sock, buf, sizeof buf - 1, 0, reinterpret_cast<sockaddr*>(&from), &n);
                if (got > 0)
                    m_answer(m_sock, std::string(buf, (size_t)got), from);
            }
        });
        m_ready = true;
    }

    ~PrinterFake() { Stop(); }

    bool Ready() const { return m_ready; }

    void Stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_sock >= 0)
            close(m_sock);
        m_sock = -1;
        unsetenv("VORNEL_UDP_PORT");
    }

private:
    AnswerFn m_answer;
    int m_sock = -1;
    bool m_ready = false;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Datagrams of random bytes and random length (0 to 1,500 bytes) from 200 loopback
// addresses, sent by four threads to the socket last aimed at until the flood pauses:
// up to 64,000 datagrams a second from each thread, far more than a socket holds in a
// poll's time, without taking every core of the machine.
class JunkFlood {
public:
    JunkFlood()
    {
        for (int t = 0; t < 4; ++t)
            m_threads.emplace_back([this, t] { Send(t); });
    }

    ~JunkFlood()
    {
        m_done = true;
        for (std::thread& t : m_threads)
            t.join();
    }

    void Aim(const sockaddr_in& to)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_target = to;
        m_flooding = true;
    }

    void Pause() { m_flooding = false; }
    long long Sent() const { return m_sent; }

private:
    void Send(int thread)
    {
        const int sock = socket(AF_INET, SOCK_DGRAM, 0);
        std::mt19937 random(1234u + thread);
        std::vector<char> junk(1500 + 64);
        for (char& c : junk)
            c = (char)random();
        std::vector<std::string> senders;
        for (int i = thread; i < 200; i += 4)
            senders.push_back("127.0." + std::to_string(10 + i / 100) + "." + std::to_string(1 + i % 100));
        for (size_t n = 0; !m_done;) {
            if (!m_flooding) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            sockaddr_in to;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                to = m_target;
            }
            for (int burst = 0; burst < 64; ++burst, ++n)
                SendFrom(sock, senders[n % senders.size()], to, junk.data() + random() % 64, random() % 1501);
            m_sent += 64;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(sock);
    }

    std::mutex m_lock;
    sockaddr_in m_target = {};
    std::atomic<bool> m_flooding{false};
    std::atomic<bool> m_done{false};
    std::atomic<long long> m_sent{0};
    std::vector<std::thread> m_threads;
};

bool AcceptTheModel(const CString& code, CString& model)
{
    model = "model";
    return code == "0A01-0100";
}

// A search on this machine and build in which the two printers answer and nothing else
// comes: its phases last their fixed time, and what it takes is the measure of a flooded one.
HangBound PlainSearch()
{
    PrinterFake printers([](int sock, const std::string& query, const sockaddr_in& from) {
        const bool serial = query.find("SRNUM") != std::string::npos;
        for (const char* real : {"127.0.0.2", "127.0.0.3"})
            SendFrom(sock, real, from, Answer(serial ? "SRNUM" : "MATRF", serial ? "0A010100" : real));
    });
    CStringArray addresses, names;
    std::vector<PrinterRow> rows;
    HangBound bound;
    bound.TimePlain([&] { EXPECT_TRUE(DiscoverLanPrinters("127.255.255.255", AcceptTheModel, addresses, names, rows)); });
    EXPECT_EQ(addresses.GetSize(), 2);
    return bound;
}

} // namespace

TEST(PrinterQueryFlood, AnswersFromCountlessSendersKeepTheListAndTheTimeBounded)
{
    // Two printers answer each query; then 60,000 more senders answer the serial query
    // as accepted printers, each from an address of its own.
    const HangBound bound = PlainSearch();
    std::string answered;
    std::atomic<bool> stopping{false};
    PrinterFake printers([&](int sock, const std::string& query, const sockaddr_in& from) {
        if (query == answered)
            return;  // the same query sent again
        answered = query;
        const bool serial = query.find("SRNUM") != std::string::npos;
        for (const char* real : {"127.0.0.2", "127.0.0.3"})
            SendFrom(sock, real, from, Answer(serial ? "SRNUM" : "MATRF", serial ? "0A010100" : real));
        if (serial)
            for (int i = 0; i < 60000 && !stopping; ++i)
                SendFrom(sock, "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), from,
                         Answer("SRNUM", "0A010100"));
    });
    ASSERT_TRUE(printers.Ready());

    CStringArray addresses, names;
    std::vector<PrinterRow> rows;
    const auto start = std::chrono::steady_clock::now();
    const BOOL ran = DiscoverLanPrinters("127.255.255.255", AcceptTheModel, addresses, names, rows);
    const auto took = std::chrono::steady_clock::now() - start;
    stopping = true;
    printers.Stop();

    ASSERT_TRUE(ran);
    EXPECT_TRUE(bound.Holds(took, {}, 1));
    EXPECT_LE(addresses.GetSize(), 256);
    ASSERT_GE(addresses.GetSize(), 2);
    EXPECT_EQ(addresses[0], CString("127.0.0.2"));
    EXPECT_EQ(addresses[1], CString("127.0.0.3"));
    std::map<std::string, std::string> registrations;
    for (const PrinterRow& r : rows)
        registrations[addresses[r.nPrinter].str()] = r.strRegistration.str();
    EXPECT_EQ(registrations, (std::map<std::string, std::string>{{"127.0.0.2", "127.0.0.2"}, {"127.0.0.3", "127.0.0.3"}}));
}

TEST(PrinterQueryFlood, JunkFromManySendersLeavesEveryAnswerOfThePrinters)
{
    // From the first query of a search on, the searching socket is flooded with junk;
    // of two printers, one answers every query at once and the other 100 ms later.
    const HangBound bound = PlainSearch();
    JunkFlood flood;
    PrinterFake printers([&](int sock, const std::string& query, const sockaddr_in& from) {
        flood.Aim(from);
        const bool serial = query.find("SRNUM") != std::string::npos;
        for (const char* real : {"127.0.0.2", "127.0.0.3"}) {
            SendFrom(sock, real, from, Answer(serial ? "SRNUM" : "MATRF", serial ? "0A010100" : real));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    ASSERT_TRUE(printers.Ready());

    std::string times;
    for (int run = 0; run < 10; ++run) {
        CStringArray addresses, names;
        std::vector<PrinterRow> rows;
        const auto start = std::chrono::steady_clock::now();
        const BOOL ran = DiscoverLanPrinters("127.255.255.255", AcceptTheModel, addresses, names, rows);
        const auto took = std::chrono::steady_clock::now() - start;
        flood.Pause();
        times += std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ";

        EXPECT_TRUE(ran);
        EXPECT_TRUE(bound.Holds(took, {}, 1)) << "run " << run;
        std::vector<std::string> listed;
        for (INT_PTR i = 0; i < addresses.GetSize(); ++i)
            listed.push_back(addresses[i].str());
        EXPECT_EQ(listed, (std::vector<std::string>{"127.0.0.2", "127.0.0.3"})) << "run " << run;
        std::map<std::string, int> rowsPerPrinter;
        for (const PrinterRow& r : rows)
            ++rowsPerPrinter[addresses[r.nPrinter].str() + " " + r.strRegistration.str()];
        EXPECT_EQ(rowsPerPrinter, (std::map<std::string, int>{{"127.0.0.2 127.0.0.2", 3}, {"127.0.0.3 127.0.0.3", 3}}))
            << "run " << run;
    }
    printers.Stop();
    RecordProperty("discovery_ms", times);
    std::printf("discovery times under the flood (ms): %s; junk datagrams sent: %lld\n", times.c_str(), flood.Sent());
}

TEST(PrinterQueryFlood, FreeSpaceAnswerIsTakenUnderAJunkFlood)
{
    // The socket that asks is flooded with junk from the first query on; the printer
    // answers each of the three queries 100 ms apart, after a host that is not it.
    JunkFlood flood;
    PrinterFake printer([&](int sock, const std::string&, const sockaddr_in& from) {
        flood.Aim(from);
        SendFrom(sock, "127.0.0.3", from, Answer("FREES", "1"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SendFrom(sock, "127.0.0.2", from, Answer("FREES", "8388608"));
    });
    ASSERT_TRUE(printer.Ready());
    for (int run = 0; run < 5; ++run) {
        DWORD bytes = 0;
        EXPECT_TRUE(QueryPrinterFreeSpace("127.0.0.2", bytes)) << "run " << run;
        flood.Pause();
        EXPECT_EQ(bytes, 8388608u) << "run " << run;
    }
}
