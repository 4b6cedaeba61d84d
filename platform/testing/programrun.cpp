#include "testing/programrun.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace programrun {

namespace {

// The process id a top-level window carries (_NET_WM_PID, which Qt sets), 0 when none.
long WindowPid(Display* d, Window w, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

}  // namespace

std::vector<unsigned long> ShownWindows(pid_t pid)
{
    std::vector<unsigned long> shown;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return shown;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
                WindowPid(d, children[i], pidAtom) == pid)
                shown.push_back(children[i]);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(d);
    return shown;
}

bool CloseWindow(unsigned long window)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    // What a window manager sends when the user clicks the window's close box.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

bool CloseShownWindow(pid_t pid)
{
    const std::vector<unsigned long> shown = ShownWindows(pid);
    return shown.size() == 1 && CloseWindow(shown[0]);
}

bool ClickInWindow(unsigned long window, double fx, double fy)
{
    // The server's test extension moves the pointer and presses the button as a mouse
    // does; its library is taken at run time, as no header of it is installed.
    static void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xtst)
        return false;
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
    using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
    auto motion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
    Display* d = motion && button ? XOpenDisplay(nullptr) : nullptr;
    if (!d)
        return false;
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child = 0;
    const bool placed = XGetWindowAttributes(d, window, &a) &&
                        XTranslateCoordinates(d, window, DefaultRootWindow(d), static_cast<int>(fx * a.width),
                                              static_cast<int>(fy * a.height), &x, &y, &child);
    if (placed) {
        motion(d, DefaultScreen(d), x, y, 0);
        XSync(d, False);
        std::this_thread::sleep_for(50ms);
        button(d, 1, True, 0);
        XSync(d, False);
        std::this_thread::sleep_for(50ms);
        button(d, 1, False, 0);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return placed;
}

}  // namespace programrun
