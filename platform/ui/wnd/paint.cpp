// Device contexts of windows (CPaintDC, CClientDC, CWindowDC over the window's
// backing image), fonts and icons of windows, control colours (WM_CTLCOLOR),
// cursors, and the pictures of static controls and buttons.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/gdi/gdiqt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

using namespace vafx;

namespace vafx {

// Returns a context that draws into the window's backing image, clipped to the client area. A null
// or empty clip means the whole client area; any other clip is taken in backing-image coordinates
// and moved into client coordinates. Example: a 200x100 backing with frame b=2 gives inner
// (0,0,196x96), and a clip at (10,10) of 50x50 becomes (8,8) of 50x50 after the move and
// intersection.
HDC BackingDC(WndState* s, const QRect& clip)
{
    // Without a state or widget there is nothing to draw into, so callers must handle a null
    // context.
    if (!s || !s->widget) return nullptr;
    // The backing image has to exist before its rect is read to build the clip.
    EnsureBacking(s);
    // Device coordinates are client coordinates: inside the frame, when there is one.
    const int b = FrameWidth(s);
    const QRect inner = s->backing.rect().adjusted(0, 0, -2 * b, -2 * b);
    QRect c = clip.isEmpty() ? inner : clip.translated(-b, -b).intersected(inner);
    return CreateImageDC(&s->backing, QPoint(b, b), &c);
}

// The state is not used: releasing a backing context only deletes it, and a null context is
// ignored.
void ReleaseBackingDC(WndState*, HDC dc)
{
    if (dc) ::DeleteDC(dc);
}

// The handle is stored even when it is null, but the widget's Qt font changes only for a non-null
// handle, so a null font leaves the widget's last font in place. Redraw only schedules an update.
void ApplyFont(WndState* s, HFONT f, bool redraw)
{
    s->font = f;
    if (s->widget && f) s->widget->setFont(FontToQFont(f));
    if (redraw && s->widget) s->widget->update();
}

// Only top-level widgets get an icon. icons[1] is preferred over icons[0], and with neither set
// the icon is cleared with an empty QIcon.
void ApplyWindowIcon(WndState* s)
{
    if (!s->widget || !s->widget->isWindow()) return;
    HICON h = s->icons[1] ? s->icons[1] : s->icons[0];
    s->widget->setWindowIcon(h ? IconToQIcon(h) : QIcon());
}

// Edit and list-box messages get the window colours; every other control-colour message gets
// button-face colours. The dc is coloured only when one is given, and the returned brush is the
// matching system brush.
LRESULT DefaultCtlColor(UINT msg, HDC dc)
{
    bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    if (dc) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    return reinterpret_cast<LRESULT>(::GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
}

// The parent's answer to WM_CTLCOLORxxx becomes the control's palette.
void ApplyCtlColor(WndState* s, QWidget* w)
{
    // Only classes that have a control-colour message, and that sit inside a parent widget, get a
    // palette from this path.
    if (!s->cls || !s->cls->ctlColorMsg || !w->parentWidget()) return;
    WndState* parent = NearestState(w->parentWidget());
    // The parent is asked only if its message map handles WM_CTLCOLOR, or the control itself
    // handles the reflected message; otherwise the palette is left as it is.
    bool asked = parent && parent->perm && parent->perm->HasMapEntry(WM_CTLCOLOR);
    bool reflected = s->perm && s->perm->HasMapEntry(WM_REFLECT_BASE + WM_CTLCOLOR);
    if (!asked && !reflected) return;
    // A 1x1 image gives a throwaway context that receives the colours the handler sets. Being
    // static, it is created once and shared by every call.
    static QImage scratch(1, 1, QImage::Format_RGB32);
    HDC dc = CreateImageDC(&scratch);
    if (!dc) return;
    UINT msg = s->cls->ctlColorMsg;
    // A read-only or disabled edit is coloured as a static, as the edit control asked.
    if (msg == WM_CTLCOLOREDIT && ((s->style & ES_READONLY) || !w->isEnabled()) && qobject_cast<QLineEdit*>(w))
        msg = WM_CTLCOLORSTATIC;
    // The defaults are written into the dc before the send, so the handler starts from them and
    // any change can be found afterwards by comparing with defText and defBrush.
    LRESULT defBrush = DefaultCtlColor(msg, dc);
    COLORREF defText = ::GetTextColor(dc);
    HWND h = s->hwnd;
    // With no parent state, which can happen when only the reflected entry exists, the default
    // brush stands as the answer.
    LRESULT r = parent ? Send(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)) : defBrush;
    // A handler may destroy the control during the send. If the handle no longer maps to a state,
    // only the dc is freed and the widget is not touched.
    if (!State(h)) {
        ::DeleteDC(dc);
        return;
    }
    COLORREF text = ::GetTextColor(dc);
    int mode = ::GetBkMode(dc);
    COLORREF bk = ::GetBkColor(dc);
    ::DeleteDC(dc);
    QPalette pal = w->palette();
    QPalette want = pal;
    QColor tc = ToQColor(text);
    // The text colour is applied when the handler changed it, or when the palette still holds a
    // different colour, for example one left by an earlier answer that has since gone back to the
    // default.
    if (text != defText || want.color(QPalette::WindowText) != tc) {
        want.setColor(QPalette::WindowText, tc);
        want.setColor(QPalette::Text, tc);
        want.setColor(QPalette::ButtonText, tc);
    }
    bool fill = false;
    QColor fillColor;
    // A non-default brush fills Window, Base and Button with its colour. A BS_NULL brush, or one
    // whose object can't be read, leaves fill false.
    if (r && r != defBrush) {
        LOGBRUSH lb{};
        if (::GetObject(reinterpret_cast<HGDIOBJ>(r), sizeof lb, &lb) && lb.lbStyle != BS_NULL) {
            fill = true;
            fillColor = ToQColor(lb.lbColor);
        }
    } else if (mode != TRANSPARENT && msg == WM_CTLCOLOREDIT) {
        fillColor = ToQColor(bk);
        want.setColor(QPalette::Base, fillColor);
    }
    if (fill) {
        want.setColor(QPalette::Window, fillColor);
        want.setColor(QPalette::Base, fillColor);
        want.setColor(QPalette::Button, fillColor);
    }
    // Autofill always follows fill, so a control that loses its brush stops filling. Both setters
    // run only when the value really changes.
    if (w->autoFillBackground() != fill) w->setAutoFillBackground(fill);
    if (want != pal) w->setPalette(want);
}

// The static's text names the picture resource. "#123" and "123" both become the integer id 123,
// and any other text is used as a string name. An id of 0, as from "#0" or "#abc", falls back to
// the name.
void LoadStaticImageByName(WndState* s)
{
    std::string name = C(s->text).str();
    LPCSTR res = name.c_str();
    UINT id = 0;
    if (!name.empty() && name[0] == '#') id = (UINT)std::atoi(name.c_str() + 1);
    else if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) id = (UINT)std::atoi(name.c_str());
    if (id) res = MAKEINTRESOURCE(id);
    UINT type = (s->style & SS_TYPEMASK) == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    // The resource-type argument differs for icons and bitmaps, so the handle is found for the
    // kind of image the style asks for.
    HINSTANCE inst = AfxFindResourceHandle(res, type == IMAGE_ICON ? MAKEINTRESOURCE(14) : MAKEINTRESOURCE(2));
    // Icons load at the default icon size, while bitmaps load at their own size with no flags.
    HANDLE img = ::LoadImage(inst, res, type, 0, 0, type == IMAGE_ICON ? LR_DEFAULTSIZE : 0);
    if (!img) return;
    // The image goes through the class procedure's STM_SETIMAGE, so it is stored as if the program
    // had set it. A failed load returns before this point and leaves the control unchanged.
    UINT msg = STM_SETIMAGE;
    CallClassProc(s, msg, type, reinterpret_cast<LPARAM>(img));
}

// Reads the picture back from the class procedure and shows it on the QLabel. Widgets of any other
// type are skipped.
void ApplyStaticImage(WndState* s)
{
    auto* l = qobject_cast<QLabel*>(s->widget.data());
    if (!l) return;
    HICON icon = reinterpret_cast<HICON>(CallClassProc(s, STM_GETICON, 0, 0));
    HBITMAP bmp = reinterpret_cast<HBITMAP>(CallClassProc(s, STM_GETIMAGE, IMAGE_BITMAP, 0));
    UINT t = s->style & SS_TYPEMASK;
    QPixmap pm;
    // An SS_ICON control prefers its icon; otherwise a bitmap wins over an icon. With neither, pm
    // stays null and setPixmap clears the label.
    if (t == SS_ICON && icon) pm = IconToPixmap(icon);
    else if (bmp) pm = BitmapToPixmap(bmp);
    else if (icon) pm = IconToPixmap(icon);
    l->setPixmap(pm);
    // A picture control takes the size of its picture unless told otherwise.
    if (!pm.isNull() && !(s->style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) l->resize(pm.size());
}

void ApplyButtonImage(WndState* s)
{
    auto* b = qobject_cast<QAbstractButton*>(s->widget.data());
    if (!b) return;
    // The icon wins over the bitmap when both are set, and the button's icon size becomes the
    // picture's own size.
    HICON icon = reinterpret_cast<HICON>(CallClassProc(s, BM_GETIMAGE, IMAGE_ICON, 0));
    HBITMAP bmp = reinterpret_cast<HBITMAP>(CallClassProc(s, BM_GETIMAGE, IMAGE_BITMAP, 0));
    QIcon qi;
    QSize sz;
    if (icon) {
        qi = IconToQIcon(icon);
        QImage im = IconToImage(icon);
        sz = im.size();
    } else if (bmp) {
        QPixmap pm = BitmapToPixmap(bmp);
        qi = QIcon(pm);
        sz = pm.size();
    }
    b->setIcon(qi);
    // With no picture, sz stays invalid and the button keeps its current icon size.
    if (sz.isValid()) b->setIconSize(sz);
    // The caption is removed only for BS_ICON or BS_BITMAP buttons that really have a picture;
    // other buttons show both text and picture.
    if ((s->style & (BS_ICON | BS_BITMAP)) && !qi.isNull()) b->setText(QString());
}

}  // namespace vafx

CDC* AfxDCFromHandle(HDC hDC) { return CDC::FromHandle(hDC); }

// ---- BeginPaint / GetDC ------------------------------------------------------------------
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    return OnGui([&]() -> HDC {
        WndState* s = State(hWnd);
        if (!s || !lpPaint) return nullptr;
        *lpPaint = PAINTSTRUCT{};
        EnsureBacking(s);
        const int b = FrameWidth(s);
        // The paint rect is the dirty region moved into client coordinates and clipped to the
        // client area. Example: a dirty rect at (0,0) of 50x50 with frame 2 becomes (-2,-2) of
        // 50x50, then (0,0) of 48x48.
        QRect r = s->dirty.translated(-b, -b).intersected(s->backing.rect().adjusted(0, 0, -2 * b, -2 * b));
        // An empty intersection becomes an all-zero rect, so rcPaint never carries the arbitrary
        // corners of an empty QRect.
        if (r.isEmpty()) r = QRect(0, 0, 0, 0);
        // RECT's right and bottom are exclusive (left+width), unlike QRect::right(), which is
        // inclusive.
        lpPaint->rcPaint = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        lpPaint->fErase = FALSE;
        QRect clip = r;
        // The context is clipped to the paint rect, and EndPaint deletes it through the
        // PAINTSTRUCT.
        lpPaint->hdc = CreateImageDC(&s->backing, QPoint(b, b), &clip);
        return lpPaint->hdc;
    });
}

// Deletes the context that BeginPaint stored and always reports success.
BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint)
{
    if (lpPaint && lpPaint->hdc) ::DeleteDC(lpPaint->hdc);
    return TRUE;
}

HDC GetDC(HWND hWnd)
{
    // A null window gets a display context, made outside OnGui.
    if (!hWnd) return vafx::CreateDisplayDC();
    return OnGui([&]() -> HDC {
        WndState* s = State(hWnd);
        return s ? BackingDC(s, QRect()) : nullptr;
    });
}

// The window DC is the same client-area context, so the non-client area can't be drawn.
HDC GetWindowDC(HWND hWnd) { return ::GetDC(hWnd); }

int ReleaseDC(HWND hWnd, HDC hDC)
{
    if (!hDC) return 0;
    OnGui([&] {
        WndState* s = State(hWnd);
        // The drawn area has to be read while the dc still exists, before it is deleted.
        QRect drawn = DrawnRect(hDC);
        ::DeleteDC(hDC);
        // What was drawn outside WM_PAINT shows as it is, without a repaint.
        if (s && s->widget && !drawn.isEmpty() && !s->painting) {
            s->fresh = true;
            s->widget->update(drawn);
        }
    });
    // Returns 1 for any non-null dc, even when the window is unknown.
    return 1;
}

// Each call allocates a new CDC around the handle. The caller gives it back through
// CWnd::ReleaseDC, which detaches and deletes it. There is no CDC when no handle was obtained.
CDC* CWnd::GetDC()
{
    HDC h = ::GetDC(m_hWnd);
    if (!h) return nullptr;
    auto* dc = new CDC;
    dc->Attach(h);
    return dc;
}

CDC* CWnd::GetWindowDC() { return GetDC(); }

int CWnd::ReleaseDC(CDC* pDC)
{
    if (!pDC) return 0;
    // Detaching first hands the handle to ::ReleaseDC, which deletes it, before the CDC wrapper
    // itself is deleted.
    HDC h = pDC->Detach();
    int r = ::ReleaseDC(m_hWnd, h);
    delete pDC;
    return r;
}

// A null CFont sends a null handle.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw); }
CFont* CWnd::GetFont() const
{
    HFONT f = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    // A returned handle is wrapped by CFont::FromHandle; a null handle gives a null pointer.
    return f ? CFont::FromHandle(f) : nullptr;
}

// ---- window DCs ------------------------------------------------------------------------------
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    // BeginPaint can return null for an unknown window, in which case the CPaintDC holds no
    // handle.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // The handle is detached before EndPaint deletes it through m_ps.hdc.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC()
{
    // Without a window the handle came from the display context, so it is deleted directly and no
    // repaint is scheduled.
    HDC h = Detach();
    if (m_hWnd) ::ReleaseDC(m_hWnd, h);
    else if (h) ::DeleteDC(h);
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC()
{
    HDC h = Detach();
    if (m_hWnd) ::ReleaseDC(m_hWnd, h);
    else if (h) ::DeleteDC(h);
}

// ---- cursors -----------------------------------------------------------------------------------
static HCURSOR g_cursor = nullptr;

// Records the cursor in the global and applies it to CursorTarget, or else to the widget under the
// mouse, then returns the previous handle.
HCURSOR SetCursor(HCURSOR hCursor)
{
    return OnGui([&]() -> HCURSOR {
        HCURSOR old = g_cursor;
        g_cursor = hCursor;
        QWidget* target = CursorTarget();
        if (!target) target = QApplication::widgetAt(QCursor::pos());
        if (target) target->setCursor(CursorToQCursor(hCursor));
        return old;
    });
}

// Returns the last handle given to SetCursor, whether or not a widget took it. The read does not
// go through OnGui.
HCURSOR GetCursor() { return g_cursor; }
