// Numeric edit: an edit that takes only a number as the user types it: digits up to a
// number of whole digits and of decimal places, one decimal separator, a minus sign in
// front when negative numbers are allowed. Other keys are refused as they are typed.
#pragma once

#include "ui/wnd/wnd.h"

class CAMSNumericEdit : public CEdit {
public:
    // Behaviour flags (ModifyFlags).
    enum {
        // On losing the focus, a value outside the range becomes the nearer end of
        // it (an empty edit stays empty), silently.
        ClampToRangeOnKillFocus = 0x0004,
        // A digit typed when every whole digit is used goes after a decimal separator
        // that the edit inserts itself.
        AddDecimalAfterMaxWholeDigits = 0x2000,
    };

    CAMSNumericEdit();

    void SetMaxWholeDigits(int digits);
    int GetMaxWholeDigits() const { return m_nMaxWholeDigits; }
    void SetMaxDecimalPlaces(int places);
    int GetMaxDecimalPlaces() const { return m_nMaxDecimalPlaces; }
    void AllowNegative(BOOL allow = TRUE);
    BOOL IsNegativeAllowed() const { return m_bAllowNegative; }
    // The decimal separator typed and shown, and the grouping separator (never typed:
    // it is refused like any other character).
    void SetSeparators(TCHAR decimal, TCHAR group);
    TCHAR GetDecimalSeparator() const { return m_chDecimal; }
    // The range the value should keep (IsInRange); typing is not held to it.
    void SetRange(double minValue, double maxValue);
    BOOL IsInRange() const;
    void ModifyFlags(UINT add, UINT remove);
    UINT GetFlags() const { return m_nFlags; }

    // The text that a character typed at the current selection would give, or FALSE
    // when the edit refuses the character.
    BOOL TextAfterTyping(TCHAR ch, CString& result, int& caret) const;

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    // Pasted text is taken as typed text: each character the edit would refuse is dropped.
    afx_msg LRESULT OnPaste(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    double Value() const;  // the text as a number (0 when it is none)
    BOOL TypeInto(const CString& text, int start, int end, TCHAR ch, CString& result, int& caret) const;

    int m_nMaxWholeDigits = 9;
    int m_nMaxDecimalPlaces = 4;
    BOOL m_bAllowNegative = TRUE;
    TCHAR m_chDecimal = '.';
    TCHAR m_chGroup = ',';
    double m_minValue = -1e300, m_maxValue = 1e300;
    UINT m_nFlags = 0;
};
