/*
 * Stores the windows module's wait hooks in atomics and sends VafxPollFd to the hook's waitFd when
 * onGui reports the GUI thread, otherwise to one plain poll.
 */
#include "core/waitio.h"

#include <poll.h>

#include <atomic>

namespace {
std::atomic<bool (*)()> g_onGui{nullptr};
std::atomic<int (*)(int, short, int)> g_waitFd{nullptr};
std::atomic<void (*)()> g_enterPrinterWait{nullptr};
std::atomic<void (*)()> g_leavePrinterWait{nullptr};
std::atomic<bool (*)()> g_printerWaitCancelled{nullptr};
std::atomic<void (*)(int)> g_waitCursor{nullptr};
}

void VafxSetWaitHooks(const VafxWaitHooks& hooks)
{
    g_waitFd = hooks.waitFd;
    g_enterPrinterWait = hooks.enterPrinterWait;
    g_leavePrinterWait = hooks.leavePrinterWait;
    g_printerWaitCancelled = hooks.printerWaitCancelled;
    g_waitCursor = hooks.waitCursor;
    g_onGui = hooks.onGui;
}

VafxWaitHooks VafxCurrentWaitHooks()
{
    return {g_onGui, g_waitFd, g_enterPrinterWait, g_leavePrinterWait, g_printerWaitCancelled, g_waitCursor};
}

int VafxPollFd(int fd, short events, int ms)
{
    bool (*onGui)() = g_onGui;
    int (*waitFd)(int, short, int) = g_waitFd;
    // Each hook is loaded once, so a concurrent VafxSetWaitHooks cannot null it between the test
    // and the call.
    if (onGui && waitFd && onGui())
        return waitFd(fd, events, ms);
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, ms);
}
