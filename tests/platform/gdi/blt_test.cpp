// Block transfers: raster operations, colour/monochrome conversions, transparent
// composition, stretching, compatible bitmaps.
#include "gditest.h"

#include <functional>

namespace {

// The source row holds all-zero bits, all-one bits and two mixed values. Each raster operation is
// therefore checked at both extremes and on bits that differ from channel to channel.
const COLORREF kSrc[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(18, 52, 86), RGB(200, 100, 7)};
const COLORREF kDst[4] = {RGB(255, 0, 255), RGB(10, 20, 30), RGB(255, 255, 255), RGB(120, 130, 140)};
// The solid brush colour, used as the pattern operand `p` by every rop that reads the pattern.
const COLORREF kPat = RGB(85, 170, 15);

} // namespace

TEST(BitBlt, RasterOperationsCombinePatternSourceAndDestinationBitwise)
{
    struct Case {
        const char* name;
        DWORD rop;
        // The reference works on whole COLORREFs. Operations with `~` also set the top byte, which
        // is why 519 masks the result to 24 bits.
        std::function<DWORD(DWORD, DWORD, DWORD)> f;  // (p, s, d)
    };
    const std::vector<Case> cases = {
        {"SRCCOPY", SRCCOPY, [](DWORD, DWORD s, DWORD) { return s; }},
        {"SRCAND", SRCAND, [](DWORD, DWORD s, DWORD d) { return s & d; }},
        {"SRCPAINT", SRCPAINT, [](DWORD, DWORD s, DWORD d) { return s | d; }},
        {"SRCINVERT", SRCINVERT, [](DWORD, DWORD s, DWORD d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](DWORD, DWORD s, DWORD d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](DWORD, DWORD s, DWORD) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](DWORD, DWORD s, DWORD d) { return ~(s | d); }},
        {"MERGEPAINT", MERGEPAINT, [](DWORD, DWORD s, DWORD d) { return ~s | d; }},
        {"MERGECOPY", MERGECOPY, [](DWORD p, DWORD s, DWORD) { return p & s; }},
        {"PATPAINT", PATPAINT, [](DWORD p, DWORD s, DWORD d) { return p | ~s | d; }},
        {"DSTINVERT", DSTINVERT, [](DWORD, DWORD, DWORD d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](DWORD, DWORD, DWORD) { return 0u; }},
        {"WHITENESS", WHITENESS, [](DWORD, DWORD, DWORD) { return ~0u; }},
        {"PATCOPY", PATCOPY, [](DWORD p, DWORD, DWORD) { return p; }},
        {"PATINVERT", PATINVERT, [](DWORD p, DWORD, DWORD d) { return p ^ d; }},
        {"DSna", 0x00220326u, [](DWORD, DWORD s, DWORD d) { return d & ~s; }},
        {"DPSnoa (0x00E20746)", 0x00E20746u, [](DWORD p, DWORD s, DWORD d) { return (d & ~s) | (p & s); }},
    };
    // The source is filled once and only read. The destination is rebuilt for each case, so one
    // rop's result never feeds the next.
    MemDC src(4, 1);
    for (int i = 0; i < 4; ++i)
        SetPixel(src.dc, i, 0, kSrc[i]);
    for (const Case& c : cases) {
        MemDC dst(4, 1);
        for (int i = 0; i < 4; ++i)
            SetPixel(dst.dc, i, 0, kDst[i]);
        HBRUSH brush = CreateSolidBrush(kPat);
        // Pattern rops take their brush from the destination context, so the brush must be
        // selected there before BitBlt.
        HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, c.rop)) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dst.At(i, 0), c.f(kPat, kSrc[i], kDst[i]) & 0xFFFFFFu) << c.name << " pixel " << i;
        // The old brush is put back before DeleteObject, so the brush is not deleted while it is
        // still selected.
        SelectObject(dst.dc, oldBrush);
        DeleteObject(brush);
    }
}

TEST(BitBlt, ColourToMonochromeUsesTheSourceBackgroundAndBackUsesTextAndBackground)
{
    // Colour -> monochrome: exactly the source's background colour becomes white,
    // every other colour (white included) black.
    const COLORREF bk = RGB(12, 34, 56);
    MemDC colour(4, 1);
    // Pixel 2 differs from `bk` by one in blue. It must still turn black, which shows that only an
    // exact match becomes white.
    const COLORREF pixels[4] = {bk, RGB(255, 255, 255), RGB(12, 34, 57), RGB(0, 0, 0)};
    for (int i = 0; i < 4; ++i)
        SetPixel(colour.dc, i, 0, pixels[i]);
    // The conversion reads the background colour of the source context, not the destination's.
    SetBkColor(colour.dc, bk);
    MemDC mono(4, 1, true);
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(mono.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mono.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(mono.At(2, 0), RGB(0, 0, 0));
    EXPECT_EQ(mono.At(3, 0), RGB(0, 0, 0));

    // Monochrome -> colour: 0 bits take the destination's text colour, 1 bits its background.
    MemDC back(4, 1);
    SetTextColor(back.dc, RGB(200, 0, 0));
    SetBkColor(back.dc, RGB(0, 0, 200));
    // Mono pixel 0 is white (a 1 bit) and becomes the blue background. Pixels 1 and 3 are 0 bits
    // and become the red text colour.
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(back.At(0, 0), RGB(0, 0, 200));
    EXPECT_EQ(back.At(1, 0), RGB(200, 0, 0));
    EXPECT_EQ(back.At(3, 0), RGB(200, 0, 0));
}

TEST(BitBlt, MonochromePatternBrushTakesTextAndBackgroundColours)
{
    MemDC pattern(2, 1, true);
    SetPixel(pattern.dc, 0, 0, RGB(0, 0, 0));
    SetPixel(pattern.dc, 1, 0, RGB(255, 255, 255));
    // The brush keeps the 1-bit pattern. Its colours come from the text and background colours of
    // whichever context it paints in when it is used.
    HBRUSH brush = CreatePatternBrush(pattern.bmp);
    MemDC dst(4, 1);
    SetTextColor(dst.dc, RGB(1, 2, 3));
    SetBkColor(dst.dc, RGB(4, 5, 6));
    HGDIOBJ old = SelectObject(dst.dc, brush);
    // The 2-pixel pattern repeats across 4 pixels, so pixel 2 repeats pixel 0, the 0 bit in text
    // colour.
    ASSERT_TRUE(PatBlt(dst.dc, 0, 0, 4, 1, PATCOPY));
    EXPECT_EQ(dst.At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(dst.At(1, 0), RGB(4, 5, 6));
    EXPECT_EQ(dst.At(2, 0), RGB(1, 2, 3));
    SelectObject(dst.dc, old);
    DeleteObject(brush);
}

namespace {

// Draws `picture` onto `target` at logical (x, y) with `transparent` left out:
// mask, sprite, then destination AND mask, XOR sprite, copied back once. Every
// context works in `mapMode`; sizes and origin are converted with DPtoLP.
void DrawTransparent(HDC target, HBITMAP picture, int x, int y, COLORREF transparent, int mapMode)
{
    BITMAP bm{};
    // The bitmap's width and height are in device pixels; the blits below need logical extents.
    GetObject(picture, sizeof(bm), &bm);
    POINT size{bm.bmWidth, bm.bmHeight}, org{0, 0};
    // The size is converted as a point, so its signs follow the axes. Under MM_LOMETRIC the height
    // comes out negative because y grows upward, and BitBlt maps it back to rows going down on the
    // device.
    DPtoLP(target, &size, 1);
    DPtoLP(target, &org, 1);
    const int w = size.x, h = size.y;

    HDC image = CreateCompatibleDC(target);
    SetMapMode(image, mapMode);
    HGDIOBJ oldImage = SelectObject(image, picture);
    // With the background set to `transparent`, the colour-to-monochrome copy at 593 turns exactly
    // those pixels white (1 bits) and every other pixel black.
    SetBkColor(image, transparent);

    HDC mask = CreateCompatibleDC(target);
    SetMapMode(mask, mapMode);
    HBITMAP maskBmp = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(mask, maskBmp);
    BitBlt(mask, org.x, org.y, w, h, image, org.x, org.y, SRCCOPY);

    HDC sprite = CreateCompatibleDC(target);
    SetMapMode(sprite, mapMode);
    // `image` has `picture` selected, so this bitmap matches the picture's format rather than a
    // monochrome default.
    HBITMAP spriteBmp = CreateCompatibleBitmap(image, bm.bmWidth, bm.bmHeight);
    HGDIOBJ oldSprite = SelectObject(sprite, spriteBmp);
    BitBlt(sprite, org.x, org.y, w, h, image, org.x, org.y, SRCCOPY);
    // DSna (d & ~s) blacks out the sprite wherever the mask is white. The sprite context's default
    // text and background colours expand the mask's 1 bits to all ones, so only the opaque pixels
    // keep their colour.
    BitBlt(sprite, org.x, org.y, w, h, mask, org.x, org.y, 0x00220326);

    HDC comp = CreateCompatibleDC(target);
    SetMapMode(comp, mapMode);
    HBITMAP compBmp = CreateCompatibleBitmap(image, bm.bmWidth, bm.bmHeight);
    HGDIOBJ oldComp = SelectObject(comp, compBmp);
    // The target area is first copied into `comp`, so the target itself is written only once, at
    // 609, with no partly composed state in between.
    BitBlt(comp, org.x, org.y, w, h, target, x, y, SRCCOPY);
    // Masking: transparent places (mask all ones) keep the background, and opaque places become
    // zero.
    BitBlt(comp, org.x, org.y, w, h, mask, org.x, org.y, SRCAND);
    // XOR with the sprite. Transparent places XOR black and stay as the background; opaque places
    // XOR zero and become the picture.
    BitBlt(comp, org.x, org.y, w, h, sprite, org.x, org.y, SRCINVERT);
    BitBlt(target, x, y, w, h, comp, org.x, org.y, SRCCOPY);

    // Every bitmap is deselected before the bitmaps and contexts are deleted.
    SelectObject(comp, oldComp);
    SelectObject(sprite, oldSprite);
    SelectObject(mask, oldMask);
    SelectObject(image, oldImage);
    DeleteObject(compBmp);
    DeleteObject(spriteBmp);
    DeleteObject(maskBmp);
    DeleteDC(comp);
    DeleteDC(sprite);
    DeleteDC(mask);
    DeleteDC(image);
}

} // namespace

TEST(BitBlt, TransparentCompositionKeepsTheDestinationExactlyWhereThePictureIsTransparent)
{
    const COLORREF white = RGB(255, 255, 255);
    const int W = 6, H = 4;
    // MM_TEXT makes logical and device units equal. MM_LOMETRIC exercises the DPtoLP conversions
    // inside DrawTransparent.
    for (int mode : {MM_TEXT, MM_LOMETRIC}) {
        MemDC picture(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                SetPixel(picture.dc, x, y, (x + y) % 3 == 0 ? white : RGB(10 * x, 200 - 20 * y, 77));
        // The picture must not stay selected while it is drawn from another context.
        SelectObject(picture.dc, picture.old);

        MemDC target(12, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                SetPixel(target.dc, x, y, RGB(x * 20, y * 25, 5 + x + y));
        // The background is painted first in pixel units. Only the drawing below uses the mode.
        SetMapMode(target.dc, mode);
        POINT at{3, 2};
        // Device (3,2) is converted to logical units, so the picture lands at column 3, row 2 in
        // either mode.
        DPtoLP(target.dc, &at, 1);
        DrawTransparent(target.dc, picture.bmp, at.x, at.y, white, mode);
        SetMapMode(target.dc, MM_TEXT);

        // The picture bitmap is selected again so picture.At can read the expected colours.
        SelectObject(picture.dc, picture.bmp);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) {
                COLORREF background = RGB(x * 20, y * 25, 5 + x + y);
                bool inside = x >= 3 && x < 3 + W && y >= 2 && y < 2 + H;
                COLORREF want = background;
                if (inside) {
                    COLORREF p = picture.At(x - 3, y - 2);
                    // Each pixel expects the background where the picture is white, and the
                    // picture's own colour everywhere else.
                    want = p == white ? background : p;
                }
                EXPECT_EQ(target.At(x, y), want) << "mode " << mode << " at " << x << "," << y;
            }
    }
}

TEST(StretchBlt, ScalesMirrorsAndSmoothsInHalftoneMode)
{
    MemDC src(2, 2);
    const COLORREF a = RGB(255, 0, 0), b = RGB(0, 255, 0), c = RGB(0, 0, 255), d = RGB(9, 9, 9);
    SetPixel(src.dc, 0, 0, a);
    SetPixel(src.dc, 1, 0, b);
    SetPixel(src.dc, 0, 1, c);
    SetPixel(src.dc, 1, 1, d);

    MemDC up(6, 6);
    up.Fill(RGB(1, 1, 1));
    // 2x2 is scaled to 4x4 at (1,1), so each source pixel fills a 2x2 block. For example,
    // destination (3,2) maps to source ((3-1)/2, (2-1)/2) = (1,0), which is `b`.
    ASSERT_TRUE(StretchBlt(up.dc, 1, 1, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            COLORREF want = RGB(1, 1, 1);
            if (x >= 1 && x < 5 && y >= 1 && y < 5)
                want = y < 3 ? (x < 3 ? a : b) : (x < 3 ? c : d);
            EXPECT_EQ(up.At(x, y), want) << x << "," << y;
        }

    // A negative destination width mirrors the picture.
    MemDC mirrored(2, 2);
    // Starting at x = 2 with width -2 covers columns 1 and 0 right to left, so source column 0
    // lands in column 1.
    ASSERT_TRUE(StretchBlt(mirrored.dc, 2, 0, -2, 2, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(mirrored.At(0, 0), b);
    EXPECT_EQ(mirrored.At(1, 0), a);
    EXPECT_EQ(mirrored.At(0, 1), d);

    // Shrinking keeps source colours and touches only the destination rectangle.
    MemDC down(3, 3);
    down.Fill(RGB(1, 1, 1));
    // Four pixels shrink into one. The test leaves open which source pixel wins and checks only
    // that it is not a blend.
    ASSERT_TRUE(StretchBlt(down.dc, 1, 1, 1, 1, src.dc, 0, 0, 2, 2, SRCCOPY));
    COLORREF got = down.At(1, 1);
    EXPECT_TRUE(got == a || got == b || got == c || got == d);
    EXPECT_EQ(down.At(0, 0), RGB(1, 1, 1));
    EXPECT_EQ(down.At(2, 2), RGB(1, 1, 1));

    // HALFTONE blends: black to white over four pixels gives greys in between.
    MemDC ramp(2, 1);
    SetPixel(ramp.dc, 0, 0, RGB(0, 0, 0));
    SetPixel(ramp.dc, 1, 0, RGB(255, 255, 255));
    MemDC smooth(8, 1);
    smooth.Fill(RGB(1, 2, 3));
    // The stretch mode belongs to the destination context, so HALFTONE is set on `smooth`.
    SetStretchBltMode(smooth.dc, HALFTONE);
    EXPECT_EQ(GetStretchBltMode(smooth.dc), HALFTONE);
    // Two source pixels are spread over columns 2 to 5. Columns 1 and 6 must keep the fill, and
    // the red channel must rise from left to right with greys in the middle.
    ASSERT_TRUE(StretchBlt(smooth.dc, 2, 0, 4, 1, ramp.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(smooth.At(1, 0), RGB(1, 2, 3));
    EXPECT_EQ(smooth.At(6, 0), RGB(1, 2, 3));
    int g2 = GetRValue(smooth.At(3, 0)), g3 = GetRValue(smooth.At(4, 0));
    EXPECT_GT(g2, 0);
    EXPECT_LT(g3, 255);
    EXPECT_LT(g2, g3);
    EXPECT_LT(GetRValue(smooth.At(2, 0)), 128);
    EXPECT_GT(GetRValue(smooth.At(5, 0)), 128);
}

TEST(Bitmaps, CompatibleBitmapOfAFreshMemoryContextIsMonochrome)
{
    BITMAP bm{};
    // A new memory context starts with a monochrome default bitmap, and compatible bitmaps follow
    // whatever bitmap is currently selected.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
    GetObject(mono, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    QImage window(16, 16, QImage::Format_RGB32);
    // An image context over an RGB32 QImage yields 32-bit bitmaps. A row of 8 pixels is 8 * 4 = 32
    // bytes.
    HDC wdc = vafx::CreateImageDC(&window);
    HBITMAP colour = CreateCompatibleBitmap(wdc, 8, 8);
    GetObject(colour, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmWidthBytes, 32);

    // With a colour bitmap selected, the memory context makes colour bitmaps.
    HGDIOBJ old = SelectObject(mem, colour);
    HBITMAP second = CreateCompatibleBitmap(mem, 4, 4);
    GetObject(second, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // The default bitmap goes back before `colour` is deleted, and bitmaps are deleted before
    // their contexts.
    SelectObject(mem, old);
    DeleteObject(second);
    DeleteObject(colour);
    DeleteObject(mono);
    DeleteDC(wdc);
    DeleteDC(mem);
}

TEST(Bitmaps, ObjectsStayValidWhileSelectedAndABitmapLivesInOneContext)
{
    MemDC a(4, 4);
    HDC other = CreateCompatibleDC(nullptr);
    // The bitmap selected into `a` cannot go into a second context.
    EXPECT_EQ(SelectObject(other, a.bmp), nullptr);

    // Its previous selection, `prev`, is the default bitmap of `other`.
    HBITMAP extra = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ prev = SelectObject(other, extra);
    ASSERT_NE(prev, nullptr);
    // Deleting a selected bitmap kills the handle; drawing still works until it is deselected.
    EXPECT_TRUE(DeleteObject(extra));
    BITMAP bm{};
    EXPECT_EQ(GetObject(extra, sizeof(bm), &bm), 0);
    // Drawing still goes to the deleted bitmap's pixels while it stays selected.
    EXPECT_NE(SetPixel(other, 1, 1, RGB(1, 2, 3)), (COLORREF)-1);
    EXPECT_EQ(GetPixel(other, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(other, prev), nullptr);  // the previous one is gone
    DeleteDC(other);

    // The framework's wrappers: FromHandle gives the attached object back.
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(2, 2, 1, 32, nullptr));
    // FromHandle returns the same wrapper that owns the handle, not a new temporary.
    EXPECT_EQ(CBitmap::FromHandle((HBITMAP)bmp.GetSafeHandle()), &bmp);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // The result wraps the context's default bitmap. Selecting it back returns `bmp` itself.
    CBitmap* before = dc.SelectObject(&bmp);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(dc.SelectObject(before), &bmp);
}
