// The editor's drawing widgets: the preview's fit rule and size limit, and the
// transparent bitmap.
#include "stdafx.h"

#include "MaskedBitmap.h"
#include "PreviewRect.h"

#include <gtest/gtest.h>

namespace {

CSize SizeOf(CBitmap* bitmap)
{
    BITMAP bm = {};
    bitmap->GetBitmap(&bm);
    return CSize(bm.bmWidth, bm.bmHeight);
}

// A colour bitmap of the screen's kind.
CBitmap* NewScreenBitmap(int cx, int cy)
{
    HDC screen = ::GetDC(nullptr);
    CBitmap* bitmap = new CBitmap;
    bitmap->CreateCompatibleBitmap(CDC::FromHandle(screen), cx, cy);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

} // namespace

TEST(PreviewRect, FitRuleKeepsAspectAndRounds)
{
    struct Case {
        int w, h, areaW, areaH, cx, cy;
    } cases[] = {
        {640, 480, 320, 320, 320, 240},  // scaled down, height left over
        {100, 50, 300, 300, 300, 150},   // scaled up
        {3, 2, 10, 10, 10, 7},           // 6.67 rounds to 7
        {320, 100, 320, 240, 320, 100},  // already fits in width: unchanged size
        {0, 50, 300, 300, 0, 0},         // no bitmap size: no copy
        {100, 50, 0, 300, 0, 0},         // empty area: no copy
        {100, -5, 300, 300, 0, 0},
    };
    for (const Case& c : cases) {
        const CSize s = CPreviewRect::FitSize(c.w, c.h, c.areaW, c.areaH);
        EXPECT_EQ(s.cx, c.cx) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
        EXPECT_EQ(s.cy, c.cy) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
    }
}

TEST(PreviewRect, LimitBitmapSizeReplacesOnlySourcesThatReachTheLimit)
{
    struct Case {
        int w, h;
        bool replaced;
        int cx, cy;
    } cases[] = {
        {300, 200, false, 300, 200},  // narrower and lower: kept
        {320, 100, true, 320, 100},   // exactly as wide: replaced by a same-size copy
        {640, 240, true, 320, 120},
        {200, 480, true, 100, 240},
    };
    for (const Case& c : cases) {
        CPreviewRect preview;
        CBitmap* source = NewScreenBitmap(c.w, c.h);
        preview.m_pBitmap = source;
        preview.LimitBitmapSize(320, 240);
        ASSERT_NE(preview.m_pBitmap, nullptr);
        EXPECT_EQ(preview.m_pBitmap != source, c.replaced) << c.w << "x" << c.h;
        const CSize s = SizeOf(preview.m_pBitmap);
        EXPECT_EQ(s.cx, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(s.cy, c.cy) << c.w << "x" << c.h;
    }

    // Nothing to limit, or no limit: nothing happens.
    CPreviewRect empty;
    empty.LimitBitmapSize(320, 240);
    EXPECT_EQ(empty.m_pBitmap, nullptr);
    CPreviewRect unlimited;
    CBitmap* source = NewScreenBitmap(640, 480);
    unlimited.m_pBitmap = source;
    unlimited.LimitBitmapSize(0, 240);
    EXPECT_EQ(unlimited.m_pBitmap, source);
}

TEST(MaskedBitmap, TransparentColourLeavesTheDestinationExactly)
{
    HDC screen = ::GetDC(nullptr);
    CDC* pScreen = CDC::FromHandle(screen);

    // The destination: 8 x 5 pixels, each of its own colour.
    CDC dest;
    ASSERT_TRUE(dest.CreateCompatibleDC(pScreen));
    CBitmap destBitmap;
    ASSERT_TRUE(destBitmap.CreateCompatibleBitmap(pScreen, 8, 5));
    CBitmap* pOldDest = dest.SelectObject(&destBitmap);
    auto background = [](int x, int y) { return RGB(20 + 25 * x, 30 + 40 * y, 200 - 10 * x); };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            dest.SetPixel(x, y, background(x, y));

    // The picture: 4 x 2 with white (transparent) pixels, near-white and other colours.
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF picture[2][4] = {
        {white, RGB(254, 255, 255), RGB(200, 0, 0), white},
        {RGB(0, 0, 0), white, RGB(255, 255, 254), RGB(10, 120, 30)},
    };
    CMaskedBitmap bitmap;
    {
        CBitmap* made = NewScreenBitmap(4, 2);
        bitmap.Attach(made->Detach());
        delete made;
        CDC mem;
        ASSERT_TRUE(mem.CreateCompatibleDC(pScreen));
        CBitmap* pOld = mem.SelectObject(&bitmap);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                mem.SetPixel(x, y, picture[y][x]);
        mem.SelectObject(pOld);
    }

    bitmap.DrawTransparent(&dest, 3, 2, white);

    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 4;
            COLORREF expected = background(x, y);
            if (inside && picture[y - 2][x - 3] != white)
                expected = picture[y - 2][x - 3];
            EXPECT_EQ(dest.GetPixel(x, y), expected) << "pixel " << x << "," << y;
        }

    // Drawn again after the picture changed, the change shows: the working bitmaps of the
    // first drawing are reused, their contents are not.
    auto setPicturePixel = [&](int x, int y, COLORREF colour) {
        CDC mem;
        mem.CreateCompatibleDC(pScreen);
        CBitmap* pOld = mem.SelectObject(&bitmap);
        mem.SetPixel(x, y, colour);
        mem.SelectObject(pOld);
    };
    setPicturePixel(0, 0, RGB(0, 0, 255));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            dest.SetPixel(x, y, background(x, y));
    bitmap.DrawTransparent(&dest, 3, 2, white);
    EXPECT_EQ(dest.GetPixel(3, 2), RGB(0, 0, 255));
    EXPECT_EQ(dest.GetPixel(6, 2), background(6, 2));
    EXPECT_EQ(dest.GetPixel(4, 3), background(4, 3));
    setPicturePixel(0, 0, white);

    // Drawn opaque, every pixel of the picture lands.
    bitmap.Draw(&dest, 0, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dest.GetPixel(x, y), picture[y][x]);

    dest.SelectObject(pOldDest);
    ::ReleaseDC(nullptr, screen);
}
