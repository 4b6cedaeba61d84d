// Up-down controls (UDM_*) and CSpinButtonCtrl.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace vafx {

// Up-down control: two arrows that step a value and may show it in a buddy edit.
static void SpinStep(WndState* s, int delta);

static QWidget* CreateUpDown(WndState* s, QWidget* parent)
{
    // The control is a plain widget with two auto-repeating tool buttons. Each click, repeats
    // included, steps the value by one through SpinStep. Neither button takes focus, so the buddy
    // keeps it.
    auto* w = new VControl<QWidget>(parent);
    bool horz = (s->style & UDS_HORZ) != 0;
    auto* up = new QToolButton(w);
    auto* down = new QToolButton(w);
    up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    up->setFocusPolicy(Qt::NoFocus);
    down->setFocusPolicy(Qt::NoFocus);
    // The widget is split in halves, and an odd size gives the extra pixel to the second button: a
    // width of 15 makes 7 and 8. A horizontal control puts down (left arrow) on the left.
    auto layout = [w, up, down, horz] {
        QRect r = w->rect();
        if (horz) {
            down->setGeometry(0, 0, r.width() / 2, r.height());
            up->setGeometry(r.width() / 2, 0, r.width() - r.width() / 2, r.height());
        } else {
            up->setGeometry(0, 0, r.width(), r.height() / 2);
            down->setGeometry(0, r.height() / 2, r.width(), r.height() - r.height() / 2);
        }
    };
    QObject::connect(up, &QToolButton::clicked, [w] {
        if (WndState* st = StateOfWidget(w)) SpinStep(st, +1);
    });
    QObject::connect(down, &QToolButton::clicked, [w] {
        if (WndState* st = StateOfWidget(w)) SpinStep(st, -1);
    });
    auto* d = s->Data<ScrollData>();
    d->lo = 100;  // the control's initial range runs from 100 down to 0
    d->hi = 0;
    layout();
    // This event filter reruns the layout on each resize. It returns false, so the widget still
    // receives the resize. Parented to w, it goes away with the control.
    struct Relayout : QObject {
        std::function<void()> fn;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Resize) fn();
            return false;
        }
    };
    auto* rl = new Relayout;
    rl->setParent(w);
    rl->fn = layout;
    w->installEventFilter(rl);
    return w;
}

// With UDS_ARROWKEYS the Up and Down keys pressed in the buddy step the control as its
// arrows do. The filter belongs to the up-down control and goes with it.
struct BuddyKeys : QObject {
    HWND spin = nullptr;
    QPointer<QWidget> buddy;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        int key = ke->key();
        // Only a plain Up or Down is taken; the keypad modifier is allowed. Returning true
        // swallows the key so the buddy does not also act on it.
        if ((key != Qt::Key_Up && key != Qt::Key_Down) || (ke->modifiers() & ~Qt::KeypadModifier)) return false;
        WndState* s = State(spin);
        // The control is looked up by handle and its style is read on every key, so a missing
        // control or a cleared UDS_ARROWKEYS lets the key through.
        if (!s || !(s->style & UDS_ARROWKEYS)) return false;
        SpinStep(s, key == Qt::Key_Up ? +1 : -1);
        return true;
    }
};

static void WatchBuddyKeys(WndState* s)
{
    if (!s->widget) return;
    auto* d = s->Data<ScrollData>();
    BuddyKeys* f = nullptr;
    // The control's existing BuddyKeys child is reused, so repeated UDM_SETBUDDY calls never stack
    // filters. The filter moves from the old buddy to the new one, and a null buddy only removes
    // it.
    for (QObject* o : s->widget->children())
        if (!f) f = dynamic_cast<BuddyKeys*>(o);
    if (!f) {
        f = new BuddyKeys;
        f->spin = s->hwnd;
        f->setParent(s->widget);
    }
    WndState* b = State(d->buddy);
    QWidget* bw = b ? b->widget.data() : nullptr;
    if (f->buddy == bw) return;
    if (f->buddy) f->buddy->removeEventFilter(f);
    f->buddy = bw;
    if (bw) bw->installEventFilter(f);
}

static void SpinShowBuddy(WndState* s)
{
    auto* d = s->Data<ScrollData>();
    if (!(s->style & UDS_SETBUDDYINT) || !State(d->buddy)) return;
    CString t;
    // Base 16 shows at least four hex digits after 0x: 255 becomes "0x00FF".
    if (d->base == 16) t.Format("0x%04X", d->pos);
    else t.Format("%d", d->pos);
    ::SetWindowText(d->buddy, t);
}

// Takes the buddy's number as the position when the control shows it there; FALSE when
// the buddy holds no number.
static bool SpinReadBuddy(WndState* s)
{
    auto* d = s->Data<ScrollData>();
    // Without a buddy or UDS_SETBUDDYINT, the result is true and pos is left unchanged.
    if (!(s->style & UDS_SETBUDDYINT) || !State(d->buddy)) return true;
    char buf[64] = {0};
    ::GetWindowText(d->buddy, buf, sizeof buf);
    char* end = nullptr;
    // In base 16, strtol accepts the 0x prefix, so text written by SpinShowBuddy reads back. Only
    // the leading number counts: "12abc" gives 12. Text with no leading number returns false and
    // keeps pos. At most 63 characters are read.
    long v = std::strtol(buf, &end, d->base == 16 ? 16 : 10);
    if (end == buf) return false;
    d->pos = (int)v;
    return true;
}

static void SpinStep(WndState* s, int delta)
{
    auto* d = s->Data<ScrollData>();
    SpinReadBuddy(s);  // a value typed in the buddy is where the step starts
    int lo = std::min(d->lo, d->hi), hi = std::max(d->lo, d->hi);
    // The direction flips when the range is inverted. With the initial lo 100 and hi 0, the up
    // arrow moves pos 50 to 49.
    int dir = d->hi >= d->lo ? delta : -delta;
    // The parent and the handle are taken before the notification, because the parent's handler
    // may destroy the control.
    WndState* p = s->widget ? NearestState(s->widget->parentWidget()) : nullptr;
    HWND h = s->hwnd;
    NMUPDOWN nm{{}, d->pos, dir};
    // A nonzero answer to UDN_DELTAPOS cancels the step. Otherwise the parent may have changed
    // iDelta, and that value is used.
    if (SendNotify(s, UDN_DELTAPOS, &nm.hdr)) return;
    if (!State(h)) return;
    dir = nm.iDelta;
    int next = d->pos + dir;
    // Past an end, UDS_WRAP jumps to the other end; otherwise the value stops at the end. With
    // range 0..10 and pos 10, +1 gives 0 with wrap and 10 without.
    if (next > hi) next = (s->style & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (s->style & UDS_WRAP) ? hi : lo;
    d->pos = next;
    SpinShowBuddy(s);
    // The parent always gets SB_THUMBPOSITION, never the line codes, with the new position in the
    // high word.
    if (p) Send(p, (s->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, (WORD)d->pos),
                reinterpret_cast<LPARAM>(h));
}

static LRESULT UpDownProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<ScrollData>();
    switch (msg) {
    case UDM_SETRANGE:
        // The high word holds the lower limit and the low word the upper limit, both
        // sign-extended. CSpinButtonCtrl::SetRange packs MAKELPARAM(nUpper, nLower) to match.
        // Neither pos nor the buddy is touched.
        d->lo = (short)HIWORD(lp);
        d->hi = (short)LOWORD(lp);
        return 0;
    case UDM_SETRANGE32:
        d->lo = (int)(INT_PTR)wp;
        d->hi = (int)lp;
        return 0;
    // The packing matches UDM_SETRANGE: upper limit in the low word, lower limit in the high word.
    case UDM_GETRANGE: return MAKELRESULT(d->hi, d->lo);
    case UDM_GETRANGE32:
        if (wp) *reinterpret_cast<int*>(wp) = d->lo;
        if (lp) *reinterpret_cast<int*>(lp) = d->hi;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = d->pos;
        int v = msg == UDM_SETPOS ? (short)LOWORD(lp) : (int)lp;
        // The clamp uses the ordered range, so with the initial 100..0 a request of 150 gives 100.
        // The old position is returned.
        d->pos = std::clamp(v, std::min(d->lo, d->hi), std::max(d->lo, d->hi));
        SpinShowBuddy(s);
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        // The buddy's text is the value when the control shows its value there.
        if ((s->style & UDS_SETBUDDYINT) && State(d->buddy)) {
            bool ok = SpinReadBuddy(s);
            // When the buddy holds no number, the error flag is set (TRUE in *lp for UDM_GETPOS32,
            // 1 in the high word for UDM_GETPOS). The position returned is the last one kept.
            if (msg == UDM_GETPOS32 && lp) *reinterpret_cast<BOOL*>(lp) = ok ? FALSE : TRUE;
            if (msg == UDM_GETPOS) return MAKELRESULT(d->pos, ok ? 0 : 1);
        }
        return msg == UDM_GETPOS ? MAKELRESULT(d->pos, 0) : d->pos;
    }
    case UDM_SETBUDDY: {
        HWND old = d->buddy;
        d->buddy = reinterpret_cast<HWND>(wp);
        // Setting a buddy moves the arrow-key filter to it and writes the current position into
        // it.
        WatchBuddyKeys(s);
        SpinShowBuddy(s);
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(d->buddy);
    case UDM_SETBASE: {
        int old = d->base;
        // Any base other than 16 is stored as 10.
        d->base = wp == 16 ? 16 : 10;
        return old;
    }
    case UDM_GETBASE: return d->base;
    case WM_CREATE: {
        if ((s->style & UDS_AUTOBUDDY) && s->widget) {
            if (WndState* p = NearestState(s->widget->parentWidget())) {
                // The buddy becomes the sibling just before this control in the parent's child
                // order. If the control is the first child, the buddy is left as it was.
                auto kids = Children(p);
                for (size_t i = 1; i < kids.size(); ++i)
                    if (kids[i] == s) d->buddy = kids[i - 1]->hwnd;
            }
            WatchBuddyKeys(s);
            // The buddy gives up a strip as wide as the control, and the control takes that strip.
            // A buddy at x 10 with width 100 and a control 16 wide under UDS_ALIGNRIGHT leave the
            // buddy at width 84 and put the control at x 94.
            if (WndState* b = State(d->buddy); b && b->widget && (s->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
                QRect br = b->widget->geometry();
                int w = s->widget->width();
                if (s->style & UDS_ALIGNRIGHT) {
                    b->widget->setGeometry(br.adjusted(0, 0, -w, 0));
                    s->widget->setGeometry(br.right() - w + 1, br.top(), w, br.height());
                } else {
                    b->widget->setGeometry(br.adjusted(w, 0, 0, 0));
                    s->widget->setGeometry(br.left(), br.top(), w, br.height());
                }
            }
        }
        return 0;
    }
    default: return GenericProc(s, msg, wp, lp);
    }
}

const WndClass kUpDown = {"msctls_updown32", UpDownProc, CreateUpDown, 0, 0, 0, 0};

}  // namespace vafx

using namespace vafx;

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "msctls_updown32", "", dwStyle, rect, pParentWnd, nID);
}
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
void CSpinButtonCtrl::SetRange(short nLower, short nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, (WPARAM)(INT_PTR)nLower, nUpper); }
DWORD CSpinButtonCtrl::GetRange() const { return (DWORD)SendMessage(UDM_GETRANGE); }
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const { GetRange32(lower, upper); }
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const { SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper)); }
// The position travels in the low word, and the old position comes back sign-extended from 16
// bits.
int CSpinButtonCtrl::SetPos(int nPos) { return (int)(short)SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0)); }
// The full result is returned, so after a failed buddy read the high word's error flag is part of
// the number: pos 5 gives 65541.
int CSpinButtonCtrl::GetPos() const { return (int)SendMessage(UDM_GETPOS); }
int CSpinButtonCtrl::SetPos32(int nPos) { return (int)SendMessage(UDM_SETPOS32, 0, nPos); }
int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const { return (int)SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError)); }
int CSpinButtonCtrl::SetBase(int nBase) { return (int)SendMessage(UDM_SETBASE, (WPARAM)nBase); }
UINT CSpinButtonCtrl::GetBase() const { return (UINT)SendMessage(UDM_GETBASE); }
