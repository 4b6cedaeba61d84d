// Putting commands on keys (dropped from the function list, double-clicked there, or the
// Associate button), changing their parameters, taking them off again, the rotary key's
// positions and the touch keyboard's statistics panel.
#include "stdafx.h"
#include "DialogKey.h"
#include "OptionsPassword.h"
#include "ParameterDialog.h"
#include "PlankorDlg.h"
#include "Plankor.h"
#include "ProjectSupport.h"

#include <cstdlib>

namespace {

// Commands that come in pairs on layers 0 and 2: the row written on the other layer when
// one of them is put on a key. A parameter of nullptr matches any; "!58" any but 58. An
// other parameter of nullptr is the parameter given.
struct PairedRow {
    int layer;
    const char* id;
    const char* parameter;
    int otherLayer;
    const char* otherId;
    const char* otherParameter;
    bool withParameter;  // a pair of commands that take a parameter
};
// Both directions are listed, so assigning either member writes the other. For example, command 17
// with parameter 48 on layer 0 matches the third row and writes 13 with 58 on layer 2, and 13 with
// 58 on layer 2 leads back to 17 with 48. The two layer-2 rows for 13 never both match, since one
// takes only 58 and the other everything else. The last six rows all give the other layer
// parameter 0.
const PairedRow kPairedRows[] = {
    {0, "16", nullptr, 2, "13", nullptr, true}, {2, "13", "!58", 0, "16", nullptr, true},
    {0, "17", "48", 2, "13", "58", true},       {2, "13", "58", 0, "17", "48", true},
    {0, "4", nullptr, 2, "4", "0", false},      {2, "4", nullptr, 0, "4", "0", false},
    {0, "19", nullptr, 2, "19", "0", false},    {2, "19", nullptr, 0, "19", "0", false},
    {0, "18", nullptr, 2, "18", "0", false},    {2, "18", nullptr, 0, "18", "0", false},
};

// All ignores withParameter. The other two keep only rows whose flag is true or false, so an
// assignment without a parameter range never finds the 13/16/17 pairs, and one with a parameter
// never finds the 4, 18 and 19 pairs.
enum class Pairs { All, WithParameter, WithoutParameter };

// Scans the table in order and returns the first row that passes the filter, has the same layer
// and id, and whose parameter test holds. Returns nullptr when none does. The pointer returned
// points into the static table.
const PairedRow* FindPairedRow(int layer, const CString& id, const CString& parameter, Pairs which)
{
    for (const PairedRow& p : kPairedRows) {
        if ((which == Pairs::WithParameter && !p.withParameter) ||
            (which == Pairs::WithoutParameter && p.withParameter))
            continue;
        if (p.layer != layer || id != p.id)
            continue;
        if (p.parameter) {
            const bool excluded = p.parameter[0] == '!';
            // With "!58", a parameter of "58" skips the row and "65" keeps it. Without '!' the
            // texts must be equal, so "048" does not match "48".
            if (excluded ? parameter == p.parameter + 1 : parameter != p.parameter)
                continue;
        }
        return &p;
    }
    return nullptr;
}

// Taking a command off a key also takes its pair off the other layer.
struct PairedReset {
    int layer;
    const char* id;
    const char* parameter;  // nullptr: any
    int otherLayer;
};
// Unlike kPairedRows, only the cleared key's command is looked at here. 13 on layer 2 clears layer
// 0 whatever its parameter, while 17 on layer 0 needs parameter 48.
const PairedReset kPairedResets[] = {
    {0, "16", nullptr, 2}, {2, "13", nullptr, 0}, {0, "17", "48", 2}, {0, "4", nullptr, 2}, {2, "4", nullptr, 0},
    {0, "19", nullptr, 2}, {2, "19", nullptr, 0}, {0, "18", nullptr, 2}, {2, "18", nullptr, 0},
};

} // namespace

// True for the last five keys. With m_nKeyCount 40, keys 36 to 40 give differences 4 down to 0;
// key 35 gives 5 and key 41 gives -1, and both are false.
bool CPlankorDlg::IsPanelKey(int key) const
{
    return m_nKeyCount - key >= 0 && m_nKeyCount - key <= 4;
}

// Returns TRUE, after telling the user why, when the key may not take a command. Only the touch
// keyboard has refusals: any of its panel keys, and every key of layer 7 while the statistics sit
// on the fifth panel. FALSE means the caller may go ahead.
BOOL CPlankorDlg::RefuseTouchAssignment(int key)
{
    if (!m_catalogue.IsTouchKeyboard())
        return FALSE;
    if (IsPanelKey(key)) {
        PlankorMessage(this, IDS_PANEL_KEY_NO_ASSIGN, MB_OK | MB_ICONINFORMATION);
        return TRUE;
    }
    if (m_bStatisticsOnFifthPanel && m_nCurrentLayer == 7) {
        PlankorMessage(this, IDS_STATISTICS_NO_ASSIGN, MB_OK | MB_ICONINFORMATION);
        return TRUE;
    }
    return FALSE;
}

// Writes the whole key row for one layer. On the touch keyboard the statement also sets the face
// columns to fixed values (empty labels, font '8', both flags '0', key type '2', Enable '1').
// Callers that must keep a key's face use an update instead, as ResetKeyFunction and
// OnAssociateFunction do.
void CPlankorDlg::WriteKeyRow(int layer, int row, int col, const CString& id, const CString& parameter)
{
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    CppSQLite3Statement st = m_keyboardDb.compileStatement(
        touch ? "insert or replace into Keyboard (Layer, Row, Col, IdCommand, Parameter, Label1, Font_Label1, Label2, "
                "DLflag, DAflag, Color, Key_Type, Enable) values (?, ?, ?, ?, ?, '', '8', '', '0', '0', '0', '2', '1');"
              : "insert or replace into Keyboard (Layer, Row, Col, IdCommand, Parameter) values (?, ?, ?, ?, ?);");
    st.bind(1, layer);
    st.bind(2, row);
    st.bind(3, col);
    st.bind(4, (const char*)id);
    st.bind(5, (const char*)parameter);
    st.execDML();
}

// Fetches the command and parameter of the key at (layer, row, col). Both become empty strings
// when no row matches, and only the first row found is read.
void CPlankorDlg::ReadKeyRow(int layer, int row, int col, CString& id, CString& parameter)
{
    CppSQLite3Statement st =
        m_keyboardDb.compileStatement("select IdCommand, Parameter from Keyboard where Layer = ? and Row = ? and Col = ?;");
    st.bind(1, layer);
    st.bind(2, row);
    st.bind(3, col);
    CppSQLite3Query q = st.execQuery();
    id = q.eof() ? "" : q.getStringField(0);
    parameter = q.eof() ? "" : q.getStringField(1);
}

// Sets the key's command and parameter to '0' and, for the commands listed in kPairedResets, does
// the same for that cell on the other layer. The old command is read first because the pair test
// needs it, and it is gone once the row is cleared.
void CPlankorDlg::ResetKeyFunction(int layer, int row, int col)
{
    CString id, parameter;
    ReadKeyRow(layer, row, col, id, parameter);
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    // On the touch keyboard an update keeps the face columns that WriteKeyRow would overwrite; on
    // a cell with no row the update changes nothing. On other keyboards the row is written whole.
    auto reset = [&](int on) {
        if (touch) {
            CppSQLite3Statement st = m_keyboardDb.compileStatement(
                "update Keyboard set IdCommand='0', Parameter='0' where Layer = ? and Row = ? and Col = ?;");
            st.bind(1, on);
            st.bind(2, row);
            st.bind(3, col);
            st.execDML();
        } else {
            WriteKeyRow(on, row, col, "0", "0");
        }
    };
    reset(layer);
    // At most one other layer is cleared, since the loop stops at the first matching rule.
    // Clearing 16 on layer 0 also clears the same row and column on layer 2, whatever command sits
    // there.
    for (const PairedReset& p : kPairedResets)
        if (p.layer == layer && id == p.id && (!p.parameter || parameter == p.parameter)) {
            reset(p.otherLayer);
            break;
        }
}

// ---- assignment by drop and double click

LRESULT CPlankorDlg::OnDropFunctionOnKey(WPARAM, LPARAM)
{
    // Posted while the function is dragged over a key, and once more after the drop: only
    // that last one, with the dragging flag down, finds its target.
    if (PlankorApp()->m_bDraggingFunction)
        return 0;
    const int target = TakeDropTarget();
    // The display picture takes no function. A message with no key under the mouse (one
    // posted while dragging and handled after the drop) assigns nothing.
    if (target <= 0)
        return 0;
    m_nDroppedKey = target;
    KillTimer(2);
    m_nTimer2 = 0;
    AssignFunction(target, true);
    return 0;
}

void CPlankorDlg::OnDblclkFunctionList(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // A double click assigns the command to the key that is already selected, so AssignFunction
    // checks the touch refusals before it reads the command.
    AssignFunction(m_nSelectedKey, false);
}

// Returns false when no list item is selected, or when the layer's command table has no row for
// the item's id (column 1). The item's description (column 0) goes into the app's
// m_strParameterDescription before the query runs, so it is set even when false comes back. The
// label is converted from the printer character set.
bool CPlankorDlg::ReadSelectedCommand(int layer, CString& id, CString& minPar, CString& maxPar, CString& label)
{
    const int item = m_listFunctions.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return false;
    id = m_listFunctions.GetItemText(item, 1);
    PlankorApp()->m_strParameterDescription = m_catalogue.ToPrinterString(m_listFunctions.GetItemText(item, 0));
    CppSQLite3Statement st = m_commandDb.compileStatement("select MinPar, MaxPar, Label from " +
                                                          CommandTableOfLayer(layer) + " where Id = ?;");
    st.bind(1, (const char*)id);
    CppSQLite3Query q = st.execQuery();
    if (q.eof())
        return false;
    minPar = q.getStringField(0);
    maxPar = q.getStringField(1);
    label = m_catalogue.FromPrinterCharset(q.getStringField(2));
    return true;
}

// Puts the list's selected command on key target, asking for a parameter when the command has a
// range. It then writes the paired row where kPairedRows asks for one and redraws. Nothing happens
// while m_strCommandCopyPath is empty.
void CPlankorDlg::AssignFunction(int target, bool dropped)
{
    CPlankorApp* app = PlankorApp();
    if (m_strCommandCopyPath.IsEmpty())
        return;
    // For a double click the refusal comes before the command is read; for a drop it comes after.
    // A drop with no selected command therefore ends silently, with no message.
    if (!dropped && RefuseTouchAssignment(target))
        return;
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    const int layer = m_nCurrentLayer;
    const CString layerText = Decimal(layer);

    // The command: the list's selected item.
    CString id, minPar, maxPar, label;
    if (!ReadSelectedCommand(layer, id, minPar, maxPar, label))
        return;
    if (dropped && RefuseTouchAssignment(target))
        return;

    // The key's position: its first cell.
    m_nSelectedKey = target;
    BuildKeyCellMap(FALSE);
    // GetKeyMatrixPos is given cell + 1. A key for which no cell is found falls back to cell 0,
    // which is passed as position 1.
    int cell = FirstCellOfKey(target);
    if (cell < 0)
        cell = 0;
    int pos[2] = {-1, -1};
    GetKeyMatrixPos(pos, cell + 1, app->m_nKeyboardModel);
    if (pos[0] < 0)
        return;  // a model without matrix codes takes no functions
    m_nKeyRow = pos[0];
    m_nKeyColumn = pos[1];
    // Multiplicity stays 0 on models that are not known, and it is used only by WriteKeyLayout on
    // the touch keyboard. atoi turns any non-numeric text into 0.
    int multiplicity = 0;
    if (CProductTargetFunctions::IsKnownKeyboardModel(app->m_nKeyboardModel)) {
        CString sql;
        sql.Format("select Molteplicita from Tasti where Numero = %d;", PanelAdjustedKey(target));
        multiplicity = atoi(FirstField(m_structureDb, sql));
    }

    // The app's parameter fields are filled before any dialog opens, and the dialog's choice is
    // read back from m_strCurrentParameter.
    app->m_strCurrentParameter = "0";
    app->m_strParameterMinimum = minPar;
    app->m_strParameterMaximum = maxPar;
    CString parameter = "0";
    int withParameter = 0;
    const PairedRow* paired = nullptr;
    // A command whose MinPar and MaxPar are both "0" takes no parameter. It is written with "0",
    // and only pairs without a parameter can follow: for example, 4 on layer 0 also writes 4 with
    // 0 on layer 2.
    if (minPar == "0" && maxPar == "0") {
        WriteKeyRow(layer, m_nKeyRow, m_nKeyColumn, id, parameter);
        paired = FindPairedRow(layer, id, parameter, Pairs::WithoutParameter);
    } else if (touch && (id == "146" || id == "147")) {
        // Commands 146 and 147 on the touch keyboard take their parameter from the layer. Layers
        // up to 2 give "1" and layer 5 gives "3". No dialog opens and no pair is written.
        parameter = layer <= 2 ? "1" : Decimal(layer - 2);
        WriteKeyRow(layer, m_nKeyRow, m_nKeyColumn, id, parameter);
    } else {
        app->m_bNewAssignment = 1;
        CParameterDialog dialog(nullptr);
        dialog.SetCommandId(id);
        // Cancelling writes nothing. After a drop RefreshKeys(FALSE) runs; after a double click
        // nothing is redrawn.
        if (dialog.DoModal() != IDOK) {
            if (dropped)
                RefreshKeys(FALSE);
            return;
        }
        parameter = app->m_strCurrentParameter;
        WriteKeyRow(layer, m_nKeyRow, m_nKeyColumn, id, parameter);
        paired = FindPairedRow(layer, id, parameter, Pairs::WithParameter);
        withParameter = 1;
        // With parameter "0", commands 42, 43, 44 and 47 are labelled without a parameter, and 45
        // and 46 likewise but with " #" added to the label. Any other value keeps withParameter at
        // 1.
        if (parameter == "0") {
            if (id == "42" || id == "43" || id == "44" || id == "47") {
                withParameter = 0;
            } else if (id == "45" || id == "46") {
                label += " #";
                withParameter = 0;
            }
        }
    }
    // The other layer gets the row's fixed parameter or, when the row has none, the parameter just
    // chosen.
    if (paired)
        WriteKeyRow(paired->otherLayer, m_nKeyRow, m_nKeyColumn, paired->otherId,
                    paired->otherParameter ? CString(paired->otherParameter) : parameter);

    // The touch keyboard also gets its layout entry, with key type "2" and the multiplicity read
    // above. The layer now has a function, so the button that deletes a layer's functions is
    // enabled.
    RenderFunctionLabel(label, parameter, withParameter, id, layerText);
    RefreshKeys(TRUE);
    ShowSelectedKeyFunction();
    FillFunctionList();
    if (touch)
        WriteKeyLayout(id, target, layerText, Decimal(m_nKeyRow), Decimal(m_nKeyColumn), "2", multiplicity);
    GetDlgItem(IDC_DELETE_LAYER_FUNCTIONS)->EnableWindow(TRUE);
    m_bModified = 1;
}

// ---- the Associate button

void CPlankorDlg::OnAssociateFunction()
{
    CPlankorApp* app = PlankorApp();
    // Does the same work as AssignFunction, but for the position SelectedKeyPosition gives, and
    // with the refusal checked first. Unlike AssignFunction it draws no label and writes no touch
    // layout entry.
    if (m_strCommandCopyPath.IsEmpty() || RefuseTouchAssignment(m_nSelectedKey))
        return;
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    const int layer = m_nCurrentLayer;
    CString id, minPar, maxPar, label;
    if (!ReadSelectedCommand(layer, id, minPar, maxPar, label))
        return;  // no command chosen
    CString rowText, colText;
    SelectedKeyPosition(rowText, colText);
    const int row = atoi(rowText), col = atoi(colText);

    app->m_strCurrentParameter = "0";
    app->m_strParameterMinimum = minPar;
    app->m_strParameterMaximum = maxPar;
    CString parameter = "0";
    // Only commands with a parameter range get a parameter. m_bNewAssignment is raised both for
    // the derived 146/147 value and before the dialog. Cancel ends here with nothing written and
    // nothing redrawn.
    if (minPar != "0" || maxPar != "0") {
        app->m_bNewAssignment = 1;
        if (touch && (id == "146" || id == "147")) {
            parameter = layer <= 2 ? "1" : Decimal(layer - 2);
        } else {
            CParameterDialog dialog(nullptr);
            dialog.SetCommandId(id);
            if (dialog.DoModal() != IDOK)
                return;
            parameter = app->m_strCurrentParameter;
        }
    }

    // The touch keyboard keeps the key's face columns.
    auto write = [&](int on, const CString& command, const CString& value) {
        // Enable is set to '1'. An update on a cell that has no row writes nothing, unlike
        // WriteKeyRow's insert.
        if (!touch) {
            WriteKeyRow(on, row, col, command, value);
            return;
        }
        CppSQLite3Statement st = m_keyboardDb.compileStatement(
            "update Keyboard set Enable='1', IdCommand=?, Parameter=? where Layer=? and Row=? and Col=?;");
        st.bind(1, (const char*)command);
        st.bind(2, (const char*)value);
        st.bind(3, on);
        st.bind(4, row);
        st.bind(5, col);
        st.execDML();
    };
    write(layer, id, parameter);
    // Pairs::All checks both kinds of pair, however the parameter was set. Commands 146 and 147
    // are not in the table, so they never pair.
    if (const PairedRow* p = FindPairedRow(layer, id, parameter, Pairs::All))
        write(p->otherLayer, p->otherId, p->otherParameter ? CString(p->otherParameter) : parameter);

    RefreshKeys(TRUE);
    ShowSelectedKeyFunction();
    FillFunctionList();
    GetDlgItem(IDC_DELETE_LAYER_FUNCTIONS)->EnableWindow(TRUE);
    m_bModified = 1;
}

// ---- Modify Parameter

void CPlankorDlg::OnModifyParameter()
{
    // Reopens the parameter dialog for the command on the selected key of the current layer. It
    // stores the new value and, where a pair applies, the pair's value on the other layer.
    CPlankorApp* app = PlankorApp();
    if (m_strCommandCopyPath.IsEmpty())
        return;
    // Set to 0 here, where the assignment paths set it to 1.
    app->m_bNewAssignment = 0;
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    const int layer = m_nCurrentLayer;
    CString rowText, colText;
    SelectedKeyPosition(rowText, colText);
    // Row 136 is the row whose columns 64 to 68 OnStatisticsEnable re-enables on layer 7. On the
    // touch keyboard no key on that row may change its parameter.
    if (touch && rowText == "136") {
        PlankorMessage(this, IDS_PANEL_KEY_NO_MODIFY, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int row = atoi(rowText), col = atoi(colText);
    CString id, parameter;
    ReadKeyRow(layer, row, col, id, parameter);
    // The id is empty only when ReadKeyRow found no row, so a key already reset to "0" still goes
    // on to the dialog.
    if (id.IsEmpty())
        return;  // the key carries no command
    CString description, minPar, maxPar;
    {
        CppSQLite3Statement st = m_commandDb.compileStatement("select Description, MinPar, MaxPar from " +
                                                              CommandTableOfLayer(layer) + " where Id = ?;");
        st.bind(1, (const char*)id);
        CppSQLite3Query q = st.execQuery();
        if (!q.eof()) {
            description = q.getStringField(0);
            minPar = q.getStringField(1);
            maxPar = q.getStringField(2);
        }
    }
    // Commands 13, 16 and 17 store a number, which CharacterOfCode turns into a character for the
    // dialog. The value read back is stored just as the dialog gives it.
    if (id == "13" || id == "16" || id == "17")
        parameter = CharacterOfCode(atoi(parameter));
    app->m_strParameterDescription = description;
    app->m_strParameterMinimum = minPar;
    app->m_strParameterMaximum = maxPar;
    app->m_strCurrentParameter = parameter;

    CParameterDialog dialog(nullptr);
    dialog.SetCommandId(id);
    if (dialog.DoModal() != IDOK)
        return;
    const CString value = app->m_strCurrentParameter;

    // Updates only Parameter, plus IdCommand when command is given, so the touch face columns are
    // kept. Bind positions are counted so the optional slot shifts the rest: with a command Layer
    // is bound third, without one it is bound second.
    auto setParameter = [&](int on, const CString& v, const char* command) {
        CppSQLite3Statement st = m_keyboardDb.compileStatement(
            command ? "update Keyboard set Parameter=?, IdCommand=? where Layer=? and Row=? and Col=?;"
                    : "update Keyboard set Parameter=? where Layer=? and Row=? and Col=?;");
        int i = 1;
        st.bind(i++, (const char*)v);
        if (command)
            st.bind(i++, command);
        st.bind(i++, on);
        st.bind(i++, row);
        st.bind(i++, col);
        st.execDML();
    };
    // Rows on keyboards other than touch are written whole, with the unchanged id.
    if (touch)
        setParameter(layer, value, nullptr);
    else
        WriteKeyRow(layer, row, col, id, value);
    // The pair is looked up with the new value, and only among pairs that take a parameter.
    // Changing 13 on layer 2 to 58 picks {2, "13", "58", 0, "17", "48"} and writes 17 with 48 on
    // layer 0. Changing it to 65 picks the "!58" row and gives layer 0 the value 65.
    if (const PairedRow* p = FindPairedRow(layer, id, value, Pairs::WithParameter)) {
        const CString otherValue = p->otherParameter ? CString(p->otherParameter) : value;
        if (!touch)
            WriteKeyRow(p->otherLayer, row, col, p->otherId, otherValue);
        else
            // Only the change to ":" turns the layer-0 key into command 17.
            setParameter(p->otherLayer, otherValue, CString(p->otherId) == "17" ? "17" : nullptr);
    }
    ShowSelectedKeyFunction();
    m_bModified = 1;
}

// ---- taking functions off keys

void CPlankorDlg::OnDeleteKeyFunction()
{
    // Clears the selected key on the current layer, and its pair, through ResetKeyFunction. On the
    // touch keyboard, panel keys are refused.
    if (m_strCommandCopyPath.IsEmpty())
        return;
    if (m_catalogue.IsTouchKeyboard() && IsPanelKey(m_nSelectedKey)) {
        PlankorMessage(this, IDS_PANEL_KEY_NO_DELETE, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CString row, col;
    SelectedKeyPosition(row, col);
    ResetKeyFunction(m_nCurrentLayer, atoi(row), atoi(col));
    ShowSelectedKeyFunction();
    FillFunctionList();
    // The button follows the number of rows the layer has in Keyboard. Cleared keys keep their
    // rows, set to command '0'.
    CppSQLite3Statement st = m_keyboardDb.compileStatement("select count(*) from Keyboard where Layer = ?;");
    st.bind(1, m_nCurrentLayer);
    CppSQLite3Query q = st.execQuery();
    GetDlgItem(IDC_DELETE_LAYER_FUNCTIONS)->EnableWindow(!q.eof() && q.getIntField(0) != 0);
    m_bModified = 1;
}

void CPlankorDlg::OnDeleteLayerFunctions()
{
    if (m_strCommandCopyPath.IsEmpty())
        return;
    // Clears every key of the current layer once the user answers yes to a question that names the
    // layer.
    const int layer = m_nCurrentLayer;
    CString name;
    // Touch layers above 2 are named by panel, so layer 5 gives "Pannello 3". Otherwise the
    // combo's text is used, or an empty name when nothing is selected there.
    if (m_catalogue.IsTouchKeyboard() && layer > 2)
        name.Format("Pannello %d", layer - 2);
    else if (m_comboLayer.GetCurSel() >= 0)
        m_comboLayer.GetLBText(m_comboLayer.GetCurSel(), name);
    if (PlankorMessage(this, IDS_DELETE_LAYER_QUESTION, MB_YESNO | MB_ICONWARNING, name) != IDYES)
        return;
    {
        CWaitCursor wait;
        int keys = 0, columns = 0;
        // Walks key numbers 1 to keys and skips any key without matrix codes. Each reset may also
        // clear the same cell on the other layer of a pair.
        m_catalogue.GetKeyCount(keys, columns, FALSE);
        for (int i = 1; i <= keys; ++i) {
            int pos[2] = {-1, -1};
            GetKeyMatrixPos(pos, i, PlankorApp()->m_nKeyboardModel);
            if (pos[0] >= 0)
                ResetKeyFunction(layer, pos[0], pos[1]);
        }
    }
    // Disabled without counting the layer's rows, unlike in OnDeleteKeyFunction.
    GetDlgItem(IDC_DELETE_LAYER_FUNCTIONS)->EnableWindow(FALSE);
    ShowSelectedKeyFunction();
    FillFunctionList();
    m_bModified = 1;
}

// ---- the statistics panel of the touch keyboard

void CPlankorDlg::OnStatisticsEnable()
{
    // The check box is disabled while the switch runs and enabled again at the end, so a
    // notification that arrives in between returns here.
    if (!m_checkStatistics.IsWindowEnabled())
        return;
    m_checkStatistics.EnableWindow(FALSE);
    // Turning statistics on disables every layer-7 key except the five cells of row 136, columns
    // 64 to 68. It also gives command 142 parameter '1' on every layer and disables the union mode
    // button.
    if (m_checkStatistics.GetCheck() == BST_CHECKED) {
        m_bStatisticsOnFifthPanel = 1;
        m_keyboardDb.execDML("update Keyboard set Enable='0' where Layer='7';");
        m_keyboardDb.execDML("update Keyboard set Parameter='1' where IdCommand='142';");
        for (int col = 64; col <= 68; ++col) {
            CString sql;
            sql.Format("update Keyboard set Enable='1' where Layer='7' and Row='136' and Col='%d';", col);
            m_keyboardDb.execDML(sql);
        }
        m_btnUnionMode.EnableWindow(FALSE);
    } else {
        // Merged keys keep the cells they cover disabled: only their first cell is a key.
        auto cells = [&](const char* flags) {
            std::vector<std::pair<int, int>> found;
            CppSQLite3Query q =
                m_keyboardDb.execQuery(CString("select Row,Col from Keyboard where Layer='7' and ") + flags + ";");
            for (; !q.eof(); q.nextRow())
                found.emplace_back(q.getIntField(0), q.getIntField(1));
            return found;
        };
        // DLflag alone covers one cell to the right, DAflag alone one cell down, and both together
        // a 2×2 block. A key at row 10, column 3 with both flags disables (10,4), (11,4) and
        // (11,3).
        const auto wide = cells("DLflag='1' and DAflag='0'");
        const auto tall = cells("DLflag='0' and DAflag='1'");
        const auto both = cells("DLflag='1' and DAflag='1'");
        // Everything on layer 7 is enabled first, which undoes the statistics layout; the covered
        // cells are then disabled again.
        m_keyboardDb.execDML("update Keyboard set Enable='1' where Layer='7';");
        auto disable = [&](int row, int col) {
            CString sql;
            sql.Format("update Keyboard set Enable='0' where Layer='7' and Row='%d' and Col='%d';", row, col);
            m_keyboardDb.execDML(sql);
        };
        for (const auto& c : wide)
            disable(c.first, c.second + 1);
        for (const auto& c : tall)
            disable(c.first + 1, c.second);
        for (const auto& c : both) {
            disable(c.first, c.second + 1);
            disable(c.first + 1, c.second + 1);
            disable(c.first + 1, c.second);
        }
        // Command 142 goes back to parameter '0' everywhere, and the union mode button is enabled
        // again for every keyboard model except 4.
        m_keyboardDb.execDML("update Keyboard set Parameter='0' where IdCommand='142';");
        m_bStatisticsOnFifthPanel = 0;
        m_btnUnionMode.EnableWindow(PlankorApp()->m_nKeyboardModel != 4);
    }
    m_bModified = 1;
    // The grid is rebuilt from the changed Enable flags. The function list is refilled only when
    // m_strCommandCopyPath is set.
    RebuildGrid(FALSE);
    ShowSelectedKeyFunction();
    if (!m_strCommandCopyPath.IsEmpty())
        FillFunctionList();
    m_checkStatistics.EnableWindow(TRUE);
}

// ---- the rotary key of the keyboard with display

LRESULT CPlankorDlg::OnKeySetting(WPARAM, LPARAM)
{
    // Edits the rotary key position that a right click on the display asks for. It acts only on
    // keyboard model 2, with a display that was right-clicked and a command list loaded. Every
    // exit clears the right-click marks on the display and on all key rectangles.
    CPlankorApp* app = PlankorApp();
    const bool act = app->m_nKeyboardModel == 2 && m_pDisplay && m_pDisplay->m_bRightClicked &&
                     !m_strCommandCopyPath.IsEmpty();
    auto clearMarks = [&]() {
        if (m_pDisplay)
            m_pDisplay->m_bRightClicked = 0;
        for (CPreviewRect* key : m_pKeyRects)
            if (key)
                key->m_bRightClicked = 0;
    };
    if (!act) {
        clearMarks();
        return 0;
    }
    // The password is asked at most once per run, since m_bPasswordGiven stays 1 after a correct
    // entry. When LoadPassword fails, nothing happens.
    if (!app->m_bPasswordGiven) {
        if (!LoadPassword()) {
            clearMarks();
            return 0;
        }
        CDialogPassword password(nullptr);
        password.m_nMode = 0;
        password.m_strExpectedPassword = app->m_strPassword;
        if (password.DoModal() != IDOK) {
            clearMarks();
            return 0;
        }
        app->m_bPasswordGiven = 1;
    }
    // Layers 1 and 3 use row 192 and all others use row 128. The column follows the display state,
    // so state 2 reads column 68. Only rows with command 2 count, and current stays empty when
    // none matches.
    const int row = m_nCurrentLayer == 1 || m_nCurrentLayer == 3 ? 192 : 128;
    const int col = 66 + m_nDisplayState;
    CString current;
    {
        CppSQLite3Statement st = m_keyboardDb.compileStatement(
            "select Parameter from Keyboard where IdCommand = 2 and Layer = ? and Row = ? and Col = ?;");
        st.bind(1, m_nCurrentLayer);
        st.bind(2, row);
        st.bind(3, col);
        CppSQLite3Query q = st.execQuery();
        if (!q.eof())
            current = q.getStringField(0);
    }
    CDialogKey dialog(this);
    dialog.m_nPosition = m_nDisplayState;
    dialog.m_strCurrentFunction = current;
    // OK with no function chosen changes nothing.
    if (dialog.DoModal() == IDOK && !dialog.m_strChosenFunction.IsEmpty()) {
        // The choice goes to command 2 at this column on both rows. The update has no Layer
        // condition, so it applies on every layer. atoi binds a number, so non-numeric text
        // becomes 0.
        for (int rotaryRow : {128, 192}) {
            CppSQLite3Statement st = m_keyboardDb.compileStatement(
                "update keyboard set Parameter = ? where IdCommand = 2 and Row = ? and Col = ?;");
            st.bind(1, atoi(dialog.m_strChosenFunction));
            st.bind(2, rotaryRow);
            st.bind(3, col);
            st.execDML();
        }
        m_bModified = 1;
    }
    clearMarks();
    return 0;
}
