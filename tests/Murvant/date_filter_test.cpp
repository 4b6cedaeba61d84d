// The date filter as a person sets it: a click on the day of "Da:" and "A:", the date
// typed, "Visualizza".
#include "stdafx.h"

#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"
#include "ui/wnd/testhooks.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDateEdit>
#include <QLineEdit>
#include <QWindow>

#include <filesystem>
#include <vector>

// What the window system calls to hand Qt a mouse event (Qt's own test library uses it).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

TEST(DateFilter, ADateTypedAfterAClickOnItsDayIsTheFilterThatRuns)
{
    const std::string dir = MakeTestFolder("murvant-date");
    ASSERT_FALSE(dir.empty());
    theApp.SetThreadLanguage();
    ASSERT_TRUE(journalgen::MakeJournal(dir + "/Journal.db", 2500));  // 2024-01-01 to -03
    RunViewer([&](CVornelMurvantDlg& dlg) {
        dlg.LoadDatabase((dir + "/Journal.db").c_str(), "Journal.db");
        ASSERT_TRUE(ShowFirstTable(dlg));
        for (int id : {IDC_DATE_FROM, IDC_DATE_TO}) {
            auto* picker = qobject_cast<QDateEdit*>(vafx::WidgetOf(dlg.GetDlgItem(id)->GetSafeHwnd()));
            ASSERT_NE(picker, nullptr);
            // On the first digit of the day.
            QLineEdit* edit = picker->findChild<QLineEdit*>();
            const QPoint at = edit->mapTo(picker, QPoint(5, edit->height() / 2));
            picker->setFocus(Qt::MouseFocusReason);  // as the press of a real mouse does
            TestDriver::ClickAt(dlg.GetDlgItem(id), at.x(), at.y());
            TestDriver::TypeText(dlg.GetDlgItem(id), "01012024");
            EXPECT_EQ(picker->text().toStdString(), "01/01/2024");
        }
        TestDriver::Click(&dlg, IDC_DATE_SEARCH);
        ASSERT_TRUE(WaitViewerWorker(dlg));
        EXPECT_EQ(dlg.m_bDateFilter, 1);
        EXPECT_EQ(dlg.m_strDateFrom, "20240101");
        EXPECT_EQ(dlg.m_strDateTo, "20240101");
        // The day's 1000 rows, on five pages: its newest rows on the last one.
        EXPECT_STREQ((LPCTSTR)TestDriver::GetText(&dlg, IDC_PAGE_LABEL), "5/5");
        ASSERT_GT(dlg.m_rows.GetItemCount(), 0);
        EXPECT_EQ(dlg.m_rows.GetItemText(dlg.m_rows.GetItemCount() - 1, 0),
                  CString(journalgen::JournalRowAt(999).item.c_str()));
        EXPECT_TRUE(TestDriver::SaveWindow(&dlg, "murvant-date-filter.png"));
    });
    std::filesystem::remove_all(dir);
}

// While "Selezione Database" is up the main window is blocked: the pointer over it is the
// arrow, also when the date field the user typed in is enabled again meanwhile (Qt gives the
// field's text cursor to its whole window when the pointer was last in another one).
TEST(DateFilter, AWindowBlockedByADialogShowsTheArrowOverItsControls)
{
    const std::string dir = MakeTestFolder("murvant-blocked");
    ASSERT_FALSE(dir.empty());
    theApp.SetThreadLanguage();
    ASSERT_TRUE(journalgen::MakeJournal(dir + "/Journal.db", 50));
    RunViewer([&](CVornelMurvantDlg& dlg) {
        dlg.LoadDatabase((dir + "/Journal.db").c_str(), "Journal.db");
        ASSERT_TRUE(ShowFirstTable(dlg));
        QWindow* main = vafx::WidgetOf(dlg.GetSafeHwnd())->windowHandle();
        ASSERT_NE(main, nullptr);
        // The pointer moved over a control (Qt drops what a blocked window is told).
        auto pointTo = [](CWnd* parent, int id) {
            const QPoint global = vafx::WidgetOf(parent->GetDlgItem(id)->GetSafeHwnd())->mapToGlobal(QPoint(3, 3));
            QCursor::setPos(global);
            TestDriver::Pump(50);
            return global;
        };
        // The date typed in its field, under its text cursor.
        pointTo(&dlg, IDC_DATE_FROM);
        ASSERT_EQ(main->cursor().shape(), Qt::IBeamCursor);
        TestDriver::ClickAt(dlg.GetDlgItem(IDC_DATE_FROM), 5, 5);
        TestDriver::TypeText(dlg.GetDlgItem(IDC_DATE_FROM), "01012024");
        for (int id : {IDC_DATE_FROM, IDC_DATE_TO}) dlg.GetDlgItem(id)->EnableWindow(FALSE);

        bool opened = false;
        std::vector<UINT> notArrow;
        TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
            opened = true;
            // Into the dialog, as the window system tells it (the offscreen screen would
            // hand the move to the window below).
            QWidget* cancel = vafx::WidgetOf(d.GetDlgItem(IDCANCEL)->GetSafeHwnd());
            QWindow* window = cancel->window()->windowHandle();
            const QPoint at = cancel->mapTo(cancel->window(), QPoint(3, 3));
            qt_handleMouseEvent(window, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, QEvent::MouseMove,
                                Qt::NoModifier, 0);
            TestDriver::Pump(50);
            dlg.ApplyFilterAvailability();  // the date filter is given back meanwhile
            TestDriver::Pump(50);
            const QRect dialog = vafx::WidgetOf(d.GetSafeHwnd())->frameGeometry();
            for (UINT id : {IDC_OPEN_DATABASE, IDC_ROWS, IDC_PAGE_LABEL, IDC_DATE_FROM})
                if (!dialog.contains(pointTo(&dlg, id)) && main->cursor().shape() != Qt::ArrowCursor) notArrow.push_back(id);
            TestDriver::Click(&d, IDCANCEL);
        });
        TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(notArrow.empty()) << "not the arrow over control " << notArrow.front();
    });
    std::filesystem::remove_all(dir);
}
