// A read-only edit with its own text and background colours.
#pragma once

#include "stdafx.h"

class CReadOnlyEdit : public CEdit {
public:
    CReadOnlyEdit();
    ~CReadOnlyEdit() override;

    void SetBackColor(COLORREF color);
    void SetTextColor(COLORREF color);

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    COLORREF m_crText = RGB(0, 0, 0);
    COLORREF m_crBack = RGB(255, 255, 255);
    CBrush m_brBack;
};
