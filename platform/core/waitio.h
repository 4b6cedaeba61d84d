// Waiting for a socket without freezing the windows.
#pragma once

#include "core/wintypes.h"

// Waits up to `ms` milliseconds (negative: no limit) for `fd` to be ready for
// `events` (poll flags). Returns what poll returns: > 0 ready, 0 time-out, < 0
// error (errno set). On the GUI thread the windows keep painting and their
// timers keep running meanwhile; user input waits until the call returns.
int VafxPollFd(int fd, short events, int ms);

// The windows module says which thread is the GUI thread and how to let it
// paint while it waits.
struct VafxWaitHooks {
    bool (*isGuiThread)();
    void (*pump)();
};
void VafxSetWaitHooks(const VafxWaitHooks& hooks);
