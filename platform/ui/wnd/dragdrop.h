// Leaving a window (TrackMouseEvent) and the in-program drag of a list item onto another
// control. A list that sees a drag begin sends LVN_BEGINDRAG to its parent and then runs
// the drag with Qt's drag objects under a private type; while the item is dragged, every
// window of the source's top-level window under the mouse gets WM_SETCURSOR (HTCLIENT,
// WM_MOUSEMOVE), the window it is dropped on gets WM_LBUTTONUP, and a window that asked
// for it gets WM_MOUSELEAVE when the drag or the mouse leaves it. A drop outside the
// source's top-level window gives WM_LBUTTONUP to that top-level window.
#pragma once

#include "ui/wnd/cwnd.h"

#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

// TME_LEAVE: WM_MOUSELEAVE is posted once the mouse (or a drag) leaves the window;
// TME_CANCEL withdraws the request.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
inline BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) { return TrackMouseEvent(lpEventTrack); }
