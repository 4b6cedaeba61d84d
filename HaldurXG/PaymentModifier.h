// The element dialog of the means of payment: currency, exchange rate, amount limits,
// rounding and twelve behaviour flags. The exchange rate's stored form depends on the
// open database's version.
#pragma once

#include "ElementDialog.h"
#include "elemdlg2_res.h"

// The exchange rate as shown ("1,5") from its stored text: a decimal number ("1.5") from
// database version 3, thousandths ("1500") before.
CString StoredToExchange(const CString& stored, int dbVersion);
// The exchange rate as typed to its stored form; empty stays empty.
CString ExchangeToStored(const CString& typed, int dbVersion);

class CPaymentModifier : public CElementDialog {
public:
    explicit CPaymentModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_PAYMENT_MODIFIER };

    int m_nDbVersion = 0;  // "PRAGMA user_version" of the open database

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DefineFields() override;
    void InitOwnFields() override;
    BOOL CheckFields() override;
    BOOL OwnFieldsChanged() override;
    void WriteOwnFields() override;

    CEdit m_editCurrency;
    CAMSNumericEdit m_editExchange, m_editMaxAmount, m_editMaxChange;
    CComboBox m_cbRounding;
    CxShadeButton m_chkExtConfirmation, m_chkOpenCashDrawer, m_chkCashInDrawer, m_chkNotTaken,
        m_chkChangeCalculation, m_chkAlreadyTaken, m_chkCredit, m_chkAgreement, m_chkManagerKey,
        m_chkSubtotalRequired, m_chkNegativeTransaction, m_chkMixedPayment;
    CString m_strStartExchange;
};
