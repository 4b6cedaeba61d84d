// Fonts and text: LOGFONT to Qt fonts, metrics, TextOut / ExtTextOut / DrawText.
#include "ui/gdi/gdiint.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFontInfo>
#include <QRegularExpression>
#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace vafx::gdi {

// Font measuring and drawing need a QGuiApplication. With only a QCoreApplication, or none at all,
// this is false and the text functions return failure.
bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

namespace {

// Cell height (ascent + descent) of a family per pixel of character height.
double CellRatio(const QFont& base)
{
    // The cache is shared by all threads under the mutex and keyed by family list plus bold and
    // italic, so the 100-pixel probe runs once per style.
    static std::mutex m;
    static std::map<QString, double> cache;
    QString key = base.families().join(',') + (base.bold() ? "/b" : "") + (base.italic() ? "/i" : "");
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QFont f = base;
    // Probing at 100 px turns ascent plus descent directly into a ratio. For example, ascent 90
    // and descent 25 give 1.15.
    f.setPixelSize(100);
    QFontMetricsF fm(f);
    double r = (fm.ascent() + fm.descent()) / 100.0;
    // A ratio outside (0.5, 3] is replaced by 1.15, so a font that reports broken metrics still
    // gets a usable size.
    if (r <= 0.5 || r > 3)
        r = 1.15;
    cache[key] = r;
    return r;
}

// In MM_TEXT, logical and device units are the same. Otherwise the code takes the distance between
// the mapped points 0 and logical, which drops any axis flip of the mapping, and then puts back
// the input's sign, because the sign of a LOGFONT height chooses between character height and cell
// height.
int DeviceHeight(DC* dc, int logical)
{
    if (dc->st.mapMode == MM_TEXT)
        return logical;
    QPoint a = ToDevice(dc, 0, 0), b = ToDevice(dc, 0, logical);
    int d = std::abs(b.y() - a.y());
    return logical < 0 ? -d : d;
}

// The same as DeviceHeight, applied to widths along the x axis; the sign is kept.
int DeviceWidth(DC* dc, int logical)
{
    if (dc->st.mapMode == MM_TEXT)
        return logical;
    QPoint a = ToDevice(dc, 0, 0), b = ToDevice(dc, logical, 0);
    int d = std::abs(b.x() - a.x());
    return logical < 0 ? -d : d;
}

// Returns only the magnitude, so a negative device value comes back positive.
int LogicalHeight(DC* dc, int device)
{
    if (dc->st.mapMode == MM_TEXT)
        return device;
    QPoint a = ToLogical(dc, 0, 0), b = ToLogical(dc, 0, device);
    return std::abs(b.y() - a.y());
}

// Like LogicalHeight, gives a non-negative logical width.
int LogicalWidth(DC* dc, int device)
{
    if (dc->st.mapMode == MM_TEXT)
        return device;
    QPoint a = ToLogical(dc, 0, 0), b = ToLogical(dc, device, 0);
    return std::abs(b.x() - a.x());
}

// A LOGFONT at a device height (negative: character height, positive: cell height).
QFont MakeFont(const LOGFONT& lf, int height, int width, bool antialias)
{
    // The mapped face comes first and the default for the pitch and family bits comes second, so a
    // face that is missing on the system falls back to a matching style.
    QString family = MapFaceName(lf.lfFaceName, lf.lfPitchAndFamily);
    QFont f;
    QStringList families{family};
    QString fallback = MapFaceName("", lf.lfPitchAndFamily);
    if (fallback != family)
        families << fallback;
    f.setFamilies(families);
    // A weight of 0 or less means normal, and anything above 1000 is capped at 1000.
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<int>(lf.lfWeight, 1000);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // With kerning off, a string's advance does not depend on neighbouring character pairs, which
    // keeps per-character placement and prefix-underline positions consistent with whole-string
    // widths.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    int px;
    // A negative height is the character height used directly. A positive height is the cell
    // height, divided by the family's cell ratio; for example, 23 with ratio 1.15 gives 20 px.
    // Zero is treated as a 16-pixel cell.
    if (height < 0)
        px = -height;
    else
        px = (int)std::lround((height == 0 ? 16 : height) / CellRatio(f));
    f.setPixelSize(std::max(1, px));
    // A width becomes a stretch percentage of the average character width. For example, width 6
    // with average 8 gives 75, clamped to 1..4000. A zero average leaves the stretch unchanged.
    if (width != 0) {
        QFontMetrics fm(f);
        int avg = fm.averageCharWidth();
        if (avg > 0)
            f.setStretch(std::clamp((int)std::lround(std::abs(width) * 100.0 / avg), 1, 4000));
    }
    return f;
}

// Decodes UTF-8 into a QString and, per UTF-16 unit, the byte index it started at.
QString Decode(const char* text, int count, std::vector<int>* byteOf)
{
    // A null pointer or non-positive count gives an empty string and leaves byteOf untouched.
    if (!text || count <= 0)
        return QString();
    QString s = QString::fromUtf8(text, count);
    if (byteOf) {
        byteOf->clear();
        int b = 0;
        for (int i = 0; i < s.size(); ++i) {
            byteOf->push_back(b);
            char32_t cp = s[i].unicode();
            // Both halves of a surrogate pair get the same start byte. For example, "aé€😀" gives
            // byteOf {0,1,3,6,6}.
            if (s[i].isHighSurrogate() && i + 1 < s.size()) {
                byteOf->push_back(b);
                cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
                ++i;
            }
            // The byte length is derived from the code point value: 1 below 0x80, 2 below 0x800, 3
            // below 0x10000, otherwise 4.
            b += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        }
    }
    return s;
}

// A negative count means the text is NUL-terminated; null text gives 0.
int TextLen(const char* text, int count) { return !text ? 0 : count < 0 ? (int)std::strlen(text) : count; }

// Runs `fn` with the clip region narrowed to a device rectangle.
template <class F> void WithClip(DC* dc, const QRect& r, F fn)
{
    // The clip becomes r intersected with any existing clip, or r alone if there is none. The flag
    // and the region are both restored afterwards, so nested calls compose.
    bool had = dc->st.hasClip;
    QRegion old = dc->st.clip;
    dc->st.clip = had ? old.intersected(r) : QRegion(r);
    dc->st.hasClip = true;
    fn();
    dc->st.hasClip = had;
    dc->st.clip = old;
}

void FillDevice(DC* dc, const Surface& s, const QRect& r, COLORREF c)
{
    // An empty rectangle returns without drawing anything.
    if (r.isEmpty())
        return;
    FillPattern(dc, s, r, SolidPattern(Realize(dc, s, c)), 0xF0);
}

} // namespace

QFont DeviceFont(DC* dc, const Surface& s, bool* antialias)
{
    // Uses the selected font, or the system font if none is selected. Antialiasing is off on a
    // monochrome surface and for NONANTIALIASED_QUALITY. Height and width go through the mapping
    // mode, so the QFont is sized in device pixels.
    Font* font = dc->st.font ? dc->st.font : SystemFont();
    bool aa = !(s && s.mono) && font->lf.lfQuality != NONANTIALIASED_QUALITY;
    if (antialias)
        *antialias = aa;
    return MakeFont(font->lf, DeviceHeight(dc, font->lf.lfHeight), DeviceWidth(dc, font->lf.lfWidth), aa);
}

QString StripPrefix(const QString& text, std::vector<int>* underlined)
{
    // A doubled "&&" becomes a literal '&'. A single '&' is dropped, and the output index of the
    // following character is recorded. A trailing '&' is dropped with no mark. For example, "&File
    // && Exit" gives "File & Exit" with marks {0}.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
                continue;
            }
            if (i + 1 < text.size() && underlined)
                underlined->push_back(out.size());
            continue;
        }
        out += text[i];
    }
    return out;
}

// Glyphs of one run, drawn through a mask in `color` (no background).
static int PaintRun(DC* dc, const Surface& s, QPoint topLeft, const QString& text, COLORREF color,
                    const std::vector<int>* advances, double angle, QPoint pivot)
{
    bool aa = false;
    QFont f = DeviceFont(dc, s, &aa);
    QFontMetrics fm(f);
    // The width is the sum of the given advances, or the font's advance otherwise. It is returned
    // even when nothing is drawn (empty text or no surface).
    int width = 0;
    if (advances)
        for (int a : *advances)
            width += a;
    else
        width = fm.horizontalAdvance(text);
    if (text.isEmpty() || !s)
        return width;
    int h = fm.ascent() + fm.descent();
    // The mask box reaches one line height to the left, two line heights beyond the right end, and
    // 2 px above and below, leaving room for glyph overhang. For rotated text it is a square
    // around the pivot, large enough to hold the run at any angle.
    QRect box(topLeft.x() - h, topLeft.y() - 2, width + 3 * h, h + 4);
    if (angle != 0) {
        int r = (int)std::ceil(std::hypot(std::abs(topLeft.x() - pivot.x()) + width + h, std::abs(topLeft.y() - pivot.y()) + h)) + 2;
        box = QRect(pivot.x() - r, pivot.y() - r, 2 * r, 2 * r);
    }
    PaintMask(dc, s, box, aa, SolidPattern(Realize(dc, s, color)), R2_COPYPEN, [&](QPainter& p) {
        p.setFont(f);
        // Glyphs are painted white into the mask, and PaintMask applies the solid pattern of
        // `color` through it.
        p.setPen(Qt::white);
        if (angle != 0) {
            p.translate(pivot);
            // The angle is negated because Qt's y axis points down, so a positive,
            // counter-clockwise escapement needs a clockwise-negative rotation.
            p.rotate(-angle);
            p.translate(-pivot);
        }
        QPointF base(topLeft.x(), topLeft.y() + fm.ascent());
        if (!advances) {
            p.drawText(base, text);
            return;
        }
        double x = base.x();
        // advances needs one entry per UTF-16 unit. A surrogate pair is drawn as one string, and
        // both of its entries are added to x.
        for (int i = 0; i < text.size(); ++i) {
            int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            p.drawText(QPointF(x, base.y()), text.mid(i, n));
            x += (*advances)[(size_t)i];
            if (n == 2)
                x += (*advances)[(size_t)i + 1];
            i += n - 1;
        }
    });
    return width;
}

int PaintTextLine(DC* dc, const Surface& s, QPoint topLeft, const QString& text, bool prefix, bool hidePrefix,
                  COLORREF color)
{
    // With prefix set, '&' markers are stripped. hidePrefix keeps the stripping but skips the
    // underlines. Each underline is a filled rectangle at ascent plus underlinePos (at least 1),
    // and at least 1 px thick.
    std::vector<int> marks;
    QString shown = prefix ? StripPrefix(text, &marks) : text;
    int width = PaintRun(dc, s, topLeft, shown, color, nullptr, 0, topLeft);
    if (prefix && !hidePrefix && !marks.empty() && s) {
        QFont f = DeviceFont(dc, s);
        QFontMetrics fm(f);
        int y = topLeft.y() + fm.ascent() + std::max(1, fm.underlinePos());
        for (int m : marks) {
            int x0 = topLeft.x() + fm.horizontalAdvance(shown.left(m));
            int cw = fm.horizontalAdvance(shown.mid(m, 1));
            FillDevice(dc, s, QRect(x0, y, cw, std::max(1, fm.lineWidth())), color);
        }
    }
    return width;
}

} // namespace vafx::gdi

using namespace vafx;
using namespace vafx::gdi;

// ---- text out ----------------------------------------------------------------------------------

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx)
{
    // An invalid DC fails before anything is drawn or measured.
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    Surface s = SurfaceOf(dc);
    QRect clipRect;
    if (rect)
        clipRect = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    // ETO_OPAQUE fills the given rectangle before the empty-text early return, so a call with no
    // text just paints the rectangle. Without a GUI, the fill still happens and the call then
    // returns FALSE.
    if (s && rect && (options & ETO_OPAQUE))
        FillDevice(dc, s, clipRect, dc->st.bk);
    if (!text || count == 0)
        return TRUE;
    if (!HaveGui())
        return FALSE;

    std::vector<int> byteOf;
    QString str = Decode(text, (int)count, &byteOf);
    std::vector<int> adv;
    // dx must hold count entries, and each entry passes through DeviceWidth. For "aé" with dx
    // {7,4,5}, adv is {7,9}. For a surrogate pair, the first half gets 0 and the second half gets
    // the sum over all four bytes.
    if (dx) {
        // Advances are given per byte; a character takes the sum over its bytes.
        adv.assign((size_t)str.size(), 0);
        for (int i = 0; i < str.size(); ++i) {
            int from = byteOf[(size_t)i];
            int to = i + 1 < str.size() ? byteOf[(size_t)i + 1] : (int)count;
            if (i + 1 < str.size() && byteOf[(size_t)i + 1] == from)
                continue;  // first half of a surrogate pair: the second half takes it
            for (int b = from; b < to; ++b)
                adv[(size_t)i] += DeviceWidth(dc, dx[b]);
        }
    }
    QFont f = DeviceFont(dc, s);
    QFontMetrics fm(f);
    int width = 0;
    if (dx)
        for (int a : adv)
            width += a;
    else
        width = fm.horizontalAdvance(str);
    int ascent = fm.ascent(), height = fm.ascent() + fm.descent();

    UINT align = dc->st.align;
    // With TA_UPDATECP, the DC's current position replaces x and y.
    QPoint ref = (align & TA_UPDATECP) ? ToDevice(dc, dc->st.pos.x, dc->st.pos.y) : ToDevice(dc, x, y);
    int left;
    // The TA_CENTER bits cover both horizontal flags, so this mask isolates the horizontal choice;
    // TA_BASELINE does the same vertically. For example, width 100 centred at x 50 gives left 0.
    switch (align & TA_CENTER) {
    case TA_RIGHT: left = ref.x() - width; break;
    case TA_CENTER: left = ref.x() - width / 2; break;
    default: left = ref.x(); break;
    }
    int top;
    switch (align & TA_BASELINE) {
    case TA_BOTTOM: top = ref.y() - height; break;
    case TA_BASELINE: top = ref.y() - ascent; break;
    default: top = ref.y(); break;
    }
    Font* font = dc->st.font ? dc->st.font : SystemFont();
    // lfEscapement is in tenths of a degree, so 900 becomes 90.
    double angle = font->lf.lfEscapement / 10.0;
    if (s) {
        auto draw = [&]() {
            // An opaque background is an axis-aligned fill, or, for rotated text, the same
            // rectangle rotated about ref and painted through a mask whose square of side
            // 2*(width+height) covers any angle.
            if (dc->st.bkMode == OPAQUE) {
                if (angle == 0) {
                    FillDevice(dc, s, QRect(left, top, width, height), dc->st.bk);
                } else {
                    PaintMask(dc, s, QRect(ref.x() - width - height, ref.y() - width - height, 2 * (width + height), 2 * (width + height)),
                              false, SolidPattern(Realize(dc, s, dc->st.bk)), R2_COPYPEN, [&](QPainter& p) {
                                  p.translate(ref);
                                  p.rotate(-angle);
                                  p.translate(-ref);
                                  p.fillRect(QRect(left, top, width, height), Qt::white);
                              });
                }
            }
            PaintRun(dc, s, QPoint(left, top), str, dc->st.text, dx ? &adv : nullptr, angle, ref);
        };
        // ETO_CLIPPED clips to the rectangle only when one is given.
        if (rect && (options & ETO_CLIPPED))
            WithClip(dc, clipRect, draw);
        else
            draw();
    }
    // The current position moves in logical units, forward for left alignment and back for right
    // alignment, and not at all when centred. It moves only along x, even for rotated text or when
    // there is no surface.
    if (align & TA_UPDATECP) {
        int lw = LogicalWidth(dc, width);
        if ((align & TA_CENTER) == TA_LEFT)
            dc->st.pos.x += lw;
        else if ((align & TA_CENTER) == TA_RIGHT)
            dc->st.pos.x -= lw;
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    // A negative count is rejected here, whereas DrawText treats it as NUL-terminated.
    if (count < 0)
        return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, (UINT)count, nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    DC* dc = ToDC(hdc);
    // Null text with count 0 is accepted and measures as width 0 with the height of one line.
    if (!dc || !size || count < 0 || (!text && count > 0))
        return FALSE;
    if (!HaveGui())
        return FALSE;
    Surface s = SurfaceOf(dc);
    QFontMetrics fm(DeviceFont(dc, s));
    int w = fm.horizontalAdvance(Decode(text, count, nullptr));
    size->cx = LogicalWidth(dc, w);
    size->cy = LogicalHeight(dc, fm.ascent() + fm.descent());
    return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    return GetTextExtentPoint32(hdc, text, count, size);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm)
{
    DC* dc = ToDC(hdc);
    if (!dc || !tm || !HaveGui())
        return FALSE;
    Surface s = SurfaceOf(dc);
    QFont f = DeviceFont(dc, s);
    QFontMetrics fm(f);
    Font* font = dc->st.font ? dc->st.font : SystemFont();
    // Zeroed first, so any field not set below stays 0.
    std::memset(tm, 0, sizeof(*tm));
    int height = fm.ascent() + fm.descent();
    tm->tmHeight = LogicalHeight(dc, height);
    tm->tmAscent = LogicalHeight(dc, fm.ascent());
    // Descent is taken as the difference, so ascent plus descent always equals height after
    // mapping.
    tm->tmDescent = tm->tmHeight - tm->tmAscent;
    // Internal leading is the cell height minus the character pixel size, floored at 0. For
    // example, a 23 px cell with a 20 px font gives 3.
    tm->tmInternalLeading = LogicalHeight(dc, std::max(0, height - f.pixelSize()));
    tm->tmExternalLeading = LogicalHeight(dc, std::max(0, fm.leading()));
    tm->tmAveCharWidth = LogicalWidth(dc, fm.averageCharWidth());
    tm->tmMaxCharWidth = LogicalWidth(dc, fm.maxWidth());
    tm->tmWeight = font->lf.lfWeight ? font->lf.lfWeight : FW_NORMAL;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = 31;
    tm->tmBreakChar = 32;
    tm->tmItalic = font->lf.lfItalic ? 255 : 0;
    tm->tmUnderlined = font->lf.lfUnderline ? 255 : 0;
    tm->tmStruckOut = font->lf.lfStrikeOut ? 255 : 0;
    QFontInfo info(f);
    // TMPF_FIXED_PITCH set means a variable-pitch font.
    BYTE family = (BYTE)(info.fixedPitch() ? FF_MODERN : (font->lf.lfPitchAndFamily & 0xF0) ? (font->lf.lfPitchAndFamily & 0xF0) : FF_SWISS);
    // A fixed-pitch font reports FF_MODERN. Otherwise the family is the LOGFONT's family nibble,
    // or FF_SWISS if that nibble is zero.
    tm->tmPitchAndFamily = (BYTE)(family | TMPF_TRUETYPE | TMPF_VECTOR | (info.fixedPitch() ? 0 : TMPF_FIXED_PITCH));
    tm->tmCharSet = font->lf.lfCharSet;
    return TRUE;
}

int GetTextFace(HDC hdc, int count, LPSTR face)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return 0;
    Font* font = dc->st.font ? dc->st.font : SystemFont();
    int len = (int)std::strlen(font->lf.lfFaceName);
    // With no buffer, returns the length including the terminator. Otherwise it copies at most
    // count-1 bytes, always terminates, and returns the bytes copied. For example, "Arial" with
    // count 4 gives "Ari" and returns 3.
    if (!face)
        return len + 1;
    if (count <= 0)
        return 0;
    int n = std::min(len, count - 1);
    std::memcpy(face, font->lf.lfFaceName, (size_t)n);
    face[n] = '\0';
    return n;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths)
{
    DC* dc = ToDC(hdc);
    if (!dc || !widths || last < first || !HaveGui())
        return FALSE;
    Surface s = SurfaceOf(dc);
    QFontMetrics fm(DeviceFont(dc, s));
    // widths must hold last-first+1 entries. Each value is treated as a Unicode code point and
    // measured alone, so no pair adjustment applies.
    for (UINT c = first; c <= last; ++c) {
        char32_t cp = c;
        widths[c - first] = LogicalWidth(dc, fm.horizontalAdvance(QString::fromUcs4(&cp, 1)));
    }
    return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidth32(hdc, first, last, widths); }

// ---- DrawText ------------------------------------------------------------------------------------------

namespace {

// One output line of DrawText. marks index into text, and width is filled in device pixels after
// wrapping and ellipsis.
struct Line {
    QString text;              // shown text (prefixes removed)
    std::vector<int> marks;    // underlined character positions
    int width = 0;
};

QString ExpandTabs(const QString& s, const QFontMetrics& fm, int tabChars)
{
    if (!s.contains('\t'))
        return s;
    // Tab stops fall every tabChars average character widths. Each tab pads with spaces until the
    // measured width reaches the next stop past the current one, so a tab is never empty. For
    // example, with stop 64, a width of 70 or 64 pads to 128.
    int stop = std::max(1, tabChars) * std::max(1, fm.averageCharWidth());
    QString out;
    for (QChar c : s) {
        if (c != '\t') {
            out += c;
            continue;
        }
        int w = fm.horizontalAdvance(out);
        int target = (w / stop + 1) * stop;
        do
            out += ' ';
        while (fm.horizontalAdvance(out) < target);
    }
    return out;
}

// Breaks a paragraph into lines no wider than `limit` at blanks; a word wider
// than the limit stands on its own line.
std::vector<Line> Wrap(const Line& para, const QFontMetrics& fm, int limit)
{
    std::vector<Line> out;
    const QString& t = para.text;
    int start = 0, n = t.size();
    // The out.empty() condition makes an empty paragraph still produce one empty line, so blank
    // lines keep their height.
    while (start < n || out.empty()) {
        int lastBreak = -1, i = start;
        int end = n;
        // The rest fits (mostly all of it: a caption that needs no break) or the first
        // word that does not fit ends the line. Widths are measured where words end: the
        // text up to any letter of a word is no wider than up to its last one.
        if (fm.horizontalAdvance(t.mid(start)) <= limit)
            i = n;
        for (; i < n; ++i) {
            if (t[i] == ' ')
                lastBreak = i;
            const bool wordEnd = t[i] != ' ' && (i + 1 == n || t[i + 1] == ' ');
            // Only word ends are measured, and never at the line's first character. For example,
            // if "hello" fits but "hello world" does not, the line ends at the blank before
            // "world".
            if (i > start && wordEnd && fm.horizontalAdvance(t.mid(start, i + 1 - start)) > limit) {
                // A blank before the overflowing word becomes the break. If there is none, -1
                // marks a single word that is too wide.
                end = lastBreak > start ? lastBreak : -1;
                break;
            }
        }
        if (i < n && end < 0) {
            // A single word wider than the limit: keep it whole up to the next blank.
            int next = t.indexOf(' ', i);
            end = next < 0 ? n : next;
        }
        Line l;
        int e = end;
        // Trailing blanks are trimmed. Marks are rebased to the line, and marks inside the trimmed
        // part are dropped.
        while (e > start && t[e - 1] == ' ')
            --e;
        l.text = t.mid(start, e - start);
        for (int m : para.marks)
            if (m >= start && m < e)
                l.marks.push_back(m - start);
        out.push_back(l);
        // The next line starts after the break with blanks skipped, so the blanks between wrapped
        // lines disappear.
        start = end;
        while (start < n && t[start] == ' ')
            ++start;
        if (start >= n)
            break;
    }
    return out;
}

void Ellipsize(Line& l, const QFontMetrics& fm, int limit)
{
    // A line that fits is left alone. Otherwise characters are chopped from the end until text
    // plus "..." fits. If nothing fits, the result is "..." alone, even if that is wider than the
    // limit. Marks in the cut part are dropped.
    if (fm.horizontalAdvance(l.text) <= limit)
        return;
    const QString dots = QStringLiteral("...");
    QString t = l.text;
    while (!t.isEmpty() && fm.horizontalAdvance(t + dots) > limit)
        t.chop(1);
    l.text = t + dots;
    std::vector<int> kept;
    for (int m : l.marks)
        if (m < t.size())
            kept.push_back(m);
    l.marks = kept;
}

} // namespace

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    DC* dc = ToDC(hdc);
    // Returns the drawn height in logical units, or 0 on a bad argument or without a GUI.
    if (!dc || !rect || !text)
        return 0;
    if (!HaveGui())
        return 0;
    Surface s = SurfaceOf(dc);
    QFont f = DeviceFont(dc, s);
    QFontMetrics fm(f);
    int lineHeight = fm.ascent() + fm.descent();
    if (format & DT_EXTERNALLEADING)
        lineHeight += std::max(0, fm.leading());
    int len = TextLen(text, count);
    QRect box = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    const bool single = format & DT_SINGLELINE;
    const bool prefix = !(format & DT_NOPREFIX);

    // For empty text, DT_CALCRECT collapses the width to 0 and gives one line of height only in
    // single-line mode. The return value is always one line height.
    if (len == 0) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = single ? rect->top + LogicalHeight(dc, lineHeight) : rect->top;
        }
        return LogicalHeight(dc, lineHeight);
    }

    QString all = Decode(text, len, nullptr);
    if (format & DT_EXPANDTABS)
        all = ExpandTabs(all, fm, (format & DT_TABSTOP) ? (int)((format >> 8) & 0xFF) : 8);
    QStringList paras;
    if (single) {
        // Carriage returns are removed and line feeds become spaces, so "a\r\nb" becomes "a b".
        paras << QString(all).remove('\r').replace('\n', ' ');
    } else {
        // Made once per thread: compiling the pattern cost more than the text it splits.
        static thread_local const QRegularExpression lineBreak("\r\n|\r|\n");
        // A trailing break leaves an empty last paragraph, which becomes an empty line.
        paras = all.split(lineBreak);
    }

    std::vector<Line> lines;
    for (const QString& p : paras) {
        Line para;
        para.text = prefix ? StripPrefix(p, &para.marks) : p;
        // Wrapping to the box width happens only in multi-line mode with DT_WORDBREAK.
        if ((format & DT_WORDBREAK) && !single) {
            for (Line& l : Wrap(para, fm, box.width()))
                lines.push_back(l);
        } else {
            lines.push_back(para);
        }
    }
    // All three ellipsis styles cut at the end of each line.
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Line& l : lines)
            Ellipsize(l, fm, box.width());
    int maxWidth = 0;
    for (Line& l : lines) {
        l.width = fm.horizontalAdvance(l.text);
        maxWidth = std::max(maxWidth, l.width);
    }
    int total = lineHeight * (int)lines.size();

    // Left and top are kept, and right and bottom come from the widest line and the total height
    // mapped back through the mapping mode. Nothing is drawn.
    if (format & DT_CALCRECT) {
        QPoint tl = ToDevice(dc, rect->left, rect->top);
        QPoint br = ToLogical(dc, tl.x() + maxWidth, tl.y() + total);
        rect->right = br.x();
        rect->bottom = br.y();
        return LogicalHeight(dc, total);
    }

    int y = box.top();
    // Vertical centring and bottom alignment apply only with DT_SINGLELINE. QRect::bottom is
    // inclusive, hence the +1. For example, a box with top 0 and height 100 and a 20 px line gives
    // y = 40.
    if (single && (format & DT_VCENTER))
        y = box.top() + (box.height() - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = box.bottom() + 1 - lineHeight;
    int startY = y;
    if (s) {
        auto draw = [&]() {
            int yy = startY;
            for (const Line& l : lines) {
                int x = box.left();
                // QRect::right is also inclusive, so right alignment adds 1.
                if (format & DT_CENTER)
                    x = box.left() + (box.width() - l.width) / 2;
                else if (format & DT_RIGHT)
                    x = box.right() + 1 - l.width;
                // The opaque fill covers only each line's own width, not the whole box.
                if (dc->st.bkMode == OPAQUE)
                    FillDevice(dc, s, QRect(x, yy, l.width, lineHeight), dc->st.bk);
                PaintRun(dc, s, QPoint(x, yy), l.text, dc->st.text, nullptr, 0, QPoint(x, yy));
                // DT_HIDEPREFIX still strips the markers but suppresses the underlines.
                if (!(format & DT_HIDEPREFIX)) {
                    int uy = yy + fm.ascent() + std::max(1, fm.underlinePos());
                    for (int m : l.marks) {
                        int x0 = x + fm.horizontalAdvance(l.text.left(m));
                        FillDevice(dc, s, QRect(x0, uy, fm.horizontalAdvance(l.text.mid(m, 1)), std::max(1, fm.lineWidth())),
                                   dc->st.text);
                    }
                }
                yy += lineHeight;
            }
        };
        if (format & DT_NOCLIP)
            draw();
        else
            WithClip(dc, box, draw);
    }
    // The vertical offset is included, so a centred line at 40 with height 20 returns 60 device
    // pixels, converted to logical units.
    return LogicalHeight(dc, (startY - box.top()) + total);
}

// ---- Qt bridge ------------------------------------------------------------------------------------

namespace vafx {

QString MapFaceName(const char* face, BYTE pitchAndFamily)
{
    // The name is trimmed and matched case-insensitively against the known Windows faces. An
    // unknown non-empty name passes through unchanged. An empty name chooses by pitch and family
    // bits: fixed pitch or FF_MODERN gives Mono, FF_ROMAN gives Serif, and anything else gives
    // Sans.
    QString f = QString::fromUtf8(face ? face : "").trimmed();
    QString key = f.toLower();
    static const char* const sans[] = {"ms sans serif", "ms shell dlg", "ms shell dlg 2", "microsoft sans serif",
                                       "arial", "tahoma", "verdana", "segoe ui", "system", "helv", "helvetica"};
    static const char* const mono[] = {"courier new", "courier", "lucida console", "fixedsys", "terminal",
                                       "consolas"};
    static const char* const serif[] = {"times new roman", "times", "ms serif", "tms rmn", "georgia"};
    for (const char* n : sans)
        if (key == n)
            return QStringLiteral("Liberation Sans");
    for (const char* n : mono)
        if (key == n)
            return QStringLiteral("Liberation Mono");
    for (const char* n : serif)
        if (key == n)
            return QStringLiteral("Liberation Serif");
    if (key == "arial narrow")
        return QStringLiteral("Liberation Sans Narrow");
    if (!f.isEmpty())
        return f;
    if ((pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        return QStringLiteral("Liberation Mono");
    if ((pitchAndFamily & 0xF0) == FF_ROMAN)
        return QStringLiteral("Liberation Serif");
    return QStringLiteral("Liberation Sans");
}

QFont LogFontToQFont(const LOGFONT& lf)
{
    // lfHeight and lfWidth are used directly as device pixels, with no DC mapping.
    return gdi::MakeFont(lf, lf.lfHeight, lf.lfWidth, lf.lfQuality != NONANTIALIASED_QUALITY);
}

QFont FontToQFont(HFONT font)
{
    // A handle that is not a font falls back to the system font.
    gdi::Font* f = gdi::As<gdi::Font>(font, gdi::Kind::Font);
    return LogFontToQFont(f ? f->lf : gdi::SystemFont()->lf);
}

void LogFontFromQFont(const QFont& font, LOGFONT* lf)
{
    if (!lf)
        return;
    std::memset(lf, 0, sizeof(*lf));
    int px = font.pixelSize();
    // A point-sized font is converted at 96 dpi, so 9 pt becomes 12 px. The height is stored
    // negative, meaning character height.
    if (px <= 0)
        px = (int)std::lround(font.pointSizeF() * 96.0 / 72.0);
    lf->lfHeight = -px;
    lf->lfWeight = font.weight();
    lf->lfItalic = font.italic() ? 1 : 0;
    lf->lfUnderline = font.underline() ? 1 : 0;
    lf->lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf->lfCharSet = DEFAULT_CHARSET;
    lf->lfQuality = font.styleStrategy() & QFont::NoAntialias ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
    lf->lfPitchAndFamily = (BYTE)(QFontInfo(font).fixedPitch() ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS));
    QByteArray face = font.family().toUtf8();
    // The earlier memset together with copying LF_FACESIZE-1 bytes keeps the name terminated;
    // longer names are cut.
    std::strncpy(lf->lfFaceName, face.constData(), LF_FACESIZE - 1);
}

} // namespace vafx
