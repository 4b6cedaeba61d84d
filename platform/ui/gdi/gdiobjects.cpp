// Handle table, object lifetime, stock objects and the object constructors.
#include "ui/gdi/gdiint.h"
#include "ui/gdi/gdiresources.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace vafx::gdi {

// The handle table and its lock are never destroyed: an object whose destructor runs
// when the process ends (an application's bitmap, say) still finds its handle and
// deletes it. The table keeps each handle in a form that is no address, so an object
// that nobody deletes is not kept reachable by the table and a leak checker reports it.
std::recursive_mutex& TableLock()
{
    // Recursive, so code that already holds the lock can call Register, Unregister or Find again
    // without deadlocking.
    static std::recursive_mutex& m = *new std::recursive_mutex;
    return m;
}

namespace {

std::unordered_set<uintptr_t>& Table()
{
    // Holds the complement of each registered handle's address; being in this set is what makes a
    // handle valid for Find.
    static std::unordered_set<uintptr_t>& t = *new std::unordered_set<uintptr_t>;
    return t;
}

// Bitwise complement, so KeyOf and HandleAt are exact inverses: HandleAt(KeyOf(p)) gives back p.
uintptr_t KeyOf(const void* handle) { return ~reinterpret_cast<uintptr_t>(handle); }
const Handle* HandleAt(uintptr_t key) { return reinterpret_cast<const Handle*>(~key); }

} // namespace

// Registering a handle that is already present leaves the set unchanged. No count is kept, so one
// Unregister removes it however often it was registered.
void Register(Handle* h)
{
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    Table().insert(KeyOf(h));
}

void Unregister(Handle* h)
{
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    Table().erase(KeyOf(h));
}

// Validates a raw handle by table lookup only. The returned pointer is the handle itself, typed as
// the Handle base, and callers cast it by kind. Null or unregistered handles give null.
Handle* Find(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    if (!Table().count(KeyOf(handle)))
        return nullptr;
    return static_cast<Handle*>(const_cast<void*>(handle));
}

// Counts every registered handle except stock objects. DC and Icon handles are counted too,
// because the stock flag is read only from the Object kinds; those are the only kinds cast to
// Object here.
static size_t LiveObjectCount()
{
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    size_t n = 0;
    for (uintptr_t key : Table()) {
        const Handle* h = HandleAt(key);
        const bool isObject = h->kind != Kind::DC && h->kind != Kind::Icon;
        if (!isObject || !static_cast<const Object*>(h)->stock)
            ++n;
    }
    return n;
}

Object::~Object()
{
    // Wrappers made by FromHandle die with the object; an attached wrapper
    // forgets the handle.
    if (temporary) {
        temporary->m_hObject = nullptr;
        delete temporary;
    }
    if (permanent)
        permanent->m_hObject = nullptr;
}

// Counts selections; a null object is ignored. Each Release undoes one AddRef.
void AddRef(Object* o)
{
    if (o)
        ++o->refs;
}

void Release(Object* o)
{
    if (!o)
        return;
    // At zero, a bitmap drops its owner. The object is freed only if DeleteObject already marked
    // it deleted. One that was never deleted stays alive and registered with refs at zero.
    if (--o->refs <= 0) {
        if (o->kind == Kind::Bitmap)
            static_cast<Bitmap*>(o)->owner = nullptr;
        if (o->deleted && !o->stock)
            delete o;
    }
}

// ---- stock objects ---------------------------------------------------------------------

namespace {

// The stock flag makes DeleteObject a no-op for this pen and keeps Release from freeing it.
Pen* MakeStockPen(int style, COLORREF c)
{
    Pen* p = new Pen;
    p->style = (UINT)style;
    p->color = c;
    p->stock = true;
    return Publish(p);
}

Brush* MakeStockBrush(UINT style, COLORREF c)
{
    Brush* b = new Brush;
    b->style = style;
    b->color = c;
    b->stock = true;
    return Publish(b);
}

// Copies at most LF_FACESIZE - 1 characters of the face. A negative height, as for
// DEFAULT_GUI_FONT below, is stored unchanged.
Font* MakeStockFont(const char* face, LONG height, LONG weight, BYTE pitch)
{
    Font* f = new Font;
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = ANSI_CHARSET;
    f->lf.lfPitchAndFamily = pitch;
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    f->stock = true;
    return Publish(f);
}

// Slots are indexed by the stock object constants. Any slot the constructor does not fill stays
// null, and Stock then returns null for it.
struct Stocks {
    Object* objs[20] = {};
    Bitmap* defaultBitmap = nullptr;
    Stocks()
    {
        objs[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
        objs[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
        objs[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
        objs[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
        objs[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
        // Colour 0 here is never used, because MakePattern treats a BS_NULL brush as no pattern.
        objs[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
        objs[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
        objs[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
        objs[NULL_PEN] = MakeStockPen(PS_NULL, 0);
        objs[OEM_FIXED_FONT] = MakeStockFont("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        objs[ANSI_FIXED_FONT] = MakeStockFont("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        objs[ANSI_VAR_FONT] = MakeStockFont("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        objs[SYSTEM_FONT] = MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
        objs[DEVICE_DEFAULT_FONT] = MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
        // The default palette takes its entries from the 4-bit default DIB colour table, with
        // peFlags set to 0.
        Palette* pal = new Palette;
        for (const RGBQUAD& q : DibDefaultPalette(4))
            pal->entries.push_back(PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
        pal->stock = true;
        objs[DEFAULT_PALETTE] = Publish(pal);
        objs[SYSTEM_FIXED_FONT] = MakeStockFont("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        objs[DEFAULT_GUI_FONT] = MakeStockFont("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        // DC_BRUSH and DC_PEN are ordinary stock objects flagged dcBrush and dcPen. For the brush,
        // MakePattern reads the DC's st.dcBrush colour instead of this white.
        Brush* dcb = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
        dcb->dcBrush = true;
        objs[DC_BRUSH] = dcb;
        Pen* dcp = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
        dcp->dcPen = true;
        objs[DC_PEN] = dcp;
        // The default bitmap lives outside objs and is reached only through DefaultBitmap: 1x1,
        // monochrome (bpp 1) and black. NewBitmap does not publish it, so it is published here
        // after the stock flag is set.
        defaultBitmap = NewBitmap(1, 1, 1);
        defaultBitmap->img.fill(0xFF000000u);
        defaultBitmap->stock = true;
        Publish(defaultBitmap);
    }
};

Stocks& TheStocks()
{
    // Built on first use by Stock, DefaultBitmap or SystemFont. The language guarantees this
    // static initialisation runs once, even with several threads.
    static Stocks* s = new Stocks;  // never destroyed: handles stay valid to the end
    return *s;
}

} // namespace

Object* Stock(int index)
{
    // Matches the 20 slots of objs: negative or too large indices give null.
    if (index < 0 || index >= 20)
        return nullptr;
    return TheStocks().objs[index];
}

Bitmap* DefaultBitmap() { return TheStocks().defaultBitmap; }
Font* SystemFont() { return static_cast<Font*>(Stock(SYSTEM_FONT)); }

// The pixels are 32-bit RGB whatever bpp says; bpp is kept for GetObject, and mono is set only for
// 1. A null image (such as a zero or negative size, or no memory) frees the object and returns
// null, so callers must check. The bitmap is returned unpublished.
Bitmap* NewBitmap(int w, int h, int bpp)
{
    Bitmap* b = new Bitmap;
    b->bpp = bpp;
    b->mono = bpp == 1;
    b->img = QImage(w, h, QImage::Format_RGB32);
    if (b->img.isNull()) {
        delete b;
        return nullptr;
    }
    // Starts opaque black, the same value the stock 1x1 bitmap is filled with.
    b->img.fill(0xFF000000u);
    return b;
}

} // namespace vafx::gdi

using namespace vafx;
using namespace vafx::gdi;

// ---- flat object functions ------------------------------------------------------------------

HGDIOBJ GetStockObject(int index)
{
    // Out-of-range or unfilled indices give null without setting an error.
    Object* o = Stock(index);
    return o ? o->handle() : nullptr;
}

// Accepts only registered handles of object kinds. DC and Icon handles are refused, so
// DeleteObject and GetObject cannot act on them.
static Object* ToObject(HGDIOBJ h)
{
    Handle* p = Find(h);
    if (!p || p->kind == Kind::DC || p->kind == Kind::Icon)
        return nullptr;
    return static_cast<Object*>(p);
}

BOOL DeleteObject(HGDIOBJ obj)
{
    Object* o = ToObject(obj);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Stock objects report success but are neither unregistered nor freed, so their handles stay
    // valid.
    if (o->stock)
        return TRUE;
    // Unregistered first, so even a still-selected object's handle is rejected by Find from now
    // on. Release frees the object later, once refs reaches zero.
    Unregister(o);
    if (o->refs > 0) {
        // Still selected: the handle dies now, the object when it is deselected.
        o->deleted = true;
        return TRUE;
    }
    delete o;
    return TRUE;
}

DWORD GetGuiResources(HANDLE process, DWORD flags)
{
    // Only this process's GDI objects (stock objects left out) are counted.
    if (process != GetCurrentProcess() || flags != GR_GDIOBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // DC and icon handles count too; see LiveObjectCount.
    return (DWORD)LiveObjectCount();
}

DWORD GetObjectType(HGDIOBJ obj)
{
    Handle* p = Find(obj);
    if (!p)
        return 0;
    switch (p->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::Palette: return OBJ_PAL;
    // Memory DCs are reported as OBJ_MEMDC and every other DC type as OBJ_DC. Icons have no object
    // type and give 0.
    case Kind::DC: return static_cast<DC*>(p)->type == DC::Memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Icon: return 0;
    }
    return 0;
}

// With no buffer, returns the full size so the caller can allocate one. Otherwise copies min(size,
// srcSize) bytes and returns that count, so an N-byte buffer for a larger struct gets its first N
// bytes. A zero or negative size copies nothing.
static int CopyOut(const void* src, int srcSize, int size, LPVOID out)
{
    if (!out)
        return srcSize;
    int n = std::min(size, srcSize);
    if (n <= 0)
        return 0;
    std::memcpy(out, src, (size_t)n);
    return n;
}

int GetObject(HGDIOBJ obj, int size, LPVOID out)
{
    Object* o = ToObject(obj);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
    case Kind::Pen: {
        Pen* p = static_cast<Pen*>(o);
        // Only the x part of the width is stored; y is always 0.
        LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
        return CopyOut(&lp, sizeof(lp), size, out);
    }
    case Kind::Brush: {
        Brush* b = static_cast<Brush*>(o);
        // lbHatch carries the hatch index. A pattern brush's bitmap is not returned.
        LOGBRUSH lb{b->style, b->color, (ULONG_PTR)b->hatch};
        return CopyOut(&lb, sizeof(lb), size, out);
    }
    case Kind::Font:
        return CopyOut(&static_cast<Font*>(o)->lf, sizeof(LOGFONT), size, out);
    case Kind::Palette: {
        // A palette reports just its entry count, as a WORD.
        WORD n = (WORD)static_cast<Palette*>(o)->entries.size();
        return CopyOut(&n, sizeof(n), size, out);
    }
    case Kind::Bitmap: {
        Bitmap* b = static_cast<Bitmap*>(o);
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = b->img.width();
        ds.dsBm.bmHeight = b->img.height();
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = (WORD)b->bpp;
        if (b->isDib) {
            ds.dsBm.bmWidthBytes = b->dib.Stride();
            ds.dsBm.bmBits = b->dib.bits.data();
            ds.dsBmih = b->dib.InfoHeader();
            // A top-down DIB reports a negative height; for example, 100 top-down rows give -100.
            ds.dsBmih.biHeight = b->dib.topDown ? -b->dib.height : b->dib.height;
            std::memcpy(ds.dsBitfields, b->dib.masks, sizeof(ds.dsBitfields));
            // The full DIBSECTION is returned only for a size query or a buffer large enough to
            // hold it. A smaller buffer falls through to the plain BITMAP part.
            if (size >= (int)sizeof(DIBSECTION) || !out)
                return CopyOut(&ds, sizeof(DIBSECTION), size, out);
        } else {
            // Device bitmaps have rows padded to 16 bits.
            ds.dsBm.bmWidthBytes = ((b->img.width() * b->bpp + 15) / 16) * 2;
        }
        // Device row widths from the padding rule above: 10 pixels at 1 bpp is 25/16 = 1 word, so
        // 2 bytes; 17 pixels at 8 bpp is 151/16 = 9 words, so 18 bytes.
        return CopyOut(&ds.dsBm, sizeof(BITMAP), size, out);
    }
    // Regions return 0 without setting an error.
    case Kind::Region:
    default:
        return 0;
    }
}

// Succeeds for any registered object handle and changes nothing.
BOOL UnrealizeObject(HGDIOBJ obj) { return ToObject(obj) ? TRUE : FALSE; }

// ---- pens ----------------------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Only the bits under PS_STYLE_MASK are range-checked. The whole value, including the other
    // bits, is stored in style.
    int s = style & PS_STYLE_MASK;
    if (s > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Pen* p = new Pen;
    p->style = (UINT)style;
    // Negative widths are clamped to 0.
    p->width = width < 0 ? 0 : width;
    p->color = color;
    return reinterpret_cast<HPEN>(HandleOf(Publish(p)));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen)
        return nullptr;
    // Only lopnWidth.x is used as the width.
    return CreatePen((int)pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor);
}

// ---- brushes ------------------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color)
{
    Brush* b = new Brush;
    b->style = BS_SOLID;
    b->color = color;
    return reinterpret_cast<HBRUSH>(HandleOf(Publish(b)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Brush* b = new Brush;
    b->style = BS_HATCHED;
    b->color = color;
    b->hatch = hatch;
    return reinterpret_cast<HBRUSH>(HandleOf(Publish(b)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    Bitmap* bm = As<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // DIB bits may have been written directly, so img is refreshed from them first. The brush then
    // keeps its own copy of the pixels, so later drawing into the bitmap does not change the
    // brush.
    if (bm->isDib)
        bm->SyncFromBits();
    Brush* b = new Brush;
    b->style = BS_PATTERN;
    b->pattern = bm->img.copy();
    // patternMono makes MakePattern paint the pattern in the DC's text and background colours.
    b->patternMono = bm->Mono();
    return reinterpret_cast<HBRUSH>(HandleOf(Publish(b)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // A BS_NULL style yields the shared stock NULL_BRUSH, not a new object, so deleting it is a
    // no-op.
    case BS_NULL: return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    // For BS_PATTERN, the bitmap handle travels in lbHatch.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// ---- fonts ------------------------------------------------------------------------------------------

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Font* f = new Font;
    f->lf = *lf;
    // Forces termination even when the caller's face name fills the whole array.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return reinterpret_cast<HFONT>(HandleOf(Publish(f)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face)
{
    // Zero-initialised, so a null face leaves an empty name, and the last face byte stays 0 even
    // when face is long.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfUnderline = (BYTE)underline;
    lf.lfStrikeOut = (BYTE)strikeOut;
    lf.lfCharSet = (BYTE)charSet;
    lf.lfOutPrecision = (BYTE)outPrecision;
    lf.lfClipPrecision = (BYTE)clipPrecision;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// ---- palettes ----------------------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    // A missing LOGPALETTE or one with zero entries returns null without setting an error.
    if (!lp || lp->palNumEntries == 0)
        return nullptr;
    Palette* p = new Palette;
    // Copies palNumEntries entries from the trailing array, so the caller's structure must really
    // hold that many.
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return reinterpret_cast<HPALETTE>(HandleOf(Publish(p)));
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries)
{
    Palette* p = As<Palette>(pal, Kind::Palette);
    if (!p)
        return 0;
    if (!entries)
        return (UINT)p->entries.size();
    UINT n = 0;
    // Copies from start until count entries are written or the palette ends. For example, 16
    // entries with start 14 and count 5 copy 2 and return 2. A start past the end returns 0.
    for (UINT i = start; i < p->entries.size() && n < count; ++i, ++n)
        entries[n] = p->entries[i];
    return n;
}

// ---- regions -------------------------------------------------------------------------------------------

static HRGN NewRegion(const QRegion& r)
{
    Region* g = new Region;
    g->rgn = r;
    return reinterpret_cast<HRGN>(HandleOf(Publish(g)));
}

static QRect NormRect(int l, int t, int r, int b)
{
    // Orders the corners and treats right and bottom as exclusive: (10, 20, 5, 8) becomes QRect(5,
    // 8, 5, 12), which covers x 5..9 and y 8..19.
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}

static int Complexity(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    // One rectangle is SIMPLEREGION, more than one is COMPLEXREGION, none is NULLREGION.
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return NewRegion(QRegion(NormRect(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* r)
{
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

static QRegion EllipseRegion(const QRect& box)
{
    // Approximates the ellipse by its fill polygon, rounded to integer points, and then fills that
    // polygon.
    QPainterPath path;
    path.addEllipse(QRectF(box));
    return QRegion(path.toFillPolygon().toPolygon());
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return NewRegion(EllipseRegion(NormRect(left, top, right, bottom)));
}

HRGN CreateEllipticRgnIndirect(const RECT* r)
{
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    // Fewer than two points give null. Any fill mode other than WINDING is treated as odd-even.
    if (!points || count < 2)
        return nullptr;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    return NewRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    QPainterPath path;
    // width and height are the full size of the corner ellipse, so they are halved to get radii
    // for addRoundedRect.
    path.addRoundedRect(QRectF(NormRect(left, top, right, bottom)), width / 2.0, height / 2.0);
    return NewRegion(QRegion(path.toFillPolygon().toPolygon()));
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data)
{
    // count is the buffer size in bytes and must cover at least the header. Only rectangle data is
    // accepted.
    if (!data || count < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES)
        return nullptr;
    DWORD n = data->rdh.nCount;
    // Rejects an nCount the bytes cannot hold; a count of header + 3 rectangles allows nCount up
    // to 3. Dividing first keeps n * sizeof(RECT) from overflowing.
    if ((count - sizeof(RGNDATAHEADER)) / sizeof(RECT) < n)
        return nullptr;
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    QRegion r;
    for (DWORD i = 0; i < n; ++i) {
        RECT rc;
        // Copied out with memcpy, so the read does not depend on Buffer's alignment.
        std::memcpy(&rc, rects + i, sizeof(RECT));
        // Only the scale (eM11, eM22) and offset are applied; eM12 and eM21 are ignored. Results
        // are truncated toward zero, and NormRect reorders corners that a negative scale swaps.
        if (xform) {
            rc.left = (LONG)(rc.left * xform->eM11 + xform->eDx);
            rc.right = (LONG)(rc.right * xform->eM11 + xform->eDx);
            rc.top = (LONG)(rc.top * xform->eM22 + xform->eDy);
            rc.bottom = (LONG)(rc.bottom * xform->eM22 + xform->eDy);
        }
        r += NormRect(rc.left, rc.top, rc.right, rc.bottom);
    }
    return NewRegion(r);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    Region* d = As<Region>(dest, Kind::Region);
    Region* a = As<Region>(src1, Kind::Region);
    Region* b = As<Region>(src2, Kind::Region);
    // RGN_COPY needs only src1. dest may be the same region as a source, because each operation
    // builds a new QRegion before it is assigned.
    if (!d || !a || (mode != RGN_COPY && !b))
        return ERROR;
    switch (mode) {
    case RGN_AND: d->rgn = a->rgn.intersected(b->rgn); break;
    case RGN_OR: d->rgn = a->rgn.united(b->rgn); break;
    case RGN_XOR: d->rgn = a->rgn.xored(b->rgn); break;
    case RGN_DIFF: d->rgn = a->rgn.subtracted(b->rgn); break;
    case RGN_COPY: d->rgn = a->rgn; break;
    default: return ERROR;
    }
    return Complexity(d->rgn);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    Region* r = As<Region>(rgn, Kind::Region);
    if (!r)
        return FALSE;
    r->rgn = QRegion(NormRect(left, top, right, bottom));
    return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    Region* r = As<Region>(rgn, Kind::Region);
    if (!r)
        return ERROR;
    r->rgn.translate(dx, dy);
    return Complexity(r->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    Region* r = As<Region>(rgn, Kind::Region);
    return r && r->rgn.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN rgn, const RECT* rc)
{
    Region* r = As<Region>(rgn, Kind::Region);
    if (!r || !rc)
        return FALSE;
    QRect q = NormRect(rc->left, rc->top, rc->right, rc->bottom);
    return !q.isEmpty() && r->rgn.intersects(q);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    Region* x = As<Region>(a, Kind::Region);
    Region* y = As<Region>(b, Kind::Region);
    if (!x || !y)
        return ERROR;
    return x->rgn == y->rgn;
}

int GetRgnBox(HRGN rgn, LPRECT rect)
{
    Region* r = As<Region>(rgn, Kind::Region);
    if (!r || !rect)
        return ERROR;
    QRect b = r->rgn.boundingRect();
    // An empty region reports an all-zero box instead of the coordinates of Qt's empty rectangle.
    if (b.isEmpty())
        *rect = RECT{0, 0, 0, 0};
    else
        *rect = vafx::FromQRect(b);
    return Complexity(r->rgn);
}

DWORD GetRegionData(HRGN rgn, DWORD size, LPRGNDATA data)
{
    Region* r = As<Region>(rgn, Kind::Region);
    if (!r)
        return 0;
    std::vector<RECT> rects;
    // Iterating a QRegion yields its decomposition into non-overlapping rectangles.
    for (const QRect& q : r->rgn)
        rects.push_back(vafx::FromQRect(q));
    DWORD need = (DWORD)(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // Two-step use: a null buffer returns the byte size needed. A buffer smaller than that returns
    // 0 and receives nothing.
    if (!data)
        return need;
    if (size < need)
        return 0;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = (DWORD)rects.size();
    data->rdh.nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
    QRect b = r->rgn.boundingRect();
    data->rdh.rcBound = b.isEmpty() ? RECT{0, 0, 0, 0} : vafx::FromQRect(b);
    if (!rects.empty())
        std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return need;
}

namespace vafx {

QRegion RegionToQRegion(HRGN rgn)
{
    Region* r = As<Region>(rgn, Kind::Region);
    // An invalid handle gives an empty region.
    return r ? r->rgn : QRegion();
}

} // namespace vafx
