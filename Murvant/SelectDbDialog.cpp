/*
 * Lets the user pick a database either as a file on disk or as the journal or fiscal memory
 * database of a printer found on the LAN, and on OK leaves a fresh working copy in the per-user
 * working-copy folder. File mode copies through CopyChosenFile. Printer mode downloads the file
 * over FTP from the address the last search stored for the chosen list line. The new copy's name
 * comes from NewWorkingCopyName, and older copies are deleted only once the new one stands. The
 * results are left in the m_strResult and m_strChosenName members, and theApp.m_bFetched is 1 only
 * after a successful OK.
 */
#include "stdafx.h"
#include "SelectDbDialog.h"
#include "Murvant.h"
#include "PrinterLink.h"
#include "PrinterQuery.h"
#include "ProgramStart.h"
#include "ResourceText.h"
#include "sqlite/DatabaseCopy.h"

namespace {

// The product codes of the printers whose journal the viewer reads.
const char* const kAcceptedCodes[] = {"0401-0100", "0801-0100", "0A01-0100", "0701-0100", "1001-0100", "0E01-0100"};

// The most a journal or fiscal memory download may bring, far above any real file: a
// printer sending more is failed before it fills the disk.
constexpr ULONGLONG kMaxJournalBytes = 512ull << 20;

// Both paths must be non-empty, so an empty `keep` or `open` never spares a file from deletion.
bool SamePath(const CString& a, const CString& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && VafxHostPath(a) == VafxHostPath(b);
}

}  // namespace

CString WorkingCopyFolder()
{
    // The trailing backslash lets callers append a file name directly, as OnOK does with folder +
    // name.
    return VafxWindowsPath(GetUserTempFolder("Murvant").GetString()) + "\\";
}

OpenedCopyStep CopyChosenFile(const CString& source, const CString& copy)
{
    // The SQLite-aware copy is tried first, and OpenedCopyStepFor turns its result, with the
    // source, into a step. Every step except CopyAsItIs is returned unchanged.
    const OpenedCopyStep step = OpenedCopyStepFor(source, CopyDatabaseFile(source, copy).result);
    if (step != OpenedCopyStep::CopyAsItIs) return step;
    // For a file to be copied as it is, CopyFile runs with bFailIfExists TRUE, so an existing file
    // at `copy` is never overwritten and gives Refused.
    return ::CopyFile(source, copy, TRUE) ? OpenedCopyStep::Made : OpenedCopyStep::Refused;
}

// An empty result means success, and OnOK decides on exactly that emptiness. Only InUse names the
// file; every other failing step gets the generic copy-failed text.
CString ChosenFileFailure(OpenedCopyStep step, const CString& name)
{
    switch (step) {
    case OpenedCopyStep::Made: return CString();
    case OpenedCopyStep::InUse: {
        CString text;
        text.Format(LoadText(IDS_FILE_IN_USE), (LPCTSTR)name);
        return text;
    }
    default: return LoadText(IDS_COPY_FAILED);
    }
}

CString NewWorkingCopyName(const CString& folder)
{
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    CString stem;
    // The parts have no zero padding, so different moments can give the same digits: month 1, day
    // 12 and month 11, day 2 both give "112" in the middle. The loop below settles such clashes.
    stem.Format("%d%d%d%d%d%d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    CString name = stem + "_temp.db";
    // If stem_temp.db exists, stem_2_temp.db, stem_3_temp.db and so on are tried until
    // GetFileAttributes finds nothing at the name.
    for (int k = 2; ::GetFileAttributes(folder + name) != INVALID_FILE_ATTRIBUTES; ++k)
        name.Format("%s_%d_temp.db", (LPCTSTR)stem, k);
    return name;
}

void DeleteOlderWorkingCopies(const CString& folder, const CString& keep, const CString& open)
{
    CFileFind find;
    // CFileFind needs FindNextFile before each entry is read. Its result only says whether another
    // entry follows, so the last file is still handled on the pass where `more` turns FALSE.
    for (BOOL more = find.FindFile(folder + "*_temp.db"); more;) {
        more = find.FindNextFile();
        if (find.IsDirectory() || find.IsDots()) continue;
        const CString path = find.GetFilePath();
        // The copy just made and the database the main window has open are never deleted.
        if (SamePath(path, keep) || SamePath(path, open)) continue;
        // A copy of a WAL-mode journal, once read, has SQLite's files beside it: they go with it.
        if (::DeleteFile(path))
            for (const char* companion : {"-wal", "-shm", "-journal"}) ::DeleteFile(path + companion);
    }
}

// Routes the two mode radio buttons, the browse button and the search button. OK and Cancel arrive
// through the CDialog virtual overrides instead.
BEGIN_MESSAGE_MAP(CSelectDbDialog, CDialog)
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_MODE_FILE, &CSelectDbDialog::OnFileMode)
    ON_BN_CLICKED(IDC_MODE_PRINTER, &CSelectDbDialog::OnPrinterMode)
    ON_BN_CLICKED(IDC_SELECT_FILE, &CSelectDbDialog::OnSelectFile)
    ON_BN_CLICKED(IDC_SEARCH_PRINTERS, &CSelectDbDialog::OnSearch)
END_MESSAGE_MAP()

CSelectDbDialog::CSelectDbDialog(CWnd* pParent) : CDialog(IDD_SELECT_DATABASE, pParent) {}

BOOL CSelectDbDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Cleared at the start, so a success from an earlier run of the dialog never lingers.
    theApp.m_bFetched = 0;
    // With no adapter listed there is nothing to broadcast on, so printer mode cannot be chosen.
    if (FillInterfaces() == 0) GetDlgItem(IDC_MODE_PRINTER)->EnableWindow(FALSE);
    OnFileMode();
    return TRUE;
}

int CSelectDbDialog::FillInterfaces()
{
    // The combo and m_adapters are filled in the same order, so a combo index is an index into
    // m_adapters, which OnSearch relies on.
    CComboBox* combo = (CComboBox*)GetDlgItem(IDC_INTERFACES);
    combo->ResetContent();
    m_adapters = ListPrinterAdapters();
    for (const PrinterAdapter& a : m_adapters) combo->AddString(a.strDescription);
    // With no entries this selects nothing, and OnSearch's bounds check then returns early.
    combo->SetCurSel(0);
    return (int)m_adapters.size();
}

void CSelectDbDialog::OnFileMode()
{
    CheckDlgButton(IDC_MODE_FILE, BST_CHECKED);
    CheckDlgButton(IDC_MODE_PRINTER, BST_UNCHECKED);
    // The radio buttons are set by hand here and in OnPrinterMode, and each mode enables only its
    // own controls.
    for (int id : {IDC_FILE_PATH, IDC_SELECT_FILE}) GetDlgItem(id)->EnableWindow(TRUE);
    for (int id : {IDC_PRINTER_LINES, IDC_SEARCH_PRINTERS, IDC_INTERFACE_LABEL, IDC_INTERFACES})
        GetDlgItem(id)->EnableWindow(FALSE);
}

void CSelectDbDialog::OnPrinterMode()
{
    CheckDlgButton(IDC_MODE_FILE, BST_UNCHECKED);
    CheckDlgButton(IDC_MODE_PRINTER, BST_CHECKED);
    for (int id : {IDC_FILE_PATH, IDC_SELECT_FILE}) GetDlgItem(id)->EnableWindow(FALSE);
    for (int id : {IDC_PRINTER_LINES, IDC_SEARCH_PRINTERS, IDC_INTERFACE_LABEL}) GetDlgItem(id)->EnableWindow(TRUE);
    // With a single adapter the combo stays disabled on that one entry; a choice is offered only
    // from two adapters upward.
    GetDlgItem(IDC_INTERFACES)->EnableWindow(m_adapters.size() >= 2);
}

void CSelectDbDialog::OnSelectFile()
{
    CFileDialog dialog(TRUE, "db", "*.db", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "File di database (*.db)|*.db||", this);
    const CString folder = GetProgramDirectory();
    dialog.m_ofn.lpstrInitialDir = folder;
    // OnOK reads the path back from this field's text, not from the file dialog.
    if (dialog.DoModal() == IDOK) SetDlgItemText(IDC_FILE_PATH, VafxShownPath(dialog.GetPathName()));
}

void CSelectDbDialog::OnSearch()
{
    CWaitCursor wait;
    CListBox* lines = (CListBox*)GetDlgItem(IDC_PRINTER_LINES);
    const int sel = ((CComboBox*)GetDlgItem(IDC_INTERFACES))->GetCurSel();
    // Without a valid adapter the earlier search's list and addresses stay as they were.
    if (sel < 0 || sel >= (int)m_adapters.size()) return;
    CStringArray addresses, models;
    std::vector<PrinterRow> rows;
    // Accepts only the product codes in kAcceptedCodes and reports the code itself as the model.
    const auto accept = [](const CString& code, CString& model) {
        for (const char* c : kAcceptedCodes)
            if (code == c) {
                model = code;
                return true;
            }
        return false;
    };
    // Cleared before discovery, so a failed search leaves an empty list rather than stale lines.
    m_printers.RemoveAll();
    lines->ResetContent();
    if (!DiscoverLanPrinters(m_adapters[sel].GetBroadcastAddress(), accept, addresses, models, rows)) {
        Error(IDS_SEARCH_FAILED);
        return;
    }
    // m_printers holds the found addresses. The item data of each line is the index OnOK uses into
    // this array.
    m_printers.Copy(addresses);
    // A printer answers each of the repeated queries: it gets its two lines once.
    std::vector<int> listed;
    for (const PrinterRow& row : rows) {
        if (std::find(listed.begin(), listed.end(), row.nPrinter) != listed.end()) continue;
        listed.push_back(row.nPrinter);
        // Each printer gets a journal line and a fiscal memory line, both tagged with the
        // printer's index. OnOK tells them apart by the line's text.
        for (UINT id : {IDS_JOURNAL, IDS_FISCAL_MEMORY}) {
            const int at = lines->AddString(row.strRegistration + " - " + LoadText(id));
            lines->SetItemData(at, (DWORD_PTR)row.nPrinter);
        }
    }
}

void CSelectDbDialog::OnOK()
{
    const bool fileMode = IsDlgButtonChecked(IDC_MODE_FILE) == BST_CHECKED;
    CString source;
    GetDlgItemText(IDC_FILE_PATH, source);
    CListBox* lines = (CListBox*)GetDlgItem(IDC_PRINTER_LINES);
    const int line = lines->GetCurSel();
    // File mode needs a path and printer mode a selected line; otherwise nothing is copied.
    if ((fileMode && source.IsEmpty()) || (!fileMode && line < 0)) {
        Error(IDS_NO_DATABASE_SELECTED);
        return;
    }

    CWaitCursor wait;
    const CString folder = WorkingCopyFolder();
    const CString name = NewWorkingCopyName(folder);
    const CString copy = folder + name;
    CString failure;
    CString chosen;
    if (fileMode) {
        // ReverseFind gives -1 when a separator is missing, so max(-1, -1) + 1 = 0 keeps the whole
        // text. For "C:\a/b.db", backslash 2 and slash 4 give Mid(5) = "b.db".
        chosen = source.Mid(std::max(source.ReverseFind('\\'), source.ReverseFind('/')) + 1);
        failure = ChosenFileFailure(CopyChosenFile(source, copy), chosen);
    } else {
        CString text;
        lines->GetText(line, text);
        const bool journal = text.Find(LoadText(IDS_JOURNAL)) >= 0;
        chosen = journal ? "Journal.db" : "FiscMem.db";
        const int printer = (int)lines->GetItemData(line);
        bool done = false;
        // The stored index is checked against the current addresses before it is used.
        if (printer >= 0 && printer < m_printers.GetSize()) {
            const CPrinterTarget target = CPrinterTarget::Lan(m_printers[printer]);
            const PrinterLinkResult r = RunPrinterFtp(target, [&](CFtpConnection& ftp) {
                // The journal is read from the printer's D: directory and the fiscal memory from
                // E:. A failed change of directory returns FALSE and the download is counted as
                // failed.
                if (!ftp.SetCurrentDirectory(journal ? "D:" : "E:")) return FALSE;
                // Caps the transfer at kMaxJournalBytes (512 MiB).
                ftp.SetDownloadLimit(kMaxJournalBytes);
                // TRUE for fail-if-exists keeps an existing file at `copy` from being overwritten.
                // The transfer is binary so the database bytes arrive unchanged.
                return ftp.GetFile(journal ? "/Journal.db" : "/FiscMem.db", copy, TRUE, FILE_ATTRIBUTE_NORMAL,
                                   FTP_TRANSFER_TYPE_BINARY);
            });
            done = r == PrinterLinkResult::Ok;
        }
        if (!done) failure = LoadText(IDS_COPY_FAILED);
    }
    if (!failure.IsEmpty()) {
        ::DeleteFile(copy);
        Error(failure);
        return;
    }
    // Only now that the new copy stands are the older ones of ours removed.
    DeleteOlderWorkingCopies(folder, copy, m_strOpenPath);
    m_strResultPath = copy;
    m_strResultName = name;
    m_strChosenName = chosen;
    // The only place the flag becomes 1, after all three result members are set.
    theApp.m_bFetched = 1;
    EndDialog(IDOK);
}

void CSelectDbDialog::OnCancel()
{
    // Cancel and close both leave the flag at 0, so the caller sees no new copy.
    theApp.m_bFetched = 0;
    CDialog::OnCancel();
}

void CSelectDbDialog::OnClose()
{
    theApp.m_bFetched = 0;
    CDialog::OnClose();
}

BOOL CSelectDbDialog::PreTranslateMessage(MSG* pMsg)
{
    // Enter anywhere in the dialog, even in the list or the combo, runs OnOK and is swallowed
    // before the default button handling sees it.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        OnOK();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CSelectDbDialog::Error(UINT id) { Error(LoadText(id)); }

// Every error uses the same caption and the error icon.
void CSelectDbDialog::Error(const CString& text) { MessageBox(text, LoadText(IDS_CAPTION), MB_ICONERROR); }
