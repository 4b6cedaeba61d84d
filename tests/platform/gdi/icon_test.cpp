// Icons and cursors: choosing an image, transparency when drawn, copies, disabled look.
#include "gditest.h"
#include "resource.h"

#include <QCursor>

namespace {

HINSTANCE Program() { return nullptr; }  // the resource chain starts with the program

const COLORREF kGreen = RGB(0, 160, 0);

} // namespace

TEST(Icons, PickTheBestImageAndKeepTransparencyWhenDrawn)
{
    // The icon holds a 16 x 16 red image with transparent corners (AND mask) and
    // a 32 x 32 blue one with a transparent 4-pixel border (alpha).
    HICON big = LoadIcon(Program(), MAKEINTRESOURCE(IDI_TWO));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(LoadIcon(Program(), MAKEINTRESOURCE(IDI_TWO)), big);  // shared
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(big, &ii));
    BITMAP bm{};
    GetObject(ii.hbmColor, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);

    MemDC dc(40, 40);
    dc.Fill(kGreen);
    ASSERT_TRUE(DrawIconEx(dc.dc, 2, 2, big, 32, 32, 0, nullptr, DI_NORMAL));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            bool opaque = x >= 6 && x < 30 && y >= 6 && y < 30;
            EXPECT_EQ(dc.At(x, y), opaque ? RGB(0, 0, 255) : kGreen) << x << "," << y;
        }

    // Drawn at another size: the transparent corners stay, the middle is blue.
    dc.Fill(kGreen);
    ASSERT_TRUE(DrawIconEx(dc.dc, 0, 0, big, 24, 27, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(dc.At(0, 0), kGreen);
    EXPECT_EQ(dc.At(23, 26), kGreen);
    EXPECT_EQ(dc.At(12, 13), RGB(0, 0, 255));
    EXPECT_EQ(dc.At(24, 13), kGreen);

    // Asking for 16 x 16 takes the small image (with its masked corners).
    HICON small = (HICON)LoadImage(Program(), MAKEINTRESOURCE(IDI_TWO), IMAGE_ICON, 16, 16, 0);
    ASSERT_NE(small, nullptr);
    dc.Fill(kGreen);
    ASSERT_TRUE(DrawIconEx(dc.dc, 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(dc.At(0, 0), kGreen);
    EXPECT_EQ(dc.At(1, 1), kGreen);
    EXPECT_EQ(dc.At(2, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.At(15, 15), kGreen);
    EXPECT_EQ(dc.At(16, 8), kGreen);
    EXPECT_TRUE(DestroyIcon(small));
    EXPECT_FALSE(DestroyIcon(small));

    EXPECT_EQ(LoadIcon(Program(), MAKEINTRESOURCE(4242)), nullptr);
}

TEST(Icons, MonochromeCopyAndDisabledStateDrawing)
{
    HICON big = LoadIcon(Program(), MAKEINTRESOURCE(IDI_TWO));
    HICON mono = (HICON)CopyImage(big, IMAGE_ICON, 24, 27, LR_MONOCHROME);
    ASSERT_NE(mono, nullptr);
    QImage img = vafx::IconToImage(mono);
    ASSERT_EQ(img.size(), QSize(24, 27));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(img.pixel(12, 13), qRgb(0, 0, 0));  // dark blue becomes black

    // The disabled look draws the ink as highlight (offset by one) and shadow, nothing else.
    MemDC dc(30, 30);
    dc.Fill(kGreen);
    ASSERT_TRUE(DrawState(dc.dc, nullptr, nullptr, (LPARAM)mono, 0, 2, 2, 24, 27, DST_ICON | DSS_DISABLED));
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW), light = GetSysColor(COLOR_3DHILIGHT);
    EXPECT_EQ(dc.At(14, 15), shadow);
    EXPECT_EQ(dc.At(0, 0), kGreen);
    bool sawLight = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            COLORREF c = dc.At(x, y);
            EXPECT_TRUE(c == kGreen || c == shadow || c == light) << x << "," << y;
            sawLight |= c == light;
        }
    EXPECT_TRUE(sawLight);
    DestroyIcon(mono);
}

TEST(Cursors, StandardShapesAndResourceHotSpot)
{
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(vafx::CursorShape(wait), (int)Qt::WaitCursor);
    EXPECT_EQ(vafx::CursorToQCursor(LoadCursor(nullptr, IDC_HAND)).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(vafx::CursorToQCursor(nullptr).shape(), Qt::ArrowCursor);

    HCURSOR square = LoadCursor(Program(), MAKEINTRESOURCE(IDC_SQUARE));
    ASSERT_NE(square, nullptr);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(square, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 5u);
    EXPECT_EQ(ii.yHotspot, 7u);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    QCursor qc = vafx::CursorToQCursor(square);
    EXPECT_EQ(qc.shape(), Qt::BitmapCursor);
    EXPECT_EQ(qc.hotSpot(), QPoint(5, 7));
}
