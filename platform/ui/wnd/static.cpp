// Static controls: text, frames, bitmaps and icons (STM_*), and CStatic.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QLabel>
#include <QPainter>
#include <QPaintEvent>

namespace vafx {

struct StaticData : ClassData {
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    // Images the control loaded itself from its resource name: freed with the control
    // unless one was replaced (the replacing caller then got it back and owns it).
    HBITMAP ownBitmap = nullptr;
    HICON ownIcon = nullptr;
    ~StaticData() override
    {
        if (ownBitmap && ownBitmap == bitmap) ::DeleteObject(ownBitmap);
        if (ownIcon && ownIcon == icon) ::DestroyIcon(ownIcon);
    }
};

// Keeps only the type bits of the style, so SS_ICON combined with SS_NOTIFY or SS_CENTERIMAGE
// still compares equal to SS_ICON in the checks below.
static UINT StaticType(WndState* s) { return s->style & SS_TYPEMASK; }

class VStatic : public VControl<QLabel> {
public:
    using VControl<QLabel>::VControl;

protected:
    bool event(QEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        // Clicks are reported only with SS_NOTIFY on an enabled control; the press is consumed
        // either way, and STN_CLICKED or STN_DBLCLK goes to the parent only when RouteEvent did
        // not handle it.
        if (s && (s->style & SS_NOTIFY) && isEnabled()) {
            if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                if (!RouteEvent(s, this, e, true)) NotifyParent(s, STN_CLICKED);
                return true;
            }
            if (e->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                if (!RouteEvent(s, this, e, true)) NotifyParent(s, STN_DBLCLK);
                return true;
            }
        }
        return VControl<QLabel>::event(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        // With no state, or when the layer paints the control, the plain QLabel painting is used.
        if (!s || PaintedByLayer(s)) return VControl<QLabel>::paintEvent(e);
        ApplyCtlColor(s, this);
        // StateOfWidget is asked again after ApplyCtlColor, and painting stops if it no longer
        // finds a state.
        if (!StateOfWidget(this)) return;
        UINT t = StaticType(s);
        QPainter p(this);
        QRect r = rect();
        // The rectangle, frame and etched types draw only their shape and return, so no label text
        // or image is painted for them.
        switch (t) {
        case SS_BLACKRECT: p.fillRect(r, QColor(0, 0, 0)); return;
        case SS_GRAYRECT: p.fillRect(r, QColor(128, 128, 128)); return;
        case SS_WHITERECT: p.fillRect(r, QColor(255, 255, 255)); return;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: {
            QColor c = t == SS_BLACKFRAME ? QColor(0, 0, 0) : t == SS_GRAYFRAME ? QColor(128, 128, 128) : QColor(255, 255, 255);
            p.setPen(c);
            // Shrinking by one keeps the one-pixel outline inside the widget: for a 100-pixel-wide
            // control the frame covers columns 0 to 99.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            return;
        }
        case SS_ETCHEDHORZ:
            p.setPen(QColor(160, 160, 160));
            p.drawLine(0, 0, r.width() - 1, 0);
            p.setPen(QColor(255, 255, 255));
            p.drawLine(0, 1, r.width() - 1, 1);
            return;
        case SS_ETCHEDVERT:
            p.setPen(QColor(160, 160, 160));
            p.drawLine(0, 0, 0, r.height() - 1);
            p.setPen(QColor(255, 255, 255));
            p.drawLine(1, 0, 1, r.height() - 1);
            return;
        case SS_ETCHEDFRAME:
            p.setPen(QColor(160, 160, 160));
            // The gray outline and the white one are offset by one pixel to give the etched look:
            // at 100 pixels wide, gray covers columns 0 to 98 and white 1 to 99.
            p.drawRect(r.adjusted(0, 0, -2, -2));
            p.setPen(QColor(255, 255, 255));
            p.drawRect(r.adjusted(1, 1, -1, -1));
            return;
        default: break;
        }
        // The painter must be ended before QLabel::paintEvent opens its own on the same widget.
        p.end();
        QLabel::paintEvent(e);
    }
};

static void ApplyStaticStyle(WndState* s)
{
    auto* l = qobject_cast<QLabel*>(s->widget.data());
    if (!l) return;
    UINT t = StaticType(s);
    // Text types take their horizontal alignment from the type, and SS_CENTERIMAGE centres them
    // vertically. Bitmaps and icons are either centred on both axes or placed at the top left.
    Qt::Alignment a = t == SS_CENTER ? Qt::AlignHCenter : t == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    if (t == SS_BITMAP || t == SS_ICON) a = (s->style & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop);
    else a |= (s->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    l->setAlignment(a);
    // Only SS_LEFT, SS_CENTER and SS_RIGHT wrap; every other type stays on one line.
    l->setWordWrap(t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT);
    l->setFrameStyle((s->style & SS_SUNKEN) || (s->exStyle & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE)) || (s->style & WS_BORDER)
                         ? (QFrame::Panel | QFrame::Sunken)
                         : QFrame::NoFrame);
}

static QWidget* CreateStatic(WndState* s, QWidget* parent)
{
    auto* l = new VStatic(parent);
    // Plain text keeps window text from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    if (!(s->style & SS_NOTIFY)) l->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    s->widget = l;
    ApplyStaticStyle(s);
    return l;
}

static LRESULT StaticProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* l = qobject_cast<QLabel*>(s->widget.data());
    switch (msg) {
    case WM_SETTEXT: {
        // The text is stored for every type, because image types use it as the name of the image
        // to load.
        s->text = Q(reinterpret_cast<const char*>(lp));
        UINT t = StaticType(s);
        if (l && t != SS_BITMAP && t != SS_ICON) l->setText((s->style & SS_NOPREFIX) ? s->text : StripPrefix(s->text));
        // An image is loaded by name only when none is set yet, and it is recorded as the
        // control's own so that StaticData's destructor frees it.
        if (l && t == SS_ICON && !s->text.isEmpty() && !s->Data<StaticData>()->icon) {
            LoadStaticImageByName(s);
            s->Data<StaticData>()->ownIcon = s->Data<StaticData>()->icon;
        }
        if (l && t == SS_BITMAP && !s->text.isEmpty() && !s->Data<StaticData>()->bitmap) {
            LoadStaticImageByName(s);
            s->Data<StaticData>()->ownBitmap = s->Data<StaticData>()->bitmap;
        }
        // When the layer paints the control, the new text shows only after an explicit invalidate.
        if (PaintedByLayer(s)) Invalidate(s, QRect(), true);
        return TRUE;
    }
    case WM_GETTEXT: return CopyOut(C(s->text), reinterpret_cast<char*>(lp), (int)wp);
    case WM_GETTEXTLENGTH: return C(s->text).GetLength();
    case STM_SETIMAGE:
    case STM_SETICON: {
        auto* d = s->Data<StaticData>();
        LRESULT old;
        // STM_SETICON carries the icon in wp, while STM_SETIMAGE carries the image type in wp and
        // the handle in lp; cursors are kept as icons. The previous handle is returned to the
        // caller.
        if (msg == STM_SETICON || wp == IMAGE_ICON || wp == IMAGE_CURSOR) {
            old = reinterpret_cast<LRESULT>(d->icon);
            d->icon = reinterpret_cast<HICON>(msg == STM_SETICON ? wp : (WPARAM)lp);
        } else {
            old = reinterpret_cast<LRESULT>(d->bitmap);
            d->bitmap = reinterpret_cast<HBITMAP>(lp);
        }
        ApplyStaticImage(s);
        return old;
    }
    case STM_GETIMAGE: {
        auto* d = s->Data<StaticData>();
        // Any image type other than IMAGE_BITMAP returns the icon.
        return wp == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(d->bitmap) : reinterpret_cast<LRESULT>(d->icon);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(s->Data<StaticData>()->icon);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_STYLECHANGED: ApplyStaticStyle(s); return 0;
    case WM_PAINT:
        // Owner-drawn statics ask the parent to draw with ODT_STATIC instead of going through the
        // generic painting.
        if (StaticType(s) == SS_OWNERDRAW && s->widget) {
            AskParentToDraw(s, ODT_STATIC, 0);
            return 0;
        }
        return GenericProc(s, msg, wp, lp);
    default: return GenericProc(s, msg, wp, lp);
    }
}

const WndClass kStatic = {"Static", StaticProc, CreateStatic, WM_CTLCOLORSTATIC, 0, 0, 0};

}  // namespace vafx

using namespace vafx;

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
// The previous bitmap comes back as the result of STM_SETIMAGE.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap))); }
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
HICON CStatic::SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon))); }
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
