// Menus and the system menu offered in a window's context menu.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/testhooks.h"

#include <QAction>
#include <QMenu>

#include <memory>
#include <mutex>
#include <set>

namespace vafx {

// One entry of a menu. Separators added through AppendMenu store empty text, and popups keep the
// submenu's handle in id.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;  // command id, or the HMENU of a popup
    CString text;
};

// The object behind each HMENU; the handle is this struct's address cast to HMENU. permanent is
// the CMenu that attached the handle and owns it. temporary is the one wrapper FromHandle makes
// when no permanent one exists; it is freed together with this data.
struct MenuData {
    std::vector<MenuItem> items;
    bool system = false;
    HWND owner = nullptr;
    CMenu* permanent = nullptr;
    std::unique_ptr<CMenu> temporary;
};

namespace {
std::mutex g_menuMutex;
// Every live menu. A handle is used only after it is found here, so null, freed or foreign handles
// make the calls fail instead of being dereferenced.
std::set<MenuData*> g_menus;
}  // namespace

// The pointer is only compared against the set, never read, before it is known to be live.
static MenuData* ToMenu(HMENU h)
{
    auto* d = reinterpret_cast<MenuData*>(h);
    std::lock_guard<std::mutex> lock(g_menuMutex);
    return g_menus.count(d) ? d : nullptr;
}

static HMENU NewMenu()
{
    auto* d = new MenuData;
    std::lock_guard<std::mutex> lock(g_menuMutex);
    g_menus.insert(d);
    return reinterpret_cast<HMENU>(d);
}

// The menu leaves the registry before its popups are freed. A popup that refers back to a menu
// already being freed then fails ToMenu and is not freed twice. Wrappers get m_hMenu cleared so
// they no longer reach the deleted data.
static void FreeMenu(MenuData* d)
{
    {
        std::lock_guard<std::mutex> lock(g_menuMutex);
        g_menus.erase(d);
    }
    for (MenuItem& it : d->items)
        if (it.flags & MF_POPUP)
            if (MenuData* sub = ToMenu(reinterpret_cast<HMENU>(it.id))) FreeMenu(sub);
    if (d->temporary) d->temporary->m_hMenu = nullptr;
    if (d->permanent) d->permanent->m_hMenu = nullptr;
    delete d;
}

// By position, the index is returned if it is in range. By command, the first item that is neither
// popup nor separator with that id is returned, so popups and separators are found only by
// position. Returns -1 when nothing matches.
static int FindItem(MenuData* d, UINT pos, UINT flags)
{
    if (flags & MF_BYPOSITION) return pos < d->items.size() ? (int)pos : -1;
    for (size_t i = 0; i < d->items.size(); ++i)
        if (!(d->items[i].flags & MF_POPUP) && !(d->items[i].flags & MF_SEPARATOR) && d->items[i].id == pos) return (int)i;
    return -1;
}

// Builds a Qt menu; chosen actions carry the command id in their data.
static void Fill(QMenu* q, MenuData* d)
{
    // A popup whose handle is no longer live still shows as an empty submenu.
    for (const MenuItem& it : d->items) {
        if (it.flags & MF_SEPARATOR) {
            q->addSeparator();
            continue;
        }
        if (it.flags & MF_POPUP) {
            QMenu* sub = q->addMenu(Q(it.text));
            if (MenuData* sd = ToMenu(reinterpret_cast<HMENU>(it.id))) Fill(sub, sd);
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            continue;
        }
        QAction* a = q->addAction(Q(it.text));
        a->setData(QVariant::fromValue<qulonglong>(it.id));
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

// When set, RunMenu offers the choices to this hook first. If it returns true, its answer is used
// and no menu is shown.
static MenuHook g_menuHook = nullptr;
void SetMenuHook(MenuHook hook) { g_menuHook = hook; }

// Flattens the menu into its selectable commands. A grayed or disabled popup is skipped whole,
// because that test comes before the popup test.
static void Choices(MenuData* d, std::vector<MenuChoice>& out)
{
    for (const MenuItem& it : d->items) {
        if (it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) continue;
        if (it.flags & MF_POPUP) {
            if (MenuData* sub = ToMenu(reinterpret_cast<HMENU>(it.id))) Choices(sub, out);
            continue;
        }
        out.push_back({(UINT)it.id, it.text});
    }
}

// Returns the chosen command id, or 0 when the menu is dismissed. A command with id 0 therefore
// reads as no choice.
static UINT RunMenu(MenuData* d, const QPoint& at, QWidget* parent)
{
    if (g_menuHook) {
        std::vector<MenuChoice> items;
        Choices(d, items);
        UINT chosen = 0;
        if (g_menuHook(items, chosen)) return chosen;
    }
    QMenu q(parent);
    Fill(&q, d);
    QAction* chosen = q.exec(at);
    return chosen ? (UINT)chosen->data().toULongLong() : 0;
}

// The system menu of a window: the standard commands and what the program added.
static MenuData* SystemMenuOf(WndState* s, bool create)
{
    // Built once per window. Size, minimize and maximize follow the style at that moment, so later
    // style changes show only after the menu is dropped with GetSystemMenu(TRUE). ItalianUI picks
    // the language of the texts.
    if (!s->sysMenu && create) {
        s->sysMenu = std::make_unique<CMenu>();
        s->sysMenu->CreatePopupMenu();
        MenuData* d = ToMenu(s->sysMenu->m_hMenu);
        d->system = true;
        d->owner = s->hwnd;
        bool it = ItalianUI();
        d->items.push_back({MF_STRING, SC_RESTORE, it ? "&Ripristina" : "&Restore"});
        d->items.push_back({MF_STRING, SC_MOVE, it ? "&Sposta" : "&Move"});
        if (s->style & WS_THICKFRAME) d->items.push_back({MF_STRING, SC_SIZE, it ? "&Ridimensiona" : "&Size"});
        if (s->style & WS_MINIMIZEBOX) d->items.push_back({MF_STRING, SC_MINIMIZE, it ? "Riduci a &icona" : "Mi&nimize"});
        if (s->style & WS_MAXIMIZEBOX) d->items.push_back({MF_STRING, SC_MAXIMIZE, it ? "Ingr&andisci" : "Ma&ximize"});
        d->items.push_back({MF_SEPARATOR, 0, ""});
        d->items.push_back({MF_STRING, SC_CLOSE, it ? "&Chiudi\tAlt+F4" : "&Close\tAlt+F4"});
    }
    return s->sysMenu ? ToMenu(s->sysMenu->m_hMenu) : nullptr;
}

void ShowSystemMenu(WndState* s, const QPoint& global)
{
    if (!s || !(s->style & WS_SYSMENU)) return;
    MenuData* d = SystemMenuOf(s, true);
    if (!d) return;
    // The handle is kept because the menu runs modally. The window may be destroyed meanwhile, so
    // State(h) is looked up again before sending, rather than using s.
    HWND h = s->hwnd;
    UINT cmd = RunMenu(d, global, s->widget);
    // The command arrives as WM_SYSCOMMAND, with the screen point packed into lParam.
    if (cmd && State(h)) Send(State(h), WM_SYSCOMMAND, cmd, MAKELPARAM(global.x(), global.y()));
}

}  // namespace vafx

using namespace vafx;

HMENU CreatePopupMenu() { return NewMenu(); }
HMENU CreateMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU hMenu)
{
    MenuData* d = ToMenu(hMenu);
    if (!d) return FALSE;
    FreeMenu(d);
    return TRUE;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem)
{
    MenuData* d = ToMenu(hMenu);
    if (!d) return FALSE;
    d->items.push_back({uFlags, uIDNewItem, (uFlags & MF_SEPARATOR) ? "" : (lpNewItem ? lpNewItem : "")});
    return TRUE;
}

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert)
{
    // Runs on the GUI thread. bRevert discards the menu along with anything the program added and
    // returns null; the next call rebuilds the standard items.
    return OnGui([&]() -> HMENU {
        WndState* s = State(hWnd);
        if (!s || !(s->style & WS_SYSMENU)) return nullptr;
        if (bRevert) {
            s->sysMenu.reset();
            return nullptr;
        }
        SystemMenuOf(s, true);
        return s->sysMenu->m_hMenu;
    });
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*)
{
    // With TPM_RETURNCMD the chosen id (0 if none) is returned and nothing is posted. Otherwise
    // WM_COMMAND is posted unless TPM_NONOTIFY is set or the window is gone, and TRUE is returned
    // even when nothing was chosen.
    return OnGui([&]() -> BOOL {
        MenuData* d = ToMenu(hMenu);
        if (!d) return FALSE;
        WndState* s = State(hWnd);
        UINT cmd = RunMenu(d, QPoint(x, y), s ? s->widget.data() : nullptr);
        if (uFlags & TPM_RETURNCMD) return (BOOL)cmd;
        if (cmd && State(hWnd) && !(uFlags & TPM_NONOTIFY)) ::PostMessage(hWnd, WM_COMMAND, cmd, 0);
        return TRUE;
    });
}

CMenu::CMenu() = default;
CMenu::~CMenu()
{
    // Only menus this object created or attached are destroyed; FromHandle's wrappers have m_owned
    // false.
    if (m_owned && m_hMenu) DestroyMenu();
}

HMENU CMenu::GetSafeHmenu() const
{
    const CMenu* volatile self = this;
    return self ? self->m_hMenu : nullptr;
}

// Returns the attached CMenu if there is one. Otherwise it returns a single temporary wrapper, the
// same pointer on every call, which lives until the menu is freed and must not be deleted by the
// caller.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
    MenuData* d = ToMenu(hMenu);
    if (!d) return nullptr;
    if (d->permanent) return d->permanent;
    if (!d->temporary) {
        d->temporary = std::make_unique<CMenu>();
        d->temporary->m_hMenu = hMenu;
    }
    return d->temporary.get();
}

// Fails if this object already holds a handle or the handle is not live. An existing permanent
// wrapper is replaced, not checked.
BOOL CMenu::Attach(HMENU hMenu)
{
    MenuData* d = ToMenu(hMenu);
    if (!d || m_hMenu) return FALSE;
    d->permanent = this;
    m_hMenu = hMenu;
    m_owned = true;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    // permanent is cleared only when it is this object, so detaching a stale wrapper leaves the
    // real owner in place.
    if (MenuData* d = ToMenu(h); d && d->permanent == this) d->permanent = nullptr;
    m_hMenu = nullptr;
    m_owned = false;
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::DestroyMenu()
{
    // Detaches first, so this object holds no handle even when the handle is no longer live and
    // FALSE is returned.
    HMENU h = Detach();
    return h ? ::DestroyMenu(h) : FALSE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) { return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem); }

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuData* d = ToMenu(m_hMenu);
    if (!d) return FALSE;
    // Position (UINT)-1, an out-of-range position or an unknown command all append. Otherwise the
    // new item goes before the found one. MF_BYPOSITION only selects the lookup and is not stored.
    int at = nPosition == (UINT)-1 ? (int)d->items.size() : FindItem(d, nPosition, nFlags);
    if (at < 0) at = (int)d->items.size();
    d->items.insert(d->items.begin() + at, MenuItem{nFlags & ~(UINT)MF_BYPOSITION, nIDNewItem, lpszNewItem ? lpszNewItem : ""});
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuData* d = ToMenu(m_hMenu);
    int at = d ? FindItem(d, nPosition, nFlags) : -1;
    if (at < 0) return FALSE;
    // The whole item is replaced. A popup it held is not destroyed.
    d->items[at] = MenuItem{nFlags & ~(UINT)MF_BYPOSITION, nIDNewItem, lpszNewItem ? lpszNewItem : ""};
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    MenuData* d = ToMenu(m_hMenu);
    int at = d ? FindItem(d, nPosition, nFlags) : -1;
    if (at < 0) return FALSE;
    // DeleteMenu destroys a popup's submenu, while RemoveMenu below leaves it alive for the
    // caller.
    if (d->items[at].flags & MF_POPUP) ::DestroyMenu(reinterpret_cast<HMENU>(d->items[at].id));
    d->items.erase(d->items.begin() + at);
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    MenuData* d = ToMenu(m_hMenu);
    int at = d ? FindItem(d, nPosition, nFlags) : -1;
    if (at < 0) return FALSE;
    d->items.erase(d->items.begin() + at);
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    MenuData* d = ToMenu(m_hMenu);
    // nEnable also carries MF_BYPOSITION for the lookup. An item stored with MF_GRAYED and given
    // MF_ENABLED (0) loses the bit, and MF_GRAYED is returned. (UINT)-1 is returned when the item
    // is not found.
    int at = d ? FindItem(d, nIDEnableItem, nEnable) : -1;
    if (at < 0) return (UINT)-1;
    UINT old = d->items[at].flags & (MF_GRAYED | MF_DISABLED);
    d->items[at].flags = (d->items[at].flags & ~(UINT)(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    MenuData* d = ToMenu(m_hMenu);
    int at = d ? FindItem(d, nIDCheckItem, nCheck) : -1;
    if (at < 0) return (UINT)-1;
    UINT old = d->items[at].flags & MF_CHECKED;
    d->items[at].flags = (d->items[at].flags & ~(UINT)MF_CHECKED) | (nCheck & MF_CHECKED);
    return old;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    MenuData* d = ToMenu(m_hMenu);
    int at = d ? FindItem(d, nID, nFlags) : -1;
    // Returns every stored flag, not only the state bits.
    return at < 0 ? (UINT)-1 : d->items[at].flags;
}

int CMenu::GetMenuItemCount() const
{
    MenuData* d = ToMenu(m_hMenu);
    return d ? (int)d->items.size() : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    MenuData* d = ToMenu(m_hMenu);
    if (!d || nPos < 0 || nPos >= (int)d->items.size()) return 0;
    const MenuItem& it = d->items[nPos];
    // Popups give (UINT)-1; separators and out-of-range positions give 0.
    if (it.flags & MF_POPUP) return (UINT)-1;
    return (it.flags & MF_SEPARATOR) ? 0 : (UINT)it.id;
}

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    MenuData* d = ToMenu(m_hMenu);
    int at = d ? FindItem(d, nIDItem, nFlags) : -1;
    if (at < 0) return 0;
    return CopyOut(d->items[at].text, lpString, nMaxCount);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    MenuData* d = ToMenu(m_hMenu);
    int at = d ? FindItem(d, nIDItem, nFlags) : -1;
    // An item that is not found yields an empty string and 0.
    rString = at < 0 ? CString() : d->items[at].text;
    return rString.GetLength();
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    MenuData* d = ToMenu(m_hMenu);
    // Looks up by position only, and returns the submenu's wrapper from FromHandle.
    if (!d || nPos < 0 || nPos >= (int)d->items.size() || !(d->items[nPos].flags & MF_POPUP)) return nullptr;
    return FromHandle(reinterpret_cast<HMENU>(d->items[nPos].id));
}

BOOL CMenu::SetDefaultItem(UINT, BOOL) { return TRUE; }

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    // A null pWnd leaves the menu without a parent widget; the command can then only be returned
    // through TPM_RETURNCMD, since nothing is posted without a window.
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}

// With bRevert, ::GetSystemMenu returns null, so this returns null too.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
CMenu* CWnd::GetMenu() const { return nullptr; }
