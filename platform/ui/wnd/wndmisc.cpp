// The cursor position, the beep and the files dropped on a window.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndapiimpl.h"

#include <QApplication>
#include <QCursor>

using namespace vafx;
using namespace vafx::wndapi;

// ---- cursors and misc ----
BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint) return FALSE;
    // The position is read on the GUI thread through OnGui.
    QPoint p = OnGui([] { return QCursor::pos(); });
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL MessageBeep(UINT)
{
    OnGui([] { QApplication::beep(); });
    return TRUE;
}

// ---- drag and drop of files ----
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch)
{
    auto* d = reinterpret_cast<DropData*>(hDrop);
    if (!d) return 0;
    // The index 0xFFFFFFFF asks for the number of dropped files rather than a name.
    if (iFile == 0xFFFFFFFF) return (UINT)d->files.size();
    if (iFile >= d->files.size()) return 0;
    const CString& f = d->files[iFile];
    // A null buffer asks for the length of the name, so callers can size the buffer before
    // copying.
    if (!lpszFile) return (UINT)f.GetLength();
    return (UINT)CopyOut(f, lpszFile, (int)cch);
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT ppt)
{
    auto* d = reinterpret_cast<DropData*>(hDrop);
    if (!d || !ppt) return FALSE;
    *ppt = d->pt;
    return TRUE;
}

// Frees the drop data; the HDROP must not be queried after this.
void DragFinish(HDROP hDrop) { delete reinterpret_cast<DropData*>(hDrop); }
