/*
 * Keeps an edit's text a well-formed number while the user types or pastes. TypeInto tries one
 * character against a text and selection and builds the text it would give, or refuses it. OnChar
 * applies one accepted character and beeps on a refused one. OnPaste feeds the clipboard through
 * TypeInto character by character, carrying the text and caret from one call to the next. Value
 * reads the text as a number; OnKillFocus uses it with IsInRange to clamp when that flag is set.
 */
#include "kits/numericedit.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>

BEGIN_MESSAGE_MAP(CAMSNumericEdit, CEdit)
    ON_WM_CHAR()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_PASTE, &CAMSNumericEdit::OnPaste)
END_MESSAGE_MAP()

CAMSNumericEdit::CAMSNumericEdit() = default;

// A count below one becomes one, so at least one whole digit can be typed.
void CAMSNumericEdit::SetMaxWholeDigits(int digits) { m_nMaxWholeDigits = digits < 1 ? 1 : digits; }

// Zero places makes TypeInto refuse the decimal separator altogether.
void CAMSNumericEdit::SetMaxDecimalPlaces(int places) { m_nMaxDecimalPlaces = places < 0 ? 0 : places; }

void CAMSNumericEdit::AllowNegative(BOOL allow) { m_bAllowNegative = allow; }

void CAMSNumericEdit::SetSeparators(TCHAR decimal, TCHAR group)
{
    m_chDecimal = decimal;
    m_chGroup = group;
}

void CAMSNumericEdit::SetRange(double minValue, double maxValue)
{
    m_minValue = minValue;
    m_maxValue = maxValue;
}

double CAMSNumericEdit::Value() const
{
    CString text;
    GetWindowText(text);
    // atof reads only '.', so the shown separator is swapped first: "12,5" with ',' gives 12.5.
    text.Replace(m_chDecimal, '.');
    return std::atof(text);
}

BOOL CAMSNumericEdit::IsInRange() const
{
    const double value = Value();
    return value >= m_minValue && value <= m_maxValue;
}

// Bits are removed before they are added, so a bit passed in both ends up set.
void CAMSNumericEdit::ModifyFlags(UINT add, UINT remove) { m_nFlags = (m_nFlags & ~remove) | add; }

void CAMSNumericEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    if (!(m_nFlags & ClampToRangeOnKillFocus) || GetWindowTextLength() == 0 || IsInRange())
        return;
    // Below the minimum gives the minimum; otherwise the value is above the maximum. With range
    // 0..10 and 4 places, "12.3" becomes "10.0000".
    const double bound = Value() < m_minValue ? m_minValue : m_maxValue;
    CString fixed;
    fixed.Format("%.*f", m_nMaxDecimalPlaces, bound);
    fixed.Replace('.', m_chDecimal);
    SetWindowText(fixed);
}

BOOL CAMSNumericEdit::TextAfterTyping(TCHAR ch, CString& result, int& caret) const
{
    CString text;
    GetWindowText(text);
    int start = 0, end = 0;
    GetSel(start, end);
    return TypeInto(text, start, end, ch, result, caret);
}

BOOL CAMSNumericEdit::TypeInto(const CString& text, int start, int end, TCHAR ch, CString& result, int& caret) const
{
    // The selection may arrive reversed or beyond the text; it is ordered and clipped before the
    // text is split.
    if (start > end)
        std::swap(start, end);
    if (start < 0)
        start = 0;
    if (end > text.GetLength())
        end = text.GetLength();
    const CString before = text.Left(start), after = text.Mid(end);
    // The rules judge the text with the selection already removed, because a typed character
    // replaces it.
    const CString kept = before + after;
    const bool negative = !kept.IsEmpty() && kept[0] == '-';
    const int decimalAt = kept.Find(m_chDecimal);

    CString insert(ch);
    // A minus goes only at the very front, only once, and only when negatives are allowed.
    if (ch == '-') {
        if (!m_bAllowNegative || negative || start != 0)
            return FALSE;
    } else if (ch == m_chDecimal) {
        // One separator, never before the sign. The digits after the caret become decimals: with 2
        // places, '.' typed at 1 in "1234" leaves "234" after it and is refused.
        if (m_nMaxDecimalPlaces == 0 || decimalAt >= 0 || (negative && start == 0))
            return FALSE;
        // The decimal part may not grow beyond its places.
        if (after.GetLength() > m_nMaxDecimalPlaces)
            return FALSE;
    } else if (ch >= '0' && ch <= '9') {
        if (negative && start == 0)
            return FALSE;  // nothing before the sign
        const bool inDecimals = decimalAt >= 0 && start > decimalAt;
        if (inDecimals) {
            // Decimals present are the characters after the separator: "1.25" gives 4 - 1 - 1 = 2,
            // so with 2 places a third is refused.
            if (kept.GetLength() - decimalAt - 1 >= m_nMaxDecimalPlaces)
                return FALSE;
        } else {
            // The sign is not a whole digit: "-123" counts 3.
            const int whole = (decimalAt >= 0 ? decimalAt : kept.GetLength()) - (negative ? 1 : 0);
            if (whole >= m_nMaxWholeDigits) {
                // A digit past the whole digits starts the decimals when the flag asks for it.
                const bool atEndOfWhole = decimalAt < 0 && after.IsEmpty();
                if (!(m_nFlags & AddDecimalAfterMaxWholeDigits) || m_nMaxDecimalPlaces == 0 || !atEndOfWhole)
                    return FALSE;
                // With 3 whole digits, typing 4 at the end of "123" gives "123.4", and the caret
                // moves 2 past the start.
                insert = CString(m_chDecimal) + ch;
            }
        }
    } else {
        return FALSE;
    }
    result = before + insert + after;
    const UINT limit = GetLimitText();
    // A limit of 0 is read as no limit.
    if (limit > 0 && (UINT)result.GetLength() > limit)
        return FALSE;
    caret = start + insert.GetLength();
    return TRUE;
}

void CAMSNumericEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Control characters such as backspace and Ctrl shortcuts get the edit's own handling,
    // unchecked.
    if (nChar < 0x20) {
        Default();
        return;
    }
    CString result;
    int caret = 0;
    // Characters beyond 0xFF are refused before the narrowing cast.
    if (nChar > 0xFF || !TextAfterTyping((TCHAR)nChar, result, caret)) {
        ::MessageBeep(MB_OK);
        return;
    }
    SetWindowText(result);  // the parent hears EN_CHANGE as from any typing
    SetSel(caret, caret);
}

// A paste goes in as if its characters were typed one by one at the selection: those the
// edit would refuse are left out, and one beep tells that some were.
LRESULT CAMSNumericEdit::OnPaste(WPARAM, LPARAM)
{
    if (GetStyle() & ES_READONLY)
        return 0;
    // Characters with no Latin-1 form turn into '?', which TypeInto refuses.
    const QByteArray pasted = QGuiApplication::clipboard()->text().toLatin1();
    CString text;
    GetWindowText(text);
    int start = 0, end = 0;
    GetSel(start, end);
    bool refused = false;
    for (char c : pasted) {
        if (c == '\r' || c == '\n')
            break;  // a single-line edit takes the first line
        CString result;
        int caret = 0;
        if (!TypeInto(text, start, end, (TCHAR)c, result, caret)) {
            refused = true;
            continue;
        }
        text = result;
        start = end = caret;
    }
    if (refused)
        ::MessageBeep(MB_OK);
    CString old;
    GetWindowText(old);
    // A paste that changes nothing does not rewrite the text.
    if (text != old)
        SetWindowText(text);
    SetSel(start, end);
    return 0;
}
