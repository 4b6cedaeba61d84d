// The list view in report view: items, sub-items, data and selection with their
// notifications, the parent's custom drawing of rows, and images beside the items.
#include "testing/tempdir.h"
#include "testing/testdriver.h"
#include "ui/wnd/testhooks.h"
#include "data/resource.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>

#include <cstdio>
#include <unistd.h>

#include <vector>

namespace {

// Ties the list created in SetUp to the dialog's message map entries.
const UINT IDC_LISTVIEW = 900;

// A dialog that watches its list view: selection changes, and rows it draws itself.
class CListDlg : public CDialog {
public:
    CListDlg() : CDialog(IDD_FORM) {}
    CListCtrl list;
    // One entry for each LVN_ITEMCHANGED, in the order the notifications arrive.
    std::vector<std::pair<int, UINT>> changes;  // item, new state
    // Off by default, so the custom-draw handler returns CDRF_DODEFAULT and the rows are drawn
    // normally.
    bool customDraw = false;

protected:
    void OnItemChanged(NMHDR* hdr, LRESULT* result)
    {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        changes.emplace_back(nm->iItem, nm->uNewState);
        *result = 0;
    }
    // At prepaint it asks for a notification per item; it sets row 0's text background to green,
    // and for row 1 it fills the whole row red and returns CDRF_SKIPDEFAULT so the list draws
    // nothing over the fill.
    void OnCustomDraw(NMHDR* hdr, LRESULT* result)
    {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        *result = CDRF_DODEFAULT;
        if (!customDraw)
            return;
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
            *result = CDRF_NOTIFYITEMDRAW;
        } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 0) {
            cd->clrTextBk = RGB(0, 200, 0);
        } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 1) {
            CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
            CRect row(cd->nmcd.rc);
            dc->FillSolidRect(&row, RGB(200, 0, 0));
            *result = CDRF_SKIPDEFAULT;
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListDlg, CDialog)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LISTVIEW, &CListDlg::OnItemChanged)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_LISTVIEW, &CListDlg::OnCustomDraw)
END_MESSAGE_MAP()

struct ListCtrlTest : ::testing::Test {
    // The dialog is created and shown before the list, which is its child; the three rows are
    // "item i", with sub-item 100 + i and data 7000 + i.
    CListDlg dlg;
    void SetUp() override
    {
        TestDriver::SetLanguage(1040);
        ASSERT_TRUE(dlg.Create(IDD_FORM));
        dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(dlg.list.Create(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_VISIBLE,
                                    CRect(5, 5, 205, 125), &dlg, IDC_LISTVIEW));
        dlg.list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
        // The Id column has width 0, so it is hidden but still holds sub-item texts.
        dlg.list.InsertColumn(1, "Id", LVCFMT_LEFT, 0);
        for (int i = 0; i < 3; ++i) {
            CString name, id;
            name.Format("item %d", i);
            id.Format("%d", 100 + i);
            dlg.list.InsertItem(i, name);
            dlg.list.SetItemText(i, 1, id);
            dlg.list.SetItemData(i, 7000 + i);
        }
    }
    // Destroying the dialog also takes down the list, which is its child window.
    void TearDown() override { dlg.DestroyWindow(); }
};

TEST_F(ListCtrlTest, ItemsSubItemsDataAndSelection)
{
    CListCtrl& list = dlg.list;
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetColumnWidth(0), 120);
    EXPECT_EQ(list.GetColumnWidth(1), 0) << "a column of width 0 is hidden";
    EXPECT_STREQ(list.GetItemText(2, 1), "102");
    EXPECT_STREQ(list.GetItemText(1, 0), "item 1");
    // An index past the end gives an empty text rather than a failure.
    EXPECT_STREQ(list.GetItemText(5, 0), "") << "no such item";
    EXPECT_EQ(list.GetItemData(2), 7002u);

    // Inserting at the top moves the others down with their texts and data.
    list.InsertItem(0, "first");
    EXPECT_STREQ(list.GetItemText(1, 0), "item 0");
    EXPECT_EQ(list.GetItemData(3), 7002u);

    dlg.changes.clear();
    list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), (UINT)LVIS_SELECTED);
    POSITION pos = list.GetFirstSelectedItemPosition();
    EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
    EXPECT_EQ(pos, nullptr);
    // The new selection is 3; with LVS_SINGLESEL, item 2 is first reported cleared, then 3
    // selected.
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);  // single selection: 2 is dropped
    EXPECT_EQ(dlg.changes, (std::vector<std::pair<int, UINT>>{{2, LVIS_SELECTED}, {2, 0}, {3, LVIS_SELECTED}}));

    // Deleting row 0 shifts the selected row from 3 to 2.
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
}

TEST_F(ListCtrlTest, TheParentColoursOneRowAndDrawsAnotherItself)
{
    dlg.customDraw = true;
    // The list is invalidated so the next paint asks the parent through the custom-draw handler.
    dlg.list.Invalidate();
    const std::string folder = MakeTestFolder("listctrl");
    const std::string png = folder + "/list.png";
    ASSERT_TRUE(TestDriver::SaveWindow(&dlg.list, png.c_str()));
    QImage image(QString::fromStdString(png));
    // The image is already loaded, so the file and folder are removed before the checks; a failing
    // check leaves nothing behind.
    std::remove(png.c_str());
    rmdir(folder.c_str());
    ASSERT_FALSE(image.isNull());
    CRect row0, row1;
    ASSERT_TRUE(dlg.list.GetItemRect(0, &row0, LVIR_BOUNDS));
    ASSERT_TRUE(dlg.list.GetItemRect(1, &row1, LVIR_BOUNDS));
    EXPECT_EQ(QColor(image.pixel(row1.left + 60, row1.CenterPoint().y)), QColor(200, 0, 0))
        << "the row the parent drew";
    // A point near the row's top-left corner is red as well, so the fill covers the whole row, not
    // just the text.
    EXPECT_EQ(QColor(image.pixel(row1.left + 3, row1.top + 1)), QColor(200, 0, 0));
    // x = 100 lies within the 120-pixel first column but past the short text, where only the
    // background shows.
    EXPECT_EQ(QColor(image.pixel(row0.left + 100, row0.CenterPoint().y)), QColor(0, 200, 0))
        << "the row's background the parent chose";
}

TEST_F(ListCtrlTest, TextCellsLookAsTheStyleDrawsThem)
{
    // Texts that fit, that are elided in a narrow column, outside ASCII, and empty.
    CListCtrl list;
    // A separate list without custom drawing, so its cells are drawn as the style draws them.
    ASSERT_TRUE(list.Create(LVS_REPORT | WS_BORDER | WS_VISIBLE, CRect(5, 130, 245, 250), &dlg, IDC_LISTVIEW + 1));
    const char* texts[][2] = {{"item 0", "7"},
                              {"a text far too long for its column", "12345678901234"},
                              {"perch\xC3\xA9 \xE2\x82\xAC 5,00", ""},
                              {"", "W W W W"}};
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    list.InsertColumn(1, "Id", LVCFMT_LEFT, 40);
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, texts[i][0]);
        list.SetItemText(i, 1, texts[i][1]);
    }
    auto* view = qobject_cast<QTreeWidget*>(vafx::WidgetOf(list.GetSafeHwnd()));
    ASSERT_NE(view, nullptr);

    // The same rows in a plain tree widget, drawn by the style alone.
    QTreeWidget plain(view->parentWidget());
    plain.setFont(view->font());
    plain.setGeometry(view->geometry());
    // Each setting mirrors how the list view looks: no root decoration, rows of equal height, a
    // selection across all columns, and sections that keep exact widths.
    plain.setRootIsDecorated(false);
    plain.setUniformRowHeights(true);
    plain.setAllColumnsShowFocus(true);
    plain.header()->setMinimumSectionSize(0);
    plain.header()->setStretchLastSection(false);
    plain.setHeaderLabels({"Name", "Id"});
    plain.header()->resizeSection(0, 120);
    plain.header()->resizeSection(1, 40);
    for (const auto& row : texts)
        plain.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(row[0]), QString::fromUtf8(row[1])}));
    plain.show();

    const QImage ours = view->viewport()->grab().toImage();
    const QImage theirs = plain.viewport()->grab().toImage();
    ASSERT_EQ(ours.size(), theirs.size());
    // The two images must match pixel for pixel, covering elision, non-ASCII text and empty cells.
    EXPECT_TRUE(ours == theirs);
    list.DestroyWindow();
}

TEST_F(ListCtrlTest, ImagesBesideTheItemsAndDrawnWithTheirMaskColourLeftOut)
{
    // Two 16 x 16 images side by side, on magenta: a red square and a green one.
    CBitmap strip;
    {
        CClientDC dc(&dlg);
        // A 32 × 16 strip: Add cuts it into two 16 × 16 images, index 0 with the red square and
        // index 1 with the green one.
        ASSERT_TRUE(strip.CreateCompatibleBitmap(&dc, 32, 16));
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(&strip);
        mem.FillSolidRect(0, 0, 32, 16, RGB(255, 0, 255));
        mem.FillSolidRect(4, 4, 8, 8, RGB(255, 0, 0));
        mem.FillSolidRect(20, 4, 8, 8, RGB(0, 255, 0));
        mem.SelectObject(old);
    }
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 2, 0));
    // Magenta is the mask colour; Add returns the index of the first image it added.
    EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(images.GetImageCount(), 2);

    // SetImageList returns the previous list, which is none at first.
    EXPECT_EQ(dlg.list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(dlg.list.GetImageList(LVSIL_SMALL), &images);
    EXPECT_EQ(dlg.list.InsertItem(3, "lamp", 1), 3);
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 3;
    ASSERT_TRUE(dlg.list.GetItem(&item));
    EXPECT_EQ(item.iImage, 1);

    // Drawn on white: the mask colour leaves the white, the square is drawn.
    CClientDC dc(&dlg);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap target;
    target.CreateCompatibleBitmap(&dc, 16, 16);
    CBitmap* old = mem.SelectObject(&target);
    mem.FillSolidRect(0, 0, 16, 16, RGB(255, 255, 255));
    ASSERT_TRUE(images.Draw(&mem, 1, CPoint(0, 0), ILD_TRANSPARENT));
    // (1,1) was magenta in the image, so it is left out and the white below shows; (8,8) lies
    // inside the green square drawn from 4 to 11.
    EXPECT_EQ(mem.GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(mem.GetPixel(8, 8), RGB(0, 255, 0));
    mem.SelectObject(old);
    // Clearing the list hands back the one that was set.
    EXPECT_EQ(dlg.list.SetImageList(nullptr, LVSIL_SMALL), &images);

    // A list destroyed while a control still holds its handle is not handed back.
    {
        CImageList gone;
        ASSERT_TRUE(gone.Create(16, 16, ILC_COLOR8 | ILC_MASK, 1, 0));
        // The list is destroyed at the end of this block while the control still holds it, so
        // afterwards GetImageList gives nullptr.
        dlg.list.SetImageList(&gone, LVSIL_STATE);
    }
    EXPECT_EQ(dlg.list.GetImageList(LVSIL_STATE), nullptr);
    EXPECT_EQ(dlg.list.SetImageList(nullptr, LVSIL_STATE), nullptr);
}

} // namespace
