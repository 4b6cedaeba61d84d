// The layered bitmap canvas: drawing order and transparency of the composed image, the
// hit test behind a click, dragging a layer, and resizing the symbol layer by its edges.
#include "stdafx.h"

#include "LayeredBitmapCtrl.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const COLORREF kMagenta = RGB(255, 0, 255);

// The parent of the canvas: records the layer selected when the canvas reports a click.
class CanvasHost : public CWnd {
public:
    CLayeredBitmapCtrl m_canvas;
    std::vector<int> m_clicks;

    afx_msg void OnCanvasClicked() { m_clicks.push_back(m_canvas.GetSelectedLayer()); }
protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CanvasHost, CWnd)
    ON_CONTROL(STN_CLICKED, 1012, &CanvasHost::OnCanvasClicked)
END_MESSAGE_MAP()

// A w x h layer of one colour; with a border, a frame of `border` pixels in magenta that
// the sample point (0, 0) makes transparent.
CLayerInfo MakeLayer(int id, CPoint pos, int w, int h, COLORREF colour, int border = 0)
{
    CLayerInfo layer;
    layer.m_nId = id;
    layer.m_ptPosition = pos;
    layer.m_bVisible = true;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HDC screen = ::GetDC(nullptr);
    layer.m_bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), w, h);
    ::ReleaseDC(nullptr, screen);
    layer.m_bitmap.SetBitmapDimension(w, h);
    CBitmap* old = dc.SelectObject(&layer.m_bitmap);
    dc.FillSolidRect(0, 0, w, h, border ? kMagenta : colour);
    if (border) {
        dc.FillSolidRect(border, border, w - 2 * border, h - 2 * border, colour);
        layer.m_bTransparent = true;
        layer.m_ptSample = CPoint(0, 0);
    }
    dc.SelectObject(old);
    return layer;
}

COLORREF ComposedPixel(CLayeredBitmapCtrl& canvas, int x, int y)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(canvas.GetComposedBitmap());
    const COLORREF c = dc.GetPixel(x, y);
    dc.SelectObject(old);
    return c;
}

class Canvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "canvas", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(m_host.m_canvas.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 130, 100), &m_host, 1012));
        TestDriver::Pump();
    }
    void TearDown() override { m_host.DestroyWindow(); }

    // Adds a layer with a hit region, as the editors add their text and symbol layers.
    void AddHittable(CLayerInfo layer, bool movable = true)
    {
        layer.m_bMovable = movable;
        layer.m_bFrameOnSelect = true;
        layer.m_crFrame = RGB(0, 255, 0);
        ASSERT_TRUE(canvas().BuildLayerRegion(layer));
        layer.m_region.OffsetRgn(layer.m_ptPosition);
        ASSERT_TRUE(canvas().AddLayer(layer));
    }
    CLayeredBitmapCtrl& canvas() { return m_host.m_canvas; }

    CanvasHost m_host;
};

} // namespace

TEST_F(Canvas, ComposesInOrderWithTheSymbolOnTopAndOtherIdsNeverDrawn)
{
    canvas().SetTransparentBackground(true, false);
    auto symbol = MakeLayer(5, CPoint(10, 10), 20, 20, RGB(255, 0, 0));
    ASSERT_TRUE(canvas().AddLayer(symbol));
    auto text = MakeLayer(2, CPoint(10, 10), 30, 30, RGB(0, 0, 255));
    ASSERT_TRUE(canvas().AddLayer(text));
    auto hidden = MakeLayer(6, CPoint(60, 50), 20, 20, RGB(0, 255, 0));
    ASSERT_TRUE(canvas().AddLayer(hidden));
    auto framed = MakeLayer(3, CPoint(70, 10), 20, 20, RGB(0, 128, 0), 5);
    ASSERT_TRUE(canvas().AddLayer(framed));
    EXPECT_FALSE(canvas().AddLayer(text)) << "ids are unique";
    canvas().Refresh();

    const COLORREF face = ::GetSysColor(COLOR_WINDOW);  // the parent is not a dialog
    struct Case {
        int x, y;
        COLORREF expected;
        const char* what;
    } cases[] = {
        {15, 15, RGB(255, 0, 0), "layer 5 added first is drawn above layer 2"},
        {35, 35, RGB(0, 0, 255), "layer 2 where the symbol does not cover it"},
        {65, 55, face, "layer 6 is never drawn"},
        {71, 11, face, "transparent pixels keep the target"},
        {80, 20, RGB(0, 128, 0), "opaque pixels replace it"},
        {95, 20, face, "nothing changes outside the layer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposedPixel(canvas(), c.x, c.y), c.expected) << c.what;

    // Removed and added again, a text layer goes to the end of the list; the symbol stays on top.
    ASSERT_TRUE(canvas().RemoveLayer(2));
    EXPECT_FALSE(canvas().RemoveLayer(2));
    ASSERT_TRUE(canvas().AddLayer(text));
    EXPECT_EQ(canvas().GetLayerIds(), (std::vector<int>{5, 6, 3, 2}));
    canvas().Refresh();
    EXPECT_EQ(ComposedPixel(canvas(), 15, 15), RGB(255, 0, 0));
}

TEST_F(Canvas, AClickSelectsTheLastHitLayerBeforeTheParentHearsIt)
{
    auto background = MakeLayer(1, CPoint(0, 0), 120, 90, RGB(255, 255, 255));
    ASSERT_TRUE(canvas().AddLayer(background));
    AddHittable(MakeLayer(2, CPoint(10, 10), 40, 20, RGB(0, 0, 255), 2));
    AddHittable(MakeLayer(3, CPoint(30, 15), 40, 20, RGB(0, 128, 0), 2));
    canvas().Refresh();

    TestDriver::ClickAt(&canvas(), 35, 20);  // where both lie
    TestDriver::ClickAt(&canvas(), 12, 12);  // layer 2 only, on its transparent frame
    TestDriver::ClickAt(&canvas(), 100, 80); // the background has no region
    EXPECT_EQ(m_host.m_clicks, (std::vector<int>{3, 2, 2}));

    // Dragging moves the pressed layer by the mouse's way and puts it back into the image.
    TestDriver::Drag(&canvas(), 40, 20, 47, 24);
    CPoint pos;
    ASSERT_TRUE(canvas().GetLayerPos(3, pos));
    EXPECT_EQ(pos, CPoint(37, 19));
    EXPECT_TRUE(canvas().FindLayer(3)->m_bVisible);
    EXPECT_EQ(ComposedPixel(canvas(), 40, 22), RGB(0, 128, 0));

    // The frame of the selected layer is dark green on the first paint after a release.
    canvas().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 22));
    canvas().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 22));
    auto framePixel = [&] {
        canvas().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        CClientDC dc(&canvas());
        return dc.GetPixel(50, 19);
    };
    EXPECT_EQ(framePixel(), RGB(0, 150, 0));
    EXPECT_EQ(framePixel(), RGB(0, 255, 0));
}

TEST_F(Canvas, DraggingAnEdgeOfTheSymbolResizesItAndWritesTheResizeFile)
{
    const std::string dir = MakeTestFolder("canvas");
    const CString file = (dir + "/Simbolo3.bmp").c_str();
    canvas().SetResizeFilePath(file);
    // The symbol spans x 40..70 and y 30..50.
    struct Case {
        int x1, y1, x2, y2;
        LPCTSTR cursor;
        CPoint pos;
        CSize size;
        const char* what;
    } cases[] = {
        {40, 40, 30, 40, IDC_SIZEWE, CPoint(30, 30), CSize(40, 20), "left edge 10 to the left keeps the right edge"},
        {42, 40, 52, 40, IDC_SIZEWE, CPoint(40, 30), CSize(40, 20), "2 inside the left edge grabs the right side"},
        {55, 50, 55, 56, IDC_SIZENS, CPoint(40, 30), CSize(30, 26), "bottom edge 6 down"},
        {55, 30, 55, 25, IDC_SIZENS, CPoint(40, 25), CSize(30, 25), "top edge 5 up keeps the bottom edge"},
        {70, 50, 75, 53, IDC_SIZENWSE, CPoint(40, 30), CSize(35, 23), "bottom-right corner"},
        {70, 40, 10, 40, IDC_SIZEWE, CPoint(40, 30), CSize(30, 20), "a shrink past the width is refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas().RemoveLayer(5);
        AddHittable(MakeLayer(5, CPoint(40, 30), 30, 20, RGB(200, 0, 0), 1));
        canvas().Refresh();
        ::DeleteFile(file);

        canvas().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x1, c.y1));
        EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, c.cursor));
        canvas().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x2, c.y2));
        canvas().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x2, c.y2));
        EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));

        CPoint pos;
        CSize size;
        ASSERT_TRUE(canvas().GetLayerPos(5, pos));
        ASSERT_TRUE(canvas().GetLayerSize(5, size));
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(ComposedPixel(canvas(), c.pos.x + c.size.cx - 2, c.pos.y + c.size.cy / 2), RGB(200, 0, 0))
            << "drawn at its new size";
        CLayerInfo written;
        if (c.size != CSize(30, 20)) {
            ASSERT_TRUE(written.LoadBitmapFile(file)) << "the resize file holds the new bitmap";
            EXPECT_EQ(written.GetRecordedSize(), c.size);
        }
    }
    ::DeleteFile(file);
    (void)system(("rm -rf '" + dir + "'").c_str());
}
