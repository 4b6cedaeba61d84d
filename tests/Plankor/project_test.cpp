// The designer's project files, the command list and the selected key's function: key
// face values, the command database check and import, the function text, the project
// archive written and read back, refused archives, and the project commands.
#include "stdafx.h"

#include "KeyFaceValue.h"
#include "KeyboardSelect.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "testing/besideholder.h"
#include "testing/filesizelimit.h"
#include "testing/hangbound.h"
#include "testing/ownreader.h"
#include "testing/tempdir.h"
#include "ProjectSupport.h"
#include "testing/testdriver.h"
#include "ui/wnd/wndimpl.h"
#include "plankor_fixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace plankor_test;

// The column of `table` generated "AS (0)" is given `expression` (quotes doubled) instead. The
// column stores nothing: its expression is swapped in afterwards, as a crafted file's author
// would, instead of being worked out for every row made.
void SwapGeneratedColumn(const std::string& path, const char* table, const std::string& expression)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    const std::string sql = "PRAGMA writable_schema = 1; UPDATE sqlite_master SET sql = "
                            "replace(sql, 'AS (0)', 'AS (" + expression + ")') WHERE name = '" + table + "';";
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

// A generated column's expression that builds a string of `bytes` bytes and more (by
// `column`) and rewrites it at twice the length, worth nothing: seconds of work over a few
// thousand rows.
std::string StringWork(const char* column, int bytes)
{
    return "length(replace(hex(zeroblob(" + std::to_string(bytes) + " + " + column + ")), ''0'', ''ab'')) * 0";
}

// How long `column` of `table` in the file at `path` takes to work out over the table's
// first rows, with no bound (a value too long ends it, as it ends a refused statement).
// The step bound of a file from outside looks at its clock once every hundred or so of
// SQLite's steps, every seven or eight rows of a scan that works out a generated column: a
// refused statement may run the work of those rows past the bound. A bound measured
// against a plain run adds this, so that it slows as that work does (a sanitizer slows the
// allocations of large strings most).
HangBound::Duration ColumnWorkOnFirstRows(const std::string& path, const char* table, const char* column)
{
    const int rows = 12;
    CppSQLite3DB db;
    OpenOwnDatabaseToRead(db, path);
    const std::string sql = std::string("select sum(") + column + ") from " + table +
                            " where rowid <= " + std::to_string(rows) + ";";
    return HangBound::Time([&] {
        try {
            db.execScalar(sql.c_str());
        } catch (CppSQLite3Exception&) {
        }
    });
}

// A zip archive of (member, content) pairs.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const auto& m : members) {
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip64(z, m.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        zipWriteInFileInZip(z, m.second.data(), (unsigned)m.second.size());
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

// ---- key face values

TEST(KeyFaceValue, TextLayersRoundTripWithSeparatorsQuotesAndLineFeeds)
{
    for (const char* text : {"Pan1", "a_b__c_", "l'ora", "two\nlines_and 'both'", ""}) {
        KeyFaceTextLayer in;
        in.x = -3, in.y = 12, in.colour = 16777215, in.fit = 1, in.text = text;
        in.font.lfHeight = -36, in.font.lfWeight = 400, in.font.lfCharSet = 0, in.font.lfQuality = 2;
        in.font.lfPitchAndFamily = 34;
        strcpy(in.font.lfFaceName, "Arial");
        const CString value = FormatTextLayerValue(in);
        KeyFaceTextLayer out;
        ASSERT_TRUE(ParseTextLayerValue(value, out)) << value;
        EXPECT_EQ(out.text, CString(text));
        EXPECT_EQ(out.x, -3);
        EXPECT_EQ(out.y, 12);
        EXPECT_EQ(out.colour, 16777215u);
        EXPECT_EQ(out.fit, 1);
        EXPECT_EQ(out.font.lfHeight, -36);
        EXPECT_EQ(out.font.lfPitchAndFamily, 34);
        EXPECT_STREQ(out.font.lfFaceName, "Arial");

        // Stored through SQL with the quote doubled, read back single.
        CppSQLite3DB db;
        db.open(":memory:");
        db.execDML("create table Tasti (Numero INTEGER PRIMARY KEY, Valore1 BLOB);");
        db.execDML("insert into Tasti values (1, " + SqlQuoted(value) + ");");
        EXPECT_EQ(CString(db.execQuery("select Valore1 from Tasti;").getStringField(0)), value);
    }
    KeyFaceTextLayer panel;
    ASSERT_TRUE(ParseTextLayerValue("1_0_0_-36_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_1_Pan1", panel));
    EXPECT_EQ(panel.text, CString("Pan1"));
    EXPECT_EQ(FormatTextLayerValue(panel), CString("1_0_0_-36_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_1_Pan1"));
    KeyFaceTextLayer none;
    EXPECT_FALSE(ParseTextLayerValue("0", none));
    EXPECT_FALSE(ParseTextLayerValue("1_0_0_-36_Arial", none)) << "too few fields";
}

TEST(KeyFaceValue, FontSizeAndColourCodes)
{
    const std::pair<int, const char*> sizes[] = {{0, "8"},    {-36, "8"},  {-37, "10"}, {-44, "10"},
                                                 {-45, "14"}, {-87, "14"}, {-88, "16"}, {-200, "16"}};
    for (const auto& s : sizes)
        EXPECT_EQ(FontSizeCode(s.first), CString(s.second)) << s.first;
    const std::pair<const char*, const char*> colours[] = {
        {"0_13160660", "0"}, {"0_16768980", "1"}, {"0_32767", "2"},   {"0_16736042", "3"}, {"0_16777062", "4"},
        {"0_65407", "5"},    {"0_10789024", "6"}, {"0_5505023", "7"}, {"0_255", "8"},      {"0_16777215", "0"},
        {"1", "0"},          {"0", "0"},          {"0_0255", "0"},
    };
    for (const auto& c : colours)
        EXPECT_EQ(ColourCodeOfBackground(c.first), CString(c.second)) << c.first;
    EXPECT_EQ(BackgroundColour("0_13160660"), 13160660u);
    EXPECT_EQ(BackgroundColour("0"), 0u);
    EXPECT_EQ(BackgroundColour("1"), 0u);
}

// ---- command database

TEST_F(Project, CheckCommandTablesOnATableOfCases)
{
    struct Case {
        const char* name;
        const char* extra;  // run on a valid database; nullptr: the valid one
        bool text;          // a text file instead
        UINT message;       // 0: passes
    };
    const Case cases[] = {
        {"valid", nullptr, false, 0},
        {"underscore table", "create table _x (a INTEGER);", false, 0},
        {"table sorting first", "create table Extra (a INTEGER);", false, 0},
        {"NormalRun missing", "drop table NormalRun;", false, 115},
        {"Programming missing", "drop table Programming;", false, 115},
        {"column 2 renamed and retyped", "alter table NormalRun rename column Description to Descr;", false, 0},
        {"text file", nullptr, true, 127},
    };
    RunWindow([&](CPlankorDlg& dlg) {
        for (const Case& c : cases) {
            const std::string path = m_dir + "/" + c.name + ".db";
            if (c.text) {
                std::ofstream(path) << "not a database\n";
            } else {
                MakeCommandDb(path, kStandardCommands, c.extra);
            }
            const size_t boxes = TestDriver::MessageBoxes().size();
            if (c.message)
                TestDriver::AnswerMessageBoxes({IDOK});
            EXPECT_EQ(dlg.CheckCommandTables(path.c_str(), "x.db"), c.message ? 0 : 1) << c.name;
            ASSERT_EQ(TestDriver::MessageBoxes().size(), boxes + (c.message ? 1 : 0)) << c.name;
            if (c.message == 127) {
                EXPECT_NE(TestDriver::MessageBoxes().back().text.Find("x.db"), -1);
            }
        }
        // The declared types: a column 2 with another name and another type fails, another
        // length under the same name passes.
        const std::pair<const char*, int> columns[] = {{"Description VARCHAR(40)", 1}, {"Descr TEXT", 0},
                                                       {"Descr VARCHAR(22)", 1}};
        for (const auto& col : columns) {
            const std::string path = m_dir + "/col" + std::to_string(col.second) + col.first + ".db";
            CppSQLite3DB db;
            db.open(path.c_str());
            for (const char* t : {"NormalRun", "Programming"})
                db.execDML((std::string("CREATE TABLE ") + t + " (Id INTEGER, OrderNr INTEGER, " + col.first +
                            ", Label VARCHAR(22), MinPar INTEGER, MaxPar INTEGER, Constr INTEGER);")
                               .c_str());
            db.close();
            if (!col.second)
                TestDriver::AnswerMessageBoxes({IDOK});
            EXPECT_EQ(dlg.CheckCommandTables(path.c_str(), "c.db"), col.second) << col.first;
        }
        EXPECT_EQ(dlg.m_strCommandCopyPath, CString()) << "a check alone loads nothing";
    });
}

TEST_F(Project, ImportListsFunctionsAndRefusesOtherFamiliesAndKinds)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/shop.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        EXPECT_EQ(dlg.m_bModified, 1);
        // Ids 0 are left out; the list is in OrderNr order with its first item selected.
        ASSERT_EQ(dlg.m_listFunctions.GetItemCount(), 7);
        EXPECT_EQ(dlg.m_listFunctions.GetItemText(0, 1), CString("2"));
        EXPECT_EQ(dlg.m_listFunctions.GetItemText(6, 1), CString("140"));
        EXPECT_EQ(dlg.m_listFunctions.GetNextItem(-1, LVNI_SELECTED), 0);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_ASSOCIATE_FUNCTION)->IsWindowEnabled());
        const CString loaded = dlg.m_strCommandCopyPath;
        ASSERT_TRUE(FileExists(loaded));

        const std::pair<unsigned, const char*> refused[] = {
            {0x03010000, "not compatible database"},  // family 3
            {0x00000000, "not compatible database"},
            {0x02020000, "Update"},  // a touch kind on a standard keyboard
        };
        CString english;
        for (const auto& r : refused) {
            const std::string db = m_dir + "/bad.db";
            std::remove(db.c_str());
            MakeCommandDb(db, r.first);
            TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::SetLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
            EXPECT_EQ(dlg.ImportCommandDatabase(db.c_str(), "bad.db", 1), 0) << r.second;
            TestDriver::SetLanguage(MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN));
            EXPECT_NE(TestDriver::MessageBoxes().back().text.Find(r.second), -1) << r.second;
            EXPECT_EQ(dlg.m_strCommandCopyPath, loaded) << "the loaded command list stays in use";
            EXPECT_TRUE(FileExists(loaded));
            EXPECT_EQ(dlg.m_listFunctions.GetItemCount(), 7);
        }
        // The layers of a standard keyboard: "Second Function" is layer 2, served by
        // Programming.
        dlg.m_comboLayer.SetCurSel(1);
        dlg.OnSelChangeLayer();
        EXPECT_EQ(dlg.m_nCurrentLayer, 2);
        EXPECT_EQ(dlg.m_listFunctions.GetItemCount(), 8);
        dlg.m_comboLayer.SetCurSel(0);
        dlg.OnSelChangeLayer();
        EXPECT_EQ(dlg.m_nCurrentLayer, 0);
        EXPECT_EQ(dlg.m_listFunctions.GetItemCount(), 7);

        // Only the loaded working copy is left: refused copies are deleted.
        EXPECT_EQ(RunCommand("ls '" + m_work + "' | grep -c _commandtemp.db"), "1\n");
        EXPECT_EQ(dlg.m_commandDb.execScalar("select count(*) from NormalRun;"), 8);
    });
}

TEST_F(Project, TouchKeyboardTakesOnlyTouchCommandsAndMakesPanelKeys)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/touch.prj", 7);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_UNION_MODE)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_EDIT_KEY)->IsWindowEnabled());
        for (int p = 0; p < 5; ++p)
            for (int j = 1; j <= 5; ++j)
                for (const char* prefix : {"Tasto_", "Sfondo", "Testo1_"})
                    EXPECT_TRUE(Exists(m_work + "/" + prefix + std::to_string(45 * p + 40 + j) + ".bmp"));
        EXPECT_EQ(RunCommand("ls '" + m_work + "' | grep -c '\\.bmp$'"), "80\n")
            << "5 pictures and 75 panel-key bitmaps";

        // Saved before any command list: the structure database and the pictures only.
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        EXPECT_EQ(Members(m_dir + "/touch.prj"),
                  "Struttura.db\nTastiera.bmp\nTastiera2.bmp\nTastiera3.bmp\nTastiera4.bmp\nTastiera5.bmp\n");

        const std::string db = m_dir + "/std.db";
        MakeCommandDb(db, kStandardCommands);
        TestDriver::AnswerMessageBoxes({IDOK});
        EXPECT_EQ(dlg.ImportCommandDatabase(db.c_str(), "std.db", 1), 0);
        EXPECT_EQ(TestDriver::MessageBoxes().back().text,
                  CString("Database dei comandi non compatibile con il modello di stampante touch."));

        ImportCommands(dlg, kTouchCommands);
        EXPECT_EQ(dlg.m_keyboardDb.execScalar(
                      "select count(*) from Keyboard where Row = 136 and Label1 like 'Pan %' and Key_Type = 4;"),
                  30);
        EXPECT_EQ(dlg.m_keyboardDb.execScalar("select count(*) from Keyboard where IdCommand = 140;"), 5)
            << "layers 0, 4, 5, 6, 7; layer 2 gets none";
        EXPECT_EQ(dlg.m_structureDb.execScalar("select count(*) from Tasti where Esistenza = 1;"), 25);
        const std::pair<int, int> layers[] = {{1, 2}, {2, 4}, {5, 7}, {0, 0}};
        for (const auto& l : layers) {
            dlg.m_comboLayer.SetCurSel(l.first);
            dlg.OnSelChangeLayer();
            EXPECT_EQ(dlg.m_nCurrentLayer, l.second) << l.first;
            EXPECT_EQ(dlg.m_checkStatistics.IsWindowVisible() != FALSE, l.second == 7) << l.first;
        }
        // Panel commands are not offered.
        for (int i = 0; i < dlg.m_listFunctions.GetItemCount(); ++i)
            EXPECT_NE(dlg.m_listFunctions.GetItemText(i, 1), CString("140"));
    });
}

TEST_F(Project, SelectedKeyFunctionText)
{
    struct Case {
        const char* command;
        const char* parameter;  // nullptr: no row for the key
        const char* text;
        bool modify;
    };
    const Case cases[] = {
        {"13", "50", "Carattere - Parametro ABCabc\xC3\xA0", true},
        {"16", "65", "Lettera - Parametro A", true},
        {"119", "1", "Rapporto Venduto - Storico", true},
        {"119", "2", "Rapporto Venduto", true},
        {"43", "0", "Operatore - Parametro 0", true},
        {"5", "0", "Contanti", false},
        {"5", nullptr, "", false},
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/keys.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        dlg.m_nSelectedKey = 4;
        CString row, col;
        dlg.SelectedKeyPosition(row, col);
        for (const Case& c : cases) {
            dlg.m_keyboardDb.execDML("delete from Keyboard;");
            if (c.parameter)
                dlg.m_keyboardDb.execDML("insert into Keyboard values (0, " + row + ", " + col + ", " + c.command +
                                         ", " + c.parameter + ");");
            dlg.ShowSelectedKeyFunction();
            EXPECT_EQ(dlg.m_strFunctionText, CString(c.text)) << c.command;
            EXPECT_EQ(dlg.GetDlgItem(IDC_MODIFY_PARAMETER)->IsWindowEnabled() != FALSE, c.modify) << c.command;
            EXPECT_EQ(dlg.GetDlgItem(IDC_DELETE_KEY_FUNCTION)->IsWindowEnabled() != FALSE, c.parameter != nullptr)
                << c.command;
        }
    });
}

TEST_F(Project, ShippedCommandDatabasesLoadOnTheirKeyboards)
{
    const std::pair<int, const char*> shipped[] = {{0, "Comandi_Standard.db"}, {4, "Comandi_Standard.db"},
                                                   {7, "Comandi_Touch.db"}};
    RunWindow([&](CPlankorDlg& dlg) {
        for (const auto& s : shipped) {
            dlg.m_bModified = 0;
            CreateProject(dlg, m_dir + "/p" + std::to_string(s.first) + ".prj", s.first);
            const std::string path = std::string(PLANKOR_DEFAULT_COMMANDS) + "/" + s.second;
            EXPECT_EQ(dlg.ImportCommandDatabase(path.c_str(), s.second, 1), 1) << s.first;
            dlg.CompleteCommandImport();
            EXPECT_GT(dlg.m_listFunctions.GetItemCount(), 10) << s.first;
        }
    });
}


// A copy started with another runtime folder works in a folder of its own: its new project
// empties and fills only that one, and nothing goes to the documents folder.
TEST_F(Project, CopiesWithOtherRuntimeFoldersDoNotShareTheWorkFolder)
{
    EXPECT_EQ(m_work, m_dir + "/Plankor/Temp");
    for (const char* f : {"other_structuretemp.db", "Tastiera.bmp"})
        std::ofstream(m_work + "/" + f) << "the other copy's";
    const std::string runtime = m_dir + "/second";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("VORNEL_RUNTIME_DIR", runtime.c_str(), 1);
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/second.prj", 1);
        EXPECT_EQ(VafxHostPath(dlg.m_strStructureCopyPath).rfind(runtime + "/Plankor/Temp/", 0), 0u)
            << VafxHostPath(dlg.m_strStructureCopyPath);
    });
    EXPECT_TRUE(Exists(runtime + "/Plankor/Temp/Tastiera.bmp"));
    for (const char* f : {"other_structuretemp.db", "Tastiera.bmp"})
        EXPECT_EQ(ReadAll(m_work + "/" + f), "the other copy's") << f;
    EXPECT_EQ(RunCommand("ls -A '" + m_dir + "/Documents'"), "");
}
// ---- project archive

TEST_F(Project, SaveAndOpenGiveBackEveryMember)
{
    const std::string path = m_dir + "/shop.prj";
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, path, 0);
        ImportCommands(dlg, kStandardCommands);
        FaceKey(dlg, 7, "two\nlines");
        FaceKey(dlg, 3, "it's_here");
        dlg.m_keyboardDb.execDML("insert or replace into Keyboard values (0, 1, 1, 5, 0);");
        std::map<std::string, std::string> before;
        for (const char* f : {"Sfondo3.bmp", "Tasto_3.bmp", "Testo1_3.bmp", "Sfondo7.bmp", "Tasto_7.bmp",
                              "Testo1_7.bmp", "Tastiera.bmp"})
            before[f] = ReadAll(m_work + "/" + f);
        const std::string structure = Dump(dlg.m_strStructureCopyPath);
        const std::string keyboard = Dump(dlg.m_strKeyboardCopyPath);
        const std::string commands = Dump(dlg.m_strCommandCopyPath);

        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Salvataggio riuscito."));
        EXPECT_EQ(dlg.m_bModified, 0);
        EXPECT_EQ(Members(path), "Struttura.db\nTastiera.bmp\nSfondo3.bmp\nTasto_3.bmp\nTesto1_3.bmp\nSfondo7.bmp\n"
                                 "Tasto_7.bmp\nTesto1_7.bmp\nKeyboard.db\nCommand.db\n");
        EXPECT_EQ(RunCommand("unzip -v '" + path + "' | grep -c Defl"), "10\n");

        dlg.OpenProject(path.c_str(), 1);
        EXPECT_EQ(dlg.m_strProjectName, CString("shop"));
        EXPECT_EQ(Dump(dlg.m_strStructureCopyPath), structure);
        EXPECT_EQ(Dump(dlg.m_strKeyboardCopyPath), keyboard);
        EXPECT_EQ(Dump(dlg.m_strCommandCopyPath), commands);
        for (const auto& f : before)
            EXPECT_EQ(ReadAll(m_work + "/" + f.first), f.second) << f.first;
        EXPECT_EQ(dlg.m_listFunctions.GetItemCount(), 7);
        EXPECT_EQ(dlg.m_bModified, 0);
        EXPECT_FALSE(Exists(m_work + "/temp.zip"));
        KeyFaceTextLayer layer;
        ASSERT_TRUE(ParseTextLayerValue(dlg.m_structureDb.execQuery("select Valore1 from Tasti where Numero = 3;")
                                            .getStringField(0),
                                        layer));
        EXPECT_EQ(layer.text, CString("it's_here"));

        // A face file gone: the save fails and the project file stays as it was.
        const std::string saved = ReadAll(path);
        std::remove((m_work + "/Tasto_7.bmp").c_str());
        dlg.m_keyboardDb.execDML("delete from Keyboard;");
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Salvataggio non riuscito!"));
        EXPECT_EQ(ReadAll(path), saved);
    });
}

TEST_F(Project, ASaveOntoAFullDiskNamesTheFullDiskAndKeepsTheProjectFile)
{
    const std::string path = m_dir + "/shop.prj";
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, path, 0);
        FaceKey(dlg, 3, "face");
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        ASSERT_EQ(TestDriver::MessageBoxes().back().text, CString("Salvataggio riuscito."));
        const std::string saved = ReadAll(path);

        FaceKey(dlg, 4, "another face");
        dlg.m_bModified = 1;
        // The disk fills up while the archive is packed, and while it is put in place.
        for (rlim_t room : {rlim_t(4 << 10), rlim_t(saved.size() - 100)}) {
            SCOPED_TRACE(room);
            TestDriver::AnswerMessageBoxes({IDOK});
            {
                ScopedFileSizeLimit full(room);
                dlg.OnSaveProject();
            }
            const CString shown = TestDriver::MessageBoxes().back().text;
            EXPECT_EQ(shown.Find("Salvataggio non riuscito!"), 0) << shown.GetString();
            EXPECT_NE(shown.Find("Disco pieno"), -1) << shown.GetString();
            EXPECT_EQ(dlg.m_bModified, 1);
            EXPECT_EQ(ReadAll(path), saved);
        }
    });
}

TEST_F(Project, WhatKilledSavesLeftBesideTheProjectAndItsMembersGoesWithTheNextSave)
{
    const std::string path = m_dir + "/shop.prj";
    auto marked = [](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().find(kVafxBesideMark) != std::string::npos)
                names.push_back(e.path().filename().string());
        return names;
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, path, 0);
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        ASSERT_EQ(TestDriver::MessageBoxes().back().text, CString("Salvataggio riuscito."));
        // Saves killed while they copied the archive beside the project, and a member
        // into the work folder.
        for (const std::string& target : {path, m_work + "/Struttura.db"})
            ASSERT_FALSE(LeaveKilledBesideFile(target, "cut short").empty());
        ASSERT_EQ(marked(m_dir).size(), 1u);
        ASSERT_EQ(marked(m_work).size(), 1u);

        FaceKey(dlg, 3, "face");
        dlg.m_bModified = 1;
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Salvataggio riuscito."));
    });
    EXPECT_EQ(marked(m_dir), std::vector<std::string>{});
    EXPECT_EQ(marked(m_work), std::vector<std::string>{});
    EXPECT_EQ(Members(path), "Struttura.db\nTastiera.bmp\nSfondo3.bmp\nTasto_3.bmp\nTesto1_3.bmp\n");
}

TEST_F(Project, TheShownNameIsCutBetweenCharacters)
{
    // 126 characters in 251 bytes: cut after 14 characters, which a cut after 14 bytes
    // would split.
    std::string stem = "x";
    for (int i = 0; i < 125; ++i)
        stem += "\xC3\xA8";
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/" + stem + ".prj", 0);
        CString shown;
        dlg.GetDlgItemText(IDC_PROJECT_NAME, shown);
        EXPECT_EQ(std::string(shown.GetString()), stem.substr(0, 27) + "...");
    });
}

TEST_F(Project, RefusedArchivesLeaveTheOpenProject)
{
    const std::string good = m_dir + "/good.prj";
    const std::string structure1004 = m_dir + "/s1004.db", family3 = m_dir + "/c3.db";
    {
        CppSQLite3DB db;
        db.open(structure1004.c_str());
        db.execDML("CREATE TABLE Tasti (Numero INTEGER PRIMARY KEY, Esistenza INTEGER, Molteplicita INTEGER, "
                   "Valore1 BLOB, Valore2 BLOB, Valore3 BLOB, Valore4 BLOB, Valore5 BLOB, Derivata INTEGER);");
        db.execDML("PRAGMA user_version = 1004;");
    }
    MakeCommandDb(family3, 0x03010000);
    const std::string s = ReadAll(structure1004), c3 = ReadAll(family3);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> members;  // empty: a text file
        const char* message;
    };
    const Case cases[] = {
        {"text", {}, "progetto corrotto"},
        {"no structure", {{"Tastiera.bmp", "bmp"}}, "progetto corrotto"},
        {"no picture", {{"Struttura.db", s}}, "progetto corrotto"},
        {"model 4 structure", {{"Struttura.db", s}, {"Tastiera.bmp", "bmp"}}, "tastiera non supportata"},
        {"family 3", {{"Command.db", c3}, {"Struttura.db", s}, {"Tastiera.bmp", "bmp"}}, "non compatibile"},
        {"way up", {{"Struttura.db", s}, {"Tastiera.bmp", "bmp"}, {"../evil.bmp", "evil"}}, "progetto corrotto"},
        {"folder", {{"Struttura.db", s}, {"Tastiera.bmp", "bmp"}, {"sub\\x.bmp", "x"}}, "progetto corrotto"},
        {"absolute", {{"Struttura.db", s}, {"Tastiera.bmp", "bmp"}, {"/tmp/x.bmp", "x"}}, "progetto corrotto"},
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, good, 1);
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        const CString structureCopy = dlg.m_strStructureCopyPath;
        for (const Case& c : cases) {
            const std::string path = m_dir + "/" + c.name + ".prj";
            if (c.members.empty())
                std::ofstream(path) << "not a zip\n";
            else
                MakeZip(path, c.members);
            theApp.m_nKeyboardModel = 1;  // as the selection dialog leaves it
            TestDriver::AnswerMessageBoxes({IDOK});
            EXPECT_FALSE(dlg.OpenProject(path.c_str(), 1)) << c.name;
            EXPECT_NE(TestDriver::MessageBoxes().back().text.Find(c.message), -1)
                << c.name << ": " << (LPCTSTR)TestDriver::MessageBoxes().back().text;
            EXPECT_EQ(dlg.m_strProjectPath, Win(good)) << c.name;
            EXPECT_EQ(dlg.m_strStructureCopyPath, structureCopy) << c.name;
            EXPECT_TRUE(FileExists(structureCopy)) << c.name;
            EXPECT_EQ(theApp.m_nKeyboardModel, 1) << c.name;
        }
        EXPECT_FALSE(Exists(m_work + "/../evil.bmp"));
        EXPECT_FALSE(Exists(m_work + "/../../evil.bmp"));

        // A refused project opened for another model puts the open project's model back.
        theApp.m_nKeyboardModel = 4;
        TestDriver::AnswerMessageBoxes({IDOK});
        EXPECT_FALSE(dlg.OpenProject((m_dir + "/family 3.prj").c_str(), 1));
        EXPECT_EQ(theApp.m_nKeyboardModel, 1);

        // Unknown plain names are skipped.
        const std::string extra = m_dir + "/extra.prj";
        MakeZip(extra, {{"Struttura.db", ReadAll(VafxHostPath(structureCopy))}, {"Tastiera.bmp", "bmp"},
                        {"readme.txt", "hello"}});
        EXPECT_TRUE(dlg.OpenProject(extra.c_str(), 1));
        EXPECT_FALSE(Exists(m_work + "/readme.txt"));
    });
}

// A member of a hostile archive: its first bytes, then so many zero bytes (written in
// pieces, so that the test itself stays small).
struct BigMember {
    std::string name;
    std::string head;
    unsigned long long zeros = 0;
};

void MakeBigZip(const std::string& path, const std::vector<BigMember>& members)
{
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    const std::string block(1 << 20, '\0');
    for (const BigMember& m : members) {
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip64(z, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_BEST_SPEED, m.zeros > 0xffffffffull),
                  ZIP_OK);
        zipWriteInFileInZip(z, m.head.data(), (unsigned)m.head.size());
        for (unsigned long long left = m.zeros; left > 0;) {
            const unsigned n = (unsigned)std::min<unsigned long long>(left, block.size());
            zipWriteInFileInZip(z, block.data(), n);
            left -= n;
        }
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

// A .bmp file header for a 1-bit picture of w x h (its rows follow as zeros).
std::string OneBitBmpHead(int w, int h)
{
    std::string b(62, '\0');
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = (char)(v >> (8 * i));
    };
    const uint32_t stride = ((uint32_t)w + 31) / 32 * 4;
    b[0] = 'B';
    b[1] = 'M';
    put(2, (uint32_t)(62 + (unsigned long long)stride * h), 4);
    put(10, 62, 4);
    put(14, 40, 4);
    put(18, (uint32_t)w, 4);
    put(22, (uint32_t)h, 4);
    put(26, 1, 2);
    put(28, 1, 2);
    put(54, 0x00ffffff, 4);
    return b;
}

// Every file below `root` with its content.
std::map<std::string, std::string> Tree(const std::string& root)
{
    std::map<std::string, std::string> files;
    std::istringstream list(RunCommand("cd '" + root + "' && find . -type f | sort"));
    for (std::string line; std::getline(list, line);)
        files[line] = ReadAll(root + "/" + line);
    return files;
}

long PeakKiB()
{
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Bytes this process has written so far (files, pipes and all).
long long BytesWritten()
{
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        long long value = 0;
        io >> value;
        if (key == "wchar:")
            return value;
    }
    return 0;
}

TEST_F(Project, HostileArchivesAreRefusedBeforeTheOpenProjectIsTouched)
{
    const std::string good = m_dir + "/good.prj";
    const std::string commands1 = m_dir + "/c1.db", commands3 = m_dir + "/c3.db";
    MakeCommandDb(commands1, kStandardCommands);
    MakeCommandDb(commands3, 0x03010000);
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, good, 1);
        ImportCommands(dlg, kStandardCommands);
        FaceKey(dlg, 3, "face");
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        const std::string structure = ReadAll(VafxHostPath(dlg.m_strStructureCopyPath));
        const std::string picture = ReadAll(m_work + "/Tastiera.bmp");
        const std::string c1 = ReadAll(commands1), c3 = ReadAll(commands3);

        struct Case {
            const char* name;
            std::vector<BigMember> members;
            const char* message;
        };
        const std::vector<BigMember> base = {{"Struttura.db", structure}, {"Tastiera.bmp", picture}};
        auto with = [&](std::vector<BigMember> extra) {
            std::vector<BigMember> all = base;
            all.insert(all.end(), extra.begin(), extra.end());
            return all;
        };
        const std::vector<Case> cases = {
            {"name of 1024", with({{std::string(1020, 'n') + ".bmp", "x"}}), "progetto corrotto"},
            {"name of 4000", with({{std::string(4000, 'n'), "x"}}), "progetto corrotto"},
            {"huge picture",
             {{"Struttura.db", structure}, {"Tastiera.bmp", OneBitBmpHead(32768, 32768), 32768ull * 4096}},
             "più grande"},
            {"1 GiB member", with({{"Sfondo3.bmp", "", 1ull << 30}}), "progetto corrotto"},
            {"two command lists", with({{"Command.db", c1}, {"Command.db", c3}}), "progetto corrotto"},
            {"bad CRC", base, "progetto corrotto"},
            {"way up", with({{"../x", "x"}}), "progetto corrotto"},
        };
        for (const Case& c : cases) {
            const std::string path = m_dir + "/hostile/" + c.name + ".prj";
            (void)system(("mkdir -p '" + m_dir + "/hostile'").c_str());
            MakeBigZip(path, c.members);
            if (std::string(c.name) == "bad CRC") {
                // The picture's CRC, in its local header and in the central directory.
                std::string bytes = ReadAll(path);
                for (const char* sig : {"PK\x03\x04", "PK\x01\x02"}) {
                    const size_t name = bytes.find("Tastiera.bmp", bytes.find(sig + std::string()));
                    size_t at = bytes.rfind(sig, name);
                    ASSERT_NE(at, std::string::npos);
                    at += std::string(sig) == "PK\x03\x04" ? 14 : 16;
                    bytes[at] ^= 0x55;
                }
                std::ofstream(path, std::ios::binary) << bytes;
            }
        }
        // The measure of the refusals' time: the good project opened again the same way.
        theApp.m_nKeyboardModel = 1;
        HangBound bound;
        bound.TimePlain([&] { ASSERT_TRUE(dlg.OpenProject(good.c_str(), 1)); });
        const std::map<std::string, std::string> before = Tree(m_dir);
        const CString projectPath = dlg.m_strProjectPath, structureCopy = dlg.m_strStructureCopyPath,
                      commandCopy = dlg.m_strCommandCopyPath;
        const int functions = dlg.m_listFunctions.GetItemCount();
        for (const Case& c : cases) {
            const std::string path = m_dir + "/hostile/" + c.name + ".prj";
            theApp.m_nKeyboardModel = 1;
            TestDriver::AnswerMessageBoxes({IDOK});
            const size_t shown = TestDriver::MessageBoxes().size();
            const long peak = PeakKiB();
            const long long written = BytesWritten();
            const auto took = HangBound::Time([&] { EXPECT_FALSE(dlg.OpenProject(path.c_str(), 1)) << c.name; });
            EXPECT_TRUE(bound.Holds(took)) << c.name;
            EXPECT_LT(PeakKiB() - peak, 200 * 1024) << c.name;
            EXPECT_LT(BytesWritten() - written, 10ll << 20) << c.name;
            ASSERT_EQ(TestDriver::MessageBoxes().size(), shown + 1) << c.name;
            EXPECT_NE(TestDriver::MessageBoxes().back().text.Find(c.message), -1)
                << c.name << ": " << (LPCTSTR)TestDriver::MessageBoxes().back().text;
            EXPECT_EQ(dlg.m_strProjectPath, projectPath) << c.name;
            EXPECT_EQ(dlg.m_strStructureCopyPath, structureCopy) << c.name;
            EXPECT_EQ(dlg.m_strCommandCopyPath, commandCopy) << c.name;
            EXPECT_EQ(dlg.m_listFunctions.GetItemCount(), functions) << c.name;
            EXPECT_TRUE(Tree(m_dir) == before) << c.name;
        }
        EXPECT_FALSE(Exists(m_work + "/../x"));
    });
}

TEST_F(Project, KeyboardMemberWhoseColumnsWorkWithoutEndIsRefusedInTime)
{
    const std::string good = m_dir + "/good.prj";
    // A Layer computed for every row read: a little work for each of many rows (seconds
    // per query), or values far beyond any real one. The same member with a plain Layer
    // opens first: what its open takes on this machine and build (a sanitizer's, say), and
    // the slow Layer worked out on a few rows, is the measure, and a refused one may take
    // the step bound more (HangBound).
    const struct {
        const char* name;
        std::string layer;  // empty: the plain member
    } cases[] = {
        {"plain", ""},
        {"slow", StringWork("Row", 100000)},
        {"huge", StringWork("Row", 6000000)},
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, good, 1);
        ImportCommands(dlg, kStandardCommands);
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        const std::string structure = ReadAll(VafxHostPath(dlg.m_strStructureCopyPath));
        const std::string commands = ReadAll(VafxHostPath(dlg.m_strCommandCopyPath));
        const std::string picture = ReadAll(m_work + "/Tastiera.bmp");
        HangBound bound;
        for (const auto& c : cases) {
            const std::string keyboard = m_dir + "/" + c.name + ".db";
            {
                CppSQLite3DB db;
                db.open(keyboard.c_str());
                db.execDML("CREATE TABLE Keyboard (Row INTEGER, Col INTEGER, IdCommand INTEGER, Parameter INTEGER, "
                           "Layer INTEGER GENERATED ALWAYS AS (0) VIRTUAL, PRIMARY KEY(Row, Col));");
                db.execDML("INSERT INTO Keyboard(Row, Col, IdCommand, Parameter) WITH RECURSIVE n(i) AS "
                           "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) SELECT i, i, 0, 0 FROM n;");
                db.execDML("PRAGMA user_version = 16777217;");
            }
            const bool plain = c.layer.empty();
            if (!plain)
                SwapGeneratedColumn(keyboard, "Keyboard", c.layer);
            const std::string path = m_dir + "/" + c.name + ".prj";
            MakeZip(path, {{"Struttura.db", structure},
                           {"Tastiera.bmp", picture},
                           {"Command.db", commands},
                           {"Keyboard.db", ReadAll(keyboard)}});
            theApp.m_nKeyboardModel = 1;
            const size_t shown = TestDriver::MessageBoxes().size();
            if (!plain)
                TestDriver::AnswerMessageBoxes({IDOK});
            BOOL opened = FALSE;
            const auto took = HangBound::Time([&] { opened = dlg.OpenProject(path.c_str(), 1); });
            if (plain) {
                ASSERT_TRUE(opened);
                ASSERT_EQ(TestDriver::MessageBoxes().size(), shown);
                bound.SetPlain(took);
                continue;
            }
            HangBound refusal;
            refusal.SetPlain(bound.Plain() + ColumnWorkOnFirstRows(keyboard, "Keyboard", "Layer"));
            EXPECT_TRUE(refusal.Holds(took, std::chrono::milliseconds(kOutsideStepMs))) << c.name;
            ASSERT_EQ(TestDriver::MessageBoxes().size(), shown + 1) << c.name;
            EXPECT_NE(TestDriver::MessageBoxes().back().text.Find("progetto corrotto"), -1)
                << c.name << ": " << (LPCTSTR)TestDriver::MessageBoxes().back().text;
        }
    });
}

TEST_F(Project, CommandListWorkingCopyRefusesOversizedValuesAndEndlessColumnsInTime)
{
    // The list reads Description and Constr of every row: one value beyond any real one,
    // or a Constr computed at length for each of many rows (seconds per query unbounded).
    // Either is refused within the step bound of a plain list's import on this machine, a
    // list of as many rows as the endless one, so that only the endless work is bounded, with
    // the endless Constr worked out on a few rows (ColumnWorkOnFirstRows).
    const struct {
        const char* name;
        const char* value;   // a row with an oversized Description
        std::string constr;  // Constr generated by this expression, if any
    } cases[] = {
        {"huge", "insert into NormalRun values (7, 20, hex(zeroblob(4500000)), 'X', 0, 0, 0);", ""},
        {"slow", nullptr, StringWork("Id", 300000)},
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/shop.prj", 0);
        auto import = [&](const std::string& path, const std::string& name) {
            if (dlg.ImportCommandDatabase(path.c_str(), name.c_str(), 1) == 1)
                dlg.CompleteCommandImport();
        };
        // 4,000 rows whose Constr is a plain generated column.
        auto manyRows = [](const std::string& path) {
            CppSQLite3DB db;
            db.open(path.c_str());
            db.execDML("drop table NormalRun;");
            db.execDML("create table NormalRun (Id INTEGER, OrderNr INTEGER, Description VARCHAR(22), "
                       "Label VARCHAR(22), MinPar INTEGER, MaxPar INTEGER, "
                       "Constr INTEGER GENERATED ALWAYS AS (0) VIRTUAL);");
            db.execDML("insert into NormalRun (Id, OrderNr, Description, Label, MinPar, MaxPar) "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000) "
                       "select i + 200, i, 'Tasto', 'T', 0, 0 from n;");
        };
        // The measure: a plain list of that size imported the same way on this machine and
        // build, and the slow Constr worked out on a few rows.
        const std::string plain = m_dir + "/plain.db";
        MakeCommandDb(plain, kStandardCommands);
        manyRows(plain);
        HangBound bound;
        bound.TimePlain([&] { import(plain, "plain.db"); });
        for (const auto& c : cases) {
            const std::string path = m_dir + "/" + c.name + ".db";
            MakeCommandDb(path, kStandardCommands, c.value);
            if (!c.constr.empty()) {
                manyRows(path);
                SwapGeneratedColumn(path, "NormalRun", c.constr);
            }
            HangBound refusal;
            refusal.SetPlain(bound.Plain() + ColumnWorkOnFirstRows(path, "NormalRun", "Constr"));
            const auto took = HangBound::Time([&] { import(path, std::string(c.name) + ".db"); });
            EXPECT_TRUE(refusal.Holds(took, std::chrono::milliseconds(kOutsideStepMs))) << c.name;
            for (int i = 0; i < dlg.m_listFunctions.GetItemCount(); ++i)
                EXPECT_LE(dlg.m_listFunctions.GetItemText(i, 0).GetLength(), 22) << c.name;
        }
    });
}

// ---- project commands

// A project dropped on the main window under its own question ("Apri progetto" asks to save
// the changes, then for the keyboard, then for the file) is refused and opens nothing.
TEST_F(Project, AProjectDroppedUnderAQuestionOfTheMainWindowIsRefused)
{
    const std::string first = m_dir + "/first.prj", other = m_dir + "/other.prj";
    RunWindow([&](CPlankorDlg& dlg) {
        SaveTwoProjects(dlg, first, other);
        std::vector<std::string> refusedUnder;
        auto dropFirst = [&](const char* under) {
            SCOPED_TRACE(under);
            EXPECT_FALSE(dlg.IsWindowEnabled()) << "the question holds the window";
            const TestDriver::FileDrop d = TestDriver::DropFiles(&dlg, {first});
            EXPECT_FALSE(d.dragAccepted);
            EXPECT_FALSE(d.dropAccepted);
            EXPECT_EQ(dlg.m_strProjectPath, Win(other));
            refusedUnder.push_back(under);
        };
        TestDriver::AnswerMessageBoxes({IDNO});
        TestDriver::OnMessageBox([&](const TestDriver::MessageBoxRecord&) { dropFirst("the question to save"); });
        TestDriver::OnDialog(IDD_KEYBOARD_SELECT, [&](CDialog& d) {
            dropFirst("the keyboard selection");
            TestDriver::Click(&d, IDOK);
        });
        TestDriver::AnswerFileDialogs({""});
        TestDriver::OnFileDialog([&](const TestDriver::FileDialogRecord&) { dropFirst("the file dialog"); });
        dlg.OnOpenProject();
        EXPECT_EQ(refusedUnder.size(), 3u);
        EXPECT_EQ(dlg.m_strProjectPath, Win(other));
        EXPECT_EQ(dlg.m_bModified, 1);

        // With no question up the same drop opens it (No to saving the changes).
        TestDriver::AnswerMessageBoxes({IDNO});
        EXPECT_TRUE(TestDriver::DropFiles(&dlg, {first}).dropAccepted);
        EXPECT_EQ(VafxHostPath(dlg.m_strProjectPath), first);
    });
}

TEST_F(Project, SaveAsAndDropAskToSaveChangesAndCancelKeepsAll)
{
    const std::string first = m_dir + "/first.prj", other = m_dir + "/other.prj";
    RunWindow([&](CPlankorDlg& dlg) {
        SaveTwoProjects(dlg, first, other);

        TestDriver::AnswerMessageBoxes({IDCANCEL});
        const size_t dialogs = TestDriver::FileDialogs().size();
        dlg.OnSaveProjectAs();
        EXPECT_EQ(TestDriver::MessageBoxes().back().text,
                  CString("Salvare le modifiche al progetto prima di continuare?"));
        EXPECT_EQ(TestDriver::FileDialogs().size(), dialogs) << "Cancel ends the command";

        auto* drop = new vafx::DropData{{Win(first)}, {10, 10}};
        TestDriver::AnswerMessageBoxes({IDCANCEL});
        dlg.OnDropFiles(reinterpret_cast<HDROP>(drop));
        EXPECT_EQ(dlg.m_strProjectPath, Win(other));
        EXPECT_EQ(dlg.m_bModified, 1);

        // Two files at once are ignored; one with No to the question opens it unsaved.
        auto* two = new vafx::DropData{{Win(first), Win(other)}, {10, 10}};
        dlg.OnDropFiles(reinterpret_cast<HDROP>(two));
        EXPECT_EQ(dlg.m_strProjectPath, Win(other));
        auto* one = new vafx::DropData{{Win(first)}, {10, 10}};
        TestDriver::AnswerMessageBoxes({IDNO});
        dlg.OnDropFiles(reinterpret_cast<HDROP>(one));
        EXPECT_EQ(dlg.m_strProjectPath, Win(first));
        EXPECT_EQ(dlg.m_bModified, 0);

        // Save As onto an existing file answered No at the overwrite question.
        TestDriver::AnswerFileDialogs({other.c_str()});
        TestDriver::AnswerMessageBoxes({IDNO, IDOK});
        dlg.OnSaveProjectAs();
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Salvataggio non riuscito!"));
        EXPECT_EQ(dlg.m_strProjectPath, Win(first));
        // ... and Yes: the project takes the new name.
        TestDriver::AnswerFileDialogs({other.c_str()});
        TestDriver::AnswerMessageBoxes({IDYES, IDOK});
        dlg.OnSaveProjectAs();
        EXPECT_EQ(dlg.m_strProjectPath, Win(other));
        EXPECT_EQ(dlg.m_strProjectName, CString("other"));
        // The longest name the file system takes, with nothing left beside it.
        const std::string longest = m_dir + "/" + std::string(251, 'p') + ".prj";
        TestDriver::AnswerFileDialogs({longest.c_str()});
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProjectAs();
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Salvataggio riuscito."));
        EXPECT_EQ(Members(longest), Members(other));
        // ... which Save then writes again, edited.
        FaceKey(dlg, 5, "edited");
        dlg.m_bModified = 1;
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Salvataggio riuscito."));
        EXPECT_EQ(dlg.m_bModified, 0);
        EXPECT_EQ(dlg.m_strProjectPath, Win(longest));
        EXPECT_NE(Members(longest).find("Tasto_5.bmp"), std::string::npos) << Members(longest);
    });
    // Nothing beside the project files: no file made beside them, no scratch copy.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_dir))
        names.push_back(e.path().filename().string());
    for (const std::string& project : {std::string("first.prj"), std::string("other.prj"), std::string(251, 'p') + ".prj"}) {
        const std::string head = project.substr(0, std::min<size_t>(project.size() - 4, 200));
        std::vector<std::string> beginning;
        for (const std::string& name : names)
            if (name.compare(0, head.size(), head) == 0)
                beginning.push_back(name);
        EXPECT_EQ(beginning, std::vector<std::string>{project});
    }
}

TEST_F(Project, ClosingAModifiedProjectSavesItOnYes)
{
    const std::string path = m_dir + "/closing.prj";
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, path, 0);
        dlg.m_bModified = 1;
        TestDriver::AnswerMessageBoxes({IDYES, IDOK});
        TestDriver::Click(&dlg, IDOK);
    });
    EXPECT_EQ(TestDriver::MessageBoxes().back().text, CString("Salvataggio riuscito."));
    EXPECT_EQ(Members(path), "Struttura.db\nTastiera.bmp\n") << "no keyboard or command database yet";
}

TEST_F(Project, StartOpensTheProjectNamedOnTheCommandLine)
{
    const std::string path = m_dir + "/start.prj";
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, path, 0);
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
    });
    ASSERT_TRUE(Exists(path));

    // Each start is a fresh run of the program, with its own single-instance lock.
    auto freshRun = [&](const char* name) {
        const std::string runtime = m_dir + "/" + name;
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        setenv("VORNEL_RUNTIME_DIR", runtime.c_str(), 1);
    };
    freshRun("second");
    theApp.m_strProjectPath = path.c_str();
    ChooseModel(0);
    RunWindow([&](CPlankorDlg& dlg) {
        EXPECT_EQ(dlg.m_strProjectName, CString("start"));
        EXPECT_EQ(theApp.m_nKeyboardModel, 0);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_SAVE_PROJECT)->IsWindowEnabled());
    });

    // A file that is not there: the project open's message, and the start state.
    // Refused: a file that is not there, and the saved project on another model. The project
    // open's message, and the start state.
    const struct {
        const char* name;
        std::string path;
        int model;
        const char* message;
    } refused[] = {{"gone", m_dir + "/gone.prj", 0, "progetto corrotto"},
                   {"other model", path, 1, "tastiera non supportata"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        freshRun(c.name[0] == 'g' ? "third" : "fourth");
        theApp.m_strProjectPath = c.path.c_str();
        ChooseModel(c.model);
        const size_t before = TestDriver::MessageBoxes().size();
        TestDriver::AnswerMessageBoxes({IDOK});
        RunWindow([&](CPlankorDlg& dlg) {
            EXPECT_TRUE(dlg.m_strProjectName.IsEmpty());
            EXPECT_FALSE(dlg.GetDlgItem(IDC_SAVE_PROJECT)->IsWindowEnabled());
        });
        ASSERT_EQ(TestDriver::MessageBoxes().size(), before + 1);
        EXPECT_NE(TestDriver::MessageBoxes().back().text.Find(c.message), -1);
    }

    // The keyboard choice cancelled: nothing is opened.
    freshRun("fifth");
    theApp.m_strProjectPath = path.c_str();
    TestDriver::OnDialog(IDD_KEYBOARD_SELECT, [](CDialog& d) { d.EndDialog(IDCANCEL); });
    RunWindow([&](CPlankorDlg& dlg) {
        EXPECT_TRUE(dlg.m_strProjectName.IsEmpty());
        EXPECT_EQ(theApp.m_nKeyboardModel, 100);
    });
    theApp.m_strProjectPath.Empty();
}

TEST_F(Project, AutoSaveRewritesOnlyANamedModifiedProjectSilently)
{
    const std::string path = m_dir + "/auto.prj";
    RunWindow([&](CPlankorDlg& dlg) {
        // No project: a tick writes nothing.
        dlg.m_bModified = 1;
        size_t before = TestDriver::MessageBoxes().size();
        dlg.SendMessage(WM_TIMER, 1, 0);
        EXPECT_EQ(TestDriver::MessageBoxes().size(), before);
        EXPECT_EQ(RunCommand("ls '" + m_work + "' | grep -c -e .prj -e .zip"), "0\n");
        dlg.m_bModified = 0;

        CreateProject(dlg, path, 0);
        ImportCommands(dlg, kStandardCommands);
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnSaveProject();
        FaceKey(dlg, 4, "auto");
        dlg.m_bModified = 1;

        before = TestDriver::MessageBoxes().size();
        dlg.SendMessage(WM_TIMER, 1, 0);
        EXPECT_EQ(TestDriver::MessageBoxes().size(), before) << "no message on success";
        EXPECT_EQ(dlg.m_bModified, 0);
        EXPECT_NE(Members(path).find("Tasto_4.bmp"), std::string::npos);

        // Unmodified: the file is left alone.
        std::remove(path.c_str());
        dlg.SendMessage(WM_TIMER, 1, 0);
        EXPECT_FALSE(Exists(path));

        // A failed save keeps the change pending, still without a message.
        std::remove((m_work + "/Tasto_4.bmp").c_str());
        dlg.m_bModified = 1;
        dlg.SendMessage(WM_TIMER, 1, 0);
        EXPECT_EQ(TestDriver::MessageBoxes().size(), before);
        EXPECT_EQ(dlg.m_bModified, 1);
        EXPECT_FALSE(Exists(path));
        dlg.m_bModified = 0;
    });
}

TEST_F(Project, KeyboardSelectionStartsOnModelZeroAndEnterMeansOK)
{
    theApp.m_bOffer102Keys = 0;
    theApp.m_nKeyboardModel = 5;
    int count = -1, first = -1;
    TestDriver::OnDialog(IDD_KEYBOARD_SELECT, [&](CDialog& d) {
        auto& select = static_cast<CKeyboardSelect&>(d);
        count = select.m_comboModel.GetCount();
        first = (int)select.m_comboModel.GetItemData(select.m_comboModel.GetCurSel());
        select.m_comboModel.SetCurSel(3);
        d.GetDlgItem(IDCANCEL)->SetFocus();
        TestDriver::PressKey(&d, VK_RETURN);
    });
    CKeyboardSelect select(nullptr);
    EXPECT_EQ(select.DoModal(), IDOK);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(theApp.m_nKeyboardModel, (int)select.m_nChosenModel);
    EXPECT_NE(theApp.m_nKeyboardModel, 5);

    theApp.m_nKeyboardModel = 5;
    TestDriver::OnDialog(IDD_KEYBOARD_SELECT, [](CDialog& d) { TestDriver::Click(&d, IDCANCEL); });
    CKeyboardSelect cancelled(nullptr);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(theApp.m_nKeyboardModel, 5);
}

} // namespace
