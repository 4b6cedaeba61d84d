// Scroll bar controls (SBM_*) and CScrollBar; the range and position that
// sliders and up-down controls keep alike.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QScrollBar>

#include <algorithm>

namespace vafx {

// Sends WM_HSCROLL or WM_VSCROLL for a scroll bar or trackbar to its parent.
void ScrollNotify(WndState* s, bool vertical, UINT code, int pos)
{
    // Nothing is sent while ShowScroll is pushing stored values into the widget (quiet above
    // zero), so changes made by the program are not echoed back to the parent as if the user had
    // scrolled.
    if (s->quiet > 0 || !s->widget) return;
    WndState* p = NearestState(s->widget->parentWidget());
    // The WORD cast keeps only 16 bits of the position: 70000 reaches the parent as 4464. The
    // lParam is the control's own handle, which AfxScrollBarFromHandle below turns back into a
    // CScrollBar.
    if (p) Send(p, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), reinterpret_cast<LPARAM>(s->hwnd));
}

// Maps a Qt slider action to the matching SB_ code. Any other action, including SliderNoAction, is
// reported as SB_ENDSCROLL.
UINT ScrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
    }
}

void ShowScroll(WndState* s)
{
    auto* sb = qobject_cast<QAbstractSlider*>(s->widget.data());
    auto* d = s->Data<ScrollData>();
    if (!sb) return;
    // Raising quiet around the widget updates makes the lambdas connected at creation ignore any
    // signals that setRange and setValue emit.
    ++s->quiet;
    int max = d->hi;
    // With a page, a Qt scroll bar's maximum is the highest top position of the thumb. With lo 0,
    // hi 99 and page 10 the widget gets 0..90. The std::max stops the maximum from dropping below
    // lo when the page is larger than the span. Sliders keep hi as their maximum.
    if (qobject_cast<QScrollBar*>(sb) && d->page > 0) max = std::max(d->lo, d->hi - d->page + 1);
    sb->setRange(d->lo, max);
    // A page of 0 leaves the widget's page step as it is. Trackbars set their own page step
    // through TBM_SETPAGESIZE.
    if (d->page > 0) sb->setPageStep(d->page);
    sb->setValue(d->pos);
    // With tracking off, the slider position and the value can differ, so both are set to put the
    // thumb on the stored position.
    sb->setSliderPosition(d->pos);
    --s->quiet;
}

static QWidget* CreateScrollBar(WndState* s, QWidget* parent)
{
    auto* sb = new VControl<QScrollBar>((s->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    // With tracking off, a drag moves only the slider position. The value stays whatever the
    // application last set.
    sb->setTracking(false);
    s->widget = sb;
    ShowScroll(s);
    bool vertical = (s->style & SBS_VERT) != 0;
    // The application moves a scroll bar: the control only reports what the user asked.
    QObject::connect(sb, &QAbstractSlider::actionTriggered, [sb, vertical](int action) {
        WndState* st = StateOfWidget(sb);
        if (!st || st->quiet) return;
        int want = sb->sliderPosition();
        // For every action except a drag, the thumb is put back on the stored position. Only the
        // parent moves it, for example by answering with SBM_SETPOS; want still carries the
        // requested position.
        if (action != QAbstractSlider::SliderMove) sb->setSliderPosition(st->Data<ScrollData>()->pos);
        ScrollNotify(st, vertical, ScrollCode(action), want);
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, [sb, vertical] {
        WndState* st = StateOfWidget(sb);
        if (!st) return;
        // The parent's handlers may destroy the control, so the handle is checked again after each
        // send. The final ShowScroll returns the thumb to the position the parent settled on.
        HWND h = st->hwnd;
        ScrollNotify(st, vertical, SB_THUMBPOSITION, sb->sliderPosition());
        if (!State(h)) return;
        ScrollNotify(st, vertical, SB_ENDSCROLL, 0);
        if (State(h)) ShowScroll(st);
    });
    return sb;
}

static LRESULT ScrollBarProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<ScrollData>();
    switch (msg) {
    case SBM_SETPOS: {
        int old = d->pos;
        // The std::max keeps the clamp's bounds ordered when hi < lo: with lo 10 and hi 5 the
        // position is pinned to 10. Unlike SBM_SETSCROLLINFO, this clamp ignores the page. The
        // previous position is returned.
        d->pos = std::clamp((int)(INT_PTR)wp, d->lo, std::max(d->lo, d->hi));
        ShowScroll(s);
        return old;
    }
    case SBM_GETPOS: return d->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        d->lo = (int)(INT_PTR)wp;
        d->hi = (int)lp;
        d->pos = std::clamp(d->pos, d->lo, std::max(d->lo, d->hi));
        ShowScroll(s);
        return d->pos;
    case SBM_GETRANGE:
        // Either pointer may be null; that output is then skipped.
        if (wp) *reinterpret_cast<int*>(wp) = d->lo;
        if (lp) *reinterpret_cast<int*>(lp) = d->hi;
        return 0;
    case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lp);
        // A null SCROLLINFO changes nothing and returns the current position.
        if (!si) return d->pos;
        if (si->fMask & SIF_RANGE) {
            d->lo = si->nMin;
            d->hi = si->nMax;
        }
        if (si->fMask & SIF_PAGE) d->page = (int)si->nPage;
        if (si->fMask & SIF_POS) d->pos = si->nPos;
        // With a page, the highest position is hi - (page - 1): lo 0, hi 99, page 10 limits pos to
        // 0..90, the same range ShowScroll gives the widget. A page of 0 or 1 leaves hi as the
        // limit.
        d->pos = std::clamp(d->pos, d->lo, std::max(d->lo, d->hi - std::max(d->page - 1, 0)));
        ShowScroll(s);
        return d->pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lp);
        if (!si) return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = d->lo;
            si->nMax = d->hi;
        }
        if (si->fMask & SIF_PAGE) si->nPage = (UINT)d->page;
        if (si->fMask & SIF_POS) si->nPos = d->pos;
        if (si->fMask & SIF_TRACKPOS) {
            auto* sb = qobject_cast<QAbstractSlider*>(s->widget.data());
            // While the user drags (tracking off), the live thumb differs from the stored pos.
            // This reports the live thumb.
            si->nTrackPos = sb ? sb->sliderPosition() : d->pos;
        }
        return TRUE;
    }
    default: return GenericProc(s, msg, wp, lp);
    }
}

const WndClass kScrollBar = {"ScrollBar", ScrollBarProc, CreateScrollBar, WM_CTLCOLORSCROLLBAR, 0, 0, 0};

}  // namespace vafx

using namespace vafx;

// The scroll messages name their sender as a CScrollBar even when it is a slider or a
// spin control; such a sender is handed out as a CScrollBar wrapper of its own handle.
CScrollBar* AfxScrollBarFromHandle(HWND hWnd)
{
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w) return nullptr;
    // A window that is already a CScrollBar is returned as it is. Any other sender gets a wrapper
    // kept on its WndState. The wrapper is made once on the GUI thread and handed out again on
    // later calls.
    if (auto* sb = dynamic_cast<CScrollBar*>(w)) return sb;
    return OnGui([&]() -> CScrollBar* {
        WndState* s = State(hWnd);
        if (!s) return nullptr;
        if (!s->scrollTemp) {
            s->scrollTemp = std::make_unique<CScrollBar>();
            s->scrollTemp->m_hWnd = hWnd;
        }
        return static_cast<CScrollBar*>(s->scrollTemp.get());
    });
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "ScrollBar", "", dwStyle, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollPos() const { return (int)SendMessage(SBM_GETPOS); }
// The redraw flag is ignored; ShowScroll always updates the widget.
int CScrollBar::SetScrollPos(int nPos, BOOL) { return (int)SendMessage(SBM_SETPOS, (WPARAM)(INT_PTR)nPos, TRUE); }
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos)); }
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL) { SendMessage(SBM_SETRANGE, (WPARAM)(INT_PTR)nMinPos, nMaxPos); }
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL) { SendMessage(SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(lpScrollInfo)); return TRUE; }
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    // The caller's fMask is overwritten by nMask.
    lpScrollInfo->fMask = nMask;
    return (BOOL)SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo));
}
int CScrollBar::GetScrollLimit()
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
    // This is the highest position SBM_SETSCROLLINFO allows: nMax 99 with page 10 gives 90, and
    // page 0 gives 99.
    return si.nMax - std::max((int)si.nPage - 1, 0);
}
void CScrollBar::ShowScrollBar(BOOL bShow) { ShowWindow(bShow ? SW_SHOW : SW_HIDE); }
