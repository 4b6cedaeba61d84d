// Painting: a control subclass paints itself through CPaintDC on the window's
// image, which device contexts read back; colours from the parent's
// WM_CTLCOLOR; the start-up snapshot.
#include "testing/testdriver.h"
#include "data/resource.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include "ui/wnd/testhooks.h"

namespace {

// A static control that draws itself: red square top left, blue rest.
class CCanvas : public CStatic {
public:
    int paints = 0;

protected:
    void OnPaint()
    {
        ++paints;
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(0, 0, 200));
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCanvas, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class CColourDlg : public CDialog {
public:
    CColourDlg() : CDialog(IDD_FORM) {}
    CCanvas canvas;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_CANVAS, canvas); }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
        if (pWnd->GetDlgCtrlID() == IDC_NOTE) pDC->SetTextColor(RGB(180, 0, 0));
        return hbr;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColourDlg, CDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST(PaintTest, WhatOnPaintDrewIsReadBackWithGetPixel)
{
    CColourDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    dlg.canvas.RedrawWindow();  // paints before it returns
    EXPECT_GE(dlg.canvas.paints, 1);
    {
        CClientDC dc(&dlg.canvas);
        EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 0, 0));
        EXPECT_EQ(dc.GetPixel(20, 20), RGB(0, 0, 200));
    }
    // Drawing outside WM_PAINT stays until the next repaint.
    {
        CClientDC dc(&dlg.canvas);
        dc.SetPixel(30, 30, RGB(0, 255, 0));
    }
    TestDriver::Pump(20);
    CClientDC dc(&dlg.canvas);
    EXPECT_EQ(dc.GetPixel(30, 30), RGB(0, 255, 0));
    int before = dlg.canvas.paints;
    dlg.canvas.Invalidate();
    EXPECT_EQ(dlg.canvas.paints, before);  // Invalidate only schedules
    dlg.canvas.UpdateWindow();
    EXPECT_EQ(dlg.canvas.paints, before + 1);
    EXPECT_EQ(dc.GetPixel(30, 30), RGB(0, 0, 200));
    dlg.DestroyWindow();
}

// A dialog that counts its own WM_PAINT.
class CCountingDlg : public CDialog {
public:
    CCountingDlg() : CDialog(IDD_FORM) {}
    int paints = 0;

protected:
    void OnPaint()
    {
        ++paints;
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 8, 8, RGB(0, 128, 0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingDlg, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(PaintTest, AControlsOwnRepaintLeavesItsParentUnpainted)
{
    CCountingDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    TestDriver::Pump(30);
    ASSERT_GE(dlg.paints, 1);
    const int shown = dlg.paints;
    // Buttons, edits and check boxes changing their state repaint themselves only.
    dlg.GetDlgItem(IDOK)->EnableWindow(FALSE);
    dlg.GetDlgItem(IDC_ACTIVE)->SetWindowText("Spento");
    dlg.SetDlgItemText(IDC_NAME, "Rossi");
    dlg.CheckDlgButton(IDC_ACTIVE, BST_CHECKED);
    TestDriver::Pump(30);
    EXPECT_EQ(dlg.paints, shown);
    {
        CClientDC dc(&dlg);
        EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 128, 0));
    }
    // A hidden control uncovers its parent, which paints there; so does an invalidated parent.
    dlg.GetDlgItem(IDCANCEL)->ShowWindow(SW_HIDE);
    TestDriver::Pump(30);
    EXPECT_GT(dlg.paints, shown);
    const int uncovered = dlg.paints;
    dlg.Invalidate();
    TestDriver::Pump(30);
    EXPECT_GT(dlg.paints, uncovered);
    dlg.DestroyWindow();
}

TEST(PaintTest, TheParentChoosesAStaticsTextColour)
{
    CColourDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    dlg.GetDlgItem(IDC_NOTE)->RedrawWindow();
    QWidget* note = vafx::WidgetOf(dlg.GetDlgItem(IDC_NOTE)->GetSafeHwnd());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->palette().color(QPalette::WindowText), QColor(180, 0, 0));
    dlg.DestroyWindow();
}

TEST(PaintTest, TheProgramSavesItsMainWindowWhenAsked)
{
    QTemporaryDir dir;
    QString png = dir.filePath("main.png");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("AFX_SNAPSHOT", png);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(WND_SNAPSHOT_APP, {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(300, 195));  // the Italian main dialog
}

}  // namespace
