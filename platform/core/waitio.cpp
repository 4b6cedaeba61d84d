#include "core/waitio.h"

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace {
std::atomic<bool (*)()> g_isGui{nullptr};
std::atomic<void (*)()> g_pump{nullptr};
constexpr int kSliceMs = 15;
}

void VafxSetWaitHooks(const VafxWaitHooks& hooks)
{
    g_pump = hooks.pump;
    g_isGui = hooks.isGuiThread;
}

int VafxPollFd(int fd, short events, int ms)
{
    bool (*isGui)() = g_isGui;
    void (*pump)() = g_pump;
    pollfd p{fd, events, 0};
    if (!isGui || !pump || !isGui())
        return ::poll(&p, 1, ms);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        int slice = kSliceMs;
        if (ms >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < slice)
                slice = left > 0 ? (int)left : 0;
        }
        p.revents = 0;
        int n = ::poll(&p, 1, slice);
        if (n != 0)
            return n;
        if (ms >= 0 && Clock::now() >= deadline)
            return 0;
        pump();
    }
}
