// Balloon tips: the window is shaped as the balloon's outline, framed along it, whichever
// side of the anchor it lies on.
#include "vafx.h"
#include "kits/balloonhelp.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

namespace {

QWidget* Balloon(const char* title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

}  // namespace

TEST(Balloon, ItsWindowIsShapedAsItsOutlineAndFramedAlongIt)
{
    TestDriver::Pump();
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* what;
        int anchorY;
        bool stemDown;
    } cases[] = {{"below the anchor", 100, false}, {"above the anchor", screenHeight - 5, true}};
    for (const auto& c : cases) {
        CBalloonHelp::LaunchBalloon("Gravik", "Aggiornamenti disponibili.", CPoint(300, c.anchorY), IDI_INFORMATION,
                                    CBalloonHelp::unSHOW_CLOSE_BUTTON, nullptr, "", 0);
        QWidget* balloon = Balloon("Gravik");
        ASSERT_NE(balloon, nullptr) << c.what;
        const QRegion shape = balloon->mask();
        ASSERT_FALSE(shape.isEmpty()) << c.what << ": the window has no shape";
        const int w = balloon->width(), h = balloon->height();
        // The body is the window but the stem's 14 rows; the stem's tip is 20 pixels in from
        // the left, at the anchor.
        const int top = c.stemDown ? 0 : 14, bottom = c.stemDown ? h - 14 : h;
        const int tipY = c.stemDown ? h - 3 : 2, bodyY = (top + bottom) / 2;
        EXPECT_EQ(balloon->mapToGlobal(QPoint(20, c.stemDown ? h : 0)), QPoint(300, c.anchorY)) << c.what;
        EXPECT_TRUE(shape.contains(QPoint(20, tipY))) << c.what << ": the stem";
        EXPECT_TRUE(shape.contains(QPoint(w / 2, bodyY))) << c.what << ": the body";
        for (const QPoint out : {QPoint(4, tipY), QPoint(w - 4, tipY), QPoint(0, top), QPoint(w - 1, top),
                                 QPoint(0, bottom - 1), QPoint(w - 1, bottom - 1)})
            EXPECT_FALSE(shape.contains(out)) << c.what << ": (" << out.x() << ", " << out.y() << ") is outside";
        // Every pixel along the shape's edge is the frame's, and none within it is the
        // button face around an opaque box.
        const QImage picture = balloon->grab().toImage();
        const QRgb ink = qRgb(0, 0, 0), face = qRgb(240, 240, 240);
        int edge = 0, edgeNotInk = 0, faceInside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!shape.contains(QPoint(x, y))) continue;
                const QRgb pixel = picture.pixel(x, y) & 0xFFFFFF;
                const bool onEdge = !shape.contains(QPoint(x - 1, y)) || !shape.contains(QPoint(x + 1, y)) ||
                                    !shape.contains(QPoint(x, y - 1)) || !shape.contains(QPoint(x, y + 1));
                edge += onEdge;
                edgeNotInk += onEdge && pixel != (ink & 0xFFFFFF);
                faceInside += pixel == (face & 0xFFFFFF);
            }
        EXPECT_GT(edge, w + h) << c.what;
        EXPECT_EQ(edgeNotInk, 0) << c.what << ": edge pixels not drawn as the frame";
        EXPECT_EQ(faceInside, 0) << c.what << ": button face within the balloon";
        balloon->grab().save(c.stemDown ? "balloon-above.png" : "balloon-below.png");
        // Closed by its close box.
        const QPoint inside = balloon->mapToGlobal(QPoint(w / 2, bodyY));
        CWnd* wnd = CWnd::WindowFromPoint(POINT{inside.x(), inside.y()});
        ASSERT_NE(wnd, nullptr) << c.what;
        TestDriver::ClickAt(wnd, w - 15, top + 15);
        EXPECT_TRUE(TestDriver::PumpUntil([] { return Balloon("Gravik") == nullptr; })) << c.what;
    }
}
