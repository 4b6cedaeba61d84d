/*
 * Edits one database row of a price modifier or a VAT rate through the CElementDialog field
 * machinery. DefineFields ties each control to a row column. The modifier keeps two sets of value
 * fields, amounts and percentages, over the same columns 2 and 3. Column 5 picks which set is live
 * when the dialog opens, "As Percentage" switches between them, and WriteOwnFields stores only the
 * set that is checked at OK, together with the direction radio in column 4. The VAT dialog ties
 * only a description, a rate and a group.
 */
#include "stdafx.h"

#include "ModifierModifier.h"

// ---- Modifier ------------------------------------------------------------------------

namespace {

// The amount-mode controls; EnableMode enables them exactly when percentage mode is off.
const UINT kAmountSet[] = {IDC_MOD_VALUE_LABEL, IDC_MOD_VALUE, IDC_MOD_MAX_VALUE_LABEL, IDC_MOD_MAX_VALUE};
// The percentage-mode controls, including their labels, groups, spins and sliders, enabled only in
// percentage mode.
const UINT kPercentSet[] = {IDC_MOD_PERCENT_VALUE_LABEL, IDC_MOD_PERCENT_VALUE,       IDC_MOD_PERCENT_VALUE_SPIN,
                           IDC_MOD_PERCENT_MAX_LABEL,   IDC_MOD_PERCENT_MAX,         IDC_MOD_PERCENT_MAX_SPIN,
                           IDC_MOD_PERCENT_VALUE_GROUP, IDC_MOD_PERCENT_MAX_GROUP,   IDC_MOD_PERCENT_VALUE_SLIDER,
                           IDC_MOD_PERCENT_MAX_SLIDER};

} // namespace

BEGIN_MESSAGE_MAP(CModifierModifier, CElementDialog)
    ON_BN_CLICKED(IDC_MOD_PERCENTAGE, &CModifierModifier::OnAsPercentage)
    ON_BN_CLICKED(IDC_MOD_INCREASE, &CModifierModifier::OnIncrease)
    ON_BN_CLICKED(IDC_MOD_DECREASE, &CModifierModifier::OnDecrease)
END_MESSAGE_MAP()

CModifierModifier::CModifierModifier(CWnd* pParent) : CElementDialog(IDD, pParent)
{
    SetIdRule(5, 0, 8);
}

void CModifierModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MOD_VALUE, m_editValue);
    DDX_Control(pDX, IDC_MOD_MAX_VALUE, m_editMaxValue);
    DDX_Control(pDX, IDC_MOD_INCREASE, m_radioIncrease);
    DDX_Control(pDX, IDC_MOD_DECREASE, m_radioDecrease);
    DDX_Control(pDX, IDC_MOD_PERCENTAGE, m_chkPercentage);
    DDX_Control(pDX, IDC_MOD_FORCE_SUBTOTAL, m_chkForceSubtotal);
    DDX_Control(pDX, IDC_MOD_MANUAL_INPUT, m_chkManualInput);
    DDX_Control(pDX, IDC_MOD_MANAGER_KEY, m_chkManagerKey);
    DDX_Control(pDX, IDC_MOD_RECURRENT, m_chkRecurrent);
}

void CModifierModifier::DefineFields()
{
    AddText(m_editDescription, 1, 27);
    // Both sets are checked and compared whatever the mode; the mode chosen at OK decides
    // which of them is stored (WriteOwnFields).
    AddAmount(m_editValue, 2, IDS_VALUE);
    AddAmount(m_editMaxValue, 3, IDS_MAXIMUM_VALUE);
    AddPercent(m_percentValue, 2, IDC_MOD_PERCENT_VALUE, IDC_MOD_PERCENT_VALUE_SPIN, IDC_MOD_PERCENT_VALUE_SLIDER);
    AddPercent(m_percentMax, 3, IDC_MOD_PERCENT_MAX, IDC_MOD_PERCENT_MAX_SPIN, IDC_MOD_PERCENT_MAX_SLIDER);
    // Column 5 is the percentage flag that InitOwnFields reads to choose the starting mode;
    // columns 6 to 9 are plain flags.
    AddCheck(m_chkPercentage, 5);
    AddCheck(m_chkForceSubtotal, 6);
    AddCheck(m_chkManualInput, 7);
    AddCheck(m_chkManagerKey, 8);
    AddCheck(m_chkRecurrent, 9);
}

void CModifierModifier::InitOwnFields()
{
    // The row's values show in the set of the stored mode; the other set starts empty
    // (amounts) or at 0.00 (percentages).
    m_bStartPercentage = std::atoll(RowValue(5)) != 0;
    if (m_bStartPercentage) {
        m_editValue.SetWindowText("");
        m_editMaxValue.SetWindowText("");
    } else {
        m_percentValue.Show("");
        m_percentMax.Show("");
    }
    EnableMode(m_bStartPercentage);

    // Column 4 holds the direction: any nonzero value means increase. The two radios are set as a
    // pair by hand here and in OnIncrease/OnDecrease.
    m_bStartIncrease = std::atoll(RowValue(4)) != 0;
    m_radioIncrease.SetCheck(m_bStartIncrease ? BST_CHECKED : BST_UNCHECKED);
    m_radioDecrease.SetCheck(m_bStartIncrease ? BST_UNCHECKED : BST_CHECKED);

    // The start texts are taken after the inactive set was blanked, so OnAsPercentage can restore
    // exactly what the opening mode showed.
    m_strStartValue = WindowText(m_editValue);
    m_strStartMaxValue = WindowText(m_editMaxValue);
    m_strStartPercentValue = WindowText(m_percentValue.m_edit);
    m_strStartPercentMax = WindowText(m_percentMax.m_edit);
}

void CModifierModifier::EnableMode(BOOL percentage)
{
    for (UINT id : kAmountSet)
        GetDlgItem(id)->EnableWindow(!percentage);
    for (UINT id : kPercentSet)
        GetDlgItem(id)->EnableWindow(percentage);
}

// Example: the dialog opens in amount mode with value 5.00. Checking the box shows both
// percentages from empty and sets the amounts to "0". Clearing it again matches the opening mode,
// so 5.00 comes back.
void CModifierModifier::OnAsPercentage()
{
    // Switching starts both sets from zero; the mode the dialog opened in gets its own
    // values back.
    m_editValue.SetWindowText("0");
    m_editMaxValue.SetWindowText("0");
    m_percentValue.Show("");
    m_percentMax.Show("");
    const BOOL percentage = m_chkPercentage.GetCheck() == BST_CHECKED;
    if (!percentage && !m_bStartPercentage) {
        m_editValue.SetWindowText(m_strStartValue);
        m_editMaxValue.SetWindowText(m_strStartMaxValue);
    } else if (percentage && m_bStartPercentage) {
        // The saved percent texts are display text; PercentToStored turns them back into the
        // stored form that Show takes.
        m_percentValue.Show(PercentToStored(m_strStartPercentValue));
        m_percentMax.Show(PercentToStored(m_strStartPercentMax));
    }
    EnableMode(percentage);
    UpdateData(FALSE);
}

void CModifierModifier::OnIncrease()
{
    // Each radio handler checks its own radio and clears the other, so exactly one direction is
    // ever set.
    m_radioIncrease.SetCheck(BST_CHECKED);
    m_radioDecrease.SetCheck(BST_UNCHECKED);
}

void CModifierModifier::OnDecrease()
{
    m_radioDecrease.SetCheck(BST_CHECKED);
    m_radioIncrease.SetCheck(BST_UNCHECKED);
}

BOOL CModifierModifier::OwnFieldsChanged()
{
    // Only the radio pair needs a test of its own; the value fields and checks are registered in
    // DefineFields.
    return IsIncrease() != m_bStartIncrease;
}

void CModifierModifier::WriteOwnFields()
{
    // The row is indexed by column number. Columns 2 and 3 take the values of the checked mode
    // only, so whatever the other set holds is dropped.
    CString* row = theApp.m_pCurrentRow;
    if (m_chkPercentage.GetCheck() == BST_CHECKED) {
        row[2] = m_percentValue.Stored();
        row[3] = m_percentMax.Stored();
    } else {
        row[2] = AmountToStored(WindowText(m_editValue));
        row[3] = AmountToStored(WindowText(m_editMaxValue));
    }
    // One character assigned as such: GCC 12 reports a false overflow for a literal assigned here.
    row[4] = IsIncrease() ? '1' : '0';
}

// ---- VAT rate ----------------------------------------------------------------------------

CTaxModifier::CTaxModifier(CWnd* pParent) : CElementDialog(IDD, pParent)
{
    SetIdRule(2, 0, 10);
}

void CTaxModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TAX_GROUP, m_cbTaxGroup);
}

void CTaxModifier::DefineFields()
{
    const CHaldurArmApp& a = theApp;
    AddText(m_editDescription, 1, 27);
    // Column 2 is the rate, edited as a percentage with spin and slider.
    AddPercent(m_rate, 2, IDC_TAX_RATE, IDC_TAX_RATE_SPIN, IDC_TAX_RATE_SLIDER);
    // Column 3 is chosen from the application's VAT group names, and the matching id is what gets
    // stored.
    AddLookup(m_cbTaxGroup, 3, a.m_pTaxGroupNames, a.m_pTaxGroupIds, a.m_nTaxGroupCount, IDS_VAT_RATE_GROUP);
}
