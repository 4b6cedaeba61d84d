// Internal structures of the drawing module (not for use outside platform/ui/gdi).
//
// Every handle is the address of one of the structures below, registered in a
// handle table so that stale or foreign handles are refused. Pixels live in
// QImage::Format_RGB32 images (0xFFRRGGBB); a monochrome bitmap holds only black
// and white pixels.
#pragma once

#include "ui/gdi/gdi.h"
#include "ui/gdi/gdiqt.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vafx::gdi {

enum class Kind : uint8_t { Pen, Brush, Font, Bitmap, Region, Palette, DC, Icon };

struct Handle {
    explicit Handle(Kind k) : kind(k) {}
    virtual ~Handle() = default;
    Kind kind;
};

// Handle table (thread-safe); the lock also guards the wrappers made by FromHandle.
std::recursive_mutex& TableLock();
void Register(Handle* h);
void Unregister(Handle* h);
Handle* Find(const void* handle);
template <class T> T* As(const void* handle, Kind k)
{
    Handle* h = Find(handle);
    return h && h->kind == k ? static_cast<T*>(h) : nullptr;
}

struct DC;

// A GDI object (pen, brush, font, bitmap, region, palette).
struct Object : Handle {
    explicit Object(Kind k) : Handle(k) {}
    ~Object() override;
    bool stock = false;      // never deleted
    bool deleted = false;    // DeleteObject came while still selected; freed on the last release
    std::atomic<int> refs{0}; // selections in device contexts (current and saved states)
    CGdiObject* permanent = nullptr;  // the wrapper the handle is attached to
    CGdiObject* temporary = nullptr;  // the wrapper FromHandle made
    HGDIOBJ handle() { return static_cast<HGDIOBJ>(static_cast<Handle*>(this)); }
};
void AddRef(Object* o);
void Release(Object* o);
// Makes a new object's handle live.
template <class T> T* Publish(T* o)
{
    Register(o);
    return o;
}
inline HGDIOBJ HandleOf(Handle* h) { return static_cast<HGDIOBJ>(h); }

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    UINT style = PS_SOLID;   // whole style word
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;      // DC_PEN: takes the context's pen colour
    int Style() const { return (int)(style & PS_STYLE_MASK); }
};

struct Bitmap;

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern;          // BS_PATTERN: the pattern bitmap's pixels
    bool patternMono = false;
    bool dcBrush = false;    // DC_BRUSH: takes the context's brush colour
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONT lf{};
    std::optional<QFont> qfont;  // built on first use
};

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct Region : Object {
    Region() : Object(Kind::Region) {}
    QRegion rgn;
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    QImage img;              // Format_RGB32 surface
    int bpp = 32;            // depth reported by GetObject
    bool mono = false;       // monochrome: text and background colours apply in transfers
    DC* owner = nullptr;     // context it is selected into
    SIZE dimension{0, 0};    // SetBitmapDimensionEx
    // DIB section: the caller-visible bits in the DIB's own layout.
    bool isDib = false;
    Dib dib;                 // header fields, colour table and the bits storage
    bool Mono() const { return mono; }
    // Bits -> image (the caller may have written the bits) and image -> bits.
    void SyncFromBits();
    void SyncToBits(const QRect& r);
};

struct Icon : Handle {
    Icon() : Handle(Kind::Icon) {}
    bool isIcon = true;
    QPoint hotspot;
    QImage color;            // Format_ARGB32 (straight alpha); transparent pixels have alpha 0
    QImage mask;             // AND mask as Format_RGB32 black/white (white = transparent)
    bool hasInverted = false; // pixels that invert the screen (mask 1, colour not black)
    std::vector<QImage> family;  // every size the source held (for QIcon)
    bool shared = false;     // LoadIcon / LoadCursor / LR_SHARED: DestroyIcon leaves it
    int cursorShape = -1;    // standard cursor: a Qt::CursorShape
};

struct DcState {
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    Bitmap* bitmap = nullptr;
    Palette* palette = nullptr;
    COLORREF text = RGB(0, 0, 0);
    COLORREF bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFill = ALTERNATE;
    UINT align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int mapMode = MM_TEXT;
    POINT wOrg{0, 0}, vOrg{0, 0};
    SIZE wExt{1, 1}, vExt{1, 1};
    POINT brushOrg{0, 0};
    POINT pos{0, 0};
    bool hasClip = false;
    QRegion clip;            // device coordinates
    COLORREF dcBrush = RGB(255, 255, 255);
    COLORREF dcPen = RGB(0, 0, 0);
};

struct DC : Handle {
    enum Type { Memory, Image, Display, Printer, Info };
    explicit DC(Type t) : Handle(Kind::DC), type(t) {}
    ~DC() override;
    Type type;
    DcState st;
    std::vector<DcState> saved;
    // Image contexts.
    QImage* ext = nullptr;
    QPoint extOrigin;
    bool hasExtClip = false;
    QRect extClip;           // device coordinates
    // Printer contexts.
    std::unique_ptr<PrintTarget> print;
    QImage page;
    bool inDoc = false, inPage = false;
    QRect drawn;             // device rectangles touched since the last reset
    CDC* permanent = nullptr;
    CDC* temporary = nullptr;
    HDC handle() { return reinterpret_cast<HDC>(static_cast<Handle*>(this)); }
};
DC* ToDC(HDC hdc);
// Selects an object into a context, keeping references right; returns the
// previous object's handle (NULL when it was deleted meanwhile); `ok` false on refusal.
HGDIOBJ SelectInto(DC* dc, Object* o, bool* ok);
void ReleaseState(DcState& st);
void RetainState(DcState& st);
DC* NewDC(DC::Type type);
// A point attribute of a context: set (or moved by x, y when `offset`) returning the old value.
BOOL SetPointField(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset);
BOOL GetPointField(HDC hdc, POINT DcState::*field, LPPOINT out);

// ---- stock objects
Object* Stock(int index);
Bitmap* DefaultBitmap();     // the 1 x 1 monochrome bitmap of a new memory context
Font* SystemFont();

// ---- surfaces
struct Surface {
    QImage* img = nullptr;   // null: nothing to draw on
    QPoint origin;           // image pixel of device (0, 0)
    QRect bounds;            // device rectangle backed by the image
    bool mono = false;
    Bitmap* bmp = nullptr;
    explicit operator bool() const { return img != nullptr; }
    QRgb* Pixel(int x, int y) const
    {
        return reinterpret_cast<QRgb*>(img->scanLine(y + origin.y())) + x + origin.x();
    }
};
Surface SurfaceOf(DC* dc);
// Device area that drawing may touch: the surface and the clip region.
QRegion Visible(DC* dc, const Surface& s);
// Records a drawn device rectangle: the drawn area, DIB-section bits, monochrome purity.
// `pure`: every pixel drawn is already black or white (a monochrome surface needs no pass).
void Touched(DC* dc, const Surface& s, const QRect& r, bool pure = false);

// Clip test for pixel-by-pixel work.
class Clipper {
public:
    explicit Clipper(const QRegion& r);
    bool Contains(int x, int y) const;
    const QRect& Bounds() const { return m_bounds; }
    bool Empty() const { return m_rects.empty(); }
    const std::vector<QRect>& Rects() const { return m_rects; }

private:
    std::vector<QRect> m_rects;
    QRect m_bounds;
};

// ---- colours
inline QRgb Opaque(QRgb c) { return 0xFF000000u | (c & 0xFFFFFFu); }
inline QRgb RefToRgb(COLORREF c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF RgbToRef(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
// Nearest of black and white.
inline QRgb ToMono(QRgb c)
{
    int r = qRed(c), g = qGreen(c), b = qBlue(c);
    long toBlack = (long)r * r + (long)g * g + (long)b * b;
    long toWhite = (long)(255 - r) * (255 - r) + (long)(255 - g) * (255 - g) + (long)(255 - b) * (255 - b);
    return toWhite <= toBlack ? 0xFFFFFFFFu : 0xFF000000u;
}
// The colour a context's surface gets for a COLORREF (palette indexes, monochrome).
QRgb Realize(DC* dc, const Surface& s, COLORREF c);
COLORREF ResolveRef(DC* dc, COLORREF c);
// Binary and ternary raster operations on 24-bit values.
uint32_t Rop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d);
inline uint8_t Rop2Table(int rop2)
{
    // Ternary table of a binary code (pattern = pen, destination), source ignored.
    int t = (rop2 - 1) & 15;
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (t & (1 << ((((i >> 2) & 1) << 1) | (i & 1))))
            r |= (uint8_t)(1 << i);
    return r;
}

// ---- brush patterns realised for a surface
struct Pattern {
    bool none = true;        // null brush
    int w = 1, h = 1;
    std::vector<QRgb> px;
    std::vector<uint8_t> opaque;  // empty: every pixel drawn
    POINT org{0, 0};
    bool At(int x, int y, QRgb& out) const
    {
        int ix = (x - org.x) % w, iy = (y - org.y) % h;
        if (ix < 0) ix += w;
        if (iy < 0) iy += h;
        int i = iy * w + ix;
        if (!opaque.empty() && !opaque[(size_t)i])
            return false;
        out = px[(size_t)i];
        return true;
    }
};
// `forShape`: hatch backgrounds follow the background mode (else always opaque).
Pattern MakePattern(DC* dc, const Surface& s, Brush* b, bool forShape);
Pattern SolidPattern(QRgb c);

// ---- coordinates
QPoint ToDevice(DC* dc, int x, int y);
QPoint ToLogical(DC* dc, int x, int y);
// Device length of a logical length along x (for pen widths): always >= 0.
int DeviceLengthX(DC* dc, int len);
// Device rectangle of a logical one, normalised.
QRect DeviceRect(DC* dc, int l, int t, int r, int b);

// ---- painting helpers
// Fills device rectangle `r` (clipped) with a pattern and a ternary raster table over P and D.
void FillPattern(DC* dc, const Surface& s, const QRect& r, const Pattern& p, uint8_t ropTable);
// Renders `draw` into a coverage mask over device rect `box` and paints covered
// pixels from `p` through the binary raster code `rop2` (antialiased coverage blends).
template <class F>
void PaintMask(DC* dc, const Surface& s, QRect box, bool antialias, const Pattern& p, int rop2, F draw);
void ApplyMask(DC* dc, const Surface& s, const QImage& mask, QPoint at, const Pattern& p, int rop2);
// Block transfer between device rectangles given by a corner and signed extents
// (opposite signs mirror); `src` may be NULL when the operation uses no source.
bool Blt(DC* dst, QPoint p0, int dw, int dh, DC* src, QPoint q0, int sw, int sh, DWORD rop, bool allowStretch);
QSize ScreenSize();
QRect ScreenWorkArea();

// Fills a device rectangle with a brush through a ternary table over P and D.
void FillWithBrush(DC* dc, const QRect& r, Brush* b, uint8_t table);

// ---- fonts and text
bool HaveGui();
// The Qt font of the context's selected font at its device size; `antialias`
// follows the surface (never on monochrome) and the font's quality.
QFont DeviceFont(DC* dc, const Surface& s, bool* antialias = nullptr);
// Draws one line of text with its top-left corner at a device point, in the
// context's text colour or `color`, without background; `prefix` handles "&"
// (underlining the next character unless `hidePrefix`). Returns the width drawn.
int PaintTextLine(DC* dc, const Surface& s, QPoint topLeft, const QString& text, bool prefix,
                  bool hidePrefix, COLORREF color);
// Removes prefix marks: "&x" -> "x" (x underlined), "&&" -> "&"; positions of underlined characters.
QString StripPrefix(const QString& text, std::vector<int>* underlined);

// ---- resources
constexpr WORD kResCursor = 1, kResBitmap = 2, kResIcon = 3, kResGroupCursor = 12, kResGroupIcon = 14;
bool LoadResourceBytes(HINSTANCE inst, LPCSTR type, LPCSTR name, std::vector<BYTE>& out);
bool ReadHostFile(const char* windowsPath, std::vector<BYTE>& out);

// ---- bitmaps
Bitmap* NewBitmap(int w, int h, int bpp);
Bitmap* BitmapFromDib(const Dib& dib, bool keepDib, bool monochrome);
// LoadImage for IMAGE_BITMAP.
HBITMAP LoadBitmapImage(HINSTANCE inst, LPCSTR name, int cx, int cy, UINT flags);
HICON NewIconFromImages(const QImage& color, const QImage& mask, bool isIcon, QPoint hot);
Icon* ToIcon(HICON h);
// Draws an icon scaled to cx x cy at device point (x, y).
bool PaintIcon(DC* dc, Icon* icon, int x, int y, int cx, int cy, UINT flags);

template <class F>
void PaintMask(DC* dc, const Surface& s, QRect box, bool antialias, const Pattern& p, int rop2, F draw)
{
    box = box.intersected(Visible(dc, s).boundingRect());
    if (box.isEmpty() || p.none)
        return;
    QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, antialias);
        painter.setRenderHint(QPainter::TextAntialiasing, antialias);
        painter.translate(-box.topLeft());
        draw(painter);
    }
    ApplyMask(dc, s, mask, box.topLeft(), p, rop2);
}

} // namespace vafx::gdi
