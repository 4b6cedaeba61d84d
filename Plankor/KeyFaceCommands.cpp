// Edit Graphics and Text: the main window opens the key face editor of its keyboard on the
// selected key (button 1011, or a double click on the key).
#include "stdafx.h"
#include "ButtonModifyDialog.h"
#include "ButtonTouchModifyDialog.h"
#include "KeyFaceFiles.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "ProjectSupport.h"

void CPlankorDlg::OnKeyDoubleClicked(UINT nID)
{
    if (m_bUnionWindowOpen)
        return;
    // Button ids start at IDC_KEY_FIRST for key 1, so a key's number is its id's offset from there
    // plus one.
    m_nSelectedKey = (int)nID - (IDC_KEY_FIRST - 1);
    if (IsChartPanelKeyFace()) {
        PlankorMessage(this, IDS_CHART_PANEL_FACE, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CWnd* unionMode = GetDlgItem(IDC_UNION_MODE);
    // The editor opens only while the union mode button is enabled, or at any time on model 4.
    if ((unionMode && unionMode->IsWindowEnabled()) || PlankorApp()->m_nKeyboardModel == 4)
        OnEditKeyFace();
}

BOOL CPlankorDlg::IsChartPanelKeyFace()
{
    // True on the touch keyboard's layer 7 while statistics are on the fifth panel, for every key
    // except the last five. With 40 keys, that is keys 1 to 35.
    return m_catalogue.IsTouchKeyboard() && m_nCurrentLayer == 7 && m_bStatisticsOnFifthPanel
           && m_nKeyCount - m_nSelectedKey > 4;
}

void CPlankorDlg::OnEditKeyFace()
{
    if (IsChartPanelKeyFace()) {
        PlankorMessage(this, IDS_CHART_PANEL_FACE, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CPlankorApp* app = PlankorApp();
    // An open print window is told to close through its own thread, and the Print button is
    // enabled again.
    if (app->m_bPrintWindowOpen && app->m_pCurrentUIThread) {
        if (CWnd* print = GetDlgItem(IDC_PRINT))
            print->EnableWindow(TRUE);
        app->m_pCurrentUIThread->PostThreadMessage(WM_CLOSE_PRINT_WINDOW, 0, 0);
    }
    // The app fields below are filled before either editor opens.
    app->m_nEditedKey = m_nSelectedKey;
    CRect rect;
    GetSelectedKeyRect(&rect);
    app->m_rcEditedKey = rect;
    GetWorkFolder(app->m_strWorkPath, TRUE);
    GetDlgItemText(IDC_PROJECT_NAME, app->m_strProjectName);
    app->m_strStructureCopyPath = m_strStructureCopyPath;
    CWnd* deleteKey = GetDlgItem(IDC_DELETE_KEY);
    app->m_bKeyFaceDeletable = deleteKey && deleteKey->IsWindowEnabled() ? 1 : 0;

    // Keyboards other than touch use the plain editor and write no layout entry.
    if (!m_catalogue.IsTouchKeyboard()) {
        CButtonModifyDialog editor;
        editor.SetLayer(m_nCurrentLayer);
        if (editor.DoModal() == IDOK) {
            RefreshKeys(1);
            m_bModified = 1;
        }
        return;
    }

    const int key = PanelAdjustedKey(m_nSelectedKey);
    CString sql;
    sql.Format("select Molteplicita from Tasti where Numero = %d;", key);
    const int multiplicity = atoi(FirstField(m_structureDb, sql));
    CString row, col;
    SelectedKeyPosition(row, col);
    m_nKeyRow = atoi(row);
    m_nKeyColumn = atoi(col);
    // These defaults hold when there is no keyboard database or the cell has no row: command "0",
    // key type "2", parameter "0".
    CString commandId = "0", keyType = "2", parameter = "0";
    const CString layer = Decimal(m_nCurrentLayer);
    if (!m_strKeyboardCopyPath.IsEmpty()) {
        sql.Format("select IdCommand,Key_Type,Parameter from Keyboard where Layer = '%d' and Row = '%d' and Col ='%d';",
                   m_nCurrentLayer, m_nKeyRow, m_nKeyColumn);
        CppSQLite3Query q = m_keyboardDb.execQuery(sql);
        if (!q.eof()) {
            commandId = q.getStringField(0);
            keyType = q.getStringField(1);
            parameter = q.getStringField(2);
        }
    }
    CButtonTouchModifyDialog editor;
    const int fromEnd = m_nKeyCount - m_nSelectedKey;
    // Panel keys are the last five, and fromEnd (0 to 4) tells the editor which one it has.
    editor.SetPanelKey(fromEnd >= 0 && fromEnd <= 4);
    if (fromEnd >= 0 && fromEnd <= 4)
        editor.SetPanelIndex(fromEnd);
    editor.SetLayer(m_nCurrentLayer);
    editor.SetKeyType(keyType);
    editor.SetMultiplicity(multiplicity);
    editor.SetCommandId(commandId);
    editor.SetParameter(parameter);
    if (editor.DoModal() != IDOK)
        return;
    RefreshKeys(1);
    m_bModified = 1;
    // Without a keyboard database (no command list loaded yet) there are no rows to write.
    if (m_strKeyboardCopyPath.IsEmpty())
        return;
    // The command read before the editor opened is written together with the key type the editor
    // returns.
    WriteKeyLayout(commandId, m_nSelectedKey, layer, row, col, Decimal(editor.GetKeyType()), multiplicity);
}
