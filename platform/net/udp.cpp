/*
 * Reads queued UDP datagrams many at a time with recvmmsg, and attaches a classic BPF filter so
 * the kernel queues only datagrams of the expected length and leading bytes. UdpBatchReader keeps
 * one fixed-size slot per message; each header points into the reader's own vectors, sized once in
 * the constructor. Receive fills the lengths and senders of the first n slots only.
 */
#include "net/udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <linux/filter.h>
#include <sys/socket.h>

#include <utility>

// For example 2048-byte slots times 16 give a 32 KiB buffer, slot i starting at byte 2048*i.
UdpBatchReader::UdpBatchReader(int slotBytes, int slots)
    : m_slotBytes(slotBytes), m_data((size_t)slotBytes * (size_t)slots), m_lengths((size_t)slots),
      m_senders((size_t)slots), m_iov((size_t)slots), m_msgs((size_t)slots)
{
    for (size_t i = 0; i < m_msgs.size(); ++i) {
        m_iov[i] = {m_data.data() + i * (size_t)m_slotBytes, (size_t)m_slotBytes};
        m_msgs[i].msg_hdr.msg_name = &m_senders[i];
        m_msgs[i].msg_hdr.msg_iov = &m_iov[i];
        m_msgs[i].msg_hdr.msg_iovlen = 1;
    }
}

int UdpBatchReader::Receive(SOCKET socket)
{
    // The sender length is written back by the kernel, so it is reset before every call.
    for (mmsghdr& m : m_msgs)
        m.msg_hdr.msg_namelen = sizeof(sockaddr_in);
    // MSG_TRUNC: each length is the datagram's real one, so one that did not fit shows.
    const int n = ::recvmmsg(socket, m_msgs.data(), (unsigned)m_msgs.size(), MSG_DONTWAIT | MSG_TRUNC, nullptr);
    // MSG_DONTWAIT never blocks; an empty queue yields 0, not an error.
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        WSASetLastError(WSAErrorFromErrno(errno));
        return SOCKET_ERROR;
    }
    for (int i = 0; i < n; ++i)
        m_lengths[(size_t)i] = (int)m_msgs[(size_t)i].msg_len;
    return n;
}

DWORD UdpBatchReader::SenderAddress(int i) const { return ntohl(m_senders[(size_t)i].sin_addr.s_addr); }

BOOL UdpQueueOnlyHead(SOCKET socket, const char* head, int headLength, int minLength, int maxLength)
{
    // The program sees a UDP datagram from its 8-byte header on: lengths and offsets count it.
    constexpr unsigned kUdpHeader = 8;
    std::vector<sock_filter> code;
    // The tests that end in the drop: where each is, and whether it drops when it holds.
    std::vector<std::pair<size_t, bool>> drops;
    auto dropWhen = [&](unsigned short test, unsigned value, bool holds) {
        drops.push_back({code.size(), holds});
        code.push_back(BPF_JUMP(BPF_JMP | test | BPF_K, value, 0, 0));
    };
    // Loads the whole length, header included, so both bounds add the 8 header bytes.
    code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0));
    dropWhen(BPF_JGE, kUdpHeader + (unsigned)minLength, false);
    dropWhen(BPF_JGT, kUdpHeader + (unsigned)maxLength, true);
    // Compares the head in 4-, 2- and 1-byte loads, built big-endian as BPF_ABS reads them; a
    // 7-byte head gives loads of 4, 2 and 1.
    for (int at = 0; at < headLength;) {
        const int size = headLength - at >= 4 ? 4 : headLength - at >= 2 ? 2 : 1;
        unsigned value = 0;
        for (int k = 0; k < size; ++k)
            value = value << 8 | (unsigned char)head[at + k];
        const unsigned short width = size == 4 ? BPF_W : size == 2 ? BPF_H : BPF_B;
        code.push_back(BPF_STMT(BPF_LD | width | BPF_ABS, kUdpHeader + (unsigned)at));
        dropWhen(BPF_JEQ, value, false);
        at += size;
    }
    code.push_back(BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu));  // queue it whole
    const size_t drop = code.size();
    code.push_back(BPF_STMT(BPF_RET | BPF_K, 0));
    // Jump offsets count from the next instruction and fit one byte, so a head too long to reach
    // the drop within 255 makes the call fail.
    for (const auto& [at, holds] : drops) {
        const size_t offset = drop - at - 1;
        if (offset > 255)
            return FALSE;
        (holds ? code[at].jt : code[at].jf) = (unsigned char)offset;
    }
    sock_fprog program{(unsigned short)code.size(), code.data()};
    if (::setsockopt(socket, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof(program)) != 0) {
        WSASetLastError(WSAErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
