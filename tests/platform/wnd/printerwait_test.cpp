// A wait on a printer: the waiting thread's windows wear the wait cursor while it
// lasts, and every one of them has its own cursor back when it ends, however it ends.
#include "testing/testdriver.h"
#include "core/printerwait.h"
#include "data/resource.h"
#include "ui/wnd/testhooks.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <map>
#include <string>

namespace {

// The cursor shown over a window and over each of its controls (including those of
// the windows it owns, which are its Qt children).
std::map<QWidget*, Qt::CursorShape> Cursors(CWnd* wnd)
{
    QWidget* top = vafx::WidgetOf(wnd->GetSafeHwnd());
    std::map<QWidget*, Qt::CursorShape> shapes{{top, top->cursor().shape()}};
    for (QWidget* w : top->findChildren<QWidget*>()) shapes[w] = w->cursor().shape();
    return shapes;
}

}  // namespace

TEST(PrinterWait, EveryWindowAndControlGetsItsOwnCursorBackHoweverTheWaitEnds)
{
    // A window and a dialog it owns, both with edits (which have a cursor of their own).
    CDialog owner(IDD_FORM);
    ASSERT_TRUE(owner.Create(IDD_FORM));
    owner.ShowWindow(SW_SHOW);
    CDialog owned(IDD_FORM, &owner);
    ASSERT_TRUE(owned.Create(IDD_FORM, &owner));
    owned.ShowWindow(SW_SHOW);
    TestDriver::Pump(0);
    const std::map<QWidget*, Qt::CursorShape> before = Cursors(&owner);
    ASSERT_EQ(before.at(vafx::WidgetOf(owned.GetDlgItem(IDC_NAME)->GetSafeHwnd())), Qt::IBeamCursor);

    for (const bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "given up with Escape" : "ended by its code");
        {
            VafxPrinterWaitScope waiting;
            for (CWnd* w : {(CWnd*)&owner, (CWnd*)&owned, owned.GetDlgItem(IDC_NAME), owner.GetDlgItem(IDC_NAME)})
                EXPECT_EQ(vafx::WidgetOf(w->GetSafeHwnd())->cursor().shape(), Qt::WaitCursor);
            if (givenUp) {
                QTimer::singleShot(100, [&] { TestDriver::PressKey(&owned, VK_ESCAPE); });
                ::Sleep(30000);
                EXPECT_TRUE(VafxWaitCancelled());
            }
        }
        EXPECT_FALSE(VafxWaitCancelled());
        EXPECT_EQ(Cursors(&owner), before);
    }
    owned.DestroyWindow();
    owner.DestroyWindow();
}
