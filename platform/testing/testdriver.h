// The test driver: stands in for the person at the screen in GoogleTest suites.
//
// - Message boxes are answered from a queue (AnswerMessageBoxes) and recorded
//   with their text, caption and style. A box with no answer queued fails the
//   running test with its text and gets its default button, so a test never
//   hangs on a box. A box whose text shows a raw database error code
//   ("SQLITE_...") fails the running test too.
// - File dialogs are answered from a queue of paths (AnswerFileDialogs; an
//   empty path cancels), each with the type chosen in the dialog's list
//   (AnswerFileDialogWithType), and recorded. An answer is a chosen file as a
//   person's is: the next dialog given no folder opens in its folder. Each test
//   starts with none chosen.
// - An action runs when a dialog with a given template id starts running
//   modally (OnDialog), also for dialogs opened inside dialogs; the action sets
//   controls and presses buttons, or leaves the dialog running. A modal dialog
//   with no action fails the test and is cancelled, and so is one still running a
//   minute after its action.
// - Keys go through the real event path (PreTranslateMessage sees them first).
// - Any window can be saved as a PNG; events can be pumped until a condition.
//
// Everything runs on the test's (GUI) thread; the answers are consumed on the
// GUI thread whichever thread opened the box. State is reset before each test.
#pragma once

#include "ui/wnd/wnd.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QDialog;

class TestDriver {
public:
    struct MessageBoxRecord {
        CString text;
        CString caption;
        UINT type = 0;
        int answer = 0;
        bool answered = false;  // false: no answer was queued (the test failed)
    };
    struct FileDialogRecord {
        bool open = true;
        CString title;
        CString initialDir;  // where it opened: the program's folder, else the last chosen file's or the current one
        CString fileName;
        CString filter;
        CString defExt;
        DWORD flags = 0;
        DWORD type = 1;  // the type chosen as the dialog started (1-based)
    };

    // Queues answers (IDOK, IDYES ...) for the next message boxes, in order.
    static void AnswerMessageBoxes(std::initializer_list<int> answers);
    static const std::vector<MessageBoxRecord>& MessageBoxes();
    static int PendingMessageBoxAnswers();
    // Runs `action` when the next message box is up, before it is answered (its owner's
    // window is disabled meanwhile, as under the shown box; so for OnFileDialog).
    static void OnMessageBox(std::function<void(const MessageBoxRecord&)> action);
    // Until the next test, the boxes owned by window `owner` are not answered: they come up
    // as the person sees them (a Qt message box, ShownQtDialog), and the test ends them.
    static void LeaveMessageBoxesOf(HWND owner);

    // Runs `action` when the next file dialog is up, before it is answered.
    static void OnFileDialog(std::function<void(const FileDialogRecord&)> action);
    // Queues answers for the next file dialogs: a path (as the user typed it) or "" to cancel.
    static void AnswerFileDialogs(std::initializer_list<const char*> paths);
    // Queues an answer for the next file dialog that first chooses type `type` (1-based, in
    // the order of the dialog's filter), as the user does in its list of types, then gives `path`.
    static void AnswerFileDialogWithType(const char* path, DWORD type);
    static const std::vector<FileDialogRecord>& FileDialogs();

    // Queues answers for the next colour dialogs: the colour chosen, or CLR_NONE to
    // cancel. The dialogs are recorded with the colour they started on and their flags.
    struct ColorDialogRecord {
        COLORREF initial = 0;
        DWORD flags = 0;
    };
    static void AnswerColorDialogs(std::initializer_list<COLORREF> colours);
    static const std::vector<ColorDialogRecord>& ColorDialogs();

    // Queues answers for the next font dialogs: each answer gets the font and colour the
    // dialog started with, changes them as the person would, and returns false to cancel.
    struct FontDialogRecord {
        LOGFONT font{};
        bool hasFont = false;  // the program gave the initial font
        COLORREF colour = 0;
        DWORD flags = 0;
    };
    using FontAnswer = std::function<bool(LOGFONT& font, COLORREF& colour)>;
    static void AnswerFontDialogs(std::initializer_list<FontAnswer> answers);
    static const std::vector<FontDialogRecord>& FontDialogs();

    // Queues answers for the next print dialogs: a PDF file the print goes into, or
    // "" to cancel.
    static void AnswerPrintDialogs(std::initializer_list<const char*> pdfPaths);

    // Queues answers for the next popup menus (the system menu offered on a right
    // click, TrackPopupMenu): the command to choose, or 0 to dismiss the menu.
    // The menus shown are recorded with their enabled commands.
    static void AnswerMenus(std::initializer_list<UINT> commands);
    static const std::vector<std::vector<CString>>& Menus();
    // Drags item `item` of a list view over the windows `over` in turn (entering, moving
    // over and leaving each at its centre) and drops it on the last one; with drop false
    // the drag is given up outside every window instead.
    static void DragListItem(CWnd* list, int item, std::initializer_list<CWnd*> over, bool drop = true);
    // Files dragged from a file manager (their URLs) onto client point (x, y) of a shown
    // window, moved there and dropped, as Qt hands a drag of the window system to the
    // window. Whether the window took the drag (the source then shows it can drop there)
    // and the drop.
    struct FileDrop {
        bool dragAccepted = false;
        bool dropAccepted = false;
    };
    static FileDrop DropFiles(CWnd* wnd, std::initializer_list<std::string> paths, int x = 10, int y = 10);
    // A right click at client point (x, y) of a window, as the mouse makes it.
    static void RightClick(CWnd* wnd, int x = 5, int y = 5);
    // A left-button press at client point (x1, y1) of a window, a move to (x2, y2) and the
    // release there, as the mouse makes them (to the child widget under the press).
    static void Drag(CWnd* wnd, int x1, int y1, int x2, int y2);
    // A left click at client point (x, y): Drag without moving.
    static void ClickAt(CWnd* wnd, int x, int y) { Drag(wnd, x, y, x, y); }
    // A tap of one finger at client point (x, y) of a shown window, as the window system
    // hands a touch screen's touch to Qt (which makes a click of it for a control that
    // takes no touch).
    static void Tap(CWnd* wnd, int x, int y);
    // A left click on item `item` of a combo box's open list, as the window system hands
    // it to the list's window.
    static void ClickComboListItem(CWnd* combo, int item);
    // The mouse moved to client point (x, y) of a window, as the mouse makes it (a
    // point outside the window is where a captured mouse went).
    static void MouseMove(CWnd* wnd, int x, int y);
    // The tool tip a window shows when the mouse rests at client point (x, y); empty
    // when it shows none.
    static CString ToolTipAt(CWnd* wnd, int x, int y);

    // Runs `action` the next time a dialog of template `templateId` starts modally
    // (OnEveryDialog: every time). The action runs inside the dialog's modal loop.
    static void OnDialog(UINT templateId, std::function<void(CDialog&)> action);
    static void OnEveryDialog(UINT templateId, std::function<void(CDialog&)> action);
    // Modal dialogs seen so far, by template id.
    static const std::vector<UINT>& DialogsOpened();
    // A dialog still running this long after its action fails the test and is
    // cancelled (60 s unless set; 0: never).
    static void SetDialogTimeout(int ms);

    // Controls of a window, by id.
    static void SetText(CWnd* parent, int id, const char* text);
    static CString GetText(CWnd* parent, int id);
    static void Click(CWnd* parent, int id);  // as a mouse click: BN_CLICKED, auto check boxes toggle
    // A key press and release sent to the window that has the focus in `wnd`'s
    // top-level window (or `wnd` itself when it can take the focus).
    static void PressKey(CWnd* wnd, UINT vk, bool shift = false, bool ctrl = false);
    // A key pressed and released on the keyboard, as the window system hands it to the
    // window that has the focus (an open combo box's list while one is open).
    static void PressKeyInFocusWindow(UINT vk);
    static void TypeText(CWnd* wnd, const char* text);

    // The user-interface language of the calling thread, or of a logical thread.
    static void SetLanguage(LANGID lang);
    static void SetThreadLanguage(CWinThread* thread, LANGID lang);

    // Saves a window (with its children) as a PNG after painting what is pending.
    static bool SaveWindow(CWnd* wnd, const char* path);
    // Pixels of exactly `colour` in rectangle `r` of a window's picture (client
    // coordinates), after painting what is pending.
    static int CountPixels(CWnd* wnd, const RECT& r, COLORREF colour);

    // From now until the next test, the shell's opener of documents and links is one
    // that records what it is handed; ShellOpens waits until it has been handed
    // `count` targets (or `timeoutMs` has passed) and returns them in order.
    static void RecordShellOpens();
    static std::vector<std::string> ShellOpens(size_t count = 1, int timeoutMs = 10000);

    // Handles events until `done` is true or `timeoutMs` has passed; returns done(). The
    // default is only a ceiling for work that never ends: what is waited for (a merge, a
    // transfer, a window of another thread) takes many times longer under a sanitizer on a
    // loaded machine, and the wait ends as soon as it is done.
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000);
    static void Pump(int ms = 0);

    // A Qt dialog (a message box, file, colour, font or print dialog the layer shows
    // without a test hook) on the screen now; null for none.
    static QDialog* ShownQtDialog();

    // Forgets queued answers, records and actions (done before every test).
    static void Reset();
};
