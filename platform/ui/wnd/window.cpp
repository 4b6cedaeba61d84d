// Window creation and destruction, the generic and dialog window classes, the
// routing of Qt events to window messages, and painting into backing images.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace vafx {

// ---- window classes ------------------------------------------------------------
namespace {
// Guards the class list, which RegisterWndClass and FindWndClass share.
std::mutex g_classMutex;
std::vector<const WndClass*>& Classes()
{
    // Constructed on first use.
    static std::vector<const WndClass*> v;
    return v;
}
}  // namespace

void RegisterWndClass(const WndClass* cls)
{
    std::lock_guard<std::mutex> lock(g_classMutex);
    Classes().push_back(cls);
}

void RegisterBuiltinControls();

// Matches names case-insensitively and returns the first match. The built-in classes are
// registered first, so they win over later classes with the same name. A null or empty name gives
// the generic class, and an unknown name gives null.
const WndClass* FindWndClass(const char* name)
{
    static std::once_flag once;
    // RegisterWndClass takes g_classMutex itself. This one-time registration therefore runs before
    // the lock below is taken, since std::mutex is not recursive.
    std::call_once(once, [] {
        RegisterWndClass(&g_genericClass);
        RegisterWndClass(&g_dialogClass);
        RegisterBuiltinControls();
    });
    if (!name || !*name) return &g_genericClass;
    std::lock_guard<std::mutex> lock(g_classMutex);
    for (const WndClass* c : Classes())
        if (strcasecmp(c->name, name) == 0) return c;
    return nullptr;
}

QWidget* TopWidget(WndState* s) { return s && s->widget ? s->widget->window() : nullptr; }

// ---- the widget of plain windows and dialogs -------------------------------------
class VWindow : public QWidget {
public:
    VWindow(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f)
    {
        // Qt does not clear the widget before paintEvent, because PaintWidget covers the area from
        // the backing image.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Mouse moves arrive without a button held, so WM_MOUSEMOVE is sent for them too.
        setMouseTracking(true);
    }

protected:
    bool event(QEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        // A message that was handled stops Qt's own handling of the event.
        if (s && RouteEvent(s, this, e, false)) return true;
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (WndState* s = StateOfWidget(this)) PaintWidget(s, this, e);
    }
};

static QWidget* CreateVWindow(WndState* s, QWidget* parent) { return new VWindow(parent, Qt::WindowFlags()); }

LRESULT DialogProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp);

const WndClass g_genericClass = {"AfxWnd", GenericProc, CreateVWindow, 0, 0, 0, 0};
const WndClass g_dialogClass = {"#32770", DialogProc, CreateVWindow, 0, 0, 0, 0};

// Builds Qt window flags from the window styles. WS_CAPTION has two bits, and both must be set for
// a title bar; a popup without them is frameless. CustomizeWindowHint makes Qt show only the
// buttons asked for. For example, an unowned WS_OVERLAPPEDWINDOW gets Window with title, system
// menu, close, minimise and maximise. WS_EX_TOOLWINDOW replaces Window or Dialog with Tool.
static Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle, bool owned)
{
    Qt::WindowFlags f = owned ? Qt::Dialog : Qt::Window;
    if (exStyle & WS_EX_TOOLWINDOW) f = Qt::Tool;
    f |= Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) == WS_CAPTION) f |= Qt::WindowTitleHint;
    else if (style & WS_POPUP) f |= Qt::FramelessWindowHint;
    if (style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
    if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    return f;
}

// Creates the window in a fixed order: state, handle, widget, geometry, text, attached CWnd, then
// WM_CREATE and visibility. Returns null when a child has no parent widget, when WM_CREATE returns
// -1, or when the window was destroyed during creation.
WndState* CreateWindowState(const WndClass* cls, DWORD exStyle, const char* text, DWORD style, const QRect& r,
                            HWND parent, UINT id, CWnd* attach, LPVOID param)
{
    EnsureApplication();
    WndState* ps = State(parent);
    // Fails before allocating anything.
    if ((style & WS_CHILD) && (!ps || !ps->widget)) {
        SetLastError(1406);  // a child window needs a parent
        return nullptr;
    }
    auto* s = new WndState;
    s->cls = cls;
    s->style = style;
    s->exStyle = exStyle;
    s->id = id;
    s->threadId = CurrentLogicalThread();
    s->text = Q(text);
    RegisterHandle(s);
    QWidget* pw = nullptr;
    if (style & WS_CHILD) {
        pw = ps->widget;
    } else {
        s->owner = parent;
        pw = ps ? TopWidget(ps) : nullptr;
    }
    QWidget* w = cls->create(s, pw);
    if (!(style & WS_CHILD)) w->setWindowFlags(TopLevelFlags(style, exStyle, pw != nullptr));
    RegisterWidget(s, w);
    if (style & WS_CHILD) {
        w->setGeometry(r);
    } else {
        // A 0×0 rectangle keeps Qt's default size, and a single zero side becomes 1. For example,
        // 300×0 becomes 300×1.
        if (r.width() > 0 || r.height() > 0) w->resize(std::max(r.width(), 1), std::max(r.height(), 1));
        // With CW_USEDEFAULT as x, the window manager places the window.
        if (r.x() != (int)CW_USEDEFAULT) w->move(r.topLeft());
    }
    if (style & WS_DISABLED) SetWindowDisabled(s, true);
    ApplyTabStop(s);
    if (exStyle & WS_EX_ACCEPTFILES) w->setAcceptDrops(true);
    ++s->quiet;
    // The initial text goes only through the class procedure, before any CWnd is attached, so no
    // message-map handler sees it.
    CallClassProc(s, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    --s->quiet;
    HWND h = s->hwnd;
    // The CWnd is bound before WM_CREATE, so its handlers receive WM_CREATE and PreSubclassWindow
    // already sees m_hWnd.
    if (attach) {
        attach->m_hWnd = h;
        s->perm = attach;
        attach->PreSubclassWindow();
    }
    // Fields in CREATESTRUCT order: create parameter, instance, menu, parent, cy, cx, y, x, style,
    // name, class name, extended style.
    CREATESTRUCT cs{param, nullptr, nullptr, parent, r.height(), r.width(), r.y(), r.x(), (LONG)style, text,
                    cls->name, exStyle};
    if (Send(s, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // The handler may already have destroyed the window, so destruction happens only if the
        // handle still resolves.
        if (State(h)) DestroyWindowImpl(s);
        return nullptr;
    }
    // Looked up again by handle because WM_CREATE handlers may destroy the window.
    s = State(h);
    if (!s) return nullptr;
    s->created = true;
    if (style & WS_VISIBLE) {
        if (style & WS_CHILD)
            w->setVisible(true);
        else
            ::ShowWindow(h, SW_SHOW);
    } else if (style & WS_CHILD) {
        // Hidden explicitly because Qt would otherwise show a child widget together with its
        // parent.
        w->setVisible(false);
    }
    return s;
}

// Tab reaches a control only when it has WS_TABSTOP; a click still focuses it.
void ApplyTabStop(WndState* s)
{
    QWidget* w = s->widget;
    // Dialog-class children and widgets that never take focus are left as they are. Only the
    // TabFocus bit is toggled, so click focus stays.
    if (!w || !(s->style & WS_CHILD) || s->cls == &g_dialogClass) return;
    Qt::FocusPolicy p = w->focusPolicy();
    if (p == Qt::NoFocus) return;
    bool tab = (s->style & WS_TABSTOP) != 0;
    Qt::FocusPolicy want = tab ? Qt::FocusPolicy(p | Qt::TabFocus) : Qt::FocusPolicy(p & ~Qt::TabFocus);
    if (want != p) w->setFocusPolicy(want);
}

// ---- destruction ------------------------------------------------------------------
static void SendDestroyTree(WndState* s)
{
    // Sends WM_DESTROY parent-first, as Win32 does. The children are listed only after the
    // parent's handler has run, and the walk stops if that handler destroyed the window.
    HWND h = s->hwnd;
    Send(s, WM_DESTROY, 0, 0);
    if (!State(h)) return;
    for (WndState* c : Children(s)) SendDestroyTree(c);
}

// Works bottom-up: children first. Timers are deleted before WM_NCDESTROY. The CWnd is detached
// and the handle unregistered before PostNcDestroy, which comes last because it may delete the
// CWnd.
static void NcDestroyTree(WndState* s)
{
    for (WndState* c : Children(s)) NcDestroyTree(c);
    for (auto& kv : s->timers) delete kv.second;
    s->timers.clear();
    Send(s, WM_NCDESTROY, 0, 0);
    if (s->widget) QObject::disconnect(s->widget, nullptr, nullptr, nullptr);
    CWnd* p = s->perm;
    s->perm = nullptr;
    if (p) p->m_hWnd = nullptr;
    OnWindowDestroyed(s, p);
    UnregisterHandle(s);
    if (p) p->PostNcDestroy();
}

BOOL DestroyWindowImpl(WndState* s)
{
    // A window already being destroyed gives FALSE. One waiting for its questions to end gives
    // TRUE without doing more.
    if (!s || s->destroying) return FALSE;
    if (s->destroyPending) return TRUE;
    HWND h = s->hwnd;
    // A window that holds an open question (its own, or one of a window it owns) ends it
    // first, as cancelled, and goes once the question's call and the handler that asked
    // have returned: the question's loop must not free what the calls below it still use
    // (the Qt dialog on their stack is a child of the window's widget, the handler's object
    // is the window's).
    if (ModalScope::EndQuestionsOf(h)) {
        s->destroyPending = true;
        if (s->widget && s->widget->isWindow()) s->widget->hide();
        DestroyWhenQuestionsEnded(h);
        TryPendingWindowEnds();
        return TRUE;
    }
    s->destroying = true;
    // The owned windows go first, each looked up again by its handle: the end of one may
    // take others of them with it (its own owned windows, its controls).
    std::vector<HWND> owned;
    // Handles are collected first, because destroying one owned window changes the set AllStates
    // walks.
    for (WndState* o : AllStates())
        if (o->owner == h) owned.push_back(o->hwnd);
    for (HWND oh : owned)
        if (WndState* o = State(oh); o && !o->destroying) DestroyWindowImpl(o);
    // A QPointer, because the messages below may delete the widget.
    QPointer<QWidget> w = s->widget;
    if (w && w->isWindow()) w->hide();
    if (::GetCapture() == h) ::ReleaseCapture();
    std::vector<WndState*> tree{s};
    SendDestroyTree(s);
    NcDestroyTree(s);
    if (w) {
        w->hide();
        w->setParent(nullptr);
        // Detached and deleted later, so a Qt event now being dispatched to this widget can still
        // return through it.
        w->deleteLater();
    }
    return TRUE;
}

// ---- painting -----------------------------------------------------------------------
QColor EraseColor(WndState* s)
{
    // Generic windows erase to white; every other class erases to light grey.
    if (s && s->cls == &g_genericClass) return QColor(255, 255, 255);
    return QColor(240, 240, 240);
}

// True for windows whose picture is drawn by WM_PAINT into the backing image. These are generic
// and dialog windows, any CWnd that maps WM_PAINT, and owner-draw buttons and statics.
bool PaintedByLayer(WndState* s)
{
    if (!s) return false;
    if (s->cls == &g_genericClass || s->cls == &g_dialogClass) return true;
    if (s->perm && (s->perm->HasMapEntry(WM_PAINT))) return true;
    if (s->cls && strcasecmp(s->cls->name, "Button") == 0 && (s->style & BS_TYPEMASK) == BS_OWNERDRAW) return true;
    if (s->cls && strcasecmp(s->cls->name, "Static") == 0 && (s->style & SS_TYPEMASK) == SS_OWNERDRAW) return true;
    return false;
}

// Gives a one-pixel frame only to bordered child windows painted by the layer that are generic
// windows or non-owner-draw statics. Every other window gets 0.
int FrameWidth(WndState* s)
{
    if (!s || !s->widget || !(s->style & WS_BORDER) || !(s->style & WS_CHILD) || !PaintedByLayer(s)) return 0;
    const bool plain = s->cls == &g_genericClass;
    const bool picture = s->cls && strcasecmp(s->cls->name, "Static") == 0 && (s->style & SS_TYPEMASK) != SS_OWNERDRAW;
    return plain || picture ? 1 : 0;
}

void Invalidate(WndState* s, const QRect& r, bool erase)
{
    if (!s || !s->widget) return;
    QRect full(QPoint(0, 0), s->widget->size());
    const int b = FrameWidth(s);
    // A null rectangle means the whole widget. Otherwise client coordinates are moved past the
    // frame and clipped. For example, with a frame of 1, (0,0 10×10) becomes (1,1 10×10).
    QRect rr = r.isNull() ? full : r.translated(b, b).intersected(full);
    // Dirty areas merge into one bounding rectangle, not a region, and the erase request stays
    // until the next paint.
    s->dirty = s->dirty.united(rr);
    if (erase) s->erase = true;
    // While WM_SETREDRAW has turned drawing off, the area is only recorded.
    if (s->redraw) s->widget->update(rr);
}

// The window's image at its size, what was drawn kept where it still fits.
void EnsureBacking(WndState* s)
{
    if (!s || !s->widget) return;
    // At least 1×1, so the image is never null.
    QSize sz = s->widget->size().expandedTo(QSize(1, 1));
    if (s->backing.size() == sz) return;
    QImage img(sz, QImage::Format_RGB32);
    // New areas start in the erase colour. The old picture is kept at the top left, and a smaller
    // size crops it.
    img.fill(EraseColor(s));
    if (!s->backing.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, s->backing);
    }
    s->backing = img;
}

// Brings the backing image up to date by sending WM_ERASEBKGND, if an erase is pending, and then
// WM_PAINT for the dirty area. The painting flag blocks re-entry from handlers. A size change
// repaints everything, erased first. After each send the handle is checked again, since the
// handler may destroy the window.
void PaintToBacking(WndState* s)
{
    if (!s || !s->widget || s->painting) return;
    QSize sz = s->widget->size();
    if (sz.isEmpty()) return;
    if (s->backing.size() != sz) {
        EnsureBacking(s);
        s->dirty = QRect(QPoint(0, 0), sz);
        s->erase = true;
    }
    if (s->dirty.isEmpty()) return;
    HWND h = s->hwnd;
    s->painting = true;
    if (s->erase) {
        s->erase = false;
        HDC dc = BackingDC(s, s->dirty);
        Send(s, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        if (!State(h)) return;
        ReleaseBackingDC(s, dc);
    }
    Send(s, WM_PAINT, 0, 0);
    if (!State(h)) return;
    // The frame is drawn after WM_PAINT, so the handler cannot paint over it. The rectangle is
    // shrunk by one so the pen's outline falls on the outermost pixels.
    if (FrameWidth(s)) {
        QPainter p(&s->backing);
        p.setPen(QColor(0, 0, 0));
        p.drawRect(QRect(QPoint(0, 0), s->backing.size()).adjusted(0, 0, -1, -1));
    }
    // Cleared only after a complete paint.
    s->dirty = QRect();
    s->painting = false;
}

// Whether Qt asks for `r` only to draw the background of child controls: as on Windows, a
// child's own repaint leaves its parent's picture as it is, so it is shown from the backing.
static bool UnderChildrenOnly(WndState* s, QWidget* w, const QRegion& r)
{
    // Returns true when the visible non-window children cover the whole request. The backing image
    // is then shown as it is, without WM_PAINT.
    if (s->backing.size() != w->size()) return false;
    QRegion rest(r);
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c && !c->isWindow() && c->isVisible()) rest -= c->geometry();
        if (rest.isEmpty()) return true;
    }
    return rest.isEmpty();
}

// Shows the window's image on Qt's backing store row by row when both are plain images of one
// format and nothing is scaled: the painter would hand large areas to worker threads.
static bool CopyToTarget(QPainter& p, const QImage& src, const QRegion& region)
{
    // Copies only when the target is a QImage of the same format, both have a device pixel ratio
    // of 1, and the transform is a whole-pixel translation. For example, dx = 10.5 rounds to 11,
    // which does not match, so false is returned.
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return false;
    auto* dst = static_cast<QImage*>(device);
    if (dst->format() != src.format() || dst->devicePixelRatio() != 1.0 || src.devicePixelRatio() != 1.0) return false;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate) return false;
    const QPoint shift(qRound(t.dx()), qRound(t.dy()));
    if (QPointF(shift) != QPointF(t.dx(), t.dy())) return false;
    // Device pixels: the area asked for, inside the clip Qt set for this widget (it leaves out
    // the opaque children that are not repainted now).
    QRegion area = region.intersected(src.rect());
    if (p.hasClipping()) area = area.intersected(p.clipRegion());
    area.translate(shift);
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) area = area.intersected(system);
    // The formats are equal and the source is RGB32, so each pixel is 4 bytes.
    const int bpp = 4;
    for (const QRect& q : area) {
        const QRect d = q.intersected(dst->rect());
        if (d.isEmpty()) continue;
        for (int y = d.top(); y <= d.bottom(); ++y)
            std::memcpy(dst->scanLine(y) + (size_t)d.left() * bpp,
                        src.constScanLine(y - shift.y()) + (size_t)(d.left() - shift.x()) * bpp, (size_t)d.width() * bpp);
    }
    return true;
}

void PaintWidget(WndState* s, QWidget* w, const QPaintEvent* e)
{
    const QRect r = e->rect();
    HWND h = s->hwnd;
    // An image just painted synchronously is shown without marking anything dirty.
    if (s->fresh)
        s->fresh = false;  // painted just now by a synchronous update: show it
    else if (!UnderChildrenOnly(s, w, e->region()))
        s->dirty = s->dirty.united(r);
    PaintToBacking(s);
    if (!State(h) || s->backing.isNull()) return;
    QPainter p(w);
    // Falls back to the painter when a direct copy is not possible.
    if (!CopyToTarget(p, s->backing, e->region())) p.drawImage(r, s->backing, r);
}

// ---- Qt events as window messages -------------------------------------------------------
namespace {

// The widget whose mouse event is being handled on this thread, or null outside one. CursorTarget
// returns it.
thread_local QWidget* t_cursorTarget = nullptr;

// While it lives, a cursor set by the window handling the mouse is the window's own.
struct CursorTargetScope {
    // Captured before the constructor body runs, so nested scopes restore the outer target.
    QWidget* saved = t_cursorTarget;
    explicit CursorTargetScope(QWidget* w) { t_cursorTarget = w; }
    ~CursorTargetScope() { t_cursorTarget = saved; }
    CursorTargetScope(const CursorTargetScope&) = delete;
    CursorTargetScope& operator=(const CursorTargetScope&) = delete;
};

// Only the left, right and middle buttons, Shift and Control are mapped.
WPARAM MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m)
{
    WPARAM k = 0;
    if (b & Qt::LeftButton) k |= MK_LBUTTON;
    if (b & Qt::RightButton) k |= MK_RBUTTON;
    if (b & Qt::MiddleButton) k |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// Each coordinate is cut to a signed 16 bits. For example, x = -5 becomes 0xFFFB, which
// GET_X_LPARAM reads back as -5.
LPARAM PointParam(const QPoint& p) { return MAKELPARAM((WORD)(short)p.x(), (WORD)(short)p.y()); }

// Uses the Win32 order of down, up and double-click for each button; WM_LBUTTONDOWN + 2 is
// WM_LBUTTONDBLCLK. Any other button gives 0, and the event is left to Qt.
UINT MouseMessage(QEvent::Type t, Qt::MouseButton b)
{
    int base = b == Qt::LeftButton ? WM_LBUTTONDOWN : b == Qt::RightButton ? WM_RBUTTONDOWN
                                                    : b == Qt::MiddleButton ? WM_MBUTTONDOWN : 0;
    if (!base) return 0;
    if (t == QEvent::MouseButtonPress) return base;
    if (t == QEvent::MouseButtonRelease) return base + 1;
    if (t == QEvent::MouseButtonDblClick) return base + 2;
    return 0;
}

// Sends a message that came from a Qt event; for native controls only when the
// attached class handles it, and Qt's handling follows when the handler asked
// for the default processing.
bool SendInput(WndState* s, bool native, UINT msg, WPARAM wp, LPARAM lp)
{
    // Events of native controls become messages only when the CWnd maps them. t_wantNative is set
    // when a handler reaches the default procedure, and it is saved around the send so nested
    // sends do not mix. The result is true (eaten) for layer windows; for native controls, only
    // when no default processing was asked for.
    if (native && !(s->perm && s->perm->HasMapEntry(msg))) return false;
    bool saved = t_wantNative;
    t_wantNative = false;
    Send(s, msg, wp, lp);
    bool want = t_wantNative;
    t_wantNative = saved;
    return !native || !want;
}

}  // namespace

bool RouteEvent(WndState* s, QWidget* w, QEvent* e, bool native)
{
    HWND h = s->hwnd;
    switch (e->type()) {
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = me->position().toPoint();
        CursorTargetScope target(w);
        if (s->perm && s->perm->HasMapEntry(WM_SETCURSOR)) {
            // HTCLIENT and WM_MOUSEMOVE go in the two halves of lParam, as Win32 sends them.
            Send(s, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            if (!State(h)) return true;
        }
        return SendInput(s, native, WM_MOUSEMOVE, MouseKeys(me->buttons(), me->modifiers()), PointParam(p));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        UINT m = MouseMessage(e->type(), me->button());
        if (!m) return false;
        // Layer windows take focus on a press before the message is sent; native controls focus
        // themselves.
        if (!native && e->type() == QEvent::MouseButtonPress && (s->style & WS_CHILD) && w->focusPolicy() != Qt::NoFocus)
            w->setFocus(Qt::MouseFocusReason);
        CursorTargetScope target(w);
        return SendInput(s, native, m, MouseKeys(me->buttons(), me->modifiers()), PointParam(me->position().toPoint()));
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        // Only the vertical delta is used, in the high word of wParam, with the point in screen
        // coordinates.
        short delta = (short)we->angleDelta().y();
        return SendInput(s, native, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(we->buttons(), we->modifiers()), delta),
                         PointParam(we->globalPosition().toPoint()));
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        UINT vk = VirtualKeyFromQt(ke->key(), ke->modifiers());
        bool down = e->type() == QEvent::KeyPress;
        // A key without a virtual-key code (punctuation of some layouts, text input)
        // still types its character.
        bool typesText = down && !ke->text().isEmpty() && ke->text().at(0).isPrint();
        // A key with no virtual-key code and no printable text is left to Qt. Keys are sent with a
        // repeat count of 1, and WM_CHAR carries only the first character of the text.
        if (!vk && !typesText) return false;
        bool eaten = vk ? SendInput(s, native, down ? WM_KEYDOWN : WM_KEYUP, vk, 1) : false;
        // Checked again because the WM_KEYDOWN handler may have destroyed the window.
        if (down && State(h) && !ke->text().isEmpty() && ke->text().at(0).isPrint()) {
            if (!native || (s->perm && s->perm->HasMapEntry(WM_CHAR)))
                eaten = SendInput(s, native, WM_CHAR, ke->text().at(0).unicode(), 1) || eaten;
        }
        return eaten;
    }
    case QEvent::Resize: {
        // Ignored until creation completes. Otherwise the whole window is repainted with an erase,
        // and false lets Qt finish the resize.
        if (!s->created) return false;
        auto* re = static_cast<QResizeEvent*>(e);
        Invalidate(s, QRect(), true);
        UINT kind = w->isWindow() && w->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
        if (!native || (s->perm && s->perm->HasMapEntry(WM_SIZE)))
            Send(s, WM_SIZE, kind, MAKELPARAM(re->size().width(), re->size().height()));
        return false;
    }
    case QEvent::Move: {
        if (!s->created || (native && !(s->perm && s->perm->HasMapEntry(WM_MOVE)))) return false;
        // Top-level windows report their client-area position on screen; children report their
        // position in the parent.
        QPoint p = w->isWindow() ? w->geometry().topLeft() : w->pos();
        Send(s, WM_MOVE, 0, PointParam(p));
        return false;
    }
    case QEvent::WindowStateChange: {
        if (w->isWindow() && w->isMinimized()) Send(s, WM_SIZE, SIZE_MINIMIZED, 0);
        return false;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        bool in = e->type() == QEvent::FocusIn;
        if (!native || (s->perm && s->perm->HasMapEntry(in ? WM_SETFOCUS : WM_KILLFOCUS)))
            Send(s, in ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
        // Returns at once if the focus message destroyed the window. Otherwise the class's
        // notification goes to the parent when the class has one and either needs no style or the
        // window has that style.
        if (!State(h)) return true;
        const WndClass* c = s->cls;
        UINT code = in ? c->setFocusCode : c->killFocusCode;
        if (code && (!c->notifyStyle || (s->style & c->notifyStyle))) NotifyParent(s, code);
        return false;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (w->isWindow()) Send(s, WM_ACTIVATE, e->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        return false;
    case QEvent::Close: {
        // Qt never closes the window itself. The close goes through SC_CLOSE to WM_CLOSE, which
        // destroys generic windows and, for dialogs, posts IDCANCEL.
        e->ignore();
        Send(s, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    case QEvent::ContextMenu: {
        if (native && !(s->perm && s->perm->HasMapEntry(WM_CONTEXTMENU))) return false;
        auto* ce = static_cast<QContextMenuEvent*>(e);
        Send(s, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), PointParam(ce->globalPos()));
        return true;
    }
    case QEvent::Leave:
        NoteMouseLeft(s);
        return false;
    case QEvent::DragLeave:
        return RouteItemDrag(s, w, e);
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        if (RouteItemDrag(s, w, e)) return true;
        if (!(s->exStyle & WS_EX_ACCEPTFILES)) return false;
        auto* de = static_cast<QDropEvent*>(e);
        // A drag is accepted only when the window takes input and every URL is a local file.
        bool files = TakesInput(s) && de->mimeData() && de->mimeData()->hasUrls();
        if (files)
            for (const QUrl& u : de->mimeData()->urls())
                if (!u.isLocalFile()) files = false;
        if (files) de->acceptProposedAction();
        else de->ignore();
        return true;
    }
    case QEvent::Drop: {
        if (RouteItemDrag(s, w, e)) return true;
        if (!(s->exStyle & WS_EX_ACCEPTFILES)) return false;
        // Nothing is dropped on a disabled window or inside its thread's wait, whatever way
        // the drop came.
        if (!TakesInput(s)) {
            e->ignore();
            return true;
        }
        auto* de = static_cast<QDropEvent*>(e);
        auto* d = new DropData;
        for (const QUrl& u : de->mimeData()->urls())
            if (u.isLocalFile()) d->files.push_back(C(u.toLocalFile()));
        // The drop point is in widget coordinates.
        QPoint p = de->position().toPoint();
        d->pt = POINT{p.x(), p.y()};
        de->acceptProposedAction();
        Send(s, WM_DROPFILES, reinterpret_cast<WPARAM>(d), 0);
        return true;
    }
    default: return false;
    }
}

QWidget* CursorTarget() { return t_cursorTarget; }

// ---- the generic window procedure -------------------------------------------------------

LRESULT GenericProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!s) return 0;
    QWidget* w = s->widget;
    switch (msg) {
    case WM_SETTEXT:
        s->text = Q(reinterpret_cast<const char*>(lp));
        // A top-level window's title mirrors its text, and for such windows the two text queries
        // below read the title.
        if (w && w->isWindow()) w->setWindowTitle(s->text);
        return TRUE;
    case WM_GETTEXT: {
        CString t = C(w && w->isWindow() ? w->windowTitle() : s->text);
        return CopyOut(t, reinterpret_cast<char*>(lp), (int)wp);
    }
    case WM_GETTEXTLENGTH:
        return C(w && w->isWindow() ? w->windowTitle() : s->text).GetLength();
    case WM_SETFONT: {
        ApplyFont(s, reinterpret_cast<HFONT>(wp), lp != 0);
        return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETICON: {
        // ICON_SMALL uses slot 0, and any other value uses slot 1. The previous icon is returned.
        int i = wp == ICON_SMALL ? 0 : 1;
        HICON old = s->icons[i];
        s->icons[i] = reinterpret_cast<HICON>(lp);
        ApplyWindowIcon(s);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(s->icons[wp == ICON_SMALL ? 0 : 1]);
    case WM_CLOSE: DestroyWindowImpl(s); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off, as Win32 reserves them.
        switch (wp & 0xFFF0) {
        case SC_CLOSE: Send(s, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ::ShowWindow(s->hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ::ShowWindow(s->hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ::ShowWindow(s->hwnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_ERASEBKGND:
        if (!s->backing.isNull()) {
            QPainter p(&s->backing);
            // Fills the dirty area, or the whole image when nothing is dirty.
            p.fillRect(s->dirty.isEmpty() ? s->backing.rect() : s->dirty, EraseColor(s));
        }
        return TRUE;
    case WM_PAINT: return 0;
    case WM_SETREDRAW:
        s->redraw = wp != 0;
        if (w) w->setUpdatesEnabled(s->redraw);
        return 0;
    case WM_CONTEXTMENU:
        // A child passes the menu request to the nearest ancestor that has a window state. A
        // top-level window shows its system menu.
        if (w && !w->isWindow()) {
            if (WndState* p = NearestState(w->parentWidget()))
                return Send(p, WM_CONTEXTMENU, wp, lp);
            return 0;
        }
        ShowSystemMenu(s, QPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
    case WM_SETCURSOR: return FALSE;
    case WM_MOUSEACTIVATE: return 1;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_DROPFILES: return 0;
    case WM_QUERYDRAGICON: return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        return DefaultCtlColor(msg, reinterpret_cast<HDC>(wp));
    }
    default:
        // Input and focus messages that reach the default procedure set t_wantNative, so a native
        // control's own Qt handling still runs after its handler.
        if (msg == WM_MOUSEMOVE || (msg >= WM_LBUTTONDOWN && msg <= WM_MOUSEWHEEL) || msg == WM_KEYDOWN ||
            msg == WM_KEYUP || msg == WM_CHAR || msg == WM_SETFOCUS || msg == WM_KILLFOCUS || msg == WM_CONTEXTMENU)
            t_wantNative = true;
        return 0;
    }
}

LRESULT DialogProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    // The high word always reports DC_HASDEFID, even when defId is 0.
    case DM_GETDEFID: return MAKELONG(s->defId, DC_HASDEFID);
    case DM_SETDEFID: {
        s->defId = (UINT)wp;
        MarkDefaultButton(s, (UINT)wp);
        return TRUE;
    }
    case WM_CLOSE:
        ::PostMessage(s->hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(s->hwnd, IDCANCEL)));
        return 0;
    case WM_INITDIALOG: return TRUE;
    default: return GenericProc(s, msg, wp, lp);
    }
}

// Returns the number of bytes copied, without the terminator. A null buffer or a size of 0 or less
// gives 0. When text is cut, it backs up over UTF-8 continuation bytes. For example, "né" (bytes
// n, C3, A9) with max 3 copies only "n".
int CopyOut(const CString& s, LPTSTR buf, int max)
{
    if (!buf || max <= 0) return 0;
    int n = s.GetLength();
    if (n > max - 1) {
        n = max - 1;
        while (n > 0 && (((unsigned char)s[n]) & 0xC0) == 0x80) --n;  // never cut inside a character
    }
    std::memcpy(buf, (const char*)s, (size_t)n);
    buf[n] = 0;
    return n;
}

// Converts with factors of 6/4 horizontally and 13/8 vertically, rounding halves up and mirroring
// negatives. For example, 10 gives 15 horizontally and 16 vertically, and -10 gives -15
// horizontally.
int DluToPxX(int x) { return x >= 0 ? (x * 6 + 2) / 4 : -((-x * 6 + 2) / 4); }
int DluToPxY(int y) { return y >= 0 ? (y * 13 + 4) / 8 : -((-y * 13 + 4) / 8); }

bool ItalianUI() { return PRIMARYLANGID(GetThreadUILanguage()) == LANG_ITALIAN; }

QLocale ThreadLocale()
{
    // Italian (Italy) for an Italian UI language; US English otherwise.
    return ItalianUI() ? QLocale(QLocale::Italian, QLocale::Italy) : QLocale(QLocale::English, QLocale::UnitedStates);
}

void UseThreadLanguageInQt()
{
    if (!QCoreApplication::instance()) return;
    const QLocale locale = ThreadLocale();
    // The default is set only when it differs from the current one.
    if (QLocale() != locale) QLocale::setDefault(locale);
    // Installed only while the thread that shows a dialog is Italian: installing
    // or removing a translator tells every widget the language changed.
    static QTranslator* italian = nullptr;
    static bool installed = false;
    const bool want = ItalianUI();
    if (want == installed) return;
    if (want) {
        if (!italian) {
            italian = new QTranslator(QCoreApplication::instance());
            if (!italian->load("qtbase_it", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                std::fprintf(stderr, "vafx: Qt's Italian translation (qtbase_it.qm) is missing\n");
        }
        // A translation that failed to load is never installed, and installed stays false. The
        // loaded translator is kept, so the file is not read again.
        if (italian->isEmpty()) return;
        QCoreApplication::installTranslator(italian);
    } else {
        QCoreApplication::removeTranslator(italian);
    }
    installed = want;
}

}  // namespace vafx
