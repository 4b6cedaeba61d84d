// The tree view: items found by handle (a deleted item's handle is refused), expanding
// on demand through TVN_ITEMEXPANDING, and the selection with its notifications.
#include "testing/testdriver.h"
#include "data/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The message map routes tree notifications only from the control with this ID, so SetUp must
// create the tree with it or neither handler runs.
const UINT IDC_TREE = 901;

// A dialog whose tree fills a folder's children when it expands, as programs browse
// folders: a folder shows a placeholder child until then.
class CTreeDlg : public CDialog {
public:
    CTreeDlg() : CDialog(IDD_FORM) {}
    CTreeCtrl tree;
    // When an expansion reports zero children, OnExpanding cancels that expansion; with no
    // function set, zero is assumed.
    std::function<int(HTREEITEM)> fill;  // adds children on expansion; how many
    // When true, OnExpanding cancels every expand and collapse before touching any child, so the
    // placeholder stays in place.
    bool refuse = false;
    std::vector<UINT> expanding;  // actions seen
    // Holds one TVN_SELCHANGED notification; newParam is the new item's data as set by
    // SetItemData.
    struct Change {
        UINT action;
        HTREEITEM oldItem, newItem;
        LPARAM newParam;
    };
    std::vector<Change> changes;

protected:
    // For TVE_EXPAND, the handler removes the folder's first child (taken to be the placeholder)
    // and lets fill add the real children. A nonzero result cancels the expansion. Because the
    // placeholder is already gone, a fill returning 0 leaves the folder with no children at all.
    // For a collapse, it deletes every child and inserts a fresh placeholder, so the folder keeps
    // its button and is filled again on the next expansion.
    void OnExpanding(NMHDR* hdr, LRESULT* result)
    {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
        expanding.push_back(nm->action);
        *result = refuse ? 1 : 0;
        if (refuse) return;
        const HTREEITEM item = nm->itemNew.hItem;
        if (nm->action == TVE_EXPAND) {
            tree.DeleteItem(tree.GetChildItem(item));
            if ((fill ? fill(item) : 0) == 0) *result = 1;
        } else {
            while (HTREEITEM child = tree.GetChildItem(item)) tree.DeleteItem(child);
            // The placeholder has empty text, which is why Children reports {""} for a collapsed
            // folder.
            tree.InsertItem("", item);
        }
    }
    void OnSelChanged(NMHDR* hdr, LRESULT* result)
    {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
        changes.push_back({nm->action, nm->itemOld.hItem, nm->itemNew.hItem, nm->itemNew.lParam});
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTreeDlg, CDialog)
    ON_NOTIFY(TVN_ITEMEXPANDING, IDC_TREE, &CTreeDlg::OnExpanding)
    ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, &CTreeDlg::OnSelChanged)
END_MESSAGE_MAP()

struct TreeCtrlTest : ::testing::Test {
    CTreeDlg dlg;
    HTREEITEM root = nullptr;
    // The root gets one placeholder child, so ItemHasChildren is true and a button is drawn before
    // any expansion.
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(IDD_FORM));
        dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(dlg.tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_VISIBLE,
                                    CRect(5, 5, 205, 165), &dlg, IDC_TREE));
        root = dlg.tree.InsertItem("root");
        dlg.tree.InsertItem("", root);
    }
    void TearDown() override { dlg.DestroyWindow(); }

    // Walks the first child and then its siblings, returning their texts in display order; an item
    // with no children gives an empty vector.
    std::vector<CString> Children(HTREEITEM item)
    {
        std::vector<CString> names;
        for (HTREEITEM h = dlg.tree.GetChildItem(item); h; h = dlg.tree.GetNextSiblingItem(h))
            names.push_back(dlg.tree.GetItemText(h));
        return names;
    }
    bool Expanded(HTREEITEM item) { return (dlg.tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
};

TEST_F(TreeCtrlTest, ExpandingFillsChildrenOnDemandAndCollapsingEmptiesThem)
{
    int round = 0;
    // Each round inserts "b" or "c" at the end and then "a" at TVI_FIRST. Round 1 gives a, b, and
    // round 2 gives a, c.
    dlg.fill = [&](HTREEITEM item) {
        ++round;
        dlg.tree.InsertItem(round == 1 ? "b" : "c", item);
        dlg.tree.InsertItem("a", item, TVI_FIRST);
        return 2;
    };
    EXPECT_TRUE(dlg.tree.ItemHasChildren(root));
    EXPECT_TRUE(dlg.tree.Expand(root, TVE_EXPAND));
    EXPECT_TRUE(Expanded(root));
    EXPECT_EQ(Children(root), (std::vector<CString>{"a", "b"}));

    // Collapsing lets the parent empty the folder; the next expansion lists it afresh.
    EXPECT_TRUE(dlg.tree.Expand(root, TVE_COLLAPSE));
    EXPECT_FALSE(Expanded(root));
    EXPECT_EQ(Children(root), (std::vector<CString>{""}));
    // TVE_TOGGLE on a collapsed item reaches the handler as TVE_EXPAND, as the recorded actions
    // below show.
    EXPECT_TRUE(dlg.tree.Expand(root, TVE_TOGGLE));
    EXPECT_EQ(Children(root), (std::vector<CString>{"a", "c"}));
    EXPECT_EQ(dlg.expanding, (std::vector<UINT>{TVE_EXPAND, TVE_COLLAPSE, TVE_EXPAND}));
    // Three items: the root plus the two children from the second fill; the first round's children
    // were deleted on collapse.
    EXPECT_EQ(dlg.tree.GetCount(), 3u);
}

TEST_F(TreeCtrlTest, AClickOnTheExpandButtonAsksTheParent)
{
    dlg.fill = [&](HTREEITEM item) {
        dlg.tree.InsertItem("child", item);
        return 1;
    };
    CRect text;
    ASSERT_TRUE(dlg.tree.GetItemRect(root, &text, TRUE));
    UINT flags = 0;
    // This point is 8 pixels left of the text rectangle, where the button is drawn for this tree's
    // styles. HitTest confirms the point is on the button before the click.
    const CPoint button(text.left - 8, text.CenterPoint().y);
    EXPECT_EQ(dlg.tree.HitTest(button, &flags), root);
    EXPECT_EQ(flags, (UINT)TVHT_ONITEMBUTTON);
    TestDriver::ClickAt(&dlg.tree, button.x, button.y);
    EXPECT_TRUE(Expanded(root));
    EXPECT_EQ(Children(root), (std::vector<CString>{"child"}));
    EXPECT_EQ(dlg.expanding, (std::vector<UINT>{TVE_EXPAND}));
}

TEST_F(TreeCtrlTest, AFolderWithoutChildrenOrARefusalStaysCollapsed)
{
    dlg.fill = [](HTREEITEM) { return 0; };
    // fill reports 0, so the handler cancels and Expand fails; the placeholder was already
    // deleted, so the root has no children left.
    EXPECT_FALSE(dlg.tree.Expand(root, TVE_EXPAND));
    EXPECT_FALSE(Expanded(root));
    EXPECT_FALSE(dlg.tree.ItemHasChildren(root));

    HTREEITEM other = dlg.tree.InsertItem("other");
    dlg.tree.InsertItem("", other);
    dlg.refuse = true;
    EXPECT_FALSE(dlg.tree.Expand(other, TVE_EXPAND));
    EXPECT_FALSE(Expanded(other));
    EXPECT_EQ(Children(other), (std::vector<CString>{""}));
}

TEST_F(TreeCtrlTest, SelectionIsNotifiedWithItemsAndData)
{
    dlg.fill = [&](HTREEITEM item) {
        dlg.tree.SetItemData(dlg.tree.InsertItem("one", item), 11);
        dlg.tree.SetItemData(dlg.tree.InsertItem("two", item), 22);
        return 2;
    };
    dlg.tree.Expand(root, TVE_EXPAND);
    HTREEITEM one = dlg.tree.GetChildItem(root);
    HTREEITEM two = dlg.tree.GetNextSiblingItem(one);
    EXPECT_EQ(dlg.tree.GetParentItem(two), root);
    EXPECT_EQ(dlg.tree.GetPrevSiblingItem(two), one);
    EXPECT_EQ(dlg.tree.GetItemData(two), 22u);

    // This is the first selection, so its notification has a null old item.
    ASSERT_TRUE(dlg.tree.SelectItem(one));
    EXPECT_EQ(dlg.tree.GetSelectedItem(), one);
    dlg.tree.SetFocus();
    // The Down key moves the selection to the next sibling, and that notification carries
    // TVC_BYKEYBOARD.
    TestDriver::PressKey(&dlg.tree, VK_DOWN);
    EXPECT_EQ(dlg.tree.GetSelectedItem(), two);
    ASSERT_EQ(dlg.changes.size(), 2u);
    EXPECT_EQ(dlg.changes[0].oldItem, nullptr);
    EXPECT_EQ(dlg.changes[0].newItem, one);
    EXPECT_EQ(dlg.changes[0].newParam, 11);
    EXPECT_EQ(dlg.changes[1].action, (UINT)TVC_BYKEYBOARD);
    EXPECT_EQ(dlg.changes[1].oldItem, one);
    EXPECT_EQ(dlg.changes[1].newItem, two);
    EXPECT_EQ(dlg.changes[1].newParam, 22);
}

TEST_F(TreeCtrlTest, DeletingOrCollapsingTheSelectionMovesItAndStaleHandlesAreRefused)
{
    dlg.fill = [&](HTREEITEM item) {
        dlg.tree.InsertItem("one", item);
        dlg.tree.InsertItem("two", item);
        return 2;
    };
    dlg.tree.Expand(root, TVE_EXPAND);
    HTREEITEM one = dlg.tree.GetChildItem(root);
    HTREEITEM two = dlg.tree.GetNextSiblingItem(one);

    // The selection moves to the next sibling, else to the parent.
    dlg.tree.SelectItem(one);
    // Clearing the log leaves only the notification caused by the deletion.
    dlg.changes.clear();
    EXPECT_TRUE(dlg.tree.DeleteItem(one));
    EXPECT_EQ(dlg.tree.GetSelectedItem(), two);
    ASSERT_EQ(dlg.changes.size(), 1u);
    EXPECT_EQ(dlg.changes[0].oldItem, one);

    // Collapsing a folder around the selection selects the folder first.
    dlg.changes.clear();
    // The collapse handler deletes "two", but the selection first moves to the root, so the first
    // recorded change goes from two to root.
    dlg.tree.Expand(root, TVE_COLLAPSE);
    EXPECT_EQ(dlg.tree.GetSelectedItem(), root);
    ASSERT_FALSE(dlg.changes.empty());
    EXPECT_EQ(dlg.changes[0].oldItem, two);
    EXPECT_EQ(dlg.changes[0].newItem, root);

    // Both handles now name deleted items, so every call refuses them: no text, no data change, no
    // child.
    for (HTREEITEM gone : {one, two}) {
        EXPECT_FALSE(dlg.tree.DeleteItem(gone));
        EXPECT_EQ(dlg.tree.GetItemText(gone), "");
        EXPECT_FALSE(dlg.tree.SetItemData(gone, 1));
        EXPECT_EQ(dlg.tree.GetChildItem(gone), nullptr);
    }
    EXPECT_TRUE(dlg.tree.DeleteAllItems());
    EXPECT_EQ(dlg.tree.GetCount(), 0u);
    EXPECT_EQ(dlg.tree.GetRootItem(), nullptr);
    EXPECT_EQ(dlg.tree.GetSelectedItem(), nullptr);
}

TEST_F(TreeCtrlTest, SortedInsertionIgnoresCase)
{
    HTREEITEM folder = dlg.tree.InsertItem("folder");
    // With TVI_SORT each new child is placed by case-insensitive order, so "Bravo" lands before
    // "charlie".
    for (const char* name : {"delta", "Alpha", "charlie", "Bravo"}) dlg.tree.InsertItem(name, folder, TVI_SORT);
    EXPECT_EQ(Children(folder), (std::vector<CString>{"Alpha", "Bravo", "charlie", "delta"}));
}

}  // namespace
