// CWnd methods and the Win32-style window functions. Every entry point runs its
// body on the GUI thread through OnGui (the caller waits when it is a worker).
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/testhooks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCursor>
#include <QDateTime>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

using namespace vafx;

namespace {
// Last-error value recorded when a handle does not resolve to a window state; Checked and the
// entry points that test State directly share it.
const DWORD kInvalidWindowHandle = 1400;

// Same lookup as State, but a failed lookup also records kInvalidWindowHandle. Entry points that
// call State directly fail without touching the last error.
WndState* Checked(HWND h)
{
    WndState* s = State(h);
    if (!s) SetLastError(kInvalidWindowHandle);
    return s;
}

// ToQ and ToR convert between edge-based RECT and origin-plus-size QRect. Example:
// RECT{10,20,110,70} becomes QRect(10,20,100,50), and ToR turns it back into the same RECT because
// it adds the width to x rather than reading QRect::right(), which would give 109.
QRect ToQ(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
RECT ToR(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// Null-tolerant, so chains such as Handle(ParentState(State(h))) yield nullptr when any link is
// missing.
HWND Handle(WndState* s) { return s ? s->hwnd : nullptr; }

// A WS_CHILD window's parent is the state found above its widget in the Qt parent chain; any other
// window's parent is its owner handle. A state without a widget has no parent.
WndState* ParentState(WndState* s)
{
    if (!s || !s->widget) return nullptr;
    if (s->style & WS_CHILD) return NearestState(s->widget->parentWidget());
    return State(s->owner);
}

// Handle holding mouse capture. It can outlive its window, so GetCapture and ReleaseCapture
// re-resolve it before use.
HWND g_capture = nullptr;

// Brings a top-level window to the front and makes it the active one at once,
// so that the focus given to its controls takes effect immediately.
void Activate(QWidget* top)
{
    // Looked up once per process; the offscreen platform skips raising but still activates.
    static const bool offscreen = QGuiApplication::platformName() == "offscreen";
    if (!offscreen) top->raise();
    top->activateWindow();
    // The push/pop pair limits the silenced deprecation warning to this one call.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(top);
    QT_WARNING_POP
}
}  // namespace

namespace vafx {
// Returns null for unknown handles and for states whose widget is already gone, since the QPointer
// then holds null.
QWidget* WidgetOf(HWND hWnd)
{
    WndState* s = State(hWnd);
    return s ? s->widget.data() : nullptr;
}
}  // namespace vafx

// ---- messages ---------------------------------------------------------------------
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // Broadcast sends reach no window and report 0.
    if (hWnd == HWND_BROADCAST) return 0;
    // Validation and dispatch run in one GUI-thread body; an invalid handle sets the last error
    // and yields 0.
    return OnGui([&]() -> LRESULT {
        WndState* s = Checked(hWnd);
        return s ? Send(s, Msg, wParam, lParam) : 0;
    });
}

// Unlike SendMessage, the handle check runs on the calling thread, and a null handle is not
// rejected but queued as it is.
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) return TRUE;
    if (hWnd && !State(hWnd)) {
        SetLastError(kInvalidWindowHandle);
        return FALSE;
    }
    // The queued MSG carries zero time and point; PostMsg's result becomes TRUE or FALSE.
    return PostMsg(MSG{hWnd, Msg, wParam, lParam, 0, {0, 0}}) ? TRUE : FALSE;
}

// The timeout and flag arguments are unnamed and unused, so a valid handle gets a plain
// synchronous SendMessage. Returns 1 on success, writing the handler's result through lpdwResult
// when one is given, and 0 with the last error set for an unknown handle.
LRESULT SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT, DWORD_PTR* lpdwResult)
{
    if (hWnd == HWND_BROADCAST) {
        // No other program of ours listens to broadcasts: the call succeeds at once.
        if (lpdwResult) *lpdwResult = 0;
        return 1;
    }
    if (!State(hWnd)) {
        SetLastError(kInvalidWindowHandle);
        return 0;
    }
    LRESULT r = SendMessage(hWnd, Msg, wParam, lParam);
    if (lpdwResult) *lpdwResult = (DWORD_PTR)r;
    return 1;
}

// Names are matched case-insensitively: "MyMsg" and "MYMSG" share one key and one id. The first
// new name gets 0xC100, the next 0xC101 and so on; a null or empty name returns 0 without using up
// an id.
UINT RegisterWindowMessage(LPCTSTR lpString)
{
    static std::mutex m;
    static std::unordered_map<std::string, UINT> names;
    static UINT next = 0xC100;
    if (!lpString || !*lpString) return 0;
    std::string key(lpString);
    // Goes through unsigned char because tolower on a negative char value is undefined.
    for (char& c : key) c = (char)std::tolower((unsigned char)c);
    // The lock covers both the lookup and the counter, so two threads registering the same name
    // get one id.
    std::lock_guard<std::mutex> lock(m);
    auto it = names.find(key);
    if (it != names.end()) return it->second;
    // The post-increment returns and stores the value from before the increment.
    return names[key] = next++;
}

// Skips the message map and calls the class procedure directly; a null State is passed on as is
// and no last error is set.
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return OnGui([&]() -> LRESULT { return CallClassProc(State(hWnd), Msg, wParam, lParam); });
}

// ---- state --------------------------------------------------------------------------
BOOL IsWindow(HWND hWnd) { return State(hWnd) != nullptr; }

// Uses isVisible, so a window hidden only through a hidden ancestor reports FALSE; ShowWindow and
// CurrentStyle look only at the window's own hidden flag.
BOOL IsWindowVisible(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        return s && s->widget && s->widget->isVisible();
    });
}

// Tests WA_ForceDisabled, which Qt sets only on a widget disabled by itself, so a child of a
// disabled parent still reports enabled here.
BOOL IsWindowEnabled(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        return s && s->widget && !s->widget->testAttribute(Qt::WA_ForceDisabled);
    });
}

// Returns whether the window was disabled before the call. If the requested state already holds,
// it returns early without setEnabled or WM_ENABLE, so handlers see WM_ENABLE only on real
// changes.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget) return FALSE;
        bool wasDisabled = s->widget->testAttribute(Qt::WA_ForceDisabled);
        // Example: already disabled (wasDisabled true) with bEnable FALSE makes !bEnable true; the
        // two match, so TRUE is returned and no message is sent.
        if (wasDisabled == !bEnable) return wasDisabled;
        s->widget->setEnabled(bEnable != FALSE);
        Send(s, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
        return wasDisabled;
    });
}

// Returns whether the window's own hidden flag was clear before the call. WM_SHOWWINDOW goes out
// before the widget changes, and a handler may destroy the window, so the QPointer copy and a
// fresh State lookup guard each later step.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget) return FALSE;
        // The QPointer becomes null if a handler deletes the widget during Send, which the later
        // checks depend on.
        QPointer<QWidget> w = s->widget;
        bool wasVisible = !w->isHidden();
        if (nCmdShow == SW_HIDE) {
            if (wasVisible) {
                Send(s, WM_SHOWWINDOW, FALSE, 0);
                if (w) w->hide();
            }
            return wasVisible;
        }
        if (!wasVisible) {
            Send(s, WM_SHOWWINDOW, TRUE, 0);
            // Showing stops here if the WM_SHOWWINDOW handler destroyed the widget or the window
            // state.
            if (!w || !State(hWnd)) return FALSE;
        }
        // Child widgets are simply shown: the minimize, maximize and activation variants apply
        // only to top-level windows.
        if (!w->isWindow()) {
            w->show();
            return wasVisible;
        }
        switch (nCmdShow) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE: w->showMinimized(); break;
        case SW_MAXIMIZE: w->showMaximized(); break;
        case SW_RESTORE:
        case SW_SHOWNORMAL: w->showNormal(); break;
        // Every other command, SW_SHOW and SW_SHOWNA among them, restores a minimized window and
        // otherwise just shows it.
        default:
            if (w->isMinimized()) w->showNormal();
            else w->show();
            break;
        }
        // Only these three commands skip activation; SW_MINIMIZE and SW_SHOWMINIMIZED still
        // activate the minimized window.
        if (nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE) Activate(w);
        // Reached only when a top-level window is shown, never on hides and never for child
        // windows.
        NoteMainWindowShown(s);
        return wasVisible;
    });
}

// Only top-level widgets can be minimized, so child windows always report FALSE.
BOOL IsIconic(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        return s && s->widget && s->widget->isWindow() && s->widget->isMinimized();
    });
}

// Climbs only while the current window has WS_CHILD. The first window without it is still compared
// and then ends the walk, so owner links are never followed. hWnd itself is not compared, so
// IsChild(h, h) is FALSE.
BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        while (s && (s->style & WS_CHILD)) {
            s = ParentState(s);
            if (s && s->hwnd == hWndParent) return TRUE;
        }
        return FALSE;
    });
}

BOOL DestroyWindow(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        return s ? DestroyWindowImpl(s) : FALSE;
    });
}

// For a child window this is the containing window; for a top-level window it is the owner, so an
// owned popup reports its owner.
HWND GetParent(HWND hWnd)
{
    return OnGui([&]() -> HWND { return Handle(ParentState(State(hWnd))); });
}

// Searches direct children only and returns the first match in Children order. An id of -1 also
// matches a control stored with id 0xFFFF, the same pairing that GetDlgCtrlID uses in the other
// direction.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    return OnGui([&]() -> HWND {
        WndState* s = State(hDlg);
        if (!s) return nullptr;
        for (WndState* c : Children(s))
            if ((int)c->id == nIDDlgItem || (nIDDlgItem == -1 && c->id == 0xFFFF)) return c->hwnd;
        return nullptr;
    });
}

// Reads the id on the calling thread without OnGui. A stored 0xFFFF comes back as -1; an unknown
// handle gives 0.
int GetDlgCtrlID(HWND hWnd)
{
    WndState* s = State(hWnd);
    return s ? (int)(s->id == 0xFFFF ? (UINT)-1 : s->id) : 0;
}

// A null string is sent as an empty one, so the WM_SETTEXT handler always gets a non-null pointer.
// An invalid handle yields FALSE.
BOOL SetWindowText(HWND hWnd, LPCTSTR lpString)
{
    return (BOOL)SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""));
}

int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount)
{
    // Pre-terminating the buffer gives the caller an empty string even when the handle is invalid
    // and no handler writes to it.
    if (lpString && nMaxCount > 0) lpString[0] = 0;
    return (int)SendMessage(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, reinterpret_cast<LPARAM>(lpString));
}

int GetWindowTextLength(HWND hWnd) { return (int)SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0); }

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCTSTR lpString)
{
    HWND h = ::GetDlgItem(hDlg, nIDDlgItem);
    return h ? ::SetWindowText(h, lpString) : FALSE;
}

// Copies changed style bits onto the widget, then tells the class procedure through
// WM_STYLECHANGED, bypassing the message map. Only differing bits are applied, and equal styles
// return before any notification. Example: old WS_VISIBLE|WS_TABSTOP and new WS_VISIBLE run only
// ApplyTabStop.
static void ApplyStyleChange(WndState* s, int index, DWORD oldStyle, DWORD newStyle)
{
    if (oldStyle == newStyle) return;
    if (index == GWL_STYLE && s->widget) {
        if ((oldStyle ^ newStyle) & WS_DISABLED) s->widget->setEnabled(!(newStyle & WS_DISABLED));
        if ((oldStyle ^ newStyle) & WS_VISIBLE) s->widget->setVisible((newStyle & WS_VISIBLE) != 0);
        if ((oldStyle ^ newStyle) & WS_TABSTOP) ApplyTabStop(s);
    }
    if (index == GWL_EXSTYLE && s->widget && ((oldStyle ^ newStyle) & WS_EX_ACCEPTFILES))
        s->widget->setAcceptDrops((newStyle & WS_EX_ACCEPTFILES) != 0);
    // The STYLESTRUCT lives in this frame, so the lParam pointer is valid only during the call.
    STYLESTRUCT ss{oldStyle, newStyle};
    CallClassProc(s, WM_STYLECHANGED, (WPARAM)index, reinterpret_cast<LPARAM>(&ss));
}

// WS_VISIBLE and WS_DISABLED come only from the widget's own flags, never from the stored bits. A
// stored WS_MINIMIZE passes through unchanged and is also added when a top-level widget is
// minimized.
static DWORD CurrentStyle(WndState* s)
{
    DWORD st = s->style & ~(DWORD)(WS_VISIBLE | WS_DISABLED);
    if (s->widget) {
        if (!s->widget->isHidden()) st |= WS_VISIBLE;
        if (s->widget->testAttribute(Qt::WA_ForceDisabled)) st |= WS_DISABLED;
        if (s->widget->isWindow() && s->widget->isMinimized()) st |= WS_MINIMIZE;
    }
    return st;
}

// Serves four indices; any other returns 0 without setting an error. Style, exstyle and id are
// narrowed to LONG, while user data keeps its full width.
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex)
{
    return OnGui([&]() -> LONG_PTR {
        WndState* s = Checked(hWnd);
        if (!s) return 0;
        switch (nIndex) {
        case GWL_STYLE: return (LONG)CurrentStyle(s);
        case GWL_EXSTYLE: return (LONG)s->exStyle;
        case GWL_ID: return (LONG)s->id;
        case GWL_USERDATA: return s->userData;
        default: return 0;
        }
    });
}

// Each case returns the previous value. The style case compares against CurrentStyle rather than
// the raw stored bits, so a new style that differs only in WS_VISIBLE or WS_DISABLED really shows,
// hides, enables or disables the widget. GWL_ID and GWL_USERDATA touch no widget and send no
// notification.
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return OnGui([&]() -> LONG_PTR {
        WndState* s = Checked(hWnd);
        if (!s) return 0;
        switch (nIndex) {
        case GWL_STYLE: {
            DWORD old = CurrentStyle(s);
            // Stored before ApplyStyleChange, so a WM_STYLECHANGED handler that reads GWL_STYLE
            // already sees the new bits.
            s->style = (DWORD)dwNewLong;
            ApplyStyleChange(s, GWL_STYLE, old, (DWORD)dwNewLong);
            return (LONG)old;
        }
        case GWL_EXSTYLE: {
            DWORD old = s->exStyle;
            s->exStyle = (DWORD)dwNewLong;
            ApplyStyleChange(s, GWL_EXSTYLE, old, (DWORD)dwNewLong);
            return (LONG)old;
        }
        case GWL_ID: {
            UINT old = s->id;
            s->id = (UINT)dwNewLong;
            return (LONG)old;
        }
        case GWL_USERDATA: {
            LONG_PTR old = s->userData;
            s->userData = dwNewLong;
            return old;
        }
        default: return 0;
        }
    });
}

// Narrows the pointer-width result to LONG.
LONG GetWindowLong(HWND hWnd, int nIndex) { return (LONG)GetWindowLongPtr(hWnd, nIndex); }
// Style, exstyle and id values go through DWORD and are zero-extended, while user data is
// sign-extended. Example: (LONG)0x80000000 with GWL_STYLE stores 0x80000000, not a negative 64-bit
// value.
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return (LONG)SetWindowLongPtr(hWnd, nIndex, nIndex == GWL_USERDATA ? (LONG_PTR)dwNewLong : (LONG_PTR)(DWORD)dwNewLong);
}

// ---- painting --------------------------------------------------------------------
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    // A null rectangle becomes an empty QRect for Invalidate. An unknown handle returns FALSE and
    // sets no last error.
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        if (!s) return FALSE;
        vafx::Invalidate(s, lpRect ? ToQ(*lpRect) : QRect(), bErase != FALSE);
        return TRUE;
    });
}

// Paints synchronously. A layer-drawn window is painted into its backing store, marked fresh and
// only scheduled with update(); any other widget gets its control colours applied and is repainted
// at once. Hidden windows are not painted, but their children are still visited when children is
// true.
static void UpdateNow(WndState* s, bool children)
{
    if (!s || !s->widget) return;
    // The handle is kept because painting runs handlers that may destroy the window; State(h) is
    // checked again after each such call before s is used.
    HWND h = s->hwnd;
    if (s->widget->isVisible()) {
        if (PaintedByLayer(s)) {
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
    if (children)
        for (WndState* c : Children(s)) UpdateNow(c, true);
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

// Only the root gets the requested rectangle; every descendant gets an empty QRect and the same
// erase flag.
static void InvalidateTree(WndState* s, const QRect& r, bool erase, bool children)
{
    vafx::Invalidate(s, r, erase);
    if (children)
        for (WndState* c : Children(s)) InvalidateTree(c, QRect(), erase, true);
}

// Flags are handled in a fixed order: invalidate, then validate, then update.
// RDW_INVALIDATE|RDW_VALIDATE therefore clears the root's dirty rectangle right after marking it,
// while children marked through RDW_ALLCHILDREN stay dirty.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN, UINT flags)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        if (!s) return FALSE;
        bool children = (flags & RDW_ALLCHILDREN) != 0;
        if (flags & RDW_INVALIDATE)
            InvalidateTree(s, lprcUpdate ? ToQ(*lprcUpdate) : QRect(), (flags & RDW_ERASE) != 0, children);
        if (flags & RDW_VALIDATE) s->dirty = QRect();
        if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateNow(s, children);
        return TRUE;
    });
}

// ---- geometry -------------------------------------------------------------------------
BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    // The client area is the widget's own size at origin (0,0). Unlike GetWindowRect, it leaves
    // out any frame.
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget || !lpRect) return FALSE;
        *lpRect = RECT{0, 0, s->widget->width(), s->widget->height()};
        return TRUE;
    });
}

// Top-level windows report their frame geometry, decoration included; child windows report their
// widget rectangle mapped to screen coordinates.
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget || !lpRect) return FALSE;
        QWidget* w = s->widget;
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

// Goes through SetWindowPos with Z order and activation left alone; bRepaint FALSE only adds
// SWP_NOREDRAW.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return ::SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// Size is applied before position, and negative sizes become 0. The top, topmost and not-topmost
// handles all just raise the widget, HWND_BOTTOM lowers it, another live window's handle stacks it
// under that window's widget, and an unknown handle leaves the order alone.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget) return FALSE;
        QWidget* w = s->widget;
        if (!(uFlags & SWP_NOSIZE)) w->resize(std::max(cx, 0), std::max(cy, 0));
        if (!(uFlags & SWP_NOMOVE)) w->move(X, Y);
        if (!(uFlags & SWP_NOZORDER)) {
            if (hWndInsertAfter == HWND_BOTTOM)
                w->lower();
            else if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST)
                w->raise();
            else if (WndState* after = State(hWndInsertAfter); after && after->widget)
                w->stackUnder(after->widget);
        }
        // Show and hide go through ShowWindow, so they send WM_SHOWWINDOW; SWP_NOACTIVATE picks
        // SW_SHOWNA, which skips activation.
        if (uFlags & SWP_SHOWWINDOW) ::ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
        if (uFlags & SWP_HIDEWINDOW) ::ShowWindow(hWnd, SW_HIDE);
        return TRUE;
    });
}

// The window handle is not consulted: left and right are scaled by the horizontal dialog-unit
// helper, top and bottom by the vertical one.
BOOL MapDialogRect(HWND, LPRECT lpRect)
{
    if (!lpRect) return FALSE;
    lpRect->left = DluToPxX(lpRect->left);
    lpRect->right = DluToPxX(lpRect->right);
    lpRect->top = DluToPxY(lpRect->top);
    lpRect->bottom = DluToPxY(lpRect->bottom);
    return TRUE;
}

// ---- focus, capture, activation ----------------------------------------------------------
HWND GetFocus()
{
    return OnGui([]() -> HWND { return Handle(NearestState(QApplication::focusWidget())); });
}

// The old focus handle is read before anything changes and is returned even when nothing changes.
// A visible but inactive top-level window is activated first, so the focus given to the widget
// takes effect at once.
HWND SetFocus(HWND hWnd)
{
    return OnGui([&]() -> HWND {
        HWND old = ::GetFocus();
        WndState* s = State(hWnd);
        if (s && s->widget) {
            QWidget* top = s->widget->window();
            if (top->isVisible() && !top->isActiveWindow()) Activate(top);
            s->widget->setFocus(Qt::OtherFocusReason);
        }
        return old;
    });
}

// Capture is recorded even for a hidden window, but the mouse is grabbed only when the widget is
// visible. Moving capture to another window first releases the old one, which sends it
// WM_CAPTURECHANGED; capturing the same window again sends nothing.
HWND SetCapture(HWND hWnd)
{
    return OnGui([&]() -> HWND {
        HWND old = g_capture;
        WndState* s = State(hWnd);
        if (!s || !s->widget) return old;
        if (old && old != hWnd) ::ReleaseCapture();
        g_capture = hWnd;
        if (s->widget->isVisible()) s->widget->grabMouse();
        return old;
    });
}

// The global is cleared before the notification, so a WM_CAPTURECHANGED handler calling GetCapture
// sees null. Returns TRUE even when nothing held capture.
BOOL ReleaseCapture()
{
    return OnGui([]() -> BOOL {
        HWND old = g_capture;
        g_capture = nullptr;
        if (WndState* s = State(old)) {
            if (s->widget) s->widget->releaseMouse();
            Send(s, WM_CAPTURECHANGED, 0, 0);
        }
        return TRUE;
    });
}

// Runs on the calling thread without OnGui; a captured window that has since been destroyed is
// forgotten here and null is returned.
HWND GetCapture()
{
    if (g_capture && !State(g_capture)) g_capture = nullptr;
    return g_capture;
}

HWND GetActiveWindow()
{
    return OnGui([]() -> HWND { return Handle(NearestState(QApplication::activeWindow())); });
}

// Foreground and active window are the same thing here.
HWND GetForegroundWindow() { return ::GetActiveWindow(); }

// Activates the top-level window containing the given one, so passing a child brings its whole
// window forward.
BOOL SetForegroundWindow(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        if (!s || !s->widget) return FALSE;
        Activate(s->widget->window());
        return TRUE;
    });
}

// ---- timers ------------------------------------------------------------------------------
namespace {
// Timers created with a null window handle, keyed by id; when the caller passes id 0, ids are
// handed out from 0x7F00 upward.
std::mutex g_threadTimerMutex;
std::unordered_map<UINT_PTR, QTimer*> g_threadTimers;
UINT_PTR g_nextThreadTimer = 0x7F00;
}  // namespace

// Reusing an id reuses its QTimer: old connections are cut before the new callback is connected,
// so one id fires one callback per tick, and restarting resets the interval. A window timer with
// no callback delivers WM_TIMER through Send, and its lambda looks the handle up again, so a timer
// outliving its window does nothing.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    return OnGui([&]() -> UINT_PTR {
        // Intervals below 10 ms are raised: uElapse 0 gives 10 ms, 250 stays 250.
        int ms = (int)std::max<UINT>(uElapse, 10);
        if (!hWnd) {
            // A zero id takes the next generated one; the returned id is what KillTimer needs.
            UINT_PTR id = nIDEvent ? nIDEvent : g_nextThreadTimer++;
            QTimer*& t = g_threadTimers[id];
            if (!t) t = new QTimer;
            QObject::disconnect(t, nullptr, nullptr, nullptr);
            QObject::connect(t, &QTimer::timeout, [id, lpTimerFunc] {
                // The time argument is epoch milliseconds narrowed to DWORD. A thread timer with
                // no callback does nothing on timeout.
                if (lpTimerFunc) lpTimerFunc(nullptr, WM_TIMER, id, (DWORD)QDateTime::currentMSecsSinceEpoch());
            });
            t->start(ms);
            return id;
        }
        WndState* s = Checked(hWnd);
        if (!s) return 0;
        // Window timers are keyed by the caller's id, 0 included.
        QTimer*& t = s->timers[nIDEvent];
        if (!t) t = new QTimer;
        QObject::disconnect(t, nullptr, nullptr, nullptr);
        QObject::connect(t, &QTimer::timeout, [hWnd, nIDEvent, lpTimerFunc] {
            WndState* st = State(hWnd);
            if (!st) return;
            if (lpTimerFunc)
                lpTimerFunc(hWnd, WM_TIMER, nIDEvent, (DWORD)QDateTime::currentMSecsSinceEpoch());
            else
                Send(st, WM_TIMER, nIDEvent, 0);
        });
        t->start(ms);
        // Id 0 returns 1, but the timer stays stored under key 0, and KillTimer must be given 0 to
        // stop it.
        return nIDEvent ? nIDEvent : 1;
    });
}

// Deleting the QTimer stops it and disconnects its lambda, so the callback stops firing. Unknown
// ids or handles return FALSE.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    return OnGui([&]() -> BOOL {
        if (!hWnd) {
            auto it = g_threadTimers.find(uIDEvent);
            if (it == g_threadTimers.end()) return FALSE;
            delete it->second;
            g_threadTimers.erase(it);
            return TRUE;
        }
        WndState* s = State(hWnd);
        if (!s) return FALSE;
        auto it = s->timers.find(uIDEvent);
        if (it == s->timers.end()) return FALSE;
        delete it->second;
        s->timers.erase(it);
        return TRUE;
    });
}

// ---- cursors and misc ---------------------------------------------------------------------
BOOL GetCursorPos(LPPOINT lpPoint)
{
    // Only the cursor read runs on the GUI thread; the result is written on the caller's thread.
    if (!lpPoint) return FALSE;
    QPoint p = OnGui([] { return QCursor::pos(); });
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

// Every request plays the same application beep, whatever value is passed.
BOOL MessageBeep(UINT)
{
    OnGui([] { QApplication::beep(); });
    return TRUE;
}

// ---- drag and drop of files --------------------------------------------------------------
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch)
{
    // An HDROP is a DropData pointer. Index 0xFFFFFFFF returns the file count, an out-of-range
    // index returns 0, and a null buffer returns the name length without terminator, so callers
    // allocate length + 1.
    auto* d = reinterpret_cast<DropData*>(hDrop);
    if (!d) return 0;
    if (iFile == 0xFFFFFFFF) return (UINT)d->files.size();
    if (iFile >= d->files.size()) return 0;
    const CString& f = d->files[iFile];
    if (!lpszFile) return (UINT)f.GetLength();
    return (UINT)CopyOut(f, lpszFile, (int)cch);
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT ppt)
{
    auto* d = reinterpret_cast<DropData*>(hDrop);
    if (!d || !ppt) return FALSE;
    *ppt = d->pt;
    return TRUE;
}

// Frees the drop data; the HDROP must not be used afterwards. A null handle deletes nothing.
void DragFinish(HDROP hDrop) { delete reinterpret_cast<DropData*>(hDrop); }

// ---- CWnd --------------------------------------------------------------------------------
CWnd::CWnd() = default;
// Wraps the handle without registering as its permanent wrapper, so this object's destructor
// leaves the window alone.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

// Destroys the window only when this object is its registered permanent wrapper; temporary
// wrappers and objects holding a copied handle leave it alive.
CWnd::~CWnd()
{
    HWND h = m_hWnd;
    if (h && State(h) && State(h)->perm == this) ::DestroyWindow(h);
}

// A null this yields a null handle instead of reading m_hWnd.
HWND CWnd::GetSafeHwnd() const
{
    const CWnd* volatile self = this;
    return self ? self->m_hWnd : nullptr;
}

// Looks up the registered permanent wrapper only and never creates one.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    WndState* s = State(hWnd);
    return s ? s->perm : nullptr;
}

// Prefers the permanent wrapper. Otherwise one temporary wrapper per window is made on first
// request and the same object is returned after that. The state's smart pointer owns it, so
// callers must not delete it.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd) return nullptr;
    return OnGui([&]() -> CWnd* {
        WndState* s = State(hWnd);
        if (!s) return nullptr;
        if (s->perm) return s->perm;
        if (!s->temp) {
            s->temp.reset(NewTempWrapper(s));
            s->temp->m_hWnd = hWnd;
        }
        return s->temp.get();
    });
}

CWnd* AfxWndFromHandle(HWND hWnd) { return CWnd::FromHandle(hWnd); }

// Fails for an unknown handle or one that already has a permanent wrapper, so a handle has at most
// one.
BOOL CWnd::Attach(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        if (!s || s->perm) return FALSE;
        s->perm = this;
        m_hWnd = hWnd;
        return TRUE;
    });
}

// Clears the registration only if it points at this object, then always nulls m_hWnd and returns
// the old handle; the window itself lives on.
HWND CWnd::Detach()
{
    return OnGui([&]() -> HWND {
        HWND h = m_hWnd;
        if (WndState* s = State(h); s && s->perm == this) s->perm = nullptr;
        m_hWnd = nullptr;
        return h;
    });
}

// Attach must succeed before PreSubclassWindow runs, so an override sees m_hWnd set. Mouse
// tracking is turned on only when the message map handles WM_MOUSEMOVE or WM_SETCURSOR, and a
// layer-drawn window is fully invalidated with erase so it repaints through the new handlers.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        if (!Attach(hWnd)) return FALSE;
        PreSubclassWindow();
        WndState* s = State(hWnd);
        if (s && s->widget) {
            if (HasMapEntry(WM_MOUSEMOVE) || HasMapEntry(WM_SETCURSOR)) s->widget->setMouseTracking(true);
            if (PaintedByLayer(s)) vafx::Invalidate(s, QRect(), true);
        }
        return TRUE;
    });
}

// A null parent or a missing control id fails without attaching anything.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND h = pParent ? ::GetDlgItem(pParent->m_hWnd, (int)nID) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

// Only Detach: mouse tracking set by SubclassWindow stays on the widget.
HWND CWnd::UnsubclassWindow() { return Detach(); }
void CWnd::PreSubclassWindow() {}

// WS_CHILD is always added, so this overload cannot make a top-level window.
BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

// The rectangle becomes origin and size, and the control id travels in the HMENU slot.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>((UINT_PTR)nID), lpParam);
}

// PreCreateWindow may edit cs, and every later step reads the edited copy, so an override can
// change class, name, style, position, size or parent. An unknown class sets error 1407. Success
// means CreateWindowState returned a state; this object and lpParam are handed to it.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    return OnGui([&]() -> BOOL {
        CREATESTRUCT cs{lpParam, nullptr, nIDorHMenu, hWndParent, nHeight, nWidth, y, x, (LONG)dwStyle,
                        lpszWindowName, lpszClassName, dwExStyle};
        if (!PreCreateWindow(cs)) return FALSE;
        const WndClass* cls = FindWndClass(cs.lpszClass);
        if (!cls) {
            SetLastError(1407);  // class does not exist
            return FALSE;
        }
        // The HMENU value is narrowed back to a UINT control id.
        WndState* s = CreateWindowState(cls, cs.dwExStyle, cs.lpszName, (DWORD)cs.style, QRect(cs.x, cs.y, cs.cx, cs.cy),
                                        cs.hwndParent, (UINT)(UINT_PTR)cs.hMenu, this, lpParam);
        return s != nullptr;
    });
}

// Without a window this returns FALSE; otherwise the global DestroyWindow decides.
BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PostNcDestroy() {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Depth-first and pre-order: each child gets the message before its own descendants. The handle is
// looked up again after Send, and if a handler destroyed the child, its subtree is skipped.
static void SendToDescendants(WndState* s, UINT m, WPARAM w, LPARAM l, bool deep)
{
    for (WndState* c : Children(s)) {
        HWND h = c->hwnd;
        Send(c, m, w, l);
        if (deep && State(h)) SendToDescendants(c, m, w, l, true);
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) const
{
    OnGui([&] {
        if (WndState* s = State(m_hWnd)) SendToDescendants(s, message, wParam, lParam, bDeep != FALSE);
    });
}

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount); }

// The buffer is sized from WM_GETTEXTLENGTH plus one for the terminator, then trimmed to the count
// actually copied. Example: length 5 gives a 6-char buffer and at most 5 copied chars.
void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLength(m_hWnd);
    char* buf = rString.GetBuffer(n + 1);
    int got = ::GetWindowText(m_hWnd, buf, n + 1);
    rString.ReleaseBuffer(got);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

// A control without a permanent wrapper comes back as a temporary one; a missing control gives
// null.
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
// phWnd must not be null; it receives null when no child matches.
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLong(m_hWnd, GWL_ID, nID); }
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }

// A missing control still leaves an empty string in the buffer, matching GetWindowText on an
// invalid handle.
int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h) {
        if (lpStr && nMaxCount > 0) lpStr[0] = 0;
        return 0;
    }
    return ::GetWindowText(h, lpStr, nMaxCount);
}

// Returns the text length, or 0 when the control is missing.
int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    if (CWnd* w = GetDlgItem(nID)) w->GetWindowText(rString);
    return rString.GetLength();
}

// Signed mode reads nValue as int: 0xFFFFFFFF prints as "-1", unsigned as "4294967295".
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString s;
    if (bSigned)
        s.Format("%d", (int)nValue);
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}

// Accepts only optional blanks or tabs, a minus sign in signed mode, at least one digit and
// trailing blanks or tabs. Anything else returns 0 with *lpTrans FALSE. Examples: " 42 " gives 42
// and TRUE, "4x" gives 0 and FALSE, "-5" unsigned fails, and "-5" signed gives 0xFFFFFFFB and
// TRUE.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    if (lpTrans) *lpTrans = FALSE;
    CString text;
    if (!::GetDlgItem(m_hWnd, nID)) return 0;
    GetDlgItemText(nID, text);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    if (bSigned && *p == '-') {
        neg = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return 0;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (unsigned)(*p - '0');
        // Checked after every digit, so the 64-bit accumulator never overflows; "4294967296" fails
        // here.
        if (v > 0xFFFFFFFFull) return 0;
        ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return 0;
    // Signed range is -2147483648..2147483647: "2147483648" fails, "-2147483648" passes.
    if (bSigned && (neg ? v > 2147483648ull : v > 2147483647ull)) return 0;
    if (lpTrans) *lpTrans = TRUE;
    // A negative result comes back as its two's-complement UINT.
    return neg ? (UINT)(-(long long)v) : (UINT)v;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return (UINT)SendDlgItemMessage(nIDButton, BM_GETCHECK, 0, 0); }

// Checks nIDCheckButton and unchecks every other existing id in the inclusive range, skipping
// missing ids. A check id outside the range leaves every button in the range unchecked.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::GetDlgItem(m_hWnd, id)) SendDlgItemMessage(id, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Scans from the low id upward and returns the first checked button, or 0 when none is checked.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::GetDlgItem(m_hWnd, id) && IsDlgButtonChecked(id)) return id;
    return 0;
}

// A missing control returns 0, the same value a handler returning 0 gives.
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    return h ? ::SendMessage(h, message, wParam, lParam) : 0;
}

// A candidate needs the style bit, its own hidden flag clear and no explicit disable.
static bool TabCandidate(WndState* c, DWORD bit)
{
    return c->widget && (c->style & bit) && !c->widget->isHidden() && !c->widget->testAttribute(Qt::WA_ForceDisabled);
}

// Scans direct children only. With a known current control, the search starts at its neighbour and
// wraps; after n steps it reaches the control itself, which is returned if it still qualifies.
// With no control or an unknown one, forward returns the first candidate and backward the last.
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    HWND h = OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
        if (!s) return nullptr;
        std::vector<WndState*> kids = Children(s);
        if (kids.empty()) return nullptr;
        int n = (int)kids.size(), start = -1;
        for (int i = 0; i < n; ++i)
            if (pWndCtl && kids[i]->hwnd == pWndCtl->m_hWnd) start = i;
        for (int k = 1; k <= n; ++k) {
            // The double modulo keeps backward steps in range: start 0, k = 1, n = 4 gives (-1 % 4
            // + 4) % 4 = 3.
            int i = start < 0 ? (bPrevious ? n - k : k - 1) : ((start + (bPrevious ? -k : k)) % n + n) % n;
            if (TabCandidate(kids[i], WS_TABSTOP)) return kids[i]->hwnd;
        }
        return nullptr;
    });
    return FromHandle(h);
}

// A group spans from the nearest WS_GROUP child at or before the control (or index 0) up to the
// child before the next WS_GROUP. Candidates must be shown and enabled, and isEnabled here also
// counts disabled ancestors. With none found, the control itself is returned. Example: A(G) B C
// D(G) with control C going forward gives first 0, last 2, len 3, and k = 1 lands on 0, so A.
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    HWND h = OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
        // A null control or unknown window yields null, not the first item of any group.
        if (!s || !pWndCtl) return nullptr;
        std::vector<WndState*> kids = Children(s);
        int n = (int)kids.size(), at = -1;
        for (int i = 0; i < n; ++i)
            if (kids[i]->hwnd == pWndCtl->m_hWnd) at = i;
        if (at < 0) return nullptr;
        int first = at, last = at;
        while (first > 0 && !(kids[first]->style & WS_GROUP)) --first;
        while (last + 1 < n && !(kids[last + 1]->style & WS_GROUP)) ++last;
        int len = last - first + 1;
        for (int k = 1; k < len; ++k) {
            int i = first + (((at - first) + (bPrevious ? -k : k)) % len + len) % len;
            if (kids[i]->widget && !kids[i]->widget->isHidden() && kids[i]->widget->isEnabled()) return kids[i]->hwnd;
        }
        return pWndCtl->m_hWnd;
    });
    return FromHandle(h);
}

BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
// Only a top-level widget can be maximized.
BOOL CWnd::IsZoomed() const
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(m_hWnd);
        return s && s->widget && s->widget->isWindow() && s->widget->isMaximized();
    });
}
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
// Goes through GetWindowLong, so the visible, disabled and minimized bits reflect the widget's
// live state.
DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE); }

// Returns FALSE and changes nothing when the style would stay the same. Example: old
// WS_CHILD|WS_VISIBLE with dwRemove WS_VISIBLE gives WS_CHILD, which SetWindowLong applies by
// hiding the widget. Nonzero nFlags reach SetWindowPos with move, size, Z order and activation
// suppressed, so only added flags such as SWP_SHOWWINDOW act.
BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = (DWORD)::GetWindowLong(hWnd, GWL_STYLE);
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (old == now) return FALSE;
    ::SetWindowLong(hWnd, GWL_STYLE, (LONG)now);
    if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// Same steps on the extended style; adding WS_EX_ACCEPTFILES, for one, turns on drops for the
// widget.
BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = (DWORD)::GetWindowLong(hWnd, GWL_EXSTYLE);
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (old == now) return FALSE;
    ::SetWindowLong(hWnd, GWL_EXSTYLE, (LONG)now);
    if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags); }
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw, 0); }

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::ValidateRect(LPCRECT)
{
    OnGui([&] {
        if (WndState* s = State(m_hWnd)) s->dirty = QRect();
    });
}
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn*, UINT flags) { return ::RedrawWindow(m_hWnd, lpRectUpdate, nullptr, flags); }

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
// Converts both corners by treating left/top and right/bottom as consecutive POINT pairs, which
// relies on RECT's field order.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

// Each point passes through screen coordinates, taking two GUI-thread calls; with a null pwndTo it
// stays in screen coordinates.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    for (UINT i = 0; i < nCount; ++i) {
        ClientToScreen(&lpPoint[i]);
        if (pwndTo) pwndTo->ScreenToClient(&lpPoint[i]);
    }
}

// The RECT is handled as two POINTs, top-left and bottom-right.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    MapWindowPoints(pwndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) { ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }
// r must not be null.
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint); }

// Pseudo-handles cast to CWnd* are recognised by value and passed through; a real CWnd gives its
// handle, and null maps to HWND_TOP.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    HWND after = pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST) ? HWND_TOPMOST
                 : pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST) ? HWND_NOTOPMOST
                 : pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM) ? HWND_BOTTOM
                 : pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// A top-level window is centred on the frame of its owner's (or the alternate owner's) top-level
// window when that is visible, otherwise on the primary screen's available area. A child window is
// centred in its parent widget's rectangle, whatever pAlternateOwner is.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    OnGui([&] {
        WndState* s = State(m_hWnd);
        if (!s || !s->widget) return;
        QWidget* w = s->widget;
        QRect area;
        WndState* o = pAlternateOwner ? State(pAlternateOwner->m_hWnd) : ParentState(s);
        if (w->isWindow()) {
            if (o && o->widget && o->widget->window()->isVisible())
                area = o->widget->window()->frameGeometry();
            else if (QScreen* sc = QGuiApplication::primaryScreen())
                area = sc->availableGeometry();
            QRect g = w->frameGeometry();
            // Example: area 1920x1080 at origin has centre (959,539); a 400x300 frame moves to
            // (759,389).
            w->move(area.center() - QPoint(g.width() / 2, g.height() / 2));
        } else if (w->parentWidget()) {
            QRect pr = w->parentWidget()->rect();
            w->move(pr.center() - QPoint(w->width() / 2, w->height() / 2));
        }
    });
}

// The point is in this window's client coordinates. The first shown direct child whose geometry
// contains it wins, enabled or not; otherwise this window is returned when the point lies in its
// client area, else null.
CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    HWND h = OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
        if (!s) return nullptr;
        for (WndState* c : Children(s))
            if (c->widget && !c->widget->isHidden() && c->widget->geometry().contains(point.x, point.y)) return c->hwnd;
        return QRect(QPoint(0, 0), s->widget->size()).contains(point.x, point.y) ? m_hWnd : nullptr;
    });
    return FromHandle(h);
}

// Takes screen coordinates and maps the Qt widget under the point to a window; the result may be a
// temporary wrapper.
CWnd* CWnd::WindowFromPoint(POINT point)
{
    HWND h = OnGui([&]() -> HWND { return Handle(NearestState(QApplication::widgetAt(point.x, point.y))); });
    return FromHandle(h);
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// The old parent is read before anything changes. A child window is re-parented to the new
// parent's widget, and its own visibility is restored because Qt's setParent hides the widget; a
// null parent leaves a child where it is. For a non-child window the new parent becomes the owner,
// and null clears it.
CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    CWnd* old = GetParent();
    OnGui([&] {
        WndState* s = State(m_hWnd);
        WndState* p = pWndNewParent ? State(pWndNewParent->m_hWnd) : nullptr;
        if (!s || !s->widget) return;
        if (s->style & WS_CHILD) {
            if (p && p->widget) {
                bool vis = !s->widget->isHidden();
                s->widget->setParent(p->widget);
                s->widget->setVisible(vis);
            }
        } else {
            s->owner = p ? p->hwnd : nullptr;
        }
    });
    return old;
}

// An explicit owner wins; without one, the parent found by ParentState is used.
CWnd* CWnd::GetOwner() const
{
    return FromHandle(OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
        return s ? (s->owner ? s->owner : Handle(ParentState(s))) : nullptr;
    }));
}

// Only the owner field changes. For a child window this affects GetOwner but not GetParent, which
// follows widget parents.
void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    OnGui([&] {
        if (WndState* s = State(m_hWnd)) s->owner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
    });
}

// Climbs child links until a window without WS_CHILD or without a resolvable parent, and returns
// it; a top-level window returns itself.
CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
        while (s && (s->style & WS_CHILD)) {
            WndState* p = ParentState(s);
            if (!p) break;
            s = p;
        }
        return Handle(s);
    }));
}

// Same walk as GetTopLevelParent.
CWnd* CWnd::GetParentOwner() const { return GetTopLevelParent(); }

// GW_CHILD and GW_OWNER work for any window; sibling queries work only for child windows, so a
// top-level window gets null. Siblings follow Children order, and GW_HWNDPREV on the first sibling
// returns null.
CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
        if (!s) return nullptr;
        if (nCmd == GW_CHILD) {
            auto kids = Children(s);
            return kids.empty() ? nullptr : kids.front()->hwnd;
        }
        if (nCmd == GW_OWNER) return s->owner;
        WndState* p = (s->style & WS_CHILD) ? ParentState(s) : nullptr;
        if (!p) return nullptr;
        auto sib = Children(p);
        int at = -1;
        for (int i = 0; i < (int)sib.size(); ++i)
            if (sib[i] == s) at = i;
        switch (nCmd) {
        case GW_HWNDFIRST: return sib.empty() ? nullptr : sib.front()->hwnd;
        case GW_HWNDLAST: return sib.empty() ? nullptr : sib.back()->hwnd;
        case GW_HWNDNEXT: return at >= 0 && at + 1 < (int)sib.size() ? sib[at + 1]->hwnd : nullptr;
        case GW_HWNDPREV: return at > 0 ? sib[at - 1]->hwnd : nullptr;
        default: return nullptr;
        }
    }));
}

// Pre-order search of everything below this window, excluding itself, for the id. With bOnlyPerm,
// only windows with a permanent wrapper match, but the children of non-matching windows are still
// searched. std::function lets the lambda call itself.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    std::function<HWND(WndState*)> find = [&](WndState* s) -> HWND {
        for (WndState* c : Children(s)) {
            if ((int)c->id == nID && (!bOnlyPerm || c->perm)) return c->hwnd;
            if (HWND h = find(c)) return h;
        }
        return nullptr;
    };
    return FromHandle(OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
        return s ? find(s) : nullptr;
    }));
}

// Returns the previous icon as the WM_SETICON handler reports it.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

// Only changes stacking order; unlike SetForegroundWindow it neither activates nor focuses.
void CWnd::BringWindowToTop()
{
    OnGui([&] {
        if (WndState* s = State(m_hWnd); s && s->widget) s->widget->raise();
    });
}

// The active window is read before this window's top-level window is activated, so the old one is
// returned.
CWnd* CWnd::SetActiveWindow()
{
    CWnd* old = GetActiveWindow();
    SetForegroundWindow();
    return old;
}

CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

// Asks Qt to alert the user about the top-level window; always returns TRUE.
BOOL CWnd::FlashWindow(BOOL)
{
    OnGui([&] {
        if (WndState* s = State(m_hWnd); s && s->widget) QApplication::alert(s->widget->window());
    });
    return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer); }
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

// Goes through ModifyStyleEx, whose change switches the widget's acceptDrops and sends
// WM_STYLECHANGED; repeating the same call does nothing the second time.
void CWnd::DragAcceptFiles(BOOL bAccept) { ModifyStyleEx(bAccept ? 0 : WS_EX_ACCEPTFILES, bAccept ? WS_EX_ACCEPTFILES : 0); }

void CWnd::DrawMenuBar() {}
void CWnd::WinHelp(DWORD_PTR, UINT) {}
