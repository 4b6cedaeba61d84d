#include "testing/screencursor.h"

#include "testing/testdriver.h"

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
    SyncQt();  // the move is made and its events are on their way to Qt
    TestDriver::Pump(50);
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
