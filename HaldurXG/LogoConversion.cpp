/*
 * Converts a bitmap file into a printer logo. ConvertLogoFile loads the file, reads it as top-down
 * 0x00RRGGBB pixels, dithers them to black and white, shrinks them when they are wider than the
 * printer allows, packs them into a one-bit bitmap and saves that through CDIBSectionLite. Each
 * stage works on a flat row-major vector of width*height pixels. Dithering runs before shrinking,
 * so the black-wins reduction sees only pure black and pure white pixels.
 */
#include "stdafx.h"
#include "LogoConversion.h"

#include <algorithm>

void DitherToBlackAndWhite(std::vector<DWORD>& pixels, int width, int height)
{
    // With an empty size or a buffer that is too short, the pixels are returned untouched, so no
    // index can go out of range.
    if (width <= 0 || height <= 0 || pixels.size() < (size_t)width * (size_t)height)
        return;
    // Only two rows of error are kept: current holds the error carried into the row being
    // processed, and following collects the error for the row below.
    std::vector<int16_t> current((size_t)width, 0), following((size_t)width, 0);
    for (int y = 0; y < height; ++y) {
        // The swap turns the row collected last pass into the current one; following is then
        // cleared so it can collect again.
        current.swap(following);
        std::fill(following.begin(), following.end(), 0);
        const bool nextRow = y + 1 < height;
        for (int x = 0; x < width; ++x) {
            DWORD& px = pixels[(size_t)y * (size_t)width + (size_t)x];
            const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            // Pure red (255,0,0) gives (255+0)/2 = 127, which is not above 128, so with no carried
            // error it turns black.
            const int lightness = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
            int value = lightness + current[(size_t)x];
            // Example: lightness 200 with no carried error gives 200, which turns white and leaves
            // an error of -55. The neighbours then get -55*7/16 = -24, -55*5/16 = -17, -55*1/16 =
            // -3 and -55*3/16 = -10, since integer division truncates toward zero.
            if (value > 128) {
                px = 0xFFFFFF;
                value -= 255;
            } else {
                px = 0;
            }
            // At the image edges the share meant for a missing neighbour is dropped, not handed to
            // another pixel.
            if (x + 1 < width)
                current[(size_t)x + 1] = (int16_t)(current[(size_t)x + 1] + value * 7 / 16);
            if (nextRow) {
                following[(size_t)x] = (int16_t)(following[(size_t)x] + value * 5 / 16);
                if (x + 1 < width)
                    following[(size_t)x + 1] = (int16_t)(following[(size_t)x + 1] + value * 1 / 16);
                if (x > 0)
                    following[(size_t)x - 1] = (int16_t)(following[(size_t)x - 1] + value * 3 / 16);
            }
        }
    }
}

CSize LogoTargetSize(int width, int height, float maxWidth)
{
    // Example: 1000x300 with maxWidth 576 gives h = 172.8, so the result is 576x172. A picture
    // that is narrower than maxWidth is never enlarged.
    if ((float)width > maxWidth) {
        const float h = (float)height * maxWidth / (float)width;
        return CSize((int)maxWidth, (int)h);
    }
    return CSize(width, height);
}

std::vector<DWORD> ShrinkKeepingBlack(const std::vector<DWORD>& pixels, int width, int height, int cx, int cy)
{
    // The output starts all white, so when a size is invalid the result is white or empty.
    std::vector<DWORD> out((size_t)std::max(cx, 0) * (size_t)std::max(cy, 0), 0xFFFFFF);
    if (width <= 0 || height <= 0 || cx <= 0 || cy <= 0)
        return out;
    for (int y = 0; y < cy; ++y) {
        // Row y covers source rows y0 to y1-1. With height 300 and cy 172, y=1 covers rows 1 and
        // 2. The max keeps at least one row when scaling up, and the long long keeps y*height from
        // overflowing.
        const int y0 = (int)((long long)y * height / cy);
        const int y1 = std::max(y0 + 1, (int)((long long)(y + 1) * height / cy));
        for (int x = 0; x < cx; ++x) {
            const int x0 = (int)((long long)x * width / cx);
            const int x1 = std::max(x0 + 1, (int)((long long)(x + 1) * width / cx));
            bool black = false;
            // The !black test, together with the inner break, stops scanning the block at the
            // first black pixel.
            for (int sy = y0; sy < y1 && sy < height && !black; ++sy)
                for (int sx = x0; sx < x1 && sx < width; ++sx)
                    if ((pixels[(size_t)sy * (size_t)width + (size_t)sx] & 0xFFFFFF) == 0) {
                        black = true;
                        break;
                    }
            out[(size_t)y * (size_t)cx + (size_t)x] = black ? 0 : 0xFFFFFF;
        }
    }
    return out;
}

// The pixels of a bitmap, top-down, 0x00RRGGBB.
static bool ReadPixels(HBITMAP bitmap, int& width, int& height, std::vector<DWORD>& pixels)
{
    BITMAP bm{};
    if (!::GetObject(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    width = bm.bmWidth;
    height = bm.bmHeight;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, so index y*width+x is row y counted from the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // 32 bits per pixel with BI_RGB puts blue in the low byte of each DWORD, which gives the
    // 0x00RRGGBB layout.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels.assign((size_t)width * (size_t)height, 0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    const int lines = ::GetDIBits(dc, bitmap, 0, (UINT)height, pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteDC(dc);
    // The top byte is cleared so that pixel tests never depend on it.
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    // Success means that every line was copied.
    return lines == height;
}

// A monochrome bitmap of black-and-white pixels (rows of 16-bit words, 1 = white).
static HBITMAP MakeMonochrome(const std::vector<DWORD>& pixels, int width, int height)
{
    // CreateBitmap needs each row padded to a 16-bit word; for example, width 20 gives (35/16)*2 =
    // 4 bytes per row.
    const size_t stride = ((size_t)width + 15) / 16 * 2;
    std::vector<BYTE> bits(stride * (size_t)height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[(size_t)y * (size_t)width + (size_t)x] & 0xFFFFFF)
                bits[(size_t)y * stride + (size_t)x / 8] |= (BYTE)(0x80 >> (x % 8));
    return ::CreateBitmap(width, height, 1, 1, bits.data());
}

BOOL ConvertLogoFile(const CString& source, float maxWidth, const CString& target)
{
    HBITMAP loaded = (HBITMAP)::LoadImage(nullptr, source, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!loaded)
        return FALSE;
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
    const bool read = ReadPixels(loaded, width, height, pixels);
    ::DeleteObject(loaded);
    if (!read)
        return FALSE;

    DitherToBlackAndWhite(pixels, width, height);
    const CSize size = LogoTargetSize(width, height, maxWidth);
    // A zero size can come from maxWidth below 1, or from a very wide, flat picture whose height
    // truncates to 0.
    if (size.cx <= 0 || size.cy <= 0)
        return FALSE;
    // Shrinking happens only when the picture was wider than maxWidth.
    if (size.cx != width || size.cy != height)
        pixels = ShrinkKeepingBlack(pixels, width, height, size.cx, size.cy);

    HBITMAP mono = MakeMonochrome(pixels, size.cx, size.cy);
    if (!mono)
        return FALSE;
    CDIBSectionLite dib;
    const BOOL made = dib.SetBitmap(mono);
    ::DeleteObject(mono);
    return made && dib.Save(target);
}
