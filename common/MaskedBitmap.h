// A bitmap that draws itself opaque or with one colour left transparent.
#pragma once

#include "vafx.h"

class CMaskedBitmap : public CBitmap {
public:
    CMaskedBitmap() = default;
    ~CMaskedBitmap() override = default;

    // Copies the whole bitmap to (x, y) of the target.
    void Draw(CDC* pDC, int x, int y);
    // Draws the bitmap at (x, y); where it has the colour `transparent` the target keeps
    // what it holds. The target is written once.
    void DrawTransparent(CDC* pDC, int x, int y, COLORREF transparent);

private:
    // The working bitmaps of a transparent drawing (mask, sprite, composition), kept for the
    // next drawing at the same size: a window draws its picture at every paint.
    bool PrepareScratch(CDC* pImageDC, int width, int height, int bitsPixel);
    CBitmap m_scratchMask, m_scratchSprite, m_scratchCompose;
    int m_scratchWidth = 0, m_scratchHeight = 0, m_scratchBits = 0;
};
