// Window and thread timers.
#include "ui/wnd/wndapiimpl.h"

#include <QDateTime>
#include <QTimer>

#include <mutex>
#include <unordered_map>

using namespace vafx;
using namespace vafx::wndapi;

namespace {
std::mutex g_threadTimerMutex;
std::unordered_map<UINT_PTR, QTimer*> g_threadTimers;
UINT_PTR g_nextThreadTimer = 0x7F00;
}  // namespace

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    return OnGui([&]() -> UINT_PTR {
        int ms = (int)std::max<UINT>(uElapse, 10);
        if (!hWnd) {
            UINT_PTR id = nIDEvent ? nIDEvent : g_nextThreadTimer++;
            QTimer*& t = g_threadTimers[id];
            if (!t) t = new QTimer;
            QObject::disconnect(t, nullptr, nullptr, nullptr);
            QObject::connect(t, &QTimer::timeout, [id, lpTimerFunc] {
                if (lpTimerFunc) lpTimerFunc(nullptr, WM_TIMER, id, (DWORD)QDateTime::currentMSecsSinceEpoch());
            });
            t->start(ms);
            return id;
        }
        WndState* s = Checked(hWnd);
        if (!s) return 0;
        QTimer*& t = s->timers[nIDEvent];
        if (!t) t = new QTimer;
        QObject::disconnect(t, nullptr, nullptr, nullptr);
        QObject::connect(t, &QTimer::timeout, [hWnd, nIDEvent, lpTimerFunc] {
            WndState* st = State(hWnd);
            if (!st) return;
            if (lpTimerFunc)
                lpTimerFunc(hWnd, WM_TIMER, nIDEvent, (DWORD)QDateTime::currentMSecsSinceEpoch());
            else
                Send(st, WM_TIMER, nIDEvent, 0);
        });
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
        WndState* s = State(hWnd);
        if (!s) return FALSE;
        auto it = s->timers.find(uIDEvent);
        if (it == s->timers.end()) return FALSE;
        delete it->second;
        s->timers.erase(it);
        return TRUE;
    });
}
