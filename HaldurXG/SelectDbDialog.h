// The printer database dialog: picks a printer on USB or on the LAN and opens
// its database (open mode) or sends the open database to it (save mode).
// Results go to the application object: m_strPrinterAddress, m_bFetched,
// m_strFetchedFile and m_nConnection (open mode), m_bPrinterSaved (save mode).
#pragma once

#include "stdafx.h"

#include "ProductTargetFunctions.h"
#include "printerdlg_res.h"

class CSelectDbDialog : public CDialog {
public:
    explicit CSelectDbDialog(CWnd* pParent = nullptr);
    ~CSelectDbDialog() override;

    enum { IDD = IDD_SELECT_DB };

    int m_nMode = 1;      // 1 open (fetch the printer's database), 0 save
    int m_nDbVersion = 0; // format version of the open database (save mode)

protected:
    CProductTargetFunctions m_targetFunctions;
    CComboBox m_cbInterface;
    CButton m_btnUsb;
    CButton m_btnEthernet;
    CxShadeButton m_btnSearchUsb;
    CxShadeButton m_btnSearchLan;
    CListBox m_lbPrinters;
    CStatic m_stModel;
    CxShadeButton m_btnCancel;
    CxShadeButton m_btnOK;
    CComboBox m_cbDriveLetters;
    CComboBox m_cbDrives;
    CString m_strDriveCodes[100];
    CString m_strVolumeLabel;
    CStringArray m_arrPrinterNames;
    CStringArray m_arrPrinterAddresses;
    int m_nAdapterCount = 0;
    CStringArray m_arrAdapterAddresses;
    CStringArray m_arrAdapterMasks;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Lists the network adapters; returns how many.
    int FillInterfaces();
    // Whether a printer with this product code is wanted in the dialog's mode.
    bool AcceptDrive(const CString& productCode);
    bool AcceptLanPrinter(const CString& productCode, CString& modelName);
    // Cancel and the close box: the flag of the mode goes back to 0.
    void ClearResult();

    afx_msg void OnUsb();
    afx_msg void OnEthernet();
    afx_msg void OnSearchUsb();
    afx_msg void OnSearchLan();
    afx_msg void OnSelchangeDrive();
    afx_msg void OnSelchangePrinterList();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};
