// Date and time pickers (DTM_*) and CDateTimeCtrl: a QDateEdit with a drop-down calendar.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"
#include "ui/wnd/datetimectrl.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

namespace vafx {

static void NotifyDateChange(WndState* s, const QDate& d)
{
    NMDATETIMECHANGE nm{};
    nm.dwFlags = GDT_VALID;
    nm.st.wYear = (WORD)d.year();
    nm.st.wMonth = (WORD)d.month();
    nm.st.wDay = (WORD)d.day();
    nm.st.wDayOfWeek = (WORD)(d.dayOfWeek() % 7);
    SendNotify(s, DTN_DATETIMECHANGE, &nm.nmhdr);
}

// A date edit that is edited part by part, as the platform's picker: a click selects
// the day, month or year under the pointer, digits replace the selected part and move
// on to the next one once it is full (Qt's own rule for a part of fixed width), Up and
// Down step it, and Left and Right select the part before or after it.
class DatePicker : public VControl<QDateEdit> {
public:
    DatePicker(const QDate& date, QWidget* parent) : VControl<QDateEdit>(date, parent)
    {
        lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The press has placed the text cursor (and the current part with it); the
        // release selects that part, whatever a drag selected meanwhile.
        if (watched == lineEdit() && e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && isEnabled() && !isReadOnly())
            setSelectedSection(currentSection());
        return VControl<QDateEdit>::eventFilter(watched, e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        const bool left = e->key() == Qt::Key_Left, right = e->key() == Qt::Key_Right;
        if ((left || right) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const int part = std::clamp(currentSectionIndex() + (right ? 1 : -1), 0, sectionCount() - 1);
            setCurrentSectionIndex(part);
            setSelectedSection(currentSection());
            e->accept();
            return;
        }
        VControl<QDateEdit>::keyPressEvent(e);
    }
};

static QWidget* CreateDatePicker(WndState* s, QWidget* parent)
{
    auto* e = new DatePicker(QDate::currentDate(), parent);
    e->setCalendarPopup((s->style & DTS_UPDOWN) == 0);
    e->setDisplayFormat((s->style & DTS_LONGDATEFORMAT) == DTS_LONGDATEFORMAT ? "dddd d MMMM yyyy" : "dd/MM/yyyy");
    e->setMinimumDate(QDate(1601, 1, 1));
    e->setMaximumDate(QDate(9999, 12, 31));
    s->widget = e;
    QObject::connect(e, &QDateEdit::dateChanged, [e](const QDate& d) {
        WndState* st = StateOfWidget(e);
        if (!st || st->quiet) return;
        NotifyDateChange(st, d);
    });
    return e;
}

static LRESULT DatePickerProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* e = qobject_cast<QDateEdit*>(s->widget.data());
    switch (msg) {
    case DTM_GETSYSTEMTIME: {
        auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
        if (!e || !st) return GDT_ERROR;
        const QDate d = e->date();
        *st = SYSTEMTIME{};
        st->wYear = (WORD)d.year();
        st->wMonth = (WORD)d.month();
        st->wDay = (WORD)d.day();
        st->wDayOfWeek = (WORD)(d.dayOfWeek() % 7);
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
        // GDT_NONE needs DTS_SHOWNONE, which this control does not offer.
        auto* st = reinterpret_cast<const SYSTEMTIME*>(lp);
        if (!e || wp != GDT_VALID || !st) return FALSE;
        const QDate d(st->wYear, st->wMonth, st->wDay);
        if (!d.isValid() || d < e->minimumDate() || d > e->maximumDate()) return FALSE;
        ++s->quiet;
        e->setDate(d);
        --s->quiet;
        return TRUE;
    }
    default: return GenericProc(s, msg, wp, lp);
    }
}

const WndClass kDatePicker = {"SysDateTimePick32", DatePickerProc, CreateDatePicker, 0, 0, 0, 0};

}  // namespace vafx

using namespace vafx;

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "SysDateTimePick32", "", dwStyle, rect, pParentWnd, nID);
}

DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTime) const
{
    return (DWORD)SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTime));
}

BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const
{
    SYSTEMTIME st{};
    if (GetTime(&st) != GDT_VALID) {
        timeDest.SetStatus(COleDateTime::invalid);
        return FALSE;
    }
    timeDest = st;
    return TRUE;
}

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const
{
    SYSTEMTIME st{};
    const DWORD r = GetTime(&st);
    if (r == GDT_VALID) timeDest = CTime(st);
    return r;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* pTime)
{
    return (BOOL)SendMessage(DTM_SETSYSTEMTIME, pTime ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTime));
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew)
{
    SYSTEMTIME st{};
    if (timeNew.GetStatus() != COleDateTime::valid || !timeNew.GetAsSystemTime(st)) return FALSE;
    return SetTime(&st);
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew)
{
    SYSTEMTIME st{};
    if (!pTimeNew || !pTimeNew->GetAsSystemTime(st)) return FALSE;
    return SetTime(&st);
}
