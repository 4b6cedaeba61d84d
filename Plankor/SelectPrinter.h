// The printer selection: finds the printers that may receive a keyboard of the current
// model, on USB drives (volume serial = product code) or on the LAN (the printers' UDP
// query), and on OK moves files to or from the chosen one:
//   mode 0 fetches the printer database "Register.db" into the work folder,
//   mode 1 sends the keyboard database (and on request the project archive) and fits the
//          printer database's port rows to the keyboard model,
//   mode 2 fetches the command database "Command.db".
// After IDOK in mode 0 or 2 the fetched file is GetLocalFolder() + GetFileName().
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "printer_res.h"
#include "ProductTargetFunctions.h"
#include "PrinterLink.h"

class CPlankorDlg;

#define SELECT_PRINTER_FETCH_DATABASE 0
#define SELECT_PRINTER_SEND_KEYBOARD 1
#define SELECT_PRINTER_FETCH_COMMANDS 2

class CSelectPrinter : public CDialog {
public:
    explicit CSelectPrinter(CWnd* pParent = nullptr);
    ~CSelectPrinter() override;

    enum { IDD = IDD_SELECT_PRINTER };

    int m_nMode = -1;
    CPlankorDlg* m_pMainWindow = nullptr;  // mode 1: makes the project archive
    CString m_strKeyboardPath;             // mode 1: the file that becomes "Keyboard.db"

    CString GetLocalFolder() const { return m_strLocalFolder; }
    CString GetFileName() const { return m_strFileName; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Fits rows 9 and 10 of OptWorking of the open printer database to keyboard model
    // `model` (0, 2, 4 and 9; other models leave it alone). TRUE when a row changed. A
    // database without the table raises CppSQLite3Exception.
    static BOOL FitPortRows(CppSQLite3DB& db, int model);

    CButton m_checkIncludeProject, m_radioUsb, m_radioEthernet;
    CListBox m_listPrinters;
    CComboBox m_comboInterface, m_comboDrive;
    CxShadeButton m_btnUsbSearch, m_btnLanSearch, m_btnCancel, m_btnOK;
    CStatic m_textPrinterType;
    CProductTargetFunctions m_catalogue;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnSelchangeDrive();
    afx_msg void SearchEthernetPrinters();
    afx_msg void SearchUsbPrinters();
    afx_msg void OnEthernet();
    afx_msg void OnUsb();
    afx_msg void OnSelchangePrinterList();
    DECLARE_MESSAGE_MAP()

private:
    int FillInterfaces();
    // The transfers of OK; FALSE after a message (the dialog stays open).
    BOOL Fetch(const CPrinterTarget& target);
    BOOL Send(const CPrinterTarget& target);
    // Shows the message of a failed link step; FALSE.
    BOOL Refuse(UINT textId);
    // A send to a drive that failed: string textId, with the full disk named (the file
    // being written, fileName) when the drive had no room.
    BOOL RefuseSend(UINT textId, PrinterLinkResult result, const char* fileName);

    CString m_strLocalFolder;
    CString m_strFileName;
    std::vector<PrinterAdapter> m_adapters;
    CStringArray m_foundNames;
    CStringArray m_foundAddresses;
};
