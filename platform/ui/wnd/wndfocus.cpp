// Keyboard focus, mouse capture and the active window.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndapiimpl.h"

#include <QApplication>

using namespace vafx;
using namespace vafx::wndapi;

namespace {
// Holds the capture window as a handle, so a destroyed window shows up as a failed lookup in
// GetCapture.
HWND g_capture = nullptr;
}  // namespace

HWND GetFocus()
{
    // The focus widget may be a plain Qt child inside a control, so the handle of its nearest
    // window is returned; null when focus is outside every window.
    return OnGui([]() -> HWND { return Handle(NearestState(QApplication::focusWidget())); });
}

HWND SetFocus(HWND hWnd)
{
    return OnGui([&]() -> HWND {
        HWND old = ::GetFocus();
        WndState* s = State(hWnd);
        if (s && s->widget) {
            QWidget* top = s->widget->window();
            // An inactive, visible top-level window is activated first so that the focus change
            // reaches the keyboard; a hidden one is left alone.
            if (top->isVisible() && !top->isActiveWindow()) Activate(top);
            s->widget->setFocus(Qt::OtherFocusReason);
        }
        return old;
    });
}

HWND SetCapture(HWND hWnd)
{
    return OnGui([&]() -> HWND {
        HWND old = g_capture;
        WndState* s = State(hWnd);
        if (!s || !s->widget) return old;
        // Capturing a different window first releases the old one, which gets WM_CAPTURECHANGED;
        // capturing the same handle again sends nothing.
        if (old && old != hWnd) ::ReleaseCapture();
        g_capture = hWnd;
        // A hidden window is recorded as the capture holder but does not grab the mouse.
        if (s->widget->isVisible()) s->widget->grabMouse();
        return old;
    });
}

BOOL ReleaseCapture()
{
    return OnGui([]() -> BOOL {
        HWND old = g_capture;
        // Cleared before WM_CAPTURECHANGED is sent, so a handler that calls GetCapture sees no
        // capture.
        g_capture = nullptr;
        if (WndState* s = State(old)) {
            if (s->widget) s->widget->releaseMouse();
            Send(s, WM_CAPTURECHANGED, 0, 0);
        }
        return TRUE;
    });
}

HWND GetCapture()
{
    // A window destroyed while it held the capture is forgotten here, without WM_CAPTURECHANGED.
    if (g_capture && !State(g_capture)) g_capture = nullptr;
    return g_capture;
}

HWND GetActiveWindow()
{
    return OnGui([]() -> HWND { return Handle(NearestState(QApplication::activeWindow())); });
}

HWND GetForegroundWindow() { return ::GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        if (!s || !s->widget) return FALSE;
        Activate(s->widget->window());
        return TRUE;
    });
}
