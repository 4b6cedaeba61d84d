// The framework's drawing classes over the flat functions.
#include "ui/gdi/gdiint.h"
#include "ui/res/res.h"

#include <cmath>
#include <cstring>

using namespace vafx;
using namespace vafx::gdi;

namespace {

// Looks the handle up in the shared table and returns its entry as an Object; returns null for
// handles the table does not know and for DC and icon entries, which are not Object, so every
// wrapper of a pen, brush, font, bitmap, palette or region goes through here.
Object* ObjectOf(HGDIOBJ h)
{
    Handle* p = Find(h);
    if (!p || p->kind == Kind::DC || p->kind == Kind::Icon)
        return nullptr;
    return static_cast<Object*>(p);
}

// Picks the wrapper class that matches the entry's kind, so the static_cast in WrapAs yields an
// object of the class it names; kinds with no class of their own get a plain CGdiObject.
CGdiObject* NewWrapper(Kind k)
{
    switch (k) {
    case Kind::Pen: return new CPen;
    case Kind::Brush: return new CBrush;
    case Kind::Font: return new CFont;
    case Kind::Bitmap: return new CBitmap;
    case Kind::Palette: return new CPalette;
    case Kind::Region: return new CRgn;
    default: return new CGdiObject;
    }
}

// Backs CGdiObject::FromHandle: an attached (permanent) wrapper wins; otherwise one temporary
// wrapper is made on first use and handed out again on later calls for the same handle.
CGdiObject* Wrap(HGDIOBJ h)
{
    // The table lock is recursive, so a caller that already holds it can call this again on the
    // same thread without deadlocking.
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    Object* o = ObjectOf(h);
    if (!o)
        return nullptr;
    if (o->permanent)
        return o->permanent;
    if (!o->temporary) {
        o->temporary = NewWrapper(o->kind);
        // The temporary gets its handle by direct assignment, not through Attach, so the entry's
        // permanent slot stays empty and a later Attach can still claim it.
        o->temporary->m_hObject = h;
    }
    return o->temporary;
}

// FromHandle of a kind: the attached wrapper when it has that class, else the temporary one.
template <class T> T* WrapAs(HGDIOBJ h, Kind k)
{
    // Holds the table lock for the whole lookup-or-create, so two threads asking for the same
    // handle share one temporary wrapper.
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    Object* o = ObjectOf(h);
    // A handle of another kind gives null, e.g. CPen::FromHandle on a brush handle.
    if (!o || o->kind != k)
        return nullptr;
    // dynamic_cast lets an attached wrapper of a different class fall through: a pen attached
    // through a plain CGdiObject (as CreateStockObject does) is not returned as a CPen, so the
    // temporary is used instead.
    if (T* p = dynamic_cast<T*>(o->permanent))
        return p;
    if (!o->temporary) {
        o->temporary = NewWrapper(k);
        o->temporary->m_hObject = h;
    }
    // The static_cast holds because the temporary was made by NewWrapper for this same kind,
    // whether here or earlier in Wrap, since the kind check above already matched.
    return static_cast<T*>(o->temporary);
}

// Rounds a * b / c to the nearest integer, halves away from zero.
int MulDivRound(int a, int b, int c)
{
    // A zero divisor gives -1, so a zero extent or a zero dots-per-inch value yields -1 rather
    // than a division by zero.
    if (c == 0)
        return -1;
    // The product is formed in double, so a * b cannot overflow int before the division; e.g. (96,
    // 100, 720) gives 13.33, which rounds to 13, and (5, 1, 2) gives 2.5, which rounds to 3.
    return (int)std::lround((double)a * b / c);
}

} // namespace

// ---- CGdiObject ----------------------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

// Null for an unknown handle; otherwise the attached wrapper or the table's shared temporary one.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) { return Wrap(handle); }

// Fails when this wrapper already holds a handle or the handle is unknown, a DC or an icon; on
// success this becomes the entry's permanent wrapper, overwriting any earlier one.
BOOL CGdiObject::Attach(HGDIOBJ handle)
{
    Object* o = ObjectOf(handle);
    if (!o || m_hObject)
        return FALSE;
    o->permanent = this;
    m_hObject = handle;
    return TRUE;
}

// Table slots are cleared only when they point at this wrapper, so detaching leaves another
// wrapper's claim on the same handle alone; the GDI object itself is left alive and its handle is
// returned.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (Object* o = ObjectOf(h)) {
        if (o->permanent == this)
            o->permanent = nullptr;
        if (o->temporary == this)
            o->temporary = nullptr;
    }
    m_hObject = nullptr;
    return h;
}

// Detach runs first so the table no longer refers to this wrapper, and then the handle is deleted;
// a wrapper with no handle returns FALSE without calling GDI.
BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int count, LPVOID out) const { return ::GetObject(m_hObject, count, out); }
UINT CGdiObject::GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
// The stock handle is attached like any created one, so this wrapper becomes the permanent wrapper
// of that stock object.
BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
BOOL CGdiObject::UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

// ---- CPen, CBrush, CFont ---------------------------------------------------------------------------

CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
// A handle that is not a pen gives null, and a pen with no CPen attached gives its temporary
// wrapper.
CPen* CPen::FromHandle(HPEN handle) { return WrapAs<CPen>(handle, Kind::Pen); }
// Every Create method follows this pattern: a failed creation passes a null handle to Attach,
// which returns FALSE and leaves the wrapper empty.
BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
BOOL CPen::CreatePenIndirect(LPLOGPEN pen) { return Attach(::CreatePenIndirect(pen)); }
// Fills a LOGPEN through GetObject; the return value is the count of bytes GetObject wrote.
int CPen::GetLogPen(LOGPEN* pen) const { return GetObject(sizeof(LOGPEN), pen); }

// The constructors ignore the result of creation, so a failed creation leaves m_hObject null.
CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush::CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
CBrush::CBrush(CBitmap* bitmap) { CreatePatternBrush(bitmap); }
CBrush* CBrush::FromHandle(HBRUSH handle) { return WrapAs<CBrush>(handle, Kind::Brush); }
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    // A null bitmap returns FALSE without creating a brush.
    return bitmap ? Attach(::CreatePatternBrush((HBITMAP)bitmap->GetSafeHandle())) : FALSE;
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
// Attaches the handle that GetSysColorBrush returns, rather than creating a new brush.
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
int CBrush::GetLogBrush(LOGBRUSH* brush) const { return GetObject(sizeof(LOGBRUSH), brush); }

CFont* CFont::FromHandle(HFONT handle) { return WrapAs<CFont>(handle, Kind::Font); }
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR face)
{
    return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                               charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

// pointSize is in tenths of a point, so 120 means 12 points; the zeroed LOGFONT and the
// LF_FACESIZE - 1 limit keep the face name terminated even when the given name is too long.
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC* dc)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

// Returns FALSE for a null LOGFONT; works on a copy, so the caller's structure is never changed.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc)
{
    if (!lf)
        return FALSE;
    LOGFONT copy = *lf;
    // lfHeight is in tenths of a point: the character height in logical units of the context.
    HDC hdc = dc ? dc->m_hAttribDC : nullptr;
    HDC screen = nullptr;
    // With no CDC, or one with no attribute DC, a display DC is made just to measure, and it is
    // deleted again below.
    if (!hdc)
        hdc = screen = vafx::CreateDisplayDC();
    // Gives the height in device pixels: at 96 dots per inch, 120 tenths makes 96 * 120 / 720 =
    // 16.
    POINT pt{0, MulDivRound(::GetDeviceCaps(hdc, LOGPIXELSY), copy.lfHeight, 720)};
    // Converting the origin as well and taking the difference cancels any window or viewport
    // offset, leaving only the scale of the mapping mode.
    POINT org{0, 0};
    ::DPtoLP(hdc, &pt, 1);
    ::DPtoLP(hdc, &org, 1);
    // Made negative so that the value asks for the character height rather than the cell height,
    // and abs is taken first so that a y-axis that runs upward cannot flip the sign.
    copy.lfHeight = -std::abs(pt.y - org.y);
    if (screen)
        ::DeleteDC(screen);
    return CreateFontIndirect(&copy);
}

int CFont::GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }

// ---- CBitmap ------------------------------------------------------------------------------------------

CBitmap* CBitmap::FromHandle(HBITMAP handle) { return WrapAs<CBitmap>(handle, Kind::Bitmap); }
// AfxFindResourceHandle picks the module that holds a bitmap resource of this name, and that
// module is passed to LoadBitmap.
BOOL CBitmap::LoadBitmap(LPCTSTR resourceName)
{
    return Attach(::LoadBitmap(AfxFindResourceHandle(resourceName, RT_BITMAP), resourceName));
}
// A numeric id is turned into a resource name with MAKEINTRESOURCE and loaded the same way as a
// named bitmap.
BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCE(id)); }
// Always fails and never attaches a handle.
BOOL CBitmap::LoadOEMBitmap(UINT) { return FALSE; }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateBitmapIndirect(LPBITMAP bm) { return Attach(::CreateBitmapIndirect(bm)); }

// Uses the CDC's output DC when there is one; otherwise the bitmap is made compatible with a
// display DC that is created and deleted here, while the bitmap itself stays attached.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    if (dc && dc->m_hDC)
        return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
    HDC screen = vafx::CreateDisplayDC();
    BOOL ok = Attach(::CreateCompatibleBitmap(screen, width, height));
    ::DeleteDC(screen);
    return ok;
}

// Makes an ordinary compatible bitmap, so it behaves exactly like CreateCompatibleBitmap.
BOOL CBitmap::CreateDiscardableBitmap(CDC* dc, int width, int height) { return CreateCompatibleBitmap(dc, width, height); }
int CBitmap::GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, count, bits); }
DWORD CBitmap::GetBitmapBits(DWORD count, LPVOID bits) const { return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)count, bits); }

// Returns the previous dimension, or 0 by 0 if the call does not fill it.
CSize CBitmap::SetBitmapDimension(int width, int height)
{
    SIZE old{0, 0};
    ::SetBitmapDimensionEx((HBITMAP)m_hObject, width, height, &old);
    return CSize(old);
}

CSize CBitmap::GetBitmapDimension() const
{
    SIZE s{0, 0};
    ::GetBitmapDimensionEx((HBITMAP)m_hObject, &s);
    return CSize(s);
}

// ---- CPalette, CRgn ----------------------------------------------------------------------------------------

CPalette* CPalette::FromHandle(HPALETTE handle) { return WrapAs<CPalette>(handle, Kind::Palette); }
BOOL CPalette::CreatePalette(LPLOGPALETTE pal) { return Attach(::CreatePalette(pal)); }

// The DC is ignored; the colours of the 8-bit default DIB palette become the entries of a
// LOGPALETTE built in a byte buffer.
BOOL CPalette::CreateHalftonePalette(CDC*)
{
    std::vector<RGBQUAD> colors = vafx::DibDefaultPalette(8);
    // The size is the header plus one PALETTEENTRY per colour, which is enough for palPalEntry to
    // be indexed up to the last colour.
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)colors.size();
    for (size_t i = 0; i < colors.size(); ++i)
        lp->palPalEntry[i] = PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    return CreatePalette(lp);
}

int CPalette::GetEntryCount() const
{
    WORD n = 0;
    // GetObject on a palette with room for one WORD stores the palette's entry count there, and n
    // stays 0 if the call fails.
    GetObject(sizeof(n), &n);
    return n;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const
{
    return ::GetPaletteEntries((HPALETTE)m_hObject, start, count, entries);
}

CRgn* CRgn::FromHandle(HRGN handle) { return WrapAs<CRgn>(handle, Kind::Region); }
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect) { return Attach(::CreateEllipticRgnIndirect(rect)); }
BOOL CRgn::CreatePolygonRgn(LPPOINT points, int count, int fillMode) { return Attach(::CreatePolygonRgn(points, count, fillMode)); }
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) { return Attach(::CreateRoundRectRgn(l, t, r, b, w, h)); }
BOOL CRgn::CreateFromData(const XFORM* xform, int count, const RGNDATA* data) { return Attach(::ExtCreateRegion(xform, (DWORD)count, data)); }
void CRgn::SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn((HRGN)m_hObject, l, t, r, b); }
void CRgn::SetRectRgn(LPCRECT rect) { ::SetRectRgn((HRGN)m_hObject, rect->left, rect->top, rect->right, rect->bottom); }
// Both a and b are dereferenced, so neither may be null; the result is the type of region that GDI
// reports.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) { return ::CombineRgn((HRGN)m_hObject, (HRGN)a->GetSafeHandle(), (HRGN)b->GetSafeHandle(), mode); }
// RGN_COPY uses only the first source, so a null second region is passed.
int CRgn::CopyRgn(CRgn* src) { return ::CombineRgn((HRGN)m_hObject, (HRGN)src->GetSafeHandle(), nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(CRgn* other) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)other->GetSafeHandle()); }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn((HRGN)m_hObject, dx, dy); }
int CRgn::OffsetRgn(POINT pt) { return ::OffsetRgn((HRGN)m_hObject, pt.x, pt.y); }
int CRgn::GetRgnBox(LPRECT rect) const { return ::GetRgnBox((HRGN)m_hObject, rect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
BOOL CRgn::PtInRegion(POINT pt) const { return ::PtInRegion((HRGN)m_hObject, pt.x, pt.y); }
BOOL CRgn::RectInRegion(LPCRECT rect) const { return ::RectInRegion((HRGN)m_hObject, rect); }
int CRgn::GetRegionData(LPRGNDATA data, int count) const { return (int)::GetRegionData((HRGN)m_hObject, (DWORD)count, data); }

// ---- CDC ---------------------------------------------------------------------------------------------------

CDC::~CDC()
{
    // Only a CDC that holds an output handle deletes it, and Detach first clears the table's link
    // to this CDC.
    if (m_hDC)
        ::DeleteDC(Detach());
}

// The DC counterpart of Wrap: an attached CDC wins, or else a single temporary CDC is made per
// handle, and null is returned for anything that is not a DC.
CDC* CDC::FromHandle(HDC hdc)
{
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    DC* dc = ToDC(hdc);
    if (!dc)
        return nullptr;
    if (dc->permanent)
        return dc->permanent;
    if (!dc->temporary) {
        dc->temporary = new CDC;
        // The temporary CDC uses the same handle for output and for attributes.
        dc->temporary->m_hDC = dc->temporary->m_hAttribDC = hdc;
    }
    return dc->temporary;
}

// Fails when this CDC already holds an output handle or the handle is not a DC; records printing
// from the DC's type, so only printer DCs set m_bPrinting.
BOOL CDC::Attach(HDC hdc)
{
    DC* dc = ToDC(hdc);
    if (!dc || m_hDC)
        return FALSE;
    dc->permanent = this;
    m_hDC = m_hAttribDC = hdc;
    m_bPrinting = dc->type == DC::Printer;
    return TRUE;
}

// Clears only table slots that point to this CDC, looked up through the output handle, and empties
// both of its handles.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (DC* dc = ToDC(h)) {
        if (dc->permanent == this)
            dc->permanent = nullptr;
        if (dc->temporary == this)
            dc->temporary = nullptr;
    }
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

// These four setters change only the members and never the table; since Detach looks up the entry
// by m_hDC, changing the output DC changes which entry a later Detach clears.
void CDC::SetAttribDC(HDC hdc) { m_hAttribDC = hdc; }
void CDC::SetOutputDC(HDC hdc) { m_hDC = hdc; }
void CDC::ReleaseAttribDC() { m_hAttribDC = nullptr; }
void CDC::ReleaseOutputDC() { m_hDC = nullptr; }

BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData)
{
    return Attach(::CreateDC(driver, device, output, initData));
}

BOOL CDC::CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData)
{
    return Attach(::CreateIC(driver, device, output, initData));
}

// A null CDC passes a null HDC to CreateCompatibleDC.
BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

// Fails if a DC is already held; otherwise makes a DC that draws into target, offset by origin,
// clipped to clip when one is given, and attaches it.
BOOL CDC::AttachImage(QImage* target, POINT origin, const RECT* clip)
{
    if (m_hDC)
        return FALSE;
    QRect q;
    if (clip)
        q = vafx::ToQRect(*clip);
    HDC h = vafx::CreateImageDC(target, QPoint(origin.x, origin.y), clip ? &q : nullptr);
    return h ? Attach(h) : FALSE;
}

QImage* CDC::DetachImage()
{
    // ImageOfDC yields null for a DC that does not draw into an image, and such a DC is left
    // attached.
    QImage* img = vafx::ImageOfDC(m_hDC);
    if (img)
        DeleteDC();
    return img;
}

// Returns FALSE when nothing has been drawn, that is, when the drawn area is empty; rect may be
// null when only that answer is wanted.
BOOL CDC::GetDrawnRect(LPRECT rect) const
{
    QRect r = vafx::DrawnRect(m_hDC);
    if (r.isEmpty())
        return FALSE;
    if (rect)
        *rect = vafx::FromQRect(r);
    return TRUE;
}

void CDC::ResetDrawnRect() { vafx::ResetDrawnRect(m_hDC); }

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int savedDC) { return ::RestoreDC(m_hDC, savedDC); }
// Reads from the attribute DC, or from the output DC when there is no attribute DC.
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index); }

// Each SelectObject returns a wrapper of the object that was selected before, through FromHandle,
// so it may be the shared temporary wrapper rather than a CDC-owned one.
CGdiObject* CDC::SelectStockObject(int index) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index))); }
// A null pen returns null and leaves the DC unchanged.
CPen* CDC::SelectObject(CPen* pen) { return pen ? CPen::FromHandle((HPEN)::SelectObject(m_hDC, pen->m_hObject)) : nullptr; }
CBrush* CDC::SelectObject(CBrush* brush) { return brush ? CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, brush->m_hObject)) : nullptr; }
CFont* CDC::SelectObject(CFont* font) { return font ? CFont::FromHandle((HFONT)::SelectObject(m_hDC, font->m_hObject)) : nullptr; }
CBitmap* CDC::SelectObject(CBitmap* bitmap) { return bitmap ? CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, bitmap->m_hObject)) : nullptr; }
// A region becomes the clip region; null clears the clip, and the result is a region type, not a
// wrapper.
int CDC::SelectObject(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? (HRGN)rgn->m_hObject : nullptr); }
CGdiObject* CDC::SelectObject(CGdiObject* obj) { return obj ? CGdiObject::FromHandle(::SelectObject(m_hDC, obj->m_hObject)) : nullptr; }
// The raw overload returns the previous handle without looking up any wrapper.
HGDIOBJ CDC::SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }

CPalette* CDC::SelectPalette(CPalette* pal, BOOL forceBackground)
{
    // A null palette is passed on as a null handle, and the previous palette comes back wrapped.
    return CPalette::FromHandle(::SelectPalette(m_hDC, pal ? (HPALETTE)pal->m_hObject : nullptr, forceBackground));
}

UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
// The current object is read from the output DC and returned as its wrapper.
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
CPalette* CDC::GetCurrentPalette() const { return CPalette::FromHandle((HPALETTE)::GetCurrentObject(m_hDC, OBJ_PAL)); }

COLORREF CDC::GetNearestColor(COLORREF color) const { return ::GetNearestColor(m_hDC, color); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
UINT CDC::SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hDC); }
int CDC::SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
int CDC::SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }

// Returns the previous brush origin, or 0,0 if GDI does not fill it.
CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::SetBrushOrg(POINT pt) { return SetBrushOrg(pt.x, pt.y); }

CPoint CDC::GetBrushOrg() const
{
    POINT p{0, 0};
    ::GetBrushOrgEx(m_hDC, &p);
    return CPoint(p);
}

// ---- coordinates

int CDC::SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
// Setters write the output DC while getters read the attribute DC; after Attach or FromHandle
// these are the same DC, but they differ once SetAttribDC or SetOutputDC has been used.
int CDC::GetMapMode() const { return ::GetMapMode(m_hAttribDC); }

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

CSize CDC::SetViewportExt(int x, int y)
{
    SIZE old{0, 0};
    ::SetViewportExtEx(m_hDC, x, y, &old);
    return CSize(old);
}

CSize CDC::SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }

// Returns the extents from before the scaling.
CSize CDC::ScaleViewportExt(int xn, int xd, int yn, int yd)
{
    SIZE old{0, 0};
    ::ScaleViewportExtEx(m_hDC, xn, xd, yn, yd, &old);
    return CSize(old);
}

CSize CDC::GetViewportExt() const
{
    SIZE s{0, 0};
    ::GetViewportExtEx(m_hAttribDC, &s);
    return CSize(s);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    POINT old{0, 0};
    ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::GetWindowOrg() const
{
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

CSize CDC::SetWindowExt(int x, int y)
{
    SIZE old{0, 0};
    ::SetWindowExtEx(m_hDC, x, y, &old);
    return CSize(old);
}

CSize CDC::SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }

CSize CDC::ScaleWindowExt(int xn, int xd, int yn, int yd)
{
    SIZE old{0, 0};
    ::ScaleWindowExtEx(m_hDC, xn, xd, yn, yd, &old);
    return CSize(old);
}

CSize CDC::GetWindowExt() const
{
    SIZE s{0, 0};
    ::GetWindowExtEx(m_hAttribDC, &s);
    return CSize(s);
}

// The rect overloads treat a RECT as two points, left-top and right-bottom, and convert both of
// them.
void CDC::DPtoLP(LPPOINT points, int count) const { ::DPtoLP(m_hAttribDC, points, count); }
void CDC::DPtoLP(LPRECT rect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2); }
void CDC::LPtoDP(LPPOINT points, int count) const { ::LPtoDP(m_hAttribDC, points, count); }
void CDC::LPtoDP(LPRECT rect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2); }

// Sizes convert by the ratio of the extents' magnitudes (always keeping their sign).
void CDC::DPtoLP(LPSIZE size) const
{
    // E.g. a window extent of 1000 and a viewport extent of -96 turn 48 device units into 48 *
    // 1000 / 96 = 500 logical units, and a zero extent gives -1.
    CSize w = GetWindowExt(), v = GetViewportExt();
    size->cx = MulDivRound(size->cx, std::abs(w.cx), std::abs(v.cx));
    size->cy = MulDivRound(size->cy, std::abs(w.cy), std::abs(v.cy));
}

void CDC::LPtoDP(LPSIZE size) const
{
    CSize w = GetWindowExt(), v = GetViewportExt();
    size->cx = MulDivRound(size->cx, std::abs(v.cx), std::abs(w.cx));
    size->cy = MulDivRound(size->cy, std::abs(v.cy), std::abs(w.cy));
}

void CDC::DPtoHIMETRIC(LPSIZE size) const
{
    // HIMETRIC counts hundredths of a millimetre, 2540 to the inch, so 96 pixels at 96 dots per
    // inch become 2540.
    size->cx = MulDivRound(size->cx, 2540, GetDeviceCaps(LOGPIXELSX));
    size->cy = MulDivRound(size->cy, 2540, GetDeviceCaps(LOGPIXELSY));
}

void CDC::HIMETRICtoDP(LPSIZE size) const
{
    size->cx = MulDivRound(size->cx, GetDeviceCaps(LOGPIXELSX), 2540);
    size->cy = MulDivRound(size->cy, GetDeviceCaps(LOGPIXELSY), 2540);
}

void CDC::LPtoHIMETRIC(LPSIZE size) const
{
    // Goes through device units, so both steps round.
    LPtoDP(size);
    DPtoHIMETRIC(size);
}

void CDC::HIMETRICtoLP(LPSIZE size) const
{
    HIMETRICtoDP(size);
    DPtoLP(size);
}

// ---- clipping

int CDC::GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
int CDC::SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? (HRGN)rgn->m_hObject : nullptr); }
// Combines the region with the current clip using mode, and a null region is passed to GDI as
// null.
int CDC::SelectClipRgn(CRgn* rgn, int mode) { return ::ExtSelectClipRgn(m_hDC, rgn ? (HRGN)rgn->m_hObject : nullptr, mode); }
int CDC::ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
int CDC::ExcludeClipRect(LPCRECT rc) { return ::ExcludeClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
int CDC::IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
int CDC::IntersectClipRect(LPCRECT rc) { return ::IntersectClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
int CDC::OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
int CDC::OffsetClipRgn(SIZE size) { return ::OffsetClipRgn(m_hDC, size.cx, size.cy); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::PtVisible(POINT pt) const { return ::PtVisible(m_hDC, pt.x, pt.y); }
BOOL CDC::RectVisible(LPCRECT rect) const { return ::RectVisible(m_hDC, rect); }

// ---- lines

CPoint CDC::GetCurrentPosition() const
{
    POINT p{0, 0};
    ::GetCurrentPositionEx(m_hAttribDC, &p);
    return CPoint(p);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::LineTo(POINT pt) { return ::LineTo(m_hDC, pt.x, pt.y); }
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
// The count is cast to DWORD for PolylineTo.
BOOL CDC::PolylineTo(const POINT* points, int count) { return ::PolylineTo(m_hDC, points, (DWORD)count); }

// ---- simple drawing

void CDC::FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? (HBRUSH)brush->m_hObject : nullptr); }
// A null brush is passed to GDI as a null handle.
void CDC::FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? (HBRUSH)brush->m_hObject : nullptr); }
void CDC::InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
BOOL CDC::DrawIcon(POINT pt, HICON icon) { return ::DrawIcon(m_hDC, pt.x, pt.y, icon); }

// The brush of DrawState may be left out (a null pointer).
static HBRUSH BrushHandle(const CBrush* brush) { return brush ? (HBRUSH)brush->GetSafeHandle() : nullptr; }

// DST_BITMAP is added to flags, so flags needs to carry only the state bits; the bitmap handle
// travels in the LPARAM.
BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush)
{
    return ::DrawState(m_hDC, brush, nullptr, (LPARAM)bitmap, 0, pt.x, pt.y, size.cx, size.cy, flags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush)
{
    // A null bitmap or brush is passed on as a null handle.
    return DrawState(pt, size, bitmap ? (HBITMAP)bitmap->GetSafeHandle() : nullptr, flags, BrushHandle(brush));
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON icon, UINT flags, HBRUSH brush)
{
    return ::DrawState(m_hDC, brush, nullptr, (LPARAM)icon, 0, pt.x, pt.y, size.cx, size.cy, flags | DST_ICON);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON icon, UINT flags, CBrush* brush)
{
    return DrawState(pt, size, icon, flags, BrushHandle(brush));
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR text, UINT flags, BOOL prefixText, int textLen, HBRUSH brush)
{
    // The type comes from `prefixText` unless the flags name one.
    UINT type = flags & 0x000F;
    // E.g. flags of DSS_DISABLED with prefixText TRUE give DST_PREFIXTEXT, while flags that
    // already name a type keep that type.
    if (type == 0)
        type = prefixText ? DST_PREFIXTEXT : DST_TEXT;
    return ::DrawState(m_hDC, brush, nullptr, (LPARAM)text, (WPARAM)textLen, pt.x, pt.y, size.cx, size.cy,
                       (flags & ~0x000Fu) | type);
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR text, UINT flags, BOOL prefixText, int textLen, CBrush* brush)
{
    return DrawState(pt, size, text, flags, prefixText, textLen, BrushHandle(brush));
}

BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }

// FillSolidRect leaves `color` as the background colour, as the framework's did.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    ::SetBkColor(m_hDC, color);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

// Width and height become right and bottom, so a negative cx gives a rectangle that ends left of
// x.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    // Converts the RECT to origin and size, and the edges are then drawn by the overload below.
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

// Top and left edges in `topLeft` (without the far corners), right and bottom in `bottomRight`.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // For x=0, y=0, cx=10, cy=5 the top row fills columns 0 to 8 and the left column fills rows 0
    // to 3.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    // The rectangle runs from x + cx back to x + cx - 1: column 9 over all rows, which takes the
    // top-right corner.
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    // The bottom row runs from y + cy back to y + cy - 1, that is, row 4 across every column,
    // which takes the bottom-left corner.
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }

// ---- shapes

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
BOOL CDC::RoundRect(LPCRECT r, POINT pt) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, pt.x, pt.y); }
// The region and the brush are both dereferenced, so neither may be null.
BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, (HRGN)rgn->GetSafeHandle(), (HBRUSH)brush->GetSafeHandle()); }
BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, (HRGN)rgn->GetSafeHandle(), (HBRUSH)brush->GetSafeHandle(), w, h); }
BOOL CDC::InvertRgn(CRgn* rgn) { return ::InvertRgn(m_hDC, (HRGN)rgn->GetSafeHandle()); }
BOOL CDC::PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, (HRGN)rgn->GetSafeHandle()); }

// ---- bitmaps

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    // A null source CDC passes a null HDC, as raster operations that use no source allow.
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, srcWidth, srcHeight, rop);
}

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::GetPixel(POINT pt) const { return ::GetPixel(m_hDC, pt.x, pt.y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
COLORREF CDC::SetPixel(POINT pt, COLORREF color) { return ::SetPixel(m_hDC, pt.x, pt.y, color); }
BOOL CDC::SetPixelV(int x, int y, COLORREF color) { return ::SetPixelV(m_hDC, x, y, color); }
BOOL CDC::SetPixelV(POINT pt, COLORREF color) { return ::SetPixelV(m_hDC, pt.x, pt.y, color); }

// ---- text

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count) { return ::TextOut(m_hDC, x, y, text, count); }
// Passes the string's own length, so the text need not end at a terminator.
BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, LPINT dx)
{
    return ::ExtTextOut(m_hDC, x, y, options, rect, text, count, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx)
{
    return ExtTextOut(x, y, options, rect, text, (UINT)text.GetLength(), dx);
}

int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format) { return ::DrawText(m_hDC, text, count, rect, format); }
int CDC::DrawText(const CString& text, LPRECT rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }

CSize CDC::GetTextExtent(LPCTSTR text, int count) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hAttribDC, text, count, &s);
    return CSize(s);
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }

CSize CDC::GetOutputTextExtent(LPCTSTR text, int count) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hDC, text, count, &s);
    return CSize(s);
}

CSize CDC::GetOutputTextExtent(const CString& text) const { return GetOutputTextExtent(text, text.GetLength()); }
BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hAttribDC, tm); }
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
int CDC::GetTextFace(int count, LPTSTR face) const { return ::GetTextFace(m_hDC, count, face); }

int CDC::GetTextFace(CString& face) const
{
    // A zeroed buffer of LF_FACESIZE keeps face an empty string when GetTextFace writes nothing.
    char buf[LF_FACESIZE] = {};
    int n = ::GetTextFace(m_hDC, LF_FACESIZE, buf);
    face = buf;
    return n;
}

BOOL CDC::GetCharWidth(UINT first, UINT last, LPINT widths) const { return ::GetCharWidth(m_hAttribDC, first, last, widths); }

// ---- printing

int CDC::StartDoc(LPDOCINFO info) { return ::StartDoc(m_hDC, info); }

int CDC::StartDoc(LPCTSTR docName)
{
    // Only the size and the document name are set, and every other DOCINFO field stays zero or
    // null.
    DOCINFO di{};
    di.cbSize = sizeof(DOCINFO);
    di.lpszDocName = docName;
    return ::StartDoc(m_hDC, &di);
}

// Page and document calls go to the output DC and return GDI's result unchanged.
int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }
