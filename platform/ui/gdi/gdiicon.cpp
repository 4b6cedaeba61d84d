// Icons and cursors: .ico/.cur reading, standard icons and cursors, drawing,
// copies, LoadImage / CopyImage, and DrawState.
#include "ui/gdi/gdiint.h"

#include <QCursor>
#include <QPainterPath>

#include <cstring>
#include <map>
#include <mutex>

namespace vafx::gdi {

namespace {

// One decoded image of an icon file. inverted is set when a pixel is transparent in the AND mask
// but has a non-zero colour, i.e. a pixel that XORs the screen. hot is filled only for cursors.
struct IconImage {
    int w = 0, h = 0, bpp = 0;
    QImage color;            // ARGB32, straight alpha
    QImage mask;             // RGB32 black/white, white = transparent
    bool inverted = false;
    QPoint hot;
};

// memcpy reads unaligned file bytes in host byte order without aliasing a BYTE buffer as T.
template <class T> T Get(const BYTE* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Alpha below 128 gives a white (transparent) mask pixel: alpha 127 becomes white, 128 becomes
// black.
QImage MaskFromAlpha(const QImage& color)
{
    QImage m(color.size(), QImage::Format_RGB32);
    for (int y = 0; y < color.height(); ++y) {
        const QRgb* c = reinterpret_cast<const QRgb*>(color.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(m.scanLine(y));
        for (int x = 0; x < color.width(); ++x)
            o[x] = qAlpha(c[x]) < 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return m;
}

// One image of an icon file: PNG or DIB (XOR picture followed by the AND mask).
bool ReadIconImage(const BYTE* p, size_t size, IconImage& out)
{
    static const BYTE png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // A PNG entry carries its own alpha, so its mask is derived from alpha and the image is never
    // inverted.
    if (size >= 8 && std::memcmp(p, png, 8) == 0) {
        QImage img = QImage::fromData(p, (int)size, "PNG");
        if (img.isNull())
            return false;
        out.color = img.convertToFormat(QImage::Format_ARGB32);
        out.mask = MaskFromAlpha(out.color);
        out.w = img.width();
        out.h = img.height();
        out.bpp = 32;
        return true;
    }
    // The DIB path needs at least a 40-byte header, and the declared header size must fit inside
    // the entry.
    if (size < 40)
        return false;
    DWORD hsize = Get<DWORD>(p);
    if (hsize < 40 || hsize > size)
        return false;
    LONG fullHeight = Get<LONG>(p + 8);
    WORD bpp = Get<WORD>(p + 14);
    DWORD compression = Get<DWORD>(p + 16), clrUsed = Get<DWORD>(p + 32);
    // biHeight covers the XOR picture and the AND mask stacked, so it must be positive and even: a
    // 32x32 icon stores 64.
    if (fullHeight <= 0 || fullHeight % 2)
        return false;
    // A copy with the height halved lets DibReadPacked decode only the XOR picture and leave the
    // original bytes untouched.
    std::vector<BYTE> patched(p, p + size);
    LONG half = fullHeight / 2;
    std::memcpy(patched.data() + 8, &half, sizeof(half));
    Dib dib;
    if (!DibReadPacked(patched.data(), patched.size(), dib))
        return false;
    // at is the offset of the AND mask: header, colour table, bitfield masks, then the XOR rows. A
    // 4 bpp image with biClrUsed 0 has 16 entries, i.e. 64 bytes of table.
    size_t colors = bpp <= 8 ? (clrUsed ? clrUsed : (1u << bpp)) : 0;
    size_t at = hsize + colors * 4 + (compression == BI_BITFIELDS && hsize == 40 ? 12 : 0) +
                (size_t)dib.Stride() * (size_t)dib.height;
    int w = dib.width, h = dib.height;
    out.w = w;
    out.h = h;
    out.bpp = bpp;
    QImage rgb = DibToImage(dib, bpp == 32);
    // alpha is true only when DibToImage returned ARGB32; then the AND mask is ignored in favour
    // of alpha.
    bool alpha = rgb.format() == QImage::Format_ARGB32;
    out.color = rgb.convertToFormat(QImage::Format_ARGB32);
    out.mask = QImage(w, h, QImage::Format_RGB32);
    size_t mstride = (size_t)DibStride(w, 1);
    // The mask rows are 1 bpp. If the full mask does not fit in the entry, row stays null and
    // every pixel counts as opaque.
    bool haveMask = at + mstride * (size_t)h <= size;
    for (int y = 0; y < h; ++y) {
        // DIB rows are stored bottom-up, so output row y reads file row h - 1 - y.
        const BYTE* row = haveMask ? p + at + mstride * (size_t)(h - 1 - y) : nullptr;
        QRgb* m = reinterpret_cast<QRgb*>(out.mask.scanLine(y));
        QRgb* c = reinterpret_cast<QRgb*>(out.color.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Bit 7 is the leftmost pixel: x = 0 reads bit 7 of byte 0, and x = 9 reads bit 6 of
            // byte 1.
            bool transparent = row ? (row[x >> 3] >> (7 - (x & 7))) & 1 : false;
            if (alpha) {
                transparent = qAlpha(c[x]) < 128;
            } else if (transparent) {
                // A transparent pixel with colour keeps that colour and marks the image inverted;
                // a black one becomes fully transparent 0.
                if (c[x] & 0xFFFFFFu)
                    out.inverted = true;
                else
                    c[x] = 0;
            }
            m[x] = transparent ? 0xFFFFFFFFu : 0xFF000000u;
            // Opaque pixels of a picture without alpha get alpha 255, so later alpha tests treat
            // them as visible.
            if (!alpha && !transparent)
                c[x] |= 0xFF000000u;
        }
    }
    return true;
}

// The file is a 6-byte header (reserved 0, type 1 for icons or 2 for cursors, count) followed by
// 16-byte directory entries. Unreadable entries are skipped, and the call fails only when none is
// left.
bool ReadIconFile(const BYTE* p, size_t size, std::vector<IconImage>& out, bool* isCursor)
{
    if (size < 6)
        return false;
    WORD reserved = Get<WORD>(p), type = Get<WORD>(p + 2), count = Get<WORD>(p + 4);
    if (reserved != 0 || (type != 1 && type != 2) || count == 0 || size < 6 + 16u * count)
        return false;
    *isCursor = type == 2;
    for (int i = 0; i < count; ++i) {
        const BYTE* e = p + 6 + 16 * i;
        DWORD bytes = Get<DWORD>(e + 8), offset = Get<DWORD>(e + 12);
        // The test is written as bytes > size - offset so that offset + bytes cannot overflow.
        if (offset >= size || bytes > size - offset)
            continue;
        IconImage img;
        if (!ReadIconImage(p + offset, bytes, img))
            continue;
        // Bytes 4 and 6 of a cursor entry hold the hotspot; they are read for cursors only.
        if (type == 2)
            img.hot = QPoint(Get<WORD>(e + 4), Get<WORD>(e + 6));
        out.push_back(std::move(img));
    }
    return !out.empty();
}

// The entry that suits cx x cy best: the exact size, else the smallest larger
// one, else the largest; deeper colour first among equals.
const IconImage& Best(const std::vector<IconImage>& imgs, int cx, int cy)
{
    const IconImage* best = &imgs[0];
    // The tuple compares lexicographically. A smaller image's distance is 100000 plus its
    // shortfall, so any larger image wins over it, and among smaller ones the largest wins. Asking
    // for 32 from 16, 48 and 64 gives 48 (distance 16 against 32 and 100016). imgs must not be
    // empty.
    auto score = [&](const IconImage& i) {
        long exact = (i.w == cx && i.h == cy) ? 0 : 1;
        long dist = i.w >= cx ? i.w - cx : 100000 + cx - i.w;
        return std::make_tuple(exact, dist, -i.bpp);
    };
    // The comparison is strict, so on a complete tie the earlier entry stays chosen.
    for (const IconImage& i : imgs)
        if (score(i) < score(*best))
            best = &i;
    return *best;
}

// A cx or cy of 0 or less, or one equal to the source size, keeps that dimension as it is. Any
// other size rescales colour and mask together.
Icon* MakeIcon(const IconImage& src, int cx, int cy, bool isIcon)
{
    Icon* icon = new Icon;
    icon->isIcon = isIcon;
    icon->hasInverted = src.inverted;
    icon->hotspot = src.hot;
    if ((cx <= 0 || cx == src.w) && (cy <= 0 || cy == src.h)) {
        icon->color = src.color;
        icon->mask = src.mask;
    } else {
        int w = cx > 0 ? cx : src.w, h = cy > 0 ? cy : src.h;
        // The hotspot is scaled in proportion: (10, 4) in a 32x32 image becomes (5, 2) at 16x16.
        // std::max keeps a zero-size source from dividing by zero.
        icon->hotspot = QPoint(src.hot.x() * w / std::max(1, src.w), src.hot.y() * h / std::max(1, src.h));
        // Inverted icons are scaled by nearest pixel so colour and mask stay paired. Other icons
        // are scaled smoothly in premultiplied form, and the mask is rebuilt from the new alpha.
        if (src.inverted) {
            icon->color = src.color.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            icon->mask = src.mask.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        } else {
            QImage pm = src.color.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            icon->color = pm.convertToFormat(QImage::Format_ARGB32);
            icon->mask = MaskFromAlpha(icon->color);
        }
    }
    return icon;
}

// Registers the icon and returns its handle; the Icon is reached through its Handle base.
HICON Out(Icon* icon)
{
    Register(icon);
    return reinterpret_cast<HICON>(static_cast<Handle*>(icon));
}

// Works on a copy. Only pixels with some alpha are changed: their RGB comes from ToMono, and their
// alpha is kept.
QImage MonoColor(const QImage& color)
{
    QImage out = color.copy();
    for (int y = 0; y < out.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(p[x]))
                p[x] = (ToMono(p[x]) & 0xFFFFFFu) | (p[x] & 0xFF000000u);
    }
    return out;
}

// ---- standard icons and cursors ---------------------------------------------------------------

QImage DrawStandardIcon(int id, int size)
{
    // Drawing uses a 32-unit design grid scaled by size / 32, so size 48 gives a scale of 1.5. The
    // background stays transparent.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(0);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    double s = size / 32.0;
    p.scale(s, s);
    auto circle = [&](QColor c) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(c);
        p.drawEllipse(QRectF(2, 2, 28, 28));
    };
    switch (id) {
    case 32513:  // error: red disc with a white cross
        circle(QColor(200, 30, 30));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
        break;
    case 32514:  // question: blue disc with a question mark
    case 32516:  // information: blue disc with an "i"
        circle(QColor(30, 90, 200));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        if (id == 32516) {
            p.drawEllipse(QRectF(14, 6.5, 4, 4));
            p.drawRect(QRectF(14, 13, 4, 12));
        } else {
            QPainterPath q;
            q.moveTo(11, 12);
            q.arcTo(QRectF(11, 6, 10, 10), 180, -250);
            q.lineTo(16, 19);
            p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(q);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(14.2, 22, 3.6, 3.6));
        }
        break;
    case 32515: {  // warning: yellow triangle with "!"
        QPolygonF tri;
        tri << QPointF(16, 2) << QPointF(30, 29) << QPointF(2, 29);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(250, 200, 20));
        p.drawPolygon(tri);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(14.5, 10, 3, 11));
        p.drawEllipse(QRectF(14.3, 23, 3.4, 3.4));
        break;
    }
    default:  // application: a small window
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 5.5, 25, 21));
        p.setBrush(QColor(0, 84, 166));
        p.drawRect(QRectF(3.5, 5.5, 25, 5));
        break;
    }
    p.end();
    return img;
}

// Maps a standard cursor id to a Qt cursor shape as an int, or -1 for an unknown id. LoadIconImage
// uses it both to decide whether an id is standard and as the cursor's shape.
int ShapeOf(int id)
{
    switch (id) {
    case 32512: return Qt::ArrowCursor;
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32640: return Qt::SizeAllCursor;
    case 32641: return Qt::ArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    }
    return -1;
}

// The same arrow picture serves every standard cursor; the stored shape, not this picture, picks
// the Qt cursor.
QImage DrawArrowCursor()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(0);
    QPainter p(&img);
    QPolygon arrow;
    arrow << QPoint(0, 0) << QPoint(0, 16) << QPoint(4, 12) << QPoint(7, 19) << QPoint(9, 18) << QPoint(6, 11)
          << QPoint(11, 11);
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.end();
    return img;
}

// Shared icons: LoadIcon, LoadCursor and LR_SHARED hand out one handle per resource.
std::mutex& SharedLock()
{
    // Guards SharedIcons; it is held for the lookup and for the insert, not across the load in
    // between.
    static std::mutex m;
    return m;
}

// The key is instance, name key, requested cx and cy, and a flag word, so one resource loaded at
// two sizes gives two entries.
std::map<std::tuple<HINSTANCE, std::string, int, int, int>, Icon*>& SharedIcons()
{
    // Shared icons live as long as the process (never destroyed, as on Windows).
    static auto* m = new std::map<std::tuple<HINSTANCE, std::string, int, int, int>, Icon*>;
    return *m;
}

// Integer ids become "#" plus the number, e.g. "#32512". String names are upper-cased, so "MyIcon"
// and "MYICON" share one entry.
std::string NameKey(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string((unsigned)(uintptr_t)name);
    QByteArray up = QByteArray(name).toUpper();
    return std::string(up.constData());
}

// family keeps every decoded image at its own size beside the chosen one; IconToQIcon hands them
// to Qt.
Icon* FinishIcon(Icon* icon, const std::vector<IconImage>& all)
{
    for (const IconImage& i : all)
        icon->family.push_back(i.color);
    return icon;
}

// Loads an icon or cursor by resource, file or standard id at cx x cy (0: as the
// chosen image is); `shared` caches it per module and name.
HICON LoadIconImage(HINSTANCE inst, LPCSTR name, bool cursor, int cx, int cy, UINT flags)
{
    // A null name fails before the cache is consulted.
    if (!name)
        return nullptr;
    bool shared = (flags & LR_SHARED) != 0;
    bool fromFile = (flags & LR_LOADFROMFILE) != 0;
    auto key = std::make_tuple(inst, NameKey(name), cx, cy, (int)(cursor ? 1 : 0) | (int)(flags & LR_MONOCHROME));
    if (shared && !fromFile) {
        std::lock_guard<std::mutex> lock(SharedLock());
        auto it = SharedIcons().find(key);
        // Find confirms the cached icon is still registered before its handle is returned again.
        if (it != SharedIcons().end() && Find(it->second))
            return reinterpret_cast<HICON>(static_cast<Handle*>(it->second));
    }
    Icon* icon = nullptr;
    // Standard means a null instance, not loading from a file, and an integer id: for cursors one
    // that ShapeOf knows, for icons one from 32512 to 32518.
    bool standard = !inst && !fromFile && IS_INTRESOURCE(name) &&
                    (cursor ? ShapeOf((int)(uintptr_t)name) >= 0 : (uintptr_t)name >= 32512 && (uintptr_t)name <= 32518);
    if (standard) {
        int id = (int)(uintptr_t)name;
        if (cursor) {
            int shape = ShapeOf(id);
            icon = new Icon;
            icon->isIcon = false;
            icon->cursorShape = shape;
            icon->color = DrawArrowCursor();
            icon->mask = MaskFromAlpha(icon->color);
        } else {
            // Standard icons are drawn at the requested width, or at SM_CXICON when cx is 0 or
            // less; a different positive cy stretches the picture to that height.
            int size = cx > 0 ? cx : GetSystemMetrics(SM_CXICON);
            icon = new Icon;
            icon->color = DrawStandardIcon(id, size);
            if (cy > 0 && cy != size)
                icon->color = icon->color.scaled(size, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            icon->mask = MaskFromAlpha(icon->color);
            // Drawn 16 and 32 pixel versions go into family for Qt's use.
            icon->family.push_back(DrawStandardIcon(id, 16));
            icon->family.push_back(DrawStandardIcon(id, 32));
        }
    } else {
        std::vector<BYTE> bytes;
        // Files are read from the host path; resources come from the icon or cursor group under
        // the name.
        bool ok = fromFile ? ReadHostFile(name, bytes)
                           : LoadResourceBytes(inst, MAKEINTRESOURCE(cursor ? kResGroupCursor : kResGroupIcon), name, bytes);
        if (!ok) {
            // The last error is set only for a missing resource, not for a missing file.
            if (!fromFile)
                SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        std::vector<IconImage> imgs;
        bool isCursor = false;
        if (!ReadIconFile(bytes.data(), bytes.size(), imgs, &isCursor))
            return nullptr;
        // The metric sizes only steer Best. MakeIcon gets the caller's cx and cy, so 0 keeps the
        // chosen image's own size.
        int want = cx > 0 ? cx : GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
        int wantH = cy > 0 ? cy : GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
        const IconImage& best = Best(imgs, want, wantH);
        icon = FinishIcon(MakeIcon(best, cx, cy, !cursor), imgs);
    }
    // Monochrome applies to standard and loaded icons alike, after sizing.
    if (flags & LR_MONOCHROME)
        icon->color = MonoColor(icon->color);
    // A shared icon is never freed by DestroyIcon or CopyImage.
    icon->shared = shared;
    HICON h = Out(icon);
    // Only after the handle exists is the icon stored, so the next shared load of the same key
    // returns this handle.
    if (shared && !fromFile) {
        std::lock_guard<std::mutex> lock(SharedLock());
        SharedIcons()[key] = icon;
    }
    return h;
}

// The icon's pictures at w x h (cached for the last size asked).
struct Scaled {
    QImage color, mask;
};

// The stored images are returned when the size already matches. Inverted icons scale by nearest
// pixel; others scale smoothly in premultiplied form and get a mask rebuilt from alpha.
Scaled ScaledIcon(Icon* icon, int w, int h)
{
    if (icon->color.width() == w && icon->color.height() == h)
        return Scaled{icon->color, icon->mask};
    if (icon->hasInverted)
        return Scaled{icon->color.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                      icon->mask.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)};
    QImage c = icon->color.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                   .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32);
    return Scaled{c, MaskFromAlpha(c)};
}

} // namespace

// Callers treat a null result as "not an icon handle".
Icon* ToIcon(HICON h) { return As<Icon>(h, Kind::Icon); }

// With no mask given, the mask is built from alpha. A white mask pixel keeps its colour and marks
// the icon inverted only when a caller-supplied mask meets an opaque, non-black colour; otherwise
// the colour is cleared to transparent 0.
HICON NewIconFromImages(const QImage& color, const QImage& mask, bool isIcon, QPoint hot)
{
    Icon* icon = new Icon;
    icon->isIcon = isIcon;
    icon->hotspot = hot;
    icon->color = color.convertToFormat(QImage::Format_ARGB32);
    icon->mask = mask.isNull() ? MaskFromAlpha(icon->color) : mask.convertToFormat(QImage::Format_RGB32);
    // Both loops stop at the smaller of the two images, so pixels beyond a smaller mask are left
    // as they are.
    for (int y = 0; y < icon->color.height() && y < icon->mask.height(); ++y) {
        QRgb* c = reinterpret_cast<QRgb*>(icon->color.scanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(icon->mask.constScanLine(y));
        for (int x = 0; x < icon->color.width() && x < icon->mask.width(); ++x) {
            if (m[x] & 0xFFFFFFu) {
                if (c[x] & 0xFFFFFFu && qAlpha(c[x]) == 255 && !mask.isNull())
                    icon->hasInverted = true;
                else
                    c[x] = 0;
            }
        }
    }
    // The icon's own picture is its only family member.
    icon->family.push_back(icon->color);
    return Out(icon);
}

// Always returns true, including when there is no surface or the size is empty and nothing is
// drawn. Drawing is clipped to the visible region intersected with the target rectangle.
bool PaintIcon(DC* dc, Icon* icon, int x, int y, int cx, int cy, UINT flags)
{
    Surface s = SurfaceOf(dc);
    if (!s)
        return true;
    if (cx <= 0 || cy <= 0)
        return true;
    Scaled sc = ScaledIcon(icon, cx, cy);
    QRect area(x, y, cx, cy);
    QRegion vis = Visible(dc, s).intersected(area);
    bool useMask = flags & DI_MASK, useImage = flags & DI_IMAGE;
    for (const QRect& q : vis) {
        for (int py = q.top(); py <= q.bottom(); ++py) {
            QRgb* d = s.Pixel(q.left(), py);
            const QRgb* c = reinterpret_cast<const QRgb*>(sc.color.constScanLine(py - y)) + (q.left() - x);
            const QRgb* m = reinterpret_cast<const QRgb*>(sc.mask.constScanLine(py - y)) + (q.left() - x);
            for (int i = 0; i < q.width(); ++i) {
                QRgb dst = d[i];
                // With DI_NORMAL, a straight-alpha pixel is blended: a = 128 of red 255 over black
                // gives (255 * 128 + 127) / 255 = 128.
                if (useMask && useImage) {
                    if (icon->hasInverted) {
                        // Inverted icons AND and XOR: a white mask keeps the destination and a
                        // black one clears it, then the colour is XORed on, so a white colour over
                        // a white mask inverts the screen.
                        dst = ((m[i] & 0xFFFFFFu) ? dst : 0) ^ (c[i] & 0xFFFFFFu);
                    } else {
                        int a = qAlpha(c[i]);
                        // A fully transparent pixel leaves the destination untouched.
                        if (a == 0)
                            continue;
                        if (a == 255)
                            dst = c[i];
                        else
                            dst = qRgb((qRed(c[i]) * a + qRed(dst) * (255 - a) + 127) / 255,
                                       (qGreen(c[i]) * a + qGreen(dst) * (255 - a) + 127) / 255,
                                       (qBlue(c[i]) * a + qBlue(dst) * (255 - a) + 127) / 255);
                    }
                } else if (useMask) {
                    // Mask only: black mask pixels turn the destination black, and white ones
                    // leave it as it is.
                    dst &= m[i] | 0xFF000000u;
                } else if (useImage) {
                    // Image only: the colour is copied wherever alpha is non-zero, and black is
                    // written elsewhere.
                    dst = qAlpha(c[i]) ? c[i] : 0;
                }
                d[i] = Opaque(dst);
            }
        }
    }
    // Only the bounding box of what was painted is reported.
    Touched(dc, s, vis.boundingRect());
    return true;
}

} // namespace vafx::gdi

using namespace vafx;
using namespace vafx::gdi;

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    // Loaded at the system icon size and shared, so repeated calls return one handle, which
    // DestroyIcon does not free.
    return LoadIconImage(instance, name, false, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED);
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    // Cursor sizes of 0 keep the chosen image's own size; Best aims at SM_CXCURSOR when picking
    // it.
    return LoadIconImage(instance, name, true, 0, 0, LR_SHARED);
}

// Loaded from a file and not shared, so each call makes a new cursor that the caller destroys.
HCURSOR LoadCursorFromFile(LPCSTR path) { return LoadIconImage(nullptr, path, true, 0, 0, LR_LOADFROMFILE); }

BOOL DestroyIcon(HICON h)
{
    Icon* icon = ToIcon(h);
    if (!icon)
        return FALSE;
    // Shared icons report success but stay alive, since the cache still hands out their handle.
    if (icon->shared)
        return TRUE;
    Unregister(icon);
    delete icon;
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

HICON CopyIcon(HICON h)
{
    Icon* icon = ToIcon(h);
    if (!icon)
        return nullptr;
    // The copy duplicates every field, then drops the shared flag so it can be destroyed.
    Icon* copy = new Icon(*icon);
    copy->shared = false;
    return Out(copy);
}

HICON CreateIconIndirect(PICONINFO info)
{
    if (!info)
        return nullptr;
    Bitmap* mask = As<Bitmap>(info->hbmMask, Kind::Bitmap);
    Bitmap* color = As<Bitmap>(info->hbmColor, Kind::Bitmap);
    // A mask bitmap is required; the colour bitmap is optional.
    if (!mask)
        return nullptr;
    // DIB bitmaps are synced from their bits first so img reflects what the caller wrote.
    if (mask->isDib)
        mask->SyncFromBits();
    QImage m = mask->img, c;
    if (color) {
        if (color->isDib)
            color->SyncFromBits();
        c = color->img.convertToFormat(QImage::Format_ARGB32);
        // A 32-bit DIB colour is decoded again with alpha, and kept when DibToImage yields ARGB32.
        if (color->isDib && color->dib.bitCount == 32) {
            QImage withAlpha = DibToImage(color->dib, true);
            if (withAlpha.format() == QImage::Format_ARGB32)
                c = withAlpha;
        }
    } else {
        // A monochrome icon: the AND mask above the XOR picture.
        int h = m.height() / 2;
        // Without colour, the mask bitmap is double height, e.g. 32x64 gives h = 32: the top half
        // is the AND mask, the bottom half the XOR picture.
        c = m.copy(0, h, m.width(), h).convertToFormat(QImage::Format_ARGB32);
        m = m.copy(0, 0, m.width(), h);
    }
    // Unless the colour carries real alpha, every pixel is made opaque. Then NewIconFromImages
    // marks a white-mask pixel with non-black colour as inverted, and clears white-mask pixels
    // that are black.
    if (c.format() == QImage::Format_ARGB32 && color && color->isDib && color->dib.bitCount == 32 &&
        c.hasAlphaChannel()) {
        // Colour with alpha: transparency comes from the alpha values.
    } else {
        for (int y = 0; y < c.height(); ++y) {
            QRgb* p = reinterpret_cast<QRgb*>(c.scanLine(y));
            for (int x = 0; x < c.width(); ++x)
                p[x] |= 0xFF000000u;
        }
    }
    return NewIconFromImages(c, m, info->fIcon != FALSE, QPoint((int)info->xHotspot, (int)info->yHotspot));
}

BOOL GetIconInfo(HICON h, PICONINFO info)
{
    Icon* icon = ToIcon(h);
    if (!icon || !info)
        return FALSE;
    // New bitmaps are made at the icon's current size, a 1 bpp mask and a 32 bpp colour. Both are
    // published and their handles written to info.
    int w = icon->color.width(), ht = icon->color.height();
    Bitmap* mask = NewBitmap(w, ht, 1);
    Bitmap* color = NewBitmap(w, ht, 32);
    // If either bitmap cannot be made, both are freed and info is left unchanged.
    if (!mask || !color) {
        delete mask;
        delete color;
        return FALSE;
    }
    for (int y = 0; y < ht; ++y) {
        const QRgb* c = reinterpret_cast<const QRgb*>(icon->color.constScanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(icon->mask.constScanLine(y));
        QRgb* mo = reinterpret_cast<QRgb*>(mask->img.scanLine(y));
        QRgb* co = reinterpret_cast<QRgb*>(color->img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            bool transparent = (m[x] & 0xFFFFFFu) != 0;
            mo[x] = transparent ? 0xFFFFFFFFu : 0xFF000000u;
            // Transparent pixels come out black in the colour bitmap unless the icon is inverted,
            // in which case their XOR colour is kept.
            co[x] = transparent && !icon->hasInverted ? 0xFF000000u : Opaque(c[x]);
        }
    }
    info->fIcon = icon->isIcon;
    info->xHotspot = (DWORD)icon->hotspot.x();
    info->yHotspot = (DWORD)icon->hotspot.y();
    info->hbmMask = reinterpret_cast<HBITMAP>(HandleOf(Publish(mask)));
    info->hbmColor = reinterpret_cast<HBITMAP>(HandleOf(Publish(color)));
    return TRUE;
}

// The UINT step argument is ignored. A cx or cy of 0 takes the system metric with DI_DEFAULTSIZE,
// otherwise the icon's own size.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH flickerFree, UINT flags)
{
    DC* dc = ToDC(hdc);
    Icon* icon = ToIcon(h);
    if (!dc || !icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (cx == 0)
        cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(icon->isIcon ? SM_CXICON : SM_CXCURSOR) : icon->color.width();
    if (cy == 0)
        cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(icon->isIcon ? SM_CYICON : SM_CYCURSOR) : icon->color.height();
    // A flag word with neither DI_MASK nor DI_IMAGE draws both.
    if (!(flags & DI_NORMAL))
        flags |= DI_NORMAL;
    // Both corners go through the DC's mapping, and the rectangle is normalised, so a flipped
    // mapping still gives a positive size.
    QPoint p0 = ToDevice(dc, x, y), p1 = ToDevice(dc, x + cx, y + cy);
    QRect r(QPoint(std::min(p0.x(), p1.x()), std::min(p0.y(), p1.y())),
            QSize(std::abs(p1.x() - p0.x()), std::abs(p1.y() - p0.y())));
    // The background brush fills the logical rectangle through FillRect before the icon is painted
    // over it.
    if (flickerFree) {
        RECT rc{x, y, x + cx, y + cy};
        FillRect(hdc, &rc, flickerFree);
    }
    return PaintIcon(dc, icon, r.x(), r.y(), r.width(), r.height(), flags);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    // Draws at the default system size with mask and image.
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// ---- LoadImage / CopyImage --------------------------------------------------------------------------

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    // A null name fails for every type, without setting an error.
    if (!name)
        return nullptr;
    switch (type) {
    case IMAGE_BITMAP:
        return LoadBitmapImage(instance, name, cx, cy, flags);
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
        bool cursor = type == IMAGE_CURSOR;
        // LR_DEFAULTSIZE fills only the dimensions given as 0; without it, 0 keeps the image's own
        // size.
        if (flags & LR_DEFAULTSIZE) {
            if (cx == 0)
                cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
            if (cy == 0)
                cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
        }
        return LoadIconImage(instance, name, cursor, cx, cy, flags);
    }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags)
{
    // Bitmaps: a cx or cy of 0 or less keeps the source size, and any scaling is by nearest pixel.
    if (type == IMAGE_BITMAP) {
        Bitmap* b = As<Bitmap>(image, Kind::Bitmap);
        if (!b)
            return nullptr;
        if (b->isDib)
            b->SyncFromBits();
        int w = cx > 0 ? cx : b->img.width(), h = cy > 0 ? cy : b->img.height();
        // LR_COPYRETURNORG hands back the same handle when neither the size nor the colours would
        // change.
        if ((flags & LR_COPYRETURNORG) && w == b->img.width() && h == b->img.height() && !(flags & LR_MONOCHROME))
            return image;
        QImage img = (w == b->img.width() && h == b->img.height())
                         ? b->img.copy()
                         : b->img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        Bitmap* copy;
        if (flags & LR_CREATEDIBSECTION) {
            // A DIB section keeps the source's depth; other bitmaps become 1 bpp when monochrome,
            // else 24 bpp. The colour table is reused only for a paletted source at an unchanged
            // depth.
            int depth = b->isDib ? b->dib.bitCount : (b->Mono() ? 1 : 24);
            if (flags & LR_MONOCHROME)
                depth = 1;
            Dib dib = DibFromImage(img, depth, b->isDib && b->dib.bitCount <= 8 && depth == b->dib.bitCount ? &b->dib.colors : nullptr);
            copy = BitmapFromDib(dib, true, false);
        } else {
            // A plain bitmap copy is 1 bpp or 32 bpp, and monochrome copies pass every pixel
            // through ToMono.
            bool mono = (flags & LR_MONOCHROME) || b->Mono();
            copy = NewBitmap(w, h, mono ? 1 : 32);
            if (copy) {
                copy->img = img.convertToFormat(QImage::Format_RGB32);
                if (mono)
                    for (int y = 0; y < h; ++y) {
                        QRgb* p = reinterpret_cast<QRgb*>(copy->img.scanLine(y));
                        for (int x = 0; x < w; ++x)
                            p[x] = ToMono(p[x]);
                    }
            }
        }
        if (!copy)
            return nullptr;
        HANDLE out = HandleOf(Publish(copy));
        // The original is deleted only after the copy has been published, so a failed copy leaves
        // it in place.
        if (flags & LR_COPYDELETEORG)
            DeleteObject(image);
        return out;
    }
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        Icon* icon = ToIcon(reinterpret_cast<HICON>(image));
        if (!icon)
            return nullptr;
        // The icon copy is rescaled only when the size changes, and the original is freed with
        // LR_COPYDELETEORG unless it is shared. An unknown type returns null without an error.
        int w = cx > 0 ? cx : icon->color.width(), h = cy > 0 ? cy : icon->color.height();
        Icon* copy = new Icon(*icon);
        copy->shared = false;
        if (w != icon->color.width() || h != icon->color.height()) {
            Scaled sc = ScaledIcon(icon, w, h);
            copy->color = sc.color;
            copy->mask = sc.mask;
        }
        if (flags & LR_MONOCHROME)
            copy->color = MonoColor(copy->color);
        HICON out = Out(copy);
        if ((flags & LR_COPYDELETEORG) && !icon->shared) {
            Unregister(icon);
            delete icon;
        }
        return out;
    }
    return nullptr;
}

// ---- DrawState ------------------------------------------------------------------------------------------

namespace {

// Pixels that a state drawing treats as ink: for an icon its dark opaque pixels,
// for a bitmap every pixel that is not white.
QImage InkOf(const QImage& color, const QImage* iconMask)
{
    // Ink pixels are opaque white and all others transparent, ready to be used as a mask by
    // ApplyMask.
    QImage ink(color.size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(0);
    for (int y = 0; y < color.height(); ++y) {
        const QRgb* c = reinterpret_cast<const QRgb*>(color.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(ink.scanLine(y));
        for (int x = 0; x < color.width(); ++x) {
            bool on;
            // For icons, ink means alpha of at least 128 and an RGB that ToMono turns black; for
            // bitmaps, any pixel that is not white.
            if (iconMask)
                on = qAlpha(c[x]) >= 128 && (ToMono(c[x]) & 0xFFFFFFu) == 0;
            else
                on = (c[x] & 0xFFFFFFu) != 0xFFFFFFu;
            if (on)
                o[x] = 0xFFFFFFFFu;
        }
    }
    return ink;
}

void PaintInk(DC* dc, const Surface& s, const QImage& ink, QPoint at, UINT state, HBRUSH brush)
{
    // The disabled look draws the ink in the highlight colour offset by (1, 1), then in the shadow
    // colour on top, leaving an embossed edge.
    if (state & DSS_DISABLED) {
        ApplyMask(dc, s, ink, at + QPoint(1, 1), SolidPattern(Realize(dc, s, GetSysColor(COLOR_3DHILIGHT))), R2_COPYPEN);
        ApplyMask(dc, s, ink, at, SolidPattern(Realize(dc, s, GetSysColor(COLOR_3DSHADOW))), R2_COPYPEN);
        return;
    }
    Brush* b = As<Brush>(brush, Kind::Brush);
    // A solid brush supplies the colour; any other brush, or none, falls back to the DC's text
    // colour.
    COLORREF c = b && b->style == BS_SOLID ? b->color : dc->st.text;
    ApplyMask(dc, s, ink, at, SolidPattern(Realize(dc, s, c)), R2_COPYPEN);
}

} // namespace

BOOL DrawState(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy,
               UINT flags)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    Surface s = SurfaceOf(dc);
    // The low nibble holds the DST_ type, and the remaining bits are DSS_ states.
    UINT type = flags & 0x000F;
    UINT state = flags & 0xFFF0;
    QPoint at = ToDevice(dc, x, y);
    switch (type) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
        const char* text = reinterpret_cast<const char*>(data);
        if (!text)
            return FALSE;
        // wdata gives the length in bytes when non-zero, else the text runs to its terminator; it
        // is decoded as UTF-8.
        int len = wdata ? (int)wdata : (int)std::strlen(text);
        QString str = QString::fromUtf8(text, len);
        bool prefix = type == DST_PREFIXTEXT;
        bool hide = (state & DSS_HIDEPREFIX) != 0;
        // Without a surface the call succeeds with nothing drawn. Without a GUI, font metrics are
        // unavailable, so it fails.
        if (!s)
            return TRUE;
        if (!HaveGui())
            return FALSE;
        QFontMetrics fm(DeviceFont(dc, s));
        if (cx == 0)
            cx = fm.horizontalAdvance(prefix ? StripPrefix(str, nullptr) : str);
        if (cy == 0)
            cy = fm.ascent() + fm.descent();
        if (state & DSS_DISABLED) {
            PaintTextLine(dc, s, at + QPoint(1, 1), str, prefix, hide, GetSysColor(COLOR_3DHILIGHT));
            PaintTextLine(dc, s, at, str, prefix, hide, GetSysColor(COLOR_3DSHADOW));
        } else {
            Brush* b = As<Brush>(brush, Kind::Brush);
            // For text, the brush colour is used only with DSS_MONO and a solid brush; otherwise
            // the DC's text colour.
            COLORREF c = (state & DSS_MONO) && b && b->style == BS_SOLID ? b->color : dc->st.text;
            PaintTextLine(dc, s, at, str, prefix, hide, c);
        }
        return TRUE;
    }
    case DST_ICON: {
        Icon* icon = ToIcon(reinterpret_cast<HICON>(data));
        if (!icon)
            return FALSE;
        if (cx == 0)
            cx = icon->color.width();
        if (cy == 0)
            cy = icon->color.height();
        if (!s)
            return TRUE;
        // With no disabled or mono state the icon is drawn normally; otherwise only its ink is
        // painted.
        if (!(state & (DSS_DISABLED | DSS_MONO)))
            return PaintIcon(dc, icon, at.x(), at.y(), cx, cy, DI_NORMAL);
        Scaled sc = ScaledIcon(icon, cx, cy);
        PaintInk(dc, s, InkOf(sc.color, &sc.mask), at, state, brush);
        return TRUE;
    }
    case DST_BITMAP:
    case DST_COMPLEX: {
        QImage picture;
        if (type == DST_BITMAP) {
            Bitmap* b = As<Bitmap>(reinterpret_cast<HBITMAP>(data), Kind::Bitmap);
            if (!b)
                return FALSE;
            if (b->isDib)
                b->SyncFromBits();
            picture = b->img;
        } else {
            // DST_COMPLEX needs a callback and a positive size, since the memory bitmap is made at
            // cx x cy.
            if (!proc || cx <= 0 || cy <= 0)
                return FALSE;
            // The callback draws into a white memory bitmap of cx x cy.
            HDC mem = CreateCompatibleDC(hdc);
            HBITMAP bm = CreateBitmap(cx, cy, 1, 32, nullptr);
            HGDIOBJ old = SelectObject(mem, bm);
            RECT rc{0, 0, cx, cy};
            FillRect(mem, &rc, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            proc(mem, data, wdata, cx, cy);
            // The picture is copied out before the bitmap is deselected and deleted.
            picture = As<Bitmap>(bm, Kind::Bitmap)->img.copy();
            SelectObject(mem, old);
            DeleteObject(bm);
            DeleteDC(mem);
        }
        if (cx == 0)
            cx = picture.width();
        if (cy == 0)
            cy = picture.height();
        if (!s)
            return TRUE;
        // Only the top-left cx x cy of the picture is used.
        QImage part = picture.copy(0, 0, cx, cy);
        if (!(state & (DSS_DISABLED | DSS_MONO))) {
            // In the normal state every pixel is written opaque, so the picture replaces what lay
            // beneath it.
            QImage opaque = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QRegion vis = Visible(dc, s).intersected(QRect(at, part.size()));
            for (const QRect& q : vis)
                for (int py = q.top(); py <= q.bottom(); ++py) {
                    QRgb* d = s.Pixel(q.left(), py);
                    const QRgb* c = reinterpret_cast<const QRgb*>(opaque.constScanLine(py - at.y())) + (q.left() - at.x());
                    for (int i = 0; i < q.width(); ++i)
                        d[i] = Opaque(c[i]);
                }
            Touched(dc, s, vis.boundingRect());
            return TRUE;
        }
        PaintInk(dc, s, InkOf(part, nullptr), at, state, brush);
        return TRUE;
    }
    }
    // Type values with no case above fail.
    return FALSE;
}

// ---- Qt bridge ------------------------------------------------------------------------------------

namespace vafx {

// Returns the icon's colour picture at cx x cy (0 keeps its own size), or a null image for a
// non-icon handle.
QImage IconToImage(HICON h, int cx, int cy)
{
    gdi::Icon* icon = gdi::ToIcon(h);
    if (!icon)
        return QImage();
    int w = cx > 0 ? cx : icon->color.width(), ht = cy > 0 ? cy : icon->color.height();
    QImage c = gdi::ScaledIcon(icon, w, ht).color.copy();
    // Pixels that would invert the screen have no screen to invert here, so they are made opaque
    // and show their colour.
    if (icon->hasInverted) {
        // Pixels that would invert the screen show as their colour.
        for (int y = 0; y < c.height(); ++y) {
            QRgb* p = reinterpret_cast<QRgb*>(c.scanLine(y));
            for (int x = 0; x < c.width(); ++x)
                if (p[x] & 0xFFFFFFu)
                    p[x] |= 0xFF000000u;
        }
    }
    return c;
}

QPixmap IconToPixmap(HICON icon, int cx, int cy) { return QPixmap::fromImage(IconToImage(icon, cx, cy)); }

// The icon at its current size comes first; family images of other sizes are added so Qt can pick
// among them.
QIcon IconToQIcon(HICON h)
{
    gdi::Icon* icon = gdi::ToIcon(h);
    if (!icon)
        return QIcon();
    QIcon out;
    out.addPixmap(QPixmap::fromImage(IconToImage(h)));
    for (const QImage& img : icon->family)
        if (img.size() != icon->color.size())
            out.addPixmap(QPixmap::fromImage(img));
    return out;
}

HICON IconFromImage(const QImage& image, bool isIcon, QPoint hotspot)
{
    if (image.isNull())
        return nullptr;
    // No mask is passed, so the mask comes from alpha and the icon never has inverted pixels.
    return gdi::NewIconFromImages(image.convertToFormat(QImage::Format_ARGB32), QImage(), isIcon, hotspot);
}

int CursorShape(HCURSOR cursor)
{
    gdi::Icon* icon = gdi::ToIcon(cursor);
    // Gives -1 for a non-icon handle and for a cursor without a standard shape.
    return icon ? icon->cursorShape : -1;
}

// A standard shape becomes a Qt shaped cursor, anything else a pixmap cursor with the stored
// hotspot, and an invalid handle the arrow.
QCursor CursorToQCursor(HCURSOR cursor)
{
    gdi::Icon* icon = gdi::ToIcon(cursor);
    if (!icon)
        return QCursor(Qt::ArrowCursor);
    if (icon->cursorShape >= 0)
        return QCursor(static_cast<Qt::CursorShape>(icon->cursorShape));
    return QCursor(QPixmap::fromImage(IconToImage(cursor)), icon->hotspot.x(), icon->hotspot.y());
}

} // namespace vafx
