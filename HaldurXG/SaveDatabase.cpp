// Saving the working copy (to a printer, to a file), the close prompt, and the
// printer name stored in ProPrinterName.
#include "stdafx.h"

#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "PrinterExchange.h"
#include "RecordDialogs.h"
#include "SelectDbDialog.h"

#include "FailureText.h"
#include "sqlite/DatabaseCopy.h"

namespace {

int AskProgramQuestion(CWnd* owner, UINT id)
{
    CString text, caption;
    text.LoadString(id);
    caption.LoadString(IDS_PROGRAM_TITLE);
    return owner->MessageBox(text, caption, MB_YESNOCANCEL | MB_ICONWARNING);
}

// Writes the working copy's content into the chosen file through SQLite's own locks
// (DatabaseCopy.h): a writer that holds the file is waited for, a journal it left behind
// is never applied to the new content, and a failure leaves the old file as it was. A
// file another program changed since this working copy read or wrote it (looked at once
// the save holds it) is replaced only when the user says so; No keeps everything as it
// is. FALSE after No or the message (209, with the full disk named; 210; the file in use).
BOOL CopyWorkingCopy(CHaldurArmDlg& d, const CString& chosenPath, const CString& chosenName)
{
    CWaitCursor wait;
    const DatabaseCopyResult result =
        ReplaceAskingFirst(&d, d.m_strWorkPath, chosenPath, chosenName, [&](const DatabaseCopyCheck& check) {
            return CopyDatabase(d.m_db.handle(), chosenPath, check);
        });
    switch (result) {
    case DatabaseCopyResult::Ok:
        break;
    case DatabaseCopyResult::Declined:
        return FALSE;
    case DatabaseCopyResult::Busy:
        ShowProgramMessage(&d, FormatString(IDS_DATABASE_IN_USE, chosenName), MB_ICONERROR);
        return FALSE;
    case DatabaseCopyResult::RenameFailed:
        ShowProgramMessage(&d, IDS_IMPOSSIBLE_RENAME_TEMPORARY_FILE, MB_ICONERROR);
        return FALSE;
    case DatabaseCopyResult::DiskFull: {
        CString message;
        message.LoadString(IDS_IMPOSSIBLE_SAVE_SELECTED_PATH);
        ShowProgramMessage(&d, WithReason(message, DiskFullReason(chosenName)), MB_ICONERROR);
        return FALSE;
    }
    default:
        ShowProgramMessage(&d, IDS_IMPOSSIBLE_SAVE_SELECTED_PATH, MB_ICONERROR);
        return FALSE;
    }
    d.m_bModified = 0;
    ShowProgramMessage(&d, IDS_SUCCESSFULLY_SAVED, MB_ICONINFORMATION);
    return TRUE;
}

} // namespace

void CHaldurArmDlg::OnSaveDatabaseOnPrinter()
{
    theApp.m_strSavePath = m_strWorkPath;
    theApp.m_bPrinterSaved = 0;
    CSelectDbDialog dlg(nullptr);
    dlg.m_nMode = 0;
    dlg.m_nDbVersion = m_nDbVersion;
    dlg.DoModal();
    if (theApp.m_bPrinterSaved == 1)
        m_bModified = 0;
}

void CHaldurArmDlg::OnSaveDatabaseOnDisk()
{
    CString filter;
    filter.LoadString(IDS_DATABASE_FILTER);
    CFileDialog file(FALSE, "db", "*.db", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST, filter,
                     nullptr);
    if (file.DoModal() != IDOK)
        return;
    CopyWorkingCopy(*this, file.GetPathName(), file.GetFileName());
}

BOOL CHaldurArmDlg::SaveDatabaseToDisk()
{
    CString filter;
    filter.LoadString(IDS_DATABASE_FILTER);
    CFileDialog file(FALSE, "db", m_strSaveAsName, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, nullptr);
    CString folder = GetProgramDirectory();
    if (!m_strSourcePath.IsEmpty()) {
        const int slash = std::max(m_strSourcePath.ReverseFind('\\'), m_strSourcePath.ReverseFind('/'));
        folder = slash >= 0 ? m_strSourcePath.Left(slash) : folder;
    }
    file.m_ofn.lpstrInitialDir = folder;
    if (file.DoModal() != IDOK)
        return TRUE;  // the user chose not to save
    m_strSourcePath.Empty();
    return CopyWorkingCopy(*this, file.GetPathName(), file.GetFileName());
}

void CHaldurArmDlg::OnOK()
{
    WaitForWorkers();
    if (m_bModified == 1) {
        const int answer = AskProgramQuestion(this, IDS_SAVE_BEFORE_EXIT);
        if (answer == IDCANCEL)
            return;
        // A save that failed keeps the window (and the unsaved database) open.
        if (answer == IDYES && !SaveDatabaseToDisk())
            return;
    }
    CDialog::OnOK();
}

void CHaldurArmDlg::OnClose()
{
    WaitForWorkers();
    if (m_bModified == 1) {
        const int answer = AskProgramQuestion(this, IDS_SAVE_BEFORE_EXIT);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES && !SaveDatabaseToDisk())
            return;
    }
    CDialog::OnClose();
}

// ---- printer name ---------------------------------------------------------------

void CHaldurArmDlg::ShowPrinterName()
{
    try {
        CppSQLite3Query q = m_db.execQuery("select Description from ProPrinterName where Id = 1;");
        const CString stored = q.eof() ? CString() : CString(q.getStringField(0, ""));
        m_editPrinterName.SetWindowText(m_targetFunctions.FromPrinterCharset(stored));
    } catch (const CppSQLite3Exception& e) {
        ShowProgramMessage(this, DatabaseFileErrorText(e, m_strWorkFile));
    }
}

void CHaldurArmDlg::OnChangePrinterName()
{
    CPrinterName dlg(nullptr);
    try {
        CppSQLite3Query q = m_db.execQuery("select Description from ProPrinterName where Id = 1;");
        dlg.m_strPrinterName = m_targetFunctions.FromPrinterCharset(q.eof() ? "" : q.getStringField(0, ""));
    } catch (const CppSQLite3Exception& e) {
        ShowProgramMessage(this, DatabaseFileErrorText(e, m_strWorkFile));
        return;
    }
    if (dlg.DoModal() != IDOK)
        return;
    try {
        // The dialog refuses a quote; the name is quoted all the same.
        const CString sql = "update ProPrinterName set Description = " +
                            SqlQuote(m_targetFunctions.ToPrinterString(dlg.m_strPrinterName)) + " where Id = 1;";
        m_db.execDML(sql);
    } catch (const CppSQLite3Exception& e) {
        ShowProgramMessage(this, DatabaseFileErrorText(e, m_strWorkFile));
        return;
    }
    m_bModified = 1;
    ShowPrinterName();
}
