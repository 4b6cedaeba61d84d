/*
 * Runs the keyboard designer's main window: it builds the start state, paints the keyboard
 * picture, and routes key clicks, timers, drops and closing. OnInitDialog fills the multi-tap
 * groups and the short command labels from the tables above, creates the fonts and the red
 * background for new key faces, disables the project controls and resets the application's shared
 * data. It then opens a project named on the command line after a keyboard choice. Key clicks set
 * m_nSelectedKey and go to union mode or RefreshKeys, and TakeDropTarget reports which display or
 * key is hovered. OnOK and OnClose both pass through QueryClose, which offers to save unsaved
 * work.
 */
#include "stdafx.h"
#include "PlankorDlg.h"
#include "Plankor.h"
#include "ProgramStart.h"
#include "KeyboardSelect.h"

namespace {

// The About item of the system menu.
const UINT IDM_ABOUTBOX = 16;

// The controls disabled at start; a project opening enables them.
const int kProjectControls[] = {
    IDC_UNION_MODE, IDC_LAYER_LABEL, IDC_LAYER, IDC_MODIFY_PARAMETER, IDC_DELETE_KEY_FUNCTION,
    IDC_DELETE_LAYER_FUNCTIONS, IDC_ASSOCIATE_FUNCTION, IDC_EDIT_KEY, IDC_SAVE_PROJECT, IDC_SAVE_PROJECT_AS,
    IDC_SAVE_KEYBOARD_PRINTER, IDC_DELETE_KEY, IDC_OPTIONS, IDC_PRINT, IDC_FUNCTIONS_LABEL, IDC_FUNCTIONS,
    IDC_COMMANDS_DISK, IDC_COMMANDS_PRINTER,
};

// Multi-tap groups of the character keys ("0"-"9", ":").
const char* const kMultiTap[11][8] = {
    {"Spc", "=", "$", "%", "&", "\\", "/", "@"},
    {",", ":", ";", "'", "!", "?", "+", "-"},
    {"A", "B", "C", "a", "b", "c", "\xC3\xA0"},
    {"D", "E", "F", "d", "e", "f", "\xC3\xA8", "\xC3\xA9"},
    {"G", "H", "I", "g", "h", "i", "\xC3\xAC"},
    {"J", "K", "L", "j", "k", "l"},
    {"M", "N", "O", "m", "n", "o", "\xC3\xB2"},
    {"P", "Q", "R", "S", "p", "q", "r", "s"},
    {"T", "U", "V", "t", "u", "v", "\xC3\xB9"},
    {"W", "X", "Y", "Z", "w", "x", "y", "z"},
    {"_", "#", "(", ")", "[", "]", "<", ">"},
};

// The commands whose key faces use a short label, with the label's string id.
struct CommandLabel {
    // The command number, compared in text form: OnInitDialog formats it with %d into m_labelIds.
    int command;
    // String resource id of the short label, loaded into m_shortLabels at the same index as its
    // command.
    UINT text;
};
// The table has 46 entries. Because of the order in which they are added, entry i of m_labelIds is
// the command whose label is entry i of m_shortLabels.
const CommandLabel kCommandLabels[46] = {
    {11, 233},  {18, 234},  {24, 235},  {25, 236},  {27, 237},  {28, 238},  {30, 239},  {32, 240},
    {33, 241},  {43, 242},  {44, 243},  {47, 244},  {48, 245},  {51, 246},  {55, 247},  {58, 248},
    {59, 249},  {60, 250},  {61, 251},  {62, 252},  {105, 253}, {106, 254}, {107, 255}, {108, 256},
    {109, 257}, {110, 258}, {111, 259}, {113, 260}, {114, 261}, {116, 262}, {117, 263}, {119, 264},
    {122, 265}, {123, 266}, {124, 267}, {125, 268}, {126, 269}, {127, 270}, {128, 271}, {131, 272},
    {132, 273}, {133, 274}, {134, 275}, {146, 276}, {147, 277}, {150, 278},
};

void FillFont(LOGFONT& lf, int height, int weight, BYTE quality)
{
    // Zeroing first leaves every field not set here at zero, face name included, so callers copy
    // the face name in afterwards.
    memset(&lf, 0, sizeof(lf));
    // A negative height asks Windows for a character height rather than a cell height; the label
    // fonts use -90 and the function field -17.
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = 0;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
}

} // namespace

// Every key button in the IDC_KEY_FIRST to IDC_KEY_LAST range shares one click handler and one
// double-click handler, and each handler receives the control id.
BEGIN_MESSAGE_MAP(CPlankorDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CLOSE()
    ON_WM_CTLCOLOR()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_KEY_FIRST, IDC_KEY_LAST, &CPlankorDlg::OnKeyClicked)
    ON_CONTROL_RANGE(STN_DBLCLK, IDC_KEY_FIRST, IDC_KEY_LAST, &CPlankorDlg::OnKeyDoubleClicked)
    ON_BN_CLICKED(IDC_EDIT_KEY, &CPlankorDlg::OnEditKeyFace)
    ON_BN_CLICKED(IDC_DISPLAY_PICTURE, &CPlankorDlg::OnClickDisplay)
    ON_BN_CLICKED(IDC_OPEN_PROJECT, &CPlankorDlg::OnOpenProject)
    ON_BN_CLICKED(IDC_DELETE_KEY, &CPlankorDlg::OnDeleteKey)
    ON_BN_CLICKED(IDC_OPTIONS, &CPlankorDlg::OnOptions)
    ON_BN_CLICKED(IDC_PRINT, &CPlankorDlg::OnPrint)
    ON_BN_CLICKED(ID_HELP, &CPlankorDlg::OnHelp)
    ON_MESSAGE(WM_PRINT_CLOSED, &CPlankorDlg::OnPrintClosed)
    ON_MESSAGE(WM_DROP_FUNCTION, &CPlankorDlg::OnDropFunctionOnKey)
    ON_NOTIFY(NM_DBLCLK, IDC_FUNCTIONS, &CPlankorDlg::OnDblclkFunctionList)
    ON_BN_CLICKED(IDC_ASSOCIATE_FUNCTION, &CPlankorDlg::OnAssociateFunction)
    ON_BN_CLICKED(IDC_MODIFY_PARAMETER, &CPlankorDlg::OnModifyParameter)
    ON_BN_CLICKED(IDC_DELETE_KEY_FUNCTION, &CPlankorDlg::OnDeleteKeyFunction)
    ON_BN_CLICKED(IDC_DELETE_LAYER_FUNCTIONS, &CPlankorDlg::OnDeleteLayerFunctions)
    ON_BN_CLICKED(IDC_STATISTICS, &CPlankorDlg::OnStatisticsEnable)
    ON_MESSAGE(WM_KEY_SETTING, &CPlankorDlg::OnKeySetting)
    ON_WM_DROPFILES()
    ON_BN_CLICKED(IDC_NEW_PROJECT, &CPlankorDlg::OnCreateNewProject)
    ON_BN_CLICKED(IDC_SAVE_PROJECT, &CPlankorDlg::OnSaveProject)
    ON_BN_CLICKED(IDC_SAVE_PROJECT_AS, &CPlankorDlg::OnSaveProjectAs)
    ON_BN_CLICKED(IDC_COMMANDS_DISK, &CPlankorDlg::OnOpenCommandListOnDisk)
    ON_BN_CLICKED(IDC_COMMANDS_PRINTER, &CPlankorDlg::OnOpenCommandListOnPrinter)
    ON_BN_CLICKED(IDC_SAVE_KEYBOARD_PRINTER, &CPlankorDlg::OnSaveKeyboardOnPrinter)
    ON_BN_CLICKED(IDC_OPEN_DEFAULT_PROJECT, &CPlankorDlg::OnOpenDefaultProject)
    ON_CBN_SELCHANGE(IDC_LAYER, &CPlankorDlg::OnSelChangeLayer)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_FUNCTIONS, &CPlankorDlg::OnDrawFunctionListItem)
    ON_BN_CLICKED(IDC_UNION_MODE, &CPlankorDlg::OnUnionMode)
    ON_MESSAGE(WM_UNION_MERGE, &CPlankorDlg::OnUnionMerge)
    ON_MESSAGE(WM_UNION_SPLIT, &CPlankorDlg::OnUnionSplit)
    ON_MESSAGE(WM_UNION_END, &CPlankorDlg::OnUnionEnd)
END_MESSAGE_MAP()

CPlankorDlg::CPlankorDlg(CWnd* pParent) : CDialog(CPlankorDlg::IDD, pParent)
{
    // The three LOGFONTs hold defined values until OnInitDialog fills them through FillFont.
    memset(&m_lfFunction, 0, sizeof(m_lfFunction));
    memset(&m_lfLabel1, 0, sizeof(m_lfLabel1));
    memset(&m_lfLabel2, 0, sizeof(m_lfLabel2));
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CPlankorDlg::~CPlankorDlg()
{
    // Each slot is taken by reference, so it is reset to null after its rectangle is deleted;
    // empty slots are null and deleting them does nothing.
    for (CPreviewRect*& key : m_pKeyRects) {
        delete key;
        key = nullptr;
    }
    delete m_pDisplay;
    // The cell arrays are arrays, so they are released with delete[].
    delete[] m_pCellOwners;
    delete[] m_pCellSingle;
}

void CPlankorDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPEN_DEFAULT_PROJECT, m_btnOpenDefault);
    DDX_Control(pDX, IDC_NEW_PROJECT, m_btnNewProject);
    DDX_Control(pDX, IDC_OPEN_PROJECT, m_btnOpenProject);
    DDX_Control(pDX, IDC_SAVE_PROJECT, m_btnSaveProject);
    DDX_Control(pDX, IDC_SAVE_PROJECT_AS, m_btnSaveProjectAs);
    DDX_Control(pDX, IDC_SAVE_KEYBOARD_PRINTER, m_btnSaveKeyboard);
    DDX_Control(pDX, IDC_OPTIONS, m_btnOptions);
    DDX_Control(pDX, IDC_PRINT, m_btnPrint);
    DDX_Control(pDX, ID_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_EDIT_KEY, m_btnEditKey);
    DDX_Control(pDX, IDC_DELETE_KEY, m_btnDeleteKey);
    DDX_Control(pDX, IDC_UNION_MODE, m_btnUnionMode);
    DDX_Control(pDX, IDC_LAYER, m_comboLayer);
    DDX_Control(pDX, IDC_FUNCTIONS, m_listFunctions);
    DDX_Control(pDX, IDC_STATISTICS, m_checkStatistics);
    DDX_Text(pDX, IDC_PROJECT_NAME, m_strProjectName);
    DDX_Text(pDX, IDC_FUNCTION_TEXT, m_strFunctionText);
}

BOOL CPlankorDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        return TRUE;  // Enter never closes the main window
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CPlankorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CPlankorApp* app = PlankorApp();

    // 1. One instance only.
    m_nCurrentLayer = 0;
    m_bStatisticsOnFifthPanel = 1;
    EnforceSingleInstance(PLANKOR_MUTEX_NAME, WM_PLANKOR_INSTANCE);

    // 2. Edition marks stay hidden.
    for (int id : {IDC_VERSION_GROUP, IDC_VERSION_LABEL, IDC_BETA_LABEL, IDC_DEMO_LABEL})
        GetDlgItem(id)->ShowWindow(SW_HIDE);

    // 3. Multi-tap groups and command labels.
    for (int g = 0; g < 11; ++g) {
        // Each group is emptied before filling. Rows shorter than eight are padded with null
        // pointers by the table's initialiser, and the null check skips them, so a row of six
        // texts gives a group of six.
        m_multiTap[g].RemoveAll();
        for (const char* text : kMultiTap[g])
            if (text)
                m_multiTap[g].Add(text);
    }
    m_labelIds.RemoveAll();
    m_shortLabels.RemoveAll();
    for (const CommandLabel& l : kCommandLabels) {
        CString id, text;
        id.Format("%d", l.command);
        text.LoadString(l.text);
        m_labelIds.Add(id);
        m_shortLabels.Add(text);
    }

    // 4. Union Mode: its picture above the caption, on the dialog's background.
    m_btnUnionMode.SetFlat(FALSE);
    m_btnUnionMode.SetAlign(CButtonST::ST_ALIGN_VERT);
    m_btnUnionMode.SetBitmaps(IDB_UNION_MODE, RGB(192, 192, 192));
    m_btnUnionMode.DrawTransparent();

    // 5. Label fonts.
    FillFont(m_lfLabel1, -90, FW_NORMAL, DRAFT_QUALITY);
    strcpy(m_lfLabel1.lfFaceName, "Arial");
    m_fontLabel1.CreateFontIndirect(&m_lfLabel1);
    // The second label font starts as a copy of the first, so both fonts are created identical.
    m_lfLabel2 = m_lfLabel1;
    m_fontLabel2.CreateFontIndirect(&m_lfLabel2);

    // 6. No project.
    m_bModified = 0;
    m_bDefaultProjectOpen = 0;
    m_strKeyboardCopyPath.Empty();
    m_strCommandCopyPath.Empty();
    m_strArchivePath.Empty();

    // 7. Cursors.
    m_hDragCursor = app->LoadCursor(IDC_CURSOR_LIST_DRAG);
    m_hArrowCursor = app->LoadStandardCursor(IDC_ARROW);

    // 8. Layer chooser.
    for (UINT id : {IDS_LAYER_NORMAL1, IDS_LAYER_NORMAL2, IDS_LAYER_PROGRAMMING1, IDS_LAYER_PROGRAMMING2}) {
        CString text;
        text.LoadString(id);
        m_comboLayer.AddString(text);
    }
    m_comboLayer.SetCurSel(0);

    // 9. Available Functions: the description, and the command's Id in a hidden column.
    CString functions;
    functions.LoadString(IDS_FUNCTIONS_COLUMN);
    m_listFunctions.InsertColumn(0, functions, LVCFMT_LEFT, 146);
    m_listFunctions.InsertColumn(1, "Id", LVCFMT_LEFT, 0);

    // 10. Start state.
    m_bErasePictureArea = 0;
    m_nDisplayState = -1;
    for (int id : kProjectControls)
        GetDlgItem(id)->EnableWindow(FALSE);

    // 11. The shared data area.
    app->m_bUnionSelection = 0;
    app->m_nKeyboardModel = NO_KEYBOARD_MODEL;
    app->m_bDraggingFunction = 0;
    app->m_bPrintWindowOpen = 0;
    app->m_bUnionModeActive = 0;
    m_bShowKeyboardPicture = 0;
    m_keyboardPicture.DeleteObject();
    m_keyboardPicture.LoadBitmap(IDB_NO_KEYBOARD_PICTURE);  // none of this id: stays empty
    m_nSelectedKey = 1;
    m_nKeyShownLast = 1;
    m_bUnionWindowOpen = 0;
    m_bResourcePicture = TRUE;
    m_bModifiedPicture = FALSE;
    app->m_bShowKeyboardImage = 1;
    app->m_bAutoSave = 0;
    app->m_nAutoSaveMinutes = 1;
    app->m_bUsePrinterDatabase = 0;
    app->m_strPrinterDatabasePath.Empty();
    app->m_bMultipleWriting = 1;

    // 12. Button looks.
    for (CxShadeButton* b : {&m_btnSaveKeyboard, &m_btnSaveProjectAs, &m_btnSaveProject, &m_btnOpenProject,
                             &m_btnOpenDefault, &m_btnNewProject})
        b->SetShade(6, 1, 10, 0, 0);
    m_btnOptions.SetIcon(IDI_OPTIONS_BUTTON, 34, 35, TRUE);
    m_btnPrint.SetIcon(IDI_PRINT_BUTTON, 24, 27, TRUE);
    m_btnHelp.SetIcon(IDI_HELP_BUTTON, 24, 27, TRUE);
    m_btnEditKey.SetIcon(IDI_EDIT_KEY, 30, 31, TRUE);
    m_btnDeleteKey.SetIcon(IDI_DELETE_KEY, 30, 31, TRUE);

    // 13. Function field font.
    FillFont(m_lfFunction, -17, FW_BOLD, ANTIALIASED_QUALITY);
    strcpy(m_lfFunction.lfFaceName, "MS Sans Serif");
    m_fontFunction.CreateFontIndirect(&m_lfFunction);
    // The font is sent to the function field as a handle; m_fontFunction is a member, so the font
    // lasts as long as the dialog that shows it.
    GetDlgItem(IDC_FUNCTION_TEXT)->SendMessage(WM_SETFONT, (WPARAM)m_fontFunction.GetSafeHandle(), TRUE);

    // 14. Default key background: 165 x 165 of pure red.
    {
        CClientDC dc(this);
        app->m_defaultKeyBackground.DeleteObject();
        // The bitmap is made compatible with the window's screen DC, so key faces can draw it
        // without conversion.
        app->m_defaultKeyBackground.CreateCompatibleBitmap(&dc, 165, 165);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(&app->m_defaultKeyBackground);
        CBrush red(RGB(255, 0, 0));
        CRect all(0, 0, 165, 165);
        mem.FillRect(&all, &red);
        // The old bitmap is selected back before the memory DC ends with the block, so the
        // background bitmap is not left selected in a destroyed DC and can be selected elsewhere.
        mem.SelectObject(old);
        // Marks the background as the plain fill rather than a loaded picture.
        app->m_bBackgroundIsPicture = 0;
    }

    // 15. "About" in the system menu.
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString about;
        about.LoadString(IDS_ABOUTBOX);
        if (!about.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }

    // 16. A project named on the command line. The archive does not record its model, so the
    // user chooses the keyboard first, as for Open Project; without a choice the project
    // would be checked against no model and always refused. A cancelled choice, or a file
    // that cannot be opened (reported by the project open), leaves the start state.
    if (!app->m_strProjectPath.IsEmpty()) {
        app->m_bOffer102Keys = 0;
        CKeyboardSelect select(nullptr);
        if (select.DoModal() == IDOK)
            OpenProject(app->m_strProjectPath, 1);
        else
            app->m_nKeyboardModel = NO_KEYBOARD_MODEL;
    }
    return TRUE;
}

void CPlankorDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of a system command, so they are masked off: IDM_ABOUTBOX,
    // 16, passes the mask unchanged.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        ShowAboutBox();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CPlankorDlg::OnDestroy()
{
    // Ends any help session of this window before the window goes.
    WinHelp(0L, HELP_QUIT);
    // The background of new key faces that ResetKeyboardOptions made goes with the window.
    PlankorApp()->m_defaultKeyBackground.DeleteObject();
    CDialog::OnDestroy();
}

void CPlankorDlg::OnPaint()
{
    CPaintDC dc(this);
    // The fill comes first, so a picture drawn below lands on top of it, and with the picture off
    // the old one is wiped from the area.
    if (m_bErasePictureArea == 1) {
        CRect area(0, 50, 755, 608);
        dc.FillSolidRect(&area, ::GetSysColor(COLOR_BTNFACE));
    }
    CMaskedBitmap emblem;
    // If the emblem fails to load, nothing is drawn; its white pixels are left transparent.
    if (emblem.LoadBitmap(IDB_EMBLEM))
        emblem.DrawTransparent(&dc, 990, 435, RGB(255, 255, 255));
    if (m_bShowKeyboardPicture == 1 && m_keyboardPicture.GetSafeHandle())
        m_keyboardPicture.DrawTransparent(&dc, m_catalogue.IsCurrentModel(8) ? 100 : 0, 50, RGB(255, 0, 255));

    // CDialog::OnPaint runs only when the helper returns false.
    if (!DrawIconWhenMinimized(this, dc, m_hIcon))
        CDialog::OnPaint();
}

HCURSOR CPlankorDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

HBRUSH CPlankorDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Only the function text field has its text colour changed; every control gets the base class
    // brush.
    if (pWnd != nullptr && pWnd->GetDlgCtrlID() == IDC_FUNCTION_TEXT)
        pDC->SetTextColor(RGB(156, 60, 156));
    return hbr;
}

void CPlankorDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    // While a function from the list is being dragged, each move over the window sets the drag
    // cursor again.
    if (PlankorApp()->m_bDraggingFunction == 1)
        ::SetCursor(m_hDragCursor);
    CDialog::OnMouseMove(nFlags, point);
}

void CPlankorDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Releasing the button ends the drag, so later moves keep the normal cursor.
    if (PlankorApp()->m_bDraggingFunction == 1)
        PlankorApp()->m_bDraggingFunction = 0;
    CDialog::OnLButtonUp(nFlags, point);
}

void CPlankorDlg::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent) {
    case 1:
        // Auto-save in place, silently. Only a project that has a file of its own and unsaved
        // changes is written; a failure leaves it modified, so closing still asks.
        if (m_bModified && !m_strProjectName.IsEmpty() && !m_strProjectPath.IsEmpty() && SaveProject(0))
            m_bModified = 0;
        break;
    case 2:
        // Timer 2 drives the animation of the selected key.
        AnimateSelectedKey();
        break;
    case 3:
        // Timer 3 stops itself on the first tick after the printer database option is on; until
        // then each tick goes to the base class.
        if (PlankorApp()->m_bUsePrinterDatabase) {
            KillTimer(3);
            return;
        }
        CDialog::OnTimer(nIDEvent);
        break;
    default:
        CDialog::OnTimer(nIDEvent);
        break;
    }
}

LRESULT CPlankorDlg::OnPrintClosed(WPARAM, LPARAM)
{
    // The print window's closing message re-enables the Print button.
    GetDlgItem(IDC_PRINT)->EnableWindow(TRUE);
    return 0;
}

int CPlankorDlg::TakeDropTarget()
{
    // The result is 0 for the display, 1 to the key count for a key, and -1 when nothing is
    // hovered. The display wins over keys, and among keys the lowest number wins: with keys 3 and
    // 5 hovered, the result is 3.
    int target = -1;
    if (m_pDisplay && m_pDisplay->m_bHovered)
        target = 0;
    // Only slots below both the key count and MAX_KEY_RECTS are read, so a key count larger than
    // the array stays within it.
    const int live = std::min(m_nKeyCount, MAX_KEY_RECTS);
    for (int n = 1; n <= live && target < 0; ++n)
        if (m_pKeyRects[n - 1] && m_pKeyRects[n - 1]->m_bHovered)
            target = n;
    // Every hovered flag is cleared after the choice, whichever won, so a later drop does not see
    // a stale hover.
    if (m_pDisplay)
        m_pDisplay->m_bHovered = 0;
    for (int n = 1; n <= live; ++n)
        if (m_pKeyRects[n - 1])
            m_pKeyRects[n - 1]->m_bHovered = 0;
    return target;
}

void CPlankorDlg::OnKeyClicked(UINT nID)
{
    // Key selection: the selected key's function display comes with the function
    // assignment.
    m_nSelectedKey = (int)nID - 149;
    if (PlankorApp()->m_bUnionModeActive)
        OnUnionKeyClick();
    else
        RefreshKeys(FALSE);
}

BOOL CPlankorDlg::QueryClose()
{
    // With no unsaved changes the window closes without asking.
    if (m_bModified == 0)
        return TRUE;
    CString text, caption;
    text.LoadString(IDS_SAVE_BEFORE_EXIT);
    caption.LoadString(IDS_CAPTION);
    const int answer = MessageBox(text, caption, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL)
        return FALSE;
    // No closes without saving. Yes with no project name also closes unsaved, because, as with
    // auto-save, a project without a name is not written.
    if (answer == IDNO || m_strProjectName.IsEmpty())
        return TRUE;
    // A successful save clears the modified flag and tells the user. After a failed save the user
    // chooses whether to close anyway (Yes) or stay.
    if (SaveProject(0)) {
        m_bModified = 0;
        text.LoadString(IDS_SAVED);
        MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
        return TRUE;
    }
    text.LoadString(IDS_SAVE_FAILED_CONTINUE);
    return MessageBox(text, caption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

void CPlankorDlg::OnOK()
{
    // A refused close keeps the window open with its project and changes intact.
    if (QueryClose())
        CDialog::OnOK();
}

void CPlankorDlg::OnClose()
{
    if (QueryClose())
        CDialog::OnClose();
}
