// Window and thread timers.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndapiimpl.h"

#include <QDateTime>
#include <QTimer>

#include <mutex>
#include <unordered_map>

using namespace vafx;
using namespace vafx::wndapi;

namespace {
// Thread timers, those set with no window, keyed by id. SetTimer and KillTimer change the map
// inside OnGui, and each tick checks it before firing.
std::unordered_map<UINT_PTR, QTimer*> g_threadTimers;
// The next id for a thread timer set with nIDEvent 0. It counts up from here, so the first two
// such timers get 0x7F00 and 0x7F01.
UINT_PTR g_nextThreadTimer = 0x7F00;
}  // namespace

// A thread timer's tick: while its thread waits, once the wait has ended.
static void FireThreadTimer(DWORD thread, UINT_PTR id, TIMERPROC proc)
{
    // A tick queued before KillTimer finds its id gone and does nothing.
    if (!g_threadTimers.count(id)) return;  // killed meanwhile
    // While the thread waits, the tick is handed over as a closure that calls this function again
    // later. The killed check is then repeated at that time.
    if (DeferTimerWhileWaiting(thread, nullptr, id, [thread, id, proc] { FireThreadTimer(thread, id, proc); }))
        return;
    // The last argument is the current time in milliseconds since the epoch, cut to 32 bits by the
    // DWORD cast.
    if (proc) proc(nullptr, WM_TIMER, id, (DWORD)QDateTime::currentMSecsSinceEpoch());
}

// A window timer's WM_TIMER (or its procedure): while the window's thread
// waits, once the wait has ended.
static void FireWindowTimer(HWND hWnd, UINT_PTR id, TIMERPROC proc)
{
    WndState* st = State(hWnd);
    // A destroyed window (no state) or a killed id ends the tick here, now or when a deferred tick
    // comes back.
    if (!st || !st->timers.count(id)) return;  // killed meanwhile
    if (DeferTimerWhileWaiting(st->threadId, hWnd, id, [hWnd, id, proc] { FireWindowTimer(hWnd, id, proc); }))
        return;
    // With no procedure, the window gets WM_TIMER with the id as wParam.
    if (proc)
        proc(hWnd, WM_TIMER, id, (DWORD)QDateTime::currentMSecsSinceEpoch());
    else
        Send(st, WM_TIMER, id, 0);
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    return OnGui([&]() -> UINT_PTR {
        // The interval is at least 10 ms: 0 and 5 both become 10, and 250 stays 250.
        int ms = (int)std::max<UINT>(uElapse, 10);
        if (!hWnd) {
            // A nonzero id is kept as given. Setting it again reuses the same QTimer through the
            // map slot.
            UINT_PTR id = nIDEvent ? nIDEvent : g_nextThreadTimer++;
            DWORD thread = CurrentLogicalThread();
            QTimer*& t = g_threadTimers[id];
            if (!t) t = new QTimer;
            // Old connections are dropped first, so a timer set again calls only the new
            // procedure, once per tick.
            QObject::disconnect(t, nullptr, nullptr, nullptr);
            QObject::connect(t, &QTimer::timeout, [thread, id, lpTimerFunc] { FireThreadTimer(thread, id, lpTimerFunc); });
            // QTimer::start restarts a running timer, so setting an id again starts its interval
            // over.
            t->start(ms);
            return id;
        }
        WndState* s = Checked(hWnd);
        if (!s) return 0;
        // Window timers live in that window's own state, keyed by nIDEvent as passed.
        QTimer*& t = s->timers[nIDEvent];
        if (!t) t = new QTimer;
        QObject::disconnect(t, nullptr, nullptr, nullptr);
        QObject::connect(t, &QTimer::timeout, [hWnd, nIDEvent, lpTimerFunc] { FireWindowTimer(hWnd, nIDEvent, lpTimerFunc); });
        t->start(ms);
        return nIDEvent ? nIDEvent : 1;
    });
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    return OnGui([&]() -> BOOL {
        if (!hWnd) {
            auto it = g_threadTimers.find(uIDEvent);
            if (it == g_threadTimers.end()) return FALSE;
            delete it->second;
            g_threadTimers.erase(it);
            return TRUE;
        }
        // Returns FALSE for an unknown window or an id that has no timer.
        WndState* s = State(hWnd);
        if (!s) return FALSE;
        auto it = s->timers.find(uIDEvent);
        if (it == s->timers.end()) return FALSE;
        delete it->second;
        s->timers.erase(it);
        return TRUE;
    });
}
