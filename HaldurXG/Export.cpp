// Export of the selected table or of the whole database: a fixed-width text table
// ("|" between cells) or tab-separated lines split into part files of at most
// 65000 rows. Runs in a worker inside the long-operation frame.
#include "stdafx.h"

#include "ExportFiles.h"
#include "FailureText.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "PrinterExchange.h"
#include "PrinterTextTable.h"

#include <chrono>

namespace {

constexpr int kRowsPerPart = 65000;

// Characters a person sees in a UTF-8 text.
int CharCount(const char* s, size_t bytes)
{
    int n = 0;
    for (size_t i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

int CharCount(const CString& s)
{
    return CharCount(s.GetString(), (size_t)s.GetLength());
}

CString LastPart(const CString& path)
{
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

// The part file n of a tab-separated export: "_n" before the last four characters.
CString PartPath(const CString& path, int part)
{
    CString number;
    number.Format("_%d", part);
    const int at = std::max(path.GetLength() - 4, 0);
    return path.Left(at) + number + path.Mid(at);
}

void ShowFormatted(CWnd* owner, UINT id, const CString& name)
{
    ShowProgramMessage(owner, FormatString(id, name));
}

// The program's failure message with the reason of a file error.
void ShowFileFailure(CWnd* owner, const CFileException& error)
{
    CString message;
    message.LoadString(IDS_IMPOSSIBLE_SAVE_SELECTED_PATH);
    ShowProgramMessage(owner, WithReason(message, FileFailureReason(error)));
}

// A file of the export that cannot be made: the "in use" message (string id with the
// file's name), unless the disk is full, which is said as such.
void ShowOpenFailure(CWnd* owner, const CFileException& error, UINT id, const CString& name)
{
    if (error.m_cause == CFileException::diskFull)
        ShowFileFailure(owner, error);
    else
        ShowFormatted(owner, id, name);
}

// Steps a progress bar from the worker without a cross-thread call per row.
class ProgressSteps {
public:
    explicit ProgressSteps(CProgressCtrl& bar) : m_bar(bar) {}
    void Step()
    {
        ++m_pos;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_last > std::chrono::milliseconds(50)) {
            m_bar.SetPos(m_pos);
            m_last = now;
        }
    }
    void Finish() { m_bar.SetPos(m_pos); }

private:
    CProgressCtrl& m_bar;
    int m_pos = 0;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

// A table's columns, their labels and (for the text table) their widths.
struct TableLayout {
    std::vector<CString> columns;
    std::vector<CString> labels;
    std::vector<int> widths;
};

TableLayout ReadLayout(CHaldurArmDlg& dlg, const CString& table)
{
    TableLayout t;
    const CString ident = SqlIdent(table);
    {
        CppSQLite3Query info = dlg.m_db.execQuery("PRAGMA table_info (" + ident + ");");
        for (; !info.eof(); info.nextRow()) {
            const int cid = info.getIntField(0, 0);
            if (cid >= (int)t.columns.size())
                t.columns.resize((size_t)cid + 1);
            t.columns[(size_t)cid] = info.getStringField(1, "");
        }
    }
    for (const CString& c : t.columns)
        t.labels.push_back(dlg.ColumnLabel(c, 1));
    return t;
}

// The cells of a table's rows, read in one pass for the text table: their readable
// text one after another, the length of each, and the longest stored value of every
// column (each stored byte is one character of the converted text). A length takes
// one byte; a cell of 255 bytes or more has its length in `longLengths`.
struct TextCells {
    static constexpr unsigned char kLong = 255;
    std::string text;
    std::vector<unsigned char> lengths;  // row by row, column by column
    std::vector<size_t> longLengths;     // in the order of their cells
    std::vector<int> longest;
    int columns = 0;

    void Add(size_t length)
    {
        if (length < kLong) {
            lengths.push_back((unsigned char)length);
        } else {
            lengths.push_back(kLong);
            longLengths.push_back(length);
        }
    }
    size_t Cells() const { return lengths.size(); }
};

// Reads the rows of a table; FALSE when stopped (the rows read so far are kept).
bool ReadTextRows(CHaldurArmDlg& dlg, const CString& table, TextCells& cells, ProgressSteps& steps)
{
    const CPrinterTextTable charset(dlg.m_targetFunctions);
    CppSQLite3Query q = dlg.m_db.execQuery("select * from " + SqlIdent(table) + ";");
    const int n = q.numFields();
    cells.columns = n;
    cells.longest.assign((size_t)n, 0);
    for (; !q.eof(); q.nextRow()) {
        if (dlg.IsStopRequested())
            return false;
        for (int c = 0; c < n; ++c) {
            const size_t before = cells.text.size();
            const size_t stored = charset.Append(q.getStringField(c, ""), cells.text);
            cells.longest[(size_t)c] = std::max(cells.longest[(size_t)c], (int)stored);
            cells.Add(cells.text.size() - before);
        }
        steps.Step();
    }
    return true;
}

// The widths of the text table's columns: the longest of the label and the values.
void SetWidths(TableLayout& t, const TextCells& cells)
{
    t.widths.clear();
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const int longest = i < cells.longest.size() ? cells.longest[i] : 0;
        t.widths.push_back(std::max(CharCount(t.labels[i]), longest));
    }
}

// Appends a cell of the text table: the text, blanks up to width + 1, then "|"
// unless it is the last cell of the line.
void AppendCell(std::string& line, const char* text, size_t bytes, int width, bool last)
{
    line.append(text, bytes);
    const int pad = width - CharCount(text, bytes) + 1;
    if (pad > 0)
        line.append((size_t)pad, ' ');
    if (!last)
        line += '|';
}

std::string TextHeading(const TableLayout& t)
{
    int total = 0;
    for (int w : t.widths)
        total += w + 2;
    std::string dashes((size_t)total, '-');
    std::string heading = dashes + "\n";
    for (size_t i = 0; i < t.labels.size(); ++i)
        AppendCell(heading, t.labels[i].GetString(), (size_t)t.labels[i].GetLength(), t.widths[i],
                   i + 1 == t.labels.size());
    heading += "\n" + dashes + "\n";
    return heading;
}

std::string TabbedHeading(const TableLayout& t)
{
    std::string heading;
    for (const CString& l : t.labels) {
        heading.append(l.GetString(), (size_t)l.GetLength());
        heading += '\t';
    }
    return heading + "\n";
}

// Writes a table as a text table: its heading, then a line per row.
void WriteTextTable(CExportFiles& file, const TableLayout& t, const TextCells& cells)
{
    file.Write(TextHeading(t));
    std::string line;
    size_t start = 0, nextLong = 0;
    const int n = cells.columns;
    for (size_t i = 0; i < cells.Cells();) {
        line.clear();
        for (int c = 0; c < n; ++c, ++i) {
            const size_t length =
                cells.lengths[i] == TextCells::kLong ? cells.longLengths[nextLong++] : cells.lengths[i];
            const int width = c < (int)t.widths.size() ? t.widths[(size_t)c] : 0;
            AppendCell(line, cells.text.data() + start, length, width, c + 1 == n);
            start += length;
        }
        line += '\n';
        file.Write(line);
    }
}

void AppendTabbedRow(const CPrinterTextTable& charset, CppSQLite3Query& q, std::string& line)
{
    line.clear();
    const int n = q.numFields();
    for (int c = 0; c < n; ++c) {
        charset.Append(q.getStringField(c, ""), line);
        line += '\t';
    }
    line += '\n';
}

std::vector<CString> AllTables(CppSQLite3DB& db)
{
    std::vector<CString> tables;
    CppSQLite3Query q = db.execQuery("select name from sqlite_master where type = 'table' order by name;");
    for (; !q.eof(); q.nextRow())
        tables.push_back(q.getStringField(0, ""));
    return tables;
}

// The file dialog and the choice of format, shared by both export threads.
UINT RunExport(CHaldurArmDlg* dlg, bool wholeDatabase)
{
    theApp.SetThreadLanguage();
    CString filter;
    filter.LoadString(IDS_EXPORT_FILTER);
    CFileDialog file(FALSE, "txt", wholeDatabase ? dlg->m_strSaveAsName : dlg->m_strTable,
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST, filter, nullptr);
    if (file.DoModal() != IDOK)
        return 0;
    dlg->m_nExportPart = 0;
    // The frame is counted from here, as every job's is: the controls are recorded and
    // disabled now, the status text, bar and "Stop" come when the export has its file.
    dlg->BeginLongOperation(0, 0);
    const CString path = file.GetPathName();
    const CString name = file.GetFileName();
    CString ext = file.GetFileExt();
    ext.MakeUpper();
    if (ext == "TXT") {
        if (wholeDatabase)
            dlg->ExportDatabaseText(path);
        else
            dlg->ExportCategoryText(path);
    } else {
        if (wholeDatabase)
            dlg->ExportDatabaseTabbed(path, name);
        else
            dlg->ExportCategoryTabbed(path, name);
    }
    return 0;
}

// The end of every export, whether or not it showed the frame: the controls come back
// and the frame begun by RunExport ends.
void FinishExport(CHaldurArmDlg& dlg)
{
    dlg.EndLongOperation();
}

} // namespace

void CHaldurArmDlg::OnExportCategory()
{
    m_pWorker = StartWorker(ExportCategoryThread);
}

void CHaldurArmDlg::OnExportDatabase()
{
    m_pWorker = StartWorker(ExportDatabaseThread);
}

UINT CHaldurArmDlg::ExportCategoryThread(LPVOID pParam)
{
    const LiveWorker live{static_cast<CHaldurArmDlg*>(pParam)};
    return RunExport(live.dlg, false);
}

UINT CHaldurArmDlg::ExportDatabaseThread(LPVOID pParam)
{
    const LiveWorker live{static_cast<CHaldurArmDlg*>(pParam)};
    return RunExport(live.dlg, true);
}

void CHaldurArmDlg::ExportCategoryText(CString strPath)
{
    CExportFiles file;
    CFileException error;
    if (!file.Next(strPath, error)) {
        ShowOpenFailure(this, error, IDS_FILE_IN_USE, LastPart(strPath));
        FinishExport(*this);
        return;
    }
    try {
        TableLayout t = ReadLayout(*this, m_strTable);
        const int count = m_db.execScalar("select count(*) from " + SqlIdent(m_strTable) + ";");
        ShowLongOperationFromWorker(IDS_STATUS_EXPORT, count);
        ProgressSteps steps(m_progress);
        TextCells cells;
        ReadTextRows(*this, m_strTable, cells, steps);
        SetWidths(t, cells);
        WriteTextTable(file, t, cells);
        file.Commit();
    } catch (const CppSQLite3Exception& e) {
        file.Discard();
        ReportDatabaseError(this, e);
    } catch (CFileException* e) {
        file.Discard();
        ShowFileFailure(this, *e);
        e->Delete();
    }
    FinishExport(*this);
}

void CHaldurArmDlg::ExportCategoryTabbed(CString strPath, CString strName)
{
    CExportFiles file;
    CFileException error;
    if (!file.Next(strPath, error)) {
        ShowOpenFailure(this, error, IDS_FILE_IN_USE, strName);
        FinishExport(*this);
        return;
    }
    try {
        const TableLayout t = ReadLayout(*this, m_strTable);
        const std::string heading = TabbedHeading(t);
        file.Write(heading);
        const int count = m_db.execScalar("select count(*) from " + SqlIdent(m_strTable) + ";");
        ShowLongOperationFromWorker(IDS_STATUS_EXPORT, count);
        ProgressSteps steps(m_progress);
        const CPrinterTextTable charset(m_targetFunctions);
        std::string line;
        CppSQLite3Query q = m_db.execQuery("select * from " + SqlIdent(m_strTable) + ";");
        int written = 0;
        bool keep = true;  // what was written stays, unless the disk was full
        for (; !q.eof(); q.nextRow()) {
            if (IsStopRequested())
                break;
            if (written % kRowsPerPart == 0) {
                ++m_nExportPart;
                const CString part = PartPath(strPath, m_nExportPart);
                if (!file.Next(part, error)) {
                    keep = error.m_cause != CFileException::diskFull;
                    if (!keep)
                        file.Discard();
                    ShowOpenFailure(this, error, IDS_FILE_IN_USE_EXPORT, LastPart(part));
                    break;
                }
                file.Write(heading);
            }
            AppendTabbedRow(charset, q, line);
            file.Write(line);
            steps.Step();
            ++written;
        }
        if (keep)
            file.Commit();
    } catch (const CppSQLite3Exception& e) {
        file.Discard();
        ReportDatabaseError(this, e);
    } catch (CFileException* e) {
        file.Discard();
        ShowFileFailure(this, *e);
        e->Delete();
    }
    FinishExport(*this);
}

void CHaldurArmDlg::ExportDatabaseText(CString strPath)
{
    CExportFiles file;
    CFileException error;
    if (!file.Next(strPath, error)) {
        ShowOpenFailure(this, error, IDS_FILE_IN_USE, LastPart(strPath));
        FinishExport(*this);
        return;
    }
    try {
        const std::vector<CString> tables = AllTables(m_db);
        ShowLongOperationFromWorker(IDS_STATUS_EXPORT, m_db.execScalar("select count(*) from sqlite_master;"));
        ProgressSteps tableSteps(m_progress);
        for (const CString& table : tables) {
            if (IsStopRequested())
                break;
            TableLayout t = ReadLayout(*this, table);
            m_progress2.ShowWindow(SW_SHOW);
            m_progress2.SetRange32(0, m_db.execScalar("select count(*) from " + SqlIdent(table) + ";"));
            m_progress2.SetPos(0);
            ProgressSteps rowSteps(m_progress2);
            TextCells cells;
            ReadTextRows(*this, table, cells, rowSteps);
            SetWidths(t, cells);
            WriteTextTable(file, t, cells);
            m_progress2.ShowWindow(SW_HIDE);
            m_progress2.SetPos(0);
            file.Write("\n\n", 2);
            tableSteps.Step();
        }
        tableSteps.Finish();
        file.Commit();
    } catch (const CppSQLite3Exception& e) {
        file.Discard();
        ReportDatabaseError(this, e);
    } catch (CFileException* e) {
        file.Discard();
        ShowFileFailure(this, *e);
        e->Delete();
    }
    m_progress2.ShowWindow(SW_HIDE);
    FinishExport(*this);
}

void CHaldurArmDlg::ExportDatabaseTabbed(CString strPath, CString strName)
{
    CExportFiles file;
    CFileException error;
    if (!file.Next(strPath, error)) {
        ShowOpenFailure(this, error, IDS_FILE_IN_USE, strName);
        FinishExport(*this);
        return;
    }
    try {
        const std::vector<CString> tables = AllTables(m_db);
        ShowLongOperationFromWorker(IDS_STATUS_EXPORT, m_db.execScalar("select count(*) from sqlite_master;"));
        ProgressSteps tableSteps(m_progress);
        const CPrinterTextTable charset(m_targetFunctions);
        std::string line;
        int count = 0;
        bool failed = false, keep = true;
        for (const CString& table : tables) {
            if (IsStopRequested() || failed)
                break;
            const std::string heading = TabbedHeading(ReadLayout(*this, table));
            file.Write(heading);
            m_progress2.ShowWindow(SW_SHOW);
            m_progress2.SetRange32(0, m_db.execScalar("select count(*) from " + SqlIdent(table) + ";"));
            m_progress2.SetPos(0);
            ProgressSteps rowSteps(m_progress2);
            CppSQLite3Query q = m_db.execQuery("select * from " + SqlIdent(table) + ";");
            for (; !q.eof(); q.nextRow()) {
                if (IsStopRequested())
                    break;
                if (count % kRowsPerPart == 0) {
                    ++m_nExportPart;
                    const CString part = PartPath(strPath, m_nExportPart);
                    if (!file.Next(part, error)) {
                        keep = error.m_cause != CFileException::diskFull;
                        if (!keep)
                            file.Discard();
                        ShowOpenFailure(this, error, IDS_FILE_IN_USE_EXPORT, LastPart(part));
                        failed = true;
                        break;
                    }
                    file.Write(heading);
                }
                AppendTabbedRow(charset, q, line);
                file.Write(line);
                rowSteps.Step();
                ++count;
            }
            q.finalize();
            m_progress2.ShowWindow(SW_HIDE);
            m_progress2.SetPos(0);
            if (failed)
                break;
            file.Write("\n", 1);
            tableSteps.Step();
            ++count;
        }
        tableSteps.Finish();
        if (keep)
            file.Commit();
    } catch (const CppSQLite3Exception& e) {
        file.Discard();
        ReportDatabaseError(this, e);
    } catch (CFileException* e) {
        file.Discard();
        ShowFileFailure(this, *e);
        e->Delete();
    }
    m_progress2.ShowWindow(SW_HIDE);
    FinishExport(*this);
}
