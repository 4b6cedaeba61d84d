/*
 * Runs the options dialog over the application object. OnInitDialog copies the application's
 * settings into the controls and into the dialog's own copy of the default key background. The
 * button handlers edit that copy, switch the printer database connection or run the password
 * dialog. OnOK writes the controls back to the application. The printer database differs:
 * SwitchPrinterDatabase changes the application's connection and path at once, before OK, and
 * nothing here undoes that on Cancel. Each handler that replaces the key background builds a
 * kKeySize square bitmap, either filled with one colour or stretched from a .bmp file.
 */
#include "stdafx.h"

#include "OptionsDialog.h"

#include "DbValidation.h"
#include "KeyboardSelect.h"
#include "OptionsPassword.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "ProjectSupport.h"
#include "SelectPrinter.h"

namespace {

// Side in pixels of the key background bitmap that OnKeyColor and OnKeyImage build; an image file
// of any size is stretched to it.
const int kKeySize = 165;

// The colour choice for the key background, full-open, starting on `colour`: the chosen
// colour, FALSE when none was chosen.
BOOL PickKeyColour(COLORREF& colour)
{
    // The dialog opens on `colour`, so a key that already has one solid colour starts with that
    // colour selected.
    CColorDialog dialog(colour, CC_FULLOPEN, nullptr);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    colour = dialog.GetColor();
    return TRUE;
}

// The part of a path after its last "\".
CString AfterLastBackslash(const CString& path)
{
    // ReverseFind gives -1 when there is no backslash, so Mid starts at 0 and the whole path comes
    // back; "C:\db\Register.db" gives "Register.db".
    return path.Mid(path.ReverseFind('\\') + 1);
}

} // namespace

void CopyKeyBitmap(CBitmap& from, CBitmap& to)
{
    // `to` is emptied first, so an empty or uncopyable source leaves it empty rather than holding
    // its old bitmap.
    to.DeleteObject();
    if (!from.GetSafeHandle())
        return;
    // CopyImage with zero sizes and no flags makes a new bitmap of the same size, so `from` and
    // `to` hold separate handles that can be deleted independently.
    if (HANDLE copy = ::CopyImage(from.GetSafeHandle(), IMAGE_BITMAP, 0, 0, 0))
        to.Attach((HBITMAP)copy);
}

// Checks every pixel with GetPixel and stops at the first one that differs from the top-left
// pixel; `colour` is written only when all match. A missing or zero-sized bitmap gives FALSE.
BOOL IsUniformBitmap(CBitmap& bitmap, COLORREF& colour)
{
    BITMAP bm = {};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return FALSE;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // GetPixel needs the bitmap selected into a DC; the previous bitmap is put back before the DC
    // is destroyed.
    CBitmap* old = dc.SelectObject(&bitmap);
    const COLORREF first = dc.GetPixel(0, 0);
    BOOL uniform = TRUE;
    for (int y = 0; y < bm.bmHeight && uniform; ++y)
        for (int x = 0; x < bm.bmWidth && uniform; ++x)
            uniform = dc.GetPixel(x, y) == first;
    dc.SelectObject(old);
    if (uniform)
        colour = first;
    return uniform;
}

BEGIN_MESSAGE_MAP(COptionsDialog, CDialog)
    ON_BN_CLICKED(IDC_AUTO_SAVE, &COptionsDialog::OnAutoSave)
    ON_BN_CLICKED(IDC_USE_PRINTER_DATABASE, &COptionsDialog::OnUsePrinterDatabase)
    ON_BN_CLICKED(IDC_DATABASE_ON_DISK, &COptionsDialog::OnDatabaseOnDisk)
    ON_BN_CLICKED(IDC_DATABASE_ON_PRINTER, &COptionsDialog::OnDatabaseOnPrinter)
    ON_BN_CLICKED(IDC_KEY_COLOR, &COptionsDialog::OnKeyColor)
    ON_BN_CLICKED(IDC_KEY_IMAGE, &COptionsDialog::OnKeyImage)
    ON_BN_CLICKED(IDC_INSERT_PASSWORD, &COptionsDialog::OnInsertPassword)
    ON_BN_CLICKED(IDC_MODIFY_PASSWORD, &COptionsDialog::OnModifyPassword)
END_MESSAGE_MAP()

COptionsDialog::COptionsDialog(CWnd* pParent) : CDialog(COptionsDialog::IDD, pParent) {}

COptionsDialog::~COptionsDialog() = default;

void COptionsDialog::DoDataExchange(CDataExchange* pDX)
{
    // Only the database name is exchanged as data; every other control is read or set directly
    // through its member, so UpdateData moves m_strDatabaseName alone.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODIFY_PASSWORD, m_btnModifyPassword);
    DDX_Control(pDX, IDC_INSERT_PASSWORD, m_btnInsertPassword);
    DDX_Control(pDX, IDC_MULTIPLE_WRITING, m_checkMultipleWriting);
    DDX_Control(pDX, IDC_KEY_IMAGE, m_btnKeyImage);
    DDX_Control(pDX, IDC_KEY_COLOR, m_btnKeyColor);
    DDX_Control(pDX, IDC_DATABASE_ON_PRINTER, m_btnOnPrinter);
    DDX_Control(pDX, IDC_DATABASE_ON_DISK, m_btnOnDisk);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_USE_PRINTER_DATABASE, m_checkUseDatabase);
    DDX_Control(pDX, IDC_SHOW_KEYBOARD_IMAGE, m_checkShowImage);
    DDX_Control(pDX, IDC_AUTO_SAVE, m_checkAutoSave);
    DDX_Control(pDX, IDC_KEY_PREVIEW, m_keyPreview);
    DDX_Control(pDX, IDC_AUTO_SAVE_MINUTES, m_editMinutes);
    DDX_Control(pDX, IDC_AUTO_SAVE_SPIN, m_spinMinutes);
    DDX_Text(pDX, IDC_DATABASE_NAME, m_strDatabaseName);
}

BOOL COptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CPlankorApp* app = PlankorApp();

    for (CxShadeButton* b : {&m_btnOnDisk, &m_btnOnPrinter, &m_btnKeyColor, &m_btnKeyImage, &m_btnInsertPassword,
                             &m_btnModifyPassword})
        b->SetShade(1, 1, 10, 0, 0);
    for (CxShadeButton* c : {&m_checkShowImage, &m_checkAutoSave, &m_checkUseDatabase, &m_checkMultipleWriting}) {
        c->SetIcon(IDI_CHECK_CLEARED, BS_RIGHT, IDI_CHECK_PRESSED);
        c->SetShade(1, 8, 10, 0, 0);
    }
    m_btnOK.SetShade(6, 1, 10, 0, 0);
    m_btnCancel.SetShade(6, 1, 10, 0, 0);

    // GetWindowRect gives screen coordinates and MoveWindow takes parent client coordinates, so
    // after the conversion the only change is one extra pixel of height.
    CRect preview;
    m_keyPreview.GetWindowRect(&preview);
    ScreenToClient(&preview);
    preview.bottom += 1;
    m_keyPreview.MoveWindow(&preview);

    // The application's flags are compared with 1, so only the value 1 checks a box.
    m_checkShowImage.SetCheck(app->m_bShowKeyboardImage == 1 ? BST_CHECKED : BST_UNCHECKED);
    m_checkAutoSave.SetCheck(app->m_bAutoSave == 1 ? BST_CHECKED : BST_UNCHECKED);
    m_checkUseDatabase.SetCheck(app->m_bUsePrinterDatabase == 1 ? BST_CHECKED : BST_UNCHECKED);

    m_spinMinutes.SetBuddy(&m_editMinutes);
    m_spinMinutes.SetDecimalPlaces(0);
    // The interval runs from 1 to 10 minutes in steps of 1. It shows 1 unless auto-save is on, and
    // then shows the application's stored minutes.
    m_spinMinutes.SetRangeAndDelta(1, 10, 1);
    m_spinMinutes.SetPos(1.0);
    if (m_checkAutoSave.GetCheck() == BST_CHECKED)
        m_spinMinutes.SetPos((double)app->m_nAutoSaveMinutes);
    // Called directly so the auto-save label, edit and spin are enabled or greyed to match the
    // check state just set.
    OnAutoSave();

    EnableDatabaseControls(m_checkUseDatabase.GetCheck() == BST_CHECKED);
    // The name shown is the file part of the stored path, or empty when the option is off; OnOK
    // treats an empty name as the option being off.
    m_strDatabaseName = m_checkUseDatabase.GetCheck() == BST_CHECKED ? AfterLastBackslash(app->m_strPrinterDatabasePath)
                                                                      : CString();

    // The dialog edits its own copy, so the application's default background changes only in OnOK.
    CopyKeyBitmap(app->m_defaultKeyBackground, m_keyBackground);
    m_bBackgroundIsPicture = app->m_bBackgroundIsPicture;
    ShowKeyBackground();

    m_checkMultipleWriting.SetCheck(app->m_bMultipleWriting == 1 ? BST_CHECKED : BST_UNCHECKED);

    // The password buttons need both a display keyboard and m_bPasswordKeyPresent, which the
    // caller must set before DoModal.
    const BOOL withDisplay = m_catalogue.IsDisplayKeyboard();
    m_btnInsertPassword.EnableWindow(withDisplay && m_bPasswordKeyPresent == 1);
    m_btnModifyPassword.EnableWindow(withDisplay && m_bPasswordKeyPresent == 1);

    // For a touch keyboard these controls are greyed, but OnOK still writes the multiple-writing
    // state and the key background back.
    if (m_catalogue.IsTouchKeyboard())
        for (int id : {IDC_MULTIPLE_WRITING, IDC_KEY_COLOR, IDC_KEY_IMAGE, IDC_KEY_PREVIEW_LABEL})
            GetDlgItem(id)->EnableWindow(FALSE);

    // Pushes m_strDatabaseName into its edit; returning TRUE lets the framework place the focus.
    UpdateData(FALSE);
    return TRUE;
}

BOOL COptionsDialog::PreTranslateMessage(MSG* pMsg)
{
    // The callback reaches the protected OnOK through the dialog pointer; when EnterMeansOK
    // reports the message handled, the normal translation is skipped.
    if (EnterMeansOK(this, pMsg, [](CDialog* d) { static_cast<COptionsDialog*>(d)->OnOK(); }))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void COptionsDialog::OnAutoSave()
{
    const BOOL on = m_checkAutoSave.GetCheck() == BST_CHECKED;
    for (int id : {IDC_AUTO_SAVE_LABEL, IDC_AUTO_SAVE_MINUTES_LABEL, IDC_AUTO_SAVE_MINUTES, IDC_AUTO_SAVE_SPIN})
        GetDlgItem(id)->EnableWindow(on);
}

void COptionsDialog::EnableDatabaseControls(BOOL enable)
{
    for (int id : {IDC_DATABASE_ON_PRINTER, IDC_DATABASE_ON_DISK, IDC_DATABASE_NAME_LABEL, IDC_DATABASE_NAME})
        GetDlgItem(id)->EnableWindow(enable);
}

void COptionsDialog::OnUsePrinterDatabase()
{
    // Unchecking blanks the name. Checking shows the application's current path, which an earlier
    // SwitchPrinterDatabase may already have changed.
    const BOOL on = m_checkUseDatabase.GetCheck() == BST_CHECKED;
    EnableDatabaseControls(on);
    m_strDatabaseName = on ? AfterLastBackslash(PlankorApp()->m_strPrinterDatabasePath) : CString();
    UpdateData(FALSE);
}

int COptionsDialog::ValidatePrinterDatabase()
{
    // Any SQLite error during the check counts as level 0, so callers never see the exception.
    try {
        return ::ValidatePrinterDatabase(PlankorApp()->m_printerDatabase);
    } catch (CppSQLite3Exception&) {
        return 0;
    }
}

BOOL COptionsDialog::SwitchPrinterDatabase(const CString& path, const CString& shownName, const CString& refusedName)
{
    CPlankorApp* app = PlankorApp();
    // level stays 0 when opening throws, which leads to the refused branch.
    int level = 0;
    // The current connection is closed before the new file is opened, so a refused file needs the
    // previous path reopened below.
    app->m_printerDatabase.close();
    try {
        app->m_printerDatabase.openOutsideFile(path);
        level = ValidatePrinterDatabase();
    } catch (CppSQLite3Exception&) {
        level = 0;
    }
    // Only level 5 is accepted. A file that opens but validates to 3 is refused, and the earlier
    // database is reopened.
    if (level == 5) {
        app->m_strPrinterDatabasePath = path;
        m_strDatabaseName = shownName;
        UpdateData(FALSE);
        return TRUE;
    }
    // The parameter dialog reads this connection: it never stays on a refused file.
    app->m_printerDatabase.close();
    // An empty stored path means no database was accepted before, so the option is unchecked and
    // OnUsePrinterDatabase blanks the name and greys the controls. If reopening the previous file
    // throws, the connection is left closed.
    if (!app->m_strPrinterDatabasePath.IsEmpty()) {
        try {
            app->m_printerDatabase.openOutsideFile(app->m_strPrinterDatabasePath);
        } catch (CppSQLite3Exception&) {
            app->m_printerDatabase.close();
        }
    } else {
        m_checkUseDatabase.SetCheck(BST_UNCHECKED);
        OnUsePrinterDatabase();
    }
    // The message comes after the connection has been restored.
    PlankorMessage(this, IDS_NOT_VALID_DATABASE, MB_OK | MB_ICONERROR, refusedName);
    return FALSE;
}

void COptionsDialog::OnDatabaseOnDisk()
{
    CString filter;
    filter.LoadString(IDS_DATABASE_FILTER);
    CFileDialog dialog(TRUE, "db", "*.db", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    m_strChosenPath = dialog.GetPathName();
    const CString name = dialog.GetFileName();
    // A file that fails the SQLite test (nonzero) is refused before the connection is touched, so
    // the current database stays open.
    if (CPlankorDlg::TestSQLiteFile(m_strChosenPath, name) != 0) {
        PlankorMessage(this, IDS_NOT_SQLITE, MB_OK | MB_ICONERROR, name);
        return;
    }
    SwitchPrinterDatabase(m_strChosenPath, AfterLastBackslash(m_strChosenPath), name);
}

void COptionsDialog::OnDatabaseOnPrinter()
{
    // The database from the printer selector is opened from its local folder plus file name. The
    // name shown is fixed as "Register.db", and a refusal quotes the fetched file name.
    CSelectPrinter select(nullptr);
    select.m_nMode = SELECT_PRINTER_FETCH_DATABASE;
    if (select.DoModal() != IDOK)
        return;
    SwitchPrinterDatabase(select.GetLocalFolder() + select.GetFileName(), "Register.db", select.GetFileName());
}

void COptionsDialog::ShowKeyBackground()
{
    // The preview gets a fresh copy rather than m_keyBackground itself, so later edits show only
    // when this is called again.
    CBitmap* shown = new CBitmap;
    CopyKeyBitmap(m_keyBackground, *shown);
    m_keyPreview.SetBitmap(shown);
}

void COptionsDialog::OnKeyColor()
{
    // A key background of one solid colour starts the colour dialog on that colour; a picture or
    // empty background starts on white. Cancelling leaves the background unchanged.
    COLORREF colour = RGB(255, 255, 255);
    COLORREF uniform = 0;
    if (IsUniformBitmap(m_keyBackground, uniform))
        colour = uniform;
    if (!PickKeyColour(colour))
        return;
    CClientDC dc(this);
    // The old bitmap is dropped and a new kKeySize square one, compatible with the dialog's screen
    // DC, is filled through a memory DC. m_bBackgroundIsPicture 0 marks it as a solid colour.
    m_keyBackground.DeleteObject();
    m_keyBackground.CreateCompatibleBitmap(&dc, kKeySize, kKeySize);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&m_keyBackground);
    mem.FillSolidRect(0, 0, kKeySize, kKeySize, colour);
    mem.SelectObject(old);
    m_bBackgroundIsPicture = 0;
    ShowKeyBackground();
}

void COptionsDialog::OnKeyImage()
{
    CString filter;
    filter.LoadString(IDS_BITMAP_FILTER);
    CFileDialog dialog(TRUE, "bmp", "*.bmp", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, nullptr);
    const CString& work = PlankorApp()->m_strWorkPath;
    // Starts in the DefaultKeys folder beside the work path's folder: for a work path
    // "C:\Plankor\Work" it opens "C:\Plankor\DefaultKeys".
    CString initial = work.Left(work.ReverseFind('\\')) + "\\DefaultKeys";
    // `initial` must outlive DoModal, because lpstrInitialDir points into its buffer.
    dialog.m_ofn.lpstrInitialDir = initial;
    if (dialog.DoModal() != IDOK)
        return;
    const CString name = dialog.GetFileName();
    // The extension check ignores case: "key.Bmp" passes, while "key.png" is refused before
    // loading.
    CString ending = name.Right(4);
    ending.MakeUpper();
    if (ending != ".BMP") {
        PlankorMessage(this, IDS_NOT_BMP, MB_OK | MB_ICONERROR, name);
        return;
    }
    HBITMAP loaded = (HBITMAP)::LoadImage(nullptr, dialog.GetPathName(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    // A file with a .bmp name that LoadImage cannot read as a bitmap gets the same message.
    if (!loaded) {
        PlankorMessage(this, IDS_NOT_BMP, MB_OK | MB_ICONERROR, name);
        return;
    }
    CBitmap picture;
    // Attaching the handle makes `picture` delete the loaded bitmap when the function returns.
    picture.Attach(loaded);
    BITMAP bm = {};
    picture.GetBitmap(&bm);
    CClientDC dc(this);
    m_keyBackground.DeleteObject();
    m_keyBackground.CreateCompatibleBitmap(&dc, kKeySize, kKeySize);
    CDC src, dst;
    src.CreateCompatibleDC(&dc);
    dst.CreateCompatibleDC(&dc);
    CBitmap* oldSrc = src.SelectObject(&picture);
    CBitmap* oldDst = dst.SelectObject(&m_keyBackground);
    // The whole image is scaled to kKeySize square: a 330 by 100 image is halved horizontally and
    // stretched 1.65 times vertically.
    dst.StretchBlt(0, 0, kKeySize, kKeySize, &src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    src.SelectObject(oldSrc);
    dst.SelectObject(oldDst);
    // 1 marks a picture, so the next OnKeyColor starts on white unless the stretched image is a
    // single colour.
    m_bBackgroundIsPicture = 1;
    ShowKeyBackground();
}

void COptionsDialog::OnInsertPassword()
{
    CDialogPassword dialog(nullptr);
    dialog.m_nMode = 0;
    // The dialog is given the stored form, not the password; m_bPasswordAccepted tells the caller
    // the entry was correct.
    dialog.m_strExpectedPassword = PlankorApp()->m_strPassword;
    if (dialog.DoModal() == IDOK)
        m_bPasswordAccepted = 1;
}

void COptionsDialog::OnModifyPassword()
{
    CDialogPassword dialog(nullptr);
    dialog.m_nMode = 1;
    dialog.m_strExpectedPassword = PlankorApp()->m_strPassword;
    if (dialog.DoModal() == IDOK) {
        m_bPasswordAccepted = 1;
        // The new password is kept only in m_strNewPassword for the caller; nothing is stored
        // here.
        m_strNewPassword = dialog.GetNewPassword();
    }
}

void COptionsDialog::OnOK()
{
    CPlankorApp* app = PlankorApp();
    // UpdateData(TRUE) first reads the database name, which the database option below depends on.
    UpdateData(TRUE);
    CopyKeyBitmap(m_keyBackground, app->m_defaultKeyBackground);
    app->m_bBackgroundIsPicture = m_bBackgroundIsPicture;
    CString minutes;
    m_editMinutes.GetWindowText(minutes);
    // The minutes come from the edit's text through atoi, which gives 0 for text that is not a
    // number.
    app->m_nAutoSaveMinutes = std::atoi(minutes);
    app->m_bShowKeyboardImage = m_checkShowImage.GetCheck() == BST_CHECKED;
    app->m_bAutoSave = m_checkAutoSave.GetCheck() == BST_CHECKED;
    app->m_bMultipleWriting = m_checkMultipleWriting.GetCheck() == BST_CHECKED;
    // The option stays on only when a name is shown, so a checked box with no accepted database is
    // saved as off.
    app->m_bUsePrinterDatabase = m_checkUseDatabase.GetCheck() == BST_CHECKED && !m_strDatabaseName.IsEmpty();
    CDialog::OnOK();
}
