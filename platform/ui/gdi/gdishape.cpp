// Lines, shapes, rectangle fills, edges and frame controls.
#include "ui/gdi/gdiint.h"

#include <QPainterPath>

#include <cmath>

namespace vafx::gdi {

namespace {

// The selected pen turned into device terms for one drawing call; the default value has `none`
// set, and callers then stroke nothing.
struct PenUse {
    bool none = true;
    int width = 1;        // device pixels
    int style = PS_SOLID;
    bool insideFrame = false;
    QRgb color = 0;
    // Widths of one pixel or less are plotted pixel by pixel through LineDrawer; wider pens are
    // drawn as a Qt stroke through PaintMask.
    bool Cosmetic() const { return width <= 1; }
};

// A NULL pen or a PS_NULL pen returns the default PenUse, so `none` stays set. A pen flagged dcPen
// takes the context's dcPen colour instead of its own.
PenUse PenOf(DC* dc, const Surface& s)
{
    PenUse u;
    Pen* p = dc->st.pen;
    if (!p || p->Style() == PS_NULL)
        return u;
    u.none = false;
    u.style = p->Style();
    u.insideFrame = p->Style() == PS_INSIDEFRAME;
    // The logical width is scaled to device pixels and clamped to at least 1, so a zero-width pen
    // draws as a one-pixel line.
    u.width = std::max(1, DeviceLengthX(dc, p->width));
    u.color = Realize(dc, s, p->dcPen ? dc->st.dcPen : p->color);
    return u;
}

// Dash lengths (on, off, ...) of the styled one-pixel pens.
const std::vector<int>& DashOf(int style)
{
    // The lengths count plotted pixels; PS_DOT, for example, gives 3 on and 3 off. The empty solid
    // list turns dashing off in Plot.
    static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    }
    return solid;
}

// Draws one-pixel lines pixel by pixel with the context's binary raster code.
class LineDrawer {
public:
    // The clipper, raster table, dash list and background colour are fixed once per drawer. The
    // dash position carries over from one Segment to the next, so a poly-line's pattern runs on
    // across its joints.
    LineDrawer(DC* dc, const Surface& s, const PenUse& pen)
        : m_dc(dc), m_s(s), m_clip(Visible(dc, s)), m_table(Rop2Table(dc->st.rop2)), m_pen(pen),
          m_dash(DashOf(pen.style)), m_bk(Realize(dc, s, dc->st.bk)), m_opaqueGaps(dc->st.bkMode == OPAQUE)
    {
    }
    // The union of all plotted pixels is reported once, here, rather than once per pixel.
    ~LineDrawer()
    {
        if (!m_touched.isEmpty())
            Touched(m_dc, m_s, m_touched);
    }
    // From a to b; the end point is drawn only when `last` is set.
    void Segment(QPoint a, QPoint b, bool last)
    {
        // This is Bresenham's line walk, with dy negative and err tracking both axes.
        int x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        // Example: from (0,0) to (3,1), dx=3, dy=-1 and err=2. The walk plots (0,0), (1,0) and
        // (2,1), then reaches (3,1), which is plotted only when `last` is set.
        int err = dx + dy;
        for (;;) {
            bool end = x0 == x1 && y0 == y1;
            // Leaving the end point out lets the next segment plot the shared vertex once. With an
            // inverting raster code, a second plot would cancel the first.
            if (end && !last)
                break;
            Plot(x0, y0);
            if (end)
                break;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

private:
    // The dash counter advances for every pixel, clipped ones included, so the pattern stays
    // anchored to the line and not to its visible part.
    void Plot(int x, int y)
    {
        QRgb c = m_pen.color;
        if (!m_dash.empty()) {
            // Even dash entries are drawn and odd ones are gaps. A gap is skipped in transparent
            // mode and painted with the background colour in OPAQUE mode.
            bool on = (m_index % 2) == 0;
            if (++m_step >= m_dash[m_index]) {
                m_step = 0;
                m_index = (m_index + 1) % m_dash.size();
            }
            if (!on) {
                if (!m_opaqueGaps)
                    return;
                c = m_bk;
            }
        }
        if (!m_clip.Contains(x, y))
            return;
        QRgb* px = m_s.Pixel(x, y);
        *px = Opaque(Rop3(m_table, c, 0, *px));
        m_touched = m_touched.united(QRect(x, y, 1, 1));
    }

    DC* m_dc;
    // This is a reference, so the Surface passed in must outlive the drawer.
    const Surface& m_s;
    Clipper m_clip;
    uint8_t m_table;
    PenUse m_pen;
    const std::vector<int>& m_dash;
    QRgb m_bk;
    bool m_opaqueGaps;
    // The dash entry in use, and the pixels already spent in it.
    size_t m_index = 0;
    int m_step = 0;
    QRect m_touched;
};

// The pen is white because it draws a mask; the real colour comes from the pattern handed to
// PaintMask.
QPen WidePen(const PenUse& pen, Qt::PenJoinStyle join = Qt::RoundJoin)
{
    QPen p(Qt::white);
    p.setWidth(pen.width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(join);
    return p;
}

// The box grows by the pen width plus one pixel on each side, so a wide stroke centred on the
// outer points still fits inside it.
QRect PathBox(const QPolygon& poly, int width)
{
    return poly.boundingRect().adjusted(-width - 1, -width - 1, width + 1, width + 1);
}

// Poly-line in device points; `closed` joins the last point to the first and draws every point.
void StrokeDevice(DC* dc, const Surface& s, const QPolygon& poly, bool closed)
{
    PenUse pen = PenOf(dc, s);
    if (pen.none || poly.size() < 2)
        return;
    // Every segment leaves out its end point. An open poly-line therefore never plots its last
    // point, while a closed one plots each vertex exactly once.
    if (pen.Cosmetic()) {
        LineDrawer d(dc, s, pen);
        for (int i = 0; i + 1 < poly.size(); ++i)
            d.Segment(poly[i], poly[i + 1], false);
        if (closed)
            d.Segment(poly.last(), poly.first(), false);
        return;
    }
    PaintMask(dc, s, PathBox(poly, pen.width), false, SolidPattern(pen.color), dc->st.rop2, [&](QPainter& p) {
        p.setPen(WidePen(pen));
        p.setBrush(Qt::NoBrush);
        QPolygonF f;
        for (const QPoint& q : poly)
            f << QPointF(q) + QPointF(0.5, 0.5);
        if (closed)
            p.drawPolygon(f);
        else
            p.drawPolyline(f);
    });
}

// Fills a path (device coordinates) with the selected brush.
void FillPath(DC* dc, const Surface& s, const QPainterPath& path)
{
    Pattern pat = MakePattern(dc, s, dc->st.brush, true);
    // When the selected brush yields no pattern, the interior is left untouched.
    if (pat.none)
        return;
    // One pixel of margin on each side covers the rounding of fractional edges.
    QRect box = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    PaintMask(dc, s, box, false, pat, dc->st.rop2, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(path);
    });
}

// Outlines a path with the selected pen (one pixel: aliased cosmetic pen).
void StrokePath(DC* dc, const Surface& s, const QPainterPath& path)
{
    PenUse pen = PenOf(dc, s);
    if (pen.none)
        return;
    // The margin is the pen width plus one, as in PathBox, so the whole stroke fits inside the
    // mask area.
    QRect box = path.boundingRect().toAlignedRect().adjusted(-pen.width - 1, -pen.width - 1, pen.width + 1, pen.width + 1);
    PaintMask(dc, s, box, false, SolidPattern(pen.color), dc->st.rop2, [&](QPainter& p) {
        QPen qp = WidePen(pen);
        // A cosmetic Qt pen stays one device pixel wide whatever transform the painter has.
        if (pen.Cosmetic()) {
            qp.setWidth(1);
            qp.setCosmetic(true);
        }
        p.setPen(qp);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    });
}

// Each logical point is mapped through the context's transform; n of 0 gives an empty polygon.
QPolygon DevicePoints(DC* dc, const POINT* pts, int n)
{
    QPolygon poly;
    for (int i = 0; i < n; ++i)
        poly << ToDevice(dc, pts[i].x, pts[i].y);
    return poly;
}

// The area of a closed figure's outline for shapes with an inside-frame pen.
QRect ShapeRect(DC* dc, const Surface& s, int l, int t, int r, int b)
{
    QRect box = DeviceRect(dc, l, t, r, b);
    PenUse pen = PenOf(dc, s);
    // Only PS_INSIDEFRAME pens wider than one pixel pull the outline in by half their width. With
    // width 5, h is 2, and a box from 0 to 99 becomes 2 to 97, so the centred stroke stays inside
    // the given rectangle.
    if (!pen.none && pen.insideFrame && pen.width > 1) {
        int h = pen.width / 2;
        box.adjust(h, h, -h, -h);
    }
    return box;
}

Brush* SysBrushOrHandle(HBRUSH brush)
{
    // (HBRUSH)(COLOR_xxx + 1) names a system colour.
    uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    // Values 1 to 31 are read as a system colour index plus one; for example,
    // (HBRUSH)(COLOR_WINDOW+1) gives the COLOR_WINDOW brush. Any other value is looked up as a
    // brush handle.
    if (v > 0 && v <= 31)
        return As<Brush>(GetSysColorBrush((int)v - 1), Kind::Brush);
    return As<Brush>(brush, Kind::Brush);
}

} // namespace

// This does nothing when the context has no surface, the rectangle is empty or the brush yields no
// pattern. `table` is the raster code applied to the fill.
void FillWithBrush(DC* dc, const QRect& r, Brush* b, uint8_t table)
{
    Surface s = SurfaceOf(dc);
    if (!s || r.isEmpty())
        return;
    Pattern pat = MakePattern(dc, s, b, false);
    if (pat.none)
        return;
    FillPattern(dc, s, r, pat, table);
}

} // namespace vafx::gdi

using namespace vafx;
using namespace vafx::gdi;

// ---- lines -------------------------------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) { return SetPointField(hdc, &DcState::pos, x, y, old, false); }
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pos) { return GetPointField(hdc, &DcState::pos, pos); }

// The end point is not drawn, because StrokeDevice strokes an open line. The position moves even
// when there is no surface, so later drawing starts from the right place.
BOOL LineTo(HDC hdc, int x, int y)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    Surface s = SurfaceOf(dc);
    if (s) {
        QPolygon poly;
        poly << ToDevice(dc, dc->st.pos.x, dc->st.pos.y) << ToDevice(dc, x, y);
        StrokeDevice(dc, s, poly, false);
    }
    dc->st.pos = POINT{x, y};
    return TRUE;
}

// Strokes logical points, starting at the current position when `fromCurrent`.
static BOOL StrokePoints(HDC hdc, const POINT* points, int count, bool fromCurrent)
{
    DC* dc = ToDC(hdc);
    // PolylineTo needs only one point because the current position supplies the start; Polyline
    // needs two.
    if (!dc || !points || count < (fromCurrent ? 1 : 2))
        return FALSE;
    Surface s = SurfaceOf(dc);
    if (s) {
        QPolygon poly;
        if (fromCurrent)
            poly << ToDevice(dc, dc->st.pos.x, dc->st.pos.y);
        poly += DevicePoints(dc, points, count);
        StrokeDevice(dc, s, poly, false);
    }
    // Only PolylineTo moves the current position, to its last point; Polyline leaves it as it was.
    if (fromCurrent)
        dc->st.pos = points[count - 1];
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) { return StrokePoints(hdc, points, count, false); }
BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) { return StrokePoints(hdc, points, (int)count, true); }

// ---- shapes -----------------------------------------------------------------------------------

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    DC* dc = ToDC(hdc);
    // A count under 2 fails. With no surface the call still succeeds but draws nothing.
    if (!dc || !points || count < 2)
        return FALSE;
    Surface s = SurfaceOf(dc);
    if (!s)
        return TRUE;
    QPolygon poly = DevicePoints(dc, points, count);
    QPainterPath path;
    // The context's polygon fill mode picks Qt's winding or odd-even rule for the interior.
    path.setFillRule(dc->st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    path.addPolygon(QPolygonF(poly));
    path.closeSubpath();
    // The interior is filled first, so the outline is drawn over it.
    FillPath(dc, s, path);
    StrokeDevice(dc, s, poly, true);
    return TRUE;
}

// The context, surface and device box of a closed figure; false when there is
// nothing to draw, with the call's result in `result`.
static bool BeginShape(HDC hdc, int left, int top, int right, int bottom, int minSide, DC*& dc, Surface& s,
                       QRect& box, BOOL& result)
{
    dc = ToDC(hdc);
    // The result is TRUE whenever the context exists, even when the shape turns out too small or
    // has no surface to draw on.
    result = dc ? TRUE : FALSE;
    if (!dc)
        return false;
    s = SurfaceOf(dc);
    if (!s)
        return false;
    box = ShapeRect(dc, s, left, top, right, bottom);
    // `minSide` is 1 for Rectangle and 2 for the round shapes; a smaller box draws nothing.
    return box.width() >= minSide && box.height() >= minSide;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    DC* dc;
    Surface s;
    QRect box;
    BOOL result;
    if (!BeginShape(hdc, left, top, right, bottom, 1, dc, s, box, result))
        return result;
    PenUse pen = PenOf(dc, s);
    uint8_t table = Rop2Table(dc->st.rop2);
    Pattern pat = MakePattern(dc, s, dc->st.brush, true);
    if (pen.none) {
        // Without a pen the figure is one pixel smaller to the right and below.
        FillPattern(dc, s, box.adjusted(0, 0, -1, -1), pat, table);
        return TRUE;
    }
    if (pen.Cosmetic()) {
        // The interior is inset one pixel on every side, and the frame takes the outer ring of
        // pixels.
        FillPattern(dc, s, box.adjusted(1, 1, -1, -1), pat, table);
        QPolygon frame;
        frame << box.topLeft() << QPoint(box.right(), box.top()) << box.bottomRight()
              << QPoint(box.left(), box.bottom());
        // A box one pixel wide or high becomes a single line with its end point included. A closed
        // frame would retrace the same pixels, and an inverting code would cancel them.
        if (box.width() == 1 || box.height() == 1) {
            LineDrawer d(dc, s, pen);
            d.Segment(box.topLeft(), box.bottomRight(), true);
        } else {
            StrokeDevice(dc, s, frame, true);
        }
        return TRUE;
    }
    // For a wide pen, the interior is inset by half the width. The stroke runs along the centres
    // of the box's outer pixels, with miter joins that keep the corners square.
    int h = pen.width / 2;
    FillPattern(dc, s, box.adjusted(h, h, -h, -h), pat, table);
    // The mask area reaches a full pen width beyond the box, so the outer half of the stroke is
    // covered.
    PaintMask(dc, s, box.adjusted(-pen.width, -pen.width, pen.width, pen.width), false, SolidPattern(pen.color),
              dc->st.rop2, [&](QPainter& p) {
                  p.setPen(WidePen(pen, Qt::MiterJoin));
                  p.setBrush(Qt::NoBrush);
                  p.drawRect(QRectF(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1));
              });
    return TRUE;
}

static BOOL RoundShape(HDC hdc, int left, int top, int right, int bottom, double rx, double ry, bool ellipse)
{
    DC* dc;
    Surface s;
    QRect box;
    BOOL result;
    if (!BeginShape(hdc, left, top, right, bottom, 2, dc, s, box, result))
        return result;
    // The shape runs through the centres of the outer pixels; a box from 0 to 9 gives 0.5 to 9.5.
    QRectF inner(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1);
    QPainterPath path;
    if (ellipse)
        path.addEllipse(inner);
    else
        path.addRoundedRect(inner, rx, ry);
    FillPath(dc, s, path);
    StrokePath(dc, s, path);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return RoundShape(hdc, left, top, right, bottom, 0, 0, true);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    // The corner size is mapped as the difference of two device points, so only the scale applies
    // and not the origin. It is then halved into radii: a corner of 20 by 10 at 1:1 gives rx 10
    // and ry 5.
    QPoint e = ToDevice(dc, width, height) - ToDevice(dc, 0, 0);
    return RoundShape(hdc, left, top, right, bottom, std::abs(e.x()) / 2.0, std::abs(e.y()) / 2.0, false);
}

// ---- rectangles ----------------------------------------------------------------------------------

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    DC* dc = ToDC(hdc);
    Brush* b = SysBrushOrHandle(brush);
    if (!dc || !rect || !b)
        return 0;
    // 0xF0 is the pattern-copy raster code, so the brush replaces the pixels whatever binary
    // raster code the context uses.
    FillWithBrush(dc, DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), b, 0xF0);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    DC* dc = ToDC(hdc);
    Brush* b = SysBrushOrHandle(brush);
    if (!dc || !rect || !b)
        return 0;
    QRect r = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return 1;
    // These four one-pixel strips along the edges make the frame; the corners are covered twice,
    // which the copy code leaves unchanged.
    FillWithBrush(dc, QRect(r.left(), r.top(), r.width(), 1), b, 0xF0);
    FillWithBrush(dc, QRect(r.left(), r.bottom(), r.width(), 1), b, 0xF0);
    FillWithBrush(dc, QRect(r.left(), r.top(), 1, r.height()), b, 0xF0);
    FillWithBrush(dc, QRect(r.right(), r.top(), 1, r.height()), b, 0xF0);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    // The RECT is turned into a width and height for PatBlt, which inverts the destination.
    return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    DC* dc = ToDC(hdc);
    if (!dc || !rect)
        return FALSE;
    Surface s = SurfaceOf(dc);
    if (!s)
        return TRUE;
    QRect r = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return TRUE;
    // Every other pixel of the one-pixel frame is inverted, so drawing twice restores it.
    Clipper clip(Visible(dc, s));
    auto flip = [&](int x, int y) {
        // Only pixels whose x+y is even are flipped, which gives a checkerboard; (3,5) is inverted
        // and (3,4) is not.
        if (((x + y) & 1) == 0 && clip.Contains(x, y)) {
            QRgb* p = s.Pixel(x, y);
            *p = Opaque(~*p);
        }
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        flip(x, r.top());
        // When the rectangle is one pixel high, the top row is also the bottom row and is flipped
        // only once.
        if (r.height() > 1)
            flip(x, r.bottom());
    }
    // The side loops skip the top and bottom rows, which the first loop has already flipped.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        flip(r.left(), y);
        if (r.width() > 1)
            flip(r.right(), y);
    }
    Touched(dc, s, r);
    return TRUE;
}

// ---- edges and frame controls ------------------------------------------------------------------------

static void SolidDevice(DC* dc, const QRect& r, COLORREF c)
{
    Surface s = SurfaceOf(dc);
    if (!s || r.isEmpty())
        return;
    FillPattern(dc, s, r, SolidPattern(Realize(dc, s, c)), 0xF0);
}

// One ring of an edge: top and left in `tl`, bottom and right in `br` (the
// bottom-right colour owns the top-right and bottom-left corners).
static void Ring(DC* dc, const QRect& r, int tl, int br, UINT sides)
{
    // The top and left strips stop one pixel short, so the bottom-right colour takes the two mixed
    // corners. A colour of -1 leaves its sides undrawn.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (tl >= 0 && (sides & BF_TOP))
        SolidDevice(dc, QRect(r.left(), r.top(), r.width() - 1, 1), GetSysColor(tl));
    if (tl >= 0 && (sides & BF_LEFT))
        SolidDevice(dc, QRect(r.left(), r.top(), 1, r.height() - 1), GetSysColor(tl));
    if (br >= 0 && (sides & BF_RIGHT))
        SolidDevice(dc, QRect(r.right(), r.top(), 1, r.height()), GetSysColor(br));
    if (br >= 0 && (sides & BF_BOTTOM))
        SolidDevice(dc, QRect(r.left(), r.bottom(), r.width(), 1), GetSysColor(br));
}

static QRect Inset(const QRect& r, UINT sides)
{
    // The rectangle shrinks by one pixel only on the sides named in `sides`.
    return r.adjusted((sides & BF_LEFT) ? 1 : 0, (sides & BF_TOP) ? 1 : 0, (sides & BF_RIGHT) ? -1 : 0,
                      (sides & BF_BOTTOM) ? -1 : 0);
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags)
{
    DC* dc = ToDC(hdc);
    if (!dc || !rect)
        return FALSE;
    QRect r = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    UINT sides = flags & BF_RECT;
    bool mono = flags & BF_MONO, flat = flags & BF_FLAT, soft = flags & BF_SOFT;
    int outerTL = -1, outerBR = -1, innerTL = -1, innerBR = -1;
    // Mono takes precedence over flat, and flat over raised or sunken. BF_SOFT swaps which light
    // shade the top-left of a raised ring gets, and which dark shade a sunken one gets.
    if (edge & BDR_OUTER) {
        if (mono)
            outerTL = outerBR = COLOR_WINDOWFRAME;
        else if (flat)
            outerTL = outerBR = COLOR_3DSHADOW;
        else if (edge & BDR_RAISEDOUTER)
            outerTL = soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT, outerBR = COLOR_3DDKSHADOW;
        else
            outerTL = soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, outerBR = COLOR_3DHILIGHT;
    }
    if (edge & BDR_INNER) {
        if (mono)
            innerTL = innerBR = COLOR_WINDOW;
        else if (flat)
            innerTL = innerBR = COLOR_3DFACE;
        else if (edge & BDR_RAISEDINNER)
            innerTL = soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT, innerBR = COLOR_3DSHADOW;
        else
            innerTL = soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, innerBR = COLOR_3DLIGHT;
    }
    // The outer ring is drawn first. Each ring then shrinks the rectangle, so the inner ring and
    // the BF_MIDDLE fill land inside it.
    QRect cur = r;
    if (edge & BDR_OUTER) {
        Ring(dc, cur, outerTL, outerBR, sides);
        cur = Inset(cur, sides);
    }
    if (edge & BDR_INNER) {
        Ring(dc, cur, innerTL, innerBR, sides);
        cur = Inset(cur, sides);
    }
    if (flags & BF_MIDDLE)
        SolidDevice(dc, cur, GetSysColor(mono ? COLOR_WINDOW : COLOR_3DFACE));
    if (flags & BF_ADJUST) {
        // QRect's right and bottom are inclusive, so 1 is added to return the exclusive RECT edges
        // in logical coordinates.
        QPoint a = ToLogical(dc, cur.left(), cur.top()), b = ToLogical(dc, cur.right() + 1, cur.bottom() + 1);
        *rect = RECT{a.x(), a.y(), b.x(), b.y()};
    }
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state)
{
    DC* dc = ToDC(hdc);
    if (!dc || !rect)
        return FALSE;
    // Only push buttons are drawn; the low five bits of `state` must name DFCS_BUTTONPUSH, and any
    // other type returns FALSE.
    if (type != DFC_BUTTON || (state & 0x1F) != DFCS_BUTTONPUSH)
        return FALSE;
    UINT flags = BF_RECT | BF_SOFT | BF_MIDDLE;
    if (state & DFCS_FLAT)
        flags |= BF_FLAT;
    if (state & DFCS_MONO)
        flags |= BF_MONO;
    // A pushed or a checked button is drawn sunken.
    bool in = state & (DFCS_PUSHED | DFCS_CHECKED);
    RECT work = *rect;
    // BF_ADJUST leaves the area inside the edge in `work`, which is where the checked pattern
    // goes.
    DrawEdge(hdc, &work, in ? EDGE_SUNKEN : EDGE_RAISED, flags | BF_ADJUST);
    if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED)) {
        // A checked push button shows a fine pattern of face and highlight.
        Surface s = SurfaceOf(dc);
        if (s) {
            QRect r = DeviceRect(dc, work.left, work.top, work.right, work.bottom);
            Pattern p;
            p.none = false;
            p.w = p.h = 2;
            QRgb face = Realize(dc, s, GetSysColor(COLOR_3DFACE)), hi = Realize(dc, s, GetSysColor(COLOR_3DHILIGHT));
            // A 2 by 2 tile with face on one diagonal and highlight on the other gives a
            // checkerboard.
            p.px = {face, hi, hi, face};
            FillPattern(dc, s, r, p, 0xF0);
        }
    }
    if (state & DFCS_ADJUSTRECT)
        *rect = work;
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush)
{
    DC* dc = ToDC(hdc);
    Region* r = As<Region>(rgn, Kind::Region);
    Brush* b = SysBrushOrHandle(brush);
    if (!dc || !r || !b)
        return FALSE;
    // Region coordinates are logical; each rectangle is filled.
    for (const QRect& q : r->rgn)
        FillWithBrush(dc, DeviceRect(dc, q.left(), q.top(), q.right() + 1, q.bottom() + 1), b, 0xF0);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    // The selected brush goes to FillRgn as a handle.
    return FillRgn(hdc, rgn, reinterpret_cast<HBRUSH>(HandleOf(dc->st.brush)));
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height)
{
    DC* dc = ToDC(hdc);
    Region* r = As<Region>(rgn, Kind::Region);
    Brush* b = SysBrushOrHandle(brush);
    if (!dc || !r || !b)
        return FALSE;
    // The frame is the region minus the region shrunk by width x height.
    QRegion inner = r->rgn;
    QRegion shrunk = inner;
    // With a non-zero size, the offsets are -width, 0 and +width, and likewise for height, so nine
    // copies are intersected. A pixel stays in `shrunk` only if every shift keeps it inside the
    // region. A width of 0 gives only the offset 0, which leaves that direction with no frame.
    for (int dx = -width; dx <= width; dx += std::max(1, width))
        for (int dy = -height; dy <= height; dy += std::max(1, height))
            shrunk = shrunk.intersected(inner.translated(dx, dy));
    for (const QRect& q : inner.subtracted(shrunk))
        FillWithBrush(dc, DeviceRect(dc, q.left(), q.top(), q.right() + 1, q.bottom() + 1), b, 0xF0);
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn)
{
    DC* dc = ToDC(hdc);
    Region* r = As<Region>(rgn, Kind::Region);
    if (!dc || !r)
        return FALSE;
    // Each rectangle of the region is inverted through PatBlt in logical coordinates; a QRegion's
    // rectangles do not overlap, so no pixel is inverted twice.
    for (const QRect& q : r->rgn)
        PatBlt(hdc, q.left(), q.top(), q.width(), q.height(), DSTINVERT);
    return TRUE;
}
