// Modal windows as Windows runs them: a modal dialog or box disables the top-level
// window of its owner only, for its life, and the other windows (those of other
// logical threads among them) stay usable. The end of the program's main dialog ends
// every modal loop opened above its own, each as if cancelled; the end of a window or
// of a logical thread ends the questions it holds, and the window goes once their calls
// have returned.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace vafx {

namespace {

// The modal loops running on the GUI thread, the innermost last.
std::vector<ModalScope*> g_modalLoops;
// Windows whose end waits for the questions they held.
std::vector<HWND> g_pendingEnds;
bool g_tryScheduled = false;

WndState* TopLevelState(HWND h)
{
    WndState* s = State(h);
    while (s && (s->style & WS_CHILD) && s->widget) s = NearestState(s->widget->parentWidget());
    return s;
}

// The window a window belongs to: a control's parent, a top-level window's owner.
WndState* Up(WndState* s)
{
    if (!(s->style & WS_CHILD)) return State(s->owner);
    return s->widget ? NearestState(s->widget->parentWidget()) : nullptr;
}

// Whether `w` is `h`, a window inside it or one it owns, however deep.
bool Within(HWND w, HWND h)
{
    if (!h) return false;
    int depth = 0;  // an owner chain that loops ends somewhere
    for (WndState* s = State(w); s && depth < 64; s = Up(s), ++depth)
        if (s->hwnd == h) return true;
    return false;
}

}  // namespace

HWND ModalOwner(HWND given, const CWnd* self)
{
    HWND h = given;
    if (!h) {
        CWnd* main = AfxGetMainWnd();
        if (self && main == self) return nullptr;  // the thread's main window has no owner
        WndState* active = NearestState(QApplication::activeWindow());
        if (active && active->threadId == CurrentLogicalThread()) h = active->hwnd;
        else if (main) h = main->GetSafeHwnd();
    }
    WndState* s = TopLevelState(h);
    return s ? s->hwnd : nullptr;
}

HWND CommonDialogOwner(CWnd* parent) { return ModalOwner(parent ? parent->GetSafeHwnd() : nullptr); }

ModalScope::ModalScope(const void* key, HWND owner, QWidget* window, std::function<void()> cancel)
    : m_key(key), m_cancel(std::move(cancel)), m_heldBy(owner), m_thread(CurrentLogicalThread()), m_window(window)
{
    g_modalLoops.push_back(this);
    if (owner && ::IsWindowEnabled(owner)) {
        if (QWidget* top = TopWidget(State(owner))) m_focus = top->focusWidget();
        ::EnableWindow(owner, FALSE);
        m_owner = owner;
    }
}

ModalScope::~ModalScope()
{
    g_modalLoops.erase(std::find(g_modalLoops.begin(), g_modalLoops.end(), this));
    // A window whose end waited for this question may go once the handler that asked returns.
    if (!g_pendingEnds.empty()) TryPendingWindowEnds();
    if (!m_owner || !::IsWindow(m_owner)) return;
    ::EnableWindow(m_owner, TRUE);
    if (m_focus && m_focus->isEnabled()) m_focus->setFocus(Qt::OtherFocusReason);
}

bool ModalScope::Ending()
{
    return std::any_of(g_modalLoops.begin(), g_modalLoops.end(), [](const ModalScope* m) { return m->m_ending; });
}

bool ModalScope::Refused(HWND owner)
{
    if (Ending() || LogicalThreadEnding(CurrentLogicalThread())) return true;
    int depth = 0;
    for (WndState* s = State(owner); s && depth < 64; s = Up(s), ++depth)
        if (s->destroyPending) return true;
    return false;
}

void ModalScope::EndLoopsAbove(const void* key)
{
    auto at = std::find_if(g_modalLoops.begin(), g_modalLoops.end(), [key](const ModalScope* m) { return m->m_key == key; });
    if (at == g_modalLoops.end()) return;
    (*at)->m_ending = true;
    // Innermost first; the loops end as the calls below them return.
    std::vector<std::function<void()>> cancels;
    for (auto it = g_modalLoops.end(); it != at + 1;) cancels.push_back((*--it)->m_cancel);
    for (auto& cancel : cancels) cancel();
}

// Cancels the loops `pick` chooses, innermost first; whether there was one. A loop opened
// above them for another window (a question of the main window asked meanwhile) stays:
// they return once it has.
bool ModalScope::CancelWhere(const std::function<bool(const ModalScope&)>& pick)
{
    std::vector<std::function<void()>> cancels;
    for (auto it = g_modalLoops.rbegin(); it != g_modalLoops.rend(); ++it)
        if (pick(**it)) cancels.push_back((*it)->m_cancel);
    for (auto& cancel : cancels) cancel();
    return !cancels.empty();
}

bool ModalScope::Holds(HWND h)
{
    return std::any_of(g_modalLoops.begin(), g_modalLoops.end(), [h](const ModalScope* m) { return Within(m->m_heldBy, h); });
}

bool ModalScope::EndQuestionsOf(HWND h)
{
    return CancelWhere([h](const ModalScope& m) { return Within(m.m_heldBy, h); });
}

void ModalScope::EndQuestionsOfThread(DWORD thread)
{
    CancelWhere([thread](const ModalScope& m) { return m.m_thread == thread; });
}

void ModalScope::ActivateQuestionOf(HWND owner)
{
    for (auto it = g_modalLoops.rbegin(); it != g_modalLoops.rend(); ++it) {
        QWidget* w = (*it)->m_window;
        if ((*it)->m_owner != owner || !w || !w->isVisible()) continue;
        w->raise();
        w->activateWindow();
        return;
    }
}

void DestroyWhenQuestionsEnded(HWND h)
{
    if (std::find(g_pendingEnds.begin(), g_pendingEnds.end(), h) == g_pendingEnds.end()) g_pendingEnds.push_back(h);
}

// Each window whose end waited: gone when it is free. Later than now, never inside the
// call that let it free: the caller may still read the window's state on its way out.
void TryPendingWindowEnds()
{
    if (g_pendingEnds.empty() || g_tryScheduled) return;
    g_tryScheduled = true;
    QTimer::singleShot(0, qApp, [] {
        g_tryScheduled = false;
        std::vector<HWND> pending = std::move(g_pendingEnds);
        g_pendingEnds.clear();
        for (HWND h : pending) {
            WndState* s = State(h);
            if (!s || !s->destroyPending) continue;
            if (ModalScope::Holds(h) || LogicalThreadRuns(s->threadId)) {
                g_pendingEnds.push_back(h);
                continue;
            }
            s->destroyPending = false;
            DestroyWindowImpl(s);
        }
    });
}

int RunModalQtDialog(QDialog& dlg, HWND owner)
{
    if (ModalScope::Refused(owner)) return QDialog::Rejected;
    ModalScope scope(&dlg, owner, &dlg, [&dlg] { dlg.reject(); });
    // Not modal to Qt, which would block every window, or the owner's whole chain of
    // parents (a tool window's parent is the main window): the owner alone is disabled.
    dlg.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&dlg, &QDialog::finished, &loop, [&loop] { loop.exit(); });
    dlg.show();
    if (dlg.isVisible()) loop.exec(QEventLoop::DialogExec);
    return dlg.result();
}

}  // namespace vafx
