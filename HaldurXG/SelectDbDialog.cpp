/*
 * Lets the user pick a printer reached through a USB drive letter or found on the LAN, then either
 * fetches its database (m_nMode 1) or sends the open database to it (any other mode), with results
 * left in theApp. OnInitDialog lists the network adapters and searches the USB drives, then opens
 * on the USB side. Each list carries data that later steps read back: drive letters in the two
 * drive combos, and in the printer list positions into m_arrPrinterAddresses and
 * m_arrPrinterNames, which OnSearchLan refills and OnSelchangePrinterList and OnOK read.
 */
#include "stdafx.h"

#include "SelectDbDialog.h"

#include "HaldurArm.h"
#include "PrinterExchange.h"
#include "PrinterQuery.h"

CSelectDbDialog::CSelectDbDialog(CWnd* pParent) : CDialog(IDD_SELECT_DB, pParent) {}

CSelectDbDialog::~CSelectDbDialog() = default;

void CSelectDbDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELECTDB_INTERFACE, m_cbInterface);
    DDX_Control(pDX, IDC_SELECTDB_USB, m_btnUsb);
    DDX_Control(pDX, IDC_SELECTDB_ETHERNET, m_btnEthernet);
    DDX_Control(pDX, IDC_SELECTDB_SEARCH_USB, m_btnSearchUsb);
    DDX_Control(pDX, IDC_SELECTDB_SEARCH_LAN, m_btnSearchLan);
    DDX_Control(pDX, IDC_SELECTDB_PRINTERS, m_lbPrinters);
    DDX_Control(pDX, IDC_SELECTDB_MODEL, m_stModel);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_SELECTDB_DRIVE_LETTERS, m_cbDriveLetters);
    DDX_Control(pDX, IDC_SELECTDB_DRIVES, m_cbDrives);
}

BEGIN_MESSAGE_MAP(CSelectDbDialog, CDialog)
    ON_BN_CLICKED(IDC_SELECTDB_USB, &CSelectDbDialog::OnUsb)
    ON_BN_CLICKED(IDC_SELECTDB_ETHERNET, &CSelectDbDialog::OnEthernet)
    ON_BN_CLICKED(IDC_SELECTDB_SEARCH_USB, &CSelectDbDialog::OnSearchUsb)
    ON_BN_CLICKED(IDC_SELECTDB_SEARCH_LAN, &CSelectDbDialog::OnSearchLan)
    ON_CBN_SELCHANGE(IDC_SELECTDB_DRIVES, &CSelectDbDialog::OnSelchangeDrive)
    ON_LBN_SELCHANGE(IDC_SELECTDB_PRINTERS, &CSelectDbDialog::OnSelchangePrinterList)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CSelectDbDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetShade(1, 8, 10, 5, RGB(55, 55, 55));
    m_btnCancel.SetShade(1, 8, 10, 5, RGB(55, 55, 55));
    m_btnSearchUsb.SetShade(3, 1, 10, 10, RGB(142, 53, 147));
    m_btnSearchLan.SetShade(3, 1, 10, 10, RGB(142, 53, 147));

    // Cleared in both modes, so a fetch only counts once OnOK sets the flag again.
    theApp.m_bFetched = 0;
    // With no adapter nothing could be searched on the LAN, so the Ethernet choice is never
    // offered.
    if (FillInterfaces() == 0)
        m_btnEthernet.EnableWindow(FALSE);
    // The drives are searched before OnUsb runs, because OnUsb enables the drive combo only when
    // it already has entries.
    OnSearchUsb();
    OnUsb();
    return TRUE;
}

// Keeps three lists parallel: combo item i, m_arrAdapterAddresses[i] and m_arrAdapterMasks[i]
// describe one adapter, which OnSearchLan relies on when it uses the combo selection as an index.
// m_nAdapterCount stays 0 when none is found.
int CSelectDbDialog::FillInterfaces()
{
    m_cbInterface.ResetContent();
    m_arrAdapterAddresses.RemoveAll();
    m_arrAdapterMasks.RemoveAll();
    m_nAdapterCount = 0;

    int count = 0;
    for (const PrinterAdapter& adapter : ListPrinterAdapters()) {
        m_cbInterface.AddString(adapter.strDescription);
        m_arrAdapterAddresses.Add(adapter.strAddresses);
        m_arrAdapterMasks.Add(adapter.strMask);
        ++count;
    }
    if (count == 0)
        return 0;
    m_cbInterface.SetCurSel(0);
    m_nAdapterCount = count;
    return count;
}

// In open mode any product code m_targetFunctions knows passes; in save mode the code must be
// compatible with theApp.m_strProductCode, and nothing passes while that is empty.
bool CSelectDbDialog::AcceptDrive(const CString& productCode)
{
    if (m_nMode == 1)
        return m_targetFunctions.IsKnownProductCode(productCode) != FALSE;
    if (theApp.m_strProductCode.IsEmpty())
        return false;
    return m_targetFunctions.AreProductCodesCompatible(productCode, theApp.m_strProductCode) != FALSE;
}

// Same rule as AcceptDrive, except that GetModelName both makes the test and fills modelName; open
// mode gives it an empty second code.
bool CSelectDbDialog::AcceptLanPrinter(const CString& productCode, CString& modelName)
{
    if (m_nMode == 1)
        return m_targetFunctions.GetModelName(productCode, "", &modelName) != FALSE;
    if (theApp.m_strProductCode.IsEmpty())
        return false;
    return m_targetFunctions.GetModelName(productCode, theApp.m_strProductCode, &modelName) != FALSE;
}

// Works in two passes: every candidate letter goes into m_cbDriveLetters, then each is read and
// only accepted drives reach m_cbDrives, shown as "label (X:)" with the letter as item data.
void CSelectDbDialog::OnSearchUsb()
{
    CWaitCursor wait;
    m_cbDriveLetters.ResetContent();
    for (char letter : FindPrinterDriveLetters()) {
        int item = m_cbDriveLetters.AddString(CString(letter));
        m_cbDriveLetters.SetItemData(item, (DWORD_PTR)(unsigned char)letter);
    }
    m_cbDrives.ResetContent();
    for (int i = 0; i < m_cbDriveLetters.GetCount(); ++i) {
        m_cbDriveLetters.SetCurSel(i);
        char letter = (char)m_cbDriveLetters.GetItemData(i);
        CString code;
        // ReadDriveProductCode overwrites m_strVolumeLabel for each drive, so it holds the label
        // of the last drive read.
        if (!ReadDriveProductCode(letter, code, m_strVolumeLabel) || !AcceptDrive(code))
            continue;
        CString text;
        text.Format("%s (%c:)", m_strVolumeLabel.GetString(), letter);
        int item = m_cbDrives.AddString(text);
        m_cbDrives.SetItemData(item, (DWORD_PTR)(unsigned char)letter);
        // Codes are kept only in open mode and only for the first 100 positions; OnOK passes an
        // empty code for a drive past them.
        if (m_nMode == 1 && item >= 0 && item < (int)std::size(m_strDriveCodes))
            m_strDriveCodes[item] = code;
    }
    // With no accepted drive the combo is disabled and the model text is left as it was.
    if (m_cbDrives.GetCount() == 0) {
        m_cbDrives.EnableWindow(FALSE);
        return;
    }
    m_cbDrives.EnableWindow(TRUE);
    m_cbDrives.SetCurSel(0);
    OnSelchangeDrive();
}

// Rereads the drive's product code rather than using m_strDriveCodes, which are not filled in save
// mode; when the read or the model lookup fails the text stays unchanged.
void CSelectDbDialog::OnSelchangeDrive()
{
    int sel = m_cbDrives.GetCurSel();
    if (sel < 0)
        return;
    char letter = (char)m_cbDrives.GetItemData(sel);
    CString code, label, model;
    if (ReadDriveProductCode(letter, code, label) && m_targetFunctions.GetModelName(code, "", &model))
        m_stModel.SetWindowText(model);
}

void CSelectDbDialog::OnUsb()
{
    m_btnUsb.SetCheck(BST_CHECKED);
    m_btnEthernet.SetCheck(BST_UNCHECKED);
    m_cbDrives.EnableWindow(m_cbDrives.GetCount() > 0);
    m_btnSearchUsb.EnableWindow(TRUE);
    m_lbPrinters.EnableWindow(FALSE);
    m_btnSearchLan.EnableWindow(FALSE);
    GetDlgItem(IDC_SELECTDB_INTERFACE_LABEL)->EnableWindow(FALSE);
    m_cbInterface.EnableWindow(FALSE);
    OnSelchangeDrive();
}

void CSelectDbDialog::OnEthernet()
{
    m_btnUsb.SetCheck(BST_UNCHECKED);
    m_btnEthernet.SetCheck(BST_CHECKED);
    m_cbDrives.EnableWindow(FALSE);
    m_btnSearchUsb.EnableWindow(FALSE);
    m_lbPrinters.EnableWindow(TRUE);
    m_btnSearchLan.EnableWindow(TRUE);
    GetDlgItem(IDC_SELECTDB_INTERFACE_LABEL)->EnableWindow(TRUE);
    // The adapter combo is usable only when there is a choice, that is, more than one adapter.
    m_cbInterface.EnableWindow(m_nAdapterCount > 1);
    // Shows the model of the LAN printer already selected; with none selected the previous text
    // remains.
    OnSelchangePrinterList();
}

// Builds the broadcast address from the selected adapter's addresses and mask through a temporary
// PrinterAdapter.
void CSelectDbDialog::OnSearchLan()
{
    CWaitCursor wait;
    int adapter = m_cbInterface.GetCurSel();
    CString broadcast;
    if (adapter >= 0 && adapter < m_arrAdapterAddresses.GetSize()) {
        PrinterAdapter chosen;
        chosen.strAddresses = m_arrAdapterAddresses[adapter];
        chosen.strMask = m_arrAdapterMasks[adapter];
        broadcast = chosen.GetBroadcastAddress();
    }
    std::vector<PrinterRow> rows;
    // An empty broadcast address (no adapter selected) counts as a failed search without
    // searching. DiscoverLanPrinters fills the two printer arrays and the rows, whose nPrinter
    // indexes those arrays.
    BOOL ok = !broadcast.IsEmpty() &&
              DiscoverLanPrinters(broadcast,
                                  [this](const CString& code, CString& model) { return AcceptLanPrinter(code, model); },
                                  m_arrPrinterAddresses, m_arrPrinterNames, rows);
    // On failure the previous list stays; only a successful search clears the list and the model
    // text before refilling.
    if (!ok) {
        ShowProgramMessage(this, IDS_UNABLE_SEARCH_ETHERNET_PRINTERS);
        return;
    }
    m_lbPrinters.ResetContent();
    m_stModel.SetWindowText("");
    for (const PrinterRow& row : rows) {
        int item = m_lbPrinters.AddString(row.strRegistration);
        m_lbPrinters.SetItemData(item, (DWORD_PTR)row.nPrinter);
    }
}

void CSelectDbDialog::OnSelchangePrinterList()
{
    int sel = m_lbPrinters.GetCurSel();
    if (sel < 0)
        return;
    INT_PTR printer = (INT_PTR)m_lbPrinters.GetItemData(sel);
    // The index is checked against the array size before use, since a search refills the arrays.
    if (printer >= 0 && printer < m_arrPrinterNames.GetSize())
        m_stModel.SetWindowText(m_arrPrinterNames[printer]);
}

void CSelectDbDialog::OnOK()
{
    const bool usb = m_btnUsb.GetCheck() == BST_CHECKED;
    int sel = usb ? m_cbDrives.GetCurSel() : m_lbPrinters.GetCurSel();
    // The dialog stays open, here and on each failure below; only success ends it.
    if (sel < 0) {
        ShowProgramMessage(this, IDS_NO_PRINTER_SELECTED);
        return;
    }
    CPrinterTarget target;
    INT_PTR printer = -1;
    if (usb) {
        target = CPrinterTarget::Drive((char)m_cbDrives.GetItemData(sel));
    } else {
        printer = (INT_PTR)m_lbPrinters.GetItemData(sel);
        if (printer < 0 || printer >= m_arrPrinterAddresses.GetSize())
            return;
        target = CPrinterTarget::Lan(m_arrPrinterAddresses[printer]);
    }
    // The address is stored before the open flow runs.
    if (m_nMode == 1)
        theApp.m_strPrinterAddress = target.GetAddress();

    CWaitCursor wait;
    if (m_nMode == 1) {
        CString workingName;
        if (!RunOpenFlow(this, target, workingName))
            return;
        // A USB drive's model comes from the code stored during the search, a LAN printer's from
        // the name found by discovery.
        if (usb)
            m_targetFunctions.SetCurrentModel(1, sel < (int)std::size(m_strDriveCodes) ? m_strDriveCodes[sel] : CString());
        else
            m_targetFunctions.SetCurrentModel(0, m_arrPrinterNames[printer]);
        theApp.m_strFetchedFile = workingName;
        theApp.m_bFetched = 1;
        theApp.m_nConnection = target.GetConnection();
        EndDialog(IDOK);
        return;
    }
    // Save mode sends theApp.m_strSavePath in format m_nDbVersion, and sets m_bPrinterSaved only
    // once that succeeds.
    if (!RunSaveFlow(this, target, theApp.m_strSavePath, m_nDbVersion))
        return;
    ShowProgramMessage(this, IDS_SUCCESSFULLY_SAVED, MB_ICONINFORMATION);
    theApp.m_bPrinterSaved = 1;
    EndDialog(IDOK);
}

void CSelectDbDialog::ClearResult()
{
    if (m_nMode == 1)
        theApp.m_bFetched = 0;
    else
        theApp.m_bPrinterSaved = 0;
}

void CSelectDbDialog::OnCancel()
{
    ClearResult();
    CDialog::OnCancel();
}

void CSelectDbDialog::OnClose()
{
    ClearResult();
    CDialog::OnClose();
}

// Enter anywhere runs OnOK and is swallowed, so the dialog's own default-button handling never
// sees it.
BOOL CSelectDbDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        OnOK();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
