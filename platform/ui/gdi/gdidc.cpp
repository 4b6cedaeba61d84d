// Device contexts: creation, selection, attributes, coordinate mapping, clipping.
#include "ui/gdi/gdiint.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace vafx::gdi {

// Detaches the two wrapper objects by clearing their m_hDC and m_hAttribDC, so neither points at
// this context once it is gone. The temporary wrapper is deleted here; the permanent one is only
// detached.
DC::~DC()
{
    if (temporary) {
        temporary->m_hDC = nullptr;
        temporary->m_hAttribDC = nullptr;
        delete temporary;
    }
    if (permanent) {
        permanent->m_hDC = nullptr;
        permanent->m_hAttribDC = nullptr;
    }
}

// A null result means the handle does not resolve to a context, and every entry point below treats
// that as failure.
DC* ToDC(HDC hdc) { return As<DC>(hdc, Kind::DC); }

// Takes one reference for each object slot. It pairs with ReleaseState, so the live state and
// every saved copy each hold their own references.
void RetainState(DcState& st)
{
    AddRef(st.pen);
    AddRef(st.brush);
    AddRef(st.font);
    AddRef(st.bitmap);
    AddRef(st.palette);
}

void ReleaseState(DcState& st)
{
    Release(st.pen);
    Release(st.brush);
    Release(st.font);
    Release(st.bitmap);
    Release(st.palette);
}

// A new context starts with the stock black pen, the white brush, the system font and the default
// palette; a memory context also gets the shared default bitmap. The context is registered last so
// that its handle resolves through ToDC.
DC* NewDC(DC::Type type)
{
    DC* dc = new DC(type);
    dc->st.pen = static_cast<Pen*>(Stock(BLACK_PEN));
    dc->st.brush = static_cast<Brush*>(Stock(WHITE_BRUSH));
    dc->st.font = SystemFont();
    dc->st.palette = static_cast<Palette*>(Stock(DEFAULT_PALETTE));
    if (type == DC::Memory) {
        dc->st.bitmap = DefaultBitmap();
        dc->st.bitmap->owner = nullptr;  // the shared default bitmap belongs to no one
    }
    // Counts the default objects as selected, so that a later Release in SelectInto, RestoreDC or
    // DeleteDC is balanced.
    RetainState(dc->st);
    Register(dc);
    return dc;
}

// Puts o into the slot that matches its kind and returns the handle of the object it replaced. *ok
// reports success separately, because a null result can also mean the replaced object had already
// been deleted.
HGDIOBJ SelectInto(DC* dc, Object* o, bool* ok)
{
    *ok = false;
    Object* old = nullptr;
    switch (o->kind) {
    case Kind::Pen:
        old = dc->st.pen;
        dc->st.pen = static_cast<Pen*>(o);
        break;
    case Kind::Brush:
        old = dc->st.brush;
        dc->st.brush = static_cast<Brush*>(o);
        break;
    case Kind::Font:
        old = dc->st.font;
        dc->st.font = static_cast<Font*>(o);
        break;
    case Kind::Palette:
        old = dc->st.palette;
        dc->st.palette = static_cast<Palette*>(o);
        break;
    case Kind::Bitmap: {
        Bitmap* b = static_cast<Bitmap*>(o);
        // Bitmaps can be selected only into memory contexts; for any other context type the result
        // is null and *ok stays false.
        if (dc->type != DC::Memory)
            return nullptr;
        // A bitmap lives in one context at a time (the shared default one excepted).
        if (b != DefaultBitmap() && b->owner && b->owner != dc)
            return nullptr;
        // A DIB-backed bitmap is synced from its bits before it becomes the selected surface.
        if (b->isDib)
            b->SyncFromBits();
        old = dc->st.bitmap;
        dc->st.bitmap = b;
        break;
    }
    default:
        return nullptr;
    }
    *ok = true;
    // The new object is referenced before the old one is released. If o is also the old object,
    // its count therefore never drops to zero between the two steps.
    AddRef(o);
    if (o->kind == Kind::Bitmap && o != DefaultBitmap())
        static_cast<Bitmap*>(o)->owner = dc;
    // A previous object deleted meanwhile has no handle any more (and is freed
    // here when this was its last selection).
    HGDIOBJ result = old && !old->deleted ? old->handle() : nullptr;
    Release(old);
    return result;
}

// ---- coordinates -----------------------------------------------------------------------------

static long long RoundDiv(double v) { return std::llround(v); }

// In MM_TEXT the origins only shift the point. Other modes scale by vExt/wExt and round to the
// nearest value. Example: MM_LOMETRIC at 96 dpi with zero origins has wExt 254 and vExt (96,-96),
// so logical (254,254) maps to device (96,-96).
QPoint ToDevice(DC* dc, int x, int y)
{
    const DcState& s = dc->st;
    if (s.mapMode == MM_TEXT)
        return QPoint(x - s.wOrg.x + s.vOrg.x, y - s.wOrg.y + s.vOrg.y);
    double dx = (double)(x - s.wOrg.x) * s.vExt.cx / s.wExt.cx + s.vOrg.x;
    double dy = (double)(y - s.wOrg.y) * s.vExt.cy / s.wExt.cy + s.vOrg.y;
    return QPoint((int)RoundDiv(dx), (int)RoundDiv(dy));
}

// This is the inverse of ToDevice. With the same MM_LOMETRIC setup, device (96,-96) maps back to
// logical (254,254).
QPoint ToLogical(DC* dc, int x, int y)
{
    const DcState& s = dc->st;
    if (s.mapMode == MM_TEXT)
        return QPoint(x - s.vOrg.x + s.wOrg.x, y - s.vOrg.y + s.wOrg.y);
    double lx = (double)(x - s.vOrg.x) * s.wExt.cx / s.vExt.cx + s.wOrg.x;
    double ly = (double)(y - s.vOrg.y) * s.wExt.cy / s.vExt.cy + s.wOrg.y;
    return QPoint((int)RoundDiv(lx), (int)RoundDiv(ly));
}

// The sign is dropped, so the result is a magnitude. Example: MM_LOENGLISH at 96 dpi maps a length
// of 100 or -100 to 96.
int DeviceLengthX(DC* dc, int len)
{
    const DcState& s = dc->st;
    if (s.mapMode == MM_TEXT)
        return std::abs(len);
    return (int)std::abs(RoundDiv((double)len * s.vExt.cx / s.wExt.cx));
}

// Both corners are mapped and then sorted. A flipped y axis, such as the negative vExt.cy of the
// metric modes, therefore still gives a rectangle of positive size, with right and bottom treated
// as exclusive.
QRect DeviceRect(DC* dc, int l, int t, int r, int b)
{
    QPoint a = ToDevice(dc, l, t), c = ToDevice(dc, r, b);
    int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
    int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Only a printer context that has a print object uses that object's resolution; every other
// context uses 96.
static int DeviceDpi(DC* dc)
{
    if (dc->type == DC::Printer && dc->print)
        return dc->print->Dpi();
    return 96;
}

// ---- screen -------------------------------------------------------------------------------------

QSize ScreenSize()
{
    // The primary screen is queried only when a QGuiApplication is running. Without one, or with
    // no primary screen, the fixed 1920x1080 fallback is returned.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* s = QGuiApplication::primaryScreen())
            return s->geometry().size();
    }
    return QSize(1920, 1080);
}

// Falls back to the whole screen size, anchored at the origin.
QRect ScreenWorkArea()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* s = QGuiApplication::primaryScreen())
            return s->availableGeometry();
    }
    return QRect(QPoint(0, 0), ScreenSize());
}

} // namespace vafx::gdi

using namespace vafx;
using namespace vafx::gdi;

// Reads and writes one POINT member of the live state through a pointer-to-member. The old value
// is written out before the change. Example: wOrg (10,5) offset by (3,-2) becomes (13,3), and old
// receives (10,5).
BOOL vafx::gdi::SetPointField(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->st.*field;
    if (old)
        *old = p;
    if (offset) {
        p.x += x;
        p.y += y;
    } else {
        p = POINT{x, y};
    }
    return TRUE;
}

// Fails when out is null, leaving nothing written.
BOOL vafx::gdi::GetPointField(HDC hdc, POINT DcState::*field, LPPOINT out)
{
    DC* dc = ToDC(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

// ---- creation ----------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc)
{
    // A null reference context is allowed, while a non-null one must resolve. The reference is
    // only validated: the result is always a new memory context.
    if (hdc && !ToDC(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return NewDC(DC::Memory)->handle();
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR, const void*)
{
    // The name is compared against "DISPLAY" ignoring case, and device is consulted only when
    // driver is null. Any other driver fails with ERROR_INVALID_PARAMETER, so no printer context
    // is created here.
    auto isDisplay = [](LPCSTR s) { return s && QByteArray(s).compare("DISPLAY", Qt::CaseInsensitive) == 0; };
    if (isDisplay(driver) || (!driver && isDisplay(device)))
        return NewDC(DC::Display)->handle();
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init)
{
    HDC h = CreateDC(driver, device, output, init);
    // Uses the same creation path as CreateDC, then retags the context as Info, which DeviceDpi
    // and GetDeviceCaps treat like any non-printer context.
    if (DC* dc = ToDC(h))
        dc->type = DC::Info;
    return h;
}

BOOL DeleteDC(HDC hdc)
{
    DC* dc = ToDC(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Unregistering first stops the handle from resolving. An open print document is aborted. Then
    // the live state and each saved state drop the references taken by NewDC, SelectInto and
    // SaveDC before the delete.
    Unregister(dc);
    if (dc->print && dc->inDoc)
        dc->print->AbortDoc();
    ReleaseState(dc->st);
    for (DcState& s : dc->saved)
        ReleaseState(s);
    delete dc;
    return TRUE;
}

int SaveDC(HDC hdc)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return 0;
    // The saved copy retains its objects, so it keeps them alive even after they are deselected
    // from the live state. The returned 1-based depth is the level that RestoreDC accepts.
    dc->saved.push_back(dc->st);
    RetainState(dc->saved.back());
    return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int savedDC)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    int n = (int)dc->saved.size();
    // A positive savedDC is an absolute 1-based level; a negative one counts back from the top.
    // Example: with 3 saved states, -1 gives index 2 and 2 gives index 1, while 0 or 4 fails.
    int index = savedDC < 0 ? n + savedDC : savedDC - 1;
    if (index < 0 || index >= n)
        return FALSE;
    // The target is copied and retained before the stack entries are released. Releasing the entry
    // it came from could otherwise free its objects. Truncating to index drops the restored level
    // and everything above it.
    DcState target = dc->saved[(size_t)index];
    RetainState(target);
    for (int i = n - 1; i >= index; --i)
        ReleaseState(dc->saved[(size_t)i]);
    dc->saved.resize((size_t)index);
    // The bitmap of the restored state comes back to this context.
    if (target.bitmap && target.bitmap != DefaultBitmap())
        target.bitmap->owner = dc;
    // The old live state gives up its references only after the target holds its own, so objects
    // shared by both stay alive.
    ReleaseState(dc->st);
    dc->st = target;
    if (dc->st.bitmap && dc->st.bitmap != DefaultBitmap())
        dc->st.bitmap->owner = dc;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return 0;
    // The resolution is the primary screen size, unless the context is a printer with a print
    // object, in which case the page size is used.
    QSize res = ScreenSize();
    int dpi = DeviceDpi(dc);
    bool printer = dc->type == DC::Printer && dc->print;
    if (printer)
        res = dc->print->PageSize();
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // Millimetres are pixels * 25.4 / dpi. Example: a width of 1920 at 96 dpi gives 508.
    case HORZSIZE: return (int)std::lround(res.width() * 25.4 / dpi);
    case VERTSIZE: return (int)std::lround(res.height() * 25.4 / dpi);
    case HORZRES: return res.width();
    case VERTRES: return res.height();
    case DESKTOPHORZRES: return res.width();
    case DESKTOPVERTRES: return res.height();
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
               RC_FLOODFILL | RC_STRETCHDIB;
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return dpi;
    case LOGPIXELSY: return dpi;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    // Paper size and printable offset come from the print object only for printers; all other
    // contexts report 0.
    case PHYSICALWIDTH: return printer ? dc->print->PaperSize().width() : 0;
    case PHYSICALHEIGHT: return printer ? dc->print->PaperSize().height() : 0;
    case PHYSICALOFFSETX: return printer ? dc->print->PrintableOffset().x() : 0;
    case PHYSICALOFFSETY: return printer ? dc->print->PrintableOffset().y() : 0;
    case SCALINGFACTORX: return 0;
    case SCALINGFACTORY: return 0;
    case VREFRESH: return printer ? 0 : 60;
    case BLTALIGNMENT: return 0;
    case SHADEBLENDCAPS: return 0;
    case COLORMGMTCAPS: return 0;
    }
    // Any index not listed returns 0.
    return 0;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    DC* dc = ToDC(hdc);
    Handle* h = Find(obj);
    // Contexts and icons cannot be selected into a context.
    if (!dc || !h || h->kind == Kind::DC || h->kind == Kind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The region goes through SelectClipRgn in copy mode, and the complexity value it returns is
    // cast to the handle type.
    if (h->kind == Kind::Region) {
        // Selecting a region sets the clip region; the result is its complexity.
        return reinterpret_cast<HGDIOBJ>((intptr_t)SelectClipRgn(hdc, reinterpret_cast<HRGN>(obj)));
    }
    bool ok;
    // The ok flag is not examined, so a null result here covers both a failed selection and a
    // replaced object that was already deleted.
    return SelectInto(dc, static_cast<Object*>(h), &ok);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return nullptr;
    Object* o = nullptr;
    // Any other object type leaves o null, so the result is null.
    switch (type) {
    case OBJ_PEN: o = dc->st.pen; break;
    case OBJ_BRUSH: o = dc->st.brush; break;
    case OBJ_FONT: o = dc->st.font; break;
    case OBJ_BITMAP: o = dc->st.bitmap; break;
    case OBJ_PAL: o = dc->st.palette; break;
    }
    return o ? o->handle() : nullptr;
}

// The background flag is ignored. The handle must resolve to a palette before SelectInto is
// reached.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL)
{
    DC* dc = ToDC(hdc);
    Palette* p = As<Palette>(pal, Kind::Palette);
    if (!dc || !p)
        return nullptr;
    bool ok;
    return reinterpret_cast<HPALETTE>(SelectInto(dc, p, &ok));
}

// Maps no entries. It returns 0 for a valid context and (UINT)-1 otherwise.
UINT RealizePalette(HDC hdc) { return ToDC(hdc) ? 0 : (UINT)-1; }

BOOL GdiFlush() { return TRUE; }

// ---- attributes --------------------------------------------------------------------------------

// Sets an attribute when `valid`, returning the old value (`fail` for a bad context or value).
template <class T> static T SwapAttr(HDC hdc, T DcState::*field, T v, bool valid, T fail)
{
    // A rejected value leaves the state untouched and returns fail, which is the same result as a
    // bad context.
    DC* dc = ToDC(hdc);
    if (!dc || !valid)
        return fail;
    T old = dc->st.*field;
    dc->st.*field = v;
    return old;
}

template <class T> static T GetAttr(HDC hdc, T DcState::*field, T fail)
{
    DC* dc = ToDC(hdc);
    return dc ? dc->st.*field : fail;
}

COLORREF SetBkColor(HDC hdc, COLORREF c) { return SwapAttr(hdc, &DcState::bk, c, true, (COLORREF)CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return GetAttr(hdc, &DcState::bk, (COLORREF)CLR_INVALID); }
COLORREF SetTextColor(HDC hdc, COLORREF c) { return SwapAttr(hdc, &DcState::text, c, true, (COLORREF)CLR_INVALID); }
COLORREF GetTextColor(HDC hdc) { return GetAttr(hdc, &DcState::text, (COLORREF)CLR_INVALID); }
UINT SetTextAlign(HDC hdc, UINT a) { return SwapAttr(hdc, &DcState::align, a, true, (UINT)-1); }
UINT GetTextAlign(HDC hdc) { return GetAttr(hdc, &DcState::align, (UINT)-1); }
// Only TRANSPARENT and OPAQUE are accepted. Because 0 is also the failure value, callers cannot
// tell a rejected mode from a bad context.
int SetBkMode(HDC hdc, int m) { return SwapAttr(hdc, &DcState::bkMode, m, m == TRANSPARENT || m == OPAQUE, 0); }
int GetBkMode(HDC hdc) { return GetAttr(hdc, &DcState::bkMode, 0); }
// The accepted range includes both ends, R2_BLACK and R2_WHITE.
int SetROP2(HDC hdc, int r) { return SwapAttr(hdc, &DcState::rop2, r, r >= R2_BLACK && r <= R2_WHITE, 0); }
int GetROP2(HDC hdc) { return GetAttr(hdc, &DcState::rop2, 0); }
int SetStretchBltMode(HDC hdc, int m) { return SwapAttr(hdc, &DcState::stretchMode, m, m >= BLACKONWHITE && m <= HALFTONE, 0); }
int GetStretchBltMode(HDC hdc) { return GetAttr(hdc, &DcState::stretchMode, 0); }
int SetPolyFillMode(HDC hdc, int m) { return SwapAttr(hdc, &DcState::polyFill, m, m == ALTERNATE || m == WINDING, 0); }
int GetPolyFillMode(HDC hdc) { return GetAttr(hdc, &DcState::polyFill, 0); }
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) { return SwapAttr(hdc, &DcState::dcBrush, c, true, (COLORREF)CLR_INVALID); }
COLORREF SetDCPenColor(HDC hdc, COLORREF c) { return SwapAttr(hdc, &DcState::dcPen, c, true, (COLORREF)CLR_INVALID); }
// The brush origin is replaced rather than offset.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetPointField(hdc, &DcState::brushOrg, x, y, old, false); }
BOOL GetBrushOrgEx(HDC hdc, LPPOINT org) { return GetPointField(hdc, &DcState::brushOrg, org); }

// ---- mapping -------------------------------------------------------------------------------------

static void FixIsotropic(DcState& s)
{
    // Acts only in isotropic mode with all extents nonzero. The viewport extent on the axis with
    // the larger scale is shrunk to match the smaller scale, and that axis keeps its sign.
    // Example: wExt (100,100) and vExt (400,-200) give sx 4 and sy -2, so vExt.cx becomes 200 and
    // vExt becomes (200,-200).
    if (s.mapMode != MM_ISOTROPIC || !s.wExt.cx || !s.wExt.cy || !s.vExt.cx || !s.vExt.cy)
        return;
    double sx = (double)s.vExt.cx / s.wExt.cx, sy = (double)s.vExt.cy / s.wExt.cy;
    if (std::fabs(sx) > std::fabs(sy))
        s.vExt.cx = (LONG)std::lround(s.wExt.cx * std::fabs(sy) * (sx < 0 ? -1 : 1));
    else if (std::fabs(sy) > std::fabs(sx))
        s.vExt.cy = (LONG)std::lround(s.wExt.cy * std::fabs(sx) * (sy < 0 ? -1 : 1));
}

int SetMapMode(HDC hdc, int mode)
{
    DC* dc = ToDC(hdc);
    // Modes outside MM_TEXT..MM_ANISOTROPIC return 0 and leave the mode unchanged.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    DcState& s = dc->st;
    int old = s.mapMode;
    int dpi = DeviceDpi(dc);
    // In the metric modes the window extent is the number of units per inch and the viewport
    // extent is the dpi. The negative y makes logical y grow upward.
    auto metric = [&](int perInch) {
        s.wExt = SIZE{perInch, perInch};
        s.vExt = SIZE{dpi, -dpi};
    };
    switch (mode) {
    case MM_TEXT:
        s.wExt = SIZE{1, 1};
        s.vExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC: metric(254); break;
    case MM_HIMETRIC: metric(2540); break;
    case MM_LOENGLISH: metric(100); break;
    case MM_HIENGLISH: metric(1000); break;
    case MM_TWIPS: metric(1440); break;
    // Isotropic starts from the MM_LOMETRIC scale, while anisotropic keeps whatever extents are
    // current. The previous mode is returned.
    case MM_ISOTROPIC: metric(254); break;
    case MM_ANISOTROPIC: break;
    }
    s.mapMode = mode;
    return old;
}

int GetMapMode(HDC hdc)
{
    DC* dc = ToDC(hdc);
    return dc ? dc->st.mapMode : 0;
}


BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetPointField(hdc, &DcState::wOrg, x, y, old, false); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetPointField(hdc, &DcState::vOrg, x, y, old, false); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) { return SetPointField(hdc, &DcState::wOrg, dx, dy, old, true); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) { return SetPointField(hdc, &DcState::vOrg, dx, dy, old, true); }
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org) { return GetPointField(hdc, &DcState::wOrg, org); }
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org) { return GetPointField(hdc, &DcState::vOrg, org); }

// The old extent is reported even when the mode is fixed. In a fixed mode the call then succeeds
// without changing anything.
static BOOL SetExt(HDC hdc, SIZE DcState::*field, int x, int y, LPSIZE old)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    SIZE& e = dc->st.*field;
    if (old)
        *old = e;
    // Extents change only in the two free modes.
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC)
        return TRUE;
    // Zero is refused because the extents are divisors in ToDevice and ToLogical. The old value
    // has already been written by this point.
    if (x == 0 || y == 0)
        return FALSE;
    e = SIZE{x, y};
    // In isotropic mode, setting either extent can also adjust the viewport extent.
    FixIsotropic(dc->st);
    return TRUE;
}

static BOOL GetExt(HDC hdc, SIZE DcState::*field, LPSIZE out)
{
    DC* dc = ToDC(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) { return SetExt(hdc, &DcState::wExt, x, y, old); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) { return SetExt(hdc, &DcState::vExt, x, y, old); }
BOOL GetWindowExtEx(HDC hdc, LPSIZE ext) { return GetExt(hdc, &DcState::wExt, ext); }
BOOL GetViewportExtEx(HDC hdc, LPSIZE ext) { return GetExt(hdc, &DcState::vExt, ext); }

// Each axis becomes old * num / den, computed in 64 bits and then truncated. Example: wExt
// (1000,1000) scaled by 1/3 gives (333,333). Because the result goes through SetExt, a product
// that truncates to 0 fails and fixed modes are left unchanged.
static BOOL ScaleExt(HDC hdc, SIZE DcState::*field, int xn, int xd, int yn, int yd, LPSIZE old)
{
    DC* dc = ToDC(hdc);
    if (!dc || !xd || !yd)
        return FALSE;
    SIZE e = dc->st.*field;
    return SetExt(hdc, field, (int)((long long)e.cx * xn / xd), (int)((long long)e.cy * yn / yd), old);
}

BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old)
{
    return ScaleExt(hdc, &DcState::wExt, xn, xd, yn, yd, old);
}

BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old)
{
    return ScaleExt(hdc, &DcState::vExt, xn, xd, yn, yd, old);
}

// Converts in place. A null array is accepted only when count is at most 0, and a negative count
// converts nothing but still returns TRUE.
BOOL DPtoLP(HDC hdc, LPPOINT points, int count)
{
    DC* dc = ToDC(hdc);
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = ToLogical(dc, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

// Follows the same rules as DPtoLP, converting in the other direction.
BOOL LPtoDP(HDC hdc, LPPOINT points, int count)
{
    DC* dc = ToDC(hdc);
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = ToDevice(dc, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

// ---- clipping --------------------------------------------------------------------------------------

static QRect Unbounded() { return QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29); }

// An empty region is NULLREGION, a single rectangle is SIMPLEREGION, and anything else is
// COMPLEXREGION.
static int Complexity(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Without an explicit clip, the effective clip is the bounds of the context's surface or, with no
// surface, the large Unbounded square. The combine modes start from that area.
static QRegion CurrentClip(DC* dc)
{
    if (dc->st.hasClip)
        return dc->st.clip;
    Surface s = SurfaceOf(dc);
    return QRegion(s ? s.bounds : Unbounded());
}

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return ERROR;
    Region* r = As<Region>(rgn, Kind::Region);
    // A region handle that does not resolve can only reset the clip, in RGN_COPY mode; any other
    // mode fails.
    if (!r) {
        if (mode != RGN_COPY)
            return ERROR;
        dc->st.hasClip = false;
        dc->st.clip = QRegion();
        // After a reset, the reported complexity is that of the default area.
        return Complexity(CurrentClip(dc));
    }
    // The region is combined with the effective clip. Example: RGN_AND of surface bounds
    // (0,0,100,100) with (50,50)-(200,200) leaves a 50x50 square, which is SIMPLEREGION.
    QRegion cur = CurrentClip(dc);
    QRegion next;
    switch (mode) {
    case RGN_COPY: next = r->rgn; break;
    case RGN_AND: next = cur.intersected(r->rgn); break;
    case RGN_OR: next = cur.united(r->rgn); break;
    case RGN_XOR: next = cur.xored(r->rgn); break;
    case RGN_DIFF: next = cur.subtracted(r->rgn); break;
    default: return ERROR;
    }
    // The result is stored as an explicit clip, even when it equals the default area.
    dc->st.hasClip = true;
    dc->st.clip = next;
    return Complexity(next);
}

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return ERROR;
    // The logical rectangle is mapped to device space before the intersection.
    QRegion next = CurrentClip(dc).intersected(DeviceRect(dc, left, top, right, bottom));
    dc->st.hasClip = true;
    dc->st.clip = next;
    return Complexity(next);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return ERROR;
    // Subtracting an inner rectangle leaves a frame of several rectangles, which is COMPLEXREGION.
    QRegion next = CurrentClip(dc).subtracted(DeviceRect(dc, left, top, right, bottom));
    dc->st.hasClip = true;
    dc->st.clip = next;
    return Complexity(next);
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return ERROR;
    if (dc->st.hasClip) {
        // dx and dy are logical values. Subtracting the mapped origin cancels the origins, so only
        // scaling applies. Example: MM_LOMETRIC at 96 dpi turns (254,0) into a device shift of
        // (96,0). Without an explicit clip nothing moves.
        QPoint d = ToDevice(dc, dx, dy) - ToDevice(dc, 0, 0);
        dc->st.clip.translate(d);
    }
    return Complexity(CurrentClip(dc));
}

int GetClipBox(HDC hdc, LPRECT rect)
{
    DC* dc = ToDC(hdc);
    if (!dc || !rect)
        return ERROR;
    Surface s = SurfaceOf(dc);
    // With a surface, the visible region from Visible is used rather than the stored clip alone.
    QRegion vis = s ? Visible(dc, s) : CurrentClip(dc);
    QRect b = vis.boundingRect();
    if (b.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    QPoint a = ToLogical(dc, b.left(), b.top());
    // QRect's right() and bottom() are inclusive, so +1 gives the exclusive edges of a RECT. The
    // corners are re-sorted because the metric modes flip y.
    QPoint c = ToLogical(dc, b.right() + 1, b.bottom() + 1);
    *rect = RECT{std::min(a.x(), c.x()), std::min(a.y(), c.y()), std::max(a.x(), c.x()),
                 std::max(a.y(), c.y())};
    return Complexity(vis);
}

int GetClipRgn(HDC hdc, HRGN rgn)
{
    DC* dc = ToDC(hdc);
    Region* r = As<Region>(rgn, Kind::Region);
    if (!dc || !r)
        return -1;
    // Returns 0 with the region untouched when there is no explicit clip; 1 means the clip was
    // copied into it, and -1 means bad input.
    if (!dc->st.hasClip)
        return 0;
    r->rgn = dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    Surface s = SurfaceOf(dc);
    // The logical point is mapped to device space before the test.
    QPoint p = ToDevice(dc, x, y);
    return s ? Visible(dc, s).contains(p) : CurrentClip(dc).contains(p);
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    DC* dc = ToDC(hdc);
    if (!dc || !rect)
        return FALSE;
    QRect r = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    // A rectangle that is empty after mapping, such as one that rounds to zero width under
    // scaling, is never visible.
    if (r.isEmpty())
        return FALSE;
    Surface s = SurfaceOf(dc);
    return (s ? Visible(dc, s) : CurrentClip(dc)).intersects(r);
}
