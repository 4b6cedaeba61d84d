// Controls through their methods and their messages: list box selection,
// combo box, progress bar, edit limits, owner-drawn buttons.
#include "testing/testdriver.h"
#include "data/resource.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include "ui/res/layerclasses.h"
#include "ui/wnd/testhooks.h"

namespace {

// Counts the notifications a control sends to its dialog.
class CCountingDlg : public CDialog {
public:
    CCountingDlg() : CDialog(IDD_FORM) {}
    int selChanges = 0;
    int nameChanges = 0;

protected:
    void OnSelChange() { ++selChanges; }
    void OnNameChange() { ++nameChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_LIST, &CCountingDlg::OnSelChange)
    ON_EN_CHANGE(IDC_NAME, &CCountingDlg::OnNameChange)
END_MESSAGE_MAP()

struct ControlsTest : ::testing::Test {
    CCountingDlg dlg;
    void SetUp() override
    {
        TestDriver::SetLanguage(1040);
        ASSERT_TRUE(dlg.Create(IDD_FORM));
        dlg.ShowWindow(SW_SHOW);
    }
    void TearDown() override { dlg.DestroyWindow(); }
    template <class T> T* Item(int id) { return static_cast<T*>(dlg.GetDlgItem(id)); }
};

TEST_F(ControlsTest, ExtendedListBoxSelection)
{
    CListBox* lb = Item<CListBox>(IDC_LIST);
    for (const char* s : {"alfa", "beta", "gamma", "delta", "epsilon"}) lb->AddString(s);
    lb->SetItemData(2, 0xBEEF);

    EXPECT_EQ(lb->SetSel(-1, TRUE), 0);
    EXPECT_EQ(lb->GetSelCount(), 5);
    EXPECT_EQ(lb->SetSel(-1, FALSE), 0);
    EXPECT_EQ(lb->SendMessage(LB_GETSELCOUNT), 0);
    lb->SelItemRange(TRUE, 1, 3);
    int items[8] = {0};
    ASSERT_EQ(lb->GetSelItems(8, items), 3);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[2], 3);
    EXPECT_EQ(lb->SetCurSel(0), LB_ERR);  // single-selection call on a multiple-selection list
    EXPECT_EQ(lb->GetItemData(2), 0xBEEFu);
    EXPECT_EQ(dlg.selChanges, 0);         // what the program does is not notified

    EXPECT_EQ(lb->FindStringExact(-1, "GAMMA"), 2);
    EXPECT_EQ(lb->FindString(2, "al"), 0);  // wraps around
    EXPECT_EQ(lb->FindStringExact(-1, "gam"), LB_ERR);
    CString text;
    lb->GetText(4, text);
    EXPECT_STREQ(text, "epsilon");
    EXPECT_EQ(lb->GetTextLen(9), LB_ERR);
    EXPECT_EQ(lb->DeleteString(0), 4);
    EXPECT_EQ(lb->GetCount(), 4);
}

// Many lines, added before the view has had a turn of the event loop, then changed in
// the middle: indexes, selection, scrolling and hit-testing agree with the strings.
TEST_F(ControlsTest, AListBoxOfManyLinesKeepsIndexesSelectionAndPlacesInStep)
{
    CListBox lb;
    ASSERT_TRUE(lb.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOTIFY, CRect(0, 0, 120, 80), &dlg, 900));
    // Half the lines one by one, half in one message.
    CString line;
    for (int i = 0; i < 25000; ++i) {
        line.Format("Line %d", i);
        lb.AddString(line);
    }
    std::string block;
    for (int i = 25000; i < 50000; ++i) {
        block += "Line ";
        block += std::to_string(i);
        block += '\0';
    }
    EXPECT_EQ(lb.AddStrings(block.data(), 25000), 49999);
    EXPECT_EQ(lb.GetCount(), 50000);
    EXPECT_EQ(lb.SetItemData(40000, 77), 0);
    EXPECT_EQ(lb.SetCurSel(40000), 40000);
    EXPECT_EQ(lb.InsertString(1, "inserted"), 1);  // before the selection: it moves down
    EXPECT_EQ(lb.DeleteString(0), 50000);
    lb.GetText(0, line);
    EXPECT_STREQ(line, "inserted");
    lb.GetText(24999, line);
    EXPECT_STREQ(line, "Line 24999");
    lb.GetText(25000, line);
    EXPECT_STREQ(line, "Line 25000");
    lb.GetText(49999, line);
    EXPECT_STREQ(line, "Line 49999");
    EXPECT_EQ(lb.GetCurSel(), 40000);
    // Item values move with their lines.
    EXPECT_EQ(lb.GetItemData(40000), 77u);
    EXPECT_EQ(lb.GetItemData(39999), 0u);
    EXPECT_EQ(lb.AddString("last"), 50000);
    EXPECT_EQ(lb.GetItemData(50000), 0u);
    EXPECT_EQ(lb.DeleteString(50000), 50000);
    lb.GetText(lb.GetCurSel(), line);
    EXPECT_STREQ(line, "Line 40000");

    // The selected line is scrolled into view; a point in it finds it.
    const int top = lb.GetTopIndex();
    EXPECT_LE(top, 40000);
    EXPECT_GT(top + 10, 40000);
    CRect item;
    ASSERT_EQ(lb.GetItemRect(40000, &item), 0);
    EXPECT_EQ(item.Height(), lb.GetItemHeight(0));
    BOOL outside = TRUE;
    EXPECT_EQ(lb.ItemFromPoint(item.CenterPoint(), outside), 40000u);
    EXPECT_FALSE(outside);
    EXPECT_EQ(lb.SetTopIndex(123), 0);
    EXPECT_EQ(lb.GetTopIndex(), 123);

    // A click on a line selects it and is notified; the caret follows.
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(vafx::WidgetOf(lb.GetSafeHwnd()))->viewport();
    const QPointF at(5, lb.GetItemHeight(0) * 2 + 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QCoreApplication::sendEvent(viewport, &release);
    EXPECT_EQ(lb.GetCurSel(), 125);
    EXPECT_EQ(lb.GetCaretIndex(), 125);

    lb.ResetContent();
    EXPECT_EQ(lb.GetCount(), 0);
    EXPECT_EQ(lb.GetCurSel(), LB_ERR);
    lb.DestroyWindow();

    // A sorted list places each line of a block where LB_ADDSTRING would.
    CListBox sorted;
    ASSERT_TRUE(sorted.Create(WS_CHILD | LBS_SORT, CRect(0, 0, 120, 80), &dlg, 901));
    sorted.AddString("beta");
    EXPECT_EQ(sorted.AddStrings("gamma\0alfa\0delta\0", 3), 2);  // the last, "delta", at 2
    std::vector<std::string> lines;
    for (int i = 0; i < sorted.GetCount(); ++i) {
        sorted.GetText(i, line);
        lines.emplace_back(line.GetString());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"alfa", "beta", "delta", "gamma"}));
    sorted.DestroyWindow();
}

// Strings come back byte for byte, whatever their character set; the search ignores
// the case of letters beyond ASCII too.
TEST_F(ControlsTest, AListBoxKeepsItsStringsBytesAndSearchesWithoutCase)
{
    CListBox* lb = Item<CListBox>(IDC_LIST);
    lb->AddString("caf\xE8");              // not UTF-8: a printer's 8-bit text
    lb->AddString("\xC3\xA8lite");         // "èlite"
    lb->AddString("Alfa");
    char buf[16] = {};
    EXPECT_EQ(lb->GetText(0, buf), 4);
    EXPECT_STREQ(buf, "caf\xE8");
    EXPECT_EQ(lb->FindStringExact(-1, "\xC3\x88LITE"), 1);  // "ÈLITE"
    EXPECT_EQ(lb->FindString(-1, "\xC3\x88L"), 1);
    EXPECT_EQ(lb->FindString(-1, "aLF"), 2);
    EXPECT_EQ(lb->FindStringExact(-1, "alf"), LB_ERR);
}

TEST_F(ControlsTest, ComboBoxMessages)
{
    CComboBox* cb = Item<CComboBox>(IDC_COMBO);
    cb->AddString("uno");
    cb->AddString("due");
    cb->InsertString(0, "zero");
    EXPECT_EQ(cb->GetCount(), 3);
    EXPECT_EQ(cb->GetCurSel(), CB_ERR);
    EXPECT_EQ(cb->SelectString(-1, "DU"), 2);
    EXPECT_EQ(cb->GetCurSel(), 2);
    char buf[16];
    EXPECT_EQ(cb->GetLBText(1, buf), 3);
    EXPECT_STREQ(buf, "uno");
    EXPECT_EQ(cb->FindStringExact(-1, "ZERO"), 0);
    EXPECT_EQ(cb->SetCurSel(7), CB_ERR);
    EXPECT_EQ(cb->GetCurSel(), CB_ERR);
}

TEST_F(ControlsTest, ProgressBarRangesAndSteps)
{
    CProgressCtrl* pb = Item<CProgressCtrl>(IDC_PROGRESS);
    // PBM_SETRANGE carries 16-bit bounds: a total of 65536 or more wraps.
    pb->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 70000));
    int lo, hi;
    pb->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 70000 - 65536);
    pb->SetRange32(0, 10);
    pb->SetPos(0);
    EXPECT_EQ(pb->SetStep(4), 10);
    pb->StepIt();
    pb->StepIt();
    EXPECT_EQ(pb->GetPos(), 8);
    EXPECT_EQ(pb->StepIt(), 8);
    EXPECT_EQ(pb->GetPos(), 2);  // past the end it starts over
    EXPECT_EQ(pb->SetPos(99), 2);
    EXPECT_EQ(pb->GetPos(), 10);
}

TEST_F(ControlsTest, EditLimitsCountCharactersAndReportChanges)
{
    CEdit* ed = Item<CEdit>(IDC_NAME);
    int before = dlg.nameChanges;
    ed->SetWindowText("abc");
    EXPECT_EQ(dlg.nameChanges, before + 1);
    ed->LimitText(5);
    ed->SetWindowText("");
    TestDriver::TypeText(ed, "\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xC3\xB9\xC3\xA9");  // six accented letters
    CString t;
    ed->GetWindowText(t);
    EXPECT_STREQ(t, "\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xC3\xB9");
    // The limit is for typing: the program's own text stays whole.
    ed->SetWindowText("hello world");
    ed->GetWindowText(t);
    EXPECT_STREQ(t, "hello world");
    ed->SetSel(0, 5);
    ed->ReplaceSel("HI");
    int a, b;
    ed->GetSel(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    ed->GetWindowText(t);
    EXPECT_STREQ(t, "HI world");
}

class CDrawButton : public CButton {
public:
    std::vector<UINT> states;
    std::vector<UINT> kinds;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        states.push_back(dis->itemState);
        kinds.push_back(dis->CtlType | (dis->itemAction << 8));
    }
};

TEST_F(ControlsTest, OwnerDrawButtonDrawsItselfWithItsStates)
{
    CDrawButton btn;
    ASSERT_TRUE(btn.SubclassDlgItem(IDC_DRAW, &dlg));
    btn.RedrawWindow();
    ASSERT_FALSE(btn.states.empty());
    EXPECT_EQ(btn.kinds.back(), (UINT)(ODT_BUTTON | (ODA_DRAWENTIRE << 8)));
    EXPECT_EQ(btn.states.back() & (ODS_SELECTED | ODS_DISABLED), 0u);

    btn.SetState(TRUE);
    btn.RedrawWindow();
    EXPECT_TRUE(btn.states.back() & ODS_SELECTED);
    btn.SetState(FALSE);

    btn.SetFocus();
    btn.RedrawWindow();
    EXPECT_TRUE(btn.states.back() & ODS_FOCUS);

    btn.EnableWindow(FALSE);
    btn.RedrawWindow();
    EXPECT_TRUE(btn.states.back() & ODS_DISABLED);
    btn.UnsubclassWindow();
}

}  // namespace

namespace {

class CPictureDlg : public CDialog {
public:
    CPictureDlg() : CDialog(IDD_PICTURE) {}
    int clicks = 0;

protected:
    void OnPicture() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPictureDlg, CDialog)
    ON_STN_CLICKED(IDC_PICTURE, &CPictureDlg::OnPicture)
END_MESSAGE_MAP()

TEST(StaticTest, APictureFromTheResourcesIsShownAndReportsClicks)
{
    CPictureDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_PICTURE));
    dlg.ShowWindow(SW_SHOW);
    CStatic* pic = static_cast<CStatic*>(dlg.GetDlgItem(IDC_PICTURE));
    HBITMAP bmp = pic->GetBitmap();
    ASSERT_NE(bmp, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(::GetObject(bmp, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 3);
    CRect rc;
    pic->GetClientRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(4, 3));  // a picture control takes its picture's size

    QWidget* w = vafx::WidgetOf(pic->GetSafeHwnd());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    EXPECT_EQ(dlg.clicks, 1);
    dlg.DestroyWindow();
}

TEST_F(ControlsTest, StandardPushButtonsHaveTheClassicLookAndTheDefaultOneItsFrame)
{
    // Raised as Windows drew them: light top-left, dark bottom-right edges; the default
    // button inside a frame of window text colour.
    auto corners = [&](int id) {
        QImage img = vafx::WidgetOf(dlg.GetDlgItem(id)->GetSafeHwnd())->grab().toImage();
        return std::make_pair(img.pixel(0, 0) & 0xFFFFFF, img.pixel(img.width() - 1, img.height() - 1) & 0xFFFFFF);
    };
    const auto plain = corners(IDCANCEL);
    const auto def = corners(IDOK);
    EXPECT_EQ(plain.first, 0xFFFFFFu);
    EXPECT_LT(qGray(plain.second), 128);
    EXPECT_EQ(def.first, 0u);
    EXPECT_EQ(def.second, 0u);
}

}  // namespace

namespace {

// The resource compiler accepts the classes of layerclasses.h in templates: each must be
// one the layer can create.
TEST(WindowClassTest, EveryClassTheResourceCompilerAcceptsCanBeCreated)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "classes", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    UINT id = 1000;
    for (const char* name : vres::kLayerWindowClasses) {
        SCOPED_TRACE(name);
        CWnd w;
        EXPECT_TRUE(w.CreateEx(0, name, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, id++));
        if (w.GetSafeHwnd()) w.DestroyWindow();
    }
    parent.DestroyWindow();
}

}  // namespace

TEST_F(ControlsTest, AnIpAddressControlReadsFourBytesAndCountsItsFilledFields)
{
    CIPAddressCtrl ip;
    ASSERT_TRUE(ip.Create(WS_VISIBLE | WS_TABSTOP, CRect(5, 5, 160, 27), &dlg, 1501));
    DWORD a = 1;
    EXPECT_TRUE(ip.IsBlank());
    EXPECT_EQ(ip.GetAddress(a), 0);
    EXPECT_EQ(a, 0u);
    ip.SetAddress(192, 168, 1, 23);
    BYTE b[4] = {};
    EXPECT_EQ(ip.GetAddress(b[0], b[1], b[2], b[3]), 4);
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{192, 168, 1, 23}));
    CString text;
    ip.GetWindowText(text);
    EXPECT_EQ(text, "192.168.1.23");
    // Parts that are no byte stay blank and read 0.
    ip.SetWindowText("10.x.300.4");
    EXPECT_EQ(ip.GetAddress(a), 2);
    EXPECT_EQ(a, (DWORD)MAKEIPADDRESS(10, 0, 0, 4));
    ip.ClearAddress();
    EXPECT_TRUE(ip.IsBlank());
    ip.GetWindowText(text);
    EXPECT_EQ(text, "");
    // Typed: digits only; a third digit ends the field, which then holds at most 255.
    QWidget* frame = vafx::WidgetOf(ip.GetSafeHwnd());
    ASSERT_NE(frame, nullptr);
    auto fields = frame->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 4);
    for (const char* k : {"3", "a", "0", "0"}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, k);
        QCoreApplication::sendEvent(fields[0], &press);
    }
    EXPECT_EQ(fields[0]->text(), "255");
    EXPECT_EQ(ip.GetAddress(a), 1);
    EXPECT_EQ(a, (DWORD)MAKEIPADDRESS(255, 0, 0, 0));
    ip.DestroyWindow();
}


// The mouse on the rows of a list box with extended selection: a click selects one row,
// Shift extends from it, Ctrl toggles, a drag selects what it passes; each change is
// notified. The program's own selection of thousands of scattered rows reads back whole.
TEST_F(ControlsTest, AnExtendedListBoxSelectsAsTheMouseAndTheProgramSay)
{
    CListBox* lb = Item<CListBox>(IDC_LIST);
    for (int i = 0; i < 4000; ++i) lb->AddString(CString("row ") + std::to_string(i).c_str());
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(vafx::WidgetOf(lb->GetSafeHwnd()))->viewport();
    const int h = lb->GetItemHeight(0);
    auto mouse = [&](QEvent::Type type, int row, Qt::KeyboardModifiers mods) {
        const QPointF at(5, h * row + h / 2);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, viewport->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, mods);
        QCoreApplication::sendEvent(viewport, &e);
    };
    auto click = [&](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, row, mods);
        mouse(QEvent::MouseButtonRelease, row, mods);
    };
    auto selected = [&] {
        std::vector<int> rows(lb->GetCount());
        rows.resize((size_t)std::max(0, lb->GetSelItems((int)rows.size(), rows.data())));
        return rows;
    };
    using Rows = std::vector<int>;

    click(1);
    EXPECT_EQ(selected(), Rows({1}));
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(selected(), Rows({1, 2, 3, 4}));
    click(2, Qt::ControlModifier);
    EXPECT_EQ(selected(), Rows({1, 3, 4}));
    EXPECT_EQ(lb->GetSelCount(), 3);
    EXPECT_EQ(lb->GetSel(2), 0);
    EXPECT_EQ(lb->GetCaretIndex(), 2);
    const int notified = dlg.selChanges;
    EXPECT_GE(notified, 3);

    // A drag from row 0 to row 3 and back to row 2: the rows passed and no others.
    mouse(QEvent::MouseButtonPress, 0, Qt::NoModifier);
    mouse(QEvent::MouseMove, 3, Qt::NoModifier);
    mouse(QEvent::MouseMove, 2, Qt::NoModifier);
    mouse(QEvent::MouseButtonRelease, 2, Qt::NoModifier);
    EXPECT_EQ(selected(), Rows({0, 1, 2}));
    EXPECT_GT(dlg.selChanges, notified);

    // Every other row, selected by the program: read back whole, with the count; the
    // flags follow their rows when rows are inserted and deleted above them.
    lb->SetSel(-1, FALSE);
    for (int i = 0; i < 4000; i += 2) lb->SetSel(i, TRUE);
    std::vector<int> rows = selected();
    ASSERT_EQ(rows.size(), 2000u);
    EXPECT_EQ(rows[1], 2);
    EXPECT_EQ(rows[1999], 3998);
    EXPECT_EQ(lb->GetSelCount(), 2000);
    int two[2] = {-1, -1};
    EXPECT_EQ(lb->GetSelItems(1, two), 1);  // no more than asked for
    EXPECT_EQ(two[1], -1);
    lb->InsertString(1, "new");
    EXPECT_EQ(lb->GetSel(0), 1);
    EXPECT_EQ(lb->GetSel(1), 0);
    EXPECT_EQ(lb->GetSel(3), 1);  // was row 2
    lb->DeleteString(0);
    lb->DeleteString(0);
    EXPECT_EQ(lb->GetSelCount(), 1999);
    EXPECT_EQ(lb->GetSel(0), 0);  // was row 1
    EXPECT_EQ(lb->GetSel(1), 1);  // was row 2
    lb->SelItemRange(FALSE, 0, 3998);
    EXPECT_EQ(lb->GetSelCount(), 0);
    lb->ResetContent();
    EXPECT_EQ(lb->GetSelCount(), 0);
    lb->AddString("again");
    EXPECT_EQ(lb->GetSel(0), 0);
}
