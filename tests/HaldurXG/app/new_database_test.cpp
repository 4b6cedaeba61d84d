// Creation of a new printer database from the new-database settings: its content, its
// progress steps, the stop question and what a failure leaves behind.
#include "stdafx.h"

#include "DbSchema.h"
#include "DbValidation.h"
#include "HaldurArm.h"
#include "testing/tempdir.h"
#include "HaldurArmDlg.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class NewDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = MakeTestFolder("haldur-newdb");
        ASSERT_FALSE(m_folder.empty());
        theApp.SetThreadLanguage();
        CHaldurArmDlg::SetWizardDefaults();
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::string File(const char* name) const { return m_folder + "/" + name; }

    // Runs the creation into a new file; stopAfter > 0 sets the stop flag after that many
    // steps. Returns the result; *steps receives the number of steps made.
    int Create(const std::string& path, int* steps = nullptr, int stopAfter = 0, std::vector<std::string>* trace = nullptr)
    {
        CppSQLite3DB db;
        db.open(path.c_str());
        int stop = 0, made = 0;
        std::function<void()> step = [&] {
            if (++made == stopAfter)
                stop = 1;
        };
        CProductTargetFunctions functions;
        CppSQLite3DB::clearTrace();
        CppSQLite3DB::setTraceEnabled(trace != nullptr);
        const int result = functions.CreateDefaultDatabase(db, theApp, step, &stop);
        CppSQLite3DB::setTraceEnabled(false);
        if (trace) {
            for (const std::string& sql : db.statementTrace())
                if (sql != "begin;" && sql != "commit;")
                    trace->push_back(sql);
        }
        if (steps)
            *steps = made;
        return result;
    }

    static std::vector<std::string> Rows(CppSQLite3DB& db, const char* table)
    {
        std::vector<std::string> rows;
        CString sql;
        sql.Format("select * from %s order by rowid;", SqlIdent(table).GetString());
        for (CppSQLite3Query q = db.execQuery(sql); !q.eof(); q.nextRow()) {
            std::string row;
            for (int c = 0; c < q.numFields(); ++c)
                row += std::string(q.getStringField(c, "<null>")) + "|";
            rows.push_back(row);
        }
        return rows;
    }

    std::string m_folder;
};

} // namespace

TEST_F(NewDatabaseTest, DefaultsGiveACompleteValidDatabaseWithThePartsRowsAndSteps)
{
    theApp.m_strNewAgreementDescription = "Nome dell'agenzia";
    theApp.m_strNewCustomerMaxBalance = "";  // left empty on the page
    theApp.m_nNewProtocol = 1;
    theApp.m_nNewPrinterModel = 2;
    int steps = 0;
    ASSERT_EQ(Create(File("new.db"), &steps), 1);
    EXPECT_EQ(steps, 342);
    EXPECT_EQ(steps, CProductTargetFunctions::CountCreationSteps(theApp));

    CppSQLite3DB db;
    db.open(File("new.db").c_str());
    EXPECT_EQ(db.execScalar("PRAGMA user_version;"), 6);
    EXPECT_EQ(db.execScalar("select count(*) from sqlite_master where type = 'table';"), 48);
    EXPECT_EQ(ValidatePrinterDatabase(db), 5);

    const struct {
        const char* table;
        int rows;
    } counts[] = {{"Agreement", 1}, {"Company", 1}, {"Customer", 1},  {"Department", 1}, {"DeptGroup", 1},
                  {"Header2", 9},   {"HeaderInt", 6}, {"Modifier", 8}, {"Operator", 1},   {"Payment", 21},
                  {"Plu", 1},       {"RemotePrinter", 1}, {"Tax", 1},  {"TaxGroup", 1},   {"Unit", 1},
                  {"TableNames", 48}, {"_Visibility", 20}, {"OptWorking", 23}, {"OptPrintingInt", 19}};
    for (const auto& c : counts)
        EXPECT_EQ(Rows(db, c.table).size(), (size_t)c.rows) << c.table;

    // Texts once, as typed; numbered where the table numbers them; an empty amount is 0.
    EXPECT_EQ(Rows(db, "Agreement")[0], "1|Nome dell'agenzia 1|1|0|");
    EXPECT_EQ(Rows(db, "Customer")[0],
              "1|Nome cliente 1|Primo indirizzo|Secondo indirizzo|1234567890|1|0|Terzo indirizzo|1234567890123456|");
    EXPECT_EQ(Rows(db, "Header2")[0], "1|Nome intestazione fattura|0|0|0|1|1|");
    EXPECT_EQ(Rows(db, "Header2")[8], "9||0|0|0|1|1|");
    EXPECT_EQ(Rows(db, "Tax")[0], "1|Nome aliquota IVA|0|1|");
    EXPECT_EQ(Rows(db, "Operator")[0], "1|Nome operatore 1|3958|0|0|");
    EXPECT_EQ(Rows(db, "ProPrinterName")[0], "1|AA|65535|1023|");
    EXPECT_EQ(theApp.m_strNewCustomerMaxBalance, "") << "the setting itself stays empty";

    // The fixed rows, the option values of protocol and model included, are those of the
    // schema module for the same choices.
    CppSQLite3DB reference;
    reference.open(File("reference.db").c_str());
    BuildPrinterDatabase(reference, "AA", 1, 2);
    for (const char* table : GetPrinterFilledTables())
        EXPECT_EQ(Rows(db, table), Rows(reference, table)) << table;
}

TEST_F(NewDatabaseTest, CountsBeyondTheHeadingLinesAndTheirOwnChoicesAndHugeCounts)
{
    theApp.m_nNewHeader2Count = 12;
    theApp.m_nNewHeaderIntCount = 6;
    theApp.m_nNewHeaderIntBold = 1;
    theApp.m_nNewHeaderIntSizeY = 2;
    theApp.m_nNewPluCount = 50000;
    theApp.m_strNewPluPriceLevel2 = "150";
    theApp.m_strNewCompanyDiscount = "-250";
    int steps = 0;
    ASSERT_EQ(Create(File("big.db"), &steps), 1);
    EXPECT_EQ(steps, 331 + 10 + 50000 + 3);
    CppSQLite3DB db;
    db.open(File("big.db").c_str());
    EXPECT_EQ(Rows(db, "Header2").size(), 12u);
    EXPECT_EQ(Rows(db, "Header2")[11], "12|Nome intestazione fattura|0|0|0|1|1|");
    EXPECT_EQ(Rows(db, "HeaderInt")[5], "6|Nome intestazione|0|1|0|3|1|");
    EXPECT_EQ(db.execScalar("select count(*) from Plu;"), 50000);
    EXPECT_EQ(Rows(db, "Plu")[49999], "50000|Nome PLU 50000|0|150|0|1|0|0|");
    EXPECT_EQ(db.execScalar("select Discount from Company;"), -250);
    EXPECT_EQ(ValidatePrinterDatabase(db), 5);
}

TEST_F(NewDatabaseTest, StopAnsweredNoGoesOnWithThePendingStatementAndYesLeavesThePartialFile)
{
    std::vector<std::string> whole, resumed;
    ASSERT_EQ(Create(File("whole.db"), nullptr, 0, &whole), 1);

    TestDriver::AnswerMessageBoxes({IDNO});
    ASSERT_EQ(Create(File("resumed.db"), nullptr, 60, &resumed), 1);
    EXPECT_EQ(resumed, whole) << "no statement skipped or repeated";
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::MessageBoxes()[0].text,
              "L'interruzione del processo di creazione rende il database inutilizzabile. Confermare l'interruzione?");
    EXPECT_EQ(TestDriver::MessageBoxes()[0].caption, "Razaza DU");
    EXPECT_EQ(TestDriver::MessageBoxes()[0].type & 0xF0, (UINT)MB_ICONEXCLAMATION);

    // Yes after 60 statements: the tables, the five one-row tables and six heading lines.
    TestDriver::AnswerMessageBoxes({IDYES});
    ASSERT_EQ(Create(File("partial.db"), nullptr, 60), 0);
    CppSQLite3DB db;
    db.open(File("partial.db").c_str());
    EXPECT_EQ(db.execScalar("select count(*) from sqlite_master where type = 'table';"), 48);
    EXPECT_EQ(db.execScalar("select count(*) from DeptGroup;"), 1);
    EXPECT_EQ(db.execScalar("select count(*) from Header2;"), 6);
    EXPECT_EQ(db.execScalar("select count(*) from HeaderInt;"), 0);
}

// A statement that fails raises the wrapper's error; the rows before it are kept.
TEST_F(NewDatabaseTest, AFailingStatementKeepsWhatRanBeforeIt)
{
    theApp.m_strNewCustomerMaxBalance = "12,50";  // not a number: the pages never store this
    EXPECT_THROW(Create(File("failed.db")), CppSQLite3Exception);
    CppSQLite3DB db;
    db.open(File("failed.db").c_str());
    EXPECT_EQ(db.execScalar("select count(*) from Company;"), 1);
    EXPECT_EQ(db.execScalar("select count(*) from Customer;"), 0);

    // Into a file that already holds one of the tables.
    CppSQLite3DB taken;
    taken.open(File("taken.db").c_str());
    taken.execDML("create table Payment (Id INTEGER PRIMARY KEY);");
    taken.close();
    EXPECT_THROW(Create(File("taken.db")), CppSQLite3Exception);
    db.open(File("taken.db").c_str());
    EXPECT_EQ(db.execScalar("select count(*) from sqlite_master where type = 'table';"), 14);
}

// The set's default database, made by the build beside the program, is the creation of
// the defaults: complete and valid.
TEST_F(NewDatabaseTest, TheBuiltDefaultDatabaseIsTheDefaultsCreation)
{
    ASSERT_TRUE(std::filesystem::exists(HALDUR_DEFAULT_DB));
    CppSQLite3DB db;
    db.open(HALDUR_DEFAULT_DB);
    EXPECT_EQ(db.execScalar("PRAGMA user_version;"), 6);
    EXPECT_EQ(ValidatePrinterDatabase(db), 5);
    ASSERT_EQ(Create(File("defaults.db")), 1);
    CppSQLite3DB made;
    made.open(File("defaults.db").c_str());
    for (const PrinterTableDef& t : GetPrinterTables())
        EXPECT_EQ(Rows(db, t.name), Rows(made, t.name)) << t.name;
}
