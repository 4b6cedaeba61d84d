// The keyboard grid of the main window: the keyboard picture, the scan for the pure-red
// corner markers of its keys, and the key rectangles laid over them.
#include "stdafx.h"
#include "PlankorDlg.h"
#include "Plankor.h"
#include "CornerMarks.h"

namespace {

// The touch model's panel-key pictures, in the order the panel picture slots take them.
const UINT kPanelPictures[15] = {330, 331, 332, 333, 329, 335, 336, 337, 338, 334, 339, 340, 341, 342, 343};

// The display picture of models 2 and 4: where it sits in the dialog and two runs of six bitmap
// resources, one with the keyboard picture shown and one without. OnClickDisplay adds the state 0
// to 5 to the first of a run, so each run's six identifiers must follow one another.
struct DisplayInfo {
    RECT rect;
    UINT shown;   // first of the six states with the keyboard image shown
    UINT hidden;  // first of the six states without it
};

// Returns the static entry for model 2 or 4. For any other model it returns nullptr, so callers
// create and change no display picture.
const DisplayInfo* DisplayOf(int model)
{
    static const DisplayInfo model2 = {{109, 89, 226, 176}, IDB_DISPLAY2_SHOWN, IDB_DISPLAY2_HIDDEN};
    static const DisplayInfo model4 = {{623, 126, 702, 199}, IDB_DISPLAY4_SHOWN, IDB_DISPLAY4_HIDDEN};
    return model == 2 ? &model2 : model == 4 ? &model4 : nullptr;
}

} // namespace

// Frees the old pictures and loads the keyboard picture plus a separate copy to scan. Both come
// from the model's resources, or both from the work folder's bitmap file. Each key found in the
// scan gets a child rectangle, made by OnCreate.
void CPlankorDlg::LoadKeyboardPicture()
{
    m_keyboardPicture.DeleteObject();
    for (CBitmap& panel : m_panelPictures)
        panel.DeleteObject();

    CBitmap scanned;
    // A resource picture marked as modified loads nothing here, so the scan below finds no bitmap
    // and the key count stays 0.
    if (m_bResourcePicture && !m_bModifiedPicture) {
        m_catalogue.LoadModelPictures(m_keyboardPicture, scanned);
        if (m_catalogue.IsTouchKeyboard())
            for (int i = 0; i < 15; ++i)
                m_panelPictures[i].LoadBitmap(kPanelPictures[i]);
    } else if (!m_bResourcePicture) {
        CString path;
        GetWorkFolder(path, TRUE);
        CString name = m_bModifiedPicture ? "\\TastieraModificata" : "\\Tastiera";
        // On the touch keyboard, layers 4 to 7 have their own files. For example, layer 5 reads
        // Tastiera3.bmp (or TastieraModificata3.bmp).
        if (m_catalogue.IsTouchKeyboard() && m_nCurrentLayer >= 4 && m_nCurrentLayer <= 7) {
            CString number;
            number.Format("%d", m_nCurrentLayer - 2);
            name += number;
        }
        path += name + ".bmp";
        // The file is loaded twice so that the scanned copy is its own handle, apart from the
        // displayed one. A failed load leaves that bitmap without a handle.
        for (CBitmap* b : {(CBitmap*)&m_keyboardPicture, &scanned})
            if (HBITMAP h = (HBITMAP)::LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))
                b->Attach(h);
    }

    // The scan: every key has a pure-red pixel at each corner; rows with the top corners
    // and rows with the bottom corners alternate.
    m_nKeyCount = 0;
    BITMAP bm = {};
    // Without a scannable picture the grid stays empty, with m_nKeyCount left at 0.
    if (!scanned.GetSafeHandle() || !scanned.GetBitmap(&bm))
        return;
    CClientDC client(this);
    CDC mem;
    mem.CreateCompatibleDC(&client);
    // The bitmap is selected into a memory DC only while its pixels are read. The old bitmap is
    // put back before the DC goes out of scope.
    CBitmap* old = mem.SelectObject(&scanned);
    const std::vector<unsigned char> marks = ReadCornerMarks(mem, bm.bmWidth, bm.bmHeight);
    mem.SelectObject(old);

    // Keys are moved 50 pixels down, below the dialog's top strip, and on model 8 also 100 pixels
    // right. Adding 1 makes the marker pixels part of the rectangle. For example, corners (10,20)
    // and (40,35) with no shift give (10,70,41,86).
    const int shift = m_catalogue.IsCurrentModel(8) ? 100 : 0;
    ForEachMarkedKey(marks, bm.bmWidth, bm.bmHeight, [&](int, const RECT& r) {
        ++m_nKeyCount;
        m_rcNextKey = RECT{r.left + shift, r.top + 50, r.right + 1 + shift, r.bottom + 51};
        // Keys past MAX_KEY_RECTS are counted but get no window, so m_nKeyCount can exceed the
        // array. Hence the std::min wherever the array is walked.
        if (m_nKeyCount <= MAX_KEY_RECTS)
            OnCreate(nullptr);
        return true;
    });
}

// Serves both as the WM_CREATE handler and, when called with nullptr, as the creator of key number
// m_nKeyCount at m_rcNextKey. On either path it makes a rectangle only when that count is in
// 1..MAX_KEY_RECTS.
int CPlankorDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (lpCreateStruct && CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    const int key = m_nKeyCount;
    if (key >= 1 && key <= MAX_KEY_RECTS) {
        CPreviewRect* rect = new CPreviewRect;
        // Key k is stored at index k-1 and gets control ID 149+k (key 1 is ID 150).
        // GetSelectedKeyRect finds a key by the same rule.
        m_pKeyRects[key - 1] = rect;
        rect->Create("", WS_CHILD | WS_VISIBLE | WS_BORDER | SS_NOTIFY, m_rcNextKey, this, 149 + key);
    }
    return 0;
}

void CPlankorDlg::InvalidatePictureArea()
{
    // The picture area starts at y=50, the same offset given to the key rectangles. FALSE leaves
    // the background unerased.
    CRect area(0, 50, 755, 608);
    InvalidateRect(&area, FALSE);
}

void CPlankorDlg::DestroyKeyRects()
{
    // A display state of -1 means no display picture exists.
    if (m_nDisplayState != -1) {
        if (m_pDisplay) {
            m_pDisplay->DestroyWindow();
            delete m_pDisplay;
            m_pDisplay = nullptr;
        }
        m_nDisplayState = -1;
    }
    const int live = std::min(m_nKeyCount, MAX_KEY_RECTS);
    for (int i = 0; i < live; ++i) {
        if (m_pKeyRects[i]) {
            m_pKeyRects[i]->DestroyWindow();
            delete m_pKeyRects[i];
            m_pKeyRects[i] = nullptr;
        }
    }
    // The erase flag is 1 only while the synchronous WM_PAINT sent below runs. The selection then
    // returns to key 1.
    m_bErasePictureArea = 1;
    m_bShowKeyboardPicture = 0;
    InvalidatePictureArea();
    SendMessage(WM_PAINT);
    m_nSelectedKey = 1;
    m_nKeyShownLast = 1;
    m_bErasePictureArea = 0;
}

void CPlankorDlg::CreateDisplayPicture()
{
    const DisplayInfo* info = DisplayOf(PlankorApp()->m_nKeyboardModel);
    if (!info)
        return;
    m_nDisplayState = 0;
    m_pDisplay = new CPreviewRect;
    m_pDisplay->Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, info->rect, this, IDC_DISPLAY_PICTURE);
    m_pDisplay->SetBitmapResource(info->shown);
    m_pDisplay->LimitBitmapSize(320, 240);
}

// DestroyKeyRects must run before LoadKeyboardPicture, because it walks the old m_nKeyCount, which
// the load resets to 0. It also hides the picture, so the picture is shown again before loading.
void CPlankorDlg::RebuildGrid(BOOL fromResources)
{
    DestroyKeyRects();
    m_bResourcePicture = fromResources;
    m_bModifiedPicture = FALSE;
    m_bShowKeyboardPicture = 1;
    LoadKeyboardPicture();
    InvalidatePictureArea();
    SendMessage(WM_PAINT);
    if (m_catalogue.IsDisplayKeyboard())
        CreateDisplayPicture();
    RefreshKeys(TRUE);
}

// Each click moves the state 0→1→…→5→0, except in union mode. There the state stays and only the
// run (shown or hidden) is chosen again. For example, state 3 while hidden shows hidden+3.
void CPlankorDlg::OnClickDisplay()
{
    if (!PlankorApp()->m_bUnionModeActive)
        m_nDisplayState = m_nDisplayState == 5 ? 0 : m_nDisplayState + 1;
    const DisplayInfo* info = DisplayOf(PlankorApp()->m_nKeyboardModel);
    if (!info || !m_pDisplay)
        return;
    const UINT first = m_bShowKeyboardPicture == 1 ? info->shown : info->hidden;
    m_pDisplay->SetBitmapResource(first + (UINT)m_nDisplayState);
    m_pDisplay->LimitBitmapSize(320, 240);
}

// Gives the selected key's rectangle in screen coordinates. If no control has that ID, `rect` is
// returned unchanged, which is why callers zero it first.
LPRECT CPlankorDlg::GetSelectedKeyRect(LPRECT rect)
{
    if (CWnd* key = GetDlgItem(149 + m_nSelectedKey))
        key->GetWindowRect(rect);
    return rect;
}

// Walks the same live range as DestroyKeyRects. SWP_FRAMECHANGED makes each rectangle recompute
// its frame.
void CPlankorDlg::RefreshKeyFrames()
{
    const int live = std::min(m_nKeyCount, MAX_KEY_RECTS);
    for (int i = 0; i < live; ++i)
        if (m_pKeyRects[i])
            m_pKeyRects[i]->ModifyStyleEx(0, WS_BORDER, SWP_FRAMECHANGED);
}
