// The standard controls: registration of their window classes and the wrappers
// FromHandle hands out. Each control lives in its own file (button.cpp, edit.cpp ...).
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

namespace vafx {

void AskParentToDraw(WndState* s, UINT type, UINT state)
{
    QWidget* w = s->widget;
    WndState* parent = w ? NearestState(w->parentWidget()) : nullptr;
    if (!parent) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = s->id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state | (w->isEnabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = s->hwnd;
    dis.rcItem = RECT{0, 0, w->width(), w->height()};
    dis.hDC = BackingDC(s, s->dirty);
    // As on Windows, the context comes with the control's own font selected.
    if (dis.hDC && s->font) ::SelectObject(dis.hDC, s->font);
    HWND h = s->hwnd;
    Send(parent, WM_DRAWITEM, s->id, reinterpret_cast<LPARAM>(&dis));
    if (State(h)) ReleaseBackingDC(s, dis.hDC);
}

LRESULT SendNotify(WndState* s, UINT code, NMHDR* hdr)
{
    QWidget* w = s->widget;
    WndState* parent = w ? NearestState(w->parentWidget()) : nullptr;
    if (!parent) return 0;
    hdr->hwndFrom = s->hwnd;
    hdr->idFrom = s->id;
    hdr->code = code;
    return Send(parent, WM_NOTIFY, s->id, reinterpret_cast<LPARAM>(hdr));
}

void RegisterBuiltinControls()
{
    for (const WndClass* c : {&kButton, &kEdit, &kStatic, &kListBox, &kComboBox, &kScrollBar, &kProgress, &kTrackbar, &kUpDown, &kListView, &kToolTip, &kDatePicker, &kTreeView, &kIpAddress})
        RegisterWndClass(c);
}

// The wrapper FromHandle hands out: of the class that matches the window, so that
// virtual functions of the control classes behave.
CWnd* NewTempWrapper(WndState* s)
{
    const WndClass* c = s ? s->cls : nullptr;
    if (c == &kButton) return new CButton;
    if (c == &kEdit) return new CEdit;
    if (c == &kStatic) return new CStatic;
    if (c == &kListBox) return new CListBox;
    if (c == &kComboBox) return new CComboBox;
    if (c == &kScrollBar) return new CScrollBar;
    if (c == &kProgress) return new CProgressCtrl;
    if (c == &kTrackbar) return new CSliderCtrl;
    if (c == &kUpDown) return new CSpinButtonCtrl;
    if (c == &kListView) return new CListCtrl;
    if (c == &kToolTip) return new CToolTipCtrl;
    if (c == &kDatePicker) return new CDateTimeCtrl;
    if (c == &kTreeView) return new CTreeCtrl;
    if (c == &kIpAddress) return new CIPAddressCtrl;
    return new CWnd;
}

}  // namespace vafx

using namespace vafx;

BOOL CreateControl(CWnd* w, const char* cls, LPCTSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id)
{
    return w->CreateEx(0, cls, text, style | WS_CHILD, r, parent, id);
}
