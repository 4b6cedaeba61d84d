// Bitmap files and DIBs: the codec, LoadImage / LoadBitmap, DIB sections.
#include "gditest.h"
#include "resource.h"

#include <cstdio>
#include <cstring>

using vafx::Dib;

namespace {

// Builds a w x h test picture. For depths up to 8 bits, each pixel is an entry of the default
// palette, so indexed encoding can reproduce it exactly: pixel (2, 1), for example, takes entry
// (14 + 3) mod palette size.
QImage Pattern(int w, int h, int bpp)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::vector<RGBQUAD> pal = vafx::DibDefaultPalette(bpp <= 8 ? bpp : 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (bpp <= 8) {
                // Colours the indexed depth holds exactly.
                const RGBQUAD& q = pal[(size_t)((x * 7 + y * 3) % (int)pal.size())];
                img.setPixel(x, y, qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
            } else {
                // Direct depths get free colours: (10, 3) gives red 300 % 256 = 44, green 150 and
                // blue 390 % 256 = 134.
                img.setPixel(x, y, qRgb(x * 30 % 256, y * 50 % 256, (x * y * 13) % 256));
            }
        }
    return img;
}

// Returns false if the file cannot be opened or not every byte is written; the file is closed in
// both cases.
bool WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    return ok;
}

} // namespace

TEST(BmpCodec, RoundTripsEveryDepthInBothRowOrders)
{
    for (int bpp : {1, 4, 8, 24, 32})
        for (bool topDown : {false, true}) {
            // At 24 bits a 13-pixel row is 39 bytes, and BMP rows are padded to a multiple of 4,
            // so each row carries one padding byte the codec must skip.
            QImage img = Pattern(13, 5, bpp);  // odd width: row padding matters
            Dib dib = vafx::DibFromImage(img, bpp);
            if (topDown) {
                // The same picture with its rows stored top first.
                Dib flipped = dib;
                // Each picture row y is copied into flipped's row y after the order flag changes,
                // so the expected pixels are still those of img.
                flipped.topDown = true;
                for (int y = 0; y < dib.height; ++y)
                    std::memcpy(flipped.Row(y), dib.Row(y), (size_t)dib.Stride());
                dib = flipped;
            }
            std::vector<BYTE> file = vafx::DibWriteFile(dib);
            Dib back;
            // Depth, row order and palette size must all survive the trip.
            ASSERT_TRUE(vafx::DibReadFile(file.data(), file.size(), back)) << bpp << " " << topDown;
            EXPECT_EQ(back.bitCount, bpp);
            EXPECT_EQ(back.topDown, topDown);
            EXPECT_EQ(back.colors.size(), dib.colors.size());
            QImage out = vafx::DibToImage(back);
            ASSERT_EQ(out.size(), img.size());
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    ASSERT_EQ(out.pixel(x, y) & 0xFFFFFFu, img.pixel(x, y) & 0xFFFFFFu)
                        << bpp << " " << topDown << " at " << x << "," << y;
        }
}

TEST(BmpCodec, ReadsBottomUpRowsAsTheyAreStoredAndRejectsBrokenFiles)
{
    // A hand-written 2 x 2, 24-bit file: the first stored row is the bottom one.
    const BYTE file[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                         40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         // bottom row: blue, green (B, G, R order), padding
                         255, 0, 0, 0, 255, 0, 0, 0,
                         // top row: red, white
                         0, 0, 255, 255, 255, 255, 0, 0};
    Dib d;
    // Each stored row is 2 x 3 = 6 bytes padded to 8, and the pixel data starts at offset 54,
    // right after the 14-byte file header and the 40-byte info header.
    ASSERT_TRUE(vafx::DibReadFile(file, sizeof(file), d));
    // PixelRgb gives 0xRRGGBB with y counted from the top, so the bytes 0, 0, 255 of the second
    // stored row read as red at (0, 0).
    EXPECT_EQ(d.PixelRgb(0, 0), 0xFF0000u);  // red at the top-left
    EXPECT_EQ(d.PixelRgb(1, 0), 0xFFFFFFu);
    EXPECT_EQ(d.PixelRgb(0, 1), 0x0000FFu);
    EXPECT_EQ(d.PixelRgb(1, 1), 0x00FF00u);

    // Truncated pixel data, an absurd size and a compressed file are refused.
    EXPECT_FALSE(vafx::DibReadFile(file, sizeof(file) - 4, d));
    std::vector<BYTE> huge(file, file + sizeof(file));
    // Bytes 18 to 20 are the low three bytes of biWidth, which becomes 16777215, far more than the
    // 16 bytes of pixel data present.
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    huge[20] = 0xFF;
    EXPECT_FALSE(vafx::DibReadFile(huge.data(), huge.size(), d));
    std::vector<BYTE> rle(file, file + sizeof(file));
    // Offset 30 is biCompression in the info header.
    rle[30] = BI_RLE8;
    EXPECT_FALSE(vafx::DibReadFile(rle.data(), rle.size(), d));
    // Two bytes hold the signature and nothing else.
    EXPECT_FALSE(vafx::DibReadFile("BM", 2, d));
}

TEST(LoadImage, FileAsDibSectionKeepsItsDepthAndMonochromeFilesLoadMonochrome)
{
    QImage img = Pattern(7, 3, 8);
    std::string path = TempPath("eight.bmp");
    ASSERT_TRUE(WriteFile(path, vafx::DibWriteFile(vafx::DibFromImage(img, 8))));
    // From a file with LR_CREATEDIBSECTION the result is a DIB section, so GetObject fills the
    // whole DIBSECTION and returns its size.
    HBITMAP dibsec = (HBITMAP)LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                        LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(dibsec, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(dibsec, sizeof(ds), &ds), (int)sizeof(DIBSECTION));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 8);
    EXPECT_EQ(ds.dsBm.bmWidth, 7);
    EXPECT_NE(ds.dsBm.bmBits, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, dibsec);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(GetPixel(mem, x, y), vafx::FromQRgb(img.pixel(x, y)));
    SelectObject(mem, old);
    DeleteObject(dibsec);

    // A black-and-white file becomes a monochrome device bitmap.
    QImage bw(9, 2, QImage::Format_RGB32);
    bw.fill(Qt::white);
    bw.setPixel(3, 1, qRgb(0, 0, 0));
    std::string monoPath = TempPath("mono.bmp");
    ASSERT_TRUE(WriteFile(monoPath, vafx::DibWriteFile(vafx::DibFromImage(bw, 1))));
    HBITMAP mono = (HBITMAP)LoadImage(nullptr, monoPath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(mono, nullptr);
    BITMAP bm{};
    GetObject(mono, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    old = SelectObject(mem, mono);
    EXPECT_EQ(GetPixel(mem, 3, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 4, 1), RGB(255, 255, 255));
    SelectObject(mem, old);
    DeleteObject(mono);

    EXPECT_EQ(LoadImage(nullptr, TempPath("missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    DeleteDC(mem);
}

TEST(LoadBitmap, ResourcesOfTheProgram)
{
    CBitmap pic;
    ASSERT_TRUE(pic.LoadBitmap(IDB_PICTURE));
    BITMAP bm{};
    pic.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&pic);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 128, 0));
    EXPECT_EQ(dc.GetPixel(2, 0), RGB(10, 20, 250));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 0));
    dc.SelectObject(old);

    CBitmap mono;
    ASSERT_TRUE(mono.LoadBitmap(IDB_MONO));
    mono.GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Device bitmap rows are padded to 16 bits, so a 1-bit row takes 2 bytes here and bits[2] is
    // the first byte of the second row.
    EXPECT_EQ(bm.bmWidthBytes, 2);
    BYTE bits[4] = {};
    EXPECT_EQ(mono.GetBitmapBits(sizeof(bits), bits), 4u);
    EXPECT_EQ(bits[0], 0xAA);  // top row first, 16-bit aligned rows
    EXPECT_EQ(bits[2], 0xF0);

    CBitmap none;
    EXPECT_FALSE(none.LoadBitmap(9999));
}

TEST(DibSection, BitsAndDrawingStayInStep)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 3;
    bi.bmiHeader.biHeight = 2;  // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    BYTE* b = static_cast<BYTE*>(bits);
    // Rows of a 24-bit DIB are padded to 4 bytes, so 3 x 3 = 9 becomes 12; with a positive
    // biHeight the first row in memory is the bottom one, so bytes 12 to 14 hold blue, green and
    // red of the top-left pixel.
    const int stride = 12;
    // Top-left pixel lives in the last stored row.
    b[stride + 0] = 0;
    b[stride + 1] = 0;
    b[stride + 2] = 255;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, dib);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    // (2, 1) lies on the bottom row, which is stored first, so its blue, green and red land at
    // bytes 6, 7 and 8.
    SetPixel(mem, 2, 1, RGB(1, 2, 3));
    EXPECT_EQ(b[6], 3);
    EXPECT_EQ(b[7], 2);
    EXPECT_EQ(b[8], 1);

    // GetDIBits gives the picture back in a requested layout (32-bit, top-down).
    BITMAPINFO req{};
    req.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    req.bmiHeader.biWidth = 3;
    // A negative height asks for top-down rows.
    req.bmiHeader.biHeight = -2;
    req.bmiHeader.biPlanes = 1;
    req.bmiHeader.biBitCount = 32;
    DWORD out[6] = {};
    // The bitmap is taken out of the DC first, because GetDIBits requires that it not be selected
    // into one.
    SelectObject(mem, old);
    EXPECT_EQ(GetDIBits(mem, dib, 0, 2, out, &req, DIB_RGB_COLORS), 2);
    // Each DWORD holds blue, green, red and an unused byte from the low end up, so masking gives
    // 0xRRGGBB; out[5] is top-down row 1, column 2 (1 x 3 + 2), the pixel set above.
    EXPECT_EQ(out[0] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(out[5] & 0xFFFFFFu, 0x010203u);
    DeleteObject(dib);
    DeleteDC(mem);
}
