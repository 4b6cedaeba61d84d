/*
 * A dialog that picks a printer either as a USB drive or on the LAN, then moves files to or from
 * it on OK. In the drive combo each item's data holds the drive letter. In the LAN list each
 * item's data indexes m_foundAddresses and m_foundNames, which a broadcast on the chosen adapter
 * fills. OnOK turns the choice into a CPrinterTarget, creates the work folder and a free
 * working-copy name, and hands over to Fetch or Send according to m_nMode. OnUsb and OnEthernet
 * switch which controls are live. A failed step shows a message and leaves the dialog open;
 * otherwise it ends with IDOK.
 */
#include "stdafx.h"

#include "SelectPrinter.h"

#include "FailureText.h"
#include "KeyboardSelect.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "PrinterQuery.h"
#include "ProjectSupport.h"

BEGIN_MESSAGE_MAP(CSelectPrinter, CDialog)
    ON_CBN_SELCHANGE(IDC_DRIVE, &CSelectPrinter::OnSelchangeDrive)
    ON_BN_CLICKED(IDC_LAN_SEARCH, &CSelectPrinter::SearchEthernetPrinters)
    ON_BN_CLICKED(IDC_USB_SEARCH, &CSelectPrinter::SearchUsbPrinters)
    ON_BN_CLICKED(IDC_ETHERNET, &CSelectPrinter::OnEthernet)
    ON_BN_CLICKED(IDC_USB, &CSelectPrinter::OnUsb)
    ON_LBN_SELCHANGE(IDC_PRINTER_LIST, &CSelectPrinter::OnSelchangePrinterList)
END_MESSAGE_MAP()

CSelectPrinter::CSelectPrinter(CWnd* pParent) : CDialog(CSelectPrinter::IDD, pParent) {}

CSelectPrinter::~CSelectPrinter() = default;

void CSelectPrinter::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INCLUDE_PROJECT, m_checkIncludeProject);
    DDX_Control(pDX, IDC_USB, m_radioUsb);
    DDX_Control(pDX, IDC_ETHERNET, m_radioEthernet);
    DDX_Control(pDX, IDC_PRINTER_LIST, m_listPrinters);
    DDX_Control(pDX, IDC_INTERFACE, m_comboInterface);
    DDX_Control(pDX, IDC_USB_SEARCH, m_btnUsbSearch);
    DDX_Control(pDX, IDC_LAN_SEARCH, m_btnLanSearch);
    DDX_Control(pDX, IDC_PRINTER_TYPE, m_textPrinterType);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_DRIVE, m_comboDrive);
}

BOOL CSelectPrinter::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetShade(6, 1, 10, 0, 0);
    m_btnCancel.SetShade(6, 1, 10, 0, 0);
    m_btnUsbSearch.SetShade(3, 1, 10, 10, RGB(142, 53, 147));
    m_btnLanSearch.SetShade(3, 1, 10, 10, RGB(142, 53, 147));
    // Without any network adapter the LAN choice cannot be made at all.
    if (FillInterfaces() == 0)
        m_radioEthernet.EnableWindow(FALSE);
    // The USB search runs first so that OnUsb finds the drive combo filled and enables it only
    // when it has entries.
    SearchUsbPrinters();
    OnUsb();
    // Sending the project along is offered, and checked by default, only when keyboards are sent
    // and the keyboard model is not 9; otherwise the box is hidden and unchecked, so OnOK and Send
    // ignore it.
    const BOOL offerProject = m_nMode == SELECT_PRINTER_SEND_KEYBOARD && PlankorApp()->m_nKeyboardModel != 9;
    m_checkIncludeProject.SetCheck(offerProject ? BST_CHECKED : BST_UNCHECKED);
    m_checkIncludeProject.ShowWindow(offerProject ? SW_SHOW : SW_HIDE);
    return TRUE;
}

BOOL CSelectPrinter::PreTranslateMessage(MSG* pMsg)
{
    // When EnterMeansOK takes the message, given a call of this dialog's OnOK, the message goes no
    // further.
    if (EnterMeansOK(this, pMsg, [](CDialog* d) { static_cast<CSelectPrinter*>(d)->OnOK(); }))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CSelectPrinter::SearchUsbPrinters()
{
    CWaitCursor wait;
    std::vector<PrinterDriveEntry> drives =
        FindPrinterDrives([this](const CString& code) { return m_catalogue.IsPrinterForModel(code) != FALSE; });
    m_comboDrive.ResetContent();
    for (const PrinterDriveEntry& d : drives) {
        CString item;
        item.Format("%s (%c:)", d.strLabel.GetString(), d.chLetter);
        const int index = m_comboDrive.AddString(item);
        // The letter passes through unsigned char so that a letter above 127 is not sign-extended
        // into the item data.
        m_comboDrive.SetItemData(index, (DWORD_PTR)(unsigned char)d.chLetter);
    }
    if (m_comboDrive.GetCount() > 0) {
        m_comboDrive.EnableWindow(TRUE);
        m_comboDrive.SetCurSel(0);
        // SetCurSel sends no CBN_SELCHANGE, so the type text is refreshed by calling the handler
        // directly.
        OnSelchangeDrive();
    } else {
        m_comboDrive.EnableWindow(FALSE);
    }
}

void CSelectPrinter::OnSelchangeDrive()
{
    const int sel = m_comboDrive.GetCurSel();
    if (sel == CB_ERR)
        return;
    CString code, label;
    // A drive whose code cannot be read shows an empty type rather than the previous one.
    if (!ReadDriveProductCode((char)m_comboDrive.GetItemData(sel), code, label))
        code.Empty();
    m_textPrinterType.SetWindowText(code.IsEmpty() ? CString() : m_catalogue.GetPrinterModelName(code));
}

int CSelectPrinter::FillInterfaces()
{
    m_comboInterface.ResetContent();
    // m_adapters keeps the adapters in combo order, so the combo selection indexes it directly.
    m_adapters = ListPrinterAdapters();
    for (const PrinterAdapter& a : m_adapters)
        m_comboInterface.AddString(a.strDescription);
    if (!m_adapters.empty())
        m_comboInterface.SetCurSel(0);
    return (int)m_adapters.size();
}

void CSelectPrinter::SearchEthernetPrinters()
{
    CWaitCursor wait;
    const int sel = m_comboInterface.GetCurSel();
    // No selected adapter counts as a failed search.
    if (sel < 0 || sel >= (int)m_adapters.size()) {
        PlankorMessage(this, IDS_SEARCH_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    CStringArray addresses, names;
    std::vector<PrinterRow> rows;
    const BOOL ready = DiscoverLanPrinters(
        m_adapters[(size_t)sel].GetBroadcastAddress(),
        [this](const CString& code, CString& name) { return m_catalogue.GetNetworkPrinterName(code, name) != FALSE; },
        addresses, names, rows);
    // On a failed search the earlier list and found arrays stay as they were.
    if (!ready) {
        PlankorMessage(this, IDS_SEARCH_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    // Each row's item data indexes these two arrays; both are replaced together so the indices
    // stay matched.
    m_foundAddresses.Copy(addresses);
    m_foundNames.Copy(names);
    m_listPrinters.ResetContent();
    m_textPrinterType.SetWindowText("");
    for (const PrinterRow& r : rows) {
        const int index = m_listPrinters.AddString(r.strRegistration);
        m_listPrinters.SetItemData(index, (DWORD_PTR)r.nPrinter);
    }
}

void CSelectPrinter::OnSelchangePrinterList()
{
    const int sel = m_listPrinters.GetCurSel();
    if (sel == LB_ERR)
        return;
    const int printer = (int)m_listPrinters.GetItemData(sel);
    // An index outside m_foundNames leaves the text as it was.
    if (printer >= 0 && printer < m_foundNames.GetSize())
        m_textPrinterType.SetWindowText(m_foundNames[printer]);
}

void CSelectPrinter::OnUsb()
{
    m_radioUsb.SetCheck(BST_CHECKED);
    m_radioEthernet.SetCheck(BST_UNCHECKED);
    m_comboDrive.EnableWindow(m_comboDrive.GetCount() > 0);
    m_btnUsbSearch.EnableWindow(TRUE);
    // The LAN controls are greyed out while USB is chosen; the list keeps its rows for a later
    // switch back.
    for (int id : {IDC_PRINTER_LIST, IDC_LAN_SEARCH, IDC_INTERFACE_LABEL, IDC_INTERFACE})
        GetDlgItem(id)->EnableWindow(FALSE);
    OnSelchangeDrive();
}

void CSelectPrinter::OnEthernet()
{
    m_radioUsb.SetCheck(BST_UNCHECKED);
    m_radioEthernet.SetCheck(BST_CHECKED);
    m_comboDrive.EnableWindow(FALSE);
    m_btnUsbSearch.EnableWindow(FALSE);
    for (int id : {IDC_PRINTER_LIST, IDC_LAN_SEARCH, IDC_INTERFACE_LABEL})
        GetDlgItem(id)->EnableWindow(TRUE);
    // The interface combo becomes a choice only with two or more adapters; a single adapter stays
    // preselected at index 0 by FillInterfaces.
    m_comboInterface.EnableWindow(m_adapters.size() > 1);
    OnSelchangePrinterList();
}

BOOL CSelectPrinter::Refuse(UINT textId)
{
    PlankorMessage(this, textId, MB_OK | MB_ICONERROR);
    return FALSE;
}

BOOL CSelectPrinter::RefuseSend(UINT textId, PrinterLinkResult result, const char* fileName)
{
    // Only a full disk adds a reason line; every other result gets the plain message.
    if (result != PrinterLinkResult::DiskFull)
        return Refuse(textId);
    PlankorMessage(this, textId, DiskFullReason(fileName), MB_OK | MB_ICONERROR);
    return FALSE;
}

void CSelectPrinter::OnOK()
{
    // The radio state decides the transport, not which controls are enabled.
    const BOOL usb = m_radioUsb.GetCheck() == BST_CHECKED;
    CPrinterTarget target;
    if (usb) {
        const int sel = m_comboDrive.GetCurSel();
        if (sel == CB_ERR) {
            Refuse(IDS_NO_PRINTER);
            return;
        }
        target = CPrinterTarget::Drive((char)m_comboDrive.GetItemData(sel));
    } else {
        const int sel = m_listPrinters.GetCurSel();
        const int printer = sel == LB_ERR ? -1 : (int)m_listPrinters.GetItemData(sel);
        // An unselected list gives -1 and is refused like an index outside the found addresses.
        if (printer < 0 || printer >= m_foundAddresses.GetSize()) {
            Refuse(IDS_NO_PRINTER);
            return;
        }
        // Sending the project over the LAN must be confirmed first; a No leaves the dialog open
        // with nothing done.
        if (m_checkIncludeProject.GetCheck() == BST_CHECKED &&
            PlankorMessage(this, IDS_PROJECT_TAKES_TIME, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        target = CPrinterTarget::Lan(m_foundAddresses[printer]);
    }

    CWaitCursor wait;
    CString folder;
    GetWorkFolder(folder, TRUE);
    m_strLocalFolder = folder + "\\";
    // An existing work folder is accepted; any other failure stops before any file is touched.
    if (!::CreateDirectory(m_strLocalFolder, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        Refuse(IDS_TEMP_FOLDER_FAILED);
        return;
    }
    m_strFileName = FreeWorkingCopyName(m_strLocalFolder, MakeWorkingCopyName());
    // On USB the printer's Database folder is prepared before any mode reads from it or writes to
    // it.
    if (usb && PreparePrinterDriveFolder(target, "Database") != PrinterLinkResult::Ok) {
        Refuse(IDS_NO_DATABASE_FOLDER);
        return;
    }

    BOOL done = TRUE;
    // Modes other than 0, 1 and 2 transfer nothing and still close the dialog with IDOK.
    switch (m_nMode) {
    case SELECT_PRINTER_FETCH_DATABASE:
    case SELECT_PRINTER_FETCH_COMMANDS:
        done = Fetch(target);
        break;
    case SELECT_PRINTER_SEND_KEYBOARD:
        done = Send(target);
        break;
    default:
        break;
    }
    if (done)
        EndDialog(IDOK);
}

BOOL CSelectPrinter::Fetch(const CPrinterTarget& target)
{
    // Mode 0 fetches the printer database and mode 2 the command database; OnOK sends no other
    // mode here.
    const CString file = m_nMode == SELECT_PRINTER_FETCH_DATABASE ? "Register.db" : "Command.db";
    // Read through SQLite: what an interrupted send left is rolled back, never handed on torn.
    switch (FetchPrinterDatabaseFile(target, "/Database/" + file, m_strLocalFolder, m_strFileName).result) {
    case PrinterLinkResult::Ok:
        return TRUE;
    case PrinterLinkResult::RenameFailed:
        return Refuse(IDS_RENAME_FAILED);
    case PrinterLinkResult::NotADatabase:
        // The message names the file, which is passed as the format argument of the string.
        PlankorMessage(this, IDS_NOT_VALID_DATABASE, MB_OK | MB_ICONERROR, file);
        return FALSE;
    default:
        return Refuse(IDS_PRINTER_FILE_FAILED);
    }
}

BOOL CSelectPrinter::FitPortRows(CppSQLite3DB& db, int model)
{
    BOOL changed = FALSE;
    // Values are read and compared as text, so a row holding "4" matches Decimal(4); a missing row
    // reads as empty text, differs from any wanted value and leads to an update.
    auto value = [&](int row) {
        return FirstField(db, "select IdValue from OptWorking where Id = " + Decimal(row) + ";");
    };
    auto set = [&](int row, int to) {
        db.execDML("update OptWorking set IdValue = " + Decimal(to) + " where Id = " + Decimal(row) + ";");
        changed = TRUE;
    };
    auto fit = [&](int row, int wanted) {
        if (value(row) != Decimal(wanted))
            set(row, wanted);
    };
    // Row 9 is the PS/2 port, row 10 the COM 1 port; a keyboard with display takes COM 1,
    // so the PS/2 port must not hold a keyboard there too.
    auto freePs2 = [&]() {
        const CString ps2 = value(9);
        if (ps2 == "2" || ps2 == "4")
            set(9, 1);
    };
    // For example, model 2 with row 10 at "4" and row 9 at "2": row 10 becomes 7, row 9 becomes 1,
    // and TRUE is returned.
    switch (model) {
    case 0:
    case 9:
        fit(9, 2);
        fit(10, 4);
        break;
    case 2:
        fit(10, 7);
        freePs2();
        break;
    case 4:
        fit(10, 6);
        freePs2();
        break;
    default:
        break;
    }
    return changed;
}

BOOL CSelectPrinter::Send(const CPrinterTarget& target)
{
    // The user must accept that the printer's keys are replaced before anything is saved or sent.
    if (PlankorMessage(this, IDS_DELETE_PRINTER_KEYS, MB_YESNO | MB_ICONWARNING) != IDYES)
        return FALSE;
    const BOOL withProject = m_checkIncludeProject.GetCheck() == BST_CHECKED && m_pMainWindow != nullptr;
    CString archive;
    if (withProject) {
        // SaveProject(2) writes the archive whose path is then read from m_strArchivePath, so the
        // path is taken only after saving.
        m_pMainWindow->SaveProject(2);
        archive = m_pMainWindow->m_strArchivePath;
    }

    if (target.IsDrive()) {
        // On a drive the keyboard goes first, through an integrity check, then the project; a
        // failed keyboard stops before the project is written.
        const PrinterLinkResult keyboard =
            ReplaceDriveFile(target, m_strKeyboardPath, "/Database/Keyboard.db", PassesIntegrityCheck).result;
        if (keyboard != PrinterLinkResult::Ok)
            return RefuseSend(IDS_SAVE_FAILED, keyboard, "Keyboard.db");
        if (withProject) {
            const PrinterLinkResult sent = ReplaceDriveFile(target, archive, "/Database/default.prj").result;
            ::DeleteFile(archive);
            if (sent != PrinterLinkResult::Ok)
                return RefuseSend(IDS_PROJECT_NOT_SAVED, sent, "default.prj");
        }
    } else {
        if (withProject) {
            // Over the LAN the project goes before the keyboard, and the keyboard passes through a
            // copy in the local folder.
            const PrinterLinkResult sent = PutPrinterFile(target, archive, "/Database/default.prj");
            ::DeleteFile(archive);
            if (sent != PrinterLinkResult::Ok)
                return Refuse(IDS_PRINTER_FILE_FAILED);
        }
        switch (PutPrinterFile(target, m_strKeyboardPath, "/Ftpdir/Keyboard.db", m_strLocalFolder + "Keyboard.db")) {
        case PrinterLinkResult::Ok:
            break;
        case PrinterLinkResult::StageFailed:
            return Refuse(IDS_TEMP_FILES_FAILED);
        default:
            return Refuse(IDS_PRINTER_FILE_FAILED);
        }
    }

    const int model = PlankorApp()->m_nKeyboardModel;
    // Only models 0, 2, 4 and 9 have port rows to fit; any other model ends here with success.
    if (model != 0 && model != 2 && model != 4 && model != 9)
        return TRUE;
    // The printer database is fetched into the local folder as Register.db, fitted there, and sent
    // back only when FitPortRows changed a row.
    if (FetchPrinterDatabaseFile(target, "/Database/Register.db", m_strLocalFolder, "Register.db").result !=
        PrinterLinkResult::Ok)
        return Refuse(IDS_PRINTER_FILE_FAILED);
    const CString fitted = m_strLocalFolder + "Register.db";
    BOOL changed = FALSE;
    try {
        CppSQLite3DB db;
        db.openOutsideFile(fitted);
        changed = FitPortRows(db, model);
        db.close();
    } catch (CppSQLite3Exception&) {
        return Refuse(IDS_PRINTER_FILE_FAILED);
    }
    if (!changed)
        return TRUE;
    if (target.IsDrive()) {
        const PrinterLinkResult sent =
            ReplaceDriveFile(target, fitted, "/Database/Register.db", PassesIntegrityCheck).result;
        if (sent != PrinterLinkResult::Ok)
            return RefuseSend(IDS_PROJECT_NOT_SAVED, sent, "Register.db");
    } else if (PutPrinterFile(target, fitted, "/Ftpdir/Register.db") != PrinterLinkResult::Ok) {
        return Refuse(IDS_PRINTER_FILE_FAILED);
    }
    return TRUE;
}
