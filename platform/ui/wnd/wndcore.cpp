// Window handles, the GUI-thread invoker, message dispatch and message maps.
#include <clocale>
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "core/printerwait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <condition_variable>
#include <poll.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <mutex>
#include <unordered_map>

namespace vafx {

thread_local bool t_wantNative = false;

// ---- handle table -------------------------------------------------------------
namespace {
// Guards both tables and the handle counter. Every change to them takes this lock. Threads other
// than the table owner also take it to read.
std::mutex g_handleMutex;
std::unordered_map<HWND, WndState*> g_handles;
std::unordered_map<const QWidget*, WndState*> g_widgets;
// Handles are made by counting from this value in steps of 4, and the counter only grows. The
// first window gets 0x10010 and the second 0x10014, so a handle is not given out again after its
// window is gone.
uintptr_t g_nextHandle = 0x10010;
int g_depth = 0;                       // dispatches in progress on the GUI thread
std::vector<WndState*> g_graveyard;    // destroyed while a dispatch was running

// One entry per message being dispatched on a thread. The entries form a stack through prev, and
// each entry lives inside the MsgScope that pushed it.
struct CurrentMsg {
    MSG msg;
    WndState* state;  // the window msg.hwnd names
    CurrentMsg* prev;
};
// Top of this thread's stack of messages in dispatch. It is null when nothing is being dispatched
// here.
thread_local CurrentMsg* t_current = nullptr;

// The tables change only on the GUI thread, where windows are made and destroyed: that
// thread reads them without the lock (every message it dispatches looks a window up),
// other threads read them under the lock the changes take.
thread_local bool t_tableOwner = false;

// Looks a key up in either table. A null key gives null at once. The lock is skipped only on the
// owner thread, because that thread is the one that writes.
template <typename Key>
WndState* Find(const std::unordered_map<Key, WndState*>& table, Key key)
{
    if (!key) return nullptr;
    std::unique_lock<std::mutex> lock(g_handleMutex, std::defer_lock);
    if (!t_tableOwner) lock.lock();
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}
}  // namespace

WndState* State(HWND h) { return Find(g_handles, h); }

WndState* StateOfWidget(const QWidget* w) { return Find(g_widgets, w); }

// Walks from the widget up through its Qt parents and returns the first one that has a window. A
// plain Qt widget inside a control therefore resolves to that control. Returns null when no
// ancestor is registered.
WndState* NearestState(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (WndState* s = StateOfWidget(w)) return s;
    return nullptr;
}

// Gives the state the next handle and makes it findable by State. The counter and the table change
// under one lock, so two windows cannot get the same handle.
void RegisterHandle(WndState* s)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    s->hwnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    g_handles[s->hwnd] = s;
}

// Makes the widget findable by StateOfWidget. This is how key events and NearestState get from a
// Qt widget to its window.
void RegisterWidget(WndState* s, QWidget* w)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    s->widget = w;
    g_widgets[w] = s;
}

// Final release of a window's state. A temporary wrapper still pointing at it has its m_hWnd
// cleared first, so it no longer names a handle that is gone.
static void FreeState(WndState* s)
{
    if (s->temp) s->temp->m_hWnd = nullptr;
    // Deleted only now, once no dispatch of the window (or of its controls) can still draw with it.
    if (s->ownFont) ::DeleteObject(s->ownFont);
    delete s;
}

// Removes the window from both tables at once, so State and StateOfWidget return null from here
// on. unregistered tells DefWindowProc not to trust its cached state. The memory is kept while a
// dispatch is running, because frames further up may still hold this pointer. The last DepthGuard
// to exit frees it.
void UnregisterHandle(WndState* s)
{
    {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        s->unregistered = true;
        g_handles.erase(s->hwnd);
        if (s->widget) g_widgets.erase(s->widget.data());
    }
    if (g_depth > 0)
        g_graveyard.push_back(s);
    else
        FreeState(s);
}

// Copies every registered state under the lock. The order follows the unordered map and is not
// fixed. The pointers are not protected after return.
std::vector<WndState*> AllStates()
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    std::vector<WndState*> v;
    v.reserve(g_handles.size());
    for (auto& kv : g_handles) v.push_back(kv.second);
    return v;
}

// Counts a dispatch in progress. When the outermost one ends (depth back to 0), it frees every
// state destroyed in the meantime.
struct DepthGuard {
    DepthGuard() { ++g_depth; }
    ~DepthGuard()
    {
        if (--g_depth == 0 && !g_graveyard.empty()) {
            // The list is taken out before any state is freed, so the loop walks a vector nothing
            // else can change.
            auto dead = std::move(g_graveyard);
            // A moved-from vector is only valid, not known empty. The clear makes it empty for the
            // next dispatch.
            g_graveyard.clear();
            for (WndState* s : dead) FreeState(s);
        }
    }
};

// Lists only the direct Qt children that are not top-level windows and have a window of their own.
// A control nested inside an unregistered plain widget is not found. The order is Qt's child
// order.
std::vector<WndState*> Children(WndState* s)
{
    std::vector<WndState*> out;
    if (!s || !s->widget) return out;
    for (QObject* o : s->widget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        if (WndState* c = StateOfWidget(w)) out.push_back(c);
    }
    return out;
}

// ---- the GUI thread -------------------------------------------------------------
namespace {

// The three event types sit at distinct offsets above QEvent::User, so Invoker::event can tell
// them apart by type alone.
const QEvent::Type kInvokeEvent = static_cast<QEvent::Type>(QEvent::User + 701);
const QEvent::Type kPostedEvent = static_cast<QEvent::Type>(QEvent::User + 702);
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 703);

// One call handed to the GUI thread. fn is what runs, and error keeps an exception for the waiting
// caller to rethrow. m and cv carry the done handshake. A waited call lives on the caller's stack;
// a detached one lives on the heap.
struct InvokeCall {
    std::function<void()> fn;
    std::exception_ptr error;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool detached = false;  // nobody waits: the call is deleted once run
};

struct InvokeEvent : QEvent {
    explicit InvokeEvent(InvokeCall* c) : QEvent(kInvokeEvent), call(c) {}
    InvokeCall* call;
};

// The MSG is copied into the event, so the poster's copy may go out of scope right after PostMsg.
struct PostedEvent : QEvent {
    PostedEvent(const MSG& m) : QEvent(kPostedEvent), msg(m) {}
    MSG msg;
};

void DeliverPosted(const MSG& m);

// Receives calls and posted messages on the GUI thread, since events posted to this object are
// processed there.
class Invoker : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == kInvokeEvent) {
            InvokeCall* c = static_cast<InvokeEvent*>(e)->call;
            // Taken once before the call: what the sender wrote before it posted the call
            // (released with this lock) is seen here, whatever Qt's queue does inside.
            { std::lock_guard<std::mutex> handedOver(c->m); }
            // A detached call is owned here. The unique_ptr deletes it after fn even if fn throws,
            // and the exception is reported because nobody is waiting to rethrow it.
            if (c->detached) {
                std::unique_ptr<InvokeCall> owned(c);
                try {
                    c->fn();
                } catch (...) {
                    ReportException(std::current_exception());
                }
                return true;
            }
            try {
                c->fn();
            } catch (...) {
                c->error = std::current_exception();
            }
            // The caller's wait can only return after this lock is released. From then on c may
            // already be destroyed with the caller's stack frame, so nothing touches it after this
            // block.
            std::lock_guard<std::mutex> lock(c->m);
            c->done = true;
            c->cv.notify_all();
            return true;
        }
        if (e->type() == kPostedEvent) {
            DeliverPosted(static_cast<PostedEvent*>(e)->msg);
            return true;
        }
        // The wake event carries nothing. Its arrival is enough to make the GUI event loop run.
        if (e->type() == kWakeEvent) return true;
        return QObject::event(e);
    }
};

// Created once in EnsureApplication on the GUI thread. While it is null, RunOnGui and
// RunOnGuiLater run their function directly on the calling thread.
Invoker* g_invoker = nullptr;

// Key presses reach PreTranslateMessage of the target's windows before the control.
class KeyFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override;
    // Above zero while the filter resends its own copy of a key event. That copy and its
    // propagation to parents then pass without being translated again.
    int bypass = 0;
};
KeyFilter* g_keyFilter = nullptr;

}  // namespace

// True on the thread that owns the tables. It is also true on any thread while no application
// object exists yet, so early calls run inline.
bool IsGuiThread()
{
    if (t_tableOwner) return true;
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

namespace {

// What Qt said while the application was being made, for the handler in force before.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
// The handler that was in force before construction. It is put back afterwards and receives the
// held messages.
QtMessageHandler g_previousHandler = nullptr;
// Points at a local vector only while QApplication is being constructed, and is null otherwise.
std::vector<HeldMessage>* g_heldMessages = nullptr;
std::string g_programName;

// Installed only around the QApplication constructor. It collects messages so they can be replayed
// later, except a fatal one, which ends the process here.
void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // No platform to show windows on: one line that says how to run without a screen,
        // instead of Qt's plugin list and an abort.
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        // The reason is chosen in order: a platform named in QT_QPA_PLATFORM that cannot start;
        // then neither display variable being set; otherwise a display that is set but
        // unreachable.
        const QByteArray why = !platform.isEmpty() ? "the platform \"" + platform + "\" cannot be started"
                               : qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                   ? QByteArray("DISPLAY and WAYLAND_DISPLAY are not set")
                                   : QByteArray("the display cannot be reached");
        std::fprintf(stderr, "%s: no display to show the windows on (%s). To run it without a screen: "
                     "QT_QPA_PLATFORM=offscreen %s\n", g_programName.c_str(), why.constData(), g_programName.c_str());
        std::fflush(stderr);
        // _Exit ends the process without atexit handlers or static destructors, so no Qt cleanup
        // runs on a half-made application.
        std::_Exit(1);
    }
    // The category text is copied because the context passed in does not outlive this call.
    g_heldMessages->push_back({type, QByteArray(context.category ? context.category : ""), text});
}

// Creates the application while holding Qt's startup messages, then passes them on in their
// original order.
void CreateApplicationOrExplain(int& argc, char** argv)
{
    std::string name = argv && argv[0] ? argv[0] : "the program";
    // Keeps the part after the last slash: "/usr/bin/app" gives "app". Without a slash,
    // find_last_of returns npos, npos + 1 wraps to 0, and the whole name is kept.
    g_programName = name.substr(name.find_last_of('/') + 1);
    std::vector<HeldMessage> held;
    g_heldMessages = &held;
    g_previousHandler = qInstallMessageHandler(HoldStartMessage);
    // Not deleted here. Later code reaches it through QCoreApplication::instance().
    new QApplication(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    g_heldMessages = nullptr;
    for (const HeldMessage& m : held) {
        // A held empty category becomes a null category again for the replay.
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.isEmpty() ? nullptr : m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}

} // namespace

// Safe to call more than once. The application, style, invoker, filter and fonts are each set up
// only the first time, while the locale and the wait hooks are set on every call.
void EnsureApplication(int* argc, char** argv)
{
    if (!QCoreApplication::instance()) {
        // Qt's high-DPI scaling is turned off unless the environment already chose a setting. The
        // rounding policy must be set before the application object exists.
        if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
            qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        // The defaults are static because QApplication keeps referring to argc and argv for as
        // long as it exists.
        static int defaultArgc = 1;
        static char arg0[] = "vafx";
        static char* defaultArgv[] = {arg0, nullptr};
        if (!argc || !argv) {
            argc = &defaultArgc;
            argv = defaultArgv;
        }
        CreateApplicationOrExplain(*argc, argv);
        // Every standard control in the classic Windows manner, as the owner-drawn ones
        // are drawn (the default push button carries its dark frame).
        QApplication::setStyle(NewClassicStyle());
    }
    // Qt takes the environment's locale; program code parses and prints numbers
    // with the C library and expects the "C" conventions, as on Windows.
    std::setlocale(LC_NUMERIC, "C");
    // A socket wait on the GUI thread (FTP transfers) is the GUI thread's one wait.
    VafxSetWaitHooks({&CanWaitOnGui, [](int fd, short events, int ms) {
        // n and err carry the last poll result out of the predicate. WaitOnGui calls the predicate
        // again until it returns true or the wait ends.
        int n = 0, err = 0;
        WaitOnGui([&] {
            // poll with a timeout of 0 only checks and never blocks. The GUI thread keeps
            // processing events between checks.
            pollfd p{fd, events, 0};
            n = ::poll(&p, 1, 0);
            // errno is saved right after poll and restored at the end, because code run during the
            // wait may overwrite it.
            err = errno;
            return n != 0;
        }, ms, fd, events, true);
        errno = err;
        // Returns what poll last returned: positive when ready, -1 on error, 0 if the predicate
        // never saw the descriptor ready.
        return n;
    }});
    VafxSetPrinterWaitHooks({&CanWaitOnGui, &EnterPrinterWait, &LeavePrinterWait, &PrinterWaitCancelled});
    // Runs only once, and only on the GUI thread. If the first call comes from another thread
    // after the application exists, no invoker is made, and cross-thread calls keep running
    // inline.
    if (!g_invoker && IsGuiThread()) {
        // From here on this thread reads the handle tables without the lock.
        t_tableOwner = true;
        g_invoker = new Invoker;
        g_keyFilter = new KeyFilter;
        // Installed on the application, so the filter sees key events for every widget, including
        // those not yet created.
        qApp->installEventFilter(g_keyFilter);
        InstallInputHold();
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            gui->setQuitOnLastWindowClosed(false);
        QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
        QFont::insertSubstitution("MS Shell Dlg", "Liberation Sans");
        QFont::insertSubstitution("MS Shell Dlg 2", "Liberation Sans");
        QFont::insertSubstitution("Arial", "Liberation Sans");
        // The application font is an 11-pixel Liberation Sans, and the substitutions above send
        // the usual dialog font names to that same family.
        QFont f("Liberation Sans");
        f.setPixelSize(11);
        QApplication::setFont(f);
    }
}

// Runs fn on the GUI thread and returns only after it has run there. An exception fn throws is
// rethrown to the caller. The call lives on this stack frame, which is safe because the function
// does not return until done is set. The GUI event loop must be running for the wait to end.
void RunOnGui(const std::function<void()>& fn)
{
    if (IsGuiThread() || !g_invoker) {
        fn();
        return;
    }
    InvokeCall call;
    {
        // fn is written under the lock the Invoker takes before running it. This makes the
        // function visible on the GUI thread.
        std::lock_guard<std::mutex> handOver(call.m);
        call.fn = fn;
    }
    QCoreApplication::postEvent(g_invoker, new InvokeEvent(&call));
    {
        std::unique_lock<std::mutex> lock(call.m);
        call.cv.wait(lock, [&] { return call.done; });
    }
    if (call.error) std::rethrow_exception(call.error);
}

// Queues fn without waiting. On the GUI thread, or before setup, it runs immediately instead.
// Exceptions from a queued call go to ReportException, not to the caller.
void RunOnGuiLater(std::function<void()> fn)
{
    if (IsGuiThread() || !g_invoker) {
        fn();
        return;
    }
    auto* call = new InvokeCall;
    {
        std::lock_guard<std::mutex> handOver(call->m);
        call->fn = std::move(fn);
        call->detached = true;
    }
    QCoreApplication::postEvent(g_invoker, new InvokeEvent(call));
}

// Posts an empty event to make the GUI loop run. It does nothing before the invoker exists.
void WakeGui()
{
    if (g_invoker) QCoreApplication::postEvent(g_invoker, new QEvent(kWakeEvent));
}

// ---- dispatch ---------------------------------------------------------------------
struct MsgScope {
    // Pushed in the constructor and popped in the destructor, so scopes must end in reverse order
    // of creation. Scopes on the stack guarantee this.
    CurrentMsg cur;
    MsgScope(WndState* s, HWND h, UINT m, WPARAM w, LPARAM l)
    {
        // Only hwnd, message, wParam and lParam are filled. time and pt stay zero for messages
        // dispatched this way.
        cur.msg = MSG{h, m, w, l, 0, {0, 0}};
        cur.state = s;
        cur.prev = t_current;
        t_current = &cur;
    }
    ~MsgScope() { t_current = cur.prev; }
};

// The innermost message being dispatched on this thread, or null outside any dispatch. Default and
// ReflectLastMsg use it.
const MSG* CurrentMessage() { return t_current ? &t_current->msg : nullptr; }

// Synchronous dispatch to a window's CWnd object, or its class procedure when it has none. The
// guard keeps s allocated even if the handler destroys the window. A thrown exception is reported,
// and the result is then 0.
LRESULT Send(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!s) return 0;
    DepthGuard guard;
    LRESULT r = 0;
    HWND h = s->hwnd;
    auto call = [&] {
        MsgScope scope(s, h, msg, wp, lp);
        try {
            if (s->perm)
                r = s->perm->WindowProc(msg, wp, lp);
            else
                r = CallClassProc(s, msg, wp, lp);
        } catch (...) {
            ReportException(std::current_exception());
        }
    };
    // A window bound to another logical thread is handled in that thread's context, so its handler
    // sees its own thread state.
    if (s->threadId && s->threadId != CurrentLogicalThread())
        WithThreadContext(s->threadId, call);
    else
        call();
    return r;
}

// Windows without a class, or whose class has no procedure, get GenericProc.
LRESULT CallClassProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!s || !s->cls || !s->cls->proc) return GenericProc(s, msg, wp, lp);
    return s->cls->proc(s, msg, wp, lp);
}

// Tells the parent of a child control about an event with a WM_COMMAND, as Windows controls do. Id
// 1001 with code 1 gives wParam 0x000103E9 and lParam the control's handle. The message is not
// sent while quiet is raised, during destruction, or for windows that are not children.
void NotifyParent(WndState* s, UINT code)
{
    if (!s || s->quiet > 0 || s->destroying || !s->widget) return;
    if (!(s->style & WS_CHILD)) return;
    WndState* parent = NearestState(s->widget->parentWidget());
    if (!parent) return;
    Send(parent, WM_COMMAND, MAKEWPARAM(s->id, code), reinterpret_cast<LPARAM>(s->hwnd));
}

namespace {

void DeliverPosted(const MSG& m)
{
    // A message for a thread that waits is delivered once its wait has ended.
    DWORD thread = m.hwnd ? 0 : m.time;
    if (m.hwnd) {
        WndState* s = State(m.hwnd);
        // The window was destroyed after the post, so the message is dropped.
        if (!s) return;
        thread = s->threadId;
    }
    // While the target thread is waiting, a copy of the message is kept. It is delivered through
    // this same function once the wait ends.
    if (DeferWhileWaiting(thread, [m] { DeliverPosted(m); })) return;
    DepthGuard guard;
    MSG msg = m;
    if (!msg.hwnd) {
        DeliverThreadMessage(msg);
        return;
    }
    WndState* s = State(msg.hwnd);
    if (!s) return;
    // Key messages are first offered to PreTranslateMessage of the target and its containing
    // windows. If one of them eats the message, the target never receives it.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        if (PreTranslateWalk(&msg)) return;
    }
    Send(s, msg.message, msg.wParam, msg.lParam);
}

}  // namespace

// Queues a message for later delivery on the GUI thread, even when called there. Another thread
// gets false if setup has not happened yet. The GUI thread sets the application up first.
bool PostMsg(const MSG& m)
{
    if (!g_invoker) {
        if (!IsGuiThread()) return false;
        EnsureApplication();
    }
    QCoreApplication::postEvent(g_invoker, new PostedEvent(m));
    return true;
}

// ---- keyboard --------------------------------------------------------------------
BOOL PreTranslateWalk(MSG* pMsg)
{
    // From the target up to its top-level window, as the framework's message
    // loop offers a message to the windows that contain its target.
    for (WndState* s = State(pMsg->hwnd); s;) {
        if (CWnd* w = s->perm) {
            BOOL eaten = FALSE;
            // The handle and thread are saved before the call because the handler may destroy the
            // window. After that, only State(h) can say whether it still exists.
            HWND h = s->hwnd;
            DWORD tid = s->threadId;
            auto call = [&] {
                try {
                    eaten = w->PreTranslateMessage(pMsg);
                } catch (...) {
                    ReportException(std::current_exception());
                    // A handler that throws counts as having eaten the key, so the key is not
                    // delivered further.
                    eaten = TRUE;
                }
            };
            if (tid && tid != CurrentLogicalThread())
                WithThreadContext(tid, call);
            else
                call();
            if (eaten) return TRUE;
            s = State(h);
            if (!s) return TRUE;  // destroyed by the handler
        }
        // The walk ends at the top-level window. Containing windows in another top-level window
        // are not offered the key.
        if (!s->widget || s->widget->isWindow()) break;
        s = NearestState(s->widget->parentWidget());
    }
    return FALSE;
}

namespace {

// Turns each key press or release into WM_KEYDOWN or WM_KEYUP and offers it to the windows through
// PreTranslateWalk before the widget sees it. Keys with no virtual-key code, or in widgets without
// a window, pass straight to Qt.
bool KeyFilter::eventFilter(QObject* obj, QEvent* e)
{
    if (bypass > 0 || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    // The window of the widget, without leaving its top-level window: keys in a
    // message box or file dialog are theirs, not their owner's.
    WndState* s = nullptr;
    // The search moves to the parent only while the current widget is not a top-level window. p
    // becomes null after checking a top-level one.
    for (QWidget* p = w; p && !s; p = p->isWindow() ? nullptr : p->parentWidget()) s = StateOfWidget(p);
    if (!s) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    UINT vk = VirtualKeyFromQt(ke->key(), ke->modifiers());
    if (!vk) return false;
    DepthGuard guard;
    // lParam carries a repeat count of 1, bit 30 on auto-repeat, and bits 30 and 31 on release. A
    // release therefore gives 1 | 0xC0000000.
    MSG msg{s->hwnd, e->type() == QEvent::KeyPress ? (UINT)WM_KEYDOWN : (UINT)WM_KEYUP, vk,
            (LPARAM)(1 | (ke->isAutoRepeat() ? (1 << 30) : 0) | (e->type() == QEvent::KeyRelease ? (3u << 30) : 0)),
            0, {0, 0}};
    // The handler may delete the widget. QPointer turns null when it does.
    QPointer<QWidget> target(w);
    if (PreTranslateWalk(&msg)) {
        e->accept();
        return true;
    }
    // The target is gone, so the event is swallowed rather than delivered to a deleted widget.
    if (!target) return true;
    // Deliver the event ourselves so that its propagation to parents is not
    // translated a second time.
    std::unique_ptr<QEvent> copy(e->clone());
    ++bypass;
    // The copy goes through the normal path with bypass raised. The filter ignores it and its
    // propagation, and its acceptance is copied back to the original, which is then stopped here.
    QCoreApplication::sendEvent(target, copy.get());
    --bypass;
    e->setAccepted(copy->isAccepted());
    return true;
}

}  // namespace

// Letters give their upper-case code whatever the modifiers, so Key_C gives 'C'. Digits, plus,
// minus, slash and period give keypad codes only with the keypad modifier, so Key_5 on the keypad
// gives VK_NUMPAD5. F1 to F24 keep their order. Any other key gives 0.
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (mods & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Plus: return (mods & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (mods & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Slash: return (mods & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Period: return (mods & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    default: return 0;
    }
}

// Maps back only part of VirtualKeyFromQt. Keypad digits become plain digit keys, only F1 to F12
// are mapped, and the operator and OEM codes give 0. VK_NUMPAD5 thus gives Key_5, which maps
// forward to '5'.
int QtKeyFromVirtualKey(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (int)(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (int)(vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (int)(vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (int)(vk - VK_F1);
    switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_SPACE: return Qt::Key_Space;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    default: return 0;
    }
}

}  // namespace vafx

using namespace vafx;

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

// ---- message maps ------------------------------------------------------------------
CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

// The root of every message map. It has no base and holds only the end marker, so each walk up the
// chain stops here.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// An entry whose message, handler and kind are all zero ends a map's table.
static bool EntryEnd(const AFX_MSGMAP_ENTRY* e) { return e->nMessage == 0 && e->pfn == nullptr && e->nKind == 0; }

// Message lookups match plain entries by number and registered entries through their pointer, read
// at match time. Command and notify entries need the same kind, message and code, and an id within
// nID..nLastID inclusive: an entry for 100..105 matches 103. Entries without a handler never
// match.
static bool EntryMatches(const AFX_MSGMAP_ENTRY* e, UINT kind, UINT message, UINT nCode, UINT nID)
{
    if (!e->pfn) return false;
    switch (kind) {
    case AfxEntry_Message:
        if (e->nKind == AfxEntry_Message) return e->nMessage == message;
        if (e->nKind == AfxEntry_Registered) return e->pnRegMsg && *e->pnRegMsg == message;
        return false;
    case AfxEntry_Command:
    case AfxEntry_Notify:
        return e->nKind == kind && e->nMessage == message && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID;
    case AfxEntry_ThreadMessage:
        return e->nKind == AfxEntry_ThreadMessage && (e->pnRegMsg ? *e->pnRegMsg : e->nMessage) == message;
    default: return false;
    }
}

// Searches the derived map first, then each base map in turn. handled is set before each call, so
// a handler can clear it to decline. The search then goes on to later entries and base maps.
// pResult is written only for the entry that accepts.
BOOL CCmdTarget::DispatchMapEntry(UINT kind, UINT message, UINT nCode, UINT nID, AFX_MSGARGS& args, LRESULT* pResult)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; !EntryEnd(e); ++e) {
            if (!EntryMatches(e, kind, message, nCode, nID)) continue;
            args.handled = TRUE;
            args.nID = nID;
            LRESULT r = e->pfn(this, args);
            if (!args.handled) continue;
            if (pResult) *pResult = r;
            return TRUE;
        }
    }
    return FALSE;
}

// Counts only plain message entries. Registered, command and notify entries are not seen, and the
// handler is not checked.
BOOL CCmdTarget::HasMapEntry(UINT message) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; !EntryEnd(e); ++e)
            if (e->nKind == AfxEntry_Message && e->nMessage == message) return TRUE;
    return FALSE;
}

// Update-UI requests are always declined here. Other codes are looked up as command entries by id
// and code.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if ((UINT)nCode == CN_UPDATE_COMMAND_UI) return FALSE;
    AFX_MSGARGS a;
    a.message = WM_COMMAND;
    a.nCode = (UINT)nCode;
    return DispatchMapEntry(AfxEntry_Command, WM_COMMAND, (UINT)nCode, nID, a, nullptr);
}

// ---- CWnd: the message path ----------------------------------------------------------
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The maps and reflection come first through OnWndMsg. Only a message they leave unhandled
    // goes to DefWindowProc.
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

static bool IsCtlColor(UINT m) { return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC; }

// Commands and notifications take their own paths. Every other message is looked up in the maps
// and, failing that, handed back to the control it concerns.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            // A handled command reports 1 as its result.
            if (pResult) *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // A notification is handled only when its header is present and names a sender.
        if (nm && nm->hwndFrom && OnNotify(wParam, lParam, &lResult)) {
            if (pResult) *pResult = lResult;
            return TRUE;
        }
        return FALSE;
    }
    UINT lookup = message;
    AFX_MSGARGS a;
    a.message = message;
    a.wParam = wParam;
    a.lParam = lParam;
    a.pResult = &lResult;
    if (IsCtlColor(message)) {
        // Every control-colour message is looked up under the one WM_CTLCOLOR entry, with its
        // offset as the code. WM_CTLCOLORMSGBOX gives 0.
        lookup = WM_CTLCOLOR;
        a.nCode = message - WM_CTLCOLORMSGBOX;
    }
    if (DispatchMapEntry(AfxEntry_Message, lookup, 0, 0, a, &lResult)) {
        if (pResult) *pResult = lResult;
        return TRUE;
    }
    // Without a handler, the messages a control should answer itself go back to it.
    HWND child = nullptr;
    switch (message) {
    // The item's handle comes from the structure in lParam. WM_MEASUREITEM finds its control by
    // the id in wParam instead.
    case WM_DRAWITEM: child = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem; break;
    case WM_MEASUREITEM: child = ::GetDlgItem(m_hWnd, (int)wParam); break;
    case WM_HSCROLL:
    case WM_VSCROLL: child = reinterpret_cast<HWND>(lParam); break;
    default:
        if (IsCtlColor(message)) child = reinterpret_cast<HWND>(lParam);
        break;
    }
    // Messages about the window itself are not reflected. Only controls with a permanent CWnd
    // object get them.
    if (child && child != m_hWnd) {
        if (CWnd* c = FromHandlePermanent(child)) {
            if (c->OnChildNotify(message, wParam, lParam, &lResult)) {
                if (pResult) *pResult = lResult;
                return TRUE;
            }
        }
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Mostly called for the message being dispatched: its window is known already.
    const CurrentMsg* c = t_current;
    // The cached state is used only when the current message is for this window and the window is
    // still registered. Otherwise the table is asked, which gives null after destruction, and
    // CallClassProc then falls back to GenericProc.
    WndState* s = c && c->msg.hwnd == m_hWnd && m_hWnd && !c->state->unregistered ? c->state : State(m_hWnd);
    return CallClassProc(s, message, wParam, lParam);
}

// The control that sent the command gets the first chance through reflection. Otherwise the
// command map is searched by id and code.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    if (hCtl && hCtl != m_hWnd) {
        if (CWnd* c = FromHandlePermanent(hCtl)) {
            LRESULT r = 0;
            if (c->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
        }
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// lParam must point to a notification header, because nm is used without a check. OnWndMsg checks
// it before calling.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm->hwndFrom && nm->hwndFrom != m_hWnd) {
        if (CWnd* c = FromHandlePermanent(nm->hwndFrom))
            if (c->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
    }
    AFX_MSGARGS a;
    a.message = WM_NOTIFY;
    a.wParam = wParam;
    a.lParam = lParam;
    a.nCode = nm->code;
    a.pResult = pResult;
    return DispatchMapEntry(AfxEntry_Notify, WM_NOTIFY, nm->code, (UINT)nm->idFrom, a, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Offers the message to this control's own map under WM_REFLECT_BASE plus the message. Reflected
// commands and notifications are matched with id 0, so their entries must cover id 0.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    AFX_MSGARGS a;
    a.message = WM_REFLECT_BASE + message;
    a.wParam = wParam;
    a.lParam = lParam;
    LRESULT r = 0;
    a.pResult = pResult ? pResult : &r;
    if (message == WM_COMMAND) {
        a.nCode = HIWORD(wParam);
        return DispatchMapEntry(AfxEntry_Command, WM_REFLECT_BASE + WM_COMMAND, a.nCode, 0, a, nullptr);
    }
    if (message == WM_NOTIFY) {
        a.nCode = reinterpret_cast<NMHDR*>(lParam)->code;
        return DispatchMapEntry(AfxEntry_Notify, WM_REFLECT_BASE + WM_NOTIFY, a.nCode, 0, a, nullptr);
    }
    if (IsCtlColor(message)) {
        a.nCode = message - WM_CTLCOLORMSGBOX;
        // A reflected colour handler counts only if it returns a non-zero brush. A zero result
        // leaves the parent's handling in place.
        if (DispatchMapEntry(AfxEntry_Message, WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, a, &r) && r) {
            if (pResult) *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    // Only these plain messages are reflected. Any other message gives FALSE.
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        if (DispatchMapEntry(AfxEntry_Message, WM_REFLECT_BASE + message, 0, 0, a, &r)) {
            if (pResult) *pResult = r;
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Hands the message now being dispatched, with its original parameters, to the given child's
// OnChildNotify. Gives FALSE outside a dispatch or when the child has no permanent CWnd.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* c = FromHandlePermanent(hWndChild);
    const MSG* m = CurrentMessage();
    if (!c || !m) return FALSE;
    return c->OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

// Default processing of the current message with its original parameters, whatever arguments the
// calling handler was given. Gives 0 outside a dispatch.
LRESULT CWnd::Default()
{
    const MSG* m = CurrentMessage();
    if (!m) return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

const MSG* CWnd::GetCurrentMessage() { return CurrentMessage(); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Base handlers: the default processing of the message being handled.
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT r = 0;
    // The child control may answer the colour request itself. Its brush is used only if the
    // reflection succeeds.
    if (pWnd && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &r)) return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS)
{
    // Owner-drawn menu items have no control to reflect to, so they go straight to the default.
    if (lpDIS && lpDIS->CtlType != ODT_MENU && ReflectLastMsg(lpDIS->hwndItem)) return;
    Default();
}
void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT)
{
    // The control is found by its dialog id, then given the measure request first.
    if (CWnd* c = GetDlgItem(nIDCtl))
        if (ReflectLastMsg(c->m_hWnd)) return;
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // A scroll message from a scroll-bar control goes back to that control first. Window scroll
    // bars have no control and take the default.
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnSysColorChange() { Default(); }

// ---- exceptions at the dispatch boundary ------------------------------------------------
namespace vafx {

// Used where dispatch catches an exception. The text goes to stderr and to an error box, and the
// exception does not travel further into Qt's event handling.
void ReportException(std::exception_ptr e)
{
    CString text = ExceptionText(e);
    std::fprintf(stderr, "vafx: exception in a message handler: %s\n", (const char*)text);
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

}  // namespace vafx
