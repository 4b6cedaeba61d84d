// The three lists of the main window: categories, the elements of the selected
// category (loaded by a worker) and the values of the element under the caret;
// the element search.
#include "stdafx.h"

#include "CategoryList.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "PrinterTextTable.h"
#include "RecordDialogs.h"

#include <charconv>
#include <chrono>

namespace {

// Row limits: Insert Element (by category) and Copy Element (by table).
struct RowLimit {
    UINT category;
    const char* table;
    int insertLimit;      // 0: none
    long long copyLimit;  // enabled while the count is below
};
const RowLimit kRowLimits[] = {
    {IDS_AGREEMENT, "Agreement", 0, 65535},
    {IDS_COMPANY, "Company", 0, 65535},
    {IDS_CUSTOMER, "Customer", 0, 65535},
    {IDS_DEPARTMENT, "Department", 0, 99999999999999LL},
    {IDS_DEPARTMENT_GROUP, "DeptGroup", 0, 65535},
    {IDS_INVOICE_HEADING, "Header2", 9, 9},
    {IDS_HEADING, "HeaderInt", 6, 6},
    {IDS_MODIFIER, "Modifier", 8, 8},
    {IDS_OPERATOR, "Operator", 0, 65535},
    {IDS_PAYMENT, "Payment", 30, 30},
    {IDS_PLU, "Plu", 0, 99999999999999LL},
    {IDS_REMOTE_PRINTER, "RemotePrinter", 0, 65535},
    {IDS_VAT_RATE, "Tax", 10, 10},
    {IDS_VAT_RATE_GROUP, "TaxGroup", 0, 65535},
    {IDS_UNIT, "Unit", 40, 40},
};

const RowLimit* LimitOfCategoryText(const CString& text)
{
    for (const RowLimit& l : kRowLimits) {
        CString name;
        name.LoadString(l.category);
        if (name == text)
            return &l;
    }
    return nullptr;
}

// The foreign-key columns; each names the table it refers to after its "Id".
const char* const kForeignKeys[] = {"IdCompany", "IdTaxGroup", "IdDeptGroup", "IdDepartment", "IdUnit",
                                    "IdTax",     "IdTax2",     "IdTax3",      "IdRounding",   "IdRemotePrinter"};

bool IsForeignKey(const CString& column)
{
    return std::any_of(std::begin(kForeignKeys), std::end(kForeignKeys), [&](const char* k) { return column == k; });
}

const char* const kAmountColumns[] = {"Value",    "MaxBalance", "PriceLevel1", "PriceLevel2", "PriceLevel3",
                                      "MinPrice", "MaxPrice",   "MaxValue",    "MaxAmount",   "MaxChange"};

struct Label {
    const char* column;
    UINT text;
};
const Label kLabels[] = {
    {"Description", IDS_DESCRIPTION},
    {"Company", IDS_COMPANY},
    {"Value", IDS_VALUE},
    {"Address1", IDS_ADDRESS_1},
    {"Address2", IDS_ADDRESS_2},
    {"Address3", IDS_ADDRESS_3},
    {"TaxNumber", IDS_TAX_NUMBER},
    {"TaxNumber2", IDS_TAX_NUMBER_2},
    {"Discount", IDS_DISCOUNT},
    {"Tax", IDS_VAT_RATE},
    {"Tax2", IDS_VAT_RATE_2},
    {"Tax3", IDS_VAT_RATE_3},
    {"MaxBalance", IDS_MAXIMUM_BALANCE},
    {"PriceLevel1", IDS_PRICE_LEVEL_1},
    {"PriceLevel2", IDS_PRICE_LEVEL_2},
    {"PriceLevel3", IDS_PRICE_LEVEL_3},
    {"MinPrice", IDS_MINIMUM_PRICE},
    {"MaxPrice", IDS_MAXIMUM_PRICE},
    {"DeptGroup", IDS_DEPARTMENT_GROUP},
    {"Discountable", IDS_DISCOUNTABLE},
    {"QuantityRequired", IDS_REQUIRED_QUANTITY},
    {"FixedPriceMenu", IDS_FIXED_PRICE_MENU},
    {"SingleItem", IDS_SINGLE_ITEM},
    {"Descriptive", IDS_DESCRIPTIVE},
    {"Currency", IDS_CURRENCY},
    {"Exchange", IDS_EXCHANGE},
    {"MaxAmount", IDS_MAXIMUM_AMOUNT},
    {"MaxChange", IDS_MAXIMUM_CHANGE},
    {"Rouding", IDS_ROUNDING},
    {"ExtConfirmation", IDS_EXTERNAL_CONFIRMATION},
    {"OpenCashDrawer", IDS_CASH_DRAWER_OPENING},
    {"CashDrawer", IDS_CASH_DRAWER_NUMBER_USED},
    {"UpdateCashInDrawer", IDS_CASH_IN_DRAWER},
    {"UpdateCorrespondingNotTaken", IDS_NOT_TAKEN_CORRESPONDING},
    {"AllowChangeCalculation", IDS_ALLOW_CHANGE_CALCULATION},
    {"AlreadyTaken", IDS_ALREADY_TAKEN},
    {"Credit", IDS_CREDIT},
    {"Agreement", IDS_AGREEMENT},
    {"ManagerKeyRequired", IDS_MANAGER_KEY_REQUIRED},
    {"SubtotalRequired", IDS_SUBTOTAL_REQUIRED},
    {"AllowNegativeTransaction", IDS_ALLOW_NEGATIVE_TRANSACTION},
    {"AllowMixedPayment", IDS_ALLOW_MIXED_PAYMENT},
    {"Promotion", IDS_PROMOTION},
    {"Department", IDS_DEPARTMENT},
    {"TaxGroup", IDS_VAT_RATE_GROUP},
    {"Unit", IDS_UNIT},
    {"MaxValue", IDS_MAXIMUM_VALUE},
    {"IncAmount", IDS_INCREMENTAL_AMOUNT},
    {"Percentage", IDS_AS_PERCENTAGE},
    {"ManualInput", IDS_MANUAL_INPUT},
    {"PrintDetails", IDS_PRINT_DETAILS},
    {"Recurrent", IDS_RECURRENT},
    {"Symbol", IDS_SYMBOL},
    {"Rate", IDS_RATE},
    {"ForceSubtotal", IDS_FORCE_SUBTOTAL},
    {"Italic", IDS_ITALIC},
    {"Bold", IDS_BOLD},
    {"Chars42", IDS_CHARS42},
    {"SizeY", IDS_HEIGHT},
    {"SizeX", IDS_WIDTH},
    {"RemotePrinter", IDS_REMOTE_PRINTER},
    {"Rounding", IDS_ROUNDING_2},
    {"Service", IDS_SERVICES},
    {"AvailablePieces", IDS_AVAILABLE_PIECES},
};

// Hundredths with a comma: 5 -> 0,05, 50 -> 0,50, 1234 -> 12,34.
CString Amount(const CString& v)
{
    if (v.GetLength() == 1)
        return "0,0" + v;
    if (v.GetLength() == 2)
        return "0," + v;
    return v.Left(v.GetLength() - 2) + "," + v.Right(2);
}

// A signed percentage in hundredths, followed by " %".
CString Percentage(const CString& v)
{
    CString shown;
    if (v == "0")
        shown = v;
    else if (!v.IsEmpty() && v[0] == '-') {
        const CString digits = v.Mid(1);
        if (digits.GetLength() == 1)
            shown = "-0,0" + digits;
        else if (digits.GetLength() == 2)
            shown = "-0," + digits;
        else
            shown = "-" + Amount(digits);
    } else if (!v.IsEmpty())
        shown = Amount(v);
    return shown + " %";
}

// The connection's page cache kept small (256 KiB) while it lasts, then set back.
class ScanCache {
public:
    explicit ScanCache(CppSQLite3DB& db) : m_db(db), m_size(db.execScalar("PRAGMA cache_size;"))
    {
        m_db.execDML("PRAGMA cache_size = -256;");
    }
    ~ScanCache()
    {
        try {
            m_db.execDML(("PRAGMA cache_size = " + std::to_string(m_size) + ";").c_str());
        } catch (const CppSQLite3Exception&) {
            // The connection keeps the small cache: slower, not wrong.
        }
    }
    ScanCache(const ScanCache&) = delete;
    ScanCache& operator=(const ScanCache&) = delete;

private:
    CppSQLite3DB& m_db;
    int m_size;
};

} // namespace

// ---- category table ------------------------------------------------------------------

CString CHaldurArmDlg::GetCategoryTable(int index)
{
    CString text;
    if (index < 0 || index >= m_lbCategories.GetCount())
        return CString();
    m_lbCategories.GetText(index, text);
    return TableOfCategory(text);
}

CString CHaldurArmDlg::ColumnLabel(CString column, int stripId)
{
    if (stripId == 1 && IsForeignKey(column))
        column = column.Mid(2);
    for (const Label& l : kLabels)
        if (column == l.column) {
            CString text;
            text.LoadString(l.text);
            return text;
        }
    return column;
}

void CHaldurArmDlg::UpdateInsertButton()
{
    if (m_lbElements.GetCount() == 0) {
        for (int id : {IDC_SEARCH_ELEMENT, IDC_MODIFY_ELEMENT, IDC_DELETE_ELEMENT, IDC_COPY_ELEMENT})
            GetDlgItem(id)->EnableWindow(FALSE);
        return;
    }
    m_btnSearch.EnableWindow(TRUE);
    CString text;
    const int sel = m_lbCategories.GetCurSel();
    if (sel >= 0)
        m_lbCategories.GetText(sel, text);
    const RowLimit* limit = LimitOfCategoryText(text);
    if (limit && limit->insertLimit > 0) {
        int count = 0;
        try {
            count = m_db.execScalar(CString("select count(*) from ") + SqlIdent(limit->table) + ";");
        } catch (const CppSQLite3Exception& e) {
            ReportDatabaseError(this, e);
        }
        m_btnInsert.EnableWindow(count < limit->insertLimit);
    } else {
        m_btnInsert.EnableWindow(TRUE);
    }
}

BOOL CHaldurArmDlg::GetCategoryRowMaximum(const CString& text, CString& table, long long& maximum)
{
    const RowLimit* limit = LimitOfCategoryText(text);
    if (limit == nullptr)
        return FALSE;
    table = limit->table;
    maximum = limit->copyLimit;
    return TRUE;
}

// ---- loading the element list ------------------------------------------------------

void CHaldurArmDlg::OnSelectCategory()
{
    m_btnRefresh.EnableWindow(TRUE);
    m_pWorker = StartWorker(LoadElementsThread);
}

LRESULT CHaldurArmDlg::OnAppendElements(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kBeginElementLoad) {
        m_lbElements.ResetContent();
        m_lbValues.ResetContent();
        m_pElementIds.Reset();
        theApp.m_pElementIds = &m_pElementIds;
        return 0;
    }
    if (wParam == kReserveElements) {
        // The storage grows once, not by copies of itself (room not filled takes no memory).
        const int rows = (int)lParam;
        m_lbElements.SendMessage(LB_INITSTORAGE, (WPARAM)rows, (LPARAM)rows * 64);
        m_pElementIds.Reserve(rows, (size_t)rows * 8);
        return 0;
    }
    std::string lines, ids;
    int count = 0, loaded = 0;
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        lines.swap(m_pendingLines);
        ids.swap(m_pendingIds);
        count = m_nPendingCount;
        m_nPendingCount = 0;
        loaded = m_nPendingLoaded;
        m_bAppendPosted = false;
    }
    if (count == 0)
        return 0;  // listed already by a later message
    // The lists draw no line as it is added; the element list redraws itself when the new
    // lines reach the rows in view.
    m_lbElements.AddStrings(lines.data(), count);
    m_pElementIds.AppendMany(ids.data(), count);
    m_progress.SetPos(loaded);
    // The emptied buffers go back to the loader, which fills them again: a load of many
    // batches takes the same few buffers, not a new one per batch.
    lines.clear();
    ids.clear();
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        if (m_nPendingCount == 0 && m_pendingLines.capacity() < lines.capacity()) {
            m_pendingLines.swap(lines);
            m_pendingIds.swap(ids);
        }
    }
    return 0;
}

UINT CHaldurArmDlg::LoadElementsThread(LPVOID pParam)
{
    auto* dlg = static_cast<CHaldurArmDlg*>(pParam);
    const LiveWorker live{dlg};  // first made, last gone: after the lock is freed
    theApp.SetThreadLanguage();
    CSingleLock lock(&dlg->m_lock, TRUE);

    dlg->m_btnExportCategory.EnableWindow(TRUE);
    dlg->m_btnInsert.EnableWindow(TRUE);
    dlg->m_btnModify.EnableWindow(FALSE);
    dlg->m_btnDelete.EnableWindow(FALSE);
    dlg->m_btnCopy.EnableWindow(FALSE);
    dlg->SendMessage(WM_APPEND_ELEMENTS, kBeginElementLoad);

    dlg->m_nCategory = dlg->m_lbCategories.GetCurSel();
    // GetCategoryTable reads the list: on the GUI thread through the list's calls.
    dlg->m_strTable = dlg->GetCategoryTable(dlg->m_nCategory);
    const CString table = SqlIdent(dlg->m_strTable);

    bool framed = false;
    try {
        // The count and the scan read each page of the table once, in order: a small page
        // cache serves them as well as the connection's own, which would only fill with
        // the table's pages (and keep them).
        const ScanCache scanCache(dlg->m_db);
        const int count = dlg->m_db.execScalar("select count(*) from " + table + " ;");
        if (count < 0 || count >= 2147483647) {
            CString format, text, caption;
            format.LoadString(IDS_TOO_MANY_ELEMENTS);
            text.Format(format, (LPCTSTR)dlg->m_strTable);
            caption.LoadString(IDS_ERROR);
            dlg->MessageBox(text, caption, MB_OK | MB_ICONERROR);
            return 0;
        }
        dlg->m_nElements = count;
        dlg->SendMessage(WM_APPEND_ELEMENTS, kReserveElements, count);

        dlg->BeginLongOperation(IDS_STATUS_LOADING, count);
        framed = true;

        // Rows go to the lists in batches: the window lists a batch while the next
        // one is read, the lists redraw once per batch. The last batch is sent, so
        // that every line is listed before the frame ends (a posted message waits
        // while the window's thread waits; a sent one does not).
        using Clock = std::chrono::steady_clock;
        std::string lines, ids;
        int batched = 0, loaded = 0;
        auto flush = [&](bool last) {
            bool post = false, behind = false;
            {
                std::lock_guard<std::mutex> guard(dlg->m_pendingLock);
                behind = dlg->m_nPendingCount > 0;
                if (!behind) {
                    dlg->m_pendingLines.swap(lines);
                    dlg->m_pendingIds.swap(ids);
                } else {
                    dlg->m_pendingLines += lines;
                    dlg->m_pendingIds += ids;
                }
                dlg->m_nPendingCount += batched;
                dlg->m_nPendingLoaded = loaded;
                post = !dlg->m_bAppendPosted;
                dlg->m_bAppendPosted = true;
            }
            lines.clear();
            ids.clear();
            batched = 0;
            // A window that has not listed the last batch yet lists both before the
            // loader reads on: the rows waiting stay at most two batches, not the rest of
            // a table read faster than it is listed.
            if (last || behind)
                dlg->SendMessage(WM_APPEND_ELEMENTS);
            else if (post)
                dlg->PostMessage(WM_APPEND_ELEMENTS);
        };
        auto windowIdle = [&] {
            std::lock_guard<std::mutex> guard(dlg->m_pendingLock);
            return dlg->m_nPendingCount == 0 && !dlg->m_bAppendPosted;
        };
        auto lastFlush = Clock::now();
        const CPrinterTextTable charset(dlg->m_targetFunctions);
        CppSQLite3Query q = dlg->m_db.execQuery("select Description,Id from " + table + " order by Id;");
        int k = 0;
        char number[24];
        for (; !q.eof(); q.nextRow()) {
            if (dlg->IsStopRequested())
                break;
            ++k;
            const auto numbered = std::to_chars(number, number + sizeof number, k);
            lines.append(number, numbered.ptr);
            lines += ". ";
            {
                // The row's two values under one take of the connection's lock; an
                // integer Id is written as digits without SQLite's text conversion.
                const CppSQLite3Query::RowLock row(q);
                charset.Append(q.getStringField(0, ""), lines);
                const CppSQLite3Query::Value id = q.getValue(1);
                if (id.type == SQLITE_INTEGER)
                    ids.append(number, std::to_chars(number, number + sizeof number, id.integer).ptr);
                else if (id.text)
                    ids += id.text;
            }
            lines += '\0';
            ids += '\0';
            ++batched;
            loaded = k;
            // A batch goes when the window has listed the last one (so it lists while the
            // next rows are read, and few rows are left for the end), when it is large, or
            // when the rows come slowly.
            if ((k & 255) == 0 && (batched >= 4096 || (batched >= 2048 && windowIdle()) ||
                                   Clock::now() - lastFlush > std::chrono::milliseconds(100))) {
                flush(false);
                lastFlush = Clock::now();
            }
        }
        q.finalize();
        flush(true);
    } catch (const CppSQLite3Exception& e) {
        ReportDatabaseError(dlg, e);
    }
    // The loader's buffers go.
    {
        std::lock_guard<std::mutex> guard(dlg->m_pendingLock);
        if (dlg->m_nPendingCount == 0) {
            std::string().swap(dlg->m_pendingLines);
            std::string().swap(dlg->m_pendingIds);
        }
    }
    // The frame's end and the buttons that depend on the list, in one message.
    if (framed)
        dlg->SendMessage(WM_ELEMENTS_LOADED);
    return 0;
}

LRESULT CHaldurArmDlg::OnElementsLoaded(WPARAM, LPARAM)
{
    EndLongOperation();
    UpdateInsertButton();
    return 0;
}

// ---- the values view ---------------------------------------------------------------

void CHaldurArmDlg::ShowElementValues()
{
    if (m_bAppendValues != 1)
        m_lbValues.ResetContent();
    const int caret = m_lbElements.GetCaretIndex();
    if (caret < 0 || caret >= m_nElements)
        return;
    const CString id = m_pElementIds[caret];
    const CString table = SqlIdent(m_strTable);

    CDC* dc = m_lbValues.GetDC();
    int widest = 0;
    try {
        // Declared types, as many as the table has columns.
        std::vector<CString> types;
        {
            CppSQLite3Query info = m_db.execQuery("PRAGMA table_info (" + table + ");");
            for (; !info.eof(); info.nextRow())
                types.push_back(info.getStringField(2, ""));
        }
        CppSQLite3Query q = m_db.execQuery("select * from " + table + " where  Id=" + SqlQuote(id) + ";");
        for (; !q.eof(); q.nextRow()) {
            if (CString(q.getStringField(0, "")).IsEmpty()) {
                m_lbValues.AddString(" ");
                continue;
            }
            for (int c = 0; c < q.numFields(); ++c) {
                CString name = q.fieldName(c);
                const CString stored = q.getStringField(c, "");
                const CString type = c < (int)types.size() ? types[c] : CString();
                CString value;
                if (IsForeignKey(name)) {
                    CString referenced = name.Mid(2);
                    if (name == "IdTax2" || name == "IdTax3")
                        referenced = "Tax";
                    CppSQLite3Query r = m_db.execQuery("select Description from " + SqlIdent(referenced) +
                                                       " where Id=" + SqlQuote(stored) + ";");
                    value = r.eof() ? CString() : m_targetFunctions.FromPrinterCharset(r.getStringField(0, ""));
                    name = name.Mid(2);
                } else {
                    value = m_targetFunctions.FromPrinterCharset(stored);
                    const bool isInteger = type == "INTEGER";
                    const bool isAmount = std::any_of(std::begin(kAmountColumns), std::end(kAmountColumns),
                                                      [&](const char* a) { return name == a; });
                    // Promotion is never shown, whatever its type and value.
                    if (m_strTable == "Payment" && name == "Promotion")
                        continue;
                    if (type == "BOOLEAN" && value == "0")
                        value.LoadString(IDS_NO);
                    else if (type == "BOOLEAN" && value == "1")
                        value.LoadString(IDS_YES);
                    else if (isInteger && isAmount && !value.IsEmpty() && value != "0") {
                        value = Amount(value);
                        if (m_strTable == "Modifier" && q.numFields() > 5 && CString(q.getStringField(5, "")) == "1")
                            value += " %";
                    } else if (m_strTable == "Payment" && name == "Exchange" && type == "FLOAT" && !value.IsEmpty())
                        continue;
                    else if (m_strTable == "Payment" && name == "Exchange" && isInteger && !value.IsEmpty() &&
                             m_nDbVersion <= 2)
                        continue;
                    else if (isInteger && ((m_strTable == "Company" && name == "Discount") ||
                                           (m_strTable == "Tax" && name == "Rate")))
                        value = Percentage(value);
                    else if (isInteger && name == "Password" && m_strTable == "Operator")
                        value = value.GetLength() < 4 ? CString('0', 4 - value.GetLength()) + value : value.Left(4);
                    else if ((m_strTable == "HeaderInt" || m_strTable == "Header2") &&
                             (name == "SizeY" || name == "SizeX"))
                        value = "x" + value;
                    else if (m_strTable == "Operator" && name == "CashDrawer" && value == "0")
                        value.LoadString(IDS_NO_CASH_DRAWER);
                }
                const CString line = ColumnLabel(name, 0) + " = " + value;
                m_lbValues.AddString(line);
                if (dc) {
                    CSize size;
                    GetTextExtentPoint32(dc->GetSafeHdc(), line, line.GetLength(), &size);
                    widest = std::max(widest, (int)size.cx);
                }
            }
        }
    } catch (const CppSQLite3Exception& e) {
        ReportDatabaseError(this, e);
    }
    m_lbValues.SetHorizontalExtent(widest - 70);
    if (dc)
        m_lbValues.ReleaseDC(dc);

    m_btnModify.EnableWindow(TRUE);
    m_btnDelete.EnableWindow(TRUE);

    CString text;
    const int sel = m_lbCategories.GetCurSel();
    if (sel >= 0)
        m_lbCategories.GetText(sel, text);
    const RowLimit* limit = LimitOfCategoryText(text);
    BOOL copyable = TRUE;
    if (limit) {
        try {
            const long long count =
                m_db.execScalar(CString("select count(*) from ") + SqlIdent(limit->table) + ";");
            copyable = count < limit->copyLimit;
        } catch (const CppSQLite3Exception& e) {
            ReportDatabaseError(this, e);
        }
    }
    m_btnCopy.EnableWindow(copyable);
}

// ---- element search ------------------------------------------------------------------

void CHaldurArmDlg::OnSearchElement()
{
    for (;;) {
        theApp.m_strCurrentTable = m_strTable;
        CReserchElement dlg(nullptr);
        dlg.m_strValue = m_strSearchValue;
        if (dlg.DoModal() != IDOK)
            return;
        m_strSearchColumn = theApp.m_strSearchColumn == "Id" ? "Id" : "Description";
        const CString searched = m_targetFunctions.ToPrinterString(dlg.m_strValue);
        CString condition;
        if (m_strSearchColumn == "Id" || theApp.m_bExactSearch == 1) {
            condition = SqlIdent(m_strSearchColumn) + " = " + SqlQuote(searched) + ";";
        } else {
            // Substring match: the typed text between "%", quoted as a whole.
            condition = SqlIdent(m_strSearchColumn) + " like " + SqlQuote("%" + searched + "%") + ";";
        }
        const CString table = SqlIdent(m_strTable);
        try {
            const int count = m_db.execScalar("select count(*) from " + table + " where  " + condition);
            if (count > 10) {
                CString text, caption;
                text.LoadString(IDS_TOO_MANY_RESULTS);
                caption.LoadString(IDS_PROGRAM_TITLE);
                if (MessageBox(text, caption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
                    m_strSearchValue = dlg.m_strValue;
                    continue;
                }
                m_strSearchValue.Empty();
                return;
            }
            std::vector<CString> found;
            {
                CppSQLite3Query q = m_db.execQuery("select Id from " + table + " where  " + condition);
                for (; !q.eof(); q.nextRow())
                    found.push_back(q.getStringField(0, ""));
            }
            if (found.empty()) {
                CString text, caption;
                text.LoadString(IDS_ELEMENT_NOT_FOUND);
                caption.LoadString(IDS_ERROR);
                MessageBox(text, caption, MB_OK | MB_ICONERROR);
                m_strSearchValue.Empty();
                return;
            }
            m_lbValues.ResetContent();
            m_bAppendValues = 1;
            m_lbElements.SetSel(-1, FALSE);
            for (const CString& id : found) {
                const int index = m_pElementIds.Find(id);
                if (index < 0)
                    continue;  // not loaded (a stopped load): nothing to select
                m_lbElements.SetSel(index, TRUE);
                m_lbElements.SetCaretIndex(index, TRUE);
                ShowElementValues();
                m_lbValues.AddString(CString('-', 72));
            }
        } catch (const CppSQLite3Exception& e) {
            ReportDatabaseError(this, e);
        }
        m_strSearchValue.Empty();
        m_bAppendValues = 0;
        return;
    }
}
