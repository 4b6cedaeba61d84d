// The Available Functions list of the main window: the source of a function dragged onto
// a key. It sets and clears the application's dragging flag and the cursor.
#pragma once

#include "stdafx.h"

class CMiaListCtrl : public CListCtrl {
public:
    CMiaListCtrl();
    ~CMiaListCtrl() override;

    HCURSOR m_hDragCursor = nullptr;
    HCURSOR m_hArrowCursor = nullptr;

protected:
    afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
