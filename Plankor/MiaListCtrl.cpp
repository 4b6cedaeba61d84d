/*
 * Tracks a drag that starts in the list in the application object's dragging flag and swaps the
 * cursor. A begin-drag notification sets the flag and shows the drag cursor. A header end-drag
 * notification or a left-button release clears the flag and restores the arrow.
 */
#include "stdafx.h"
#include "MiaListCtrl.h"
#include "Plankor.h"

BEGIN_MESSAGE_MAP(CMiaListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, &CMiaListCtrl::OnBeginDrag)
    ON_NOTIFY_REFLECT(HDN_ENDDRAG, &CMiaListCtrl::OnEndDrag)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMiaListCtrl::CMiaListCtrl()
{
    // Both cursors are loaded once here, so the handlers only switch between them.
    m_hDragCursor = AfxGetApp()->LoadCursor(IDC_CURSOR_LIST_DRAG);
    m_hArrowCursor = AfxGetApp()->LoadStandardCursor(IDC_ARROW);
}

CMiaListCtrl::~CMiaListCtrl() {}

void CMiaListCtrl::OnBeginDrag(NMHDR*, LRESULT* pResult)
{
    PlankorApp()->m_bDraggingFunction = 1;
    ::SetCursor(m_hDragCursor);
    *pResult = 0;
}

void CMiaListCtrl::OnEndDrag(NMHDR*, LRESULT* pResult)
{
    PlankorApp()->m_bDraggingFunction = 0;
    ::SetCursor(m_hArrowCursor);
    *pResult = 0;
}

void CMiaListCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    PlankorApp()->m_bDraggingFunction = 0;
    ::SetCursor(m_hArrowCursor);
    CListCtrl::OnLButtonUp(nFlags, point);
}
