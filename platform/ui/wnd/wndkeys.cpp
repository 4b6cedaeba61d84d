// The keyboard: key presses offered to PreTranslateMessage, and virtual keys to and from Qt keys.
#include "core/handover.h"
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/wndcoreimpl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace vafx {

KeyFilter* g_keyFilter = nullptr;

// Returns TRUE as soon as a window eats the message, when a handler throws, or when the window
// whose handler just ran no longer exists afterwards. Returns FALSE once the walk passes a
// top-level window or a state without a widget.
BOOL PreTranslateWalk(MSG* pMsg)
{
    // From the target up to its top-level window, as the framework's message
    // loop offers a message to the windows that contain its target.
    for (WndState* s = State(pMsg->hwnd); s;) {
        // Only windows with a permanent CWnd are offered the message, but the walk still climbs
        // through windows that lack one.
        if (CWnd* w = s->perm) {
            BOOL eaten = FALSE;
            // The handle and thread id are copied before the call because the handler may destroy
            // the window and its state.
            HWND h = s->hwnd;
            DWORD tid = s->threadId;
            auto call = [&] {
                try {
                    eaten = w->PreTranslateMessage(pMsg);
                } catch (...) {
                    // An exception is reported and then counts as eaten, so the key is not
                    // processed any further.
                    ReportException(std::current_exception());
                    eaten = TRUE;
                }
            };
            // A window owned by another logical thread runs its handler inside that thread's
            // context. A thread id of 0 means the handler is called directly.
            if (tid && tid != CurrentLogicalThread())
                WithThreadContext(tid, call);
            else
                call();
            if (eaten) return TRUE;
            // The state is looked up again by handle, since the handler may have removed it.
            s = State(h);
            if (!s) return TRUE;  // destroyed by the handler
        }
        if (!s->widget || s->widget->isWindow()) break;
        // NearestState skips parent widgets that have no window state of their own.
        s = NearestState(s->widget->parentWidget());
    }
    return FALSE;
}

// Returning true means the key was eaten or already delivered here. Returning false lets Qt
// deliver the event as usual.
bool KeyFilter::eventFilter(QObject* obj, QEvent* e)
{
    TakeOver(e);  // the first look at an event a worker may have posted
    // bypass is above zero only while the clone below is being sent, so that delivery passes
    // through untouched.
    if (bypass > 0 || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    // The window of the widget, without leaving its top-level window: keys in a
    // message box or file dialog are theirs, not their owner's.
    WndState* s = nullptr;
    for (QWidget* p = w; p && !s; p = p->isWindow() ? nullptr : p->parentWidget()) s = StateOfWidget(p);
    if (!s) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    UINT vk = VirtualKeyFromQt(ke->key(), ke->modifiers());
    // Keys with no virtual-key mapping (VirtualKeyFromQt returns 0) reach Qt untranslated.
    if (!vk) return false;
    DepthGuard guard;
    // lParam has a repeat count of 1. Bit 30 is set for auto-repeat. A release sets bits 30 and
    // 31, so a plain key release gives 1 | 0xC0000000 = 0xC0000001.
    MSG msg{s->hwnd, e->type() == QEvent::KeyPress ? (UINT)WM_KEYDOWN : (UINT)WM_KEYUP, vk,
            (LPARAM)(1 | (ke->isAutoRepeat() ? (1 << 30) : 0) | (e->type() == QEvent::KeyRelease ? (3u << 30) : 0)),
            0, {0, 0}};
    // The widget is guarded because a PreTranslateMessage handler may delete it.
    QPointer<QWidget> target(w);
    if (PreTranslateWalk(&msg)) {
        e->accept();
        return true;
    }
    // If the target widget was destroyed during the walk, the event is swallowed.
    if (!target) return true;
    // Deliver the event ourselves so that its propagation to parents is not
    // translated a second time.
    std::unique_ptr<QEvent> copy(e->clone());
    ++bypass;
    QCoreApplication::sendEvent(target, copy.get());
    --bypass;
    // The clone's acceptance is copied back so the original event reports what the widget did with
    // it.
    e->setAccepted(copy->isAccepted());
    return true;
}

// Returns 0 for any key not listed; eventFilter treats that as "not a key to translate".
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    // The keypad modifier selects the numeric-pad codes, so keypad 7 gives VK_NUMPAD0 + 7, while
    // the top-row 7 gives '7'.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (mods & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    // The F keys are consecutive in both sets, so Key_F5 gives VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    // Backtab yields the same VK_TAB as Tab.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Plus: return (mods & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (mods & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    // The asterisk maps to VK_MULTIPLY whether or not it came from the keypad.
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Slash: return (mods & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Period: return (mods & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    default: return 0;
    }
}

// A partial inverse of VirtualKeyFromQt that returns 0 for unlisted codes. Numpad digits come back
// as plain digit keys, only F1 to F12 are mapped, and punctuation, lock and OEM keys have no Qt
// key here.
int QtKeyFromVirtualKey(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (int)(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (int)(vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (int)(vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (int)(vk - VK_F1);
    switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_SPACE: return Qt::Key_Space;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    default: return 0;
    }
}

}  // namespace vafx
