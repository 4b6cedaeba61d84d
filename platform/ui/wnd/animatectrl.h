// The animation control ("SysAnimate32"): plays an animation resource found by id
// and type "AVI" in the resource chain. The resource's file is a picture Qt reads:
// an animated GIF, or a frame strip (frames side by side, left to right) in a PNG
// whose text keys "Frames" and "Rate" give the number of frames and the frames per
// second (without them the frames are square and the rate is 10 per second).
#pragma once

#include "ui/wnd/cwnd.h"

#define ANIMATE_CLASS "SysAnimate32"
#define ACM_OPEN (WM_USER + 100)
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)
#define ACM_ISPLAYING (WM_USER + 104)
#define ACN_START 1
#define ACN_STOP 2

class CAnimateCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // An animation resource of the module (NULL: the resource chain), by id or name.
    BOOL Open(UINT nID);
    BOOL Open(LPCTSTR lpszName);
    // Plays frames nFrom..nTo (nTo = (UINT)-1: the last) nRep times (-1: without end).
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep);
    BOOL Stop();
    BOOL Close() { return Open((LPCTSTR) nullptr); }
    BOOL Seek(UINT nTo) { return Play(nTo, nTo, 1); }
    BOOL IsPlaying() const;
};
