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

#include <QDateEdit>
#include <QLineEdit>

#include <filesystem>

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
