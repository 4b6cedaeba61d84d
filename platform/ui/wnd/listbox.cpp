// List boxes (LB_*) and CListBox; the item messages a combo box shares with them.
#include "ui/wnd/controlimpl.h"

#include <QAbstractItemView>
#include <QListWidget>

#include <algorithm>

namespace vafx {

struct ListData : ClassData {
    int extent = 0;
    int anchor = -1;
};

static QListWidget* List(WndState* s) { return qobject_cast<QListWidget*>(s->widget.data()); }

static bool MultiSel(WndState* s) { return (s->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

static QWidget* CreateListBox(WndState* s, QWidget* parent)
{
    auto* l = new VControl<QListWidget>(parent);
    QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection;
    if (s->style & LBS_NOSEL) mode = QAbstractItemView::NoSelection;
    else if (s->style & LBS_EXTENDEDSEL) mode = QAbstractItemView::ExtendedSelection;
    else if (s->style & LBS_MULTIPLESEL) mode = QAbstractItemView::MultiSelection;
    l->setSelectionMode(mode);
    l->setUniformItemSizes(true);
    l->setHorizontalScrollBarPolicy((s->style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy((s->style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    if (!((s->style & WS_BORDER) || (s->exStyle & WS_EX_CLIENTEDGE))) l->setFrameShape(QFrame::NoFrame);
    QObject::connect(l, &QListWidget::itemSelectionChanged, [l] {
        WndState* st = StateOfWidget(l);
        if (st && (st->style & LBS_NOTIFY)) NotifyParent(st, LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, [l] {
        WndState* st = StateOfWidget(l);
        if (st && (st->style & LBS_NOTIFY)) NotifyParent(st, LBN_DBLCLK);
    });
    return l;
}

// Answers an item message; -1 (LB_ERR, CB_ERR) for a bad index.
LRESULT ItemMessage(WndState* s, ItemList items, ItemOp op, bool sorted, WPARAM wp, LPARAM lp)
{
    int n = items.Count();
    int idx = (int)(INT_PTR)wp;
    bool valid = idx >= 0 && idx < n;
    switch (op) {
    case kAdd:
    case kInsert: {
        QString t = Q(reinterpret_cast<const char*>(lp));
        int at = op == kAdd ? (sorted ? items.SortedPosition(t) : n) : (idx < 0 ? n : idx);
        if (at > n) return -1;
        QuietScope q(s);
        items.Insert(at, t);
        return at;
    }
    case kDelete: {
        if (!valid) return -1;
        QuietScope q(s);
        items.Remove(idx);
        return items.Count();
    }
    case kGetText: {
        if (!valid) return -1;
        CString t = C(items.Text(idx));
        if (char* buf = reinterpret_cast<char*>(lp)) memcpy(buf, (const char*)t, (size_t)t.GetLength() + 1);
        return t.GetLength();
    }
    case kGetTextLen: return valid ? C(items.Text(idx)).GetLength() : -1;
    case kGetData: return valid ? (LRESULT)items.Data(idx) : -1;
    case kSetData:
        if (!valid) return -1;
        items.SetData(idx, (qulonglong)lp);
        return 0;
    case kFind:
    case kFindExact: return items.Find(idx, Q(reinterpret_cast<const char*>(lp)), op == kFindExact);
    default: return -1;
    }
}

static ItemOp ListItemOp(UINT msg)
{
    switch (msg) {
    case LB_ADDSTRING: return kAdd;
    case LB_INSERTSTRING: return kInsert;
    case LB_DELETESTRING: return kDelete;
    case LB_GETTEXT: return kGetText;
    case LB_GETTEXTLEN: return kGetTextLen;
    case LB_GETITEMDATA: return kGetData;
    case LB_SETITEMDATA: return kSetData;
    case LB_FINDSTRING: return kFind;
    case LB_FINDSTRINGEXACT: return kFindExact;
    default: return kNotItemOp;
    }
}

static LRESULT ListBoxProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    QListWidget* l = List(s);
    if (!l) return GenericProc(s, msg, wp, lp);
    if (ItemOp op = ListItemOp(msg); op != kNotItemOp) return ItemMessage(s, ItemList{l, nullptr}, op, s->style & LBS_SORT, wp, lp);
    int n = l->count();
    int idx = (int)(INT_PTR)wp;
    auto valid = [&](int i) { return i >= 0 && i < n; };
    using Quiet = QuietScope;
    switch (msg) {
    case LB_RESETCONTENT: {
        Quiet q(s);
        l->clear();
        return 0;
    }
    case LB_GETCOUNT: return n;
    case LB_GETCURSEL:
        if (MultiSel(s)) return l->currentRow() >= 0 ? l->currentRow() : 0;
        for (int i = 0; i < n; ++i)
            if (l->item(i)->isSelected()) return i;
        return LB_ERR;
    case LB_SETCURSEL: {
        if (MultiSel(s)) return LB_ERR;
        Quiet q(s);
        if (!valid(idx)) {
            l->clearSelection();
            return LB_ERR;
        }
        l->setCurrentRow(idx, QItemSelectionModel::ClearAndSelect);
        l->scrollToItem(l->item(idx));
        return idx;
    }
    case LB_SETSEL: {
        if (!MultiSel(s)) return LB_ERR;
        int i = (int)lp;
        Quiet q(s);
        if (i == -1) {
            for (int k = 0; k < n; ++k) l->item(k)->setSelected(wp != 0);
            return 0;
        }
        if (!valid(i)) return LB_ERR;
        l->item(i)->setSelected(wp != 0);
        l->setCurrentRow(i, QItemSelectionModel::NoUpdate);
        return 0;
    }
    case LB_GETSEL: return valid(idx) ? (l->item(idx)->isSelected() ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: {
        if (!MultiSel(s)) return LB_ERR;
        int c = 0;
        for (int i = 0; i < n; ++i)
            if (l->item(i)->isSelected()) ++c;
        return c;
    }
    case LB_GETSELITEMS: {
        if (!MultiSel(s)) return LB_ERR;
        int* out = reinterpret_cast<int*>(lp);
        int c = 0;
        for (int i = 0; i < n && c < (int)wp; ++i)
            if (l->item(i)->isSelected()) out[c++] = i;
        return c;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!MultiSel(s)) return LB_ERR;
        int first, last;
        bool sel;
        if (msg == LB_SELITEMRANGE) {
            sel = wp != 0;
            first = LOWORD(lp);
            last = HIWORD(lp);
        } else {
            first = (int)(INT_PTR)wp;
            last = (int)lp;
            sel = first <= last;
            if (!sel) std::swap(first, last);
        }
        Quiet q(s);
        for (int i = std::max(first, 0); i <= last && i < n; ++i) l->item(i)->setSelected(sel);
        return 0;
    }
    case LB_GETCARETINDEX: return l->currentRow() >= 0 ? l->currentRow() : (n ? 0 : LB_ERR);
    case LB_SETCARETINDEX: {
        if (!valid(idx)) return LB_ERR;
        Quiet q(s);
        l->setCurrentRow(idx, QItemSelectionModel::NoUpdate);
        l->scrollToItem(l->item(idx));
        return 0;
    }
    case LB_GETANCHORINDEX: return s->Data<ListData>()->anchor;
    case LB_SETANCHORINDEX: s->Data<ListData>()->anchor = idx; return 0;
    case LB_GETTOPINDEX: {
        QListWidgetItem* it = l->itemAt(1, 1);
        return it ? l->row(it) : 0;
    }
    case LB_SETTOPINDEX:
        if (!valid(idx)) return LB_ERR;
        l->scrollToItem(l->item(idx), QAbstractItemView::PositionAtTop);
        return 0;
    case LB_SELECTSTRING: {
        int r = ItemList{l, nullptr}.Find(idx, Q(reinterpret_cast<const char*>(lp)), false);
        if (r < 0) return LB_ERR;
        Quiet q(s);
        if (MultiSel(s)) l->item(r)->setSelected(true);
        else l->setCurrentRow(r, QItemSelectionModel::ClearAndSelect);
        return r;
    }
    case LB_SETHORIZONTALEXTENT: s->Data<ListData>()->extent = (int)wp; return 0;
    case LB_GETHORIZONTALEXTENT: return s->Data<ListData>()->extent;
    case LB_GETITEMRECT: {
        if (!valid(idx) || !lp) return LB_ERR;
        QRect r = l->visualItemRect(l->item(idx)).translated(l->viewport()->pos());
        *reinterpret_cast<RECT*>(lp) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return 0;
    }
    case LB_GETITEMHEIGHT: return n ? l->visualItemRect(l->item(0)).height() : l->fontMetrics().height();
    case LB_SETITEMHEIGHT: return 0;
    case LB_ITEMFROMPOINT: {
        QPoint p(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        QListWidgetItem* it = l->itemAt(p - l->viewport()->pos());
        if (!it) return MAKELRESULT(n ? n - 1 : 0, 1);
        return MAKELRESULT(l->row(it), 0);
    }
    case LB_SETTABSTOPS: return TRUE;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return GenericProc(s, msg, wp, lp);
    }
}

const WndClass kListBox = {"ListBox", ListBoxProc, CreateListBox, WM_CTLCOLORLISTBOX, LBN_SETFOCUS, LBN_KILLFOCUS, LBS_NOTIFY};

}  // namespace vafx

using namespace vafx;

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "ListBox", "", dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
int CListBox::GetHorizontalExtent() const { return (int)SendMessage(LB_GETHORIZONTALEXTENT); }
void CListBox::SetHorizontalExtent(int cxExtent) { SendMessage(LB_SETHORIZONTALEXTENT, (WPARAM)cxExtent); }
int CListBox::GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
int CListBox::SetTopIndex(int nIndex) { return (int)SendMessage(LB_SETTOPINDEX, (WPARAM)(INT_PTR)nIndex); }
DWORD_PTR CListBox::GetItemData(int nIndex) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, (WPARAM)(INT_PTR)nIndex); }
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) { return (int)SendMessage(LB_SETITEMDATA, (WPARAM)(INT_PTR)nIndex, (LPARAM)dwItemData); }
void* CListBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CListBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const { return (int)SendMessage(LB_GETITEMRECT, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpRect)); }
int CListBox::GetItemHeight(int nIndex) const { return (int)SendMessage(LB_GETITEMHEIGHT, (WPARAM)(INT_PTR)nIndex); }
int CListBox::SetItemHeight(int nIndex, UINT cy) { return (int)SendMessage(LB_SETITEMHEIGHT, (WPARAM)(INT_PTR)nIndex, (LPARAM)cy); }
int CListBox::GetSel(int nIndex) const { return (int)SendMessage(LB_GETSEL, (WPARAM)(INT_PTR)nIndex); }
int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const { return (int)SendMessage(LB_GETTEXT, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszBuffer)); }
void CListBox::GetText(int nIndex, CString& rString) const
{
    int n = GetTextLen(nIndex);
    if (n < 0) {
        rString.Empty();
        return;
    }
    char* buf = rString.GetBuffer(n + 1);
    GetText(nIndex, buf);
    rString.ReleaseBuffer(n);
}
int CListBox::GetTextLen(int nIndex) const { return (int)SendMessage(LB_GETTEXTLEN, (WPARAM)(INT_PTR)nIndex); }
int CListBox::GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
int CListBox::SetCurSel(int nSelect) { return (int)SendMessage(LB_SETCURSEL, (WPARAM)(INT_PTR)nSelect); }
int CListBox::SetSel(int nIndex, BOOL bSelect) { return (int)SendMessage(LB_SETSEL, bSelect, nIndex); }
int CListBox::GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const { return (int)SendMessage(LB_GETSELITEMS, (WPARAM)nMaxItems, reinterpret_cast<LPARAM>(rgIndex)); }
int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
{
    return bSelect ? (int)SendMessage(LB_SELITEMRANGEEX, (WPARAM)(INT_PTR)nFirstItem, nLastItem)
                   : (int)SendMessage(LB_SELITEMRANGEEX, (WPARAM)(INT_PTR)nLastItem, nFirstItem);
}
int CListBox::GetCaretIndex() const { return (int)SendMessage(LB_GETCARETINDEX); }
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll) { return (int)SendMessage(LB_SETCARETINDEX, (WPARAM)(INT_PTR)nIndex, bScroll); }
int CListBox::GetAnchorIndex() const { return (int)SendMessage(LB_GETANCHORINDEX); }
void CListBox::SetAnchorIndex(int nIndex) { SendMessage(LB_SETANCHORINDEX, (WPARAM)(INT_PTR)nIndex); }
int CListBox::AddString(LPCTSTR lpszItem) { return (int)SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)); }
int CListBox::DeleteString(UINT nIndex) { return (int)SendMessage(LB_DELETESTRING, nIndex); }
int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) { return (int)SendMessage(LB_INSERTSTRING, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszItem)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const { return (int)SendMessage(LB_FINDSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszItem)); }
int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return (int)SendMessage(LB_FINDSTRINGEXACT, (WPARAM)(INT_PTR)nIndexStart, reinterpret_cast<LPARAM>(lpszFind)); }
int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem) { return (int)SendMessage(LB_SELECTSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszItem)); }
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    DWORD r = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(r);
    return LOWORD(r);
}
BOOL CListBox::SetTabStops(int nTabStops, LPINT rgTabStops) { return (BOOL)SendMessage(LB_SETTABSTOPS, (WPARAM)nTabStops, reinterpret_cast<LPARAM>(rgTabStops)); }
