// The element dialogs of the operators, customers, companies and agreements.
#pragma once

#include "ElementDialog.h"
#include "elemdlg2_res.h"

// A cashier: a four-digit password, the cash drawer used and the print flag.
class COperatorModifier : public CElementDialog {
public:
    explicit COperatorModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_OPERATOR_MODIFIER };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DefineFields() override;
    void InitOwnFields() override;
    BOOL CheckFields() override;
    BOOL OwnFieldsChanged() override;
    void WriteOwnFields() override;

    CAMSNumericEdit m_editPassword;
    CComboBox m_cbCashDrawer;
    CxShadeButton m_chkPrintDetails;
    int m_nStartCashDrawer = -1;
};

// A customer: addresses, tax numbers, VAT rate and credit limit. The third address and
// the second tax number exist from database version 6.
class CCustomerModifier : public CElementDialog {
public:
    explicit CCustomerModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_CUSTOMER_MODIFIER };

    int m_nDbVersion = 0;  // "PRAGMA user_version" of the open database

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DefineFields() override;

    CEdit m_editAddress1, m_editAddress2, m_editAddress3, m_editTaxNumber, m_editTaxNumber2;
    CComboBox m_cbTax;
    CAMSNumericEdit m_editMaxBalance;
};

// A company: addresses, tax number and a discount (stored positive) or surcharge (stored
// negative) percentage.
class CCompanyModifier : public CElementDialog {
public:
    explicit CCompanyModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_COMPANY_MODIFIER };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DefineFields() override;
    void InitOwnFields() override;
    BOOL OwnFieldsChanged() override;
    void WriteOwnFields() override;
    afx_msg void OnDiscount();
    afx_msg void OnSurcharge();
    DECLARE_MESSAGE_MAP()

    // Checks discount (TRUE) or surcharge and puts the percentage beside it.
    void SelectDiscount(BOOL discount);
    BOOL IsDiscount() const { return m_radioDiscount.GetCheck() == BST_CHECKED; }

    CEdit m_editAddress1, m_editAddress2, m_editTaxNumber;
    CButton m_radioDiscount, m_radioSurcharge;
    CPercentFields m_percent;
    BOOL m_bStartDiscount = TRUE;
};

// An agreement: its company and its value.
class CAgreementModifier : public CElementDialog {
public:
    explicit CAgreementModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_AGREEMENT_MODIFIER };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DefineFields() override;

    CComboBox m_cbCompany;
    CAMSNumericEdit m_editValue;
};
