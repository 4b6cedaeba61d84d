// Union mode on the grid: choosing up to four single keys (a pair or a 2 x 2 square) to
// merge, or one merged key to split, marked with crosses; the union-mode thread is told
// which of its buttons to enable.
#include "stdafx.h"
#include "PlankorDlg.h"
#include "Plankor.h"

namespace {

// Step colours: red for the first key, green for the second, blue for the square keys.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

} // namespace

// Does nothing when no union-mode thread runs. The state is posted, not sent, so the thread
// handles it later, in posting order.
void CPlankorDlg::PostUnionState(WPARAM state)
{
    if (CWinThread* thread = PlankorApp()->m_pCurrentUIThread)
        thread->PostThreadMessage(WM_UNION_STATE, state, 0);
}

// A cell outside the grid has owner 0, so callers can probe neighbours past an edge without
// checking bounds.
int CPlankorDlg::CellOwner(int cell) const
{
    return cell >= 0 && cell < m_nCellCount ? m_pCellOwners[cell] : 0;
}

BOOL CPlankorDlg::CellSingle(int cell) const
{
    // Only a flag of exactly 1 counts as a single cell.
    return cell >= 0 && cell < m_nCellCount && m_pCellSingle[cell] == 1;
}

// The mark is sized from the key's rectangle control, whose ID is 149 + key. It is one pixel
// smaller each way unless fullSize, and never below 1. For example, a 40 x 30 rectangle gives a 39
// x 29 mark. The caller owns the returned bitmap; GiveMark takes it over.
CBitmap* CPlankorDlg::MakeUnionMark(int key, COLORREF colour, BOOL cross, BOOL fullSize)
{
    CWnd* rect = GetDlgItem(149 + key);
    if (!rect)
        return nullptr;
    CRect window;
    rect->GetWindowRect(&window);
    const int w = std::max(fullSize ? window.Width() : window.Width() - 1, 1);
    const int h = std::max(fullSize ? window.Height() : window.Height() - 1, 1);
    CBitmap* mark = MakeFilledBitmap(w, h, cross ? ::GetSysColor(COLOR_BTNFACE) : colour);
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
        mem.SelectObject(oldPen);
        // The bitmap is deselected before the memory DC goes, so it can be handed to a control.
        mem.SelectObject(old);
    }
    return mark;
}

void CPlankorDlg::GiveMark(int key, CBitmap* mark)
{
    // A key with no rectangle would leave the mark unowned, so it is deleted here.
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

// Called when the second key is clicked again, at which point m_nSelectedKey is that key. The
// first key keeps its mark.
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
    // On a touch keyboard the last key numbers, m_nKeyCount - 4 to m_nKeyCount, cannot be chosen.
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
    const COLORREF colour = m_nUnionFirst == 0 ? kRed : m_nUnionSecond == 0 ? kGreen : kBlue;
    // A single key (Molteplicita "1") gets a cross; a merged key gets a solid fill.
    const BOOL cross = m == "1";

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

    if (m_nUnionSecond != 0) {
        // The square step: S must own a cell of a free pair that makes a 2 x 2 square with
        // the chosen pair.
        const int c1 = FirstCellOfKey(m_nUnionFirst);
        const int c2 = FirstCellOfKey(m_nUnionSecond);
        const bool horizontal = c2 == c1 - 1 || c2 == c1 + 1;
        const int rows = columns > 0 ? cells / columns : 0;
        auto inside = [&](int cell, int rowOf, int colOf) {
            return cell >= 0 && cell < cells && rowOf >= 0 && rowOf < rows && colOf >= 0 && colOf < columns;
        };
        bool candidate = false;
        // For a horizontal pair, the rows above (-1) and below (+1) are tried; for a vertical
        // pair, the columns to the left and right. For example, with 10 columns the pair 12, 13
        // gives 2, 3 above and 22, 23 below.
        for (int side : {-1, 1}) {
            int a, b;
            bool ok = true;
            if (horizontal) {
                a = c1 + side * columns;
                b = c2 + side * columns;
                ok = inside(a, c1 / columns + side, c1 % columns) && inside(b, c2 / columns + side, c2 % columns);
            } else {
                a = c1 + side;
                b = c2 + side;
                ok = inside(a, c1 / columns, c1 % columns + side) && inside(b, c2 / columns, c2 % columns + side);
            }
            // Both cells of the candidate pair must be single.
            if (!ok || !CellSingle(a) || !CellSingle(b))
                continue;
            if (CellOwner(a) == S || CellOwner(b) == S)
                candidate = true;
        }
        if (!candidate)
            return;
        ClearQuadMarks();
        // Clicking the third or fourth key again drops both; ClearQuadMarks has already removed
        // their marks.
        if (S == m_nUnionThird || S == m_nUnionFourth) {
            m_nUnionThird = m_nUnionFourth = 0;
        } else {
            GiveMark(S, MakeUnionMark(S, colour, cross, FALSE));
            m_nUnionThird = S;
            MarkFourthUnionKey(horizontal);
        }
        return;
    }

    if (m_nUnionFirst == 0) {
        const int live = std::min(m_nKeyCount, MAX_KEY_RECTS);
        for (int n = 1; n <= live; ++n)
            if (n != S)
                ClearKeyRect(n);
        GiveMark(S, MakeUnionMark(S, colour, cross, FALSE));
        m_nUnionFirst = S;
        // A merged first key can only be split: the merged flag makes later clicks stop at the
        // check below, and state 4 is posted.
        if (m != "1") {
            m_bUnionFirstMerged = 1;
            PostUnionState(4);
        }
        return;
    }
    if (m_bUnionFirstMerged)
        return;

    // A single first key: S may be the key of a single neighbouring cell.
    const int c = FirstCellOfKey(m_nUnionFirst);
    if (c < 0 || columns <= 0)
        return;
    int neighbours[4] = {0, 0, 0, 0};
    // A neighbour counts only when it is single. Left is skipped in the first column and right in
    // the last; up and down are bounded by the cell count. For example, with 10 columns and c = 20
    // there is no left neighbour, while 21, 10 and 30 (if below the cell count) are checked.
    if (c % columns != 0 && CellSingle(c - 1))
        neighbours[0] = CellOwner(c - 1);
    if (c % columns != columns - 1 && CellSingle(c + 1))
        neighbours[1] = CellOwner(c + 1);
    if (c - columns >= 0 && CellSingle(c - columns))
        neighbours[2] = CellOwner(c - columns);
    if (c + columns < cells && CellSingle(c + columns))
        neighbours[3] = CellOwner(c + columns);
    if (std::find(std::begin(neighbours), std::end(neighbours), S) == std::end(neighbours))
        return;
    // The thread is told a pair is formed before the second mark is drawn.
    PostUnionState(1);
    GiveMark(S, MakeUnionMark(S, colour, cross, FALSE));
    m_nUnionSecond = S;
}

void CPlankorDlg::MarkFourthUnionKey(BOOL horizontal)
{
    int cells = 0;
    int columns = 0;
    m_catalogue.GetKeyCount(cells, columns, TRUE);
    const int c1 = FirstCellOfKey(m_nUnionFirst);
    const int c2 = FirstCellOfKey(m_nUnionSecond);
    const int c3 = FirstCellOfKey(m_nUnionThird);
    int c4 = -1;
    // For example, with 10 columns and the pair 12, 13, choosing c3 = 22 puts it under 12, so the
    // partner is 13 and c4 = 22 + (3 - 2) = 23. For the vertical pair 12, 22 with c3 = 13, the
    // partner is 22 and c4 = 13 + (2 - 1) * 10 = 23.
    if (horizontal) {
        // c3 lies above or below one member of the pair; the fourth cell lies beside c3
        // above or below the other member.
        const int partner = (c3 % columns == c1 % columns) ? c2 : c1;
        c4 = c3 + (partner % columns - c3 % columns);
    } else {
        const int partner = (c3 / columns == c1 / columns) ? c2 : c1;
        c4 = c3 + (partner / columns - c3 / columns) * columns;
    }
    m_nUnionFourth = CellOwner(c4);
    // An owner of 0 (off the grid or no key) leaves the fourth key unset and unmarked.
    if (m_nUnionFourth == 0)
        return;
    const int selected = m_nSelectedKey;
    // The fourth mark is always a full-size blue cross. m_nSelectedKey is switched to the fourth
    // key only while the mark is given, then restored.
    m_nSelectedKey = m_nUnionFourth;
    GiveMark(m_nUnionFourth, MakeUnionMark(m_nUnionFourth, kBlue, TRUE, TRUE));
    m_nSelectedKey = selected;
}
