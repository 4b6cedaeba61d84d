/*
 * Tests for the printer database that BuildPrinterDatabase creates. The fixture builds a fresh
 * file in a folder of its own for each test. The tests check it four ways: the table list and its
 * order, each table's columns, a byte-level match with the same SQL fixture run through the
 * sqlite3 command-line tool, and the fixed rows, including the six stored check values. Separate
 * tests build in-memory databases to check how the protocol and model arguments choose option
 * rows, and how the build behaves inside a transaction or when it fails part-way.
 */
#include "model_test.h"

#include "DbSchema.h"
#include "DbValidation.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The file is opened before the build, so each test starts from a complete database that the
// folder's destructor later removes.
class PrinterSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.open(m_folder.file("built.db").c_str());
        BuildPrinterDatabase(m_db);
    }

    // Returns column col of every row the query yields, as strings in row order; an empty result
    // gives an empty vector.
    std::vector<std::string> Column(const char* sql, int col = 0)
    {
        std::vector<std::string> out;
        for (CppSQLite3Query q = m_db.execQuery(sql); !q.eof(); q.nextRow())
            out.emplace_back(q.getStringField(col));
        return out;
    }

    TempFolder m_folder;
    CppSQLite3DB m_db;
};

TEST_F(PrinterSchemaTest, FortyEightTablesInCreationOrder)
{
    std::vector<std::string> names;
    for (const PrinterTableDef& t : GetPrinterTables())
        names.emplace_back(t.name);
    // The list must hold exactly 48 names before the first and last can be compared, because
    // front() and back() need a non-empty vector.
    ASSERT_EQ(names.size(), 48u);
    EXPECT_EQ(names.front(), "Agreement");
    EXPECT_EQ(names.back(), "_Visibility");
    // Creation order is checked through the rowid of sqlite_master, so the tables must be created
    // in the order GetPrinterTables lists them.
    EXPECT_EQ(Column("select name from sqlite_master where type = 'table' order by rowid;"), names);
    // TableNames repeats the same list, one row per table, in the same order.
    EXPECT_EQ(Column("select name from TableNames order by rowid;"), names);
    EXPECT_EQ(m_db.execScalar("PRAGMA user_version;"), 6);
}

TEST_F(PrinterSchemaTest, ColumnsFollowTheCreationStatements)
{
    // The closing comment of Department names columns that this format does not have.
    EXPECT_EQ(Column("PRAGMA table_info (Department);", 1),
              (std::vector<std::string>{"Id", "Description", "PriceLevel1", "PriceLevel2", "PriceLevel3",
                                        "MinPrice", "MaxPrice", "IdUnit", "IdTax", "IdDeptGroup",
                                        "IdRemotePrinter", "Discountable", "QuantityRequired", "FixedPriceMenu",
                                        "SingleItem", "Descriptive", "IdTax2", "IdTax3"}));
    EXPECT_NE(std::string(GetPrinterTableStatement("Department")).find("AvailablePieces"), std::string::npos);

    // Every table is checked for at least one column; the column rules below apply to all tables
    // except TableNames.
    for (const PrinterTableDef& t : GetPrinterTables()) {
        CString sql;
        sql.Format("PRAGMA table_info (%s);", t.name);
        CppSQLite3Table info = m_db.getTable(sql);
        ASSERT_GT(info.numRows(), 0) << t.name;
        // TableNames is the one table without an Id key: its single column is name.
        if (CString(t.name) == "TableNames") {
            EXPECT_EQ(info.numRows(), 1);
            EXPECT_STREQ(info.getStringField("name"), "name");
            continue;
        }
        // getStringField reads the first row of table_info, which is the first declared column.
        EXPECT_STREQ(info.getStringField("name"), "Id") << t.name;
        EXPECT_STREQ(info.getStringField("type"), "INTEGER") << t.name;
        EXPECT_EQ(info.getIntField("pk"), 1) << t.name;
        char first = t.name[0];
        // Tables starting with an underscore, other than the check table _Vornel, must end with
        // Applicability then Taxation. For example, with 5 columns rows 3 and 4 are read.
        if (first == '_' && CString(t.name) != "_Vornel") {
            info.setRow(info.numRows() - 2);
            EXPECT_STREQ(info.getStringField("name"), "Applicability") << t.name;
            info.setRow(info.numRows() - 1);
            EXPECT_STREQ(info.getStringField("name"), "Taxation") << t.name;
        }
    }
    // ProPorthold is not one of the 48 tables, so looking up its statement gives null.
    EXPECT_EQ(GetPrinterTableStatement("ProPorthold"), nullptr);
}

TEST_F(PrinterSchemaTest, SameContentAsTheStatementsRunByTheCommandLineTool)
{
    const std::string fixture = std::string(MODEL_FIXTURE_DIR) + "/register_v6.sql";
    const std::string expected = m_folder.file("expected.db");
    RunCommand("sqlite3 '" + expected + "' < '" + fixture + "'");
    // m_db is closed so that no open connection of this test holds built.db while the command-line
    // tool dumps it.
    m_db.close();

    // The dump drops the INSERT lines of _Vornel; every other line, schema and data, must match
    // exactly.
    auto dump = [](const std::string& file) {
        std::istringstream lines(RunCommand("sqlite3 '" + file + "' .dump"));
        std::string line, kept;
        while (std::getline(lines, line))
            if (line.rfind("INSERT INTO _Vornel ", 0) != 0)   // computed values, checked below
                kept += line + "\n";
        return kept;
    };
    std::string want = dump(expected);
    // Without this guard, a fixture that failed to load would give an empty dump, and two empty
    // dumps would compare equal.
    ASSERT_NE(want.find("CREATE TABLE _Visibility"), std::string::npos) << "sqlite3 did not build the fixture";
    EXPECT_EQ(dump(m_folder.file("built.db")), want);
    EXPECT_EQ(RunCommand("sqlite3 '" + m_folder.file("built.db") + "' 'PRAGMA user_version;'"), "6\n");
}

TEST_F(PrinterSchemaTest, FixedRowsOfEveryKind)
{
    EXPECT_EQ(m_db.execScalar("select count(*) from _Com3;"), 0);
    EXPECT_EQ(m_db.execScalar("select count(*) from OptPrintingExt;"), 0);
    // One row per table, the same 48 as above.
    EXPECT_EQ(m_db.execScalar("select count(*) from TableNames;"), 48);
    EXPECT_EQ(Column("select Description from Payment where Id in (8, 9, 20) order by Id;"),
              (std::vector<std::string>{"PAGAMENTO 08", "PAGAMENTO 09", "PAGAMENTO 20"}));
    // These tables are created empty.
    for (const char* element : {"Agreement", "Company", "Customer", "Department", "DeptGroup", "Header2",
                                "HeaderInt", "Operator", "Plu", "RemotePrinter", "Tax", "TaxGroup", "Unit"}) {
        CString sql;
        sql.Format("select count(*) from %s;", element);
        EXPECT_EQ(m_db.execScalar(sql), 0) << element;
    }

    // Exactly six constants are kept in code. They must equal what ComputePrinterCheckValues
    // derives from the built rows, and what _Vornel stores as text in Id order.
    const std::vector<int>& check = GetPrinterCheckValues();
    ASSERT_EQ(check.size(), 6u);
    // The values kept in the code are those the validation computes for these rows.
    EXPECT_EQ(ComputePrinterCheckValues(m_db), check);
    std::vector<std::string> stored = Column("select Value from _Vornel order by Id;");
    ASSERT_EQ(stored.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(std::to_string(check[i]), stored[i]) << i;
        // Each value fits in 16 bits, 0 to 65535.
        EXPECT_TRUE(check[i] >= 0 && check[i] <= 65535) << i;
    }
}

// Each case builds an in-memory database for one protocol and model and reads IdValue from six
// option rows. For example, protocol 4 with model 12 gives OptWorking 13 the value 4 and
// OptWorking 14 the value 1.
TEST(PrinterSchema, OptionRowsFollowTheNewDatabaseSettings)
{
    // protocol, model; then OptPrintingInt 5 and 9, OptWorking 11 to 14.
    const struct {
        int protocol, model;
        int qtyUnit, voidDoc, com2, usb, protocolRow, baud;
    } cases[] = {
        {0, 0, 1, 2, 1, 1, 1, 2},
        {1, 2, 2, 2, 1, 2, 1, 2},
        {1, 0, 2, 2, 3, 1, 1, 2},
        {0, 2, 1, 2, 1, 1, 1, 2},
        {2, 2, 2, 1, 3, 1, 2, 2},
        {3, 5, 1, 2, 3, 1, 3, 1},
        {4, 12, 1, 2, 3, 1, 4, 1},
    };
    for (const auto& c : cases) {
        CppSQLite3DB db;
        db.open(":memory:");
        // The second argument is passed as "AA"; only protocol and model change between cases.
        BuildPrinterDatabase(db, "AA", c.protocol, c.model);
        auto value = [&](const char* table, int id) {
            CString sql;
            sql.Format("select IdValue from %s where Id = %d;", table, id);
            return db.execScalar(sql);
        };
        // The trace names the case in any failure message of the loop body.
        SCOPED_TRACE(testing::Message() << "protocol " << c.protocol << " model " << c.model);
        EXPECT_EQ(value("OptPrintingInt", 5), c.qtyUnit);
        EXPECT_EQ(value("OptPrintingInt", 9), c.voidDoc);
        EXPECT_EQ(value("OptWorking", 11), c.com2);
        EXPECT_EQ(value("OptWorking", 12), c.usb);
        EXPECT_EQ(value("OptWorking", 13), c.protocolRow);
        EXPECT_EQ(value("OptWorking", 14), c.baud);
    }
}

} // namespace

// The build is one savepoint: inside a caller's transaction it is undone with it, and a
// build that fails part-way (the file already holds one of its tables) leaves nothing.
TEST(PrinterSchemaBuild, IsAllOrNothingAndNestsInACallersTransaction)
{
    // The file starts empty, so the counts of sqlite_master below compare against zero.
    TempFolder folder;
    CppSQLite3DB db;
    db.open(folder.file("nested.db").c_str());
    db.execDML("begin;");
    // The build runs inside the caller's open transaction, so its savepoint nests instead of
    // committing.
    BuildPrinterDatabase(db);
    EXPECT_EQ(db.execScalar("select count(*) from TableNames;"), 48);
    // Rolling back the outer transaction removes all 48 tables as well.
    db.execDML("rollback;");
    EXPECT_EQ(db.execScalar("select count(*) from sqlite_master;"), 0);

    // An existing Plu table makes the build's own create statement for Plu fail part-way.
    db.execDML("create table Plu (Id INTEGER PRIMARY KEY);");
    EXPECT_THROW(BuildPrinterDatabase(db), CppSQLite3Exception);
    // Only the pre-made Plu is left, and user_version stays at 0, so none of the build's tables or
    // its version survive the failure.
    EXPECT_EQ(db.execScalar("select count(*) from sqlite_master;"), 1);
    EXPECT_EQ(db.execScalar("PRAGMA user_version;"), 0);
}
