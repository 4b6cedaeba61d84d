// Edit controls, single- and multi-line (EM_*), and CEdit.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace vafx {

// Per-window data of an edit: limit is the value from EM_LIMITTEXT, and lastText is the text last
// reported with EN_CHANGE, which EditChanged uses to drop repeated notices.
struct EditData : ClassData {
    int limit = 0;  // characters; 0 = the default
    QString lastText;
};

static QLineEdit* LineEdit(WndState* s) { return qobject_cast<QLineEdit*>(s->widget.data()); }
static QPlainTextEdit* TextEdit(WndState* s) { return qobject_cast<QPlainTextEdit*>(s->widget.data()); }

// With no limit set, a multi-line edit allows 0x7FFFFFFE characters and a single-line one 30000.
// Callers that size a QLineEdit clamp the result to 32767.
static int EditLimit(WndState* s)
{
    int l = s->Data<EditData>()->limit;
    return l > 0 ? l : ((s->style & ES_MULTILINE) ? 0x7FFFFFFE : 30000);
}

static QString EditText(WndState* s)
{
    if (auto* le = LineEdit(s)) return le->text();
    if (auto* te = TextEdit(s)) return te->toPlainText();
    return s->text;
}

// With both case styles set, the upper-casing runs first and the lower-casing wins: "Ab" becomes
// "AB", then "ab".
static void EditCase(WndState* s, QString& t)
{
    if (s->style & ES_UPPERCASE) t = t.toUpper();
    if (s->style & ES_LOWERCASE) t = t.toLower();
}

// QLineEdit sets its text anew when its limit changes: keep the caret and selection.
static void SetLineLimit(QLineEdit* le, int limit)
{
    // An unchanged limit returns at once, so the text is not reset. Otherwise the selection (start
    // and length) and the caret are read before setMaxLength and put back after it.
    if (le->maxLength() == limit) return;
    int start = le->selectionStart(), len = (int)le->selectedText().size(), pos = le->cursorPosition();
    le->setMaxLength(limit);
    if (start >= 0 && len > 0) le->setSelection(start, len);
    else le->setCursorPosition(pos);
}

// A read-only edit shows the dialog's face colour behind its text, as the edit
// control did.
static void ApplyReadOnlyLook(QWidget* w, bool readOnly)
{
    QPalette pal = w->palette();
    // The palette is set only when its Base colour differs, so repeated style updates leave an
    // unchanged widget alone.
    QColor base = readOnly ? ToQColor(::GetSysColor(COLOR_BTNFACE)) : QApplication::palette().color(QPalette::Base);
    if (pal.color(QPalette::Base) == base) return;
    pal.setColor(QPalette::Base, base);
    w->setPalette(pal);
}

// Maps the window's style bits onto the widget. It runs at creation, on EM_SETREADONLY and on
// WM_STYLECHANGED, so it must give the same result however often it is called.
static void ApplyEditStyle(WndState* s)
{
    if (s->widget) ApplyReadOnlyLook(s->widget, (s->style & ES_READONLY) != 0);
    // ES_CENTER takes precedence over ES_RIGHT, and with neither the text is left-aligned.
    Qt::Alignment a = (s->style & ES_CENTER) ? Qt::AlignHCenter : (s->style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    bool border = (s->style & WS_BORDER) || (s->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    if (auto* le = LineEdit(s)) {
        le->setAlignment(a | Qt::AlignVCenter);
        le->setReadOnly(s->style & ES_READONLY);
        le->setFrame(border);
        SetLineLimit(le, std::min(EditLimit(s), 32767));
        // Without ES_PASSWORD the text shows plainly. With it, only a Normal echo mode is
        // switched, so a hidden mode already set by EM_SETPASSWORDCHAR is kept.
        if (!(s->style & ES_PASSWORD)) le->setEchoMode(QLineEdit::Normal);
        else if (le->echoMode() == QLineEdit::Normal) le->setEchoMode(QLineEdit::Password);
        // ES_NUMBER lets the line edit accept digits only. The validator is parented to the line
        // edit.
        if (s->style & ES_NUMBER)
            le->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), le));
        else
            le->setValidator(nullptr);
    } else if (auto* te = TextEdit(s)) {
        te->setReadOnly(s->style & ES_READONLY);
        te->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
        // Either WS_HSCROLL or ES_AUTOHSCROLL turns wrapping off; otherwise lines wrap at the
        // widget's width.
        te->setLineWrapMode((s->style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        te->setVerticalScrollBarPolicy((s->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        te->setHorizontalScrollBarPolicy((s->style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        QTextOption o = te->document()->defaultTextOption();
        o.setAlignment(a);
        te->document()->setDefaultTextOption(o);
    }
}

// A typed change: enforce case and limit, then EN_CHANGE (also for WM_SETTEXT, as the control did).
static void EditChanged(WndState* s)
{
    // quiet is raised while this function rewrites the text below, so the textChanged signal that
    // rewrite causes returns here without a second pass or notice.
    if (s->quiet > 0) return;
    auto* d = s->Data<EditData>();
    QString t = EditText(s);
    // A multi-line edit has no length limit or case filter of its own, so both are applied after
    // the change by replacing the whole text. With a limit of 5, "abcdefg" becomes "abcde" and a
    // caret at 7 is moved to 5.
    if (auto* te = TextEdit(s)) {
        QString fixed = t;
        EditCase(s, fixed);
        if (fixed.size() > EditLimit(s)) fixed.truncate(EditLimit(s));
        if (fixed != t) {
            ++s->quiet;
            QTextCursor c = te->textCursor();
            int pos = std::min(c.position(), (int)fixed.size());
            te->setPlainText(fixed);
            c = te->textCursor();
            c.setPosition(pos);
            te->setTextCursor(c);
            --s->quiet;
            t = fixed;
        }
    }
    // A text equal to the last reported non-empty one sends no EN_CHANGE. An empty text is
    // reported each time.
    if (t == d->lastText && !t.isEmpty()) return;
    d->lastText = t;
    NotifyParent(s, EN_CHANGE);
}

// A paste by Ctrl+V or from the context menu comes to the window as WM_PASTE, so that
// a class attached to the edit can take it as it takes WM_PASTE sent by a program.
template <class Base>
class VEditControl : public VControl<Base> {
public:
    using VControl<Base>::VControl;

protected:
    // The Paste key sequence becomes WM_PASTE, which EditProc answers by calling the widget's
    // paste(). A widget with no window state keeps Qt's own handling.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) {
            if (WndState* s = StateOfWidget(this)) {
                Send(s, WM_PASTE, 0, 0);
                return true;
            }
        }
        return VControl<Base>::event(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // The QPointer becomes null if the menu is destroyed, which stops the code from using a
        // deleted menu.
        QPointer<QMenu> menu = this->createStandardContextMenu();
        if (!menu) return;
        for (QAction* paste : menu->actions()) {
            // A line edit's actions have no names: its Paste is known by its text.
            if (paste->objectName() != "edit-paste" && !paste->text().startsWith(QLineEdit::tr("&Paste")))
                continue;
            // Qt's own connection is removed, so the Paste action only sends WM_PASTE. The guarded
            // self pointer skips the message if the edit is gone by the time the action fires.
            QObject::disconnect(paste, nullptr, nullptr, nullptr);
            QPointer<QWidget> self(this);
            QObject::connect(paste, &QAction::triggered, this, [self] {
                if (WndState* s = self ? StateOfWidget(self) : nullptr) Send(s, WM_PASTE, 0, 0);
            });
        }
        menu->exec(e->globalPos());
        delete menu;
    }
};

// ES_MULTILINE chooses a QPlainTextEdit, and any other style a QLineEdit. In the multi-line edit,
// Tab moves focus instead of inserting a tab, as in a dialog.
static QWidget* CreateEdit(WndState* s, QWidget* parent)
{
    if (s->style & ES_MULTILINE) {
        auto* te = new VEditControl<QPlainTextEdit>(parent);
        te->setTabChangesFocus(true);
        // textChanged fires for program changes too, so EditChanged sees every change of a
        // multi-line edit.
        QObject::connect(te, &QPlainTextEdit::textChanged, [te] {
            if (WndState* st = StateOfWidget(te)) EditChanged(st);
        });
        s->widget = te;
        ApplyEditStyle(s);
        return te;
    }
    auto* le = new VEditControl<QLineEdit>(parent);
    s->widget = le;  // ApplyEditStyle looks at it before the window is registered
    ApplyEditStyle(s);
    if (s->style & ES_PASSWORD) le->setEchoMode(QLineEdit::Password);
    // textEdited fires only for the user's typing. The max length is raised to at least the
    // current length, so a longer text set by the program is not cut by the next keystroke.
    QObject::connect(le, &QLineEdit::textEdited, [le](const QString& t) {
        WndState* st = StateOfWidget(le);
        if (!st) return;
        SetLineLimit(le, std::min(32767, std::max(EditLimit(st), (int)t.size())));
        if (!(st->style & (ES_UPPERCASE | ES_LOWERCASE))) return;
        QString fixed = t;
        EditCase(st, fixed);
        if (fixed != t) {
            // setText moves the caret to the end, so its position is read first and put back after
            // the case change.
            int pos = le->cursorPosition();
            le->setText(fixed);
            le->setCursorPosition(pos);
        }
    });
    // For a line edit, both typed and program changes reach EditChanged through this signal.
    QObject::connect(le, &QLineEdit::textChanged, [le] {
        if (WndState* st = StateOfWidget(le)) EditChanged(st);
    });
    return le;
}

// A line edit gives its selection as start plus selected length, or the caret twice when nothing
// is selected. A plain-text edit gives the cursor's selection bounds, and a window with no widget
// gives 0, 0.
static void EditSelection(WndState* s, int& start, int& end)
{
    if (auto* le = LineEdit(s)) {
        if (le->hasSelectedText()) {
            start = le->selectionStart();
            end = start + (int)le->selectedText().size();
        } else {
            start = end = le->cursorPosition();
        }
    } else if (auto* te = TextEdit(s)) {
        QTextCursor c = te->textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    } else {
        start = end = 0;
    }
}

static LRESULT EditProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* le = LineEdit(s);
    auto* te = TextEdit(s);
    switch (msg) {
    // A multi-line edit stores line breaks as "\n", so CRLF pairs are folded before the text is
    // set.
    case WM_SETTEXT: {
        QString t = Q(reinterpret_cast<const char*>(lp));
        if (te) t.replace("\r\n", "\n");
        EditCase(s, t);
        // same is taken before the widget changes. A new text reaches EditChanged through the
        // widget's change signal, and the notice below covers a text equal to the old one, which
        // EditChanged would drop.
        bool same = EditText(s) == t;
        if (le) {
            // The limit is for what the user types: text set by the program stays whole.
            SetLineLimit(le, std::min(32767, std::max(EditLimit(s), (int)t.size())));
            le->setText(t);
            // After the text is set, the caret goes to the start of a line edit.
            le->setCursorPosition(0);
        } else if (te) {
            te->setPlainText(t);
        }
        s->text = t;
        // The control reports a change also when the text set is the one it had.
        if ((le || te) && same && s->quiet == 0) NotifyParent(s, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        QString t = EditText(s);
        // Line breaks go back to CRLF, so lengths and copies count two characters per break:
        // "a\nb" gives a length of 4.
        if (te) t.replace("\n", "\r\n");
        CString c = C(t);
        return msg == WM_GETTEXT ? CopyOut(c, reinterpret_cast<char*>(lp), (int)wp) : c.GetLength();
    }
    case EM_LIMITTEXT: {
        auto* d = s->Data<EditData>();
        // A wParam of 0 restores the default limit, and larger values are capped at 0x7FFFFFFE.
        d->limit = wp ? (int)std::min<WPARAM>(wp, 0x7FFFFFFE) : 0;
        // The line edit's max length never drops below its current text. With 10 characters shown,
        // a limit of 5 leaves maxLength at 10, while EM_GETLIMITTEXT reports 5.
        if (le) SetLineLimit(le, std::min(std::max(EditLimit(s), (int)le->text().size()), 32767));
        return 0;
    }
    case EM_GETLIMITTEXT: return EditLimit(s);
    case EM_SETSEL: {
        // A start of -1 removes the selection. An end below 0 or past the text means the end, and
        // the start is clamped into 0..length: (1, -1) on "hello" selects 1 to 5.
        int start = (int)(INT_PTR)wp, end = (int)lp;
        int len = (int)EditText(s).size();
        if (start == -1) {
            if (le) le->deselect();
            if (te) {
                QTextCursor c = te->textCursor();
                c.clearSelection();
                te->setTextCursor(c);
            }
            return 0;
        }
        if (end < 0 || end > len) end = len;
        start = std::clamp(start, 0, len);
        if (le) le->setSelection(start, end - start);
        if (te) {
            QTextCursor c = te->textCursor();
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
            te->setTextCursor(c);
        }
        return 0;
    }
    case EM_GETSEL: {
        int start, end;
        EditSelection(s, start, end);
        // MAKELRESULT keeps only 16 bits of each position. The pointer arguments get the full
        // values.
        if (wp) *reinterpret_cast<DWORD*>(wp) = (DWORD)start;
        if (lp) *reinterpret_cast<DWORD*>(lp) = (DWORD)end;
        return MAKELRESULT(start, end);
    }
    case EM_REPLACESEL: {
        QString t = Q(reinterpret_cast<const char*>(lp));
        EditCase(s, t);
        if (le) le->insert(t);
        if (te) te->insertPlainText(t.replace("\r\n", "\n"));
        return 0;
    }
    // The count is at least 1, and a single-line edit always reports 1.
    case EM_GETLINECOUNT: return te ? std::max(1, te->document()->blockCount()) : 1;
    // A negative line means the caret's line. Offsets count each line break as one character,
    // unlike WM_GETTEXT's CRLF. A line past the end gives -1.
    case EM_LINEINDEX: {
        if (!te) return 0;
        int line = (int)(INT_PTR)wp;
        if (line < 0) line = te->textCursor().blockNumber();
        QTextBlock b = te->document()->findBlockByNumber(line);
        return b.isValid() ? b.position() : -1;
    }
    case EM_LINELENGTH: {
        if (!te) return (LRESULT)EditText(s).size();
        int idx = (int)(INT_PTR)wp;
        QTextBlock b = idx < 0 ? te->textCursor().block() : te->document()->findBlock(idx);
        // A block's length includes its separator, so a line "abc" gives 4 - 1 = 3.
        return b.isValid() ? b.length() - 1 : 0;
    }
    case EM_LINEFROMCHAR: {
        if (!te) return 0;
        int idx = (int)(INT_PTR)wp;
        return idx < 0 ? te->textCursor().blockNumber() : te->document()->findBlock(idx).blockNumber();
    }
    case EM_GETLINE: {
        char* buf = reinterpret_cast<char*>(lp);
        if (!buf) return 0;
        // The first WORD of the buffer holds its capacity and is then overwritten by the copy. No
        // NUL is added: with a capacity of 10, "hello world" copies 10 bytes and returns 10.
        int max = *reinterpret_cast<WORD*>(buf);
        QString line = te ? te->document()->findBlockByNumber((int)wp).text() : EditText(s);
        CString c = C(line);
        int n = std::min(max, c.GetLength());
        memcpy(buf, (const char*)c, (size_t)n);
        return n;
    }
    case EM_SETREADONLY:
        // Only the ES_READONLY bit changes; ApplyEditStyle then updates both the widget's
        // read-only state and its background.
        s->style = wp ? (s->style | ES_READONLY) : (s->style & ~(DWORD)ES_READONLY);
        ApplyEditStyle(s);
        return TRUE;
    case EM_SETPASSWORDCHAR:
        if (le) {
            if (wp) {
                le->setEchoMode(QLineEdit::Password);
                // The character becomes the style sheet's password character, and ES_PASSWORD is
                // set so that later style updates keep the hidden mode.
                le->setStyleSheet(QString("lineedit-password-character: %1").arg((int)(unsigned char)wp));
                s->style |= ES_PASSWORD;
            } else {
                le->setEchoMode(QLineEdit::Normal);
                s->style &= ~(DWORD)ES_PASSWORD;
            }
        }
        return 0;
    // Any hidden echo mode is reported as '*'.
    case EM_GETPASSWORDCHAR: return le && le->echoMode() != QLineEdit::Normal ? '*' : 0;
    case EM_GETMODIFY: return le ? le->isModified() : te ? te->document()->isModified() : 0;
    case EM_SETMODIFY:
        if (le) le->setModified(wp != 0);
        if (te) te->document()->setModified(wp != 0);
        return 0;
    // The first visible line is the block at the top-left corner of the viewport.
    case EM_GETFIRSTVISIBLELINE: return te ? te->cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
    case EM_LINESCROLL:
        // The line count in lParam is added to the vertical scroll bar's value. In a single-line
        // edit the call does nothing but still returns TRUE.
        if (te) te->verticalScrollBar()->setValue(te->verticalScrollBar()->value() + (int)lp);
        return TRUE;
    case EM_SCROLLCARET:
        if (te) te->ensureCursorVisible();
        return TRUE;
    case EM_CANUNDO: return le ? le->isUndoAvailable() : te ? te->document()->isUndoAvailable() : 0;
    case EM_UNDO:
    case WM_UNDO:
        if (le) le->undo();
        if (te) te->undo();
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        if (te) te->document()->clearUndoRedoStacks();
        return 0;
    case WM_CUT:
        if (le) le->cut();
        if (te) te->cut();
        return 0;
    case WM_COPY:
        if (le) le->copy();
        if (te) te->copy();
        return 0;
    case WM_PASTE:
        if (le) le->paste();
        if (te) te->paste();
        return 0;
    case WM_CLEAR:
        if (le) le->del();
        // textCursor() returns a cursor on the same document, so removing its selection changes
        // the edit's text.
        if (te) te->textCursor().removeSelectedText();
        return 0;
    case WM_GETDLGCODE:
        // A multi-line edit with ES_WANTRETURN asks for all keys, so Enter reaches the edit
        // instead of the dialog.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               (((s->style & ES_MULTILINE) && (s->style & ES_WANTRETURN)) ? DLGC_WANTALLKEYS : 0);
    case WM_STYLECHANGED: ApplyEditStyle(s); return 0;
    default: return GenericProc(s, msg, wp, lp);
    }
}

const WndClass kEdit = {"Edit", EditProc, CreateEdit, WM_CTLCOLOREDIT, EN_SETFOCUS, EN_KILLFOCUS, 0};

}  // namespace vafx

using namespace vafx;

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The window is created under the class name "Edit", with empty text.
    return CreateControl(this, "Edit", "", dwStyle, rect, pParentWnd, nID);
}
// LimitText and SetLimitText send the same message, and 0 restores the default limit.
void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, (WPARAM)nChars); }
void CEdit::SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
UINT CEdit::GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) { SendMessage(EM_SETSEL, (WPARAM)(INT_PTR)nStartChar, nEndChar); }
// Each half is sign-extended through short, so 0xFFFF means -1: 0xFFFF0002 selects from 2 to the
// end, and 0x0000FFFF clears the selection.
void CEdit::SetSel(DWORD dwSelection, BOOL) { SendMessage(EM_SETSEL, (WPARAM)(INT_PTR)(short)LOWORD(dwSelection), (short)HIWORD(dwSelection)); }
// The result packs the start into the low word and the end into the high word, so positions above
// 65535 do not fit.
DWORD CEdit::GetSel() const { return (DWORD)SendMessage(EM_GETSEL); }
void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD a = 0, b = 0;
    // Passing pointers returns the full positions, which the packed result cannot hold.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    nStartChar = (int)a;
    nEndChar = (int)b;
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) { SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText)); }
int CEdit::GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
int CEdit::LineIndex(int nLine) const { return (int)SendMessage(EM_LINEINDEX, (WPARAM)(INT_PTR)nLine); }
int CEdit::LineLength(int nLine) const { return (int)SendMessage(EM_LINELENGTH, (WPARAM)(INT_PTR)nLine); }
int CEdit::LineFromChar(int nIndex) const { return (int)SendMessage(EM_LINEFROMCHAR, (WPARAM)(INT_PTR)nIndex); }
// EM_GETLINE reads the capacity from the buffer's first WORD, and the returned line is not
// NUL-terminated.
int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
    *reinterpret_cast<WORD*>(lpszBuffer) = (WORD)nMaxLength;
    return (int)SendMessage(EM_GETLINE, (WPARAM)nIndex, reinterpret_cast<LPARAM>(lpszBuffer));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return (BOOL)SendMessage(EM_SETREADONLY, bReadOnly); }
void CEdit::SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, (WPARAM)(unsigned char)ch); }
TCHAR CEdit::GetPasswordChar() const { return (TCHAR)SendMessage(EM_GETPASSWORDCHAR); }
BOOL CEdit::GetModify() const { return (BOOL)SendMessage(EM_GETMODIFY); }
void CEdit::SetModify(BOOL bModified) { SendMessage(EM_SETMODIFY, bModified); }
int CEdit::GetFirstVisibleLine() const { return (int)SendMessage(EM_GETFIRSTVISIBLELINE); }
// The character count goes in wParam and the line count in lParam; EditProc scrolls by lines only.
void CEdit::LineScroll(int nLines, int nChars) { SendMessage(EM_LINESCROLL, (WPARAM)nChars, nLines); }
BOOL CEdit::CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
// EditProc answers EM_UNDO with TRUE whether or not anything was undone.
BOOL CEdit::Undo() { return (BOOL)SendMessage(EM_UNDO); }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
// A program's Paste takes the same WM_PASTE path as Ctrl+V and the context menu.
void CEdit::Paste() { SendMessage(WM_PASTE); }
