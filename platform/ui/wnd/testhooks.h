// Points where a test driver takes the place of the person at the screen:
// message boxes, file dialogs and modal dialogs. The layer calls the hooks on
// the GUI thread; without a hook it shows the real window.
#pragma once

#include "core/core.h"
#include "ui/gdi/gdidefs.h"

#include <functional>
#include <vector>

class CDialog;
class QWidget;
class QDrag;
class CFileDialog;

namespace vafx {

struct MessageBoxRequest {
    CString text;
    CString caption;
    UINT type = 0;
    HWND owner = nullptr;
};
// Returns true with `result` set (IDOK, IDYES ...) when it answered the box.
using MessageBoxHook = bool (*)(const MessageBoxRequest& request, int& result);
void SetMessageBoxHook(MessageBoxHook hook);

struct FileDialogRequest {
    bool open = true;
    CString title;
    CString initialDir; // where it opens: the program's folder, else the last chosen file's or the current one
    CString fileName;   // initial file name
    CString filter;     // "Name|*.ext|...||"
    CString defExt;
    DWORD flags = 0;
    DWORD type = 1;     // the type chosen as the dialog starts (nFilterIndex, 1-based)
    HWND owner = nullptr;  // the top-level window the dialog is modal to
};
// Returns true when it answered: `path` set (and `type`, which comes in as the request's,
// set to the type the user chose), or `cancel` true.
using FileDialogHook = bool (*)(const FileDialogRequest& request, CString& path, DWORD& type, bool& cancel);
void SetFileDialogHook(FileDialogHook hook);
// A file dialog that the program gives no folder opens in the folder of the file last chosen
// in a file dialog of the process; this forgets that file (on the GUI thread), as at start.
void ForgetChosenFileFolder();

// Print dialogs: returns true when it answered: `pdfPath` (the print goes into
// that PDF file) or `cancel`.
using PrintDialogHook = bool (*)(CString& pdfPath, bool& cancel);
void SetPrintDialogHook(PrintDialogHook hook);

// Popup menus (TrackPopupMenu, the system menu offered on a right click): the
// enabled commands of the menu, in order; returns true with `chosen` set (0 to
// dismiss the menu) when it answered.
struct MenuChoice {
    UINT id;
    CString text;
};
using MenuHook = bool (*)(const std::vector<MenuChoice>& items, UINT& chosen);
void SetMenuHook(MenuHook hook);

// Colour dialogs: returns true when it answered: `chosen` set, or `cancel` true.
struct ColorDialogRequest {
    COLORREF initial = 0;
    DWORD flags = 0;
};
using ColorDialogHook = bool (*)(const ColorDialogRequest& request, COLORREF& chosen, bool& cancel);
void SetColorDialogHook(ColorDialogHook hook);

// Font dialogs: `chosen` and `colour` come in as the dialog starts; returns true
// when it answered: them set, or `cancel` true.
struct FontDialogRequest {
    LOGFONT font{};        // the initial font (a 12-point Arial without one)
    bool hasFont = false;  // the program gave the initial font
    COLORREF colour = 0;
    DWORD flags = 0;
};
using FontDialogHook = bool (*)(const FontDialogRequest& request, LOGFONT& chosen, COLORREF& colour, bool& cancel);
void SetFontDialogHook(FontDialogHook hook);

// Called when a dialog starts running modally, after it was shown.
using ModalDialogHook = void (*)(CDialog* dialog);
void SetModalDialogHook(ModalDialogHook hook);

// In-program item drags (dragdrop.h): the hook takes the place of the platform's drag loop
// and delivers the drag events itself; an empty hook restores the platform's loop.
void SetItemDragHook(std::function<void(QDrag*)> hook);
// Starts dragging item `item` of a list view as the user's drag gesture does: the item
// becomes the current one, LVN_BEGINDRAG goes to the parent, then the drag runs.
void BeginListItemDrag(HWND list, int item);

// The widget of a window (for pictures of it); null for unknown handles.
QWidget* WidgetOf(HWND hWnd);

}  // namespace vafx
