// Editing the elements of the selected category: modify and insert through the table's
// element dialog, copy under fresh Ids, and delete (in a worker) with the references to
// the deleted rows cleared.
#include "stdafx.h"

#include "ElementModifiers.h"
#include "FailureText.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "HeaderIntModifier.h"
#include "ModifierModifier.h"
#include "PartyModifiers.h"
#include "PaymentModifier.h"
#include "RecordDialogs.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The lookup lists an element dialog may need, in the order of the main dialog's arrays.
enum LookupTable { kCompany, kTax, kUnit, kDeptGroup, kRounding, kDepartment, kTaxGroup, kRemotePrinter };

struct LookupDef {
    const char* table;
    CString* CHaldurArmApp::*names;
    CString* CHaldurArmApp::*ids;
    int CHaldurArmApp::*count;
};
const LookupDef kLookups[8] = {
    {"Company", &CHaldurArmApp::m_pCompanyNames, &CHaldurArmApp::m_pCompanyIds, &CHaldurArmApp::m_nCompanyCount},
    {"Tax", &CHaldurArmApp::m_pTaxNames, &CHaldurArmApp::m_pTaxIds, &CHaldurArmApp::m_nTaxCount},
    {"Unit", &CHaldurArmApp::m_pUnitNames, &CHaldurArmApp::m_pUnitIds, &CHaldurArmApp::m_nUnitCount},
    {"DeptGroup", &CHaldurArmApp::m_pDeptGroupNames, &CHaldurArmApp::m_pDeptGroupIds,
     &CHaldurArmApp::m_nDeptGroupCount},
    {"Rounding", &CHaldurArmApp::m_pRoundingNames, &CHaldurArmApp::m_pRoundingIds, &CHaldurArmApp::m_nRoundingCount},
    {"Department", &CHaldurArmApp::m_pDepartmentNames, &CHaldurArmApp::m_pDepartmentIds,
     &CHaldurArmApp::m_nDepartmentCount},
    {"TaxGroup", &CHaldurArmApp::m_pTaxGroupNames, &CHaldurArmApp::m_pTaxGroupIds, &CHaldurArmApp::m_nTaxGroupCount},
    {"RemotePrinter", &CHaldurArmApp::m_pRemotePrinterNames, &CHaldurArmApp::m_pRemotePrinterIds,
     &CHaldurArmApp::m_nRemotePrinterCount},
};

constexpr unsigned Needs(LookupTable t) { return 1u << t; }

// Constructs the dialog without a parent, gives it the open database's version or the
// heading kind where it has such a member, and runs it.
template <class Dialog>
INT_PTR RunElementDialog(CHaldurArmDlg& main, UINT category)
{
    Dialog dlg(nullptr);
    if constexpr (requires { dlg.m_nDbVersion; })
        dlg.m_nDbVersion = main.m_nDbVersion;
    if constexpr (requires { dlg.m_bInvoice; })
        dlg.m_bInvoice = category == IDS_INVOICE_HEADING ? 1 : 0;
    return dlg.DoModal();
}

struct ElementDialogKind {
    UINT category;  // the category's text (string id)
    unsigned lookups;
    INT_PTR (*run)(CHaldurArmDlg&, UINT);
};

// Each category's element dialog and the lookup lists it shows, in the order the
// category texts are compared.
const ElementDialogKind kElementDialogs[] = {
    {IDS_AGREEMENT, Needs(kCompany), &RunElementDialog<CAgreementModifier>},
    {IDS_COMPANY, 0, &RunElementDialog<CCompanyModifier>},
    {IDS_CUSTOMER, Needs(kTax), &RunElementDialog<CCustomerModifier>},
    {IDS_DEPARTMENT, Needs(kUnit) | Needs(kTax) | Needs(kDeptGroup) | Needs(kRemotePrinter),
     &RunElementDialog<CDepartmentModifier>},
    {IDS_DEPARTMENT_GROUP, 0, &RunElementDialog<CDeptGroupModifier>},
    {IDS_HEADING, 0, &RunElementDialog<CHeaderIntModifier>},
    {IDS_INVOICE_HEADING, 0, &RunElementDialog<CHeaderIntModifier>},
    {IDS_MODIFIER, 0, &RunElementDialog<CModifierModifier>},
    {IDS_OPERATOR, 0, &RunElementDialog<COperatorModifier>},
    {IDS_PAYMENT, Needs(kRounding), &RunElementDialog<CPaymentModifier>},
    {IDS_PLU, Needs(kDepartment), &RunElementDialog<CPluModifier>},
    {IDS_REMOTE_PRINTER, 0, &RunElementDialog<CRemotePrinterModifier>},
    {IDS_VAT_RATE, Needs(kTaxGroup), &RunElementDialog<CTaxModifier>},
    {IDS_VAT_RATE_GROUP, 0, &RunElementDialog<CTaxGroupModifier>},
    {IDS_UNIT, 0, &RunElementDialog<CUnitModifier>},
};

void ShowDatabaseError(CWnd* owner, const CppSQLite3Exception& e)
{
    CString caption;
    caption.LoadString(IDS_ERROR);
    owner->MessageBox(DatabaseFailureReason(e), caption, MB_OK | MB_ICONERROR);
}

// Ends a transaction that a failure interrupted; the failure is what gets reported.
void RollBack(CppSQLite3DB& db)
{
    try {
        db.execDML("rollback transaction;");
    } catch (const CppSQLite3Exception&) {
    }
}

// The tables whose columns never refer to an element.
const char* const kNoReferenceTables[] = {
    "Rounding",   "Unit",    "OptDisplaying", "OptPrintingExt", "OptPrintingInt", "OptWorking",
    "_Boolean",   "_CDVoltage", "_Com0",      "_Com1",          "_Com2",          "_Com3",
    "_Com4",      "_Vornel", "_HeaderLinesNr", "_Protocol",     "_PrintDensity",
};

// The tables whose rows other tables refer to (by a column "Id" + table name).
const UINT kReferencedTables[] = {IDS_TABLE_COMPANY, IDS_TABLE_TAX,        IDS_TABLE_REMOTEPRINTER,
                                  IDS_TABLE_DEPTGROUP, IDS_TABLE_DEPARTMENT, IDS_TABLE_TAXGROUP};

// A small selection is deleted with one condition of "or" terms; larger ones in lists of
// this many Ids (SQLite refuses a condition deeper than about a thousand terms).
constexpr size_t kOrTermsMost = 500;
constexpr size_t kIdListBatch = 10000;

// "<column> = 'a' or <column> = 'b' ..." or "<column> in ('a','b',...)" over ids[from, to).
CString IdCondition(const CString& column, const std::vector<CString>& ids, size_t from, size_t to, bool list)
{
    std::string sql;
    if (list) {
        sql += column.GetString();
        sql += " in (";
        // An Id of digits only goes in as a number (the key columns are integers, and
        // SQLite then has no text to convert); anything else as a quoted text.
        for (size_t i = from; i < to; ++i) {
            if (i > from)
                sql += ',';
            const CString& id = ids[i];
            sql += id.GetLength() <= 18 && IsDigits(id) ? id.GetString() : SqlQuote(id).GetString();
        }
        sql += ')';
    } else {
        for (size_t i = from; i < to; ++i) {
            if (i > from)
                sql += " or ";
            sql += column.GetString();
            sql += " = ";
            sql += SqlQuote(ids[i]).GetString();
        }
    }
    return CString(sql.c_str());
}

// The row, its columns and the Ids in use go to the application object for the dialog.
void HandRowToDialog(CHaldurArmDlg& dlg, int modify)
{
    dlg.m_bRowChanged = 0;
    theApp.m_pCurrentRow = dlg.m_pRow.get();
    theApp.m_pRowColumnNames = dlg.m_pColumns.get();
    theApp.m_nRowColumns = dlg.m_nColumns;
    theApp.m_bRowChanged = 0;
    theApp.m_bModifyMode = modify;
    theApp.m_pElementIds = &dlg.m_pElementIds;
    theApp.m_nElementCount = dlg.m_nElements;
}

} // namespace

// ---- modify and insert -----------------------------------------------------------------

void CHaldurArmDlg::OpenElementDialog(int nCategory)
{
    if (nCategory < 0 || nCategory >= m_lbCategories.GetCount())
        return;
    CString text;
    m_lbCategories.GetText(nCategory, text);
    const ElementDialogKind* kind = nullptr;
    for (const ElementDialogKind& k : kElementDialogs) {
        CString name;
        name.LoadString(k.category);
        if (name == text) {
            kind = &k;
            break;
        }
    }
    if (kind == nullptr)
        return;

    try {
        for (int t = 0; t < 8; ++t) {
            if ((kind->lookups & (1u << t)) == 0)
                continue;
            std::vector<CString>& names = m_lookupNames[t];
            std::vector<CString>& ids = m_lookupIds[t];
            names.clear();
            ids.clear();
            CppSQLite3Query q =
                m_db.execQuery("select Description, Id from " + SqlIdent(kLookups[t].table) + " order by Id;");
            for (; !q.eof(); q.nextRow()) {
                names.push_back(m_targetFunctions.FromPrinterCharset(q.getStringField(0, "")));
                ids.push_back(q.getStringField(1, ""));
            }
            theApp.*kLookups[t].names = names.data();
            theApp.*kLookups[t].ids = ids.data();
            theApp.*kLookups[t].count = (int)names.size();
        }
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(this, e);
        return;
    }

    if (kind->run(*this, kind->category) == IDOK)
        m_bRowChanged = theApp.m_bRowChanged;  // the dialog wrote into m_pRow itself
}

void CHaldurArmDlg::OnModifyElement()
{
    m_bModify = 1;
    const int caret = m_lbElements.GetCaretIndex();
    if (caret < 0 || caret >= m_nElements)
        return;
    const CString table = SqlIdent(m_strTable);

    // The row as stored (printer bytes, NULLs) and as the dialog sees it.
    std::vector<CString> stored;
    std::vector<bool> isNull;
    try {
        CppSQLite3Query q =
            m_db.execQuery("select * from " + table + " where  Id = " + SqlQuote(m_pElementIds[caret]) + ";");
        if (q.eof())
            return;
        m_nColumns = q.numFields();
        m_pColumns.reset(new CString[std::max(m_nColumns, 1)]);
        m_pRow.reset(new CString[std::max(m_nColumns, 20)]);
        for (int c = 0; c < m_nColumns; ++c) {
            m_pColumns[c] = q.fieldName(c);
            stored.push_back(q.getStringField(c, ""));
            isNull.push_back(q.fieldIsNull(c));
            m_pRow[c] = m_targetFunctions.FromPrinterCharset(stored.back());
        }
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(this, e);
        return;
    }
    std::vector<CString> asRead(m_pRow.get(), m_pRow.get() + m_nColumns);
    const CString oldId = m_pRow[0];

    HandRowToDialog(*this, 1);
    OpenElementDialog(m_lbCategories.GetCurSel());

    CWaitCursor wait;
    if (m_bRowChanged == 1) {
        // One statement per column, all or none: a failure leaves the row as it was. A
        // value the dialog left as read is written back exactly as stored.
        CString key = stored[0];
        const CString keyColumn = SqlIdent(m_pColumns[0]);
        try {
            m_db.execDML("begin transaction;");
            for (int c = 0; c < m_nColumns; ++c) {
                const CString& value = m_pRow[c];
                const bool untouched = value == asRead[c];
                const CString literal = untouched ? (isNull[c] ? CString("NULL") : SqlQuote(stored[c]))
                                                  : SqlQuote(m_targetFunctions.ToPrinterString(value));
                const CString sql = "update " + table + " set " + SqlIdent(m_pColumns[c]) + " = " + literal +
                                    " where " + keyColumn + " = " + SqlQuote(key) + ";";
                m_db.execDML(sql);
                if (m_pColumns[c] == "Id" && !untouched)
                    key = m_targetFunctions.ToPrinterString(value);
            }
            m_db.execDML("commit transaction;");
            m_bModified = 1;
        } catch (const CppSQLite3Exception& e) {
            RollBack(m_db);
            ShowDatabaseError(this, e);
        }
    }

    m_lbElements.SetSel(-1, FALSE);
    m_lbValues.ResetContent();
    for (int id : {IDC_MODIFY_ELEMENT, IDC_DELETE_ELEMENT, IDC_COPY_ELEMENT})
        GetDlgItem(id)->EnableWindow(FALSE);
    UpdateInsertButton();
    if (m_bRowChanged == 1 && oldId != m_pRow[0])
        OnSelectCategory();
}

void CHaldurArmDlg::OnInsertElement()
{
    m_bModify = 0;
    const CString table = SqlIdent(m_strTable);
    std::vector<CString> columns;
    try {
        CppSQLite3Query q = m_db.execQuery("PRAGMA table_info (" + table + ");");
        for (; !q.eof(); q.nextRow())
            columns.push_back(q.getStringField(1, ""));
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(this, e);
        return;
    }
    if (columns.empty())
        return;
    m_nColumns = (int)columns.size();
    m_pColumns.reset(new CString[m_nColumns]);
    std::copy(columns.begin(), columns.end(), m_pColumns.get());
    m_pRow.reset(new CString[std::max(m_nColumns, 20)]);

    HandRowToDialog(*this, 0);
    ProposeNextId(m_pElementIds);
    OpenElementDialog(m_lbCategories.GetCurSel());

    CWaitCursor wait;
    if (m_bRowChanged == 1) {
        CString names, values;
        for (int c = 0; c < m_nColumns; ++c) {
            names += (c ? "," : "") + SqlIdent(m_pColumns[c]);
            values += (c ? "," : "") + SqlQuote(m_targetFunctions.ToPrinterString(m_pRow[c]));
        }
        try {
            m_db.execDML("insert into " + table + "(" + names + ") values(" + values + ");");
            m_bModified = 1;
        } catch (const CppSQLite3Exception& e) {
            ShowDatabaseError(this, e);
        }
    }
    m_btnModify.EnableWindow(FALSE);
    if (theApp.m_bRowChanged == 1)
        OnSelectCategory();
}

CString CHaldurArmDlg::NextElementId(const CElementIds& ids, int n)
{
    // Counts up while the Ids run 1, 2, 3 ...; a first Id other than 1 leaves 1.
    long long value = 1;
    bool firstMissing = false;
    for (int i = 0; i < n; ++i) {
        const long long v = std::atoll(ids[i]);
        if (v == value)
            ++value;
        else if (i == 0) {
            firstMissing = true;
            ++value;
        }
    }
    if (firstMissing)
        --value;
    CString text;
    text.Format("%lld", value);
    return text;
}

void CHaldurArmDlg::ProposeNextId(const CElementIds& ids)
{
    int n = 0;
    try {
        n = m_db.execScalar("select count(*) from " + SqlIdent(m_strTable) + " ;");
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(this, e);
    }
    // The list holds the loaded Ids: never read beyond it.
    n = std::min(n, m_nElements);
    theApp.m_strProposedId = NextElementId(ids, n);
}

// ---- copy ----------------------------------------------------------------------------------

void CHaldurArmDlg::OnCopyElement()
{
    CString text, countedTable;
    long long maximum = 0;
    const int sel = m_lbCategories.GetCurSel();
    if (sel >= 0)
        m_lbCategories.GetText(sel, text);
    if (!GetCategoryRowMaximum(text, countedTable, maximum))
        return;
    long long count = 0;
    try {
        count = m_db.execScalar("select count(*) from " + SqlIdent(countedTable) + ";");
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(this, e);
        return;
    }
    theApp.m_nCopyCount = 0;
    theApp.m_nCopyLimit = maximum - count;

    CNumCopyModifier copies(nullptr);
    if (copies.DoModal() == IDOK) {
        CWaitCursor wait;
        const int caret = m_lbElements.GetCaretIndex();
        const CString table = SqlIdent(m_strTable);
        try {
            for (int k = 0; caret >= 0 && caret < m_nElements && k < theApp.m_nCopyCount; ++k) {
                const long long rows = m_db.execScalar("select count(*) from " + table + " ;");
                if (rows >= 2147483647) {
                    CString format, message, caption;
                    format.LoadString(IDS_TOO_MANY_ELEMENTS);
                    message.Format(format, m_strTable.GetString());
                    caption.LoadString(IDS_ERROR);
                    MessageBox(message, caption, MB_OK | MB_ICONERROR);
                    return;
                }
                // The new Id: 1, or one more than each Id met that equals the candidate.
                CString candidate = "1";
                {
                    CppSQLite3Query q = m_db.execQuery("select Id from " + table + " order by Id;");
                    for (; !q.eof(); q.nextRow())
                        if (candidate == q.getStringField(0, "")) {
                            const unsigned long long next = std::strtoull(candidate, nullptr, 10) + 1;
                            candidate.Format("%llu", next);
                        }
                }
                std::vector<CString> columns;
                {
                    CppSQLite3Query q = m_db.execQuery("PRAGMA table_info (" + table + ");");
                    for (; !q.eof(); q.nextRow())
                        columns.push_back(q.getStringField(1, ""));
                }
                m_nColumns = (int)columns.size();
                m_pColumns.reset(new CString[std::max(m_nColumns, 1)]);
                std::copy(columns.begin(), columns.end(), m_pColumns.get());

                // The source row's values exactly as stored (printer bytes; NULL stays NULL).
                CppSQLite3Query q =
                    m_db.execQuery("select * from " + table + " where  Id=" + SqlQuote(m_pElementIds[caret]) + ";");
                if (q.eof())
                    break;
                CString names, values;
                for (int c = 0; c < q.numFields(); ++c) {
                    names += (c ? "," : "") + SqlIdent(q.fieldName(c));
                    const CString value =
                        c == 0 ? candidate : (q.fieldIsNull(c) ? CString("NULL") : SqlQuote(q.getStringField(c, "")));
                    values += (c ? "," : "") + (c == 0 ? SqlQuote(value) : value);
                }
                q.finalize();
                m_db.execDML("insert into " + table + "(" + names + ") values(" + values + ");");
                m_bModified = 1;
            }
        } catch (const CppSQLite3Exception& e) {
            ShowDatabaseError(this, e);
        }
    }
    OnSelectCategory();
}

// ---- delete --------------------------------------------------------------------------------

void CHaldurArmDlg::OnDeleteElement()
{
    if (m_lbElements.GetSelCount() <= 0 || IsLongOperationRunning())
        return;
    CString text, caption;
    text.LoadString(IDS_CONFIRM_REMOVAL);
    caption.LoadString(IDS_PROGRAM_TITLE);
    if (MessageBox(text, caption, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    StartDeletion();
}

void CHaldurArmDlg::StartDeletion()
{
    // The selected elements' Ids in list order, read in one pass over the list.
    m_deleteIds.clear();
    const int count = m_lbElements.GetCount();
    std::vector<int> items(std::max(count, 0));
    const int n = count > 0 ? m_lbElements.GetSelItems(count, items.data()) : 0;
    for (int i = 0; i < n; ++i)
        if (items[i] >= 0 && items[i] < m_nElements)
            m_deleteIds.push_back(m_pElementIds[items[i]]);

    // The frame begins here, on the window's thread, so a second Delete cannot start a
    // second worker; several elements show the status, "Stop" and a red bar.
    ++m_nRunningJobs;
    SaveButtonStates();
    EnableSavedButtons(FALSE);
    if (m_deleteIds.size() > 1) {
        ShowLongOperation(IDS_STATUS_DELETION, (int)m_deleteIds.size());
        m_progress.SendMessage(PBM_SETBARCOLOR, 0, RGB(180, 0, 0));
    }
    m_pWorker = StartWorker(DeleteElementThread);
}

UINT CHaldurArmDlg::DeleteElementThread(LPVOID pParam)
{
    auto* dlg = static_cast<CHaldurArmDlg*>(pParam);
    const LiveWorker live{dlg};
    theApp.SetThreadLanguage();

    const std::vector<CString> ids = std::move(dlg->m_deleteIds);
    const CString tableName = dlg->m_strTable;
    const CString table = SqlIdent(tableName);
    const bool several = ids.size() > 1;

    const bool heading = tableName == "Header2" || tableName == "HeaderInt";
    const CString head = heading ? "update " + table +
                                       " set Description = '', Italic = 0, Bold = 0, Chars42 = 0, SizeY = 1, "
                                       "SizeX = 1 where  "
                                 : "delete from " + table + " where  ";
    const bool list = ids.size() > kOrTermsMost;
    const size_t batch = list ? kIdListBatch : kOrTermsMost;
    size_t deleted = 0;  // ids[0, deleted) are gone
    try {
        dlg->m_db.execDML("begin transaction;");
        // Batches run whole: a Stop leaves the batch not yet run in place.
        size_t from = 0;
        while (from < ids.size()) {
            size_t to = from;
            while (to < ids.size() && to - from < batch && !dlg->IsStopRequested())
                ++to;
            if (to - from < batch && to < ids.size())
                break;  // stopped
            dlg->m_db.execDML(head + IdCondition("Id", ids, from, to, list) + ";");
            deleted = from = to;
            if (several)
                dlg->m_progress.SetPos((int)deleted);
        }

        // References to the deleted rows of a referenced table become empty.
        bool referenced = false;
        for (UINT id : kReferencedTables) {
            CString name;
            name.LoadString(id);
            referenced = referenced || name == tableName;
        }
        if (referenced && deleted > 0) {
            const CString column = "Id" + tableName;
            std::vector<CString> tables;
            {
                CppSQLite3Query q =
                    dlg->m_db.execQuery("select name from sqlite_master where type = 'table' order by name;");
                for (; !q.eof(); q.nextRow()) {
                    const CString t = q.getStringField(0, "");
                    if (std::none_of(std::begin(kNoReferenceTables), std::end(kNoReferenceTables),
                                     [&](const char* x) { return t == x; }))
                        tables.push_back(t);
                }
            }
            for (const CString& t : tables) {
                bool has = false;
                {
                    CppSQLite3Query q = dlg->m_db.execQuery("PRAGMA table_info (" + SqlIdent(t) + ");");
                    for (; !q.eof() && !has; q.nextRow())
                        has = column == q.getStringField(1, "");
                }
                if (!has)
                    continue;
                const CString update = "update " + SqlIdent(t) + " set " + SqlIdent(column) + " = '' where ";
                if (!list) {
                    for (size_t i = 0; i < deleted; ++i)
                        dlg->m_db.execDML(update + IdCondition(SqlIdent(column), ids, i, i + 1, false) + ";");
                } else {
                    for (size_t i = 0; i < deleted; i += kIdListBatch)
                        dlg->m_db.execDML(update +
                                          IdCondition(SqlIdent(column), ids, i, std::min(deleted, i + kIdListBatch),
                                                      true) +
                                          ";");
                }
            }
        }
        dlg->m_db.execDML("commit transaction;");
        if (deleted > 0)
            dlg->m_bModified = 1;
    } catch (const CppSQLite3Exception& e) {
        // Nothing of a failed deletion stays: the database is as it was before.
        RollBack(dlg->m_db);
        ShowDatabaseError(dlg, e);
    }

    dlg->m_progress.SendMessage(PBM_SETBARCOLOR, 0, RGB(142, 53, 147));
    dlg->EndLongOperation();
    dlg->m_btnModify.EnableWindow(FALSE);
    dlg->m_btnDelete.EnableWindow(FALSE);
    dlg->UpdateInsertButton();
    dlg->OnSelectCategory();
    return 0;
}
