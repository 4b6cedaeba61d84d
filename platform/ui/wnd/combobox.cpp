// Combo boxes (CB_*) and CComboBox.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace vafx {

// The combo-box widget tells the parent when its list opens and closes.
class VComboBox : public VControl<QComboBox> {
public:
    using VControl<QComboBox>::VControl;
    void showPopup() override
    {
        // CBN_DROPDOWN goes out before the list opens.
        if (WndState* s = StateOfWidget(this)) NotifyParent(s, CBN_DROPDOWN);
        VControl<QComboBox>::showPopup();
        dropped = true;
    }
    void hidePopup() override
    {
        VControl<QComboBox>::hidePopup();
        // Only a close that follows an open sends CBN_CLOSEUP, and only once; hidePopup on a list
        // that is already closed sends nothing.
        if (dropped) {
            dropped = false;
            if (WndState* s = StateOfWidget(this)) NotifyParent(s, CBN_CLOSEUP);
        }
    }
    bool dropped = false;
};

// Null when the window's widget is not a QComboBox; ComboProc then hands every message to
// GenericProc.
static QComboBox* Combo(WndState* s) { return qobject_cast<QComboBox*>(s->widget.data()); }

static QWidget* CreateComboBox(WndState* s, QWidget* parent)
{
    auto* c = new VComboBox(parent);
    // The low two style bits give the kind: CBS_SIMPLE and CBS_DROPDOWN get an edit field, and
    // CBS_DROPDOWNLIST does not.
    UINT kind = s->style & 3;
    c->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Pressing Enter does not add the typed text as an item; items come only from the item
    // messages.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(30);
    // A choice made by the user sends CBN_SELENDOK and then CBN_SELCHANGE, the second only if the
    // window still exists after the first.
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [c] {
        if (WndState* st = StateOfWidget(c)) {
            HWND h = st->hwnd;
            NotifyParent(st, CBN_SELENDOK);
            if (State(h)) NotifyParent(st, CBN_SELCHANGE);
        }
    });
    if (c->isEditable()) {
        // textEdited fires only when the user types, not on setEditText, so text set in code sends
        // no CBN_EDITUPDATE or CBN_EDITCHANGE.
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [c] {
            if (WndState* st = StateOfWidget(c)) {
                HWND h = st->hwnd;
                NotifyParent(st, CBN_EDITUPDATE);
                if (State(h)) NotifyParent(st, CBN_EDITCHANGE);
            }
        });
    }
    // A combo box's height in a template is that of the opened list: the field keeps its own.
    return c;
}

// Messages that work on single items are sent on to the shared ItemMessage; every other message
// maps to kNotItemOp.
static ItemOp ComboItemOp(UINT msg)
{
    switch (msg) {
    case CB_ADDSTRING: return kAdd;
    case CB_INSERTSTRING: return kInsert;
    case CB_DELETESTRING: return kDelete;
    case CB_GETLBTEXT: return kGetText;
    case CB_GETLBTEXTLEN: return kGetTextLen;
    case CB_GETITEMDATA: return kGetData;
    case CB_SETITEMDATA: return kSetData;
    case CB_FINDSTRING: return kFind;
    case CB_FINDSTRINGEXACT: return kFindExact;
    default: return kNotItemOp;
    }
}

static LRESULT ComboProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    QComboBox* c = Combo(s);
    if (!c) return GenericProc(s, msg, wp, lp);
    // The item list is given the combo box, and CBS_SORT decides whether items are sorted.
    if (ItemOp op = ComboItemOp(msg); op != kNotItemOp) return ItemMessage(s, ItemList{nullptr, c}, op, s->style & CBS_SORT, wp, lp);
    int n = c->count();
    // Most messages carry an item index in wParam; it is read once here and taken as signed.
    int idx = (int)(INT_PTR)wp;
    auto valid = [&](int i) { return i >= 0 && i < n; };
    using Quiet = QuietScope;
    switch (msg) {
    case CB_RESETCONTENT: {
        Quiet q(s);
        c->clear();
        if (c->isEditable()) c->setEditText(QString());
        return 0;
    }
    case CB_GETCOUNT: return n;
    case CB_GETCURSEL: return c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
    case CB_SETCURSEL: {
        Quiet q(s);
        // An index out of range, such as -1, clears the selection and the edit text and returns
        // CB_ERR; this is how a caller empties the selection.
        if (!valid(idx)) {
            c->setCurrentIndex(-1);
            if (c->isEditable()) c->setEditText(QString());
            return CB_ERR;
        }
        c->setCurrentIndex(idx);
        return idx;
    }
    case CB_SELECTSTRING: {
        // wParam is the index the search starts from; when nothing matches, the selection stays as
        // it is.
        int r = ItemList{nullptr, c}.Find(idx, reinterpret_cast<const char*>(lp), false);
        if (r < 0) return CB_ERR;
        Quiet q(s);
        c->setCurrentIndex(r);
        return r;
    }
    case CB_LIMITTEXT:
        // 0 and any value above 32767 both mean 32767 characters.
        if (c->lineEdit()) c->lineEdit()->setMaxLength(wp ? (int)std::min<WPARAM>(wp, 32767) : 32767);
        return TRUE;
    case CB_GETEDITSEL: {
        int a = 0, b = 0;
        if (QLineEdit* le = c->lineEdit()) {
            // The start is the start of the selection, or the caret when nothing is selected; with
            // "hello" and "ell" selected, the values are 1 and 4.
            a = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
            b = a + (int)le->selectedText().size();
        }
        // Either pointer may be NULL; the two values are also packed into the result.
        if (wp) *reinterpret_cast<DWORD*>(wp) = (DWORD)a;
        if (lp) *reinterpret_cast<DWORD*>(lp) = (DWORD)b;
        return MAKELRESULT(a, b);
    }
    case CB_SETEDITSEL: {
        QLineEdit* le = c->lineEdit();
        if (!le) return CB_ERR;
        // Both halves are read as signed 16-bit values: a start of -1 removes the selection and an
        // end of -1 runs to the end of the text, so (2, -1) on "hello" selects "llo".
        int a = (short)LOWORD(lp), b = (short)HIWORD(lp);
        if (a < 0) le->deselect();
        else le->setSelection(a, (b < 0 ? (int)le->text().size() : b) - a);
        return TRUE;
    }
    case CB_SHOWDROPDOWN:
        if (wp) c->showPopup();
        else c->hidePopup();
        return TRUE;
    // Every widget of this class is made as a VComboBox by CreateComboBox, and that widget keeps
    // the dropped flag.
    case CB_GETDROPPEDSTATE: return static_cast<VComboBox*>(c)->dropped ? TRUE : FALSE;
    // wParam is a width in pixels; it becomes the list view's minimum width and is returned as
    // given.
    case CB_SETDROPPEDWIDTH: c->view()->setMinimumWidth((int)wp); return (LRESULT)wp;
    case CB_GETDROPPEDWIDTH: return c->view()->minimumWidth();
    case CB_SETITEMHEIGHT:
    // Item height and the extended UI are accepted and ignored.
    case CB_SETEXTENDEDUI: return 0;
    // The font's line height plus 2 pixels.
    case CB_GETITEMHEIGHT: return c->fontMetrics().height() + 2;
    case CB_GETTOPINDEX: return 0;
    case WM_SETTEXT: {
        QString t = Q(reinterpret_cast<const char*>(lp));
        // Only an editable combo box takes text; a drop-down list returns CB_ERR.
        if (c->isEditable()) {
            Quiet q(s);
            c->setEditText(t);
            return TRUE;
        }
        return CB_ERR;
    }
    // Gives the text of the edit field, or the selected item's text in a drop-down list.
    case WM_GETTEXT: return CopyOut(C(c->currentText()), reinterpret_cast<char*>(lp), (int)wp);
    case WM_GETTEXTLENGTH: return C(c->currentText()).GetLength();
    case WM_CUT:
        if (c->lineEdit()) c->lineEdit()->cut();
        return 0;
    case WM_COPY:
        if (c->lineEdit()) c->lineEdit()->copy();
        return 0;
    case WM_PASTE:
        if (c->lineEdit()) c->lineEdit()->paste();
        return 0;
    case WM_CLEAR:
        if (c->lineEdit()) c->lineEdit()->del();
        return 0;
    // Arrow keys and characters stay with the combo box and are not used by the dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return GenericProc(s, msg, wp, lp);
    }
}

const WndClass kComboBox = {"ComboBox", ComboProc, CreateComboBox, WM_CTLCOLOREDIT, CBN_SETFOCUS, CBN_KILLFOCUS, 0};

}  // namespace vafx

using namespace vafx;

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "ComboBox", "", dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
int CComboBox::GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
// The index is passed as signed, so -1 reaches CB_SETCURSEL as -1 and clears the selection.
int CComboBox::SetCurSel(int nSelect) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)(INT_PTR)nSelect); }
DWORD CComboBox::GetEditSel() const { return (DWORD)SendMessage(CB_GETEDITSEL); }
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) { return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)); }
BOOL CComboBox::LimitText(int nMaxChars) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)nMaxChars); }
DWORD_PTR CComboBox::GetItemData(int nIndex) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, (WPARAM)(INT_PTR)nIndex); }
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) { return (int)SendMessage(CB_SETITEMDATA, (WPARAM)(INT_PTR)nIndex, (LPARAM)dwItemData); }
void* CComboBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CComboBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const { return (int)SendMessage(CB_GETLBTEXT, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszText)); }
// The length is read first to size the buffer with room for the NUL; a negative length (CB_ERR)
// leaves the string empty.
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    int n = GetLBTextLen(nIndex);
    if (n < 0) {
        rString.Empty();
        return;
    }
    char* buf = rString.GetBuffer(n + 1);
    GetLBText(nIndex, buf);
    rString.ReleaseBuffer(n);
}
int CComboBox::GetLBTextLen(int nIndex) const { return (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)(INT_PTR)nIndex); }
void CComboBox::ShowDropDown(BOOL bShowIt) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
BOOL CComboBox::GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
int CComboBox::SetDroppedWidth(UINT nWidth) { return (int)SendMessage(CB_SETDROPPEDWIDTH, nWidth); }
int CComboBox::AddString(LPCTSTR lpszString) { return (int)SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)); }
int CComboBox::DeleteString(UINT nIndex) { return (int)SendMessage(CB_DELETESTRING, nIndex); }
int CComboBox::InsertString(int nIndex, LPCTSTR lpszString) { return (int)SendMessage(CB_INSERTSTRING, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszString)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const { return (int)SendMessage(CB_FINDSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszString)); }
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)(INT_PTR)nIndexStart, reinterpret_cast<LPARAM>(lpszFind)); }
int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString) { return (int)SendMessage(CB_SELECTSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszString)); }
void CComboBox::Clear() { SendMessage(WM_CLEAR); }
void CComboBox::Copy() { SendMessage(WM_COPY); }
void CComboBox::Cut() { SendMessage(WM_CUT); }
void CComboBox::Paste() { SendMessage(WM_PASTE); }
