// Invalidating and repainting windows at once.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndapiimpl.h"

using namespace vafx;
using namespace vafx::wndapi;

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        if (!s) return FALSE;
        // A null lpRect is passed on as an empty QRect.
        vafx::Invalidate(s, lpRect ? ToQ(*lpRect) : QRect(), bErase != FALSE);
        return TRUE;
    });
}

static void UpdateNow(WndState* s, bool children)
{
    if (!s || !s->widget) return;
    // The handle is kept because painting or colour handlers may destroy the window. State(h) is
    // checked afterwards before s is used again.
    HWND h = s->hwnd;
    if (s->widget->isVisible()) {
        if (PaintedByLayer(s)) {
            // Layer-painted windows are drawn into their backing first. update() then only
            // schedules that backing to be shown.
            PaintToBacking(s);
            if (!State(h)) return;
            s->fresh = true;
            s->widget->update();
        } else {
            ApplyCtlColor(s, s->widget);
            if (!State(h)) return;
            s->widget->repaint();
        }
    }
    // Children are visited even when this window is hidden.
    if (children)
        for (WndState* c : Children(s)) UpdateNow(c, true);
}

void vafx::PaintSentNow(WndState* s)
{
    UpdateNow(s, false);
}

BOOL UpdateWindow(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        if (!s) return FALSE;
        UpdateNow(s, false);
        return TRUE;
    });
}

static void InvalidateTree(WndState* s, const QRect& r, bool erase, bool children)
{
    vafx::Invalidate(s, r, erase);
    if (children)
        for (WndState* c : Children(s)) InvalidateTree(c, QRect(), erase, true);
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN, UINT flags)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        if (!s) return FALSE;
        bool children = (flags & RDW_ALLCHILDREN) != 0;
        if (flags & RDW_INVALIDATE)
            InvalidateTree(s, lprcUpdate ? ToQ(*lprcUpdate) : QRect(), (flags & RDW_ERASE) != 0, children);
        // Validation runs after invalidation, so RDW_INVALIDATE | RDW_VALIDATE leaves dirty empty.
        if (flags & RDW_VALIDATE) s->dirty = QRect();
        // Painting happens at once only for these flags; otherwise the invalid area waits for a
        // later paint.
        if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateNow(s, children);
        return TRUE;
    });
}
