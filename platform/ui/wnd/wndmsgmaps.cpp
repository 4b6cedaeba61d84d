// Message maps: CCmdTarget and the search of a class's message map and its bases.
#include "ui/wnd/wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The map holds only a terminator entry and has no base, so every base-map walk stops here.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// An entry is the terminator only when its message, handler and kind are all zero.
static bool EntryEnd(const AFX_MSGMAP_ENTRY* e) { return e->nMessage == 0 && e->pfn == nullptr && e->nKind == 0; }

static bool EntryMatches(const AFX_MSGMAP_ENTRY* e, UINT kind, UINT message, UINT nCode, UINT nID)
{
    // Entries without a handler never match.
    if (!e->pfn) return false;
    switch (kind) {
    case AfxEntry_Message:
        if (e->nKind == AfxEntry_Message) return e->nMessage == message;
        // Registered-message entries compare against the value stored at pnRegMsg, read at
        // dispatch time.
        if (e->nKind == AfxEntry_Registered) return e->pnRegMsg && *e->pnRegMsg == message;
        return false;
    case AfxEntry_Command:
    case AfxEntry_Notify:
        // Command and notify entries cover an inclusive id range: an entry for 100 to 105 matches
        // nID 103.
        return e->nKind == kind && e->nMessage == message && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID;
    case AfxEntry_ThreadMessage:
        return e->nKind == AfxEntry_ThreadMessage && (e->pnRegMsg ? *e->pnRegMsg : e->nMessage) == message;
    default: return false;
    }
}

// Searches the most derived map first, then each base map through pfnGetBaseMap. Returns TRUE for
// the first entry whose handler leaves args.handled set.
BOOL CCmdTarget::DispatchMapEntry(UINT kind, UINT message, UINT nCode, UINT nID, AFX_MSGARGS& args, LRESULT* pResult)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; !EntryEnd(e); ++e) {
            if (!EntryMatches(e, kind, message, nCode, nID)) continue;
            // handled is reset to TRUE before each handler. A handler that clears it passes the
            // message on to later entries and base maps, and its result is dropped.
            args.handled = TRUE;
            args.nID = nID;
            LRESULT r = e->pfn(this, args);
            if (!args.handled) continue;
            if (pResult) *pResult = r;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CCmdTarget::HasMapEntry(UINT message) const
{
    // Unlike DispatchMapEntry, only plain message entries are checked; registered, command and
    // notify entries do not count.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; !EntryEnd(e); ++e)
            if (e->nKind == AfxEntry_Message && e->nMessage == message) return TRUE;
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // Update-UI requests are never dispatched through the map here and always report unhandled.
    if ((UINT)nCode == CN_UPDATE_COMMAND_UI) return FALSE;
    AFX_MSGARGS a;
    a.message = WM_COMMAND;
    a.nCode = (UINT)nCode;
    return DispatchMapEntry(AfxEntry_Command, WM_COMMAND, (UINT)nCode, nID, a, nullptr);
}
