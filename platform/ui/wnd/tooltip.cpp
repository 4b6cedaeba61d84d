// The tool tip control: its tools live in the window's record; Qt's tool tip
// shows a tool's text when Qt asks a tool's widget for its tip.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QHelpEvent>
#include <QToolTip>

#include <cstring>

namespace vafx {
namespace {

// One registered tool. A tool's identity is its window, its id and whether it covers the whole
// window, as Matches compares them. The rect is in the client coordinates of that window and is
// read only when wholeWindow is false.
struct Tool {
    HWND hwnd = nullptr;     // the window the tool lies in
    UINT_PTR id = 0;
    bool wholeWindow = false;  // TTF_IDISHWND: the whole client area of `id`
    QRect rect;
    QString text;
};

// Installed on the widget of every watched tool window. It answers Qt's ToolTip events from the
// tip's tool list. The list is looked up through the handle on each event, so a tip window that is
// gone yields no state and the event passes on.
class TipFilter : public QObject {
public:
    explicit TipFilter(HWND tip) : m_tip(tip) {}
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    HWND m_tip;
};

// The tip window's record. The filter is made on the first successful TTM_ADDTOOL and shared by
// every widget it watches.
struct TipData : ClassData {
    std::vector<Tool> tools;
    bool active = true;
    std::unique_ptr<TipFilter> filter;
};

// For a whole-window tool the id carries the window handle, so events arrive at the widget of
// `id`, not of `hwnd`.
HWND ToolWindow(const Tool& t) { return t.wholeWindow ? reinterpret_cast<HWND>(t.id) : t.hwnd; }

// A null TOOLINFO matches nothing. The flag must agree too, so the same number used as an id and
// as a window handle names two different tools.
bool Matches(const Tool& t, const TOOLINFO* ti)
{
    if (!ti) return false;
    bool byWindow = (ti->uFlags & TTF_IDISHWND) != 0;
    return t.hwnd == ti->hwnd && t.id == ti->uId && t.wholeWindow == byWindow;
}

// Returns the first match in list order. TTM_ADDTOOL overwrites an existing match instead of
// appending, so there is at most one.
Tool* FindTool(TipData* d, const TOOLINFO* ti)
{
    for (Tool& t : d->tools)
        if (Matches(t, ti)) return &t;
    return nullptr;
}

// A null pointer, the callback marker and a resource id all become an empty text, which the filter
// treats as no tip.
QString TextOf(const TOOLINFO* ti)
{
    if (!ti->lpszText || ti->lpszText == LPSTR_TEXTCALLBACK || IS_INTRESOURCE(ti->lpszText)) return QString();
    return Q(ti->lpszText);
}

// Walks the tools in list order. The first tool whose widget is `obj` and whose area holds the
// mouse decides: it shows its text or hides the tip. The event is consumed either way, so the
// widget's own Qt tool tip never appears.
bool TipFilter::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() != QEvent::ToolTip) return false;
    WndState* tip = State(m_tip);
    auto* w = qobject_cast<QWidget*>(obj);
    if (!tip || !w) return false;
    auto* d = tip->Data<TipData>();
    auto* he = static_cast<QHelpEvent*>(e);
    for (const Tool& t : d->tools) {
        WndState* s = State(ToolWindow(t));
        if (!s || s->widget != w) continue;
        QRect r = t.wholeWindow ? w->rect() : t.rect;
        if (!r.contains(he->pos())) continue;
        // Stops at the first hit tool even when it has no text, so a later overlapping tool with
        // text is not tried.
        if (!d->active || t.text.isEmpty()) break;
        QString text = t.text;
        // Removes every ampersand, e.g. "&Open" becomes "Open".
        if (!(tip->style & TTS_NOPREFIX)) text.remove(QLatin1Char('&'));
        // Passing r makes Qt hide the tip once the mouse leaves the tool's area.
        QToolTip::showText(he->globalPos(), text, w, r);
        return true;
    }
    QToolTip::hideText();
    e->ignore();
    return true;
}

// Removing the filter before installing it keeps a single installation per widget, however many
// tools of that window are added.
void Watch(WndState* tip, const Tool& t)
{
    auto* d = tip->Data<TipData>();
    if (!d->filter) d->filter = std::make_unique<TipFilter>(tip->hwnd);
    WndState* s = State(ToolWindow(t));
    // A tool whose window has no widget stays in the list but never shows.
    if (!s || !s->widget) return;
    s->widget->removeEventFilter(d->filter.get());
    s->widget->installEventFilter(d->filter.get());
    // The attribute lets tips show while the window is inactive. It is set only for TTS_ALWAYSTIP
    // tips and is never cleared here.
    if (tip->style & TTS_ALWAYSTIP) s->widget->setAttribute(Qt::WA_AlwaysShowToolTips);
}

LRESULT TipProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<TipData>();
    auto* ti = reinterpret_cast<TOOLINFO*>(lp);
    switch (msg) {
    case TTM_ACTIVATE:
        // Deactivating only stops showing tips; the tools are kept.
        d->active = wp != 0;
        if (!d->active) QToolTip::hideText();
        return 0;
    case TTM_ADDTOOL: {
        if (!ti) return FALSE;
        Tool t;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.wholeWindow = (ti->uFlags & TTF_IDISHWND) != 0;
        // RECT edges are exclusive and QRect's corner points are inclusive, e.g. {0,0,10,20}
        // becomes (0,0)-(9,19), 10 wide and 20 high.
        t.rect = QRect(QPoint(ti->rect.left, ti->rect.top), QPoint(ti->rect.right - 1, ti->rect.bottom - 1));
        t.text = TextOf(ti);
        // Checked before storing, so a tool whose window does not exist is refused and nothing
        // changes.
        if (!State(ToolWindow(t))) return FALSE;
        if (Tool* old = FindTool(d, ti))
            *old = t;
        else
            d->tools.push_back(t);
        Watch(s, t);
        return TRUE;
    }
    case TTM_DELTOOL:
        // Only the first match is erased; the filter stays installed on the widget.
        for (auto it = d->tools.begin(); it != d->tools.end(); ++it) {
            if (Matches(*it, ti)) {
                d->tools.erase(it);
                break;
            }
        }
        return 0;
    case TTM_NEWTOOLRECT:
        if (Tool* t = FindTool(d, ti))
            t->rect = QRect(QPoint(ti->rect.left, ti->rect.top), QPoint(ti->rect.right - 1, ti->rect.bottom - 1));
        return 0;
    case TTM_UPDATETIPTEXT:
        if (Tool* t = FindTool(d, ti)) t->text = TextOf(ti);
        return 0;
    case TTM_GETTEXT: {
        // wp is the buffer size in bytes; 0 falls back to 80. An unknown tool yields an empty
        // string.
        if (!ti || !ti->lpszText) return 0;
        Tool* t = FindTool(d, ti);
        // The caller's buffer holds 80 bytes, as the control promises.
        return CopyOut(t ? C(t->text) : CString(), ti->lpszText, wp ? (int)wp : 80);
    }
    case TTM_GETTOOLCOUNT: return (LRESULT)d->tools.size();
    case TTM_RELAYEVENT:
    // Both messages are accepted and change nothing.
    case TTM_SETDELAYTIME: return 0;
    case TTM_POP: QToolTip::hideText(); return 0;
    default: return GenericProc(s, msg, wp, lp);
    }
}

// The control's own widget draws nothing; tips appear through QToolTip over the tools' widgets.
QWidget* CreateTip(WndState* s, QWidget* parent)
{
    auto* w = new QWidget(parent);
    s->widget = w;
    return w;
}

// Every CToolTipCtrl call builds its TOOLINFO here, so Matches finds tools added earlier. Id 0
// gives a whole-window tool keyed by the window's parent (or the window itself when it has none),
// e.g. a button gives hwnd = its dialog and uId = the button's handle.
TOOLINFO MakeInfo(CWnd* pWnd, UINT_PTR id)
{
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    if (id == 0) {
        // A tool without an id is the window itself.
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = h ? ::GetParent(h) : nullptr;
        if (!ti.hwnd) ti.hwnd = h;
        ti.uId = reinterpret_cast<UINT_PTR>(h);
    } else {
        ti.hwnd = h;
        ti.uId = id;
    }
    return ti;
}

}  // namespace

const WndClass kToolTip = {TOOLTIPS_CLASS, TipProc, CreateTip, 0, 0, 0, 0};

}  // namespace vafx

using namespace vafx;

// A zero-sized popup owned by the parent window.
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

// Without a rectangle nIDTool is ignored and the tool is the whole window. With a rectangle and id
// 0 the tool is also the whole window, and the rectangle is stored but not used for hit testing.
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFO ti = MakeInfo(pWnd, lpRectTool ? nIDTool : 0);
    if (lpRectTool) ti.rect = *lpRectTool;
    ti.lpszText = const_cast<LPSTR>(lpszText);
    return (BOOL)SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti = MakeInfo(pWnd, nIDTool);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TOOLINFO ti = MakeInfo(pWnd, nIDTool);
    if (lpRect) ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti = MakeInfo(pWnd, nIDTool);
    ti.lpszText = const_cast<LPSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

// The 256-byte buffer size goes in wp, so the copy is bounded by it and not by the 80-byte
// default.
void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    char buf[256] = {};
    TOOLINFO ti = MakeInfo(pWnd, nIDTool);
    ti.lpszText = buf;
    SendMessage(TTM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(&ti));
    str = buf;
}

int CToolTipCtrl::GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
void CToolTipCtrl::RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
void CToolTipCtrl::Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }
