// The viewer's exports: the text table and the tab-separated files of the shown table, and
// the whole database; each compared with a file written here from the layout rules.
#include "stdafx.h"

#include "Export.h"
#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "testing/tempdir.h"
#include "viewer_fixture.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the whole file in binary mode so "\r\n" line ends stay as written.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds a text-table cell in the same way as the export: the text, then spaces up to width + 1,
// then a bar unless it is the last cell. "ab" at width 4 gives "ab   |". Text longer than the
// width is kept whole with no space, so "abcdef" gives "abcdef|". Widths are counted in bytes,
// which holds only for ASCII cells.
std::string Pad(const std::string& text, size_t width, bool last)
{
    std::string cell = text;
    if (text.size() <= width) cell += std::string(width - text.size() + 1, ' ');
    return last ? cell : cell + "|";
}

// sqlite3_open creates the file if it is missing, so this also builds new databases from a schema.
// On failure SQLite's own error text is printed.
void Exec(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("murvant-export");
        ASSERT_FALSE(m_dir.empty());
        theApp.SetThreadLanguage();
    }
    // Removes the test folder through the shell, with the path in single quotes.
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    // The bare name is taken after the last '/'. With no slash, rfind gives npos, and npos + 1
    // wraps to 0, so the whole string is used.
    void Run(const std::string& db, std::function<void(CVornelMurvantDlg&)> action)
    {
        RunViewer([&](CVornelMurvantDlg& v) {
            const size_t slash = db.rfind('/');
            v.LoadDatabase(db.c_str(), db.substr(slash + 1).c_str());
            action(v);
        });
    }

    static bool WaitWorker(CVornelMurvantDlg& dlg)
    {
        return WaitViewerWorker(dlg);
    }

    static void ShowTable(CVornelMurvantDlg& dlg)
    {
        // Selects the first table and sends LBN_SELCHANGE as the list itself would, then waits for
        // the worker that loads the table.
        dlg.m_tables.SetCurSel(0);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TABLES, LBN_SELCHANGE), (LPARAM)dlg.m_tables.GetSafeHwnd());
        ASSERT_TRUE(WaitWorker(dlg));
    }

    // The button, its file dialog answered with `file` after the type `type` was chosen in
    // its list (0: the type it starts with), and the export's end.
    static void Press(CVornelMurvantDlg& dlg, int id, const std::string& file, DWORD type = 0)
    {
        // The answer is queued before the click, because the save dialog opens during the click.
        TestDriver::AnswerFileDialogWithType(file.c_str(), type);
        TestDriver::Click(&dlg, id);
        ASSERT_TRUE(WaitWorker(dlg));
        // "Export Selected Table" is back as it was: enabled once a table is shown.
        EXPECT_EQ(dlg.GetDlgItem(IDC_EXPORT_TABLE)->IsWindowEnabled(), dlg.m_nColumns > 0);
        // The other controls must be restored as well, and "Stop" hidden, once the worker has
        // ended.
        EXPECT_TRUE(dlg.GetDlgItem(IDC_EXPORT_DATABASE)->IsWindowEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(IDC_OPEN_DATABASE)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_STOP)->IsWindowVisible());
    }

    // The plain journal columns of generated row i as the export writes them.
    static std::vector<std::string> JournalCells(int64_t i)
    {
        // The generator stores the date as yyyymmdd and the time as hhmmss. 20240101 becomes
        // "01-01-2024", and 93015 becomes "09:30:15".
        const journalgen::JournalRow r = journalgen::JournalRowAt(i);
        char date[32], time[32];
        std::snprintf(date, sizeof date, "%02lld-%02lld-%04lld", (long long)(r.date % 100), (long long)(r.date / 100 % 100),
                      (long long)(r.date / 10000));
        std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", (long long)(r.time / 10000), (long long)(r.time / 100 % 100),
                      (long long)(r.time % 100));
        return {r.item, std::to_string(r.ticket), std::to_string(r.itemNum), date, time, std::to_string(r.closure)};
    }

    // Built once and shared by every test; the order is the column order of the export.
    static const std::vector<std::string>& JournalHeadings()
    {
        static const std::vector<std::string> h = {"Battuta", "Numero dello scontrino fiscale", "Numero della battuta",
                                                   "Data", "Ora", "Numero della chiusura"};
        return h;
    }

    // Only the last cell drops its bar, and each line ends in "\r\n".
    static std::string TextLine(const std::vector<std::string>& cells, const std::vector<size_t>& widths)
    {
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i) line += Pad(cells[i], widths[i], i + 1 == cells.size());
        return line + "\r\n";
    }

    std::string m_dir;
};

TEST_F(Export, JournalTableAsTextTable)
{
    const std::string db = m_dir + "/Journal.db";
    ASSERT_TRUE(journalgen::MakeJournal(db, 3));
    // An item that reads "H" is a journal line like any other.
    Exec(db, "UPDATE Journal SET Item = 'H' WHERE rowid = 2");
    // The mixed-case extension ".TxT" still selects the text table.
    const std::string out = m_dir + "/table.TxT";
    Run(db, [&](CVornelMurvantDlg& dlg) {
        ShowTable(dlg);
        Press(dlg, IDC_EXPORT_TABLE, out);
    });
    // The heading-based widths match the heading lengths, for example 30 for "Numero dello
    // scontrino fiscale". The dash line is the sum of the widths plus 2 per column: 131 + 12 =
    // 143.
    const std::vector<size_t> widths = {42, 30, 20, 10, 8, 21};
    const std::string dashes = std::string(143, '-') + "\r\n";
    std::string expected = dashes + TextLine(JournalHeadings(), widths) + dashes;
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> cells = JournalCells(i);
        if (i == 1) cells[0] = "H";
        expected += TextLine(cells, widths);
    }
    EXPECT_EQ(ReadFile(out), expected);
}

// A name typed without extension takes the extension of the type chosen in the save dialog,
// and with it its format; a typed extension is kept.
TEST_F(Export, TheTypeChosenGivesABareNameItsExtensionAndFormat)
{
    const std::string db = m_dir + "/Journal.db";
    ASSERT_TRUE(journalgen::MakeJournal(db, 2));
    Run(db, [&](CVornelMurvantDlg& dlg) {
        ShowTable(dlg);
        // Type 2 gives the bare name ".xls" and the tab-separated format, and type 1 gives ".txt"
        // and the text table. The typed ".csv" below stays, with type 2's format.
        Press(dlg, IDC_EXPORT_TABLE, m_dir + "/excel", 2);
        Press(dlg, IDC_EXPORT_TABLE, m_dir + "/testo", 1);
        Press(dlg, IDC_EXPORT_TABLE, m_dir + "/tabella.csv", 2);
    });
    std::vector<std::string> names;
    // Directory order is not fixed, so the names are sorted before they are compared.
    for (const auto& e : std::filesystem::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Journal.db", "excel.xls", "tabella.csv", "testo.txt"}));
    std::string tabbed;
    for (const std::string& h : JournalHeadings()) tabbed += h + "\t";
    tabbed += "\r\n";
    for (int64_t i = 0; i < 2; ++i) {
        for (const std::string& c : JournalCells(i)) tabbed += c + "\t";
        tabbed += "\r\n";
    }
    EXPECT_EQ(ReadFile(m_dir + "/excel.xls"), tabbed);
    EXPECT_EQ(ReadFile(m_dir + "/tabella.csv"), tabbed);
    const std::string text = ReadFile(m_dir + "/testo.txt");
    EXPECT_EQ(text.substr(0, 4), "----") << "a text table: " << text.substr(0, 40);
}

// Of the three records, only the 'C' one is exported. Its 100 is written "1,00", its time 930 is
// written "09:30", and its 255 is written in hex as "ff", which TabSeal then splits after its
// first two characters, giving "ff ".
TEST_F(Export, FiscalMemoryLeavesOutItsResetRecordsAndNamesClosures)
{
    const std::string db = m_dir + "/FM.db";
    Exec(db, std::string(journalgen::kFiscalSchema) + ";"
             "INSERT INTO FiscalMemory VALUES ('C', 1, 20240101, 930, 100, 255, 0);"
             "INSERT INTO FiscalMemory VALUES ('H', 0, 20240101, 800, 0, 0, 0);"
             "INSERT INTO FiscalMemory VALUES ('J', 0, 20240102, 800, 0, -1, 0);");
    const std::string out = m_dir + "/fm.xls";
    Run(db, [&](CVornelMurvantDlg& dlg) {
        ShowTable(dlg);
        Press(dlg, IDC_EXPORT_TABLE, out);
    });
    EXPECT_EQ(ReadFile(out), "Tipo\tProgressivo tipologia\tData\tOra\tTotale giornaliero\tSigillo fiscale\tValore\t\r\n"
                             "Numero d'ordine chiusura giornaliero\t1\t01-01-2024\t09:30\t1,00\tff \t0\t\r\n");
}

TEST_F(Export, TabSeparatedExportContinuesAfter65000Rows)
{
    const std::string db = m_dir + "/Journal.db";
    // 65001 rows: the first file holds the heading and 65000 rows, and the last row goes to the
    // continuation file "big_1.xls".
    ASSERT_TRUE(journalgen::MakeJournal(db, 65001));
    const std::string out = m_dir + "/big.xls";
    // A second export whose continuation file cannot be made (a folder has its name).
    const std::string blocked = m_dir + "/blocked.xls";
    // A folder named like the continuation file keeps it from being made. The second export
    // reports this twice, the second time adding that the export was stopped.
    std::filesystem::create_directory(m_dir + "/blocked_1.xls");
    Run(db, [&](CVornelMurvantDlg& dlg) {
        ShowTable(dlg);
        Press(dlg, IDC_EXPORT_TABLE, out);
        // Both answers are queued before the blocked export starts.
        TestDriver::AnswerMessageBoxes({IDOK, IDOK});
        Press(dlg, IDC_EXPORT_TABLE, blocked);
    });
    std::vector<std::string> texts;
    for (const auto& box : TestDriver::MessageBoxes()) texts.emplace_back((LPCTSTR)box.text);
    const std::string inUse = "Il file blocked_1.xls \xC3\xA8 attualmente in uso da un altro processo. "
                              "Terminare quel processo quindi riprovare.";
    EXPECT_EQ(texts, (std::vector<std::string>{inUse, inUse + " Processo di esportazione interrotto."}));
    std::string heading;
    for (const std::string& h : JournalHeadings()) heading += h + "\t";
    heading += "\r\n";
    auto line = [](int64_t i) {
        std::string l;
        for (const std::string& c : JournalCells(i)) l += c + "\t";
        return l + "\r\n";
    };
    const std::string first = ReadFile(out);
    size_t lines = 0;
    // The line count includes the heading, so 65000 rows give 65001 newlines.
    for (char c : first) lines += c == '\n';
    EXPECT_EQ(lines, 65001u) << "the heading and 65000 rows";
    EXPECT_EQ(first.substr(0, heading.size() + line(0).size()), heading + line(0));
    EXPECT_EQ(first.substr(first.size() - line(64999).size()), line(64999));
    // The continuation file repeats the heading before its single row.
    EXPECT_EQ(ReadFile(m_dir + "/big_1.xls"), heading + line(65000));
}

TEST_F(Export, WholeJournalDatabaseAsTextBlocks)
{
    const std::string db = m_dir + "/Journal.db";
    ASSERT_TRUE(journalgen::MakeJournal(db, 2));
    const std::string out = m_dir + "/all.txt";
    Run(db, [&](CVornelMurvantDlg& dlg) {
        Press(dlg, IDC_EXPORT_DATABASE, out);
        // Again, onto the file it wrote: the question names it as the user wrote it.
        TestDriver::AnswerMessageBoxes({IDYES});
        Press(dlg, IDC_EXPORT_DATABASE, out);
    });
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_EQ(std::string(TestDriver::MessageBoxes()[0].text), out + " esiste gi\xC3\xA0.\nSostituirlo?");
    const std::vector<size_t> widths = {42, 30, 20, 10, 8, 21};
    const std::string dashes = std::string(143, '-') + "\r\n";
    std::string expected = dashes + TextLine(JournalHeadings(), widths) + dashes;
    for (int i = 0; i < 2; ++i) expected += TextLine(JournalCells(i), widths);
    expected += "\r\n\r\n";
    // _Vornel: its own column names as headings ("Value" has its title), widths from its values.
    const std::string vdash = std::string(17, '-') + "\r\n";
    // The widths come from the longest value in each column: 7 for "Version" and 6 for "Valore".
    // The dash line is 7 + 6 + 2 * 2 = 17.
    expected += vdash + TextLine({"Name", "Valore"}, {7, 6}) + vdash + TextLine({"Version", "1"}, {7, 6}) + "\r\n\r\n";
    EXPECT_EQ(ReadFile(out), expected);
}

TEST_F(Export, ClosingTheWindowStopsTheRunningExportAndWaitsForIt)
{
    const std::string db = m_dir + "/Journal.db";
    // 200000 rows keep the export running long enough for the window to be closed during it.
    ASSERT_TRUE(journalgen::MakeJournal(db, 200000));
    const std::string out = m_dir + "/stopped.xls";
    bool ended = false;
    RunViewer([&](CVornelMurvantDlg& v) {
        v.LoadDatabase(db.c_str(), "Journal.db");
        ASSERT_TRUE(ShowFirstTable(v));
        TestDriver::AnswerFileDialogs({out.c_str()});
        TestDriver::Click(&v, IDC_EXPORT_TABLE);
        // The export is under way once it shows "Stop" (its file takes its name at the end).
        TestDriver::PumpUntil([&] { return v.GetDlgItem(IDC_STOP)->IsWindowVisible() != FALSE; }, 10000);
        v.SendMessage(WM_COMMAND, IDCANCEL, 0);  // the close box's way out
        // The worker pointer is cleared and the stop flag reset only if closing waited for the
        // worker to finish.
        ended = v.m_pWorker == nullptr && v.m_bStop == 0;
    });
    EXPECT_TRUE(ended) << "the window ended with its worker still running";
    const std::string text = ReadFile(out);
    ASSERT_FALSE(text.empty());
    // The stopped export still ends on a complete line.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the file ends with a complete line";
}

TEST(ExportForms, CellsDashesSealsAndContinuationNames)
{
    EXPECT_STREQ((LPCTSTR)TextCell("ab", 4, false), "ab   |");
    EXPECT_STREQ((LPCTSTR)TextCell("abcdef", 4, false), "abcdef|");
    EXPECT_STREQ((LPCTSTR)TextCell("ab", 4, true), "ab   ");
    // Width is counted in characters: the two-byte "è" is one character, so it gets two spaces.
    EXPECT_STREQ((LPCTSTR)TextCell("\xc3\xa8", 2, false), "\xc3\xa8  |") << "characters, not bytes";
    // Two columns of widths 1 and 2 give 3 + 2 * 2 = 7 dashes.
    EXPECT_EQ(DashLine({1, 2}).GetLength(), 7);
    EXPECT_STREQ((LPCTSTR)TabSeal("ffffffff"), "ff ffffff");
    EXPECT_STREQ((LPCTSTR)TabSeal("f"), "f ");
    // The continuation number goes before the extension, as "_2".
    EXPECT_STREQ((LPCTSTR)ContinuationPath("C:\\x\\report.xls", 2), "C:\\x\\report_2.xls");
    EXPECT_STREQ((LPCTSTR)ContinuationPath("abc", 1), "_1abc");
}

}  // namespace
