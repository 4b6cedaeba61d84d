/*
 * Shows the option tables of a working copy of the printer database in one list and lets the user
 * change an option's value in place. OnInitDialog opens the copy. FindTables picks the visible
 * tables whose names begin with "Opt". FillList turns each table into a header row, its option
 * rows and a separator, and keeps a parallel m_rows vector that each list item points into through
 * its item data. OnModifyOption rereads the selected option and runs COptionModifier for a lookup
 * domain (a "_" table name) or COptionModifier1 for a number domain ("#min max[E]"). It then
 * writes IdValue and rebuilds the list. Both dialogs take their inputs and return their result
 * through fields of the application object.
 */
#include "stdafx.h"
#include "OptionsDialog.h"

#include "CategoryList.h"
#include "HaldurArm.h"
#include "PrinterExchange.h"

namespace {

// Background of header rows in the list; every other row is painted white.
const COLORREF kHeaderColour = RGB(89, 134, 251);

// The header text of an option table.
CString TableHeader(const CString& table)
{
    // Known option tables get a localized heading, and any other name is shown as it is, so a
    // table "OptFoo" is headed "OptFoo".
    if (table == "OptDisplaying") return LoadText(IDS_DISPLAYING_OPTIONS);
    if (table == "OptPrintingExt") return LoadText(IDS_REMOTE_PRINTER_OPTIONS);
    if (table == "OptPrintingInt") return LoadText(IDS_PRINTING_OPTIONS);
    if (table == "OptWorking") return LoadText(IDS_WORKING_OPTIONS);
    return table;
}

// A number option's domain "#min max[E]": the range text "min max" and the exact flag.
void ParseNumberDomain(const CString& tabValue, CString& range, BOOL& exact)
{
    // Drops the leading "#": "#0 9999E" gives range "0 9999" with exact TRUE, "#1 250" gives "1
    // 250" with FALSE, and a bare "#" leaves an empty range with FALSE.
    range = tabValue.Mid(1);
    exact = !range.IsEmpty() && range.Right(1) == "E";
    if (exact) range = range.Left(range.GetLength() - 1);
}

// The text after the first blank of "min max": "0 9999" gives "9999". With no blank the maximum is
// empty, so any width taken from it is zero.
CString RangeMax(const CString& range)
{
    const int blank = range.Find(' ');
    return blank < 0 ? CString() : range.Mid(blank + 1);
}

// Prepends zeros up to width: ("12", 4) gives "0012". A value already that long or longer comes
// back unchanged.
CString PadLeft(const CString& value, int width)
{
    CString v = value;
    while (v.GetLength() < width) v = "0" + v;
    return v;
}

}  // namespace

// ---- COptionsDialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionsDialog, CToolWindow)
    ON_NOTIFY(NM_DBLCLK, IDC_OPTION_LIST, &COptionsDialog::OnDblclkList)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_OPTION_LIST, &COptionsDialog::OnPaintListItem)
    ON_BN_CLICKED(IDC_OPTION_MODIFY, &COptionsDialog::OnModifyOption)
END_MESSAGE_MAP()

COptionsDialog::COptionsDialog(CWnd* pParent) : CToolWindow(IDD, TOOL_OPTIONS)
{
    CreateTool(pParent);
}

COptionsDialog::~COptionsDialog() { ReleaseTool(); }

void COptionsDialog::DoDataExchange(CDataExchange* pDX)
{
    CToolWindow::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPTION_MODIFY, m_btnModify);
    DDX_Control(pDX, IDOK, m_btnClose);
    DDX_Control(pDX, IDC_OPTION_LIST, m_list);
}

BOOL COptionsDialog::OnInitDialog()
{
    CToolWindow::OnInitDialog();
    ShadeButton(m_btnModify);
    ShadeButton(m_btnClose);
    m_bModified = 0;
    m_strSeparator = CString('-', 60);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, "Opzione", LVCFMT_LEFT, 186);
    m_list.InsertColumn(1, "Valore", LVCFMT_LEFT, 200);
    try {
        // A database failure while opening or reading is reported and the window still opens,
        // showing whatever rows were added before the failure.
        OpenWorkingCopy(m_db, Start().strDatabasePath);
        FindTables();
        FillList();
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(e);
    }
    return TRUE;
}

BOOL COptionsDialog::PreTranslateMessage(MSG* pMsg)
{
    // Enter is swallowed so it neither closes the window nor presses a button; editing goes
    // through a double click or the modify button.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        return TRUE;
    return CToolWindow::PreTranslateMessage(pMsg);
}

void COptionsDialog::ReleaseTool() { m_db.close(); }

BOOL COptionsDialog::IsRowVisible(LPCTSTR applicability, LPCTSTR taxation)
{
    // From database version 4 a row must also carry the running edition's bit in its taxation
    // mask. After that, the current model's applicability mask decides.
    if (Start().nDbVersion >= 4 &&
        !CProductTargetFunctions::IsMaskBitSet(CProductTargetFunctions::MaskBitText(taxation), Start().nEdition))
        return FALSE;
    return m_functions.IsModelApplicable(CProductTargetFunctions::MaskBitText(applicability));
}

BOOL COptionsDialog::IsTableVisible(const CString& table)
{
    const CToolStart& s = Start();
    // Only a table named in the start data's visibility list can be shown. A table missing from
    // that list, or a list without names, yields FALSE.
    for (int i = 0; i < s.nVisibilityCount; ++i) {
        if (!s.pVisibilityTables || s.pVisibilityTables[i] != table)
            continue;
        // The first entry of the table decides.
        TableVisibility row;
        row.table = table;
        if (s.pVisibilityTaxation)
            row.taxation = s.pVisibilityTaxation[i];
        if (s.pVisibilityApplicability)
            row.applicability = s.pVisibilityApplicability[i];
        // Taxation and applicability are copied only where their arrays exist. The lambda lets the
        // shared rule ask the current model about an applicability mask.
        return IsVisibilityRowShown(row, s.nDbVersion,
                                    [&](const CString& bits) { return m_functions.IsModelApplicable(bits) != FALSE; });
    }
    return FALSE;
}

void COptionsDialog::FindTables()
{
    m_pTables.clear();
    // The count covers every schema object, not just tables, so it is only an upper bound for the
    // reservation; max keeps a negative result from reaching reserve.
    m_pTables.reserve((size_t)std::max(0, m_db.execScalar("select count(*) from sqlite_master;")));
    m_nTables = 0;
    // Ordering by name fixes both the list order and which table sits at index 1 in FillList.
    CppSQLite3Query q = m_db.execQuery("select name from sqlite_master where type = 'table' order by name;");
    for (; !q.eof(); q.nextRow()) {
        const CString name = q.getStringField(0, "");
        // Tables are kept only when they have the "Opt" prefix and are visible. m_nTables is
        // incremented with each push, so it matches m_pTables.size() after this loop.
        if (name.Left(3) == "Opt" && IsTableVisible(name)) {
            m_pTables.push_back(name);
            ++m_nTables;
        }
    }
}

void COptionsDialog::AddRow(RowKind kind, const CString& table, const CString& description, const CString& text0,
                            const CString& text1)
{
    // Item data holds the index of the matching m_rows entry, so the list and m_rows must be
    // cleared and refilled together, as FillList does.
    const int row = m_list.InsertItem(m_list.GetItemCount(), text0);
    m_list.SetItemText(row, 1, text1);
    m_list.SetItemData(row, (DWORD_PTR)m_rows.size());
    m_rows.push_back({kind, table, description});
}

CString COptionsDialog::LookupTable(const CString& tabValue)
{
    // Only names beginning with "_" are looked up. The bound parameter makes the match exact, and
    // an absent table gives an empty name rather than an error.
    if (tabValue.IsEmpty() || tabValue[0] != '_')
        return CString();
    CppSQLite3Statement st = m_db.compileStatement("select name from sqlite_master where type = 'table' and name = ?;");
    st.bind(1, (const char*)tabValue);
    CppSQLite3Query q = st.execQuery();
    return q.eof() ? CString() : CString(q.getStringField(0, ""));
}

void COptionsDialog::FillList()
{
    m_list.DeleteAllItems();
    m_rows.clear();
    // From version 4 the option tables carry a Taxation column, and both the select and the
    // visibility test then include it.
    const bool taxation = Start().nDbVersion >= 4;
    for (int t = 0; t < m_nTables; ++t) {
        const CString& table = m_pTables[t];
        // The table at index 1 gets no header row, so its options follow the previous table's
        // separator directly.
        if (t != 1)
            AddRow(ROW_HEADER, table, CString(), TableHeader(table), CString());
        const CString sql = CString("select Description, TabValue, IdValue, Applicability") +
                            (taxation ? ", Taxation" : "") + " from " + SqlIdent(table) + " order by id;";
        // Read the rows first: a lookup runs its own query on the connection.
        struct Option {
            CString description, tabValue, idValue;
        };
        std::vector<Option> options;
        {
            // The block ends this query before the lookups below compile their own statements on
            // the same connection.
            CppSQLite3Query q = m_db.execQuery(sql);
            for (; !q.eof(); q.nextRow())
                if (IsRowVisible(q.getStringField(3, ""), taxation ? q.getStringField(4, "") : nullptr))
                    options.push_back({q.getStringField(0, ""), q.getStringField(1, ""), q.getStringField(2, "")});
        }
        int shown = 0;
        for (const Option& o : options) {
            // The description is converted for display only; the raw bytes go into the row,
            // because later statements find the option by them.
            const CString name = m_functions.FromPrinterCharset(o.description);
            if (o.tabValue.Left(1) == "_") {
                CString value;
                // The value shown for a lookup option is the Description of the lookup row whose
                // Id equals IdValue. A missing table or Id leaves it empty, and a non-numeric
                // IdValue is read as 0.
                const CString lookup = LookupTable(o.tabValue);
                if (!lookup.IsEmpty()) {
                    CppSQLite3Statement st =
                        m_db.compileStatement(CString("select Description from ") + SqlIdent(lookup) + " where Id = ?;");
                    st.bind(1, (sqlite3_int64)std::strtoll(o.idValue, nullptr, 10));
                    CppSQLite3Query q = st.execQuery();
                    if (!q.eof())
                        value = m_functions.FromPrinterCharset(q.getStringField(0, ""));
                }
                AddRow(ROW_LOOKUP, table, o.description, name, value);
            } else if (o.tabValue.Left(1) == "#") {
                CString range;
                BOOL exact = FALSE;
                ParseNumberDomain(o.tabValue, range, exact);
                // With the exact flag the value is zero-padded to the maximum's width: IdValue "7"
                // under "#0 999E" shows as "007".
                const CString value = exact ? PadLeft(o.idValue, RangeMax(range).GetLength()) : o.idValue;
                AddRow(ROW_NUMBER, table, o.description, name, value);
            } else {
                // Options with any other domain are not listed and not counted, so a table with
                // none of the two kinds gets no separator.
                continue;
            }
            ++shown;
        }
        if (shown)
            AddRow(ROW_SEPARATOR, table, CString(), m_strSeparator, m_strSeparator);
    }
    // Header positions are recomputed from the finished list.
    m_pHeaderRows.clear();
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (KindOfRow(i) == ROW_HEADER)
            m_pHeaderRows.push_back(i);
}

COptionsDialog::RowKind COptionsDialog::KindOfRow(int nRow) const
{
    const size_t i = (size_t)m_list.GetItemData(nRow);
    // Item data outside m_rows is treated as a separator, which OnModifyOption ignores and the
    // painter draws white.
    return i < m_rows.size() ? m_rows[i].kind : ROW_SEPARATOR;
}

void COptionsDialog::OnPaintListItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    // Asking for item notifications at the prepaint stage is what makes the item stage below
    // arrive.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
    } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const int row = (int)cd->nmcd.dwItemSpec;
        cd->clrText = RGB(0, 0, 0);
        // Header rows get the header colour and all other rows white, always with black text.
        cd->clrTextBk = KindOfRow(row) == ROW_HEADER ? kHeaderColour : RGB(255, 255, 255);
    }
}

void COptionsDialog::OnDblclkList(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnModifyOption();
}

void COptionsDialog::OnModifyOption()
{
    const int sel = m_list.GetNextItem(-1, LVNI_SELECTED);
    // Rows with an empty first column are skipped. Separators carry dashes there and are rejected
    // by kind instead.
    if (sel < 0 || m_list.GetItemText(sel, 0).IsEmpty())
        return;
    const RowKind kind = KindOfRow(sel);
    if (kind == ROW_SEPARATOR)
        return;
    // Choosing a header only scrolls it into view.
    if (kind == ROW_HEADER) {
        m_list.EnsureVisible(sel, FALSE);
        return;
    }
    // The row is copied, since FillList below clears m_rows.
    const Row row = m_rows[(size_t)m_list.GetItemData(sel)];
    BOOL written = FALSE;
    try {
        CString tabValue, idValue;
        {
            // Domain and value are reread by description rather than taken from the list, so the
            // dialog starts from what the database holds. If no row matches, the method returns at
            // once and skips the final scroll.
            CppSQLite3Statement st = m_db.compileStatement(CString("select TabValue, IdValue from ") +
                                                           SqlIdent(row.table) + " where Description = ?;");
            st.bind(1, (const char*)row.description);
            CppSQLite3Query q = st.execQuery();
            if (q.eof())
                return;
            tabValue = q.getStringField(0, "");
            idValue = q.getStringField(1, "");
        }
        if (tabValue.Left(1) == "_")
            written = ModifyLookupOption(row, tabValue, idValue);
        else if (tabValue.Left(1) == "#")
            written = ModifyNumberOption(row, tabValue, idValue);
        // A write marks the options modified, sets m_wClosedParam and rebuilds the list so the new
        // value shows.
        if (written) {
            m_bModified = 1;
            m_wClosedParam = 1;
            FillList();
        }
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(e);
    }
    // The old index is scrolled to only if the rebuilt list still has that many rows.
    if (sel < m_list.GetItemCount())
        m_list.EnsureVisible(sel, FALSE);
}

BOOL COptionsDialog::ModifyLookupOption(const Row& row, const CString& tabValue, const CString& idValue)
{
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    m_choiceIds.clear();
    m_choices.clear();
    // A domain that names no lookup table of this database offers nothing.
    const CString lookup = LookupTable(tabValue);
    if (!lookup.IsEmpty()) {
        const bool taxation = Start().nDbVersion >= 4;
        CppSQLite3Query q = m_db.execQuery(CString("select Description, Id, Applicability") +
                                           (taxation ? ", Taxation" : "") + " from " + SqlIdent(lookup) + " order by Id;");
        for (; !q.eof(); q.nextRow()) {
            // Lookup rows hidden for this model or edition are not offered, so dialog positions
            // count visible rows only.
            if (!IsRowVisible(q.getStringField(2, ""), taxation ? q.getStringField(3, "") : nullptr))
                continue;
            m_choices.push_back(m_functions.FromPrinterCharset(q.getStringField(0, "")));
            m_choiceIds.push_back(q.getStringField(1, ""));
        }
    }
    // The choices live in members because the application object holds raw pointers into them
    // while the modal dialog runs; those pointers are cleared as soon as it returns.
    app->m_pOptionChoiceIds = m_choiceIds.data();
    app->m_pOptionChoices = m_choices.data();
    app->m_nOptionChoiceCount = (int)m_choices.size();
    app->m_strOptionName = m_functions.FromPrinterCharset(row.description);
    app->m_strOptionValue = idValue;
    COptionModifier dlg(nullptr);
    const INT_PTR r = dlg.DoModal();
    app->m_pOptionChoiceIds = nullptr;
    app->m_pOptionChoices = nullptr;
    if (r != IDOK || m_choiceIds.empty())
        return FALSE;
    // The dialog answers with a 1-based position: the third choice returns "3" and writes
    // m_choiceIds[2]. A "0" or a position past the end writes nothing.
    const int p = std::atoi(app->m_strOptionValue);
    if (p < 1 || p > (int)m_choiceIds.size())
        return FALSE;
    WriteValue(row, m_choiceIds[(size_t)p - 1]);
    return TRUE;
}

BOOL COptionsDialog::ModifyNumberOption(const Row& row, const CString& tabValue, const CString& idValue)
{
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    CString range;
    BOOL exact = FALSE;
    ParseNumberDomain(tabValue, range, exact);
    app->m_strOptionName = m_functions.FromPrinterCharset(row.description);
    app->m_strOptionValue = idValue;
    app->m_strOptionRange = range;
    COptionModifier1 dlg(nullptr);
    // The exact flag travels by the dialog's own member, while range and current value go through
    // the application object. The checked text comes back in m_strOptionValue.
    dlg.m_bExactDigits = exact ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    WriteValue(row, app->m_strOptionValue);
    return TRUE;
}

void COptionsDialog::WriteValue(const Row& row, const CString& value)
{
    // Every row of the table whose Description matches gets the new IdValue.
    CppSQLite3Statement st =
        m_db.compileStatement(CString("update ") + SqlIdent(row.table) + " set IdValue = ? where Description = ?;");
    st.bind(1, (const char*)value);
    st.bind(2, (const char*)row.description);
    st.execDML();
}

// ---- COptionModifier --------------------------------------------------------------------

COptionModifier::COptionModifier(CWnd* pParent) : CDialog(IDD, pParent) {}

void COptionModifier::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_OPTION_CHOICES, m_combo);
    DDX_Text(pDX, IDC_OPTION_NAME, m_strName);
}

BOOL COptionModifier::OnInitDialog()
{
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    // Set before the base OnInitDialog, whose data exchange puts it into the name control.
    m_strName = app->m_strOptionName;
    CDialog::OnInitDialog();
    ShadeButton(m_btnOK);
    ShadeButton(m_btnCancel);
    // Preselects the first choice whose Id equals the current value, or the first choice when none
    // does; an empty list gets no selection.
    int selected = -1;
    for (int i = 0; i < app->m_nOptionChoiceCount; ++i) {
        m_combo.AddString(app->m_pOptionChoices[i]);
        if (selected < 0 && app->m_pOptionChoiceIds[i] == app->m_strOptionValue)
            selected = i;
    }
    if (app->m_nOptionChoiceCount > 0)
        m_combo.SetCurSel(std::max(selected, 0));
    return TRUE;
}

void COptionModifier::OnOK()
{
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    // Returns the 1-based position. With nothing selected GetCurSel gives CB_ERR (-1), so "0" is
    // returned, which ModifyLookupOption rejects.
    app->m_strOptionValue.Format("%d", m_combo.GetCurSel() + 1);
    EndDialog(IDOK);
}

// ---- COptionModifier1 -------------------------------------------------------------------

COptionModifier1::COptionModifier1(CWnd* pParent) : CDialog(IDD, pParent) {}

void COptionModifier1::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_OPTION_NUMBER, m_edit);
    DDX_Text(pDX, IDC_OPTION_NAME, m_strName);
}

BOOL COptionModifier1::OnInitDialog()
{
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    m_strName = app->m_strOptionName;
    CDialog::OnInitDialog();
    ShadeButton(m_btnOK);
    ShadeButton(m_btnCancel);
    const CString& range = app->m_strOptionRange;
    // Splits "min max" at the first blank: "1 250" gives min "1" and max "250", and the edit then
    // takes at most 3 characters. Without a blank the whole text is the minimum and the maximum is
    // empty.
    const int blank = range.Find(' ');
    m_strMin = blank < 0 ? range : range.Left(blank);
    m_strMax = RangeMax(range);
    m_edit.SetLimitText((UINT)m_strMax.GetLength());
    CString value = app->m_strOptionValue;
    // An exact value is shown already at full width, so "5" becomes "005" for maximum "250".
    if (m_bExactDigits == 1)
        value = PadLeft(value, m_strMax.GetLength());
    m_edit.SetWindowText(value);
    return TRUE;
}

void COptionModifier1::OnOK()
{
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    CString text;
    m_edit.GetWindowText(text);
    CString caption;
    caption.LoadString(IDS_ERROR);
    const int limit = m_strMax.GetLength();
    // An exact option needs as many characters as the maximum has: "42" is refused for maximum
    // "9999".
    if (m_bExactDigits == 1 && text.GetLength() != limit) {
        CString message;
        message.Format(LoadText(IDS_VALUE_DIGITS), limit);
        MessageBox(message, caption, MB_OK | MB_ICONERROR);
        return;
    }
    // Bounds are compared as numbers parsed by atoll. Text that does not start with a digit reads
    // as 0 and is judged as 0.
    const long long value = std::atoll(text), lo = std::atoll(m_strMin), hi = std::atoll(m_strMax);
    if (value > hi || value < lo) {
        CString message;
        message.Format(LoadText(IDS_VALUE_OUT_OF_RANGE), (LPCTSTR)m_strMin, (LPCTSTR)m_strMax);
        MessageBox(message, caption, MB_OK | MB_ICONERROR);
        return;
    }
    // Only a value that passed both checks reaches the caller.
    app->m_strOptionValue = text;
    EndDialog(IDOK);
}
