/*
 * Reads and writes device-independent bitmaps in three layouts: a packed DIB (info header,
 * optional masks, colour table, pixels), a BMP file (a 14-byte file header before a packed DIB),
 * and a BITMAPINFO with separate pixel bits. Each reader validates the header with ParseHeader,
 * copies pixels with ReadBits into a temporary Dib, and moves it into `out` only on success, so
 * `out` is untouched on failure. Dib gives per-pixel access through Row, which maps a
 * top-to-bottom row number onto storage order, while PixelRgb and SetPixelRgb decode and encode
 * every supported depth. DibToImage and DibFromImage convert between a Dib and a 32-bit QImage,
 * matching indexed depths to a palette.
 */
#include "ui/gdi/bmpcodec.h"

#include <QImage>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace vafx {

namespace {

// memcpy allows reading a field at any byte offset without alignment or aliasing problems.
template <class T> T Get(const BYTE* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Appends the value's bytes in host order.
template <class T> void Put(std::vector<BYTE>& out, T v)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

// Shift of the mask's lowest set bit; an empty mask gives 0 instead of 32, so a later shift never
// reaches the DWORD width.
int MaskShift(DWORD m) { return m ? std::countr_zero(m) : 0; }
int MaskBits(DWORD m) { return std::popcount(m); }

// Scales a masked field to 0–255. Fields of 8 or more bits keep their top 8 bits (10-bit 1023 →
// 255). Narrower fields are scaled with rounding: 5-bit 16 → (16·255+15)/31 = 132.
BYTE Extract(DWORD v, DWORD mask)
{
    if (!mask)
        return 0;
    int bits = MaskBits(mask);
    DWORD x = (v & mask) >> MaskShift(mask);
    if (bits >= 8)
        return (BYTE)(x >> (bits - 8));
    DWORD maxv = (1u << bits) - 1;
    return (BYTE)((x * 255 + maxv / 2) / maxv);
}

// Parses an info header at `p` (available `size` bytes); on return `used` is the
// number of bytes of header, masks and colour table.
bool ParseHeader(const BYTE* p, size_t size, Dib& out, size_t& used)
{
    if (size < 4)
        return false;
    // The first DWORD is the header size, which selects the layout.
    DWORD hsize = Get<DWORD>(p);
    int width, height, bpp;
    DWORD compression = BI_RGB, clrUsed = 0;
    size_t pos;
    bool core = false;
    // A 12-byte header is the core form: 16-bit width and height, no compression field, and 3-byte
    // colour entries.
    if (hsize == 12) {
        if (size < 12)
            return false;
        width = Get<WORD>(p + 4);
        height = Get<SHORT>(p + 6);
        bpp = Get<WORD>(p + 10);
        pos = 12;
        core = true;
    } else if (hsize >= 40 && hsize <= 1024) {
        if (size < hsize)
            return false;
        width = Get<LONG>(p + 4);
        height = Get<LONG>(p + 8);
        bpp = Get<WORD>(p + 14);
        compression = Get<DWORD>(p + 16);
        out.xPelsPerMeter = Get<LONG>(p + 24);
        out.yPelsPerMeter = Get<LONG>(p + 28);
        clrUsed = Get<DWORD>(p + 32);
        pos = hsize;
        // Headers of 52 bytes or more carry the RGB masks inline, and 56 or more add the alpha
        // mask.
        if (hsize >= 52) {
            out.masks[0] = Get<DWORD>(p + 40);
            out.masks[1] = Get<DWORD>(p + 44);
            out.masks[2] = Get<DWORD>(p + 48);
        }
        if (hsize >= 56)
            out.alphaMask = Get<DWORD>(p + 52);
    } else {
        return false;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    if (compression != BI_RGB && compression != BI_BITFIELDS)
        return false;
    if (compression == BI_BITFIELDS && bpp != 16 && bpp != 32)
        return false;
    // A negative height means top-down rows. The pixel count is multiplied in 64 bits so large
    // sides cannot overflow before the limit check.
    if (width <= 0 || height == 0 || width > kDibMaxSide || height > kDibMaxSide ||
        height < -kDibMaxSide || (long long)width * std::abs((long long)height) > kDibMaxPixels)
        return false;
    out.width = width;
    out.topDown = height < 0;
    out.height = height < 0 ? -height : height;
    out.bitCount = bpp;
    out.compression = compression;
    // A plain 40-byte header with BI_BITFIELDS has its three masks immediately after it instead of
    // inside it.
    if (compression == BI_BITFIELDS && hsize == 40) {
        if (size < pos + 12)
            return false;
        out.masks[0] = Get<DWORD>(p + pos);
        out.masks[1] = Get<DWORD>(p + pos + 4);
        out.masks[2] = Get<DWORD>(p + pos + 8);
        pos += 12;
    }
    // Uncompressed data ignores RGB masks, but 32-bit keeps any alpha mask the header supplied.
    if (compression == BI_RGB) {
        out.masks[0] = out.masks[1] = out.masks[2] = 0;
        if (bpp != 32)
            out.alphaMask = 0;
    }
    // clrUsed 0 means a full table for indexed depths (8 bpp → 256) and none above 8 bpp. An
    // oversized clrUsed is capped at 2^bpp.
    size_t maxColors = bpp <= 8 ? (1u << bpp) : 0;
    size_t ncolors = clrUsed ? clrUsed : maxColors;
    if (bpp <= 8 && ncolors > maxColors)
        ncolors = maxColors;
    if (ncolors > 4096)
        return false;
    size_t entry = core ? 3 : 4;
    if (size < pos + ncolors * entry)
        return false;
    out.colors.clear();
    // Only indexed depths keep their table; for deeper pixels the entries are skipped, but pos
    // still moves past them.
    if (bpp <= 8) {
        for (size_t i = 0; i < ncolors; ++i) {
            const BYTE* c = p + pos + i * entry;
            // Entries are stored blue, green, red in RGBQUAD field order, with the reserved byte
            // forced to 0.
            out.colors.push_back(RGBQUAD{c[0], c[1], c[2], 0});
        }
    }
    pos += ncolors * entry;
    used = pos;
    return true;
}

bool ReadBits(const BYTE* p, size_t size, Dib& out, int lines)
{
    size_t stride = (size_t)out.Stride();
    // `lines` outside 1..height-1 means the full height.
    int rows = lines > 0 && lines < out.height ? lines : out.height;
    // Compares by division so a huge row count cannot overflow stride·rows.
    if (size / stride < (size_t)rows)
        return false;
    // The whole image is zero-filled first, so rows not supplied read as zero.
    out.bits.assign(stride * (size_t)out.height, 0);
    if (rows == out.height) {
        std::memcpy(out.bits.data(), p, stride * (size_t)rows);
    } else {
        // Fewer scan lines than the header's height: the first rows stored
        // (the bottom of a bottom-up picture).
        std::memcpy(out.bits.data(), p, stride * (size_t)rows);
    }
    return true;
}

// The table lists red, green, blue; each entry is reversed into RGBQUAD's blue-first order.
std::vector<RGBQUAD> Vga16()
{
    static const BYTE c[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                  {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                  {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                  {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<RGBQUAD> v;
    for (auto& e : c)
        v.push_back(RGBQUAD{e[2], e[1], e[0], 0});
    return v;
}

} // namespace

// Rows are padded to whole DWORDs: width 10 at 24 bpp gives (240+31)/32·4 = 32 bytes. The product
// is taken in 64 bits.
int DibStride(int width, int bitCount) { return (int)((((int64_t)width * bitCount + 31) / 32) * 4); }

int Dib::Stride() const { return DibStride(width, bitCount); }

bool Dib::IsValid() const
{
    return width > 0 && height > 0 && bitCount > 0 &&
           bits.size() >= (size_t)Stride() * (size_t)height;
}

// y counts from the top. In a bottom-up DIB of height 4, y 0 is storage row 3.
BYTE* Dib::Row(int y) { return bits.data() + (size_t)Stride() * (size_t)(topDown ? y : height - 1 - y); }

const BYTE* Dib::Row(int y) const
{
    return bits.data() + (size_t)Stride() * (size_t)(topDown ? y : height - 1 - y);
}

// Returns 0x00RRGGBB. x and y are not range-checked, so callers keep them inside width and height.
DWORD Dib::PixelRgb(int x, int y) const
{
    const BYTE* row = Row(y);
    auto indexed = [&](unsigned idx) -> DWORD {
        // An index past the colour table reads as 0.
        if (idx >= colors.size())
            return 0;
        const RGBQUAD& q = colors[idx];
        return ((DWORD)q.rgbRed << 16) | ((DWORD)q.rgbGreen << 8) | q.rgbBlue;
    };
    switch (bitCount) {
    case 1:
        // 1 bpp packs the leftmost pixel in the high bit; 4 bpp puts it in the high nibble.
        return indexed((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
        return indexed((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case 8:
        return indexed(row[x]);
    case 16: {
        WORD v = Get<WORD>(row + x * 2);
        if (compression == BI_BITFIELDS)
            return ((DWORD)Extract(v, masks[0]) << 16) | ((DWORD)Extract(v, masks[1]) << 8) |
                   Extract(v, masks[2]);
        // Without bitfields, 16-bit pixels are 5-5-5 with the top bit unused.
        return ((DWORD)Extract(v, 0x7C00) << 16) | ((DWORD)Extract(v, 0x03E0) << 8) |
               Extract(v, 0x001F);
    }
    case 24: {
        const BYTE* q = row + x * 3;
        return ((DWORD)q[2] << 16) | ((DWORD)q[1] << 8) | q[0];
    }
    case 32: {
        if (compression == BI_BITFIELDS) {
            DWORD v = Get<DWORD>(row + x * 4);
            return ((DWORD)Extract(v, masks[0]) << 16) | ((DWORD)Extract(v, masks[1]) << 8) |
                   Extract(v, masks[2]);
        }
        const BYTE* q = row + x * 4;
        return ((DWORD)q[2] << 16) | ((DWORD)q[1] << 8) | q[0];
    }
    }
    return 0;
}

// Depths other than 32 are opaque. BI_BITFIELDS without an alpha mask is opaque too, while BI_RGB
// takes the fourth byte.
BYTE Dib::PixelAlpha(int x, int y) const
{
    if (bitCount != 32)
        return 255;
    DWORD v = Get<DWORD>(Row(y) + x * 4);
    if (alphaMask)
        return Extract(v, alphaMask);
    return compression == BI_RGB ? (BYTE)(v >> 24) : 255;
}

// Squared RGB distance decides; the first entry wins a tie, an exact match stops the search early,
// and an empty table yields 0.
BYTE Dib::NearestIndex(DWORD rgb) const
{
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int best = 0;
    long bestDist = -1;
    for (size_t i = 0; i < colors.size(); ++i) {
        const RGBQUAD& q = colors[i];
        long dr = r - q.rgbRed, dg = g - q.rgbGreen, db = b - q.rgbBlue;
        long dist = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || dist < bestDist) {
            bestDist = dist;
            best = (int)i;
            if (!dist)
                break;
        }
    }
    return (BYTE)best;
}

// Only indexed depths are written; other depths leave the row unchanged. The index is truncated to
// the depth, for example to its low bit at 1 bpp.
void Dib::SetPixelIndex(int x, int y, BYTE index)
{
    BYTE* row = Row(y);
    switch (bitCount) {
    case 1: {
        BYTE bit = (BYTE)(0x80 >> (x & 7));
        row[x >> 3] = (index & 1) ? (BYTE)(row[x >> 3] | bit) : (BYTE)(row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        BYTE& b = row[x >> 1];
        b = (x & 1) ? (BYTE)((b & 0xF0) | (index & 15)) : (BYTE)((b & 0x0F) | (index << 4));
        break;
    }
    case 8:
        row[x] = index;
        break;
    }
}

// Packs 8-bit channels into the bits of a mask.
static DWORD Pack(DWORD rgb, const DWORD m[3])
{
    DWORD out = 0;
    const int channel[3] = {(int)((rgb >> 16) & 0xFF), (int)((rgb >> 8) & 0xFF), (int)(rgb & 0xFF)};
    for (int i = 0; i < 3; ++i) {
        int bits = MaskBits(m[i]);
        if (!bits)
            continue;
        // Keeps a channel's top bits for narrow masks (200 into 5 bits → 25) and shifts up for
        // wide ones (200 into 10 bits → 800).
        DWORD v = bits >= 8 ? (DWORD)channel[i] << (bits - 8) : (DWORD)channel[i] >> (8 - bits);
        out |= (v << MaskShift(m[i])) & m[i];
    }
    return out;
}

void Dib::SetPixelRgb(int x, int y, DWORD rgb, BYTE alpha)
{
    BYTE* row = Row(y);
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
        // Indexed depths store the nearest palette entry, so colours absent from the table are
        // approximated.
        SetPixelIndex(x, y, NearestIndex(rgb));
        break;
    case 16: {
        static const DWORD rgb555[3] = {0x7C00, 0x03E0, 0x001F};
        WORD v = (WORD)Pack(rgb, compression == BI_BITFIELDS ? masks : rgb555);
        std::memcpy(row + x * 2, &v, 2);
        break;
    }
    case 24:
        row[x * 3] = (BYTE)rgb;
        row[x * 3 + 1] = (BYTE)(rgb >> 8);
        row[x * 3 + 2] = (BYTE)(rgb >> 16);
        break;
    case 32:
        if (compression == BI_BITFIELDS) {
            DWORD v = Pack(rgb, masks);
            if (alphaMask)
                v |= ((DWORD)alpha << MaskShift(alphaMask)) & alphaMask;
            std::memcpy(row + x * 4, &v, 4);
        } else {
            row[x * 4] = (BYTE)rgb;
            row[x * 4 + 1] = (BYTE)(rgb >> 8);
            row[x * 4 + 2] = (BYTE)(rgb >> 16);
            row[x * 4 + 3] = alpha;
        }
        break;
    }
}

// Always written as a 40-byte header; a top-down Dib gets a negative height, and biClrUsed is the
// table size only for indexed depths.
BITMAPINFOHEADER Dib::InfoHeader() const
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)bitCount;
    h.biCompression = compression;
    h.biSizeImage = (DWORD)((size_t)Stride() * (size_t)height);
    h.biXPelsPerMeter = xPelsPerMeter;
    h.biYPelsPerMeter = yPelsPerMeter;
    h.biClrUsed = bitCount <= 8 ? (DWORD)colors.size() : 0;
    return h;
}

bool DibReadPacked(const void* data, size_t size, Dib& out)
{
    if (!data)
        return false;
    const BYTE* p = static_cast<const BYTE*>(data);
    Dib d;
    size_t used = 0;
    if (!ParseHeader(p, size, d, used))
        return false;
    if (!ReadBits(p + used, size - used, d, 0))
        return false;
    out = std::move(d);
    return true;
}

bool DibReadFile(const void* data, size_t size, Dib& out)
{
    // Needs at least the 14-byte file header plus the smallest (core) info header.
    if (!data || size < 14 + 12)
        return false;
    const BYTE* p = static_cast<const BYTE*>(data);
    if (p[0] != 'B' || p[1] != 'M')
        return false;
    // bfOffBits, the file's offset to the pixels.
    DWORD off = Get<DWORD>(p + 10);
    Dib d;
    size_t used = 0;
    if (!ParseHeader(p + 14, size - 14, d, used))
        return false;
    size_t bitsAt = 14 + used;
    // The offset field wins when it points inside the file past the header.
    if (off >= bitsAt && off < size)
        bitsAt = off;
    if (!ReadBits(p + bitsAt, size - bitsAt, d, 0))
        return false;
    out = std::move(d);
    return true;
}

bool DibReadInfo(const BITMAPINFO* info, const void* bits, Dib& out, int lines)
{
    if (!info || !bits)
        return false;
    Dib d;
    size_t used = 0;
    // The header and its colour table are trusted to be as large as they say.
    size_t hsize = info->bmiHeader.biSize;
    if (hsize != 12 && (hsize < 40 || hsize > 1024))
        return false;
    // The bound passed allows the header, three masks and a 256-entry table.
    if (!ParseHeader(reinterpret_cast<const BYTE*>(info), hsize + 12 + 256 * 4, d, used))
        return false;
    size_t stride = (size_t)d.Stride();
    int rows = lines > 0 && lines < d.height ? lines : d.height;
    // The bits buffer is assumed to hold exactly stride·rows bytes.
    if (!ReadBits(static_cast<const BYTE*>(bits), stride * (size_t)rows, d, rows))
        return false;
    out = std::move(d);
    return true;
}

std::vector<BYTE> DibWritePacked(const Dib& dib)
{
    std::vector<BYTE> out;
    BITMAPINFOHEADER h = dib.InfoHeader();
    out.reserve(sizeof(h) + 12 + dib.colors.size() * 4 + dib.bits.size());
    Put(out, h);
    if (dib.compression == BI_BITFIELDS) {
        Put(out, dib.masks[0]);
        Put(out, dib.masks[1]);
        Put(out, dib.masks[2]);
    }
    // Colour entries are copied in field order, with the reserved byte cleared.
    if (dib.bitCount <= 8)
        for (const RGBQUAD& q : dib.colors)
            Put(out, RGBQUAD{q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
    size_t n = (size_t)dib.Stride() * (size_t)dib.height;
    // Pixels are cut or zero-padded to exactly stride·height, matching biSizeImage.
    out.insert(out.end(), dib.bits.begin(), dib.bits.begin() + (ptrdiff_t)std::min(n, dib.bits.size()));
    out.resize(out.size() + (n > dib.bits.size() ? n - dib.bits.size() : 0), 0);
    return out;
}

std::vector<BYTE> DibWriteFile(const Dib& dib)
{
    std::vector<BYTE> packed = DibWritePacked(dib);
    // The same bytes DibWritePacked puts before the pixels, so bfOffBits points at the first
    // pixel.
    size_t headerBytes = sizeof(BITMAPINFOHEADER) + (dib.compression == BI_BITFIELDS ? 12 : 0) +
                         (dib.bitCount <= 8 ? dib.colors.size() * 4 : 0);
    BITMAPFILEHEADER fh{};
    // "BM" read as a little-endian WORD.
    fh.bfType = 0x4D42;
    fh.bfSize = (DWORD)(sizeof(BITMAPFILEHEADER) + packed.size());
    fh.bfOffBits = (DWORD)(sizeof(BITMAPFILEHEADER) + headerBytes);
    std::vector<BYTE> out;
    out.reserve(fh.bfSize);
    Put(out, fh);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

QImage DibToImage(const Dib& dib, bool withAlpha)
{
    if (!dib.IsValid())
        return QImage();
    bool alpha = false;
    // Alpha is used only if some pixel has nonzero alpha. An all-zero channel is treated as
    // unused, and the image is made opaque.
    if (withAlpha && dib.bitCount == 32) {
        for (int y = 0; y < dib.height && !alpha; ++y)
            for (int x = 0; x < dib.width; ++x)
                if (dib.PixelAlpha(x, y) != 0) {
                    alpha = true;
                    break;
                }
    }
    QImage img(dib.width, dib.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        return img;
    for (int y = 0; y < dib.height; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        const BYTE* row = dib.Row(y);
        // 24-bit and uncompressed 32-bit are converted directly; other depths go through PixelRgb
        // and PixelAlpha per pixel.
        if (dib.bitCount == 24) {
            for (int x = 0; x < dib.width; ++x, row += 3)
                out[x] = qRgb(row[2], row[1], row[0]);
        } else if (dib.bitCount == 32 && dib.compression == BI_RGB) {
            for (int x = 0; x < dib.width; ++x, row += 4)
                out[x] = qRgba(row[2], row[1], row[0], alpha ? row[3] : 255);
        } else {
            for (int x = 0; x < dib.width; ++x)
                out[x] = 0xFF000000u | dib.PixelRgb(x, y);
            if (alpha)
                for (int x = 0; x < dib.width; ++x)
                    out[x] = (out[x] & 0xFFFFFFu) | ((QRgb)dib.PixelAlpha(x, y) << 24);
        }
    }
    return img;
}

std::vector<RGBQUAD> DibDefaultPalette(int bitCount)
{
    std::vector<RGBQUAD> v;
    // 1 bpp is black and white; 4 bpp is the 16-entry table.
    if (bitCount == 1) {
        v.push_back(RGBQUAD{0, 0, 0, 0});
        v.push_back(RGBQUAD{255, 255, 255, 0});
    } else if (bitCount == 4) {
        v = Vga16();
    } else if (bitCount == 8) {
        // 8 bpp is those 16 entries, then a 6×6×6 cube in steps of 51 (216 entries), then 24 greys
        // from 8 to 238 in steps of 10, for 256 in total.
        v = Vga16();
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    v.push_back(RGBQUAD{(BYTE)(b * 51), (BYTE)(g * 51), (BYTE)(r * 51), 0});
        for (int i = 0; v.size() < 256; ++i) {
            BYTE g = (BYTE)(8 + i * 10);
            v.push_back(RGBQUAD{g, g, g, 0});
        }
    }
    return v;
}

Dib DibFromImage(const QImage& image, int bitCount, const std::vector<RGBQUAD>* palette)
{
    Dib d;
    if (image.isNull() || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 &&
                           bitCount != 24 && bitCount != 32))
        return d;
    // Any other format is converted to ARGB32 so every scanline can be read as QRgb.
    QImage src = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                     ? image
                     : image.convertToFormat(QImage::Format_ARGB32);
    d.width = src.width();
    d.height = src.height();
    d.bitCount = bitCount;
    if (bitCount <= 8) {
        // A caller's table is used when it is non-empty and is cut to 2^bitCount entries.
        d.colors = palette && !palette->empty() ? *palette : DibDefaultPalette(bitCount);
        if (d.colors.size() > (1u << bitCount))
            d.colors.resize(1u << bitCount);
    }
    d.bits.assign((size_t)d.Stride() * (size_t)d.height, 0);
    const bool alpha = src.format() == QImage::Format_ARGB32;
    // Caching the nearest index per colour avoids repeating the palette search for colours already
    // seen.
    std::unordered_map<QRgb, BYTE> cache;  // indexed depths: nearest entry per colour
    for (int y = 0; y < d.height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < d.width; ++x) {
            QRgb c = in[x] & 0xFFFFFFu;
            if (bitCount <= 8) {
                auto it = cache.find(c);
                if (it == cache.end())
                    it = cache.emplace(c, d.NearestIndex(c)).first;
                d.SetPixelIndex(x, y, it->second);
            } else {
                // RGB32 sources give alpha 0; only ARGB32 sources carry their own alpha.
                d.SetPixelRgb(x, y, c, alpha ? (BYTE)qAlpha(in[x]) : 0);
            }
        }
    }
    return d;
}

} // namespace vafx
