/*
 * Shows the printer's network settings tables (email texts, network addresses, FTP host,
 * registration, TCP client, SMTP, UDP client and server, SMTPS) as list views on property pages,
 * and edits one row at a time in a modal dialog. Each page is built from table descriptions: the
 * columns to list and the columns to edit. While the page is active it holds a working copy of the
 * database, fills its lists from it and reloads a list after each edit. A double click reads the
 * row's editable values by Description, hands them to the dialog that MakeModifier returns, and
 * writes the dialog's values back with an update keyed by the same Description.
 */
#include "stdafx.h"
#include "EthernetPages.h"

#include "HaldurArm.h"
#include "PrinterExchange.h"

namespace {

// A stored address shown in the IP address control: four parts taken from the
// right, each read as a number and cut to one byte.
void ShowAddress(CIPAddressCtrl& ctrl, const CString& stored)
{
    CString rest = stored;
    BYTE parts[4] = {};
    for (int i = 3; i >= 0; --i) {
        const int dot = rest.ReverseFind('.');
        const CString part = dot < 0 ? rest : rest.Mid(dot + 1);
        rest = dot < 0 ? CString() : rest.Left(dot);
        parts[i] = (BYTE)(std::atoi(part) & 0xFF);
    }
    ctrl.SetAddress(parts[0], parts[1], parts[2], parts[3]);
}

CString AddressText(const CIPAddressCtrl& ctrl)
{
    BYTE a = 0, b = 0, c = 0, d = 0;
    ctrl.GetAddress(a, b, c, d);
    CString text;
    text.Format("%u.%u.%u.%u", a, b, c, d);
    return text;
}

// Each string id's position is the number stored in the table. The dialog saves the combo index,
// and AuthenticationText reads index i back as kAuthentications[i].
const std::vector<UINT> kReplyModes = {IDS_ETH_DIRECT_ANSWER, IDS_ETH_BROADCAST_ANSWER};
const std::vector<UINT> kAuthentications = {IDS_ETH_NO_AUTHENTICATION, IDS_ETH_PLAIN, IDS_ETH_LOGIN, IDS_ETH_CRAM_MD5};

// Only "0" reads as a direct answer. Any other stored text, including empty or "2", is listed as a
// broadcast answer.
CString ReplyModeText(const CString& stored) { return LoadText(stored == "0" ? IDS_ETH_DIRECT_ANSWER : IDS_ETH_BROADCAST_ANSWER); }

// Text that is not exactly "0" through "3" is listed unchanged, for example "7" or " 1".
CString AuthenticationText(const CString& stored)
{
    for (size_t i = 0; i < kAuthentications.size(); ++i) {
        CString n;
        n.Format("%d", (int)i);
        if (stored == n) return LoadText(kAuthentications[i]);
    }
    return stored;
}

using Col = EthernetTable::Column;
using Ed = EthernetTable::Edit;

}  // namespace

// ---- CEthernetModifier ------------------------------------------------------------------

CEthernetModifier::CEthernetModifier(UINT nIDTemplate, UINT nDescriptionId, std::vector<EthernetField> fields)
    : CDialog(nIDTemplate, nullptr), m_nDescriptionId(nDescriptionId), m_fields(std::move(fields)),
      m_values(m_fields.size())
{
}

CEthernetModifier::~CEthernetModifier() = default;

// Only OK and Cancel are bound here. The field controls are subclassed in OnInitDialog, since
// their ids and kinds come from m_fields.
void CEthernetModifier::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CEthernetModifier::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShadeButton(m_btnOK);
    ShadeButton(m_btnCancel);
    // The description must be set before DoModal. It is written once here and is not read back in
    // OnOK.
    SetDlgItemText(m_nDescriptionId, m_strDescription);
    // m_controls[i] must stay the control of m_fields[i], because OnOK indexes both with the same
    // i.
    m_controls.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const EthernetField& f = m_fields[i];
        switch (f.kind) {
        case EthernetField::TEXT:
        case EthernetField::SECRET:
        case EthernetField::HOST: {
            auto edit = std::make_unique<CEdit>();
            edit->SubclassDlgItem(f.id, this);
            // Text and secret fields take at most 40 characters; a host field gets no limit here.
            if (f.kind != EthernetField::HOST) edit->SetLimitText(40);
            edit->SetWindowText(m_values[i]);
            m_controls.push_back(std::move(edit));
            break;
        }
        case EthernetField::IP: {
            auto ip = std::make_unique<CIPAddressCtrl>();
            ip->SubclassDlgItem(f.id, this);
            ShowAddress(*ip, m_values[i]);
            m_controls.push_back(std::move(ip));
            break;
        }
        case EthernetField::PORT: {
            auto port = std::make_unique<CAMSNumericEdit>();
            port->SubclassDlgItem(f.id, this);
            port->SetLimitText(5);
            port->SetMaxWholeDigits(5);
            port->SetMaxDecimalPlaces(0);
            port->AllowNegative(FALSE);
            // Ports are whole numbers from 0 to 65535, and input outside that range is clamped
            // when focus leaves the field.
            port->SetRange(0, 65535);
            port->ModifyFlags(CAMSNumericEdit::ClampToRangeOnKillFocus, 0xFFFF);
            port->SetWindowText(m_values[i]);
            m_controls.push_back(std::move(port));
            break;
        }
        case EthernetField::CHOICE: {
            auto combo = std::make_unique<CComboBox>();
            combo->SubclassDlgItem(f.id, this);
            for (UINT s : f.choices) combo->AddString(LoadText(s));
            // The stored value is a selection index as text. Non-numeric text reads as 0, and an
            // index outside the choices leaves no selection; for example, "5" does this among the
            // four authentication choices.
            const int index = std::atoi(m_values[i]);
            combo->SetCurSel(index >= 0 && index < (int)f.choices.size() ? index : -1);
            m_controls.push_back(std::move(combo));
            break;
        }
        }
    }
    return TRUE;
}

// Every control's text is copied into m_values before CheckValues runs, so a check sees the edited
// values. When a check fails the dialog stays open, but m_values already holds the new text.
void CEthernetModifier::OnOK()
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        CWnd* c = m_controls.at(i).get();
        switch (m_fields[i].kind) {
        case EthernetField::IP: m_values[i] = AddressText(*static_cast<CIPAddressCtrl*>(c)); break;
        // A combo with nothing selected saves "-1", which ModifyTable takes as keeping the stored
        // value.
        case EthernetField::CHOICE: m_values[i].Format("%d", static_cast<CComboBox*>(c)->GetCurSel()); break;
        // Text, secret, host and port controls all yield their window text, so a port is saved as
        // typed, for example "21" or empty.
        default: c->GetWindowText(m_values[i]); break;
        }
    }
    if (!CheckValues())
        return;
    CDialog::OnOK();
}

// Each dialog's field list must follow, entry by entry, the edits list of the page table it
// serves, because ModifyTable pairs field e with edit e and with the e-th selected column.
CEthernetSettings_Email_Modifier::CEthernetSettings_Email_Modifier()
    : CEthernetModifier(IDD_ETH_EMAIL_MODIFIER, IDC_ETH_EMAIL_DESCRIPTION, {{IDC_ETH_EMAIL_TEXT, EthernetField::TEXT, {}}})
{
}

CEthernetSettings_NetAddress_Modifier::CEthernetSettings_NetAddress_Modifier()
    : CEthernetModifier(IDD_ETH_NETADDRESS_MODIFIER, IDC_ETH_NETADDRESS_DESCRIPTION,
                        {{IDC_ETH_NETADDRESS_ADDRESS, EthernetField::IP, {}}})
{
}

// Four fields, in the order of the FTP page's edited columns: address, port, user name and
// password.
CEthernetSettings_Porthold_Modifier::CEthernetSettings_Porthold_Modifier()
    : CEthernetModifier(IDD_ETH_FTP_MODIFIER, IDC_ETH_FTP_DESCRIPTION,
                        {{IDC_ETH_FTP_ADDRESS, EthernetField::TEXT, {}},
                         {IDC_ETH_FTP_PORT, EthernetField::PORT, {}},
                         {IDC_ETH_FTP_USER, EthernetField::TEXT, {}},
                         {IDC_ETH_FTP_PASSWORD, EthernetField::SECRET, {}}})
{
}

CEthernetSettings_Registration_Modifier::CEthernetSettings_Registration_Modifier()
    : CEthernetModifier(IDD_ETH_REGISTRATION_MODIFIER, IDC_ETH_REGISTRATION_DESCRIPTION,
                        {{IDC_ETH_REGISTRATION_CODE, EthernetField::TEXT, {}}})
{
}

CEthernetSettings_TcpClient_Modifier::CEthernetSettings_TcpClient_Modifier()
    : CEthernetModifier(IDD_ETH_TCP_MODIFIER, IDC_ETH_TCP_DESCRIPTION,
                        {{IDC_ETH_TCP_ADDRESS, EthernetField::IP, {}},
                         {IDC_ETH_TCP_PORT, EthernetField::PORT, {}},
                         {IDC_ETH_TCP_NAME, EthernetField::TEXT, {}}})
{
}

CEthernetSettings_SMTPUDP_Modifier::CEthernetSettings_SMTPUDP_Modifier()
    : CEthernetModifier(IDD_ETH_SMTP_MODIFIER, IDC_ETH_DESCRIPTION,
                        {{IDC_ETH_ADDRESS, EthernetField::IP, {}},
                         {IDC_ETH_PORT, EthernetField::PORT, {}},
                         {IDC_ETH_SMTP_EMAIL, EthernetField::TEXT, {}}})
{
}

CEthernetSettings_SMTPUDP_Modifier1::CEthernetSettings_SMTPUDP_Modifier1()
    : CEthernetModifier(IDD_ETH_UDPCLIENT_MODIFIER, IDC_ETH_DESCRIPTION,
                        {{IDC_ETH_ADDRESS, EthernetField::IP, {}},
                         {IDC_ETH_PORT, EthernetField::PORT, {}},
                         {IDC_ETH_SERVER_NAME, EthernetField::TEXT, {}}})
{
}

// Value indexes 1 and 2 are the receiving and transmitting ports, which CheckValues relies on.
CEthernetSettings_SMTPUDP_Modifier2::CEthernetSettings_SMTPUDP_Modifier2()
    : CEthernetModifier(IDD_ETH_UDPSERVER_MODIFIER, IDC_ETH_DESCRIPTION,
                        {{IDC_ETH_ADDRESS, EthernetField::IP, {}},
                         {IDC_ETH_RX_PORT, EthernetField::PORT, {}},
                         {IDC_ETH_TX_PORT, EthernetField::PORT, {}},
                         {IDC_ETH_REPLY_MODE, EthernetField::CHOICE, kReplyModes},
                         {IDC_ETH_UDP_NAME, EthernetField::TEXT, {}}})
{
}

BOOL CEthernetSettings_SMTPUDP_Modifier2::CheckValues()
{
    // Any receiving port other than this fixed value asks for confirmation, and any answer but Yes
    // keeps the dialog open. An empty port also differs, so it meets this warning before the
    // empty-port error below.
    if (m_values[1] != "15021") {
        if (MessageBox(LoadText(IDS_ETH_RECEIVING_PORT_WARNING), LoadText(IDS_PROGRAM_TITLE),
                       MB_ICONWARNING | MB_YESNO) != IDYES)
            return FALSE;
    }
    // Both ports must be filled in; these columns are saved through atoll, where empty text would
    // bind 0.
    if (m_values[1].IsEmpty() || m_values[2].IsEmpty()) {
        MessageBox(LoadText(IDS_ETH_PORT_EMPTY), LoadText(IDS_ERROR), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

// The last field chooses among four authentication modes, and its index is saved as text in the
// Authentication column.
CEthernetSettings_SMTPUDP_Modifier3::CEthernetSettings_SMTPUDP_Modifier3()
    : CEthernetModifier(IDD_ETH_SMTPS_MODIFIER, IDC_ETH_DESCRIPTION,
                        {{IDC_ETH_SMTPS_ADDRESS, EthernetField::HOST, {}},
                         {IDC_ETH_PORT, EthernetField::PORT, {}},
                         {IDC_ETH_SMTPS_EMAIL, EthernetField::TEXT, {}},
                         {IDC_ETH_SMTPS_USER, EthernetField::TEXT, {}},
                         {IDC_ETH_SMTPS_PASSWORD, EthernetField::SECRET, {}},
                         {IDC_ETH_SMTPS_AUTHENTICATION, EthernetField::CHOICE, kAuthentications}})
{
}

// ---- CEthernetPage ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEthernetPage, CPropertyPage)

CEthernetPage::CEthernetPage(UINT nIDTemplate, std::vector<EthernetTable> tables, BOOL bSwallowEnter)
    : CPropertyPage(nIDTemplate), m_tables(std::move(tables)), m_descriptions(m_tables.size()),
      m_bSwallowEnter(bSwallowEnter)
{
    // One list control per table at the same index, so m_tables[i], m_lists[i] and
    // m_descriptions[i] describe the same list.
    for (size_t i = 0; i < m_tables.size(); ++i)
        m_lists.push_back(std::make_unique<CListCtrl>());
}

// The working copy is closed here as well, for a page destroyed while still active.
CEthernetPage::~CEthernetPage() { m_db.close(); }

void CEthernetPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // Each list is bound by the id its table names, so m_lists[i] drives the dialog's own list
    // control.
    for (size_t i = 0; i < m_tables.size(); ++i)
        DDX_Control(pDX, m_tables[i].listId, *m_lists[i]);
}

BOOL CEthernetPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (size_t i = 0; i < m_tables.size(); ++i) {
        CListCtrl& list = *m_lists[i];
        // Full-row selection lets a click anywhere on a row select it, which ModifyTable reads
        // through LVNI_SELECTED.
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        int c = 0;
        for (const Col& col : m_tables[i].columns)
            list.InsertColumn(c++, col.heading ? LoadText(col.heading) : CString(col.fixedHeading), LVCFMT_LEFT,
                              col.width);
    }
    // Set to 1 by each successful update in ModifyTable.
    m_bChanged = 0;
    return TRUE;
}

BOOL CEthernetPage::OnSetActive()
{
    try {
        // The database is opened on every activation and closed in OnKillActive, so m_db is open
        // only while the page is shown; without start data an empty path is passed. On a database
        // error the error is reported, and the page still activates with its lists as they were.
        OpenWorkingCopy(m_db, m_pStart ? m_pStart->strDatabasePath : CString());
        FillLists();
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(e);
    }
    return CPropertyPage::OnSetActive();
}

BOOL CEthernetPage::OnKillActive()
{
    m_db.close();
    return CPropertyPage::OnKillActive();
}

BOOL CEthernetPage::PreTranslateMessage(MSG* pMsg)
{
    // On pages built with bSwallowEnter, Enter key-downs are dropped before dispatch, so they
    // reach neither the focused control nor the dialog's key handling.
    if (m_bSwallowEnter && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        return TRUE;
    return CPropertyPage::PreTranslateMessage(pMsg);
}

BOOL CEthernetPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The handlers a page names in its message map come first.
    if (CPropertyPage::OnNotify(wParam, lParam, pResult))
        return TRUE;
    // For the page's own lists, a click or right double click is consumed with no action and a
    // double click opens the row editor. Other notifications return FALSE.
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    for (size_t i = 0; nm && i < m_tables.size(); ++i) {
        if (nm->idFrom != m_tables[i].listId)
            continue;
        if (nm->code == (UINT)NM_CLICK) {
            *pResult = 0;
            return TRUE;
        }
        if (nm->code == (UINT)NM_DBLCLK) {
            ModifyTable(i);
            *pResult = 0;
            return TRUE;
        }
        if (nm->code == (UINT)NM_RDBLCLK) {
            *pResult = 0;
            return TRUE;
        }
    }
    return FALSE;
}

void CEthernetPage::ShowDatabaseError(const CppSQLite3Exception& e) { ReportDatabaseError(this, e); }

// A row is listed only when its Taxation mask has the bit of the current edition (0 without start
// data) and its Applicability mask fits the model that m_functions describes.
BOOL CEthernetPage::IsRowVisible(LPCTSTR applicability, LPCTSTR taxation)
{
    const int edition = m_pStart ? m_pStart->nEdition : 0;
    if (!CProductTargetFunctions::IsMaskBitSet(CProductTargetFunctions::MaskBitText(taxation), edition))
        return FALSE;
    return m_functions.IsModelApplicable(CProductTargetFunctions::MaskBitText(applicability));
}

void CEthernetPage::FillLists()
{
    for (size_t i = 0; i < m_tables.size(); ++i)
        FillTable(i);
}

// A hidden list is also emptied, so no rows from an earlier activation remain to be
// double-clicked.
void CEthernetPage::FillTable(size_t i)
{
    const BOOL shown = IsTableShown(i);
    m_lists[i]->ShowWindow(shown ? SW_SHOWNORMAL : SW_HIDE);
    if (shown)
        FillList(i);
    else
        m_lists[i]->DeleteAllItems();
}

// Column 0 of every table must be Description, since it becomes the item text and the key of later
// updates.
void CEthernetPage::FillList(size_t i)
{
    const EthernetTable& t = m_tables[i];
    CListCtrl& list = *m_lists[i];
    list.DeleteAllItems();
    m_descriptions[i].clear();
    CString sql = "select ";
    for (const Col& c : t.columns) sql += CString(c.name) + ", ";
    // For the email page this gives "select Description, Text, Applicability, Taxation from
    // ProEmail order by Id;". The two mask columns sit at indexes n and n + 1, here 2 and 3.
    sql += CString("Applicability, Taxation from ") + t.table + " order by Id;";
    const int n = (int)t.columns.size();
    CppSQLite3Query q = m_db.execQuery(sql);
    for (; !q.eof(); q.nextRow()) {
        if (!IsRowVisible(q.getStringField(n, ""), q.getStringField(n + 1, "")))
            continue;
        const CString description = q.getStringField(0, "");
        // The item shows the description converted from the printer charset, while m_descriptions
        // keeps the raw stored text for the where clause and the item data holds its index there.
        const int row = list.InsertItem(list.GetItemCount(), m_functions.FromPrinterCharset(description));
        list.SetItemData(row, (DWORD_PTR)m_descriptions[i].size());
        m_descriptions[i].push_back(description);
        for (int c = 1; c < n; ++c) {
            const CString stored = q.getStringField(c, "");
            CString shown = stored;
            switch (t.columns[(size_t)c].shown) {
            case Col::CONVERTED: shown = m_functions.FromPrinterCharset(stored); break;
            case Col::REPLY_MODE: shown = ReplyModeText(stored); break;
            case Col::AUTHENTICATION: shown = AuthenticationText(stored); break;
            // A password shows as eight asterisks whatever its length, or blank when none is
            // stored.
            case Col::MASKED: shown = stored.IsEmpty() ? CString() : CString('*', 8); break;
            case Col::AS_STORED: break;
            }
            list.SetItemText(row, c, shown);
        }
    }
}

void CEthernetPage::ModifyTable(size_t i)
{
    // The index check and the shown check keep a double click on a hidden or unknown list from
    // editing anything.
    if (i >= m_tables.size() || !IsTableShown(i))
        return;
    const EthernetTable& t = m_tables[i];
    CListCtrl& list = *m_lists[i];
    // Only the first selected row is edited.
    const int sel = list.GetNextItem(-1, LVNI_SELECTED);
    if (sel < 0)
        return;
    const size_t index = (size_t)list.GetItemData(sel);
    // A row with an empty description is not edited, since the description is the key of the where
    // clause.
    if (index >= m_descriptions[i].size() || m_descriptions[i][index].IsEmpty())
        return;
    const CString description = m_descriptions[i][index];
    try {
        // The values the row holds now (empty when it is gone).
        std::vector<CString> stored(t.edits.size());
        {
            CString sql = "select ";
            for (size_t e = 0; e < t.edits.size(); ++e) sql += CString(e ? ", " : "") + t.edits[e].name;
            sql += CString(" from ") + t.table + " where Description = ?;";
            CppSQLite3Statement st = m_db.compileStatement(sql);
            st.bind(1, (const char*)description);
            CppSQLite3Query q = st.execQuery();
            // Only the first row with this description is read. When no row matches, every value
            // stays empty and the dialog opens blank.
            for (size_t e = 0; !q.eof() && e < t.edits.size(); ++e) stored[e] = q.getStringField((int)e, "");
        }
        // The dialog for table i, whose fields must line up with t.edits.
        std::unique_ptr<CEthernetModifier> dlg = MakeModifier(i);
        dlg->SetDescription(m_functions.FromPrinterCharset(description));
        for (size_t e = 0; e < t.edits.size(); ++e) {
            // Printer-charset text is converted for editing.
            CString v = t.edits[e].stored == Ed::PRINTER_TEXT ? m_functions.FromPrinterCharset(stored[e]) : stored[e];
            // A choice field gets its stored number reformatted instead, so "2" selects the third
            // entry and empty or non-numeric text selects the first.
            if (dlg->Field(e).kind == EthernetField::CHOICE) v.Format("%d", std::atoi(stored[e]));
            dlg->SetValue(e, v);
        }
        // Cancel leaves the table and the list untouched.
        if (dlg->DoModal() != IDOK)
            return;
        // Every edited column is set on all rows with the same Description, for example "update
        // ProTCPClient set TCP_Client_Address = ?, TCP_Client_Port = ?, TCP_Client_Name = ? where
        // Description = ?;".
        CString sql = CString("update ") + t.table + " set ";
        for (size_t e = 0; e < t.edits.size(); ++e) sql += CString(e ? ", " : "") + t.edits[e].name + " = ?";
        sql += " where Description = ?;";
        CppSQLite3Statement st = m_db.compileStatement(sql);
        for (size_t e = 0; e < t.edits.size(); ++e) {
            CString v = dlg->GetValue(e);
            // No choice made keeps the stored value.
            if (dlg->Field(e).kind == EthernetField::CHOICE && std::atoi(v) < 0) {
                st.bind((int)e + 1, (const char*)stored[e]);
                continue;
            }
            switch (t.edits[e].stored) {
            // Number columns take the text as a 64-bit integer: "15021" binds 15021, and text that
            // is not a number binds 0.
            case Ed::NUMBER: st.bind((int)e + 1, (sqlite3_int64)std::atoll(v)); break;
            // Printer text is converted back to the printer charset before it is stored.
            case Ed::PRINTER_TEXT: st.bind((int)e + 1, (const char*)m_functions.ToPrinterString(v)); break;
            case Ed::TEXT: st.bind((int)e + 1, (const char*)v); break;
            }
        }
        // The description parameter follows the edited columns, so its number is edits.size() + 1.
        st.bind((int)t.edits.size() + 1, (const char*)description);
        st.execDML();
        m_bChanged = 1;
        // The list is reloaded so it shows the stored values, and rows are filtered again.
        FillList(i);
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(e);
    }
    // After the refill, the row at the old position is scrolled into view if the list still has
    // that many rows.
    if (sel < list.GetItemCount())
        list.EnsureVisible(sel, FALSE);
}

// ---- the pages --------------------------------------------------------------------------

CEthernetSettings_Email::CEthernetSettings_Email()
    : CEthernetPage(IDD_ETH_EMAIL,
                    {{IDC_ETH_EMAIL_LIST,
                      "ProEmail",
                      {{"Description", IDS_ETH_NAME, nullptr, 150, Col::AS_STORED},
                       {"Text", IDS_ETH_VALUE, nullptr, 208, Col::CONVERTED}},
                      {{"Text", Ed::PRINTER_TEXT}}}},
                    TRUE)
{
}

// A single-table page returns its one dialog whatever the index.
std::unique_ptr<CEthernetModifier> CEthernetSettings_Email::MakeModifier(size_t)
{
    return std::make_unique<CEthernetSettings_Email_Modifier>();
}

CEthernetSettings_NetAddress::CEthernetSettings_NetAddress()
    : CEthernetPage(IDD_ETH_NETADDRESS,
                    {{IDC_ETH_NETADDRESS_LIST,
                      "ProNetAddress",
                      {{"Description", IDS_ETH_NAME, nullptr, 150, Col::AS_STORED},
                       {"Address", IDS_ETH_ADDRESS, nullptr, 208, Col::AS_STORED}},
                      {{"Address", Ed::TEXT}}}},
                    TRUE)
{
}

std::unique_ptr<CEthernetModifier> CEthernetSettings_NetAddress::MakeModifier(size_t)
{
    return std::make_unique<CEthernetSettings_NetAddress_Modifier>();
}

// The FTP port is saved through Ed::TEXT, so it is stored exactly as typed, not as a number.
CEthernetSettings_Ftp::CEthernetSettings_Ftp()
    : CEthernetPage(IDD_ETH_FTP,
                    {{IDC_ETH_FTP_LIST,
                      "ProPorthold",
                      {{"Description", IDS_ETH_DESCRIPTION, nullptr, 150, Col::AS_STORED},
                       {"Host_FTP_Addr", IDS_ETH_ADDRESS, nullptr, 150, Col::AS_STORED},
                       {"Host_FTP_Port", IDS_ETH_PORT, nullptr, 50, Col::AS_STORED},
                       {"Host_FTP_Username", IDS_ETH_USER_NAME, nullptr, 150, Col::AS_STORED},
                       {"Host_FTP_Password", IDS_ETH_PASSWORD, nullptr, 150, Col::MASKED}},
                      {{"Host_FTP_Addr", Ed::TEXT},
                       {"Host_FTP_Port", Ed::TEXT},
                       {"Host_FTP_Username", Ed::TEXT},
                       {"Host_FTP_Password", Ed::TEXT}}}},
                    FALSE)
{
}

std::unique_ptr<CEthernetModifier> CEthernetSettings_Ftp::MakeModifier(size_t)
{
    return std::make_unique<CEthernetSettings_Porthold_Modifier>();
}

// Only ClientCode is edited; the other columns are listed only.
CEthernetSettings_Registration::CEthernetSettings_Registration()
    : CEthernetPage(IDD_ETH_REGISTRATION,
                    {{IDC_ETH_REGISTRATION_LIST,
                      "ProRegistration",
                      {{"Description", 0, "Descrizione", 150, Col::AS_STORED},
                       {"LicenseCode", 0, "Licenza", 150, Col::AS_STORED},
                       {"ClientCode", 0, "Codice Cliente", 150, Col::AS_STORED},
                       {"ShopName", 0, "Esercizio", 150, Col::AS_STORED},
                       {"InstallerCode", 0, "Codice Installatore", 150, Col::AS_STORED}},
                      {{"ClientCode", Ed::TEXT}}}},
                    FALSE)
{
}

std::unique_ptr<CEthernetModifier> CEthernetSettings_Registration::MakeModifier(size_t)
{
    return std::make_unique<CEthernetSettings_Registration_Modifier>();
}

CEthernetSettings_Tcp::CEthernetSettings_Tcp()
    : CEthernetPage(IDD_ETH_TCP,
                    {{IDC_ETH_TCP_LIST,
                      "ProTCPClient",
                      {{"Description", IDS_ETH_DESCRIPTION, nullptr, 150, Col::AS_STORED},
                       {"TCP_Client_Address", IDS_ETH_ADDRESS, nullptr, 150, Col::AS_STORED},
                       {"TCP_Client_Port", IDS_ETH_PORT, nullptr, 50, Col::AS_STORED},
                       {"TCP_Client_Name", IDS_ETH_CLIENT_NAME, nullptr, 150, Col::AS_STORED}},
                      {{"TCP_Client_Address", Ed::TEXT}, {"TCP_Client_Port", Ed::TEXT}, {"TCP_Client_Name", Ed::TEXT}}}},
                    FALSE)
{
}

std::unique_ptr<CEthernetModifier> CEthernetSettings_Tcp::MakeModifier(size_t)
{
    return std::make_unique<CEthernetSettings_TcpClient_Modifier>();
}

// Four tables in the order SMTP server, UDP client, UDP server and SMTPS server. IsTableShown and
// MakeModifier refer to them by index 0 to 3.
CEthernetSettings_SMTPUDP::CEthernetSettings_SMTPUDP()
    : CEthernetPage(
          IDD_ETH_SMTPUDP,
          {{IDC_ETH_SMTP_LIST,
            "ProSMTPServer",
            {{"Description", IDS_ETH_DESCRIPTION, nullptr, 150, Col::AS_STORED},
             {"SMTP_Server_Address", IDS_ETH_ADDRESS, nullptr, 100, Col::AS_STORED},
             {"SMTP_Server_Port", IDS_ETH_PORT, nullptr, 50, Col::AS_STORED},
             {"Printer_Email", IDS_ETH_PRINTER_EMAIL, nullptr, 150, Col::AS_STORED}},
            {{"SMTP_Server_Address", Ed::TEXT}, {"SMTP_Server_Port", Ed::TEXT}, {"Printer_Email", Ed::TEXT}}},
           {IDC_ETH_UDPCLIENT_LIST,
            "ProUDPClient",
            {{"Description", IDS_ETH_DESCRIPTION, nullptr, 150, Col::AS_STORED},
             {"UDP_Client_Address", IDS_ETH_ADDRESS, nullptr, 100, Col::AS_STORED},
             {"UDP_ClPort", IDS_ETH_PORT, nullptr, 100, Col::AS_STORED},
             {"Server_Name", IDS_ETH_NAME, nullptr, 100, Col::AS_STORED}},
            {{"UDP_Client_Address", Ed::TEXT}, {"UDP_ClPort", Ed::TEXT}, {"Server_Name", Ed::TEXT}}},
           {IDC_ETH_UDPSERVER_LIST,
            "ProUDPServer",
            {{"Description", IDS_ETH_DESCRIPTION, nullptr, 150, Col::AS_STORED},
             {"UDP_Server_Address", IDS_ETH_ADDRESS, nullptr, 100, Col::AS_STORED},
             {"UDP_RxSvPort", IDS_ETH_RECEIVING_PORT, nullptr, 100, Col::AS_STORED},
             {"UDP_TxSvPort", IDS_ETH_TRANSMISSION_PORT, nullptr, 100, Col::AS_STORED},
             {"ReplyMode", IDS_ETH_REPLY_MODE, nullptr, 100, Col::REPLY_MODE},
             {"UDP_Server_Name", IDS_ETH_NAME, nullptr, 100, Col::AS_STORED}},
            {{"UDP_Server_Address", Ed::TEXT},
             {"UDP_RxSvPort", Ed::NUMBER},
             {"UDP_TxSvPort", Ed::NUMBER},
             {"ReplyMode", Ed::NUMBER},
             {"UDP_Server_Name", Ed::TEXT}}},
           {IDC_ETH_SMTPS_LIST,
            "ProSMTPSServer",
            {{"Description", IDS_ETH_DESCRIPTION, nullptr, 150, Col::AS_STORED},
             {"SMTPS_Serv_Addr", IDS_ETH_ADDRESS, nullptr, 150, Col::AS_STORED},
             {"SMTPS_Serv_Port", IDS_ETH_PORT, nullptr, 50, Col::AS_STORED},
             {"Printer_Email", IDS_ETH_PRINTER_EMAIL, nullptr, 150, Col::AS_STORED},
             {"UserName", IDS_ETH_USER_NAME, nullptr, 150, Col::AS_STORED},
             {"Password", IDS_ETH_PASSWORD, nullptr, 150, Col::MASKED},
             {"Authentication", IDS_ETH_AUTHORIZATION, nullptr, 150, Col::AUTHENTICATION}},
            {{"SMTPS_Serv_Addr", Ed::TEXT},
             {"SMTPS_Serv_Port", Ed::TEXT},
             {"Printer_Email", Ed::TEXT},
             {"UserName", Ed::TEXT},
             {"Password", Ed::TEXT},
             {"Authentication", Ed::TEXT}}}},
          TRUE)
{
}

// These handlers run inside the CPropertyPage::OnNotify call at the start of
// CEthernetPage::OnNotify. A notification they handle skips the generic click and double-click
// handling there.
BEGIN_MESSAGE_MAP(CEthernetSettings_SMTPUDP, CEthernetPage)
    ON_NOTIFY(NM_CLICK, IDC_ETH_SMTP_LIST, &CEthernetSettings_SMTPUDP::OnClickSmtpServerList)
    ON_NOTIFY(NM_CLICK, IDC_ETH_UDPCLIENT_LIST, &CEthernetSettings_SMTPUDP::OnClickUdpClientList)
    ON_NOTIFY(NM_CLICK, IDC_ETH_UDPSERVER_LIST, &CEthernetSettings_SMTPUDP::OnClickUdpServerList)
    ON_NOTIFY(NM_CLICK, IDC_ETH_SMTPS_LIST, &CEthernetSettings_SMTPUDP::OnClickSmtpsServerList)
    ON_NOTIFY(NM_DBLCLK, IDC_ETH_SMTP_LIST, &CEthernetSettings_SMTPUDP::OnDblclkSmtpServerList)
    ON_NOTIFY(NM_DBLCLK, IDC_ETH_UDPCLIENT_LIST, &CEthernetSettings_SMTPUDP::OnDblclkUdpClientList)
    ON_NOTIFY(NM_DBLCLK, IDC_ETH_UDPSERVER_LIST, &CEthernetSettings_SMTPUDP::OnDblclkUdpServerList)
    ON_NOTIFY(NM_DBLCLK, IDC_ETH_SMTPS_LIST, &CEthernetSettings_SMTPUDP::OnDblclkSmtpsServerList)
END_MESSAGE_MAP()

BOOL CEthernetSettings_SMTPUDP::IsTableShown(size_t i)
{
    // Table 3, the SMTPS servers, is shown only when the working copy is open and has a
    // ProSMTPSServer table. The other three tables are always shown.
    return i != 3 || (m_db.handle() && m_db.tableExists("ProSMTPSServer"));
}

std::unique_ptr<CEthernetModifier> CEthernetSettings_SMTPUDP::MakeModifier(size_t i)
{
    // The index follows the constructor's table order, and any index past 2 gets the SMTPS dialog.
    switch (i) {
    case 0: return std::make_unique<CEthernetSettings_SMTPUDP_Modifier>();
    case 1: return std::make_unique<CEthernetSettings_SMTPUDP_Modifier1>();
    case 2: return std::make_unique<CEthernetSettings_SMTPUDP_Modifier2>();
    default: return std::make_unique<CEthernetSettings_SMTPUDP_Modifier3>();
    }
}
