// The dashed pen of the selection border: segment lengths from tenths of a millimetre, gaps
// with one colour, alternating colours with two.
#include "stdafx.h"

#include "DashedPen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

// Draws a 100-pixel line at y = 2 on white and returns the colours along it.
std::vector<COLORREF> DrawLine(COLORREF first, COLORREF second, int& segment)
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateBitmap(110, 5, 1, 32, nullptr);
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, 110, 5, RGB(255, 255, 255));
    int a = 40, b = 40, c = 40, d = 40;
    TenthsMmToPixels(&mem, a, b, c, d);
    segment = a;
    {
        CDashedPen pen(&mem, first, second, 1, 40, 40, 40, 40);
        pen.MoveTo(0, 2);
        pen.LineTo(100, 2);
    }
    std::vector<COLORREF> line;
    for (int x = 0; x < 100; ++x)
        line.push_back(mem.GetPixel(x, 2));
    mem.SelectObject(old);
    return line;
}

} // namespace

TEST(DashedPen, SegmentsOfFourMillimetresAlternateDashAndGapOrTwoColours)
{
    int segment = 0;
    const std::vector<COLORREF> dashes = DrawLine(RGB(0, 0, 255), RGB(0, 0, 255), segment);
    EXPECT_EQ(segment, 15) << "40 tenths of a millimetre at 96 dots per inch";
    for (int x : {1, 7, 13, 31, 40, 61, 73})
        EXPECT_EQ(dashes[(size_t)x], RGB(0, 0, 255)) << "dash at " << x;
    for (int x : {16, 22, 28, 46, 52, 58, 76})
        EXPECT_EQ(dashes[(size_t)x], RGB(255, 255, 255)) << "gap at " << x;

    const std::vector<COLORREF> twoColours = DrawLine(RGB(0, 255, 0), RGB(255, 0, 0), segment);
    for (int x : {1, 13, 31, 43, 61, 73})
        EXPECT_EQ(twoColours[(size_t)x], RGB(0, 255, 0)) << "first colour at " << x;
    for (int x : {16, 28, 46, 58, 76, 88})
        EXPECT_EQ(twoColours[(size_t)x], RGB(255, 0, 0)) << "second colour at " << x;
}
