/*
 * Finds the top-level windows a process shows on the X server and, when there is exactly one, asks
 * it to close as a window manager's close box does. The root's direct children that are viewable
 * and carry the process id in _NET_WM_PID are gathered, and a WM_DELETE_WINDOW client message then
 * goes to the one found.
 */
#include "testing/programrun.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
    // Xlib hands format-32 items back as longs, so the single item is read as a long; any other
    // type, format or count leaves 0.
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    // The returned data is freed whether or not it matched.
    if (data)
        XFree(data);
    return pid;
}

}  // namespace

bool CloseShownWindow(pid_t pid)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> shown;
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
    // What a window manager sends when the user clicks the window's close box.
    if (shown.size() == 1) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = shown[0];
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(deleteWindow);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, shown[0], False, NoEventMask, &e);
        // Waits until the server has handled the send before the connection closes.
        XSync(d, False);
    }
    XCloseDisplay(d);
    return shown.size() == 1;
}

}  // namespace programrun
