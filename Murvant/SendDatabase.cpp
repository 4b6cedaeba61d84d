/*
 * Sends the open database by mail from a worker thread started by the main dialog. For a journal,
 * the user picks a day range. The database is then copied through SQLite into a Send subfolder of
 * the working-copy folder, and the journal rows outside the range are deleted from that copy
 * before it is attached. Otherwise the open database file is attached as it is. The hand-off goes
 * to an external mail command whose result becomes the message shown. From click to end, the Send
 * button stays disabled and Open Database is disabled while a one-second timer runs; `finish`
 * undoes all of this.
 */
#include "stdafx.h"
#include "SendDatabase.h"
#include "FailureText.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "SelectDbDialog.h"
#include "ResourceText.h"
#include "sqlite/DatabaseCopy.h"

#include <sys/stat.h>

namespace {

// Distinct from the table view's hint timer (1), so killing one never stops the other.
const UINT kSendTimer = 2;

CString DayText(CWnd* picker)
{
    SYSTEMTIME st{};
    // An invalid picker time becomes all zeros, and the text is then "0" + "00" + "00" = "00000".
    if (((CDateTimeCtrl*)picker)->GetTime(&st) != GDT_VALID) st = SYSTEMTIME{};
    CString s;
    s.Format("%d%02d%02d", st.wYear, st.wMonth, st.wDay);
    return s;
}

UINT SendDatabaseThread(LPVOID param)
{
    // The thread language is set first, so LoadText in the worker gives texts in the user's
    // language.
    theApp.SetThreadLanguage();
    static_cast<CVornelMurvantDlg*>(param)->RunSendDatabase();
    return 0;
}

}  // namespace

CSelezioneDateInvio::CSelezioneDateInvio(CWnd* pParent) : CDialog(IDD_SELECT_DATES, pParent) {}

void CSelezioneDateInvio::SetRange(const CString& lowest, const CString& highest)
{
    m_strLowest = lowest;
    m_strHighest = highest;
}

BOOL CSelezioneDateInvio::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Reading the pickers here gives GetFrom and GetTo a value before OK.
    m_strFrom = DayText(GetDlgItem(IDC_DATE_FROM));
    m_strTo = DayText(GetDlgItem(IDC_DATE_TO));
    return TRUE;
}

void CSelezioneDateInvio::OnOK()
{
    m_strFrom = DayText(GetDlgItem(IDC_DATE_FROM));
    m_strTo = DayText(GetDlgItem(IDC_DATE_TO));
    // Bounds outside the allowed range are taken at its ends.
    if (!m_strLowest.IsEmpty() && m_strFrom < m_strLowest) m_strFrom = m_strLowest;
    if (!m_strHighest.IsEmpty() && m_strTo > m_strHighest) m_strTo = m_strHighest;
    EndDialog(IDOK);
}

CString MailCommand()
{
    const char* command = std::getenv("VORNEL_MAIL_COMMAND");
    // A set but empty variable counts as unset.
    return command && *command ? CString(command) : CString("xdg-email");
}

int HandOffMail(const CString& subject, const CString& file)
{
    // The file goes to the helper in its host path form, as its own argument after --attach.
    return VafxRunDesktopHelper({(LPCTSTR)MailCommand(), "--subject", (LPCTSTR)subject, "--attach",
                                 VafxHostPath(file)});
}

CString MailFailureText(int result)
{
    // 0 gives empty text, which `finish` treats as nothing to show.
    if (result == 0) return CString();
    if (result == -1) {
        CString reason;
        reason.Format(LoadText(IDS_MAIL_NO_HELPER), (LPCTSTR)MailCommand());
        return WithReason(LoadText(IDS_NO_MAIL_PROGRAM), reason);
    }
    UINT reason = 0;
    switch (result) {
    case 2: reason = IDS_MAIL_FILE_MISSING; break;
    case 3: reason = IDS_MAIL_NO_CLIENT; break;
    case 4: reason = IDS_MAIL_CLIENT_FAILED; break;
    case 5: reason = IDS_MAIL_FILE_UNREADABLE; break;
    }
    // Exit codes outside 2 to 5 still report the failure, only with an empty reason.
    return WithReason(LoadText(IDS_SEND_FAILED), reason ? LoadText(reason) : CString());
}

void CVornelMurvantDlg::OnSendDatabase()
{
    // One send at a time: the button stays disabled until it ends.
    if (m_pSendThread) {
        // A send still running makes the click do nothing. A finished thread object is deleted
        // here, because m_bAutoDelete is FALSE.
        if (::WaitForSingleObject(m_pSendThread->m_hThread, 0) != WAIT_OBJECT_0) return;
        delete m_pSendThread;
        m_pSendThread = nullptr;
    }
    GetDlgItem(IDC_SEND_DATABASE)->EnableWindow(FALSE);
    // The thread is created suspended so m_bAutoDelete can be cleared before it could end and
    // delete itself.
    m_pSendThread = AfxBeginThread(SendDatabaseThread, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pSendThread) {
        // If no thread could be started, the button is re-enabled at once.
        GetDlgItem(IDC_SEND_DATABASE)->EnableWindow(TRUE);
        return;
    }
    m_pSendThread->m_bAutoDelete = FALSE;
    m_pSendThread->ResumeThread();
}

void CVornelMurvantDlg::RunSendDatabase()
{
    GetDlgItem(IDC_OPEN_DATABASE)->EnableWindow(FALSE);
    SetTimer(kSendTimer, 1000, nullptr);
    // Every exit of the run goes through this, so the timer, the status text and both buttons are
    // always restored. Send is re-enabled only while a journal or fiscal memory database is open.
    auto finish = [&](const CString& message) {
        KillTimer(kSendTimer);
        SetDlgItemText(IDC_SEND_STATUS, "");
        GetDlgItem(IDC_OPEN_DATABASE)->EnableWindow(TRUE);
        GetDlgItem(IDC_SEND_DATABASE)->EnableWindow(m_bJournal || m_bFiscalMemory);
        if (!message.IsEmpty()) MessageBox(message, LoadText(IDS_CAPTION), MB_ICONERROR);
    };

    CString attach = m_strDatabasePath;
    if (m_bJournal) {
        CSelezioneDateInvio dates;
        dates.SetRange("20000101", "20991231");
        // Cancelling the dates ends the send quietly, with no message.
        if (dates.DoModal() != IDOK) {
            finish(CString());
            return;
        }
        // The copy lives in the viewer's private working-copy folder. It is read through
        // SQLite, so the journal's commits still in its -wal are sent too; it takes the
        // place of an earlier copy of the same name.
        const CString folder = WorkingCopyFolder() + "Send\\";
        const std::string host = VafxHostPath(folder);
        // The folder is made owner-only. Its result is not checked, so a folder that already
        // exists is fine; a real problem shows up as a failed copy.
        if (!host.empty()) ::mkdir(host.c_str(), 0700);
        const CString copy = folder + m_strFileStem + ".db";
        // Closed before the copy, so no connection left from an earlier send stays on the file
        // about to be replaced.
        m_sendDb.close();
        if (CopyDatabaseFile(m_strDatabasePath, copy).result != DatabaseCopyResult::Ok) {
            finish(LoadText(IDS_SEND_COPY_FAILED));
            return;
        }
        try {
            m_sendDb.open(copy);
            // The rows of other days must not stay readable in the file's free pages: they
            // are overwritten as they are deleted (a VACUUM needs a database attached, which
            // connections here never allow).
            m_sendDb.execDML("PRAGMA secure_delete = ON;");
            // atoll turns the eight-digit day text into the number compared with Date. Each
            // statement is finalized before the next one is compiled.
            CppSQLite3Statement after = m_sendDb.compileStatement("delete from Journal where Date > ?;");
            after.bind(1, (sqlite3_int64)std::atoll(dates.GetTo()));
            after.execDML();
            after.finalize();
            CppSQLite3Statement before = m_sendDb.compileStatement("delete from Journal where Date < ?;");
            before.bind(1, (sqlite3_int64)std::atoll(dates.GetFrom()));
            before.execDML();
            before.finalize();
            m_sendDb.close();
        } catch (CppSQLite3Exception&) {
            m_sendDb.close();
            finish(LoadText(IDS_SEND_COPY_FAILED));
            return;
        }
        attach = copy;
    }
    // The subject names the fiscal memory when that database is open, otherwise the journal.
    const int result = HandOffMail(m_bFiscalMemory ? "Memoria fiscale" : "Giornale elettronico", attach);
    finish(MailFailureText(result));
}
