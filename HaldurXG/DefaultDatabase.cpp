// Creation of a complete printer database from the new-database settings.
#include "stdafx.h"

#include "DbSchema.h"
#include "HaldurArm.h"
#include "ProductTargetFunctions.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

// Statements per committed batch: large enough that a batch costs one write of the
// file, small enough that a failure or a stop loses little time.
constexpr int kBatchStatements = 4096;

// The fixed rows of the generated tables' neighbours, in the order they are written.
const char* const kFixedNetwork[] = {"ProEmail", "ProNetAddress"};
// These tables are written after the ProPrinterName row, which CreateDefaultDatabase inserts
// itself from the printer name setting.
const char* const kFixedNetworkAfterName[] = {"ProSMTPServer", "ProUDPClient", "ProUDPServer", "ProZeroingSequence"};
// These tables are written last, each through GetPrinterRowStatements, which picks the rows for
// the chosen protocol and model.
const char* const kFixedLookups[] = {
    "Rounding",        "_Boolean",        "_CDVoltage",     "_Com0",       "_Com1",          "_Com2",
    "_Com4",           "_Com5",           "_Vornel",        "_Header2LinesNr", "_HeaderLinesNr", "_HeaderType",
    "_JournalMode",    "_OperatorMode",   "_PrintDensity",  "_PrintSize",  "_PrintSpeed",    "_Protocol",
    "_ProtocolBaudRate", "_Visibility",   "OptDisplaying",  "OptPrintingInt", "OptWorking",  "TableNames"};

// An amount, percentage or number of the settings (decimal digits, "-" allowed in
// front): empty is 0; anything else that is no decimal number is refused as the
// statement holding it would have been.
sqlite3_int64 SettingNumber(const CString& text, const char* what)
{
    if (text.IsEmpty())
        return 0;
    const char* s = text.GetString();
    // One leading '-' is skipped before the digit test. digits starts false when nothing follows,
    // and any non-digit makes it false, so "-", "1,5" and "-1-2" are all refused.
    const char* p = (*s == '-') ? s + 1 : s;
    bool digits = *p != '\0';
    for (const char* q = p; *q; ++q)
        digits = digits && *q >= '0' && *q <= '9';
    errno = 0;
    char* end = nullptr;
    // strtoll runs only on pure digit text. errno is cleared before it, so ERANGE means the value
    // does not fit in a long long, as with twenty nines.
    const long long value = digits ? std::strtoll(s, &end, 10) : 0;
    if (!digits || errno == ERANGE) {
        CString message;
        message.Format("The setting %s is not a decimal number: %s", what, s);
        // SQLITE_MISMATCH inside a CppSQLite3Exception lets a bad setting travel the same path as
        // a failed statement. CreateDefaultDatabase commits what ran and rethrows it.
        throw CppSQLite3Exception(SQLITE_MISMATCH, message);
    }
    return (sqlite3_int64)value;
}

// The row number is appended after a space, so ("Unit", 2) gives "Unit 2".
CString Numbered(const CString& description, int n)
{
    CString s;
    s.Format("%s %d", description.GetString(), n);
    return s;
}

// Runs the statements of one creation: the stop test before and the step after each,
// in transactions committed every kBatchStatements statements.
class Creation {
public:
    // The step function is held by reference, so the caller's function object must outlive the
    // Creation. A null pStop turns the stop check off.
    Creation(CppSQLite3DB& db, const std::function<void()>& step, int* pStop)
        : m_db(db), m_step(step), m_pStop(pStop)
    {
    }

    // FALSE when the user confirmed the abort (the open batch is committed).
    bool Exec(const char* sql)
    {
        // BeforeStatement may ask the abort question and opens the batch transaction, so it must
        // run before the statement.
        if (!BeforeStatement())
            return false;
        // When execDML throws, AfterStatement is skipped, so the failed statement neither counts
        // towards the batch nor steps the progress.
        m_db.execDML(sql);
        AfterStatement();
        return true;
    }
    bool Exec(CppSQLite3Statement& stmt)
    {
        if (!BeforeStatement())
            return false;
        // The compiled statement keeps no row state of its own here. Every caller binds all
        // parameters again before each call.
        stmt.execDML();
        AfterStatement();
        return true;
    }

    // Commits what ran; after a failure also, as far as SQLite kept the transaction.
    void Commit()
    {
        // With no open transaction nothing is sent, so calling Commit twice is harmless, for
        // example at the batch limit and again at the end.
        if (!m_bInTransaction)
            return;
        // The flag is cleared before the commit, so a commit that throws is not tried again by
        // CommitAfterFailure.
        m_bInTransaction = false;
        m_db.execDML("commit;");
    }
    void CommitAfterFailure() noexcept
    {
        // Any exception is swallowed here so the caller can rethrow the error that actually
        // stopped the creation.
        try {
            Commit();
        } catch (...) {
            // A full disk or an I/O error may have rolled the open batch back already.
        }
    }

private:
    bool BeforeStatement()
    {
        // The stop flag may be set elsewhere while the creation runs, hence atomic_ref and acquire
        // ordering. Only the value 1 means a stop was requested.
        if (m_pStop && std::atomic_ref<int>(*m_pStop).load(std::memory_order_acquire) == 1) {
            // The question waits for the user: what ran so far is kept in the file.
            Commit();
            CString text, caption;
            text.LoadString(IDS_CONFIRM_CREATION_ABORT);
            caption.LoadString(IDS_PROGRAM_TITLE);
            // Without an application object or main window, the box has no owner.
            CWnd* owner = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
            const int answer = ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, caption,
                                            MB_YESNO | MB_ICONEXCLAMATION);
            // Yes ends the creation with the batch already committed. No clears the flag so the
            // next statement goes on without asking again.
            if (answer == IDYES)
                return false;
            std::atomic_ref<int>(*m_pStop).store(0, std::memory_order_release);
        }
        // A new batch begins on the first statement after a commit and resets the statement
        // counter.
        if (!m_bInTransaction) {
            m_db.execDML("begin;");
            m_bInTransaction = true;
            m_nInBatch = 0;
        }
        return true;
    }
    void AfterStatement()
    {
        // Once kBatchStatements statements have run, the batch is committed and the next statement
        // begins another one. The step, such as a progress bar tick, follows every statement that
        // succeeded.
        if (++m_nInBatch >= kBatchStatements)
            Commit();
        if (m_step)
            m_step();
    }

    CppSQLite3DB& m_db;
    // This refers to the caller's function object and is not a copy of it.
    const std::function<void()>& m_step;
    int* m_pStop;
    // Tells Commit whether a begin is outstanding. m_nInBatch counts the statements since that
    // begin.
    bool m_bInTransaction = false;
    int m_nInBatch = 0;
};

// Heading tables always get at least their fixed number of lines. HeadingRows(3, 9) is 9 and
// HeadingRows(12, 9) is 12.
int HeadingRows(int count, int fixed)
{
    return count > fixed ? count : fixed;
}

} // namespace

int CProductTargetFunctions::CountCreationSteps(const CHaldurArmApp& s)
{
    // Negative counts add nothing, matching loops that run from 1 to the count. The 15 fixed
    // heading rows are taken out of 331 and added back through HeadingRows, so a Header2 count of
    // 12 adds 12 rather than 9.
    auto rows = [](int count) { return count > 0 ? count : 0; };
    // 49 statements of phase 0 and 282 fixed rows, of which 9 Header2 and 6 HeaderInt.
    return 331 - 15 + HeadingRows(s.m_nNewHeader2Count, 9) + HeadingRows(s.m_nNewHeaderIntCount, 6) +
           rows(s.m_nNewAgreementCount) + rows(s.m_nNewCompanyCount) + rows(s.m_nNewCustomerCount) +
           rows(s.m_nNewDepartmentCount) + rows(s.m_nNewDeptGroupCount) + rows(s.m_nNewOperatorCount) +
           rows(s.m_nNewPluCount) + rows(s.m_nNewRemotePrinterCount) + rows(s.m_nNewTaxCount) +
           rows(s.m_nNewTaxGroupCount) + rows(s.m_nNewUnitCount);
}

int CProductTargetFunctions::CreateDefaultDatabase(CppSQLite3DB& db, CProgressCtrl& progress, int* pStop)
{
    // The settings are read from the running application object.
    const auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    // The step checks the progress control's window on every call, so it does nothing once the
    // control has no window.
    std::function<void()> step = [&progress] {
        if (progress.GetSafeHwnd())
            progress.StepIt();
    };
    // Returns 1 when everything was written and 0 when the user confirmed the abort. Setting and
    // database errors leave as exceptions.
    return CreateDefaultDatabase(db, *app, step, pStop);
}

int CProductTargetFunctions::CreateDefaultDatabase(CppSQLite3DB& db, const CHaldurArmApp& s,
                                                   const std::function<void()>& step, int* pStop)
{
    // One Creation carries the transaction and the stop state through all phases, so a batch can
    // span several tables.
    Creation run(db, step, pStop);
    try {
        // Phase 0: the tables and the format version.
        for (const PrinterTableDef& t : GetPrinterTables())
            if (!run.Exec(t.createStatement))
                return 0;
        // The version statement counts as one step of phase 0, like each create statement.
        if (!run.Exec(GetPrinterVersionStatement()))
            return 0;

        // Writes one table's fixed rows for the chosen protocol and printer model. It returns
        // false as soon as the user aborts.
        auto fixedRows = [&](const char* table) {
            for (const CString& sql : GetPrinterRowStatements(table, s.m_nNewProtocol, s.m_nNewPrinterModel))
                if (!run.Exec(sql))
                    return false;
            return true;
        };
        // Every text setting passes through ToPrinterString before it is bound.
        auto text = [&](const CString& setting) { return ToPrinterString(setting); };

        // Phase 1: Agreement (n, 'd n', IdCompany 1, value).
        {
            // Each phase compiles one insert and binds every parameter again for each row. Ids run
            // from 1 to the count, so a count of 0 or less writes no rows.
            CppSQLite3Statement st = db.compileStatement("insert into Agreement values (?, ?, ?, ?);");
            const CString d = text(s.m_strNewAgreementDescription);
            // Numbers are checked before the first row, so a bad setting throws before any row of
            // this table is written.
            const sqlite3_int64 value = SettingNumber(s.m_strNewAgreementValue, "Agreement Value");
            for (int n = 1; n <= s.m_nNewAgreementCount; ++n) {
                st.bind(1, n);
                st.bind(2, Numbered(d, n));
                // Every agreement points at company 1.
                st.bind(3, 1);
                st.bind(4, value);
                if (!run.Exec(st))
                    return 0;
            }
        }
        // Phase 2: Company.
        {
            CppSQLite3Statement st = db.compileStatement("insert into Company values (?, ?, ?, ?, ?, ?);");
            const CString d = text(s.m_strNewCompanyDescription);
            const CString a1 = text(s.m_strNewCompanyAddress1), a2 = text(s.m_strNewCompanyAddress2);
            const CString tax = text(s.m_strNewCompanyTaxNumber);
            const sqlite3_int64 discount = SettingNumber(s.m_strNewCompanyDiscount, "Company Discount");
            for (int n = 1; n <= s.m_nNewCompanyCount; ++n) {
                st.bind(1, n);
                st.bind(2, Numbered(d, n));
                st.bind(3, a1);
                st.bind(4, a2);
                st.bind(5, tax);
                st.bind(6, discount);
                if (!run.Exec(st))
                    return 0;
            }
        }
        // Phase 3: Customer (IdTax 1).
        {
            CppSQLite3Statement st = db.compileStatement("insert into Customer values (?, ?, ?, ?, ?, ?, ?, ?, ?);");
            const CString d = text(s.m_strNewCustomerDescription);
            const CString a1 = text(s.m_strNewCustomerAddress1), a2 = text(s.m_strNewCustomerAddress2);
            const CString a3 = text(s.m_strNewCustomerAddress3);
            const CString tax = text(s.m_strNewCustomerTaxNumber), tax2 = text(s.m_strNewCustomerTaxNumber2);
            const sqlite3_int64 balance = SettingNumber(s.m_strNewCustomerMaxBalance, "Customer MaxBalance");
            for (int n = 1; n <= s.m_nNewCustomerCount; ++n) {
                st.bind(1, n);
                st.bind(2, Numbered(d, n));
                st.bind(3, a1);
                st.bind(4, a2);
                st.bind(5, tax);
                st.bind(6, 1);
                st.bind(7, balance);
                // The third address line and the second tax number are the last two columns, after
                // the balance.
                st.bind(8, a3);
                st.bind(9, tax2);
                if (!run.Exec(st))
                    return 0;
            }
        }
        // Phase 4: Department (units, taxes, group and remote printer 1).
        {
            // Parameter order: id, description, five amounts, four literal 1s, five flags, then
            // two more literal 1s.
            CppSQLite3Statement st = db.compileStatement(
                "insert into Department values (?, ?, ?, ?, ?, ?, ?, 1, 1, 1, 1, ?, ?, ?, ?, ?, 1, 1);");
            const CString d = text(s.m_strNewDepartmentDescription);
            const sqlite3_int64 amounts[] = {
                SettingNumber(s.m_strNewDepartmentPriceLevel1, "Department PriceLevel1"),
                SettingNumber(s.m_strNewDepartmentPriceLevel2, "Department PriceLevel2"),
                SettingNumber(s.m_strNewDepartmentPriceLevel3, "Department PriceLevel3"),
                SettingNumber(s.m_strNewDepartmentMinPrice, "Department MinPrice"),
                SettingNumber(s.m_strNewDepartmentMaxPrice, "Department MaxPrice")};
            // Each flag is reduced to 0 or 1, whatever nonzero value the setting holds.
            const int flags[] = {s.m_nNewDepartmentDiscountable ? 1 : 0, s.m_nNewDepartmentQuantityRequired ? 1 : 0,
                                 s.m_nNewDepartmentFixedPriceMenu ? 1 : 0, s.m_nNewDepartmentSingleItem ? 1 : 0,
                                 s.m_nNewDepartmentDescriptive ? 1 : 0};
            for (int n = 1; n <= s.m_nNewDepartmentCount; ++n) {
                st.bind(1, n);
                st.bind(2, Numbered(d, n));
                // Parameter numbers count only the ? marks, so the flags start at 8 even though
                // they are the twelfth column.
                for (int i = 0; i < 5; ++i)
                    st.bind(3 + i, amounts[i]);
                for (int i = 0; i < 5; ++i)
                    st.bind(8 + i, flags[i]);
                if (!run.Exec(st))
                    return 0;
            }
        }
        // Phase 5: DeptGroup.
        {
            CppSQLite3Statement st = db.compileStatement("insert into DeptGroup values (?, ?);");
            const CString d = text(s.m_strNewDeptGroupDescription);
            for (int n = 1; n <= s.m_nNewDeptGroupCount; ++n) {
                st.bind(1, n);
                st.bind(2, Numbered(d, n));
                if (!run.Exec(st))
                    return 0;
            }
        }
        // Phases 6 and 7: the headings, the counted rows with the page's choices, then
        // empty rows up to the table's fixed number of lines.
        struct Heading {
            const char* sql;
            int fixed;
            int count;
            // This refers into the settings object, which outlives the loop.
            const CString& description;
            int italic, bold, chars42, sizeY, sizeX;
        };
        // Header2 has 9 fixed lines and HeaderInt 6, the same numbers CountCreationSteps allows
        // for.
        const Heading headings[] = {
            {"insert into Header2 values (?, ?, ?, ?, ?, ?, ?);", 9, s.m_nNewHeader2Count, s.m_strNewHeader2Description,
             s.m_nNewHeader2Italic, s.m_nNewHeader2Bold, s.m_nNewHeader2Chars42, s.m_nNewHeader2SizeY,
             s.m_nNewHeader2SizeX},
            {"insert into HeaderInt values (?, ?, ?, ?, ?, ?, ?);", 6, s.m_nNewHeaderIntCount,
             s.m_strNewHeaderIntDescription, s.m_nNewHeaderIntItalic, s.m_nNewHeaderIntBold,
             s.m_nNewHeaderIntChars42, s.m_nNewHeaderIntSizeY, s.m_nNewHeaderIntSizeX},
        };
        for (const Heading& h : headings) {
            CppSQLite3Statement st = db.compileStatement(h.sql);
            const CString d = text(h.description);
            const int rows = HeadingRows(h.count, h.fixed);
            for (int n = 1; n <= rows; ++n) {
                const bool counted = n <= h.count;
                st.bind(1, n);
                // Every counted line gets the same description, without a number.
                st.bind(2, counted ? d.GetString() : "");
                st.bind(3, counted ? (h.italic ? 1 : 0) : 0);
                st.bind(4, counted ? (h.bold ? 1 : 0) : 0);
                st.bind(5, counted ? (h.chars42 ? 1 : 0) : 0);
                // Sizes are stored one higher than the settings, so a setting of 0 is written as
                // 1, the value the blank lines get.
                st.bind(6, counted ? h.sizeY + 1 : 1);
                st.bind(7, counted ? h.sizeX + 1 : 1);
                if (!run.Exec(st))
                    return 0;
            }
        }
        // Phase 8: Modifier.
        if (!fixedRows("Modifier"))
            return 0;
        // Phase 9: Operator (password as a number, cash drawer as its list position).
        {
            CppSQLite3Statement st = db.compileStatement("insert into Operator values (?, ?, ?, ?, ?);");
            const CString d = text(s.m_strNewOperatorDescription);
            // The password is parsed as a number, so leading zeros typed in the setting are not
            // kept.
            const sqlite3_int64 password = SettingNumber(s.m_strNewOperatorPassword, "Operator Password");
            for (int n = 1; n <= s.m_nNewOperatorCount; ++n) {
                st.bind(1, n);
                st.bind(2, Numbered(d, n));
                st.bind(3, password);
                st.bind(4, s.m_nNewOperatorCashDrawer);
                st.bind(5, s.m_nNewOperatorPrintDetails ? 1 : 0);
                if (!run.Exec(st))
                    return 0;
            }
        }
        // Phase 10: Payment.
        if (!fixedRows("Payment"))
            return 0;
        // Phase 11: Plu (IdDepartment 1).
        {
            CppSQLite3Statement st = db.compileStatement("insert into Plu values (?, ?, ?, ?, ?, 1, ?, ?);");
            const CString d = text(s.m_strNewPluDescription);
            const sqlite3_int64 p1 = SettingNumber(s.m_strNewPluPriceLevel1, "Plu PriceLevel1");
            const sqlite3_int64 p2 = SettingNumber(s.m_strNewPluPriceLevel2, "Plu PriceLevel2");
            const sqlite3_int64 p3 = SettingNumber(s.m_strNewPluPriceLevel3, "Plu PriceLevel3");
            for (int n = 1; n <= s.m_nNewPluCount; ++n) {
                st.bind(1, n);
                st.bind(2, Numbered(d, n));
                st.bind(3, p1);
                st.bind(4, p2);
                st.bind(5, p3);
                st.bind(6, s.m_nNewPluSingleItem ? 1 : 0);
                st.bind(7, s.m_nNewPluDescriptive ? 1 : 0);
                if (!run.Exec(st))
                    return 0;
            }
        }
        // Phases 12 to 18: the network tables with the printer name.
        for (const char* table : kFixedNetwork)
            if (!fixedRows(table))
                return 0;
        {
            // A single ProPrinterName row with id 1 carries the printer name. Its other two values
            // are fixed in the statement.
            CppSQLite3Statement st = db.compileStatement("insert into ProPrinterName values (1, ?, 65535, 1023);");
            st.bind(1, text(s.m_strNewPrinterName));
            if (!run.Exec(st))
                return 0;
        }
        for (const char* table : kFixedNetworkAfterName)
            if (!fixedRows(table))
                return 0;
        // Phases 19 to 22: RemotePrinter, Tax (description not numbered, IdTaxGroup 1),
        // TaxGroup, Unit (description not numbered).
        {
            CppSQLite3Statement st = db.compileStatement("insert into RemotePrinter values (?, ?);");
            const CString d = text(s.m_strNewRemotePrinterDescription);
            for (int n = 1; n <= s.m_nNewRemotePrinterCount; ++n) {
                st.bind(1, n);
                st.bind(2, Numbered(d, n));
                if (!run.Exec(st))
                    return 0;
            }
        }
        {
            CppSQLite3Statement st = db.compileStatement("insert into Tax values (?, ?, ?, 1);");
            const CString d = text(s.m_strNewTaxDescription);
            const sqlite3_int64 rate = SettingNumber(s.m_strNewTaxRate, "Tax Rate");
            for (int n = 1; n <= s.m_nNewTaxCount; ++n) {
                st.bind(1, n);
                // Every Tax row gets the same description and rate.
                st.bind(2, d);
                st.bind(3, rate);
                if (!run.Exec(st))
                    return 0;
            }
        }
        {
            CppSQLite3Statement st = db.compileStatement("insert into TaxGroup values (?, ?);");
            const CString d = text(s.m_strNewTaxGroupDescription);
            for (int n = 1; n <= s.m_nNewTaxGroupCount; ++n) {
                st.bind(1, n);
                st.bind(2, Numbered(d, n));
                if (!run.Exec(st))
                    return 0;
            }
        }
        {
            CppSQLite3Statement st = db.compileStatement("insert into Unit values (?, ?);");
            const CString d = text(s.m_strNewUnitDescription);
            for (int n = 1; n <= s.m_nNewUnitCount; ++n) {
                st.bind(1, n);
                st.bind(2, d);
                if (!run.Exec(st))
                    return 0;
            }
        }
        // Phases 23 to 46: Rounding, the lookup tables, the check values, the option
        // rows chosen by protocol and model, and TableNames.
        for (const char* table : kFixedLookups)
            if (!fixedRows(table))
                return 0;
        // This commits the last, partial batch. Without it, those rows would stay in an open
        // transaction.
        run.Commit();
    } catch (...) {
        // Commits whatever SQLite still holds of the open batch, then rethrows the original
        // exception unchanged.
        run.CommitAfterFailure();
        throw;
    }
    return 1;
}
