#include "net/netenv.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// The positive decimal number of an environment variable, at most `max`; the
// fallback when the variable is unset, empty or anything else.
long long EnvNumber(const char* name, long long fallback, long long max)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    char* end = nullptr;
    const long long n = std::strtoll(v, &end, 10);
    if (*end != '\0' || n <= 0 || n > max)
        return fallback;
    return n;
}
} // namespace

UINT NetPeerPort(UINT port)
{
    if (port == kFixedFtpPort)
        return (UINT)EnvNumber("VORNEL_FTP_PORT", port, 65535);
    if (port == kFixedPrinterUdpPort)
        return (UINT)EnvNumber("VORNEL_UDP_PORT", port, 65535);
    return port;
}

bool NetShowLoopback()
{
    const char* v = std::getenv("VORNEL_SHOW_LOOPBACK");
    return v && std::strcmp(v, "1") == 0;
}

DWORD NetTransferDeadlineMs(DWORD fallback)
{
    return (DWORD)EnvNumber("VORNEL_FTP_DEADLINE_MS", fallback, UINT32_MAX);
}

DWORD NetAbortReplyMs(DWORD fallback)
{
    return (DWORD)EnvNumber("VORNEL_FTP_ABORT_MS", fallback, 600000);
}
