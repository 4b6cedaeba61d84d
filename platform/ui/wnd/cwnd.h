// CCmdTarget and CWnd: windows as programs written for the Windows API see them.
// A CWnd wraps a QWidget through an HWND handle; messages reach the class's
// message map, then its bases' maps, then DefWindowProc. Every method may be
// called from any thread: calls from other threads run on the GUI thread while
// the caller waits, as a sent message did.
#pragma once

#include "core/core.h"
#include "ui/wnd/winuser.h"
#include "ui/wnd/msgmap.h"

// Only named here; this header uses each of them by pointer, so their definitions are not needed
// to include it.
class CDataExchange;
class CMenu;
class CFont;
class CDC;
class CRgn;

// Base class that owns the message-map search; CWnd adds a window on top of it, so a target with
// no window can still take commands through OnCmdMsg.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Runs the command handler of this target's map for (nID, nCode); TRUE when one ran.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Looks for an entry and runs it; the map search every dispatch uses.
    // `kind` selects plain messages, commands, notifications or thread messages.
    BOOL DispatchMapEntry(UINT kind, UINT message, UINT nCode, UINT nID, AFX_MSGARGS& args, LRESULT* pResult);
    // TRUE when the class's map chain has an entry for the window message.
    BOOL HasMapEntry(UINT message) const;

    // Static, so a derived class's map can refer to its base's map without an object; the virtual
    // GetMessageMap below answers for an object whose class is only known at run time.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Holds the window's handle in m_hWnd and forwards its calls to the window behind it; its afx_msg
// methods are the handlers that the ON_WM_xxx entries of a map name, and a derived class overrides
// them.
class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
    DECLARE_MESSAGE_MAP()
public:
    // Null until the object creates, attaches or subclasses a window; DDX_Control reads a non-null
    // value as already bound and skips the control.
    HWND m_hWnd = nullptr;

    CWnd();
    // Explicit, so a bare HWND never turns into a temporary CWnd where a CWnd reference is wanted.
    explicit CWnd(HWND hWnd);
    ~CWnd() override;

    // ---- handle map
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Both accept a null object, as callers of the framework expect.
    HWND GetSafeHwnd() const;
    // Lets a CWnd stand wherever a Win32-style function takes an HWND, going through GetSafeHwnd.
    operator HWND() const { return GetSafeHwnd(); }
    BOOL Attach(HWND hWnd);
    HWND Detach();
    // DDX_Control binds a dialog's control to its member with this and reads FALSE as the handle
    // being bound to another object, which it reports on stderr and turns into an exception.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    virtual void PreSubclassWindow();

    // ---- creation and destruction
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    // The virtual form, taking the parent as a CWnd and the bounds as a RECT, is the one a derived
    // class overrides; the overload below takes the parent as a handle, the child id or menu as an
    // HMENU and four separate coordinates, and is not virtual.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    // Takes the CREATESTRUCT by non-const reference, so an override can change its fields.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PostNcDestroy();

    // ---- messages
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Returns TRUE when a handler took the message, with the handler's result in pResult; FALSE
    // leaves the message to the default processing.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Virtual, so a derived class can change what happens to messages that no map entry took.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    LRESULT Default();
    static const MSG* GetCurrentMessage();
    // SendMessage waits for the handler's result; PostMessage only queues the message and returns
    // whether it was queued.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // bDeep TRUE reaches every level of children below this window; FALSE stops at its direct
    // children.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE) const;

    // ---- text
    void SetWindowText(LPCTSTR lpszString);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    // The CString form is the one the data-exchange code reads control text with.
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;

    // ---- dialog items
    CWnd* GetDlgItem(int nID) const;
    // Gives the handle through phWnd instead of a CWnd, for callers that need no object.
    void GetDlgItem(int nID, HWND* phWnd) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    // lpTrans, when given, receives whether the text was read as a number, so a 0 result can be
    // told apart from a failure.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    // Checks nIDCheckButton and unchecks the other buttons whose ids lie from nIDFirstButton to
    // nIDLastButton.
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;

    // ---- state
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    // Returns whether the window was visible before the call, not whether the call succeeded.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL IsChild(const CWnd* pWnd) const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // Static forms for a window known only by its handle; unlike the member forms, they take
    // nFlags without a default.
    static BOOL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    void SetRedraw(BOOL bRedraw = TRUE);

    // ---- painting
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    // With the defaults both update pointers are null, so under those flags' Win32 meaning the
    // whole window is marked, its background erased and the painting done before the call returns.
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);

    // ---- geometry
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    // Maps nCount points from this window's client coordinates to pwndTo's; the RECT overload maps
    // a rectangle as its two corner points.
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    // With bRepaint FALSE the window moves without repainting, and the caller invalidates what it
    // needs.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    CWnd* ChildWindowFromPoint(POINT point) const;
    static CWnd* WindowFromPoint(POINT point);

    // ---- relations
    CWnd* GetParent() const;
    // Returns the former parent.
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetTopLevelParent() const;
    CWnd* GetParentOwner() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;

    // ---- icons, focus, activation, capture
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    void BringWindowToTop();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL FlashWindow(BOOL bInvert);

    // ---- timers, message boxes, menus, files
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);
    CMenu* GetSystemMenu(BOOL bRevert) const;
    CMenu* GetMenu() const;
    void DrawMenuBar();
    void DragAcceptFiles(BOOL bAccept = TRUE);

    // ---- data exchange
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Derived dialogs override this with DDX_ and DDV_ calls, each DDV placed after the DDX of its
    // control; UpdateData passes the direction in the CDataExchange.
    virtual void DoDataExchange(CDataExchange* pDX);

    // Help
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // ---- default message handlers (the ON_WM_xxx entries call these names)
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    // DDX_Radio sends WM_GETDLGCODE to each control of a group and counts only those that answer
    // with DLGC_RADIOBUTTON, so this answer decides whether a control takes part in radio
    // exchange.
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSysColorChange();

    // Copying is deleted: a CWnd is passed by pointer or reference, and no copy can share its
    // m_hWnd.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
};

// ---- Win32-style functions over window handles ----------------------------
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL SendNotifyMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                           DWORD_PTR* lpdwResult);
UINT RegisterWindowMessage(LPCTSTR lpString);
// UpdateData checks its recorded control with this before giving it the focus, so a handle that no
// longer names a window is skipped.
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL DestroyWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
// Returns null when the dialog has no child with that id; PrepareCtrl reports that case on stderr
// and throws.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCTSTR lpString);
int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);
BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCTSTR lpString);
// With GWL_STYLE it gives the style bits; DDX_Radio tests WS_GROUP in them to find where a group
// of radio buttons ends.
LONG GetWindowLong(HWND hWnd, int nIndex);
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
// The window's shape: only the region's part of it is shown and takes the mouse (window
// coordinates), on any desktop, a compositing manager or none. The window owns the region
// from then on, as on Windows (it is deleted here); NULL shows the whole window again.
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
// Returns the window that had the focus before.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL IsIconic(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL MessageBeep(UINT uType);
BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// DragQueryPoint and DragQueryFile read the HDROP that an OnDropFiles handler receives; DragFinish
// ends its use, so no query may follow it.
BOOL DragQueryPoint(HDROP hDrop, LPPOINT ppt);
// With iFile 0xFFFFFFFF it returns the number of dropped files instead of copying a name.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch);
void DragFinish(HDROP hDrop);
// Converts a rectangle from dialog units to pixels for the given dialog.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
