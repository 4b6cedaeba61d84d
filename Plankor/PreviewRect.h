// The keyboard designer's bitmap rectangle: a CBitmapRect that also takes part in
// dragging a function onto a key (it notices the drag passing over it and tells the main
// window) and reports a right click to the main window. Every key rectangle and the
// display picture of the main window are of this class.
#pragma once

#include "BitmapRect.h"

class CPreviewRect : public CBitmapRect {
public:
    CPreviewRect();
    ~CPreviewRect() override;

    // Deletes the bitmaps and clears the hovered flag; with redraw, repaints at once.
    void ClearBitmap(BOOL redraw);
    // Takes `bitmap` (deleted by the control later), fits it and redraws.
    void SetBitmap(CBitmap* bitmap);
    // Shows the .bmp file at `path`; empty when it cannot be loaded.
    void LoadFromFile(const CString& path);
    // Shows bitmap resource `id`; empty when it cannot be loaded.
    void SetBitmapResource(UINT id);

    int m_bRightClicked = 0;  // a right button release happened on the control
    int m_bHovered = 0;       // a dragged function is over the control
    HCURSOR m_hDragCursor = nullptr;
    TRACKMOUSEEVENT m_trackLeave;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
