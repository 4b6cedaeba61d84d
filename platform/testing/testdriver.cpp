// The test driver: answers message boxes and file dialogs, acts on modal
// dialogs, sends keys, saves windows as pictures.
#include "testing/testdriver.h"
#include "testing/tempdir.h"
#include "ui/wnd/testhooks.h"
#include "ui/wnd/wndimpl.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QMouseEvent>
#include <QPointer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QToolTip>
#include <QPointer>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGui/qtestsupport_gui.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <utility>

// Qt's delivery of the window system's mouse and keys (QtGui's, as its test library uses it).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace {

// An action queued by OnDialog or OnEveryDialog: with every false ModalHook erases it the first
// time it is taken, with every true it stays in the map for each later opening of the same
// template.
struct DialogAction {
    std::function<void(CDialog&)> fn;
    bool every = false;
};

// The queues and records shared by the hooks and TestDriver's static methods. Queues (deques) are
// consumed from the front, one answer per box or dialog; records (vectors) only grow until Reset
// clears them. The hooks and setters take m before changing any of it.
struct DriverState {
    std::mutex m;
    std::deque<int> boxAnswers;
    std::vector<TestDriver::MessageBoxRecord> boxes;
    std::function<void(const TestDriver::MessageBoxRecord&)> boxAction;
    std::function<void(const TestDriver::FileDialogRecord&)> fileAction;
    HWND screenBoxOwner = nullptr;  // boxes owned by it are left to the screen
    std::deque<std::pair<std::string, DWORD>> fileAnswers;  // a path, and the type chosen (0: as it starts)
    std::vector<TestDriver::FileDialogRecord> files;
    // Keyed by template id; an id can hold several queued actions, and each opening takes one of
    // them.
    std::multimap<UINT, DialogAction> actions;
    // Every template id ModalHook sees, in opening order, including dialogs that had no action and
    // were cancelled.
    std::vector<UINT> opened;
    // Read by ModalHook as each dialog opens; 0 or less turns the watchdog off.
    int dialogTimeoutMs = 60000;
    std::deque<UINT> menuAnswers;
    std::deque<std::string> printAnswers;
    std::vector<std::vector<CString>> menus;
    std::deque<COLORREF> colorAnswers;
    std::vector<TestDriver::ColorDialogRecord> colors;
    std::deque<TestDriver::FontAnswer> fontAnswers;
    std::vector<TestDriver::FontDialogRecord> fonts;
};

// A function-local static, so the state is built on first use whenever a hook or setter first
// runs, whatever the order of static initialisation.
DriverState& S()
{
    static DriverState s;
    return s;
}

// The button a box returns when no answer is queued: its own default. MB_DEFMASK bits 8-11 give a
// zero-based index. For example, MB_YESNOCANCEL | MB_DEFBUTTON2 (0x100) gives def 1, so IDNO; with
// no default bits set, def is 0 and the first button (IDYES) is used.
int DefaultButton(UINT type)
{
    UINT def = (type & MB_DEFMASK) >> 8;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return def == 1 ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE: return def == 1 ? IDRETRY : def == 2 ? IDIGNORE : IDABORT;
    case MB_YESNOCANCEL: return def == 1 ? IDNO : def == 2 ? IDCANCEL : IDYES;
    case MB_YESNO: return def == 1 ? IDNO : IDYES;
    case MB_RETRYCANCEL: return def == 1 ? IDCANCEL : IDRETRY;
    default: return IDOK;
    }
}

// Runs a test's action while a box or dialog the driver answers is up: its owner's window is
// disabled meanwhile, as under the shown one.
void WhileUp(HWND owner, const std::function<void()>& action)
{
    vafx::ModalScope up(&action, owner, nullptr, [] {});
    action();
}

// Returning false leaves the box to the real screen; true means result holds the answer. The lock
// is taken in short separate spans and is never held while the test's action runs, so the action
// may call the driver's own methods without deadlocking on the non-recursive mutex.
bool BoxHook(const vafx::MessageBoxRequest& req, int& result)
{
    DriverState& s = S();
    {
        std::lock_guard<std::mutex> lock(s.m);
        // The req.owner test keeps an ownerless box from matching when screenBoxOwner is null
        // (after Reset both would be null).
        if (req.owner && req.owner == s.screenBoxOwner) return false;
    }
    TestDriver::MessageBoxRecord rec;
    rec.text = req.text;
    rec.caption = req.caption;
    rec.type = req.type;
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (!s.boxAnswers.empty()) {
            rec.answer = s.boxAnswers.front();
            rec.answered = true;
            s.boxAnswers.pop_front();
        }
    }
    // The box still closes with its default button so the code under test carries on; the test is
    // marked failed but not stopped.
    if (!rec.answered) {
        rec.answer = DefaultButton(req.type);
        ADD_FAILURE() << "message box without an answer: [" << (const char*)req.caption << "] " << (const char*)req.text;
    }
    // A person never reads a database library's own code ("SQLITE_CORRUPT[11]: ..."): every
    // test of every suite fails on a box that shows one.
    if (rec.text.Find("SQLITE_") != -1 || rec.caption.Find("SQLITE_") != -1)
        ADD_FAILURE() << "message box with a raw database error: [" << (const char*)req.caption << "] "
                      << (const char*)req.text;
    std::function<void(const TestDriver::MessageBoxRecord&)> action;
    {
        std::lock_guard<std::mutex> lock(s.m);
        // Taking the action out makes it run for one box only; the next box gets no action unless
        // OnMessageBox is called again.
        action = std::exchange(s.boxAction, nullptr);
    }
    // rec.answer is already decided here, so the action sees the answer the box will return, and
    // it runs unlocked, so it may queue further answers.
    if (action) WhileUp(req.owner, [&] { action(rec); });
    result = rec.answer;
    std::lock_guard<std::mutex> lock(s.m);
    // Recorded after the action ran, so a record of this box is not yet in MessageBoxes() while
    // the action runs.
    s.boxes.push_back(rec);
    return true;
}

// Always returns true, so every file dialog is answered here. Unlike message boxes, the record is
// pushed before the action runs, and with no queued answer, answer stays empty and the dialog is
// cancelled.
bool FileHook(const vafx::FileDialogRequest& req, CString& path, DWORD& type, bool& cancel)
{
    DriverState& s = S();
    TestDriver::FileDialogRecord rec{req.open,   req.title, req.initialDir, req.fileName,
                                     req.filter, req.defExt, req.flags,     req.type};
    std::pair<std::string, DWORD> answer;
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.files.push_back(rec);
        if (!s.fileAnswers.empty()) {
            answer = s.fileAnswers.front();
            s.fileAnswers.pop_front();
            have = true;
        }
    }
    std::function<void(const TestDriver::FileDialogRecord&)> action;
    {
        std::lock_guard<std::mutex> lock(s.m);
        action = std::exchange(s.fileAction, nullptr);
    }
    if (action) WhileUp(req.owner, [&] { action(rec); });
    if (!have) ADD_FAILURE() << "file dialog without an answer: " << (const char*)req.title;
    // An empty path cancels, whether it was queued as "" or nothing was queued at all.
    cancel = answer.first.empty();
    path = answer.first.c_str();
    // A type of 0 (every AnswerFileDialogs answer) keeps the type the dialog started with;
    // AnswerFileDialogWithType("a.csv", 2) sets type 2.
    if (answer.second) type = answer.second;
    return true;
}

// Called as a dialog starts running modally. It records the id and picks an action, but runs it
// from a zero-delay timer, so the action executes inside the dialog's own modal loop. The handle
// is captured so each timer can check the window still exists before touching dlg.
void ModalHook(CDialog* dlg)
{
    DriverState& s = S();
    UINT id = dlg->GetTemplateID();
    std::function<void(CDialog&)> fn;
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.opened.push_back(id);
        auto it = s.actions.find(id);
        if (it != s.actions.end()) {
            fn = it->second.fn;
            // One-shot actions are removed now, so a second opening of the same template with
            // nothing else queued fails and is cancelled.
            if (!it->second.every) s.actions.erase(it);
        }
    }
    HWND h = dlg->GetSafeHwnd();
    if (!fn) {
        ADD_FAILURE() << "modal dialog " << id << " opened with no action for it; it is cancelled";
        // Cancelled from the timer, once the modal loop is running; the IsWindow check skips a
        // dialog that already ended.
        QTimer::singleShot(0, [dlg, h] {
            if (::IsWindow(h)) dlg->EndDialog(IDCANCEL);
        });
        return;
    }
    // Copied at opening: a SetDialogTimeout made later, even by the action, does not change this
    // dialog's watchdog.
    int limit = s.dialogTimeoutMs;
    QTimer::singleShot(0, [dlg, h, fn, id, limit] {
        if (!::IsWindow(h)) return;
        // A person acts on a dialog once it is on the screen: its first painting (and what
        // the dialog queued for itself on the way) comes before the action.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Checked again because the dialog may have ended itself while its queued events were
        // processed.
        if (!::IsWindow(h) || !dlg->IsModal()) return;
        fn(*dlg);
        // A dialog the action left running must end some day: a test never hangs.
        if (limit > 0)
            QTimer::singleShot(limit, [dlg, h, id, limit] {
                // A dialog the action or test already ended is left alone; only one still modal
                // after limit ms is failed and cancelled.
                if (!::IsWindow(h) || !dlg->IsModal()) return;
                ADD_FAILURE() << "modal dialog " << id << " still runs " << limit << " ms after its action; it is cancelled";
                dlg->EndDialog(IDCANCEL);
            });
    });
}

// No queued answer cancels the print and fails the test; a queued "" cancels without failing, and
// any other text is the PDF path.
bool PrintHook(CString& pdf, bool& cancel)
{
    DriverState& s = S();
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (s.printAnswers.empty()) {
            ADD_FAILURE() << "print dialog without an answer; it is cancelled";
            cancel = true;
            return true;
        }
        answer = s.printAnswers.front();
        s.printAnswers.pop_front();
    }
    cancel = answer.empty();
    pdf = answer;
    return true;
}

// Everything runs under the lock, since no test code runs inside this hook. CLR_NONE cancels, and
// chosen is still set to it.
bool ColorHook(const vafx::ColorDialogRequest& req, COLORREF& chosen, bool& cancel)
{
    DriverState& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.colors.push_back({req.initial, req.flags});
    if (s.colorAnswers.empty()) {
        ADD_FAILURE() << "colour dialog without an answer; it is cancelled";
        cancel = true;
        return true;
    }
    chosen = s.colorAnswers.front();
    s.colorAnswers.pop_front();
    cancel = chosen == CLR_NONE;
    return true;
}

// The answer runs outside the lock so it may call the driver. It edits chosen and colour in place,
// and its false return cancels. An empty std::function, queued or left default when the queue is
// empty, counts as no answer.
bool FontHook(const vafx::FontDialogRequest& req, LOGFONT& chosen, COLORREF& colour, bool& cancel)
{
    DriverState& s = S();
    TestDriver::FontAnswer answer;
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.fonts.push_back({req.font, req.hasFont, req.colour, req.flags});
        if (!s.fontAnswers.empty()) {
            answer = s.fontAnswers.front();
            s.fontAnswers.pop_front();
        }
    }
    if (!answer) {
        ADD_FAILURE() << "font dialog without an answer; it is cancelled";
        cancel = true;
        return true;
    }
    cancel = !answer(chosen, colour);
    return true;
}

// Records the items' texts for Menus(); chosen 0 means the menu is dismissed. Always returns true,
// so no popup menu reaches the screen.
bool MenuHook(const std::vector<vafx::MenuChoice>& items, UINT& chosen)
{
    DriverState& s = S();
    std::vector<CString> texts;
    for (const auto& it : items) texts.push_back(it.text);
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.menus.push_back(texts);
        if (!s.menuAnswers.empty()) {
            chosen = s.menuAnswers.front();
            s.menuAnswers.pop_front();
            have = true;
        }
    }
    if (!have) {
        ADD_FAILURE() << "popup menu without an answer; it is dismissed";
        chosen = 0;
    }
    return true;
}

// GoogleTest calls OnTestStart before each test body, so answers, actions and records never carry
// over from one test into the next.
class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        TestDriver::Reset();
        // Each test's file dialogs start as a new program's do, in the current folder.
        vafx::ForgetChosenFileFolder();
    }
};

// g_install's constructor runs during static initialisation, before any test, installing every
// hook and appending the listener, which GoogleTest then owns and deletes.
struct Install {
    Install()
    {
        vafx::SetMessageBoxHook(BoxHook);
        vafx::SetFileDialogHook(FileHook);
        vafx::SetModalDialogHook(ModalHook);
        vafx::SetMenuHook(MenuHook);
        vafx::SetPrintDialogHook(PrintHook);
        vafx::SetColorDialogHook(ColorHook);
        vafx::SetFontDialogHook(FontHook);
        ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    }
} g_install;

}  // namespace

// Appended after any answers still queued, so they are used in the order given across calls.
void TestDriver::AnswerMessageBoxes(std::initializer_list<int> answers)
{
    std::lock_guard<std::mutex> lock(S().m);
    for (int a : answers) S().boxAnswers.push_back(a);
}

// A reference to the live record: later boxes append to it and Reset empties it.
const std::vector<TestDriver::MessageBoxRecord>& TestDriver::MessageBoxes() { return S().boxes; }

void TestDriver::OnMessageBox(std::function<void(const MessageBoxRecord&)> action)
{
    std::lock_guard<std::mutex> lock(S().m);
    S().boxAction = std::move(action);
}

void TestDriver::OnFileDialog(std::function<void(const FileDialogRecord&)> action)
{
    std::lock_guard<std::mutex> lock(S().m);
    S().fileAction = std::move(action);
}

// One owner at a time; a later call replaces it, and nullptr leaves no box to the screen.
void TestDriver::LeaveMessageBoxesOf(HWND owner)
{
    std::lock_guard<std::mutex> lock(S().m);
    S().screenBoxOwner = owner;
}

// Lets a test check that every answer it queued was used.
int TestDriver::PendingMessageBoxAnswers()
{
    std::lock_guard<std::mutex> lock(S().m);
    return (int)S().boxAnswers.size();
}

void TestDriver::AnswerFileDialogs(std::initializer_list<const char*> paths)
{
    std::lock_guard<std::mutex> lock(S().m);
    // A null pointer is stored as "", so it cancels; type 0 keeps the dialog's own starting type.
    for (const char* p : paths) S().fileAnswers.emplace_back(p ? p : "", 0);
}

void TestDriver::AnswerFileDialogWithType(const char* path, DWORD type)
{
    std::lock_guard<std::mutex> lock(S().m);
    S().fileAnswers.emplace_back(path ? path : "", type);
}

const std::vector<TestDriver::FileDialogRecord>& TestDriver::FileDialogs() { return S().files; }

void TestDriver::AnswerColorDialogs(std::initializer_list<COLORREF> colours)
{
    std::lock_guard<std::mutex> lock(S().m);
    for (COLORREF c : colours) S().colorAnswers.push_back(c);
}

const std::vector<TestDriver::ColorDialogRecord>& TestDriver::ColorDialogs() { return S().colors; }

void TestDriver::AnswerFontDialogs(std::initializer_list<FontAnswer> answers)
{
    std::lock_guard<std::mutex> lock(S().m);
    for (const FontAnswer& a : answers) S().fontAnswers.push_back(a);
}

const std::vector<TestDriver::FontDialogRecord>& TestDriver::FontDialogs() { return S().fonts; }

void TestDriver::AnswerPrintDialogs(std::initializer_list<const char*> pdfPaths)
{
    std::lock_guard<std::mutex> lock(S().m);
    for (const char* p : pdfPaths) S().printAnswers.push_back(p ? p : "");
}

void TestDriver::AnswerMenus(std::initializer_list<UINT> commands)
{
    std::lock_guard<std::mutex> lock(S().m);
    for (UINT c : commands) S().menuAnswers.push_back(c);
}

const std::vector<std::vector<CString>>& TestDriver::Menus() { return S().menus; }

// Only the context-menu event is sent, synchronously and straight to the widget; no press or
// release events precede it.
void TestDriver::RightClick(CWnd* wnd, int x, int y)
{
    QWidget* w = vafx::WidgetOf(wnd ? wnd->GetSafeHwnd() : nullptr);
    if (!w) {
        ADD_FAILURE() << "no window to click";
        return;
    }
    QPoint local(x, y);
    QContextMenuEvent e(QContextMenuEvent::Mouse, local, w->mapToGlobal(local));
    QCoreApplication::sendEvent(w, &e);
}

// The hook replaces the drag's own loop: it walks path, sending enter and move at each widget's
// centre, then leave, or drop on the last when drop is true. It captures path by reference, so it
// is cleared before this function returns.
void TestDriver::DragListItem(CWnd* list, int item, std::initializer_list<CWnd*> over, bool drop)
{
    std::vector<QWidget*> path;
    for (CWnd* w : over) {
        QWidget* widget = vafx::WidgetOf(w ? w->GetSafeHwnd() : nullptr);
        // A window that does not exist fails the test before any drag starts.
        if (!widget) {
            ADD_FAILURE() << "no window to drag over";
            return;
        }
        path.push_back(widget);
    }
    vafx::SetItemDragHook([&](QDrag* drag) {
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        for (size_t i = 0; i < path.size(); ++i) {
            QWidget* w = path[i];
            const QPointF centre(w->width() / 2.0, w->height() / 2.0);
            QDragEnterEvent enter(centre.toPoint(), actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &enter);
            QDragMoveEvent move(centre.toPoint(), actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &move);
            if (drop && i + 1 == path.size()) {
                QDropEvent dropped(centre, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &dropped);
            } else {
                QDragLeaveEvent leave;
                QCoreApplication::sendEvent(w, &leave);
            }
            // Each step's queued work, such as repaints and timers, runs before the next widget is
            // entered.
            Pump();
        }
    });
    vafx::BeginListItemDrag(list ? list->GetSafeHwnd() : nullptr, item);
    vafx::SetItemDragHook(nullptr);
    Pump();
}

// Events go to the top-level QWindow rather than the widget, so Qt's own dispatch finds the widget
// under the point, which is converted to top-level coordinates. Two paths give a two-line
// text/uri-list.
TestDriver::FileDrop TestDriver::DropFiles(CWnd* wnd, std::initializer_list<std::string> paths, int x, int y)
{
    FileDrop result;
    QWidget* w = vafx::WidgetOf(wnd ? wnd->GetSafeHwnd() : nullptr);
    QPointer<QWindow> window = w ? w->window()->windowHandle() : nullptr;
    if (!window) {
        ADD_FAILURE() << "no shown window to drop files on";
        return result;
    }
    // What a file manager offers: the files' URLs, one a line.
    QByteArray list;
    for (const std::string& path : paths) list += QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
    QMimeData data;
    data.setData("text/uri-list", list);
    const QPoint at = w->mapTo(w->window(), QPoint(x, y));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // As Qt hands the window system's drag to a window: the enter, then the move, taken
    // already when the enter was; then the drop.
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // Taken only when accepted with an action other than IgnoreAction.
    const bool entered = enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // The move starts accepted with the enter's action when the enter was taken; otherwise it
    // starts ignored, so only a handler's own accept counts.
    if (entered) {
        move.setDropAction(enter.dropAction());
        move.accept();
    } else {
        move.ignore();
    }
    // The QPointer becomes null if the enter's handler destroyed the window; the move and drop are
    // then not sent and stay unaccepted.
    if (window) QCoreApplication::sendEvent(window, &move);
    result.dragAccepted = entered || move.isAccepted();
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts ignored so isAccepted reports only a handler's accept.
    drop.ignore();
    if (window) QCoreApplication::sendEvent(window, &drop);
    result.dropAccepted = drop.isAccepted();
    Pump();
    return result;
}

// Events go to the child under the press point, mapped into its coordinates. guard stops further
// events if the press or move deleted that child. The release carries button LeftButton with no
// buttons still down.
void TestDriver::Drag(CWnd* wnd, int x1, int y1, int x2, int y2)
{
    QWidget* w = vafx::WidgetOf(wnd ? wnd->GetSafeHwnd() : nullptr);
    if (!w) {
        ADD_FAILURE() << "no window to click";
        return;
    }
    QPoint from(x1, y1), to(x2, y2);
    QWidget* target = w->childAt(from);
    if (!target) target = w;
    QPointer<QWidget> guard(target);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        if (!guard) return;
        QPoint local = target->mapFrom(w, at);
        QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Skipped when the points are equal, so ClickAt is just a press and release.
    if (from != to) send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The touch device is created once per process and reused. One touch point with id 1 is pressed
// and then released at the same place, through Qt's window-system entry.
void TestDriver::Tap(CWnd* wnd, int x, int y)
{
    QWidget* w = vafx::WidgetOf(wnd ? wnd->GetSafeHwnd() : nullptr);
    QWindow* window = w ? w->window()->windowHandle() : nullptr;
    if (!window) {
        ADD_FAILURE() << "no shown window to tap";
        return;
    }
    static QPointingDevice* screen = QTest::createTouchDevice();
    const QPointF at = w->mapTo(w->window(), QPointF(x, y));
    const QPointF global = window->mapToGlobal(at);
    for (QEventPoint::State state : {QEventPoint::State::Pressed, QEventPoint::State::Released})
        qt_handleTouchEventv2(window, screen, {QEventPoint(1, state, at, global)});
}

// Needs the list already open and visible. The click goes to the centre of the item's rectangle,
// through Qt's window-system entry for the list's own window.
void TestDriver::ClickComboListItem(CWnd* combo, int item)
{
    auto* c = qobject_cast<QComboBox*>(vafx::WidgetOf(combo ? combo->GetSafeHwnd() : nullptr));
    QAbstractItemView* list = c ? c->view() : nullptr;
    QWindow* window = list && list->isVisible() ? list->window()->windowHandle() : nullptr;
    if (!window) {
        ADD_FAILURE() << "no open combo box list to click";
        return;
    }
    const QRect r = list->visualRect(list->model()->index(item, c->modelColumn()));
    const QPointF at = list->viewport()->mapTo(list->window(), QPointF(r.center()));
    const QPointF global = window->mapToGlobal(at);
    // The pointer comes to the item, then presses; clicks far apart in time never make a double click.
    static int time = 0;
    // Each call starts 10000 ms after the previous one. For example, the first call uses 10000,
    // 10010 and 10020, and the next uses 20000, 20010 and 20020, so no two calls fall within a
    // double-click interval.
    time += 10000;
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, time);
    qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier,
                        time + 10);
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                        time + 20);
}

void TestDriver::MouseMove(CWnd* wnd, int x, int y)
{
    QWidget* w = vafx::WidgetOf(wnd ? wnd->GetSafeHwnd() : nullptr);
    if (!w) {
        ADD_FAILURE() << "no window for the mouse";
        return;
    }
    // Sent synchronously to the widget with no buttons down; a point outside it is passed on
    // unchanged.
    QPointF local(x, y);
    QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

CString TestDriver::ToolTipAt(CWnd* wnd, int x, int y)
{
    QWidget* w = vafx::WidgetOf(wnd ? wnd->GetSafeHwnd() : nullptr);
    if (!w) {
        ADD_FAILURE() << "no window for the tool tip";
        return CString();
    }
    // A tip being hidden stays on screen a moment: wait until it has gone.
    QToolTip::hideText();
    // Waits up to 3 s for the old tip to go, so the visibility check below is not fooled by an
    // earlier tip.
    PumpUntil([] { return !QToolTip::isVisible(); }, 3000);
    QPoint local(x, y);
    QHelpEvent e(QEvent::ToolTip, local, w->mapToGlobal(local));
    QCoreApplication::sendEvent(w, &e);
    // The tip is read right after the synchronous help event; with no visible tip the result is
    // empty.
    return QToolTip::isVisible() ? CString(QToolTip::text().toUtf8().toStdString()) : CString();
}

void TestDriver::OnDialog(UINT templateId, std::function<void(CDialog&)> action)
{
    std::lock_guard<std::mutex> lock(S().m);
    // Added alongside any actions already queued for the same id; none is replaced.
    S().actions.emplace(templateId, DialogAction{std::move(action), false});
}

void TestDriver::OnEveryDialog(UINT templateId, std::function<void(CDialog&)> action)
{
    std::lock_guard<std::mutex> lock(S().m);
    S().actions.emplace(templateId, DialogAction{std::move(action), true});
}

const std::vector<UINT>& TestDriver::DialogsOpened() { return S().opened; }

void TestDriver::SetDialogTimeout(int ms)
{
    std::lock_guard<std::mutex> lock(S().m);
    S().dialogTimeoutMs = ms;
}

void TestDriver::SetText(CWnd* parent, int id, const char* text) { parent->SetDlgItemText(id, text); }

CString TestDriver::GetText(CWnd* parent, int id)
{
    CString s;
    parent->GetDlgItemText(id, s);
    return s;
}

// BM_CLICK goes through the window layer as a real click would; a missing control fails the test.
void TestDriver::Click(CWnd* parent, int id)
{
    HWND h = ::GetDlgItem(parent->GetSafeHwnd(), id);
    if (!h) {
        ADD_FAILURE() << "no control " << id << " to click";
        return;
    }
    ::SendMessage(h, BM_CLICK, 0, 0);
}

// The widget keys go to: `wnd` when it takes the focus, else the focus inside
// `wnd`'s top-level window, else `wnd` itself.
static QWidget* KeyTarget(CWnd* wnd)
{
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    QWidget* w = vafx::WidgetOf(h);
    // With no widget for wnd, keys go to whatever widget has application focus, which may be null.
    if (!w) return QApplication::focusWidget();
    HWND focusH = ::GetFocus();
    // A focusable widget gets the focus unless it or one of its children already has it.
    if (w->focusPolicy() != Qt::NoFocus) {
        if (focusH != h && !::IsChild(h, focusH)) ::SetFocus(h);
    } else {
        // A widget that takes no focus moves the focus to itself only when the focus lies outside
        // its top-level window.
        CWnd* top = wnd->GetTopLevelParent();
        bool inside = focusH && top && (focusH == top->GetSafeHwnd() || ::IsChild(top->GetSafeHwnd(), focusH));
        if (!inside) ::SetFocus(h);
    }
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : w;
}

// The text a key types.
static QString KeyText(UINT vk, bool shift)
{
    // Unshifted letters add 32 to get lower case: 'A' (65) becomes 'a' (97). Digits ignore shift,
    // and keys not listed here type no text.
    if (vk >= 'A' && vk <= 'Z') return QString(QChar(shift ? vk : vk + 32));
    if (vk >= '0' && vk <= '9') return QString(QChar(vk));
    if (vk == VK_SPACE) return " ";
    if (vk == VK_RETURN) return "\r";
    if (vk == VK_ESCAPE) return QString(QChar(27));
    return QString();
}

void TestDriver::PressKey(CWnd* wnd, UINT vk, bool shift, bool ctrl)
{
    QWidget* target = KeyTarget(wnd);
    if (!target) {
        ADD_FAILURE() << "no window to send the key to";
        return;
    }
    Qt::KeyboardModifiers mods;
    if (shift) mods |= Qt::ShiftModifier;
    if (ctrl) mods |= Qt::ControlModifier;
    int key = vafx::QtKeyFromVirtualKey(vk);
    QString text = KeyText(vk, shift);
    QPointer<QWidget> t(target);
    // The release is sent only if the press left the target alive, which t, a QPointer, tracks.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    if (t) {
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(t, &release);
    }
}

// Goes through Qt's window-system key entry, so an active popup, such as an open combo list, gets
// the key before the focus window. No modifiers are sent.
void TestDriver::PressKeyInFocusWindow(UINT vk)
{
    QWidget* popup = QApplication::activePopupWidget();
    QWindow* window = popup ? popup->windowHandle() : QGuiApplication::focusWindow();
    if (!window) {
        ADD_FAILURE() << "no window has the focus";
        return;
    }
    const int key = vafx::QtKeyFromVirtualKey(vk);
    const QString text = KeyText(vk, false);
    qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text, false, 1);
}

void TestDriver::TypeText(CWnd* wnd, const char* text)
{
    QWidget* target = KeyTarget(wnd);
    if (!target) return;
    // One KeyPress per UTF-16 unit, with key code 0 and the text only; no releases are sent.
    // Unlike PressKey, a missing target fails nothing.
    for (QChar c : QString::fromUtf8(text)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
    }
}

void TestDriver::SetLanguage(LANGID lang) { ::SetThreadUILanguage(lang); }

void TestDriver::SetThreadLanguage(CWinThread* thread, LANGID lang)
{
    // A null thread does nothing; otherwise the language is set inside that thread's context.
    if (!thread) return;
    vafx::WithThreadContext(thread->m_nThreadID, [lang] { ::SetThreadUILanguage(lang); });
}

bool TestDriver::SaveWindow(CWnd* wnd, const char* path)
{
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (!h) return false;
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(0);
    QWidget* w = vafx::WidgetOf(h);
    if (!w) return false;
    return w->grab().save(QString::fromUtf8(path), "PNG");
}

int TestDriver::CountPixels(CWnd* wnd, const RECT& r, COLORREF colour)
{
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (!h) return 0;
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(0);
    QWidget* w = vafx::WidgetOf(h);
    if (!w) return 0;
    const QImage image = w->grab().toImage();
    // COLORREF holds 0x00BBGGRR and qRgb reorders it to 0xAARRGGBB; both sides drop alpha. For
    // example, RGB(255,0,0) becomes 0xFF0000.
    const QRgb want = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)) & 0xFFFFFF;
    int n = 0;
    // r is half-open: {0,0,10,5} checks 50 pixels. Points outside the image are skipped by
    // valid().
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == want) ++n;
    return n;
}

// The folder of the recording opener, while one is in use.
static std::filesystem::path& OpenerFolder()
{
    // Empty while no recording opener is in use.
    static std::filesystem::path dir;
    return dir;
}

static void StopRecordingShellOpens()
{
    std::filesystem::path& dir = OpenerFolder();
    // Does nothing when nothing is recording. Otherwise it unsets the variable before removing the
    // folder, so the opener is never pointed at a deleted script.
    if (dir.empty()) return;
    unsetenv("VORNEL_XDG_OPEN");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    dir.clear();
}

void TestDriver::RecordShellOpens()
{
    // Any earlier folder is removed first, so the opened.txt record starts empty.
    StopRecordingShellOpens();
    std::filesystem::path dir = MakeTestFolder("vornel-opener");
    if (dir.empty()) {
        ADD_FAILURE() << "no folder for the recording opener";
        return;
    }
    OpenerFolder() = dir;
    // The static's initialiser runs once, so atexit is registered once however often recording
    // starts, and a folder the last test left is removed at exit.
    static const bool cleanAtExit = (std::atexit(StopRecordingShellOpens), true);
    (void)cleanAtExit;
    // One line per target, appended whole.
    std::ofstream(dir / "opener") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened.txt\"\n";
    std::filesystem::permissions(dir / "opener", std::filesystem::perms::owner_all);
    setenv("VORNEL_XDG_OPEN", (dir / "opener").c_str(), 1);
}

std::vector<std::string> TestDriver::ShellOpens(size_t count, int timeoutMs)
{
    std::vector<std::string> lines;
    const std::filesystem::path dir = OpenerFolder();
    if (dir.empty()) {
        ADD_FAILURE() << "RecordShellOpens was not called";
        return lines;
    }
    // Re-reads the whole file each time, so lines always holds its latest full content. When the
    // wait times out, fewer than count lines are returned.
    auto read = [&] {
        lines.clear();
        std::ifstream in(dir / "opened.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines.size() >= count;
    };
    PumpUntil(read, timeoutMs);
    read();
    return lines;
}

bool TestDriver::PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    // The test's message loop: everything is dispatched, input included. The
    // condition may change on another thread without waking the loop, so it is
    // looked at again every few milliseconds.
    vafx::EnsureApplication();
    QTimer look;
    // The empty slot only gives the 5 ms timer a receiver; its ticks wake WaitForMoreEvents so
    // done() is checked again even when no other event arrives.
    QObject::connect(&look, &QTimer::timeout, [] {});
    look.start(5);
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // done() is asked once more, so a condition met right at the timeout still returns true.
    return done();
}

QDialog* TestDriver::ShownQtDialog()
{
    // The first visible QDialog among the top-level widgets, or null.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

void TestDriver::Pump(int ms)
{
    vafx::EnsureApplication();
    QElapsedTimer t;
    t.start();
    // The do-while makes at least one pass. With ms 0 it is a single processEvents; with ms > 0 it
    // keeps processing, sleeping 1 ms between passes, until ms have elapsed.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (ms > 0) QThread::msleep(1);
    } while (t.elapsed() < ms);
}

// Also reinstalls the box, print, file, colour and font hooks, which a test may have replaced, and
// stops shell-open recording so its variable and folder do not outlive the test.
void TestDriver::Reset()
{
    DriverState& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.boxAnswers.clear();
    s.boxes.clear();
    s.boxAction = nullptr;
    s.fileAction = nullptr;
    s.screenBoxOwner = nullptr;
    s.fileAnswers.clear();
    s.files.clear();
    s.actions.clear();
    s.opened.clear();
    s.dialogTimeoutMs = 60000;
    s.menuAnswers.clear();
    s.printAnswers.clear();
    s.menus.clear();
    s.colorAnswers.clear();
    s.colors.clear();
    s.fontAnswers.clear();
    s.fonts.clear();
    // A test that met the person's box, file, print, colour or font dialog gets the driver's
    // answers back.
    vafx::SetMessageBoxHook(BoxHook);
    vafx::SetPrintDialogHook(PrintHook);
    vafx::SetFileDialogHook(FileHook);
    vafx::SetColorDialogHook(ColorHook);
    vafx::SetFontDialogHook(FontHook);
    StopRecordingShellOpens();
}
