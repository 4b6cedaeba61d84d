// Functions put on keys: the parameter dialog, the assignment by double click and drop
// with the rows it writes on both layers, parameter changes, deleting functions, the
// touch keyboard's statistics panel and the rotary key of the keyboard with display.
#include "plankor_fixture.h"

#include "DialogKey.h"
#include "ParameterDialog.h"

#include <QImage>

namespace {

using namespace plankor_test;

// What a parameter dialog run ended with.
struct ParameterRun {
    int result = 0;
    CString parameter;
    CString message;  // the text of the refusal shown, if any
};

// Fixture over Project that adds the helpers below. The parameter dialog reads its inputs from
// globals on theApp, and theApp outlives each test, so anything a helper turns on there must be
// turned off again.
class Assignment : public Project {
protected:
    void TearDown() override
    {
        // The printer database flag is cleared and the database closed before the base teardown
        // runs. Without this, a test that never called UsePrinterDatabase would still see the
        // table from an earlier test.
        theApp.m_bUsePrinterDatabase = 0;
        theApp.m_printerDatabase.close();
        Project::TearDown();
    }

    // Runs the parameter dialog for `command` with `act` inside; the action's changes are
    // followed by OK. A refusal is answered and ends the dialog with Cancel.
    static ParameterRun RunParameter(const char* command, const char* minimum, const char* maximum, int newAssignment,
                                     const char* current, std::function<void(CParameterDialog&)> act)
    {
        // The dialog takes its description, bounds, mode and current value from these theApp
        // globals, so they must be set before DoModal. A value of 0 in newAssignment means an
        // existing parameter is being modified, and `current` is then the stored value.
        theApp.m_strParameterDescription = "Funzione";
        theApp.m_strParameterMinimum = minimum;
        theApp.m_strParameterMaximum = maximum;
        theApp.m_bNewAssignment = newAssignment;
        theApp.m_strCurrentParameter = current;
        ParameterRun run;
        // The callback gets the running dialog. The action runs first, then OK is pressed exactly
        // once.
        TestDriver::OnDialog(IDD_PARAMETER, [&](CDialog& d) {
            // Message boxes are counted before OK so that a box raised by OK can be told apart
            // from any earlier box. A refusal is recognised by that count growing.
            const size_t boxes = TestDriver::MessageBoxes().size();
            act(static_cast<CParameterDialog&>(d));
            TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::Click(&d, IDOK);
            if (TestDriver::MessageBoxes().size() > boxes) {
                run.message = TestDriver::MessageBoxes().back().text;
                // A refused value leaves the dialog open, so it is closed here with IDCANCEL. That
                // is why every refused case in the tests expects IDCANCEL.
                d.EndDialog(IDCANCEL);
            } else {
                TestDriver::AnswerMessageBoxes({});
            }
        });
        CParameterDialog dialog(nullptr);
        dialog.SetCommandId(command);
        run.result = (int)dialog.DoModal();
        run.parameter = theApp.m_strCurrentParameter;
        return run;
    }

    // A printer database whose Department table holds the Ids 1, 2 and 5.
    void UsePrinterDatabase()
    {
        // The database file sits in the per-test directory m_dir, beside the project files.
        const std::string path = m_dir + "/printer.db";
        CppSQLite3DB db;
        db.open(path.c_str());
        db.execDML("create table Department (Id INTEGER PRIMARY KEY, Description VARCHAR(28));");
        db.execDML("insert into Department values (1, 'Frutta'), (2, 'Verdura'), (5, 'Pane');");
        // Operator gets no rows, so the helper also provides an empty table.
        db.execDML("create table Operator (Id INTEGER PRIMARY KEY, Description VARCHAR(28));");
        db.close();
        // Any database left open on theApp is closed before the new file is opened.
        theApp.m_printerDatabase.close();
        theApp.m_printerDatabase.open(path.c_str());
        theApp.m_bUsePrinterDatabase = 1;
    }

    // The commands of the tests that the standard command database lacks, on both tables.
    static void AddCommands(CPlankorDlg& dlg)
    {
        // Every row goes into both NormalRun and Programming, so the four extra commands exist on
        // either table.
        for (const char* table : {"NormalRun", "Programming"}) {
            for (const char* row : {"4, 20, 'Cambio', 'Camb', 0, 0, 0", "17, 21, 'Doppio', 'Dop', 32, 255, 0",
                                    "45, 22, 'Reparto', 'Rep', 0, 99, 0", "146, 23, 'Visualizza SF', 'VSF', 1, 5, 0"})
                dlg.m_commandDb.execDML(CString("insert into ") + table + " values (" + row + ");");
        }
        // The list is filled again so that the inserted commands appear in it. Without this,
        // ChooseFunction would not find them.
        dlg.FillFunctionList();
    }

    // Selects the list item of command `id`.
    static void ChooseFunction(CPlankorDlg& dlg, const char* id)
    {
        // Items are matched on the text of column 1, the command id, and the first match is
        // selected.
        for (int i = 0; i < dlg.m_listFunctions.GetItemCount(); ++i)
            if (dlg.m_listFunctions.GetItemText(i, 1) == id) {
                dlg.m_listFunctions.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                return;
            }
        // The failure is non-fatal: the test goes on, and no item is newly selected.
        ADD_FAILURE() << "command " << id << " is not listed";
    }

    // Takes a combo index, not a layer number. The tests show index 1 as layer 2, 4 as layer 6 and
    // 5 as layer 7. SetCurSel raises no change notification, so the handler is called by hand.
    static void SetLayer(CPlankorDlg& dlg, int comboIndex)
    {
        dlg.m_comboLayer.SetCurSel(comboIndex);
        dlg.OnSelChangeLayer();
    }

    // The rows of the key at (row, col) that carry a command, as sqlite3 prints them:
    // "layer|command|parameter" a line.
    std::string KeyRows(CPlankorDlg& dlg, const CString& row, const CString& col)
    {
        // Reads the keyboard copy file through the sqlite3 shell tool, with the SQL inside shell
        // single quotes. A key with no command rows gives an empty string.
        return RunCommand("sqlite3 '" + VafxHostPath(dlg.m_strKeyboardCopyPath) +
                          "' 'select Layer, IdCommand, Parameter from Keyboard where Row = " + std::string(row) +
                          " and Col = " + std::string(col) + " and IdCommand <> 0 order by Layer;'");
    }
};

// ---- the parameter dialog

TEST_F(Assignment, ParameterDialogOnATableOfCases)
{
    struct Case {
        const char *command, *minimum, *maximum, *typed;
        int control;
        const char* stored;   // nullptr: refused
        const char* message;  // the refusal's text
    };
    // Each case gives command, minimum, maximum, typed text, control, stored value and refusal
    // text. For example, 13 with bounds 48 to 57 and "9" typed stores 57 (48 + 9), and the refusal
    // shows the bounds as 0 and 9. Raising the maximum to 58 lets "10" through as 58. Command 16
    // with "C" stores its character code 67. Command 2 with bounds 0 to 5 stores "3" as typed.
    const Case cases[] = {
        {"13", "48", "57", "9", IDC_PARAM_NUMBER, "57", nullptr},
        {"13", "48", "57", "10", IDC_PARAM_NUMBER, nullptr,
         "10 non \xC3\xA8 un valore ammesso. Inserire un valore compreso tra 0 e 9."},
        {"13", "48", "58", "10", IDC_PARAM_NUMBER, "58", nullptr},
        {"16", "65", "90", "C", IDC_PARAM_CHARACTER, "67", nullptr},
        {"16", "65", "90", "a", IDC_PARAM_CHARACTER, nullptr,
         "a non \xC3\xA8 un valore ammesso. Inserire un valore compreso tra A e Z."},
        {"60", "5", "5", "4", IDC_PARAM_NUMBER, nullptr,
         "4 non \xC3\xA8 un valore ammesso. L'unico valore ammesso \xC3\xA8 5."},
        {"60", "0", "99", "", IDC_PARAM_NUMBER, nullptr, "\xC3\x88 necessario inserire un valore per il parametro."},
        {"60", "0", "9999999999", "12345", IDC_PARAM_NUMBER, "12345", nullptr},
        {"2", "0", "5", "3", IDC_PARAM_CHARACTER, "3", nullptr},
        {"2", "0", "5", "'", IDC_PARAM_CHARACTER, nullptr,
         "' non \xC3\xA8 un valore ammesso. Inserire un valore compreso tra 0 e 5."},
    };
    // Every case opens a fresh dialog as a new assignment with "0" as the current value. That
    // value is what a refusal must leave behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " typed " + c.typed);
        // The typed text goes into the control named by the case: the number edit for 13 and 60,
        // the character edit for 16 and 2.
        const ParameterRun run = RunParameter(c.command, c.minimum, c.maximum, 1, "0", [&](CParameterDialog& d) {
            TestDriver::SetText(&d, c.control, c.typed);
        });
        if (c.stored) {
            EXPECT_EQ(run.result, IDOK);
            EXPECT_EQ(run.parameter, CString(c.stored));
            EXPECT_TRUE(run.message.IsEmpty()) << run.message;
        } else {
            EXPECT_EQ(run.result, IDCANCEL);
            EXPECT_EQ(run.parameter, CString("0")) << "a refused value is not stored";
            EXPECT_EQ(run.message, CString(c.message));
        }
    }

    // A list command: Normal first, Historical stores 1.
    const ParameterRun list = RunParameter("119", "0", "1", 1, "0", [](CParameterDialog& d) {
        // The list command opens on its first entry, with the number edit hidden. Choosing entry 1
        // stores "1".
        EXPECT_EQ(d.m_comboList.GetCurSel(), 0);
        EXPECT_FALSE(d.m_editNumber.IsWindowVisible());
        d.m_comboList.SetCurSel(1);
    });
    EXPECT_EQ(list.parameter, CString("1"));
    // A character command starts on its smallest character; modifying 13 shows its digit.
    RunParameter("16", "65", "90", 1, "0",
                 [](CParameterDialog& d) { EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_CHARACTER), CString("A")); });
    // When modifying, the stored ":" is shown as "10". This is the reverse of the 48-based offset
    // in the case table, since ':' has code 58 and 58 − 48 = 10.
    RunParameter("13", "48", "58", 0, ":",
                 [](CParameterDialog& d) { EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_NUMBER), CString("10")); });
}

TEST_F(Assignment, ParameterDialogStepsThroughThePrinterDatabase)
{
    UsePrinterDatabase();
    const CString notPresent = "Valore non presente";
    const ParameterRun run = RunParameter("45", "0", "99", 1, "0", [&](CParameterDialog& d) {
        // The dialog starts on the lowest Id with its description. Previous is disabled on the
        // first Id and Next on the last. Next steps over the gap from 2 straight to 5.
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_NUMBER), CString("1"));
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_DESCRIPTION), CString("Frutta"));
        EXPECT_TRUE(d.m_btnNext.IsWindowEnabled());
        EXPECT_FALSE(d.m_btnPrevious.IsWindowEnabled());
        TestDriver::Click(&d, IDC_PARAM_NEXT);
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_NUMBER), CString("2"));
        TestDriver::Click(&d, IDC_PARAM_NEXT);
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_NUMBER), CString("5"));
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_DESCRIPTION), CString("Pane"));
        EXPECT_FALSE(d.m_btnNext.IsWindowEnabled());
        EXPECT_TRUE(d.m_btnPrevious.IsWindowEnabled());
        TestDriver::Click(&d, IDC_PARAM_PREVIOUS);
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_NUMBER), CString("2"));

        // Show looks up a typed Id. An Id missing from the table (4) disables both stepping
        // buttons, and a present Id (2) enables both again.
        TestDriver::SetText(&d, IDC_PARAM_NUMBER, "4");
        TestDriver::Click(&d, IDC_PARAM_SHOW);
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_DESCRIPTION), notPresent);
        EXPECT_FALSE(d.m_btnNext.IsWindowEnabled());
        EXPECT_FALSE(d.m_btnPrevious.IsWindowEnabled());
        TestDriver::SetText(&d, IDC_PARAM_NUMBER, "2");
        TestDriver::Click(&d, IDC_PARAM_SHOW);
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_DESCRIPTION), CString("Verdura"));
        EXPECT_TRUE(d.m_btnNext.IsWindowEnabled());
        EXPECT_TRUE(d.m_btnPrevious.IsWindowEnabled());
    });
    // The Id last shown, 2, is what OK stores.
    EXPECT_EQ(run.parameter, CString("2"));

    // A stored parameter that is not an Id has no element, whatever it holds.
    for (const char* stored : {"abc", "1 or 1=1", "2'"})
        RunParameter("45", "0", "99", 0, stored, [&](CParameterDialog& d) {
            EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_DESCRIPTION), notPresent) << stored;
        });
    // An empty table, and a numeric command without a table, which is a plain number.
    RunParameter("43", "0", "99", 1, "0", [](CParameterDialog& d) {
        // An empty table leaves the number edit empty. The value 3 typed afterwards is accepted by
        // OK.
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_DESCRIPTION), CString("Nessun valore nel database"));
        EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_NUMBER), CString(""));
        TestDriver::SetText(&d, IDC_PARAM_NUMBER, "3");
    });
    const ParameterRun plain = RunParameter("60", "0", "99", 1, "0", [](CParameterDialog& d) {
        // Show is disabled for command 60 because it has no table to look in. The typed 7 is
        // stored as it stands.
        EXPECT_FALSE(d.m_btnShow.IsWindowEnabled());
        TestDriver::SetText(&d, IDC_PARAM_NUMBER, "7");
    });
    EXPECT_EQ(plain.parameter, CString("7"));
}

// ---- assignment

TEST_F(Assignment, DoubleClickWritesTheKeyAndItsPairOnTheOtherLayer)
{
    struct Case {
        const char* name;
        int comboIndex;  // 0: layer 0, 1: layer 2
        const char* command;
        const char* typed;  // the parameter typed in the dialog; nullptr: no dialog
        std::string rows;
    };
    // The rows show which pair is written on the other layer. 16 with A writes 0|16|65 and
    // 2|13|65. 13 with 10 on layer 2 writes 2|13|58 and 0|17|48. 17 with 0 gives the same two rows
    // from the other side. 17 with 1 and command 5 write only their own layer. Command 4 writes
    // the same command on both layers.
    const Case cases[] = {
        {"4 on layer 0", 0, "4", nullptr, "0|4|0\n2|4|0\n"},
        {"4 on layer 2", 1, "4", nullptr, "0|4|0\n2|4|0\n"},
        {"16 with A on layer 0", 0, "16", "A", "0|16|65\n2|13|65\n"},
        {"13 with 10 on layer 2", 1, "13", "10", "0|17|48\n2|13|58\n"},
        {"13 with 5 on layer 2", 1, "13", "5", "0|16|53\n2|13|53\n"},
        {"17 with 0 on layer 0", 0, "17", "0", "0|17|48\n2|13|58\n"},
        {"17 with 1 on layer 0", 0, "17", "1", "0|17|49\n"},
        {"5 on layer 0", 0, "5", nullptr, "0|5|0\n"},
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/assign.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        AddCommands(dlg);
        // The key position is read once. It stays valid because key 4 is selected again in every
        // case.
        dlg.m_nSelectedKey = 4;
        CString row, col;
        dlg.SelectedKeyPosition(row, col);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Every case starts from a keyboard with no commands, so KeyRows shows only what this
            // case wrote.
            dlg.m_keyboardDb.execDML("update Keyboard set IdCommand = 0, Parameter = 0;");
            dlg.m_bModified = 0;
            SetLayer(dlg, c.comboIndex);
            // Set again after the layer change, so the double click targets key 4 whatever
            // OnSelChangeLayer did to the selection.
            dlg.m_nSelectedKey = 4;
            ChooseFunction(dlg, c.command);
            // Dialogs are counted so the test can check that commands with no typed parameter open
            // no dialog, and the others open exactly one.
            const size_t opened = TestDriver::DialogsOpened().size();
            if (c.typed)
                TestDriver::OnDialog(IDD_PARAMETER, [&](CDialog& d) {
                    // Command 13 takes a number and the others a character, matching the controls
                    // used in the case table above.
                    TestDriver::SetText(&d, c.command == std::string("13") ? IDC_PARAM_NUMBER : IDC_PARAM_CHARACTER,
                                        c.typed);
                    TestDriver::Click(&d, IDOK);
                });
            // The result starts at 1, so the expectation of 0 shows that the handler wrote it.
            LRESULT result = 1;
            // The notification header a list double click would carry, built by hand for the
            // handler.
            NMHDR header = {dlg.m_listFunctions.GetSafeHwnd(), (UINT_PTR)IDC_FUNCTIONS, NM_DBLCLK};
            dlg.OnDblclkFunctionList(&header, &result);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(TestDriver::DialogsOpened().size() - opened, c.typed ? 1u : 0u);
            EXPECT_EQ(KeyRows(dlg, row, col), c.rows);
            EXPECT_EQ(dlg.m_bModified, 1);
            EXPECT_TRUE(dlg.GetDlgItem(IDC_DELETE_LAYER_FUNCTIONS)->IsWindowEnabled());
            // After assignment, the "Esistenza" value of key 4 reads "1".
            EXPECT_EQ(TastiValue(dlg, "Esistenza", 4), CString("1")) << "the key has its face";
        }

        // A cancelled dialog writes nothing and leaves the project unmodified.
        dlg.m_keyboardDb.execDML("update Keyboard set IdCommand = 0, Parameter = 0;");
        dlg.m_bModified = 0;
        SetLayer(dlg, 0);
        ChooseFunction(dlg, "16");
        TestDriver::OnDialog(IDD_PARAMETER, [](CDialog& d) { TestDriver::Click(&d, IDCANCEL); });
        // Assigns to key 4 directly rather than through a double click. The cancelled dialog must
        // leave both the rows and the modified flag alone.
        dlg.AssignFunction(4, false);
        EXPECT_EQ(KeyRows(dlg, row, col), "");
        EXPECT_EQ(dlg.m_bModified, 0);
    });
}

TEST_F(Assignment, TouchKeyboardRefusesPanelKeysAndGivesViewingCommandsTheirPanel)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/touch.prj", 7);
        ImportCommands(dlg, kTouchCommands);
        AddCommands(dlg);
        // A snapshot of the whole Keyboard table. The refused drop must leave it byte for byte the
        // same.
        const std::string before = RunCommand("sqlite3 '" + VafxHostPath(dlg.m_strKeyboardCopyPath) +
                                              "' 'select * from Keyboard order by Layer, Row, Col;'");
        // A drop on a panel key.
        ChooseFunction(dlg, "5");
        // m_pKeyRects is indexed from 0 while keys are numbered from 1, so this is key 41. The
        // drop handler targets the hovered key.
        dlg.m_pKeyRects[41 - 1]->m_bHovered = 1;
        // Answers the refusal box that the drop raises.
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.SendMessage(WM_DROP_FUNCTION);
        ASSERT_FALSE(TestDriver::MessageBoxes().empty());
        EXPECT_EQ(TestDriver::MessageBoxes().back().text,
                  CString("Tasto selezione pannello: impossibile associare comando al tasto."));
        EXPECT_EQ(RunCommand("sqlite3 '" + VafxHostPath(dlg.m_strKeyboardCopyPath) +
                             "' 'select * from Keyboard order by Layer, Row, Col;'"),
                  before);
        // The import set the flag, and the refused drop neither sets nor clears it.
        EXPECT_EQ(dlg.m_bModified, 1) << "left by the import, not changed";

        // Command 146 on layer 6 (panel 4): parameter 4 without a dialog, the face written
        // into the key's row.
        SetLayer(dlg, 4);
        ASSERT_EQ(dlg.m_nCurrentLayer, 6);
        ChooseFunction(dlg, "146");
        dlg.m_pKeyRects[7 - 1]->m_bHovered = 1;
        const size_t opened = TestDriver::DialogsOpened().size();
        dlg.SendMessage(WM_DROP_FUNCTION);
        EXPECT_EQ(TestDriver::DialogsOpened().size(), opened);
        EXPECT_EQ(dlg.m_nSelectedKey, 7);
        CString row, col;
        dlg.SelectedKeyPosition(row, col);
        EXPECT_EQ(KeyRows(dlg, row, col), "6|146|4\n");
        // Besides the command row, the drop writes the key's face fields: Label1 "VIS SF",
        // Key_Type 2 and Enable 1.
        EXPECT_EQ(RunCommand("sqlite3 '" + VafxHostPath(dlg.m_strKeyboardCopyPath) +
                             "' 'select Label1, Key_Type, Enable from Keyboard where Layer = 6 and Row = " +
                             std::string(row) + " and Col = " + std::string(col) + ";'"),
                  "VIS SF|2|1\n");
    });
}

TEST_F(Assignment, AssociateButtonKeepsTheTouchKeysFace)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/associate.prj", 7);
        ImportCommands(dlg, kTouchCommands);
        AddCommands(dlg);
        dlg.m_nSelectedKey = 40;  // the last key before the panel keys
        CString row, col;
        dlg.SelectedKeyPosition(row, col);
        // A custom face is given to the key first. Afterwards label, colour and type must be
        // unchanged on both layers while Enable is set back to 1.
        dlg.m_keyboardDb.execDML("update Keyboard set Label1 = 'Mio', Color = 3, Key_Type = 4, Enable = 0 where Row = " +
                                 row + " and Col = " + col + ";");
        dlg.m_bModified = 0;
        ChooseFunction(dlg, "16");
        TestDriver::OnDialog(IDD_PARAMETER, [](CDialog& d) {
            TestDriver::SetText(&d, IDC_PARAM_CHARACTER, "A");
            TestDriver::Click(&d, IDOK);
        });
        // Associates with the selected key 40 through the same parameter dialog, writing the layer
        // 0 row and its layer 2 pair. Only layers below 4 are checked.
        dlg.OnAssociateFunction();
        EXPECT_EQ(RunCommand("sqlite3 '" + VafxHostPath(dlg.m_strKeyboardCopyPath) +
                             "' 'select Layer, IdCommand, Parameter, Label1, Color, Key_Type, Enable from Keyboard where Row = " +
                             std::string(row) + " and Col = " + std::string(col) + " and Layer < 4 order by Layer;'"),
                  "0|16|65|Mio|3|4|1\n2|13|65|Mio|3|4|1\n");
        EXPECT_EQ(dlg.m_bModified, 1);

        // The panel keys refuse it.
        dlg.m_nSelectedKey = 41;
        TestDriver::AnswerMessageBoxes({IDOK});
        const size_t opened = TestDriver::DialogsOpened().size();
        dlg.OnAssociateFunction();
        EXPECT_EQ(TestDriver::DialogsOpened().size(), opened);
        EXPECT_EQ(TestDriver::MessageBoxes().back().text,
                  CString("Tasto selezione pannello: impossibile associare comando al tasto."));
    });
}

// ---- changing and deleting

TEST_F(Assignment, ModifyParameterRewritesThePair)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/modify.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        dlg.m_nSelectedKey = 6;
        CString row, col;
        dlg.SelectedKeyPosition(row, col);
        // Only the layer 0 row is written. The dialog shows the stored 65 as "A", and the new "B"
        // (66) is written on layer 0 and also as a 13 pair on layer 2.
        dlg.WriteKeyRow(0, atoi(row), atoi(col), "16", "65");
        dlg.m_bModified = 0;
        TestDriver::OnDialog(IDD_PARAMETER, [](CDialog& d) {
            EXPECT_EQ(TestDriver::GetText(&d, IDC_PARAM_CHARACTER), CString("A"));
            TestDriver::SetText(&d, IDC_PARAM_CHARACTER, "B");
            TestDriver::Click(&d, IDOK);
        });
        dlg.OnModifyParameter();
        EXPECT_EQ(KeyRows(dlg, row, col), "0|16|66\n2|13|66\n");
        EXPECT_EQ(dlg.m_bModified, 1);
    });
}

TEST_F(Assignment, DeletingResetsTheKeyAndItsPairOnly)
{
    struct Case {
        int layer;
        const char *command, *parameter;
        std::string left;  // the key's rows left with a command
    };
    // In each case the other layer holds a fixed row: 13|58 when deleting on layer 0, and 16|53
    // when deleting on layer 2. That row is removed only when it is the pair the double-click
    // table writes for the deleted command, as for 17/48 and 13/53. It stays after 17/49 and 5.
    const Case cases[] = {
        {0, "17", "48", ""},
        {0, "17", "49", "2|13|58\n"},
        {2, "13", "53", ""},
        {0, "5", "0", "2|13|58\n"},
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/delete.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        dlg.m_nSelectedKey = 3;
        CString row, col;
        dlg.SelectedKeyPosition(row, col);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.command) + "/" + c.parameter);
            // Layer 0 is combo index 0 and layer 2 is combo index 1.
            SetLayer(dlg, c.layer == 0 ? 0 : 1);
            dlg.m_nSelectedKey = 3;
            // The key and the other layer both hold a command.
            dlg.WriteKeyRow(c.layer, atoi(row), atoi(col), c.command, c.parameter);
            // 2 − layer gives the other layer of the pair: 0 becomes 2 and 2 becomes 0.
            dlg.WriteKeyRow(2 - c.layer, atoi(row), atoi(col), c.layer == 0 ? "13" : "16", c.layer == 0 ? "58" : "53");
            dlg.m_bModified = 0;
            dlg.OnDeleteKeyFunction();
            EXPECT_EQ(KeyRows(dlg, row, col), c.left);
            EXPECT_EQ(dlg.m_bModified, 1);
        }

        // The whole layer, after the question.
        SetLayer(dlg, 0);
        dlg.WriteKeyRow(0, atoi(row), atoi(col), "4", "0");
        dlg.WriteKeyRow(2, atoi(row), atoi(col), "4", "0");
        dlg.m_bModified = 0;
        // Answering No to the question leaves both of the key's rows as they were.
        TestDriver::AnswerMessageBoxes({IDNO});
        dlg.OnDeleteLayerFunctions();
        EXPECT_EQ(KeyRows(dlg, row, col), "0|4|0\n2|4|0\n");
        EXPECT_EQ(TestDriver::MessageBoxes().back().text,
                  CString("Si \xC3\xA8 sicuri di voler procedere con la cancellazione di tutte le funzioni associate ai "
                          "tasti per il layer \"Funzione Principale\"?"));
        // Answering Yes removes both rows of this key, the layer 2 row included, and sets the
        // modified flag.
        TestDriver::AnswerMessageBoxes({IDYES});
        dlg.OnDeleteLayerFunctions();
        EXPECT_EQ(KeyRows(dlg, row, col), "");
        EXPECT_EQ(dlg.m_bModified, 1);
    });
}

// ---- statistics panel and rotary key

TEST_F(Assignment, StatisticsOnAndOffKeepMergedCellsDisabled)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/stats.prj", 7);
        ImportCommands(dlg, kTouchCommands);
        SetLayer(dlg, 5);
        ASSERT_EQ(dlg.m_nCurrentLayer, 7);
        ASSERT_TRUE(dlg.m_checkStatistics.IsWindowVisible());
        dlg.m_keyboardDb.execDML("update Keyboard set DLflag = 1, DAflag = 1 where Layer = 7 and Row = 130 and Col = 65;");
        dlg.m_keyboardDb.execDML("update Keyboard set DLflag = 1 where Layer = 7 and Row = 128 and Col = 64;");
        dlg.m_keyboardDb.execDML("update Keyboard set Enable = 0 where Layer = 7 and Row = 133;");
        // Counts Keyboard rows matching a WHERE clause, through the dialog's own database
        // connection.
        auto count = [&](const char* where) {
            return dlg.m_keyboardDb.execScalar(CString("select count(*) from Keyboard where ") + where + ";");
        };

        dlg.m_bModified = 0;
        dlg.m_checkStatistics.SetCheck(BST_CHECKED);
        dlg.OnStatisticsEnable();
        EXPECT_EQ(dlg.m_bStatisticsOnFifthPanel, 1);
        // With statistics on, exactly 5 rows of layer 7 stay enabled. Every command 142 row then
        // carries parameter 1.
        EXPECT_EQ(count("Layer = 7 and Enable = 1"), 5) << "the panel keys only";
        EXPECT_EQ(count("IdCommand = 142 and Parameter = 1"), count("IdCommand = 142"));
        EXPECT_EQ(dlg.m_bModified, 1);
        EXPECT_FALSE(dlg.m_btnUnionMode.IsWindowEnabled());

        dlg.m_bModified = 0;
        dlg.m_checkStatistics.SetCheck(BST_UNCHECKED);
        dlg.OnStatisticsEnable();
        EXPECT_EQ(dlg.m_bStatisticsOnFifthPanel, 0);
        EXPECT_EQ(RunCommand("sqlite3 '" + VafxHostPath(dlg.m_strKeyboardCopyPath) +
                             "' 'select Row, Col from Keyboard where Layer = 7 and Enable = 0 order by Row, Col;'"),
                  "128|65\n130|66\n131|65\n131|66\n");
        // Switching off sets parameter 0 on the 5 command 142 rows.
        EXPECT_EQ(count("IdCommand = 142 and Parameter = 0"), 5);
        EXPECT_EQ(dlg.m_bModified, 1);
        EXPECT_TRUE(dlg.m_checkStatistics.IsWindowEnabled());
    });
}

TEST_F(Assignment, RotaryPositionSelectsItsFunctionOnEveryLayer)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/rotary.prj", 2);
        ImportCommands(dlg, kStandardCommands);
        ASSERT_NE(dlg.m_pDisplay, nullptr);
        // The password flag is set for the key dialog and cleared again at the end, because theApp
        // outlives the test.
        theApp.m_bPasswordGiven = 1;
        dlg.m_nDisplayState = 3;
        // Counts rows holding command 2 at column 69 with the given parameter. The rotary position
        // starts at 3 on 4 rows.
        auto rotary = [&](int parameter) {
            CString sql;
            sql.Format("select count(*) from Keyboard where IdCommand = 2 and Col = 69 and Parameter = %d;", parameter);
            return dlg.m_keyboardDb.execScalar(sql);
        };
        ASSERT_EQ(rotary(3), 4);

        // OK with no function checked changes nothing.
        dlg.m_bModified = 0;
        // Marks the display as right-clicked. WM_KEY_SETTING then opens the key dialog for it.
        dlg.m_pDisplay->m_bRightClicked = 1;
        TestDriver::OnDialog(IDD_KEY_SETTING, [](CDialog& d) {
            auto& key = static_cast<CDialogKey&>(d);
            // The radio button for the current position 3 starts checked. With every radio
            // unchecked, OK must change no row and leave the modified flag 0.
            EXPECT_EQ(key.m_radioFunction[3].GetCheck(), BST_CHECKED);
            for (CButton& b : key.m_radioFunction)
                b.SetCheck(BST_UNCHECKED);
            TestDriver::Click(&d, IDOK);
        });
        dlg.SendMessage(WM_KEY_SETTING);
        EXPECT_EQ(rotary(3), 4);
        EXPECT_EQ(dlg.m_bModified, 0);

        dlg.m_pDisplay->m_bRightClicked = 1;
        TestDriver::OnDialog(IDD_KEY_SETTING, [](CDialog& d) {
            EXPECT_EQ(TestDriver::GetText(&d, IDC_KEY_POSITION), CString("Posizione 3"));
            // Choosing function 5 rewrites all 4 rows from parameter 3 to 5, sets the modified
            // flag and clears the right-click flag.
            TestDriver::Click(&d, IDC_KEY_FUNCTION5);
            TestDriver::Click(&d, IDOK);
        });
        dlg.SendMessage(WM_KEY_SETTING);
        EXPECT_EQ(rotary(5), 4) << "rows 128 and 192 of all four layers";
        EXPECT_EQ(dlg.m_bModified, 1);
        EXPECT_EQ(dlg.m_pDisplay->m_bRightClicked, 0);

        // A right click on a key opens nothing.
        const size_t opened = TestDriver::DialogsOpened().size();
        // Key 1 is marked right-clicked instead. The message opens no dialog but still clears the
        // flag.
        dlg.m_pKeyRects[0]->m_bRightClicked = 1;
        dlg.SendMessage(WM_KEY_SETTING);
        EXPECT_EQ(TestDriver::DialogsOpened().size(), opened);
        EXPECT_EQ(dlg.m_pKeyRects[0]->m_bRightClicked, 0);
        theApp.m_bPasswordGiven = 0;
    });
}

// ---- end to end

TEST_F(Assignment, FunctionDraggedOntoAKeyGetsItsRowsAndItsFace)
{
    // Screenshots of the window before and after the drag, compared pixel by pixel once the window
    // is gone.
    const std::string before = m_dir + "/before.png", after = m_dir + "/after.png";
    CRect key;
    CString row, col;
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/drag.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        dlg.m_nSelectedKey = 1;
        dlg.RefreshKeys(TRUE);
        ASSERT_TRUE(TestDriver::SaveWindow(&dlg, before.c_str()));
        // The rectangle of the control the drag ends on, key 12, converted to client coordinates
        // for the pixel comparison.
        dlg.GetDlgItem(149 + 12)->GetWindowRect(&key);
        dlg.ScreenToClient(&key);

        // Finds the list item of command 13. If the id appeared twice, the last match would win.
        int item = -1;
        for (int i = 0; i < dlg.m_listFunctions.GetItemCount(); ++i)
            if (dlg.m_listFunctions.GetItemText(i, 1) == "13")
                item = i;
        ASSERT_GE(item, 0);
        TestDriver::OnDialog(IDD_PARAMETER, [](CDialog& d) {
            TestDriver::SetText(&d, IDC_PARAM_NUMBER, "2");
            TestDriver::Click(&d, IDOK);
        });
        // The drag passes over key 5's control and ends on key 12's. Pumping messages lets the
        // drop and the parameter dialog complete before the checks.
        TestDriver::DragListItem(&dlg.m_listFunctions, item, {dlg.GetDlgItem(149 + 5), dlg.GetDlgItem(149 + 12)});
        TestDriver::Pump(100);
        EXPECT_EQ(dlg.m_nSelectedKey, 12);
        dlg.SelectedKeyPosition(row, col);
        // Only the layer 0 row is written. The typed 2 is stored as 50 (48 + 2), and no layer 2
        // pair is added.
        EXPECT_EQ(KeyRows(dlg, row, col), "0|13|50\n");
        EXPECT_EQ(TastiValue(dlg, "Esistenza", 12), CString("1"));
        KeyFaceTextLayer second;
        // The second text layer of key 12's face is parsed, and its text is checked.
        ASSERT_TRUE(ParseTextLayerValue(TastiValue(dlg, "Valore2", 12), second));
        EXPECT_EQ(second.text, CString("ABCabc\xC3\xA0"));
        // The selected key shows its face without the running border.
        dlg.KillTimer(2);
        // Redraws key 12 with its new face right before the capture, once timer 2 is stopped.
        dlg.LoadKeyFace(12);
        ASSERT_TRUE(TestDriver::SaveWindow(&dlg, after.c_str()));
    });
    QImage a(QString::fromStdString(before)), b(QString::fromStdString(after));
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    int changed = 0, dark = 0;
    // Only pixels at least 2 inside the key's edges are compared, so the key's border is left out.
    // changed counts pixels that differ between the two images, and dark counts pixels of the new
    // image with grey below 96.
    for (int y = key.top + 2; y < key.bottom - 2; ++y)
        for (int x = key.left + 2; x < key.right - 2; ++x) {
            changed += a.pixel(x, y) != b.pixel(x, y);
            dark += qGray(b.pixel(x, y)) < 96;
        }
    EXPECT_GT(changed, 50) << "the key shows its new face";
    EXPECT_GT(dark, 10) << "with the label's text";
}

} // namespace
