// The scroll message window: edits "Scroll1.txt", the message the printer scrolls
// across its display, on the printer's drive or in its FTP area.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "tools_res.h"
#include "IconButton.h"
#include "ProductTargetFunctions.h"
#include "ToolThread.h"

// The file's contents for a message already in printer bytes:
// "HSCROLL", tab, "F", CR LF, the message, CR LF.
CString MakeScrollFileContents(const CString& strPrinterBytes);
// The second line of the file at strPath (CR before LF dropped, at most 255
// bytes taken); empty when the file is missing or has fewer than two lines.
CString ReadScrollFileMessage(const CString& strPath);

class CScrollDialog : public CToolWindow {
public:
    explicit CScrollDialog(CWnd* pParent = nullptr);
    ~CScrollDialog() override;

    enum { IDD = IDD_SCROLL_TEXT };

    CIconButton m_btnSave;
    CEdit m_edit;
    CString m_strDefaultText;
    CString m_strScrollFile;  // the drive's file, or the copy in the Temp folder
    CInternetSession m_session;
    CFtpConnection* m_pFtp = nullptr;
    CProductTargetFunctions m_functions;

    afx_msg void OnLoadDefaultText();
    afx_msg void OnLoadPrinterText();
    afx_msg void OnSave();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ReleaseTool() override;

    void FetchScrollFile();
    void ShowMessage(UINT nText, UINT nIcon);
    // Writes the file and reads it back; FALSE when it is not exactly `contents`.
    static BOOL WriteCheckedFile(const CString& strPath, const CString& contents);

    DECLARE_MESSAGE_MAP()
};
