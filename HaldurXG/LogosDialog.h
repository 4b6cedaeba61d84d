// The logos window: the bitmaps the printer prints as logos, in its picture folder
// and the folder's sub-folders, on the printer's drive or in its FTP area. It shows
// the folder tree, the bitmaps of the selected folder and a preview of the selected
// one; it adds a picture converted to a black-and-white logo the printer can print,
// and deletes a logo. Every change goes to the printer at once.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "tools_res.h"
#include "PreviewRect.h"
#include "PrinterLink.h"
#include "ProductTargetFunctions.h"
#include "ToolThread.h"

// Whether a name from the printer's listing may become a local file: a plain base name
// (no folder part, nothing that climbs out of a folder) ending in ".bmp" in any case.
BOOL IsPlainLogoName(const CString& strName);

class CLogosDialog : public CToolWindow {
public:
    explicit CLogosDialog(CWnd* pParent = nullptr);
    ~CLogosDialog() override;

    enum { IDD = IDD_LOGOS };

    CxShadeButton m_btnClose;
    CxShadeButton m_btnDelete;
    CxShadeButton m_btnAdd;
    CTreeCtrl m_tree;
    CListBox m_files;
    CPreviewRect m_preview;
    CProductTargetFunctions m_functions;
    CString m_strRootPath;   // "X:\Pict\" on the drive, "/Pict" over FTP
    CString m_strRootTitle;  // the model name and " logos"
    HTREEITEM m_hRoot = nullptr;
    CInternetSession m_session;
    CFtpConnection* m_pFtp = nullptr;

    // The folder of a tree item: the root path and the item texts below the root.
    CString ItemPath(HTREEITEM hItem) const;

    afx_msg void OnAddLogo();
    afx_msg void OnDeleteLogo();
    afx_msg void OnLogoSelected();
    afx_msg void OnFolderSelected(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFolderExpanding(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void ReleaseTool() override;

    BOOL IsLan() const { return Start().nConnection != PRINTER_CONNECTION_USB; }
    TCHAR Separator() const { return IsLan() ? '/' : '\\'; }
    // `folder` and `name` joined with one separator.
    CString JoinPath(const CString& folder, const CString& name) const;

    // The sub-folders of a folder (directories other than "." and ".."), in listing order;
    // FALSE when the folder cannot be listed.
    BOOL ListFolders(const CString& strPath, CStringArray& folders);
    // Gives the item a placeholder child when its folder has a sub-folder.
    void ProbeFolder(HTREEITEM hItem);
    // Adds the item's sub-folders as children; the number added.
    int AddSubFolders(HTREEITEM hItem);
    // Lists the selected folder's bitmaps; "Delete Logo" waits for a new choice.
    void ListBitmaps();
    void ShowError(UINT nText, const CString& strArg = CString());

    DECLARE_MESSAGE_MAP()
};
