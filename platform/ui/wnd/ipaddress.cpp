// The IP address control: a sunken frame holding four line edits and three dots.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"
#include "ui/wnd/ipaddress.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace vafx {

namespace {

// A field: its keys reach the control's window first (dialog keys, PreTranslateMessage).
class IpField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Key presses and releases go first to the nearest window state's routing; when RouteEvent
    // reports the key as handled, the field never sees it. All other events go straight to
    // QLineEdit.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            if (WndState* s = NearestState(parentWidget()); s && RouteEvent(s, this, e, true)) return true;
        return QLineEdit::event(e);
    }
    // Printable keys other than digits are dropped, while keys with empty or non-printable text
    // (backspace, arrows, Tab) reach QLineEdit. A third digit moves on only when typed at the end:
    // typing "2" after "19" gives "192" with the cursor at 3 and moves to the next field, but
    // typing into the middle of a two-digit field does not.
    void keyPressEvent(QKeyEvent* e) override
    {
        // '.' ends the field; digits only.
        if (e->text() == "." || e->text() == ",") {
            // An empty field swallows the separator, so pressing '.' twice does not skip a field.
            if (!text().isEmpty()) focusNextField();
            return;
        }
        if (!e->text().isEmpty() && e->text().at(0).isPrint() && !e->text().at(0).isDigit()) return;
        QLineEdit::keyPressEvent(e);
        if (e->text().size() == 1 && e->text().at(0).isDigit() && text().size() == 3 && cursorPosition() == 3)
            focusNextField();
    }
    // Clamping on focus loss means a value typed above 255 can only be read unclamped while the
    // field still has focus; GetFields caps that case itself.
    void focusOutEvent(QFocusEvent* e) override
    {
        Clamp();
        QLineEdit::focusOutEvent(e);
    }

public:
    // Only an upper bound is needed, since input is digits only and at most three of them: "300"
    // becomes "255", while an empty field stays empty.
    void Clamp()
    {
        if (!text().isEmpty() && text().toInt() > 255) setText("255");
    }
    // The field being left is clamped even when it is the fourth one, which has no next field and
    // so keeps focus.
    void focusNextField()
    {
        Clamp();
        if (next) {
            next->setFocus(Qt::TabFocusReason);
            next->selectAll();
        }
    }
    // Set by CreateIpAddress to the field on the right; null for the fourth field.
    IpField* next = nullptr;
};

// Per-window data: the four fields in left-to-right order, which is also the high-to-low byte
// order of the address.
struct IpData : ClassData {
    IpField* fields[4] = {};
};

// The control's fields; null once its widget is gone.
IpData* Fields(WndState* s)
{
    // Both the widget and the first field must exist, so callers get null before CreateIpAddress
    // has filled the array or after the widget is destroyed.
    IpData* d = s->widget ? s->Data<IpData>() : nullptr;
    return d && d->fields[0] ? d : nullptr;
}

// Builds a white, sunken frame holding the four fields with a dot label between each pair, links
// each field to the next, and records the frame as the window's widget.
QWidget* CreateIpAddress(WndState* s, QWidget* parent)
{
    auto* frame = new VControl<QFrame>(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(2);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame->setPalette(pal);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(3, 0, 3, 0);
    row->setSpacing(0);
    IpData* d = s->Data<IpData>();
    for (int i = 0; i < 4; ++i) {
        auto* f = new IpField(frame);
        f->setFrame(false);
        f->setMaxLength(3);
        f->setAlignment(Qt::AlignCenter);
        f->setContextMenuPolicy(Qt::NoContextMenu);
        d->fields[i] = f;
        if (i) d->fields[i - 1]->next = f;
        row->addWidget(f, 1);
        if (i < 3) {
            auto* dot = new QLabel(".", frame);
            dot->setAlignment(Qt::AlignCenter);
            row->addWidget(dot);
        }
    }
    // Focusing the control itself focuses the first field.
    frame->setFocusProxy(d->fields[0]);
    s->widget = frame;
    return frame;
}

// Packs the fields into one DWORD with the first field in the high byte, as FIRST_IPADDRESS reads
// it. A blank field adds 0 but is not counted: fields "10", "", "3", "255" give 0x0A0003FF and
// return 3.
int GetFields(WndState* s, DWORD* address)
{
    IpData* d = Fields(s);
    if (!d) return 0;
    int filled = 0;
    DWORD a = 0;
    for (IpField* f : d->fields) {
        int v = 0;
        if (!f->text().isEmpty()) {
            ++filled;
            // A value still being typed may exceed 255, because clamping happens only on focus
            // loss, so it is capped here.
            v = std::min(f->text().toInt(), 255);
        }
        a = (a << 8) | (DWORD)v;
    }
    // The address may be null, as IPM_ISBLANK only needs the count.
    if (address) *address = a;
    return filled;
}

void SetFields(WndState* s, const QString texts[4])
{
    IpData* d = Fields(s);
    if (!d) return;
    for (int i = 0; i < 4; ++i) d->fields[i]->setText(texts[i]);
}

LRESULT IpAddressProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case IPM_CLEARADDRESS: {
        const QString blank[4];
        SetFields(s, blank);
        return 0;
    }
    case IPM_SETADDRESS: {
        // lParam holds the four bytes as MAKEIPADDRESS packs them; MAKEIPADDRESS(192,168,0,1) sets
        // the fields to "192", "168", "0" and "1", so no field is left blank.
        const DWORD a = (DWORD)lp;
        const QString t[4] = {QString::number(FIRST_IPADDRESS(a)), QString::number(SECOND_IPADDRESS(a)),
                              QString::number(THIRD_IPADDRESS(a)), QString::number(FOURTH_IPADDRESS(a))};
        SetFields(s, t);
        return 0;
    }
    case IPM_GETADDRESS: return GetFields(s, reinterpret_cast<DWORD*>(lp));
    case IPM_ISBLANK: return GetFields(s, nullptr) == 0;
    case IPM_SETFOCUS: {
        IpData* d = Fields(s);
        if (d) {
            // A field number of 4 or more selects the first field.
            IpField* f = d->fields[wp < 4 ? wp : 0];
            f->setFocus(Qt::OtherFocusReason);
            f->selectAll();
        }
        return 0;
    }
    case WM_SETTEXT: {
        // "a.b.c.d": each part that is a number 0-255; the rest stay blank.
        const QStringList parts = Q(reinterpret_cast<const char*>(lp)).split('.');
        QString t[4];
        for (int i = 0; i < 4 && i < parts.size(); ++i) {
            bool ok = false;
            const int v = parts[i].trimmed().toInt(&ok);
            if (ok && v >= 0 && v <= 255) t[i] = QString::number(v);
        }
        SetFields(s, t);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        DWORD a = 0;
        CString text;
        // With every field blank the text is empty, so the length is 0. Otherwise blank fields
        // show as 0.
        if (GetFields(s, &a))
            text.Format("%u.%u.%u.%u", FIRST_IPADDRESS(a), SECOND_IPADDRESS(a), THIRD_IPADDRESS(a), FOURTH_IPADDRESS(a));
        return msg == WM_GETTEXT ? CopyOut(text, reinterpret_cast<char*>(lp), (int)wp) : text.GetLength();
    }
    case WM_SETFONT: {
        // Once the generic handling is done, each field takes the frame widget's font, so the
        // fields follow a font set on the control.
        LRESULT r = GenericProc(s, msg, wp, lp);
        if (IpData* d = Fields(s))
            for (IpField* f : d->fields) f->setFont(s->widget->font());
        return r;
    }
    default: return GenericProc(s, msg, wp, lp);
    }
}

}  // namespace

// The class name is the one CIPAddressCtrl::Create asks for. Colours are requested from the parent
// with WM_CTLCOLOREDIT.
const WndClass kIpAddress = {"SysIPAddress32", IpAddressProc, CreateIpAddress, WM_CTLCOLOREDIT, 0, 0, 0};

}  // namespace vafx

using namespace vafx;

BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "SysIPAddress32", "", dwStyle, rect, pParentWnd, nID);
}

BOOL CIPAddressCtrl::IsBlank() const { return (BOOL)SendMessage(IPM_ISBLANK, 0, 0); }
void CIPAddressCtrl::ClearAddress() { SendMessage(IPM_CLEARADDRESS, 0, 0); }

// Blank fields read as 0. The return value tells how many fields held text.
int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const
{
    DWORD a = 0;
    const int n = GetAddress(a);
    nField0 = (BYTE)FIRST_IPADDRESS(a);
    nField1 = (BYTE)SECOND_IPADDRESS(a);
    nField2 = (BYTE)THIRD_IPADDRESS(a);
    nField3 = (BYTE)FOURTH_IPADDRESS(a);
    return n;
}

int CIPAddressCtrl::GetAddress(DWORD& dwAddress) const
{
    // Zeroed first, because when the control has no fields the message returns 0 without writing
    // the address.
    dwAddress = 0;
    return (int)SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&dwAddress));
}

void CIPAddressCtrl::SetAddress(DWORD dwAddress) { SendMessage(IPM_SETADDRESS, 0, (LPARAM)dwAddress); }

void CIPAddressCtrl::SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3)
{
    // Packs the first field into the high byte, matching what IPM_SETADDRESS unpacks.
    SetAddress((DWORD)MAKEIPADDRESS(nField0, nField1, nField2, nField3));
}

void CIPAddressCtrl::SetFieldFocus(WORD nField) { SendMessage(IPM_SETFOCUS, nField, 0); }
