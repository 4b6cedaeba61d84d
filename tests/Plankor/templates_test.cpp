// The sixteen template databases as the program extracts them, read back with the sqlite3
// tool: version, page size, creation statement and rows.
#include "stdafx.h"

#include "Plankor.h"
#include "ProductTargetFunctions.h"
#include "testing/command.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The whole creation statement of the structure table, compared as text, so column order, spelling
// and types must all match what sqlite_master stores.
const char* const kStructure =
    "CREATE TABLE Tasti (Numero INTEGER PRIMARY KEY, Esistenza INTEGER, Molteplicita INTEGER, Valore1 BLOB, "
    "Valore2 BLOB, Valore3 BLOB, Valore4 BLOB, Valore5 BLOB, Derivata INTEGER)";
// The keyboard table of every model here but 7; its composite primary key allows one row per
// Layer, Row and Col.
const char* const kKeyboard = "CREATE TABLE Keyboard (Layer INTEGER, Row INTEGER, Col INTEGER, IdCommand INTEGER, "
                              "Parameter INTEGER, PRIMARY KEY(Layer, Row, Col))";
// Used only by model 7: the same first five columns followed by the label, flag, colour, type and
// Enable columns.
const char* const kKeyboardLong =
    "CREATE TABLE Keyboard (Layer INTEGER, Row INTEGER, Col INTEGER, IdCommand INTEGER, Parameter INTEGER, "
    "Label1 VARCHAR[28], Font_Label1 INTEGER, Label2 VARCHAR[10], DLflag INTEGER, DAflag INTEGER, Color INTEGER, "
    "Key_Type INTEGER, Enable INTEGER default '0', PRIMARY KEY(Layer, Row, Col))";

// Runs the sqlite3 tool on a file; its output without the last line break.
std::string Sqlite(const std::string& file, const std::string& sql)
{
    // The file name is wrapped in single quotes and the SQL in double quotes for the shell, so a
    // caller's path must not contain a single quote and its SQL no double quote; stderr is merged
    // in, so an sqlite3 error appears in the compared text instead of an empty result.
    std::string out = RunCommand("sqlite3 '" + file + "' \"" + sql + "\" 2>&1");
    // sqlite3 ends each result line with a newline; removing every trailing one lets a single-line
    // answer compare equal to a plain string such as "1024".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace

TEST(Templates, EveryModelExtractsItsStructureAndKeyboardDatabases)
{
    struct Case {
        int model;
        int structureVersion, keys;
        long keyboardVersion;
        int keyboardRows;
        const char* keyboardTable;
        const char* check;     // a query over the keyboard rows
        const char* expected;  // its answer
    } cases[] = {
        {0, 1000, 35, 16777217, 140, kKeyboard, "select min(Row), max(Row), min(Col), max(Col) from Keyboard",
         "128|134|64|68"},
        {1, 1001, 42, 67108865, 168, kKeyboard, "select count(*) from Keyboard where Layer = 3 and Row = 128",
         "6"},
        {2, 1002, 70, 50331649, 312, kKeyboard,
         "select group_concat(Col || ':' || IdCommand || ':' || Parameter, ' ') from Keyboard where Layer = 1 and "
         "Row = 192",
         "64:0:0 65:4:0 66:2:0 67:2:1 68:2:2 69:2:3 70:2:4 71:2:5"},
        {3, 1003, 42, 67108865, 168, kKeyboard, "select count(distinct Layer) from Keyboard", "4"},
        {4, 1004, 60, 33554433, 264, kKeyboard,
         "select count(*), min(Col), sum(IdCommand = 2) from Keyboard where Row in (128, 192)", "24|66|24"},
        {5, 1005, 42, 67108865, 168, kKeyboard, "select max(Col) from Keyboard", "69"},
        {6, 1006, 56, 83886081, 224, kKeyboard, "select min(Row), max(Row), max(Col) from Keyboard where Layer = 1",
         "128|135|70"},
        {7, 1007, 225, 150994945, 360, kKeyboardLong,
         "select count(*) from Keyboard where Label1 = '' and Font_Label1 = 8 and Label2 = '' and DLflag = 0 and "
         "DAflag = 0 and Color = 0 and Key_Type = 2 and Enable = 1 and Row >= 192 and Row <= 200",
         "90"},
        {8, 1008, 30, 134217729, 120, kKeyboard, "select min(Row), max(Row) from Keyboard where Layer = 3",
         "192|196"},
    };
    // One folder serves all models, each writing its own s<model>.db and k<model>.db; an empty
    // name means the folder could not be made.
    const std::string folder = MakeTestFolder("plankor-templates");
    ASSERT_FALSE(folder.empty());
    CProductTargetFunctions catalogue;
    for (const Case& c : cases) {
        // The extract calls take no model argument; they read the model from
        // theApp.m_nKeyboardModel, so it is set before each pair of calls.
        theApp.m_nKeyboardModel = c.model;
        SCOPED_TRACE("model " + std::to_string(c.model));
        const std::string name = "s" + std::to_string(c.model) + ".db";
        const std::string kbName = "k" + std::to_string(c.model) + ".db";
        // ASSERT ends the test at the first failed extraction, since every later check would read
        // a missing file.
        ASSERT_TRUE(catalogue.ExtractStructureTemplate(name.c_str(), folder.c_str()));
        ASSERT_TRUE(catalogue.ExtractKeyboardTemplate(kbName.c_str(), folder.c_str()));
        const std::string s = folder + "/" + name;
        const std::string k = folder + "/" + kbName;

        // Each model's structure template carries its own user_version, from 1000 for model 0 to
        // 1008 for model 8.
        EXPECT_EQ(Sqlite(s, "PRAGMA user_version"), std::to_string(c.structureVersion));
        EXPECT_EQ(Sqlite(s, "PRAGMA page_size"), "1024");
        EXPECT_EQ(Sqlite(s, "PRAGMA encoding"), "UTF-8");
        // All table statements are joined with ';', so an extra table would make the text differ
        // from kStructure.
        EXPECT_EQ(Sqlite(s, "select group_concat(sql, ';') from sqlite_master where type = 'table'"), kStructure);
        // For model 0 the answer must be "35|1|35|35|35": 35 rows numbered 1 to 35 without gaps,
        // since Numero is the primary key, each row's Derivata equal to its Numero, and each row
        // blank with Molteplicita 1 and Valore1 stored as an integer.
        EXPECT_EQ(Sqlite(s, "select count(*), min(Numero), max(Numero), sum(Derivata = Numero), sum(Esistenza = 0 and "
                            "Molteplicita = 1 and Valore1 = 0 and Valore2 = 0 and Valore3 = 0 and Valore4 = 0 and "
                            "Valore5 = 0 and typeof(Valore1) = 'integer') from Tasti"),
                  std::to_string(c.keys) + "|1|" + std::to_string(c.keys) + "|" + std::to_string(c.keys) + "|" +
                      std::to_string(c.keys));

        EXPECT_EQ(Sqlite(k, "PRAGMA user_version"), std::to_string(c.keyboardVersion));
        EXPECT_EQ(Sqlite(k, "PRAGMA page_size"), "1024");
        EXPECT_EQ(Sqlite(k, "select group_concat(sql, ';') from sqlite_master where type = 'table'"),
                  c.keyboardTable);
        // The row count of the keyboard table depends on the model, e.g. 140 for model 0 and 360
        // for model 7.
        EXPECT_EQ(Sqlite(k, "select count(*) from Keyboard"), std::to_string(c.keyboardRows));
        EXPECT_EQ(Sqlite(k, c.check), c.expected);
    }
    // The folder is removed only when no ASSERT above has returned from the test; the command's
    // result is ignored.
    const std::string cmd = "rm -rf '" + folder + "'";
    (void)system(cmd.c_str());
}

// Model 9 has no templates, so both extracts fail even into a writable folder; then a valid model
// fails on a folder that does not exist.
TEST(Templates, TheModelWithoutTemplatesAndAnUnwritableFolderWriteNothing)
{
    CProductTargetFunctions catalogue;
    theApp.m_nKeyboardModel = 9;
    // /tmp is writable, so here the failure can only come from the model.
    EXPECT_FALSE(catalogue.ExtractStructureTemplate("s.db", "/tmp"));
    EXPECT_FALSE(catalogue.ExtractKeyboardTemplate("k.db", "/tmp"));

    // A write that cannot happen is reported (string 109) and reports failure.
    theApp.m_nKeyboardModel = 0;
    // The language is set so that the message box text can be compared in English.
    TestDriver::SetLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    // One IDOK is queued for the message box the failed write raises.
    TestDriver::AnswerMessageBoxes({IDOK});
    EXPECT_FALSE(catalogue.ExtractStructureTemplate("s.db", "/nonexistent-folder/below"));
    // Exactly one message box: the failed write is reported once.
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ(TestDriver::MessageBoxes()[0].text, "It is impossible to create temporary project files.");

    // A missing resource is reported the same way and leaves no empty file behind.
    TestDriver::AnswerMessageBoxes({IDOK});
    // The lower-level extractor, asked for a "Database" resource with id 999 that the test expects
    // to be absent.
    EXPECT_FALSE(ExtractResourceToFile("Database", 999, "missing.db", "/tmp"));
    // The recorded boxes accumulate over the test, so the second report makes the count 2.
    EXPECT_EQ(TestDriver::MessageBoxes().size(), 2u);
    // access returns nonzero when the file is absent: a failed extraction leaves no file behind.
    EXPECT_NE(access("/tmp/missing.db", F_OK), 0);
}
