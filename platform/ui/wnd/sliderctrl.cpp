// Trackbars (TBM_*) and CSliderCtrl.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QSlider>

#include <algorithm>

namespace vafx {

// The trackbar tells its parent when each painting starts (NM_CUSTOMDRAW, prepaint
// stage), as the common control does; the answer is not used (it always draws itself).
class VTrackbar : public VControl<QSlider> {
public:
    using VControl<QSlider>::VControl;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The parent's NM_CUSTOMDRAW handler may destroy the control. The handle is rechecked, and
        // painting stops if the control's state is gone.
        if (WndState* s = StateOfWidget(this)) {
            HWND h = s->hwnd;
            NMCUSTOMDRAW cd{};
            cd.dwDrawStage = CDDS_PREPAINT;
            // The rectangle covers the whole widget, in the widget's own coordinates.
            cd.rc = {0, 0, width(), height()};
            SendNotify(s, NM_CUSTOMDRAW, &cd.hdr);
            if (!State(h)) return;
        }
        VControl<QSlider>::paintEvent(e);
    }
};

static QWidget* CreateTrackbar(WndState* s, QWidget* parent)
{
    auto* sl = new VTrackbar((s->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    // TBS_NOTICKS takes precedence, then TBS_BOTH, then TBS_TOP. Without any of them, ticks go
    // below (or right of a vertical slider).
    sl->setTickPosition((s->style & TBS_NOTICKS) ? QSlider::NoTicks
                        : (s->style & TBS_BOTH)  ? QSlider::TicksBothSides
                        : (s->style & TBS_TOP)   ? QSlider::TicksAbove
                                                 : QSlider::TicksBelow);
    s->widget = sl;
    ShowScroll(s);
    bool vertical = (s->style & TBS_VERT) != 0;
    // Tracking stays on here, so the trackbar moves itself. Each action stores the new position
    // before the parent is told, so TBM_GETPOS answers with it during the notification.
    QObject::connect(sl, &QAbstractSlider::actionTriggered, [sl, vertical](int action) {
        WndState* st = StateOfWidget(sl);
        if (!st || st->quiet) return;
        st->Data<ScrollData>()->pos = sl->sliderPosition();
        ScrollNotify(st, vertical, ScrollCode(action), sl->sliderPosition());
    });
    QObject::connect(sl, &QAbstractSlider::sliderReleased, [sl, vertical] {
        WndState* st = StateOfWidget(sl);
        if (!st) return;
        HWND h = st->hwnd;
        st->Data<ScrollData>()->pos = sl->sliderPosition();
        ScrollNotify(st, vertical, TB_THUMBPOSITION, sl->sliderPosition());
        // Each notification may destroy the control, so the handle is checked before each further
        // send.
        if (State(h)) ScrollNotify(st, vertical, TB_ENDTRACK, 0);
        // The mouse lets go of the thumb.
        if (WndState* again = State(h)) {
            NMHDR hdr{};
            SendNotify(again, NM_RELEASEDCAPTURE, &hdr);
        }
    });
    return sl;
}

static LRESULT TrackbarProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<ScrollData>();
    auto* sl = qobject_cast<QSlider*>(s->widget.data());
    switch (msg) {
    case TBM_GETPOS: return d->pos;
    case TBM_SETPOS:
        // The position comes in lParam; the redraw flag in wParam is not used.
        d->pos = std::clamp((int)lp, d->lo, std::max(d->lo, d->hi));
        ShowScroll(s);
        return 0;
    case TBM_SETRANGE:
        // Both limits come packed in lParam as signed 16-bit values, low word minimum and high
        // word maximum. MAKELPARAM(-5, 50) gives lo -5 and hi 50.
        d->lo = (short)LOWORD(lp);
        d->hi = (short)HIWORD(lp);
        d->pos = std::clamp(d->pos, d->lo, std::max(d->lo, d->hi));
        ShowScroll(s);
        return 0;
    // These set one limit and leave the stored pos unchanged; only the widget clamps its own
    // value.
    case TBM_SETRANGEMIN: d->lo = (int)lp; ShowScroll(s); return 0;
    case TBM_SETRANGEMAX: d->hi = (int)lp; ShowScroll(s); return 0;
    case TBM_GETRANGEMIN: return d->lo;
    case TBM_GETRANGEMAX: return d->hi;
    case TBM_SETTICFREQ:
        if (sl) sl->setTickInterval((int)(INT_PTR)wp);
        return 0;
    case TBM_SETPAGESIZE: {
        int old = sl ? sl->pageStep() : 0;
        // Page and line sizes are kept only in the widget, not in ScrollData. Without a widget
        // they read as 0.
        if (sl) sl->setPageStep((int)lp);
        return old;
    }
    case TBM_GETPAGESIZE: return sl ? sl->pageStep() : 0;
    case TBM_SETLINESIZE: {
        int old = sl ? sl->singleStep() : 0;
        if (sl) sl->setSingleStep((int)lp);
        return old;
    }
    case TBM_GETLINESIZE: return sl ? sl->singleStep() : 0;
    case TBM_CLEARTICS:
    // Tick lists are accepted and answered with TRUE. The ticks shown keep the interval set by
    // TBM_SETTICFREQ.
    case TBM_SETTIC: return TRUE;
    default: return GenericProc(s, msg, wp, lp);
    }
}

const WndClass kTrackbar = {"msctls_trackbar32", TrackbarProc, CreateTrackbar, 0, 0, 0, 0};

}  // namespace vafx

using namespace vafx;

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "msctls_trackbar32", "", dwStyle, rect, pParentWnd, nID);
}
int CSliderCtrl::GetPos() const { return (int)SendMessage(TBM_GETPOS); }
// wParam TRUE is the redraw flag; the position goes in lParam.
void CSliderCtrl::SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const { return (int)SendMessage(TBM_GETRANGEMIN); }
int CSliderCtrl::GetRangeMax() const { return (int)SendMessage(TBM_GETRANGEMAX); }
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    // The minimum is set without redraw, then the maximum with the caller's flag. ShowScroll runs
    // after each of the two.
    SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
    SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) { SendMessage(TBM_SETRANGEMIN, bRedraw, nMin); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) { SendMessage(TBM_SETRANGEMAX, bRedraw, nMax); }
void CSliderCtrl::SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, (WPARAM)nFreq); }
int CSliderCtrl::SetPageSize(int nSize) { return (int)SendMessage(TBM_SETPAGESIZE, 0, nSize); }
int CSliderCtrl::GetPageSize() const { return (int)SendMessage(TBM_GETPAGESIZE); }
int CSliderCtrl::SetLineSize(int nSize) { return (int)SendMessage(TBM_SETLINESIZE, 0, nSize); }
int CSliderCtrl::GetLineSize() const { return (int)SendMessage(TBM_GETLINESIZE); }
void CSliderCtrl::ClearTics(BOOL bRedraw) { SendMessage(TBM_CLEARTICS, bRedraw); }
