// The face of a key in the key face editors: reading, drawing, keeping and storing it.
#include "stdafx.h"
#include "KeyFaceDialog.h"
#include "FailureText.h"
#include "Plankor.h"
#include "ProjectSupport.h"

#include <algorithm>

CKeyFaceDialog::CKeyFaceDialog(UINT templateId, CWnd* pParent) : CDialog(templateId, pParent)
{
    // Only the LOGFONT is filled here; the CFont m_fontEdit first gets a font in ResetFace.
    DefaultFaceFont(m_lfEdit);
}

CKeyFaceDialog::~CKeyFaceDialog() = default;

void CKeyFaceDialog::Enable(int id, bool enable)
{
    // An id missing from the dialog's template gives no window, and then nothing is done.
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(enable ? TRUE : FALSE);
}

CString CKeyFaceDialog::TestoFile(int k, int key) const
{
    // k must be 1 to 3, since it indexes these prefixes: k = 2 and key 14 give the work folder
    // followed by "\Testo2_14.bmp".
    const char* prefixes[] = {"\\Testo1_", "\\Testo2_", "\\Testo3_"};
    return FaceFilePath(m_strWorkFolder, prefixes[k - 1], key);
}

void CKeyFaceDialog::ResetFace()
{
    m_bFontChanged = false;
    m_nTextCount = 0;
    // Each slot goes back to absent, with a default layer and a zero size.
    for (KeyFaceSlot& slot : m_slots)
        slot = KeyFaceSlot();
    m_bSymbol = false;
    m_strPresentLayers.Empty();
    DefaultFaceFont(m_lfEdit);
    // The old font is deleted first, so the CFont is empty when CreateFontIndirect gives it the
    // default one.
    m_fontEdit.DeleteObject();
    m_fontEdit.CreateFontIndirect(&m_lfEdit);
    m_crText = RGB(0, 0, 0);
}

// Expects a reset face: the loop below only sets present flags and adds to m_nTextCount and
// m_strPresentLayers, and never clears them.
CString CKeyFaceDialog::ReadFace(CppSQLite3DB& db)
{
    auto value = [&](int column) {
        CString sql;
        sql.Format("select Valore%d from Tasti where Numero = %d;", column, m_nKey);
        return FirstField(db, sql);
    };
    const CString background = value(4);
    // A background starting with '1' is a picture, and m_crBackground then keeps whatever it held.
    m_bPictureBackground = !background.IsEmpty() && background[0] == '1';
    if (!m_bPictureBackground)
        m_crBackground = BackgroundColour(background);
    for (int k = 1; k <= 3; ++k) {
        const CString text = value(k);
        KeyFaceSlot& slot = m_slots[k - 1];
        // A text layer counts only when its value starts with '1' and parses fully. With layers 1
        // and 3 present, m_strPresentLayers is "13" and the count is 2.
        if (text.IsEmpty() || text[0] != '1' || !ParseTextLayerValue(text, slot.layer))
            continue;
        slot.present = true;
        ++m_nTextCount;
        m_strPresentLayers += (char)('0' + k);
    }
    const CString symbol = value(5);
    // "0" means no symbol. Any other value, "0_0" included, is a symbol placed by SymbolPosition:
    // "12_30" gives (12, 30).
    if (!symbol.IsEmpty() && symbol != "0") {
        m_bSymbol = true;
        m_ptSymbol = SymbolPosition(symbol);
    }
    return background;
}

bool CKeyFaceDialog::OpenKey(int scale)
{
    CPlankorApp* app = PlankorApp();
    const CRect rect(app->m_rcEditedKey);
    // With scale 2 and an edited key of 80 x 60, the canvas is 160 x 120, placed at (10, 56).
    m_nCanvasWidth = scale * rect.Width();
    m_nCanvasHeight = scale * rect.Height();
    m_canvas.MoveWindow(10, 56, m_nCanvasWidth, m_nCanvasHeight);
    m_canvas.SetTransparentBackground(true, false);
    m_canvas.Refresh();

    m_strWorkFolder = app->m_strWorkPath;
    m_strBackupFolder = m_strWorkFolder + "\\Modificato\\";
    // Only the key that was read is written, unless a caller changes m_keys.
    m_keys = {m_nKey};
    m_bKeyExisted = app->m_bKeyFaceDeletable == 1;
    const bool folderMade =
        ::CreateDirectory(m_strBackupFolder, nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
    if (!m_bKeyExisted) {
        // The folder must exist before this backup, because the backup copies into it.
        BackUpFaceFiles();
        return false;
    }
    if (!folderMade)
        PlankorMessage(this, IDS_TEMP_FOLDER_FAILED, MB_OK | MB_ICONERROR);
    return true;
}

void CKeyFaceDialog::BackUpFaceFiles()
{
    // A copy, so that m_nKey can be added once without changing m_keys. Take starts its list again
    // on each call, so the backup holds the files as they are at this call.
    std::vector<int> keys = m_keys;
    if (std::find(keys.begin(), keys.end(), m_nKey) == keys.end())
        keys.push_back(m_nKey);
    m_backup.Take(m_strWorkFolder, m_strBackupFolder, keys);
}

void CKeyFaceDialog::TakeWorkingBackgrounds()
{
    // The backup comes first, so that Cancel can put each Sfondo file back under its own name
    // after the rename below.
    BackUpFaceFiles();
    for (int key : m_keys) {
        // With several keys, the working background ends up as the last key's file.
        m_strWorkingBackground = FaceFilePath(m_strWorkFolder, "\\SfondoTemp", key);
        ::MoveFile(FaceFilePath(m_strWorkFolder, "\\Sfondo", key), m_strWorkingBackground);
    }
}

void CKeyFaceDialog::RebuildFace()
{
    // Canvas layer ids: 1 is the background, k + 1 is text layer k, and 5 is the symbol. Each
    // layer is removed before it is added again, so no id appears twice.
    SetBackgroundLayer(m_canvas, m_strWorkingBackground);
    RenderStoredTexts();
    if (m_bSymbol) {
        m_canvas.RemoveLayer(5);
        AddSymbolLayer(true);
    }
}

void CKeyFaceDialog::RenderStoredTexts()
{
    for (int k = 1; k <= 3; ++k) {
        if (!m_slots[k - 1].present)
            continue;
        m_canvas.RemoveLayer(k + 1);
        RenderTextLayer(k, m_bPictureBackground, false);
    }
}

void CKeyFaceDialog::AddSymbolLayer(bool atStoredPosition)
{
    const CString file = FaceFilePath(m_strWorkFolder, "\\Simbolo", m_nKey);
    // Without the stored position, the symbol starts at the canvas's top-left corner.
    AddFaceLayer(m_canvas, 5, atStoredPosition ? m_ptSymbol : CPoint(0, 0), true, file);
    m_canvas.SetResizeFilePath(file);
}

void CKeyFaceDialog::ReadBackPositions()
{
    for (int k = 1; k <= 3; ++k) {
        CPoint pos;
        // A layer whose position the canvas cannot report keeps its stored position.
        if (m_slots[k - 1].present && m_canvas.GetLayerPos(k + 1, pos)) {
            m_slots[k - 1].layer.x = pos.x;
            m_slots[k - 1].layer.y = pos.y;
        }
    }
    CPoint pos;
    if (m_bSymbol && m_canvas.GetLayerPos(5, pos))
        m_ptSymbol = pos;
}

void CKeyFaceDialog::WriteColourBackground(COLORREF colour)
{
    CClientDC client(this);
    CBitmap filled;
    // One bitmap of the canvas size is saved under each key's working name; a size of zero becomes
    // 1.
    MakeColourBitmap(client, m_nCanvasWidth, m_nCanvasHeight, colour, filled);
    for (int key : m_keys) {
        m_strWorkingBackground = FaceFilePath(m_strWorkFolder, "\\SfondoTemp", key);
        SaveBitmapFile(filled, m_strWorkingBackground);
    }
}

BOOL CKeyFaceDialog::StoreFace(const CString& firstText)
{
    std::vector<int> moved;
    for (int key : m_keys)
        if (::MoveFile(FaceFilePath(m_strWorkFolder, "\\SfondoTemp", key), FaceFilePath(m_strWorkFolder, "\\Sfondo", key)))
            moved.push_back(key);
    // Dragged positions are read before the values are formed, so the stored x and y are the ones
    // on screen.
    ReadBackPositions();
    // A copy, so that a failed save leaves m_slots[0] with its old text.
    KeyFaceSlot first = m_slots[0];
    first.layer.text = firstText;
    const KeyFaceSlot* slots[3] = {&first, &m_slots[1], &m_slots[2]};
    CppSQLite3DB db;
    try {
        // The open is inside the try, so a failed open is reported like a failed statement.
        db.openOutsideFile(PlankorApp()->m_strStructureCopyPath);
        // Columns 1-3 hold the text layers, 4 the background and 5 the symbol. Every column is
        // written for every key in m_keys.
        for (int column = 1; column <= 5; ++column) {
            const CString value = column <= 3   ? TextLayerValue(*slots[column - 1])
                                  : column == 4 ? BackgroundValue(m_bPictureBackground, m_crBackground)
                                                : SymbolValue(m_bSymbol, m_ptSymbol);
            for (int key : m_keys)
                db.execDML(FaceValueStatement(column, value, key));
        }
        // The existence flag is written last, after every value has gone in.
        for (int key : m_keys)
            db.execDML(FaceExistsStatement(key));
    } catch (CppSQLite3Exception& e) {
        // The backgrounds go back to their working names so that Cancel still restores the key.
        for (int key : moved)
            ::MoveFile(FaceFilePath(m_strWorkFolder, "\\Sfondo", key), FaceFilePath(m_strWorkFolder, "\\SfondoTemp", key));
        CString caption;
        caption.LoadString(IDS_CAPTION);
        MessageBox(DatabaseFailureReason(e), caption, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    db.close();
    // From here on, a later Cancel has no entries left to restore.
    m_backup.Drop();
    // The composed faces are written only after the database succeeds, so a failed store leaves
    // the earlier Tasto files.
    for (int key : m_keys)
        SaveBitmapFile(*m_canvas.GetComposedBitmap(), FaceFilePath(m_strWorkFolder, "\\Tasto_", key));
    return TRUE;
}

void CKeyFaceDialog::OnCancel()
{
    m_backup.Restore();
    EndDialog(IDCANCEL);
}

bool CKeyFaceDialog::OkEnabled()
{
    // A dialog with no OK button counts as disabled.
    CWnd* ok = GetDlgItem(IDOK);
    return ok && ok->IsWindowEnabled();
}
