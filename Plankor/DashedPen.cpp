/*
 * Draws dashed or two-colour lines on a device context with a four-segment pattern. The pattern
 * lengths come in tenths of a millimetre and are turned into device pixels once, in the
 * constructor. LineTo walks the line pixel by pixel, counting down the current segment and
 * switching pen at each segment end. The position and pattern carry over from one LineTo to the
 * next, and only MoveTo restarts the pattern. The pens stay selected into the context until the
 * object is destroyed, which puts back the pen it replaced.
 */
#include "stdafx.h"
#include "DashedPen.h"

#include <cstdlib>

namespace {

// a x b / c rounded to the nearest integer, -1 when c is 0.
int MulDivRounded(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = (long long)a * b;
    const long long half = (c > 0 ? c : -c) / 2;
    // Halves round away from zero: 7 * 3 / 2 gives 11, and -7 * 3 / 2 gives -11.
    return (int)((p >= 0 ? p + half : p - half) / c);
}

} // namespace

void TenthsMmToPixels(CDC* dc, int& a, int& b, int& c, int& d)
{
    // Device sizes are read from the attribute context when there is one, because that is where
    // MFC answers queries about the device.
    HDC attrib = dc->m_hAttribDC ? dc->m_hAttribDC : dc->GetSafeHdc();
    const int pixels = ::GetDeviceCaps(attrib, VERTRES);
    const int millimetres = ::GetDeviceCaps(attrib, VERTSIZE);
    for (int* v : {&a, &b, &c, &d})
        *v = MulDivRounded(*v, pixels, millimetres * 10);
}

CDashedPen::CDashedPen(CDC* dc, COLORREF first, COLORREF second, int width, int p0, int p1, int p2, int p3)
    : m_pDC(dc), m_pPen1(nullptr), m_pPen2(nullptr), m_nSegment(0), m_x(0), m_y(0), m_nPen(0), m_pOldPen(nullptr)
{
    TenthsMmToPixels(dc, p0, p1, p2, p3);
    m_pattern[0] = p0;
    m_pattern[1] = p1;
    m_pattern[2] = p2;
    m_pattern[3] = p3;
    m_pPen1 = new CPen(PS_SOLID, width, first);
    if (first != second)
        m_pPen2 = new CPen(PS_SOLID, width, second);
    Reset();
}

CDashedPen::~CDashedPen()
{
    // The original pen goes back in before the pens are deleted, so neither pen is deleted while
    // it is still selected.
    if (m_pOldPen)
        m_pDC->SelectObject(m_pOldPen);
    for (CPen* pen : {m_pPen1, m_pPen2}) {
        if (pen) {
            pen->DeleteObject();
            delete pen;
        }
    }
}

void CDashedPen::SelectPen(int index)
{
    CPen* pen = index == 0 ? m_pPen1 : m_pPen2;
    if (!pen)
        return;
    CPen* old = m_pDC->SelectObject(pen);
    if (!m_pOldPen)
        m_pOldPen = old;
}

void CDashedPen::Reset()
{
    m_nSegment = 0;
    m_nPen = 0;
    for (int i = 0; i < 4; ++i)
        m_remaining[i] = m_pattern[i];
    SelectPen(0);
}

void CDashedPen::MoveTo(int x, int y)
{
    Reset();
    m_x = x;
    m_y = y;
    m_pDC->MoveTo(x, y);
}

void CDashedPen::LineTo(int x1, int y1)
{
    // A zero first segment with a single pen means no dashing, so the line is drawn in one call.
    if (m_pattern[0] == 0 && !m_pPen2) {
        m_pDC->LineTo(x1, y1);
        m_x = x1;
        m_y = y1;
        return;
    }
    const int dx = x1 - m_x;
    const int dy = y1 - m_y;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int major = alongX ? dx : dy;
    const int minor = alongX ? dy : dx;
    const int majorStep = major >= 0 ? 1 : -1;
    const int minorStep = minor >= 0 ? 1 : -1;
    const int majorLength = std::abs(major);
    const int minorLength = std::abs(minor);
    // Bresenham-style stepping: the point moves one pixel along the longer axis each step and one
    // along the shorter axis whenever the error runs out.
    int err = majorLength;
    for (int i = 0; i < majorLength; ++i) {
        err -= minorLength;
        if (err <= 0) {
            (alongX ? m_y : m_x) += minorStep;
            err += majorLength;
        }
        (alongX ? m_x : m_y) += majorStep;
        // A segment of length 0 or less still uses up one pixel before the next segment starts.
        if (--m_remaining[m_nSegment] <= 0) {
            m_nSegment = (m_nSegment + 1) % 4;
            if (m_nSegment == 0)
                for (int k = 0; k < 4; ++k)
                    m_remaining[k] = m_pattern[k];
            // With one pen, odd segments are gaps: the pen moves there without drawing, so a gap
            // leaves no mark.
            if ((m_nPen == 0 ? m_pPen1 : m_pPen2) != nullptr)
                m_pDC->LineTo(m_x, m_y);
            else
                m_pDC->MoveTo(m_x, m_y);
            m_nPen ^= 1;
            if (m_pPen2)
                SelectPen(m_nPen);
            // The segment ended exactly on the end point, which has already been drawn to or moved
            // to.
            if (i == majorLength - 1)
                return;
        }
    }
    if ((m_nPen == 0 ? m_pPen1 : m_pPen2) != nullptr)
        m_pDC->LineTo(x1, y1);
    else
        m_pDC->MoveTo(x1, y1);
}
