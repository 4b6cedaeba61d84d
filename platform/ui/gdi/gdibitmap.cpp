// Bitmaps: device bitmaps, DIB sections, DIB transfers, loading from resources and files.
#include "ui/gdi/gdiint.h"

#include <cstring>

namespace vafx::gdi {

namespace {

// Colour tables of the indexed device-bitmap depths.
const std::vector<RGBQUAD>& DevicePalette(int bpp)
{
    // Built once, on first use, from the codec's default tables. Any depth other than 1 or 4 gets
    // the 8-bit table; both callers pass only depths up to 8.
    static const std::vector<RGBQUAD> p1 = DibDefaultPalette(1), p4 = DibDefaultPalette(4), p8 = DibDefaultPalette(8);
    return bpp == 1 ? p1 : bpp == 4 ? p4 : p8;
}

// True only for a table of exactly two entries where one is pure black and the other pure white,
// in either order. The reserved byte is not compared.
bool IsBlackWhite(const std::vector<RGBQUAD>& c)
{
    if (c.size() != 2)
        return false;
    auto is = [](const RGBQUAD& q, BYTE v) { return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v; };
    return (is(c[0], 0) && is(c[1], 255)) || (is(c[0], 255) && is(c[1], 0));
}

// Device bitmap bits: rows padded to 16 bits, top row first, in the bitmap's depth.
int DdbStride(int width, int bpp) { return ((width * bpp + 15) / 16) * 2; }

// Describes a device bitmap as a top-down Dib of its size and depth, with the fixed device table
// for indexed depths. `bits` is left empty for the caller to fill.
Dib DdbLayout(const Bitmap* b)
{
    Dib d;
    d.width = b->img.width();
    d.height = b->img.height();
    d.topDown = true;
    d.bitCount = b->bpp;
    if (b->bpp <= 8)
        d.colors = DevicePalette(b->bpp);
    return d;
}

void ReadDdbBits(Bitmap* b, const BYTE* bits, size_t size)
{
    Dib d = DdbLayout(b);
    // Device rows are padded to 2 bytes and DIB rows to 4, so their lengths can differ: width 10
    // at 24 bits is 30 bytes on the device and 32 in the Dib. Only the smaller count is copied per
    // row.
    size_t stride = (size_t)DdbStride(d.width, d.bitCount);
    d.bits.assign((size_t)d.Stride() * (size_t)d.height, 0);
    // Only rows that fit whole inside `size` are copied; later rows stay zero.
    for (int y = 0; y < d.height && (size_t)(y + 1) * stride <= size; ++y)
        std::memcpy(d.Row(y), bits + (size_t)y * stride, std::min(stride, (size_t)d.Stride()));
    QImage img = DibToImage(d);
    // A failed conversion leaves the bitmap's picture as it was.
    if (!img.isNull())
        b->img = img;
}

void WriteDdbBits(const Bitmap* b, BYTE* bits, size_t size)
{
    // Indexed depths map pixels to the same fixed device table that ReadDdbBits decodes with, so
    // the two functions use one table.
    Dib d = DibFromImage(b->img, b->bpp, b->bpp <= 8 ? &DevicePalette(b->bpp) : nullptr);
    size_t stride = (size_t)DdbStride(d.width, d.bitCount);
    // Rows that would overrun `size` are not written, and those bytes of the caller's buffer keep
    // their old values.
    for (int y = 0; y < d.height && (size_t)(y + 1) * stride <= size; ++y)
        std::memcpy(bits + (size_t)y * stride, d.Row(y), std::min(stride, (size_t)d.Stride()));
}

// Publishes the bitmap and returns its handle. A null bitmap stays a null handle, so callers can
// pass an allocation failure straight through.
HBITMAP Out(Bitmap* b) { return b ? reinterpret_cast<HBITMAP>(HandleOf(Publish(b))) : nullptr; }

// Is a new bitmap for this context monochrome (a memory context holding one)?
bool MonoFor(DC* dc)
{
    // True only for a memory context with a monochrome bitmap selected. A null context, another
    // context type or an empty selection gives false, and callers then pick 32 bits.
    return dc && dc->type == DC::Memory && dc->st.bitmap && dc->st.bitmap->Mono();
}

} // namespace

Bitmap* BitmapFromDib(const Dib& dib, bool keepDib, bool monochrome)
{
    // The picture is converted first; if that fails, no Bitmap is allocated and null is returned.
    // The new Bitmap is not yet published, which Out or Publish does.
    QImage img = DibToImage(dib);
    if (img.isNull())
        return nullptr;
    Bitmap* b = new Bitmap;
    b->img = img;
    // A DIB section keeps the parsed Dib beside the image, at its own depth, which GetDIBits and
    // SyncToBits then use. Other bitmaps keep only the picture, at 1 or 32 bits.
    if (keepDib) {
        b->isDib = true;
        b->dib = dib;
        b->bpp = dib.bitCount;
        // A two-colour DIB section acts as monochrome when its colours are black and white.
        b->mono = dib.bitCount == 1 && IsBlackWhite(dib.colors);
    } else {
        b->mono = monochrome;
        b->bpp = monochrome ? 1 : 32;
    }
    // Every pixel of a monochrome bitmap is passed through ToMono here, as SetDIBits does for
    // later writes.
    if (b->mono) {
        for (int y = 0; y < b->img.height(); ++y) {
            QRgb* p = reinterpret_cast<QRgb*>(b->img.scanLine(y));
            for (int x = 0; x < b->img.width(); ++x)
                p[x] = ToMono(p[x]);
        }
    }
    return b;
}

bool ReadHostFile(const char* windowsPath, std::vector<BYTE>& out)
{
    if (!windowsPath || !*windowsPath)
        return false;
    // The Windows-style path is mapped to a host path. A path that cannot be mapped fails without
    // setting an error, unlike a file that cannot be opened.
    std::string host = VafxHostPath(windowsPath);
    if (host.empty())
        return false;
    FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    out.clear();
    BYTE chunk[65536];
    size_t n;
    // Reads in 64 KiB stack chunks. Once more than 1 GiB has built up, reading stops and the bytes
    // read so far are returned with success. A read error also just ends the loop.
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) {
        out.insert(out.end(), chunk, chunk + n);
        if (out.size() > ((size_t)1 << 30))
            break;
    }
    std::fclose(f);
    return true;
}

// Reads a bitmap resource or file into a DIB (a whole .bmp or a packed DIB).
bool LoadDib(HINSTANCE inst, LPCSTR name, bool fromFile, Dib& dib)
{
    std::vector<BYTE> bytes;
    if (fromFile) {
        if (!ReadHostFile(name, bytes))
            return false;
    } else if (!LoadResourceBytes(inst, MAKEINTRESOURCE(kResBitmap), name, bytes)) {
        return false;
    }
    // A leading "BM" marks a whole .bmp file. Anything else, including data shorter than two
    // bytes, is parsed as a packed DIB.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return DibReadFile(bytes.data(), bytes.size(), dib);
    return DibReadPacked(bytes.data(), bytes.size(), dib);
}

HBITMAP LoadBitmapImage(HINSTANCE inst, LPCSTR name, int cx, int cy, UINT flags)
{
    Dib dib;
    if (!LoadDib(inst, name, (flags & LR_LOADFROMFILE) != 0, dib)) {
        // An error already set further down, such as ERROR_FILE_NOT_FOUND, is kept; only a failure
        // with no error set gets the resource error.
        if (GetLastError() == 0)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (flags & LR_LOADTRANSPARENT) {
        // The colour of the first pixel becomes the window colour.
        DWORD first = dib.PixelRgb(0, 0);
        DWORD win = GetSysColor(COLOR_WINDOW);
        BYTE r = GetRValue(win), g = GetGValue(win), b = GetBValue(win);
        // Indexed data changes its table, not its pixels. Every entry equal to the reference
        // colour, duplicates included, becomes the window colour, and so does each pixel using
        // those entries.
        if (dib.bitCount <= 8) {
            for (RGBQUAD& q : dib.colors)
                if ((((DWORD)q.rgbRed << 16) | ((DWORD)q.rgbGreen << 8) | q.rgbBlue) == first)
                    q = RGBQUAD{b, g, r, 0};
        } else {
            QImage img = DibToImage(dib);
            for (int y = 0; y < img.height(); ++y) {
                QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    if ((p[x] & 0xFFFFFFu) == first)
                        p[x] = qRgb(r, g, b);
            }
            // Direct-colour data is rewritten through a picture. 16-bit data comes back as 24-bit,
            // and the other depths keep theirs.
            dib = DibFromImage(img, dib.bitCount == 16 ? 24 : dib.bitCount);
        }
    }
    bool keepDib = (flags & LR_CREATEDIBSECTION) != 0;
    // Whether the bitmap is monochrome is decided from the loaded data, before scaling or the
    // LR_MONOCHROME conversion change it.
    bool mono = (flags & LR_MONOCHROME) || (dib.bitCount == 1 && IsBlackWhite(dib.colors));
    // Only a positive cx or cy that differs from the loaded size causes scaling; zero keeps that
    // side. Example: a 32 × 16 bitmap with cx 64 and cy 0 becomes 64 × 16 by nearest-pixel
    // sampling. Indexed data keeps its depth and table; other depths become 24-bit.
    if ((cx > 0 && cx != dib.width) || (cy > 0 && cy != dib.height)) {
        QImage scaled = DibToImage(dib).scaled(cx > 0 ? cx : dib.width, cy > 0 ? cy : dib.height,
                                               Qt::IgnoreAspectRatio, Qt::FastTransformation);
        int depth = dib.bitCount <= 8 ? dib.bitCount : 24;
        dib = DibFromImage(scaled, depth, dib.bitCount <= 8 ? &dib.colors : nullptr);
    }
    // Without a palette, DibFromImage gives 1-bit data the black/white table. IsBlackWhite then
    // holds, and the bitmap stays monochrome even as a DIB section.
    if (flags & LR_MONOCHROME)
        dib = DibFromImage(DibToImage(dib), 1);
    Bitmap* b = BitmapFromDib(dib, keepDib, mono);
    return Out(b);
}

} // namespace vafx::gdi

using namespace vafx;
using namespace vafx::gdi;

// ---- device bitmaps ----------------------------------------------------------------------------------

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // Negative or oversized sides fail with ERROR_INVALID_PARAMETER before anything is allocated.
    if (width < 0 || height < 0 || width > kDibMaxSide || height > kDibMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    UINT depth = planes * bitsPerPixel;
    // A zero side returns the default bitmap's handle, with no error and no new bitmap.
    if (width == 0 || height == 0)
        return reinterpret_cast<HBITMAP>(DefaultBitmap()->handle());
    // planes × bitsPerPixel rounds up to a supported depth: 0 or 1 gives 1, 2 gives 4, 15 gives
    // 16, and anything above 24 gives 32.
    int bpp = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : depth <= 16 ? 16 : depth <= 24 ? 24 : 32;
    Bitmap* b = NewBitmap(width, height, bpp);
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bits)
        ReadDdbBits(b, static_cast<const BYTE*>(bits), (size_t)DdbStride(width, bpp) * (size_t)height);
    return Out(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    if (!bm)
        return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    // The context is checked before the sizes, so a bad hdc reports ERROR_INVALID_HANDLE even when
    // the sizes are bad too.
    DC* dc = ToDC(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width < 0 || height < 0 || width > kDibMaxSide || height > kDibMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0)
        return reinterpret_cast<HBITMAP>(DefaultBitmap()->handle());
    Bitmap* b = NewBitmap(width, height, MonoFor(dc) ? 1 : 32);
    if (!b)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return Out(b);
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height)
{
    return CreateCompatibleBitmap(hdc, width, height);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits)
{
    Bitmap* b = As<Bitmap>(bitmap, Kind::Bitmap);
    if (!b)
        return 0;
    // A DIB section's rows may have been written through the pointer from CreateDIBSection, so the
    // picture is refreshed from them before it is read.
    if (b->isDib)
        b->SyncFromBits();
    LONG total = (LONG)DdbStride(b->img.width(), b->bpp) * b->img.height();
    // A null buffer makes the call a size query. Example: 10 × 3 at 1 bit is 2 bytes a row, so 6
    // is returned.
    if (!bits)
        return total;
    if (size <= 0)
        return 0;
    LONG n = std::min(size, total);
    // The whole picture is encoded into a scratch buffer and only its first n bytes are copied
    // out, so a short `size` yields a prefix of the rows.
    std::vector<BYTE> all((size_t)total);
    WriteDdbBits(b, all.data(), all.size());
    std::memcpy(bits, all.data(), (size_t)n);
    return n;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    Bitmap* b = As<Bitmap>(bitmap, Kind::Bitmap);
    if (!b || !bits || b->stock)
        return 0;
    LONG total = (LONG)DdbStride(b->img.width(), b->bpp) * b->img.height();
    LONG n = std::min((LONG)size, total);
    // Encoding the current picture first means that bytes past `size` are written back with their
    // old values, so a partial call changes only the leading rows.
    std::vector<BYTE> all((size_t)total);
    WriteDdbBits(b, all.data(), all.size());
    std::memcpy(all.data(), bits, (size_t)n);
    ReadDdbBits(b, all.data(), all.size());
    // A DIB section's rows are rewritten from the new picture so that both copies agree.
    if (b->isDib)
        b->SyncToBits(b->img.rect());
    return n;
}

BOOL SetBitmapDimensionEx(HBITMAP bitmap, int width, int height, LPSIZE old)
{
    Bitmap* b = As<Bitmap>(bitmap, Kind::Bitmap);
    if (!b)
        return FALSE;
    if (old)
        *old = b->dimension;
    // The dimension is only stored here; it plays no part in the bitmap's size or pixels in this
    // file.
    b->dimension = SIZE{width, height};
    return TRUE;
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size)
{
    Bitmap* b = As<Bitmap>(bitmap, Kind::Bitmap);
    if (!b || !size)
        return FALSE;
    *size = b->dimension;
    return TRUE;
}

// ---- device-independent bitmaps --------------------------------------------------------------------------

static bool ColorTable(DC* dc, const BITMAPINFO* info, UINT usage, Dib& dib)
{
    // Only DIB_PAL_COLORS tables of indexed depths need work; every other table already holds RGB
    // entries.
    if (usage != DIB_PAL_COLORS || dib.bitCount > 8)
        return true;
    // Colour-table entries are 16-bit indexes into the context's palette.
    const WORD* idx = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize);
    // The count comes from the table DibReadInfo built, so the WORD array after the header must
    // have that many entries. Each entry is resolved through hdc's palette and stored blue first.
    for (size_t i = 0; i < dib.colors.size(); ++i) {
        COLORREF c = ResolveRef(dc, PALETTEINDEX(idx[i]));
        dib.colors[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
    return true;
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD)
{
    // Cleared first, so the pointer stays null on every failure path.
    if (bits)
        *bits = nullptr;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Parse the header with an all-zero body.
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A negative (top-down) height is allowed down to −kDibMaxSide. A width of zero or less and a
    // height of zero are rejected.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > kDibMaxSide || h.biHeight > kDibMaxSide ||
        h.biHeight < -kDibMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // A new section starts with all-zero rows: DibReadInfo parses this zeroed buffer of |height|
    // rows at the header's stride. biBitCount 0 is sized as 1 bit here, and DibReadInfo decides
    // whether the header is accepted.
    std::vector<BYTE> zeros((size_t)DibStride(h.biWidth, h.biBitCount ? h.biBitCount : 1) * (size_t)height);
    Dib dib;
    if (!DibReadInfo(info, zeros.data(), dib)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // With DIB_PAL_COLORS, the table entries are resolved through hdc's palette before the picture
    // is built.
    ColorTable(ToDC(hdc), info, usage, dib);
    Bitmap* b = BitmapFromDib(dib, true, false);
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The caller gets the bitmap's own Dib rows. Writes there reach the picture only when
    // SyncFromBits runs, which GetBitmapBits, GetDIBits and BitmapToImage do first.
    if (bits)
        *bits = b->dib.bits.data();
    return Out(b);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage)
{
    if (!header)
        return nullptr;
    DC* dc = ToDC(hdc);
    // Only the size is taken from `header`, and a negative height counts as its absolute value.
    // Failures here return null without setting an error.
    int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    if (w <= 0 || h <= 0 || w > kDibMaxSide || h > kDibMaxSide)
        return nullptr;
    Bitmap* b = NewBitmap(w, h, MonoFor(dc) ? 1 : 32);
    if (!b)
        return nullptr;
    // Published before SetDIBits so that the pixels can be set through its handle.
    HBITMAP out = Out(b);
    // All h rows are set in one call, and their pixel format comes from `info`, not `header`.
    if ((init & CBM_INIT) && bits && info)
        SetDIBits(hdc, out, 0, (UINT)h, bits, info, usage);
    return out;
}

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage)
{
    Bitmap* b = As<Bitmap>(bitmap, Kind::Bitmap);
    // The header must be at least a BITMAPINFOHEADER, since fields up to biClrImportant are
    // written.
    if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    if (b->isDib)
        b->SyncFromBits();
    BITMAPINFOHEADER& h = info->bmiHeader;
    int w = b->img.width(), height = b->img.height();
    // biBitCount 0 asks only for a description: a positive (bottom-up) height, the bitmap's depth
    // and its image size. No colour table or rows are copied, and 1 means success.
    if (h.biBitCount == 0) {
        // Describe the bitmap.
        h.biWidth = w;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = (WORD)(b->isDib ? b->dib.bitCount : b->bpp);
        h.biCompression = BI_RGB;
        // Example: 10 × 3 at 24 bits is a DibStride of 32 bytes a row, so 96 bytes in all.
        h.biSizeImage = (DWORD)DibStride(w, h.biBitCount) * (DWORD)height;
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return 1;
    }
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return 0;
    // An unset width or height takes the bitmap's. The rows are still encoded at the bitmap's own
    // width whatever biWidth says, and a caller's negative height selects top-down order.
    if (h.biWidth <= 0)
        h.biWidth = w;
    if (h.biHeight == 0)
        h.biHeight = height;
    h.biPlanes = 1;
    h.biSizeImage = (DWORD)DibStride(w, bpp) * (DWORD)height;
    std::vector<RGBQUAD> palette;
    // A DIB section of the asked depth keeps its own table, so its indexes survive. Other bitmaps
    // use the default table for that depth.
    if (bpp <= 8) {
        if (b->isDib && b->dib.bitCount == bpp && !b->dib.colors.empty())
            palette = b->dib.colors;
        else
            palette = DibDefaultPalette(bpp);
    }
    Dib dib = DibFromImage(b->img, bpp, bpp <= 8 ? &palette : nullptr);
    if (bpp <= 8) {
        // At most 2^bpp entries are written to bmiColors, e.g. 16 for 4 bits, even if the
        // converted table is longer.
        palette.resize((size_t)1 << bpp, RGBQUAD{0, 0, 0, 0});
        std::memcpy(info->bmiColors, dib.colors.data(), std::min(palette.size(), dib.colors.size()) * sizeof(RGBQUAD));
        h.biClrUsed = 0;
    }
    // With a null `bits`, the height is returned once the header and table are filled.
    if (!bits)
        return (int)height;
    bool topDown = h.biHeight < 0;
    size_t stride = (size_t)dib.Stride();
    int copied = 0;
    for (UINT i = 0; i < lines && start + i < (UINT)height; ++i) {
        // Scan line numbers count from the bottom of a bottom-up DIB.
        int y = topDown ? (int)(start + i) : height - 1 - (int)(start + i);
        // Each row takes a full padded stride in `bits`, so the buffer needs lines × stride bytes.
        std::memcpy(static_cast<BYTE*>(bits) + stride * i, dib.Row(y), stride);
        ++copied;
    }
    (void)hdc;
    (void)usage;
    return copied;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage)
{
    Bitmap* b = As<Bitmap>(bitmap, Kind::Bitmap);
    if (!b || b->stock || !bits || !info)
        return 0;
    Dib dib;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biWidth <= 0 || h.biHeight == 0)
        return 0;
    // Read the given scan lines into a full-size DIB (the other rows stay zero).
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // A start at or beyond the header's height sets nothing and returns 0. Otherwise n is clipped
    // so that start + n never exceeds the height.
    if (start >= (UINT)height)
        return 0;
    UINT n = std::min<UINT>(lines, (UINT)height - start);
    // The stride follows the header's own depth, and `bits` must supply n rows of it.
    size_t stride = (size_t)DibStride(h.biWidth, h.biBitCount);
    std::vector<BYTE> full(stride * (size_t)height, 0);
    bool topDown = h.biHeight < 0;
    // Scan lines are numbered in stored order (from the bottom of a bottom-up DIB).
    std::memcpy(full.data() + stride * start, bits, stride * n);
    if (!DibReadInfo(info, full.data(), dib))
        return 0;
    ColorTable(ToDC(hdc), info, usage, dib);
    QImage img = DibToImage(dib);
    int w = std::min(img.width(), b->img.width());
    for (UINT i = 0; i < n; ++i) {
        int y = topDown ? (int)(start + i) : height - 1 - (int)(start + i);
        // Rows outside either picture are skipped and only the common width is copied, so a larger
        // DIB is cropped, not scaled.
        if (y >= b->img.height() || y >= img.height())
            continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(b->img.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = b->Mono() ? ToMono(in[x]) : in[x];
    }
    if (b->isDib)
        b->SyncToBits(b->img.rect());
    // The count is n even when some of those rows were skipped.
    return (int)n;
}

// Draws a DIB through a temporary memory context.
static int DrawDib(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                   int srcWidth, int srcHeight, const Dib& dib, DWORD rop)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return 0;
    Surface ds = SurfaceOf(dc);
    // The temporary bitmap is monochrome when the destination surface is. It is published so it
    // can be selected and later deleted by handle.
    Bitmap* tmp = BitmapFromDib(dib, false, ds.mono);
    if (!tmp)
        return 0;
    Publish(tmp);
    DC* mem = NewDC(DC::Memory);
    bool ok;
    SelectInto(mem, tmp, &ok);
    // Source rectangles of bottom-up DIBs count from the bottom-left corner.
    int sy = dib.topDown ? ySrc : dib.height - ySrc - srcHeight;
    // Both destination corners go through ToDevice, so the blit size is in device units and
    // follows the context's mapping.
    QPoint p0 = ToDevice(dc, xDest, yDest), p1 = ToDevice(dc, xDest + destWidth, yDest + destHeight);
    bool done = Blt(dc, p0, p1.x() - p0.x(), p1.y() - p0.y(), mem, QPoint(xSrc, sy), srcWidth, srcHeight, rop, true);
    // The temporary memory context is deleted first, then the temporary bitmap that was selected
    // into it.
    DeleteDC(mem->handle());
    DeleteObject(HandleOf(tmp));
    // Success reports the absolute source height as the number of scan lines drawn.
    return done ? std::abs(srcHeight) : 0;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (!info || !bits)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int fullHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Only startScan 0 draws. A smaller `lines` with startScan 0 still draws the whole rectangle
    // and is only returned as the count.
    if (startScan != 0 || (int)lines < fullHeight) {
        // Band transfers: only the whole-picture form is supported.
        if (startScan != 0)
            return 0;
    }
    Dib dib;
    if (!DibReadInfo(info, bits, dib))
        return 0;
    ColorTable(ToDC(hdc), info, usage, dib);
    // Copies width × height at 1:1 from (xSrc, ySrc) with SRCCOPY. The rectangle is in DIB
    // coordinates, and DrawDib flips it for bottom-up data.
    return DrawDib(hdc, xDest, yDest, (int)width, (int)height, xSrc, ySrc, (int)width, (int)height, dib, SRCCOPY)
               ? (int)lines
               : 0;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    if (!info || !bits)
        return 0;
    Dib dib;
    if (!DibReadInfo(info, bits, dib))
        return 0;
    ColorTable(ToDC(hdc), info, usage, dib);
    // rop is passed through unchanged; the result is |srcHeight| or 0.
    return DrawDib(hdc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, dib, rop);
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return nullptr;
    // No size and no flags: a device bitmap at the resource's own size, not a DIB section.
    return LoadBitmapImage(instance, name, 0, 0, 0);
}

// ---- Qt bridge ------------------------------------------------------------------------------------

namespace vafx {

QImage BitmapToImage(HBITMAP bitmap)
{
    gdi::Bitmap* b = gdi::As<gdi::Bitmap>(bitmap, gdi::Kind::Bitmap);
    if (!b)
        return QImage();
    // Synced first so that writes through a DIB section's row pointer show up. The returned copy
    // is detached from the bitmap.
    if (b->isDib)
        b->SyncFromBits();
    return b->img.copy();
}

QPixmap BitmapToPixmap(HBITMAP bitmap) { return QPixmap::fromImage(BitmapToImage(bitmap)); }

HBITMAP BitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    gdi::Bitmap* b = gdi::NewBitmap(image.width(), image.height(), 32);
    if (!b)
        return nullptr;
    // Converting to a 32-bit format makes every scan line an array of QRgb for the copy loop. Each
    // pixel then passes through gdi::Opaque before it is stored.
    QImage rgb = image.hasAlphaChannel()
                     ? image.convertToFormat(QImage::Format_ARGB32)
                     : image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(b->img.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            out[x] = gdi::Opaque(in[x]);
    }
    return gdi::Out(b);
}

QImage* BitmapSurface(HBITMAP bitmap)
{
    gdi::Bitmap* b = gdi::As<gdi::Bitmap>(bitmap, gdi::Kind::Bitmap);
    // Returns the live picture for direct drawing, and refuses stock bitmaps. After drawing,
    // BitmapChanged must be called so that a DIB section's rows follow.
    if (!b || b->stock)
        return nullptr;
    if (b->isDib)
        b->SyncFromBits();
    return &b->img;
}

void BitmapChanged(HBITMAP bitmap)
{
    gdi::Bitmap* b = gdi::As<gdi::Bitmap>(bitmap, gdi::Kind::Bitmap);
    // Only DIB sections keep a second copy to update; for other bitmaps the call does nothing.
    if (b && b->isDib)
        b->SyncToBits(b->img.rect());
}

} // namespace vafx
