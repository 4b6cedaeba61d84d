// Modify through the main window: each element dialog opened on a row of a database
// file, only its description changed and OK; every other column must read back from
// the working copy (with the sqlite3 tool) as it was stored.
#include "browse_fixture.h"

#include "elemdlg2_res.h"
#include "testing/command.h"

#include <string>

using namespace browsetest;

namespace {

// Every column of row `id` of `table` but the Description, quoted with its type, as the
// sqlite3 tool reads it.
std::string RowWithoutDescription(const fs::path& db, const char* table, int id)
{
    CppSQLite3DB c;
    c.open(db.c_str());
    std::string columns;
    CppSQLite3Query q = c.execQuery(CString("PRAGMA table_info (") + table + ");");
    for (; !q.eof(); q.nextRow()) {
        const std::string name = q.getStringField(1);
        if (name == "Description")
            continue;
        // Builds, for columns Id and Currency, quote(Id)||'|'||quote(Currency). quote() puts text
        // in single quotes and leaves numbers bare, so a value stored back with a different type
        // reads differently.
        columns += (columns.empty() ? "" : "||'|'||") + std::string("quote(") + name + ")";
    }
    c.close();
    return RunCommand("sqlite3 '" + db.string() + "' \"select " + columns + " from " + table +
               " where Id = " + std::to_string(id) + ";\"");
}

std::string DescriptionOf(const fs::path& db, const char* table, int id)
{
    // The sqlite3 tool ends its output with a newline, which the expected "Nuova\n" includes.
    return RunCommand("sqlite3 '" + db.string() + "' \"select Description from " + std::string(table) +
               " where Id = " + std::to_string(id) + ";\"");
}

struct Case {
    UINT category;
    const char* table;
    int id;
    UINT dialog;
};

// Values that each dialog shows in a form of its own: amounts, percentages (one a
// surcharge), a rate, a short password, an unlisted cash drawer, sizes.
const char* const kRows =
    "update Payment set Currency = 'USD', Exchange = 1.5, MaxAmount = 1250, MaxChange = 5, IdRounding = 3, "
    "Credit = 1, Promotion = 4 where Id = 2;"
    "update Modifier set Value = 1250, MaxValue = 5000 where Id = 1;"
    "update Modifier set Percentage = 0, Value = 250, MaxValue = 7, IncAmount = 1 where Id = 2;"
    "update Tax set Rate = 2200 where Id = 1;"
    "update Operator set Password = 12, CashDrawer = 5, PrintDetails = 1 where Id = 1;"
    "update Customer set MaxBalance = 1250 where Id = 1;"
    "update Company set Discount = -1250 where Id = 1;"
    "update Agreement set Value = 350 where Id = 1;"
    "update HeaderInt set Italic = 1, Chars42 = 1, SizeY = 2, SizeX = 8 where Id = 1;"
    "update Header2 set Bold = 1, SizeY = 3 where Id = 1;";

class RoundTripTest : public BrowseTest {
protected:
    // A copy of the default database with the statements of `script` run in turn.
    fs::path Fixture(const char* name, const std::string& script)
    {
        const fs::path p = DefaultCopy(name);
        CppSQLite3DB c;
        c.open(p.c_str());
        size_t start = 0;
        // Splits the script at each ';' and runs each statement with its semicolon. A ';' inside a
        // quoted value would split a statement, and any text after the last ';' is never run.
        for (size_t end; (end = script.find(';', start)) != std::string::npos; start = end + 1)
            c.execDML(script.substr(start, end - start + 1).c_str());
        return p;
    }

    // Opens `file`, then for each case modifies its row's description only.
    void ModifyDescriptions(const fs::path& file, std::initializer_list<Case> cases, fs::path& work)
    {
        RunMainWindow([&](CHaldurArmDlg& dlg) {
            OpenFromDisk(dlg, file);
            work = std::string(VafxHostPath(dlg.m_strWorkPath));
            for (const Case& c : cases) {
                SelectCategory(dlg, Str(c.category));
                int index = -1;
                // Scans every loaded id with no break, so the last match wins. Index stays -1 when
                // the id is absent.
                for (int i = 0; i < dlg.m_nElements; ++i)
                    if (atoi(dlg.m_pElementIds[i]) == c.id)
                        index = i;
                // An ASSERT in a lambda returns only from the lambda, which here ends the
                // remaining cases of this run.
                ASSERT_GE(index, 0) << c.table;
                dlg.m_lbElements.SetSel(index, TRUE);
                dlg.m_lbElements.SetCaretIndex(index, FALSE);
                // Registers the callback for the dialog id before OnModifyElement opens it, so the
                // dialog is answered as soon as it appears.
                TestDriver::OnDialog(c.dialog, [](CDialog& d) {
                    TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "Nuova");
                    TestDriver::Click(&d, IDOK);
                });
                dlg.OnModifyElement();
                // Pumps pending messages so the modify finishes before the next category is
                // selected.
                TestDriver::Pump(10);
            }
        });
    }
};

} // namespace

TEST_F(RoundTripTest, EveryDialogWritesTheColumnsItDidNotChangeBackAsStored)
{
    const Case cases[] = {
        {IDS_PAYMENT, "Payment", 2, IDD_PAYMENT_MODIFIER},
        {IDS_MODIFIER, "Modifier", 1, IDD_MODIFIER_MODIFIER},
        {IDS_MODIFIER, "Modifier", 2, IDD_MODIFIER_MODIFIER},
        {IDS_VAT_RATE, "Tax", 1, IDD_TAX_MODIFIER},
        {IDS_OPERATOR, "Operator", 1, IDD_OPERATOR_MODIFIER},
        {IDS_CUSTOMER, "Customer", 1, IDD_CUSTOMER_MODIFIER},
        {IDS_COMPANY, "Company", 1, IDD_COMPANY_MODIFIER},
        {IDS_AGREEMENT, "Agreement", 1, IDD_AGREEMENT_MODIFIER},
        {IDS_HEADING, "HeaderInt", 1, IDD_HEADERINT_MODIFIER},
        {IDS_INVOICE_HEADING, "Header2", 1, IDD_HEADERINT_MODIFIER},
    };
    // Every row is read before the main window opens the file, so the later reads of the working
    // copy compare against what the database first held.
    const fs::path file = Fixture("v6.db", kRows);
    std::vector<std::string> before;
    for (const Case& c : cases)
        before.push_back(RowWithoutDescription(file, c.table, c.id));

    fs::path work;
    ModifyDescriptions(file,
                       {cases[0], cases[1], cases[2], cases[3], cases[4], cases[5], cases[6], cases[7], cases[8],
                        cases[9]},
                       work);
    ASSERT_FALSE(work.empty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(DescriptionOf(work, c.table, c.id), "Nuova\n") << c.table << " " << c.id;
        EXPECT_EQ(RowWithoutDescription(work, c.table, c.id), before[i]) << c.table << " " << c.id;
    }
    // No message box appeared, so no dialog refused its own stored values.
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
}

TEST_F(RoundTripTest, OlderVersionsKeepTheCustomersNewerColumnsAndThePaymentRateInThousandths)
{
    // Version 5: the customer's third address and second tax number stay as stored.
    // Version 2: the exchange rate is an integer number of thousandths.
    const fs::path v5 = Fixture("v5.db", "PRAGMA user_version = 5;");
    // Rebuilds Payment with Exchange declared INTEGER, copies the rows across, and stores the rate
    // as 1250 thousandths.
    const fs::path v2 = Fixture(
        "v2.db",
        "alter table Payment rename to PaymentOld;"
        "create table Payment (Id INTEGER PRIMARY KEY, Description VARCHAR(28), Currency VARCHAR(4) default 'EUR', "
        "Exchange INTEGER, MaxAmount INTEGER, MaxChange INTEGER, IdRounding INTEGER NOT NULL "
        "references Rounding(Id), ExtConfirmation BOOLEAN default 0, OpenCashDrawer BOOLEAN default 0, "
        "UpdateCashInDrawer BOOLEAN default 1, UpdateCorrespondingNotTaken BOOLEAN default 0, "
        "AllowChangeCalculation BOOLEAN default 1, AlreadyTaken BOOLEAN default 0, Credit BOOLEAN default 0, "
        "Agreement BOOLEAN default 0, ManagerKeyRequired BOOLEAN default 0, SubtotalRequired BOOLEAN default 0, "
        "AllowNegativeTransaction BOOLEAN default 0, AllowMixedPayment BOOLEAN default 1, Promotion INTEGER);"
        "insert into Payment select * from PaymentOld;"
        "drop table PaymentOld;"
        "update Payment set Exchange = 1250 where Id = 2;"
        "PRAGMA user_version = 2;");
    const std::string customer = RowWithoutDescription(v5, "Customer", 1);
    const std::string payment = RowWithoutDescription(v2, "Payment", 2);
    // quote() prints an integer without quotes, so |1250| shows that the rate is stored as an
    // integer and not as text.
    ASSERT_NE(payment.find("|1250|"), std::string::npos) << payment;

    fs::path work5, work2;
    ModifyDescriptions(v5, {{IDS_CUSTOMER, "Customer", 1, IDD_CUSTOMER_MODIFIER}}, work5);
    EXPECT_EQ(DescriptionOf(work5, "Customer", 1), "Nuova\n");
    EXPECT_EQ(RowWithoutDescription(work5, "Customer", 1), customer);

    ModifyDescriptions(v2, {{IDS_PAYMENT, "Payment", 2, IDD_PAYMENT_MODIFIER}}, work2);
    EXPECT_EQ(DescriptionOf(work2, "Payment", 2), "Nuova\n");
    EXPECT_EQ(RowWithoutDescription(work2, "Payment", 2), payment);
    EXPECT_TRUE(TestDriver::MessageBoxes().empty());
}
