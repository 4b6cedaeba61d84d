// The pages of the new-database wizard. Each page shows and stores one block of the
// new-database settings of the application object; none touches a database.
#pragma once

#include "stdafx.h"
#include "HaldurArm.h"
#include "PreviewRect.h"
#include "AmountFields.h"
#include "ProductTargetFunctions.h"
#include "wizard_res.h"

// What every page shares: the picture, the count controls kept in step (edit, spin,
// slider), the percentage pair where a page has one, the buttons a page asks for,
// and the storing of the page on Back, Next and Finish.
class CWizardPage : public CPropertyPage {
public:
    CWizardPage(UINT nIDTemplate, int countMax, DWORD buttons);

    // The page's fields from the settings (not the count controls).
    virtual void ShowSettings() {}
    // The page's controls into the settings; FALSE (after its message) when a value is
    // refused. Every value is stored before the checks.
    virtual BOOL SaveSettings() { return TRUE; }

    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;

    CPreviewRect m_picture;
    CEdit m_editCount;
    CNumSpinCtrl m_spinCount;
    CSliderCtrl m_sliderCount;
    int m_bFirstDraw = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // The count controls at the block's count (on count pages).
    void InitCount(int count);
    int GetCount() const;
    CString Text(UINT id) const;
    CHaldurArmApp& Settings() const;

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    int m_nCountMax;
    DWORD m_dwButtons;
    CPercentFields m_percent;  // the page's percentage, where it has one
    DECLARE_MESSAGE_MAP()

private:
    void SliderToCount();
};

class CWizardAgreement : public CWizardPage {
public:
    CWizardAgreement();
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    CEdit m_editDescription;
    CAMSNumericEdit m_editValue;
};

class CWizardCompany : public CWizardPage {
public:
    CWizardCompany();
    void ShowSettings() override;
    BOOL SaveSettings() override;
    // Selects discount (TRUE) or surcharge and puts the percentage on that row.
    void SelectDiscount(BOOL discount);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnDiscount();
    afx_msg void OnSurcharge();
    DECLARE_MESSAGE_MAP()
    CEdit m_editDescription, m_editAddress1, m_editAddress2, m_editTaxNumber;
    CButton m_radioDiscount, m_radioSurcharge;
};

class CWizardCustomer : public CWizardPage {
public:
    CWizardCustomer();
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    CEdit m_editDescription, m_editAddress1, m_editAddress2, m_editAddress3, m_editTaxNumber, m_editTaxNumber2;
    CAMSNumericEdit m_editMaxBalance;
};

class CWizardDepartment : public CWizardPage {
public:
    CWizardDepartment();
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    CEdit m_editDescription, m_editAvailablePieces;
    CAMSNumericEdit m_editPrice1, m_editPrice2, m_editPrice3, m_editMinPrice, m_editMaxPrice;
    CxShadeButton m_chkDiscountable, m_chkQuantityRequired, m_chkFixedPriceMenu, m_chkSingleItem, m_chkDescriptive,
        m_chkServices;
};

class CWizardDeptGroup : public CWizardPage {
public:
    CWizardDeptGroup();
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    CEdit m_editDescription;
};

// The two heading pages: one design, the invoice headings (Header2) or the headings.
class CWizardHeading : public CWizardPage {
public:
    CWizardHeading(UINT nIDTemplate, int countMax, BOOL invoice);
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnChars42();
    DECLARE_MESSAGE_MAP()
    BOOL m_bInvoice;
    CEdit m_editDescription;
    CxShadeButton m_chkItalic, m_chkBold, m_chkChars42;
    CComboBox m_comboHeight, m_comboWidth;
};

class CWizardHeader2 : public CWizardHeading {
public:
    CWizardHeader2();
};

class CWizardHeaderInt : public CWizardHeading {
public:
    CWizardHeaderInt();
};

class CWizardOperator : public CWizardPage {
public:
    CWizardOperator();
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    CEdit m_editDescription;
    CAMSNumericEdit m_editPassword;
    CComboBox m_comboCashDrawer;
    CxShadeButton m_chkPrintDetails;
};

class CWizardPlu : public CWizardPage {
public:
    CWizardPlu();
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    CEdit m_editDescription;
    CAMSNumericEdit m_editPrice1, m_editPrice2, m_editPrice3;
    CxShadeButton m_chkSingleItem, m_chkDescriptive;
};

// The pages with a description only (remote printers, VAT rate groups, units).
class CWizardDescriptionPage : public CWizardPage {
public:
    CWizardDescriptionPage(UINT nIDTemplate, int countMax, DWORD buttons, int limit, int CHaldurArmApp::*count,
                           CString CHaldurArmApp::*description);
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    int m_nLimit;
    int CHaldurArmApp::*m_pCount;
    CString CHaldurArmApp::*m_pDescription;
    CEdit m_editDescription;
};

class CWizardRemotePrinter : public CWizardDescriptionPage {
public:
    CWizardRemotePrinter();
};

class CWizardTaxGroup : public CWizardDescriptionPage {
public:
    CWizardTaxGroup();
};

class CWizardUnit : public CWizardDescriptionPage {
public:
    CWizardUnit();
};

class CWizardTax : public CWizardPage {
public:
    CWizardTax();
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    CEdit m_editDescription;
};

class CWizardProtocol : public CWizardPage {
public:
    CWizardProtocol();
    void ShowSettings() override;
    BOOL SaveSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    CEdit m_editPrinterName;
    CComboBox m_comboModel, m_comboProtocol;
    CProductTargetFunctions m_targetFunctions;
};
