// The touch key face editor: opening a key, the lists, the texts, the symbol, and saving
// or dropping the face of a key or of the five panel keys.
#include "stdafx.h"
#include "ButtonTouchModifyDialog.h"
#include "Plankor.h"
#include "ProjectSupport.h"
#include "ResourceText.h"

namespace {

// lfHeight for each font-size entry, in the same order as kFontSizeStrings. Negative values ask
// GDI for that character height rather than cell height.
const int kFontHeights[4] = {-36, -42, -87, -100};
const UINT kFontSizeStrings[4] = {IDS_FONT_SMALL, IDS_FONT_MEDIUM, IDS_FONT_LARGE, IDS_FONT_EXTRA_LARGE};
// On this colour entry text is drawn white; on every other entry it is black.
const int kBlueEntry = 3;

} // namespace

BEGIN_MESSAGE_MAP(CButtonTouchModifyDialog, CKeyFaceDialog)
    ON_CBN_SELCHANGE(IDC_BACKGROUND_LIST, &CButtonTouchModifyDialog::OnColorChange)
    ON_CBN_SELCHANGE(IDC_FONT_SIZE, &CButtonTouchModifyDialog::OnFontSizeChange)
    ON_CBN_SELCHANGE(IDC_KEY_TYPE, &CButtonTouchModifyDialog::OnKeyTypeChange)
    ON_STN_CLICKED(IDC_KEY_CANVAS, &CButtonTouchModifyDialog::OnCanvasClick)
    ON_EN_CHANGE(IDC_FACE_TEXT, &CButtonTouchModifyDialog::OnTextChange)
    ON_BN_CLICKED(IDC_APPLY_FACE_TEXT, &CButtonTouchModifyDialog::OnApplyText)
    ON_BN_CLICKED(IDC_PASTE_TEXT, &CButtonTouchModifyDialog::OnPasteText)
END_MESSAGE_MAP()

CButtonTouchModifyDialog::CButtonTouchModifyDialog(CWnd* pParent) : CKeyFaceDialog(IDD, pParent)
{
    // Matches the colour list's first entry, which FillLists selects.
    m_crBackground = ColorFromEntry(0);
}

CButtonTouchModifyDialog::~CButtonTouchModifyDialog() = default;

void CButtonTouchModifyDialog::DoDataExchange(CDataExchange* pDX)
{
    CKeyFaceDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PASTE_TEXT, m_btnPaste);
    DDX_Control(pDX, IDC_ELEMENT_DESCRIPTION, m_editDescription);
    DDX_Control(pDX, IDC_FIT_TEXT, m_checkFit);
    DDX_Control(pDX, IDC_FACE_TEXT, m_editText);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_KEY_TYPE, m_comboKeyType);
    DDX_Control(pDX, IDC_FONT_SIZE, m_comboFontSize);
    DDX_Control(pDX, IDC_BACKGROUND_LIST, m_comboColor);
    DDX_Control(pDX, IDC_KEY_CANVAS, m_canvas);
    DDX_Text(pDX, IDC_KEY_TITLE, m_strKeyTitle);
    DDX_Text(pDX, IDC_PROJECT_NAME, m_strProjectName);
}

// Nine colours and four sizes are listed. Key types are three, or four for a panel key, which has
// the fourth entry preselected.
void CButtonTouchModifyDialog::FillLists()
{
    for (int i = 0; i < 4; ++i)
        m_comboFontSize.InsertString(i, LoadText(kFontSizeStrings[i]));
    m_comboFontSize.SetCurSel(0);
    for (int i = 0; i < 9; ++i)
        m_comboColor.InsertString(i, LoadText(IDS_COLOR_FIRST + i));
    m_comboColor.SetCurSel(0);
    const int types = m_bPanelKey ? 4 : 3;
    for (int i = 0; i < types; ++i)
        m_comboKeyType.InsertString(i, LoadText(IDS_KEY_TYPE_FIRST + i));
    m_comboKeyType.SetCurSel(m_bPanelKey ? 3 : 0);
}

// Maps a stored height to an entry: -36 gives 0, -40 gives 1, -87 gives 2 and -90 gives 3. The
// exact height is kept, so reselecting that entry restores it rather than the table value.
void CButtonTouchModifyDialog::SelectFontSizeEntry(int height)
{
    m_nFoundFontHeight = height;
    m_nFoundFontEntry = height >= -36 ? 0 : height >= -44 ? 1 : height >= -87 ? 2 : 3;
    m_comboFontSize.SetCurSel(m_nFoundFontEntry);
}

void CButtonTouchModifyDialog::SelectColorEntry(const CString& background)
{
    // The colour code's leading number is the list index; atoi gives 0 for a non-numeric code.
    m_comboColor.SetCurSel(atoi(ColourCodeOfBackground(background)));
}

void CButtonTouchModifyDialog::SelectKeyTypeEntry(int type)
{
    // The inverse of OnKeyTypeChange: types 0-2 sit at their own entry, type 4 at entry 3, and any
    // other type leaves the selection.
    if (type >= 0 && type <= 2)
        m_comboKeyType.SetCurSel(type);
    else if (type == 4)
        m_comboKeyType.SetCurSel(3);
}

void CButtonTouchModifyDialog::ReadElementDescription()
{
    CString description;
    CPlankorApp* app = PlankorApp();
    const int command = atoi(m_strCommandId);
    // Descriptions exist only with the printer database and commands 42-48 written exactly in
    // decimal. The Decimal comparison refuses "042" or "42x". The table name comes from a string
    // resource offset by command - 42.
    if (app->m_bUsePrinterDatabase == 1 && command >= 42 && command <= 48 && Decimal(command) == m_strCommandId) {
        try {
            CString sql;
            sql.Format("select Description from %s where Id = %s;", (LPCTSTR)LoadText(IDS_TABLE_CUSTOMER + command - 42),
                       (LPCTSTR)SqlQuoted(m_strParameter));
            description = m_catalogue.FromPrinterCharset(FirstField(app->m_printerDatabase, sql));
        } catch (CppSQLite3Exception&) {
            description.Empty();
        }
    }
    if (description.IsEmpty()) {
        // Without a description, both its field and the paste button are hidden.
        m_editDescription.ShowWindow(SW_HIDE);
        m_btnPaste.ShowWindow(SW_HIDE);
    } else {
        m_editDescription.SetWindowText(description);
    }
}

BOOL CButtonTouchModifyDialog::OnInitDialog()
{
    CKeyFaceDialog::OnInitDialog();
    CPlankorApp* app = PlankorApp();

    m_comboFontSize.EnableWindow(FALSE);
    // The text field accepts at most 25 characters.
    m_editText.LimitText(25);
    m_nFoundFontEntry = 0;
    m_nFoundFontHeight = 0;
    FillLists();
    SelectKeyTypeEntry(m_nKeyType);
    m_comboKeyType.EnableWindow(m_bPanelKey ? FALSE : TRUE);
    m_btnOK.SetShade(6, 1, 10, 0, 0);
    m_btnCancel.SetShade(6, 1, 10, 0, 0);
    m_checkFit.SetCheck(BST_UNCHECKED);
    m_checkFit.ShowWindow(SW_HIDE);

    ResetFace();
    Enable(IDOK, false);
    Enable(IDC_FACE_TEXT, false);

    ReadElementDescription();

    // On model 7 from layer 3 up, each later layer is a panel 45 keys on. Layer 5 with key 7 gives
    // panel 2 and m_nKey 97, while the title still shows 7.
    const int panel = app->m_nKeyboardModel == 7 && m_nLayer >= 3 ? m_nLayer - 3 : 0;
    m_strKeyTitle.Format("%s %d", (LPCTSTR)LoadText(IDS_KEY), app->m_nEditedKey);
    m_nKey = 45 * panel + app->m_nEditedKey;
    m_strProjectName = app->m_strProjectName;
    UpdateData(FALSE);

    if (!OpenKey(3))
        return TRUE;

    m_editText.ShowWindow(SW_SHOW);

    CppSQLite3DB db;
    db.openOutsideFile(app->m_strStructureCopyPath);
    if (m_bPanelKey) {
        m_keys.clear();
        for (int p = 0; p < 5; ++p) {
            CString sql;
            sql.Format("select count(*) from Tasti where Numero>='%d' and Numero<='%d'", 45 * p + 1, 45 * p + 45);
            // One key per panel 0-4 is derived from that panel's Tasti row count. RenderTextLayer
            // saves the text bitmap under each of these keys.
            m_keys.push_back(db.execScalar(sql) - m_nPanelIndex + 45 * p);
        }
    }
    TakeWorkingBackgrounds();

    const CString background = ReadFace(db);
    Enable(IDOK, true);
    // Preselecting layer 2 lets Apply or a size change act on the first text without a canvas
    // click. Line breaks are shown as spaces.
    if (m_slots[0].present) {
        SelectFontSizeEntry(m_slots[0].layer.font.lfHeight);
        if (!m_slots[0].layer.text.IsEmpty()) {
            CString shown = m_slots[0].layer.text;
            shown.Replace('\n', ' ');
            m_editText.SetWindowText(shown);
            m_comboFontSize.EnableWindow(TRUE);
            m_strWrappedText = shown;
            m_nSelectedTextLayer = 2;
        }
    }
    // Only a background code starting with '0' selects a colour entry.
    if (!background.IsEmpty() && background[0] == '0')
        SelectColorEntry(background);
    db.close();
    ComposeFace();
    return TRUE;
}

void CButtonTouchModifyDialog::ComposeFace()
{
    RebuildFace();
    Enable(IDC_FACE_TEXT, true);
}

void CButtonTouchModifyDialog::RenderTextLayer(int k, bool picture, bool fromField)
{
    KeyFaceSlot& slot = m_slots[k - 1];
    // All three slots take the same text colour, so every text follows the current background
    // entry.
    m_crText = m_comboColor.GetCurSel() == kBlueEntry ? RGB(255, 255, 255) : RGB(0, 0, 0);
    for (KeyFaceSlot& each : m_slots)
        each.layer.colour = m_crText;
    CString text;
    if (fromField) {
        m_editText.GetWindowText(text);
        slot.layer.font = m_lfEdit;
        slot.layer.colour = m_crText;
        slot.layer.fit = m_checkFit.GetCheck() == BST_CHECKED ? 1 : 0;
    } else {
        text = slot.layer.text;
    }
    m_fontEdit.DeleteObject();
    m_fontEdit.CreateFontIndirect(&slot.layer.font);
    CClientDC client(this);
    CBitmap bitmap;
    LOGFONT drawn;
    slot.size = DrawFaceText(client, text, slot.layer.font, m_crText, slot.layer.fit != 0,
                             CSize(m_nCanvasWidth, m_nCanvasHeight), picture, m_crBackground, bitmap, drawn);
    // For the first text, wrapping is measured with the font DrawFaceText actually used.
    // m_strWrappedText, not the slot text, is what OnOK stores.
    if (k == 1) {
        CDC dc;
        dc.CreateCompatibleDC(&client);
        CFont font;
        font.CreateFontIndirect(&drawn);
        CFont* old = dc.SelectObject(&font);
        m_strWrappedText = WrapFirstText(text, &dc);
        dc.SelectObject(old);
    }
    slot.layer.text = text;
    CString file;
    // The same bitmap is written for each key in m_keys, and the last file name becomes the canvas
    // layer.
    for (int key : m_keys) {
        file = TestoFile(k, key);
        SaveBitmapFile(bitmap, file);
    }
    AddTextLayer(k, file);
}

void CButtonTouchModifyDialog::AddTextLayer(int k, const CString& file)
{
    KeyFaceSlot& slot = m_slots[k - 1];
    // Unlike the standard editor, the field is left filled, since OnTextChange and OnOK read it.
    AddFaceLayer(m_canvas, k + 1, slot.present ? CPoint(slot.layer.x, slot.layer.y) : CPoint(0, 0), false, file);
    m_checkFit.SetCheck(BST_UNCHECKED);
    slot.present = true;
    m_strPresentLayers += (char)('0' + k);
}

void CButtonTouchModifyDialog::OnPasteText()
{
    CString description;
    m_editDescription.GetWindowText(description);
    m_editText.SetWindowText(description);
}

void CButtonTouchModifyDialog::OnTextChange()
{
    CString text;
    m_editText.GetWindowText(text);
    Enable(IDC_APPLY_FACE_TEXT, !text.IsEmpty());
    // Length is counted in UTF-8 characters, not bytes. Multiplicities other than 1-4 leave the
    // size list unchanged.
    const int length = Utf8CharCount(text);
    const bool narrow = m_nMultiplicity == 1 || m_nMultiplicity == 3;
    const bool wide = m_nMultiplicity == 2 || m_nMultiplicity == 4;
    if (!narrow && !wide)
        return;
    const CString extraLarge = LoadText(IDS_FONT_EXTRA_LARGE);
    const CString large = LoadText(IDS_FONT_LARGE);
    // Takes the entry out of the list, or puts it back at its place.
    auto offer = [&](const CString& entry, int position, bool offered) {
        const int at = m_comboFontSize.FindStringExact(-1, entry);
        if (!offered && at >= 0) {
            const bool selected = m_comboFontSize.GetCurSel() == position;
            m_comboFontSize.DeleteString(position);
            if (selected) {
                m_comboFontSize.SetCurSel(0);
                OnFontSizeChange();
            }
        } else if (offered && at < 0) {
            m_comboFontSize.InsertString(std::min(position, m_comboFontSize.GetCount()), entry);
        }
    };
    offer(extraLarge, 3, narrow ? length <= 2 : length <= 5);
    const bool blankSecond = text.GetLength() >= 2 && text[1] == ' ';
    // Narrow keys offer Large for up to two characters, or three when the second is not a blank:
    // "ABC" keeps it, while "A B" and "ABCD" lose it. Wide keys offer it up to six.
    offer(large, 2, narrow ? !(length >= 4 || (length == 3 && blankSecond)) : length <= 6);
}

void CButtonTouchModifyDialog::OnFontSizeChange()
{
    // Always starts from the first text's font, so size changes act only on that text.
    m_lfEdit = m_slots[0].layer.font;
    m_fontEdit.DeleteObject();
    const int entry = m_comboFontSize.GetCurSel();
    auto capitals = [&] {
        CString text;
        m_editText.GetWindowText(text);
        CString upper = text;
        upper.MakeUpper();
        if (upper != text)
            m_editText.SetWindowText(upper);
    };
    if (entry == m_nFoundFontEntry) {
        m_lfEdit.lfHeight = m_nFoundFontHeight;
        // Extra large forces the field to capitals.
        if (entry == 3)
            capitals();
    } else if (entry >= 0 && entry < 4) {
        m_lfEdit.lfHeight = kFontHeights[entry];
        if (entry == 3)
            capitals();
    }
    m_fontEdit.CreateFontIndirect(&m_lfEdit);
    // The flag makes OnApplyText keep this m_lfEdit instead of the slot's font.
    m_bFontChanged = true;
    OnApplyText();
}

void CButtonTouchModifyDialog::OnKeyTypeChange()
{
    // Entry 3 stands for key type 4, the value SelectKeyTypeEntry maps back.
    static const int kTypes[4] = {0, 1, 2, 4};
    const int entry = m_comboKeyType.GetCurSel();
    if (entry >= 0 && entry < 4)
        m_nKeyType = kTypes[entry];
}

void CButtonTouchModifyDialog::OnColorChange()
{
    m_crBackground = ColorFromEntry(m_comboColor.GetCurSel());
    WriteColourBackground(m_crBackground);
    Enable(IDOK, true);
    // Positions are read back before recomposing so moved layers keep their place.
    ReadBackPositions();
    ComposeFace();
}

void CButtonTouchModifyDialog::OnCanvasClick()
{
    m_nSelectedTextLayer = m_canvas.GetSelectedLayer();
    if (m_nSelectedTextLayer == 2) {
        m_slots[0].layer.text.Replace('\n', ' ');
        m_editText.SetWindowText(m_slots[0].layer.text);
        m_comboFontSize.EnableWindow(TRUE);
        m_checkFit.SetCheck(m_slots[0].layer.fit ? BST_CHECKED : BST_UNCHECKED);
    } else if (m_nSelectedTextLayer == 3 || m_nSelectedTextLayer == 4) {
        // Layer ids 3 and 4 are slots 2 and 3; only the first text may change size.
        const KeyFaceSlot& slot = m_slots[m_nSelectedTextLayer - 2];
        m_editText.SetWindowText(slot.layer.text);
        m_comboFontSize.EnableWindow(FALSE);
        m_checkFit.SetCheck(slot.layer.fit ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CButtonTouchModifyDialog::OnApplyText()
{
    // Applied texts are always fitted.
    m_checkFit.SetCheck(BST_CHECKED);
    ReadBackPositions();
    const int id = m_nSelectedTextLayer;
    if (id == 2) {
        if (!m_bFontChanged)
            m_lfEdit = m_slots[0].layer.font;
        m_canvas.RemoveLayer(2);
    } else if (id == 3 || id == 4) {
        // Texts 2 and 3 always redraw with their stored font; only text 1 keeps a size chosen in
        // the list.
        m_lfEdit = m_slots[id - 2].layer.font;
        m_canvas.RemoveLayer(id);
    }
    m_bFontChanged = false;
    if (id >= 2 && id <= 4)
        RenderTextLayer(id - 1, m_bPictureBackground, true);
}

void CButtonTouchModifyDialog::OnOK()
{
    if (!OkEnabled())
        return;
    CString text;
    m_editText.GetWindowText(text);
    const int length = Utf8CharCount(text);
    UINT tooLong = 0;
    // Limits are 15 characters for multiplicity 1 or 3 and 21 for 2 or 4. Sixteen characters on a
    // multiplicity 1 key warn and keep the dialog open.
    if ((m_nMultiplicity == 1 || m_nMultiplicity == 3) && length > 15)
        tooLong = IDS_TOO_LONG_15;
    else if ((m_nMultiplicity == 2 || m_nMultiplicity == 4) && length > 21)
        tooLong = IDS_TOO_LONG_21;
    if (tooLong) {
        MessageBox(LoadText(tooLong), LoadText(IDS_WARNING), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CWaitCursor wait;
    // The dialog closes only when StoreFace succeeds.
    if (StoreFace(m_strWrappedText))
        EndDialog(IDOK);
}
