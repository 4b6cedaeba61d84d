// The one wait of the GUI thread. Every blocking call made on the GUI thread
// (Sleep, object and lock waits, socket and FTP waits) waits here: on the
// events themselves, in the Qt event dispatcher, with no polling. While a
// logical thread waits,
// - painting, sent messages (calls of workers), Qt's own timers and the windows
//   of other logical threads go on as usual;
// - user input for its windows is held and replayed, in order, once it no
//   longer waits (a touch through Qt's touch delivery, which makes a click of
//   it; Qt's question before a key press is asked again then, not held); a
//   drag or drop is refused;
// - timers and posted messages of its windows (and its thread messages) are
//   deferred likewise, a timer at most once however often it fired meanwhile.
// So no handler of the waiting thread runs inside its wait: a click queued
// before a Sleep runs after the handler that slept has returned.
#include "core/handover.h"
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QTouchEvent>
#include <QWindow>
#include <QtGui/qtestsupport_gui.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <strings.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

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

// What reaches a window whatever its state (its top-level window disabled, or its logical
// thread waiting): painting, timers and posted calls, and the bookkeeping of the window system
// and of Qt (geometry and visibility, activation and focus, the pointer passing over, layout,
// style and language). Nothing here acts for the user.
bool Passes(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Expose:
    case QEvent::Timer:
    case QEvent::ZeroTimerEvent:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::WindowStateChange:
    case QEvent::PlatformSurface:
    case QEvent::WinIdChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::OrientationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::ApplicationStateChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::DragLeave:
    case QEvent::LayoutRequest:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::StyleChange:
    case QEvent::StyleAnimationUpdate:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ApplicationWindowIconChange:
    case QEvent::ApplicationLayoutDirectionChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ThemeChange:
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
    case QEvent::KeyboardLayoutChange:
    case QEvent::CursorChange:
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::InputMethodQuery: return true;
    default: return false;
    }
}

// A file or item dragged over a window or dropped on it.
bool IsDrop(const QEvent* e)
{
    const QEvent::Type t = e->type();
    return t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop;
}

// The user's input: everything else the window system delivers (its close box among it),
// Qt's input events however they come (held ones come back posted), and what Qt makes of
// input on its way to a window without the window system's mark: a shortcut, an input
// method's text, a gesture, a drag and drop.
bool IsInput(const QEvent* e)
{
    if (Passes(e)) return false;
    if (e->spontaneous() || e->isInputEvent() || IsDrop(e)) return true;
    switch (e->type()) {
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::Gesture:
    case QEvent::GestureOverride: return true;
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

// Whether an event goes to a layer window whose top-level window is disabled (the owner
// of a modal window, as Windows disables it).
WndState* DisabledWindowOf(QObject* receiver)
{
    QWidget* w = WidgetOf(receiver);
    WndState* top = w ? StateOfWidget(w->window()) : nullptr;
    return top && WindowDisabled(top) ? top : nullptr;
}

bool InDisabledWindow(QObject* receiver) { return DisabledWindowOf(receiver) != nullptr; }

// A replayed event for a window that a modal window now blocks is dropped, as
// Windows drops input for a disabled window.
bool BlockedByModal(QObject* receiver)
{
    if (InDisabledWindow(receiver)) return true;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* w = WidgetOf(receiver);
    if (!modal || !w) return false;
    for (QWidget* p = w->window(); p; p = p->parentWidget() ? p->parentWidget()->window() : nullptr)
        if (p == modal) return false;
    return true;
}

// The printer wait scopes of a logical thread: how deep, whether the user gave
// up, and the cursors its windows had before the wait cursor.
struct PrinterWait {
    int depth = 0;
    bool cancelled = false;
    bool cancelPressed = false;  // the press that cancelled: its release is swallowed too
    std::vector<std::pair<QPointer<QWidget>, std::optional<QCursor>>> cursors;
};
std::map<DWORD, PrinterWait> g_printerWaits;  // GUI thread only

PrinterWait* PrinterWaitOf(DWORD thread)
{
    auto it = g_printerWaits.find(thread);
    return it == g_printerWaits.end() ? nullptr : &it->second;
}

// Every shown window of the thread, and each of their controls with a cursor of
// its own, takes the wait cursor. An owned window (a dialog) is a Qt child of its
// owner, so its controls are taken with its own window only: met again among the
// owner's children, they would be kept with the wait cursor as theirs.
void ShowWaitCursor(DWORD thread, PrinterWait& w)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        DWORD owner = 0;
        if (!top->isVisible() || !ThreadOfReceiver(top, owner) || owner != thread) continue;
        std::vector<QWidget*> widgets{top};
        for (QWidget* child : top->findChildren<QWidget*>())
            if (child->window() == top && child->testAttribute(Qt::WA_SetCursor)) widgets.push_back(child);
        for (QWidget* x : widgets) {
            std::optional<QCursor> before;
            if (x->testAttribute(Qt::WA_SetCursor)) before = x->cursor();
            w.cursors.emplace_back(x, before);
            x->setCursor(Qt::WaitCursor);
        }
    }
}

void RestoreCursors(PrinterWait& w)
{
    for (auto& [widget, before] : w.cursors) {
        if (!widget) continue;
        if (before) widget->setCursor(*before);
        else widget->unsetCursor();
    }
    w.cursors.clear();
}

// The Cancel button (a layer button with the id IDCANCEL) a mouse event is for.
bool IsCancelButton(QObject* receiver, QEvent* e)
{
    QWidget* w = WidgetOf(receiver);
    if (w && !receiver->isWidgetType()) {
        // An event of the top-level window: the control under the mouse.
        QWidget* under = w->childAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        if (under) w = under;
    }
    for (; w; w = w->parentWidget()) {
        if (WndState* s = StateOfWidget(w))
            return (s->style & WS_CHILD) && s->id == IDCANCEL && s->cls && strcasecmp(s->cls->name, "Button") == 0 &&
                   w->isEnabled();
        if (w->isWindow()) break;
    }
    return false;
}

// Escape or a click on Cancel in a window of a thread in a printer wait ends the
// wait; the key or click is used up by that.
bool CancelsPrinterWait(QObject* receiver, QEvent* e, DWORD thread)
{
    PrinterWait* w = PrinterWaitOf(thread);
    if (!w || w->depth == 0) return false;
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
        if (e->type() == QEvent::KeyPress) w->cancelled = true;
        return w->cancelled;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton || !IsCancelButton(receiver, e)) return false;
        w->cancelled = w->cancelPressed = true;
        return true;
    case QEvent::MouseButtonRelease:
        if (!w->cancelPressed || static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        w->cancelPressed = false;
        return true;
    default: return false;
    }
}

// A held event comes back posted to where it went, except a touch of a touch screen that the
// window system gave a window: Qt makes a click of a touch that no control takes only as the
// touch comes from the window system, so the touch goes back to Qt that way (QtGui's own entry,
// which its test support exports). Whether it went back so.
bool ReplayedThroughTheWindowSystem(QObject* receiver, QEvent* e)
{
    auto* window = qobject_cast<QWindow*>(receiver);
    const QEvent::Type t = e->type();
    if (!window || (t != QEvent::TouchBegin && t != QEvent::TouchUpdate && t != QEvent::TouchEnd)) return false;
    auto* touch = static_cast<QTouchEvent*>(e);
    qt_handleTouchEventv2(window, touch->pointingDevice(), touch->points(), touch->modifiers());
    return true;
}

class InputHold : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        TakeOver(e);  // the first look at an event a worker may have posted
        // The user's input for a disabled window goes nowhere, its close box and a drop
        // included (the drag shows it cannot drop there); a click brings up the question
        // that holds it.
        if (IsInput(e)) {
            if (WndState* top = DisabledWindowOf(obj)) {
                if (e->type() == QEvent::MouseButtonPress && e->spontaneous()) {
                    const HWND h = top->hwnd;
                    QTimer::singleShot(0, qApp, [h] { ModalScope::ActivateQuestionOf(h); });
                }
                e->ignore();
                return true;
            }
        }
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
        if (g_waiting.empty() || !(replayed || IsInput(e)) || !ThreadOfReceiver(obj, thread) || !Waits(thread)) {
            if (!replayed) return false;
            return BlockedByModal(obj) || ReplayedThroughTheWindowSystem(obj, e);
        }
        // A drag is refused, not held: its source asks now and is gone when the wait ends.
        if (IsDrop(e)) {
            e->ignore();
            return true;
        }
        if (!replayed && CancelsPrinterWait(obj, e, thread)) return true;
        // Before a key press, Qt asks the control with the focus whether it takes the key as its
        // own (a combo box's open list picks its item on Enter there), and asks again before
        // every key press that does not come from the window system, a held one coming back
        // included. So the question is not held, or the key would act twice: meanwhile no
        // control takes the key, and the key press that follows is held.
        if (e->type() == QEvent::ShortcutOverride) return true;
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

// A window that a modal window blocks shows the arrow, as a disabled window does on
// Windows. Qt keeps the cursor it last gave the window, and gives a control's cursor to
// its whole window when the control changes (enabled, disabled, a cursor set) while the
// pointer was last in another window: a text field enabled meanwhile would show its text
// cursor over every control of the blocked window, and a disabled control given a cursor
// (a printer wait's) takes the window's cursor away. A window without a cursor shows its
// parent's, the X server's own black X where no window manager frames it, while Qt reads its
// cursor as the arrow: the arrow is set whatever Qt reads. Once no longer blocked, the
// window gets back the cursor of what is under the pointer.
class BlockedWindowArrow : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        TakeOver(e);  // the first look at an event a worker may have posted
        QEvent::Type type = e->type();
        if (type != QEvent::WindowBlocked && type != QEvent::WindowUnblocked && type != QEvent::CursorChange) return false;
        QWindow* window = qobject_cast<QWindow*>(obj);
        Note(window, window ? WidgetOf(window) : nullptr, type);
        return false;
    }

    // A top-level window disabled (a modal window's owner) is blocked as by Qt's own.
    void NoteDisabled(QWidget* top, bool disabled)
    {
        if (top && top->isWindow() && top->windowHandle())
            Note(top->windowHandle(), top, disabled ? QEvent::WindowBlocked : QEvent::WindowUnblocked);
    }

private:
    void Note(QWindow* window, QWidget* top, QEvent::Type type)
    {
        if (!top || !StateOfWidget(top)) return;
        // Windows that went while blocked leave null entries.
        m_blocked.erase(std::remove(m_blocked.begin(), m_blocked.end(), nullptr), m_blocked.end());
        const auto at = std::find(m_blocked.begin(), m_blocked.end(), window);
        const bool blocked = at != m_blocked.end();
        if (type == QEvent::WindowUnblocked) {
            if (!blocked) return;
            m_blocked.erase(at);
            // Once the modal window has gone from under the pointer.
            QTimer::singleShot(0, window, [this, window = QPointer<QWindow>(window), top = QPointer<QWidget>(top)] {
                if (window && top && std::find(m_blocked.begin(), m_blocked.end(), window) == m_blocked.end())
                    window->setCursor(CursorUnderPointer(top));
            });
            return;
        }
        if (type == QEvent::WindowBlocked && !blocked) m_blocked.emplace_back(window);
        // Setting the arrow a window holds already changes nothing and tells nobody.
        if (blocked || type == QEvent::WindowBlocked) window->setCursor(Qt::ArrowCursor);
    }

    // The cursor Qt shows over a window: that of the enabled control under the pointer
    // (or its nearest with a cursor of its own), else the window's.
    static QCursor CursorUnderPointer(QWidget* top)
    {
        QWidget* w = QApplication::widgetAt(QCursor::pos());
        if (!w || w->window() != top) w = top;
        while (w != top && !(w->testAttribute(Qt::WA_SetCursor) && w->isEnabled())) w = w->parentWidget();
        return w->cursor();
    }

    std::vector<QPointer<QWindow>> m_blocked;
};
BlockedWindowArrow* g_blockedArrow = nullptr;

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
    g_blockedArrow = new BlockedWindowArrow;
    qApp->installEventFilter(g_blockedArrow);
}

bool ThreadWaits(DWORD thread) { return Waits(thread); }

bool TakesInput(const WndState* s)
{
    const QWidget* top = s && s->widget ? s->widget->window() : nullptr;
    return top && !WindowDisabled(StateOfWidget(top)) && !Waits(s->threadId);
}

void NoteWindowInputBlocked(QWidget* top, bool blocked)
{
    if (g_blockedArrow) g_blockedArrow->NoteDisabled(top, blocked);
}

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

void EnterPrinterWait()
{
    const DWORD thread = CurrentLogicalThread();
    PrinterWait& w = g_printerWaits[thread];
    if (w.depth++ == 0) ShowWaitCursor(thread, w);
}

void LeavePrinterWait()
{
    auto it = g_printerWaits.find(CurrentLogicalThread());
    if (it == g_printerWaits.end() || --it->second.depth > 0) return;
    RestoreCursors(it->second);
    g_printerWaits.erase(it);
}

namespace {
int g_appWaitsAside = 0;  // of the application's wait cursor count, what is set aside (GUI thread only)
}  // namespace

bool AppWaitCursorShows(int count)
{
    g_appWaitsAside = std::min(g_appWaitsAside, count);
    return count > g_appWaitsAside;
}

ArrowWhileUserAnswers::ArrowWhileUserAnswers() : m_entered(CanWaitOnGui())
{
    if (!m_entered) return;
    // The application's wait cursor begun so far goes; one begun meanwhile shows.
    m_appWaitsAsideBefore = g_appWaitsAside;
    if (CWinApp* app = AfxGetApp()) {
        const bool shown = AppWaitCursorShows(app->m_nWaitCursorCount);
        g_appWaitsAside = app->m_nWaitCursorCount;
        if (shown) QGuiApplication::restoreOverrideCursor();
    }
    for (auto& [thread, w] : g_printerWaits) {
        if (w.cursors.empty()) continue;
        RestoreCursors(w);
        m_printerWaits.push_back(thread);
    }
}

ArrowWhileUserAnswers::~ArrowWhileUserAnswers()
{
    if (!m_entered) return;
    for (DWORD thread : m_printerWaits)
        if (PrinterWait* w = PrinterWaitOf(thread); w && w->depth > 0 && w->cursors.empty()) ShowWaitCursor(thread, *w);
    if (CWinApp* app = AfxGetApp()) {
        const bool shown = AppWaitCursorShows(app->m_nWaitCursorCount);
        g_appWaitsAside = std::min(m_appWaitsAsideBefore, app->m_nWaitCursorCount);
        if (!shown && AppWaitCursorShows(app->m_nWaitCursorCount)) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        g_appWaitsAside = m_appWaitsAsideBefore;
    }
}

bool PrinterWaitCancelled()
{
    const PrinterWait* w = PrinterWaitOf(CurrentLogicalThread());
    return w && w->cancelled;
}

bool WaitOnGui(const std::function<bool()>& ready, int timeoutMs, int fd, short fdEvents, bool cancellable)
{
    if (ready()) return true;
    if (timeoutMs == 0) return false;
    InstallInputHold();  // when the Qt application was made elsewhere
    const DWORD thread = CurrentLogicalThread();
    // A wait the user gave up ends at once (looked up again after each wake-up: the
    // entry may go while other threads' handlers run).
    const auto givenUp = [&] {
        const PrinterWait* w = cancellable ? PrinterWaitOf(thread) : nullptr;
        return w && w->cancelled;
    };
    if (givenUp()) return false;
    WaitScope scope(thread);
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
        if (givenUp()) return false;
        if (timeoutMs < 0) continue;
        qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) return false;
        if (!deadline.isActive()) deadline.start((int)left);  // a timer that fired a little early
    }
}

}  // namespace vafx
