// Numeric spin: an up-down control that steps a decimal value by a given delta within
// a range and shows it in its buddy edit with a fixed number of decimal places.
#pragma once

#include "ui/wnd/wnd.h"

class CNumSpinCtrl : public CSpinButtonCtrl {
public:
    CNumSpinCtrl();

    // The range and the step of one click; a click beyond the range stops at its end.
    void SetRangeAndDelta(double lower, double upper, double delta);
    void GetRangeAndDelta(double& lower, double& upper, double& delta) const;
    // Decimal places the buddy shows (-1: as many as the value needs).
    void SetDecimalPlaces(int places);
    int GetDecimalPlaces() const { return m_nDecimals; }
    // TRUE: "12.50" shows as "12.5" (and "3.00" as "3").
    void SetTrimTrailingZeros(BOOL trim);
    // Shows the value in the buddy as it is (a value set here is not clamped).
    void SetPos(double value);
    // The buddy's value (the last value set when there is no buddy).
    double GetPos() const;
    // The text the buddy shows for a value.
    CString FormatValue(double value) const;

protected:
    // A click: the buddy shows the next value first, then the parent is notified.
    BOOL OnDeltaPos(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    double m_lower = 0, m_upper = 100, m_delta = 1;
    double m_value = 0;
    int m_nDecimals = 0;
    BOOL m_bTrim = FALSE;
};
