#include "stdafx.h"
#include "HaldurArmDlg.h"
#include "HaldurArm.h"
#include "DbValidation.h"
#include "MaskedBitmap.h"
#include "ProgramStart.h"
#include "AboutDlg.h"

#include <atomic>

namespace {

// The buttons that need an open database; the open paths enable them.
const int kDatabaseButtons[] = {
    IDC_EXPORT_CATEGORY, IDC_EXPORT_DATABASE, IDC_SAVE_PRINTER, IDC_SAVE_DISK,
    IDC_SEARCH_ELEMENT,  IDC_INSERT_ELEMENT,  IDC_MODIFY_ELEMENT, IDC_DELETE_ELEMENT,
    IDC_COPY_ELEMENT,    IDC_REFRESH,         IDC_LOGOS,          IDC_SCROLL_TEXT,
    IDC_DATABASE_OPTIONS, IDC_MULTIPLE_ZEROINGS, IDC_ETHERNET_SETTINGS,
};

// The decorative pictures, top-left corners in client pixels; white is transparent.
struct Decoration {
    UINT bitmap;
    int x, y;
};
const Decoration kDecorations[] = {
    {IDB_PRINTER_EMBLEM, 805, 345},
    {IDB_HEADER_CATEGORIES, 0, 100},
    {IDB_HEADER_ELEMENTS, 128, 100},
    {IDB_HEADER_VALUES, 390, 100},
    {IDB_HEADER_TOOLS, 660, 100},
};

// Colours of the status line by the status text shown; a later match wins.
struct StatusColour {
    UINT text;
    COLORREF colour;
};
const StatusColour kStatusColours[] = {
    {IDS_STATUS_DELETION, RGB(180, 0, 0)},
    {IDS_STATUS_EXPORT, RGB(142, 53, 147)},
    {IDS_STATUS_LOADING, RGB(142, 53, 147)},
    {IDS_STATUS_CREATION, RGB(142, 53, 147)},
};

} // namespace

BEGIN_MESSAGE_MAP(CHaldurArmDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_STOP, &CHaldurArmDlg::OnStop)
    ON_BN_CLICKED(IDC_NEW_DATABASE, &CHaldurArmDlg::OnCreateNewDatabase)
    ON_WM_TIMER()
    ON_COMMAND(ID_HELP, &CHaldurArmDlg::OnHelp)
    ON_BN_CLICKED(IDC_OPEN_PRINTER, &CHaldurArmDlg::OnOpenDatabaseOnPrinter)
    ON_BN_CLICKED(IDC_OPEN_DISK, &CHaldurArmDlg::OnOpenDatabaseOnDisk)
    ON_BN_CLICKED(IDC_OPEN_DEFAULT, &CHaldurArmDlg::OnOpenDefaultDatabase)
    ON_WM_DROPFILES()
    ON_BN_CLICKED(IDC_SAVE_PRINTER, &CHaldurArmDlg::OnSaveDatabaseOnPrinter)
    ON_BN_CLICKED(IDC_SAVE_DISK, &CHaldurArmDlg::OnSaveDatabaseOnDisk)
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_CHANGE_PRINTER_NAME, &CHaldurArmDlg::OnChangePrinterName)
    ON_LBN_SELCHANGE(IDC_CATEGORIES, &CHaldurArmDlg::OnSelectCategory)
    ON_BN_CLICKED(IDC_REFRESH, &CHaldurArmDlg::OnSelectCategory)
    ON_LBN_SELCHANGE(IDC_ELEMENTS, &CHaldurArmDlg::ShowElementValues)
    ON_BN_CLICKED(IDC_SEARCH_ELEMENT, &CHaldurArmDlg::OnSearchElement)
    ON_MESSAGE(WM_APPEND_ELEMENTS, &CHaldurArmDlg::OnAppendElements)
    ON_MESSAGE(WM_LONG_OPERATION, &CHaldurArmDlg::OnLongOperation)
    ON_MESSAGE(WM_ELEMENTS_LOADED, &CHaldurArmDlg::OnElementsLoaded)
    ON_BN_CLICKED(IDC_LOGOS, &CHaldurArmDlg::OnLogos)
    ON_BN_CLICKED(IDC_DATABASE_OPTIONS, &CHaldurArmDlg::OnDatabaseOptions)
    ON_BN_CLICKED(IDC_MULTIPLE_ZEROINGS, &CHaldurArmDlg::OnMultipleZeroings)
    ON_BN_CLICKED(IDC_ETHERNET_SETTINGS, &CHaldurArmDlg::OnEthernetSettings)
    ON_BN_CLICKED(IDC_SCROLL_TEXT, &CHaldurArmDlg::OnScrollText)
    ON_MESSAGE(WM_LOGOS_CLOSED, &CHaldurArmDlg::OnLogosClosed)
    ON_MESSAGE(WM_OPTIONS_CLOSED, &CHaldurArmDlg::OnOptionsClosed)
    ON_MESSAGE(WM_ZEROING_CLOSED, &CHaldurArmDlg::OnZeroingClosed)
    ON_MESSAGE(WM_ETHERNET_CLOSED, &CHaldurArmDlg::OnEthernetClosed)
    ON_MESSAGE(WM_SCROLLTEXT_CLOSED, &CHaldurArmDlg::OnScrollTextClosed)
    ON_BN_CLICKED(IDC_EXPORT_CATEGORY, &CHaldurArmDlg::OnExportCategory)
    ON_BN_CLICKED(IDC_EXPORT_DATABASE, &CHaldurArmDlg::OnExportDatabase)
    ON_BN_CLICKED(IDC_MODIFY_ELEMENT, &CHaldurArmDlg::OnModifyElement)
    ON_LBN_DBLCLK(IDC_ELEMENTS, &CHaldurArmDlg::OnModifyElement)
    ON_BN_CLICKED(IDC_INSERT_ELEMENT, &CHaldurArmDlg::OnInsertElement)
    ON_BN_CLICKED(IDC_COPY_ELEMENT, &CHaldurArmDlg::OnCopyElement)
    ON_BN_CLICKED(IDC_DELETE_ELEMENT, &CHaldurArmDlg::OnDeleteElement)
END_MESSAGE_MAP()

const int CHaldurArmDlg::kLongOperationControls[17] = {
    IDC_OPEN_PRINTER,  IDC_OPEN_DISK,       IDC_INSERT_ELEMENT, IDC_CATEGORIES,     IDC_COPY_ELEMENT,
    IDC_DELETE_ELEMENT, IDC_ELEMENTS,       IDC_VALUES,         IDC_OPEN_DEFAULT,   IDC_MODIFY_ELEMENT,
    IDC_EXPORT_DATABASE, IDC_EXPORT_CATEGORY, IDC_SEARCH_ELEMENT, IDC_SAVE_PRINTER, IDC_REFRESH,
    IDC_SAVE_DISK,     IDC_NEW_DATABASE,
};

CHaldurArmDlg::CHaldurArmDlg(CWnd* pParent) : CDialog(CHaldurArmDlg::IDD, pParent)
{
    m_strDbName = "";
    m_strStatus = "";
    m_strModelName = "";
    memset(&m_lfButton, 0, sizeof(m_lfButton));
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

// The arrays lent to a database-options window go with the window: the program's close ends
// the tool windows before it frees this one.
CHaldurArmDlg::~CHaldurArmDlg() = default;

void CHaldurArmDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DATABASE_VERSION, m_editDbVersion);
    DDX_Control(pDX, IDC_SCROLL_TEXT, m_btnScrollText);
    DDX_Control(pDX, IDC_ETHERNET_SETTINGS, m_btnEthernet);
    DDX_Control(pDX, IDC_PRINTER_NAME, m_editPrinterName);
    DDX_Control(pDX, IDC_PRINTER_NAME_LABEL, m_stPrinterName);
    DDX_Control(pDX, IDC_CHANGE_PRINTER_NAME, m_btnChange);
    DDX_Control(pDX, IDC_MULTIPLE_ZEROINGS, m_btnZeroings);
    DDX_Control(pDX, IDC_NEW_DATABASE, m_btnNewDatabase);
    DDX_Control(pDX, IDC_MODEL_PICTURE, m_preview);
    DDX_Control(pDX, ID_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_SAVE_DISK, m_btnSaveDisk);
    DDX_Control(pDX, IDC_STATUS, m_editStatus);
    DDX_Control(pDX, IDC_REFRESH, m_btnRefresh);
    DDX_Control(pDX, IDC_PROGRESS2, m_progress2);
    DDX_Control(pDX, IDC_STOP, m_btnStop);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_SAVE_PRINTER, m_btnSavePrinter);
    DDX_Control(pDX, IDC_OPEN_DEFAULT, m_btnOpenDefault);
    DDX_Control(pDX, IDC_EXPORT_CATEGORY, m_btnExportCategory);
    DDX_Control(pDX, IDC_EXPORT_DATABASE, m_btnExportDatabase);
    DDX_Control(pDX, IDC_OPEN_DISK, m_btnOpenDisk);
    DDX_Control(pDX, IDC_OPEN_PRINTER, m_btnOpenPrinter);
    DDX_Control(pDX, IDC_DATABASE_OPTIONS, m_btnOptions);
    DDX_Control(pDX, IDC_DELETE_ELEMENT, m_btnDelete);
    DDX_Control(pDX, IDC_MODIFY_ELEMENT, m_btnModify);
    DDX_Control(pDX, IDC_COPY_ELEMENT, m_btnCopy);
    DDX_Control(pDX, IDC_SEARCH_ELEMENT, m_btnSearch);
    DDX_Control(pDX, IDC_LOGOS, m_btnLogos);
    DDX_Control(pDX, IDC_INSERT_ELEMENT, m_btnInsert);
    DDX_Control(pDX, IDC_ELEMENT_IDS, m_lbIds);
    DDX_Control(pDX, IDC_VALUES, m_lbValues);
    DDX_Control(pDX, IDC_ELEMENTS, m_lbElements);
    DDX_Control(pDX, IDC_CATEGORIES, m_lbCategories);
    DDX_Text(pDX, IDC_DATABASE_NAME, m_strDbName);
    DDX_Text(pDX, IDC_STATUS, m_strStatus);
    DDX_Text(pDX, IDC_MODEL_NAME, m_strModelName);
}

BOOL CHaldurArmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    EnforceSingleInstance();

    m_bAppendValues = 0;
    m_strSearchValue.Empty();
    m_bModified = 0;
    m_strSourcePath.Empty();
    m_bNewStatus = 1;
    m_editStatus.ShowWindow(SW_HIDE);

    for (int id : kDatabaseButtons)
        GetDlgItem(id)->EnableWindow(FALSE);

    m_progress.ShowWindow(SW_HIDE);
    m_progress2.ShowWindow(SW_HIDE);
    m_btnStop.EnableWindow(FALSE);
    m_btnStop.ShowWindow(SW_HIDE);

    // Icons to the right of the captions, at their drawn sizes.
    m_btnInsert.SetIcon(IDI_INSERT_ELEMENT, 24, 27, TRUE);
    m_btnLogos.SetIcon(IDI_LOGOS, 35, 37, TRUE);
    m_btnSearch.SetIcon(IDI_SEARCH_ELEMENT, 24, 27, TRUE);
    m_btnCopy.SetIcon(IDI_COPY_ELEMENT, 24, 27, TRUE);
    m_btnModify.SetIcon(IDI_MODIFY_ELEMENT, 24, 27, TRUE);
    m_btnDelete.SetIcon(IDI_DELETE_ELEMENT, 24, 27, TRUE);
    m_btnOptions.SetIcon(IDI_DATABASE_OPTIONS, 25, 28, TRUE);
    m_btnRefresh.SetIcon(IDI_REFRESH, 24, 27, TRUE);
    m_btnHelp.SetIcon(IDI_HELP, 24, 27, TRUE);
    m_btnNewDatabase.SetIcon(IDI_NEW_DATABASE, 34, 38, TRUE);
    m_btnZeroings.SetIcon(IDI_MULTIPLE_ZEROINGS, 30, 35, TRUE);
    m_btnEthernet.SetIcon(IDI_ETHERNET_SETTINGS, 29, 34, TRUE);
    m_btnScrollText.SetIcon(IDI_SCROLL_TEXT, 32, 32, TRUE);

    // The larger font of "Create New Database".
    m_lfButton.lfHeight = 16;
    m_lfButton.lfWidth = 0;
    m_lfButton.lfEscapement = 0;
    m_lfButton.lfOrientation = 0;
    m_lfButton.lfWeight = FW_NORMAL;
    m_lfButton.lfItalic = FALSE;
    m_lfButton.lfUnderline = FALSE;
    m_lfButton.lfStrikeOut = FALSE;
    m_lfButton.lfCharSet = ANSI_CHARSET;
    m_lfButton.lfOutPrecision = OUT_STROKE_PRECIS;
    m_lfButton.lfClipPrecision = CLIP_STROKE_PRECIS;
    m_lfButton.lfQuality = DRAFT_QUALITY;
    m_lfButton.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    strcpy(m_lfButton.lfFaceName, "MS Sans Serif");
    m_fontButton.CreateFontIndirect(&m_lfButton);
    m_btnNewDatabase.SetFont(&m_fontButton, TRUE);

    // Shading of the shaded buttons.
    for (CxShadeButton* button : {&m_btnOpenPrinter, &m_btnOpenDisk, &m_btnSavePrinter, &m_btnOpenDefault,
                                  &m_btnSaveDisk})
        button->SetShade(6, 1, 10, 0, 0);
    for (CxShadeButton* button : {&m_btnExportDatabase, &m_btnExportCategory, &m_btnChange})
        button->SetShade(3, 1, 10, 10, RGB(142, 53, 147));
    m_btnStop.SetShade(3, 1, 10, 50, RGB(255, 0, 0));

    m_progress.SendMessage(PBM_SETBARCOLOR, 0, RGB(142, 53, 147));
    m_progress2.SendMessage(PBM_SETBARCOLOR, 0, RGB(38, 164, 67));

    // The printer-name group shows for databases that have a printer name.
    m_btnChange.ShowWindow(SW_HIDE);
    m_stPrinterName.ShowWindow(SW_HIDE);
    m_editPrinterName.ShowWindow(SW_HIDE);
    m_stPrinterName.EnableWindow(FALSE);
    m_editPrinterName.EnableWindow(FALSE);
    m_btnChange.EnableWindow(FALSE);

    // "About" in the system menu.
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    return TRUE;
}

void CHaldurArmDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CHaldurArmDlg::OnHelp()
{
    // The guide lies in the program's "Help" folder under the name of string 214.
    OpenGuide(this, GetProgramDirectory() + "\\Help", IDS_HELP_FILE,
              {IDS_HELP_OUT_OF_RESOURCES, IDS_HELP_FILE_NOT_FOUND, IDS_HELP_PATH_NOT_FOUND, IDS_HELP_ACCESS_DENIED,
               IDS_HELP_OUT_OF_MEMORY, IDS_HELP_ASSOC_INCOMPLETE, IDS_HELP_NO_ASSOC, IDS_HELP_DLL_NOT_FOUND,
               IDS_HELP_GENERIC_ERROR, IDS_ERROR});
}

void CHaldurArmDlg::OnDestroy()
{
    WinHelp(0L, HELP_QUIT);
    CDialog::OnDestroy();
}

void CHaldurArmDlg::OnPaint()
{
    CPaintDC dc(this);

    // Only the pictures in the area to paint: a control that repaints (the progress bar
    // of a load, the element list) repaints the window beneath it.
    for (const Decoration& d : kDecorations) {
        CMaskedBitmap picture;
        BITMAP bm = {};
        if (!picture.LoadBitmap(d.bitmap) || !picture.GetBitmap(&bm))
            continue;
        const CRect area(d.x, d.y, d.x + bm.bmWidth, d.y + bm.bmHeight);
        if (dc.RectVisible(&area))
            picture.DrawTransparent(&dc, d.x, d.y, RGB(255, 255, 255));
    }

    // The separator under the top row of buttons: a grey line over a white one.
    dc.SetMapMode(MM_TEXT);
    CPen grey(PS_SOLID, 1, RGB(132, 130, 132));
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* pOldPen = dc.SelectObject(&grey);
    dc.MoveTo(0, 37);
    dc.LineTo(848, 37);
    dc.SelectObject(&white);
    dc.MoveTo(0, 38);
    dc.LineTo(848, 38);
    dc.SelectObject(pOldPen);

    if (!DrawIconWhenMinimized(this, dc, m_hIcon))
        CDialog::OnPaint();
}

HCURSOR CHaldurArmDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

HBRUSH CHaldurArmDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (pWnd != nullptr && pWnd->GetDlgCtrlID() == IDC_STATUS) {
        for (const StatusColour& s : kStatusColours) {
            CString text;
            text.LoadString(s.text);
            if (m_strStatus == text)
                pDC->SetTextColor(s.colour);
        }
    }
    return hbr;
}

BOOL CHaldurArmDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        // F5 reloads the selected category (a load under way is waited for).
        if (pMsg->wParam == VK_F5 && m_lbCategories.GetCurSel() != LB_ERR)
            OnSelectCategory();
        if (pMsg->wParam == VK_RETURN)
            return TRUE;  // Enter never closes the main window
        // Delete removes the selected elements, unless a long operation is under way.
        if (pMsg->wParam == VK_DELETE && m_lbElements.GetSelCount() > 0 && !IsLongOperationRunning()) {
            OnDeleteElement();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

int CHaldurArmDlg::ValidateDatabase()
{
    return ValidatePrinterDatabase(m_db);
}

void CHaldurArmDlg::OnCancel()
{
    // Escape ends the dialog the way "Close" does.
    OnOK();
}

// ---- long operations ---------------------------------------------------------

void CHaldurArmDlg::SaveButtonStates()
{
    for (int i = 0; i < 17; ++i)
        m_bSavedEnabled[i] = GetDlgItem(kLongOperationControls[i])->IsWindowEnabled() ? 1 : 0;
}

void CHaldurArmDlg::EnableSavedButtons(BOOL enable)
{
    for (int i = 0; i < 17; ++i)
        if (m_bSavedEnabled[i] == 1)
            GetDlgItem(kLongOperationControls[i])->EnableWindow(enable);
}

namespace {
// WM_LONG_OPERATION's wParam: 0 ends the frame, TRUE begins it, kShowFrame shows the
// display part of a frame already begun.
constexpr WPARAM kShowFrame = 2;
struct LongOperationStart {
    UINT statusId;
    int total;
};
} // namespace

// The frame's start and end run on the window's thread, reached by one message from
// the worker rather than by a cross-thread call for each control they touch.
void CHaldurArmDlg::BeginLongOperation(UINT statusId, int total)
{
    LongOperationStart start{statusId, total};
    SendMessage(WM_LONG_OPERATION, TRUE, reinterpret_cast<LPARAM>(&start));
}

void CHaldurArmDlg::ShowLongOperationFromWorker(UINT statusId, int total)
{
    LongOperationStart start{statusId, total};
    SendMessage(WM_LONG_OPERATION, kShowFrame, reinterpret_cast<LPARAM>(&start));
}

LRESULT CHaldurArmDlg::OnLongOperation(WPARAM wParam, LPARAM lParam)
{
    if (!wParam) {
        EndFrame();
        return 0;
    }
    const auto* start = reinterpret_cast<const LongOperationStart*>(lParam);
    if (wParam == kShowFrame) {
        ShowLongOperation(start->statusId, start->total);
        return 0;
    }
    ++m_nRunningJobs;
    SaveButtonStates();
    EnableSavedButtons(FALSE);
    if (start->statusId != 0)
        ShowLongOperation(start->statusId, start->total);
    return 0;
}

void CHaldurArmDlg::ShowLongOperation(UINT statusId, int total)
{
    m_bNewStatus = 1;
    m_strStatus.LoadString(statusId);
    SetTimer(1, 500, nullptr);
    m_editStatus.ShowWindow(SW_SHOW);

    m_btnStop.EnableWindow(TRUE);
    m_btnStop.ShowWindow(SW_SHOW);

    // The whole total: a job of 65536 units or more still fills the bar once.
    m_progress.ShowWindow(SW_SHOW);
    m_progress.SetRange32(0, total);
    m_progress.SetPos(0);
    m_progress.SetStep(1);
}

void CHaldurArmDlg::EndLongOperation()
{
    SendMessage(WM_LONG_OPERATION, FALSE, 0);
}

void CHaldurArmDlg::EndFrame()
{
    m_btnStop.EnableWindow(FALSE);
    m_btnStop.ShowWindow(SW_HIDE);
    m_progress.ShowWindow(SW_HIDE);
    m_progress.SetPos(0);
    std::atomic_ref<int>(m_bStop).store(0, std::memory_order_release);
    EnableSavedButtons(TRUE);
    KillTimer(1);
    m_strStatus.Empty();
    m_editStatus.SetWindowText("");
    m_editStatus.ShowWindow(SW_HIDE);
    // The last touch of the dialog by the worker. Every end has its begin, but a count
    // below zero would turn the guards of the next job off, so it stops at zero.
    int running = m_nRunningJobs.load();
    while (running > 0 && !m_nRunningJobs.compare_exchange_weak(running, running - 1)) {
    }
}

BOOL CHaldurArmDlg::IsLongOperationRunning() const
{
    return m_nRunningJobs.load() > 0;
}

BOOL CHaldurArmDlg::IsStopRequested() const
{
    return std::atomic_ref<int>(const_cast<int&>(m_bStop)).load(std::memory_order_acquire) == 1;
}

CWinThread* CHaldurArmDlg::StartWorker(AFX_THREADPROC proc)
{
    m_nLiveWorkers.fetch_add(1);
    CWinThread* worker = AfxBeginThread(proc, this);
    if (!worker)
        m_nLiveWorkers.fetch_sub(1);
    return worker;
}

void CHaldurArmDlg::WaitForWorkers()
{
    // A worker still running is told to stop and waited for; the wait keeps the windows
    // painting and runs the calls the worker makes into them meanwhile.
    if (m_nLiveWorkers.load() == 0)
        return;
    while (m_nLiveWorkers.load() > 0) {
        OnStop();
        ::Sleep(5);
    }
    std::atomic_ref<int>(m_bStop).store(0, std::memory_order_release);
}

void CHaldurArmDlg::OnStop()
{
    std::atomic_ref<int>(m_bStop).store(1, std::memory_order_release);
}

void CHaldurArmDlg::OnTimer(UINT_PTR nIDEvent)
{
    (void)nIDEvent;
    if (m_bNewStatus == 1) {
        for (UINT id : {IDS_STATUS_DELETION, IDS_STATUS_EXPORT, IDS_STATUS_LOADING, IDS_STATUS_CREATION}) {
            CString text;
            text.LoadString(id);
            if (m_strStatus == text)
                m_strBlinkText = text;
        }
    }
    if (m_strStatus.IsEmpty())
        m_strStatus = m_strBlinkText;
    else
        m_strStatus.Empty();
    UpdateData(FALSE);
    m_bNewStatus = 0;
}
