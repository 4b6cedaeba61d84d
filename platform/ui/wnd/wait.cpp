// The one wait of the GUI thread. Every blocking call made on the GUI thread
// (Sleep, object and lock waits, socket and FTP waits) waits here: on the
// events themselves, in the Qt event dispatcher, with no polling. While a
// logical thread waits,
// - painting, sent messages (calls of workers), Qt's own timers and the windows
//   of other logical threads go on as usual;
// - user input for its windows is held and replayed, in order, once it no
//   longer waits;
// - timers and posted messages of its windows (and its thread messages) are
//   deferred likewise, a timer at most once however often it fired meanwhile.
// So no handler of the waiting thread runs inside its wait: a click queued
// before a Sleep runs after the handler that slept has returned.
#include "ui/wnd/wndimpl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <map>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace vafx {

namespace {

std::map<DWORD, int> g_waiting;  // logical thread -> waits in progress (GUI thread only)

// Something that reaches a waiting thread's windows and waits for the wait to end.
struct Pending {
    DWORD thread = 0;
    std::function<void()> deliver;      // a deferred posted message or timer
    QPointer<QObject> target;           // a held input event and where it goes
    std::unique_ptr<QEvent> event;
    HWND timerWnd = nullptr;            // set for a timer, which is pending at most once
    UINT_PTR timerId = 0;
    bool timer = false;
};
std::deque<Pending> g_pending;
// Held input events on their way back, with their receiver (an event of a receiver that
// was deleted meanwhile never arrives; its entry goes at the next release).
std::unordered_map<const QEvent*, QPointer<QObject>> g_replayed;

bool IsInput(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: return true;
    case QEvent::Close: return e->spontaneous();  // the window's close box
    default: return false;
    }
}

QWidget* WidgetOf(QObject* o)
{
    if (!o) return nullptr;
    if (o->isWidgetType()) return static_cast<QWidget*>(o);
    if (auto* win = qobject_cast<QWindow*>(o)) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == win) return w;
    }
    return nullptr;
}

// The logical thread whose window receives an event: that of the nearest layer
// window, not leaving a top-level window (a popup belongs to its control). Qt's
// own top-level windows (a message box, a file dialog) belong to no waiting
// thread: a worker may have opened them while the GUI thread waits for it.
bool ThreadOfReceiver(QObject* o, DWORD& thread)
{
    for (QWidget* w = WidgetOf(o); w; w = w->parentWidget()) {
        if (WndState* s = StateOfWidget(w)) {
            thread = s->threadId;
            return true;
        }
        if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) return false;
    }
    return false;
}

bool Waits(DWORD thread) { return g_waiting.count(thread) != 0; }

// A replayed event for a window that a modal window now blocks is dropped, as
// Windows drops input for a disabled window.
bool BlockedByModal(QObject* receiver)
{
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* w = WidgetOf(receiver);
    if (!modal || !w) return false;
    for (QWidget* p = w->window(); p; p = p->parentWidget() ? p->parentWidget()->window() : nullptr)
        if (p == modal) return false;
    return true;
}

class InputHold : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        // A held event comes back once its thread no longer waits; it may wait
        // again already, when the handler that waited waits once more.
        bool replayed = false;
        if (!g_replayed.empty()) {
            auto it = g_replayed.find(e);
            if (it != g_replayed.end()) {
                replayed = it->second == obj;
                g_replayed.erase(it);
            }
        }
        DWORD thread = 0;
        if (g_waiting.empty() || !(replayed || IsInput(e)) || !ThreadOfReceiver(obj, thread) || !Waits(thread))
            return replayed && BlockedByModal(obj);
        // Consecutive moves to one target keep only the last.
        if (e->type() == QEvent::MouseMove && !g_pending.empty()) {
            Pending& last = g_pending.back();
            if (last.event && last.event->type() == QEvent::MouseMove && last.target == obj) {
                last.event.reset(e->clone());
                return true;
            }
        }
        Pending p;
        p.thread = thread;
        p.target = obj;
        p.event.reset(e->clone());
        g_pending.push_back(std::move(p));
        return true;
    }
};
InputHold* g_inputHold = nullptr;

// Sends on what waited for threads that no longer wait, in the order it came.
void Release()
{
    std::deque<Pending> keep;
    std::deque<Pending> go;
    for (Pending& p : g_pending) (Waits(p.thread) ? keep : go).push_back(std::move(p));
    g_pending = std::move(keep);
    for (auto it = g_replayed.begin(); it != g_replayed.end();) it = it->second ? std::next(it) : g_replayed.erase(it);
    for (Pending& p : go) {
        if (p.event) {
            if (!p.target) continue;
            QEvent* e = p.event.release();
            g_replayed.emplace(e, p.target);
            QCoreApplication::postEvent(p.target, e);
        } else {
            QMetaObject::invokeMethod(qApp, std::move(p.deliver), Qt::QueuedConnection);
        }
    }
}

struct WaitScope {
    DWORD thread;
    explicit WaitScope(DWORD t) : thread(t) { ++g_waiting[t]; }
    ~WaitScope()
    {
        if (--g_waiting[thread] == 0) {
            g_waiting.erase(thread);
            Release();
        }
    }
};

}  // namespace

void InstallInputHold()
{
    if (g_inputHold || !QCoreApplication::instance()) return;
    g_inputHold = new InputHold;
    // Installed last, so it sees events before the layer's key filter.
    qApp->installEventFilter(g_inputHold);
}

bool ThreadWaits(DWORD thread) { return Waits(thread); }

bool DeferWhileWaiting(DWORD thread, std::function<void()> deliver)
{
    if (!Waits(thread)) return false;
    Pending p;
    p.thread = thread;
    p.deliver = std::move(deliver);
    g_pending.push_back(std::move(p));
    return true;
}

bool DeferTimerWhileWaiting(DWORD thread, HWND hWnd, UINT_PTR id, std::function<void()> fire)
{
    if (!Waits(thread)) return false;
    for (const Pending& q : g_pending)
        if (q.timer && q.timerWnd == hWnd && q.timerId == id) return true;
    Pending p;
    p.thread = thread;
    p.deliver = std::move(fire);
    p.timer = true;
    p.timerWnd = hWnd;
    p.timerId = id;
    g_pending.push_back(std::move(p));
    return true;
}

bool CanWaitOnGui() { return QCoreApplication::instance() && IsGuiThread(); }

bool WaitOnGui(const std::function<bool()>& ready, int timeoutMs, int fd, short fdEvents)
{
    if (ready()) return true;
    if (timeoutMs == 0) return false;
    InstallInputHold();  // when the Qt application was made elsewhere
    WaitScope scope(CurrentLogicalThread());
    // What may end the wait wakes the dispatcher: the deadline, the descriptor,
    // and the signallers of objects and locks (they post a wake-up event).
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, [] {});
    std::unique_ptr<QSocketNotifier> readable, writable;
    if (fd >= 0 && (fdEvents & (POLLIN | POLLPRI))) {
        readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(readable.get(), &QSocketNotifier::activated, [] {});
    }
    if (fd >= 0 && (fdEvents & POLLOUT)) {
        writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        QObject::connect(writable.get(), &QSocketNotifier::activated, [] {});
    }
    QElapsedTimer clock;
    clock.start();
    if (timeoutMs > 0) deadline.start(timeoutMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (ready()) return true;
        if (timeoutMs < 0) continue;
        qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) return false;
        if (!deadline.isActive()) deadline.start((int)left);  // a timer that fired a little early
    }
}

}  // namespace vafx
