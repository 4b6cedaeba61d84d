// What the files of the standard controls share: the widget base that turns Qt
// events into window messages, the registered classes, a list box's and a combo
// box's item messages, and the range and position of scroll bars, sliders and
// up-down controls.
#pragma once
#include "ui/wnd/wndimpl.h"
#include "ui/gdi/gdiqt.h"

#include <QComboBox>
#include <QPaintEvent>

namespace vafx {

// A Qt control whose events become window messages first.
template <class Base>
class VControl : public Base {
public:
    using Base::Base;

protected:
    bool event(QEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        if (s && RouteEvent(s, this, e, true)) return true;
        return Base::event(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        if (s && PaintedByLayer(s)) {
            PaintWidget(s, this, e);
            return;
        }
        if (s) ApplyCtlColor(s, this);
        Base::paintEvent(e);
    }
};

inline QString StripPrefix(const QString& t)
{
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += t[i];
    }
    return out;
}

inline int CompareNoCase(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// An owner-drawn control's painting: the parent draws it (WM_DRAWITEM) on the
// control's image, usually by handing it back to the control (DrawItem).
void AskParentToDraw(WndState* s, UINT type, UINT state);

// Sends the parent a WM_NOTIFY (an NMHDR or a structure that starts with one) with the
// control's handle, id and `code` filled in; the parent's answer, 0 without a parent.
LRESULT SendNotify(WndState* s, UINT code, NMHDR* hdr);

// The window classes of the standard controls.
extern const WndClass kButton, kEdit, kStatic, kListBox, kComboBox, kScrollBar, kProgress, kTrackbar, kUpDown,
    kListView, kToolTip, kDatePicker, kTreeView, kIpAddress;

class ListBoxModel;

// The items of a list box or of a combo box's list, and the messages both
// controls answer alike (LB_ADDSTRING and CB_ADDSTRING ...). A list box keeps its
// items' bytes as given; a combo box keeps them in its Qt model.
struct ItemList {
    ListBoxModel* l = nullptr;
    QComboBox* c = nullptr;
    int Count() const;
    CString Bytes(int i) const;
    qulonglong Data(int i) const;
    void SetData(int i, qulonglong v);
    bool Insert(int at, const char* t);  // false when the list is full
    void Remove(int i);
    // Windows' search: after `start` (-1: from the top), wrapping, without regard to case.
    int Find(int start, const char* s, bool exact) const;
    int SortedPosition(const char* s) const;
};

struct QuietScope {
    WndState* s;
    explicit QuietScope(WndState* st) : s(st) { ++s->quiet; }
    ~QuietScope() { --s->quiet; }
};

enum ItemOp { kAdd, kInsert, kDelete, kGetText, kGetTextLen, kGetData, kSetData, kFind, kFindExact, kNotItemOp };

// Answers an item message; -1 (LB_ERR, CB_ERR) for a bad index.
LRESULT ItemMessage(WndState* s, ItemList items, ItemOp op, bool sorted, WPARAM wp, LPARAM lp);

struct ScrollData : ClassData {
    int lo = 0, hi = 100, pos = 0, page = 0;
    HWND buddy = nullptr;
    int base = 10;
};

// Sends WM_HSCROLL or WM_VSCROLL for a scroll bar or trackbar to its parent.
void ScrollNotify(WndState* s, bool vertical, UINT code, int pos);
// The scroll code of a Qt slider action.
UINT ScrollCode(int action);
// Shows the range and position kept in the control's ScrollData.
void ShowScroll(WndState* s);

}  // namespace vafx

// Creates a control of a registered class as a child window.
BOOL CreateControl(CWnd* w, const char* cls, LPCTSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id);
