// Message maps: tables that bind window messages, commands and notifications
// to member functions of a class, searched from the most derived class to its
// bases. Every entry carries a small thunk that casts the target to the class
// that declared the map and calls the handler with the message's parameters
// unpacked, so a handler with the wrong signature does not compile.
//
// Handlers named in an entry are written as member pointers: ON_BN_CLICKED(IDC_GO,
// &CMyDlg::OnGo). The ON_WM_xxx entries call the member of the fixed name
// (OnPaint, OnTimer ...) that the class declares or inherits.
#pragma once

#include "core/wintypes.h"
#include "ui/wnd/winuser.h"

class CCmdTarget;
class CWnd;
class CDC;
class CScrollBar;

// What a thunk receives: the message and its parameters, and for command and
// notification entries the id and code that matched.
struct AFX_MSGARGS {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // For a range entry, this is the id that actually matched. It is how a range handler learns
    // which of its ids fired.
    UINT nID = 0;
    UINT nCode = 0;
    // The notification handler writes its result through this pointer.
    LRESULT* pResult = nullptr;  // WM_NOTIFY result
    BOOL handled = TRUE;         // an _EX handler that returns FALSE clears it
};

// `target` is the object whose map held the entry. The value returned becomes the message's
// result.
typedef LRESULT (*AFX_PMSGINVOKE)(CCmdTarget* target, AFX_MSGARGS& args);

// Entry kinds beyond plain window messages.
enum AfxEntryKind : UINT {
    AfxEntry_Message = 0,      // window message (nMessage)
    AfxEntry_Command = 1,      // WM_COMMAND with code nCode, ids nID..nLastID
    AfxEntry_Notify = 2,       // WM_NOTIFY with code nCode, ids nID..nLastID
    AfxEntry_Registered = 3,   // registered message: *pnRegMsg
    // Matched by message number like AfxEntry_Message, or through pnRegMsg for the registered
    // form. Its thunks discard the handler's return and give 0.
    AfxEntry_ThreadMessage = 4,
    AfxEntry_UpdateUI = 5,     // kept for source compatibility; never dispatched
};

struct AFX_MSGMAP_ENTRY {
    // The message number 0 marks the end of a table. The values 0xFFFFFFFF and 0xC000 are
    // placeholders, used by the update-UI and registered kinds respectively.
    UINT nMessage;   // message, WM_COMMAND, WM_NOTIFY, or 0 at the end of a table
    UINT nCode;      // notification code for commands and notifications
    UINT nID;        // first control or command id
    UINT nLastID;    // last id of a range
    UINT nKind;      // AfxEntryKind
    AFX_PMSGINVOKE pfn;
    // A pointer rather than a value, so the number registered at run time is read when the entry
    // is matched, not when the static table is built. The variable must outlive the table.
    const UINT* pnRegMsg;  // registered message number
};

struct AFX_MSGMAP {
    // Returns the base class's map. Following it repeatedly walks from the derived class toward
    // its bases.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Helpers the thunks use to turn handles into the objects handlers receive.
CWnd* AfxWndFromHandle(HWND hWnd);
// These wrap the raw handles in wParam and lParam so that handlers receive objects.
CDC* AfxDCFromHandle(HDC hDC);
CScrollBar* AfxScrollBarFromHandle(HWND hWnd);

// Ends with `private:`, so any members written after the macro in a class are private.
#define DECLARE_MESSAGE_MAP()                                  \
protected:                                                     \
    static const AFX_MSGMAP* GetThisMessageMap();              \
    virtual const AFX_MSGMAP* GetMessageMap() const;           \
                                                               \
private:

// Defines the ThisClass alias that AFX_THUNK casts to, and opens the static entry array. It must
// be closed by END_MESSAGE_MAP, and only entry macros may go between the two.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                   \
    {                                                                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Appends the all-zero entry that terminates the table. It then links the table to
// baseClass::GetThisMessageMap, so the base class must provide that function too.
#define END_MESSAGE_MAP()                                                                   \
        { 0, 0, 0, 0, 0, nullptr, nullptr } };                                             \
        static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] }; \
        return &messageMap;                                                                 \
    }

// Thunk bodies. `T` is the class of the map; `a` the arguments.
#define AFX_THUNK(body) \
    +[](CCmdTarget* afxTarget, AFX_MSGARGS& a) -> LRESULT { auto* afxThis = static_cast<ThisClass*>(afxTarget); (void)afxThis; (void)a; body }

// AFX_THUNK's leading '+' turns the captureless lambda into the plain function pointer stored in
// pfn. Its static_cast assumes the target really is a ThisClass.
#define AFX_MSG_ENTRY(msg, body) { (UINT)(msg), 0, 0, 0, AfxEntry_Message, AFX_THUNK(body), nullptr },

// ---- commands and control notifications -------------------------------------
#define ON_COMMAND(id, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxEntry_Command, AFX_THUNK((afxThis->*(memberFxn))(); return 0;), nullptr },
// Unlike ON_COMMAND, the handler receives the command id and returns a BOOL. That BOOL is stored
// in a.handled.
#define ON_COMMAND_EX(id, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxEntry_Command, AFX_THUNK(a.handled = (afxThis->*(memberFxn))(a.nID); return 0;), nullptr },
// Covers every id from id to idLast. For example, with 100..105, command 103 calls the handler
// with 103.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    { WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxEntry_Command, AFX_THUNK((afxThis->*(memberFxn))(a.nID); return 0;), nullptr },
// Has a null pfn and never mentions memberFxn, so the handler's signature is not checked and it is
// never called.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    { 0xFFFFFFFFu, 0, (UINT)(id), (UINT)(id), AfxEntry_UpdateUI, nullptr, nullptr },
// nCode holds the control's notification code. The handler takes no arguments.
#define ON_CONTROL(code, id, memberFxn) \
    { WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AfxEntry_Command, AFX_THUNK((afxThis->*(memberFxn))(); return 0;), nullptr },
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    { WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast), AfxEntry_Command, AFX_THUNK((afxThis->*(memberFxn))(a.nID); return 0;), nullptr },
// lParam is passed as the NMHDR*. The handler's result is written through a.pResult.
#define ON_NOTIFY(code, id, memberFxn) \
    { WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), AfxEntry_Notify, \
      AFX_THUNK((afxThis->*(memberFxn))(reinterpret_cast<NMHDR*>(a.lParam), a.pResult); return 0;), nullptr },
// Same as ON_NOTIFY, with the matched id passed first.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn) \
    { WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(idLast), AfxEntry_Notify, \
      AFX_THUNK((afxThis->*(memberFxn))(a.nID, reinterpret_cast<NMHDR*>(a.lParam), a.pResult); return 0;), nullptr },
// The handler gets the id, the NMHDR* and the result pointer, and returns a BOOL that decides
// a.handled.
#define ON_NOTIFY_EX(code, id, memberFxn) \
    { WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), AfxEntry_Notify, \
      AFX_THUNK(a.handled = (afxThis->*(memberFxn))(a.nID, reinterpret_cast<NMHDR*>(a.lParam), a.pResult); return 0;), nullptr },

// Notifications reflected back to the control that sent them.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    { WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AfxEntry_Command, AFX_THUNK((afxThis->*(memberFxn))(); return 0;), nullptr },
// Reflected entries leave both ids at 0, since the control that sent the notification handles it
// itself. The _EX form's handler takes no arguments and returns a BOOL.
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    { WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AfxEntry_Command, AFX_THUNK(a.handled = (afxThis->*(memberFxn))(); return 0;), nullptr },
// The message number is offset by WM_REFLECT_BASE so that it cannot collide with WM_NOTIFY handled
// by a parent.
#define ON_NOTIFY_REFLECT(code, memberFxn) \
    { WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, AfxEntry_Notify, \
      AFX_THUNK((afxThis->*(memberFxn))(reinterpret_cast<NMHDR*>(a.lParam), a.pResult); return 0;), nullptr },
#define ON_NOTIFY_REFLECT_EX(code, memberFxn) \
    { WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, AfxEntry_Notify, \
      AFX_THUNK(a.handled = (afxThis->*(memberFxn))(reinterpret_cast<NMHDR*>(a.lParam), a.pResult); return 0;), nullptr },

// These shorthands only supply the notification code to ON_CONTROL. Each handler is a member
// function taking no arguments.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ---- user and registered messages --------------------------------------------
#define ON_MESSAGE(message, memberFxn) \
    AFX_MSG_ENTRY(message, return (LRESULT)(afxThis->*(memberFxn))(a.wParam, a.lParam);)
// nMessage is only the placeholder 0xC000. The real number is read through the stored address of
// nMessageVariable, which therefore must be a variable with static storage, not a constant.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    { 0xC000, 0, 0, 0, AfxEntry_Registered, \
      AFX_THUNK(return (LRESULT)(afxThis->*(memberFxn))(a.wParam, a.lParam);), &(nMessageVariable) },
// The handler's return value is dropped, and the entry always yields 0.
#define ON_THREAD_MESSAGE(message, memberFxn) \
    { (UINT)(message), 0, 0, 0, AfxEntry_ThreadMessage, AFX_THUNK((afxThis->*(memberFxn))(a.wParam, a.lParam); return 0;), nullptr },
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
    { 0xC000, 0, 0, 0, AfxEntry_ThreadMessage, \
      AFX_THUNK((afxThis->*(memberFxn))(a.wParam, a.lParam); return 0;), &(nMessageVariable) },

// ---- window messages with fixed handler names ---------------------------------
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, return (LRESULT)afxThis->OnCreate(reinterpret_cast<LPCREATESTRUCT>(a.lParam));)
// Entries for void handlers return 0 as the message result.
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, afxThis->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, afxThis->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, afxThis->OnClose(); return 0;)
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, afxThis->OnPaint(); return 0;)
// The handler's BOOL becomes the result, and wParam is wrapped as a CDC.
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, return (LRESULT)afxThis->OnEraseBkgnd(AfxDCFromHandle((HDC)a.wParam));)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, afxThis->OnTimer((UINT_PTR)a.wParam); return 0;)
// The control type passed to OnCtlColor comes from a.nCode, not from wParam or lParam. lParam
// gives the control's window.
#define ON_WM_CTLCOLOR() \
    AFX_MSG_ENTRY(WM_CTLCOLOR, return (LRESULT)afxThis->OnCtlColor(AfxDCFromHandle((HDC)a.wParam), AfxWndFromHandle((HWND)a.lParam), a.nCode);)
// Calls the control's own CtlColor, without the window argument.
#define ON_WM_CTLCOLOR_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, return (LRESULT)afxThis->CtlColor(AfxDCFromHandle((HDC)a.wParam), a.nCode);)
// The command code in wParam goes through unchanged, and lParam is passed raw.
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, afxThis->OnSysCommand((UINT)a.wParam, a.lParam); return 0;)
#define ON_WM_DROPFILES() AFX_MSG_ENTRY(WM_DROPFILES, afxThis->OnDropFiles((HDROP)a.wParam); return 0;)
#define ON_WM_QUERYDRAGICON() AFX_MSG_ENTRY(WM_QUERYDRAGICON, return (LRESULT)afxThis->OnQueryDragIcon();)
// Each word is cast through short so that it is sign-extended. A low word of 0xFFF6 gives -10.
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, afxThis->OnSize((UINT)a.wParam, (int)(short)LOWORD(a.lParam), (int)(short)HIWORD(a.lParam)); return 0;)
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, afxThis->OnMove((int)(short)LOWORD(a.lParam), (int)(short)HIWORD(a.lParam)); return 0;)
// Key flags come from wParam, and the point is built from lParam by CPoint.
#define AFX_MOUSE_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, afxThis->fn((UINT)a.wParam, CPoint(a.lParam)); return 0;)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
// The wheel delta is the high word of wParam taken as signed. 0xFF88 gives -120.
#define ON_WM_MOUSEWHEEL() \
    AFX_MSG_ENTRY(WM_MOUSEWHEEL, return (LRESULT)afxThis->OnMouseWheel((UINT)LOWORD(a.wParam), (short)HIWORD(a.wParam), CPoint(a.lParam));)
// The low word of lParam is the hit-test code and the high word is the mouse message.
#define ON_WM_SETCURSOR() \
    AFX_MSG_ENTRY(WM_SETCURSOR, return (LRESULT)afxThis->OnSetCursor(AfxWndFromHandle((HWND)a.wParam), (UINT)LOWORD(a.lParam), (UINT)HIWORD(a.lParam));)
// Both the draw and measure entries return TRUE whatever the handler does.
#define ON_WM_DRAWITEM() AFX_MSG_ENTRY(WM_DRAWITEM, afxThis->OnDrawItem((int)a.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(a.lParam)); return TRUE;)
#define ON_WM_MEASUREITEM() AFX_MSG_ENTRY(WM_MEASUREITEM, afxThis->OnMeasureItem((int)a.wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(a.lParam)); return TRUE;)
#define ON_WM_DRAWITEM_REFLECT() AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, afxThis->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(a.lParam)); return TRUE;)
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, afxThis->OnShowWindow((BOOL)a.wParam, (UINT)a.lParam); return 0;)
// wParam is the key. The low word of lParam is the repeat count and the high word holds the flags.
#define ON_WM_KEYDOWN() AFX_MSG_ENTRY(WM_KEYDOWN, afxThis->OnKeyDown((UINT)a.wParam, (UINT)LOWORD(a.lParam), (UINT)HIWORD(a.lParam)); return 0;)
#define ON_WM_KEYUP() AFX_MSG_ENTRY(WM_KEYUP, afxThis->OnKeyUp((UINT)a.wParam, (UINT)LOWORD(a.lParam), (UINT)HIWORD(a.lParam)); return 0;)
#define ON_WM_CHAR() AFX_MSG_ENTRY(WM_CHAR, afxThis->OnChar((UINT)a.wParam, (UINT)LOWORD(a.lParam), (UINT)HIWORD(a.lParam)); return 0;)
// The position word is sign-extended through short before it is widened to UINT. lParam gives the
// scroll bar.
#define ON_WM_HSCROLL() \
    AFX_MSG_ENTRY(WM_HSCROLL, afxThis->OnHScroll((UINT)LOWORD(a.wParam), (UINT)(short)HIWORD(a.wParam), AfxScrollBarFromHandle((HWND)a.lParam)); return 0;)
#define ON_WM_VSCROLL() \
    AFX_MSG_ENTRY(WM_VSCROLL, afxThis->OnVScroll((UINT)LOWORD(a.wParam), (UINT)(short)HIWORD(a.wParam), AfxScrollBarFromHandle((HWND)a.lParam)); return 0;)
// The reflected forms call HScroll and VScroll on the control, with no scroll-bar argument.
#define ON_WM_HSCROLL_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, afxThis->HScroll((UINT)LOWORD(a.wParam), (UINT)(short)HIWORD(a.wParam)); return 0;)
#define ON_WM_VSCROLL_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, afxThis->VScroll((UINT)LOWORD(a.wParam), (UINT)(short)HIWORD(a.wParam)); return 0;)
// wParam is the window that was clicked, and lParam holds the screen point.
#define ON_WM_CONTEXTMENU() AFX_MSG_ENTRY(WM_CONTEXTMENU, afxThis->OnContextMenu(AfxWndFromHandle((HWND)a.wParam), CPoint(a.lParam)); return 0;)
// The low word of wParam is the activation state and the high word is the minimized flag. lParam
// is the other window involved.
#define ON_WM_ACTIVATE() \
    AFX_MSG_ENTRY(WM_ACTIVATE, afxThis->OnActivate((UINT)LOWORD(a.wParam), AfxWndFromHandle((HWND)a.lParam), (BOOL)HIWORD(a.wParam)); return 0;)
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, afxThis->OnSetFocus(AfxWndFromHandle((HWND)a.wParam)); return 0;)
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, afxThis->OnKillFocus(AfxWndFromHandle((HWND)a.wParam)); return 0;)
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, afxThis->OnEnable((BOOL)a.wParam); return 0;)
#define ON_WM_GETMINMAXINFO() AFX_MSG_ENTRY(WM_GETMINMAXINFO, afxThis->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(a.lParam)); return 0;)
// lParam is the window that gains the capture.
#define ON_WM_CAPTURECHANGED() AFX_MSG_ENTRY(WM_CAPTURECHANGED, afxThis->OnCaptureChanged(AfxWndFromHandle((HWND)a.lParam)); return 0;)
#define ON_WM_SYSCOLORCHANGE() AFX_MSG_ENTRY(WM_SYSCOLORCHANGE, afxThis->OnSysColorChange(); return 0;)
// The handler's UINT is the message's result.
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, return (LRESULT)afxThis->OnGetDlgCode();)
