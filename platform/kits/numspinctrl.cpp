/*
 * Steps a decimal value in a buddy edit on each arrow click. OnDeltaPos reads the buddy's text,
 * adds the click's count times the step, rounds to the shown places, clamps to the range and
 * writes it back through SetPos and FormatValue. The buddy's text is the value; m_value is used
 * only when there is no buddy.
 */
#include "kits/numspinctrl.h"

#include <climits>
#include <cmath>
#include <cstdlib>

BEGIN_MESSAGE_MAP(CNumSpinCtrl, CSpinButtonCtrl)
    ON_NOTIFY_REFLECT_EX(UDN_DELTAPOS, &CNumSpinCtrl::OnDeltaPos)
END_MESSAGE_MAP()

CNumSpinCtrl::CNumSpinCtrl() = default;

void CNumSpinCtrl::SetRangeAndDelta(double lower, double upper, double delta)
{
    m_lower = lower;
    m_upper = upper;
    m_delta = delta;
    // The integer range of the control underneath only keeps its arrows working.
    if (GetSafeHwnd())
        SetRange32(0, INT_MAX);
}

void CNumSpinCtrl::GetRangeAndDelta(double& lower, double& upper, double& delta) const
{
    lower = m_lower;
    upper = m_upper;
    delta = m_delta;
}

void CNumSpinCtrl::SetDecimalPlaces(int places) { m_nDecimals = places; }

void CNumSpinCtrl::SetTrimTrailingZeros(BOOL trim) { m_bTrim = trim; }

CString CNumSpinCtrl::FormatValue(double value) const
{
    CString text;
    if (m_nDecimals >= 0)
        text.Format("%.*f", m_nDecimals, value);
    else
        text.Format("%.15g", value);
    // Trimming happens only with a '.', so "100" keeps its zeros. "3.00" loses its zeros, then the
    // '.'.
    if (m_bTrim && text.Find('.') >= 0) {
        text.TrimRight('0');
        text.TrimRight('.');
    }
    return text;
}

void CNumSpinCtrl::SetPos(double value)
{
    m_value = value;
    if (CWnd* buddy = GetSafeHwnd() ? GetBuddy() : nullptr)
        buddy->SetWindowText(FormatValue(value));
}

double CNumSpinCtrl::GetPos() const
{
    if (CWnd* buddy = GetSafeHwnd() ? GetBuddy() : nullptr) {
        CString text;
        buddy->GetWindowText(text);
        // atof reads only '.' as the decimal point.
        return std::atof(text);
    }
    return m_value;
}

BOOL CNumSpinCtrl::OnDeltaPos(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    double value = GetPos() + nm->iDelta * m_delta;
    // Steps of a decimal fraction add up without drifting off the shown places.
    if (m_nDecimals >= 0) {
        const double scale = std::pow(10.0, m_nDecimals);
        // With 2 places, 0.1 + 0.2 gives 0.30000000000000004, and round(30.000000000000004) / 100
        // gives 0.3.
        value = std::round(value * scale) / scale;
    }
    // Clamping comes after rounding, so the result always lies within the range.
    if (value > m_upper)
        value = m_upper;
    if (value < m_lower)
        value = m_lower;
    SetPos(value);
    *pResult = 0;
    return FALSE;  // the parent hears of the click too
}
