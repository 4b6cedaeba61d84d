// What the files of the window core share: the dispatch depth guard, the message being
// dispatched, the GUI thread's invoker and key filter. Not for programs.
#pragma once
#include "ui/wnd/wndimpl.h"

#include <QEvent>
#include <QObject>

namespace vafx {

// ---- handle table (wndhandles.cpp)
// The tables change only on the GUI thread, where windows are made and destroyed: that
// thread reads them without the lock (every message it dispatches looks a window up),
// other threads read them under the lock the changes take.
extern thread_local bool t_tableOwner;

// Held while a message is dispatched: windows destroyed meanwhile are freed once the
// outermost dispatch has ended.
struct DepthGuard {
    DepthGuard();
    ~DepthGuard();
};

// ---- dispatch (wnddispatch.cpp)
struct CurrentMsg {
    MSG msg;
    WndState* state;  // the window msg.hwnd names
    CurrentMsg* prev;
};
extern thread_local CurrentMsg* t_current;  // the message being dispatched on this thread

const QEvent::Type kPostedEvent = static_cast<QEvent::Type>(QEvent::User + 702);

struct PostedEvent : QEvent {
    PostedEvent(const MSG& m) : QEvent(kPostedEvent), msg(m) {}
    MSG msg;
};

void DeliverPosted(const MSG& m);

// ---- the GUI thread (wndthread.cpp)
// Runs calls and delivers posted messages on the GUI thread.
class Invoker : public QObject {
public:
    bool event(QEvent* e) override;
};
extern Invoker* g_invoker;

// ---- keyboard (wndkeys.cpp)
// Key presses reach PreTranslateMessage of the target's windows before the control.
class KeyFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override;
    int bypass = 0;
};
extern KeyFilter* g_keyFilter;

}  // namespace vafx
