/*
 * Edits a means of payment in the element dialog. DefineFields registers the description,
 * currency, both amount limits, the rounding lookup and twelve flag boxes with the base dialog,
 * but not the exchange rate (row column 3). The own-field hooks handle the rate: InitOwnFields
 * fills it and the new-row defaults, CheckFields validates it, OwnFieldsChanged compares it with
 * its start text and WriteOwnFields stores it. StoredToExchange and ExchangeToStored convert
 * between the comma-shown rate and its stored text, whose form m_nDbVersion selects, so
 * m_nDbVersion must hold the database's version before InitOwnFields runs.
 */
#include "stdafx.h"

#include "PaymentModifier.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Version 3 and later store the rate as a decimal number with a point; older databases store it as
// whole thousandths.
bool UsesDecimalExchange(int dbVersion)
{
    return dbVersion >= 3;
}

} // namespace

CString StoredToExchange(const CString& stored, int dbVersion)
{
    if (UsesDecimalExchange(dbVersion)) {
        CString shown = stored;
        shown.Replace('.', ',');
        return shown;
    }
    // Thousandths: the last three digits become the decimals. "1500" gives "1,500", "250" gives
    // "0,250" and "50" gives "0,050"; a single digit or an empty text comes back unchanged.
    const int length = stored.GetLength();
    if (length >= 4)
        return stored.Left(length - 3) + "," + stored.Right(3);
    if (length == 3)
        return "0," + stored;
    if (length == 2)
        return "0,0" + stored;
    return stored;
}

CString ExchangeToStored(const CString& typed, int dbVersion)
{
    if (typed.IsEmpty())
        return typed;
    CString stored = typed;
    // The last comma is taken as the decimal separator; -1 means the typed rate has no decimals.
    const int comma = stored.ReverseFind(',');
    if (UsesDecimalExchange(dbVersion)) {
        if (comma < 0)
            return stored + ".0";
        // Trailing zeros go, but one digit always follows the point ("1,00" is 1.0,
        // "1," too).
        while (stored.GetLength() - comma - 1 > 1 && stored[stored.GetLength() - 1] == '0')
            stored.Delete(stored.GetLength() - 1);
        // For example "1,500" loses two zeros to "1,5" and leaves as "1.5"; "1," has no digit to
        // trim and gains its "0" here.
        if (comma == stored.GetLength() - 1)
            stored += "0";
        stored.Replace(',', '.');
        return stored;
    }
    // Thousandths: three digits after the comma, then the comma goes.
    const int decimals = comma < 0 ? 0 : stored.GetLength() - comma - 1;
    // Pads to three decimals before the comma goes: "1,5" becomes "1,500" and then "1500", and "2"
    // becomes "2000". Nothing beyond three decimals is cut here; InitOwnFields limits the edit to
    // three places in this form.
    for (int i = decimals; i < 3; ++i)
        stored += "0";
    stored.Remove(',');
    return stored;
}

CPaymentModifier::CPaymentModifier(CWnd* pParent) : CElementDialog(IDD, pParent)
{
    SetIdRule(2, 0, 30);
}

void CPaymentModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PAY_CURRENCY, m_editCurrency);
    DDX_Control(pDX, IDC_PAY_EXCHANGE, m_editExchange);
    DDX_Control(pDX, IDC_PAY_MAX_AMOUNT, m_editMaxAmount);
    DDX_Control(pDX, IDC_PAY_MAX_CHANGE, m_editMaxChange);
    DDX_Control(pDX, IDC_PAY_ROUNDING, m_cbRounding);
    DDX_Control(pDX, IDC_PAY_EXT_CONFIRMATION, m_chkExtConfirmation);
    DDX_Control(pDX, IDC_PAY_OPEN_CASH_DRAWER, m_chkOpenCashDrawer);
    DDX_Control(pDX, IDC_PAY_CASH_IN_DRAWER, m_chkCashInDrawer);
    DDX_Control(pDX, IDC_PAY_NOT_TAKEN, m_chkNotTaken);
    DDX_Control(pDX, IDC_PAY_CHANGE_CALCULATION, m_chkChangeCalculation);
    DDX_Control(pDX, IDC_PAY_ALREADY_TAKEN, m_chkAlreadyTaken);
    DDX_Control(pDX, IDC_PAY_CREDIT, m_chkCredit);
    DDX_Control(pDX, IDC_PAY_AGREEMENT, m_chkAgreement);
    DDX_Control(pDX, IDC_PAY_MANAGER_KEY, m_chkManagerKey);
    DDX_Control(pDX, IDC_PAY_SUBTOTAL_REQUIRED, m_chkSubtotalRequired);
    DDX_Control(pDX, IDC_PAY_NEGATIVE_TRANSACTION, m_chkNegativeTransaction);
    DDX_Control(pDX, IDC_PAY_MIXED_PAYMENT, m_chkMixedPayment);
}

void CPaymentModifier::DefineFields()
{
    const CHaldurArmApp& a = theApp;
    AddText(m_editDescription, 1, 27);
    AddText(m_editCurrency, 2, 3);
    AddAmount(m_editMaxAmount, 4, IDS_MAXIMUM_AMOUNT);
    AddAmount(m_editMaxChange, 5, IDS_MAXIMUM_CHANGE);
    AddLookup(m_cbRounding, 6, a.m_pRoundingNames, a.m_pRoundingIds, a.m_nRoundingCount, IDS_ROUNDING);
    CxShadeButton* const flags[] = {&m_chkExtConfirmation, &m_chkOpenCashDrawer,    &m_chkCashInDrawer,
                                    &m_chkNotTaken,        &m_chkChangeCalculation, &m_chkAlreadyTaken,
                                    &m_chkCredit,          &m_chkAgreement,         &m_chkManagerKey,
                                    &m_chkSubtotalRequired, &m_chkNegativeTransaction, &m_chkMixedPayment};
    // The flag boxes take columns 7 to 18, in the order of the array; the count matches its twelve
    // entries.
    for (int i = 0; i < 12; ++i)
        AddCheck(*flags[i], 7 + i);
}

void CPaymentModifier::InitOwnFields()
{
    if (RowValue(2).IsEmpty())
        m_editCurrency.SetWindowText("EUR");

    const bool decimal = UsesDecimalExchange(m_nDbVersion);
    // The decimal form allows up to 100 whole digits and places; the thousandths form allows 7 and
    // 3, the three places matching what ExchangeToStored pads to.
    m_editExchange.SetMaxWholeDigits(decimal ? 100 : 7);
    m_editExchange.SetMaxDecimalPlaces(decimal ? 100 : 3);
    m_editExchange.AllowNegative(FALSE);
    m_editExchange.SetSeparators(',', '.');
    m_editExchange.ModifyFlags(CAMSNumericEdit::AddDecimalAfterMaxWholeDigits, 0);
    const CString exchange = RowValue(3);
    // An existing row's rate is converted from its stored form. A new row shows column 3 as it
    // stands, or 1 written in the open database's form when the column is empty.
    if (IsModifyMode())
        m_editExchange.SetWindowText(StoredToExchange(exchange, m_nDbVersion));
    else
        m_editExchange.SetWindowText(exchange.IsEmpty() ? CString(decimal ? "1,0" : "1,000") : exchange);

    // A new means of payment opens the cash drawer, counts the cash in it, works out the
    // change and may be mixed with others.
    if (!IsModifyMode()) {
        for (CxShadeButton* box : {&m_chkOpenCashDrawer, &m_chkCashInDrawer, &m_chkChangeCalculation,
                                   &m_chkMixedPayment})
            box->SetCheck(BST_CHECKED);
    }
    // Read back from the control after it was filled, so OwnFieldsChanged compares the control's
    // text with the control's own start text and an untouched rate never counts as changed.
    m_editExchange.GetWindowText(m_strStartExchange);
}

BOOL CPaymentModifier::CheckFields()
{
    // Only the thousandths form is checked here: the typed rate is converted and its stored text
    // must pass IsStoredAmountValid. The decimal form goes straight to the base checks.
    if (!UsesDecimalExchange(m_nDbVersion)) {
        CString typed;
        m_editExchange.GetWindowText(typed);
        if (!IsStoredAmountValid(ExchangeToStored(typed, m_nDbVersion))) {
            RefuseInput(IDS_NUMBER_NOT_VALID, IDS_EXCHANGE);
            return FALSE;
        }
    }
    return CElementDialog::CheckFields();
}

BOOL CPaymentModifier::OwnFieldsChanged()
{
    CString typed;
    m_editExchange.GetWindowText(typed);
    return typed != m_strStartExchange;
}

void CPaymentModifier::WriteOwnFields()
{
    CString typed;
    m_editExchange.GetWindowText(typed);
    // Written straight into the current row in its stored form; an empty rate stays empty.
    theApp.m_pCurrentRow[3] = ExchangeToStored(typed, m_nDbVersion);
}
