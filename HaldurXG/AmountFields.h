// Amounts and percentages as the editor stores and shows them, shared by the element
// dialogs and the new-database wizard: an amount is an integer number of hundredths
// without separator, shown with a decimal comma; a percentage is an integer number of
// hundredths of a percent, edited with a read-only edit, a spin and a slider.
#pragma once

#include "stdafx.h"

// An amount as typed ("12,5") to its stored text in hundredths ("1250"); empty stays empty.
// Leading zeros stay as typed ("0,05" gives "005").
CString AmountToStored(const CString& typed);
// TRUE when a stored amount fits the printer's amounts (at most 4294967295 hundredths).
BOOL IsStoredAmountValid(const CString& stored);
// A stored amount to its display form ("1250" to "12,50", "5" to "0,05"); empty stays empty.
CString StoredToAmount(const CString& stored);
// A percentage edit's text ("12.50") to its stored text ("1250"): the "." taken out.
CString PercentToStored(const CString& shown);
// Stored percentage digits to the text shown ("1250" to "12.50", "5" to "0.05").
CString StoredToPercent(const CString& stored);

// An amount edit: 8 whole digits, 2 decimals after ",", "." groups, at most 11 characters,
// no sign; a digit typed with the whole part full starts the decimals.
void InitAmountEdit(CAMSNumericEdit& edit);
// A push-like check box drawn with a cross (unchecked) or a check mark (checked) at its right.
void InitShadedCheckBox(CxShadeButton& box);
// Refuses an input: message `textId` (formatted with string `labelId` when given, as
// string 158 "The number %s inserted is not valid." takes a label), caption "Error!",
// error icon, over `owner`.
void RefuseInput(CWnd* owner, UINT textId, UINT labelId = 0);

// A percentage edited with three controls of one window: the read-only edit (6 characters),
// its spin (two decimals, `minimum` to 100 by 0.01) and a slider over 0 to 100. The slider
// follows the spin; the edit follows the slider only when the user moves it, so a repaint
// never rounds a value set with the spin.
class CPercentFields {
public:
    void Init(CWnd* parent, UINT editId, UINT spinId, UINT sliderId, double minimum = 0.0);
    // Shows stored hundredths of a percent ("1250" as 12.50; empty as 0.00).
    void Show(const CString& stored);
    // The stored form of what the edit shows ("12.50" gives "1250", "0.00" gives "000").
    CString Stored() const;
    // The window's notifications and horizontal scrolls: TRUE when one was the group's.
    BOOL OnNotify(const NMHDR* nm);
    BOOL OnHScroll(CScrollBar* pScrollBar);

    CEdit m_edit;
    CNumSpinCtrl m_spin;
    CSliderCtrl m_slider;

private:
    void SliderToEdit();
    UINT m_nEdit = 0, m_nSpin = 0, m_nSlider = 0;
};
