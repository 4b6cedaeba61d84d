// System colours and metrics, rectangle helpers.
//
// The colour table is the default scheme of current Windows versions (button
// face RGB(240, 240, 240)), so that pictures made for the programs match.
#include "ui/gdi/gdiint.h"

#include <mutex>

using namespace vafx;
using namespace vafx::gdi;

namespace {

// Indexed directly by the COLOR_ value, 0 to 30. Slot 25 has no colour of its own and stays black.
// GetSysColor and GetSysColorBrush both read this table, so editing an entry changes both the
// returned COLORREF and the brush colour.
const COLORREF kSysColors[31] = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // (unused)
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),   // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

} // namespace

// Returns the table entry for the index. Any index outside 0..30 returns 0, which cannot be told
// apart from the black entries.
DWORD GetSysColor(int index)
{
    if (index < 0 || index > 30)
        return 0;
    return kSysColors[index];
}

// Gives out one shared brush per colour index. All 31 brushes are built on the first valid call
// under std::call_once, so concurrent first callers wait for a single initialisation. An
// out-of-range index returns null before anything is built.
HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index > 30)
        return nullptr;
    static std::once_flag once;
    // Filled once and never freed here, so every call with the same index returns the same handle.
    static Brush* brushes[31];
    std::call_once(once, [] {
        for (int i = 0; i <= 30; ++i) {
            Brush* b = new Brush;
            b->style = BS_SOLID;
            b->color = kSysColors[i];
            b->stock = true;
            brushes[i] = Publish(b);
        }
    });
    return reinterpret_cast<HBRUSH>(HandleOf(brushes[index]));
}

// Metrics that depend on the screen come from ScreenSize or ScreenWorkArea; the rest are fixed
// numbers. Any index not listed returns 0. The virtual screen is the single screen placed at
// origin (0,0), which matches SM_CMONITORS returning 1.
int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return ScreenSize().width();
    case SM_CYSCREEN: return ScreenSize().height();
    case SM_CXVIRTUALSCREEN: return ScreenSize().width();
    case SM_CYVIRTUALSCREEN: return ScreenSize().height();
    case SM_XVIRTUALSCREEN: return 0;
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXFULLSCREEN: return ScreenWorkArea().width();
    // Subtracts 23, the same value that SM_CYCAPTION reports.
    case SM_CYFULLSCREEN: return ScreenWorkArea().height() - 23;
    // Maximized sizes exceed the work area by 16, and max-track sizes exceed the screen by 12. For
    // example, a 1920-pixel-wide work area gives SM_CXMAXIMIZED 1936.
    case SM_CXMAXIMIZED: return ScreenWorkArea().width() + 16;
    case SM_CYMAXIMIZED: return ScreenWorkArea().height() + 16;
    case SM_CXMAXTRACK: return ScreenSize().width() + 12;
    case SM_CYMAXTRACK: return ScreenSize().height() + 12;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CYSMCAPTION: return 23;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CYMENU: return 20;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 15;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 19;
    case SM_CXSIZE: case SM_CYSIZE: return 36;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 22;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 28;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 28;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    case SM_CXPADDEDBORDER: return 4;
    case SM_MOUSEPRESENT: return 1;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CMONITORS: return 1;
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_NETWORK: return 3;
    case SM_DBCSENABLED: return 0;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_SWAPBUTTON: return 0;
    case SM_DEBUG: return 0;
    case SM_CLEANBOOT: return 0;
    case SM_SHOWSOUNDS: return 0;
    case SM_SLOWMACHINE: return 0;
    case SM_MIDEASTENABLED: return 0;
    // The only metric read from the version record; every other answer is fixed or screen-based.
    case SM_SERVERR2: return VafxGetVersionRecord().serverR2;
    case SM_TABLETPC: case SM_MEDIACENTER: case SM_STARTER: return 0;
    case SM_REMOTESESSION: return 0;
    case SM_ARRANGE: return 8;
    }
    return 0;
}

// ---- rectangles ----------------------------------------------------------------------------

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom)
{
    // A null target returns FALSE and writes nothing. Any coordinates are stored as given,
    // including inverted ones.
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

// Zeroes all four edges, which IsRectEmpty then reports as empty.
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dest, const RECT* src)
{
    if (!dest || !src)
        return FALSE;
    *dest = *src;
    return TRUE;
}

// Moves each side outward, so the width grows by 2*dx. For example, {10,10,20,20} with dx=2 and
// dy=-3 becomes {8,13,22,17}. Negative values shrink the rectangle and can invert it, after which
// it counts as empty.
BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

// Shifts both edges of each axis by the same amount, so width and height are unchanged.
BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

// A null pointer counts as empty, as does a zero or negative width or height, e.g. {5,5,5,9}.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL PtInRect(const RECT* r, POINT pt)
{
    // Right and bottom edges are exclusive. For {0,0,10,10}, the point (9,9) is inside and (10,0)
    // is not. A null rectangle gives FALSE.
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    // The result is built in a local first, so dest may be the same rectangle as a or b. dest is
    // written with whatever CRect produced, whether or not ok is set.
    CRect r;
    BOOL ok = r.IntersectRect(a, b);
    *dest = r;
    return ok;
}

BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    // As with IntersectRect, the local result lets dest alias either input, and dest is written
    // regardless of ok.
    CRect r;
    BOOL ok = r.UnionRect(a, b);
    *dest = r;
    return ok;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    // A null pointer gives FALSE. Two empty rectangles with different coordinates compare unequal.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
