// Internals of the windows module: the window records behind HWND handles, the
// window classes (generic window, dialog, built-in controls), the GUI-thread
// invoker and the event routing from Qt to window messages. Not for programs.
#pragma once

#include "ui/gdi/gdidefs.h"
#include "ui/wnd/cwnd.h"

class CDialog;
class CImageList;
class CMenu;

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class QDialog;

class QDrag;

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QStyle;
class QTimer;
class QEvent;

namespace vafx {

struct WndState;
using ClassProc = LRESULT (*)(WndState* s, UINT msg, WPARAM wp, LPARAM lp);

// A window class: how the widget is made and which procedure answers messages
// that no message map handled.
struct WndClass {
    const char* name;
    ClassProc proc;
    QWidget* (*create)(WndState* s, QWidget* parent);
    UINT ctlColorMsg;  // WM_CTLCOLORxxx asked of the parent before painting, 0 for none
    UINT setFocusCode;  // notification sent to the parent on focus in and out, or 0
    UINT killFocusCode;
    DWORD notifyStyle;  // style bit the focus notifications need, 0 when always sent
};

// Registers a class by name (case-insensitive); the built-in ones are registered
// by the module; later controls (list view, tree view ...) add theirs.
void RegisterWndClass(const WndClass* cls);
const WndClass* FindWndClass(const char* name);
extern const WndClass g_genericClass;  // plain windows
extern const WndClass g_dialogClass;   // dialog boxes

// Per-class extra state of a window.
struct ClassData {
    virtual ~ClassData() = default;
};

struct WndState {
    HWND hwnd = nullptr;
    QPointer<QWidget> widget;
    const WndClass* cls = nullptr;
    CWnd* perm = nullptr;            // the attached object
    std::unique_ptr<CWnd> temp;      // wrapper handed out by FromHandle when none is attached
    std::unique_ptr<CWnd> scrollTemp;  // CScrollBar wrapper a scroll message hands out for a slider or spin control
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    HWND owner = nullptr;            // owner of a top-level window
    HFONT font = nullptr;
    HFONT ownFont = nullptr;         // font the window made for itself (a dialog's template font)
    HICON icons[2] = {nullptr, nullptr};
    LONG_PTR userData = 0;
    DWORD threadId = 0;              // logical thread that created the window
    int quiet = 0;                   // >0 while the layer itself changes a control
    bool destroying = false;
    bool destroyPending = false;     // its end waits until the questions it held have returned
    bool inputDisabled = false;      // a disabled top-level window: its input is dropped, its look kept
    bool unregistered = false;  // its handle is gone (the state lives on while a dispatch runs)
    bool redraw = true;
    bool created = false;            // WM_CREATE done
    UINT defId = IDOK;               // default push button of a dialog
    QString text;                    // text of windows that keep their own
    QImage backing;                  // client image that painting draws on
    QRect dirty;                     // invalid client area
    bool erase = true;
    bool painting = false;
    bool fresh = false;              // backing painted synchronously, the next paint event only shows it
    std::map<UINT_PTR, QTimer*> timers;
    std::unique_ptr<CMenu> sysMenu;
    std::unique_ptr<ClassData> data;

    template <class T> T* Data()
    {
        if (!data) data = std::make_unique<T>();
        return static_cast<T*>(data.get());
    }
};

// Files dropped on a window: what an HDROP handle points to.
struct DropData {
    std::vector<CString> files;
    POINT pt;
};

// ---- handles ----------------------------------------------------------------
WndState* State(HWND h);                      // null for unknown handles
WndState* StateOfWidget(const QWidget* w);    // exact widget
WndState* NearestState(const QWidget* w);     // the widget or its nearest ancestor with a window
std::vector<WndState*> Children(WndState* s); // direct child windows in z order
WndState* CreateWindowState(const WndClass* cls, DWORD exStyle, const char* text, DWORD style, const QRect& r,
                            HWND parent, UINT id, CWnd* attach, LPVOID param);
QWidget* TopWidget(WndState* s);               // the widget's top-level window, null for none
// The top-level window a modal window opened for `given` disables, as on Windows: that of
// `given`; with none given, the calling logical thread's active window, else its main
// window (none for `self` when it is that main window). Null for none.
HWND ModalOwner(HWND given, const CWnd* self = nullptr);
// The owner of a common dialog (file, colour, font, print) opened for `parent`.
HWND CommonDialogOwner(CWnd* parent);

// One modal loop's life on the GUI thread: its owner's top-level window disabled (when it
// was enabled; given back its focus after) and the modal `window` not, and the loop known, so that the end of the
// program's main dialog can end the loops opened above its own, and the end of a window or
// logical thread the questions it holds (`cancel` ends a loop as if cancelled). GUI thread.
class ModalScope {
public:
    ModalScope(const void* key, HWND owner, QWidget* window, std::function<void()> cancel);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // The loop of `key` ends: every loop opened above it is cancelled, innermost first, and
    // until the loop has returned no new modal window opens (Ending()).
    static void EndLoopsAbove(const void* key);
    // A loop ends with those above it: a modal window opened now goes unanswered, unshown.
    static bool Ending();
    // Whether a modal window for `owner` opens now: not while a loop ends with those above it,
    // nor for a window whose end waits for its questions, nor on a logical thread that ends.
    static bool Refused(HWND owner);
    // Window `h` ends: every open question it holds (owned by `h`, by a window inside it or
    // by one it owns, however deep) ends as cancelled, innermost first. True when there was one.
    static bool EndQuestionsOf(HWND h);
    // Logical thread `thread` ends: every open question it asked ends as cancelled.
    static void EndQuestionsOfThread(DWORD thread);
    // Whether an open question is held by window `h` (as EndQuestionsOf reads it).
    static bool Holds(HWND h);
    // The user clicked `owner`, disabled under a question: the innermost question it holds
    // comes to the front, as Windows brings it up.
    static void ActivateQuestionOf(HWND owner);

private:
    static bool CancelWhere(const std::function<bool(const ModalScope&)>& pick);
    const void* m_key;
    std::function<void()> m_cancel;
    bool m_ending = false;
    HWND m_owner = nullptr;  // disabled here, enabled again at the end
    HWND m_heldBy = nullptr;  // the owner, whatever its state
    DWORD m_thread = 0;       // the logical thread that asked
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};
// A window whose end waits for the questions it held (DestroyWindowImpl): it is destroyed
// once none of them is open and no code of its logical thread is running any longer (the
// handler that asked has returned). Tried again as those end.
void DestroyWhenQuestionsEnded(HWND h);
void TryPendingWindowEnds();
// Whether code of logical thread `id` runs now (a call of it is on the GUI thread's stack).
bool LogicalThreadRuns(DWORD id);
// Whether logical thread `id` has been asked to end and waits for its running code to return.
bool LogicalThreadEnding(DWORD id);
// The enabled state of a window as Windows keeps it: a control is disabled as Qt disables
// it (and drawn so); a top-level window keeps its look and its Qt children (the top-level
// windows of other threads it holds, a Qt dialog) and only its own input is dropped.
bool WindowDisabled(const WndState* s);
void SetWindowDisabled(WndState* s, bool disabled);
// A top-level window was disabled or enabled: the pointer over it shows the arrow meanwhile.
void NoteWindowInputBlocked(QWidget* top, bool blocked);
// The answer of a message box of `type` closed with no button pressed (its close box, or
// the end of the program's main dialog): Cancel where it has one, else No, else its first.
int UnansweredBoxResult(UINT type);
// Runs a Qt dialog as a modal window of `owner` (the dialog's result; QDialog::Rejected
// when it was cancelled or not shown, ModalScope::Ending()).
int RunModalQtDialog(QDialog& dlg, HWND owner);

void RegisterHandle(WndState* s);
void RegisterWidget(WndState* s, QWidget* w);
void ApplyTabStop(WndState* s);
void UnregisterHandle(WndState* s);  // frees the record once no dispatch runs
std::vector<WndState*> AllStates();

// ---- dispatch ---------------------------------------------------------------
// Sends a message on the GUI thread (the caller must be on it): the attached
// object's WindowProc, else the class procedure. Exceptions stop here.
LRESULT Send(WndState* s, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CallClassProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp);
LRESULT GenericProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp);
// Sends WM_COMMAND (code, id) from control `s` to its parent.
void NotifyParent(WndState* s, UINT code);
const MSG* CurrentMessage();
// Queues a message for a window, or for a logical thread when hwnd is null (the
// thread's id then travels in `time`).
bool PostMsg(const MSG& m);
void DeliverThreadMessage(const MSG& m);
// Offers a message to PreTranslateMessage of its target and the target's parents.
BOOL PreTranslateWalk(MSG* pMsg);
// Text of an exception for the error box: the layer's exception's message,
// what() of a standard exception, or a general text.
CString ExceptionText(std::exception_ptr e);
// Reports an exception that escaped a handler and swallows it.
void ReportException(std::exception_ptr e);

// Set by a class procedure when a message that came from a Qt event should get
// Qt's own handling (the control's original behaviour).
extern thread_local bool t_wantNative;

// ---- GUI thread ---------------------------------------------------------------
bool IsGuiThread();
// Creates the Qt application on first need (with the program's arguments when given;
// QApplication keeps referring to them, so they must outlive it).
void EnsureApplication(int* argc = nullptr, char** argv = nullptr);
// The style of every standard control: Qt's classic Windows style with the default
// push button's frame (classicstyle.cpp).
QStyle* NewClassicStyle();
void RunOnGui(const std::function<void()>& fn);  // runs and waits; exceptions travel back
// From another thread: queued behind the calls sent before it, and not waited for (a call from
// the GUI thread runs at once).
void RunOnGuiLater(std::function<void()> fn);
void WakeGui();  // makes a waiting GUI loop look at its condition again

template <class F>
auto OnGui(F&& f) -> std::invoke_result_t<F>
{
    using R = std::invoke_result_t<F>;
    if (IsGuiThread()) return f();
    if constexpr (std::is_void_v<R>) {
        RunOnGui([&] { f(); });
    } else {
        std::optional<R> r;
        RunOnGui([&] { r.emplace(f()); });
        return std::move(*r);
    }
}

// ---- waits (wait.cpp) ----------------------------------------------------------
// True on the GUI thread once the Qt application exists: blocking calls wait
// through WaitOnGui there.
bool CanWaitOnGui();
// The one wait of the GUI thread: until `ready` (checked whenever something woke
// the dispatcher), the time-out (ms, negative: none) or, with `fd` >= 0, until
// the descriptor is ready for `fdEvents` (poll flags; `ready` then polls it).
// Painting, sent messages and other logical threads' windows go on meanwhile;
// input, timers and posted messages of the waiting thread's windows wait for
// the wait to end. Whoever makes `ready` true from another thread calls WakeGui.
// A `cancellable` wait (Sleep, socket waits) inside a printer wait scope also ends,
// returning false, when the user cancels the scope (VafxPrinterWaitScope).
bool WaitOnGui(const std::function<bool()>& ready, int timeoutMs, int fd = -1, short fdEvents = 0,
               bool cancellable = false);
// While it lives (a message box or a modal dialog up for the user), no window wears a
// wait cursor: the application's (CWaitCursor, BeginWaitCursor) and those of printer
// waits are set aside, and each is put back when it ends if its owner still holds it.
// So the box and the windows it blocks show the arrow. GUI thread.
class ArrowWhileUserAnswers {
public:
    ArrowWhileUserAnswers();
    ~ArrowWhileUserAnswers();
    ArrowWhileUserAnswers(const ArrowWhileUserAnswers&) = delete;
    ArrowWhileUserAnswers& operator=(const ArrowWhileUserAnswers&) = delete;

private:
    bool m_entered;
    int m_appWaitsAsideBefore = 0;
    std::vector<DWORD> m_printerWaits;  // logical threads whose printer wait cursors were set aside
};
// Whether the application's wait cursor shows at `count` (CWinApp::DoWaitCursor): not while
// what was begun before a message box or modal dialog came up is set aside.
bool AppWaitCursorShows(int count);
// The printer wait scopes of the current logical thread (VafxPrinterWaitScope).
void EnterPrinterWait();
void LeavePrinterWait();
bool PrinterWaitCancelled();
bool ThreadWaits(DWORD logicalThread);
// Whether a window takes the user's input now: its top-level window is enabled and its
// logical thread does not wait.
bool TakesInput(const WndState* s);
// While `thread` waits, keeps `deliver` (a posted message) for when it no
// longer does and returns true; else returns false and the caller delivers.
bool DeferWhileWaiting(DWORD thread, std::function<void()> deliver);
// The same for a timer of window `hWnd` (null: a thread timer): at most one
// WM_TIMER of a timer waits, as Windows coalesces them.
bool DeferTimerWhileWaiting(DWORD thread, HWND hWnd, UINT_PTR id, std::function<void()> fire);
void InstallInputHold();

// ---- logical user-interface threads ------------------------------------------
DWORD CurrentLogicalThread();
// Runs fn in the context of logical thread `id` (its language and locale).
void WithThreadContext(DWORD id, const std::function<void()>& fn);
void OnWindowDestroyed(WndState* s, CWnd* attached);
// The application's message loop: runs until PostQuitMessage; returns its code.
int RunMessageLoop();

// ---- events and painting -------------------------------------------------------
// The mouse or a drag left a window: WM_MOUSELEAVE when the window asked for it.
void NoteMouseLeft(WndState* s);
// Drag events of an in-program item drag over a window; true when consumed.
bool RouteItemDrag(WndState* s, QWidget* w, QEvent* e);
// Starts the in-program drag of item `item` of list `source` (after LVN_BEGINDRAG); returns
// when it ends.
void RunItemDrag(WndState* source, int item);

// Image `i` of an image list, null when there is none.
QImage ImageListImage(HIMAGELIST himl, int i);
// The CImageList objects programs gave their controls, found again by handle (what
// SetImageList and GetImageList return); null for an unknown handle.
void RememberImageListObject(CImageList* list);
CImageList* ImageListObject(HIMAGELIST himl);

// Routes a Qt event of a window's widget to window messages; true when consumed.
bool RouteEvent(WndState* s, QWidget* w, QEvent* e, bool native);
// The width of the frame WS_BORDER draws around the client area of a child window the
// layer paints (a static control or a plain window): 1, else 0. Client coordinates start
// inside the frame.
int FrameWidth(WndState* s);
// A WM_PAINT the program sends itself: the window paints what is invalid at once and
// shows it.
void PaintSentNow(WndState* s);
// Paints the invalid part of a window into its backing image (WM_ERASEBKGND, WM_PAINT).
void PaintToBacking(WndState* s);
void EnsureBacking(WndState* s);
// True when the window is painted by the layer (a map handles WM_PAINT, or owner draw).
bool PaintedByLayer(WndState* s);
// Paint event of a window painted by the layer: paints what is invalid, shows the image.
void PaintWidget(WndState* s, QWidget* w, const QPaintEvent* e);
// Asks the parent for the control's colours (WM_CTLCOLORxxx) and applies them.
void ApplyCtlColor(WndState* s, QWidget* w);
// The background colour a window's default erase uses.
QColor EraseColor(WndState* s);
// Destroys a window and its children and owned windows, as DestroyWindow does.
BOOL DestroyWindowImpl(WndState* s);
// Device context of a window's backing image, clipped to `clip` (HDC of the GDI module).
HDC BackingDC(WndState* s, const QRect& clip);
void ReleaseBackingDC(WndState* s, HDC dc);
void Invalidate(WndState* s, const QRect& r, bool erase);
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods);
int QtKeyFromVirtualKey(UINT vk);

// Glue to the GDI module and other parts of this module.
void ApplyFont(WndState* s, HFONT f, bool redraw);
void ApplyWindowIcon(WndState* s);
LRESULT DefaultCtlColor(UINT msg, HDC dc);
void MarkDefaultButton(WndState* dlg, UINT id);
void ShowSystemMenu(WndState* s, const QPoint& global);
CWnd* NewTempWrapper(WndState* s);
QWidget* CursorTarget();
void LoadStaticImageByName(WndState* s);
void ApplyStaticImage(WndState* s);
void ApplyButtonImage(WndState* s);
void NoteMainWindowShown(WndState* s);
extern void (*g_modalHook)(CDialog* dlg);

// Text conversions at the widget boundary.
inline QString Q(const char* s) { return QString::fromUtf8(s ? s : ""); }
inline CString C(const QString& s) { return CString(s.toUtf8().toStdString()); }

// Dialog units (fixed base units: 1 unit = 1.5 px across, 1.625 px down).
int DluToPxX(int x);
int DluToPxY(int y);

// Copies text into a caller's buffer as GetWindowText does; returns bytes copied.
int CopyOut(const CString& s, LPTSTR buf, int max);

// Language of the calling thread: true for Italian.
bool ItalianUI();
// The locale of the calling thread's language (Italy's for Italian, else the United
// States'), whatever the system's locale.
QLocale ThreadLocale();
// Qt's own dialogs (file, colour) speak the calling thread's language: Qt's
// Italian translation is in force while an Italian thread shows one, and Qt's default
// locale is the thread's (the names Qt takes from the MIME database follow it).
void UseThreadLanguageInQt();

}  // namespace vafx
