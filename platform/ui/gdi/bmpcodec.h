// Reading and writing Windows bitmap files (.bmp) and packed DIBs.
//
// A Dib keeps the pixels in the file's own layout (1, 4, 8, 16, 24 or 32 bits per
// pixel, rows padded to 4 bytes), so that a bitmap read and written again keeps
// its depth and colour table. Compressed (RLE) files are not read.
#pragma once

#include "ui/gdi/gdidefs.h"

#include <cstddef>
#include <vector>

class QImage;

namespace vafx {

struct Dib {
    int width = 0;
    int height = 0;          // always positive; see topDown
    bool topDown = false;    // row 0 of `bits` is the top row
    int bitCount = 0;        // 1, 4, 8, 16, 24 or 32
    DWORD compression = BI_RGB;  // BI_RGB or BI_BITFIELDS
    DWORD masks[3] = {0, 0, 0};  // red, green, blue masks of BI_BITFIELDS
    DWORD alphaMask = 0;         // alpha mask of 32-bit data, 0 when none
    LONG xPelsPerMeter = 0;
    LONG yPelsPerMeter = 0;
    std::vector<RGBQUAD> colors; // colour table (bitCount <= 8)
    std::vector<BYTE> bits;      // pixel rows in stored order, each Stride() bytes

    int Stride() const;
    bool IsValid() const;
    // Row `y` counted from the top of the picture.
    BYTE* Row(int y);
    const BYTE* Row(int y) const;
    // Colour of a pixel counted from the top-left corner, as 0x00RRGGBB.
    DWORD PixelRgb(int x, int y) const;
    // Alpha of a pixel (255 when the data carries no alpha).
    BYTE PixelAlpha(int x, int y) const;
    // Sets a pixel from 0x00RRGGBB; indexed depths take the nearest table colour,
    // 32-bit data also stores `alpha`.
    void SetPixelRgb(int x, int y, DWORD rgb, BYTE alpha = 0);
    void SetPixelIndex(int x, int y, BYTE index);
    // The table entry nearest to a colour.
    BYTE NearestIndex(DWORD rgb) const;
    // Fills a BITMAPINFOHEADER describing this picture (biHeight negative when top-down).
    BITMAPINFOHEADER InfoHeader() const;
};

// Bytes per row of a DIB: padded to a multiple of 4.
int DibStride(int width, int bitCount);
// The largest picture the codec accepts (per side); larger headers are rejected.
constexpr int kDibMaxSide = 32768;
// The most pixels a picture the codec reads may have (16 Mi: several times the largest
// picture the programs make, a print page), whatever its depth: a small 1-bit file
// must not become gigabytes of pixels once drawn.
constexpr long long kDibMaxPixels = 1ll << 24;

// A whole .bmp file ("BM" header).
bool DibReadFile(const void* data, size_t size, Dib& out);
// A packed DIB: an info header (core, info, V4 or V5), the colour table and the rows.
bool DibReadPacked(const void* data, size_t size, Dib& out);
// An info block and separate rows, as passed to SetDIBits / StretchDIBits. `lines`
// limits the number of rows read (0 = the header's height).
bool DibReadInfo(const BITMAPINFO* info, const void* bits, Dib& out, int lines = 0);
// The .bmp file of a DIB (BITMAPINFOHEADER, bottom-up unless topDown).
std::vector<BYTE> DibWriteFile(const Dib& dib);
// The packed form (info header, colours, rows).
std::vector<BYTE> DibWritePacked(const Dib& dib);

// Conversions with Qt images (in gdiqt.h's terms: Format_RGB32 pixels).
// DibToImage: Format_RGB32, or Format_ARGB32 when `withAlpha` and the data has alpha.
QImage DibToImage(const Dib& dib, bool withAlpha = false);
// DibFromImage: `bitCount` 1, 4, 8, 16, 24 or 32; for 1/4/8 the colour table is
// `palette` when given, else black/white (1), the 16 standard colours (4) or a
// 6x6x6 colour cube with greys (8); pixels take the nearest table colour.
Dib DibFromImage(const QImage& image, int bitCount, const std::vector<RGBQUAD>* palette = nullptr);

// Default colour tables used when converting to an indexed depth.
std::vector<RGBQUAD> DibDefaultPalette(int bitCount);

} // namespace vafx
