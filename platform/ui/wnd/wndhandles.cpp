// Window handles: the tables from handles and widgets to window state, and freeing a window's state.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/wndcoreimpl.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace vafx {

thread_local bool t_wantNative = false;
thread_local bool t_tableOwner = false;

namespace {
std::mutex g_handleMutex;
// The tables are never destroyed: windows still open when the process ends (a program
// that exits from inside a dialog) stay reachable, and nothing that runs at exit finds
// a table already torn down.
std::unordered_map<HWND, WndState*>& g_handles = *new std::unordered_map<HWND, WndState*>;
std::unordered_map<const QWidget*, WndState*>& g_widgets = *new std::unordered_map<const QWidget*, WndState*>;
uintptr_t g_nextHandle = 0x10010;
int g_depth = 0;                       // dispatches in progress on the GUI thread
std::vector<WndState*>& g_graveyard = *new std::vector<WndState*>;  // destroyed while a dispatch was running

template <typename Key>
WndState* Find(const std::unordered_map<Key, WndState*>& table, Key key)
{
    if (!key) return nullptr;
    std::unique_lock<std::mutex> lock(g_handleMutex, std::defer_lock);
    if (!t_tableOwner) lock.lock();
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}
}  // namespace

WndState* State(HWND h) { return Find(g_handles, h); }

WndState* StateOfWidget(const QWidget* w) { return Find(g_widgets, w); }

WndState* NearestState(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (WndState* s = StateOfWidget(w)) return s;
    return nullptr;
}

void RegisterHandle(WndState* s)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    s->hwnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    g_handles[s->hwnd] = s;
}

void RegisterWidget(WndState* s, QWidget* w)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    s->widget = w;
    g_widgets[w] = s;
}

static void FreeState(WndState* s)
{
    if (s->temp) s->temp->m_hWnd = nullptr;
    if (s->scrollTemp) s->scrollTemp->m_hWnd = nullptr;
    // Deleted only now, once no dispatch of the window (or of its controls) can still draw with it.
    if (s->ownFont) ::DeleteObject(s->ownFont);
    delete s;
}

void UnregisterHandle(WndState* s)
{
    {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        s->unregistered = true;
        g_handles.erase(s->hwnd);
        if (s->widget) g_widgets.erase(s->widget.data());
    }
    if (g_depth > 0)
        g_graveyard.push_back(s);
    else
        FreeState(s);
}

std::vector<WndState*> AllStates()
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    std::vector<WndState*> v;
    v.reserve(g_handles.size());
    for (auto& kv : g_handles) v.push_back(kv.second);
    return v;
}

DepthGuard::DepthGuard() { ++g_depth; }

DepthGuard::~DepthGuard()
{
    if (--g_depth == 0 && !g_graveyard.empty()) {
        auto dead = std::move(g_graveyard);
        g_graveyard.clear();
        for (WndState* s : dead) FreeState(s);
    }
}

std::vector<WndState*> Children(WndState* s)
{
    std::vector<WndState*> out;
    if (!s || !s->widget) return out;
    for (QObject* o : s->widget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        if (WndState* c = StateOfWidget(w)) out.push_back(c);
    }
    return out;
}

}  // namespace vafx
