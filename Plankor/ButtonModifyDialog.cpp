// The standard key face editor: opening a key, the background, the symbol, the text layers
// and saving or dropping the face.
#include "stdafx.h"
#include "ButtonModifyDialog.h"
#include "Plankor.h"
#include "ProjectSupport.h"

namespace {

// The buttons that act on one selected text layer. EnableTextButtons switches them on or off
// together: on when a present text is clicked on the canvas, off again after every modify, delete
// or centre.
const int kTextButtons[] = {IDC_MODIFY_TEXT, IDC_APPLY_TEXT, IDC_ADAPT_TEXT, IDC_DELETE_TEXT, IDC_CENTER_HORIZONTALLY,
                            IDC_CENTER_VERTICALLY};
// Every editing tool. OnInitDialog hides them all until the key opens, and TakeBackground shows
// them again once a background is chosen.
const int kTools[] = {IDC_ADAPT_TEXT,  IDC_SELECT_FONT,  IDC_ADD_TEXT,       IDC_MODIFY_TEXT,      IDC_APPLY_TEXT,
                      IDC_DELETE_TEXT, IDC_DELETE_ALL_TEXTS, IDC_CENTER_HORIZONTALLY, IDC_CENTER_VERTICALLY,
                      IDC_ADD_SYMBOL,  IDC_DELETE_SYMBOL, IDC_FACE_TEXT,      IDC_TEXT_TOOLS,       IDC_SYMBOL_TOOLS};

// Compares an upper-cased copy, so ".bmp", ".Bmp" and ".BMP" all pass. Names shorter than four
// characters fail the length test before Right(4) is read: "x.bm" fails and "a.bmp" passes.
bool EndsWithBmp(const CString& name)
{
    CString upper = name;
    upper.MakeUpper();
    return upper.GetLength() >= 4 && upper.Right(4) == ".BMP";
}

} // namespace

// IDC_MODIFY_TEXT and IDC_APPLY_TEXT both route to OnModifyText. The canvas reports clicks as
// STN_CLICKED, so it must carry the notify style for OnCanvasClicked to run.
BEGIN_MESSAGE_MAP(CButtonModifyDialog, CKeyFaceDialog)
    ON_BN_CLICKED(IDC_BACKGROUND_COLOR, &CButtonModifyDialog::OnBackgroundColor)
    ON_BN_CLICKED(IDC_BACKGROUND_IMAGE, &CButtonModifyDialog::OnBackgroundImage)
    ON_BN_CLICKED(IDC_SELECT_FONT, &CButtonModifyDialog::OnSelectFont)
    ON_BN_CLICKED(IDC_ADD_TEXT, &CButtonModifyDialog::OnAddText)
    ON_STN_CLICKED(IDC_KEY_CANVAS, &CButtonModifyDialog::OnCanvasClicked)
    ON_BN_CLICKED(IDC_DELETE_TEXT, &CButtonModifyDialog::OnDeleteText)
    ON_EN_CHANGE(IDC_FACE_TEXT, &CButtonModifyDialog::OnTextChanged)
    ON_BN_CLICKED(IDC_MODIFY_TEXT, &CButtonModifyDialog::OnModifyText)
    ON_BN_CLICKED(IDC_DELETE_ALL_TEXTS, &CButtonModifyDialog::OnDeleteAllTexts)
    ON_BN_CLICKED(IDC_CENTER_HORIZONTALLY, &CButtonModifyDialog::OnCenterHorizontally)
    ON_BN_CLICKED(IDC_CENTER_VERTICALLY, &CButtonModifyDialog::OnCenterVertically)
    ON_BN_CLICKED(IDC_ADD_SYMBOL, &CButtonModifyDialog::OnAddSymbol)
    ON_BN_CLICKED(IDC_DELETE_SYMBOL, &CButtonModifyDialog::OnDeleteSymbol)
    ON_BN_CLICKED(IDC_APPLY_TEXT, &CButtonModifyDialog::OnModifyText)
    ON_BN_CLICKED(IDC_ADAPT_TEXT, &CButtonModifyDialog::OnAdaptText)
END_MESSAGE_MAP()

CButtonModifyDialog::CButtonModifyDialog(CWnd* pParent) : CKeyFaceDialog(IDD, pParent) {}

CButtonModifyDialog::~CButtonModifyDialog() = default;

// The two DDX_Text fields are why OnInitDialog calls UpdateData(FALSE) after filling m_strKeyTitle
// and m_strProjectName.
void CButtonModifyDialog::DoDataExchange(CDataExchange* pDX)
{
    CKeyFaceDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KEY_CANVAS, m_canvas);
    DDX_Control(pDX, IDC_FACE_TEXT, m_editText);
    DDX_Control(pDX, IDC_FIT_TEXT, m_checkFit);
    DDX_Control(pDX, IDC_EASY_MOVE, m_checkEasyMove);
    DDX_Control(pDX, IDC_BACKGROUND_COLOR, m_btnBackgroundColor);
    DDX_Control(pDX, IDC_BACKGROUND_IMAGE, m_btnBackgroundImage);
    DDX_Control(pDX, IDC_SELECT_FONT, m_btnSelectFont);
    DDX_Control(pDX, IDC_ADD_TEXT, m_btnAdd);
    DDX_Control(pDX, IDC_MODIFY_TEXT, m_btnModify);
    DDX_Control(pDX, IDC_ADAPT_TEXT, m_btnAdapt);
    DDX_Control(pDX, IDC_DELETE_TEXT, m_btnDelete);
    DDX_Control(pDX, IDC_CENTER_HORIZONTALLY, m_btnCenterH);
    DDX_Control(pDX, IDC_CENTER_VERTICALLY, m_btnCenterV);
    DDX_Control(pDX, IDC_DELETE_ALL_TEXTS, m_btnDeleteAll);
    DDX_Control(pDX, IDC_ADD_SYMBOL, m_btnAddSymbol);
    DDX_Control(pDX, IDC_DELETE_SYMBOL, m_btnDeleteSymbol);
    DDX_Control(pDX, IDC_APPLY_TEXT, m_btnApply);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Text(pDX, IDC_KEY_TITLE, m_strKeyTitle);
    DDX_Text(pDX, IDC_PROJECT_NAME, m_strProjectName);
}

BOOL CButtonModifyDialog::PreTranslateMessage(MSG* pMsg)
{
    // Returning TRUE swallows Enter in every case, so it never reaches the text field or the
    // dialog's default button. This holds even when OK is disabled.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        // Enter saves as OK does, and only when OK may be pressed: a face without a
        // background is never saved.
        if (OkEnabled())
            OnOK();
        return TRUE;
    }
    return CKeyFaceDialog::PreTranslateMessage(pMsg);
}

// GetDlgItem yields null for an id the template lacks, and such ids are skipped.
void CButtonModifyDialog::ShowTools(bool show)
{
    for (int id : kTools)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CButtonModifyDialog::EnableTextButtons(bool enable)
{
    for (int id : kTextButtons)
        Enable(id, enable);
}

// Sets up the controls first and disables all editing. It then opens the key, and only after that
// re-enables controls from what ReadFace left in the slots.
BOOL CButtonModifyDialog::OnInitDialog()
{
    CKeyFaceDialog::OnInitDialog();
    CPlankorApp* app = PlankorApp();

    // Button looks.
    m_fontApply.CreateFont(20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    m_btnApply.SetFont(&m_fontApply);
    for (CxShadeButton* b : {&m_btnOK, &m_btnCancel, &m_btnApply})
        b->SetShade(6, 1, 10, 0, 0);
    m_btnBackgroundColor.SetIcon(IDI_BACKGROUND_COLOR, 33, 38, TRUE);
    m_btnBackgroundImage.SetIcon(IDI_BACKGROUND_IMAGE, 23, 20, TRUE);
    m_btnSelectFont.SetIcon(IDI_SELECT_FONT, 24, 27, TRUE);
    m_btnAdd.SetIcon(IDI_ADD_TEXT, 24, 27, TRUE);
    m_btnModify.SetIcon(IDI_MODIFY_TEXT, 24, 27, TRUE);
    m_btnDelete.SetIcon(IDI_DELETE_TEXT, 24, 27, TRUE);
    m_btnAddSymbol.SetIcon(IDI_ADD_SYMBOL, 24, 27, TRUE);
    m_btnDeleteSymbol.SetIcon(IDI_DELETE_SYMBOL, 24, 27, TRUE);
    m_btnAdapt.SetIcon(IDI_ADAPT_TEXT, 27, 27, TRUE);
    m_btnCenterH.SetIcon(IDI_CENTER_HORIZONTALLY, 25, 27, TRUE);
    m_btnCenterV.SetIcon(IDI_CENTER_VERTICALLY, 28, 27, TRUE);
    m_btnDeleteAll.SetIcon(IDI_DELETE_ALL_TEXTS, 25, 27, TRUE);

    // The fit and easy-move boxes stay hidden for good. Fit starts unchecked, so an added text is
    // drawn unfitted unless Adapt ticks it.
    ShowTools(false);
    m_checkEasyMove.ShowWindow(SW_HIDE);
    m_checkFit.ShowWindow(SW_HIDE);
    m_checkFit.SetCheck(BST_UNCHECKED);

    // After ResetFace every editing control is disabled. They come back only once OpenKey succeeds
    // and the face is read.
    ResetFace();
    for (int id : {IDOK, IDC_SELECT_FONT, IDC_FACE_TEXT, IDC_ADD_TEXT, IDC_MODIFY_TEXT, IDC_APPLY_TEXT, IDC_ADAPT_TEXT,
                   IDC_DELETE_TEXT, IDC_EASY_MOVE, IDC_DELETE_ALL_TEXTS, IDC_CENTER_HORIZONTALLY, IDC_CENTER_VERTICALLY,
                   IDC_FIT_TEXT, IDC_DELETE_SYMBOL, IDC_ADD_SYMBOL})
        Enable(id, false);

    m_nKey = app->m_nEditedKey;
    CString key;
    key.LoadString(IDS_KEY);
    // The title is the IDS_KEY string, a space and the key number, as "<text> 12" for key 12.
    m_strKeyTitle.Format("%s %d", (LPCTSTR)key, m_nKey);
    m_strProjectName = app->m_strProjectName;
    UpdateData(FALSE);

    // The scale handed to OpenKey is 5 for keyboard model 6 and 3 for every other model.
    m_nScale = app->m_nKeyboardModel == 6 ? 5 : 3;
    // If the key cannot be opened, the tools stay hidden and OK stays disabled, so nothing can be
    // saved from this dialog.
    if (!OpenKey(m_nScale))
        return TRUE;

    ShowTools(true);
    TakeWorkingBackgrounds();

    // The structure copy is opened only for ReadFace and closed before returning. The
    // delete-symbol button follows m_bSymbol as it stands after ReadFace.
    CppSQLite3DB db;
    db.openOutsideFile(app->m_strStructureCopyPath);
    ReadFace(db);
    Enable(IDC_DELETE_ALL_TEXTS, true);
    Enable(IDC_ADD_SYMBOL, true);
    Enable(IDOK, true);
    Enable(IDC_DELETE_SYMBOL, m_bSymbol);
    ReloadLayers();
    db.close();
    return TRUE;
}

// Used at start-up and after each background change. It rebuilds the canvas, then lets the user
// pick a font and type text.
void CButtonModifyDialog::ReloadLayers()
{
    RebuildFace();
    Enable(IDC_SELECT_FONT, true);
    Enable(IDC_FACE_TEXT, true);
}

// k is the slot 1-3, and its canvas layer id is k+1. With fromField the edit field's text and the
// current font and colour go into the slot; otherwise the slot's stored text is redrawn and its
// colour becomes m_crText. slot.size records the drawn size that CenterCurrentText uses.
void CButtonModifyDialog::RenderTextLayer(int k, bool picture, bool fromField)
{
    KeyFaceSlot& slot = m_slots[k - 1];
    CString text;
    if (fromField) {
        m_editText.GetWindowText(text);
        slot.layer.font = m_lfEdit;
        slot.layer.colour = m_crText;
    } else {
        m_crText = slot.layer.colour;
        text = slot.layer.text;
    }
    // m_fontEdit is recreated from the slot's font on each render, so later font dialogs start
    // from it.
    m_fontEdit.DeleteObject();
    m_fontEdit.CreateFontIndirect(&slot.layer.font);
    // The fit flag is taken from the checkbox only for new input; a stored layer keeps its own
    // flag.
    if (fromField)
        slot.layer.fit = m_checkFit.GetCheck() == BST_CHECKED ? 1 : 0;
    CClientDC client(this);
    CBitmap bitmap;
    LOGFONT drawn;
    slot.size = DrawFaceText(client, text, slot.layer.font, slot.layer.colour, slot.layer.fit != 0,
                             CSize(m_nCanvasWidth, m_nCanvasHeight), picture, m_crBackground, bitmap, drawn);
    slot.layer.text = text;
    const CString file = TestoFile(k, m_nKey);
    SaveBitmapFile(bitmap, file);
    AddTextLayer(k, file);
}

void CButtonModifyDialog::AddTextLayer(int k, const CString& file)
{
    KeyFaceSlot& slot = m_slots[k - 1];
    // Position is read before present is set: a layer redrawn in place keeps its stored spot,
    // while a new one starts at (0,0).
    const CPoint position = slot.present ? CPoint(slot.layer.x, slot.layer.y) : CPoint(0, 0);
    AddFaceLayer(m_canvas, k + 1, position, true, file);
    slot.layer.x = position.x;
    slot.layer.y = position.y;

    m_editText.SetWindowText("");
    m_checkFit.SetCheck(BST_UNCHECKED);
    // m_nTextCount has already been raised by OnAddText, so the third text disables Add.
    if (m_nTextCount >= 3)
        Enable(IDC_ADD_TEXT, false);
    slot.present = true;
    // The slot's digit marks it as used; OnAddText searches this string for a free slot.
    m_strPresentLayers += (char)('0' + k);
}

void CButtonModifyDialog::OnTextChanged()
{
    CString text;
    m_editText.GetWindowText(text);
    // Add is possible only with text typed and fewer than three texts, e.g. with two texts and "A"
    // typed it is enabled.
    Enable(IDC_ADD_TEXT, !text.IsEmpty() && m_nTextCount < 3);
}

void CButtonModifyDialog::OnAddText()
{
    // Takes the first slot whose digit is absent: with "13" present, k becomes 2. With all three
    // present, k stays 0 and nothing is drawn.
    ++m_nTextCount;
    int k = 0;
    for (int i = 1; i <= 3 && !k; ++i)
        if (m_strPresentLayers.Find((char)('0' + i)) < 0)
            k = i;
    if (k)
        RenderTextLayer(k, m_bPictureBackground, true);
}

void CButtonModifyDialog::OnModifyText()
{
    // Dragged positions are read back first, so redrawn layers keep where the user left them.
    ReadBackPositions();
    // m_nCurrentTextLayer holds the canvas id 2-4, and one less gives slot 1-3.
    const int k = m_nCurrentTextLayer - 1;
    const bool editing = k >= 1 && k <= 3;
    if (editing) {
        // Unless the font dialog was used, the slot's own font and colour are kept, so editing
        // only the words does not change the look.
        if (!m_bFontChanged) {
            m_lfEdit = m_slots[k - 1].layer.font;
            m_crText = m_slots[k - 1].layer.colour;
        }
        m_canvas.RemoveLayer(m_nCurrentTextLayer);
    }
    // The flag is cleared even with no selection, so a chosen font applies to one edit only.
    m_bFontChanged = false;
    if (editing)
        RenderTextLayer(k, m_bPictureBackground, true);
    EnableTextButtons(false);
    m_nCurrentTextLayer = 0;
}

void CButtonModifyDialog::OnAdaptText()
{
    // Ticking fit first makes RenderTextLayer read fit = 1 from the box and scale the text to the
    // canvas.
    m_checkFit.SetCheck(BST_CHECKED);
    OnModifyText();
}

// With a text selected, the dialog opens on that text's font and colour, and OK redraws it at once
// through OnModifyText. Without one, the choice stays in m_lfEdit and m_crText for the next added
// text; Cancel changes nothing.
void CButtonModifyDialog::OnSelectFont()
{
    const int k = m_nCurrentTextLayer - 1;
    const bool editing = k >= 1 && k <= 3;
    if (editing)
        m_lfEdit = m_slots[k - 1].layer.font;
    CFontDialog dlg(editing ? &m_lfEdit : nullptr, CF_SCREENFONTS | CF_EFFECTS | CF_NOSCRIPTSEL | CF_FORCEFONTEXIST);
    if (editing)
        dlg.m_cf.rgbColors = m_slots[k - 1].layer.colour;
    if (dlg.DoModal() != IDOK)
        return;
    dlg.GetCurrentFont(&m_lfEdit);
    m_crText = dlg.GetColor();
    m_fontEdit.DeleteObject();
    m_fontEdit.CreateFontIndirect(&m_lfEdit);
    m_bFontChanged = true;
    if (editing)
        OnModifyText();
}

void CButtonModifyDialog::OnDeleteText()
{
    // Removes the selected text everywhere: canvas layer, slot digit, stored text, and its
    // TestoFile on disk.
    const int k = m_nCurrentTextLayer - 1;
    if (k >= 1 && k <= 3) {
        m_canvas.RemoveLayer(m_nCurrentTextLayer);
        m_strPresentLayers.Remove((char)('0' + k));
        m_slots[k - 1].layer.text.Empty();
        m_slots[k - 1].present = false;
        ::DeleteFile(TestoFile(k, m_nKey));
    }
    m_canvas.Refresh();
    m_editText.SetWindowText("");
    m_checkFit.SetCheck(BST_UNCHECKED);
    EnableTextButtons(false);
    --m_nTextCount;
    m_nCurrentTextLayer = 0;
}

void CButtonModifyDialog::OnDeleteAllTexts()
{
    // Canvas ids 2-4 are the three text layers; 1 and 5 (background and symbol) are kept.
    for (int id = 2; id <= 4; ++id)
        m_canvas.RemoveLayer(id);
    m_canvas.Refresh();
    for (int k = 1; k <= 3; ++k) {
        m_strPresentLayers.Remove((char)('0' + k));
        m_slots[k - 1].layer.text.Empty();
        m_slots[k - 1].present = false;
        ::DeleteFile(TestoFile(k, m_nKey));
    }
    m_editText.SetWindowText("");
    m_checkFit.SetCheck(BST_UNCHECKED);
    EnableTextButtons(false);
    // The count goes back to zero, so Add is possible again as soon as text is typed.
    m_nTextCount = 0;
    m_nCurrentTextLayer = 0;
}

void CButtonModifyDialog::OnCenterHorizontally()
{
    CenterCurrentText(true);
}

void CButtonModifyDialog::OnCenterVertically()
{
    CenterCurrentText(false);
}

// Uses the size from the last render. With canvas width 100 and text width 40, x becomes 50 - 20 -
// 5 = 25. Positions are read back first, so the other axis keeps its dragged value; then all
// stored texts are redrawn.
void CButtonModifyDialog::CenterCurrentText(bool horizontally)
{
    ReadBackPositions();
    const int k = m_nCurrentTextLayer - 1;
    if (k >= 1 && k <= 3 && m_slots[k - 1].present) {
        KeyFaceSlot& slot = m_slots[k - 1];
        if (horizontally)
            slot.layer.x = m_nCanvasWidth / 2 - slot.size.cx / 2 - 5;
        else
            slot.layer.y = m_nCanvasHeight / 2 - slot.size.cy / 2 - 5;
    }
    RenderStoredTexts();
    EnableTextButtons(false);
    m_nCurrentTextLayer = 0;
}

void CButtonModifyDialog::OnCanvasClicked()
{
    // GetSelectedLayer gives a canvas id. Ids 2-4 load their slot into the field and fit box,
    // while any other id only disables the text buttons.
    m_nCurrentTextLayer = m_canvas.GetSelectedLayer();
    const int k = m_nCurrentTextLayer - 1;
    const bool editing = k >= 1 && k <= 3 && m_slots[k - 1].present;
    if (k >= 1 && k <= 3) {
        m_editText.SetWindowText(m_slots[k - 1].layer.text);
        m_checkFit.SetCheck(m_slots[k - 1].layer.fit ? BST_CHECKED : BST_UNCHECKED);
    }
    EnableTextButtons(editing);
}

// OFN_FILEMUSTEXIST keeps the dialog itself from returning a missing file. The extension is
// checked afterwards, and a refused name is shown in the error message.
BOOL CButtonModifyDialog::ChooseBitmapFile(const CString& folder, CString& path)
{
    CString filter;
    filter.LoadString(IDS_BITMAP_FILTER);
    CFileDialog dlg(TRUE, "bmp", "*.bmp", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    if (!EndsWithBmp(dlg.GetFileName())) {
        PlankorMessage(this, IDS_NOT_BMP, MB_OK | MB_ICONERROR, dlg.GetFileName());
        return FALSE;
    }
    path = dlg.GetPathName();
    return TRUE;
}

void CButtonModifyDialog::OnAddSymbol()
{
    // The start folder is DefaultSymbols beside the work folder: "C:\p\work" gives
    // "C:\p\DefaultSymbols".
    CString parent = m_strWorkFolder;
    const int slash = parent.ReverseFind('\\');
    if (slash >= 0)
        parent = parent.Left(slash);
    CString chosen;
    if (!ChooseBitmapFile(parent + "\\DefaultSymbols", chosen))
        return;
    // The old symbol (canvas id 5) is taken off before the new one is added.
    if (m_bSymbol) {
        m_canvas.RemoveLayer(5);
        m_canvas.Refresh();
    }
    // The chosen file is copied under a name of our own first, so that a file chosen in
    // the work folder itself (a face file of this or another key) is never moved away.
    const CString symbol = FaceFilePath(m_strWorkFolder, "\\Simbolo", m_nKey);
    const CString copy = FaceFilePath(m_strWorkFolder, "\\SimboloNuovo", m_nKey);
    ::DeleteFile(copy);
    // CopyFile with FALSE overwrites any leftover copy. The old Simbolo file is deleted whether
    // the copy worked or not, so a failure leaves no symbol, matching m_bSymbol = false below.
    const BOOL copied = ::CopyFile(chosen, copy, FALSE);
    ::DeleteFile(symbol);
    if (copied && ::MoveFile(copy, symbol)) {
        AddSymbolLayer(false);
        m_bSymbol = true;
        Enable(IDC_DELETE_SYMBOL, true);
    } else {
        ::DeleteFile(copy);
        m_bSymbol = false;
        Enable(IDC_DELETE_SYMBOL, false);
        PlankorMessage(this, IDS_SYMBOL_FAILED, MB_OK | MB_ICONERROR);
    }
}

void CButtonModifyDialog::OnDeleteSymbol()
{
    m_canvas.RemoveLayer(5);
    m_canvas.Refresh();
    m_bSymbol = false;
    ::DeleteFile(FaceFilePath(m_strWorkFolder, "\\Simbolo", m_nKey));
    Enable(IDC_DELETE_SYMBOL, false);
}

// Once a background exists, saving, deleting all texts and adding a symbol all become possible.
// Positions are read back before the rebuild so layers keep their place.
void CButtonModifyDialog::TakeBackground(bool picture)
{
    Enable(IDC_DELETE_ALL_TEXTS, true);
    Enable(IDOK, true);
    Enable(IDC_ADD_SYMBOL, true);
    Enable(IDC_DELETE_SYMBOL, m_bSymbol);
    m_bPictureBackground = picture;
    ReadBackPositions();
    ReloadLayers();
    ShowTools(true);
}

void CButtonModifyDialog::OnBackgroundImage()
{
    CString chosen;
    if (!ChooseBitmapFile(GetProgramFolder() + "\\DefaultKeys", chosen))
        return;
    CWaitCursor wait;
    CClientDC client(this);
    // The picture is stretched to the canvas less 5 pixels, and at least 1: a 120 x 80 canvas
    // gives 115 x 75.
    const int w = std::max(m_nCanvasWidth - 5, 1);
    const int h = std::max(m_nCanvasHeight - 5, 1);
    CBitmap scaled;
    scaled.CreateCompatibleBitmap(&client, w, h);
    CDC to;
    to.CreateCompatibleDC(&client);
    CBitmap* oldTo = to.SelectObject(&scaled);
    // Filled white first, so anything the picture leaves uncovered stays white.
    to.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    StretchBitmapFile(to, 0, 0, w, h, chosen);
    // The bitmap is selected out of the memory DC before it is saved.
    to.SelectObject(oldTo);
    m_strWorkingBackground = FaceFilePath(m_strWorkFolder, "\\SfondoTemp", m_nKey);
    SaveBitmapFile(scaled, m_strWorkingBackground);
    TakeBackground(true);
}

void CButtonModifyDialog::OnBackgroundColor()
{
    // The colour dialog starts on the current colour only when a colour background exists;
    // otherwise it starts on white.
    const bool hasColour = !m_strWorkingBackground.IsEmpty() && !m_bPictureBackground;
    CColorDialog dlg(hasColour ? m_crBackground : RGB(255, 255, 255), CC_FULLOPEN, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_crBackground = dlg.GetColor();
    WriteColourBackground(m_crBackground);
    TakeBackground(false);
}

void CButtonModifyDialog::OnOK()
{
    // Checked again because OK can also arrive through the default button.
    if (!OkEnabled())
        return;
    CWaitCursor wait;
    // Slot 1's text is what StoreFace receives. The dialog closes only when storing succeeds and
    // stays open otherwise.
    if (StoreFace(m_slots[0].layer.text))
        EndDialog(IDOK);
}
