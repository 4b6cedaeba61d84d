#include "net/netenv.h"

#include <cstdlib>
#include <cstring>

namespace {
UINT PortFromEnv(const char* name, UINT fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (*end != '\0' || n <= 0 || n > 65535)
        return fallback;
    return (UINT)n;
}
} // namespace

UINT NetPeerPort(UINT port)
{
    if (port == kFixedFtpPort)
        return PortFromEnv("VORNEL_FTP_PORT", port);
    if (port == kFixedPrinterUdpPort)
        return PortFromEnv("VORNEL_UDP_PORT", port);
    return port;
}

bool NetShowLoopback()
{
    const char* v = std::getenv("VORNEL_SHOW_LOOPBACK");
    return v && std::strcmp(v, "1") == 0;
}

DWORD NetTransferDeadlineMs()
{
    const char* v = std::getenv("VORNEL_FTP_DEADLINE_MS");
    char* end = nullptr;
    const long n = v && *v ? std::strtol(v, &end, 10) : 0;
    return n > 0 && *end == '\0' ? (DWORD)n : 30u * 60 * 1000;
}
