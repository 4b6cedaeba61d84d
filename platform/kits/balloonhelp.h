// Balloon tips: a small window with a title, a text and an icon that points at a
// place on the screen, closes itself after a time-out or when clicked, and frees
// itself when it closes.
#pragma once

#include "ui/wnd/wnd.h"

class CBalloonHelp : public CWnd {
public:
    enum {
        unCLOSE_ON_LBUTTON_UP = 0x0001,
        unCLOSE_ON_MBUTTON_UP = 0x0002,
        unCLOSE_ON_RBUTTON_UP = 0x0004,
        unCLOSE_ON_LBUTTON_DOWN = 0x0008,
        unCLOSE_ON_MBUTTON_DOWN = 0x0010,
        unCLOSE_ON_RBUTTON_DOWN = 0x0020,
        unCLOSE_ON_MOUSE_MOVE = 0x0040,
        unCLOSE_ON_KEYPRESS = 0x0080,
        unCLOSE_ON_ANYTHING = 0x00FF,
        unDELAY_CLOSE = 0x0100,
        unSHOW_CLOSE_BUTTON = 0x0200,
        unSHOW_INNER_SHADOW = 0x0400,
        unSHOW_TOPMOST = 0x0800,
        unDISABLE_FADEIN = 0x1000,
        unDISABLE_FADEOUT = 0x2000,
        unDISABLE_FADE = 0x3000,
    };

    // Shows a balloon whose tip is at `anchor` (screen coordinates). `icon` is a
    // system icon (IDI_INFORMATION ...) or NULL; `url`, when not empty, is opened
    // when the balloon is clicked; `timeoutMs` 0 keeps it until it is closed.
    static void LaunchBalloon(const CString& title, const CString& text, const CPoint& anchor,
                              LPCTSTR icon = IDI_EXCLAMATION, unsigned int options = unSHOW_CLOSE_BUTTON,
                              CWnd* parent = nullptr, const CString& url = "", unsigned int timeoutMs = 10000);

    BOOL Create(const CString& title, const CString& text, const CPoint& anchor, LPCTSTR icon, unsigned int options,
                CWnd* parent, const CString& url, unsigned int timeoutMs);

    // The screen point the balloon's tip points at.
    CPoint GetAnchor() const { return m_anchor; }

protected:
    CBalloonHelp();
    ~CBalloonHelp() override;
    void PostNcDestroy() override;
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    // The body without the stem, and the whole outline (body and stem), in client coordinates.
    CRect Body() const;
    void MakeOutline(CRgn& outline) const;
    CRect CloseBox() const;
    void Close();

    CString m_title, m_text, m_url;
    CPoint m_anchor;
    HICON m_icon = nullptr;
    unsigned int m_options = 0;
    bool m_stemDown = false;  // the tip is below the body (the balloon lies above the anchor)
    CFont m_titleFont, m_textFont;
};
