// The tool tip control ("tooltips_class32"): a hidden window that keeps a list of
// tools (a window, an id within it, a rectangle of its client area and a text)
// and shows a tool's text while the mouse rests over it. The tip is Qt's own tool
// tip; a tool with an empty text shows nothing.
#pragma once

#include "ui/wnd/cwnd.h"

#define TOOLTIPS_CLASS "tooltips_class32"

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_SUBCLASS 0x0010
#define TTF_TRANSPARENT 0x0100

#define LPSTR_TEXTCALLBACK ((LPSTR)-1)

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOL (WM_USER + 4)
#define TTM_DELTOOL (WM_USER + 5)
#define TTM_NEWTOOLRECT (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTEXT (WM_USER + 11)
#define TTM_UPDATETIPTEXT (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_POP (WM_USER + 28)

struct TOOLINFO {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;         // the window that holds the tool
    UINT_PTR uId;      // the tool's id, or its window with TTF_IDISHWND
    RECT rect;         // client rectangle of the tool in hwnd
    HINSTANCE hinst;
    LPSTR lpszText;    // the text (TTM_GETTEXT: a buffer of at least 80 bytes)
    LPARAM lParam;
};
using TOOLINFOA = TOOLINFO;
using LPTOOLINFO = TOOLINFO*;

class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // A tool of pWnd: the rectangle lpRectTool of its client area (NULL: all of it)
    // with id nIDTool; an empty or NULL text shows nothing until a text is set.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = nullptr, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    int GetToolCount() const;
    // Qt sees the mouse itself; relaying is accepted and changes nothing.
    void RelayEvent(LPMSG lpMsg);
    void Activate(BOOL bActivate);
    void Pop();
};
