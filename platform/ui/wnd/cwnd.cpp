// The methods of CWnd; most send a message or call the window function of the same name.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndapiimpl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

using namespace vafx;
using namespace vafx::wndapi;

CWnd::CWnd() = default;
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

// Destroys the window only when this object is its permanent wrapper; a temporary wrapper or a
// detached object leaves the window alone.
CWnd::~CWnd()
{
    HWND h = m_hWnd;
    if (h && State(h) && State(h)->perm == this) ::DestroyWindow(h);
}

HWND CWnd::GetSafeHwnd() const
{
    const CWnd* volatile self = this;
    return self ? self->m_hWnd : nullptr;
}

// Never makes a wrapper: nullptr for an unknown handle or for a window that only has a temporary
// one.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    WndState* s = State(hWnd);
    return s ? s->perm : nullptr;
}

// The permanent wrapper wins; otherwise one temporary wrapper per window is made on first use, of
// the control class that matches the window's class, and owned by the window's state, so repeated
// calls return the same pointer.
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

// Fails for an unknown handle or for a window that already has a permanent wrapper; a temporary
// wrapper made earlier stays, but FromHandle prefers this object from now on.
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

// The window forgets this object only if this object is its permanent wrapper; m_hWnd is cleared
// either way and the old handle returned.
HWND CWnd::Detach()
{
    return OnGui([&]() -> HWND {
        HWND h = m_hWnd;
        if (WndState* s = State(h); s && s->perm == this) s->perm = nullptr;
        m_hWnd = nullptr;
        return h;
    });
}

// PreSubclassWindow runs after Attach, so it can already use m_hWnd. Qt only delivers moves
// without a pressed button when mouse tracking is on, so it is turned on if the class maps
// WM_MOUSEMOVE or WM_SETCURSOR; windows painted by the layer are invalidated so the new class
// paints them.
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

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // A null parent or a missing id makes this fail without touching the object.
    HWND h = pParent ? ::GetDlgItem(pParent->m_hWnd, (int)nID) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }
void CWnd::PreSubclassWindow() {}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    // WS_CHILD is always added, so Create can't make a top-level window.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // The rectangle becomes position and size, and the child id travels in the HMENU slot as
    // CreateWindowEx expects.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>((UINT_PTR)nID), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    return OnGui([&]() -> BOOL {
        // The fields follow CREATESTRUCT's declared order. Every value below is read back from cs,
        // so changes PreCreateWindow makes to class, style, position or id take effect.
        CREATESTRUCT cs{lpParam, nullptr, nIDorHMenu, hWndParent, nHeight, nWidth, y, x, (LONG)dwStyle,
                        lpszWindowName, lpszClassName, dwExStyle};
        if (!PreCreateWindow(cs)) return FALSE;
        const WndClass* cls = FindWndClass(cs.lpszClass);
        if (!cls) {
            SetLastError(1407);  // class does not exist
            return FALSE;
        }
        WndState* s = CreateWindowState(cls, cs.dwExStyle, cs.lpszName, (DWORD)cs.style, QRect(cs.x, cs.y, cs.cx, cs.cy),
                                        cs.hwndParent, (UINT)(UINT_PTR)cs.hMenu, this, lpParam);
        return s != nullptr;
    });
}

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

// The handle is read before sending because the message may destroy the child; descent happens
// only if the window still exists afterwards.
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

// The buffer holds the length plus a NUL; ReleaseBuffer takes the count actually copied, so the
// string is right even if the text is shorter than measured.
void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLength(m_hWnd);
    char* buf = rString.GetBuffer(n + 1);
    int got = ::GetWindowText(m_hWnd, buf, n + 1);
    rString.ReleaseBuffer(got);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLong(m_hWnd, GWL_ID, nID); }
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h) {
        // A missing control still yields an empty, NUL-terminated buffer.
        if (lpStr && nMaxCount > 0) lpStr[0] = 0;
        return 0;
    }
    return ::GetWindowText(h, lpStr, nMaxCount);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first so a missing control gives an empty string and 0.
    rString.Empty();
    if (CWnd* w = GetDlgItem(nID)) w->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString s;
    // Signed formatting reinterprets the bits, so nValue 0xFFFFFFFF is written as "-1".
    if (bSigned)
        s.Format("%d", (int)nValue);
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}

// Accepts blanks and tabs around an optional minus (only when signed) and decimal digits, nothing
// else. " -12 " signed gives 0xFFFFFFF4 with *lpTrans TRUE; "12a", "" or "4294967296" give 0 with
// *lpTrans FALSE.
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
        // Checked after each digit, so the accumulator never grows past 33 bits.
        if (v > 0xFFFFFFFFull) return 0;
        ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return 0;
    // Signed values must fit an int: "-2147483648" passes, "2147483648" fails.
    if (bSigned && (neg ? v > 2147483648ull : v > 2147483647ull)) return 0;
    if (lpTrans) *lpTrans = TRUE;
    return neg ? (UINT)(-(long long)v) : (UINT)v;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return (UINT)SendDlgItemMessage(nIDButton, BM_GETCHECK, 0, 0); }

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    // Every button present in the range is set, the chosen one checked and the others cleared; ids
    // with no control are skipped.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::GetDlgItem(m_hWnd, id)) SendDlgItemMessage(id, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    // The lowest checked id in the range wins; 0 when none is checked.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::GetDlgItem(m_hWnd, id) && IsDlgButtonChecked(id)) return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    return h ? ::SendMessage(h, message, wParam, lParam) : 0;
}

// WA_ForceDisabled marks a widget disabled on its own, so a control inside a disabled container
// still counts.
static bool TabCandidate(WndState* c, DWORD bit)
{
    return c->widget && (c->style & bit) && !c->widget->isHidden() && !c->widget->testAttribute(Qt::WA_ForceDisabled);
}

// Walks the children cyclically from pWndCtl's position. With 4 children and pWndCtl at index 3,
// forward tries 0, 1, 2 and finally 3; backward from index 0 tries 3, 2, 1, 0. Without pWndCtl
// among them, forward starts at the first child and backward at the last.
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
            int i = start < 0 ? (bPrevious ? n - k : k - 1) : ((start + (bPrevious ? -k : k)) % n + n) % n;
            if (TabCandidate(kids[i], WS_TABSTOP)) return kids[i]->hwnd;
        }
        return nullptr;
    });
    return FromHandle(h);
}

// The group runs back to the nearest child with WS_GROUP (itself included) and forward up to the
// next one. With WS_GROUP on children 2 and 5 and pWndCtl at 3, the group is 2 to 4 and "next"
// gives 4 then wraps to 2; pWndCtl itself is returned when no other member is visible and enabled.
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    HWND h = OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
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
// Only top-level windows can be maximized; a child is never reported zoomed.
BOOL CWnd::IsZoomed() const
{
    return OnGui([&]() -> BOOL {
        WndState* s = State(m_hWnd);
        return s && s->widget && s->widget->isWindow() && s->widget->isMaximized();
    });
}
// A null pWnd is never a child.
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE); }

// Returns FALSE and skips SetWindowPos when the style doesn't change. Any nFlags are added to
// flags that keep position, size and z-order, so only frame changes such as SWP_FRAMECHANGED
// apply.
BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = (DWORD)::GetWindowLong(hWnd, GWL_STYLE);
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (old == now) return FALSE;
    ::SetWindowLong(hWnd, GWL_STYLE, (LONG)now);
    if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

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
// The rectangle is ignored: the whole pending update area is cleared.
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
// Converts the two corners as POINTs, which relies on RECT storing left, top, right, bottom in
// that order.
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

// Maps through screen coordinates; a null pwndTo leaves the points in screen coordinates.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    for (UINT i = 0; i < nCount; ++i) {
        ClientToScreen(&lpPoint[i]);
        if (pwndTo) pwndTo->ScreenToClient(&lpPoint[i]);
    }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    MapWindowPoints(pwndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) { ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint); }

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The special insert-after values arrive as CWnd pointers and are passed on as the handles
    // they stand for; null means HWND_TOP.
    HWND after = pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST) ? HWND_TOPMOST
                 : pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST) ? HWND_NOTOPMOST
                 : pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM) ? HWND_BOTTOM
                 : pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

// A top-level window is centered on its owner's window when that is visible, otherwise on the
// primary screen's available area; on a 1920x1080 area a 400x300 frame moves to (759, 389). A
// child is centered in its parent's client rectangle.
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
            w->move(area.center() - QPoint(g.width() / 2, g.height() / 2));
        } else if (w->parentWidget()) {
            QRect pr = w->parentWidget()->rect();
            w->move(pr.center() - QPoint(w->width() / 2, w->height() / 2));
        }
    });
}

// point is in this window's client coordinates, which are the children's geometry coordinates. The
// first visible child in Children order containing it wins, then this window if the point is
// inside, else nullptr.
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

CWnd* CWnd::WindowFromPoint(POINT point)
{
    // The widget under the screen point is climbed to the nearest ancestor that is a window.
    HWND h = OnGui([&]() -> HWND { return Handle(NearestState(QApplication::widgetAt(point.x, point.y))); });
    return FromHandle(h);
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    // The old parent is read before the change so it can be returned.
    CWnd* old = GetParent();
    OnGui([&] {
        WndState* s = State(m_hWnd);
        WndState* p = pWndNewParent ? State(pWndNewParent->m_hWnd) : nullptr;
        if (!s || !s->widget) return;
        if (s->style & WS_CHILD) {
            if (p && p->widget) {
                // QWidget::setParent hides the widget, so its visibility is restored afterwards. A
                // child given no valid new parent is left where it is; a top-level window only
                // changes its owner.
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

CWnd* CWnd::GetOwner() const
{
    return FromHandle(OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
        // An explicit owner wins, otherwise the parent.
        return s ? (s->owner ? s->owner : Handle(ParentState(s))) : nullptr;
    }));
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    OnGui([&] {
        if (WndState* s = State(m_hWnd)) s->owner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
    });
}

CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(OnGui([&]() -> HWND {
        WndState* s = State(m_hWnd);
        // Climbs while the window is a child and has a parent, so a top-level window returns
        // itself.
        while (s && (s->style & WS_CHILD)) {
            WndState* p = ParentState(s);
            if (!p) break;
            s = p;
        }
        return Handle(s);
    }));
}

CWnd* CWnd::GetParentOwner() const { return GetTopLevelParent(); }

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
        // Sibling commands work only among a child window's siblings; for a top-level window they
        // return nullptr.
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

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    // Depth first: each child is tested before its own descendants. With bOnlyPerm, a match
    // lacking a permanent wrapper is skipped but its descendants are still searched.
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

void CWnd::BringWindowToTop()
{
    OnGui([&] {
        if (WndState* s = State(m_hWnd); s && s->widget) s->widget->raise();
    });
}

CWnd* CWnd::SetActiveWindow()
{
    // Returns the window active before the call, as SetActiveWindow does.
    CWnd* old = GetActiveWindow();
    SetForegroundWindow();
    return old;
}

CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

// Always returns TRUE, whatever the argument.
BOOL CWnd::FlashWindow(BOOL)
{
    OnGui([&] {
        if (WndState* s = State(m_hWnd); s && s->widget) QApplication::alert(s->widget->window());
    });
    return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer); }
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

// Adds or removes WS_EX_ACCEPTFILES without other repainting flags.
void CWnd::DragAcceptFiles(BOOL bAccept) { ModifyStyleEx(bAccept ? 0 : WS_EX_ACCEPTFILES, bAccept ? WS_EX_ACCEPTFILES : 0); }

void CWnd::DrawMenuBar() {}
void CWnd::WinHelp(DWORD_PTR, UINT) {}
