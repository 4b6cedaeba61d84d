// What the files of the window functions share. Every entry point runs its body on
// the GUI thread through OnGui (the caller waits when it is a worker).
#pragma once
#include "ui/wnd/wndimpl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace vafx::wndapi {

inline constexpr DWORD kInvalidWindowHandle = 1400;

inline WndState* Checked(HWND h)
{
    WndState* s = State(h);
    if (!s) SetLastError(kInvalidWindowHandle);
    return s;
}

inline QRect ToQ(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline RECT ToR(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

inline HWND Handle(WndState* s) { return s ? s->hwnd : nullptr; }

inline WndState* ParentState(WndState* s)
{
    if (!s || !s->widget) return nullptr;
    if (s->style & WS_CHILD) return NearestState(s->widget->parentWidget());
    return State(s->owner);
}

// Brings a top-level window to the front and makes it the active one at once,
// so that the focus given to its controls takes effect immediately.
inline void Activate(QWidget* top)
{
    static const bool offscreen = QGuiApplication::platformName() == "offscreen";
    if (!offscreen) top->raise();
    top->activateWindow();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(top);
    QT_WARNING_POP
}

}  // namespace vafx::wndapi
