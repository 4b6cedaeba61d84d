// Picture buttons: owner-drawn push buttons that show a bitmap (one colour of it
// transparent), optionally with their caption beside or below it, drawn over the
// parent's background when asked to, flat or with a frame, with a cursor of their
// own under the mouse.
#pragma once

#include "ui/wnd/wnd.h"

class CButtonST : public CButton {
public:
    enum { ST_ALIGN_HORIZ = 0, ST_ALIGN_VERT = 1, ST_ALIGN_HORIZ_RIGHT = 2 };

    CButtonST();
    ~CButtonST() override;

    // The button's picture: bitmap resource `id`, with `transparent` not drawn.
    // A second bitmap (0: none) is shown under the mouse. FALSE when it cannot be loaded.
    BOOL SetBitmaps(UINT id, COLORREF transparent, UINT idOut = 0, COLORREF transparentOut = 0);
    // Draws the parent's background behind the picture instead of the button face.
    void DrawTransparent(BOOL repaint = FALSE);
    // A flat button has no frame until pressed.
    void SetFlat(BOOL flat = TRUE, BOOL repaint = TRUE);
    // Where the picture stands with respect to the caption.
    void SetAlign(int align, BOOL repaint = TRUE);
    // A cursor shown over the button (cursor resource `id`, 0: none).
    BOOL SetBtnCursor(UINT id = 0);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    HCURSOR m_hCursor = nullptr;  // the button's own cursor, when it has one

    DECLARE_MESSAGE_MAP()

private:
    void FreeBitmaps();
    void DrawPicture(CDC* dc, const CRect& client, bool pressed);

    HBITMAP m_bitmap[2] = {nullptr, nullptr};
    COLORREF m_transparent[2] = {0, 0};
    CSize m_size[2];
    BOOL m_drawTransparent = FALSE;
    BOOL m_flat = TRUE;
    int m_align = ST_ALIGN_HORIZ;
    bool m_hover = false;
};
