/*
 * A tool window that browses the printer's Pict folder tree, either over FTP when IsLan() holds or
 * through a drive path otherwise. It lists the .bmp logos of the selected folder, previews one,
 * and adds or deletes logos. The tree fills lazily: a folder with subfolders gets one empty
 * placeholder child so it shows an expand button, expanding replaces that placeholder with real
 * children, and collapsing drops them again. Every path is built from m_strRootPath through
 * ItemPath and JoinPath. The FTP connection opens in OnInitDialog and closes in ReleaseTool, and
 * every FTP call catches CInternetException. New logos go through ConvertLogoFile; over FTP, the
 * converted file is written to the temp folder first and then uploaded.
 */
#include "stdafx.h"
#include "LogosDialog.h"

#include "HaldurArm.h"
#include "LogoConversion.h"
#include "PrinterExchange.h"
#include "PrinterQuery.h"

// This threshold is in MiB. Over FTP, less free space only brings a warning; on a drive,
// overwriting is refused when the free space plus the old file's size is below it.
static const double kLowSpaceMiB = 3.0;

BOOL IsPlainLogoName(const CString& strName)
{
    const int n = strName.GetLength();
    // A name must be longer than 4 characters and end in ".bmp" in any case, so ".bmp" alone is
    // refused. Right returns a copy, so MakeLower leaves strName unchanged.
    if (n <= 4 || strName.Right(4).MakeLower() != ".bmp")
        return FALSE;
    CString trimmed = strName;
    // Leading or trailing whitespace, as in " a.bmp", makes the trimmed copy differ from the
    // original, and the name is refused.
    if (trimmed.Trim() != strName)
        return FALSE;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = (unsigned char)strName[i];
        // Control characters, DEL, slashes, backslashes and colons are refused, so the name can be
        // appended to a folder path as a single file name.
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return FALSE;
    }
    return TRUE;
}

BEGIN_MESSAGE_MAP(CLogosDialog, CToolWindow)
    ON_BN_CLICKED(IDC_LOGO_ADD, &CLogosDialog::OnAddLogo)
    ON_NOTIFY(TVN_SELCHANGED, IDC_LOGO_FOLDERS, &CLogosDialog::OnFolderSelected)
    ON_NOTIFY(TVN_ITEMEXPANDING, IDC_LOGO_FOLDERS, &CLogosDialog::OnFolderExpanding)
    ON_LBN_SELCHANGE(IDC_LOGO_FILES, &CLogosDialog::OnLogoSelected)
    ON_BN_CLICKED(IDC_LOGO_DELETE, &CLogosDialog::OnDeleteLogo)
END_MESSAGE_MAP()

CLogosDialog::CLogosDialog(CWnd* pParent) : CToolWindow(IDD, TOOL_LOGOS)
{
    CreateTool(pParent);
}

CLogosDialog::~CLogosDialog() { ReleaseTool(); }

void CLogosDialog::DoDataExchange(CDataExchange* pDX)
{
    CToolWindow::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnClose);
    DDX_Control(pDX, IDC_LOGO_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_LOGO_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_LOGO_FOLDERS, m_tree);
    DDX_Control(pDX, IDC_LOGO_FILES, m_files);
    DDX_Control(pDX, IDC_LOGO_PREVIEW, m_preview);
}

BOOL CLogosDialog::PreTranslateMessage(MSG* pMsg)
{
    // Enter is swallowed so that it does not trigger the dialog's default button.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        return TRUE;
    return CToolWindow::PreTranslateMessage(pMsg);
}

void CLogosDialog::ShowError(UINT nText, const CString& strArg)
{
    CString text, caption;
    text.LoadString(nText);
    // Without an argument the text is shown as it is, without going through Format.
    if (!strArg.IsEmpty()) {
        const CString format = text;
        // The format is copied first because text is both the source and the target of Format.
        text.Format(format, (LPCTSTR)strArg);
    }
    caption.LoadString(IDS_PROGRAM_TITLE);
    MessageBox(text, caption, MB_OK | MB_ICONERROR);
}

BOOL CLogosDialog::OnInitDialog()
{
    CToolWindow::OnInitDialog();
    for (CxShadeButton* button : {&m_btnClose, &m_btnDelete, &m_btnAdd})
        button->SetShade(CxShadeButton::SHS_SOFTBUMP, 8, 10, 5, RGB(55, 55, 55));
    m_btnAdd.SetIcon(IDI_ADD_LOGO, BS_RIGHT);
    m_btnDelete.SetIcon(IDI_DELETE_LOGO, BS_RIGHT);
    // Add is enabled once a folder is selected, and Delete once a logo is picked.
    m_btnAdd.EnableWindow(FALSE);
    m_btnDelete.EnableWindow(FALSE);
    m_preview.Clear(TRUE);

    const CToolStart& s = Start();
    if (IsLan()) {
        CWaitCursor wait;
        try {
            m_pFtp = ConnectPrinterFtp(m_session, s.strPrinterAddress);
        } catch (CInternetException* e) {
            e->Delete();
            m_pFtp = nullptr;
        }
        if (!m_pFtp) {
            wait.Restore();
            ShowError(IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
            // The window is asked to end, and no tree is built.
            EndToolWhenPossible();
            return TRUE;
        }
        // The FTP root has no trailing separator while the drive root has one; JoinPath handles
        // both cases.
        m_strRootPath = "/Pict";
    } else {
        m_strRootPath = s.strPrinterAddress + ":\\Pict\\";
    }

    CString suffix;
    suffix.LoadString(IDS_LOGOS_SUFFIX);
    m_strRootTitle = s.strModelName + suffix;
    // The root item's text is used only for display: ItemPath maps the root to m_strRootPath.
    m_hRoot = m_tree.InsertItem(m_strRootTitle, TVI_ROOT, TVI_LAST);
    CWaitCursor wait;
    ProbeFolder(m_hRoot);
    return TRUE;
}

CString CLogosDialog::JoinPath(const CString& folder, const CString& name) const
{
    // This avoids a doubled separator: "E:\Pict\" joined with "a" gives "E:\Pict\a", while "/Pict"
    // gets a separator added before "a".
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == Separator())
        return folder + name;
    return folder + Separator() + name;
}

CString CLogosDialog::ItemPath(HTREEITEM hItem) const
{
    CStringArray names;
    // The names are collected from the item up to the root, deepest first, and then joined in
    // reverse: item b under a under the root gives root, a, b. The root item itself gives
    // m_strRootPath.
    for (HTREEITEM h = hItem; h && h != m_hRoot; h = m_tree.GetParentItem(h))
        names.Add(m_tree.GetItemText(h));
    CString path = m_strRootPath;
    for (INT_PTR i = names.GetSize() - 1; i >= 0; --i)
        path = JoinPath(path, names[i]);
    return path;
}

BOOL CLogosDialog::ListFolders(const CString& strPath, CStringArray& folders)
{
    folders.RemoveAll();
    if (!IsLan()) {
        CFileFind find;
        BOOL more = find.FindFile(JoinPath(strPath, "*.*"));
        if (!more)
            return FALSE;
        while (more) {
            // FindNextFile must come first to load each entry; a FALSE result means the loaded
            // entry is the last one, and it is still processed.
            more = find.FindNextFile();
            if (find.IsDirectory() && !find.IsDots())
                folders.Add(find.GetFileName());
        }
        return TRUE;
    }
    if (!m_pFtp)
        return FALSE;
    try {
        CFtpFileFind find(m_pFtp);
        BOOL more = find.FindFile(JoinPath(strPath, "*"), INTERNET_FLAG_RELOAD);
        // Over FTP, an empty folder also makes FindFile fail, with ERROR_NO_MORE_FILES; that case
        // counts as success with no folders.
        if (!more)
            return ::GetLastError() == ERROR_NO_MORE_FILES;
        while (more) {
            more = find.FindNextFile();
            if (find.IsDirectory() && !find.IsDots())
                folders.Add(find.GetFileName());
        }
        find.Close();
    } catch (CInternetException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CLogosDialog::ProbeFolder(HTREEITEM hItem)
{
    CStringArray folders;
    // A placeholder is added only when subfolders exist; a failed listing leaves the item without
    // an expand button.
    if (ListFolders(ItemPath(hItem), folders) && folders.GetSize() > 0)
        m_tree.InsertItem("", hItem, TVI_LAST);
}

int CLogosDialog::AddSubFolders(HTREEITEM hItem)
{
    CStringArray folders;
    if (!ListFolders(ItemPath(hItem), folders)) {
        // The root keeps a placeholder even when listing fails, so expanding it can be tried
        // again.
        if (hItem == m_hRoot)
            m_tree.InsertItem("", hItem, TVI_LAST);
        return 0;
    }
    for (INT_PTR i = 0; i < folders.GetSize(); ++i) {
        HTREEITEM child = m_tree.InsertItem(folders[i], hItem, TVI_LAST);
        ProbeFolder(child);
    }
    return (int)folders.GetSize();
}

void CLogosDialog::OnFolderExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    const HTREEITEM hItem = nm->itemNew.hItem;
    *pResult = 0;
    CWaitCursor wait;
    if (nm->action == TVE_EXPAND) {
        // After a collapse the only child is the placeholder, which must be removed before the
        // real folders are inserted.
        if (HTREEITEM placeholder = m_tree.GetChildItem(hItem))
            m_tree.DeleteItem(placeholder);
        // Returning 1 cancels the expansion when no subfolder was found.
        if (AddSubFolders(hItem) == 0)
            *pResult = 1;
        return;
    }
    if (nm->action == TVE_COLLAPSE) {
        // Children are dropped on collapse so that the next expansion reads the folder again.
        while (HTREEITEM child = m_tree.GetChildItem(hItem))
            m_tree.DeleteItem(child);
        if (hItem == m_hRoot)
            m_tree.InsertItem("", hItem, TVI_LAST);
        else
            ProbeFolder(hItem);
    }
}

void CLogosDialog::ListBitmaps()
{
    m_files.ResetContent();
    m_btnDelete.EnableWindow(FALSE);
    const HTREEITEM hItem = m_tree.GetSelectedItem();
    if (!hItem)
        return;
    const CString path = ItemPath(hItem);
    if (!IsLan()) {
        CFileFind find;
        // The drive listing filters with *.bmp, while the FTP listing asks for "*" and filters the
        // names by IsPlainLogoName.
        BOOL more = find.FindFile(JoinPath(path, "*.bmp"));
        while (more) {
            more = find.FindNextFile();
            if (!find.IsDirectory())
                m_files.AddString(find.GetFileName());
        }
        return;
    }
    if (!m_pFtp)
        return;
    try {
        CFtpFileFind find(m_pFtp);
        BOOL more = find.FindFile(JoinPath(path, "*"), INTERNET_FLAG_RELOAD);
        while (more) {
            more = find.FindNextFile();
            // Only a plain name may later become a file in the Temp folder.
            if (!find.IsDirectory() && IsPlainLogoName(find.GetFileName()))
                m_files.AddString(find.GetFileName());
        }
        find.Close();
    } catch (CInternetException* e) {
        e->Delete();
    }
}

void CLogosDialog::OnFolderSelected(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_btnAdd.EnableWindow(m_tree.GetSelectedItem() != nullptr);
    m_btnDelete.EnableWindow(FALSE);
    m_preview.Clear(TRUE);
    CWaitCursor wait;
    ListBitmaps();
}

void CLogosDialog::OnLogoSelected()
{
    // Delete becomes enabled even when the checks below fail.
    m_btnDelete.EnableWindow(TRUE);
    const int sel = m_files.GetCurSel();
    const HTREEITEM hItem = m_tree.GetSelectedItem();
    if (sel < 0 || !hItem)
        return;
    CString name;
    m_files.GetText(sel, name);
    const CString folder = ItemPath(hItem);
    if (name.GetLength() < 4 || name.Right(4).MakeUpper() != ".BMP") {
        ShowError(IDS_NOT_REGULAR_BMP_FILE, name);
        return;
    }
    CWaitCursor wait;
    if (!IsLan()) {
        m_preview.LoadFromFile(JoinPath(folder, name));
        m_preview.LimitBitmapSize(320, 240);
        return;
    }
    // Over FTP, the name is appended to the temp folder path, so only a plain name is fetched.
    if (!IsPlainLogoName(name)) {
        wait.Restore();
        ShowError(IDS_NOT_REGULAR_BMP_FILE, name);
        return;
    }
    CString temp;
    // When PrepareTempFolder fails, the handler returns without showing a message of its own.
    if (!PrepareTempFolder(this, temp))
        return;
    BOOL fetched = FALSE;
    try {
        // The FALSE fail-if-exists argument lets GetFile overwrite an earlier temp copy of the
        // same name.
        fetched = m_pFtp && m_pFtp->GetFile(JoinPath(folder, name), temp + name, FALSE, FILE_ATTRIBUTE_NORMAL,
                                            FTP_TRANSFER_TYPE_BINARY);
    } catch (CInternetException* e) {
        e->Delete();
    }
    if (!fetched) {
        wait.Restore();
        ShowError(IDS_UNABLE_VISUALIZE_LOGOS_ETHERNET);
        return;
    }
    m_preview.LoadFromFile(temp + name);
    m_preview.LimitBitmapSize(320, 240);
}

void CLogosDialog::OnAddLogo()
{
    CString filter;
    filter.LoadString(IDS_BITMAP_FILTER);
    CFileDialog dlg(TRUE, "bmp", "*.bmp", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, nullptr);
    // Cancelling also clears the preview and reloads the list.
    if (dlg.DoModal() != IDOK) {
        m_preview.Clear(TRUE);
        ListBitmaps();
        return;
    }
    const CString source = dlg.GetPathName();
    const CString name = dlg.GetFileName();
    if (name.GetLength() < 4 || name.Right(4).MakeUpper() != ".BMP") {
        ShowError(IDS_NOT_REGULAR_BMP_FILE, name);
        return;
    }
    const HTREEITEM hItem = m_tree.GetSelectedItem();
    if (!hItem)
        return;
    const CString folder = ItemPath(hItem);
    const CString target = JoinPath(folder, name);
    // A logo exists only under exactly this name: "LOGO.bmp" is not "logo.bmp".
    BOOL exists = FALSE;
    // Existence is judged from the names in the list, with a case-sensitive comparison.
    for (int i = 0; i < m_files.GetCount() && !exists; ++i) {
        CString entry;
        m_files.GetText(i, entry);
        exists = entry == name;
    }

    CString caption;
    caption.LoadString(IDS_PROGRAM_TITLE);
    {
        CWaitCursor wait;
        if (IsLan()) {
            DWORD freeBytes = 0;
            if (!QueryPrinterFreeSpace(Start().strPrinterAddress, freeBytes)) {
                wait.Restore();
                ShowError(IDS_IMPOSSIBLE_GET_FREE_DISK);
                return;
            }
            // Example: 2,097,152 free bytes is 2 MiB, which is below 3, so the user is warned and
            // the add goes on.
            if ((double)freeBytes / 1024.0 / 1024.0 < kLowSpaceMiB) {
                wait.Restore();
                CString text;
                text.LoadString(IDS_DISK_SPACE_LOW);
                MessageBox(text, caption, MB_OK | MB_ICONWARNING);
            }
        } else {
            ULARGE_INTEGER avail{}, total{}, totalFree{};
            // JoinPath with an empty name gives the folder path ending in a separator.
            if (!::GetDiskFreeSpaceEx(JoinPath(folder, ""), &avail, &total, &totalFree)) {
                wait.Restore();
                ShowError(IDS_IMPOSSIBLE_GET_FREE_DISK);
                return;
            }
            // Space is checked only when a file is overwritten, and the old file's size counts as
            // freed: 2 MiB free plus a 0.5 MiB old file makes 2.5, below 3, so the add is refused.
            if (exists) {
                CFileFind find;
                if (!find.FindFile(target)) {
                    wait.Restore();
                    ShowError(IDS_IMPOSSIBLE_GET_FREE_DISK);
                    return;
                }
                find.FindNextFile();
                const double freeMiB = (double)totalFree.QuadPart / 1024.0 / 1024.0;
                const double oldMiB = (double)find.GetLength() / 1024.0 / 1024.0;
                if (freeMiB + oldMiB < kLowSpaceMiB) {
                    wait.Restore();
                    ShowError(IDS_DISK_SPACE_NOT_ENOUGH);
                    return;
                }
            }
        }
    }

    // The overwrite question comes only after the space checks have passed.
    if (exists) {
        CString format, question;
        format.LoadString(IDS_LOGO_ALREADY_EXISTS_OVERWRITE);
        question.Format(format, (LPCTSTR)name);
        if (MessageBox(question, caption, MB_YESNO | MB_ICONWARNING) != IDYES) {
            m_preview.Clear(TRUE);
            ListBitmaps();
            return;
        }
    }

    CWaitCursor wait;
    float maxWidth = 0.0f;
    // When MaxLogoWidth leaves maxWidth at 0, no conversion runs and the add reports a failure.
    m_functions.MaxLogoWidth(&maxWidth);
    BOOL stored = FALSE;
    if (!IsLan()) {
        stored = maxWidth > 0.0f && ConvertLogoFile(source, maxWidth, target);
    } else {
        CString temp;
        if (!PrepareTempFolder(this, temp))
            return;
        const CString local = temp + name;
        ::DeleteFile(local);
        if (maxWidth > 0.0f && ConvertLogoFile(source, maxWidth, local)) {
            try {
                // The upload is tried only after the conversion into the temp file has succeeded.
                stored = m_pFtp && m_pFtp->PutFile(local, target, FTP_TRANSFER_TYPE_BINARY);
            } catch (CInternetException* e) {
                e->Delete();
            }
        }
    }
    if (!stored) {
        wait.Restore();
        ShowError(IDS_UNABLE_ADD_LOGO);
        return;
    }
    m_preview.Clear(TRUE);
    ListBitmaps();
}

void CLogosDialog::OnDeleteLogo()
{
    CString question, caption;
    question.LoadString(IDS_CONFIRM_REMOVAL);
    caption.LoadString(IDS_PROGRAM_TITLE);
    // Nothing changes until the user confirms the removal.
    if (MessageBox(question, caption, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    CWaitCursor wait;
    // The preview is cleared before the selection is checked, so it is cleared even when nothing
    // is deleted.
    m_preview.Clear(TRUE);
    const int sel = m_files.GetCurSel();
    const HTREEITEM hItem = m_tree.GetSelectedItem();
    if (sel < 0 || !hItem)
        return;
    CString name;
    m_files.GetText(sel, name);
    const CString path = JoinPath(ItemPath(hItem), name);
    BOOL deleted = FALSE;
    if (!IsLan()) {
        CFileOperation op;
        op.SetAskIfReadOnly(true);
        op.SetOverwriteMode(true);
        deleted = op.Delete(path);
    } else {
        try {
            deleted = m_pFtp && m_pFtp->Remove(path);
        } catch (CInternetException* e) {
            e->Delete();
        }
    }
    if (!deleted) {
        wait.Restore();
        ShowError(IDS_UNABLE_DELETE_SELECTED_LOGO);
        return;
    }
    // ListBitmaps reloads the list and disables Delete until another logo is picked.
    ListBitmaps();
}

void CLogosDialog::ReleaseTool()
{
    // The connection and the session are closed only when a connection exists; this runs from the
    // destructor.
    if (m_pFtp) {
        try {
            m_pFtp->Close();
        } catch (CException* e) {
            e->Delete();
        }
        // The connection is freed even when Close threw, and the pointer is nulled so a second
        // call does nothing.
        delete m_pFtp;
        m_pFtp = nullptr;
        m_session.Close();
    }
}
