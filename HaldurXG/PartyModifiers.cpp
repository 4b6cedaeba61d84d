/*
 * Edit dialogs for operator, customer, company and agreement rows, each built on CElementDialog.
 * Each constructor sets the id rule, and DefineFields ties the generic controls to column numbers
 * of the current row. The own-field overrides handle what the generic fields do not: they fill
 * those controls from the stored row, report whether they changed and write them into
 * theApp.m_pCurrentRow. Lookup fields take their names and ids from arrays held by the application
 * object.
 */
#include "stdafx.h"

#include "PartyModifiers.h"

#include <cstdlib>

// ---- Operator --------------------------------------------------------------------------

COperatorModifier::COperatorModifier(CWnd* pParent) : CElementDialog(IDD, pParent)
{
    SetIdRule(5, 0, 65535);
}

void COperatorModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPER_PASSWORD, m_editPassword);
    DDX_Control(pDX, IDC_OPER_CASH_DRAWER, m_cbCashDrawer);
    DDX_Control(pDX, IDC_OPER_PRINT_DETAILS, m_chkPrintDetails);
}

void COperatorModifier::DefineFields()
{
    // Column 1 is the description and column 2 the password; the cash drawer in column 3 is
    // handled by the own-field methods.
    AddText(m_editDescription, 1, 27);
    AddText(m_editPassword, 2, 4);
    AddCheck(m_chkPrintDetails, 4);
}

void COperatorModifier::InitOwnFields()
{
    // The password edit takes at most four whole digits, with no decimals and no sign.
    m_editPassword.SetMaxWholeDigits(4);
    m_editPassword.SetMaxDecimalPlaces(0);
    m_editPassword.AllowNegative(FALSE);
    if (IsModifyMode()) {
        // The password column is a number: "12" is the password 0012.
        CString password = RowValue(2);
        while (password.GetLength() < 4)
            password = "0" + password;
        m_editPassword.SetWindowText(password);
    } else {
        // A new operator starts with a fixed default password.
        m_editPassword.SetWindowText("3958");
    }

    // The combo position equals the stored drawer number: item 0 is the no-drawer text, then come
    // 1 and 2.
    CString none;
    none.LoadString(IDS_NO_CASH_DRAWER);
    m_cbCashDrawer.AddString(none);
    m_cbCashDrawer.AddString("1");
    m_cbCashDrawer.AddString("2");
    const long long drawer = std::atoll(RowValue(3));
    // A stored drawer outside 0..2, such as "5", selects nothing (-1). That -1 is also the start
    // value that OwnFieldsChanged compares against.
    m_nStartCashDrawer = drawer >= 0 && drawer <= 2 ? (int)drawer : -1;
    m_cbCashDrawer.SetCurSel(m_nStartCashDrawer);
}

BOOL COperatorModifier::CheckFields()
{
    CString password;
    m_editPassword.GetWindowText(password);
    // A password shorter than four digits is refused before the generic checks run.
    if (password.GetLength() < 4) {
        RefuseInput(IDS_PASSWORD_TOO_SHORT);
        return FALSE;
    }
    return CElementDialog::CheckFields();
}

BOOL COperatorModifier::OwnFieldsChanged()
{
    return m_cbCashDrawer.GetCurSel() != m_nStartCashDrawer;
}

void COperatorModifier::WriteOwnFields()
{
    // A drawer the row names that the list does not offer stays as stored until the user
    // chooses one.
    const int drawer = m_cbCashDrawer.GetCurSel();
    if (drawer >= 0)
        theApp.m_pCurrentRow[3].Format("%d", drawer);
}

// ---- Customer ----------------------------------------------------------------------------

CCustomerModifier::CCustomerModifier(CWnd* pParent) : CElementDialog(IDD, pParent)
{
    SetIdRule(5, 0, 65535);
}

void CCustomerModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CUST_ADDRESS1, m_editAddress1);
    DDX_Control(pDX, IDC_CUST_ADDRESS2, m_editAddress2);
    DDX_Control(pDX, IDC_CUST_ADDRESS3, m_editAddress3);
    DDX_Control(pDX, IDC_CUST_TAX_NUMBER, m_editTaxNumber);
    DDX_Control(pDX, IDC_CUST_TAX_NUMBER2, m_editTaxNumber2);
    DDX_Control(pDX, IDC_CUST_TAX, m_cbTax);
    DDX_Control(pDX, IDC_CUST_MAX_BALANCE, m_editMaxBalance);
}

void CCustomerModifier::DefineFields()
{
    const CHaldurArmApp& a = theApp;
    AddText(m_editDescription, 1, 32);
    AddText(m_editAddress1, 2, 32);
    AddText(m_editAddress2, 3, 32);
    AddText(m_editTaxNumber, 4, 16);
    // The VAT rate is chosen from the application's tax names and ids and stored in column 5;
    // column 6 holds the maximum balance as an amount.
    AddLookup(m_cbTax, 5, a.m_pTaxNames, a.m_pTaxIds, a.m_nTaxCount, IDS_VAT_RATE);
    AddAmount(m_editMaxBalance, 6, IDS_MAXIMUM_BALANCE);
    // The third address and the second tax number from version 6; before, they stay empty
    // and their columns as they are.
    if (m_nDbVersion >= 6) {
        AddText(m_editAddress3, 7, 32);
        AddText(m_editTaxNumber2, 8, 16);
    } else {
        // Below version 6 both labels and controls are disabled, and no field is defined for
        // columns 7 and 8.
        for (UINT id : {IDC_CUST_ADDRESS3_LABEL, IDC_CUST_ADDRESS3, IDC_CUST_TAX_NUMBER2_LABEL, IDC_CUST_TAX_NUMBER2})
            GetDlgItem(id)->EnableWindow(FALSE);
    }
}

// ---- Company -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCompanyModifier, CElementDialog)
    ON_BN_CLICKED(IDC_COMP_DISCOUNT, &CCompanyModifier::OnDiscount)
    ON_BN_CLICKED(IDC_COMP_SURCHARGE, &CCompanyModifier::OnSurcharge)
END_MESSAGE_MAP()

CCompanyModifier::CCompanyModifier(CWnd* pParent) : CElementDialog(IDD, pParent)
{
    SetIdRule(5, 0, 65535);
}

void CCompanyModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMP_ADDRESS1, m_editAddress1);
    DDX_Control(pDX, IDC_COMP_ADDRESS2, m_editAddress2);
    DDX_Control(pDX, IDC_COMP_TAX_NUMBER, m_editTaxNumber);
    DDX_Control(pDX, IDC_COMP_DISCOUNT, m_radioDiscount);
    DDX_Control(pDX, IDC_COMP_SURCHARGE, m_radioSurcharge);
}

void CCompanyModifier::DefineFields()
{
    AddText(m_editDescription, 1, 32);
    AddText(m_editAddress1, 2, 32);
    AddText(m_editAddress2, 3, 32);
    AddText(m_editTaxNumber, 4, 16);
    AddPercent(m_percent, 5, IDC_COMP_PERCENT, IDC_COMP_PERCENT_SPIN, IDC_COMP_PERCENT_SLIDER);
}

void CCompanyModifier::InitOwnFields()
{
    // A surcharge is stored as a negative percentage.
    CString stored = RowValue(5);
    // A stored "-5" starts as a surcharge and shows "5", while "5" or an empty value starts as a
    // discount.
    m_bStartDiscount = !(stored.GetLength() > 0 && stored[0] == '-');
    if (!m_bStartDiscount)
        stored.Delete(0);
    m_percent.Show(stored);
    SelectDiscount(m_bStartDiscount);
}

void CCompanyModifier::SelectDiscount(BOOL discount)
{
    m_radioDiscount.SetCheck(discount ? BST_CHECKED : BST_UNCHECKED);
    m_radioSurcharge.SetCheck(discount ? BST_UNCHECKED : BST_CHECKED);
    // The percent edit and its spin move to one of two vertical positions depending on the choice;
    // the slider stays where it is.
    const int y = discount ? 137 : 161;
    m_percent.m_edit.MoveWindow(174, y, 81, 20);
    m_percent.m_spin.MoveWindow(253, y, 17, 20);
}

void CCompanyModifier::OnDiscount()
{
    SelectDiscount(TRUE);
}

void CCompanyModifier::OnSurcharge()
{
    SelectDiscount(FALSE);
}

BOOL CCompanyModifier::OwnFieldsChanged()
{
    // Only the discount or surcharge choice is compared here.
    return IsDiscount() != m_bStartDiscount;
}

void CCompanyModifier::WriteOwnFields()
{
    const CString percent = m_percent.Stored();
    // The sign is rebuilt from the radio choice, so a surcharge of 5 is written as "-5".
    theApp.m_pCurrentRow[5] = IsDiscount() ? percent : "-" + percent;
}

// ---- Agreement -----------------------------------------------------------------------------

CAgreementModifier::CAgreementModifier(CWnd* pParent) : CElementDialog(IDD, pParent)
{
    SetIdRule(5, 0, 65535);
}

void CAgreementModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AGR_COMPANY, m_cbCompany);
    DDX_Control(pDX, IDC_AGR_VALUE, m_editValue);
}

void CAgreementModifier::DefineFields()
{
    const CHaldurArmApp& a = theApp;
    AddText(m_editDescription, 1, 27);
    // Column 2 is chosen from the application's company list, and column 3 is an amount.
    AddLookup(m_cbCompany, 2, a.m_pCompanyNames, a.m_pCompanyIds, a.m_nCompanyCount, IDS_COMPANY);
    AddAmount(m_editValue, 3, IDS_VALUE);
}
