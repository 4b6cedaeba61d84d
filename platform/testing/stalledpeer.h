// Giving up a wait on a peer that stopped answering, as a person does: the peer process
// is stopped (SIGSTOP), the button that starts the wait is pressed, and Escape is pressed
// once the request waits on the peer. Header only, for tests of printer dialogs.
#pragma once

#include "testing/testdriver.h"
#include "ui/wnd/testhooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include <signal.h>
#include <sys/types.h>

// Whether every thread of process `pid` is stopped. SIGSTOP stops a process with threads
// only once the thread it woke has run: until then another thread (a server's I/O loop)
// still answers.
inline bool ProcessStopped(pid_t pid)
{
    std::error_code ec;
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        const size_t name = stat.rfind(')');  // the state follows the command's name
        if (name == std::string::npos || name + 2 >= stat.size())
            continue;  // a thread that ended meanwhile
        if (stat[name + 2] != 'T')
            return false;
        ++threads;
    }
    return !ec && threads > 0;
}

// The widgets of a window (the window, its controls) that wear the wait cursor.
inline int WaitCursors(CWnd* wnd)
{
    QWidget* top = vafx::WidgetOf(wnd->GetSafeHwnd());
    int n = top->cursor().shape() == Qt::WaitCursor;
    for (QWidget* w : top->findChildren<QWidget*>())
        n += w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::WaitCursor;
    return n;
}

// Whether the pointer shows the arrow over a window and over a message box up in front of
// it: no override cursor (every window, a message box too, would wear it), no wait cursor
// on the window or its controls, and the arrow on its native window.
inline bool ShowsTheArrow(CWnd* wnd)
{
    QWidget* top = vafx::WidgetOf(wnd->GetSafeHwnd());
    return QApplication::overrideCursor() == nullptr && WaitCursors(wnd) == 0 && top->windowHandle() &&
           top->windowHandle()->cursor().shape() == Qt::ArrowCursor;
}

struct GivenUpWait {
    bool stopped = false;      // the peer could be stopped
    int waitingCursors = 0;    // wait cursors of the dialog just before Escape
    bool escaped = false;      // Escape was pressed during the wait
    qint64 msToEnd = 0;        // from Escape to the end of the click
    bool messageUp = false;    // a message box came up during the click
    bool arrowUnderMessage = false;  // it showed the arrow, and so did the dialog and `below`
};

// Stops `peer`, clicks `button` of `dlg`, presses Escape once the click waits on the
// peer, and lets the peer go on once the click has returned. The first message box of the
// click (the failure) is looked at while it is up, with `dlg` and the window `below` it. A
// test may look further just before Escape (`duringWait`) and while the message is up
// (`underMessage`).
inline GivenUpWait GiveUpStalledClick(CDialog& dlg, pid_t peer, UINT button, CWnd* below = nullptr,
                                      const std::function<void()>& duringWait = nullptr,
                                      const std::function<void()>& underMessage = nullptr)
{
    GivenUpWait r;
    if (kill(peer, SIGSTOP) != 0)
        return r;
    r.stopped = TestDriver::PumpUntil([&] { return ProcessStopped(peer); });
    if (!r.stopped) {
        kill(peer, SIGCONT);
        return r;
    }
    TestDriver::OnMessageBox([&](const TestDriver::MessageBoxRecord&) {
        r.messageUp = true;
        r.arrowUnderMessage = ShowsTheArrow(&dlg) && (!below || ShowsTheArrow(below));
        if (underMessage) underMessage();
    });
    // The click handles events only while it waits; once it does so with the printer wait
    // begun (the dialog wears its wait cursor), its request waits on the stopped peer.
    const int cursorsBefore = WaitCursors(&dlg);
    QElapsedTimer sinceGivenUp;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!look.isActive() || WaitCursors(&dlg) <= cursorsBefore) return;
        look.stop();
        if (duringWait) duringWait();
        r.waitingCursors = WaitCursors(&dlg);
        sinceGivenUp.start();
        TestDriver::PressKey(&dlg, VK_ESCAPE);
    });
    look.start(5);
    TestDriver::Click(&dlg, button);
    look.stop();
    kill(peer, SIGCONT);
    TestDriver::OnMessageBox(nullptr);
    r.escaped = sinceGivenUp.isValid();
    r.msToEnd = r.escaped ? sinceGivenUp.elapsed() : 0;
    return r;
}
