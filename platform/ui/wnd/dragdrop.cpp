// Leaving a window and the in-program drag of a list item (see dragdrop.h).
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/testhooks.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <set>

namespace vafx {

namespace {

std::function<void(QDrag*)> g_itemDragHook;

// The private type of a dragged list item: "<list handle>:<item>".
const char* const kItemMime = "application/x-vornel-list-item";

std::set<HWND>& LeaveRequests()
{
    static std::set<HWND> requests;
    return requests;
}

struct ItemDrag {
    HWND source = nullptr;
    HWND top = nullptr;
    bool dropped = false;
};
ItemDrag* g_drag = nullptr;

bool IsItemDrag(QEvent* e)
{
    if (e->type() == QEvent::DragLeave)
        return g_drag != nullptr;
    auto* de = static_cast<QDropEvent*>(e);
    return g_drag && de->mimeData() && de->mimeData()->hasFormat(kItemMime);
}

LPARAM ClientPoint(const QPoint& p)
{
    return MAKELPARAM((WORD)(short)p.x(), (WORD)(short)p.y());
}

}  // namespace

void NoteMouseLeft(WndState* s)
{
    if (!s || !LeaveRequests().erase(s->hwnd))
        return;
    MSG m = {};
    m.hwnd = s->hwnd;
    m.message = WM_MOUSELEAVE;
    PostMsg(m);
}

bool RouteItemDrag(WndState* s, QWidget* w, QEvent* e)
{
    if (!IsItemDrag(e))
        return false;
    // A disabled window, or one whose thread waits, takes no item.
    if (e->type() != QEvent::DragLeave && !TakesInput(s)) {
        e->ignore();
        return true;
    }
    HWND h = s->hwnd;
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(e);
        de->acceptProposedAction();
        Send(s, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return true;
    }
    case QEvent::DragLeave:
        NoteMouseLeft(s);
        return true;
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        de->acceptProposedAction();
        g_drag->dropped = true;
        // As for every mouse message, the cursor is asked for before the button goes up.
        Send(s, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_LBUTTONUP));
        if (!State(h)) return true;
        Send(s, WM_LBUTTONUP, 0, ClientPoint(de->position().toPoint()));
        return true;
    }
    default:
        return false;
    }
}

void RunItemDrag(WndState* source, int item)
{
    if (!source || !source->widget || g_drag)
        return;
    QWidget* top = source->widget->window();
    ItemDrag drag;
    drag.source = source->hwnd;
    WndState* topState = NearestState(top);
    drag.top = topState ? topState->hwnd : nullptr;
    g_drag = &drag;

    // Every window of the source's top-level window takes the item while it is dragged
    // (an item view through its viewport).
    std::vector<std::pair<QPointer<QWidget>, bool>> accepting;
    for (WndState* s : AllStates()) {
        if (!s->widget || s->widget->window() != top)
            continue;
        std::vector<QWidget*> widgets{s->widget};
        if (auto* area = qobject_cast<QAbstractScrollArea*>(s->widget.data()))
            widgets.push_back(area->viewport());
        for (QWidget* w : widgets) {
            accepting.emplace_back(w, w->acceptDrops());
            w->setAcceptDrops(true);
        }
    }

    auto* mime = new QMimeData;
    mime->setData(kItemMime, QByteArray::number((qulonglong)(uintptr_t)source->hwnd) + ":" + QByteArray::number(item));
    QDrag* qdrag = new QDrag(source->widget);
    qdrag->setMimeData(mime);
    if (g_itemDragHook)
        g_itemDragHook(qdrag);
    else
        qdrag->exec(Qt::MoveAction | Qt::CopyAction);
    qdrag->deleteLater();

    for (auto& [widget, was] : accepting)
        if (widget)
            widget->setAcceptDrops(was);
    g_drag = nullptr;
    if (!drag.dropped) {
        // Dropped where no window of ours is: the top-level window sees the button go up.
        if (WndState* t = State(drag.top)) {
            QPoint p = t->widget ? t->widget->mapFromGlobal(QCursor::pos()) : QPoint();
            Send(t, WM_LBUTTONUP, 0, ClientPoint(p));
        }
    }
}

void SetItemDragHook(std::function<void(QDrag*)> hook)
{
    g_itemDragHook = std::move(hook);
}

}  // namespace vafx

using namespace vafx;

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t)
{
    if (!t || t->cbSize < sizeof(TRACKMOUSEEVENT) || !State(t->hwndTrack))
        return FALSE;
    if (t->dwFlags & TME_QUERY)
        return TRUE;
    if (t->dwFlags & TME_LEAVE) {
        if (t->dwFlags & TME_CANCEL)
            LeaveRequests().erase(t->hwndTrack);
        else
            LeaveRequests().insert(t->hwndTrack);
    }
    return TRUE;
}
