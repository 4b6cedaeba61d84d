#include "MaskedBitmap.h"

namespace {

// The bitmap's size and the point (0, 0), both in the target's logical units.
struct LogicalExtent {
    int pixelWidth = 0, pixelHeight = 0, bitsPixel = 0;
    CPoint size;
    CPoint origin;
};

bool MeasureOn(const CBitmap& bitmap, CDC* pDC, LogicalExtent& out)
{
    BITMAP bm = {};
    if (!bitmap.GetBitmap(&bm))
        return false;
    out.pixelWidth = bm.bmWidth;
    out.pixelHeight = bm.bmHeight;
    out.bitsPixel = bm.bmBitsPixel;
    out.size = CPoint(bm.bmWidth, bm.bmHeight);
    pDC->DPtoLP(&out.size);
    out.origin = CPoint(0, 0);
    pDC->DPtoLP(&out.origin);
    return true;
}

// A memory context compatible with the target, in the target's mapping mode.
bool MakeMemoryDC(CDC& mem, CDC* pDC)
{
    if (!mem.CreateCompatibleDC(pDC))
        return false;
    mem.SetMapMode(pDC->GetMapMode());
    return true;
}

} // namespace

void CMaskedBitmap::Draw(CDC* pDC, int x, int y)
{
    LogicalExtent e;
    CDC dcImage;
    if (!MeasureOn(*this, pDC, e) || !MakeMemoryDC(dcImage, pDC))
        return;
    CBitmap* pOld = dcImage.SelectObject(this);
    pDC->BitBlt(x, y, e.size.x, e.size.y, &dcImage, e.origin.x, e.origin.y, SRCCOPY);
    dcImage.SelectObject(pOld);
}

bool CMaskedBitmap::PrepareScratch(CDC* pImageDC, int width, int height, int bitsPixel)
{
    if (m_scratchMask.GetSafeHandle() && m_scratchSprite.GetSafeHandle() && m_scratchCompose.GetSafeHandle() &&
        m_scratchWidth == width && m_scratchHeight == height && m_scratchBits == bitsPixel)
        return true;
    m_scratchMask.DeleteObject();
    m_scratchSprite.DeleteObject();
    m_scratchCompose.DeleteObject();
    m_scratchWidth = m_scratchHeight = m_scratchBits = 0;
    if (!m_scratchMask.CreateBitmap(width, height, 1, 1, nullptr) ||
        !m_scratchSprite.CreateCompatibleBitmap(pImageDC, width, height) ||
        !m_scratchCompose.CreateCompatibleBitmap(pImageDC, width, height))
        return false;
    m_scratchWidth = width;
    m_scratchHeight = height;
    m_scratchBits = bitsPixel;
    return true;
}

void CMaskedBitmap::DrawTransparent(CDC* pDC, int x, int y, COLORREF transparent)
{
    LogicalExtent e;
    if (!MeasureOn(*this, pDC, e))
        return;
    const int ox = e.origin.x, oy = e.origin.y, w = e.size.x, h = e.size.y;

    // The image, with the transparent colour as its background colour.
    CDC dcImage;
    if (!MakeMemoryDC(dcImage, pDC))
        return;
    CBitmap* pOldImage = dcImage.SelectObject(this);
    dcImage.SetBkColor(transparent);

    // The mask: 1 (white) where the image has the transparent colour, 0 elsewhere. The
    // working bitmaps have the image's size in pixels; the memory contexts share the target's
    // mapping mode, so the logical size w x h covers them exactly.
    CDC dcMask;
    CDC dcSprite;
    CDC dcCompose;
    CBitmap* pOldMask = nullptr;
    CBitmap* pOldSprite = nullptr;
    CBitmap* pOldCompose = nullptr;
    if (MakeMemoryDC(dcMask, pDC) && MakeMemoryDC(dcSprite, pDC) && MakeMemoryDC(dcCompose, pDC) &&
        PrepareScratch(&dcImage, e.pixelWidth, e.pixelHeight, e.bitsPixel)) {
        CBitmap& bmMask = m_scratchMask;
        CBitmap& bmSprite = m_scratchSprite;
        CBitmap& bmCompose = m_scratchCompose;
        pOldMask = dcMask.SelectObject(&bmMask);
        dcMask.BitBlt(ox, oy, w, h, &dcImage, ox, oy, SRCCOPY);

        // The sprite: the image with its transparent pixels made black (DSna).
        pOldSprite = dcSprite.SelectObject(&bmSprite);
        dcSprite.BitBlt(ox, oy, w, h, &dcImage, ox, oy, SRCCOPY);
        dcSprite.BitBlt(ox, oy, w, h, &dcMask, ox, oy, 0x00220326);

        // The composition: the target's pixels kept where the mask is white, black
        // elsewhere, then the sprite's pixels added.
        pOldCompose = dcCompose.SelectObject(&bmCompose);
        dcCompose.BitBlt(ox, oy, w, h, pDC, x, y, SRCCOPY);
        dcCompose.BitBlt(ox, oy, w, h, &dcMask, ox, oy, SRCAND);
        dcCompose.BitBlt(ox, oy, w, h, &dcSprite, ox, oy, SRCINVERT);

        pDC->BitBlt(x, y, w, h, &dcCompose, ox, oy, SRCCOPY);
    }

    if (pOldCompose)
        dcCompose.SelectObject(pOldCompose);
    if (pOldSprite)
        dcSprite.SelectObject(pOldSprite);
    if (pOldMask)
        dcMask.SelectObject(pOldMask);
    dcImage.SelectObject(pOldImage);
}
