// Pixel engine: surfaces, colours, raster operations, block transfers, pixels.
#include "ui/gdi/gdiint.h"

#include <cmath>
#include <cstring>

namespace vafx::gdi {

// ---- surfaces --------------------------------------------------------------------------------

Surface SurfaceOf(DC* dc)
{
    // Picks the pixels a DC draws on: a memory DC's selected bitmap, an image DC's external image
    // (limited by its optional clip), or a printer's page. Display and Info DCs, and a memory DC
    // with no bitmap, get a Surface with no image, which callers test with !s.
    Surface s;
    switch (dc->type) {
    case DC::Memory:
        if (dc->st.bitmap) {
            s.bmp = dc->st.bitmap;
            s.img = &s.bmp->img;
            s.bounds = s.img->rect();
            s.mono = s.bmp->Mono();
        }
        break;
    case DC::Image:
        if (dc->ext && !dc->ext->isNull()) {
            s.img = dc->ext;
            s.origin = dc->extOrigin;
            // Bounds are in device coordinates, where the image's pixel (0,0) is device point
            // -extOrigin. origin records that offset, as Blt's halftone copy uses when it adds
            // origin to a device rectangle.
            s.bounds = QRect(-dc->extOrigin, dc->ext->size());
            if (dc->hasExtClip)
                s.bounds = s.bounds.intersected(dc->extClip);
        }
        break;
    case DC::Printer:
        if (!dc->page.isNull()) {
            s.img = &dc->page;
            s.bounds = dc->page.rect();
        }
        break;
    case DC::Display:
    case DC::Info:
        break;
    }
    return s;
}

QRegion Visible(DC* dc, const Surface& s)
{
    // Surface bounds, cut down by the DC's clip region when one is set: the area every drawing
    // operation may touch.
    QRegion r(s.bounds);
    if (dc->st.hasClip)
        r = r.intersected(dc->st.clip);
    return r;
}

// Called after each write. It grows dc->drawn by the touched area and forces results on a
// monochrome surface back to black or white, unless pure says they already are. It also writes a
// DIB section's changed rectangle back to its bits.
void Touched(DC* dc, const Surface& s, const QRect& rect, bool pure)
{
    QRect r = rect.intersected(s.bounds);
    if (r.isEmpty())
        return;
    dc->drawn = dc->drawn.united(r);
    if (s.mono && !pure) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* p = s.Pixel(r.left(), y);
            for (int x = 0; x < r.width(); ++x)
                p[x] = ToMono(p[x]);
        }
    }
    if (s.bmp && s.bmp->isDib)
        s.bmp->SyncToBits(r);
}

// Flattens the region into rectangles once, so Contains needs no QRegion calls. The bounding box
// rejects most outside points first, and a single rectangle needs no further test.
Clipper::Clipper(const QRegion& r)
{
    for (const QRect& q : r)
        m_rects.push_back(q);
    m_bounds = r.boundingRect();
}

bool Clipper::Contains(int x, int y) const
{
    if (!m_bounds.contains(x, y))
        return false;
    if (m_rects.size() == 1)
        return true;
    for (const QRect& q : m_rects)
        if (q.contains(x, y))
            return true;
    return false;
}

// ---- colours --------------------------------------------------------------------------------------

COLORREF ResolveRef(DC* dc, COLORREF c)
{
    // A palette index with no palette selected, or one beyond its entries, resolves to black. For
    // any other top byte, the byte is dropped and only the low 24 bits remain.
    if ((c & 0xFF000000u) == 0x01000000u) {
        // PALETTEINDEX: an entry of the selected palette.
        size_t i = c & 0xFFFF;
        if (dc && dc->st.palette && i < dc->st.palette->entries.size()) {
            const PALETTEENTRY& e = dc->st.palette->entries[i];
            return RGB(e.peRed, e.peGreen, e.peBlue);
        }
        return 0;
    }
    return c & 0xFFFFFFu;
}

QRgb Realize(DC* dc, const Surface& s, COLORREF c)
{
    // On a monochrome surface every colour goes through ToMono, so anything drawn there is black
    // or white.
    QRgb q = RefToRgb(ResolveRef(dc, c));
    return s.mono ? ToMono(q) : q;
}

// Applies a ternary raster code bitwise to pattern, source and destination. Bit i of t enables the
// minterm in which bit 2 of i picks p or ~p, bit 1 picks s or ~s, and bit 0 picks d or ~d. For
// example, 0xCC sets bits 2, 3, 6 and 7, and their minterms reduce to s. The switch holds such
// shortcuts; the loop handles every other code.
uint32_t Rop3(uint8_t t, uint32_t p, uint32_t s, uint32_t d)
{
    switch (t) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0x5A: return p ^ d;
    case 0x22: return d & ~s;
    case 0x44: return s & ~d;
    case 0xBB: return ~s | d;
    case 0x11: return ~(s | d);
    }
    // Alpha bits are computed along with colour, so callers force alpha afterwards.
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (t & (1 << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// ---- patterns ---------------------------------------------------------------------------------------

Pattern SolidPattern(QRgb c)
{
    Pattern p;
    p.none = false;
    p.px.assign(1, c);
    return p;
}

static bool HatchBit(int hatch, int x, int y)
{
    // An 8x8 cell with lines on the last row, the last column or the diagonals. An unknown hatch
    // index draws no lines, only background.
    switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    }
    return false;
}

Pattern MakePattern(DC* dc, const Surface& s, Brush* b, bool forShape)
{
    // Turns the DC's brush into pixels for this surface, anchored at the brush origin. A missing
    // or BS_NULL brush returns a default Pattern, so none keeps its default.
    Pattern p;
    if (!b || b->style == BS_NULL)
        return p;
    p.org = dc->st.brushOrg;
    if (b->style == BS_SOLID) {
        // A DC brush uses the DC's st.dcBrush colour. Any solid brush becomes a 1-pixel pattern,
        // which FillPattern can store row by row.
        Pattern sp = SolidPattern(Realize(dc, s, b->dcBrush ? dc->st.dcBrush : b->color));
        sp.org = p.org;
        return sp;
    }
    p.none = false;
    if (b->style == BS_HATCHED) {
        p.w = p.h = 8;
        QRgb fg = Realize(dc, s, b->color), bg = Realize(dc, s, dc->st.bk);
        // Only shapes in TRANSPARENT background mode leave the gaps between hatch lines unpainted;
        // the opaque mask marks the line pixels. Blt asks with forShape false, so hatches drawn by
        // a blit always paint their background.
        bool transparent = forShape && dc->st.bkMode == TRANSPARENT;
        if (transparent)
            p.opaque.assign(64, 0);
        p.px.resize(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool on = HatchBit(b->hatch, x, y);
                p.px[(size_t)(y * 8 + x)] = on ? fg : bg;
                if (transparent)
                    p.opaque[(size_t)(y * 8 + x)] = on;
            }
        return p;
    }
    // Pattern bitmap: a monochrome pattern takes the text (0) and background (1) colours.
    p.w = std::max(1, b->pattern.width());
    p.h = std::max(1, b->pattern.height());
    p.px.assign((size_t)p.w * (size_t)p.h, 0xFF000000u);
    QRgb text = Realize(dc, s, dc->st.text), bk = Realize(dc, s, dc->st.bk);
    for (int y = 0; y < b->pattern.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(b->pattern.constScanLine(y));
        for (int x = 0; x < b->pattern.width(); ++x) {
            QRgb c = row[x];
            // A monochrome pattern on a colour surface turns a white pixel into the DC's
            // background colour and a black one into its text colour. On a monochrome surface
            // every pixel is reduced to black or white.
            if (b->patternMono && !s.mono)
                c = (c & 0xFFFFFFu) ? bk : text;
            else if (s.mono)
                c = ToMono(c);
            p.px[(size_t)(y * p.w + x)] = c;
        }
    }
    return p;
}

void FillPattern(DC* dc, const Surface& s, const QRect& r, const Pattern& p, uint8_t table)
{
    // With no pattern, a code whose result depends on the pattern draws nothing. Codes that ignore
    // it, such as 0x55 (~d), still run with pc = 0.
    if (p.none && ((table >> 4) & 0x0F) != (table & 0x0F))
        return;
    QRegion vis = Visible(dc, s).intersected(r);
    if (vis.isEmpty())
        return;
    for (const QRect& q : vis) {
        for (int y = q.top(); y <= q.bottom(); ++y) {
            QRgb* px = s.Pixel(q.left(), y);
            // PATCOPY (0xF0) with one opaque colour just stores that colour across the row.
            if (table == 0xF0 && p.px.size() == 1 && p.opaque.empty()) {
                QRgb c = Opaque(p.px[0]);
                for (int x = 0; x < q.width(); ++x)
                    px[x] = c;
                continue;
            }
            for (int x = 0; x < q.width(); ++x) {
                QRgb pc = 0;
                // Pixels the pattern reports as transparent are skipped. Without a pattern, pc
                // stays 0, which the codes that reach here ignore.
                if (!p.none && !p.At(q.left() + x, y, pc))
                    continue;
                px[x] = Opaque(Rop3(table, pc, 0, px[x]));
            }
        }
    }
    Touched(dc, s, vis.boundingRect());
}

// Paints the pattern through a mask placed at `at`, whose alpha gives each pixel's coverage.
// Pattern and destination are combined by rop2, turned into a ternary table by Rop2Table.
void ApplyMask(DC* dc, const Surface& s, const QImage& mask, QPoint at, const Pattern& p, int rop2)
{
    QRect area(at, mask.size());
    QRegion vis = Visible(dc, s).intersected(area);
    if (vis.isEmpty() || p.none)
        return;
    uint8_t table = Rop2Table(rop2);
    for (const QRect& q : vis) {
        for (int y = q.top(); y <= q.bottom(); ++y) {
            QRgb* px = s.Pixel(q.left(), y);
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y - at.y())) + (q.left() - at.x());
            for (int x = 0; x < q.width(); ++x) {
                int a = qAlpha(m[x]);
                if (!a)
                    continue;
                QRgb pc;
                if (!p.At(q.left() + x, y, pc))
                    continue;
                QRgb d = px[x];
                QRgb out = Opaque(Rop3(table, pc, 0, d));
                // Partial coverage is blended with rounding: alpha 64 takes 64/255 of the result
                // and 191/255 of the old pixel. A monochrome surface cannot blend, so coverage
                // below 128 leaves the pixel unchanged and higher coverage paints it fully.
                if (a < 255 && !s.mono) {
                    out = qRgb((qRed(out) * a + qRed(d) * (255 - a) + 127) / 255,
                               (qGreen(out) * a + qGreen(d) * (255 - a) + 127) / 255,
                               (qBlue(out) * a + qBlue(d) * (255 - a) + 127) / 255);
                } else if (a < 128) {
                    continue;
                }
                px[x] = out;
            }
        }
    }
    Touched(dc, s, vis.boundingRect());
}

// ---- DIB sections --------------------------------------------------------------------------------

void Bitmap::SyncFromBits()
{
    // Rebuilds img from the DIB bits; a failed conversion keeps the old image. Monochrome bitmaps
    // are forced back to black or white.
    if (!isDib || !dib.IsValid())
        return;
    QImage fresh = DibToImage(dib);
    if (fresh.isNull())
        return;
    if (Mono()) {
        for (int y = 0; y < fresh.height(); ++y) {
            QRgb* p = reinterpret_cast<QRgb*>(fresh.scanLine(y));
            for (int x = 0; x < fresh.width(); ++x)
                p[x] = ToMono(p[x]);
        }
    }
    img = fresh;
}

void Bitmap::SyncToBits(const QRect& rect)
{
    if (!isDib || !dib.IsValid())
        return;
    QRect r = rect.intersected(img.rect());
    if (r.isEmpty())
        return;
    // Indexed and 16-bit data keep only some colours: the surface shows what the bits hold.
    const bool lossy = dib.bitCount <= 16;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* in = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            // Each pixel is stored through SetPixelRgb. For a lossy format, img is rewritten with
            // the colour read back, so later reads of img agree with the bits.
            dib.SetPixelRgb(x, y, in[x] & 0xFFFFFFu);
            if (lossy)
                in[x] = 0xFF000000u | dib.PixelRgb(x, y);
        }
    }
}

// ---- block transfers ---------------------------------------------------------------------------------

namespace {

// A code uses the source if changing s changes its result, so its bits with s set (2, 3, 6, 7)
// differ from those with s clear (0, 1, 4, 5). 0xCC gives 0x33 against 0x00 and uses the source;
// 0xF0 gives 0x30 against 0x30 and does not.
bool UsesSource(uint8_t t) { return ((t >> 2) & 0x33) != (t & 0x33); }
// The same test for the pattern, comparing the high nibble (p set) with the low nibble: 0xF0
// differs, while 0xCC (C against C) does not.
bool UsesPattern(uint8_t t) { return ((t >> 4) & 0x0F) != (t & 0x0F); }

// Turns a corner and signed extents into a positive rectangle: (10, 5) with w = -4 and h = 3 gives
// x 6..9 and y 5..7.
QRect Normalised(QPoint p, int w, int h)
{
    int x0 = std::min(p.x(), p.x() + w), y0 = std::min(p.y(), p.y() + h);
    return QRect(x0, y0, std::abs(w), std::abs(h));
}

// One-to-one transfer of source pixels onto the destination with a raster operation that
// uses no pattern: the rows are read straight from the source, no copy in between.
template <class Conv, class Op>
void CopyRows(const Surface& ds, const Surface& ss, const QRegion& vis, QPoint shift, Conv conv, Op op)
{
    for (const QRect& q : vis) {
        const int w = q.width();
        for (int y = q.top(); y <= q.bottom(); ++y) {
            QRgb* d = ds.Pixel(q.left(), y);
            const QRgb* s = ss.Pixel(q.left() + shift.x(), y + shift.y());
            for (int x = 0; x < w; ++x)
                d[x] = 0xFF000000u | (op(conv(s[x]), d[x]) & 0xFFFFFFu);
        }
    }
}

template <class Conv>
void CopyRowsRop(const Surface& ds, const Surface& ss, const QRegion& vis, QPoint shift, Conv conv, uint8_t t)
{
    // Common codes get their own lambdas, so the per-pixel loop has no switch. Other codes go
    // through Rop3 with pattern 0, which holds because this path runs only for codes that ignore
    // the pattern.
    switch (t) {
    case 0xCC: CopyRows(ds, ss, vis, shift, conv, [](QRgb s, QRgb) { return s; }); return;
    case 0x88: CopyRows(ds, ss, vis, shift, conv, [](QRgb s, QRgb d) { return s & d; }); return;
    case 0xEE: CopyRows(ds, ss, vis, shift, conv, [](QRgb s, QRgb d) { return s | d; }); return;
    case 0x66: CopyRows(ds, ss, vis, shift, conv, [](QRgb s, QRgb d) { return s ^ d; }); return;
    case 0x22: CopyRows(ds, ss, vis, shift, conv, [](QRgb s, QRgb d) { return d & ~s; }); return;
    case 0x44: CopyRows(ds, ss, vis, shift, conv, [](QRgb s, QRgb d) { return s & ~d; }); return;
    default: CopyRows(ds, ss, vis, shift, conv, [t](QRgb s, QRgb d) { return Rop3(t, 0, s, d); }); return;
    }
}

} // namespace

// Transfers between device rectangles given by a corner and signed extents.
bool Blt(DC* dst, QPoint p0, int dw, int dh, DC* src, QPoint q0, int sw, int sh, DWORD rop, bool allowStretch)
{
    // The ternary code sits in bits 16..23 of rop.
    uint8_t t = (uint8_t)((rop >> 16) & 0xFF);
    bool useS = UsesSource(t), useP = UsesPattern(t);
    // A zero destination extent succeeds without drawing.
    if (dw == 0 || dh == 0)
        return true;
    Surface ds = SurfaceOf(dst);
    // With nothing to draw on, display and printer DCs report success and the others report
    // failure.
    if (!ds)
        return dst->type == DC::Display || dst->type == DC::Printer;
    QRect dRect = Normalised(p0, dw, dh);
    QRegion vis = Visible(dst, ds).intersected(dRect);
    Pattern pat;
    if (useP) {
        pat = MakePattern(dst, ds, dst->st.brush, false);
        // A code that needs the pattern while the brush gives none succeeds without drawing.
        if (pat.none)
            return true;
    }
    if (!useS) {
        if (!vis.isEmpty())
            FillPattern(dst, ds, dRect, pat, t);
        return true;
    }
    if (!src)
        return false;
    Surface ss = SurfaceOf(src);
    if (!ss)
        return false;
    if (sw == 0 || sh == 0)
        return true;
    // A DIB source is refreshed from its bits first, unless it is the destination bitmap itself.
    if (ss.bmp && ss.bmp->isDib && ss.bmp != ds.bmp)
        ss.bmp->SyncFromBits();
    if (vis.isEmpty())
        return true;

    const int W = dRect.width(), H = dRect.height();
    const int aw = std::abs(sw), ah = std::abs(sh);
    // Mirroring happens when destination and source extents differ in sign; for example, dw = -10
    // with sw = 10 flips horizontally.
    const bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
    const bool stretch = aw != W || ah != H;
    // Only StretchBlt allows scaling. PatBlt passes false but has no source, so it never reaches
    // this point.
    if (stretch && !allowStretch)
        return false;
    QRect sRect = Normalised(q0, sw, sh);

    // Source pixels for every destination pixel, converted to the destination's kind.
    QRgb textD = Realize(dst, ds, dst->st.text), bkD = Realize(dst, ds, dst->st.bk);
    // On a monochrome target, a colour source pixel equal to the source DC's background becomes
    // white and every other pixel becomes black. On a colour target, a monochrome source paints
    // non-black pixels in the destination's background colour and black ones in its text colour.
    QRgb srcBk = RefToRgb(ResolveRef(src, src->st.bk)) & 0xFFFFFFu;
    auto convert = [&](QRgb c) -> QRgb {
        if (ss.mono && !ds.mono)
            return (c & 0xFFFFFFu) ? bkD : textD;
        if (!ss.mono && ds.mono)
            return (c & 0xFFFFFFu) == srcBk ? 0xFFFFFFFFu : 0xFF000000u;
        return c;
    };
    // Straight row copying needs equal sizes, no mirror, no pattern, and a source rectangle wholly
    // inside the source bounds. It also needs distinct images, since a copy within one image could
    // read rows it has already written.
    if (!stretch && !mirrorX && !mirrorY && !useP && ss.img != ds.img && ss.bounds.contains(sRect)) {
        // The common case (a bitmap drawn onto a window or another bitmap): straight rows.
        const QPoint shift = sRect.topLeft() - dRect.topLeft();
        if (ss.mono && !ds.mono)
            CopyRowsRop(ds, ss, vis, shift, [&](QRgb c) { return (c & 0xFFFFFFu) ? bkD : textD; }, t);
        else if (!ss.mono && ds.mono)
            CopyRowsRop(ds, ss, vis, shift,
                        [&](QRgb c) { return (c & 0xFFFFFFu) == srcBk ? 0xFFFFFFFFu : 0xFF000000u; }, t);
        else
            CopyRowsRop(ds, ss, vis, shift, [](QRgb c) { return c; }, t);
        // Black and white in, black and white out: a monochrome target needs no clean-up.
        Touched(dst, ds, vis.boundingRect(), true);
        return true;
    }
    // Otherwise every destination pixel's source value is gathered first, so copies within one
    // image read only unchanged pixels. valid marks the pixels that have a source; those outside
    // the source bounds leave the destination as it was.
    std::vector<QRgb> buf((size_t)W * (size_t)H);
    std::vector<uint8_t> valid((size_t)W * (size_t)H, 0);
    // HALFTONE smooth scaling is used only between colour surfaces, and only when the whole source
    // rectangle lies inside its bounds. Every other case samples the nearest pixel.
    bool halftone = stretch && dst->st.stretchMode == HALFTONE && !ss.mono && !ds.mono &&
                    ss.bounds.contains(sRect);
    if (halftone) {
        // Adding origin turns the device rectangle sRect into image coordinates. Both sides are
        // colour here, so no conversion is needed.
        QImage sub = ss.img->copy(sRect.translated(ss.origin));
        QImage scaled = sub.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32)
                            .mirrored(mirrorX, mirrorY);
        for (int y = 0; y < H; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
            for (int x = 0; x < W; ++x) {
                buf[(size_t)(y * W + x)] = row[x];
                valid[(size_t)(y * W + x)] = 1;
            }
        }
    } else {
        std::vector<int> mapX((size_t)W), mapY((size_t)H);
        for (int i = 0; i < W; ++i) {
            // Samples at pixel centres, j = ((2i + 1) * aw) / (2W): with W = 4 and aw = 2, i =
            // 0..3 gives j = 0, 0, 1, 1. 64-bit arithmetic keeps the product from overflowing.
            int j = stretch ? (int)(((long long)i * 2 + 1) * aw / (2LL * W)) : i;
            // A mirrored axis counts back from the far edge of the source rectangle.
            mapX[(size_t)i] = mirrorX ? sRect.right() - j : sRect.left() + j;
        }
        for (int i = 0; i < H; ++i) {
            int j = stretch ? (int)(((long long)i * 2 + 1) * ah / (2LL * H)) : i;
            mapY[(size_t)i] = mirrorY ? sRect.bottom() - j : sRect.top() + j;
        }
        for (int y = 0; y < H; ++y) {
            int sy = mapY[(size_t)y];
            // Source rows or columns outside the bounds leave their destination pixels invalid.
            if (sy < ss.bounds.top() || sy > ss.bounds.bottom())
                continue;
            const QRgb* row = ss.Pixel(0, sy);
            for (int x = 0; x < W; ++x) {
                int sx = mapX[(size_t)x];
                if (sx < ss.bounds.left() || sx > ss.bounds.right())
                    continue;
                buf[(size_t)(y * W + x)] = convert(row[sx]);
                valid[(size_t)(y * W + x)] = 1;
            }
        }
    }

    for (const QRect& q : vis) {
        for (int y = q.top(); y <= q.bottom(); ++y) {
            QRgb* px = ds.Pixel(q.left(), y);
            // Offset of this pixel in buf, where row 0, column 0 is dRect's top-left.
            size_t base = (size_t)(y - dRect.top()) * (size_t)W + (size_t)(q.left() - dRect.left());
            for (int x = 0; x < q.width(); ++x) {
                if (!valid[base + (size_t)x])
                    continue;
                QRgb pc = 0;
                if (useP && !pat.At(q.left() + x, y, pc))
                    continue;
                px[x] = Opaque(Rop3(t, pc, buf[base + (size_t)x], px[x]));
            }
        }
    }
    Touched(dst, ds, vis.boundingRect());
    return true;
}

} // namespace vafx::gdi

using namespace vafx;
using namespace vafx::gdi;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    // Passes the same logical extent for source and destination. Different mappings on the two DCs
    // can still make the device sizes differ.
    return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop)
{
    DC* d = ToDC(dest);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A null source is allowed for codes that ignore it. A non-null source that is not a DC fails.
    DC* s = src ? ToDC(src) : nullptr;
    if (src && !s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Both corners go through the DC's mapping, so the extents are signed device distances. A
    // mapping that flips an axis yields a negative extent, and Blt mirrors when the signs
    // disagree.
    QPoint p0 = ToDevice(d, x, y), p1 = ToDevice(d, x + width, y + height);
    QPoint q0, q1;
    if (s) {
        q0 = ToDevice(s, xSrc, ySrc);
        q1 = ToDevice(s, xSrc + srcWidth, ySrc + srcHeight);
    }
    return Blt(d, p0, p1.x() - p0.x(), p1.y() - p0.y(), s, q0, q1.x() - q0.x(), q1.y() - q0.y(), rop, true);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    DC* d = ToDC(hdc);
    uint8_t t = (uint8_t)((rop >> 16) & 0xFF);
    // Codes that read a source are refused, and FALSE is returned without setting an error.
    if (!d || UsesSource(t))
        return FALSE;
    QPoint p0 = ToDevice(d, x, y), p1 = ToDevice(d, x + width, y + height);
    return Blt(d, p0, p1.x() - p0.x(), p1.y() - p0.y(), nullptr, QPoint(), 0, 0, rop, false);
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    DC* d = ToDC(hdc);
    if (!d)
        return CLR_INVALID;
    Surface s = SurfaceOf(d);
    if (!s)
        return CLR_INVALID;
    QPoint p = ToDevice(d, x, y);
    // Points outside the surface or the clip region give CLR_INVALID.
    if (!s.bounds.contains(p) || (d->st.hasClip && !d->st.clip.contains(p)))
        return CLR_INVALID;
    return RgbToRef(*s.Pixel(p.x(), p.y()));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DC* d = ToDC(hdc);
    if (!d)
        return (COLORREF)-1;
    Surface s = SurfaceOf(d);
    if (!s)
        return (COLORREF)-1;
    QPoint p = ToDevice(d, x, y);
    if (!s.bounds.contains(p) || (d->st.hasClip && !d->st.clip.contains(p)))
        return (COLORREF)-1;
    QRgb c = Realize(d, s, color);
    *s.Pixel(p.x(), p.y()) = c;
    Touched(d, s, QRect(p, QSize(1, 1)));
    // Returns the colour read back after Touched, which reflects monochrome reduction and a DIB's
    // colour loss rather than the requested colour.
    return RgbToRef(*s.Pixel(p.x(), p.y()));
}

// Keeps only success or failure; -1 is the failure value.
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != (COLORREF)-1; }

COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    DC* d = ToDC(hdc);
    if (!d)
        return CLR_INVALID;
    Surface s = SurfaceOf(d);
    // Reports what Realize would store, such as black or white on a monochrome bitmap. A DC with
    // no surface gets a default Surface.
    return RgbToRef(Realize(d, s, color));
}
