/*
 * Provides a tool window that shows and edits the printer's scroll message, kept as the second
 * line of the file Scroll1.txt. On open, FetchScrollFile finds the file: over USB it is read in
 * place on the printer's drive letter; over the LAN an FTP connection is opened, kept in m_pFtp,
 * and the file is downloaded into a temp folder. The message is converted from the printer
 * character set for display and back for saving. Saving writes the framed text to a local staging
 * file, reads it back to verify it, and only then replaces the printer's file. ReleaseTool closes
 * the connection when the window is destroyed.
 */
#include "stdafx.h"
#include "ScrollDialog.h"

#include "HaldurArm.h"
#include "PrinterExchange.h"

// Name of the printer's file, both on the drive and on the FTP server.
static const char kScrollName[] = "Scroll1.txt";
// Local file that is written and verified before anything reaches the printer.
static const char kScrollStaging[] = "Scroll1.new";
// Limit on typed characters in the edit field; kMaxLine caps what is taken from a read file.
static const int kMaxTyped = 150;
static const int kMaxLine = 255;

CString MakeScrollFileContents(const CString& strPrinterBytes)
{
    // A header line "HSCROLL\tF" comes first, then the message, each ended by CRLF;
    // ReadScrollFileMessage takes the second line.
    return CString("HSCROLL\tF\r\n") + strPrinterBytes + "\r\n";
}

CString ReadScrollFileMessage(const CString& strPath)
{
    if (strPath.IsEmpty())
        return CString();
    CFile file;
    // shareDenyNone lets a file held open elsewhere still be read; a missing path or failed open
    // gives empty text.
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
        return CString();
    std::string data;
    try {
        char buf[4096];
        UINT n;
        while ((n = file.Read(buf, sizeof(buf))) > 0)
            data.append(buf, n);
    } catch (CException* e) {
        // A read failure discards what was read, and nothing is shown.
        e->Delete();
        return CString();
    }
    // Lines end at LF; only a line read whole counts.
    size_t start = 0;
    // For "HSCROLL\tF\r\nHello\r\n", the first LF is at 10 and the next line starts at 11; the
    // second LF is at 17, giving "Hello\r", trimmed to "Hello". A second line without an LF gives
    // empty text.
    for (int line = 0; line < 2; ++line) {
        const size_t lf = data.find('\n', start);
        if (lf == std::string::npos)
            return CString();
        if (line == 1) {
            std::string text = data.substr(start, lf - start);
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            // Lines longer than 255 bytes are cut to that length.
            if (text.size() > (size_t)kMaxLine)
                text.resize(kMaxLine);
            return CString(text.c_str(), (int)text.size());
        }
        start = lf + 1;
    }
    return CString();
}

BEGIN_MESSAGE_MAP(CScrollDialog, CToolWindow)
    ON_BN_CLICKED(IDC_SCROLL_LOAD_DEFAULT, &CScrollDialog::OnLoadDefaultText)
    ON_BN_CLICKED(IDC_SCROLL_SAVE, &CScrollDialog::OnSave)
    ON_BN_CLICKED(IDC_SCROLL_LOAD_PRINTER, &CScrollDialog::OnLoadPrinterText)
END_MESSAGE_MAP()

CScrollDialog::CScrollDialog(CWnd* pParent) : CToolWindow(IDD, TOOL_SCROLL)
{
    CreateTool(pParent);
}

CScrollDialog::~CScrollDialog() { ReleaseTool(); }

void CScrollDialog::DoDataExchange(CDataExchange* pDX)
{
    CToolWindow::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCROLL_SAVE, m_btnSave);
    DDX_Control(pDX, IDC_SCROLL_EDIT, m_edit);
}

void CScrollDialog::ShowMessage(UINT nText, UINT nIcon)
{
    CString text, caption;
    text.LoadString(nText);
    caption.LoadString(IDS_PROGRAM_TITLE);
    MessageBox(text, caption, MB_OK | nIcon);
}

BOOL CScrollDialog::OnInitDialog()
{
    CToolWindow::OnInitDialog();
    m_btnSave.SetIcon(IDI_SAVE_SCROLL_TEXT, 32, 32, TRUE);
    m_edit.SetLimitText(kMaxTyped);
    FetchScrollFile();
    // When the fetch ended the tool, for example because the LAN connection failed, the edit field
    // is left empty.
    if (!IsEndPending())
        m_edit.SetWindowText(m_functions.FromPrinterCharset(ReadScrollFileMessage(m_strScrollFile)));
    return TRUE;
}

void CScrollDialog::FetchScrollFile()
{
    CWaitCursor wait;
    const CToolStart& s = Start();
    // Over USB the address is the drive letter, so the path becomes the letter followed by
    // ":\Scroll1.txt", read in place with no copy.
    if (s.nConnection == PRINTER_CONNECTION_USB) {
        m_strScrollFile = s.strPrinterAddress + ":\\" + kScrollName;
        return;
    }
    try {
        m_pFtp = ConnectPrinterFtp(m_session, s.strPrinterAddress);
    } catch (CInternetException* e) {
        e->Delete();
        // A thrown connection error is handled like a null connection.
        m_pFtp = nullptr;
    }
    if (!m_pFtp) {
        wait.Restore();
        ShowMessage(IDS_IMPOSSIBLE_CREATE_ETHERNET_CONNECTION, MB_ICONERROR);
        EndToolWhenPossible();
        return;
    }
    CString temp;
    if (!PrepareTempFolder(this, temp))
        return;
    BOOL fetched = FALSE;
    try {
        // bFailIfExists is FALSE, so an earlier local copy is overwritten; binary transfer keeps
        // the printer bytes unchanged.
        fetched = m_pFtp->GetFile(kScrollName, temp + kScrollName, FALSE, FILE_ATTRIBUTE_NORMAL,
                                  FTP_TRANSFER_TYPE_BINARY);
    } catch (CInternetException* e) {
        e->Delete();
    }
    if (fetched) {
        m_strScrollFile = temp + kScrollName;
    } else {
        // On failure m_strScrollFile keeps its previous value and the connection stays open.
        wait.Restore();
        ShowMessage(IDS_IMPOSSIBLE_OPEN_FILE_DATA, MB_ICONERROR);
    }
}

void CScrollDialog::OnLoadDefaultText()
{
    // The default text is shown as is, without any character-set conversion.
    m_functions.GetDefaultScrollText(&m_strDefaultText);
    m_edit.SetWindowText(m_strDefaultText);
}

void CScrollDialog::OnLoadPrinterText()
{
    // The file is read again on each click, so after a save this shows what was written.
    m_edit.SetWindowText(m_functions.FromPrinterCharset(ReadScrollFileMessage(m_strScrollFile)));
}

BOOL CScrollDialog::WriteCheckedFile(const CString& strPath, const CString& contents)
{
    CFile file;
    // modeCreate truncates any existing staging file.
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite))
        return FALSE;
    try {
        file.Write(contents.GetString(), (UINT)contents.GetLength());
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing.
        file.Abort();
        return FALSE;
    }
    CFile check;
    if (!check.Open(strPath, CFile::modeRead))
        return FALSE;
    // One byte more than expected, so a longer file reads more bytes and fails the length test.
    std::string back((size_t)contents.GetLength() + 1, '\0');
    UINT n = 0;
    try {
        n = check.Read(back.data(), (UINT)back.size());
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    // TRUE only when the length and every byte match what was written.
    return n == (UINT)contents.GetLength() && memcmp(back.data(), contents.GetString(), n) == 0;
}

// Saving never removes the printer's file before the new one is written and
// checked: on the drive the new file takes the old one's place by a rename; over
// the LAN the old file is removed and the new one put only then.
void CScrollDialog::OnSave()
{
    CString question, caption;
    question.LoadString(IDS_CONFIRM_SCROLL_CHANGE);
    caption.LoadString(IDS_PROGRAM_TITLE);
    if (MessageBox(question, caption, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;

    CWaitCursor wait;
    const CToolStart& s = Start();
    const bool usb = s.nConnection == PRINTER_CONNECTION_USB;
    CString text;
    m_edit.GetWindowText(text);
    const CString contents = MakeScrollFileContents(m_functions.ToPrinterString(text));

    CString temp;
    if (!PrepareTempFolder(this, temp))
        return;
    const CString staging = temp + kScrollStaging;
    // A staging file that failed the check is deleted before the error is shown.
    if (!WriteCheckedFile(staging, contents)) {
        ::DeleteFile(staging);
        wait.Restore();
        ShowMessage(usb ? IDS_IMPOSSIBLE_SAVE_DESTINATION_DISK : IDS_IMPOSSIBLE_CREATE_FILES_TEMP, MB_ICONERROR);
        return;
    }

    if (usb) {
        // The drive is the address's first character, or 0 for an empty address.
        const CPrinterTarget target = CPrinterTarget::Drive(s.strPrinterAddress.IsEmpty() ? 0 : s.strPrinterAddress[0]);
        // Only a one-character address is used as a drive; anything else fails as NoTarget without
        // touching a drive.
        const PrinterLinkResult r = s.strPrinterAddress.GetLength() == 1
                                        ? ReplaceDriveFile(target, staging, CString("/") + kScrollName).result
                                        : PrinterLinkResult::NoTarget;
        ::DeleteFile(staging);
        if (r != PrinterLinkResult::Ok) {
            wait.Restore();
            ShowMessage(IDS_IMPOSSIBLE_SAVE_DESTINATION_DISK, MB_ICONERROR);
            return;
        }
        // Later reads go to the replaced file on the drive.
        m_strScrollFile = s.strPrinterAddress + ":\\" + kScrollName;
    } else {
        BOOL put = FALSE;
        // Without a connection put stays FALSE and the LAN error is shown after the local copy is
        // updated.
        if (m_pFtp) {
            try {
                // A failed Remove only warns; the upload is still tried.
                if (!m_pFtp->Remove(kScrollName)) {
                    wait.Restore();
                    ShowMessage(IDS_IMPOSSIBLE_DELETE_ETHERNET_CONFIG, MB_ICONWARNING);
                }
                put = m_pFtp->PutFile(staging, kScrollName, FTP_TRANSFER_TYPE_BINARY);
            } catch (CInternetException* e) {
                e->Delete();
                put = FALSE;
            }
        }
        // The local copy follows what was written, so "Load Printer Text" shows it.
        const CString local = temp + kScrollName;
        ::DeleteFile(local);
        // If the move fails, the staging file is deleted and m_strScrollFile keeps its previous
        // value.
        if (::MoveFile(staging, local))
            m_strScrollFile = local;
        else
            ::DeleteFile(staging);
        // The local copy is already updated at this point, so "Load Printer Text" shows the new
        // text even when the upload failed.
        if (!put) {
            wait.Restore();
            ShowMessage(IDS_IMPOSSIBLE_SAVE_FILES_ETHERNET, MB_ICONERROR);
            return;
        }
    }
    wait.Restore();
    ShowMessage(IDS_FILE_CORRECTLY_SAVED, MB_ICONINFORMATION);
}

void CScrollDialog::ReleaseTool()
{
    // The session is closed only together with a connection; m_pFtp is then null, so a second call
    // does nothing.
    if (m_pFtp) {
        try {
            m_pFtp->Close();
        } catch (CException* e) {
            e->Delete();
        }
        delete m_pFtp;
        m_pFtp = nullptr;
        m_session.Close();
    }
}
