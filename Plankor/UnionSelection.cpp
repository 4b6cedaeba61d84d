// Union mode on the grid: choosing up to four single keys (a pair or a 2 x 2 square) to
// merge, or one merged key to split, marked with crosses; the union-mode thread is told
// which of its buttons to enable.
#include "stdafx.h"
#include "PlankorDlg.h"
#include "Plankor.h"
#include "UnionRules.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

} // namespace

void CPlankorDlg::PostUnionState(WPARAM state)
{
    // No message goes out while no UI thread is set.
    if (CWinThread* thread = PlankorApp()->m_pCurrentUIThread)
        thread->PostThreadMessage(WM_UNION_STATE, state, 0);
}

int CPlankorDlg::CellOwner(int cell) const
{
    return cell >= 0 && cell < m_nCellCount ? m_pCellOwners[cell] : 0;
}

UnionGrid CPlankorDlg::CurrentUnionGrid(int cells, int columns) const
{
    UnionGrid grid;
    grid.owners = m_pCellOwners;
    grid.single = m_pCellSingle;
    grid.mapped = m_nCellCount;
    grid.cells = cells;
    grid.columns = columns;
    return grid;
}

CBitmap* CPlankorDlg::MakeUnionMark(int key, COLORREF colour, BOOL cross, BOOL fullSize)
{
    // Key rectangles have control ids 150 onward, one per key, so key 1 is control 150.
    CWnd* rect = GetDlgItem(149 + key);
    if (!rect)
        return nullptr;
    CRect window;
    rect->GetWindowRect(&window);
    // One pixel is trimmed unless fullSize is set; max keeps a zero-size window from giving a
    // bitmap of zero width or height.
    const int w = std::max(fullSize ? window.Width() : window.Width() - 1, 1);
    const int h = std::max(fullSize ? window.Height() : window.Height() - 1, 1);
    CBitmap* mark = MakeFilledBitmap(w, h, cross ? ::GetSysColor(COLOR_BTNFACE) : colour);
    // A cross mark is a button-face bitmap with two 5-pixel diagonals in the colour; otherwise the
    // whole bitmap is filled with the colour.
    if (cross) {
        CClientDC dc(this);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(mark);
        CPen pen(PS_SOLID, 5, colour);
        CPen* oldPen = mem.SelectObject(&pen);
        mem.MoveTo(0, 0);
        mem.LineTo(w, h);
        mem.MoveTo(w, 0);
        mem.LineTo(0, h);
        // The old pen and bitmap are selected back before mem goes out of scope, so mark is no
        // longer selected in the memory DC when it is returned.
        mem.SelectObject(oldPen);
        mem.SelectObject(old);
    }
    return mark;
}

void CPlankorDlg::GiveMark(int key, CBitmap* mark)
{
    // When the key has no rectangle, the bitmap is deleted here instead of being set on a control.
    if (key < 1 || key > MAX_KEY_RECTS || !m_pKeyRects[key - 1]) {
        delete mark;
        return;
    }
    m_pKeyRects[key - 1]->SetBitmap(mark);
    m_pKeyRects[key - 1]->LimitBitmapSize(320, 240);
}

void CPlankorDlg::ClearKeyRect(int key)
{
    if (key >= 1 && key <= MAX_KEY_RECTS && m_pKeyRects[key - 1])
        m_pKeyRects[key - 1]->ClearBitmap(TRUE);
}

void CPlankorDlg::ClearUnionSelection()
{
    const int live = std::min(m_nKeyCount, MAX_KEY_RECTS);
    for (int n = 1; n <= live; ++n)
        ClearKeyRect(n);
    m_nUnionFirst = m_bUnionFirstMerged = m_nUnionSecond = m_nUnionThird = m_nUnionFourth = 0;
}

void CPlankorDlg::ClearSecondUnionKey()
{
    ClearKeyRect(m_nSelectedKey);
    ClearKeyRect(m_nUnionThird);
    ClearKeyRect(m_nUnionFourth);
    m_nUnionSecond = m_nUnionThird = m_nUnionFourth = 0;
}

void CPlankorDlg::ClearQuadMarks()
{
    ClearKeyRect(m_nUnionThird);
    ClearKeyRect(m_nUnionFourth);
}

void CPlankorDlg::OnUnionKeyClick()
{
    CPlankorApp* app = PlankorApp();
    if (app->m_bUnionSelection == 0)
        return;
    CWaitCursor wait;
    const int S = m_nSelectedKey;
    // On a touch keyboard, the last five keys, from m_nKeyCount - 4 through m_nKeyCount, take no
    // part in union.
    if (m_catalogue.IsTouchKeyboard() && S >= m_nKeyCount - 4 && S <= m_nKeyCount)
        return;

    CString sql;
    sql.Format("select Molteplicita from Tasti where Numero = %d;", PanelAdjustedKey(S));
    CString m;
    {
        CppSQLite3Query q = m_unionStructureDb.execQuery(sql);
        if (!q.eof())
            m = q.getStringField(0);
    }
    // The colour follows the step: red for the first key, green for the second and blue for the
    // square's third.
    const COLORREF colour = m_nUnionFirst == 0 ? kRed : m_nUnionSecond == 0 ? kGreen : kBlue;
    // A multiplicity of "1" marks a single key with a cross. When no row is found, m stays empty
    // and the key is treated as merged.
    const BOOL cross = m == "1";

    // Clicking a chosen key again undoes the selection from that step on, and the thread gets
    // state 0 and then state 3.
    if (S == m_nUnionFirst) {
        ClearUnionSelection();
        PostUnionState(0);
        PostUnionState(3);
        return;
    }
    if (S == m_nUnionSecond) {
        ClearSecondUnionKey();
        PostUnionState(0);
        PostUnionState(3);
        return;
    }

    int columns = 0;
    int cells = 0;
    m_catalogue.GetKeyCount(cells, columns, TRUE);

    const UnionGrid grid = CurrentUnionGrid(cells, columns);
    if (m_nUnionSecond != 0) {
        // The square step: S must own a cell of a free pair that makes a 2 x 2 square with
        // the chosen pair.
        const int c1 = FirstCellOfKey(m_nUnionFirst);
        const int c2 = FirstCellOfKey(m_nUnionSecond);
        if (!CompletesSquare(grid, c1, c2, S))
            return;
        ClearQuadMarks();
        // Clicking the third or fourth key again only drops them, because ClearQuadMarks has
        // already removed their marks.
        if (S == m_nUnionThird || S == m_nUnionFourth) {
            m_nUnionThird = m_nUnionFourth = 0;
        } else {
            GiveMark(S, MakeUnionMark(S, colour, cross, FALSE));
            m_nUnionThird = S;
            MarkFourthUnionKey();
        }
        return;
    }

    if (m_nUnionFirst == 0) {
        // Every other key rectangle is cleared so that the first mark stands alone.
        const int live = std::min(m_nKeyCount, MAX_KEY_RECTS);
        for (int n = 1; n <= live; ++n)
            if (n != S)
                ClearKeyRect(n);
        GiveMark(S, MakeUnionMark(S, colour, cross, FALSE));
        m_nUnionFirst = S;
        // A merged first key can only be split, so state 4 is posted and the check at the next
        // step refuses any partner.
        if (m != "1") {
            m_bUnionFirstMerged = 1;
            PostUnionState(4);
        }
        return;
    }
    if (m_bUnionFirstMerged)
        return;

    // A single first key: S may be the key of a single neighbouring cell.
    if (!JoinsAsNeighbour(grid, FirstCellOfKey(m_nUnionFirst), S))
        return;
    PostUnionState(1);
    GiveMark(S, MakeUnionMark(S, colour, cross, FALSE));
    m_nUnionSecond = S;
}

void CPlankorDlg::MarkFourthUnionKey()
{
    int cells = 0;
    int columns = 0;
    m_catalogue.GetKeyCount(cells, columns, TRUE);
    const int c4 = FourthSquareCell(columns, FirstCellOfKey(m_nUnionFirst), FirstCellOfKey(m_nUnionSecond),
                                    FirstCellOfKey(m_nUnionThird));
    // CellOwner gives 0 for a cell outside the map; in that case no fourth key is set and no mark
    // is drawn.
    m_nUnionFourth = CellOwner(c4);
    if (m_nUnionFourth == 0)
        return;
    const int selected = m_nSelectedKey;
    // m_nSelectedKey is switched to the fourth key while its mark is made and then restored.
    m_nSelectedKey = m_nUnionFourth;
    GiveMark(m_nUnionFourth, MakeUnionMark(m_nUnionFourth, kBlue, TRUE, TRUE));
    m_nSelectedKey = selected;
}
