// Lines drawn with a four-segment dash pattern given in tenths of a millimetre: with one
// pen the segments alternate dash and gap, with two pens they alternate the two colours.
#pragma once

#include "stdafx.h"

// Each of the four values (tenths of a millimetre) becomes device pixels of dc.
void TenthsMmToPixels(CDC* dc, int& a, int& b, int& c, int& d);

class CDashedPen {
public:
    CDashedPen(CDC* dc, COLORREF first, COLORREF second, int width, int p0, int p1, int p2, int p3);
    ~CDashedPen();
    CDashedPen(const CDashedPen&) = delete;
    CDashedPen& operator=(const CDashedPen&) = delete;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);

private:
    void Reset();
    void SelectPen(int index);

    CDC* m_pDC;
    CPen* m_pPen1;
    CPen* m_pPen2;  // null when both colours are equal
    int m_nSegment;
    int m_remaining[4];
    int m_pattern[4];
    int m_x;
    int m_y;
    int m_nPen;
    CPen* m_pOldPen;
};
