// Exporting the shown table or the whole database as a text table (".txt") or as
// tab-separated text continued in numbered files; both run on the worker thread slot.
#include "stdafx.h"
#include "Export.h"
#include "ExportFiles.h"
#include "FailureText.h"
#include "JournalView.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "ResourceText.h"

#include <cstdio>

// Skips every byte of the form 10xxxxxx, a UTF-8 continuation byte, so a character of two to four
// bytes counts once: a five-byte word with one two-byte letter gives 4.
int TextLength(const CString& text)
{
    int n = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Pads with blanks to width + 1 only when the text fits; wider text is left whole and the row runs
// over. Example: "ab" at width 4 gives "ab", three blanks and "|", six characters; "abc" at width
// 0 gives "abc|".
CString TextCell(const CString& text, int width, bool last)
{
    CString cell = text;
    const int length = TextLength(text);
    if (length <= width) cell += CString(' ', width - length + 1);
    if (!last) cell += "|";
    return cell;
}

// Counts w + 2 per column, for the text, its trailing blank and the "|" after it; widths {3, 5}
// give 12 dashes, while a full row under them takes 11, since the last cell has no "|".
CString DashLine(const std::vector<int>& widths)
{
    int n = 0;
    for (int w : widths) n += w + 2;
    return CString('-', n);
}

// Texts of up to one character just get a trailing blank; longer ones are split after the second
// character, so "1a2b" becomes "1a 2b".
CString TabSeal(const CString& seal)
{
    if (seal.GetLength() < 2) return seal + " ";
    return seal.Left(2) + " " + seal.Mid(2);
}

// Inserts by count, not by looking for the dot: "out.tab" with part 2 gives "out_2.tab". Paths
// shorter than four characters get the number at the front.
CString ContinuationPath(const CString& path, int part)
{
    CString number;
    number.Format("_%d", part);
    const int at = std::max(0, path.GetLength() - 4);
    return path.Left(at) + number + path.Mid(at);
}

namespace {

// The files of an export; every line ends with CR LF on disk.
class ExportFile : public CExportFiles {
public:
    // An empty text writes a lone newline, which the database export uses to separate tables.
    void Line(const CString& text)
    {
        Write(text);
        Write("\n", 1);
    }
};

// The message of an export that the disk (or the drive) could not take.
CString WriteFailureText(const CString& name, const CFileException& e)
{
    CString format, text;
    format.LoadString(IDS_EXPORT_WRITE_FAILED);
    // The cast hands Format a plain character pointer for the format's %s, which a variadic call
    // needs.
    text.Format(format, (LPCTSTR)name);
    return WithReason(text, FileFailureReason(e));
}

struct ExportColumn {
    CString name;
    CString heading;
};

// ColumnTitleId gives 0 for names it does not know, and those columns keep their stored name as
// heading: "Date" reads as the IDS_COL_DATE text, while any unlisted column reads as itself.
CString Heading(const CString& name)
{
    const UINT id = ColumnTitleId(name);
    return id ? LoadText(id) : name;
}

// SQLite numbers its parameters from 1, so the values are bound in list order to the ?s in order;
// a text value goes in as a C string, anything else as a 64-bit integer.
void Bind(CppSQLite3Statement& st, const BoundStatement& b)
{
    int k = 1;
    for (const BoundStatement::Value& v : b.values) {
        if (v.text) st.bind(k++, v.str.c_str());
        else st.bind(k++, (sqlite3_int64)v.number);
    }
}

// Declared here so OnExportTable and OnExportDatabase can hand them to StartWorker; both read
// their parameter as this dialog.
UINT ExportTableThread(LPVOID param);
UINT ExportDatabaseThread(LPVOID param);

}  // namespace

// ---- shared steps ---------------------------------------------------------------------

struct CVornelMurvantDlg::ExportRun {
    // The chosen full path, which is the base of the continuation names, and the file name alone,
    // which is used in messages.
    CString path, name;
    // True for a ".txt" choice, giving a text table in one file; false gives tab-separated text,
    // split after kRowsPerSheet rows.
    bool text = false;
    ExportFile file;
    // Enabled states of the previous and next page buttons and of the Export table button at
    // BeginExport, restored by EndExport.
    BOOL paging[2] = {};
    BOOL exportTable = FALSE;
    // Rows the table export has stepped past, skipped fiscal records included; StepProgress moves
    // the bar from it.
    long long progress = 0;
    int lines = 0;  // lines counted for continuation files
};

// A Save As dialog with "txt" as default extension and the proposed name filled in; on Cancel,
// path and name are left as they were.
bool CVornelMurvantDlg::ChooseExportFile(const CString& proposed, CString& path, CString& name)
{
    CFileDialog dialog(FALSE, "txt", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST,
                       LoadText(IDS_EXPORT_FILTER));
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetPathName();
    name = dialog.GetFileName();
    return true;
}

// Starts each width at its heading's length. Journal columns are not scanned: the first six take
// at least their fixed minimum (so "Item", 4 long, gets 42) and any further one just its heading.
// Every other column is read in full by its own query, one pass per column, and its width grows to
// the longest value as displayed.
std::vector<int> CVornelMurvantDlg::ColumnWidths(const CString& table, const std::vector<CString>& names,
                                                 const std::vector<CString>& headings, bool journalTable,
                                                 bool fiscalTable)
{
    static const int kJournalMinimum[6] = {42, 4, 3, 10, 8, 4};
    std::vector<int> widths;
    for (size_t i = 0; i < names.size(); ++i) {
        int width = TextLength(headings[i]);
        if (journalTable) {
            widths.push_back(std::max(width, i < 6 ? kJournalMinimum[i] : 0));
            continue;
        }
        // Every value of the column, as it will read (codes as their texts, dates and times
        // in their forms; the first value also as stored).
        CppSQLite3Query q = m_db.execQuery(("select " + QuoteIdentifier(names[i]) + " from " + QuoteIdentifier(table)).c_str());
        // The comma expression clears first after the first row, so only that row's stored form is
        // measured as well.
        for (bool first = true; !q.eof(); q.nextRow(), first = false) {
            const CString value = ConvertPrinterText(q.getStringField(0, ""));
            CString shown = value;
            // In the fiscal memory, C, H and J are measured as the texts they are exported as, and
            // Date and Time columns at their formatted length.
            if (fiscalTable && (value == "C" || value == "H" || value == "J"))
                shown = LoadText(value == "C" ? IDS_TYPE_DAILY_CLOSURE : value == "H" ? IDS_FISCAL_RESETS : IDS_DGFE_INITS);
            else if (names[i] == "Date") shown = FormatDate(value);
            else if (names[i] == "Time") shown = FormatFiscalTime(value);
            width = std::max(width, TextLength(shown));
            if (first) width = std::max(width, TextLength(value));
        }
        widths.push_back(width);
    }
    return widths;
}

// Zeroes the part counter so the first continuation file is _1.
void CVornelMurvantDlg::BeginExport(ExportRun& run)
{
    m_nExportPart = 0;
    SaveControlStates();
    EnableSavedControls(FALSE);
    // The states are read before the buttons are disabled; read afterwards, they would always be
    // FALSE and EndExport could not restore them.
    run.exportTable = GetDlgItem(IDC_EXPORT_TABLE)->IsWindowEnabled();
    GetDlgItem(IDC_EXPORT_DATABASE)->EnableWindow(FALSE);
    GetDlgItem(IDC_EXPORT_TABLE)->EnableWindow(FALSE);
    run.paging[0] = GetDlgItem(IDC_PREVIOUS_PAGE)->IsWindowEnabled();
    run.paging[1] = GetDlgItem(IDC_NEXT_PAGE)->IsWindowEnabled();
    GetDlgItem(IDC_PREVIOUS_PAGE)->EnableWindow(FALSE);
    GetDlgItem(IDC_NEXT_PAGE)->EnableWindow(FALSE);
}

// Clears m_bStop so the next export does not stop on its first row. Export table is enabled after
// a table export or if it was enabled before, and Export database always; the paging buttons are
// enabled only if they were at BeginExport, and otherwise stay as they are.
void CVornelMurvantDlg::EndExport(ExportRun& run, bool tableExport)
{
    m_loadProgress.ShowWindow(SW_HIDE);
    m_loadProgress.SetPos(0);
    m_exportProgress.ShowWindow(SW_HIDE);
    m_exportProgress.SetPos(0);
    m_bStop = 0;
    GetDlgItem(IDC_STOP)->EnableWindow(FALSE);
    GetDlgItem(IDC_STOP)->ShowWindow(SW_HIDE);
    EnableSavedControls(TRUE);
    GetDlgItem(IDC_EXPORT_TABLE)->EnableWindow(tableExport || run.exportTable);
    GetDlgItem(IDC_EXPORT_DATABASE)->EnableWindow(TRUE);
    if (run.paging[0]) GetDlgItem(IDC_PREVIOUS_PAGE)->EnableWindow(TRUE);
    if (run.paging[1]) GetDlgItem(IDC_NEXT_PAGE)->EnableWindow(TRUE);
}

void CVornelMurvantDlg::ReportFileInUse(UINT id, const CString& name)
{
    CString format, text;
    format.LoadString(id);
    text.Format(format, (LPCTSTR)name);
    MessageBox(text, LoadText(IDS_CAPTION), MB_ICONERROR);
}

// Asks for the export file and creates it; false when none is chosen or (reported) when it
// cannot be created.
bool CVornelMurvantDlg::OpenExport(ExportRun& run, const CString& proposed, bool tableExport)
{
    // The file the user chooses; a ".txt" name gives the text table, any other the tab-separated parts.
    if (!ChooseExportFile(proposed, run.path, run.name)) return false;
    // With no dot, ReverseFind gives -1 and Mid(0) returns the whole path, which is why the dot is
    // checked again below; "out.TXT" and "out.txt" give the text table, while "out.tab" or "out"
    // give the tab-separated parts.
    CString extension = run.path.Mid(run.path.ReverseFind('.') + 1);
    extension.MakeUpper();
    run.text = run.path.ReverseFind('.') >= 0 && extension == "TXT";
    // The controls are saved and disabled before the file is opened, so the failure path below can
    // undo that with EndExport.
    BeginExport(run);
    CFileException error;
    if (!run.file.Next(run.path, error)) {
        // A full disk gets the write-failure text with its reason; any other cause is reported as
        // the file being in use.
        if (error.m_cause == CFileException::diskFull)
            MessageBox(WriteFailureText(run.name, error), LoadText(IDS_CAPTION), MB_ICONERROR);
        else
            ReportFileInUse(IDS_FILE_IN_USE, run.name);
        EndExport(run, tableExport);
        return false;
    }
    return true;
}

// Starts continuation file m_nExportPart + 1 with the heading line; false (reported) when it
// cannot be created.
bool CVornelMurvantDlg::WriteExcelHeading(ExportRun& run, const CString& heading)
{
    // Part numbers start at 1 after BeginExport: the first split opens the chosen name with "_1"
    // inserted before its last four characters.
    ++m_nExportPart;
    const CString next = ContinuationPath(run.path, m_nExportPart);
    CFileException error;
    if (!run.file.Next(next, error)) {
        // The later of the two separators ends the folder part; with neither, -1 + 1 keeps the
        // whole path as the name shown.
        const int slash = std::max(next.ReverseFind('\\'), next.ReverseFind('/'));
        if (error.m_cause == CFileException::diskFull) {
            // Nothing of an export the disk cannot take is kept.
            run.file.Discard();
            MessageBox(WriteFailureText(run.name, error), LoadText(IDS_CAPTION), MB_ICONERROR);
            return false;
        }
        // As for the first file: the file that cannot be made, then that the export stops;
        // the files written before it stay.
        ReportFileInUse(IDS_FILE_IN_USE, next.Mid(slash + 1));
        ReportFileInUse(IDS_FILE_IN_USE_ABORTED, next.Mid(slash + 1));
        return false;
    }
    // Each continuation file opens with the same heading line as the first file.
    run.file.Line(heading);
    return true;
}

// Runs an export's steps and ends it. A database error keeps what was written, as Stop
// does; a file the disk cannot take leaves none of the export's files. The user reads why.
void CVornelMurvantDlg::RunExportSteps(ExportRun& run, bool tableExport, const std::function<void()>& steps)
{
    CString error;
    try {
        // The inner handler turns a database error into a message but lets Commit run, so rows
        // already written are kept. File errors, thrown as CFileException pointers from the steps
        // or from Commit, skip Commit and discard the files, and the exception object is freed
        // with Delete.
        try {
            steps();
        } catch (CppSQLite3Exception& e) {
            error = DatabaseErrorMessage(e);
        }
        run.file.Commit();
    } catch (CFileException* e) {
        run.file.Discard();
        error = WriteFailureText(run.name, *e);
        e->Delete();
    }
    // Controls are restored before the message box, and a successful run leaves error empty, so no
    // box appears.
    EndExport(run, tableExport);
    if (!error.IsEmpty()) MessageBox(error, LoadText(IDS_CAPTION), MB_ICONERROR);
}

// With done counting every row, the bar is set at rows 64, 128, 192 and so on; the value is
// clamped because SetPos takes an int.
void CVornelMurvantDlg::StepProgress(CProgressCtrl& bar, long long& done)
{
    // The bar moves in steps a person can see; each move is a call to the window.
    if (++done % 64 == 0) bar.SetPos((int)std::min<long long>(done, INT_MAX));
}

// ---- the shown table ---------------------------------------------------------------------

void CVornelMurvantDlg::OnExportTable() { StartWorker(ExportTableThread); }
void CVornelMurvantDlg::OnExportDatabase() { StartWorker(ExportDatabaseThread); }

// The table's name is the proposed file name; true tells EndExport to enable Export table again.
void CVornelMurvantDlg::RunTableExport()
{
    ExportRun run;
    if (!OpenExport(run, m_strTable, true)) return;
    // Both forms go through WriteTableExport, which branches on run.text.
    if (run.text) ExportTableText(run);
    else ExportTableExcel(run);
}

// The shown table as a text table, "|" between columns, in the chosen file.
void CVornelMurvantDlg::ExportTableText(ExportRun& run) { WriteTableExport(run); }
// The shown table as tab-separated text, continued in numbered files.
void CVornelMurvantDlg::ExportTableExcel(ExportRun& run) { WriteTableExport(run); }

void CVornelMurvantDlg::WriteTableExport(ExportRun& run)
{
    RunExportSteps(run, true, [&] {
        // The request copies the dialog's current table, filters and bounds, so the export selects
        // the same rows as the view, but in ascending order.
        const bool layout = IsDlgButtonChecked(IDC_PRINTER_LAYOUT) == BST_CHECKED;
        const bool journalTable = m_bJournal && m_strTable == "Journal";
        const bool fiscalTable = m_bFiscalMemory && m_strTable == "FiscalMemory";
        ViewRequest req;
        req.table = m_strTable;
        req.journalDb = m_bJournal;
        req.fiscalDb = m_bFiscalMemory;
        req.layout = layout;
        // Only one filter applies: date wins over amount, and amount over ticket.
        req.filter = m_bDateFilter ? ViewFilter::Date : m_bAmountFilter ? ViewFilter::Amount
                     : m_bTicketFilter ? ViewFilter::Ticket : ViewFilter::None;
        req.dateColumn = m_strDateColumn;
        req.firstColumn = m_strFirstColumn;
        // atoll gives 0 for bound texts that do not start with digits.
        req.dateFrom = std::atoll(m_strDateFrom);
        req.dateTo = std::atoll(m_strDateTo);
        req.boundFrom = m_nBoundFrom;
        req.boundTo = m_nBoundTo;
        req.ticketDay = m_strTicketDay;
        const ViewKind kind = KindOf(req);

        // Columns and headings.
        std::vector<CString> names;
        if (journalTable && layout) {
            names = {"Item"};
        } else if (fiscalTable && layout) {
            names = {"Id", "Date", "EJCheck", "DailyTot"};
        } else {
            CppSQLite3Query q = m_db.execQuery(("PRAGMA table_info (" + QuoteIdentifier(m_strTable) + ");").c_str());
            for (; !q.eof(); q.nextRow()) names.emplace_back(q.getStringField(1));
            // The plain journal export shows six columns; the first and sixth are renamed so their
            // headings come out as Item and closure number.
            if (journalTable) {
                if (names.size() > 6) names.resize(6);
                if (!names.empty()) names[0] = "Item";
                if (names.size() == 6) names[5] = "ClosureNum";
            }
        }
        std::vector<CString> headings;
        for (const CString& n : names) headings.push_back(Heading(n));

        std::vector<int> widths;
        CString headingLine;
        // The text table frames its heading line with dash lines; the tab form writes each heading
        // followed by a tab, the last one too.
        if (run.text) {
            widths = ColumnWidths(m_strTable, names, headings, journalTable, fiscalTable);
            run.file.Line(DashLine(widths));
            for (size_t i = 0; i < headings.size(); ++i) headingLine += TextCell(headings[i], widths[i], i + 1 == headings.size());
            run.file.Line(headingLine);
            run.file.Line(DashLine(widths));
        } else {
            for (const CString& h : headings) headingLine += h + "\t";
            run.file.Line(headingLine);
        }

        // The count query shares the row query's filter and bound values; for an unfiltered
        // journal it is the largest rowid, and the bar's range is clamped to int.
        const BoundStatement rows = ExportStatement(req);
        BoundStatement count = CountStatement(req);
        long long total = 0;
        {
            CppSQLite3Statement st = m_db.compileStatement(count.sql.c_str());
            Bind(st, count);
            CppSQLite3Query q = st.execQuery();
            if (!q.eof()) total = q.getInt64Field(0, 0);
        }
        m_loadProgress.SetRange32(0, (int)std::min<long long>(total, INT_MAX));
        m_loadProgress.SetPos(0);
        m_loadProgress.SetStep(1);
        m_loadProgress.ShowWindow(SW_SHOW);
        // Stop becomes usable only now; the row loop checks m_bStop before each row.
        GetDlgItem(IDC_STOP)->EnableWindow(TRUE);
        GetDlgItem(IDC_STOP)->ShowWindow(SW_SHOW);

        const CString closure = LoadText(IDS_TYPE_DAILY_CLOSURE);
        CppSQLite3Statement st = m_db.compileStatement(rows.sql.c_str());
        Bind(st, rows);
        CppSQLite3Query q = st.execQuery();
        const int fields = q.numFields();
        for (; !q.eof() && !m_bStop; q.nextRow()) {
            const CString first = ConvertPrinterText(q.getStringField(0, ""));
            // The fiscal memory's reset and initialisation records stay out of the export.
            if (fiscalTable && (first == "H" || first == "J")) {
                StepProgress(m_loadProgress, run.progress);
                continue;
            }
            // Once every kRowsPerSheet written rows, a new continuation file starts before the
            // next row: the first file holds the heading and rows 1 to 65000, and row 65001 goes
            // to "_1" under a repeated heading. A failed switch ends the loop, and what was
            // written stays unless the disk was full.
            if (!run.text && run.lines > 0 && run.lines % kRowsPerSheet == 0 && !WriteExcelHeading(run, headingLine)) break;
            CString line;
            for (int i = 0; i < fields; ++i) {
                CString value = i == 0 ? first : ConvertPrinterText(q.getStringField(i, ""));
                // Column 0 is never passed to FormatCell; in the fiscal memory, a C there becomes
                // the daily-closure text.
                if (fiscalTable && i == 0 && value == "C") value = closure;
                else if (i > 0) value = FormatCell(kind, i, value);
                // These are the columns FormatCell shows as seals; only the tab form gives them
                // TabSeal's blank.
                const bool seal = (kind == ViewKind::FiscalLayout && i == 2) || (kind == ViewKind::FiscalPlain && i == 5);
                // Fields beyond the computed widths get width 0, so their text is written without
                // padding.
                if (run.text) line += TextCell(value, i < (int)widths.size() ? widths[i] : 0, i + 1 == fields);
                else line += (seal ? TabSeal(value) : value) + "\t";
            }
            run.file.Line(line);
            // Only data rows count toward the split; heading and dash lines do not.
            ++run.lines;
            StepProgress(m_loadProgress, run.progress);
        }
    });
}

// ---- the whole database ------------------------------------------------------------------

void CVornelMurvantDlg::RunDatabaseExport()
{
    // The file stem is the proposed name; false leaves Export table as it was before the export.
    ExportRun run;
    if (!OpenExport(run, m_strFileStem, false)) return;
    if (run.text) ExportDatabaseText(run);
    else ExportDatabaseExcel(run);
}

// Every table as a text table, one after the other, in the chosen file.
void CVornelMurvantDlg::ExportDatabaseText(ExportRun& run) { WriteDatabaseExport(run); }
// Every table as tab-separated text, continued in numbered files.
void CVornelMurvantDlg::ExportDatabaseExcel(ExportRun& run) { WriteDatabaseExport(run); }

void CVornelMurvantDlg::WriteDatabaseExport(ExportRun& run)
{
    RunExportSteps(run, false, [&] {
        std::vector<CString> tables;
        {
            // Tables come in name order from sqlite_master.
            CppSQLite3Query q = m_db.execQuery("select name from sqlite_master where type = 'table' order by name;");
            for (; !q.eof(); q.nextRow()) tables.emplace_back(q.getStringField(0));
        }
        // The load bar counts finished tables; m_exportProgress counts the rows of the table in
        // hand and is reset for each one.
        m_loadProgress.SetRange32(0, (int)tables.size());
        m_loadProgress.SetPos(0);
        m_loadProgress.SetStep(1);
        m_loadProgress.ShowWindow(SW_SHOW);
        GetDlgItem(IDC_STOP)->EnableWindow(TRUE);
        GetDlgItem(IDC_STOP)->ShowWindow(SW_SHOW);

        const CString codes[3] = {LoadText(IDS_TYPE_DAILY_CLOSURE), LoadText(IDS_FISCAL_RESETS), LoadText(IDS_DGFE_INITS)};
        bool aborted = false;
        for (size_t t = 0; t < tables.size() && !m_bStop && !aborted; ++t) {
            const CString& table = tables[t];
            const bool journalTable = m_bJournal && table == "Journal";
            const bool fiscalTable = m_bFiscalMemory && table == "FiscalMemory";
            std::vector<CString> names;
            {
                CppSQLite3Query q = m_db.execQuery(("PRAGMA table_info (" + QuoteIdentifier(table) + ");").c_str());
                for (; !q.eof(); q.nextRow()) names.emplace_back(q.getStringField(1));
            }
            // The journal's columns are fixed to the six that rowsSql selects, in that order,
            // whatever table_info reported.
            if (journalTable) names = {"Item", "TicketNum", "ItemNum", "Date", "Time", "ClosureNum"};
            std::vector<CString> headings;
            for (const CString& n : names) headings.push_back(Heading(n));

            std::vector<int> widths;
            CString headingLine;
            if (run.text) {
                widths = ColumnWidths(table, names, headings, journalTable, fiscalTable);
                run.file.Line(DashLine(widths));
                for (size_t i = 0; i < headings.size(); ++i) headingLine += TextCell(headings[i], widths[i], i + 1 == headings.size());
                run.file.Line(headingLine);
                run.file.Line(DashLine(widths));
            } else {
                for (const CString& h : headings) headingLine += h + "\t";
                // From the second table on, this blank line follows the one written after the
                // previous table, so tab-separated tables are parted by two empty lines; the text
                // form also gets two, both written after each table.
                if (t > 0) run.file.Line("");
                run.file.Line(headingLine);
            }

            const std::string ident = QuoteIdentifier(table);
            // Unlike the table export, the journal here is read in Item order, and the fiscal
            // memory keeps its H and J records, shown as their texts.
            const std::string countSql = journalTable ? "select max(rowid) from " + ident : "select count(*) from " + ident;
            const std::string rowsSql = journalTable
                ? "select Item, TicketNum, ItemNum, Date, Time, ClosureNum from " + ident +
                      " order by Item asc, ItemNum asc, TicketNum asc, ClosureNum asc, rowid asc"
                : "select * from " + ident;
            long long total = 0;
            {
                CppSQLite3Query q = m_db.execQuery(countSql.c_str());
                if (!q.eof()) total = q.getInt64Field(0, 0);
            }
            m_exportProgress.SetRange32(0, (int)std::min<long long>(total, INT_MAX));
            m_exportProgress.SetPos(0);
            m_exportProgress.SetStep(1);
            m_exportProgress.ShowWindow(SW_SHOW);
            long long done = 0;

            // The journal is formatted as its plain view (date in column 3, time in column 4) and
            // the fiscal memory as its plain view; other tables pass through unchanged.
            const ViewKind kind = journalTable ? ViewKind::JournalPlain : fiscalTable ? ViewKind::FiscalPlain : ViewKind::Other;
            CppSQLite3Query q = m_db.execQuery(rowsSql.c_str());
            const int fields = q.numFields();
            for (; !q.eof() && !m_bStop; q.nextRow()) {
                // run.lines runs on across tables, so a continuation file can start in the middle
                // of a table and later tables follow in the same part; the heading repeated is the
                // current table's. A failed switch sets aborted, which also ends the table loop.
                if (!run.text && run.lines > 0 && run.lines % kRowsPerSheet == 0 && !WriteExcelHeading(run, headingLine)) {
                    aborted = true;
                    break;
                }
                CString line;
                for (int i = 0; i < fields; ++i) {
                    CString value = ConvertPrinterText(q.getStringField(i, ""));
                    if (fiscalTable && i == 0) {
                        if (value == "C") value = codes[0];
                        else if (value == "H") value = codes[1];
                        else if (value == "J") value = codes[2];
                    } else {
                        value = FormatCell(kind, i, value);
                    }
                    if (run.text) line += TextCell(value, i < (int)widths.size() ? widths[i] : 0, i + 1 == fields);
                    else line += (fiscalTable && i == 5 ? TabSeal(value) : value) + "\t";
                }
                run.file.Line(line);
                ++run.lines;
                StepProgress(m_exportProgress, done);
            }
            // The query is finalized before leaving this table, whether by break or by the next
            // round.
            q.finalize();
            // On abort, the blank lines and the bar step are skipped; EndExport hides the bars.
            if (aborted) break;
            m_exportProgress.ShowWindow(SW_HIDE);
            m_exportProgress.SetPos(0);
            run.file.Line("");
            if (run.text) run.file.Line("");
            else ++run.lines;
            m_loadProgress.StepIt();
        }
    });
}

namespace {

UINT ExportTableThread(LPVOID param)
{
    // The language is set before anything on this worker thread loads a text; param is the dialog
    // passed to StartWorker, and the return value is 0 in every case.
    theApp.SetThreadLanguage();
    static_cast<CVornelMurvantDlg*>(param)->RunTableExport();
    return 0;
}

UINT ExportDatabaseThread(LPVOID param)
{
    theApp.SetThreadLanguage();
    static_cast<CVornelMurvantDlg*>(param)->RunDatabaseExport();
    return 0;
}

}  // namespace
