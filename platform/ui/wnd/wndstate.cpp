// Window state: visibility, enabling, parents and ids, texts, styles and long values.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndapiimpl.h"

using namespace vafx;
using namespace vafx::wndapi;

namespace vafx {
QWidget* WidgetOf(HWND hWnd)
{
    WndState* s = State(hWnd);
    // Null when the handle is unknown or its state has no widget.
    return s ? s->widget.data() : nullptr;
}
}  // namespace vafx

// Only a state lookup, without going through the GUI thread as most calls here do.
BOOL IsWindow(HWND hWnd) { return State(hWnd) != nullptr; }

BOOL IsWindowVisible(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        return s && s->widget && s->widget->isVisible();
    });
}

BOOL IsWindowEnabled(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        return s && s->widget && !WindowDisabled(s);
    });
}

// Returns the previous disabled state, not success.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget) return FALSE;
        bool wasDisabled = WindowDisabled(s);
        // When nothing changes, no WM_ENABLE is sent: enabling an enabled window just returns
        // FALSE.
        if (wasDisabled == !bEnable) return wasDisabled;
        SetWindowDisabled(s, !bEnable);
        // WM_ENABLE is sent after the change, so its handler sees the new state.
        Send(s, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
        return wasDisabled;
    });
}

namespace vafx {
// A top-level window: what Windows disables in a window of its own.
static bool TopLevel(const WndState* s) { return !(s->style & WS_CHILD); }

bool WindowDisabled(const WndState* s)
{
    if (!s || !s->widget) return false;
    // Child windows read WA_ForceDisabled, which Qt sets only for an explicit setEnabled(false) on
    // that widget, so a disabled parent does not make its child report disabled.
    return TopLevel(s) ? s->inputDisabled : s->widget->testAttribute(Qt::WA_ForceDisabled);
}

void SetWindowDisabled(WndState* s, bool disabled)
{
    if (!s || !s->widget) return;
    if (!TopLevel(s)) {
        s->widget->setEnabled(!disabled);
        return;
    }
    // Qt would grey every control of the window and disable the windows it holds as Qt
    // children (the tool windows of other threads, a Qt dialog): Windows does neither.
    if (s->inputDisabled == disabled) return;
    // The flag changes only on a real transition, so NoteWindowInputBlocked is called once per
    // change.
    s->inputDisabled = disabled;
    NoteWindowInputBlocked(s->widget, disabled);
}
}  // namespace vafx

// Returns whether the window was shown before the call.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    return OnGui([&]() -> BOOL {
        WndState* s = Checked(hWnd);
        if (!s || !s->widget) return FALSE;
        // Guarded because the WM_SHOWWINDOW handler may destroy the widget.
        QPointer<QWidget> w = s->widget;
        // isHidden reflects this widget's own shown flag and ignores hidden parents.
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
            // If the WM_SHOWWINDOW handler destroyed the window, nothing is shown.
            if (!w || !State(hWnd)) return FALSE;
        }
        // Child windows are simply shown: minimize, maximize and activation commands are ignored
        // for them.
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
        default:
            // Any other command restores a minimized window and otherwise just shows it.
            if (w->isMinimized()) w->showNormal();
            else w->show();
            break;
        }
        // Every command except the non-activating ones also activates the window.
        if (nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE) Activate(w);
        NoteMainWindowShown(s);
        return wasVisible;
    });
}

BOOL IsIconic(HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        return s && s->widget && s->widget->isWindow() && s->widget->isMinimized();
    });
}

BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(hWnd);
        // The climb continues only while windows carry WS_CHILD, so a top-level window's owner or
        // parent never counts.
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

HWND GetParent(HWND hWnd)
{
    return OnGui([&]() -> HWND { return Handle(ParentState(State(hWnd))); });
}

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

int GetDlgCtrlID(HWND hWnd)
{
    WndState* s = State(hWnd);
    // 0xFFFF is reported as -1, and an unknown handle gives 0.
    return s ? (int)(s->id == 0xFFFF ? (UINT)-1 : s->id) : 0;
}

BOOL SetWindowText(HWND hWnd, LPCTSTR lpString)
{
    // A null text is sent as an empty string.
    return (BOOL)SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""));
}

int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount)
{
    // The buffer is emptied first, so a WM_GETTEXT that copies nothing still leaves an empty
    // string.
    if (lpString && nMaxCount > 0) lpString[0] = 0;
    return (int)SendMessage(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, reinterpret_cast<LPARAM>(lpString));
}

int GetWindowTextLength(HWND hWnd) { return (int)SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0); }

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCTSTR lpString)
{
    HWND h = ::GetDlgItem(hDlg, nIDDlgItem);
    return h ? ::SetWindowText(h, lpString) : FALSE;
}

static void ApplyStyleChange(WndState* s, int index, DWORD oldStyle, DWORD newStyle)
{
    // Equal styles cause no widget changes and no WM_STYLECHANGED.
    if (oldStyle == newStyle) return;
    if (index == GWL_STYLE && s->widget) {
        if ((oldStyle ^ newStyle) & WS_DISABLED) SetWindowDisabled(s, (newStyle & WS_DISABLED) != 0);
        if ((oldStyle ^ newStyle) & WS_VISIBLE) s->widget->setVisible((newStyle & WS_VISIBLE) != 0);
        if ((oldStyle ^ newStyle) & WS_TABSTOP) ApplyTabStop(s);
    }
    if (index == GWL_EXSTYLE && s->widget && ((oldStyle ^ newStyle) & WS_EX_ACCEPTFILES))
        s->widget->setAcceptDrops((newStyle & WS_EX_ACCEPTFILES) != 0);
    STYLESTRUCT ss{oldStyle, newStyle};
    // WM_STYLECHANGED goes straight to the class procedure, not through the window's message path.
    CallClassProc(s, WM_STYLECHANGED, (WPARAM)index, reinterpret_cast<LPARAM>(&ss));
}

static DWORD CurrentStyle(WndState* s)
{
    // WS_VISIBLE and WS_DISABLED come from the live widget rather than the stored bits, and
    // WS_MINIMIZE is added for a minimized top-level window.
    DWORD st = s->style & ~(DWORD)(WS_VISIBLE | WS_DISABLED);
    if (s->widget) {
        if (!s->widget->isHidden()) st |= WS_VISIBLE;
        if (WindowDisabled(s)) st |= WS_DISABLED;
        if (s->widget->isWindow() && s->widget->isMinimized()) st |= WS_MINIMIZE;
    }
    return st;
}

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

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return OnGui([&]() -> LONG_PTR {
        WndState* s = Checked(hWnd);
        if (!s) return 0;
        switch (nIndex) {
        case GWL_STYLE: {
            // The old value comes from the live state, so a window hidden through hide() and then
            // given a style with WS_VISIBLE counts as a change and is shown.
            DWORD old = CurrentStyle(s);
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
            // Changing the id has no side effect beyond storing it.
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

LONG GetWindowLong(HWND hWnd, int nIndex) { return (LONG)GetWindowLongPtr(hWnd, nIndex); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong)
{
    // Values other than user data are zero-extended, so -1 becomes 0xFFFFFFFF. User data is
    // sign-extended.
    return (LONG)SetWindowLongPtr(hWnd, nIndex, nIndex == GWL_USERDATA ? (LONG_PTR)dwNewLong : (LONG_PTR)(DWORD)dwNewLong);
}
