// The table view: its handlers, the filters and their availability, the page steps and the
// loader worker that fills the list view with one page.
#include "stdafx.h"
#include "MurvantDlg.h"
#include "Murvant.h"
#include "ResourceText.h"
#include "FailureText.h"

namespace {

// Killed by StartTableLoad at the start of every new load.
const UINT kHintTimer = 1;
// Room beside a heading's text: the header's margins and its sort mark.
const int kHeadingMargin = 16;

using LoaderRow = std::vector<CString>;

UINT LoadTableThread(LPVOID param)
{
    auto* dlg = static_cast<CVornelMurvantDlg*>(param);
    // As for the send thread, the language is set so that texts loaded on this thread match the
    // window's.
    theApp.SetThreadLanguage();
    dlg->RunTableLoad();
    return 0;
}

// yyyymmdd of a date picker.
CString PickerDay(CWnd* picker)
{
    SYSTEMTIME st{};
    // An invalid time gives "00000" rather than a real day.
    if (((CDateTimeCtrl*)picker)->GetTime(&st) != GDT_VALID) st = SYSTEMTIME{};
    CString s;
    s.Format("%d%02d%02d", st.wYear, st.wMonth, st.wDay);
    return s;
}

void Bind(CppSQLite3Statement& st, const BoundStatement& b)
{
    // Values are bound from position 1 in their order. RunTableLoad binds its offset at
    // values.size() + 1, right after them.
    int k = 1;
    for (const BoundStatement::Value& v : b.values) {
        if (v.text) st.bind(k++, v.str.c_str());
        else st.bind(k++, (sqlite3_int64)v.number);
    }
}

long long MaxRowid(CppSQLite3DB& db, const CString& table)
{
    CppSQLite3Query q = db.execQuery(("SELECT max(rowid) FROM " + QuoteIdentifier(table)).c_str());
    // An empty table gives NULL for max(rowid), which reads as the default 0, so 0 serves as the
    // emptiness test.
    return q.eof() ? 0 : q.getInt64Field(0, 0);
}

}  // namespace

void CVornelMurvantDlg::OnSelectTable()
{
    // Choosing a table switches every filter off. m_bRecompute is left as it is, so the new
    // table's filter availability is checked.
    m_bDateFilter = m_bAmountFilter = m_bTicketFilter = 0;
    StartTableLoad();
}

void CVornelMurvantDlg::OnPrinterLayout()
{
    // Only the layout changes, so the availability checks are skipped for this load.
    m_bRecompute = 0;
    StartTableLoad();
}

void CVornelMurvantDlg::OnDateSearch()
{
    // Each search sets its own flag and clears the other two, so at most one filter is ever on.
    m_bDateFilter = 1;
    m_bAmountFilter = m_bTicketFilter = 0;
    ApplyDateFilter();
}

void CVornelMurvantDlg::OnAmountSearch()
{
    m_bAmountFilter = 1;
    m_bDateFilter = m_bTicketFilter = 0;
    ApplyAmountFilter();
}

void CVornelMurvantDlg::OnTicketSearch()
{
    m_bTicketFilter = 1;
    m_bDateFilter = m_bAmountFilter = 0;
    ApplyTicketFilter();
}

void CVornelMurvantDlg::ApplyDateFilter()
{
    m_strDateFrom = PickerDay(GetDlgItem(IDC_DATE_FROM));
    m_strDateTo = PickerDay(GetDlgItem(IDC_DATE_TO));
    m_bRecompute = 0;
    StartTableLoad();
}

void CVornelMurvantDlg::ApplyAmountFilter()
{
    CString from, to;
    GetDlgItemText(IDC_AMOUNT_FROM, from);
    GetDlgItemText(IDC_AMOUNT_TO, to);
    // A missing bound switches the filter off without a message. A bound that is not a number
    // switches it off with an error.
    if (from.IsEmpty() || to.IsEmpty()) {
        m_bAmountFilter = 0;
        return;
    }
    // The amount and ticket filters share m_nBoundFrom and m_nBoundTo. This works because at most
    // one of them is on.
    if (!ParseBound(from, m_nBoundFrom) || !ParseBound(to, m_nBoundTo)) {
        m_bAmountFilter = 0;
        MessageBox(LoadText(IDS_BOUND_NOT_NUMBER), LoadText(IDS_CAPTION), MB_ICONERROR);
        return;
    }
    m_bRecompute = 0;
    StartTableLoad();
}

void CVornelMurvantDlg::ApplyTicketFilter()
{
    CString from, to;
    GetDlgItemText(IDC_TICKET_FROM, from);
    GetDlgItemText(IDC_TICKET_TO, to);
    if (from.IsEmpty() || to.IsEmpty()) {
        m_bTicketFilter = 0;
        return;
    }
    if (!ParseBound(from, m_nBoundFrom) || !ParseBound(to, m_nBoundTo)) {
        m_bTicketFilter = 0;
        MessageBox(LoadText(IDS_BOUND_NOT_NUMBER), LoadText(IDS_CAPTION), MB_ICONERROR);
        return;
    }
    m_strTicketDay = PickerDay(GetDlgItem(IDC_TICKET_DAY));
    m_bRecompute = 0;
    StartTableLoad();
}

void CVornelMurvantDlg::OnNextPage() { PageStep(1); }
void CVornelMurvantDlg::OnPreviousPage() { PageStep(-1); }

void CVornelMurvantDlg::PageStep(int delta)
{
    // Only the part after the slash is kept: label "3/7" with delta 1 becomes "4/7". StartLoader
    // leaves m_bFirstLoad set, so the load uses m_nPage.
    m_nPage += delta;
    CString label;
    GetDlgItemText(IDC_PAGE_LABEL, label);
    const int slash = label.Find('/');
    CString text;
    text.Format("%d/%s", m_nPage, slash < 0 ? "" : (LPCTSTR)label.Mid(slash + 1));
    SetDlgItemText(IDC_PAGE_LABEL, text);
    m_bRecompute = 0;
    StartLoader();
}

void CVornelMurvantDlg::StartTableLoad()
{
    KillTimer(kHintTimer);
    CWnd* label = GetDlgItem(IDC_TABLES_LABEL);
    label->SetFont(&m_fontList);
    label->ShowWindow(SW_SHOW);
    // Zero makes ComputePageWindow start from page 0 instead of the page of an earlier view.
    m_bFirstLoad = 0;
    StartLoader();
}

void CVornelMurvantDlg::EndWorkerThread()
{
    if (!m_pWorker) return;
    ::WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
    delete m_pWorker;
    m_pWorker = nullptr;
}

void CVornelMurvantDlg::StartLoader()
{
    // The worker reads the selected line from here: it never waits for the window for it.
    m_nTablePosition = m_tables.GetCurSel();
    m_bLayoutChecked = IsDlgButtonChecked(IDC_PRINTER_LAYOUT) == BST_CHECKED;
    // "Stop" and the bar show while the rows are read; the loader's one call at its end
    // takes them away again.
    m_loadProgress.SetRange32(0, 1);
    m_loadProgress.SetPos(0);
    m_loadProgress.ShowWindow(SW_SHOW);
    GetDlgItem(IDC_STOP)->EnableWindow(TRUE);
    GetDlgItem(IDC_STOP)->ShowWindow(SW_SHOW);
    StartWorker(LoadTableThread);
}

void CVornelMurvantDlg::StartWorker(AFX_THREADPROC proc)
{
    // The previous worker is joined first, so only one loader runs at a time. It is created
    // suspended for the same reason as the send thread.
    EndWorkerThread();
    m_pWorker = AfxBeginThread(proc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pWorker) return;
    m_pWorker->m_bAutoDelete = FALSE;
    m_pWorker->ResumeThread();
}

CString CVornelMurvantDlg::ConvertPrinterText(const CString& text) { return m_charset.PrinterToText(1, text); }

void CVornelMurvantDlg::RunOnWindow(const std::function<void()>& steps)
{
    // SendMessage blocks until the window thread has run `steps`, so `steps` and whatever it
    // captures by reference stay alive throughout.
    SendMessage(WM_LOADER_CALL, 0, reinterpret_cast<LPARAM>(&steps));
}

LRESULT CVornelMurvantDlg::OnLoaderCall(WPARAM, LPARAM lParam)
{
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
}

void CVornelMurvantDlg::ShowLoaderRows(const std::vector<std::vector<CString>>& rows)
{
    // Each row is inserted at the top, so the last one read ends there.
    m_rows.SetRedraw(FALSE);
    for (const std::vector<CString>& row : rows) {
        // Inserting at index 0 reverses the order read, and every row has at least its first cell.
        // Drawing is off during the inserts, so the list repaints once.
        m_rows.InsertItem(0, row[0]);
        for (size_t k = 1; k < row.size(); ++k) m_rows.SetItemText(0, (int)k, row[k]);
    }
    m_rows.SetRedraw(TRUE);
    m_rows.Invalidate();
}

void CVornelMurvantDlg::CheckDateFilterAvailability()
{
    m_strDateColumn.Empty();
    CppSQLite3Query q = m_db.execQuery(("PRAGMA table_info (" + QuoteIdentifier(m_strTable) + ");").c_str());
    for (; !q.eof(); q.nextRow())
        if (std::strcmp(q.getStringField(2), "DATE") == 0) {
            m_strDateColumn = q.getStringField(1);
            break;
        }
    q.finalize();
    // The date filter needs both a date column and at least one row.
    m_bDateAvail = !m_strDateColumn.IsEmpty() && MaxRowid(m_db, m_strTable) != 0;
}

void CVornelMurvantDlg::CheckAmountFilterAvailability()
{
    m_bAmountAvail = m_bFiscalMemory && m_strTable == "FiscalMemory" && MaxRowid(m_db, m_strTable) != 0;
}

void CVornelMurvantDlg::CheckTicketFilterAvailability()
{
    m_bTicketAvail = m_bJournal && m_strTable == "Journal" && MaxRowid(m_db, m_strTable) != 0;
}

CString CVornelMurvantDlg::DatabaseErrorMessage(const CppSQLite3Exception& e)
{
    // A value too big names the shown database file. Every other error gets the general reason.
    if (e.errorCode() == SQLITE_TOOBIG) {
        CString text;
        text.Format(LoadText(IDS_VALUE_TOO_BIG), (LPCTSTR)(m_strShownStem + ".db"));
        return text;
    }
    return DatabaseFailureReason(e);
}

void CVornelMurvantDlg::RunTableLoad()
{
    // The lock is held for the whole load, including the window call at its end.
    CSingleLock lock(&m_csLoader, TRUE);
    // The loader reads the page on its own and hands it to the window in one call at its
    // end: the view, the page's rows and the controls change together, with one redraw.

    CString error;
    bool clearAmountBounds = false, clearTicketBounds = false;
    PageWindow window;
    std::vector<std::pair<CString, int>> columns;  // the view's columns: title, width
    std::vector<LoaderRow> rows;
    try {
        // The table at the selected line's position (the list holds the tables in name order).
        int position = m_nTablePosition;
        if (position < 0) position = 0;
        {
            CppSQLite3Query q = m_db.execQuery("select name from sqlite_master where type = 'table' order by name;");
            // If the position is past the last table, m_strTable keeps its earlier value.
            for (int i = 0; !q.eof(); q.nextRow(), ++i)
                if (i == position) m_strTable = q.getStringField(0);
        }

        // The cursor's changes are posted: the checks never wait for the window to paint.
        m_bBusy = 1;
        PostMessage(WM_WORKER_BUSY, 1);
        // m_bRecompute is set to 1 at the end of every load and cleared by the filter, page and
        // layout handlers. So the checks run only for a table choice or a reload.
        if (m_bRecompute) {
            CheckDateFilterAvailability();
            CheckAmountFilterAvailability();
            CheckTicketFilterAvailability();
            // A filter that becomes available starts with empty bounds (set with the view's end).
            clearAmountBounds = m_bAmountAvail;
            clearTicketBounds = m_bTicketAvail;
        }
        PostMessage(WM_WORKER_BUSY, 0);
        m_bBusy = 0;

        // Columns of the view.
        std::vector<CString> tableColumns;
        {
            CppSQLite3Query q = m_db.execQuery(("PRAGMA table_info (" + QuoteIdentifier(m_strTable) + ");").c_str());
            for (; !q.eof(); q.nextRow()) tableColumns.emplace_back(q.getStringField(1));
        }
        const bool layout = m_bLayoutChecked;
        ViewRequest req;
        req.table = m_strTable;
        req.journalDb = m_bJournal;
        req.fiscalDb = m_bFiscalMemory;
        req.layout = layout;
        const ViewKind kind = KindOf(req);
        for (const ViewColumn& c : ViewColumns(kind, tableColumns))
            columns.emplace_back(c.titleId ? LoadText(c.titleId) : c.name, c.width);
        // The first column orders the plain views of other tables.
        if (kind != ViewKind::JournalLayout && kind != ViewKind::JournalPlain && kind != ViewKind::FiscalLayout &&
            !tableColumns.empty())
            m_strFirstColumn = tableColumns[0];

        // Date wins over amount, and amount over ticket, though the handlers keep only one of them
        // on.
        req.filter = m_bDateFilter ? ViewFilter::Date : m_bAmountFilter ? ViewFilter::Amount
                     : m_bTicketFilter ? ViewFilter::Ticket : ViewFilter::None;
        req.dateColumn = m_strDateColumn;
        req.firstColumn = m_strFirstColumn.IsEmpty() && !tableColumns.empty() ? tableColumns[0] : m_strFirstColumn;
        req.dateFrom = std::atoll(m_strDateFrom);
        req.dateTo = std::atoll(m_strDateTo);
        req.boundFrom = m_nBoundFrom;
        req.boundTo = m_nBoundTo;
        req.ticketDay = m_strTicketDay;
        const BoundStatement view = ViewStatement(req);
        const BoundStatement count = CountStatement(req);

        long long total = 0;
        {
            CppSQLite3Statement st = m_db.compileStatement(count.sql.c_str());
            Bind(st, count);
            CppSQLite3Query q = st.execQuery();
            if (!q.eof()) total = q.getInt64Field(0, 0);
        }

        // Before the first paged load, page 0 is passed. Later loads, such as page steps, pass
        // m_nPage.
        window = ComputePageWindow(total, m_bFirstLoad ? m_nPage : 0);
        if (window.paging) {
            m_nPage = window.page;
            m_nPageCount = window.pageCount;
            m_bFirstLoad = 1;
        }
        // Only the page's rows are read: the rows before its window are skipped by SQLite.
        const bool hideTypes = m_bFiscalMemory && m_strTable == "FiscalMemory";
        const CString closure = LoadText(IDS_TYPE_DAILY_CLOSURE);
        // In SQLite, LIMIT -1 means no limit, and OFFSET skips the rows before the page. With two
        // view values the offset is bound at position 3.
        CppSQLite3Statement st = m_db.compileStatement((view.sql + " limit -1 offset ?").c_str());
        Bind(st, view);
        st.bind((int)view.values.size() + 1, (sqlite3_int64)window.skip);
        CppSQLite3Query q = st.execQuery();
        const int fields = std::min(q.numFields(), (int)columns.size());
        // A stop request is honoured between rows, and the rows read so far are still shown.
        for (; !q.eof() && !m_bStop; q.nextRow()) {
            // A negative `show` means no cap on the number of rows.
            if (window.show >= 0 && (long long)rows.size() >= window.show) break;
            CString first = ConvertPrinterText(q.getStringField(0, ""));
            if (hideTypes) {
                // In the fiscal memory table, rows of type H and J are left out, and type C is
                // shown with the daily-closure text.
                if (first == "H" || first == "J") continue;
                if (first == "C") first = closure;
            }
            LoaderRow row;
            row.reserve(fields);
            row.push_back(first);
            for (int k = 1; k < fields; ++k)
                row.push_back(FormatCell(kind, k, ConvertPrinterText(q.getStringField(k, ""))));
            rows.push_back(std::move(row));
        }
    } catch (CppSQLite3Exception& e) {
        error = DatabaseErrorMessage(e);
    }

    // The view's columns, the page's rows, the end of the load and the filters' availability
    // go to the window in one call on its thread, which also hides "Stop" and the bar.
    m_bRecompute = 1;
    RunOnWindow([&] {
        m_rows.DeleteAllItems();
        // Column 0 is removed m_nColumns times, which empties the header.
        for (int i = 0; i < m_nColumns; ++i) m_rows.DeleteColumn(0);
        m_nColumns = 0;
        {
            // A column is at least as wide as its heading, so that every heading reads whole.
            CClientDC dc(&m_rows);
            CFont* oldFont = dc.SelectObject(m_rows.GetFont());
            for (const auto& [title, width] : columns)
                m_rows.InsertColumn(m_nColumns++, title, LVCFMT_LEFT,
                                    std::max(width, (int)dc.GetTextExtent(title).cx + kHeadingMargin));
            dc.SelectObject(oldFont);
        }
        if (window.paging) {
            CString label;
            label.Format("%d/%d", m_nPage, m_nPageCount);
            SetDlgItemText(IDC_PAGE_LABEL, label);
        }
        ShowLoaderRows(rows);
        // An exception between the two busy messages leaves m_bBusy at 1, so the busy state is
        // cleared here instead.
        if (m_bBusy) {
            OnWorkerBusy(0, 0);
            m_bBusy = 0;
        }
        m_bStop = 0;
        m_loadProgress.ShowWindow(SW_HIDE);
        GetDlgItem(IDC_STOP)->EnableWindow(FALSE);
        GetDlgItem(IDC_STOP)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_EXPORT_DATABASE)->EnableWindow(TRUE);
        GetDlgItem(IDC_EXPORT_TABLE)->EnableWindow(TRUE);
        if (window.paging) {
            GetDlgItem(IDC_PREVIOUS_PAGE)->EnableWindow(m_nPage > 1);
            GetDlgItem(IDC_NEXT_PAGE)->EnableWindow(m_nPage < m_nPageCount);
            GetDlgItem(IDC_PAGE_LABEL)->EnableWindow(TRUE);
        } else {
            for (int id : {IDC_PREVIOUS_PAGE, IDC_NEXT_PAGE, IDC_PAGE_LABEL}) GetDlgItem(id)->EnableWindow(FALSE);
            SetDlgItemText(IDC_PAGE_LABEL, " ");
        }
        // The printer layout is offered only for the journal table of a journal database or the
        // fiscal memory table of a fiscal memory database. Otherwise it is also unchecked.
        const bool layoutAllowed = (m_bJournal && m_strTable == "Journal") || (m_bFiscalMemory && m_strTable == "FiscalMemory");
        GetDlgItem(IDC_PRINTER_LAYOUT)->EnableWindow(layoutAllowed);
        if (!layoutAllowed) CheckDlgButton(IDC_PRINTER_LAYOUT, BST_UNCHECKED);
        if (clearAmountBounds)
            for (int id : {IDC_AMOUNT_FROM, IDC_AMOUNT_TO}) SetDlgItemText(id, "");
        if (clearTicketBounds)
            for (int id : {IDC_TICKET_FROM, IDC_TICKET_TO}) SetDlgItemText(id, "");
        if (m_bJournal || m_bFiscalMemory) ApplyFilterAvailability();
    });
    // The lock is released before the error box, so the box waits on nothing but the user.
    lock.Unlock();
    if (!error.IsEmpty()) MessageBox(error, LoadText(IDS_CAPTION), MB_ICONERROR);
}
