#include "testing/screencursor.h"

#include "testing/testdriver.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>
#undef CursorShape  // an X constant by the name of Qt's enum

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Every request Qt made so far has been carried out by the server.
void SyncQt()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Qt has read every event the server sent it so far. The server keeps the order of the
// events it sends a client: a message Qt's connection sends a window of its own comes to Qt
// after every event the requests made before it caused (a pointer moved, and the crossings).
class EventsRead : public QAbstractNativeEventFilter {
public:
    // False without Qt's connection.
    static bool Wait()
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) return false;
        static EventsRead* mark = new EventsRead(x11->connection());  // for the process's life
        return mark->SendAndWait();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->window != m_window || m->type != m_type) return false;
        m_read = m->data.data32[0];
        return true;
    }

private:
    explicit EventsRead(xcb_connection_t* c) : m_c(c)
    {
        // A window no one sees (input only, never mapped) that the messages go to.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        m_window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        static const char name[] = "VORNEL_TEST_EVENTS_READ";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        m_type = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        qApp->installNativeEventFilter(this);
    }

    bool SendAndWait()
    {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = m_window;
        e.type = m_type;
        e.data.data32[0] = ++m_sent;
        xcb_send_event(m_c, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(m_c);
        return TestDriver::PumpUntil([this] { return m_read == m_sent; });
    }

    xcb_connection_t* m_c;
    xcb_window_t m_window = 0;
    xcb_atom_t m_type = XCB_ATOM_NONE;
    uint32_t m_sent = 0;
    uint32_t m_read = 0;
};

// A connection of our own to read the cursor with (Qt's Xlib display is Qt's to use).
Display* OwnDisplay()
{
    static Display* display = [] {
        Display* d = XOpenDisplay(nullptr);
        int event = 0, error = 0;
        if (d && !XFixesQueryExtension(d, &event, &error)) {
            XCloseDisplay(d);
            d = nullptr;
        }
        return d;
    }();
    return display;
}

ScreenCursor ReadCursor()
{
    ScreenCursor out;
    Display* d = OwnDisplay();
    if (!d) return out;
    SyncQt();
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image) return out;
    out.width = image->width;
    out.height = image->height;
    out.xhot = image->xhot;
    out.yhot = image->yhot;
    out.pixels.assign(image->pixels, image->pixels + (size_t)image->width * image->height);
    if (image->name) out.name = image->name;
    XFree(image);
    return out;
}

}  // namespace

bool OnXServer() { return QGuiApplication::platformName() == "xcb" && OwnDisplay(); }

ScreenCursor ScreenCursorAt(const QPoint& global)
{
    QCursor::setPos(global);
    EventsRead::Wait();   // Qt has read what the move told it
    TestDriver::Pump();   // and handled it: a window's cursor follows the control under the pointer
    return ReadCursor();
}

const ScreenCursor& ScreenArrow()
{
    static const ScreenCursor arrow = [] {
        QWidget probe(nullptr, Qt::Window | Qt::FramelessWindowHint);
        probe.setCursor(Qt::ArrowCursor);
        probe.setGeometry(600, 500, 60, 60);
        probe.show();
        TestDriver::PumpUntil([&] { return probe.windowHandle() && probe.windowHandle()->isExposed(); });
        return ScreenCursorAt(probe.geometry().center());
    }();
    return arrow;
}

const ScreenCursor& ScreenDefaultCursor()
{
    static const ScreenCursor cursor = [] {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (const QPoint at : {screen.bottomRight(), screen.bottomLeft(), screen.topRight()})
            if (!QApplication::topLevelAt(at)) return ScreenCursorAt(at);
        return ScreenCursor();
    }();
    return cursor;
}

std::string DescribeScreenCursor(const ScreenCursor& c)
{
    if (c.pixels.empty()) return "no cursor read";
    if (c == ScreenArrow()) return "the arrow";
    if (c == ScreenDefaultCursor()) return "the X server's default cursor";
    char size[64];
    std::snprintf(size, sizeof size, "%dx%d", c.width, c.height);
    return "the cursor " + (c.name.empty() ? std::string("without a name") : "\"" + c.name + "\"") + " of " + size;
}
