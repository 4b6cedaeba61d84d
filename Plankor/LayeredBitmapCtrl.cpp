// The layered bitmap canvas of the key face editors.
#include "stdafx.h"
#include "LayeredBitmapCtrl.h"
#include "ProjectSupport.h"

#include <algorithm>
#include <vector>

namespace {

// A memory context compatible with the screen.
struct MemoryDC : CDC {
    // Passing null makes the memory context compatible with the screen; CDC's destructor deletes
    // it at the end of its scope, and the code here puts back the previous bitmap first each time.
    MemoryDC() { CreateCompatibleDC(nullptr); }
};

// Reads the pixel size from the bitmap itself, not the size recorded with SetBitmapDimension; (0,
// 0) when there is no bitmap or it cannot be read.
CSize RealSize(const CBitmap& bitmap)
{
    BITMAP bm = {};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

// A new display-compatible bitmap of w x h.
bool MakeDisplayBitmap(CBitmap& bitmap, int w, int h)
{
    bitmap.DeleteObject();
    HDC screen = ::GetDC(nullptr);
    // The bitmap is made against the screen rather than a fresh memory context, whose default
    // bitmap is monochrome, so it has the display's colour format; each side is at least 1 pixel
    // while the recorded dimension keeps the asked size, so 0 x 30 becomes a 1 x 30 bitmap
    // recorded as 0 x 30.
    const bool made = bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), std::max(w, 1), std::max(h, 1)) != FALSE;
    ::ReleaseDC(nullptr, screen);
    if (made)
        bitmap.SetBitmapDimension(w, h);
    return made;
}

} // namespace

// ---- CLayerInfo --------------------------------------------------------------------------------

CLayerInfo::CLayerInfo(const CLayerInfo& other)
{
    *this = other;
}

CLayerInfo& CLayerInfo::operator=(const CLayerInfo& other)
{
    // Without this check the DeleteObject calls below would destroy this object's bitmap and
    // region, which are also the source's, before they are copied.
    if (this == &other)
        return *this;
    m_nId = other.m_nId;
    m_nZOrder = other.m_nZOrder;
    m_bVisible = other.m_bVisible;
    m_bMovable = other.m_bMovable;
    m_bMoving = other.m_bMoving;
    m_bFloatsOverUpper = other.m_bFloatsOverUpper;
    m_ptLastMouse = other.m_ptLastMouse;
    m_bTransparent = other.m_bTransparent;
    m_crTransparent = other.m_crTransparent;
    m_ptSample = other.m_ptSample;
    m_ptPosition = other.m_ptPosition;
    m_bFrameOnSelect = other.m_bFrameOnSelect;
    m_bFrameShown = other.m_bFrameShown;
    m_crFrame = other.m_crFrame;
    // The bitmap is duplicated through its pixels, so the two objects never share a GDI handle;
    // the const_cast is there because CopyBitmap takes a non-const reference.
    m_bitmap.DeleteObject();
    if (other.m_bitmap.GetSafeHandle())
        CLayeredBitmapCtrl::CopyBitmap(const_cast<CBitmap&>(other.m_bitmap), m_bitmap);
    m_region.DeleteObject();
    // The flag is true only when the source had a region and it was copied; CopyRgn needs an
    // existing target region, hence the empty one created first.
    m_bHasRegion = other.m_bHasRegion && other.m_region.GetSafeHandle() && m_region.CreateRectRgn(0, 0, 0, 0)
                   && m_region.CopyRgn(const_cast<CRgn*>(&other.m_region)) != ERROR;
    return *this;
}

CLayerInfo::~CLayerInfo() = default;

BOOL CLayerInfo::LoadBitmapFile(const CString& path)
{
    // The previous bitmap is freed first, so a failed load leaves the layer without one.
    m_bitmap.DeleteObject();
    HBITMAP loaded = (HBITMAP)::LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!loaded)
        return FALSE;
    m_bitmap.Attach(loaded);
    const CSize size = RealSize(m_bitmap);
    // Records the real size as the drawing size; DrawLayer stretches the bitmap from its real size
    // to this recorded one.
    m_bitmap.SetBitmapDimension(size.cx, size.cy);
    return TRUE;
}

CSize CLayerInfo::GetRecordedSize() const
{
    if (!m_bitmap.GetSafeHandle())
        return CSize(0, 0);
    return m_bitmap.GetBitmapDimension();
}

// ---- CLayeredBitmapCtrl ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLayeredBitmapCtrl, CStatic)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CLayeredBitmapCtrl::~CLayeredBitmapCtrl()
{
    m_layers.clear();
    m_composed.DeleteObject();
}

// Reads the source's pixels with ReadBitmapPixels and writes them into a new screen-compatible
// bitmap of the header's width and height; true only when SetDIBits reports every row written.
// Once the read succeeds, the destination's old bitmap is deleted even if creating the new one
// then fails.
bool CLayeredBitmapCtrl::CopyBitmap(CBitmap& source, CBitmap& destination)
{
    BITMAPINFO info;
    std::vector<BYTE> bits;
    if (!ReadBitmapPixels(source, info, bits))
        return false;
    const CSize size(info.bmiHeader.biWidth, info.bmiHeader.biHeight);
    HDC screen = ::GetDC(nullptr);
    bool copied = false;
    destination.DeleteObject();
    if (destination.CreateCompatibleBitmap(CDC::FromHandle(screen), size.cx, size.cy)) {
        copied = ::SetDIBits(screen, (HBITMAP)destination.GetSafeHandle(), 0, (UINT)size.cy, bits.data(), &info,
                             DIB_RGB_COLORS) == size.cy;
        destination.SetBitmapDimension(size.cx, size.cy);
    }
    ::ReleaseDC(nullptr, screen);
    return copied;
}

// Copies the part of the source inside `rect`, in the source's own pixel coordinates, to the
// top-left of a new bitmap of the rectangle's size; a missing source or an empty rectangle gives
// false and leaves the destination untouched.
bool CLayeredBitmapCtrl::CropBitmap(CBitmap& source, CBitmap& destination, const CRect& rect)
{
    if (!source.GetSafeHandle() || rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    if (!MakeDisplayBitmap(destination, rect.Width(), rect.Height()))
        return false;
    MemoryDC from;
    MemoryDC to;
    CBitmap* oldFrom = from.SelectObject(&source);
    CBitmap* oldTo = to.SelectObject(&destination);
    to.BitBlt(0, 0, rect.Width(), rect.Height(), &from, rect.left, rect.top, SRCCOPY);
    to.SelectObject(oldTo);
    from.SelectObject(oldFrom);
    return true;
}

bool CLayeredBitmapCtrl::AddLayer(CLayerInfo& layer)
{
    m_bAdding = true;
    // Ends any drag or resize in progress before the list changes; with m_bAdding set, OnLButtonUp
    // hides every frame and does not pass the call to CStatic, and the flag stays set until the
    // next button press.
    OnLButtonUp(0, CPoint(0, 0));
    // The duplicate check comes after that call, so a rejected add has still ended the pending
    // mouse action.
    if (FindLayer(layer.m_nId))
        return false;
    // The new layer goes on top: RenumberLayers keeps z-orders at 0..n-1, so the count is one
    // above all of them, e.g. 3 for three layers; the value is also written into the caller's
    // object.
    layer.m_nZOrder = (int)m_layers.size();
    // push_back stores a copy made by CLayerInfo's copy constructor, with its own bitmap and
    // region.
    m_layers.push_back(layer);
    return true;
}

bool CLayeredBitmapCtrl::RemoveLayer(int id)
{
    bool removed = false;
    for (auto it = m_layers.begin(); it != m_layers.end(); ++it) {
        if (it->m_nId == id) {
            m_layers.erase(it);
            removed = true;
            break;
        }
    }
    // Closes the gap left by the removed layer so z-orders are again 0..n-1, which AddLayer relies
    // on; runs even when nothing was removed.
    RenumberLayers();
    return removed;
}

bool CLayeredBitmapCtrl::SetLayerVisible(int id, bool visible)
{
    CLayerInfo* layer = FindLayer(id);
    if (!layer)
        return false;
    layer->m_bVisible = visible;
    return true;
}

bool CLayeredBitmapCtrl::GetLayerPos(int id, CPoint& pos)
{
    CLayerInfo* layer = FindLayer(id);
    if (!layer)
        return false;
    pos = layer->m_ptPosition;
    return true;
}

bool CLayeredBitmapCtrl::SetLayerPos(int id, CPoint pos)
{
    CLayerInfo* layer = FindLayer(id);
    if (!layer)
        return false;
    // The region moves with the position, e.g. going from (10, 10) to (15, 8) offsets it by (5,
    // -2).
    if (layer->m_region.GetSafeHandle())
        layer->m_region.OffsetRgn(pos.x - layer->m_ptPosition.x, pos.y - layer->m_ptPosition.y);
    layer->m_ptPosition = pos;
    return true;
}

bool CLayeredBitmapCtrl::GetLayerSize(int id, CSize& size)
{
    CLayerInfo* layer = FindLayer(id);
    if (!layer)
        return false;
    size = layer->GetRecordedSize();
    return true;
}

// Returns a pointer into the list; std::list keeps it valid until that layer is erased.
CLayerInfo* CLayeredBitmapCtrl::FindLayer(int id)
{
    for (CLayerInfo& layer : m_layers)
        if (layer.m_nId == id)
            return &layer;
    return nullptr;
}

std::vector<int> CLayeredBitmapCtrl::GetLayerIds() const
{
    std::vector<int> ids;
    for (const CLayerInfo& layer : m_layers)
        ids.push_back(layer.m_nId);
    return ids;
}

// Rows of the bitmap are scanned for runs of pixels that differ from the transparent colour, and
// each run becomes a one-pixel-high rectangle, e.g. a row T O O T O of width 5 gives [1,3) and
// [4,5). m_bHasRegion is set even when every pixel is transparent, and the hit test in
// OnLButtonDown checks only this flag and the layer's rectangle.
bool CLayeredBitmapCtrl::BuildLayerRegion(CLayerInfo& layer)
{
    if (!layer.m_bitmap.GetSafeHandle())
        return false;
    layer.m_bHasRegion = true;
    layer.m_region.DeleteObject();
    const CSize size = RealSize(layer.m_bitmap);
    MemoryDC dc;
    CBitmap* old = dc.SelectObject(&layer.m_bitmap);
    // A sample point with x of 0 or more replaces m_crTransparent with that pixel's colour, so the
    // region follows the image's own background.
    if (layer.m_ptSample.x >= 0)
        layer.m_crTransparent = dc.GetPixel(layer.m_ptSample.x, layer.m_ptSample.y);
    std::vector<RECT> runs;
    for (int y = 0; y < size.cy; ++y) {
        int start = -1;
        for (int x = 0; x < size.cx; ++x) {
            const bool opaque = dc.GetPixel(x, y) != layer.m_crTransparent;
            if (opaque && start < 0)
                start = x;
            if (!opaque && start >= 0) {
                runs.push_back(RECT{start, y, x, y + 1});
                start = -1;
            }
        }
        // A run that reaches the right edge is closed at the bitmap's width.
        if (start >= 0)
            runs.push_back(RECT{start, y, size.cx, y + 1});
    }
    dc.SelectObject(old);
    // The region data is a header followed directly by the rectangles, the layout CreateFromData
    // reads; the bounding box is the whole bitmap.
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
    rgn->rdh.dwSize = sizeof(RGNDATAHEADER);
    rgn->rdh.iType = RDH_RECTANGLES;
    rgn->rdh.nCount = (DWORD)runs.size();
    rgn->rdh.nRgnSize = (DWORD)(runs.size() * sizeof(RECT));
    rgn->rdh.rcBound = RECT{0, 0, size.cx, size.cy};
    if (!runs.empty())
        memcpy(rgn->Buffer, runs.data(), runs.size() * sizeof(RECT));
    // When the region cannot be built from the data, an empty region takes its place.
    if (!layer.m_region.CreateFromData(nullptr, (int)data.size(), rgn))
        layer.m_region.CreateRectRgn(0, 0, 0, 0);
    return true;
}

bool CLayeredBitmapCtrl::SortLayers()
{
    if (m_layers.empty())
        return false;
    // std::list::sort is stable, so equal z-orders keep their list order; list order is the
    // drawing order in ComposeLayers and OnPaint and the reverse of the hit-test order.
    m_layers.sort([](const CLayerInfo& a, const CLayerInfo& b) { return a.m_nZOrder < b.m_nZOrder; });
    return true;
}

bool CLayeredBitmapCtrl::RenumberLayers()
{
    if (m_layers.empty())
        return false;
    int z = 0;
    for (CLayerInfo& layer : m_layers)
        layer.m_nZOrder = z++;
    return true;
}

bool CLayeredBitmapCtrl::Refresh()
{
    // Sorting first puts the list in z-order for ComposeLayers; without a window only the composed
    // image is rebuilt.
    SortLayers();
    ComposeLayers();
    if (GetSafeHwnd())
        Invalidate(TRUE);
    return true;
}

bool CLayeredBitmapCtrl::ComposeLayers()
{
    CRect client(0, 0, 0, 0);
    // Without a window the client size stays 0 x 0, so the composed image is a 1 x 1 background
    // and DrawLayer draws nothing on it.
    if (GetSafeHwnd())
        GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    if (!MakeDisplayBitmap(m_composed, width, height))
        return false;
    MemoryDC dc;
    CBitmap* old = dc.SelectObject(&m_composed);
    dc.FillSolidRect(0, 0, std::max(width, 1), std::max(height, 1), m_crBackground);
    CLayerInfo* symbol = nullptr;
    for (CLayerInfo& layer : m_layers) {
        if (!layer.m_bVisible)
            continue;
        // Ids 1 to 4 are drawn in list order; id 5 is remembered and drawn after the loop so it
        // lies over the others; other ids and hidden layers, including one being dragged, are left
        // out.
        if (layer.m_nId >= 1 && layer.m_nId <= 4)
            DrawLayer(dc, layer, width, height);
        else if (layer.m_nId == 5)
            symbol = &layer;
    }
    if (symbol)
        DrawLayer(dc, *symbol, width, height);
    dc.SelectObject(old);
    return true;
}

bool CLayeredBitmapCtrl::DrawLayer(CDC& target, CLayerInfo& layer, int width, int height)
{
    if (!layer.m_bitmap.GetSafeHandle() || width <= 0 || height <= 0)
        return false;
    // The bitmap is stretched from its real size to the recorded one; a recorded size with a side
    // of zero or less falls back to the real size.
    const CSize real = RealSize(layer.m_bitmap);
    CSize size = layer.GetRecordedSize();
    if (size.cx <= 0 || size.cy <= 0)
        size = real;
    const CPoint at = layer.m_ptPosition;
    MemoryDC source;
    CBitmap* oldSource = source.SelectObject(&layer.m_bitmap);
    // A layer without transparency is copied unscaled, clipped to at most the target's width and
    // height.
    if (!layer.m_bTransparent) {
        target.BitBlt(at.x, at.y, std::min(width, (int)real.cx), std::min(height, (int)real.cy), &source, 0, 0, SRCCOPY);
        source.SelectObject(oldSource);
        return true;
    }
    // As in BuildLayerRegion, a sample point refreshes the transparent colour from the bitmap
    // before the mask is made.
    if (layer.m_ptSample.x != -1)
        layer.m_crTransparent = source.GetPixel(layer.m_ptSample.x, layer.m_ptSample.y);

    // The mask: set where the layer is not transparent, clear elsewhere.
    CBitmap mask;
    mask.CreateBitmap(width, height, 1, 1, nullptr);
    MemoryDC maskDC;
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    maskDC.PatBlt(0, 0, width, height, WHITENESS);
    // When a colour bitmap is copied to a monochrome one, pixels of the source's background colour
    // become 1 and all others 0; so after the white fill, the copy and the inversion, the mask is
    // 1 on the layer's opaque pixels and 0 on its transparent ones and outside it.
    source.SetBkColor(layer.m_crTransparent);
    maskDC.SetStretchBltMode(COLORONCOLOR);
    maskDC.StretchBlt(at.x, at.y, size.cx, size.cy, &source, 0, 0, real.cx, real.cy, SRCCOPY);
    maskDC.PatBlt(0, 0, width, height, DSTINVERT);

    // Holes: the target with black where the layer is opaque.
    const COLORREF oldBk = target.SetBkColor(RGB(0, 0, 0));
    const COLORREF oldText = target.SetTextColor(RGB(255, 255, 255));
    // In a monochrome-to-colour copy, 1 bits take the background colour and 0 bits the text
    // colour, so the mask turns black on opaque pixels and white elsewhere, and SRCAND clears only
    // those pixels of the target.
    target.BitBlt(0, 0, width, height, &maskDC, 0, 0, SRCAND);
    target.SetBkColor(oldBk);
    target.SetTextColor(oldText);

    // Paint: the layer's opaque pixels on black.
    CBitmap paint;
    paint.CreateCompatibleBitmap(&target, width, height);
    MemoryDC paintDC;
    CBitmap* oldPaint = paintDC.SelectObject(&paint);
    paintDC.PatBlt(0, 0, width, height, BLACKNESS);
    paintDC.SetStretchBltMode(COLORONCOLOR);
    paintDC.StretchBlt(at.x, at.y, size.cx, size.cy, &source, 0, 0, real.cx, real.cy, SRCCOPY);
    // With the colours swapped the mask turns white on opaque pixels and black elsewhere, so
    // SRCAND keeps the layer's pixels and blackens the rest.
    paintDC.SetBkColor(RGB(255, 255, 255));
    paintDC.SetTextColor(RGB(0, 0, 0));
    paintDC.BitBlt(0, 0, width, height, &maskDC, 0, 0, SRCAND);

    // OR-ing the black-backed paint into the black holes leaves the layer's opaque pixels over an
    // otherwise unchanged target.
    target.BitBlt(0, 0, width, height, &paintDC, 0, 0, SRCPAINT);

    // Each bitmap is deselected before its context and the local mask and paint bitmaps are
    // destroyed at the end of the scope.
    paintDC.SelectObject(oldPaint);
    maskDC.SelectObject(oldMask);
    source.SelectObject(oldSource);
    return true;
}

// Built from the position and the recorded size; NormalizeRect swaps the sides when a size is
// negative.
CRect CLayeredBitmapCtrl::LayerRect(const CLayerInfo& layer)
{
    const CSize size = layer.GetRecordedSize();
    CRect rect(layer.m_ptPosition, size);
    rect.NormalizeRect();
    return rect;
}

bool CLayeredBitmapCtrl::GetOverlap(const CLayerInfo& layer, const CLayerInfo& floating, CRect& overlap)
{
    return overlap.IntersectRect(LayerRect(layer), LayerRect(floating)) != FALSE;
}

CLayerInfo CLayeredBitmapCtrl::MakeFrameLayer(CPoint position, CSize size, COLORREF colour)
{
    CLayerInfo frame;
    frame.m_bTransparent = true;
    // Magenta is both the fill and the transparent colour, so only the one-pixel outline drawn
    // below shows; m_ptSample stays (-1, -1), so DrawLayer does not resample it.
    frame.m_crTransparent = RGB(255, 0, 255);
    frame.m_ptPosition = position;
    frame.m_bVisible = true;
    if (MakeDisplayBitmap(frame.m_bitmap, size.cx, size.cy)) {
        MemoryDC dc;
        CBitmap* old = dc.SelectObject(&frame.m_bitmap);
        dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 0, 255));
        CPen pen(PS_SOLID, 1, colour);
        CPen* oldPen = dc.SelectObject(&pen);
        // The null brush keeps Rectangle from filling the inside.
        CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(0, 0, size.cx, size.cy);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        dc.SelectObject(old);
    }
    return frame;
}

void CLayeredBitmapCtrl::OnPaint()
{
    CPaintDC paintDC(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    CBitmap work;
    // Overlays are drawn on a copy, so the dragged layer and the frames never end up in
    // m_composed; without a composed image, or when the copy fails, only the background is
    // painted.
    if (!m_composed.GetSafeHandle() || !CopyBitmap(m_composed, work)) {
        paintDC.FillSolidRect(&client, m_crBackground);
        return;
    }
    MemoryDC dc;
    CBitmap* old = dc.SelectObject(&work);
    CLayerInfo* floating = nullptr;
    bool overlapRedraw = false;
    for (CLayerInfo& layer : m_layers) {
        // Once a dragged layer with m_bFloatsOverUpper false has been seen, each visible layer
        // later in the list is redrawn over it where their rectangles overlap.
        if (overlapRedraw && layer.m_bVisible && floating) {
            CRect overlap;
            if (GetOverlap(layer, *floating, overlap)) {
                CLayerInfo piece;
                CRect cut(overlap);
                // The overlap is moved into the upper layer's bitmap coordinates: with the layer
                // at (10, 10) and the overlap from (30, 20) to (50, 40), the crop is (20, 10) to
                // (40, 30) and the piece is drawn back at (30, 20).
                cut.OffsetRect(-layer.m_ptPosition.x, -layer.m_ptPosition.y);
                if (CropBitmap(layer.m_bitmap, piece.m_bitmap, cut)) {
                    piece.m_nId = layer.m_nId;
                    piece.m_bTransparent = layer.m_bTransparent;
                    piece.m_crTransparent = layer.m_crTransparent;
                    piece.m_ptPosition = overlap.TopLeft();
                    DrawLayer(dc, piece, width, height);
                }
            }
        }
        // OnLButtonDown hid a dragged layer from the composed image, so it is drawn here at its
        // current position over the whole composed image.
        if (layer.m_bMoving) {
            DrawLayer(dc, layer, width, height);
            floating = &layer;
            if (!layer.m_bFloatsOverUpper)
                overlapRedraw = true;
        }
        if (layer.m_bFrameShown) {
            CLayerInfo frame = MakeFrameLayer(layer.m_ptPosition, layer.GetRecordedSize(),
                                              m_bJustReleased ? RGB(0, 150, 0) : layer.m_crFrame);
            // The first frame drawn after a button release is green and clears m_bJustReleased, so
            // later frames use the layer's own colour.
            m_bJustReleased = false;
            DrawLayer(dc, frame, width, height);
        }
    }
    paintDC.BitBlt(0, 0, width, height, &dc, 0, 0, SRCCOPY);
    dc.SelectObject(old);
}

void CLayeredBitmapCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bAdding = false;
    if (m_layers.empty()) {
        CStatic::OnLButtonDown(nFlags, point);
        return;
    }
    // Every frame is hidden; only the layer hit below may show its frame again.
    for (CLayerInfo& layer : m_layers)
        layer.m_bFrameShown = false;
    const int x = point.x;
    const int y = point.y;
    // Walks from the top of the z-order down and stops at the first visible layer with
    // m_bHasRegion set whose rectangle holds the point, right and bottom edges included.
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        CLayerInfo& layer = *it;
        if (!layer.m_bVisible || !layer.m_bHasRegion)
            continue;
        const CSize size = layer.GetRecordedSize();
        const int L = layer.m_ptPosition.x;
        const int T = layer.m_ptPosition.y;
        const int R = L + size.cx;
        const int B = T + size.cy;
        if (x < L || x > R || y < T || y > B)
            continue;
        // For the symbol layer (id 5), a press on an edge band picks a resize mode, 1 for the left
        // or right band and 2 for the top or bottom band; the narrower corner tests after that
        // override these with modes 3 and 4 and set both grabbed sides. A press away from the
        // edges leaves m_nResizeMode as it was.
        if (layer.m_nId == 5) {
            const bool nearLeftOrRight = (x >= L - 1 && x <= L + 2) || (x >= R - 3 && x <= R);
            const bool nearTopOrBottom = (y >= T - 1 && y <= T + 2) || (y >= B - 3 && y <= B);
            if (nearLeftOrRight) {
                m_nResizeMode = 1;
                // m_bRightGrabbed is false only for x of L or L + 1, e.g. with L = 10 presses at
                // 10 and 11 grab the left side; the vertical test below works the same way with T.
                m_bRightGrabbed = !(x == L || x == L + 1);
            } else if (nearTopOrBottom) {
                m_nResizeMode = 2;
                m_bBottomGrabbed = !(y == T || y == T + 1);
            }
            const bool left = x >= L - 1 && x <= L + 1;
            const bool right = x >= R - 2 && x <= R;
            const bool top = y >= T - 1 && y <= T + 1;
            const bool bottom = y >= B - 2 && y <= B;
            if (left && top) {
                m_nResizeMode = 3;
                m_bRightGrabbed = false;
                m_bBottomGrabbed = false;
            } else if (right && bottom) {
                m_nResizeMode = 3;
                m_bRightGrabbed = true;
                m_bBottomGrabbed = true;
            } else if (left && bottom) {
                m_nResizeMode = 4;
                m_bRightGrabbed = false;
                m_bBottomGrabbed = true;
            } else if (right && top) {
                m_nResizeMode = 4;
                m_bRightGrabbed = true;
                m_bBottomGrabbed = false;
            }
            // The press point is the base for the size change computed in OnLButtonUp.
            m_ptPress = point;
            if (m_nResizeMode)
                ::SetCursor(CursorOfMode(m_nResizeMode));
        }
        // The hit layer becomes the selected one; a movable layer is also hidden from the composed
        // image and marked as dragged, so OnPaint draws it and OnMouseMove moves it.
        if (layer.m_bMovable) {
            layer.m_ptLastMouse = point;
            layer.m_bMoving = true;
            m_nSelectedLayer = layer.m_nId;
            layer.m_bVisible = false;
        } else {
            layer.m_bMoving = false;
            m_nSelectedLayer = layer.m_nId;
        }
        if (layer.m_bFrameOnSelect)
            layer.m_bFrameShown = true;
        break;
    }
    m_bJustReleased = false;
    // Recomposes without the hidden layer, then invalidates.
    Refresh();
    CStatic::OnLButtonDown(nFlags, point);
}

void CLayeredBitmapCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_layers.empty()) {
        CStatic::OnMouseMove(nFlags, point);
        return;
    }
    bool moved = false;
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        CLayerInfo& layer = *it;
        // Only the selected layer is considered, and only while the left button is held.
        if (layer.m_nId != m_nSelectedLayer || !(nFlags & MK_LBUTTON))
            continue;
        // When the selected layer is not being dragged, the method returns without calling
        // CStatic.
        if (!layer.m_bMoving)
            return;
        // During a resize the symbol stays in place; the size change is applied on release.
        if (m_nResizeMode == 0) {
            // Moves by the mouse's step since the last event, e.g. last (100, 100) and now (104,
            // 97) shift the position, the last mouse point and the region by (4, -3).
            const int dx = point.x - layer.m_ptLastMouse.x;
            const int dy = point.y - layer.m_ptLastMouse.y;
            layer.m_ptPosition.Offset(dx, dy);
            layer.m_ptLastMouse.Offset(dx, dy);
            if (layer.m_region.GetSafeHandle())
                layer.m_region.OffsetRgn(dx, dy);
            moved = true;
        }
    }
    if (moved)
        Invalidate(TRUE);
    CStatic::OnMouseMove(nFlags, point);
}

void CLayeredBitmapCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    // With no layers, a release coming from AddLayer (m_bAdding) is not forwarded to CStatic.
    if (m_layers.empty()) {
        if (!m_bAdding)
            CStatic::OnLButtonUp(nFlags, point);
        return;
    }
    const int x = point.x;
    const int y = point.y;
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        CLayerInfo& layer = *it;
        // The size change is measured from the press: a grabbed right or bottom side grows as the
        // mouse goes right or down, a left or top side as it goes left or up; mode 1 changes only
        // the width, mode 2 only the height. E.g. a left edge pressed at x = 10 and released at 4
        // gives dx = 6.
        if (layer.m_nId == 5 && m_nResizeMode != 0) {
            int dx = 0;
            if (m_nResizeMode != 2)
                dx = m_bRightGrabbed ? x - m_ptPress.x : m_ptPress.x - x;
            int dy = 0;
            if (m_nResizeMode != 1)
                dy = m_bBottomGrabbed ? y - m_ptPress.y : m_ptPress.y - y;
            layer.m_ptLastMouse.Offset(dx, dy);
            if (layer.m_region.GetSafeHandle())
                layer.m_region.OffsetRgn(dx, dy);
            const CSize real = RealSize(layer.m_bitmap);
            // A shrink that would leave nothing keeps that side as it is.
            if (dx < 0 && -dx >= real.cx)
                dx = 0;
            // The height follows the same rule: with a real height of 20, dy of -20 or less
            // becomes 0 while -19 leaves one row.
            if (dy < 0 && -dy >= real.cy)
                dy = 0;
            // Stretches the symbol's bitmap and rewrites the resize file.
            ResizeLayerAndSave(dx, dy);
            // When a left or top side was grabbed, the corner moves to the release point so the
            // opposite side stays put, e.g. dx = 6 from a release at x = 4 puts the left side at
            // 4.
            CPoint pos = layer.m_ptPosition;
            if (m_nResizeMode == 1 && !m_bRightGrabbed && dx != 0)
                pos.x = x;
            else if (m_nResizeMode == 2 && !m_bBottomGrabbed && dy != 0)
                pos.y = y;
            else if (m_nResizeMode == 3 && !m_bRightGrabbed && !m_bBottomGrabbed)
                pos = CPoint(dx != 0 ? x : pos.x, dy != 0 ? y : pos.y);
            else if (m_nResizeMode == 4 && !m_bRightGrabbed && m_bBottomGrabbed && dx != 0)
                pos.x = x;
            else if (m_nResizeMode == 4 && m_bRightGrabbed && !m_bBottomGrabbed && dy != 0)
                pos.y = y;
            // SetLayerPos also offsets the region by the change of position.
            SetLayerPos(5, pos);
            Invalidate(TRUE);
        }
        // A dragged layer becomes visible again so Refresh composes it at its new place.
        if (layer.m_bMoving) {
            layer.m_bVisible = true;
            layer.m_bMoving = false;
        }
        // Frames stay only on the selected layer, and during an add none stay.
        if (layer.m_nId != m_nSelectedLayer || m_bAdding)
            layer.m_bFrameShown = false;
    }
    // Resetting the mode makes OnSetCursor show the arrow again.
    m_nResizeMode = 0;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    // Makes the next frame drawn by OnPaint green.
    m_bJustReleased = true;
    Refresh();
    if (!m_bAdding)
        CStatic::OnLButtonUp(nFlags, point);
}

void CLayeredBitmapCtrl::ResizeLayerAndSave(int dx, int dy)
{
    for (CLayerInfo& layer : m_layers) {
        // Applies to each layer with id 5 that has a bitmap.
        if (layer.m_nId != 5 || !layer.m_bitmap.GetSafeHandle())
            continue;
        const CSize real = RealSize(layer.m_bitmap);
        // Size after the change, e.g. 40 x 20 with dx = 6 and dy = 0 gives 46 x 20; a side of 0 or
        // less leaves the layer as it is.
        const int w = real.cx + dx;
        const int h = real.cy + dy;
        CBitmap resized;
        if (w <= 0 || h <= 0 || !MakeDisplayBitmap(resized, w, h))
            continue;
        {
            MemoryDC from;
            MemoryDC to;
            CBitmap* oldFrom = from.SelectObject(&layer.m_bitmap);
            CBitmap* oldTo = to.SelectObject(&resized);
            to.SetStretchBltMode(COLORONCOLOR);
            // COLORONCOLOR drops stretched pixels instead of blending them, so each pixel keeps an
            // exact source colour and the transparent colour still matches.
            to.StretchBlt(0, 0, w, h, &from, 0, 0, real.cx, real.cy, SRCCOPY);
            to.SelectObject(oldTo);
            from.SelectObject(oldFrom);
        }
        layer.m_bitmap.DeleteObject();
        // Detach hands the handle over, so the local object's destructor does not delete the
        // bitmap the layer now owns.
        layer.m_bitmap.Attach(resized.Detach());
        layer.m_bitmap.SetBitmapDimension(w, h);
        // When a resize file path is set, the old file is deleted and the resized bitmap is
        // written in its place through SaveBitmapFile.
        if (!m_strResizeFile.IsEmpty()) {
            ::DeleteFile(m_strResizeFile);
            SaveBitmapFile(layer.m_bitmap, m_strResizeFile);
        }
    }
}

// Maps m_nResizeMode to a system cursor: 1 horizontal, 2 vertical, 3 and 4 the two diagonals, and
// the arrow for 0 or any other value.
HCURSOR CLayeredBitmapCtrl::CursorOfMode(int mode)
{
    switch (mode) {
    case 1: return ::LoadCursor(nullptr, IDC_SIZEWE);
    case 2: return ::LoadCursor(nullptr, IDC_SIZENS);
    case 3: return ::LoadCursor(nullptr, IDC_SIZENWSE);
    case 4: return ::LoadCursor(nullptr, IDC_SIZENESW);
    default: return ::LoadCursor(nullptr, IDC_ARROW);
    }
}

BOOL CLayeredBitmapCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(CursorOfMode(m_nResizeMode));
    // Returning TRUE stops further WM_SETCURSOR handling, so the cursor set here is not replaced
    // by the class cursor.
    return TRUE;
}

void CLayeredBitmapCtrl::ReadBackgroundColour()
{
    // A dialog parent gets the button face colour, any other parent the window colour, so the
    // background matches the parent.
    m_crBackground = ::GetSysColor(m_bParentIsDialog ? COLOR_BTNFACE : COLOR_WINDOW);
}

void CLayeredBitmapCtrl::SetTransparentBackground(bool on, bool redraw)
{
    m_bTransparentBackground = on;
    if (on) {
        // The parent kind is checked only while the window exists; otherwise the last known
        // m_bParentIsDialog, true at first, is used.
        if (GetSafeHwnd()) {
            CWnd* parent = GetParent();
            if (parent)
                m_bParentIsDialog = parent->IsKindOf(RUNTIME_CLASS(CDialog)) != FALSE;
        }
        ReadBackgroundColour();
    } else {
        // Turning the option off means a black background.
        m_crBackground = RGB(0, 0, 0);
    }
    if (redraw)
        Refresh();
}

void CLayeredBitmapCtrl::OnSysColorChange()
{
    CStatic::OnSysColorChange();
    // Only a background taken from system colours needs rereading when they change.
    if (m_bTransparentBackground) {
        ReadBackgroundColour();
        Refresh();
    }
}
