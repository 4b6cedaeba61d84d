/*
 * Keeps two bitmaps per control: the source as loaded, and a copy scaled to the client area, which
 * OnPaint draws at the top-left corner. Loading runs Clear, then ShowSource, which takes ownership
 * of the new source, builds the copy with MakeFittedCopy and redraws. OnSize rebuilds the copy
 * when the area changes enough that it no longer fits snugly. FitSize holds the scale rule, and
 * Clear, also run on destruction, deletes both bitmaps.
 */
#include "BitmapRect.h"

BEGIN_MESSAGE_MAP(CBitmapRect, CStatic)
    ON_WM_PAINT()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// A null pointer, or an object GetBitmap cannot read, gives (0, 0); FitSize then returns (0, 0)
// too, and callers treat that as nothing to draw.
CSize BitmapSize(CBitmap* bitmap)
{
    BITMAP bm = {};
    if (!bitmap || !bitmap->GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

} // namespace

CBitmapRect::CBitmapRect() : m_pBitmap(nullptr), m_pFitted(nullptr) {}

CBitmapRect::~CBitmapRect()
{
    Clear(FALSE);
}

CSize CBitmapRect::FitSize(int width, int height, int areaWidth, int areaHeight)
{
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return CSize(0, 0);
    // The smaller ratio keeps both sides inside the area. A 200 x 100 picture in a 100 x 100 area
    // gives min(1.0, 0.5) = 0.5, so 100 x 50; the + 0.5 rounds to the nearest pixel.
    const double scale = std::min((double)areaHeight / height, (double)areaWidth / width);
    return CSize((int)(width * scale + 0.5), (int)(height * scale + 0.5));
}

void CBitmapRect::Clear(BOOL redraw)
{
    delete m_pBitmap;
    m_pBitmap = nullptr;
    delete m_pFitted;
    m_pFitted = nullptr;
    if (redraw)
        Redraw();
}

void CBitmapRect::Redraw()
{
    if (!GetSafeHwnd())
        return;
    // Invalidate(TRUE) erases the background so the side strips are repainted; UpdateWindow paints
    // at once instead of waiting for the next paint message.
    Invalidate(TRUE);
    UpdateWindow();
}

CBitmap* CBitmapRect::MakeFittedCopy(CBitmap* source, int cx, int cy)
{
    const CSize from = BitmapSize(source);
    const CSize to = FitSize(from.cx, from.cy, cx, cy);
    if (to.cx <= 0 || to.cy <= 0)
        return nullptr;

    // Both memory DCs are made compatible with the window's DC, so the copy gets the screen's
    // format and OnPaint can BitBlt it unchanged.
    HDC hWindowDC = ::GetDC(GetSafeHwnd());
    if (!hWindowDC)
        return nullptr;
    CDC* pWindowDC = CDC::FromHandle(hWindowDC);
    CBitmap* copy = nullptr;
    CDC dcSource, dcCopy;
    if (dcSource.CreateCompatibleDC(pWindowDC) && dcCopy.CreateCompatibleDC(pWindowDC)) {
        copy = new CBitmap;
        if (copy->CreateCompatibleBitmap(pWindowDC, to.cx, to.cy)) {
            CBitmap* pOldSource = dcSource.SelectObject(source);
            CBitmap* pOldCopy = dcCopy.SelectObject(copy);
            // HALFTONE averages the source pixels when shrinking, instead of dropping whole rows
            // and columns.
            dcCopy.SetStretchBltMode(HALFTONE);
            const BOOL ok = dcCopy.StretchBlt(0, 0, to.cx, to.cy, &dcSource, 0, 0, from.cx, from.cy, SRCCOPY);
            // The old bitmaps go back into the DCs before the DCs are destroyed, so neither the
            // source nor the copy is left selected.
            dcCopy.SelectObject(pOldCopy);
            dcSource.SelectObject(pOldSource);
            if (!ok) {
                delete copy;
                copy = nullptr;
            }
        } else {
            delete copy;
            copy = nullptr;
        }
    }
    ::ReleaseDC(GetSafeHwnd(), hWindowDC);
    return copy;
}

void CBitmapRect::RebuildFitted(int cx, int cy)
{
    delete m_pFitted;
    // The old copy is deleted before the new one is made. With no source, or a copy that fails,
    // m_pFitted stays null and OnPaint fills the whole area.
    m_pFitted = m_pBitmap ? MakeFittedCopy(m_pBitmap, cx, cy) : nullptr;
}

void CBitmapRect::ShowSource(HBITMAP hBitmap)
{
    CBitmap* bitmap = nullptr;
    if (hBitmap) {
        bitmap = new CBitmap;
        // After Attach the CBitmap owns the handle, so Clear's delete also frees the loaded
        // bitmap.
        bitmap->Attach(hBitmap);
    }
    ShowSource(bitmap);
}

void CBitmapRect::ShowSource(CBitmap* bitmap)
{
    m_pBitmap = bitmap;
    if (m_pBitmap) {
        CRect rc;
        GetClientRect(&rc);
        RebuildFitted(rc.Width(), rc.Height());
    }
    Redraw();
}

void CBitmapRect::LoadFromResource(UINT id)
{
    // ShowSource overwrites m_pBitmap without deleting it, so the old source and copy are freed
    // here first.
    Clear(FALSE);
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP);
    ShowSource(::LoadBitmap(hInst, MAKEINTRESOURCE(id)));
}

void CBitmapRect::LoadFromFile(const CString& path)
{
    Clear(FALSE);
    // LoadImageA returns null when the file cannot be read; ShowSource then shows an empty
    // control.
    ShowSource((HBITMAP)::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

void CBitmapRect::LimitBitmapSize(int cx, int cy)
{
    if (!m_pBitmap || cx <= 0 || cy <= 0)
        return;
    const CSize size = BitmapSize(m_pBitmap);
    // Only a source at least as wide as cx or as high as cy is replaced. For example, 100 x 50
    // against a limit of 100 x 200 is replaced by a copy fitted to FitSize(100, 50, 100, 200) =
    // 100 x 50.
    if (size.cx < cx && size.cy < cy)
        return;
    CBitmap* limited = MakeFittedCopy(m_pBitmap, cx, cy);
    if (!limited)
        return;
    delete m_pBitmap;
    m_pBitmap = limited;
}

void CBitmapRect::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);

    CSize shown(0, 0);
    if (m_pFitted) {
        shown = BitmapSize(m_pFitted);
        CDC mem;
        if (mem.CreateCompatibleDC(&dc)) {
            CBitmap* pOld = mem.SelectObject(m_pFitted);
            dc.BitBlt(0, 0, shown.cx, shown.cy, &mem, 0, 0, SRCCOPY);
            mem.SelectObject(pOld);
        }
    }

    // The rest of the area: the strip right of the picture and the strip below it.
    CBrush* face = CBrush::FromHandle(::GetSysColorBrush(COLOR_BTNFACE));
    // The right strip runs from the picture's right edge and the lower strip spans the full width.
    // With no picture both are the whole client area, so the second fill is skipped.
    const CRect right(shown.cx, 0, client.right, client.bottom);
    const CRect below(0, shown.cy, client.right, client.bottom);
    dc.FillRect(&right, face);
    if (below != right)
        dc.FillRect(&below, face);
}

void CBitmapRect::OnSize(UINT type, int cx, int cy)
{
    CStatic::OnSize(type, cx, cy);
    if (!m_pBitmap)
        return;
    // The copy is rebuilt when it is missing, overflows either side, or falls short of both sides.
    // A 100 x 50 copy is kept in a 120 x 50 area, because it touches the bottom, and rebuilt in
    // 120 x 60.
    bool rebuild = (m_pFitted == nullptr);
    if (!rebuild) {
        const CSize fitted = BitmapSize(m_pFitted);
        const bool tooLarge = fitted.cx > cx || fitted.cy > cy;
        const bool touchesNoEdge = fitted.cx < cx && fitted.cy < cy;
        rebuild = tooLarge || touchesNoEdge;
    }
    if (rebuild)
        RebuildFitted(cx, cy);
}
