// The options dialog: keyboard picture, auto-save, the printer database whose rows name
// command parameters, the default key background, multiple writing and the options
// password. It edits the application object; the Options command applies the results.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "printer_res.h"
#include "PreviewRect.h"
#include "ProductTargetFunctions.h"

class COptionsDialog : public CDialog {
public:
    explicit COptionsDialog(CWnd* pParent = nullptr);
    ~COptionsDialog() override;

    enum { IDD = IDD_OPTIONS };

    int m_bPasswordAccepted = 0;   // a password dialog ended with OK
    CString m_strNewPassword;      // set by "Modify Password"
    int m_bPasswordKeyPresent = 0; // set by the caller: the program's registry key opens

    // The level 0-5 of the database open on the application's printer database
    // connection (5: accepted); 0 when it cannot be read.
    static int ValidatePrinterDatabase();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CProductTargetFunctions m_catalogue;
    CxShadeButton m_btnModifyPassword, m_btnInsertPassword, m_checkMultipleWriting, m_btnKeyImage, m_btnKeyColor,
        m_btnOnPrinter, m_btnOnDisk, m_btnCancel, m_btnOK, m_checkUseDatabase, m_checkShowImage, m_checkAutoSave;
    CPreviewRect m_keyPreview;
    CEdit m_editMinutes;
    CNumSpinCtrl m_spinMinutes;
    CString m_strDatabaseName;
    CString m_strChosenPath;
    CBitmap m_keyBackground;
    int m_bBackgroundIsPicture = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnAutoSave();
    afx_msg void OnUsePrinterDatabase();
    afx_msg void OnDatabaseOnDisk();
    afx_msg void OnDatabaseOnPrinter();
    afx_msg void OnKeyColor();
    afx_msg void OnKeyImage();
    afx_msg void OnInsertPassword();
    afx_msg void OnModifyPassword();
    DECLARE_MESSAGE_MAP()

private:
    // Switches the application's printer database connection to `path` and tests it.
    // Accepted: the path becomes the application's printer database and `shownName` the
    // name shown. Refused: string 129 with `refusedName`, and the connection goes back
    // to the database accepted before (none: it stays closed and the option turns off).
    BOOL SwitchPrinterDatabase(const CString& path, const CString& shownName, const CString& refusedName);
    void ShowKeyBackground();
    void EnableDatabaseControls(BOOL enable);
};

// Makes `to` a copy of bitmap `from` (empty when `from` is).
void CopyKeyBitmap(CBitmap& from, CBitmap& to);
// TRUE and the colour when every pixel of the bitmap has the same colour.
BOOL IsUniformBitmap(CBitmap& bitmap, COLORREF& colour);
