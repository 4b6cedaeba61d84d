// CWnd's message path: WindowProc, commands, notifications and reflection, and the base handlers.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/wndcoreimpl.h"

using namespace vafx;

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    // Messages that OnWndMsg leaves unhandled fall to the class's default processing.
    if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

// Relies on the control-colour messages being numbered consecutively from WM_CTLCOLORMSGBOX to
// WM_CTLCOLORSTATIC.
static bool IsCtlColor(UINT m) { return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC; }

// The order is: commands, then notifications, then this window's message map, then reflection of
// control messages to the control. Returns FALSE when nothing handled the message, leaving it to
// DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            // A handled command always yields 1 as its result.
            if (pResult) *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // Notifications whose hwndFrom is null are left unhandled.
        if (nm && nm->hwndFrom && OnNotify(wParam, lParam, &lResult)) {
            if (pResult) *pResult = lResult;
            return TRUE;
        }
        return FALSE;
    }
    UINT lookup = message;
    AFX_MSGARGS a;
    a.message = message;
    a.wParam = wParam;
    a.lParam = lParam;
    a.pResult = &lResult;
    // All control-colour messages are looked up as WM_CTLCOLOR, with nCode holding the offset:
    // WM_CTLCOLORMSGBOX gives 0 and WM_CTLCOLOREDIT gives 1.
    if (IsCtlColor(message)) {
        lookup = WM_CTLCOLOR;
        a.nCode = message - WM_CTLCOLORMSGBOX;
    }
    if (DispatchMapEntry(AfxEntry_Message, lookup, 0, 0, a, &lResult)) {
        if (pResult) *pResult = lResult;
        return TRUE;
    }
    // Without a handler, the messages a control should answer itself go back to it.
    HWND child = nullptr;
    switch (message) {
    case WM_DRAWITEM: child = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem; break;
    // The measured item is found by its control id, which arrives in wParam.
    case WM_MEASUREITEM: child = ::GetDlgItem(m_hWnd, (int)wParam); break;
    case WM_HSCROLL:
    case WM_VSCROLL: child = reinterpret_cast<HWND>(lParam); break;
    default:
        if (IsCtlColor(message)) child = reinterpret_cast<HWND>(lParam);
        break;
    }
    // A message is never reflected back to the window that received it.
    if (child && child != m_hWnd) {
        if (CWnd* c = FromHandlePermanent(child)) {
            if (c->OnChildNotify(message, wParam, lParam, &lResult)) {
                if (pResult) *pResult = lResult;
                return TRUE;
            }
        }
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Mostly called for the message being dispatched: its window is known already.
    const CurrentMsg* c = t_current;
    // The state of the message being dispatched is reused when it belongs to this window and is
    // still registered; otherwise it is looked up by handle.
    WndState* s = c && c->msg.hwnd == m_hWnd && m_hWnd && !c->state->unregistered ? c->state : State(m_hWnd);
    return CallClassProc(s, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // For example, a wParam of 0x00010064 gives nID 100 and nCode 1.
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    // The sending control gets the command first as a reflection. If it handles it, this window's
    // command map never sees it.
    if (hCtl && hCtl != m_hWnd) {
        if (CWnd* c = FromHandlePermanent(hCtl)) {
            LRESULT r = 0;
            if (c->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
        }
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm->hwndFrom && nm->hwndFrom != m_hWnd) {
        if (CWnd* c = FromHandlePermanent(nm->hwndFrom))
            if (c->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
    }
    AFX_MSGARGS a;
    a.message = WM_NOTIFY;
    a.wParam = wParam;
    a.lParam = lParam;
    a.nCode = nm->code;
    a.pResult = pResult;
    // The handler's result travels through a.pResult, so no result pointer is passed here.
    return DispatchMapEntry(AfxEntry_Notify, WM_NOTIFY, nm->code, (UINT)nm->idFrom, a, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Reflected messages are looked up in this control's own map at WM_REFLECT_BASE + message.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    AFX_MSGARGS a;
    a.message = WM_REFLECT_BASE + message;
    a.wParam = wParam;
    a.lParam = lParam;
    LRESULT r = 0;
    // A local result is used when the caller passes none, so handlers can always write through
    // pResult.
    a.pResult = pResult ? pResult : &r;
    if (message == WM_COMMAND) {
        a.nCode = HIWORD(wParam);
        // Reflected commands and notifications are matched with id 0, so their entries must cover
        // id 0.
        return DispatchMapEntry(AfxEntry_Command, WM_REFLECT_BASE + WM_COMMAND, a.nCode, 0, a, nullptr);
    }
    if (message == WM_NOTIFY) {
        a.nCode = reinterpret_cast<NMHDR*>(lParam)->code;
        return DispatchMapEntry(AfxEntry_Notify, WM_REFLECT_BASE + WM_NOTIFY, a.nCode, 0, a, nullptr);
    }
    if (IsCtlColor(message)) {
        a.nCode = message - WM_CTLCOLORMSGBOX;
        // A reflected colour message counts only if the handler returns a non-null brush. Null
        // leaves the parent to choose.
        if (DispatchMapEntry(AfxEntry_Message, WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, a, &r) && r) {
            if (pResult) *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    // Messages outside this list are never reflected.
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        if (DispatchMapEntry(AfxEntry_Message, WM_REFLECT_BASE + message, 0, 0, a, &r)) {
            if (pResult) *pResult = r;
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Sends the message being dispatched again to the child's OnChildNotify. Returns FALSE when the
// child has no permanent CWnd or no message is current.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* c = FromHandlePermanent(hWndChild);
    const MSG* m = CurrentMessage();
    if (!c || !m) return FALSE;
    return c->OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

// Uses the current message's own parameters, not those a handler was called with. Returns 0 when
// no message is being dispatched.
LRESULT CWnd::Default()
{
    const MSG* m = CurrentMessage();
    if (!m) return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

const MSG* CWnd::GetCurrentMessage() { return CurrentMessage(); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Base handlers: the default processing of the message being handled.
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT r = 0;
    // The control is asked first; its brush wins if it handles the reflected message.
    if (pWnd && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &r)) return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS)
{
    // Menu items are not reflected, since they have no control window of their own.
    if (lpDIS && lpDIS->CtlType != ODT_MENU && ReflectLastMsg(lpDIS->hwndItem)) return;
    Default();
}
void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT)
{
    if (CWnd* c = GetDlgItem(nIDCtl))
        if (ReflectLastMsg(c->m_hWnd)) return;
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // The scroll bar control gets the message reflected first; default processing runs only if it
    // declines.
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnSysColorChange() { Default(); }
