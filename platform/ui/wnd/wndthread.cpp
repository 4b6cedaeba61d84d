// The GUI thread: making the application, and running calls and posted messages on its thread.
#include <clocale>
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/wndcoreimpl.h"
#include "core/handover.h"
#include "core/waitio.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QThread>

#include <cerrno>
#include <condition_variable>
#include <poll.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <mutex>

namespace vafx {

namespace {

const QEvent::Type kInvokeEvent = static_cast<QEvent::Type>(QEvent::User + 701);
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 703);  // kPostedEvent is 702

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

}  // namespace

bool Invoker::event(QEvent* e)
{
    TakeOver(e);
    if (e->type() == kInvokeEvent) {
        InvokeCall* c = static_cast<InvokeEvent*>(e)->call;
        // Taken once before the call: what the sender wrote before it posted the call
        // (released with this lock) is seen here, whatever Qt's queue does inside.
        { std::lock_guard<std::mutex> handedOver(c->m); }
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
        std::lock_guard<std::mutex> lock(c->m);
        c->done = true;
        c->cv.notify_all();
        return true;
    }
    if (e->type() == kPostedEvent) {
        DeliverPosted(static_cast<PostedEvent*>(e)->msg);
        return true;
    }
    if (e->type() == kWakeEvent) return true;
    return QObject::event(e);
}

Invoker* g_invoker = nullptr;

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
QtMessageHandler g_previousHandler = nullptr;
std::vector<HeldMessage>* g_heldMessages = nullptr;
std::string g_programName;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // No platform to show windows on: one line that says how to run without a screen,
        // instead of Qt's plugin list and an abort.
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        const QByteArray why = !platform.isEmpty() ? "the platform \"" + platform + "\" cannot be started"
                               : qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                   ? QByteArray("DISPLAY and WAYLAND_DISPLAY are not set")
                                   : QByteArray("the display cannot be reached");
        std::fprintf(stderr, "%s: no display to show the windows on (%s). To run it without a screen: "
                     "QT_QPA_PLATFORM=offscreen %s\n", g_programName.c_str(), why.constData(), g_programName.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_heldMessages->push_back({type, QByteArray(context.category ? context.category : ""), text});
}

void CreateApplicationOrExplain(int& argc, char** argv)
{
    std::string name = argv && argv[0] ? argv[0] : "the program";
    g_programName = name.substr(name.find_last_of('/') + 1);
    std::vector<HeldMessage> held;
    g_heldMessages = &held;
    g_previousHandler = qInstallMessageHandler(HoldStartMessage);
    new QApplication(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    g_heldMessages = nullptr;
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.isEmpty() ? nullptr : m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}

} // namespace

void EnsureApplication(int* argc, char** argv)
{
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
            qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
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
    // A socket wait on the GUI thread (FTP transfers) is the GUI thread's one wait;
    // a wait on a printer there may be given up; the shell's waits show the
    // application's wait cursor.
    VafxSetWaitHooks({&CanWaitOnGui, [](int fd, short events, int ms) {
        int n = 0, err = 0;
        WaitOnGui([&] {
            pollfd p{fd, events, 0};
            n = ::poll(&p, 1, 0);
            err = errno;
            return n != 0;
        }, ms, fd, events, true);
        errno = err;
        return n;
    }, &EnterPrinterWait, &LeavePrinterWait, &PrinterWaitCancelled, [](int code) {
        if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(code);
    }});
    if (!g_invoker && IsGuiThread()) {
        t_tableOwner = true;
        g_invoker = new Invoker;
        g_keyFilter = new KeyFilter;
        qApp->installEventFilter(g_keyFilter);
        InstallInputHold();
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            gui->setQuitOnLastWindowClosed(false);
        QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
        QFont::insertSubstitution("MS Shell Dlg", "Liberation Sans");
        QFont::insertSubstitution("MS Shell Dlg 2", "Liberation Sans");
        QFont::insertSubstitution("Arial", "Liberation Sans");
        QFont f("Liberation Sans");
        f.setPixelSize(11);
        QApplication::setFont(f);
    }
}

void RunOnGui(const std::function<void()>& fn)
{
    if (IsGuiThread() || !g_invoker) {
        fn();
        return;
    }
    InvokeCall call;
    {
        std::lock_guard<std::mutex> handOver(call.m);
        call.fn = fn;
    }
    auto* posted = new InvokeEvent(&call);
    HandOver(posted);
    QCoreApplication::postEvent(g_invoker, posted);
    {
        std::unique_lock<std::mutex> lock(call.m);
        call.cv.wait(lock, [&] { return call.done; });
    }
    if (call.error) std::rethrow_exception(call.error);
}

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
    auto* posted = new InvokeEvent(call);
    HandOver(posted);
    QCoreApplication::postEvent(g_invoker, posted);
}

void WakeGui()
{
    if (!g_invoker) return;
    auto* posted = new QEvent(kWakeEvent);
    HandOver(posted);
    QCoreApplication::postEvent(g_invoker, posted);
}

}  // namespace vafx
