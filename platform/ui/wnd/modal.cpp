// Modal windows as Windows runs them: a modal dialog or box disables the top-level
// window of its owner only, for its life, and the other windows (those of other
// logical threads among them) stay usable. The end of the program's main dialog ends
// every modal loop opened above its own, each as if cancelled.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>

#include <algorithm>

namespace vafx {

namespace {

// The modal loops running on the GUI thread, the innermost last.
std::vector<ModalScope*> g_modalLoops;

WndState* TopLevelState(HWND h)
{
    WndState* s = State(h);
    while (s && (s->style & WS_CHILD) && s->widget) s = NearestState(s->widget->parentWidget());
    return s;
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
    : m_key(key), m_cancel(std::move(cancel))
{
    g_modalLoops.push_back(this);
    if (owner && ::IsWindowEnabled(owner)) {
        // Qt takes the focus out of a window it disables: the control that had it gets it back.
        if (QWidget* top = TopWidget(State(owner))) m_focus = top->focusWidget();
        ::EnableWindow(owner, FALSE);
        m_owner = owner;
    }
    // Qt disables the windows a disabled window holds, the modal window among them.
    if (window && !window->isEnabled()) window->setEnabled(true);
}

ModalScope::~ModalScope()
{
    g_modalLoops.erase(std::find(g_modalLoops.begin(), g_modalLoops.end(), this));
    if (!m_owner || !::IsWindow(m_owner)) return;
    ::EnableWindow(m_owner, TRUE);
    if (m_focus && m_focus->isEnabled()) m_focus->setFocus(Qt::OtherFocusReason);
}

bool ModalScope::Ending()
{
    return std::any_of(g_modalLoops.begin(), g_modalLoops.end(), [](const ModalScope* m) { return m->m_ending; });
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

int RunModalQtDialog(QDialog& dlg, HWND owner)
{
    if (ModalScope::Ending()) return QDialog::Rejected;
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
