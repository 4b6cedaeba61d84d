// The main window: start, painting, timers, dropped files, help, opening a database and the
// control states around the workers.
#include "stdafx.h"
#include "MurvantDlg.h"
#include "AboutDlg.h"
#include "Murvant.h"
#include "ProgramStart.h"
#include "SelectDbDialog.h"

namespace {

// The controls a worker disables and re-enables.
const int kSavedControls[14] = {IDC_PRINTER_LAYOUT, IDC_DATE_SEARCH, IDC_DATE_FROM, IDC_DATE_TO,
                                IDC_AMOUNT_SEARCH, IDC_AMOUNT_FROM, IDC_AMOUNT_TO, IDC_TICKET_SEARCH,
                                IDC_TICKET_FROM, IDC_TICKET_TO, IDC_TICKET_DAY, IDC_OPEN_DATABASE,
                                IDC_TABLES, IDC_TRANSLATION};

// Every control of the three filter groups. They are all disabled at start and again whenever a
// database is loaded, until the availability of each filter is known.
const int kFilterControls[] = {IDC_DATE_GROUP, IDC_DATE_FROM_LABEL, IDC_DATE_TO_LABEL, IDC_DATE_SEARCH,
                               IDC_DATE_FROM, IDC_DATE_TO, IDC_AMOUNT_GROUP, IDC_AMOUNT_FROM_LABEL,
                               IDC_AMOUNT_TO_LABEL, IDC_AMOUNT_SEARCH, IDC_AMOUNT_FROM, IDC_AMOUNT_TO,
                               IDC_TICKET_GROUP, IDC_TICKET_FROM_LABEL, IDC_TICKET_TO_LABEL,
                               IDC_TICKET_DAY_LABEL, IDC_TICKET_SEARCH, IDC_TICKET_FROM, IDC_TICKET_TO,
                               IDC_TICKET_DAY};
// The controls of one filter group. ApplyFilterAvailability enables or disables each group as a
// whole from its own flag.
const int kDateFilterControls[] = {IDC_DATE_GROUP, IDC_DATE_FROM_LABEL, IDC_DATE_TO_LABEL, IDC_DATE_FROM,
                                   IDC_DATE_TO, IDC_DATE_SEARCH};
const int kAmountFilterControls[] = {IDC_AMOUNT_GROUP, IDC_AMOUNT_FROM_LABEL, IDC_AMOUNT_TO_LABEL,
                                     IDC_AMOUNT_SEARCH, IDC_AMOUNT_FROM, IDC_AMOUNT_TO};
const int kTicketFilterControls[] = {IDC_TICKET_GROUP, IDC_TICKET_FROM_LABEL, IDC_TICKET_TO_LABEL,
                                     IDC_TICKET_DAY_LABEL, IDC_TICKET_SEARCH, IDC_TICKET_FROM,
                                     IDC_TICKET_TO, IDC_TICKET_DAY};

// Timer ids. The hint timer blinks the tables label, and the send timer blinks the send status
// text.
const UINT kHintTimer = 1;
const UINT kSendTimer = 2;

// The nine coloured bands of the window's left, middle and right edges (client pixels).
struct Band {
    // A band covers x0 up to x1 and y0 up to y1 in client pixels. Rectangle fills from (x0, y0) up
    // to, but not including, (x1, y1).
    int x0, x1, y0, y1;
    COLORREF colour;
};
const COLORREF kPurple = RGB(156, 60, 156);
// The same green as the export progress bar.
const COLORREF kGreen = RGB(49, 178, 74);

}  // namespace

// WM_WORKER_BUSY and WM_LOADER_CALL come from the worker threads. The other entries are the
// window's own messages and button clicks.
BEGIN_MESSAGE_MAP(CVornelMurvantDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_DESTROY()
    ON_WM_CTLCOLOR()
    ON_WM_SETCURSOR()
    ON_WM_TIMER()
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_WORKER_BUSY, &CVornelMurvantDlg::OnWorkerBusy)
    ON_MESSAGE(WM_LOADER_CALL, &CVornelMurvantDlg::OnLoaderCall)
    ON_BN_CLICKED(IDC_OPEN_DATABASE, &CVornelMurvantDlg::OnOpenDatabase)
    ON_LBN_SELCHANGE(IDC_TABLES, &CVornelMurvantDlg::OnSelectTable)
    ON_BN_CLICKED(IDC_PRINTER_LAYOUT, &CVornelMurvantDlg::OnPrinterLayout)
    ON_BN_CLICKED(IDC_NEXT_PAGE, &CVornelMurvantDlg::OnNextPage)
    ON_BN_CLICKED(IDC_PREVIOUS_PAGE, &CVornelMurvantDlg::OnPreviousPage)
    ON_BN_CLICKED(IDC_DATE_SEARCH, &CVornelMurvantDlg::OnDateSearch)
    ON_BN_CLICKED(IDC_AMOUNT_SEARCH, &CVornelMurvantDlg::OnAmountSearch)
    ON_BN_CLICKED(IDC_TICKET_SEARCH, &CVornelMurvantDlg::OnTicketSearch)
    ON_BN_CLICKED(IDC_EXPORT_TABLE, &CVornelMurvantDlg::OnExportTable)
    ON_BN_CLICKED(IDC_EXPORT_DATABASE, &CVornelMurvantDlg::OnExportDatabase)
    ON_BN_CLICKED(IDC_SEND_DATABASE, &CVornelMurvantDlg::OnSendDatabase)
    ON_BN_CLICKED(IDC_STOP, &CVornelMurvantDlg::OnStop)
    ON_BN_CLICKED(IDC_HELP_BUTTON, &CVornelMurvantDlg::OnHelp)
END_MESSAGE_MAP()

CVornelMurvantDlg::CVornelMurvantDlg(CWnd* pParent) : CDialog(IDD_MURVANT_DIALOG, pParent)
{
    // One icon serves as the large and small window icon and as the drag icon.
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CVornelMurvantDlg::~CVornelMurvantDlg()
{
    // A worker thread runs this object's member functions, so it is stopped and joined before
    // those members go away.
    WaitForWorkers();
}

void CVornelMurvantDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TABLES, m_tables);
    DDX_Control(pDX, IDC_ROWS, m_rows);
    DDX_Control(pDX, IDC_LOAD_PROGRESS, m_loadProgress);
    DDX_Control(pDX, IDC_EXPORT_PROGRESS, m_exportProgress);
}

// Everything that needs an open table stays disabled here. A database named on the command line is
// then loaded before the window first shows.
BOOL CVornelMurvantDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // Gets the mutex name and the message registered under that same name.
    EnforceSingleInstance(MURVANT_SINGLE_INSTANCE_NAME, WM_MURVANT_INSTANCE);

    // The fonts are members because a control keeps only the font handle, so each CFont must
    // outlive the controls that use it.
    m_fontList.CreatePointFont(100, "MS Sans Serif");
    m_fontHint.CreatePointFont(110, "MS Sans Serif");
    m_fontCourier.CreatePointFont(100, "Courier");
    GetDlgItem(IDC_TABLES_LABEL)->SetFont(&m_fontList);
    m_tables.SetFont(&m_fontList);
    m_rows.SetFont(&m_fontCourier);
    m_rows.SetExtendedStyle(m_rows.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    DragAcceptFiles(TRUE);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // Paging, layout, export and stop stay off until a table is loaded. Stop is also hidden.
    for (int id : {IDC_PREVIOUS_PAGE, IDC_NEXT_PAGE, IDC_PAGE_LABEL, IDC_PRINTER_LAYOUT, IDC_EXPORT_TABLE,
                   IDC_EXPORT_DATABASE, IDC_STOP})
        GetDlgItem(id)->EnableWindow(FALSE);
    GetDlgItem(IDC_STOP)->ShowWindow(SW_HIDE);
    for (int id : kFilterControls)
        GetDlgItem(id)->EnableWindow(FALSE);
    GetDlgItem(IDC_SEND_DATABASE)->EnableWindow(FALSE);
    m_bDateFilter = m_bAmountFilter = m_bTicketFilter = 0;

    m_loadProgress.SetBarColor(RGB(153, 62, 158));
    m_loadProgress.ShowWindow(SW_HIDE);
    m_exportProgress.SetBarColor(RGB(49, 178, 74));
    m_exportProgress.ShowWindow(SW_HIDE);

    m_strDatabasePath.Empty();
    m_nPage = 1;
    m_nColumns = 0;
    m_bBusy = 0;
    m_bStop = 0;
    m_bJournal = m_bFiscalMemory = 0;
    m_bFirstLoad = 0;
    m_bRecompute = 1;

    // Relative file names used later resolve against the program's folder.
    const CString folder = GetProgramDirectory();
    ::SetCurrentDirectory(folder);

    CString about;
    about.LoadString(IDS_ABOUTBOX);
    // The About item is added only when both the system menu and its string exist.
    if (CMenu* pSysMenu = GetSystemMenu(FALSE); pSysMenu && !about.IsEmpty()) {
        pSysMenu->AppendMenu(MF_SEPARATOR);
        pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }

    CString path, fileName;
    ParseCommandLine(theApp.m_strCommandLine, path, fileName);
    // A leading backslash or slash, or a drive colon in the second character, marks an absolute
    // path. For example, "C:\x\J.db" stays as it is. "sub\J.db" becomes the program folder +
    // "\sub\J.db".
    if (!theApp.m_strCommandLine.IsEmpty()) {
        // A relative path names a file of the program's folder.
        const bool absolute = !path.IsEmpty() && (path[0] == '\\' || path[0] == '/' || (path.GetLength() > 1 && path[1] == ':'));
        if (!path.IsEmpty() && !absolute) path = folder + "\\" + path;
        LoadDatabase(path, fileName);
    }
    return TRUE;
}

void CVornelMurvantDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of system command ids itself, so they are masked off before
    // the comparison.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CVornelMurvantDlg::OnPaint()
{
    CPaintDC dc(this);
    dc.SetMapMode(MM_TEXT);
    // The emblem is loaded on the first paint only. If loading fails, nothing is drawn and the
    // load is retried at the next paint. White pixels are left out, with the emblem drawn at (10,
    // 10).
    if (m_emblem.GetSafeHandle() || m_emblem.LoadBitmap(IDB_EMBLEM))
        m_emblem.DrawTransparent(&dc, 10, 10, RGB(255, 255, 255));

    // There are three x ranges: left (0 to 8), middle (211 to 263) and right (976 to 992). Each
    // one gets purple rows 140 to 162, green rows 162 to 179, and purple rows 179 to 196.
    for (const auto& [x0, x1] : {std::pair{0, 8}, std::pair{211, 263}, std::pair{976, 992}}) {
        const Band bands[3] = {{x0, x1, 140, 162, kPurple}, {x0, x1, 162, 179, kGreen}, {x0, x1, 179, 196, kPurple}};
        for (const Band& b : bands) {
            // The pen has the fill colour, so the outline does not show. The old pen and brush are
            // selected back before these two are destroyed at the end of each pass.
            CPen pen(PS_SOLID, 1, b.colour);
            CBrush brush(b.colour);
            CPen* oldPen = dc.SelectObject(&pen);
            CBrush* oldBrush = dc.SelectObject(&brush);
            dc.Rectangle(b.x0, b.y0, b.x1, b.y1);
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
        }
    }

    if (!DrawIconWhenMinimized(this, dc, m_hIcon))
        CDialog::OnPaint();
}

HCURSOR CVornelMurvantDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CVornelMurvantDlg::OnDestroy()
{
    // Workers end before the window's controls, which they call through the window, are destroyed.
    WaitForWorkers();
    CDialog::OnDestroy();
}

HBRUSH CVornelMurvantDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Only the tables label is drawn red, and only while it carries the hint font, which the hint
    // timer puts on it.
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_TABLES_LABEL) {
        CFont* font = pWnd->GetFont();
        if (font && font->GetSafeHandle() == m_fontHint.GetSafeHandle())
            pDC->SetTextColor(RGB(200, 0, 0));
    }
    return hbr;
}

// The hit test is ignored, so the whole window shows the wait cursor while m_bBusy is set.
BOOL CVornelMurvantDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(AfxGetApp()->LoadStandardCursor(m_bBusy ? IDC_WAIT : IDC_ARROW));
    return TRUE;
}

LRESULT CVornelMurvantDlg::OnWorkerBusy(WPARAM wParam, LPARAM)
{
    // The cursor changes at once. The next mouse move goes back through OnSetCursor, which chooses
    // by m_bBusy instead. Other wParam values are ignored.
    if (wParam == 1) ::SetCursor(AfxGetApp()->LoadStandardCursor(IDC_WAIT));
    else if (wParam == 0) ::SetCursor(AfxGetApp()->LoadStandardCursor(IDC_ARROW));
    return 0;
}

void CVornelMurvantDlg::OnTimer(UINT_PTR nIDEvent)
{
    // LoadDatabase first arms this timer at 5000 ms. Re-arming the same id here changes it to 1000
    // ms, so the label then shows or hides once a second.
    if (nIDEvent == kHintTimer) {
        CWnd* label = GetDlgItem(IDC_TABLES_LABEL);
        label->SetFont(&m_fontHint);
        label->ShowWindow(label->IsWindowVisible() ? SW_HIDE : SW_SHOW);
        SetTimer(kHintTimer, 1000, nullptr);
    } else if (nIDEvent == kSendTimer) {
        // Each tick swaps the status text between empty and the sending text, so it blinks.
        CString text;
        GetDlgItemText(IDC_SEND_STATUS, text);
        if (text.IsEmpty()) {
            text.LoadString(IDS_SENDING_STATUS);
            SetDlgItemText(IDC_SEND_STATUS, text);
        } else {
            SetDlgItemText(IDC_SEND_STATUS, "");
        }
    }
    CDialog::OnTimer(nIDEvent);
}

void CVornelMurvantDlg::OnDropFiles(HDROP hDropInfo)
{
    UpdateData(TRUE);
    // The index 0xFFFFFFFF asks for the number of dropped files. Only a single file is opened,
    // more than one gives an error, and zero does nothing.
    const UINT count = ::DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    if (count == 1) {
        char path[MAX_PATH + 1] = {};
        ::DragQueryFile(hDropInfo, 0, path, MAX_PATH);
        CString full(path);
        // The name starts after the last separator of either kind. For example, "D:\a/b\J.db"
        // gives "J.db", and a path with no separator is its own name.
        const int slash = std::max(full.ReverseFind('\\'), full.ReverseFind('/'));
        LoadDatabase(full, slash < 0 ? full : full.Mid(slash + 1));
    } else if (count > 1) {
        CString text, caption;
        text.LoadString(IDS_TOO_MANY_FILES);
        caption.LoadString(IDS_CAPTION);
        MessageBox(text, caption, MB_ICONERROR);
    }
    ::DragFinish(hDropInfo);
}

void CVornelMurvantDlg::OnHelp()
{
    OpenGuide(this, GetProgramDirectory() + "\\Help", IDS_HELP_FILE,
              {IDS_SHELL_ERROR_0, IDS_SHELL_ERROR_2, IDS_SHELL_ERROR_3, IDS_SHELL_ERROR_5, IDS_SHELL_ERROR_8,
               IDS_SHELL_ERROR_27, IDS_SHELL_ERROR_31, IDS_SHELL_ERROR_32, IDS_SHELL_ERROR_OTHER, IDS_ERROR_CAPTION});
}

// Only the flag is set here. The workers read m_bStop and end on their own.
void CVornelMurvantDlg::OnStop() { m_bStop = 1; }

void CVornelMurvantDlg::OnOK()
{
    WaitForWorkers();
    CDialog::OnOK();
}

void CVornelMurvantDlg::OnCancel()
{
    WaitForWorkers();
    CDialog::OnCancel();
}

// The flag is set only when a slot holds a thread. Each slot is cleared after its thread ends, so
// a second call does nothing. m_bStop stays 1, and LoadDatabase clears it after its own wait.
void CVornelMurvantDlg::WaitForWorkers()
{
    // A worker still running is told to stop and waited for; the wait keeps the windows painting
    // and runs the control calls the worker makes meanwhile.
    for (CWinThread** slot : {&m_pWorker, &m_pSendThread}) {
        if (!*slot) continue;
        m_bStop = 1;
        ::WaitForSingleObject((*slot)->m_hThread, INFINITE);
        delete *slot;
        *slot = nullptr;
    }
}

void CVornelMurvantDlg::ShowError(UINT id, const CString& arg)
{
    CString format, text, caption;
    format.LoadString(id);
    // The id's string is a format with one string argument, which arg fills.
    text.Format(format, (LPCTSTR)arg);
    caption.LoadString(IDS_CAPTION);
    MessageBox(text, caption, MB_ICONERROR);
}

// This must run before a worker disables the controls. The order matches kSavedControls, and 14 is
// the size of both arrays.
void CVornelMurvantDlg::SaveControlStates()
{
    for (int i = 0; i < 14; ++i)
        m_savedStates[i] = GetDlgItem(kSavedControls[i])->IsWindowEnabled();
}

void CVornelMurvantDlg::EnableSavedControls(BOOL enable)
{
    // Only controls that were enabled at the save are touched, so a control that was off before
    // the worker stays off afterwards.
    for (int i = 0; i < 14; ++i)
        if (m_savedStates[i]) GetDlgItem(kSavedControls[i])->EnableWindow(enable);
}

void CVornelMurvantDlg::ApplyFilterAvailability()
{
    for (int id : kDateFilterControls) GetDlgItem(id)->EnableWindow(m_bDateAvail);
    for (int id : kAmountFilterControls) GetDlgItem(id)->EnableWindow(m_bAmountAvail);
    for (int id : kTicketFilterControls) GetDlgItem(id)->EnableWindow(m_bTicketAvail);
}

// ---- opening a database -----------------------------------------------------------------

void CVornelMurvantDlg::LoadDatabase(const CString& path, const CString& fileName, const CString& shownName)
{
    // The name must end in ".DB" in any case. For example, "j.Db" passes, while "x.sqlite" is
    // rejected before any worker is stopped. The stem drops those three characters, so "J.db"
    // gives "J".
    CWaitCursor wait;
    const CString shown = shownName.IsEmpty() ? fileName : shownName;
    CString extension = fileName.Right(3);
    extension.MakeUpper();
    if (extension != ".DB") {
        ShowError(IDS_NOT_VALID_DATABASE, shown);
        return;
    }
    // A worker still reading the open database ends before it is replaced.
    WaitForWorkers();
    // WaitForWorkers leaves the stop flag set, so it is cleared before new workers can start.
    m_bStop = 0;
    m_bJournal = m_bFiscalMemory = 0;
    m_strFileStem = fileName.Left(fileName.GetLength() - 3);
    m_strShownStem = shown.Left(shown.GetLength() - 3);
    m_strDatabasePath = path;

    for (int id : kFilterControls) GetDlgItem(id)->EnableWindow(FALSE);
    // Bounds typed for the previous file are cleared. The date fields keep their text.
    for (int id : {IDC_AMOUNT_FROM, IDC_AMOUNT_TO, IDC_TICKET_FROM, IDC_TICKET_TO}) SetDlgItemText(id, "");
    for (int id : {IDC_EXPORT_TABLE, IDC_EXPORT_DATABASE, IDC_SEND_DATABASE, IDC_PRINTER_LAYOUT})
        GetDlgItem(id)->EnableWindow(FALSE);

    const int opened = OpenDatabase();
    GetDlgItem(IDC_EXPORT_TABLE)->EnableWindow(FALSE);
    for (int id : {IDC_PREVIOUS_PAGE, IDC_NEXT_PAGE, IDC_PAGE_LABEL}) GetDlgItem(id)->EnableWindow(FALSE);
    SetDlgItemText(IDC_PAGE_LABEL, " ");
    if (opened) {
        GetDlgItem(IDC_EXPORT_DATABASE)->EnableWindow(TRUE);
        // The mail hand-off works on every system here.
        GetDlgItem(IDC_SEND_DATABASE)->EnableWindow(m_pSendThread == nullptr);
        // The tables-label hint starts blinking after five seconds.
        SetTimer(kHintTimer, 5000, nullptr);
    } else {
        GetDlgItem(IDC_EXPORT_DATABASE)->EnableWindow(FALSE);
        GetDlgItem(IDC_SEND_DATABASE)->EnableWindow(FALSE);
        ShowError(IDS_NOT_VALID_DATABASE, shown);
    }
}

// A step of a query over a large journal (a sort, a count) may take a while; a file made
// to hold the viewer still ends.
constexpr int kViewStepMs = 20000;

// Returns 1 when the file is a recognised journal or fiscal-memory database with its tables
// listed, and 0 otherwise, with the database closed.
int CVornelMurvantDlg::OpenDatabase()
{
    m_strTable.Empty();
    m_tables.ResetContent();
    m_rows.DeleteAllItems();
    // Column 0 is deleted m_nColumns times because the later columns shift down after each
    // deletion.
    for (int i = 0; i < m_nColumns; ++i) m_rows.DeleteColumn(0);
    m_nColumns = 0;
    m_db.close();

    // The file must be a database SQLite can read. A journal is a fiscal record, perhaps
    // on read-only media: it is only ever read.
    try {
        m_db.openReadOnly(m_strDatabasePath);
        m_db.limitOutsideFile(kOutsideValueLimit, kViewStepMs);
        // The first query makes SQLite read the file, so a file that is not a database fails here
        // and gets its own message.
        m_db.execScalar("SELECT count(*) FROM sqlite_master");
    } catch (CppSQLite3Exception&) {
        m_db.close();
        ShowError(IDS_NOT_SQLITE_DATABASE, m_strShownStem);
        return 0;
    }

    try {
        CheckJournalTable();
        CheckFiscalMemoryTable();
        // A valid SQLite file that is neither kind is closed without a message. LoadDatabase then
        // reports it as not a valid database.
        if (!m_bJournal && !m_bFiscalMemory) {
            m_db.close();
            return 0;
        }
        // Only Journal and FiscalMemory are listed, under their localised names. Any other table,
        // such as _Vornel, is skipped.
        CppSQLite3Query q = m_db.execQuery("select name from sqlite_master where type = 'table' order by name;");
        for (; !q.eof(); q.nextRow()) {
            const CString name = q.getStringField(0);
            CString line;
            if (name == "Journal") line.LoadString(IDS_JOURNAL);
            else if (name == "FiscalMemory") line.LoadString(IDS_FISCAL_MEMORY);
            else continue;
            m_tables.AddString(line);
        }
    } catch (CppSQLite3Exception&) {
        // A schema read that fails after the checks leaves neither kind set.
        m_bJournal = m_bFiscalMemory = 0;
        m_db.close();
        return 0;
    }
    return 1;
}

namespace {

// Whether the table's first columns carry exactly these names, in this order.
bool HasColumns(CppSQLite3DB& db, const char* table, const char* const (&names)[6])
{
    CppSQLite3Query q = db.execQuery((std::string("PRAGMA table_info(") + table + ");").c_str());
    int matches = 0, rows = 0;
    const bool enoughFields = q.numFields() >= 6;
    for (; !q.eof(); q.nextRow(), ++rows)
        if (rows < 6 && std::strcmp(q.getStringField(1), names[rows]) == 0) ++matches;
    return enoughFields && rows >= 6 && matches == 6;
}

// The names are sorted by name. Under SQLite's default binary order, "Journal" comes before
// "_Vornel", which CheckJournalTable relies on.
std::vector<CString> TableNames(CppSQLite3DB& db)
{
    std::vector<CString> names;
    CppSQLite3Query q = db.execQuery("select name from sqlite_master where type = 'table' order by name;");
    for (; !q.eof(); q.nextRow()) names.emplace_back(q.getStringField(0));
    return names;
}

}  // namespace

void CVornelMurvantDlg::CheckJournalTable()
{
    const std::vector<CString> names = TableNames(m_db);
    // A journal file must hold exactly these two tables, and a fiscal-memory file exactly one. A
    // file can therefore be at most one of the two kinds.
    if (names.size() != 2 || names[0] != "Journal" || names[1] != "_Vornel") return;
    static const char* const kColumns[6] = {"ClosureNum", "TicketNum", "ItemNum", "Date", "Time", "Item"};
    if (HasColumns(m_db, "Journal", kColumns)) m_bJournal = 1;
}

void CVornelMurvantDlg::CheckFiscalMemoryTable()
{
    const std::vector<CString> names = TableNames(m_db);
    if (names.size() != 1 || names[0] != "FiscalMemory") return;
    static const char* const kColumns[6] = {"Type", "Id", "Date", "Time", "DailyTot", "EJCheck"};
    if (HasColumns(m_db, "FiscalMemory", kColumns)) m_bFiscalMemory = 1;
}

// ---- "Open Database" -----------------------------------------------------------------------

void CVornelMurvantDlg::OnOpenDatabase()
{
    // The dialog starts at the open file's path. Loading happens only after OK and once the
    // selection has made a working copy, with messages naming the file the user chose.
    CSelectDbDialog dialog(this);
    dialog.m_strOpenPath = m_strDatabasePath;
    if (dialog.DoModal() == IDOK && theApp.m_bFetched == 1)
        LoadDatabase(dialog.m_strResultPath, dialog.m_strResultName, dialog.m_strChosenName);
}
