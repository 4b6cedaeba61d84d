// Tree view controls ("SysTreeView32") and CTreeCtrl (see treectrl.h): a QTreeWidget of
// one column whose items are found by handle through a table, so that a stale handle is
// refused. Qt reports expansion and selection after the fact; the control turns them into
// the notifications the parent expects and undoes what the parent refuses.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"
#include "ui/wnd/treectrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <unordered_map>

namespace vafx {

namespace {

// All four roles live on column 0, the tree's only column.
const int kHandleRole = Qt::UserRole;       // the item's handle
const int kDataRole = Qt::UserRole + 1;     // its lParam
const int kImageRole = Qt::UserRole + 2;    // its image index
const int kSelImageRole = Qt::UserRole + 3; // its selected image index

// The handle table maps handles to items. Handles count up from 1 and are never reused, so a
// deleted item's handle finds nothing and 0 can mean "none". The image lists are indexed by TVSIL_
// type.
struct TreeData : ClassData {
    std::unordered_map<quintptr, QTreeWidgetItem*> items;
    quintptr next = 1;
    quintptr selected = 0;  // the handle the parent was last told is selected
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
};

using TreeWidget = VControl<QTreeWidget>;

// Null when the window's widget is not a tree widget.
TreeWidget* Tree(WndState* s) { return dynamic_cast<TreeWidget*>(s->widget.data()); }

// A null item gives a null handle.
HTREEITEM Handle(const QTreeWidgetItem* it)
{
    return it ? reinterpret_cast<HTREEITEM>((quintptr)it->data(0, kHandleRole).toULongLong()) : nullptr;
}

// An unknown or deleted handle gives null.
QTreeWidgetItem* Item(TreeData* d, HTREEITEM h)
{
    auto found = d->items.find(reinterpret_cast<quintptr>(h));
    return found == d->items.end() ? nullptr : found->second;
}

// The handle is always filled in. lParam and state are filled only for a live item, so a vanished
// item keeps whatever the caller had in those fields (zero for a zero-initialised NMTREEVIEW).
void Describe(QTreeWidgetItem* it, HTREEITEM h, TVITEM& out)
{
    out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    out.hItem = h;
    if (!it) return;
    out.lParam = (LPARAM)it->data(0, kDataRole).toLongLong();
    out.state = (it->isSelected() ? TVIS_SELECTED : 0) | (it->isExpanded() ? TVIS_EXPANDED : 0);
    out.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
}

// Selection is SingleSelection, so the first entry is the only one.
QTreeWidgetItem* SelectedItem(TreeWidget* v)
{
    const QList<QTreeWidgetItem*> sel = v->selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

// QuietScope keeps the selection handler from reporting this change. The caller decides whether to
// call SyncSelection. A null item just clears the selection.
void SelectQuietly(WndState* s, TreeWidget* v, QTreeWidgetItem* it)
{
    QuietScope q(s);
    v->clearSelection();
    if (it) {
        v->setCurrentItem(it);
        it->setSelected(true);
    }
}

// Tells the parent when the selected item is no longer the one it knows: TVN_SELCHANGING
// (a refusal brings the old one back while it still exists) and TVN_SELCHANGED.
void SyncSelection(WndState* s, TreeWidget* v, UINT action)
{
    auto* d = s->Data<TreeData>();
    QTreeWidgetItem* now = SelectedItem(v);
    const quintptr newHandle = reinterpret_cast<quintptr>(Handle(now));
    // Qt may emit several selection signals for one change; comparing with the handle the parent
    // knows avoids duplicate notifications.
    if (newHandle == d->selected) return;
    const HTREEITEM oldHandle = reinterpret_cast<HTREEITEM>(d->selected);
    QTreeWidgetItem* old = Item(d, oldHandle);
    HWND h = s->hwnd;
    NMTREEVIEW nm{};
    nm.action = action;
    Describe(old, oldHandle, nm.itemOld);
    Describe(now, Handle(now), nm.itemNew);
    // A nonzero reply refuses the change. The refusal is honoured only while the old item exists;
    // otherwise the change goes ahead.
    if (SendNotify(s, TVN_SELCHANGING, &nm.hdr) && old) {
        // State(h) is null if the parent destroyed the window inside its handler.
        if (State(h)) SelectQuietly(s, v, old);
        return;
    }
    if (!State(h)) return;
    d->selected = newHandle;
    // Described again because the parent's TVN_SELCHANGING handler may have changed the new item.
    Describe(now, Handle(now), nm.itemNew);
    SendNotify(s, TVN_SELCHANGED, &nm.hdr);
}

// A button still held when Qt signals counts as a mouse change; anything else counts as keyboard.
UINT UserAction()
{
    return QApplication::mouseButtons() != Qt::NoButton ? TVC_BYMOUSE : TVC_BYKEYBOARD;
}

// An item counts as below itself.
bool IsBelow(QTreeWidgetItem* it, QTreeWidgetItem* ancestor)
{
    for (QTreeWidgetItem* p = it; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

// Qt has expanded or collapsed `it` (the user, or TVM_EXPAND): ask the parent, undo a
// refusal, and keep an item without children collapsed.
void ExpansionChanged(WndState* s, TreeWidget* v, QTreeWidgetItem* it, bool expanded)
{
    // Changes the control makes itself run under QuietScope and are not reported.
    if (s->quiet) return;
    auto* d = s->Data<TreeData>();
    HWND h = s->hwnd;
    // The handle is kept because a handler may delete the item; `it` is looked up again through it
    // afterwards.
    const HTREEITEM handle = Handle(it);
    if (!expanded) {
        // The selection does not stay on an item that collapses out of sight.
        QTreeWidgetItem* sel = SelectedItem(v);
        if (sel && sel != it && IsBelow(sel, it)) {
            SelectQuietly(s, v, it);
            SyncSelection(s, v, TVC_UNKNOWN);
            // The parent's selection handler may have destroyed the window or deleted this item.
            if (!State(h) || !Item(d, handle)) return;
        }
    }
    NMTREEVIEW nm{};
    nm.action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
    Describe(it, handle, nm.itemNew);
    // A nonzero reply refuses the expansion or collapse.
    const LRESULT refused = SendNotify(s, TVN_ITEMEXPANDING, &nm.hdr);
    if (!State(h)) return;
    it = Item(d, handle);
    if (!it) return;
    // An expansion is dropped when the item still has no children after the handler, e.g. a parent
    // that fills children lazily but adds none.
    const bool keep = !refused && (!expanded || it->childCount() > 0);
    if (!keep) {
        QuietScope q(s);
        // Undoes the change quietly: a refused collapse re-expands and a refused or empty
        // expansion collapses.
        it->setExpanded(!expanded);
        if (expanded && it->childCount() == 0) it->setExpanded(false);
        return;
    }
    {
        // The parent may have changed the children: the item shows what it holds now.
        QuietScope q(s);
        it->setExpanded(expanded);
    }
    // Described again to report the state after the parent's handler.
    Describe(it, handle, nm.itemNew);
    SendNotify(s, TVN_ITEMEXPANDED, &nm.hdr);
}

QWidget* CreateTreeView(WndState* s, QWidget* parent)
{
    auto* v = new TreeWidget(parent);
    v->setColumnCount(1);
    v->setHeaderHidden(true);
    // Expand buttons on top-level items appear only with TVS_LINESATROOT.
    v->setRootIsDecorated((s->style & TVS_LINESATROOT) != 0);
    v->setItemsExpandable(true);
    v->setExpandsOnDoubleClick(true);
    v->setUniformRowHeights(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->header()->setStretchLastSection(true);
    // A frame is drawn only with WS_BORDER or WS_EX_CLIENTEDGE.
    if (!((s->style & WS_BORDER) || (s->exStyle & WS_EX_CLIENTEDGE))) v->setFrameShape(QFrame::NoFrame);

    // The state is looked up from the widget on each signal, so signals after the window's state
    // is gone do nothing.
    QObject::connect(v, &QTreeWidget::itemSelectionChanged, [v] {
        WndState* st = StateOfWidget(v);
        if (!st || st->quiet) return;
        SyncSelection(st, v, UserAction());
    });
    QObject::connect(v, &QTreeWidget::itemExpanded, [v](QTreeWidgetItem* it) {
        if (WndState* st = StateOfWidget(v)) ExpansionChanged(st, v, it, true);
    });
    QObject::connect(v, &QTreeWidget::itemCollapsed, [v](QTreeWidgetItem* it) {
        if (WndState* st = StateOfWidget(v)) ExpansionChanged(st, v, it, false);
    });
    // Builds a slot that sends a bare notification with only its header; the clicked item is not
    // passed.
    auto click = [v](UINT code) {
        return [v, code](QTreeWidgetItem*, int) {
            WndState* st = StateOfWidget(v);
            if (!st) return;
            NMHDR nm{};
            SendNotify(st, code, &nm);
        };
    };
    QObject::connect(v, &QTreeWidget::itemClicked, click(NM_CLICK));
    QObject::connect(v, &QTreeWidget::itemDoubleClicked, click(NM_DBLCLK));
    return v;
}

// Drops the handle of the item and of every descendant. This must run before the item is deleted,
// since Handle reads the item's data.
void Forget(TreeData* d, QTreeWidgetItem* it)
{
    d->items.erase(reinterpret_cast<quintptr>(Handle(it)));
    for (int i = 0; i < it->childCount(); ++i) Forget(d, it->child(i));
}

// Deletes items (all top-level ones for TVI_ROOT); a selection inside moves on to the
// next sibling, else the previous one, else the parent, as the user sees it.
BOOL DeleteItems(WndState* s, TreeWidget* v, HTREEITEM h)
{
    auto* d = s->Data<TreeData>();
    std::vector<QTreeWidgetItem*> doomed;
    QTreeWidgetItem* after = nullptr;
    // A null handle also means every top-level item.
    if (h == TVI_ROOT || h == nullptr) {
        for (int i = 0; i < v->topLevelItemCount(); ++i) doomed.push_back(v->topLevelItem(i));
    } else {
        QTreeWidgetItem* it = Item(d, h);
        if (!it) return FALSE;
        doomed.push_back(it);
        QTreeWidgetItem* parent = it->parent();
        const int at = parent ? parent->indexOfChild(it) : v->indexOfTopLevelItem(it);
        const int count = parent ? parent->childCount() : v->topLevelItemCount();
        auto sibling = [&](int i) { return parent ? parent->child(i) : v->topLevelItem(i); };
        // For example, deleting index 1 of 3 siblings picks index 2, deleting index 2 of 3 picks
        // index 1, and deleting an only child picks its parent. For an only top-level item, or for
        // TVI_ROOT, after stays null and the selection is cleared.
        after = at + 1 < count ? sibling(at + 1) : at > 0 ? sibling(at - 1) : parent;
    }
    QTreeWidgetItem* sel = SelectedItem(v);
    bool selectionGoes = false;
    for (QTreeWidgetItem* it : doomed) selectionGoes = selectionGoes || (sel && IsBelow(sel, it));
    {
        QuietScope q(s);
        for (QTreeWidgetItem* it : doomed) {
            Forget(d, it);
            delete it;
        }
        // Qt may move the selection itself while items are deleted. Clearing it and restoring the
        // survivor inside the quiet scope undoes that without notifying.
        v->clearSelection();
        if (!selectionGoes && sel) sel->setSelected(true);
    }
    if (selectionGoes) {
        SelectQuietly(s, v, after);
        SyncSelection(s, v, TVC_UNKNOWN);
    } else if (!Item(d, reinterpret_cast<HTREEITEM>(d->selected))) {
        d->selected = 0;
    }
    return TRUE;
}

// Both indices are stored so the icon can be rebuilt when the normal image list changes. Only the
// normal list is drawn from. An index with no image leaves that state out of the icon.
void SetImage(TreeData* d, QTreeWidgetItem* it, int image, int selImage)
{
    it->setData(0, kImageRole, image);
    it->setData(0, kSelImageRole, selImage);
    const QImage normal = ImageListImage(d->images[TVSIL_NORMAL], image);
    const QImage selected = ImageListImage(d->images[TVSIL_NORMAL], selImage);
    QIcon icon;
    if (!normal.isNull()) icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
    if (!selected.isNull()) icon.addPixmap(QPixmap::fromImage(selected), QIcon::Selected);
    it->setIcon(0, icon);
}

// Only fields named in mask change. TVIF_TEXT with a null pszText leaves the text as it is.
void ApplyItem(TreeData* d, QTreeWidgetItem* it, const TVITEM& item)
{
    if ((item.mask & TVIF_TEXT) && item.pszText) it->setText(0, Q(item.pszText));
    if (item.mask & TVIF_PARAM) it->setData(0, kDataRole, QVariant::fromValue<qlonglong>((qlonglong)item.lParam));
    // The missing half of the image pair comes from the stored role, e.g. TVIF_IMAGE alone with
    // iImage 3 keeps the stored selected image.
    if (item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
        const int image = (item.mask & TVIF_IMAGE) ? item.iImage : it->data(0, kImageRole).toInt();
        const int sel = (item.mask & TVIF_SELECTEDIMAGE) ? item.iSelectedImage : it->data(0, kSelImageRole).toInt();
        SetImage(d, it, image, sel);
    }
    // A nonzero cChildren shows an expand button even before children exist, so an expansion can
    // be asked for and filled in TVN_ITEMEXPANDING.
    if (item.mask & TVIF_CHILDREN)
        it->setChildIndicatorPolicy(item.cChildren ? QTreeWidgetItem::ShowIndicator
                                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

HTREEITEM InsertItem(WndState* s, TreeWidget* v, const TVINSERTSTRUCT* ins)
{
    auto* d = s->Data<TreeData>();
    QTreeWidgetItem* parent = nullptr;
    // A null parent or TVI_ROOT inserts at top level. An unknown parent returns null and creates
    // nothing.
    if (ins->hParent && ins->hParent != TVI_ROOT) {
        parent = Item(d, ins->hParent);
        if (!parent) return nullptr;
    }
    const int count = parent ? parent->childCount() : v->topLevelItemCount();
    auto sibling = [&](int i) { return parent ? parent->child(i) : v->topLevelItem(i); };
    auto* it = new QTreeWidgetItem;
    // The handle is set before ApplyItem and entered in the table only after insertion.
    const quintptr handle = d->next++;
    it->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(handle));
    it->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
    ApplyItem(d, it, ins->item);
    // TVI_LAST, null, and an insert-after item that is unknown or under another parent all append
    // at the end.
    int at = count;
    if (ins->hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (ins->hInsertAfter == TVI_SORT) {
        // Goes past every sibling whose text compares case-insensitively less than or equal, e.g.
        // siblings "apple", "Cherry" and new "banana" give index 1. Equal texts go after existing
        // ones.
        at = 0;
        while (at < count && CompareNoCase(sibling(at)->text(0), it->text(0)) <= 0) ++at;
    } else if (ins->hInsertAfter && ins->hInsertAfter != TVI_LAST) {
        QTreeWidgetItem* prev = Item(d, ins->hInsertAfter);
        if (prev && prev->parent() == parent)
            at = (parent ? parent->indexOfChild(prev) : v->indexOfTopLevelItem(prev)) + 1;
    }
    {
        // Quiet, so inserting does not report selection or expansion changes.
        QuietScope q(s);
        if (parent) parent->insertChild(at, it);
        else v->insertTopLevelItem(at, it);
    }
    d->items[handle] = it;
    return reinterpret_cast<HTREEITEM>(handle);
}

HTREEITEM NextItem(TreeData* d, TreeWidget* v, HTREEITEM h, UINT code)
{
    if (code == TVGN_ROOT) return v->topLevelItemCount() ? Handle(v->topLevelItem(0)) : nullptr;
    if (code == TVGN_CARET) return Handle(SelectedItem(v));
    // The item at viewport point (1,1), or null when nothing is drawn there.
    if (code == TVGN_FIRSTVISIBLE) return Handle(v->itemAt(1, 1));
    // TVGN_CHILD of null or TVI_ROOT is the first top-level item.
    if (code == TVGN_CHILD && (h == nullptr || h == TVI_ROOT))
        return v->topLevelItemCount() ? Handle(v->topLevelItem(0)) : nullptr;
    QTreeWidgetItem* it = Item(d, h);
    if (!it) return nullptr;
    QTreeWidgetItem* parent = it->parent();
    const int at = parent ? parent->indexOfChild(it) : v->indexOfTopLevelItem(it);
    const int count = parent ? parent->childCount() : v->topLevelItemCount();
    auto sibling = [&](int i) { return parent ? parent->child(i) : v->topLevelItem(i); };
    switch (code) {
    case TVGN_NEXT: return at + 1 < count ? Handle(sibling(at + 1)) : nullptr;
    case TVGN_PREVIOUS: return at > 0 ? Handle(sibling(at - 1)) : nullptr;
    case TVGN_PARENT: return Handle(parent);
    case TVGN_CHILD: return it->childCount() ? Handle(it->child(0)) : nullptr;
    default: return nullptr;
    }
}

LRESULT TreeViewProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    TreeWidget* v = Tree(s);
    // Before the tree widget exists, every message goes to the generic handler.
    if (!v) return GenericProc(s, msg, wp, lp);
    auto* d = s->Data<TreeData>();
    switch (msg) {
    case TVM_INSERTITEM: {
        auto* ins = reinterpret_cast<const TVINSERTSTRUCT*>(lp);
        return ins ? reinterpret_cast<LRESULT>(InsertItem(s, v, ins)) : 0;
    }
    case TVM_DELETEITEM: return DeleteItems(s, v, reinterpret_cast<HTREEITEM>(lp));
    case TVM_EXPAND: {
        QTreeWidgetItem* it = Item(d, reinterpret_cast<HTREEITEM>(lp));
        if (!it) return FALSE;
        // Only the TVE_TOGGLE bits count; TVE_TOGGLE flips the current state, and 0 is refused.
        const UINT code = (UINT)wp & TVE_TOGGLE;
        const bool expand = code == TVE_TOGGLE ? !it->isExpanded() : code == TVE_EXPAND;
        if (code == 0) return FALSE;
        // An item already in the wanted state returns TRUE without notifying.
        if (it->isExpanded() == expand) return TRUE;
        it->setExpanded(expand);  // the expansion signals ask the parent
        // Looked up again because the handlers may delete it. The result is TRUE only if the new
        // state survived the parent's reply.
        it = Item(d, reinterpret_cast<HTREEITEM>(lp));
        return it && it->isExpanded() == expand;
    }
    // Counts every item at every depth, since the table holds them all.
    case TVM_GETCOUNT: return (LRESULT)d->items.size();
    case TVM_GETINDENT: return v->indentation();
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(NextItem(d, v, reinterpret_cast<HTREEITEM>(lp), (UINT)wp));
    case TVM_SELECTITEM: {
        // Only TVGN_CARET in the low byte is handled. lp 0 clears the selection.
        if ((wp & 0xFF) != TVGN_CARET) return FALSE;
        QTreeWidgetItem* it = lp ? Item(d, reinterpret_cast<HTREEITEM>(lp)) : nullptr;
        if (lp && !it) return FALSE;
        if (it)
            for (QTreeWidgetItem* p = it->parent(); p; p = p->parent()) {
                QuietScope q(s);
                p->setExpanded(true);
            }
        SelectQuietly(s, v, it);
        // TRUE is returned even if the parent refuses the change in TVN_SELCHANGING.
        SyncSelection(s, v, TVC_UNKNOWN);
        return TRUE;
    }
    case TVM_GETITEM:
    case TVM_SETITEM: {
        auto* item = reinterpret_cast<TVITEM*>(lp);
        QTreeWidgetItem* it = item ? Item(d, item->hItem) : nullptr;
        if (!it) return FALSE;
        if (msg == TVM_SETITEM) {
            ApplyItem(d, it, *item);
            return TRUE;
        }
        // Text is copied only into a buffer given with a positive size.
        if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0)
            CopyOut(C(it->text(0)), item->pszText, item->cchTextMax);
        if (item->mask & TVIF_PARAM) item->lParam = (LPARAM)it->data(0, kDataRole).toLongLong();
        if (item->mask & TVIF_IMAGE) item->iImage = it->data(0, kImageRole).toInt();
        if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = it->data(0, kSelImageRole).toInt();
        // Only the selected and expanded bits are known, and then masked by stateMask.
        if (item->mask & TVIF_STATE)
            item->state = ((it->isSelected() ? TVIS_SELECTED : 0) | (it->isExpanded() ? TVIS_EXPANDED : 0)) &
                          item->stateMask;
        // True for real children or for a button forced on by TVIF_CHILDREN.
        if (item->mask & TVIF_CHILDREN)
            item->cChildren = it->childCount() > 0 || it->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        return TRUE;
    }
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r) return FALSE;
        // The handle arrives in the first bytes of the RECT, as GetItemRect writes it, and the
        // rectangle is written over it.
        QTreeWidgetItem* it = Item(d, *reinterpret_cast<HTREEITEM*>(lp));
        if (!it) return FALSE;
        QRect q = v->visualItemRect(it);
        // An empty rectangle means the item is not laid out, e.g. it sits inside a collapsed
        // parent.
        if (q.isEmpty()) return FALSE;
        // wp 0 widens the rectangle to the whole row; otherwise it stays the item's rectangle as
        // Qt reports it.
        if (!wp) {
            q.setLeft(0);
            q.setWidth(v->viewport()->width());
        }
        // visualItemRect is in viewport coordinates; shifting by the viewport's position gives
        // widget coordinates. The right and bottom edges are made exclusive.
        q.translate(v->viewport()->pos());
        *r = RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* h = reinterpret_cast<TVHITTESTINFO*>(lp);
        if (!h) return 0;
        // The point arrives in widget coordinates and is moved into the viewport.
        const QPoint p = QPoint(h->pt.x, h->pt.y) - v->viewport()->pos();
        QTreeWidgetItem* it = v->itemAt(p);
        h->hItem = Handle(it);
        // A point on the item's row but left of its rectangle, in the indent where the expand
        // button lies, counts as the button.
        h->flags = !it ? TVHT_NOWHERE : p.x() < v->visualItemRect(it).left() ? TVHT_ONITEMBUTTON : TVHT_ONITEMLABEL;
        return reinterpret_cast<LRESULT>(h->hItem);
    }
    case TVM_ENSUREVISIBLE: {
        QTreeWidgetItem* it = Item(d, reinterpret_cast<HTREEITEM>(lp));
        if (!it) return FALSE;
        v->scrollToItem(it);
        return TRUE;
    }
    case TVM_SETIMAGELIST: {
        // A type past TVSIL_STATE returns 0 and changes nothing.
        if (wp > TVSIL_STATE) return 0;
        HIMAGELIST old = d->images[wp];
        d->images[wp] = reinterpret_cast<HIMAGELIST>(lp);
        if (wp == TVSIL_NORMAL) {
            int cx = 0, cy = 0;
            // Changing the normal list adopts its icon size and rebuilds every item's icon; the
            // previous list's handle is returned.
            if (ImageList_GetIconSize(d->images[wp], &cx, &cy)) v->setIconSize(QSize(cx, cy));
            for (auto& [handle, it] : d->items)
                SetImage(d, it, it->data(0, kImageRole).toInt(), it->data(0, kSelImageRole).toInt());
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST: return wp <= TVSIL_STATE ? reinterpret_cast<LRESULT>(d->images[wp]) : 0;
    // Asks the dialog to pass arrow keys and characters to the tree.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return GenericProc(s, msg, wp, lp);
    }
}

}  // namespace

const WndClass kTreeView = {"SysTreeView32", TreeViewProc, CreateTreeView, 0, 0, 0, 0};

}  // namespace vafx

using namespace vafx;

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "SysTreeView32", "", dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* lpInsertStruct)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = hParent;
    ins.hInsertAfter = hInsertAfter;
    ins.item.mask = nMask;
    ins.item.pszText = const_cast<LPSTR>(lpszItem);
    ins.item.iImage = nImage;
    ins.item.iSelectedImage = nSelectedImage;
    ins.item.state = nState;
    ins.item.stateMask = nStateMask;
    ins.item.lParam = lParam;
    return InsertItem(&ins);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0,
                      hParent, hInsertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    return (BOOL)SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem));
}

// TVI_ROOT makes DeleteItems remove every top-level item together with its subtree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    return (BOOL)SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem));
}

UINT CTreeCtrl::GetCount() const { return (UINT)SendMessage(TVM_GETCOUNT); }

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEM it{};
    it.mask = TVIF_CHILDREN | TVIF_HANDLE;
    it.hItem = hItem;
    // An unknown handle gives FALSE.
    return GetItem(&it) && it.cChildren;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    return (BOOL)SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem));
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const { return (BOOL)SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)); }
BOOL CTreeCtrl::SetItem(TVITEM* pItem) { return (BOOL)SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)); }

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // A text that reaches size - 1 characters may have been cut off, so the call is repeated with
    // twice the buffer, e.g. 300 characters: 256 gives 255, then 512 gives 300 and returns.
    for (int size = 256;; size *= 2) {
        CString text;
        TVITEM it{};
        it.mask = TVIF_TEXT | TVIF_HANDLE;
        it.hItem = hItem;
        it.cchTextMax = size;
        it.pszText = text.GetBuffer(size);
        // The buffer starts as an empty string in case nothing is copied into it.
        it.pszText[0] = 0;
        const BOOL ok = GetItem(&it);
        text.ReleaseBuffer();
        // An unknown handle gives an empty string.
        if (!ok) return CString();
        if (text.GetLength() < size - 1) return text;
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    TVITEM it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = hItem;
    // A null text becomes "", so the item's text is cleared rather than left unchanged by
    // ApplyItem.
    it.pszText = const_cast<LPSTR>(lpszItem ? lpszItem : "");
    return SetItem(&it);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEM it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = hItem;
    return GetItem(&it) ? (DWORD_PTR)it.lParam : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEM it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = hItem;
    it.lParam = (LPARAM)dwData;
    return SetItem(&it);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TVITEM it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    it.hItem = hItem;
    if (!GetItem(&it)) return FALSE;
    nImage = it.iImage;
    nSelectedImage = it.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    TVITEM it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    it.hItem = hItem;
    it.iImage = nImage;
    it.iSelectedImage = nSelectedImage;
    return SetItem(&it);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    TVITEM it{};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = hItem;
    it.stateMask = nStateMask;
    // An unknown handle gives 0.
    return GetItem(&it) ? it.state : 0;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    if (!lpRect) return FALSE;
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    return (BOOL)SendMessage(TVM_GETITEMRECT, bTextOnly, reinterpret_cast<LPARAM>(lpRect));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO h{};
    h.pt = pt;
    auto r = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&h)));
    // The flags are written even when nothing is hit (TVHT_NOWHERE).
    if (pFlags) *pFlags = h.flags;
    return r;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    HIMAGELIST h = pImageList ? pImageList->GetSafeHandle() : nullptr;
    if (h) RememberImageListObject(pImageList);
    auto old = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, (WPARAM)nImageListType, reinterpret_cast<LPARAM>(h)));
    // The previous list is returned as the object found from its handle.
    return ImageListObject(old);
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const
{
    return ImageListObject(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, (WPARAM)nImageListType)));
}
