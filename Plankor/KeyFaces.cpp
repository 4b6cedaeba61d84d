// Key faces: the refresh of every key's face from the structure database, the selected
// key's marching border, and the key cell map.
#include "stdafx.h"
#include "PlankorDlg.h"
#include "DashedPen.h"
#include "Plankor.h"
#include "ProjectSupport.h"

namespace {

CString FaceFile(int number)
{
    CString path;
    GetWorkFolder(path, TRUE);
    CString name;
    // The same name StoreFace saves a composed face under, here in the folder that GetWorkFolder
    // gives.
    name.Format("\\Tasto_%d.bmp", number);
    return path + name;
}

} // namespace

int CPlankorDlg::PanelAdjustedKey(int key) const
{
    // With model 7, layers above 2 shift key numbers by 45 per layer: key 10 is read as 55 on
    // layer 4 and as 10 on layer 3.
    if (PlankorApp()->m_nKeyboardModel == 7 && m_nCurrentLayer > 2)
        return key + 45 * (m_nCurrentLayer - 3);
    return key;
}

CBitmap* CPlankorDlg::MakeFilledBitmap(int w, int h, COLORREF colour)
{
    CClientDC dc(this);
    // Allocated with new and not deleted here.
    CBitmap* bitmap = new CBitmap;
    bitmap->CreateCompatibleBitmap(&dc, w, h);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(bitmap);
    mem.FillSolidRect(0, 0, w, h, colour);
    // Selected out before returning, so the bitmap is free to be selected elsewhere.
    mem.SelectObject(old);
    return bitmap;
}

void CPlankorDlg::RefreshKeys(BOOL force)
{
    if (m_nSelectedKey == m_nKeyShownLast && !force)
        return;
    CWaitCursor wait;
    m_nKeyShownLast = m_nSelectedKey;

    CRect selected;
    GetSelectedKeyRect(&selected);
    // One pixel less than the selected key's rectangle in each direction, and at least 1.
    const int faceWidth = std::max(selected.Width() - 1, 1);
    const int faceHeight = std::max(selected.Height() - 1, 1);

    if (!m_strStructureCopyPath.IsEmpty()) {
        // The structure copy may be a member of a project from outside: every connection
        // to it keeps the bounds of a file from outside.
        m_structureDb.close();
        m_structureDb.openOutsideFile(m_strStructureCopyPath);
    }
    const bool statisticsPanel = m_catalogue.IsTouchKeyboard() && m_nCurrentLayer == 7 && m_bStatisticsOnFifthPanel;
    auto existence = [&](int key) {
        if (!m_structureDb.handle())
            return CString("0");  // no structure database: the 102-key keyboard's default project
        CString sql;
        sql.Format("select Esistenza from Tasti where Numero = '%d'", PanelAdjustedKey(key));
        return FirstField(m_structureDb, sql);
    };

    bool timerStarted = false;
    const int live = std::min(m_nKeyCount, MAX_KEY_RECTS);
    for (int n = 1; n <= live; ++n) {
        CPreviewRect* rect = m_pKeyRects[n - 1];
        if (!rect)
            continue;
        bool hasFace = existence(n) != "0";
        if (statisticsPanel)
            hasFace = n >= m_nKeyCount - 4 && n <= m_nKeyCount;
        if (!hasFace) {
            // Timer 2 is stopped only before this pass has started it, so a faceless key after the
            // selected one does not stop its animation.
            if (!timerStarted) {
                KillTimer(2);
                m_nTimer2 = 0;
            }
            if (n == m_nSelectedKey) {
                // A selected key without a face shows a plain white bitmap of the face size.
                rect->SetBitmap(MakeFilledBitmap(faceWidth, faceHeight, RGB(255, 255, 255)));
            } else {
                rect->ClearBitmap(TRUE);
            }
            rect->LimitBitmapSize(320, 240);
        } else if (n == m_nSelectedKey) {
            // The border starts at the top-left corner, moving right.
            m_nAnimX = 0;
            m_nAnimY = 0;
            m_bAnimHorizontal = 1;
            m_bAnimForward = 1;
            // Fires every 10 ms; the selected key's face itself is not loaded here.
            m_nTimer2 = SetTimer(2, 10, nullptr);
            timerStarted = true;
        } else {
            LoadKeyFace(n);
        }
    }
    if (CWnd* deleteKey = GetDlgItem(IDC_DELETE_KEY))
        deleteKey->EnableWindow(m_nSelectedKey >= 1 && existence(m_nSelectedKey) == "1");
}

void CPlankorDlg::LoadKeyFace(int key)
{
    if (key < 1 || key > MAX_KEY_RECTS || !m_pKeyRects[key - 1])
        return;
    m_pKeyRects[key - 1]->LoadFromFile(FaceFile(PanelAdjustedKey(key)));
    m_pKeyRects[key - 1]->LimitBitmapSize(320, 240);
}

void CPlankorDlg::AnimateSelectedKey()
{
    if (m_nSelectedKey < 1 || m_nSelectedKey > MAX_KEY_RECTS || !m_pKeyRects[m_nSelectedKey - 1])
        return;
    m_faceHolder.Detach();
    // The face is loaded again on every call, so each border is drawn on a fresh copy and the
    // previous frame's dashes do not remain.
    HBITMAP face = (HBITMAP)::LoadImage(nullptr, FaceFile(PanelAdjustedKey(m_nSelectedKey)), IMAGE_BITMAP, 0, 0,
                                        LR_LOADFROMFILE);
    if (!face)
        return;
    m_faceHolder.Attach(face);
    BITMAP bm = {};
    m_faceHolder.GetBitmap(&bm);

    CClientDC client(this);
    CDC mem;
    mem.CreateCompatibleDC(&client);
    CBitmap* old = mem.SelectObject(&m_faceHolder);
    // R and B are the last column and the last row.
    const int R = bm.bmWidth - 1;
    const int B = bm.bmHeight - 1;
    {
        // The braces end the pen while the face is still selected in mem.
        CDashedPen pen(&mem, RGB(0, 255, 0), RGB(255, 0, 0), 6, 40, 40, 40, 40);
        const int x = m_nAnimX;
        const int y = m_nAnimY;
        // The border runs from the current point around all four sides and back to it. Along the
        // top, for example, it goes from (x, 0) to (R, 0), (R, B), (0, B), (0, 0) and back to (x,
        // 0).
        pen.MoveTo(x, y);
        if (m_bAnimHorizontal && m_bAnimForward) {
            pen.LineTo(R, 0), pen.LineTo(R, B), pen.LineTo(0, B), pen.LineTo(0, 0), pen.LineTo(x, 0);
        } else if (!m_bAnimHorizontal && m_bAnimForward) {
            pen.LineTo(R, B), pen.LineTo(0, B), pen.LineTo(0, 0), pen.LineTo(R, 0), pen.LineTo(R, y);
        } else if (m_bAnimHorizontal && !m_bAnimForward) {
            pen.LineTo(0, B), pen.LineTo(0, 0), pen.LineTo(R, 0), pen.LineTo(R, B), pen.LineTo(x, B);
        } else {
            pen.LineTo(0, 0), pen.LineTo(R, 0), pen.LineTo(R, B), pen.LineTo(0, B), pen.LineTo(0, y);
        }
    }
    // One pixel clockwise, turning at the corners.
    const int step = m_bAnimForward ? 1 : -1;
    (m_bAnimHorizontal ? m_nAnimX : m_nAnimY) += step;
    // Turns at each corner: down at top-right, left at bottom-right, up at bottom-left and right
    // at top-left. For a 100 x 60 face (R = 99, B = 59), one lap takes 2 x 99 + 2 x 59 = 316
    // calls.
    if (m_nAnimX == R && m_nAnimY == 0) {
        m_bAnimHorizontal = 0, m_bAnimForward = 1;
    } else if (m_nAnimX == R && m_nAnimY == B) {
        m_bAnimHorizontal = 1, m_bAnimForward = 0;
    } else if (m_nAnimX == 0 && m_nAnimY == B) {
        m_bAnimHorizontal = 0, m_bAnimForward = 0;
    } else if (m_nAnimX == 0 && m_nAnimY == 0) {
        m_bAnimHorizontal = 1, m_bAnimForward = 1;
    }
    mem.SelectObject(old);

    CBitmap* shown = new CBitmap;
    // The handle moves from the holder to the new CBitmap, leaving the holder empty for the next
    // call.
    shown->Attach(m_faceHolder.Detach());
    m_pKeyRects[m_nSelectedKey - 1]->SetBitmap(shown);
    m_pKeyRects[m_nSelectedKey - 1]->LimitBitmapSize(320, 240);
}

void CPlankorDlg::BuildKeyCellMap(BOOL fromUnionCopy)
{
    int cells = 0;
    int columns = 0;
    m_catalogue.GetKeyCount(cells, columns, TRUE);
    delete[] m_pCellOwners;
    delete[] m_pCellSingle;
    m_nCellCount = cells;
    // Owners start at 0, meaning no key. At least one element is made even when there are no
    // cells.
    m_pCellOwners = new int[cells > 0 ? cells : 1]();
    m_pCellSingle = new int[cells > 0 ? cells : 1];
    for (int i = 0; i < cells; ++i)
        m_pCellSingle[i] = 1;

    CppSQLite3DB& db = fromUnionCopy ? m_unionStructureDb : m_structureDb;
    // A merged key may reach past the last cell: only cells inside the map are marked.
    auto own = [&](int cell, int key, bool single) {
        if (cell >= 0 && cell < cells) {
            m_pCellOwners[cell] = key;
            if (!single)
                m_pCellSingle[cell] = 0;
        }
    };
    int key = 1;
    // Keys are numbered in cell order: each cell not yet owned starts the next key, and cells
    // already covered by a merged key are skipped.
    for (int i = 0; i < cells; ++i) {
        if (m_pCellOwners[i] != 0)
            continue;
        CString sql;
        sql.Format("select Molteplicita from Tasti where Numero = %d;", PanelAdjustedKey(key));
        const CString m = FirstField(db, sql);
        // "2" takes the cell and its right neighbour, "3" the cell below, and "4" a 2 x 2 block.
        // With 10 columns, key 3 at cell 4 with "4" owns cells 4, 5, 14 and 15.
        if (m == "1") {
            own(i, key, true);
        } else if (m == "2") {
            own(i, key, false), own(i + 1, key, false);
        } else if (m == "3") {
            own(i, key, false), own(i + columns, key, false);
        } else if (m == "4") {
            own(i, key, false), own(i + 1, key, false), own(i + columns, key, false),
                own(i + columns + 1, key, false);
        }
        // Any other value marks no cell but still uses up a key number.
        ++key;
    }
}

int CPlankorDlg::FirstCellOfKey(int key) const
{
    // Scans in cell order, so a merged key gives its first cell (4 in the block above); a key that
    // owns no cell gives -1.
    for (int i = 0; i < m_nCellCount; ++i)
        if (m_pCellOwners[i] == key)
            return i;
    return -1;
}
