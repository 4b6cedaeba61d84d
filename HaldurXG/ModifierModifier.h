// The element dialogs of the price modifiers (an amount or a percentage, with its maximum,
// direction and flags) and of the VAT rates (a percentage and its group).
#pragma once

#include "ElementDialog.h"
#include "elemdlg2_res.h"

// A discount or surcharge. "As Percentage" switches between two sets of fields for the
// value and the maximum value: two amount edits, or two percentages with spin and slider.
class CModifierModifier : public CElementDialog {
public:
    explicit CModifierModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_MODIFIER_MODIFIER };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DefineFields() override;
    void InitOwnFields() override;
    BOOL OwnFieldsChanged() override;
    void WriteOwnFields() override;
    afx_msg void OnAsPercentage();
    afx_msg void OnIncrease();
    afx_msg void OnDecrease();
    DECLARE_MESSAGE_MAP()

    // Enables the fields of one mode and disables the other's.
    void EnableMode(BOOL percentage);
    BOOL IsIncrease() const { return m_radioIncrease.GetCheck() == BST_CHECKED; }

    CAMSNumericEdit m_editValue, m_editMaxValue;
    CPercentFields m_percentValue, m_percentMax;
    CButton m_radioIncrease, m_radioDecrease;
    CxShadeButton m_chkPercentage, m_chkForceSubtotal, m_chkManualInput, m_chkManagerKey, m_chkRecurrent;

    BOOL m_bStartPercentage = FALSE;
    BOOL m_bStartIncrease = FALSE;
    // What the four value edits showed when the dialog opened.
    CString m_strStartValue, m_strStartMaxValue, m_strStartPercentValue, m_strStartPercentMax;
};

class CTaxModifier : public CElementDialog {
public:
    explicit CTaxModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_TAX_MODIFIER };

protected:
    void DefineFields() override;

    CPercentFields m_rate;
    CComboBox m_cbTaxGroup;
    void DoDataExchange(CDataExchange* pDX) override;
};
