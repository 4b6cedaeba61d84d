// The date picker edited part by part with the mouse and the keys, as the platform's
// picker is: a click selects the part under the pointer, digits fill it and move on,
// the arrows step a part or choose another.
#include "testing/testdriver.h"
#include "data/resource.h"
#include "ui/wnd/testhooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

#include <functional>
#include <string>

namespace {

constexpr UINT IDC_PICKER = 1100;

// Keeps the date of each DTN_DATETIMECHANGE the picker sends.
class CPickerDlg : public CDialog {
public:
    CPickerDlg() : CDialog(IDD_PLAIN) {}
    std::vector<std::string> changes;

protected:
    void OnChange(NMHDR* hdr, LRESULT* result)
    {
        const SYSTEMTIME& st = reinterpret_cast<NMDATETIMECHANGE*>(hdr)->st;
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", st.wDay, st.wMonth, st.wYear);
        changes.push_back(text);
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPickerDlg, CDialog)
    ON_NOTIFY(DTN_DATETIMECHANGE, IDC_PICKER, &CPickerDlg::OnChange)
END_MESSAGE_MAP()

// A point of the picker (client coordinates) over character `index` of its text.
CPoint OverCharacter(CWnd* picker, int index)
{
    QWidget* box = vafx::WidgetOf(picker->GetSafeHwnd());
    QLineEdit* edit = box->findChild<QLineEdit*>();
    for (int x = 0; x < edit->width(); ++x) {
        // The cursor goes before the character when the click is on its left half.
        if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == index + 1) {
            const QPoint at = edit->mapTo(box, QPoint(x - 2, edit->height() / 2));
            return CPoint(at.x(), at.y());
        }
    }
    ADD_FAILURE() << "no character " << index;
    return CPoint(0, 0);
}

std::string Shown(CWnd* picker)
{
    SYSTEMTIME st{};
    EXPECT_EQ(static_cast<CDateTimeCtrl*>(picker)->GetTime(&st), (DWORD)GDT_VALID);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", st.wDay, st.wMonth, st.wYear);
    return text;
}

}  // namespace

TEST(DatePicker, AClickSelectsThePartUnderThePointerAndDigitsAndArrowsEditIt)
{
    // From 13/12/2026 ("dd/MM/yyyy": day at characters 0-1, month 3-4, year 6-9).
    struct Case {
        const char* what;
        int character;                                // clicked
        std::function<void(CWnd*)> keys;              // then pressed
        const char* date;
    };
    const auto type = [](const char* text) { return [=](CWnd* p) { TestDriver::TypeText(p, text); }; };
    const auto press = [](std::vector<UINT> vks) {
        return [=](CWnd* p) {
            for (UINT vk : vks) TestDriver::PressKey(p, vk);
        };
    };
    const Case cases[] = {
        {"a whole date typed from the day", 1, type("01012024"), "01/01/2024"},
        {"the day alone", 0, type("07"), "07/12/2026"},
        {"the month, then the year", 4, type("072030"), "13/07/2030"},
        {"the year", 8, type("1999"), "13/12/1999"},
        {"up on the day", 0, press({VK_UP}), "14/12/2026"},
        {"right to the month, down", 1, press({VK_RIGHT, VK_DOWN}), "13/11/2026"},
        {"left from the year to the month, down", 7, press({VK_LEFT, VK_DOWN}), "13/11/2026"},
        {"right past the year stays there", 9, press({VK_RIGHT, VK_UP}), "13/12/2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPickerDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_PLAIN));
        CDateTimeCtrl picker;
        ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, CRect(5, 5, 125, 27), &dlg,
                                  IDC_PICKER));
        SYSTEMTIME start{};
        start.wYear = 2026;
        start.wMonth = 12;
        start.wDay = 13;
        ASSERT_TRUE(picker.SetTime(&start));
        dlg.ShowWindow(SW_SHOW);
        TestDriver::Pump(0);

        // The press of a real mouse gives the focus first, in the active window.
        QWidget* box = vafx::WidgetOf(picker.GetSafeHwnd());
        box->window()->activateWindow();
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return QApplication::focusWidget() == box; }));
        const CPoint at = OverCharacter(&picker, c.character);
        TestDriver::ClickAt(&picker, at.x, at.y);
        c.keys(&picker);
        EXPECT_EQ(Shown(&picker), c.date);
        ASSERT_FALSE(dlg.changes.empty());
        EXPECT_EQ(dlg.changes.back(), c.date) << "the parent hears the user's change";
        dlg.DestroyWindow();
    }
}
