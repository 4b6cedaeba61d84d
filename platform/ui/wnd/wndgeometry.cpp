// Window and client rectangles, coordinates, moving and dialog units.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndapiimpl.h"
#include "ui/gdi/gdiqt.h"

#include <algorithm>

using namespace vafx;
using namespace vafx::wndapi;

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget || !lpRect) return FALSE;
        // The client area starts inside the WS_BORDER frame and loses b on each side: a 100×50
        // widget with b = 1 gives 0,0,98,48, and sizes smaller than the frame clamp to 0.
        const int b = FrameWidth(s);
        *lpRect = RECT{0, 0, std::max(s->widget->width() - 2 * b, 0), std::max(s->widget->height() - 2 * b, 0)};
        return TRUE;
    });
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget || !lpRect) return FALSE;
        QWidget* w = s->widget;
        // A top-level window reports its frame, title bar included, in screen coordinates; a child
        // reports its widget rectangle mapped to the screen.
        if (w->isWindow())
            *lpRect = ToR(w->frameGeometry());
        else
            *lpRect = ToR(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        return TRUE;
    });
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget || !lpPoint) return FALSE;
        QPoint p = s->widget->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{p.x(), p.y()};
        return TRUE;
    });
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget || !lpPoint) return FALSE;
        QPoint p = s->widget->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{p.x(), p.y()};
        return TRUE;
    });
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    // Equivalent to SetWindowPos with the z order and activation left alone.
    return ::SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget) return FALSE;
        QWidget* w = s->widget;
        // A negative size clamps to 0; the size is applied before the position.
        if (!(uFlags & SWP_NOSIZE)) w->resize(std::max(cx, 0), std::max(cy, 0));
        if (!(uFlags & SWP_NOMOVE)) w->move(X, Y);
        if (!(uFlags & SWP_NOZORDER)) {
            // TOPMOST and NOTOPMOST only raise the window among its siblings; no always-on-top
            // state is kept.
            if (hWndInsertAfter == HWND_BOTTOM)
                w->lower();
            else if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST)
                w->raise();
            else if (WndState* after = State(hWndInsertAfter); after && after->widget)
                w->stackUnder(after->widget);
        }
        // Showing comes after the geometry, so the window appears at its new place; when SHOW and
        // HIDE are both set, HIDE wins because it runs last.
        if (uFlags & SWP_SHOWWINDOW) ::ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
        if (uFlags & SWP_HIDEWINDOW) ::ShowWindow(hWnd, SW_HIDE);
        return TRUE;
    });
}

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw)
{
    return OnGui([&]() -> int {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget) return 0;
        // The window takes the region: it becomes a Qt mask and is deleted, so the caller must not
        // use hRgn after this; a null region clears the mask.
        if (hRgn) {
            s->widget->setMask(RegionToQRegion(hRgn));
            ::DeleteObject(hRgn);
        } else {
            s->widget->clearMask();
        }
        if (bRedraw) s->widget->update();
        // Nonzero on success; 0 only for an unknown window or one without a widget.
        return 1;
    });
}

BOOL MapDialogRect(HWND, LPRECT lpRect)
{
    if (!lpRect) return FALSE;
    lpRect->left = DluToPxX(lpRect->left);
    lpRect->right = DluToPxX(lpRect->right);
    lpRect->top = DluToPxY(lpRect->top);
    lpRect->bottom = DluToPxY(lpRect->bottom);
    return TRUE;
}
