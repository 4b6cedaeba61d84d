/*
 * Lists this machine's network interfaces from getifaddrs and hands them out in the Windows
 * IP_ADAPTER_INFO layout. getifaddrs returns one entry per address, so entries are merged into one
 * record per interface name. NetUsableInterfaces keeps the interfaces that are up and have an IPv4
 * address, and keeps loopback only when NetShowLoopback allows it. GetAdaptersInfo packs those
 * records into the caller's buffer using the usual ask-for-size-then-fill protocol.
 */
#include "net/iphlp.h"
#include "net/netenv.h"
#include "net/netif.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <string>
#include <vector>

std::vector<NetInterface> NetListInterfaces()
{
    std::vector<NetInterface> list;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return list;
    // Linear search by name, so records keep the order in which each interface first appears.
    auto find = [&](const char* name) -> NetInterface& {
        for (auto& i : list)
            if (i.name == name)
                return i;
        list.push_back(NetInterface{});
        list.back().name = name;
        return list.back();
    };
    for (ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_name || !a->ifa_addr)
            continue;
        NetInterface& itf = find(a->ifa_name);
        // The flags are ORed over all entries: an interface counts as up if any one of its entries
        // is both up and running.
        itf.up = itf.up || ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING));
        itf.loopback = itf.loopback || (a->ifa_flags & IFF_LOOPBACK);
        if (a->ifa_addr->sa_family == AF_INET) {
            char addr[INET_ADDRSTRLEN] = "0.0.0.0", mask[INET_ADDRSTRLEN] = "0.0.0.0";
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, addr, sizeof(addr));
            if (a->ifa_netmask)
                inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, mask,
                          sizeof(mask));
            itf.ipv4.push_back({addr, mask});
        } else if (a->ifa_addr->sa_family == AF_PACKET) {
            auto* ll = reinterpret_cast<sockaddr_ll*>(a->ifa_addr);
            // The hardware address is capped at 8 bytes; an Ethernet entry with sll_halen 6 stores
            // 6 bytes.
            itf.hwaddr.assign(ll->sll_addr, ll->sll_addr + std::min<int>(ll->sll_halen, 8));
        }
    }
    freeifaddrs(all);
    // Loopback goes first when it is listed at all, so that a caller taking
    // the first adapter stays on this machine.
    std::stable_partition(list.begin(), list.end(), [](const NetInterface& i) { return i.loopback; });
    return list;
}

std::vector<NetInterface> NetUsableInterfaces()
{
    std::vector<NetInterface> out;
    for (auto& i : NetListInterfaces())
        if (i.up && !i.ipv4.empty() && (!i.loopback || NetShowLoopback()))
            out.push_back(i);
    return out;
}

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO pAdapterInfo, PULONG pOutBufLen)
{
    if (!pOutBufLen)
        return ERROR_INVALID_PARAMETER;
    std::vector<NetInterface> list = NetUsableInterfaces();
    if (list.empty())
        return ERROR_NO_DATA;
    // The first IPv4 address fits inside IP_ADAPTER_INFO, and each further one needs its own
    // IP_ADDR_STRING. Every usable interface has at least one address, so size() - 1 cannot wrap.
    // For example, adapters with 3 and 1 addresses need 2 adapter records plus 2 address nodes.
    size_t extra = 0;
    for (auto& i : list)
        extra += i.ipv4.size() - 1;
    size_t need = list.size() * sizeof(IP_ADAPTER_INFO) + extra * sizeof(IP_ADDR_STRING);
    // A null or too-small buffer gets the required size back, so the caller can allocate that much
    // and call again.
    if (!pAdapterInfo || *pOutBufLen < need) {
        *pOutBufLen = (ULONG)need;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(pAdapterInfo, 0, need);
    // The extra address nodes sit right after the adapter array, and `more` hands them out in
    // order.
    auto* more = reinterpret_cast<IP_ADDR_STRING*>(pAdapterInfo + list.size());
    // Truncates to cap - 1 bytes and always terminates the string.
    auto copyText = [](char* dst, size_t cap, const std::string& s) {
        size_t n = std::min(cap - 1, s.size());
        std::memcpy(dst, s.data(), n);
        dst[n] = '\0';
    };
    for (size_t k = 0; k < list.size(); ++k) {
        const NetInterface& itf = list[k];
        IP_ADAPTER_INFO& rec = pAdapterInfo[k];
        rec.Next = k + 1 < list.size() ? &pAdapterInfo[k + 1] : nullptr;
        rec.Index = rec.ComboIndex = if_nametoindex(itf.name.c_str());
        copyText(rec.AdapterName, sizeof(rec.AdapterName), itf.name);
        copyText(rec.Description, sizeof(rec.Description), itf.name);
        rec.AddressLength = (UINT)itf.hwaddr.size();
        std::memcpy(rec.Address, itf.hwaddr.data(), itf.hwaddr.size());
        rec.Type = itf.loopback ? MIB_IF_TYPE_LOOPBACK : MIB_IF_TYPE_ETHERNET;
        IP_ADDR_STRING* node = &rec.IpAddressList;
        // The first address fills the embedded IpAddressList; each later one takes the next free
        // node and is linked from the previous one.
        for (size_t a = 0; a < itf.ipv4.size(); ++a) {
            if (a > 0) {
                node->Next = more;
                node = more++;
            }
            copyText(node->IpAddress.String, sizeof(node->IpAddress.String), itf.ipv4[a].address);
            copyText(node->IpMask.String, sizeof(node->IpMask.String), itf.ipv4[a].mask);
        }
        rec.CurrentIpAddress = &rec.IpAddressList;
    }
    return NO_ERROR;
}
