// The standard controls: their widgets, their window procedures (the messages
// LB_*, CB_*, BM_*, EM_*, PBM_* ...) and the C++ classes that send them.
#include "ui/wnd/wndimpl.h"
#include "ui/gdi/gdiqt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>
#include <strings.h>

namespace vafx {

// A Qt control whose events become window messages first.
template <class Base>
class VControl : public Base {
public:
    using Base::Base;

protected:
    bool event(QEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        if (s && RouteEvent(s, this, e, true)) return true;
        return Base::event(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        if (s && PaintedByLayer(s)) {
            PaintWidget(s, this, e->rect());
            return;
        }
        if (s) ApplyCtlColor(s, this);
        Base::paintEvent(e);
    }
};

static QString StripPrefix(const QString& t)
{
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += t[i];
    }
    return out;
}

static int CompareNoCase(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// An owner-drawn control's painting: the parent draws it (WM_DRAWITEM) on the
// control's image, usually by handing it back to the control (DrawItem).
static void AskParentToDraw(WndState* s, UINT type, UINT state)
{
    QWidget* w = s->widget;
    WndState* parent = w ? NearestState(w->parentWidget()) : nullptr;
    if (!parent) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = s->id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state | (w->isEnabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = s->hwnd;
    dis.rcItem = RECT{0, 0, w->width(), w->height()};
    dis.hDC = BackingDC(s, s->dirty);
    // As on Windows, the context comes with the control's own font selected.
    if (dis.hDC && s->font) ::SelectObject(dis.hDC, s->font);
    HWND h = s->hwnd;
    Send(parent, WM_DRAWITEM, s->id, reinterpret_cast<LPARAM>(&dis));
    if (State(h)) ReleaseBackingDC(s, dis.hDC);
}

// ======================================================================================
// Buttons
// ======================================================================================
struct ButtonData : ClassData {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

static UINT ButtonType(WndState* s) { return s->style & BS_TYPEMASK; }

static bool IsRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// The radio buttons of the group `s` belongs to: from the control with WS_GROUP
// before it up to the next one with WS_GROUP.
static std::vector<WndState*> RadioGroup(WndState* s)
{
    std::vector<WndState*> out;
    WndState* p = s->widget ? NearestState(s->widget->parentWidget()) : nullptr;
    if (!p) return out;
    std::vector<WndState*> kids = Children(p);
    int at = -1;
    for (int i = 0; i < (int)kids.size(); ++i)
        if (kids[i] == s) at = i;
    if (at < 0) return out;
    int first = at;
    while (first > 0 && !(kids[first]->style & WS_GROUP)) --first;
    for (int i = first; i < (int)kids.size(); ++i) {
        if (i > first && (kids[i]->style & WS_GROUP)) break;
        if (kids[i]->cls && strcasecmp(kids[i]->cls->name, "Button") == 0 && IsRadio(ButtonType(kids[i])))
            out.push_back(kids[i]);
    }
    return out;
}

static void SetButtonCheck(WndState* s, int check);

template <class Base>
class VButtonT : public VControl<Base> {
public:
    using VControl<Base>::VControl;

protected:
    void nextCheckState() override
    {
        WndState* s = StateOfWidget(this);
        if (!s) return Base::nextCheckState();
        UINT t = ButtonType(s);
        int cur = (int)CallClassProc(s, BM_GETCHECK, 0, 0);
        switch (t) {
        case BS_AUTOCHECKBOX: SetButtonCheck(s, cur ? BST_UNCHECKED : BST_CHECKED); break;
        case BS_AUTO3STATE: SetButtonCheck(s, cur == BST_UNCHECKED ? BST_CHECKED : cur == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED); break;
        case BS_AUTORADIOBUTTON:
            for (WndState* r : RadioGroup(s))
                if (r != s) SetButtonCheck(r, BST_UNCHECKED);
            SetButtonCheck(s, BST_CHECKED);
            break;
        default: SetButtonCheck(s, cur); break;  // the owner changes the state itself
        }
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            WndState* s = StateOfWidget(this);
            if (s && ((s->style & BS_NOTIFY) || IsRadio(ButtonType(s)) || ButtonType(s) == BS_OWNERDRAW)) {
                HWND h = s->hwnd;
                bool r = VControl<Base>::event(e);
                if (State(h)) NotifyParent(s, BN_DOUBLECLICKED);
                return r;
            }
        }
        return VControl<Base>::event(e);
    }
};

using VPushButton = VButtonT<QPushButton>;
using VCheckBox = VButtonT<QCheckBox>;
using VRadioButton = VButtonT<QRadioButton>;

static void SetButtonCheck(WndState* s, int check)
{
    QWidget* w = s->widget;
    ++s->quiet;
    if (auto* cb = qobject_cast<QCheckBox*>(w)) {
        cb->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->isCheckable()) b->setChecked(check != BST_UNCHECKED);
    }
    --s->quiet;
}

static QWidget* CreateButton(WndState* s, QWidget* parent)
{
    UINT t = ButtonType(s);
    QWidget* w = nullptr;
    if (t == BS_GROUPBOX) {
        w = new VControl<QGroupBox>(parent);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
        return w;
    }
    bool pushLike = (s->style & BS_PUSHLIKE) != 0;
    QAbstractButton* b = nullptr;
    if (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE) {
        if (pushLike) {
            b = new VPushButton(parent);
            b->setCheckable(true);
        } else {
            auto* cb = new VCheckBox(parent);
            cb->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
            b = cb;
        }
    } else if (IsRadio(t)) {
        if (pushLike) {
            b = new VPushButton(parent);
            b->setCheckable(true);
        } else {
            b = new VRadioButton(parent);
        }
        b->setAutoExclusive(false);
    } else {
        auto* pb = new VPushButton(parent);
        pb->setAutoDefault(false);
        pb->setDefault(t == BS_DEFPUSHBUTTON);
        b = pb;
    }
    QObject::connect(b, &QAbstractButton::clicked, [b] {
        if (WndState* st = StateOfWidget(b)) NotifyParent(st, BN_CLICKED);
    });
    return b;
}

static LRESULT ButtonProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    QWidget* w = s->widget;
    auto* b = qobject_cast<QAbstractButton*>(w);
    switch (msg) {
    case WM_SETTEXT:
        s->text = Q(reinterpret_cast<const char*>(lp));
        if (b) b->setText(s->text);
        else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(StripPrefix(s->text));
        if (PaintedByLayer(s)) Invalidate(s, QRect(), true);
        return TRUE;
    case WM_GETTEXT: return CopyOut(C(s->text), reinterpret_cast<char*>(lp), (int)wp);
    case WM_GETTEXTLENGTH: return C(s->text).GetLength();
    case BM_GETCHECK:
        if (auto* cb = qobject_cast<QCheckBox*>(w))
            return cb->checkState() == Qt::Checked ? BST_CHECKED : cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
        return b && b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK: SetButtonCheck(s, (int)wp); return 0;
    case BM_GETSTATE: {
        LRESULT st = CallClassProc(s, BM_GETCHECK, 0, 0);
        if (b && b->isDown()) st |= BST_PUSHED;
        if (w && w->hasFocus()) st |= BST_FOCUS;
        return st;
    }
    case BM_SETSTATE:
        if (b) b->setDown(wp != 0);
        return 0;
    case BM_CLICK:
        if (b && b->isEnabled()) b->click();
        return 0;
    case BM_SETSTYLE: {
        DWORD old = s->style;
        s->style = (s->style & ~0xFFFFu) | (DWORD)(wp & 0xFFFF);
        if (auto* pb = qobject_cast<QPushButton*>(w)) pb->setDefault(ButtonType(s) == BS_DEFPUSHBUTTON);
        if (lp || old != s->style) Invalidate(s, QRect(), true);
        return 0;
    }
    case BM_SETIMAGE: {
        auto* d = s->Data<ButtonData>();
        LRESULT old = 0;
        if (wp == IMAGE_ICON) {
            old = reinterpret_cast<LRESULT>(d->icon);
            d->icon = reinterpret_cast<HICON>(lp);
        } else {
            old = reinterpret_cast<LRESULT>(d->bitmap);
            d->bitmap = reinterpret_cast<HBITMAP>(lp);
        }
        ApplyButtonImage(s);
        return old;
    }
    case BM_GETIMAGE: {
        auto* d = s->Data<ButtonData>();
        return wp == IMAGE_ICON ? reinterpret_cast<LRESULT>(d->icon) : reinterpret_cast<LRESULT>(d->bitmap);
    }
    case WM_GETDLGCODE: {
        UINT t = ButtonType(s);
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case WM_STYLECHANGED:
        if (wp == (WPARAM)GWL_STYLE) {
            if (auto* pb = qobject_cast<QPushButton*>(w)) pb->setDefault(ButtonType(s) == BS_DEFPUSHBUTTON);
        }
        return 0;
    case WM_PAINT:
        if (ButtonType(s) == BS_OWNERDRAW && w) {
            UINT state = (b && b->isDown() ? ODS_SELECTED : 0) | (w->hasFocus() ? ODS_FOCUS : 0);
            AskParentToDraw(s, ODT_BUTTON, state);
            return 0;
        }
        return GenericProc(s, msg, wp, lp);
    default: return GenericProc(s, msg, wp, lp);
    }
}

// ======================================================================================
// Edits
// ======================================================================================
struct EditData : ClassData {
    int limit = 0;  // characters; 0 = the default
    QString lastText;
};

static QLineEdit* LineEdit(WndState* s) { return qobject_cast<QLineEdit*>(s->widget.data()); }
static QPlainTextEdit* TextEdit(WndState* s) { return qobject_cast<QPlainTextEdit*>(s->widget.data()); }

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

static void EditCase(WndState* s, QString& t)
{
    if (s->style & ES_UPPERCASE) t = t.toUpper();
    if (s->style & ES_LOWERCASE) t = t.toLower();
}

// QLineEdit sets its text anew when its limit changes: keep the caret and selection.
static void SetLineLimit(QLineEdit* le, int limit)
{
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
    QColor base = readOnly ? ToQColor(::GetSysColor(COLOR_BTNFACE)) : QApplication::palette().color(QPalette::Base);
    if (pal.color(QPalette::Base) == base) return;
    pal.setColor(QPalette::Base, base);
    w->setPalette(pal);
}

static void ApplyEditStyle(WndState* s)
{
    if (s->widget) ApplyReadOnlyLook(s->widget, (s->style & ES_READONLY) != 0);
    Qt::Alignment a = (s->style & ES_CENTER) ? Qt::AlignHCenter : (s->style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    bool border = (s->style & WS_BORDER) || (s->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    if (auto* le = LineEdit(s)) {
        le->setAlignment(a | Qt::AlignVCenter);
        le->setReadOnly(s->style & ES_READONLY);
        le->setFrame(border);
        SetLineLimit(le, std::min(EditLimit(s), 32767));
        if (!(s->style & ES_PASSWORD)) le->setEchoMode(QLineEdit::Normal);
        else if (le->echoMode() == QLineEdit::Normal) le->setEchoMode(QLineEdit::Password);
        if (s->style & ES_NUMBER)
            le->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), le));
        else
            le->setValidator(nullptr);
    } else if (auto* te = TextEdit(s)) {
        te->setReadOnly(s->style & ES_READONLY);
        te->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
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
    if (s->quiet > 0) return;
    auto* d = s->Data<EditData>();
    QString t = EditText(s);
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
    if (t == d->lastText && !t.isEmpty()) return;
    d->lastText = t;
    NotifyParent(s, EN_CHANGE);
}

static QWidget* CreateEdit(WndState* s, QWidget* parent)
{
    if (s->style & ES_MULTILINE) {
        auto* te = new VControl<QPlainTextEdit>(parent);
        te->setTabChangesFocus(true);
        QObject::connect(te, &QPlainTextEdit::textChanged, [te] {
            if (WndState* st = StateOfWidget(te)) EditChanged(st);
        });
        s->widget = te;
        ApplyEditStyle(s);
        return te;
    }
    auto* le = new VControl<QLineEdit>(parent);
    s->widget = le;  // ApplyEditStyle looks at it before the window is registered
    ApplyEditStyle(s);
    if (s->style & ES_PASSWORD) le->setEchoMode(QLineEdit::Password);
    QObject::connect(le, &QLineEdit::textEdited, [le](const QString& t) {
        WndState* st = StateOfWidget(le);
        if (!st) return;
        SetLineLimit(le, std::min(32767, std::max(EditLimit(st), (int)t.size())));
        if (!(st->style & (ES_UPPERCASE | ES_LOWERCASE))) return;
        QString fixed = t;
        EditCase(st, fixed);
        if (fixed != t) {
            int pos = le->cursorPosition();
            le->setText(fixed);
            le->setCursorPosition(pos);
        }
    });
    QObject::connect(le, &QLineEdit::textChanged, [le] {
        if (WndState* st = StateOfWidget(le)) EditChanged(st);
    });
    return le;
}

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
    case WM_SETTEXT: {
        QString t = Q(reinterpret_cast<const char*>(lp));
        if (te) t.replace("\r\n", "\n");
        EditCase(s, t);
        bool same = EditText(s) == t;
        if (le) {
            // The limit is for what the user types: text set by the program stays whole.
            SetLineLimit(le, std::min(32767, std::max(EditLimit(s), (int)t.size())));
            le->setText(t);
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
        if (te) t.replace("\n", "\r\n");
        CString c = C(t);
        return msg == WM_GETTEXT ? CopyOut(c, reinterpret_cast<char*>(lp), (int)wp) : c.GetLength();
    }
    case EM_LIMITTEXT: {
        auto* d = s->Data<EditData>();
        d->limit = wp ? (int)std::min<WPARAM>(wp, 0x7FFFFFFE) : 0;
        if (le) SetLineLimit(le, std::min(std::max(EditLimit(s), (int)le->text().size()), 32767));
        return 0;
    }
    case EM_GETLIMITTEXT: return EditLimit(s);
    case EM_SETSEL: {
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
    case EM_GETLINECOUNT: return te ? std::max(1, te->document()->blockCount()) : 1;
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
        int max = *reinterpret_cast<WORD*>(buf);
        QString line = te ? te->document()->findBlockByNumber((int)wp).text() : EditText(s);
        CString c = C(line);
        int n = std::min(max, c.GetLength());
        memcpy(buf, (const char*)c, (size_t)n);
        return n;
    }
    case EM_SETREADONLY:
        s->style = wp ? (s->style | ES_READONLY) : (s->style & ~(DWORD)ES_READONLY);
        ApplyEditStyle(s);
        return TRUE;
    case EM_SETPASSWORDCHAR:
        if (le) {
            if (wp) {
                le->setEchoMode(QLineEdit::Password);
                le->setStyleSheet(QString("lineedit-password-character: %1").arg((int)(unsigned char)wp));
                s->style |= ES_PASSWORD;
            } else {
                le->setEchoMode(QLineEdit::Normal);
                s->style &= ~(DWORD)ES_PASSWORD;
            }
        }
        return 0;
    case EM_GETPASSWORDCHAR: return le && le->echoMode() != QLineEdit::Normal ? '*' : 0;
    case EM_GETMODIFY: return le ? le->isModified() : te ? te->document()->isModified() : 0;
    case EM_SETMODIFY:
        if (le) le->setModified(wp != 0);
        if (te) te->document()->setModified(wp != 0);
        return 0;
    case EM_GETFIRSTVISIBLELINE: return te ? te->cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
    case EM_LINESCROLL:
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
        if (te) te->textCursor().removeSelectedText();
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               (((s->style & ES_MULTILINE) && (s->style & ES_WANTRETURN)) ? DLGC_WANTALLKEYS : 0);
    case WM_STYLECHANGED: ApplyEditStyle(s); return 0;
    default: return GenericProc(s, msg, wp, lp);
    }
}

// ======================================================================================
// Statics
// ======================================================================================
struct StaticData : ClassData {
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
};

static UINT StaticType(WndState* s) { return s->style & SS_TYPEMASK; }

class VStatic : public VControl<QLabel> {
public:
    using VControl<QLabel>::VControl;

protected:
    bool event(QEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        if (s && (s->style & SS_NOTIFY) && isEnabled()) {
            if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                if (!RouteEvent(s, this, e, true)) NotifyParent(s, STN_CLICKED);
                return true;
            }
            if (e->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                if (!RouteEvent(s, this, e, true)) NotifyParent(s, STN_DBLCLK);
                return true;
            }
        }
        return VControl<QLabel>::event(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        if (!s || PaintedByLayer(s)) return VControl<QLabel>::paintEvent(e);
        ApplyCtlColor(s, this);
        if (!StateOfWidget(this)) return;
        UINT t = StaticType(s);
        QPainter p(this);
        QRect r = rect();
        switch (t) {
        case SS_BLACKRECT: p.fillRect(r, QColor(0, 0, 0)); return;
        case SS_GRAYRECT: p.fillRect(r, QColor(128, 128, 128)); return;
        case SS_WHITERECT: p.fillRect(r, QColor(255, 255, 255)); return;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: {
            QColor c = t == SS_BLACKFRAME ? QColor(0, 0, 0) : t == SS_GRAYFRAME ? QColor(128, 128, 128) : QColor(255, 255, 255);
            p.setPen(c);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            return;
        }
        case SS_ETCHEDHORZ:
            p.setPen(QColor(160, 160, 160));
            p.drawLine(0, 0, r.width() - 1, 0);
            p.setPen(QColor(255, 255, 255));
            p.drawLine(0, 1, r.width() - 1, 1);
            return;
        case SS_ETCHEDVERT:
            p.setPen(QColor(160, 160, 160));
            p.drawLine(0, 0, 0, r.height() - 1);
            p.setPen(QColor(255, 255, 255));
            p.drawLine(1, 0, 1, r.height() - 1);
            return;
        case SS_ETCHEDFRAME:
            p.setPen(QColor(160, 160, 160));
            p.drawRect(r.adjusted(0, 0, -2, -2));
            p.setPen(QColor(255, 255, 255));
            p.drawRect(r.adjusted(1, 1, -1, -1));
            return;
        default: break;
        }
        p.end();
        QLabel::paintEvent(e);
    }
};

static void ApplyStaticStyle(WndState* s)
{
    auto* l = qobject_cast<QLabel*>(s->widget.data());
    if (!l) return;
    UINT t = StaticType(s);
    Qt::Alignment a = t == SS_CENTER ? Qt::AlignHCenter : t == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    if (t == SS_BITMAP || t == SS_ICON) a = (s->style & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop);
    else a |= (s->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    l->setAlignment(a);
    l->setWordWrap(t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT);
    l->setFrameStyle((s->style & SS_SUNKEN) || (s->exStyle & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE)) || (s->style & WS_BORDER)
                         ? (QFrame::Panel | QFrame::Sunken)
                         : QFrame::NoFrame);
}

static QWidget* CreateStatic(WndState* s, QWidget* parent)
{
    auto* l = new VStatic(parent);
    l->setTextFormat(Qt::PlainText);
    if (!(s->style & SS_NOTIFY)) l->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    s->widget = l;
    ApplyStaticStyle(s);
    return l;
}

static LRESULT StaticProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* l = qobject_cast<QLabel*>(s->widget.data());
    switch (msg) {
    case WM_SETTEXT: {
        s->text = Q(reinterpret_cast<const char*>(lp));
        UINT t = StaticType(s);
        if (l && t != SS_BITMAP && t != SS_ICON) l->setText((s->style & SS_NOPREFIX) ? s->text : StripPrefix(s->text));
        if (l && t == SS_ICON && !s->text.isEmpty() && !s->Data<StaticData>()->icon) {
            LoadStaticImageByName(s);
        }
        if (l && t == SS_BITMAP && !s->text.isEmpty() && !s->Data<StaticData>()->bitmap) {
            LoadStaticImageByName(s);
        }
        if (PaintedByLayer(s)) Invalidate(s, QRect(), true);
        return TRUE;
    }
    case WM_GETTEXT: return CopyOut(C(s->text), reinterpret_cast<char*>(lp), (int)wp);
    case WM_GETTEXTLENGTH: return C(s->text).GetLength();
    case STM_SETIMAGE:
    case STM_SETICON: {
        auto* d = s->Data<StaticData>();
        LRESULT old;
        if (msg == STM_SETICON || wp == IMAGE_ICON || wp == IMAGE_CURSOR) {
            old = reinterpret_cast<LRESULT>(d->icon);
            d->icon = reinterpret_cast<HICON>(msg == STM_SETICON ? wp : (WPARAM)lp);
        } else {
            old = reinterpret_cast<LRESULT>(d->bitmap);
            d->bitmap = reinterpret_cast<HBITMAP>(lp);
        }
        ApplyStaticImage(s);
        return old;
    }
    case STM_GETIMAGE: {
        auto* d = s->Data<StaticData>();
        return wp == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(d->bitmap) : reinterpret_cast<LRESULT>(d->icon);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(s->Data<StaticData>()->icon);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_STYLECHANGED: ApplyStaticStyle(s); return 0;
    case WM_PAINT:
        if (StaticType(s) == SS_OWNERDRAW && s->widget) {
            AskParentToDraw(s, ODT_STATIC, 0);
            return 0;
        }
        return GenericProc(s, msg, wp, lp);
    default: return GenericProc(s, msg, wp, lp);
    }
}

// ======================================================================================
// List boxes
// ======================================================================================
struct ListData : ClassData {
    int extent = 0;
    int anchor = -1;
};

static QListWidget* List(WndState* s) { return qobject_cast<QListWidget*>(s->widget.data()); }

static bool MultiSel(WndState* s) { return (s->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

static QWidget* CreateListBox(WndState* s, QWidget* parent)
{
    auto* l = new VControl<QListWidget>(parent);
    QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection;
    if (s->style & LBS_NOSEL) mode = QAbstractItemView::NoSelection;
    else if (s->style & LBS_EXTENDEDSEL) mode = QAbstractItemView::ExtendedSelection;
    else if (s->style & LBS_MULTIPLESEL) mode = QAbstractItemView::MultiSelection;
    l->setSelectionMode(mode);
    l->setUniformItemSizes(true);
    l->setHorizontalScrollBarPolicy((s->style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy((s->style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    if (!((s->style & WS_BORDER) || (s->exStyle & WS_EX_CLIENTEDGE))) l->setFrameShape(QFrame::NoFrame);
    QObject::connect(l, &QListWidget::itemSelectionChanged, [l] {
        WndState* st = StateOfWidget(l);
        if (st && (st->style & LBS_NOTIFY)) NotifyParent(st, LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, [l] {
        WndState* st = StateOfWidget(l);
        if (st && (st->style & LBS_NOTIFY)) NotifyParent(st, LBN_DBLCLK);
    });
    return l;
}

// The items of a list box or of a combo box's list, and the messages both
// controls answer alike (LB_ADDSTRING and CB_ADDSTRING ...).
struct ItemList {
    QListWidget* l = nullptr;
    QComboBox* c = nullptr;
    int Count() const { return l ? l->count() : c->count(); }
    QString Text(int i) const { return l ? l->item(i)->text() : c->itemText(i); }
    qulonglong Data(int i) const { return (l ? l->item(i)->data(Qt::UserRole) : c->itemData(i)).toULongLong(); }
    void SetData(int i, qulonglong v)
    {
        if (l) l->item(i)->setData(Qt::UserRole, QVariant::fromValue(v));
        else c->setItemData(i, QVariant::fromValue(v));
    }
    void Insert(int at, const QString& t)
    {
        if (l) {
            auto* item = new QListWidgetItem(t);
            item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(0));
            l->insertItem(at, item);
            return;
        }
        QString edit = c->isEditable() ? c->currentText() : QString();
        int cur = c->currentIndex();
        c->insertItem(at, t, QVariant::fromValue<qulonglong>(0));
        // Adding an item never selects it.
        if (cur < 0) c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(edit);
    }
    void Remove(int i)
    {
        if (l) delete l->takeItem(i);
        else c->removeItem(i);
    }
    // Windows' search: after `start` (-1: from the top), wrapping, without regard to case.
    int Find(int start, const QString& s, bool exact) const
    {
        int n = Count();
        int from = (start < -1 || start >= n) ? 0 : start + 1;
        for (int k = 0; k < n; ++k) {
            int i = (from + k) % n;
            QString t = Text(i);
            if (exact ? CompareNoCase(t, s) == 0 : t.startsWith(s, Qt::CaseInsensitive)) return i;
        }
        return -1;
    }
    int SortedPosition(const QString& s) const
    {
        int lo = 0, hi = Count();
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (CompareNoCase(Text(mid), s) <= 0) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }
};

struct QuietScope {
    WndState* s;
    explicit QuietScope(WndState* st) : s(st) { ++s->quiet; }
    ~QuietScope() { --s->quiet; }
};

enum ItemOp { kAdd, kInsert, kDelete, kGetText, kGetTextLen, kGetData, kSetData, kFind, kFindExact, kNotItemOp };

// Answers an item message; -1 (LB_ERR, CB_ERR) for a bad index.
static LRESULT ItemMessage(WndState* s, ItemList items, ItemOp op, bool sorted, WPARAM wp, LPARAM lp)
{
    int n = items.Count();
    int idx = (int)(INT_PTR)wp;
    bool valid = idx >= 0 && idx < n;
    switch (op) {
    case kAdd:
    case kInsert: {
        QString t = Q(reinterpret_cast<const char*>(lp));
        int at = op == kAdd ? (sorted ? items.SortedPosition(t) : n) : (idx < 0 ? n : idx);
        if (at > n) return -1;
        QuietScope q(s);
        items.Insert(at, t);
        return at;
    }
    case kDelete: {
        if (!valid) return -1;
        QuietScope q(s);
        items.Remove(idx);
        return items.Count();
    }
    case kGetText: {
        if (!valid) return -1;
        CString t = C(items.Text(idx));
        if (char* buf = reinterpret_cast<char*>(lp)) memcpy(buf, (const char*)t, (size_t)t.GetLength() + 1);
        return t.GetLength();
    }
    case kGetTextLen: return valid ? C(items.Text(idx)).GetLength() : -1;
    case kGetData: return valid ? (LRESULT)items.Data(idx) : -1;
    case kSetData:
        if (!valid) return -1;
        items.SetData(idx, (qulonglong)lp);
        return 0;
    case kFind:
    case kFindExact: return items.Find(idx, Q(reinterpret_cast<const char*>(lp)), op == kFindExact);
    default: return -1;
    }
}

static ItemOp ListItemOp(UINT msg)
{
    switch (msg) {
    case LB_ADDSTRING: return kAdd;
    case LB_INSERTSTRING: return kInsert;
    case LB_DELETESTRING: return kDelete;
    case LB_GETTEXT: return kGetText;
    case LB_GETTEXTLEN: return kGetTextLen;
    case LB_GETITEMDATA: return kGetData;
    case LB_SETITEMDATA: return kSetData;
    case LB_FINDSTRING: return kFind;
    case LB_FINDSTRINGEXACT: return kFindExact;
    default: return kNotItemOp;
    }
}

static ItemOp ComboItemOp(UINT msg)
{
    switch (msg) {
    case CB_ADDSTRING: return kAdd;
    case CB_INSERTSTRING: return kInsert;
    case CB_DELETESTRING: return kDelete;
    case CB_GETLBTEXT: return kGetText;
    case CB_GETLBTEXTLEN: return kGetTextLen;
    case CB_GETITEMDATA: return kGetData;
    case CB_SETITEMDATA: return kSetData;
    case CB_FINDSTRING: return kFind;
    case CB_FINDSTRINGEXACT: return kFindExact;
    default: return kNotItemOp;
    }
}

static LRESULT ListBoxProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    QListWidget* l = List(s);
    if (!l) return GenericProc(s, msg, wp, lp);
    if (ItemOp op = ListItemOp(msg); op != kNotItemOp) return ItemMessage(s, ItemList{l, nullptr}, op, s->style & LBS_SORT, wp, lp);
    int n = l->count();
    int idx = (int)(INT_PTR)wp;
    auto valid = [&](int i) { return i >= 0 && i < n; };
    using Quiet = QuietScope;
    switch (msg) {
    case LB_RESETCONTENT: {
        Quiet q(s);
        l->clear();
        return 0;
    }
    case LB_GETCOUNT: return n;
    case LB_GETCURSEL:
        if (MultiSel(s)) return l->currentRow() >= 0 ? l->currentRow() : 0;
        for (int i = 0; i < n; ++i)
            if (l->item(i)->isSelected()) return i;
        return LB_ERR;
    case LB_SETCURSEL: {
        if (MultiSel(s)) return LB_ERR;
        Quiet q(s);
        if (!valid(idx)) {
            l->clearSelection();
            return LB_ERR;
        }
        l->setCurrentRow(idx, QItemSelectionModel::ClearAndSelect);
        l->scrollToItem(l->item(idx));
        return idx;
    }
    case LB_SETSEL: {
        if (!MultiSel(s)) return LB_ERR;
        int i = (int)lp;
        Quiet q(s);
        if (i == -1) {
            for (int k = 0; k < n; ++k) l->item(k)->setSelected(wp != 0);
            return 0;
        }
        if (!valid(i)) return LB_ERR;
        l->item(i)->setSelected(wp != 0);
        l->setCurrentRow(i, QItemSelectionModel::NoUpdate);
        return 0;
    }
    case LB_GETSEL: return valid(idx) ? (l->item(idx)->isSelected() ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: {
        if (!MultiSel(s)) return LB_ERR;
        int c = 0;
        for (int i = 0; i < n; ++i)
            if (l->item(i)->isSelected()) ++c;
        return c;
    }
    case LB_GETSELITEMS: {
        if (!MultiSel(s)) return LB_ERR;
        int* out = reinterpret_cast<int*>(lp);
        int c = 0;
        for (int i = 0; i < n && c < (int)wp; ++i)
            if (l->item(i)->isSelected()) out[c++] = i;
        return c;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!MultiSel(s)) return LB_ERR;
        int first, last;
        bool sel;
        if (msg == LB_SELITEMRANGE) {
            sel = wp != 0;
            first = LOWORD(lp);
            last = HIWORD(lp);
        } else {
            first = (int)(INT_PTR)wp;
            last = (int)lp;
            sel = first <= last;
            if (!sel) std::swap(first, last);
        }
        Quiet q(s);
        for (int i = std::max(first, 0); i <= last && i < n; ++i) l->item(i)->setSelected(sel);
        return 0;
    }
    case LB_GETCARETINDEX: return l->currentRow() >= 0 ? l->currentRow() : (n ? 0 : LB_ERR);
    case LB_SETCARETINDEX: {
        if (!valid(idx)) return LB_ERR;
        Quiet q(s);
        l->setCurrentRow(idx, QItemSelectionModel::NoUpdate);
        l->scrollToItem(l->item(idx));
        return 0;
    }
    case LB_GETANCHORINDEX: return s->Data<ListData>()->anchor;
    case LB_SETANCHORINDEX: s->Data<ListData>()->anchor = idx; return 0;
    case LB_GETTOPINDEX: {
        QListWidgetItem* it = l->itemAt(1, 1);
        return it ? l->row(it) : 0;
    }
    case LB_SETTOPINDEX:
        if (!valid(idx)) return LB_ERR;
        l->scrollToItem(l->item(idx), QAbstractItemView::PositionAtTop);
        return 0;
    case LB_SELECTSTRING: {
        int r = ItemList{l, nullptr}.Find(idx, Q(reinterpret_cast<const char*>(lp)), false);
        if (r < 0) return LB_ERR;
        Quiet q(s);
        if (MultiSel(s)) l->item(r)->setSelected(true);
        else l->setCurrentRow(r, QItemSelectionModel::ClearAndSelect);
        return r;
    }
    case LB_SETHORIZONTALEXTENT: s->Data<ListData>()->extent = (int)wp; return 0;
    case LB_GETHORIZONTALEXTENT: return s->Data<ListData>()->extent;
    case LB_GETITEMRECT: {
        if (!valid(idx) || !lp) return LB_ERR;
        QRect r = l->visualItemRect(l->item(idx)).translated(l->viewport()->pos());
        *reinterpret_cast<RECT*>(lp) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return 0;
    }
    case LB_GETITEMHEIGHT: return n ? l->visualItemRect(l->item(0)).height() : l->fontMetrics().height();
    case LB_SETITEMHEIGHT: return 0;
    case LB_ITEMFROMPOINT: {
        QPoint p(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        QListWidgetItem* it = l->itemAt(p - l->viewport()->pos());
        if (!it) return MAKELRESULT(n ? n - 1 : 0, 1);
        return MAKELRESULT(l->row(it), 0);
    }
    case LB_SETTABSTOPS: return TRUE;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return GenericProc(s, msg, wp, lp);
    }
}

// ======================================================================================
// Combo boxes
// ======================================================================================
class VComboBox : public VControl<QComboBox> {
public:
    using VControl<QComboBox>::VControl;
    void showPopup() override
    {
        if (WndState* s = StateOfWidget(this)) NotifyParent(s, CBN_DROPDOWN);
        VControl<QComboBox>::showPopup();
        dropped = true;
    }
    void hidePopup() override
    {
        VControl<QComboBox>::hidePopup();
        if (dropped) {
            dropped = false;
            if (WndState* s = StateOfWidget(this)) NotifyParent(s, CBN_CLOSEUP);
        }
    }
    bool dropped = false;
};

static QComboBox* Combo(WndState* s) { return qobject_cast<QComboBox*>(s->widget.data()); }

static QWidget* CreateComboBox(WndState* s, QWidget* parent)
{
    auto* c = new VComboBox(parent);
    UINT kind = s->style & 3;
    c->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(30);
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [c] {
        if (WndState* st = StateOfWidget(c)) {
            HWND h = st->hwnd;
            NotifyParent(st, CBN_SELENDOK);
            if (State(h)) NotifyParent(st, CBN_SELCHANGE);
        }
    });
    if (c->isEditable()) {
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [c] {
            if (WndState* st = StateOfWidget(c)) {
                HWND h = st->hwnd;
                NotifyParent(st, CBN_EDITUPDATE);
                if (State(h)) NotifyParent(st, CBN_EDITCHANGE);
            }
        });
    }
    // A combo box's height in a template is that of the opened list: the field keeps its own.
    return c;
}

static LRESULT ComboProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    QComboBox* c = Combo(s);
    if (!c) return GenericProc(s, msg, wp, lp);
    if (ItemOp op = ComboItemOp(msg); op != kNotItemOp) return ItemMessage(s, ItemList{nullptr, c}, op, s->style & CBS_SORT, wp, lp);
    int n = c->count();
    int idx = (int)(INT_PTR)wp;
    auto valid = [&](int i) { return i >= 0 && i < n; };
    using Quiet = QuietScope;
    switch (msg) {
    case CB_RESETCONTENT: {
        Quiet q(s);
        c->clear();
        if (c->isEditable()) c->setEditText(QString());
        return 0;
    }
    case CB_GETCOUNT: return n;
    case CB_GETCURSEL: return c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
    case CB_SETCURSEL: {
        Quiet q(s);
        if (!valid(idx)) {
            c->setCurrentIndex(-1);
            if (c->isEditable()) c->setEditText(QString());
            return CB_ERR;
        }
        c->setCurrentIndex(idx);
        return idx;
    }
    case CB_SELECTSTRING: {
        int r = ItemList{nullptr, c}.Find(idx, Q(reinterpret_cast<const char*>(lp)), false);
        if (r < 0) return CB_ERR;
        Quiet q(s);
        c->setCurrentIndex(r);
        return r;
    }
    case CB_LIMITTEXT:
        if (c->lineEdit()) c->lineEdit()->setMaxLength(wp ? (int)std::min<WPARAM>(wp, 32767) : 32767);
        return TRUE;
    case CB_GETEDITSEL: {
        int a = 0, b = 0;
        if (QLineEdit* le = c->lineEdit()) {
            a = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
            b = a + (int)le->selectedText().size();
        }
        if (wp) *reinterpret_cast<DWORD*>(wp) = (DWORD)a;
        if (lp) *reinterpret_cast<DWORD*>(lp) = (DWORD)b;
        return MAKELRESULT(a, b);
    }
    case CB_SETEDITSEL: {
        QLineEdit* le = c->lineEdit();
        if (!le) return CB_ERR;
        int a = (short)LOWORD(lp), b = (short)HIWORD(lp);
        if (a < 0) le->deselect();
        else le->setSelection(a, (b < 0 ? (int)le->text().size() : b) - a);
        return TRUE;
    }
    case CB_SHOWDROPDOWN:
        if (wp) c->showPopup();
        else c->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE: return static_cast<VComboBox*>(c)->dropped ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH: c->view()->setMinimumWidth((int)wp); return (LRESULT)wp;
    case CB_GETDROPPEDWIDTH: return c->view()->minimumWidth();
    case CB_SETITEMHEIGHT:
    case CB_SETEXTENDEDUI: return 0;
    case CB_GETITEMHEIGHT: return c->fontMetrics().height() + 2;
    case CB_GETTOPINDEX: return 0;
    case WM_SETTEXT: {
        QString t = Q(reinterpret_cast<const char*>(lp));
        if (c->isEditable()) {
            Quiet q(s);
            c->setEditText(t);
            return TRUE;
        }
        return CB_ERR;
    }
    case WM_GETTEXT: return CopyOut(C(c->currentText()), reinterpret_cast<char*>(lp), (int)wp);
    case WM_GETTEXTLENGTH: return C(c->currentText()).GetLength();
    case WM_CUT:
        if (c->lineEdit()) c->lineEdit()->cut();
        return 0;
    case WM_COPY:
        if (c->lineEdit()) c->lineEdit()->copy();
        return 0;
    case WM_PASTE:
        if (c->lineEdit()) c->lineEdit()->paste();
        return 0;
    case WM_CLEAR:
        if (c->lineEdit()) c->lineEdit()->del();
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return GenericProc(s, msg, wp, lp);
    }
}

// ======================================================================================
// Progress bars
// ======================================================================================
struct ProgressData : ClassData {
    int lo = 0, hi = 100, pos = 0, step = 10;
    COLORREF bar = 0xFF000000u, bk = 0xFF000000u;  // CLR_DEFAULT
};

static void ShowProgress(WndState* s)
{
    auto* p = qobject_cast<QProgressBar*>(s->widget.data());
    auto* d = s->Data<ProgressData>();
    if (!p) return;
    if (d->hi > d->lo) {
        p->setRange(d->lo, d->hi);
        p->setValue(d->pos);
    } else {
        p->setRange(0, 1);
        p->setValue(0);
    }
}

static QWidget* CreateProgress(WndState* s, QWidget* parent)
{
    auto* p = new VControl<QProgressBar>(parent);
    p->setTextVisible(false);
    if (s->style & PBS_VERTICAL) p->setOrientation(Qt::Vertical);
    s->widget = p;
    ShowProgress(s);
    return p;
}

static void ApplyProgressColors(WndState* s)
{
    auto* d = s->Data<ProgressData>();
    QPalette pal = s->widget->palette();
    if (d->bar != 0xFF000000u) pal.setColor(QPalette::Highlight, QColor(GetRValue(d->bar), GetGValue(d->bar), GetBValue(d->bar)));
    if (d->bk != 0xFF000000u) pal.setColor(QPalette::Base, QColor(GetRValue(d->bk), GetGValue(d->bk), GetBValue(d->bk)));
    s->widget->setPalette(pal);
}

static LRESULT ProgressProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<ProgressData>();
    auto clampPos = [&] { d->pos = std::clamp(d->pos, std::min(d->lo, d->hi), std::max(d->lo, d->hi)); };
    switch (msg) {
    case PBM_SETRANGE: {
        LRESULT old = MAKELRESULT(d->lo, d->hi);
        d->lo = LOWORD(lp);
        d->hi = HIWORD(lp);
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_SETRANGE32: {
        LRESULT old = MAKELRESULT(d->lo, d->hi);
        d->lo = (int)(INT_PTR)wp;
        d->hi = (int)lp;
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_GETRANGE: {
        if (lp) {
            int* r = reinterpret_cast<int*>(lp);
            r[0] = d->lo;
            r[1] = d->hi;
        }
        return wp ? d->lo : d->hi;
    }
    case PBM_SETPOS: {
        int old = d->pos;
        d->pos = (int)(INT_PTR)wp;
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_DELTAPOS: {
        int old = d->pos;
        d->pos += (int)(INT_PTR)wp;
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_GETPOS: return d->pos;
    case PBM_SETSTEP: {
        int old = d->step;
        d->step = (int)(INT_PTR)wp;
        return old;
    }
    case PBM_GETSTEP: return d->step;
    case PBM_STEPIT: {
        int old = d->pos;
        d->pos += d->step;
        if (d->hi > d->lo && d->pos > d->hi) d->pos = d->lo + (d->pos - d->hi);
        if (d->hi > d->lo && d->pos < d->lo) d->pos = d->hi - (d->lo - d->pos);
        clampPos();
        ShowProgress(s);
        return old;
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = d->bar;
        d->bar = (COLORREF)lp;
        ApplyProgressColors(s);
        return old;
    }
    case PBM_GETBARCOLOR: return d->bar;
    case PBM_SETBKCOLOR: {
        COLORREF old = d->bk;
        d->bk = (COLORREF)lp;
        ApplyProgressColors(s);
        return old;
    }
    case PBM_GETBKCOLOR: return d->bk;
    default: return GenericProc(s, msg, wp, lp);
    }
}

// ======================================================================================
// Scroll bars, trackbars and up-down controls
// ======================================================================================
struct ScrollData : ClassData {
    int lo = 0, hi = 100, pos = 0, page = 0;
    HWND buddy = nullptr;
    int base = 10;
};

// Sends WM_HSCROLL or WM_VSCROLL for a scroll bar or trackbar to its parent.
static void ScrollNotify(WndState* s, bool vertical, UINT code, int pos)
{
    if (s->quiet > 0 || !s->widget) return;
    WndState* p = NearestState(s->widget->parentWidget());
    if (p) Send(p, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), reinterpret_cast<LPARAM>(s->hwnd));
}

static UINT ScrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
    }
}

static void ShowScroll(WndState* s)
{
    auto* sb = qobject_cast<QAbstractSlider*>(s->widget.data());
    auto* d = s->Data<ScrollData>();
    if (!sb) return;
    ++s->quiet;
    int max = d->hi;
    if (qobject_cast<QScrollBar*>(sb) && d->page > 0) max = std::max(d->lo, d->hi - d->page + 1);
    sb->setRange(d->lo, max);
    if (d->page > 0) sb->setPageStep(d->page);
    sb->setValue(d->pos);
    sb->setSliderPosition(d->pos);
    --s->quiet;
}

static QWidget* CreateScrollBar(WndState* s, QWidget* parent)
{
    auto* sb = new VControl<QScrollBar>((s->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    sb->setTracking(false);
    s->widget = sb;
    ShowScroll(s);
    bool vertical = (s->style & SBS_VERT) != 0;
    // The application moves a scroll bar: the control only reports what the user asked.
    QObject::connect(sb, &QAbstractSlider::actionTriggered, [sb, vertical](int action) {
        WndState* st = StateOfWidget(sb);
        if (!st || st->quiet) return;
        int want = sb->sliderPosition();
        if (action != QAbstractSlider::SliderMove) sb->setSliderPosition(st->Data<ScrollData>()->pos);
        ScrollNotify(st, vertical, ScrollCode(action), want);
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, [sb, vertical] {
        WndState* st = StateOfWidget(sb);
        if (!st) return;
        HWND h = st->hwnd;
        ScrollNotify(st, vertical, SB_THUMBPOSITION, sb->sliderPosition());
        if (!State(h)) return;
        ScrollNotify(st, vertical, SB_ENDSCROLL, 0);
        if (State(h)) ShowScroll(st);
    });
    return sb;
}

static LRESULT ScrollBarProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<ScrollData>();
    switch (msg) {
    case SBM_SETPOS: {
        int old = d->pos;
        d->pos = std::clamp((int)(INT_PTR)wp, d->lo, std::max(d->lo, d->hi));
        ShowScroll(s);
        return old;
    }
    case SBM_GETPOS: return d->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        d->lo = (int)(INT_PTR)wp;
        d->hi = (int)lp;
        d->pos = std::clamp(d->pos, d->lo, std::max(d->lo, d->hi));
        ShowScroll(s);
        return d->pos;
    case SBM_GETRANGE:
        if (wp) *reinterpret_cast<int*>(wp) = d->lo;
        if (lp) *reinterpret_cast<int*>(lp) = d->hi;
        return 0;
    case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lp);
        if (!si) return d->pos;
        if (si->fMask & SIF_RANGE) {
            d->lo = si->nMin;
            d->hi = si->nMax;
        }
        if (si->fMask & SIF_PAGE) d->page = (int)si->nPage;
        if (si->fMask & SIF_POS) d->pos = si->nPos;
        d->pos = std::clamp(d->pos, d->lo, std::max(d->lo, d->hi - std::max(d->page - 1, 0)));
        ShowScroll(s);
        return d->pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lp);
        if (!si) return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = d->lo;
            si->nMax = d->hi;
        }
        if (si->fMask & SIF_PAGE) si->nPage = (UINT)d->page;
        if (si->fMask & SIF_POS) si->nPos = d->pos;
        if (si->fMask & SIF_TRACKPOS) {
            auto* sb = qobject_cast<QAbstractSlider*>(s->widget.data());
            si->nTrackPos = sb ? sb->sliderPosition() : d->pos;
        }
        return TRUE;
    }
    default: return GenericProc(s, msg, wp, lp);
    }
}

static QWidget* CreateTrackbar(WndState* s, QWidget* parent)
{
    auto* sl = new VControl<QSlider>((s->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    sl->setTickPosition((s->style & TBS_NOTICKS) ? QSlider::NoTicks
                        : (s->style & TBS_BOTH)  ? QSlider::TicksBothSides
                        : (s->style & TBS_TOP)   ? QSlider::TicksAbove
                                                 : QSlider::TicksBelow);
    s->widget = sl;
    ShowScroll(s);
    bool vertical = (s->style & TBS_VERT) != 0;
    QObject::connect(sl, &QAbstractSlider::actionTriggered, [sl, vertical](int action) {
        WndState* st = StateOfWidget(sl);
        if (!st || st->quiet) return;
        st->Data<ScrollData>()->pos = sl->sliderPosition();
        ScrollNotify(st, vertical, ScrollCode(action), sl->sliderPosition());
    });
    QObject::connect(sl, &QAbstractSlider::sliderReleased, [sl, vertical] {
        WndState* st = StateOfWidget(sl);
        if (!st) return;
        HWND h = st->hwnd;
        st->Data<ScrollData>()->pos = sl->sliderPosition();
        ScrollNotify(st, vertical, TB_THUMBPOSITION, sl->sliderPosition());
        if (State(h)) ScrollNotify(st, vertical, TB_ENDTRACK, 0);
    });
    return sl;
}

static LRESULT TrackbarProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<ScrollData>();
    auto* sl = qobject_cast<QSlider*>(s->widget.data());
    switch (msg) {
    case TBM_GETPOS: return d->pos;
    case TBM_SETPOS:
        d->pos = std::clamp((int)lp, d->lo, std::max(d->lo, d->hi));
        ShowScroll(s);
        return 0;
    case TBM_SETRANGE:
        d->lo = (short)LOWORD(lp);
        d->hi = (short)HIWORD(lp);
        d->pos = std::clamp(d->pos, d->lo, std::max(d->lo, d->hi));
        ShowScroll(s);
        return 0;
    case TBM_SETRANGEMIN: d->lo = (int)lp; ShowScroll(s); return 0;
    case TBM_SETRANGEMAX: d->hi = (int)lp; ShowScroll(s); return 0;
    case TBM_GETRANGEMIN: return d->lo;
    case TBM_GETRANGEMAX: return d->hi;
    case TBM_SETTICFREQ:
        if (sl) sl->setTickInterval((int)(INT_PTR)wp);
        return 0;
    case TBM_SETPAGESIZE: {
        int old = sl ? sl->pageStep() : 0;
        if (sl) sl->setPageStep((int)lp);
        return old;
    }
    case TBM_GETPAGESIZE: return sl ? sl->pageStep() : 0;
    case TBM_SETLINESIZE: {
        int old = sl ? sl->singleStep() : 0;
        if (sl) sl->setSingleStep((int)lp);
        return old;
    }
    case TBM_GETLINESIZE: return sl ? sl->singleStep() : 0;
    case TBM_CLEARTICS:
    case TBM_SETTIC: return TRUE;
    default: return GenericProc(s, msg, wp, lp);
    }
}

// Up-down control: two arrows that step a value and may show it in a buddy edit.
static void SpinStep(WndState* s, int delta);

static QWidget* CreateUpDown(WndState* s, QWidget* parent)
{
    auto* w = new VControl<QWidget>(parent);
    bool horz = (s->style & UDS_HORZ) != 0;
    auto* up = new QToolButton(w);
    auto* down = new QToolButton(w);
    up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    up->setFocusPolicy(Qt::NoFocus);
    down->setFocusPolicy(Qt::NoFocus);
    auto layout = [w, up, down, horz] {
        QRect r = w->rect();
        if (horz) {
            down->setGeometry(0, 0, r.width() / 2, r.height());
            up->setGeometry(r.width() / 2, 0, r.width() - r.width() / 2, r.height());
        } else {
            up->setGeometry(0, 0, r.width(), r.height() / 2);
            down->setGeometry(0, r.height() / 2, r.width(), r.height() - r.height() / 2);
        }
    };
    QObject::connect(up, &QToolButton::clicked, [w] {
        if (WndState* st = StateOfWidget(w)) SpinStep(st, +1);
    });
    QObject::connect(down, &QToolButton::clicked, [w] {
        if (WndState* st = StateOfWidget(w)) SpinStep(st, -1);
    });
    auto* d = s->Data<ScrollData>();
    d->lo = 100;  // the control's initial range runs from 100 down to 0
    d->hi = 0;
    layout();
    struct Relayout : QObject {
        std::function<void()> fn;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Resize) fn();
            return false;
        }
    };
    auto* rl = new Relayout;
    rl->setParent(w);
    rl->fn = layout;
    w->installEventFilter(rl);
    return w;
}

static void SpinShowBuddy(WndState* s)
{
    auto* d = s->Data<ScrollData>();
    if (!(s->style & UDS_SETBUDDYINT) || !State(d->buddy)) return;
    CString t;
    if (d->base == 16) t.Format("0x%04X", d->pos);
    else t.Format("%d", d->pos);
    ::SetWindowText(d->buddy, t);
}

static void SpinStep(WndState* s, int delta)
{
    auto* d = s->Data<ScrollData>();
    int lo = std::min(d->lo, d->hi), hi = std::max(d->lo, d->hi);
    int dir = d->hi >= d->lo ? delta : -delta;
    WndState* p = s->widget ? NearestState(s->widget->parentWidget()) : nullptr;
    HWND h = s->hwnd;
    if (p) {
        NMUPDOWN nm{{h, s->id, UDN_DELTAPOS}, d->pos, dir};
        if (Send(p, WM_NOTIFY, s->id, reinterpret_cast<LPARAM>(&nm))) return;
        if (!State(h)) return;
        dir = nm.iDelta;
    }
    int next = d->pos + dir;
    if (next > hi) next = (s->style & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (s->style & UDS_WRAP) ? hi : lo;
    d->pos = next;
    SpinShowBuddy(s);
    if (p) Send(p, (s->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, (WORD)d->pos),
                reinterpret_cast<LPARAM>(h));
}

static LRESULT UpDownProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* d = s->Data<ScrollData>();
    switch (msg) {
    case UDM_SETRANGE:
        d->lo = (short)HIWORD(lp);
        d->hi = (short)LOWORD(lp);
        return 0;
    case UDM_SETRANGE32:
        d->lo = (int)(INT_PTR)wp;
        d->hi = (int)lp;
        return 0;
    case UDM_GETRANGE: return MAKELRESULT(d->hi, d->lo);
    case UDM_GETRANGE32:
        if (wp) *reinterpret_cast<int*>(wp) = d->lo;
        if (lp) *reinterpret_cast<int*>(lp) = d->hi;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = d->pos;
        int v = msg == UDM_SETPOS ? (short)LOWORD(lp) : (int)lp;
        d->pos = std::clamp(v, std::min(d->lo, d->hi), std::max(d->lo, d->hi));
        SpinShowBuddy(s);
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        // The buddy's text is the value when the control shows its value there.
        if ((s->style & UDS_SETBUDDYINT) && State(d->buddy)) {
            char buf[64] = {0};
            ::GetWindowText(d->buddy, buf, sizeof buf);
            char* end = nullptr;
            long v = std::strtol(buf, &end, d->base == 16 ? 16 : 10);
            bool ok = end != buf;
            if (ok) d->pos = (int)v;
            if (msg == UDM_GETPOS32 && lp) *reinterpret_cast<BOOL*>(lp) = ok ? FALSE : TRUE;
            if (msg == UDM_GETPOS) return MAKELRESULT(d->pos, ok ? 0 : 1);
        }
        return msg == UDM_GETPOS ? MAKELRESULT(d->pos, 0) : d->pos;
    }
    case UDM_SETBUDDY: {
        HWND old = d->buddy;
        d->buddy = reinterpret_cast<HWND>(wp);
        SpinShowBuddy(s);
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(d->buddy);
    case UDM_SETBASE: {
        int old = d->base;
        d->base = wp == 16 ? 16 : 10;
        return old;
    }
    case UDM_GETBASE: return d->base;
    case WM_CREATE: {
        if ((s->style & UDS_AUTOBUDDY) && s->widget) {
            if (WndState* p = NearestState(s->widget->parentWidget())) {
                auto kids = Children(p);
                for (size_t i = 1; i < kids.size(); ++i)
                    if (kids[i] == s) d->buddy = kids[i - 1]->hwnd;
            }
            if (WndState* b = State(d->buddy); b && b->widget && (s->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
                QRect br = b->widget->geometry();
                int w = s->widget->width();
                if (s->style & UDS_ALIGNRIGHT) {
                    b->widget->setGeometry(br.adjusted(0, 0, -w, 0));
                    s->widget->setGeometry(br.right() - w + 1, br.top(), w, br.height());
                } else {
                    b->widget->setGeometry(br.adjusted(w, 0, 0, 0));
                    s->widget->setGeometry(br.left(), br.top(), w, br.height());
                }
            }
        }
        return 0;
    }
    default: return GenericProc(s, msg, wp, lp);
    }
}

// ======================================================================================
// Registration
// ======================================================================================
static const WndClass kButton = {"Button", ButtonProc, CreateButton, WM_CTLCOLORBTN, BN_SETFOCUS, BN_KILLFOCUS, BS_NOTIFY};
static const WndClass kEdit = {"Edit", EditProc, CreateEdit, WM_CTLCOLOREDIT, EN_SETFOCUS, EN_KILLFOCUS, 0};
static const WndClass kStatic = {"Static", StaticProc, CreateStatic, WM_CTLCOLORSTATIC, 0, 0, 0};
static const WndClass kListBox = {"ListBox", ListBoxProc, CreateListBox, WM_CTLCOLORLISTBOX, LBN_SETFOCUS, LBN_KILLFOCUS, LBS_NOTIFY};
static const WndClass kComboBox = {"ComboBox", ComboProc, CreateComboBox, WM_CTLCOLOREDIT, CBN_SETFOCUS, CBN_KILLFOCUS, 0};
static const WndClass kScrollBar = {"ScrollBar", ScrollBarProc, CreateScrollBar, WM_CTLCOLORSCROLLBAR, 0, 0, 0};
static const WndClass kProgress = {"msctls_progress32", ProgressProc, CreateProgress, 0, 0, 0, 0};
static const WndClass kTrackbar = {"msctls_trackbar32", TrackbarProc, CreateTrackbar, 0, 0, 0, 0};
static const WndClass kUpDown = {"msctls_updown32", UpDownProc, CreateUpDown, 0, 0, 0, 0};

void RegisterBuiltinControls()
{
    for (const WndClass* c : {&kButton, &kEdit, &kStatic, &kListBox, &kComboBox, &kScrollBar, &kProgress, &kTrackbar, &kUpDown})
        RegisterWndClass(c);
}

// The wrapper FromHandle hands out: of the class that matches the window, so that
// virtual functions of the control classes behave.
CWnd* NewTempWrapper(WndState* s)
{
    const WndClass* c = s ? s->cls : nullptr;
    if (c == &kButton) return new CButton;
    if (c == &kEdit) return new CEdit;
    if (c == &kStatic) return new CStatic;
    if (c == &kListBox) return new CListBox;
    if (c == &kComboBox) return new CComboBox;
    if (c == &kScrollBar) return new CScrollBar;
    if (c == &kProgress) return new CProgressCtrl;
    if (c == &kTrackbar) return new CSliderCtrl;
    if (c == &kUpDown) return new CSpinButtonCtrl;
    return new CWnd;
}

void MarkDefaultButton(WndState* dlg, UINT id)
{
    for (WndState* c : Children(dlg)) {
        if (c->cls != &kButton) continue;
        UINT t = ButtonType(c);
        if (t != BS_PUSHBUTTON && t != BS_DEFPUSHBUTTON) continue;
        UINT nt = c->id == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (nt != t) CallClassProc(c, BM_SETSTYLE, nt, TRUE);
    }
}

}  // namespace vafx

using namespace vafx;

CScrollBar* AfxScrollBarFromHandle(HWND hWnd) { return static_cast<CScrollBar*>(CWnd::FromHandle(hWnd)); }

// ======================================================================================
// C++ classes: each method is its message.
// ======================================================================================
static BOOL CreateControl(CWnd* w, const char* cls, LPCTSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id)
{
    return w->CreateEx(0, cls, text, style | WS_CHILD, r, parent, id);
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, (WPARAM)nCheck); }
UINT CButton::GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
UINT CButton::GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
HICON CButton::SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon))); }
HICON CButton::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap))); }
HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult) *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "Edit", "", dwStyle, rect, pParentWnd, nID);
}
void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, (WPARAM)nChars); }
void CEdit::SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
UINT CEdit::GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) { SendMessage(EM_SETSEL, (WPARAM)(INT_PTR)nStartChar, nEndChar); }
void CEdit::SetSel(DWORD dwSelection, BOOL) { SendMessage(EM_SETSEL, (WPARAM)(INT_PTR)(short)LOWORD(dwSelection), (short)HIWORD(dwSelection)); }
DWORD CEdit::GetSel() const { return (DWORD)SendMessage(EM_GETSEL); }
void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD a = 0, b = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    nStartChar = (int)a;
    nEndChar = (int)b;
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) { SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText)); }
int CEdit::GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
int CEdit::LineIndex(int nLine) const { return (int)SendMessage(EM_LINEINDEX, (WPARAM)(INT_PTR)nLine); }
int CEdit::LineLength(int nLine) const { return (int)SendMessage(EM_LINELENGTH, (WPARAM)(INT_PTR)nLine); }
int CEdit::LineFromChar(int nIndex) const { return (int)SendMessage(EM_LINEFROMCHAR, (WPARAM)(INT_PTR)nIndex); }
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
void CEdit::LineScroll(int nLines, int nChars) { SendMessage(EM_LINESCROLL, (WPARAM)nChars, nLines); }
BOOL CEdit::CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
BOOL CEdit::Undo() { return (BOOL)SendMessage(EM_UNDO); }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap))); }
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
HICON CStatic::SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon))); }
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "ListBox", "", dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
int CListBox::GetHorizontalExtent() const { return (int)SendMessage(LB_GETHORIZONTALEXTENT); }
void CListBox::SetHorizontalExtent(int cxExtent) { SendMessage(LB_SETHORIZONTALEXTENT, (WPARAM)cxExtent); }
int CListBox::GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
int CListBox::SetTopIndex(int nIndex) { return (int)SendMessage(LB_SETTOPINDEX, (WPARAM)(INT_PTR)nIndex); }
DWORD_PTR CListBox::GetItemData(int nIndex) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, (WPARAM)(INT_PTR)nIndex); }
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) { return (int)SendMessage(LB_SETITEMDATA, (WPARAM)(INT_PTR)nIndex, (LPARAM)dwItemData); }
void* CListBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CListBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const { return (int)SendMessage(LB_GETITEMRECT, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpRect)); }
int CListBox::GetItemHeight(int nIndex) const { return (int)SendMessage(LB_GETITEMHEIGHT, (WPARAM)(INT_PTR)nIndex); }
int CListBox::SetItemHeight(int nIndex, UINT cy) { return (int)SendMessage(LB_SETITEMHEIGHT, (WPARAM)(INT_PTR)nIndex, (LPARAM)cy); }
int CListBox::GetSel(int nIndex) const { return (int)SendMessage(LB_GETSEL, (WPARAM)(INT_PTR)nIndex); }
int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const { return (int)SendMessage(LB_GETTEXT, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszBuffer)); }
void CListBox::GetText(int nIndex, CString& rString) const
{
    int n = GetTextLen(nIndex);
    if (n < 0) {
        rString.Empty();
        return;
    }
    char* buf = rString.GetBuffer(n + 1);
    GetText(nIndex, buf);
    rString.ReleaseBuffer(n);
}
int CListBox::GetTextLen(int nIndex) const { return (int)SendMessage(LB_GETTEXTLEN, (WPARAM)(INT_PTR)nIndex); }
int CListBox::GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
int CListBox::SetCurSel(int nSelect) { return (int)SendMessage(LB_SETCURSEL, (WPARAM)(INT_PTR)nSelect); }
int CListBox::SetSel(int nIndex, BOOL bSelect) { return (int)SendMessage(LB_SETSEL, bSelect, nIndex); }
int CListBox::GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const { return (int)SendMessage(LB_GETSELITEMS, (WPARAM)nMaxItems, reinterpret_cast<LPARAM>(rgIndex)); }
int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
{
    return bSelect ? (int)SendMessage(LB_SELITEMRANGEEX, (WPARAM)(INT_PTR)nFirstItem, nLastItem)
                   : (int)SendMessage(LB_SELITEMRANGEEX, (WPARAM)(INT_PTR)nLastItem, nFirstItem);
}
int CListBox::GetCaretIndex() const { return (int)SendMessage(LB_GETCARETINDEX); }
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll) { return (int)SendMessage(LB_SETCARETINDEX, (WPARAM)(INT_PTR)nIndex, bScroll); }
int CListBox::GetAnchorIndex() const { return (int)SendMessage(LB_GETANCHORINDEX); }
void CListBox::SetAnchorIndex(int nIndex) { SendMessage(LB_SETANCHORINDEX, (WPARAM)(INT_PTR)nIndex); }
int CListBox::AddString(LPCTSTR lpszItem) { return (int)SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)); }
int CListBox::DeleteString(UINT nIndex) { return (int)SendMessage(LB_DELETESTRING, nIndex); }
int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) { return (int)SendMessage(LB_INSERTSTRING, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszItem)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const { return (int)SendMessage(LB_FINDSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszItem)); }
int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return (int)SendMessage(LB_FINDSTRINGEXACT, (WPARAM)(INT_PTR)nIndexStart, reinterpret_cast<LPARAM>(lpszFind)); }
int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem) { return (int)SendMessage(LB_SELECTSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszItem)); }
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    DWORD r = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(r);
    return LOWORD(r);
}
BOOL CListBox::SetTabStops(int nTabStops, LPINT rgTabStops) { return (BOOL)SendMessage(LB_SETTABSTOPS, (WPARAM)nTabStops, reinterpret_cast<LPARAM>(rgTabStops)); }

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "ComboBox", "", dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
int CComboBox::GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
int CComboBox::SetCurSel(int nSelect) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)(INT_PTR)nSelect); }
DWORD CComboBox::GetEditSel() const { return (DWORD)SendMessage(CB_GETEDITSEL); }
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) { return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)); }
BOOL CComboBox::LimitText(int nMaxChars) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)nMaxChars); }
DWORD_PTR CComboBox::GetItemData(int nIndex) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, (WPARAM)(INT_PTR)nIndex); }
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) { return (int)SendMessage(CB_SETITEMDATA, (WPARAM)(INT_PTR)nIndex, (LPARAM)dwItemData); }
void* CComboBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CComboBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const { return (int)SendMessage(CB_GETLBTEXT, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszText)); }
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    int n = GetLBTextLen(nIndex);
    if (n < 0) {
        rString.Empty();
        return;
    }
    char* buf = rString.GetBuffer(n + 1);
    GetLBText(nIndex, buf);
    rString.ReleaseBuffer(n);
}
int CComboBox::GetLBTextLen(int nIndex) const { return (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)(INT_PTR)nIndex); }
void CComboBox::ShowDropDown(BOOL bShowIt) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
BOOL CComboBox::GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
int CComboBox::SetDroppedWidth(UINT nWidth) { return (int)SendMessage(CB_SETDROPPEDWIDTH, nWidth); }
int CComboBox::AddString(LPCTSTR lpszString) { return (int)SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)); }
int CComboBox::DeleteString(UINT nIndex) { return (int)SendMessage(CB_DELETESTRING, nIndex); }
int CComboBox::InsertString(int nIndex, LPCTSTR lpszString) { return (int)SendMessage(CB_INSERTSTRING, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszString)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const { return (int)SendMessage(CB_FINDSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszString)); }
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)(INT_PTR)nIndexStart, reinterpret_cast<LPARAM>(lpszFind)); }
int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString) { return (int)SendMessage(CB_SELECTSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszString)); }
void CComboBox::Clear() { SendMessage(WM_CLEAR); }
void CComboBox::Copy() { SendMessage(WM_COPY); }
void CComboBox::Cut() { SendMessage(WM_CUT); }
void CComboBox::Paste() { SendMessage(WM_PASTE); }

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "msctls_progress32", "", dwStyle, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
void CProgressCtrl::SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, (WPARAM)(INT_PTR)nLower, nUpper); }
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    int r[2] = {0, 0};
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(r));
    nLower = r[0];
    nUpper = r[1];
}
int CProgressCtrl::GetPos() const { return (int)SendMessage(PBM_GETPOS); }
int CProgressCtrl::SetPos(int nPos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)(INT_PTR)nPos); }
int CProgressCtrl::OffsetPos(int nPos) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)(INT_PTR)nPos); }
int CProgressCtrl::SetStep(int nStep) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)(INT_PTR)nStep); }
int CProgressCtrl::GetStep() const { return (int)SendMessage(PBM_GETSTEP); }
int CProgressCtrl::StepIt() { return (int)SendMessage(PBM_STEPIT); }
COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar) { return (COLORREF)SendMessage(PBM_SETBARCOLOR, 0, (LPARAM)clrBar); }
COLORREF CProgressCtrl::SetBkColor(COLORREF clrNew) { return (COLORREF)SendMessage(PBM_SETBKCOLOR, 0, (LPARAM)clrNew); }

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "ScrollBar", "", dwStyle, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollPos() const { return (int)SendMessage(SBM_GETPOS); }
int CScrollBar::SetScrollPos(int nPos, BOOL) { return (int)SendMessage(SBM_SETPOS, (WPARAM)(INT_PTR)nPos, TRUE); }
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos)); }
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL) { SendMessage(SBM_SETRANGE, (WPARAM)(INT_PTR)nMinPos, nMaxPos); }
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL) { SendMessage(SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(lpScrollInfo)); return TRUE; }
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    lpScrollInfo->fMask = nMask;
    return (BOOL)SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo));
}
int CScrollBar::GetScrollLimit()
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
    return si.nMax - std::max((int)si.nPage - 1, 0);
}
void CScrollBar::ShowScrollBar(BOOL bShow) { ShowWindow(bShow ? SW_SHOW : SW_HIDE); }

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "msctls_updown32", "", dwStyle, rect, pParentWnd, nID);
}
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
void CSpinButtonCtrl::SetRange(short nLower, short nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, (WPARAM)(INT_PTR)nLower, nUpper); }
DWORD CSpinButtonCtrl::GetRange() const { return (DWORD)SendMessage(UDM_GETRANGE); }
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const { GetRange32(lower, upper); }
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const { SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper)); }
int CSpinButtonCtrl::SetPos(int nPos) { return (int)(short)SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0)); }
int CSpinButtonCtrl::GetPos() const { return (int)SendMessage(UDM_GETPOS); }
int CSpinButtonCtrl::SetPos32(int nPos) { return (int)SendMessage(UDM_SETPOS32, 0, nPos); }
int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const { return (int)SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError)); }
int CSpinButtonCtrl::SetBase(int nBase) { return (int)SendMessage(UDM_SETBASE, (WPARAM)nBase); }
UINT CSpinButtonCtrl::GetBase() const { return (UINT)SendMessage(UDM_GETBASE); }

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "msctls_trackbar32", "", dwStyle, rect, pParentWnd, nID);
}
int CSliderCtrl::GetPos() const { return (int)SendMessage(TBM_GETPOS); }
void CSliderCtrl::SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const { return (int)SendMessage(TBM_GETRANGEMIN); }
int CSliderCtrl::GetRangeMax() const { return (int)SendMessage(TBM_GETRANGEMAX); }
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
    SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) { SendMessage(TBM_SETRANGEMIN, bRedraw, nMin); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) { SendMessage(TBM_SETRANGEMAX, bRedraw, nMax); }
void CSliderCtrl::SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, (WPARAM)nFreq); }
int CSliderCtrl::SetPageSize(int nSize) { return (int)SendMessage(TBM_SETPAGESIZE, 0, nSize); }
int CSliderCtrl::GetPageSize() const { return (int)SendMessage(TBM_GETPAGESIZE); }
int CSliderCtrl::SetLineSize(int nSize) { return (int)SendMessage(TBM_SETLINESIZE, 0, nSize); }
int CSliderCtrl::GetLineSize() const { return (int)SendMessage(TBM_GETLINESIZE); }
void CSliderCtrl::ClearTics(BOOL bRedraw) { SendMessage(TBM_CLEARTICS, bRedraw); }
