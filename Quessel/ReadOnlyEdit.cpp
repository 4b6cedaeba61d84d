/*
 * Colours the edit through the reflected colour message: the setters store the text and background
 * colours, rebuild the background brush and redraw, and CtlColor hands them to the device context.
 */
#include "stdafx.h"
#include "ReadOnlyEdit.h"

BEGIN_MESSAGE_MAP(CReadOnlyEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CReadOnlyEdit::CReadOnlyEdit() = default;

CReadOnlyEdit::~CReadOnlyEdit()
{
    if (m_brBack.GetSafeHandle()) m_brBack.DeleteObject();
}

void CReadOnlyEdit::SetBackColor(COLORREF color)
{
    m_crBack = color;
    // The old brush is deleted first, because a CBrush that already holds a handle cannot take a
    // new one.
    if (m_brBack.GetSafeHandle()) m_brBack.DeleteObject();
    m_brBack.CreateSolidBrush(color);
    if (GetSafeHwnd()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void CReadOnlyEdit::SetTextColor(COLORREF color)
{
    m_crText = color;
    if (GetSafeHwnd()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

// Until SetBackColor runs, the brush has no handle and null is returned, so MFC leaves the
// colouring to the parent.
HBRUSH CReadOnlyEdit::CtlColor(CDC* pDC, UINT)
{
    pDC->SetTextColor(m_crText);
    pDC->SetBkColor(m_crBack);
    return (HBRUSH)m_brBack.GetSafeHandle();
}
