// Shaded buttons: the face, the icons of a push-like check box, its toggling, the disabled look.
#include "vafx.h"
#include "testing/testdriver.h"
#include "ui/gdi/gdiqt.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

constexpr UINT kPush = 100, kCheck = 101;

class CHost : public CWnd {
public:
    int clicks = 0;

protected:
    void OnCheckClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHost, CWnd)
    ON_BN_CLICKED(kCheck, &CHost::OnCheckClicked)
END_MESSAGE_MAP()

HICON SolidIcon(QRgb color)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(color);
    return vafx::IconFromImage(img);
}

struct ShadeTest : ::testing::Test {
    CHost host;
    CxShadeButton push, check;
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 240, 100, nullptr, nullptr));
        ASSERT_TRUE(push.Create("Open", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 40), &host, kPush));
        ASSERT_TRUE(check.Create("Exact", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE,
                                 CRect(120, 10, 230, 40), &host, kCheck));
    }
    void TearDown() override
    {
        if (host.GetSafeHwnd())
            host.DestroyWindow();
    }
    // The button's pixels as drawn.
    static QImage Grab(CWnd& w)
    {
        w.RedrawWindow();
        CRect r;
        w.GetClientRect(&r);
        CClientDC dc(&w);
        QImage img(r.Width(), r.Height(), QImage::Format_RGB32);
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x)
                img.setPixel(x, y, vafx::ToQRgb(dc.GetPixel(x, y)));
        return img;
    }
    static int Count(const QImage& img, QRgb c)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFFu) == (c & 0xFFFFFFu);
        return n;
    }
};

} // namespace

TEST_F(ShadeTest, FaceIsShadedWithGrainAndFramed)
{
    push.SetShade(CxShadeButton::SHS_HSHADE, 8, 10, 50, RGB(255, 0, 0));
    QImage img = Grab(push);
    ASSERT_EQ(img.size(), QSize(100, 30));
    // Half red mixed into the button face: red clearly dominates inside.
    QRgb mid = img.pixel(50, 15);
    EXPECT_GT(qRed(mid), qGreen(mid) + 60);
    // Lighter at the top than at the bottom (row averages, so the grain evens out).
    auto rowRed = [&](int y) {
        long s = 0;
        for (int x = 5; x < 95; ++x)
            s += qRed(img.pixel(x, y));
        return s / 90;
    };
    EXPECT_GT(rowRed(5), rowRed(24));
    // The grain makes neighbours differ; the outline is darker than the face.
    int differ = 0;
    for (int x = 10; x < 90; ++x)
        differ += img.pixel(x, 15) != img.pixel(x + 1, 15);
    EXPECT_GT(differ, 20);
    EXPECT_LT(qRed(img.pixel(0, 15)), qRed(mid));
    EXPECT_LT(qGreen(img.pixel(50, 0)), qGreen(mid) + 1);
}

TEST_F(ShadeTest, PushLikeCheckBoxTogglesAndShowsItsPressedIcon)
{
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 200, 0);
    check.SetShade(CxShadeButton::SHS_SOFTBUMP, 8, 10, 0, 0);
    // The button draws the icons it is given; they stay ours.
    const HICON redIcon = SolidIcon(red), greenIcon = SolidIcon(green);
    check.SetIcon(redIcon, greenIcon, BS_RIGHT);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    QImage off = Grab(check);
    EXPECT_EQ(Count(off, red), 16 * 16);
    EXPECT_EQ(Count(off, green), 0);
    // The icon sits at the right edge.
    EXPECT_EQ(off.pixel(off.width() - 6, 15) & 0xFFFFFFu, red & 0xFFFFFFu);

    TestDriver::Click(&host, kCheck);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(host.clicks, 1);
    QImage on = Grab(check);
    EXPECT_EQ(Count(on, green), 16 * 16);
    EXPECT_EQ(Count(on, red), 0);

    TestDriver::Click(&host, kCheck);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(Count(Grab(check), green), 16 * 16);

    // Disabled: no colour of the icons, only the grey relief.
    check.EnableWindow(FALSE);
    QImage grey = Grab(check);
    EXPECT_EQ(Count(grey, green), 0);
    EXPECT_EQ(Count(grey, red), 0);
    EXPECT_GT(Count(grey, vafx::ToQRgb(GetSysColor(COLOR_3DSHADOW))), 0);
    check.SetIcon(nullptr, nullptr, BS_RIGHT);
    DestroyIcon(redIcon);
    DestroyIcon(greenIcon);
}
