// Waiting for a socket without freezing the windows.
#pragma once

#include "core/wintypes.h"

// Waits up to `ms` milliseconds (negative: no limit) for `fd` to be ready for
// `events` (poll flags). Returns what poll returns: > 0 ready, 0 time-out, < 0
// error (errno set). On the GUI thread this is the windows module's one wait:
// the windows keep painting, user input, timers and posted messages of the
// waiting thread's windows wait until the call returns.
int VafxPollFd(int fd, short events, int ms);

// The windows module says when a wait is the GUI thread's and how it waits, keeps
// the printer-wait scopes of the GUI thread's logical threads, and shows the
// application's wait cursor (waitCursor(1) begins it, waitCursor(-1) ends it, as
// CWinApp::DoWaitCursor).
struct VafxWaitHooks {
    bool (*onGui)();
    int (*waitFd)(int fd, short events, int ms);
    void (*enterPrinterWait)();
    void (*leavePrinterWait)();
    bool (*printerWaitCancelled)();
    void (*waitCursor)(int code);
};
void VafxSetWaitHooks(const VafxWaitHooks& hooks);
// The hooks as last set (all null before).
VafxWaitHooks VafxCurrentWaitHooks();
