// The viewer's main window: opening and refusing databases, the table view with its pages,
// the fiscal memory's view and the filters.
#include "stdafx.h"

#include "Murvant.h"
#include "MurvantDlg.h"
#include "JournalGen.h"
#include "testing/tempdir.h"
#include "viewer_fixture.h"
#include "testing/testdriver.h"
#include "ui/wnd/testhooks.h"
#include "ui/wnd/wndimpl.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QHeaderView>
#include <QImage>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Opens the file and runs sql, which may hold several statements. If sqlite3_open fails, the
// ASSERT returns from this helper alone, and the test goes on. sqlite's error text, if any, is
// printed and then freed.
void Exec(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// Each test gets a folder of its own for the databases it makes, and the thread language is set
// before any window runs.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("murvant-window");
        ASSERT_FALSE(m_dir.empty());
        theApp.SetThreadLanguage();
    }
    void TearDown() override
    {
        // The folder is removed with a shell rm -rf, with m_dir inside single quotes.
        const std::string cmd = "rm -rf '" + m_dir + "'";
        (void)system(cmd.c_str());
    }

    // Writes a generated journal of `rows` rows under m_dir. The path is returned even when
    // generation fails; the failure is reported through EXPECT only.
    std::string Journal(int rows, const char* name = "Journal.db")
    {
        const std::string path = m_dir + "/" + name;
        std::string error;
        EXPECT_TRUE(journalgen::MakeJournal(path, rows, &error)) << error;
        return path;
    }

    void Run(std::function<void(CVornelMurvantDlg&)> action)
    {
        RunViewer(action);
    }

    // LoadDatabase takes the full path and the file name. If no '/' is found, npos + 1 wraps to 0,
    // so the name is the whole path.
    static void Open(CVornelMurvantDlg& dlg, const std::string& path)
    {
        const size_t slash = path.rfind('/');
        dlg.LoadDatabase(path.c_str(), path.substr(slash + 1).c_str());
    }

    // Waits for the loader started by the last action to end.
    static bool WaitLoaded(CVornelMurvantDlg& dlg)
    {
        return WaitViewerWorker(dlg);
    }

    // SetCurSel sends no LBN_SELCHANGE, so the notification is sent by hand to start the loader.
    // Then the helper waits for the loader to end.
    static void SelectTable(CVornelMurvantDlg& dlg)
    {
        dlg.m_tables.SetCurSel(0);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TABLES, LBN_SELCHANGE),
                        (LPARAM)dlg.m_tables.GetSafeHwnd());
        ASSERT_TRUE(WaitLoaded(dlg));
    }

    // Clicks the control, then waits for the worker that the click starts. A failed wait only
    // aborts this helper.
    static void Press(CVornelMurvantDlg& dlg, int id)
    {
        TestDriver::Click(&dlg, id);
        ASSERT_TRUE(WaitLoaded(dlg));
    }

    // The text of one column for every row in the list, top to bottom.
    static std::vector<CString> Column(CVornelMurvantDlg& dlg, int column)
    {
        std::vector<CString> out;
        for (int i = 0; i < dlg.m_rows.GetItemCount(); ++i) out.push_back(dlg.m_rows.GetItemText(i, column));
        return out;
    }

    static bool Enabled(CVornelMurvantDlg& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    // Rows are numbered from 1 here, and JournalRowAt counts from 0.
    static CString Expected(int row) { return journalgen::JournalRowAt(row - 1).item.c_str(); }

    std::string m_dir;
};

// 450 rows make three pages: 50, then 200, then 200. The window opens on page 3 and steps back to
// page 1.
TEST_F(Viewer, JournalOpensOnItsNewestPageAndStepsBackToTheOldest)
{
    const std::string path = Journal(450);
    Run([&](CVornelMurvantDlg& dlg) {
        Open(dlg, path);
        // The journal's single table is listed as "Giornale", with nothing selected yet. The table
        // export stays disabled until a table is shown.
        ASSERT_EQ(dlg.m_tables.GetCount(), 1);
        CString line;
        dlg.m_tables.GetText(0, line);
        EXPECT_STREQ((LPCTSTR)line, "Giornale");
        EXPECT_EQ(dlg.m_tables.GetCurSel(), LB_ERR);
        EXPECT_TRUE(Enabled(dlg, IDC_EXPORT_DATABASE));
        EXPECT_TRUE(Enabled(dlg, IDC_SEND_DATABASE));
        EXPECT_FALSE(Enabled(dlg, IDC_EXPORT_TABLE));

        SelectTable(dlg);
        EXPECT_TRUE(TestDriver::SaveWindow(&dlg, "murvant-main.png"));
        {
            // Every heading reads whole, also the long "Numero ..." ones of narrow columns.
            auto* view = qobject_cast<QTreeView*>(vafx::WidgetOf(dlg.m_rows.GetSafeHwnd()));
            // The view's widget is found through its window handle. Each header section must be
            // wider than its title text in the header's font.
            ASSERT_NE(view, nullptr);
            const QFontMetrics fm(view->header()->font());
            for (int c = 0; c < view->header()->count(); ++c) {
                const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
                EXPECT_GT(view->header()->sectionSize(c), fm.horizontalAdvance(heading)) << heading.toStdString();
            }
            // The window's bands of colour carry on the emblem's own: the same colour left of
            // it, in it and right of it, on each band's rows.
            const QImage picture("murvant-main.png");
            // At each of the three rows, the pixels at x 4 and 240 must match the one at x 100.
            for (int y : {150, 170, 190})
                for (int x : {4, 100, 240})
                    EXPECT_EQ(picture.pixel(x, y), picture.pixel(100, y)) << x << "," << y;
        }
        // The newest page is 3 of 3. Its 50 rows run from 401 at the top to 450 at the bottom.
        EXPECT_STREQ((LPCTSTR)TestDriver::GetText(&dlg, IDC_PAGE_LABEL), "3/3");
        std::vector<CString> items = Column(dlg, 0);
        ASSERT_EQ(items.size(), 50u);
        EXPECT_EQ(items.front(), Expected(401)) << "the oldest row of the page is at the top";
        EXPECT_EQ(items.back(), Expected(450));
        EXPECT_TRUE(Enabled(dlg, IDC_PREVIOUS_PAGE));
        EXPECT_FALSE(Enabled(dlg, IDC_NEXT_PAGE));
        EXPECT_TRUE(Enabled(dlg, IDC_PRINTER_LAYOUT));
        EXPECT_TRUE(Enabled(dlg, IDC_TICKET_SEARCH));
        EXPECT_FALSE(Enabled(dlg, IDC_AMOUNT_SEARCH));
        EXPECT_TRUE(Enabled(dlg, IDC_DATE_SEARCH));
        EXPECT_FALSE(dlg.GetDlgItem(IDC_STOP)->IsWindowVisible());

        // Cells of the plain view: date and time in the printer's form.
        const journalgen::JournalRow last = journalgen::JournalRowAt(449);
        CString time;
        // A time is stored as the number HHMMSS. For example, 93005 gives 93005/10000 = 9, 930 %
        // 100 = 30 and 93005 % 100 = 5, so 09:30:05.
        time.Format("%02lld:%02lld:%02lld", (long long)(last.time / 10000), (long long)(last.time / 100 % 100),
                    (long long)(last.time % 100));
        // Row 49 is the last of the 50 on this page, which is journal row 450.
        EXPECT_EQ(dlg.m_rows.GetItemText(49, 3), CString("01-01-2024"));
        EXPECT_EQ(dlg.m_rows.GetItemText(49, 4), time);

        // Page 2 shows rows 201 to 400, and Next is enabled again.
        Press(dlg, IDC_PREVIOUS_PAGE);
        EXPECT_STREQ((LPCTSTR)TestDriver::GetText(&dlg, IDC_PAGE_LABEL), "2/3");
        items = Column(dlg, 0);
        ASSERT_EQ(items.size(), 200u);
        EXPECT_EQ(items.front(), Expected(201));
        EXPECT_EQ(items.back(), Expected(400));
        EXPECT_TRUE(Enabled(dlg, IDC_NEXT_PAGE));

        // Page 1 shows rows 1 to 200, and Previous is disabled there.
        Press(dlg, IDC_PREVIOUS_PAGE);
        items = Column(dlg, 0);
        ASSERT_EQ(items.size(), 200u);
        EXPECT_EQ(items.front(), Expected(1));
        EXPECT_EQ(items.back(), Expected(200));
        EXPECT_FALSE(Enabled(dlg, IDC_PREVIOUS_PAGE));
        EXPECT_TRUE(Enabled(dlg, IDC_NEXT_PAGE));
    });
    // A normal open and page through shows no message box.
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
}

TEST_F(Viewer, AWalModeJournalIsOnlyRead)
{
    // A journal in WAL mode whose last change still sits in its -wal file.
    const std::string path = Journal(450);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // With no checkpoint on close and autocheckpoint off, the update to row 1 stays in the
        // -wal file.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        for (const char* sql : {"PRAGMA journal_mode = WAL;", "PRAGMA wal_autocheckpoint = 0;",
                                "UPDATE Journal SET Item = 'changed' WHERE rowid = 1;"})
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }
    // Reads a whole file as bytes; a missing file gives an empty string.
    auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Snapshots of both files, taken before the viewer opens the journal.
    const std::string journal = bytes(path), wal = bytes(path + "-wal");
    ASSERT_FALSE(wal.empty());
    Run([&](CVornelMurvantDlg& dlg) {
        Open(dlg, path);
        ASSERT_EQ(dlg.m_tables.GetCount(), 1);
        SelectTable(dlg);
        EXPECT_EQ(Column(dlg, 0).back(), Expected(450));
    });
    // Neither the database nor its -wal file is changed by viewing it.
    EXPECT_EQ(bytes(path), journal);
    EXPECT_EQ(bytes(path + "-wal"), wal);
}

TEST_F(Viewer, PageCountsFollowTheRowCount)
{
    // label is the expected page label, and shown is how many rows the first view lists.
    struct Case {
        int rows;
        const char* label;
        size_t shown;
    } cases[] = {{400, "2/2", 200}, {200, " ", 200}, {1, " ", 1}};
    for (const Case& c : cases) {
        const std::string path = Journal(c.rows, ("J" + std::to_string(c.rows) + ".db").c_str());
        Run([&](CVornelMurvantDlg& dlg) {
            Open(dlg, path);
            SelectTable(dlg);
            EXPECT_STREQ((LPCTSTR)TestDriver::GetText(&dlg, IDC_PAGE_LABEL), c.label) << c.rows;
            EXPECT_EQ(Column(dlg, 0).size(), c.shown) << c.rows;
            EXPECT_EQ(Column(dlg, 0).back(), Expected(c.rows)) << c.rows;
            // At 200 rows or fewer, the label is a single space and both page buttons are
            // disabled.
            if (c.rows <= 200) {
                EXPECT_FALSE(Enabled(dlg, IDC_PREVIOUS_PAGE));
                EXPECT_FALSE(Enabled(dlg, IDC_NEXT_PAGE));
            } else {
                Press(dlg, IDC_PREVIOUS_PAGE);
                EXPECT_EQ(Column(dlg, 0).front(), Expected(1));
                EXPECT_EQ(Column(dlg, 0).back(), Expected(200));
            }
        });
    }
}

TEST_F(Viewer, FiscalMemoryHidesItsInternalRecordsAndFormatsItsCells)
{
    const std::string path = m_dir + "/FM.db";
    // The H and J rows are internal records. Only the A row and the two C rows should appear.
    Exec(path, std::string(journalgen::kFiscalSchema) + ";"
               "INSERT INTO FiscalMemory VALUES ('H', 0, 20240101, 800, 0, 0, 0);"
               "INSERT INTO FiscalMemory VALUES ('C', 1, 20240101, 930, 100, 255, 0);"
               "INSERT INTO FiscalMemory VALUES ('J', 0, 20240102, 800, 0, 0, 0);"
               "INSERT INTO FiscalMemory VALUES ('C', 2, 20240102, 1745, 1234567, -1, 0);"
               "INSERT INTO FiscalMemory VALUES ('A', 2, 20240102, 5, 7, 16, 0);");
    Run([&](CVornelMurvantDlg& dlg) {
        Open(dlg, path);
        CString line;
        dlg.m_tables.GetText(0, line);
        EXPECT_STREQ((LPCTSTR)line, "Memoria fiscale");
        SelectTable(dlg);
        // Newest by the first column: "J" > "H" > "C" > "A" descending, so the top row is the last read.
        const std::vector<CString> types = Column(dlg, 0);
        // In the shown order, the A row comes first. The C rows show the closure title in place of
        // their type.
        ASSERT_EQ(types.size(), 3u);
        const CString closure = "Numero d'ordine chiusura giornaliero";
        EXPECT_EQ(types, (std::vector<CString>{"A", closure, closure}));
        // The two C rows tie on Type, so their order is not fixed. row930 is whichever of rows 1
        // and 2 has Id 1, and 3 - row930 is the other.
        int row930 = dlg.m_rows.GetItemText(1, 1) == "1" ? 1 : 2;
        EXPECT_EQ(dlg.m_rows.GetItemText(row930, 2), CString("01-01-2024"));
        EXPECT_EQ(dlg.m_rows.GetItemText(row930, 3), CString("09:30"));
        EXPECT_EQ(dlg.m_rows.GetItemText(row930, 4), CString("1,00"));
        EXPECT_EQ(dlg.m_rows.GetItemText(row930, 5), CString("ff"));
        EXPECT_EQ(dlg.m_rows.GetItemText(3 - row930, 5), CString("ffffffff"));
        EXPECT_EQ(dlg.m_rows.GetItemText(3 - row930, 4), CString("12.345,67"));
        EXPECT_EQ(dlg.m_rows.GetItemText(0, 3), CString("5")) << "a one-character time stays as it is";
        // The fiscal memory offers the date and amount filters, not the ticket filter.
        EXPECT_TRUE(Enabled(dlg, IDC_DATE_SEARCH));
        EXPECT_TRUE(Enabled(dlg, IDC_AMOUNT_SEARCH));
        EXPECT_FALSE(Enabled(dlg, IDC_TICKET_SEARCH));

        // Amount filter over the closures' Id, printer layout.
        TestDriver::SetText(&dlg, IDC_AMOUNT_FROM, "2");
        // Bounds 2 to 2 on Id leave one row, the Id 2 closure. The A row, which also has Id 2, is
        // not among them.
        TestDriver::SetText(&dlg, IDC_AMOUNT_TO, "2");
        Press(dlg, IDC_AMOUNT_SEARCH);
        ASSERT_EQ(dlg.m_rows.GetItemCount(), 1);
        EXPECT_EQ(dlg.m_rows.GetItemText(0, 5), CString("ffffffff"));
        // In the layout, the columns are Id, Date, EJCheck and DailyTot, so the hex and amount
        // move to columns 2 and 3.
        TestDriver::Click(&dlg, IDC_PRINTER_LAYOUT);
        ASSERT_TRUE(WaitLoaded(dlg));
        ASSERT_EQ(dlg.m_rows.GetItemCount(), 1);
        EXPECT_EQ(dlg.m_rows.GetItemText(0, 0), CString("2"));
        EXPECT_EQ(dlg.m_rows.GetItemText(0, 1), CString("02-01-2024"));
        EXPECT_EQ(dlg.m_rows.GetItemText(0, 2), CString("ffffffff"));
        EXPECT_EQ(dlg.m_rows.GetItemText(0, 3), CString("12.345,67"));

        // An empty "To:" switches the filter off without reloading.
        TestDriver::SetText(&dlg, IDC_AMOUNT_TO, "");
        // The filter is turned off without a reload: the flag is 0 and the single filtered row
        // stays.
        TestDriver::Click(&dlg, IDC_AMOUNT_SEARCH);
        EXPECT_EQ(dlg.m_bAmountFilter, 0);
        EXPECT_EQ(dlg.m_rows.GetItemCount(), 1);
    });
}

// The generated days hold 1000 rows each, so 2024-01-02 is rows 1001 to 2000.
TEST_F(Viewer, DateAndTicketFiltersNarrowTheJournal)
{
    const std::string path = Journal(2500);  // closures of 1000 rows on 2024-01-01, -02, -03
    Run([&](CVornelMurvantDlg& dlg) {
        Open(dlg, path);
        SelectTable(dlg);
        SYSTEMTIME day{};
        day.wYear = 2024;
        day.wMonth = 1;
        day.wDay = 2;
        ((CDateTimeCtrl*)dlg.GetDlgItem(IDC_DATE_FROM))->SetTime(&day);
        ((CDateTimeCtrl*)dlg.GetDlgItem(IDC_DATE_TO))->SetTime(&day);
        Press(dlg, IDC_DATE_SEARCH);
        // That day's 1000 rows make 5 full pages. The newest ends at row 2000, and the page before
        // it starts at row 1601.
        EXPECT_STREQ((LPCTSTR)TestDriver::GetText(&dlg, IDC_PAGE_LABEL), "5/5");
        EXPECT_EQ(Column(dlg, 0).back(), Expected(2000));
        Press(dlg, IDC_PREVIOUS_PAGE);
        EXPECT_EQ(Column(dlg, 0).front(), Expected(1601));

        // Tickets 3 to 4 of that day: 20 rows.
        ((CDateTimeCtrl*)dlg.GetDlgItem(IDC_TICKET_DAY))->SetTime(&day);
        // Each ticket here spans 10 rows. Tickets 1 and 2 cover rows 1001 to 1020, so tickets 3
        // and 4 are rows 1021 to 1040. At 20 rows there is no paging, so the label is a space.
        TestDriver::SetText(&dlg, IDC_TICKET_FROM, "3");
        TestDriver::SetText(&dlg, IDC_TICKET_TO, "4");
        Press(dlg, IDC_TICKET_SEARCH);
        const std::vector<CString> items = Column(dlg, 0);
        ASSERT_EQ(items.size(), 20u);
        EXPECT_EQ(items.front(), Expected(1021));
        EXPECT_EQ(items.back(), Expected(1040));
        EXPECT_STREQ((LPCTSTR)TestDriver::GetText(&dlg, IDC_PAGE_LABEL), " ");

        // A bound that is not a number is refused before anything reaches the database.
        TestDriver::AnswerMessageBoxes({IDOK});
        // The queued IDOK answers the refusal's box. The ticket filter stays off, and the previous
        // 20 rows remain.
        TestDriver::SetText(&dlg, IDC_TICKET_TO, "4 or 1=1");
        TestDriver::Click(&dlg, IDC_TICKET_SEARCH);
        EXPECT_EQ(dlg.m_bTicketFilter, 0);
        EXPECT_EQ(Column(dlg, 0).size(), 20u);
    });
    // The refused bound raised the only message box of this test.
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ((LPCTSTR)TestDriver::MessageBoxes()[0].caption, "Murvant");
}

// Each bad file is opened over a good journal that is already shown. A .db3 name is refused by its
// extension and leaves the view as it was. Every other refusal empties it. The text file and the
// missing file raise two boxes each; the first names the file without its extension.
TEST_F(Viewer, RefusesEveryOtherFile)
{
    const std::string good = Journal(10);
    struct Case {
        const char* name;
        std::string sql;     // makes the file; empty: a text file
        std::vector<const char*> messages;
    } cases[] = {
        {"x.db3", std::string(journalgen::kJournalSchema), {"Il file x.db3 non è un database valido."}},
        {"x.db", "", {"Il file x non è un database SQLite valido.", "Il file x.db non è un database valido."}},
        {"third.db",
         std::string(journalgen::kJournalSchema) + ";" + journalgen::kVornelSchema + ";CREATE TABLE Other (a)",
         {"Il file third.db non è un database valido."}},
        {"lower.db",
         "CREATE TABLE Journal (ClosureNum, TicketNum, ItemNum, date DATE, Time, Item);" +
             std::string(journalgen::kVornelSchema),
         {"Il file lower.db non è un database valido."}},
        {"order.db",
         "CREATE TABLE Journal (TicketNum, ClosureNum, ItemNum, Date DATE, Time, Item);" +
             std::string(journalgen::kVornelSchema),
         {"Il file order.db non è un database valido."}},
        {"fm.db", std::string(journalgen::kFiscalSchema) + ";" + journalgen::kVornelSchema,
         {"Il file fm.db non è un database valido."}},
        {"missing.db", "-", {"Il file missing non è un database SQLite valido.",
                             "Il file missing.db non è un database valido."}},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir + "/" + c.name;
        // An empty sql makes a text file, and "-" makes no file at all.
        if (c.sql.empty()) std::ofstream(path) << "not a database\n";
        else if (c.sql != "-") Exec(path, c.sql);
        // The record of boxes is cleared for each case, and two OK answers are queued for the most
        // boxes a case raises.
        TestDriver::Reset();
        TestDriver::AnswerMessageBoxes({IDOK, IDOK});
        Run([&](CVornelMurvantDlg& dlg) {
            Open(dlg, good);
            SelectTable(dlg);
            Open(dlg, path);
            const bool extensionRefused = std::string(c.name).ends_with(".db3");
            // A refused extension leaves the open database and its view as they were.
            EXPECT_EQ(dlg.m_tables.GetCount(), extensionRefused ? 1 : 0) << c.name;
            EXPECT_EQ(dlg.m_rows.GetItemCount(), extensionRefused ? 10 : 0) << c.name;
            EXPECT_EQ(Enabled(dlg, IDC_EXPORT_DATABASE), extensionRefused) << c.name;
        });
        const auto& boxes = TestDriver::MessageBoxes();
        ASSERT_EQ(boxes.size(), c.messages.size()) << c.name;
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_STREQ((LPCTSTR)boxes[i].text, c.messages[i]) << c.name;
            EXPECT_STREQ((LPCTSTR)boxes[i].caption, "Murvant");
            EXPECT_EQ(boxes[i].type & MB_ICONMASK, (UINT)MB_ICONERROR);
        }
    }
    // The refused open of missing.db must not have created the file.
    struct stat st;
    EXPECT_NE(stat((m_dir + "/missing.db").c_str(), &st), 0) << "opening a missing file made one";
}

TEST_F(Viewer, DroppedFilesOpenOneDatabaseOnly)
{
    const std::string first = Journal(5, "A.db");
    const std::string second = Journal(7, "B.db");
    // The drop data is handed to WM_DROPFILES through WPARAM.
    auto drop = [](CVornelMurvantDlg& dlg, std::vector<std::string> files) {
        auto* d = new vafx::DropData;
        for (const std::string& f : files) d->files.emplace_back(f.c_str());
        dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(d), 0);
    };
    TestDriver::AnswerMessageBoxes({IDOK});
    Run([&](CVornelMurvantDlg& dlg) {
        drop(dlg, {first});
        EXPECT_EQ(dlg.m_strFileStem, CString("A"));
        SelectTable(dlg);
        // Two files at once raise "Troppi file!", and A stays open with its 5 rows.
        drop(dlg, {first, second});
        EXPECT_EQ(dlg.m_strFileStem, CString("A"));
        EXPECT_EQ(dlg.m_rows.GetItemCount(), 5);
    });
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::MessageBoxes()[0].text.Left(12), CString("Troppi file!"));
}

// A journal dropped on the window under its own question (a message box, "Apri Database",
// that dialog's file dialog) is refused and replaces nothing.
TEST_F(Viewer, AJournalDroppedUnderAQuestionOfTheWindowIsRefused)
{
    const std::string a = Journal(5, "A.db");
    const std::string b = Journal(7, "B.db");
    Run([&](CVornelMurvantDlg& dlg) {
        Open(dlg, a);
        ASSERT_EQ(dlg.m_strFileStem, CString("A"));
        // drops counts each drop made while a question was up. Every case below must add exactly
        // one.
        int drops = 0;
        // While a question holds the window disabled, both the drag and the drop of B must be
        // refused.
        auto dropB = [&] {
            EXPECT_FALSE(dlg.IsWindowEnabled()) << "the question holds the window";
            const TestDriver::FileDrop d = TestDriver::DropFiles(&dlg, {b});
            EXPECT_FALSE(d.dragAccepted);
            EXPECT_FALSE(d.dropAccepted);
            ++drops;
        };
        const std::pair<const char*, std::function<void()>> cases[] = {
            {"a message box (two files dropped at once)",
             [&] {
                 // Dropping A and B together raises the too-many-files box, and B is dropped again
                 // while that box is up.
                 TestDriver::AnswerMessageBoxes({IDOK});
                 TestDriver::OnMessageBox([&](const TestDriver::MessageBoxRecord&) { dropB(); });
                 EXPECT_TRUE(TestDriver::DropFiles(&dlg, {a, b}).dropAccepted);
             }},
            {"Apri Database",
             [&] {
                 // B is dropped while "Apri Database" is up, and then the dialog is cancelled.
                 TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
                     dropB();
                     d.EndDialog(IDCANCEL);
                 });
                 TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
             }},
            {"the file dialog of Apri Database",
             [&] {
                 TestDriver::OnDialog(IDD_SELECT_DATABASE, [&](CDialog& d) {
                     TestDriver::Click(&d, IDC_MODE_FILE);
                     TestDriver::OnFileDialog([&](const TestDriver::FileDialogRecord&) { dropB(); });
                     // The file dialog is answered with an empty string, after B has been dropped
                     // while the dialog was up.
                     TestDriver::AnswerFileDialogs({""});
                     TestDriver::Click(&d, IDC_SELECT_FILE);
                     d.EndDialog(IDCANCEL);
                 });
                 TestDriver::Click(&dlg, IDC_OPEN_DATABASE);
             }},
        };
        for (const auto& [under, ask] : cases) {
            SCOPED_TRACE(under);
            const int before = drops;
            ask();
            EXPECT_EQ(drops, before + 1);
            EXPECT_EQ(dlg.m_strFileStem, CString("A"));
        }
        // With no question up the same drop opens B.
        EXPECT_TRUE(TestDriver::DropFiles(&dlg, {b}).dropAccepted);
        // Once no question is up, the same drop of B is accepted.
        EXPECT_EQ(dlg.m_strFileStem, CString("B"));
    });
}

// The lock on Help.lock keeps other holders of that lock away from the program's Help folder while
// this test removes and rebuilds it.
TEST_F(Viewer, HelpOpensTheGuideFromTheHelpFolderOrSaysWhatIsMissing)
{
    const fs::path program = std::string(VafxHostPath(GetProgramDirectory()));
    const ScopedFileLock lock((program / "Help.lock").string());
    ASSERT_TRUE(lock.Locked());
    const fs::path help = program / "Help";
    fs::remove_all(help);
    // From here on, shell opens are recorded rather than run.
    TestDriver::RecordShellOpens();
    CString guide;
    guide.LoadString(IDS_HELP_FILE);
    EXPECT_EQ(guide, CString("Guida_Murvant.html"));

    // No folder, then a folder without the guide, then the guide the program ships in place.
    TestDriver::AnswerMessageBoxes({IDOK, IDOK});
    // Three clicks: with no Help folder, then with an empty one, then with the guide copied in
    // from MURVANT_GUIDE_DIR.
    Run([&](CVornelMurvantDlg& dlg) {
        TestDriver::Click(&dlg, IDC_HELP_BUTTON);
        fs::create_directories(help);
        TestDriver::Click(&dlg, IDC_HELP_BUTTON);
        fs::copy_file(fs::path(MURVANT_GUIDE_DIR) / (LPCTSTR)guide, help / (LPCTSTR)guide);
        TestDriver::Click(&dlg, IDC_HELP_BUTTON);
    });
    // The record is read before the Help folder is removed.
    const std::vector<std::string> opened = TestDriver::ShellOpens();
    fs::remove_all(help);

    const auto& boxes = TestDriver::MessageBoxes();
    // The two failing clicks raise the missing-path text and then the missing-file text.
    ASSERT_EQ(boxes.size(), 2u);
    CString missingPath, missingFile, caption;
    missingPath.LoadString(IDS_SHELL_ERROR_3);
    missingFile.LoadString(IDS_SHELL_ERROR_2);
    caption.LoadString(IDS_ERROR_CAPTION);
    EXPECT_EQ(boxes[0].text, missingPath);
    EXPECT_EQ(boxes[1].text, missingFile);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.type & MB_ICONMASK, (UINT)MB_ICONERROR);
    }
    // Only the third click records an open, and it names the guide inside Help.
    EXPECT_EQ(opened, std::vector<std::string>{(help / (LPCTSTR)guide).string()});
}

}  // namespace
