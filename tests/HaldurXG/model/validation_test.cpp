/*
 * Tests for ValidatePrinterDatabase, which returns a level from 0 to 5; a freshly built database
 * reaches 5. Each test sets the UI language and builds an in-memory database, then alters masks,
 * check rows or user_version and reads the level. From the cases: a missing version or check table
 * gives 0. A changed Applicability mask gives 1 and a changed Taxation mask 3; in _Visibility
 * these give 2 and 4. A missing check row gives 3. StoreCheckValues writes the values
 * ComputePrinterCheckValues derives into _Vornel, so a deliberate change can become the accepted
 * content.
 */
#include "model_test.h"

#include "DbSchema.h"
#include "DbValidation.h"
#include "resource.h"

#include <gtest/gtest.h>

namespace {

class ValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from the same UI language, because the check table's name is read from
        // a string resource.
        SetThreadUILanguage(1040);
        m_db.open(":memory:");
        BuildPrinterDatabase(m_db);
    }
    // Runs the full validation on the current content and returns its level.
    int Level() { return ValidatePrinterDatabase(m_db); }
    // Stores the check values that the database's present content gives.
    void StoreCheckValues()
    {
        // The six computed values go to _Vornel rows 1 to 6 in order; v[0] goes to Id 1.
        std::vector<int> v = ComputePrinterCheckValues(m_db);
        for (int id = 1; id <= 6; ++id) {
            CString sql;
            sql.Format("update _Vornel set Value = %d where Id = %d;", v[(size_t)id - 1], id);
            m_db.execDML(sql);
        }
    }

    CppSQLite3DB m_db;
};

// Each character is one binary digit with the most significant first, and an empty string gives 0.
// Any character other than '1' counts as a zero digit: "1x1" reads as 101, which is 5. Thirty-two
// ones fill an int and give -1.
TEST(BitStringToInt, ReadsBinaryDigits)
{
    const struct {
        const char* bits;
        int value;
    } cases[] = {{"", 0},          {"0", 0},   {"101", 5},  {"0000000000000101", 5},
                 {"1x1", 5},       {"11111111111111111111111111111111", -1},
                 {"1111111111111111", 65535}};
    for (const auto& c : cases)
        EXPECT_EQ(BitStringToInt(c.bits), c.value) << c.bits;
}

TEST_F(ValidationTest, NewDatabaseReachesLevelFive)
{
    // Both languages give the same table name, so the level does not depend on the language.
    for (LANGID lang : {1040, 1033}) {   // the check table's name is the same in both
        SetThreadUILanguage(lang);
        CString checkTable;
        EXPECT_TRUE(checkTable.LoadString(IDS_CHECK_TABLE));
        EXPECT_EQ(checkTable, "_Vornel");
        EXPECT_EQ(Level(), 5) << lang;
    }
}

TEST_F(ValidationTest, NoCheckTableOrNoVersionGivesZero)
{
    // Each condition on its own gives 0: first a zero user_version, then, with the version
    // restored, a missing _Vornel.
    m_db.execDML("PRAGMA user_version = 0;");
    EXPECT_EQ(Level(), 0);
    m_db.execDML("PRAGMA user_version = 6;");
    m_db.execDML("drop table _Vornel;");
    EXPECT_EQ(Level(), 0);
}

// Every row's two masks are lowered by one in turn and then restored, so only one change is
// present at each check.
TEST_F(ValidationTest, EveryOneUnitChangeOfAMaskIsFound)
{
    // The lookup, option and network tables fail at 1 (Applicability) or 3 (Taxation),
    // _Visibility at 2 or 4.
    CppSQLite3Query tables = m_db.execQuery(
        "select name from sqlite_master where type = 'table' and (name like 'Opt%' or name like 'Pro%' or "
        "name like '\\_%' escape '\\') and name <> '_Vornel' order by name;");
    int changes = 0;
    for (; !tables.eof(); tables.nextRow()) {
        CString table = tables.getStringField(0);
        const bool visibility = table == "_Visibility";
        CppSQLite3Table ids = m_db.getTable("select Id from " + table + ";");
        for (int r = 0; r < ids.numRows(); ++r) {
            ids.setRow(r);
            for (const char* column : {"Applicability", "Taxation"}) {
                // Taxation fails at 3 and Applicability at 1; _Visibility adds one to either.
                const int expected = (CString(column) == "Taxation" ? 3 : 1) + (visibility ? 1 : 0);
                CString lower, restore;
                lower.Format("update %s set %s = %s - 1 where Id = %s;", table.GetString(), column, column,
                             ids.fieldValue(0));
                restore.Format("update %s set %s = %s + 1 where Id = %s;", table.GetString(), column, column,
                               ids.fieldValue(0));
                m_db.execDML(lower);
                EXPECT_EQ(Level(), expected) << table << " " << column << " Id " << ids.fieldValue(0);
                m_db.execDML(restore);
                ++changes;
            }
        }
    }
    // More than 300 single changes show that the query found the tables and rows it should.
    EXPECT_GT(changes, 300);   // every kind of table was visited
    // Each change was undone, so the database is back at level 5.
    EXPECT_EQ(Level(), 5);
}

TEST_F(ValidationTest, BothHalvesOfAMaskCount)
{
    // -1 is 32 "1" digits: its upper half counts as well.
    m_db.execDML("update OptWorking set Applicability = -1 where Id = 3;");
    // After -1 is stored, the check values are recomputed so that -1 becomes the accepted mask.
    StoreCheckValues();
    EXPECT_EQ(Level(), 5);
    // 4294967295 and -1 have the same 32 binary digits, so the sums are unchanged.
    m_db.execDML("update OptWorking set Applicability = 4294967295 where Id = 3;");   // the same 32 digits
    EXPECT_EQ(Level(), 5);
    // 65535 keeps the lower 16 bits but clears the upper 16, and the level drops to 1.
    m_db.execDML("update OptWorking set Applicability = 65535 where Id = 3;");        // upper half differs
    EXPECT_EQ(Level(), 1);
    m_db.execDML("update OptWorking set Applicability = -1 where Id = 3;");
    // Adding 65536 changes only bits above the lower 16, yet it is found as a _Visibility Taxation
    // change.
    m_db.execDML("update _Visibility set Taxation = Taxation + 65536 where Id = 7;");  // above 16 bits
    EXPECT_EQ(Level(), 4);
}

TEST_F(ValidationTest, MissingCheckRowFails)
{
    // Removing one of the six check rows stops the validation at 3.
    m_db.execDML("delete from _Vornel where Id = 5;");
    EXPECT_EQ(Level(), 3);
}

TEST_F(ValidationTest, FormatThreeLeavesTaxationUnread)
{
    // With format 3, Taxation masks are not read, so zeroing them in OptWorking and _Visibility
    // keeps the level at 5.
    m_db.execDML("PRAGMA user_version = 3;");
    m_db.execDML("update OptWorking set Taxation = 0;");
    m_db.execDML("update _Visibility set Taxation = 0;");
    EXPECT_EQ(Level(), 5);
    // Applicability is still checked: changing one _Visibility row gives 2.
    m_db.execDML("update _Visibility set Applicability = 1 where Id = 1;");
    EXPECT_EQ(Level(), 2);
}

TEST_F(ValidationTest, ExtendedFormatTwoIsJudgedByTheAcceptedSums)
{
    // With format 2 and the later tables still present, check rows 1 and 2 are ignored, so
    // changing them keeps the level at 5.
    m_db.execDML("PRAGMA user_version = 2;");
    // It holds ProPrinterName and the other later tables: rows 1 and 2 are not read.
    m_db.execDML("update _Vornel set Value = 12345 where Id in (1, 2);");
    EXPECT_EQ(Level(), 5);
    // The masks of the other tables are still summed: one change in _Com1 gives 1, and a change in
    // _Visibility gives 2.
    m_db.execDML("update _Com1 set Applicability = Applicability - 1 where Id = 3;");
    EXPECT_EQ(Level(), 1);
    m_db.execDML("update _Com1 set Applicability = Applicability + 1 where Id = 3;");
    m_db.execDML("update _Visibility set Applicability = 0 where Id = 20;");
    EXPECT_EQ(Level(), 2);
}

TEST_F(ValidationTest, FormatTwoUsesItsOwnRowsAndRowLimits)
{
    // Dropping these tables leaves only the tables of format 2, which is then checked against its
    // own row set.
    for (const char* t : {"_OperatorMode", "ProZeroingSequence", "ProPrinterName", "ProEmail", "ProNetAddress",
                          "ProSMTPServer", "ProUDPClient", "ProUDPServer", "_Com5", "_Header2LinesNr",
                          "_JournalMode", "_PrintSize"})
        m_db.execDML(CString("drop table ") + t + ";");
    m_db.execDML("PRAGMA user_version = 2;");
    EXPECT_EQ(Level(), 5);
    // Rows that format version 2 did not define take no part.
    m_db.execDML("update OptWorking set Applicability = 0 where Id > 18;");
    m_db.execDML("update _Protocol set Applicability = 7 where Id = 5;");
    EXPECT_EQ(Level(), 5);
    // Row 18 is within format 2, so zeroing it drops the level to 1.
    m_db.execDML("update OptWorking set Applicability = 0 where Id = 18;");
    EXPECT_EQ(Level(), 1);
    // With 65535 in row 18 the first check passes again, and the altered check row 2 stops the
    // level at 2.
    m_db.execDML("update OptWorking set Applicability = 65535 where Id = 18;");
    m_db.execDML("update _Vornel set Value = Value + 1 where Id = 2;");
    EXPECT_EQ(Level(), 2);
}

TEST_F(ValidationTest, TablesThatRunCodeAreLeftOut)
{
    // A crafted file: a table whose masks are generated by a costly expression. It is
    // not read; the sums stay those of the plain tables.
    m_db.execDML("create table _Costly (Id integer primary key, Taxation integer,"
                 " Applicability integer as (length(hex(zeroblob(50000000)))));");
    m_db.execDML("with recursive n(v) as (select 1 union all select v + 1 from n where v < 10)"
                 " insert into _Costly (Id, Taxation) select v, 1 from n;");
    EXPECT_EQ(Level(), 5);

    // Full-text tables with the checked columns: never queried (their module's code does
    // not run). Their storage tables lack the columns, so validation ends with an error.
    m_db.execDML("create virtual table _Text using fts5(Id, Applicability, Taxation);");
    m_db.execDML("insert into _Text values (1, 7, 7);");
    m_db.execDML("create virtual table ProText using fts5(Id, Applicability, Taxation);");
    // Statement tracing is switched on only around the one validation, so the trace holds only its
    // statements.
    CppSQLite3DB::clearTrace();
    CppSQLite3DB::setTraceEnabled(true);
    bool failed = false;
    try {
        // The fts5 storage tables have names starting with '_' or Pro but lack the checked
        // columns, so reading them throws "no such column".
        Level();
    } catch (CppSQLite3Exception& e) {
        failed = true;
        EXPECT_NE(std::string(e.errorMessage()).find("no such column"), std::string::npos) << e.errorMessage();
    }
    CppSQLite3DB::setTraceEnabled(false);
    EXPECT_TRUE(failed);
    // The names are searched for with their quotes, so traced statements naming the storage
    // tables, whose names only start with these, do not match.
    for (const std::string& sql : m_db.statementTrace())
        for (const char* table : {"\"_Text\"", "\"ProText\""})
            EXPECT_EQ(sql.find(table), std::string::npos) << sql;
    CppSQLite3DB::clearTrace();
}

} // namespace
