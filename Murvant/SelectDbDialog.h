// "Open Database": a database file on disk, or the journal or fiscal memory of a printer found
// on the LAN. OK leaves a working copy in the viewer's private working-copy folder.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "PrinterLink.h"
#include "OpenedCopy.h"

class CSelectDbDialog : public CDialog {
public:
    explicit CSelectDbDialog(CWnd* pParent = nullptr);

    enum { IDD = IDD_SELECT_DATABASE };

    // The working copy made on OK, and its file name.
    CString m_strResultPath;
    CString m_strResultName;
    // The name of what the copy was made from: the chosen file, or the printer's database file.
    CString m_strChosenName;
    // The database the main window has open: never deleted as an older working copy.
    CString m_strOpenPath;

    std::vector<PrinterAdapter> m_adapters;
    CStringArray m_printers;

    int FillInterfaces();
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnClose();
    afx_msg void OnFileMode();
    afx_msg void OnPrinterMode();
    afx_msg void OnSelectFile();
    afx_msg void OnSearch();
    DECLARE_MESSAGE_MAP()

private:
    void Error(UINT id);
    void Error(const CString& text);
};

// The folder of the viewer's working copies, the user's own as the other programs' work
// folders are (GetUserTempFolder("Murvant")), made when missing, with its trailing backslash.
CString WorkingCopyFolder();

// Makes the working copy `copy` of the chosen file `source` through the layer's database
// copy (OpenedCopy.h), a file SQLite does not read whole copied as it is: Made when the copy
// stands, else the step that refused it.
OpenedCopyStep CopyChosenFile(const CString& source, const CString& copy);

// What "Apri Database" says when the copy of the file the user chose as `name` ended at
// `step`: nothing when it was made; the file named as in use when another program held it
// past the wait; otherwise that the copy failed.
CString ChosenFileFailure(OpenedCopyStep step, const CString& name);

// A new working copy name in that folder: the local date and time parts without leading
// zeros, then "_temp.db" (with "_2", "_3" ... before it when the name is taken).
CString NewWorkingCopyName(const CString& folder);
// Deletes the earlier working copies of the folder, with SQLite's files beside them, except
// `keep` and `open` (full paths).
void DeleteOlderWorkingCopies(const CString& folder, const CString& keep, const CString& open);
