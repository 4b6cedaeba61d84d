// Progress bars (PBM_*) and CProgressCtrl.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QProgressBar>

#include <algorithm>

namespace vafx {

// lo..hi is the range and pos the position; 0xFF000000 is the default-colour value, which means
// the palette colour is left alone.
struct ProgressData : ClassData {
    int lo = 0, hi = 100, pos = 0, step = 10;
    COLORREF bar = 0xFF000000u, bk = 0xFF000000u;  // CLR_DEFAULT
};

static void ShowProgress(WndState* s)
{
    auto* p = qobject_cast<QProgressBar*>(s->widget.data());
    auto* d = s->Data<ProgressData>();
    if (!p) return;
    // A real range shows the position. An empty or reversed range shows an empty bar over 0..1.
    if (d->hi > d->lo) {
        p->setRange(d->lo, d->hi);
        p->setValue(d->pos);
    } else {
        p->setRange(0, 1);
        p->setValue(0);
    }
}

static QWidget* CreateProgress(WndState* s, QWidget* parent)
{
    // The bar has no text, and PBS_VERTICAL is read only here, at creation.
    auto* p = new VControl<QProgressBar>(parent);
    p->setTextVisible(false);
    if (s->style & PBS_VERTICAL) p->setOrientation(Qt::Vertical);
    s->widget = p;
    ShowProgress(s);
    return p;
}

static void ApplyProgressColors(WndState* s)
{
    auto* d = s->Data<ProgressData>();
    QPalette pal = s->widget->palette();
    // Only colours other than the default value are written into the palette.
    if (d->bar != 0xFF000000u) pal.setColor(QPalette::Highlight, QColor(GetRValue(d->bar), GetGValue(d->bar), GetBValue(d->bar)));
    if (d->bk != 0xFF000000u) pal.setColor(QPalette::Base, QColor(GetRValue(d->bk), GetGValue(d->bk), GetBValue(d->bk)));
    s->widget->setPalette(pal);
}

static LRESULT ProgressProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<ProgressData>();
    // The position is kept between the bounds whichever order they arrive in. Example: lo=50,
    // hi=10, pos=70 becomes 50.
    auto clampPos = [&] { d->pos = std::clamp(d->pos, std::min(d->lo, d->hi), std::max(d->lo, d->hi)); };
    switch (msg) {
    case PBM_SETRANGE: {
        // The previous range is returned packed with lo in the low word and hi in the high word.
        LRESULT old = MAKELRESULT(d->lo, d->hi);
        // The 16-bit form reads both bounds as unsigned words, 0..65535.
        d->lo = LOWORD(lp);
        d->hi = HIWORD(lp);
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_SETRANGE32: {
        LRESULT old = MAKELRESULT(d->lo, d->hi);
        // The 32-bit form takes a signed lower bound from wparam and a signed upper bound from
        // lparam.
        d->lo = (int)(INT_PTR)wp;
        d->hi = (int)lp;
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_GETRANGE: {
        // An optional array receives both bounds. The return value is lo when wp is non-zero and
        // hi otherwise.
        if (lp) {
            int* r = reinterpret_cast<int*>(lp);
            r[0] = d->lo;
            r[1] = d->hi;
        }
        return wp ? d->lo : d->hi;
    }
    case PBM_SETPOS: {
        int old = d->pos;
        d->pos = (int)(INT_PTR)wp;
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_DELTAPOS: {
        int old = d->pos;
        // Adds the offset, clamps, and returns the previous position.
        d->pos += (int)(INT_PTR)wp;
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_GETPOS: return d->pos;
    case PBM_SETSTEP: {
        int old = d->step;
        d->step = (int)(INT_PTR)wp;
        return old;
    }
    case PBM_GETSTEP: return d->step;
    case PBM_STEPIT: {
        int old = d->pos;
        d->pos += d->step;
        // Stepping past an end wraps to the other end. With 0..100: pos 95 plus step 10 is 105,
        // which becomes 0+5=5; pos 3 plus step -10 is -7, which becomes 100-7=93. The clamp
        // catches steps larger than the range.
        if (d->hi > d->lo && d->pos > d->hi) d->pos = d->lo + (d->pos - d->hi);
        if (d->hi > d->lo && d->pos < d->lo) d->pos = d->hi - (d->lo - d->pos);
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = d->bar;
        d->bar = (COLORREF)lp;
        ApplyProgressColors(s);
        return old;
    }
    case PBM_GETBARCOLOR: return d->bar;
    case PBM_SETBKCOLOR: {
        COLORREF old = d->bk;
        d->bk = (COLORREF)lp;
        ApplyProgressColors(s);
        return old;
    }
    case PBM_GETBKCOLOR: return d->bk;
    default: return GenericProc(s, msg, wp, lp);
    }
}

// Apart from the name, procedure and creator, the class entry's fields are zero.
const WndClass kProgress = {"msctls_progress32", ProgressProc, CreateProgress, 0, 0, 0, 0};

}  // namespace vafx

using namespace vafx;

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "msctls_progress32", "", dwStyle, rect, pParentWnd, nID);
}
// The two shorts are packed into the low and high words of lparam.
void CProgressCtrl::SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
void CProgressCtrl::SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, (WPARAM)(INT_PTR)nLower, nUpper); }
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    int r[2] = {0, 0};
    // TRUE makes the reply the lower bound, but the array receives both bounds anyway.
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(r));
    nLower = r[0];
    nUpper = r[1];
}
int CProgressCtrl::GetPos() const { return (int)SendMessage(PBM_GETPOS); }
int CProgressCtrl::SetPos(int nPos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)(INT_PTR)nPos); }
int CProgressCtrl::OffsetPos(int nPos) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)(INT_PTR)nPos); }
int CProgressCtrl::SetStep(int nStep) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)(INT_PTR)nStep); }
int CProgressCtrl::GetStep() const { return (int)SendMessage(PBM_GETSTEP); }
int CProgressCtrl::StepIt() { return (int)SendMessage(PBM_STEPIT); }
COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar) { return (COLORREF)SendMessage(PBM_SETBARCOLOR, 0, (LPARAM)clrBar); }
COLORREF CProgressCtrl::SetBkColor(COLORREF clrNew) { return (COLORREF)SendMessage(PBM_SETBKCOLOR, 0, (LPARAM)clrNew); }
