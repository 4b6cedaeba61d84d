// The small modal dialogs of the main window: the copy count, the printer name and
// the element search. None of them touches the database.
#pragma once

#include "stdafx.h"

#include "recorddlg_res.h"

// How many copies of an element to make: 1 up to the application object's copy limit
// (at most 100); the count goes to the application object.
class CNumCopyModifier : public CDialog {
public:
    explicit CNumCopyModifier(CWnd* pParent = nullptr);
    ~CNumCopyModifier() override;
    enum { IDD = IDD_NUM_COPY };

    CEdit m_editCount;
    CNumSpinCtrl m_spin;
    CxShadeButton m_btnOK;
    CxShadeButton m_btnCancel;
    int m_bClosedItself = 0;  // a copy limit of 1 needs no question

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    DECLARE_MESSAGE_MAP()
};

// The printer's name, at most 21 characters and without a quote.
class CPrinterName : public CDialog {
public:
    explicit CPrinterName(CWnd* pParent = nullptr);
    ~CPrinterName() override;
    enum { IDD = IDD_PRINTER_NAME_EDIT };

    CString m_strPrinterName;  // in before DoModal, out after IDOK
    CEdit m_editName;
    CxShadeButton m_btnOK;
    CxShadeButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};

// The column ("Description" or "Id") and the value to look for in the application
// object's current table; the column and the exact flag go to the application object.
class CReserchElement : public CDialog {
public:
    explicit CReserchElement(CWnd* pParent = nullptr);
    ~CReserchElement() override;
    enum { IDD = IDD_ELEMENT_SEARCH };

    CString m_strValue;
    CComboBox m_cbColumn;
    CxShadeButton m_chkExact;
    CxShadeButton m_btnOK;
    CxShadeButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnSelchangeSearchBy();
    DECLARE_MESSAGE_MAP()
};
