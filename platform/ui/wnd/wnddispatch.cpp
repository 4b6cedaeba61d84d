// Message dispatch: sending to a window's procedure, the message being handled, posted messages,
// and exceptions at the dispatch boundary.
#include "core/handover.h"
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/wndcoreimpl.h"

#include <QCoreApplication>

#include <cstdio>

namespace vafx {

// Head of a per-thread stack of CurrentMsg frames, one for each nested Send; null when nothing is
// being dispatched on this thread.
thread_local CurrentMsg* t_current = nullptr;

// Pushes a frame for the life of one procedure call and pops it on destruction, so once a nested
// Send returns, CurrentMessage shows the outer message again.
struct MsgScope {
    CurrentMsg cur;
    MsgScope(WndState* s, HWND h, UINT m, WPARAM w, LPARAM l)
    {
        // A sent message has no queue time or cursor position, so time and pt stay zero.
        cur.msg = MSG{h, m, w, l, 0, {0, 0}};
        cur.state = s;
        cur.prev = t_current;
        t_current = &cur;
    }
    ~MsgScope() { t_current = cur.prev; }
};

// Null outside any dispatch; the pointer stays valid only until the innermost Send returns.
const MSG* CurrentMessage() { return t_current ? &t_current->msg : nullptr; }

LRESULT Send(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!s) return 0;
    // Counting this dispatch keeps the WndState alive if the handler destroys its own window, so s
    // stays readable until the outermost dispatch ends.
    DepthGuard guard;
    LRESULT r = 0;
    HWND h = s->hwnd;
    auto call = [&] {
        MsgScope scope(s, h, msg, wp, lp);
        try {
            // A window with an attached CWnd gets the message through its WindowProc; one without
            // goes straight to its class procedure.
            if (s->perm)
                r = s->perm->WindowProc(msg, wp, lp);
            else
                r = CallClassProc(s, msg, wp, lp);
        } catch (...) {
            // The exception is reported and swallowed, so r stays 0 and the caller goes on as if
            // the handler had returned 0.
            ReportException(std::current_exception());
        }
    };
    // A window created by another logical thread runs its handler in that thread's context; with
    // threadId 0 it runs in the caller's.
    if (s->threadId && s->threadId != CurrentLogicalThread())
        WithThreadContext(s->threadId, call);
    else
        call();
    return r;
}

LRESULT CallClassProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    // With no class procedure, GenericProc answers and may receive a null s.
    if (!s || !s->cls || !s->cls->proc) return GenericProc(s, msg, wp, lp);
    return s->cls->proc(s, msg, wp, lp);
}

void NotifyParent(WndState* s, UINT code)
{
    // No notification while the layer changes the control itself (quiet > 0), during destruction,
    // or once the widget is gone.
    if (!s || s->quiet > 0 || s->destroying || !s->widget) return;
    if (!(s->style & WS_CHILD)) return;
    // The walk goes up Qt widget parents to the nearest one that has a window, skipping plain
    // widgets in between.
    WndState* parent = NearestState(s->widget->parentWidget());
    if (!parent) return;
    // The low word of wParam is the id and the high word is the code: id 1001 with code 5 gives
    // 0x000503E9; lParam is the control's handle.
    Send(parent, WM_COMMAND, MAKEWPARAM(s->id, code), reinterpret_cast<LPARAM>(s->hwnd));
}

void DeliverPosted(const MSG& m)
{
    // A message for a thread that waits is delivered once its wait has ended.
    DWORD thread = m.hwnd ? 0 : m.time;
    if (m.hwnd) {
        WndState* s = State(m.hwnd);
        if (!s) return;
        thread = s->threadId;
    }
    // A deferred delivery reruns this whole function, so the handle is looked up again and a
    // window destroyed meanwhile is dropped.
    if (DeferWhileWaiting(thread, [m] { DeliverPosted(m); })) return;
    DepthGuard guard;
    MSG msg = m;
    if (!msg.hwnd) {
        DeliverThreadMessage(msg);
        return;
    }
    WndState* s = State(msg.hwnd);
    if (!s) return;
    // A keyboard message goes first to PreTranslateMessage of the target and its parents; when
    // that returns true, the procedure never sees it.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        if (PreTranslateWalk(&msg)) return;
    }
    Send(s, msg.message, msg.wParam, msg.lParam);
}

bool PostMsg(const MSG& m)
{
    // Before the invoker exists, only the GUI thread may post, and it creates the application
    // first; another thread gets false and nothing is queued.
    if (!g_invoker) {
        if (!IsGuiThread()) return false;
        EnsureApplication();
    }
    auto* posted = new PostedEvent(m);
    HandOver(posted);
    // Qt takes ownership of the event; the invoker delivers it on the GUI thread.
    QCoreApplication::postEvent(g_invoker, posted);
    return true;
}

// ---- exceptions at the dispatch boundary
void ReportException(std::exception_ptr e)
{
    CString text = ExceptionText(e);
    // The text also goes to stderr, so it is kept even when nobody sees the box.
    std::fprintf(stderr, "vafx: exception in a message handler: %s\n", (const char*)text);
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

}  // namespace vafx
