/*
 * Runs the launcher's main window: picture buttons for up to four programs and help, a preview
 * picture and a description that follow the hovered button, launching through ShellExecute, and a
 * background update check. Each CHoverButtonST marks itself hovered and posts WM_BUTTON_HOVER to
 * the main window, whose handler reads and clears those marks. A 10 ms timer starts UpdateThread
 * on its first tick and afterwards polls the flags the worker sets, showing a balloon once an
 * update is found. The destructor waits for the worker, because it writes into this object.
 */
#include "stdafx.h"
#include "QuesselDlg.h"
#include "AboutDlg.h"
#include "ProgramStart.h"
#include "Quessel.h"

namespace {

// The only timer the window sets; it drives both the start of the update worker and the wait for
// its result.
constexpr UINT_PTR kUpdateTimer = 1;

// The settings of the update check; empty texts when missing.
CString ReadSetting(HKEY key, LPCTSTR name)
{
    char buffer[1024] = {0};
    // As in the about box, one byte is held back so the text always ends in a terminator.
    DWORD type = 0, size = sizeof(buffer) - 1;
    if (::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return CString();
    return CString(buffer);
}

bool KeyExists(LPCTSTR path)
{
    HKEY key = nullptr;
    // Existence is tested with create and set rights too, so a key that can't be opened that way
    // counts as missing.
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

}  // namespace

// ---- the launcher's picture button ------------------------------------------------------

BEGIN_MESSAGE_MAP(CHoverButtonST, CButtonST)
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CHoverButtonST::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // While a button has its own cursor, the hover is neither recorded nor posted, so the preview
    // doesn't follow that button.
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    m_bHovered = TRUE;
    // The message is posted, not sent, so the handler runs later from the queue and sees this flag
    // already set.
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_BUTTON_HOVER, 0, 0);
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

// ---- main window ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQuesselDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BTN_MURVANT, &CQuesselDlg::OnLaunchMurvant)
ON_BN_CLICKED(IDC_BTN_HALDURXG, &CQuesselDlg::OnLaunchHaldurXG)
ON_BN_CLICKED(IDC_BTN_PLANKOR, &CQuesselDlg::OnLaunchPlankor)
ON_BN_CLICKED(IDC_BTN_GRAVIK, &CQuesselDlg::OnLaunchGravik)
ON_BN_CLICKED(IDC_BTN_HELP, &CQuesselDlg::OnHelp)
ON_STN_CLICKED(IDC_PREVIEW2, &CQuesselDlg::OnPreview2Clicked)
ON_WM_TIMER()
ON_MESSAGE(WM_BUTTON_HOVER, &CQuesselDlg::OnProgramButtonHover)
END_MESSAGE_MAP()

CQuesselDlg::CQuesselDlg(CWnd* pParent) : CDialog(IDD_QUESSEL_DIALOG, pParent)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

// The wait is a 10 ms polling loop and only happens if the timer actually started the worker;
// returning earlier would let UpdateThread write flags into a destroyed object.
CQuesselDlg::~CQuesselDlg()
{
    // The update worker uses this object until it has finished.
    if (m_bUpdateStarted && m_pUpdateThread)
        while (!m_bUpdateFinished) ::Sleep(10);
}

void CQuesselDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Control(pDX, IDC_PREVIEW2, m_preview2);
    DDX_Control(pDX, IDC_PREVIEW3, m_preview3);
    DDX_Control(pDX, IDC_BTN_MURVANT, m_btnMurvant);
    DDX_Control(pDX, IDC_BTN_HALDURXG, m_btnHaldurXG);
    DDX_Control(pDX, IDC_BTN_PLANKOR, m_btnPlankor);
    DDX_Control(pDX, IDC_BTN_GRAVIK, m_btnGravik);
    DDX_Control(pDX, IDC_BTN_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_DESCRIPTION, m_description);
}

BOOL CQuesselDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    EnforceSingleInstance(QUESSEL_SINGLE_INSTANCE_NAME, WM_QUESSEL_SINGLE_INSTANCE);

    GetDlgItem(IDC_GROUP)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_LABEL1)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_LABEL2)->ShowWindow(SW_HIDE);
    m_preview.LoadFromResource(IDB_PIC_START);
    m_preview3.ShowWindow(SW_HIDE);
    m_preview2.ShowWindow(SW_HIDE);

    const COLORREF grey = RGB(192, 192, 192);
    struct Face {
        CHoverButtonST& button;
        UINT bitmap;
    } faces[] = {{m_btnMurvant, IDB_BTN_MURVANT}, {m_btnHaldurXG, IDB_BTN_HALDURXG}, {m_btnPlankor, IDB_BTN_PLANKOR},
                 {m_btnGravik, IDB_BTN_GRAVIK},   {m_btnHelp, IDB_BTN_HELP}};
    for (Face& f : faces) {
        f.button.SetBitmaps(f.bitmap, grey);
        f.button.DrawTransparent(FALSE);
    }

    m_description.SetBackColor(grey);
    m_description.SetTextColor(RGB(0, 0, 0));
    m_descriptionFont.CreatePointFont(100, "Verdana");
    m_description.SetFont(&m_descriptionFont, TRUE);

    // A program is installed when its key exists.
    struct Program {
        const char* word;
        CWnd& button;
    } programs[] = {{"Murvant", m_btnMurvant}, {"HaldurXG", m_btnHaldurXG}, {"Plankor", m_btnPlankor}, {"Gravik", m_btnGravik}};
    // A button whose program key is absent is hidden, so it can't be clicked or hovered.
    for (Program& p : programs)
        if (!KeyExists(CString(QUESSEL_KEY "\\") + p.word)) p.button.ShowWindow(SW_HIDE);

    CString about;
    about.LoadString(IDS_ABOUTBOX);
    // The about entry is appended only when the system menu exists and the string resource is not
    // empty; OnSysCommand answers IDM_ABOUTBOX only through this entry.
    if (CMenu* menu = GetSystemMenu(FALSE); menu && !about.IsEmpty()) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }

    LoadUpdateSettings();
    // Admin mode needs the command line to equal the switch exactly: "-R48" matches, while "-R48
    // x" or an empty command line does not.
    m_bAdminMode = theApp.m_strCommandLine == QUESSEL_ADMIN_SWITCH ? 1 : 0;
    // The flags are reset before the timer exists, because its first tick reads m_bUpdateStarted.
    m_bUpdateStarted = 0;
    m_bUpdateFinished = 0;
    m_bUpdateFound = 0;
    SetTimer(kUpdateTimer, 10, nullptr);
    return TRUE;
}

void CQuesselDlg::LoadUpdateSettings()
{
    HKEY settings = nullptr;
    // Without the key, every setting keeps the value it had before this call.
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, QUESSEL_UPDATE_KEY, 0, KEY_READ, &settings) != ERROR_SUCCESS) return;
    m_strServer = ReadSetting(settings, "Server");
    m_strUser = ReadSetting(settings, "User");
    m_strPassword = ReadSetting(settings, "Password");
    m_strAdminServer = ReadSetting(settings, "AdminServer");
    m_strAdminUser = ReadSetting(settings, "AdminUser");
    m_strAdminPassword = ReadSetting(settings, "AdminPassword");
    ::RegCloseKey(settings);
}

void CQuesselDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The low four bits of a system command are reserved for the system, so they are masked off
    // before comparing.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CQuesselDlg::OnPaint()
{
    CPaintDC dc(this);
    CBitmap background;
    // The background is copied at its own size from the top-left corner, and only when the bitmap
    // loads.
    if (background.LoadBitmap(IDB_BACKGROUND)) {
        BITMAP bm{};
        background.GetBitmap(&bm);
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap* old = memory.SelectObject(&background);
        dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }
    DrawIconWhenMinimized(this, dc, m_hIcon);
}

HCURSOR CQuesselDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

LRESULT CQuesselDlg::OnProgramButtonHover(WPARAM, LPARAM)
{
    struct Entry {
        CHoverButtonST& button;
        const char* selector;
    } order[] = {{m_btnMurvant, "A"}, {m_btnHaldurXG, "B"}, {m_btnPlankor, "C"}, {m_btnGravik, "E"}, {m_btnHelp, "D"}};
    // When several buttons are flagged, the last one in this order wins; when none is flagged,
    // m_strHover keeps its previous selector and the same preview is loaded again.
    for (Entry& e : order)
        if (e.button.m_bHovered) m_strHover = e.selector;
    struct Show {
        const char* selector;
        UINT picture;
        UINT text;
    } shows[] = {{"A", IDB_PIC_MURVANT, IDS_DESC_MURVANT},
                 {"B", IDB_PIC_HALDURXG, IDS_DESC_HALDURXG},
                 {"C", IDB_PIC_PLANKOR, IDS_DESC_PLANKOR},
                 {"E", IDB_PIC_GRAVIK, IDS_DESC_GRAVIK},
                 {"D", IDB_PIC_HELP, IDS_DESC_HELP}};
    CString text;
    // A selector that matches no entry, such as the initial empty one, leaves the picture as it is
    // and the description blank.
    for (Show& s : shows)
        if (m_strHover == s.selector) {
            m_preview.LoadFromResource(s.picture);
            text.LoadString(s.text);
        }
    m_description.SetWindowText(text);
    // The flags are cleared so that the next hover message reports only buttons hovered after this
    // one.
    for (Entry& e : order) e.button.m_bHovered = FALSE;
    return 0;
}

void CQuesselDlg::Launch(const CString& folder, UINT fileString)
{
    CString file;
    file.LoadString(fileString);
    // The set's programs have no ".exe" on this system.
    if (file.GetLength() > 4 && file.Right(4).CompareNoCase(".exe") == 0) file = file.Left(file.GetLength() - 4);
    INT_PTR result = reinterpret_cast<INT_PTR>(::ShellExecute(nullptr, "open", file, nullptr, folder, SW_SHOWNORMAL));
    // ShellExecute returns a value above 32 on success; smaller values are error codes, mapped
    // below to messages, with any unlisted code shown as the generic one.
    if (result > 32) return;
    UINT message;
    switch (result) {
    case 0: message = IDS_SHELL_OOM; break;
    case 2: message = IDS_SHELL_FNF; break;
    case 3: message = IDS_SHELL_PNF; break;
    case 5: message = IDS_SHELL_ACCESSDENIED; break;
    case 8: message = IDS_SHELL_NOMEMORY; break;
    case 27: message = IDS_SHELL_ASSOCINCOMPLETE; break;
    case 31: message = IDS_SHELL_NOASSOC; break;
    case 32: message = IDS_SHELL_DLLNOTFOUND; break;
    default: message = IDS_SHELL_GENERIC; break;
    }
    CString text, caption;
    text.LoadString(message);
    caption.LoadString(IDS_ERROR_CAPTION);
    MessageBox(text, caption, MB_OK | MB_ICONERROR);
}

void CQuesselDlg::OnLaunchMurvant() { Launch(GetProgramFolder() + "\\Murvant", IDS_EXE_MURVANT); }
void CQuesselDlg::OnLaunchHaldurXG() { Launch(GetProgramFolder() + "\\HaldurXG", IDS_EXE_HALDURXG); }
void CQuesselDlg::OnLaunchPlankor() { Launch(GetProgramFolder() + "\\Plankor", IDS_EXE_PLANKOR); }
void CQuesselDlg::OnLaunchGravik() { Launch(GetProgramFolder() + "\\Gravik", IDS_EXE_GRAVIK); }
void CQuesselDlg::OnHelp() { Launch(GetProgramFolder(), IDS_HELP_FILE); }
void CQuesselDlg::OnPreview2Clicked() {}

void CQuesselDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kUpdateTimer) {
        // The first tick only starts the worker; later ticks do nothing until the worker sets
        // m_bUpdateFinished.
        if (!m_bUpdateStarted) {
            m_bUpdateStarted = 1;
            m_pUpdateThread = AfxBeginThread(UpdateThread, this);
        } else if (m_bUpdateFinished) {
            if (m_bUpdateFound) {
                CString title, text;
                title.LoadString(IDS_BALLOON_TITLE);
                text.LoadString(IDS_BALLOON_TEXT);
                CRect r;
                m_btnGravik.GetWindowRect(&r);
                // The balloon is anchored 77 pixels right of and 18 pixels below the Gravik
                // button's top-left corner in screen coordinates.
                CBalloonHelp::LaunchBalloon(title, text, CPoint(r.left + 77, r.top + 18), IDI_INFORMATION,
                                            CBalloonHelp::unSHOW_CLOSE_BUTTON, nullptr, "", 4000);
            }
            // With the timer killed, the check and the balloon happen once per window.
            KillTimer(kUpdateTimer);
        }
    }
    CDialog::OnTimer(nIDEvent);
}

UINT UpdateThread(LPVOID pParam)
{
    auto* dlg = static_cast<CQuesselDlg*>(pParam);
    SetThreadLanguage();
    // m_bUpdateFound is set before m_bUpdateFinished because the timer reads the found flag as
    // soon as it sees the finished flag; only a result of 1 counts as an update.
    if (dlg->CheckForUpdates() == 1) dlg->m_bUpdateFound = 1;
    dlg->m_bUpdateFinished = 1;
    return 0;
}
