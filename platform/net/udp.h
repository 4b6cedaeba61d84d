// Reading a datagram socket in batches, and letting the system drop the
// datagrams a reader has no use for before they take room in its queue.
#pragma once

#include "net/winsock.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <vector>

// Reads up to a batch of queued datagrams in one call. Each slot holds the
// first bytes of one datagram (up to the slot size given), its real length and
// its sender's address. The slots stay valid until the next Receive.
class UdpBatchReader {
public:
    UdpBatchReader(int slotBytes, int slots);
    UdpBatchReader(const UdpBatchReader&) = delete;
    UdpBatchReader& operator=(const UdpBatchReader&) = delete;

    // Takes what is queued on the socket now, without waiting: the number of
    // datagrams read (0 when none is queued), or SOCKET_ERROR with the last
    // error set. A datagram longer than the slot is consumed all the same.
    int Receive(SOCKET socket);

    const char* Data(int i) const { return m_data.data() + (size_t)i * m_slotBytes; }
    // The datagram's real length: above the slot size when it did not fit.
    int Length(int i) const { return m_lengths[i]; }
    bool Fits(int i) const { return m_lengths[i] <= m_slotBytes; }
    // The sender's IPv4 address, first byte highest.
    DWORD SenderAddress(int i) const;

private:
    int m_slotBytes;
    std::vector<char> m_data;
    std::vector<int> m_lengths;
    std::vector<sockaddr_in> m_senders;
    std::vector<iovec> m_iov;
    std::vector<mmsghdr> m_msgs;
};

// Asks the system to queue on the socket only the datagrams of minLength to
// maxLength bytes that begin with the `headLength` bytes of `head`; all others
// are dropped on arrival and never fill the receive buffer. Replaces what an
// earlier call asked. FALSE (and every datagram still queued) when the system
// refuses: the reader must check the heads itself either way.
BOOL UdpQueueOnlyHead(SOCKET socket, const char* head, int headLength, int minLength, int maxLength);
