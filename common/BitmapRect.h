// A static control that shows a bitmap scaled to fit its client area, keeping the
// bitmap's aspect ratio; the rest of the area is filled with the button-face colour.
// The programs' bitmap rectangles (CPreviewRect) are built on it.
#pragma once

#include "vafx.h"

class CBitmapRect : public CStatic {
public:
    CBitmapRect();
    ~CBitmapRect() override;

    // Shows bitmap resource `id`; empty when it cannot be loaded. Redraws.
    void LoadFromResource(UINT id);
    // Shows the .bmp file at `path`; empty when it cannot be loaded. Redraws.
    void LoadFromFile(const CString& path);
    // Replaces the source by a copy fitted into cx x cy unless it is already narrower
    // than cx and lower than cy. The fitted copy on screen is not rebuilt.
    void LimitBitmapSize(int cx, int cy);
    // Deletes the source and the fitted copy.
    void Clear(BOOL redraw);

    // The fit rule: the size of a width x height picture scaled, aspect kept, to fit an
    // areaWidth x areaHeight area. (0, 0) when either is empty.
    static CSize FitSize(int width, int height, int areaWidth, int areaHeight);

    CBitmap* m_pBitmap;  // the source as loaded
    CBitmap* m_pFitted;  // the source fitted to the client area: what is drawn

protected:
    void Redraw();
    // A new bitmap holding `source` fitted into cx x cy; nullptr on any failure.
    CBitmap* MakeFittedCopy(CBitmap* source, int cx, int cy);
    void RebuildFitted(int cx, int cy);
    // Makes a loaded bitmap (or none) the source, fits it and redraws.
    void ShowSource(HBITMAP hBitmap);
    // Makes `bitmap` (owned from now on) the source, fits it and redraws.
    void ShowSource(CBitmap* bitmap);

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
