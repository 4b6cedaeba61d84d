// Push buttons, check boxes, radio buttons and group boxes (BM_*), and CButton.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <vector>
#include <strings.h>

namespace vafx {

// Holds the images set by BM_SETIMAGE, so that BM_GETIMAGE and the next BM_SETIMAGE can return
// them; ApplyButtonImage shows them.
struct ButtonData : ClassData {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

// The style bits under BS_TYPEMASK choose the kind of button.
static UINT ButtonType(WndState* s) { return s->style & BS_TYPEMASK; }

static bool IsRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// The radio buttons of the group `s` belongs to: from the control with WS_GROUP
// before it up to the next one with WS_GROUP.
static std::vector<WndState*> RadioGroup(WndState* s)
{
    std::vector<WndState*> out;
    WndState* p = s->widget ? NearestState(s->widget->parentWidget()) : nullptr;
    if (!p) return out;
    std::vector<WndState*> kids = Children(p);
    int at = -1;
    for (int i = 0; i < (int)kids.size(); ++i)
        if (kids[i] == s) at = i;
    if (at < 0) return out;
    // Walks back to the nearest sibling with WS_GROUP, or to the first child, then forward until
    // the next WS_GROUP. With children A (WS_GROUP), B, C and D (WS_GROUP) and s = C, the group is
    // A, B and C.
    int first = at;
    while (first > 0 && !(kids[first]->style & WS_GROUP)) --first;
    for (int i = first; i < (int)kids.size(); ++i) {
        if (i > first && (kids[i]->style & WS_GROUP)) break;
        // Only radio buttons of class "Button", in any letter case, are collected; other controls
        // between them do not end the group.
        if (kids[i]->cls && strcasecmp(kids[i]->cls->name, "Button") == 0 && IsRadio(ButtonType(kids[i])))
            out.push_back(kids[i]);
    }
    return out;
}

// Declared ahead because the button widgets below call it.
static void SetButtonCheck(WndState* s, int check);

template <class Base>
class VButtonT : public VControl<Base> {
public:
    using VControl<Base>::VControl;

protected:
    // Replaces Qt's own toggling on a click, so that the new state follows the BS_ type.
    void nextCheckState() override
    {
        WndState* s = StateOfWidget(this);
        if (!s) return Base::nextCheckState();
        UINT t = ButtonType(s);
        int cur = (int)CallClassProc(s, BM_GETCHECK, 0, 0);
        switch (t) {
        case BS_AUTOCHECKBOX: SetButtonCheck(s, cur ? BST_UNCHECKED : BST_CHECKED); break;
        // A three-state box cycles unchecked, checked, indeterminate and back to unchecked.
        case BS_AUTO3STATE: SetButtonCheck(s, cur == BST_UNCHECKED ? BST_CHECKED : cur == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED); break;
        // The other radios of the group are cleared before this one is checked, because Qt's
        // auto-exclusion is turned off in CreateButton.
        case BS_AUTORADIOBUTTON:
            for (WndState* r : RadioGroup(s))
                if (r != s) SetButtonCheck(r, BST_UNCHECKED);
            SetButtonCheck(s, BST_CHECKED);
            break;
        default: SetButtonCheck(s, cur); break;  // the owner changes the state itself
        }
    }
    bool event(QEvent* e) override
    {
        // A double click sends BN_DOUBLECLICKED only for BS_NOTIFY buttons, radio buttons and
        // owner-drawn buttons.
        if (e->type() == QEvent::MouseButtonDblClick) {
            WndState* s = StateOfWidget(this);
            if (s && ((s->style & BS_NOTIFY) || IsRadio(ButtonType(s)) || ButtonType(s) == BS_OWNERDRAW)) {
                HWND h = s->hwnd;
                bool r = VControl<Base>::event(e);
                // The base handling may destroy the window, so the state is looked up again by
                // handle before notifying.
                if (State(h)) NotifyParent(s, BN_DOUBLECLICKED);
                return r;
            }
        }
        return VControl<Base>::event(e);
    }
};

using VPushButton = VButtonT<QPushButton>;
using VCheckBox = VButtonT<QCheckBox>;
using VRadioButton = VButtonT<QRadioButton>;

static void SetButtonCheck(WndState* s, int check)
{
    QWidget* w = s->widget;
    // s->quiet is raised for the change and lowered after it, by the same amount on both sides.
    ++s->quiet;
    if (auto* cb = qobject_cast<QCheckBox*>(w)) {
        cb->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // A plain push button is not checkable and keeps no check state, so this call leaves it
        // unchanged.
        if (b->isCheckable()) b->setChecked(check != BST_UNCHECKED);
    }
    --s->quiet;
}

static QWidget* CreateButton(WndState* s, QWidget* parent)
{
    UINT t = ButtonType(s);
    QWidget* w = nullptr;
    if (t == BS_GROUPBOX) {
        w = new VControl<QGroupBox>(parent);
        // A group box takes no mouse input and no focus, so clicks reach the controls inside its
        // frame.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
        return w;
    }
    bool pushLike = (s->style & BS_PUSHLIKE) != 0;
    QAbstractButton* b = nullptr;
    if (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE) {
        // BS_PUSHLIKE turns a check box or radio button into a checkable push button.
        if (pushLike) {
            b = new VPushButton(parent);
            b->setCheckable(true);
        } else {
            auto* cb = new VCheckBox(parent);
            cb->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
            b = cb;
        }
    } else if (IsRadio(t)) {
        if (pushLike) {
            b = new VPushButton(parent);
            b->setCheckable(true);
        } else {
            b = new VRadioButton(parent);
        }
        // Qt's exclusion is off; nextCheckState and RadioGroup keep one radio of a group checked,
        // following the WS_GROUP marks.
        b->setAutoExclusive(false);
    } else {
        auto* pb = new VPushButton(parent);
        // No push button is auto-default, and the classic style draws its dark default frame only
        // for buttons that are default and not auto-default; BS_DEFPUSHBUTTON alone makes a button
        // default.
        pb->setAutoDefault(false);
        pb->setDefault(t == BS_DEFPUSHBUTTON);
        b = pb;
    }
    QObject::connect(b, &QAbstractButton::clicked, [b] {
        // The state is looked up at each click, so a click on a widget whose window has no state
        // sends nothing.
        if (WndState* st = StateOfWidget(b)) NotifyParent(st, BN_CLICKED);
    });
    return b;
}

static LRESULT ButtonProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    QWidget* w = s->widget;
    auto* b = qobject_cast<QAbstractButton*>(w);
    switch (msg) {
    case WM_SETTEXT:
        s->text = Q(reinterpret_cast<const char*>(lp));
        if (b) b->setText(s->text);
        else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(StripPrefix(s->text));
        if (PaintedByLayer(s)) Invalidate(s, QRect(), true);
        return TRUE;
    case WM_GETTEXT: return CopyOut(C(s->text), reinterpret_cast<char*>(lp), (int)wp);
    case WM_GETTEXTLENGTH: return C(s->text).GetLength();
    case BM_GETCHECK:
        if (auto* cb = qobject_cast<QCheckBox*>(w))
            return cb->checkState() == Qt::Checked ? BST_CHECKED : cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
        // A push button that is not checkable always answers BST_UNCHECKED here.
        return b && b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK: SetButtonCheck(s, (int)wp); return 0;
    case BM_GETSTATE: {
        // The check state from BM_GETCHECK, with BST_PUSHED added while the button is down and
        // BST_FOCUS while it has focus.
        LRESULT st = CallClassProc(s, BM_GETCHECK, 0, 0);
        if (b && b->isDown()) st |= BST_PUSHED;
        if (w && w->hasFocus()) st |= BST_FOCUS;
        return st;
    }
    case BM_SETSTATE:
        if (b) b->setDown(wp != 0);
        return 0;
    case BM_CLICK:
        if (b && b->isEnabled()) b->click();
        return 0;
    case BM_SETSTYLE: {
        DWORD old = s->style;
        // Only the low 16 bits, the button's own style, are replaced, and the window style bits
        // above them stay. Setting BS_PUSHBUTTON on a default button also clears Qt's default
        // mark.
        s->style = (s->style & ~0xFFFFu) | (DWORD)(wp & 0xFFFF);
        if (auto* pb = qobject_cast<QPushButton*>(w)) pb->setDefault(ButtonType(s) == BS_DEFPUSHBUTTON);
        // Redraws when lParam asks for it or when the style changed.
        if (lp || old != s->style) Invalidate(s, QRect(), true);
        return 0;
    }
    case BM_SETIMAGE: {
        auto* d = s->Data<ButtonData>();
        LRESULT old = 0;
        // wParam chooses the slot: IMAGE_ICON means the icon, any other value the bitmap. The
        // handle that slot held before is returned.
        if (wp == IMAGE_ICON) {
            old = reinterpret_cast<LRESULT>(d->icon);
            d->icon = reinterpret_cast<HICON>(lp);
        } else {
            old = reinterpret_cast<LRESULT>(d->bitmap);
            d->bitmap = reinterpret_cast<HBITMAP>(lp);
        }
        ApplyButtonImage(s);
        return old;
    }
    case BM_GETIMAGE: {
        auto* d = s->Data<ButtonData>();
        return wp == IMAGE_ICON ? reinterpret_cast<LRESULT>(d->icon) : reinterpret_cast<LRESULT>(d->bitmap);
    }
    case WM_GETDLGCODE: {
        UINT t = ButtonType(s);
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case WM_STYLECHANGED:
        if (wp == (WPARAM)GWL_STYLE) {
            if (auto* pb = qobject_cast<QPushButton*>(w)) pb->setDefault(ButtonType(s) == BS_DEFPUSHBUTTON);
        }
        return 0;
    case WM_PAINT:
        // An owner-drawn button asks its parent to draw it, with ODS_SELECTED while pressed and
        // ODS_FOCUS while focused.
        if (ButtonType(s) == BS_OWNERDRAW && w) {
            UINT state = (b && b->isDown() ? ODS_SELECTED : 0) | (w->hasFocus() ? ODS_FOCUS : 0);
            AskParentToDraw(s, ODT_BUTTON, state);
            return 0;
        }
        return GenericProc(s, msg, wp, lp);
    default: return GenericProc(s, msg, wp, lp);
    }
}

const WndClass kButton = {"Button", ButtonProc, CreateButton, WM_CTLCOLORBTN, BN_SETFOCUS, BN_KILLFOCUS, BS_NOTIFY};

// Makes `id` the dialog's one default push button: the matching push button becomes
// BS_DEFPUSHBUTTON and every other push button BS_PUSHBUTTON, and only buttons whose type changes
// get BM_SETSTYLE with a redraw.
void MarkDefaultButton(WndState* dlg, UINT id)
{
    for (WndState* c : Children(dlg)) {
        // Buttons are recognised by their pointer to kButton, not by class name.
        if (c->cls != &kButton) continue;
        UINT t = ButtonType(c);
        if (t != BS_PUSHBUTTON && t != BS_DEFPUSHBUTTON) continue;
        UINT nt = c->id == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (nt != t) CallClassProc(c, BM_SETSTYLE, nt, TRUE);
    }
}

}  // namespace vafx

using namespace vafx;

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, (WPARAM)nCheck); }
UINT CButton::GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
// The button style is the low 16 bits of the window style, the part BM_SETSTYLE replaces.
UINT CButton::GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
HICON CButton::SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon))); }
HICON CButton::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap))); }
HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
// Does nothing here; an owner-drawn button gets its drawing from a class that overrides it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // WM_DRAWITEM reflected to the button goes to DrawItem and is reported as handled with result
    // TRUE; every other message goes to CWnd.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult) *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
