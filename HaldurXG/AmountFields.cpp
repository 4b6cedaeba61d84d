/*
 * Converts amounts and percentages between typed, stored and shown text, and sets up the edits,
 * check boxes and error boxes that the element dialogs share. Stored forms are bare digit strings
 * counted in hundredths: an amount gets its decimals padded to two and its comma removed, and a
 * comma is put back for display, while percentages work the same way with a point. CPercentFields
 * keeps a subclassed edit, spin and slider of one parent window in step. Its owner calls Init
 * first, then passes WM_NOTIFY and WM_HSCROLL through OnNotify and OnHScroll, which ignore
 * everything until Init has stored the ids.
 */
#include "stdafx.h"

#include "AmountFields.h"

#include "resource.h"
#include "wizard_res.h"

#include <cerrno>

CString AmountToStored(const CString& typed)
{
    const int length = typed.GetLength();
    if (length == 0)
        return CString();
    CString stored = typed;
    // The last comma decides the padding. "12,5" has it at length-2, so one "0" is added and
    // "12,50" becomes "1250". "12" and "12," both get "00" and give "1200".
    const int comma = typed.ReverseFind(',');
    if (comma < 0 || comma == length - 1)
        stored += "00";
    else if (comma == length - 2)
        stored += "0";
    // Remove drops every comma, which leaves whole digits in hundredths.
    stored.Remove(',');
    return stored;
}

BOOL IsStoredAmountValid(const CString& stored)
{
    if (stored.IsEmpty())
        return TRUE;
    // errno is cleared first so that ERANGE can only come from this strtoull call. The limit is
    // the largest 32-bit unsigned value.
    errno = 0;
    const unsigned long long value = std::strtoull(stored, nullptr, 10);
    return errno != ERANGE && value <= 4294967295ull;
}

CString StoredToAmount(const CString& stored)
{
    const int length = stored.GetLength();
    // The last two digits become the decimals. A stored "005" from a typed "0,05" gives "0" + ","
    // + "05", so leading zeros do not show.
    if (length >= 3)
        return stored.Left(length - 2) + "," + stored.Right(2);
    if (length == 2)
        return "0," + stored;
    if (length == 1)
        return "0,0" + stored;
    return stored;
}

CString PercentToStored(const CString& shown)
{
    CString stored = shown;
    // Delete removes the single character three from the end, which is the point of a two-decimal
    // text. "12.50" loses index 2 and gives "1250". Text shorter than three characters is kept as
    // it is.
    if (stored.GetLength() >= 3)
        stored.Delete(stored.GetLength() - 3);
    return stored;
}

CString StoredToPercent(const CString& stored)
{
    const int length = stored.GetLength();
    // Only 3 to 5 digits get a point, which reaches "10000" as "100.00". Longer or empty text
    // passes through unchanged.
    if (length >= 3 && length <= 5)
        return stored.Left(length - 2) + "." + stored.Right(2);
    if (length == 2)
        return "0." + stored;
    if (length == 1)
        return "0.0" + stored;
    return stored;
}

void InitAmountEdit(CAMSNumericEdit& edit)
{
    edit.LimitText(11);
    edit.SetMaxWholeDigits(8);
    edit.SetMaxDecimalPlaces(2);
    edit.AllowNegative(FALSE);
    edit.SetSeparators(',', '.');
    edit.ModifyFlags(CAMSNumericEdit::AddDecimalAfterMaxWholeDigits, 0);
}

void InitShadedCheckBox(CxShadeButton& box)
{
    box.SetIcon(IDI_CHECK_OFF, BS_RIGHT, IDI_CHECK_ON);
    box.SetShade(CxShadeButton::SHS_SOFTBUMP, 8, 10, 5, RGB(55, 55, 55));
}

void RefuseInput(CWnd* owner, UINT textId, UINT labelId)
{
    CString text, caption;
    text.LoadString(textId);
    // With a label, the loaded text serves as a format string whose placeholder takes the label.
    // It is copied first so Format never reads from the string it is writing.
    if (labelId != 0) {
        CString format = text, label;
        label.LoadString(labelId);
        text.Format(format, label.GetString());
    }
    caption.LoadString(IDS_ERROR);
    owner->MessageBox(text, caption, MB_OK | MB_ICONERROR);
}

// ---- percentage group ------------------------------------------------------------

void CPercentFields::Init(CWnd* parent, UINT editId, UINT spinId, UINT sliderId, double minimum)
{
    // The ids are kept so the handlers can match idFrom and the slider's control id. m_nEdit stays
    // 0 until Init runs, and the handlers test it to ignore messages that arrive earlier.
    m_nEdit = editId;
    m_nSpin = spinId;
    m_nSlider = sliderId;
    m_edit.SubclassDlgItem(editId, parent);
    m_spin.SubclassDlgItem(spinId, parent);
    m_slider.SubclassDlgItem(sliderId, parent);
    m_edit.LimitText(6);
    m_slider.SetRange(0, 100, TRUE);
    m_slider.SetPos(0);
    // The spin writes its value into the buddy edit, so the edit text is what Stored reads back.
    m_spin.SetBuddy(&m_edit);
    m_spin.SetDecimalPlaces(2);
    m_spin.SetTrimTrailingZeros(FALSE);
    m_spin.SetRangeAndDelta(minimum, 100, 0.01);
    m_spin.SetPos(0.0);
}

void CPercentFields::Show(const CString& stored)
{
    // atof on the dotted text turns "1250" into 12.5. The slider gets 12, because its positions
    // are whole numbers. Empty stored text gives 0.
    const double value = std::atof(StoredToPercent(stored));
    m_spin.SetPos(value);
    m_slider.SetPos((int)value);
}

CString CPercentFields::Stored() const
{
    CString text;
    m_edit.GetWindowText(text);
    return PercentToStored(text);
}

void CPercentFields::SliderToEdit()
{
    CString text;
    // The slider holds whole percents, so the edit gets text such as "37.00" and any hundredths
    // set with the spin are lost. This only happens when the user moves the slider.
    text.Format("%d.00", m_slider.GetPos());
    m_edit.SetWindowText(text);
}

BOOL CPercentFields::OnNotify(const NMHDR* nm)
{
    if (m_nEdit == 0)
        return FALSE;
    // After a spin step, the slider takes the whole part of the edit text, for example "12.75"
    // puts it at 12.
    if (nm->code == UDN_DELTAPOS && nm->idFrom == m_nSpin) {
        CString text;
        m_edit.GetWindowText(text);
        m_slider.SetPos(std::atoi(text));
        return TRUE;
    }
    // NM_RELEASEDCAPTURE arrives when the user lets go of the slider, so the edit then takes the
    // slider's final position.
    if (nm->code == NM_RELEASEDCAPTURE && nm->idFrom == m_nSlider) {
        SliderToEdit();
        return TRUE;
    }
    return FALSE;
}

BOOL CPercentFields::OnHScroll(CScrollBar* pScrollBar)
{
    // A null bar or any other control's scroll is left to the caller. GetDlgCtrlID returns int,
    // hence the cast before comparing.
    if (m_nEdit == 0 || pScrollBar == nullptr || (UINT)pScrollBar->GetDlgCtrlID() != m_nSlider)
        return FALSE;
    SliderToEdit();
    return TRUE;
}
