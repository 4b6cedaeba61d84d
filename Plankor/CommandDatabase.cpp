// The command database of a project: the check of a candidate file, its import as the
// project's command list, the Available Functions list and the selected key's function
// text.
#include "stdafx.h"
#include "SelectPrinter.h"
#include "PlankorDlg.h"
#include "Plankor.h"
#include "ProjectSupport.h"
#include "KeyboardSelect.h"

#include <cstdlib>

namespace {

struct ExpectedColumn {
    const char* name;
    const char* type;
};
const ExpectedColumn kCommandColumns[7] = {
    {"Id", "INTEGER"},     {"OrderNr", "INTEGER"}, {"Description", "VARCHAR(22)"}, {"Label", "VARCHAR(22)"},
    {"MinPar", "INTEGER"}, {"MaxPar", "INTEGER"},  {"Constr", "INTEGER"},
};

const int kReportKinds[] = {106, 107, 108, 109, 110, 111, 119, 123, 124, 125, 126, 127, 128, 132};

bool IsReportKind(const CString& id)
{
    for (int k : kReportKinds) {
        CString text;
        text.Format("%d", k);
        if (id == text)
            return true;
    }
    return false;
}

// The family (first byte) and keyboard kind (second byte) of a command database's
// user_version, as its eight hexadecimal digits give them.
void VersionCodes(CppSQLite3DB& db, unsigned& family, unsigned& kind)
{
    CppSQLite3Query q = db.execQuery("PRAGMA user_version;");
    // Example: a user_version of 16908288 prints as 01020000 in hexadecimal, giving family 1 and
    // kind 2; a query with no row counts as version 0.
    const unsigned version = q.eof() ? 0u : (unsigned)strtoul(q.getStringField(0), nullptr, 10);
    CString hex;
    hex.Format("%08x", version);
    family = (unsigned)strtoul(hex.Mid(0, 2), nullptr, 16);
    kind = (unsigned)strtoul(hex.Mid(2, 2), nullptr, 16);
}

} // namespace

// Returns 0 when the file opens as SQLite and its schema can be read; otherwise returns the SQLite
// error code, or 1 if that code is 0, so any nonzero result means failure.
int CPlankorDlg::TestSQLiteFile(CString path, CString name)
{
    (void)name;
    try {
        CppSQLite3DB db;
        db.openOutsideFile(path);
        db.execScalar("SELECT count(*) FROM sqlite_master");
        db.close();
    } catch (CppSQLite3Exception& e) {
        return e.errorCode() ? e.errorCode() : 1;
    }
    return 0;
}

// Returns 1 when the file passes, and 0 after the user has been shown the reason it failed.
int CPlankorDlg::CheckCommandTables(CString path, CString name)
{
    if (TestSQLiteFile(path, name) != 0) {
        PlankorMessage(this, IDS_NOT_SQLITE, MB_OK | MB_ICONERROR, name);
        return 0;
    }
    bool wrong = false;
    try {
        CppSQLite3DB db;
        db.openOutsideFile(path);
        // Both command tables must be there; other tables are no concern of the check.
        wrong = !db.tableExists("NormalRun") || !db.tableExists("Programming");
        // The loop breaks as soon as a table is missing or a column is flagged, so no table is
        // read after the first failure.
        for (const char* table : {"NormalRun", "Programming"}) {
            if (wrong)
                break;
            CString sql;
            sql.Format("PRAGMA table_info (%s);", table);
            CppSQLite3Query info = db.execQuery(sql);
            for (; !info.eof(); info.nextRow()) {
                const int position = info.getIntField(0);
                // Columns past the seventh are skipped, so extra columns don't count against the
                // file.
                if (position < 0 || position > 6)
                    continue;
                const ExpectedColumn& e = kCommandColumns[position];
                if (CString(info.getStringField(1)) != e.name && CString(info.getStringField(2)) != e.type)
                    wrong = true;
            }
        }
    } catch (CppSQLite3Exception&) {
        // Any SQLite error while checking counts as a wrong file, not as a crash.
        wrong = true;
    }
    if (wrong) {
        PlankorMessage(this, IDS_NOT_COMMAND_DATABASE, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

// For touch keyboards only layer 2 uses Programming; for other keyboards only layers 0 and 1 use
// NormalRun.
CString CPlankorDlg::CommandTableOfLayer(int layer)
{
    CString table;
    if (m_catalogue.IsTouchKeyboard())
        table.LoadString(layer == 2 ? IDS_TABLE_PROGRAMMING : IDS_TABLE_NORMALRUN);
    else
        table.LoadString(layer == 0 || layer == 1 ? IDS_TABLE_NORMALRUN : IDS_TABLE_PROGRAMMING);
    return table;
}

int* CPlankorDlg::GetKeyMatrixPos(int pos[2], int cell, int model)
{
    m_catalogue.GetKeyMatrixPos(cell, model, m_nCurrentLayer, pos);
    return pos;
}

void CPlankorDlg::SelectedKeyPosition(CString& row, CString& col)
{
    BuildKeyCellMap(FALSE);
    // When the selected key has no cell, cell 0 stands in, so a row and column are always
    // produced.
    int cell = FirstCellOfKey(m_nSelectedKey);
    if (cell < 0)
        cell = 0;
    int pos[2] = {0, 0};
    // The cell index passed on is one-based, one more than the map's index.
    GetKeyMatrixPos(pos, cell + 1, PlankorApp()->m_nKeyboardModel);
    row.Format("%d", pos[0]);
    col.Format("%d", pos[1]);
}

void CPlankorDlg::OnSelChangeLayer()
{
    const int model = PlankorApp()->m_nKeyboardModel;
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    // Turns the combo index into a layer number: for models 0 to 8 that are not display keyboards,
    // index 1 becomes layer 2, and on touch keyboards index 2 and above are shifted by 2 (index 5
    // becomes layer 7).
    int layer = m_comboLayer.GetCurSel();
    if (layer < 0)
        layer = 0;
    if (model >= 0 && model <= 8 && !m_catalogue.IsDisplayKeyboard()) {
        if (layer == 1)
            layer = 2;
        else if (touch && layer > 1)
            layer += 2;
    }
    m_nCurrentLayer = layer;
    const bool statisticsPanel = touch && layer == 7;
    m_checkStatistics.ShowWindow(statisticsPanel ? SW_SHOW : SW_HIDE);
    if (statisticsPanel)
        m_checkStatistics.SetCheck(m_bStatisticsOnFifthPanel ? BST_CHECKED : BST_UNCHECKED);
    // Union mode is unavailable on model 4, and on the statistics panel while
    // m_bStatisticsOnFifthPanel is set.
    m_btnUnionMode.EnableWindow(model != 4 && !(statisticsPanel && m_bStatisticsOnFifthPanel));
    RebuildGrid(FALSE);
    ShowSelectedKeyFunction();
    if (!m_strCommandCopyPath.IsEmpty())
        FillFunctionList();
}

void CPlankorDlg::OnDrawFunctionListItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
    } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        // Every row is drawn black on white whatever its selection or focus state.
        draw->clrText = RGB(0, 0, 0);
        draw->clrTextBk = RGB(255, 255, 255);
        *pResult = CDRF_DODEFAULT;
    }
}

void CPlankorDlg::FillFunctionList()
{
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    // Layer 7 of a touch keyboard holding the statistics has no function list, and the list keeps
    // what it showed before.
    if (touch && m_bStatisticsOnFifthPanel && m_nCurrentLayer == 7)
        return;
    m_listFunctions.DeleteAllItems();
    const CString sql = "select Description, Constr, Id from " + CommandTableOfLayer(m_nCurrentLayer) +
                        " order by OrderNr desc;";
    try {
        CppSQLite3Query q = m_commandDb.execQuery(sql);
        // Rows come back in descending OrderNr and each one is inserted at the top, so the list
        // ends up in ascending OrderNr.
        for (; !q.eof(); q.nextRow()) {
            const CString id = q.getStringField(2);
            if (id == "0")
                continue;
            // Id 0 is never listed, id 2 is left out on display keyboards, and ids 138 to 142 on
            // touch keyboards.
            if (id == "2" && m_catalogue.IsDisplayKeyboard())
                continue;
            if (touch && (id == "138" || id == "139" || id == "140" || id == "141" || id == "142"))
                continue;
            m_listFunctions.InsertItem(0, m_catalogue.FromPrinterCharset(q.getStringField(0)));
            m_listFunctions.SetItemText(0, 1, id);
        }
    } catch (CppSQLite3Exception&) {
        // A command list without the columns the list reads shows what it had so far.
    }
    m_listFunctions.SetFocus();
    m_listFunctions.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    int count = 0;
    try {
        CppSQLite3Statement st = m_keyboardDb.compileStatement("select count(*) from Keyboard where Layer = ?;");
        st.bind(1, m_nCurrentLayer);
        CppSQLite3Query q = st.execQuery();
        count = q.eof() ? 0 : q.getIntField(0);
    } catch (CppSQLite3Exception&) {
        count = 0;
    }
    // Deleting the layer's functions is enabled only while the keyboard database has at least one
    // row for this layer; a failed count counts as none.
    GetDlgItem(IDC_DELETE_LAYER_FUNCTIONS)->EnableWindow(count != 0);
}

void CPlankorDlg::ShowSelectedKeyFunction()
{
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    if (touch && m_nCurrentLayer == 7 && m_bStatisticsOnFifthPanel) {
        m_strFunctionText.Empty();
        UpdateData(FALSE);
        return;
    }
    // With no command list loaded there is nothing to look up, and the shown text is not changed.
    if (m_strCommandCopyPath.IsEmpty())
        return;
    CString row, col;
    SelectedKeyPosition(row, col);

    CString id, parameter, parameterText;
    m_strFunctionText.Empty();
    try {
        CppSQLite3Statement st = m_keyboardDb.compileStatement(
            "select IdCommand, Parameter from Keyboard where Layer = ? and Row = ? and Col = ?;");
        st.bind(1, m_nCurrentLayer);
        st.bind(2, atoi(row));
        st.bind(3, atoi(col));
        CppSQLite3Query q = st.execQuery();
        // A key with no Keyboard row keeps an empty id, so neither the description nor the
        // parameter is shown.
        if (!q.eof()) {
            id = q.getStringField(0);
            parameter = q.getStringField(1);
        }
    } catch (CppSQLite3Exception&) {
        id.Empty();
    }

    if (!id.IsEmpty()) {
        GetDlgItem(IDC_DELETE_KEY_FUNCTION)->EnableWindow(TRUE);
        try {
            CppSQLite3Statement st = m_commandDb.compileStatement(
                "select Description, MinPar, MaxPar from " + CommandTableOfLayer(m_nCurrentLayer) + " where Id = ?;");
            st.bind(1, (const char*)id);
            CppSQLite3Query q = st.execQuery();
            if (!q.eof()) {
                m_strFunctionText = m_catalogue.FromPrinterCharset(q.getStringField(0));
                // The parameter is shown only for commands whose MinPar or MaxPar is something
                // other than the text 0.
                if (CString(q.getStringField(1)) != "0" || CString(q.getStringField(2)) != "0")
                    parameterText = parameter;
            }
        } catch (CppSQLite3Exception&) {
            m_strFunctionText.Empty();
        }
    }

    if (!parameterText.IsEmpty()) {
        GetDlgItem(IDC_MODIFY_PARAMETER)->EnableWindow(TRUE);
        CString tag;
        tag.LoadString(IDS_PARAM);
        CPlankorApp* app = PlankorApp();
        const int idNumber = atoi(id);
        bool viewing = false;
        if (touch)
            for (UINT s = IDS_VIEW_FIRST; s <= IDS_VIEW_LAST; ++s) {
                CString text;
                text.LoadString(s);
                // On touch keyboards the viewing commands are recognised by their description text
                // matching one of the IDS_VIEW strings.
                viewing = viewing || m_strFunctionText == text;
            }
        if (id == "13") {
            m_strFunctionText += " - " + tag + " " + MultiTapGroup(atoi(parameter));
        } else if (id == "16" || id == "17") {
            m_strFunctionText += " - " + tag + " " + CharacterOfCode(atoi(parameter));
        } else if (app->m_bUsePrinterDatabase && idNumber >= 42 && idNumber <= 48 && id.GetLength() == 2) {
            static const char* const kElementTables[] = {"Customer", "Operator", "Agreement", "Department",
                                                         "Plu",      "Payment",  "Modifier"};
            CString description;
            try {
                CppSQLite3Statement st = app->m_printerDatabase.compileStatement(
                    CString("select Description from ") + kElementTables[idNumber - 42] + " where Id = ?;");
                st.bind(1, (const char*)parameter);
                CppSQLite3Query q = st.execQuery();
                if (!q.eof())
                    description = m_catalogue.FromPrinterCharset(q.getStringField(0));
            } catch (CppSQLite3Exception&) {
                description.Empty();
            }
            // The element's description replaces the parameter number when one is found; otherwise
            // the raw parameter is shown.
            m_strFunctionText += description.IsEmpty() ? " - " + tag + " " + parameter : " - " + description;
        } else if (viewing) {
            // The viewing and panel commands carry no visible parameter.
        } else if (IsReportKind(id)) {
            CString kind;
            // Only parameters 0 and 1 name a report kind; any other value adds nothing to the
            // text.
            if (parameter == "0")
                kind.LoadString(IDS_REPORT_NORMAL);
            else if (parameter == "1")
                kind.LoadString(IDS_REPORT_HISTORICAL);
            if (!kind.IsEmpty())
                m_strFunctionText += " - " + kind;
        } else {
            m_strFunctionText += " - " + tag + " " + parameter;
        }
    }

    // Changing the parameter needs both a function and a shown parameter, and deleting needs at
    // least a function.
    if (m_strFunctionText.IsEmpty() || parameterText.IsEmpty())
        GetDlgItem(IDC_MODIFY_PARAMETER)->EnableWindow(FALSE);
    if (m_strFunctionText.IsEmpty())
        GetDlgItem(IDC_DELETE_KEY_FUNCTION)->EnableWindow(FALSE);
    UpdateData(FALSE);
}

// Returns 1 only when the candidate passes every check and the keyboard database is then created;
// every failure path has already told the user. copy 1 copies sourcePath into the work folder; any
// other value renames fileName, which must already be in the work folder.
int CPlankorDlg::ImportCommandDatabase(CString sourcePath, CString fileName, int copy)
{
    CFileOperation fo;
    fo.SetOverwriteMode(true);
    CString folder;
    GetWorkFolder(folder, TRUE);
    folder += "\\";
    // A folder that already exists is not an error.
    if (!::CreateDirectory(folder, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS &&
        ::GetLastError() != 0) {
        PlankorMessage(this, IDS_TEMP_FOLDER_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }

    // The candidate becomes a working copy of its own; the loaded command list stays in use
    // until the candidate has passed every check.
    const CString copyName = FreeWorkName(folder, LocalTimeStamp(), "_commandtemp.db");
    const CString copyPath = folder + copyName;
    // Copied straight under the working-copy name, so no file of the work folder is
    // replaced on the way.
    const bool made = copy == 1 ? ::CopyFile(sourcePath, copyPath, TRUE) != FALSE
                                : fo.Rename(folder + fileName, copyPath);
    if (!made) {
        PlankorMessage(this, IDS_TEMP_FILES_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    // Every refusal after the copy exists removes the working copy and returns 0; a zero text
    // skips the message when the check has already shown one.
    auto refuse = [&](UINT text) {
        if (text)
            PlankorMessage(this, text, MB_OK | MB_ICONERROR);
        ::DeleteFile(copyPath);
        return 0;
    };
    if (CheckCommandTables(copyPath, copyName) != 1)
        return refuse(0);

    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    UINT refusal = 0;
    try {
        CppSQLite3DB candidate;
        candidate.openOutsideFile(copyPath);
        int count = 0;
        CppSQLite3Query q = candidate.execQuery("select name from sqlite_master where type = 'table' order by name;");
        for (; !q.eof(); q.nextRow()) {
            const CString name = q.getStringField(0);
            count += name == "Programming" || name == "NormalRun";
        }
        q.finalize();
        unsigned family = 0, kind = 0;
        VersionCodes(candidate, family, kind);
        // The refusals are checked in order: missing tables first, then an unknown family, then a
        // keyboard kind that does not match the current keyboard (2 for touch, 1 otherwise).
        if (count != 2)
            refusal = IDS_NOT_COMMAND_DATABASE;
        else if (family != 1 && family != 2 && family != 4 && family != 5)
            refusal = IDS_COMMANDS_INCOMPATIBLE;
        else if (touch && kind != 2)
            refusal = IDS_COMMANDS_NOT_TOUCH;
        else if (!touch && kind != 1)
            refusal = IDS_COMMANDS_UPDATE;
    } catch (CppSQLite3Exception&) {
        refusal = IDS_NOT_COMMAND_DATABASE;
    }
    if (refusal)
        return refuse(refusal);

    // Passed: the window switches to it, and older working copies go.
    m_commandDb.close();
    m_strCommandCopyPath = copyPath;
    m_commandDb.openOutsideFile(m_strCommandCopyPath);
    // Every other working copy of a command list in the work folder is deleted, but the one just
    // opened is kept.
    DeleteMatching(folder, "*_commandtemp.db", copyPath);
    return CreateKeyboardDatabase();
}

void CPlankorDlg::CompleteCommandImport()
{
    GetDlgItem(IDC_FUNCTIONS_LABEL)->EnableWindow(TRUE);
    GetDlgItem(IDC_FUNCTIONS)->EnableWindow(TRUE);
    GetDlgItem(IDC_MODIFY_PARAMETER)->EnableWindow(FALSE);
    GetDlgItem(IDC_LAYER_LABEL)->EnableWindow(TRUE);
    GetDlgItem(IDC_LAYER)->EnableWindow(TRUE);
    GetDlgItem(IDC_ASSOCIATE_FUNCTION)->EnableWindow(TRUE);
    GetDlgItem(IDC_SAVE_KEYBOARD_PRINTER)->EnableWindow(TRUE);
    m_strFunctionText.Empty();
    UpdateData(FALSE);
    FillFunctionList();
    ShowSelectedKeyFunction();
    // Set last, after the lists show the new command list.
    m_bModified = 1;
}

void CPlankorDlg::OnOpenCommandListOnDisk()
{
    CString filter;
    filter.LoadString(IDS_COMMAND_FILTER);
    CFileDialog dialog(TRUE, "db", "*.db", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, nullptr);
    CString initial = GetProgramFolder() + "\\DefaultCommands";
    dialog.m_ofn.lpstrInitialDir = initial;
    if (dialog.DoModal() != IDOK)
        return;
    // Replacing a list that is already loaded needs the user's consent; with no list loaded the
    // import goes ahead without asking.
    if (!m_strCommandCopyPath.IsEmpty() &&
        PlankorMessage(this, IDS_DELETE_LAYER_SETTINGS, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (ImportCommandDatabase(dialog.GetPathName(), dialog.GetFileName(), 1) == 1)
        CompleteCommandImport();
}

void CPlankorDlg::OnOpenCommandListOnPrinter()
{
    CSelectPrinter select(nullptr);
    select.m_nMode = SELECT_PRINTER_FETCH_COMMANDS;
    if (select.DoModal() != IDOK)
        return;
    if (!m_strCommandCopyPath.IsEmpty() &&
        PlankorMessage(this, IDS_DELETE_LAYER_SETTINGS, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The fetched file already sits in the selection's local folder, so it is renamed into the
    // working copy instead of copied.
    if (ImportCommandDatabase(select.GetLocalFolder() + select.GetFileName(), select.GetFileName(), 0) == 1)
        CompleteCommandImport();
}

void CPlankorDlg::OnSaveKeyboardOnPrinter()
{
    CSelectPrinter select(nullptr);
    select.m_nMode = SELECT_PRINTER_SEND_KEYBOARD;
    select.m_pMainWindow = this;
    select.m_strKeyboardPath = m_strKeyboardCopyPath;
    if (select.DoModal() == IDOK)
        PlankorMessage(this, IDS_SAVED_ON_PRINTER, MB_OK | MB_ICONINFORMATION);
}

void CPlankorDlg::OnOpenDefaultProject()
{
    if (!AskSaveChanges())
        return;
    CPlankorApp* app = PlankorApp();
    // Set before the keyboard choice dialog opens, so that dialog runs with the flag already on.
    app->m_bOffer102Keys = 1;
    CKeyboardSelect select(nullptr);
    if (select.DoModal() != IDOK)
        return;
    CString path = GetProgramFolder() + "\\DefaultProject";
    int found = 1;
    m_catalogue.GetDefaultProjectPath(app->m_nKeyboardModel, path, found);
    const int wasDefault = m_bDefaultProjectOpen;
    m_bDefaultProjectOpen = 1;
    // The default-project flag is set before opening and put back only if the open fails.
    if (!OpenProject(path, found))
        m_bDefaultProjectOpen = wasDefault;
}
