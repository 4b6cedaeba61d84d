#include "core/waitio.h"

#include <poll.h>

#include <atomic>

namespace {
std::atomic<bool (*)()> g_onGui{nullptr};
std::atomic<int (*)(int, short, int)> g_waitFd{nullptr};
}

void VafxSetWaitHooks(const VafxWaitHooks& hooks)
{
    g_waitFd = hooks.waitFd;
    g_onGui = hooks.onGui;
}

int VafxPollFd(int fd, short events, int ms)
{
    bool (*onGui)() = g_onGui;
    int (*waitFd)(int, short, int) = g_waitFd;
    if (onGui && waitFd && onGui())
        return waitFd(fd, events, ms);
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, ms);
}
