// Lines, shapes, framework helpers, coordinates, image contexts and text.
#include "gditest.h"

#include <QImage>

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

} // namespace

TEST(Lines, LineToLeavesOutTheEndPointAndPolylineDrawsEachVertexOnce)
{
    MemDC dc(8, 8);
    dc.Fill(kWhite);
    MoveToEx(dc.dc, 1, 1, nullptr);
    // The segment covers x = 1 to 4. The end point (5,1) is left out but becomes the current
    // position.
    LineTo(dc.dc, 5, 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dc.At(x, 1), x >= 1 && x <= 4 ? kBlack : kWhite) << x;
    POINT pos{};
    GetCurrentPositionEx(dc.dc, &pos);
    EXPECT_EQ(pos.x, 5);

    MoveToEx(dc.dc, 0, 3, nullptr);
    // The 45-degree line draws (0,3), (1,4) and (2,5), and leaves out its end (3,6).
    LineTo(dc.dc, 3, 6);
    EXPECT_EQ(dc.At(0, 3), kBlack);
    EXPECT_EQ(dc.At(2, 5), kBlack);
    EXPECT_EQ(dc.At(3, 6), kWhite);

    // With R2_NOT a pixel drawn twice would come back: the joint must be drawn once.
    MemDC inv(8, 8);
    inv.Fill(kBlack);
    SetROP2(inv.dc, R2_NOT);
    POINT pts[3] = {{1, 1}, {5, 1}, {5, 5}};
    // (5,1) ends the first segment, where it is left out, and starts the second, where it is
    // drawn, so it is inverted once. The final end (5,5) is never drawn and stays black.
    ASSERT_TRUE(Polyline(inv.dc, pts, 3));
    EXPECT_EQ(inv.At(5, 1), kWhite);
    EXPECT_EQ(inv.At(1, 1), kWhite);
    EXPECT_EQ(inv.At(5, 4), kWhite);
    EXPECT_EQ(inv.At(5, 5), kBlack);
}

TEST(Shapes, RectangleFramesWithThePenAndFillsWithTheBrush)
{
    MemDC dc(8, 7);
    dc.Fill(kWhite);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc.dc, red);
    // Right and bottom are exclusive, so the default black pen frames x = 1 to 5 and y = 1 to 4,
    // and the red brush fills the inside.
    ASSERT_TRUE(Rectangle(dc.dc, 1, 1, 6, 5));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            COLORREF want = kWhite;
            if (x >= 1 && x <= 5 && y >= 1 && y <= 4)
                want = (x == 1 || x == 5 || y == 1 || y == 4) ? kBlack : RGB(255, 0, 0);
            EXPECT_EQ(dc.At(x, y), want) << x << "," << y;
        }
    // Without a pen the figure is one pixel smaller to the right and below.
    dc.Fill(kWhite);
    // With NULL_PEN only the brush paints, over x = 1 to 4 and y = 1 to 3.
    HGDIOBJ oldPen = SelectObject(dc.dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(dc.dc, 1, 1, 6, 5));
    EXPECT_EQ(dc.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.At(4, 3), RGB(255, 0, 0));
    EXPECT_EQ(dc.At(5, 3), kWhite);
    EXPECT_EQ(dc.At(4, 4), kWhite);
    SelectObject(dc.dc, oldPen);
    // Both old objects are restored before the red brush is deleted.
    SelectObject(dc.dc, oldBrush);
    DeleteObject(red);
}

TEST(Shapes, FrameworkHelpersAndFocusRectangle)
{
    MemDC mem(8, 6);
    CDC* dc = CDC::FromHandle(mem.dc);
    ASSERT_NE(dc, nullptr);
    // Repeated FromHandle calls on one HDC give the same CDC pointer.
    EXPECT_EQ(CDC::FromHandle(mem.dc), dc);
    dc->FillSolidRect(0, 0, 8, 6, RGB(9, 9, 9));
    // FillSolidRect leaves its colour as the background colour.
    EXPECT_EQ(dc->GetBkColor(), RGB(9, 9, 9));
    const COLORREF tl = RGB(255, 255, 255), br = RGB(100, 100, 100);
    // (x, y, cx, cy) = (1, 1, 5, 4) covers x = 1 to 5 and y = 1 to 4. The top and left edges take
    // `tl`, the right and bottom edges take `br`, and the two corners shared by both sets go to
    // `br`.
    dc->Draw3dRect(1, 1, 5, 4, tl, br);
    EXPECT_EQ(dc->GetPixel(1, 1), tl);
    EXPECT_EQ(dc->GetPixel(4, 1), tl);
    EXPECT_EQ(dc->GetPixel(5, 1), br);  // the top-right corner is the bottom-right colour's
    EXPECT_EQ(dc->GetPixel(1, 4), br);  // and so is the bottom-left one
    EXPECT_EQ(dc->GetPixel(1, 3), tl);
    EXPECT_EQ(dc->GetPixel(3, 2), RGB(9, 9, 9));
    EXPECT_EQ(dc->GetPixel(6, 1), RGB(9, 9, 9));

    // The focus rectangle inverts, so a second one restores the picture.
    QImage before = vafx::BitmapToImage(mem.bmp);
    CRect r(0, 0, 8, 6);
    dc->DrawFocusRect(&r);
    EXPECT_NE(vafx::BitmapToImage(mem.bmp), before);
    dc->DrawFocusRect(&r);
    EXPECT_EQ(vafx::BitmapToImage(mem.bmp), before);
}

TEST(Coordinates, MetricAndIsotropicMappings)
{
    MemDC mem(10, 10);
    CDC* dc = CDC::FromHandle(mem.dc);
    dc->SetMapMode(MM_LOMETRIC);
    CPoint p(96, 96);
    // At 96 dpi, 96 pixels are one inch, which is 254 tenths of a millimetre. y is negated because
    // the axis points up.
    dc->DPtoLP(&p);
    EXPECT_EQ(p, CPoint(254, -254));  // tenths of a millimetre, y up
    dc->LPtoDP(&p);
    EXPECT_EQ(p, CPoint(96, 96));
    dc->SetViewportOrg(10, 20);
    CPoint o(10, 20);
    dc->DPtoLP(&o);
    EXPECT_EQ(o, CPoint(0, 0));
    CSize s(96, 48);
    // Sizes ignore the origin: (96,48) becomes (254,127) with no sign flip.
    dc->DPtoLP(&s);
    EXPECT_EQ(s, CSize(254, 127));

    dc->SetViewportOrg(0, 0);
    dc->SetMapMode(MM_ISOTROPIC);
    dc->SetWindowExt(100, 100);
    dc->SetViewportExt(200, 100);  // made square: the smaller scale wins
    CPoint q(100, 100);
    dc->LPtoDP(&q);
    EXPECT_EQ(q, CPoint(100, 100));
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(100, 100);
    dc->SetViewportExt(200, 100);
    q = CPoint(100, 100);
    dc->LPtoDP(&q);
    // Anisotropic keeps both scales, so x doubles and y stays the same.
    EXPECT_EQ(q, CPoint(200, 100));
    // 96 dpi is the resolution the MM_LOMETRIC figures above assume.
    EXPECT_EQ(GetDeviceCaps(mem.dc, LOGPIXELSX), 96);
}

TEST(ImageContext, DrawsAtItsOriginInsideItsClipAndReportsTheDrawnArea)
{
    QImage target(20, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    RECT clip{0, 0, 4, 4};
    // Logical (0,0) maps to image pixel (5,2). The 4x4 clip is in logical units, so drawing
    // reaches only image columns 5 to 8 and rows 2 to 5.
    ASSERT_TRUE(dc.AttachImage(&target, POINT{5, 2}, &clip));
    // Nothing has been drawn yet, so no drawn area is reported.
    EXPECT_FALSE(dc.GetDrawnRect(nullptr));
    CRect all(-10, -10, 100, 100);
    CBrush black(RGB(0, 0, 0));
    // The fill reaches far past the clip, which proves that the clip, not the rectangle, limits
    // the paint.
    dc.FillRect(&all, &black);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            bool in = x >= 5 && x < 9 && y >= 2 && y < 6;
            EXPECT_EQ(target.pixel(x, y), in ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
        }
    RECT drawn{};
    ASSERT_TRUE(dc.GetDrawnRect(&drawn));
    // The drawn area is reported in logical units and equals the clip.
    EXPECT_EQ(CRect(drawn), CRect(0, 0, 4, 4));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(5, 0), CLR_INVALID);  // outside the clip
    // Detaching hands back the image and leaves the CDC without an HDC.
    EXPECT_EQ(dc.DetachImage(), &target);
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
}

TEST(Text, WrappingMeasuringAndMonochromeRendering)
{
    MemDC mem(200, 60);
    CDC* dc = CDC::FromHandle(mem.dc);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(80, "MS Sans Serif"));
    LOGFONT lf{};
    font.GetLogFont(&lf);
    // 80 tenths of a point is 8 pt. At 96 dpi that is 8 * 96 / 72, about 10.7, so the character
    // height is -11.
    EXPECT_EQ(lf.lfHeight, -11);
    CFont* oldFont = dc->SelectObject(&font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc->GetTextMetrics(&tm));
    EXPECT_GE(tm.tmHeight, 11);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);

    CSize two = dc->GetTextExtent("one two");
    CSize one = dc->GetTextExtent("one");
    EXPECT_GT(two.cx, one.cx);
    EXPECT_EQ(two.cy, tm.tmHeight);
    CRect r(0, 0, two.cx, 0);
    // DT_CALCRECT only measures. It widens or heightens `r` and returns the text height, here
    // three lines.
    int h = dc->DrawText("one two three four", &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 3 * tm.tmHeight);  // "one two", "three", "four"
    EXPECT_EQ(r.Height(), h);
    EXPECT_LE(r.Width(), two.cx);
    // A word wider than the rectangle stays whole and widens it.
    CRect narrow(0, 0, one.cx / 2, 0);
    dc->DrawText("one", &narrow, DT_CALCRECT | DT_WORDBREAK);
    // The rectangle grows to the word's full width instead of splitting the word.
    EXPECT_EQ(narrow.Width(), one.cx);
    // ... also after a word that fits: it starts the next line.
    CRect mixed(0, 0, one.cx, 0);
    EXPECT_EQ(dc->DrawText("one threefold", &mixed, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
    EXPECT_EQ(mixed.Width(), dc->GetTextExtent("threefold").cx);
    // The prefix mark is not measured.
    CRect pre(0, 0, 0, 0), plain(0, 0, 0, 0);
    // Without DT_NOPREFIX, "&" marks the next letter and takes no width.
    dc->DrawText("&one", &pre, DT_CALCRECT | DT_SINGLELINE);
    dc->DrawText("one", &plain, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(pre.Width(), plain.Width());

    // Centred single-line text stays inside its rectangle, about its middle.
    mem.Fill(kWhite);
    CRect box(20, 10, 120, 40);
    // TRANSPARENT keeps the glyph cells unpainted, so only ink leaves white and the box below
    // measures the ink.
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText("Centre", &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (mem.At(x, y) != kWhite) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_TRUE(box.PtInRect(CPoint(minX, minY)) && box.PtInRect(CPoint(maxX, maxY)));
    // The box's centre is ((20 + 120) / 2, (10 + 40) / 2) = (70, 25). The tolerances allow for
    // glyph shapes.
    EXPECT_NEAR((minX + maxX) / 2.0, 70, 3);
    EXPECT_NEAR((minY + maxY) / 2.0, 25, 4);
    dc->SelectObject(oldFont);

    // On a monochrome bitmap text has no grey edges.
    MemDC mono(60, 20, true);
    mono.Fill(kWhite);
    CDC* mdc = CDC::FromHandle(mono.dc);
    mdc->SelectObject(&font);
    // "Wg" has wide strokes and a descender, so more than 10 black pixels is a safe floor.
    mdc->TextOut(2, 2, CString("Wg"));
    int black = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            COLORREF c = mono.At(x, y);
            EXPECT_TRUE(c == kWhite || c == kBlack);
            black += c == kBlack;
        }
    EXPECT_GT(black, 10);
    // A stock font goes back, so `font` is no longer selected in the monochrome context when it is
    // destroyed.
    mdc->SelectObject(CFont::FromHandle((HFONT)GetStockObject(SYSTEM_FONT)));
}

namespace {

// A print target that keeps every page handed to it and the document name. It reports a 300x200
// page at 300 dpi on 320x220 paper, with a 10,10 printable offset.
class RecordingPrinter : public vafx::PrintTarget {
public:
    std::vector<QImage>* pages;
    std::string* name;
    RecordingPrinter(std::vector<QImage>* p, std::string* n) : pages(p), name(n) {}
    bool StartDoc(const char* docName) override
    {
        *name = docName;
        return true;
    }
    bool PrintPage(const QImage& page) override
    {
        pages->push_back(page);
        return true;
    }
    bool EndDoc() override { return true; }
    void AbortDoc() override {}
    QSize PageSize() const override { return QSize(300, 200); }
    QSize PaperSize() const override { return QSize(320, 220); }
    QPoint PrintableOffset() const override { return QPoint(10, 10); }
    int Dpi() const override { return 300; }
};

} // namespace

TEST(Printing, PagesAreWhiteImagesHandedOverAtEndPage)
{
    std::vector<QImage> pages;
    std::string name;
    CDC dc;
    ASSERT_TRUE(dc.Attach(vafx::CreatePrintDC(new RecordingPrinter(&pages, &name))));
    EXPECT_TRUE(dc.IsPrinting());
    // The device caps come from the target: HORZRES from PageSize, LOGPIXELSY from Dpi,
    // PHYSICALOFFSETX from PrintableOffset.
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 300);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETX), 10);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    DOCINFO di{sizeof(DOCINFO), "demo layout", nullptr, nullptr, 0};
    ASSERT_GT(dc.StartDoc(&di), 0);
    ASSERT_GT(dc.StartPage(), 0);
    MemDC image(4, 3);
    image.Fill(RGB(10, 20, 30));
    // 4x3 is copied at (0,0), so page pixel (3,2) is the last one copied and (4,2), just outside,
    // keeps the page's white.
    ASSERT_TRUE(dc.BitBlt(0, 0, 4, 3, CDC::FromHandle(image.dc), 0, 0, SRCCOPY));
    // EndPage passes the finished page image to PrintPage.
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(name, "demo layout");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].size(), QSize(300, 200));
    EXPECT_EQ(pages[0].pixel(3, 2), qRgb(10, 20, 30));
    EXPECT_EQ(pages[0].pixel(4, 2), qRgb(255, 255, 255));
    // After EndDoc no document is open, so StartPage returns 0.
    EXPECT_EQ(dc.StartPage(), 0);  // no page outside a document
}
