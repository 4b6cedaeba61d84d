// The main window's commands: Open Project, Delete Selected Key, Options, Print, Help and
// the About box.
#include "stdafx.h"

#include "AboutDlg.h"
#include "FailureText.h"
#include "KeyboardSelect.h"
#include "OptionsDialog.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "PrintLayout.h"
#include "ProgramStart.h"
#include "ProjectSupport.h"
#include "commands_res.h"

namespace {

// The keyboard model for which OnDeleteKey refuses the last keys and updates the keyboard
// database.
const int kTouchModel = 7;
// Upper bound of the cells OnDeleteKey maps to matrix positions.
const int kPanelKeys = 45;

} // namespace

void CPlankorDlg::CloseOpenPrintWindow()
{
    CPlankorApp* app = PlankorApp();
    // Nothing happens unless the print window is marked open; the close request goes to the print
    // thread and the Print button is re-enabled, but the open flag is not cleared here.
    if (!app->m_bPrintWindowOpen)
        return;
    GetDlgItem(IDC_PRINT)->EnableWindow(TRUE);
    if (app->m_pCurrentUIThread)
        app->m_pCurrentUIThread->PostThreadMessage(WM_CLOSE_PRINT_WINDOW, 0, 0);
}

void CPlankorDlg::OnOpenProject()
{
    if (!AskSaveChanges())
        return;
    CPlankorApp* app = PlankorApp();
    // The model is saved before the keyboard selection dialog runs, and restored when the file
    // dialog is cancelled.
    const int previousModel = app->m_nKeyboardModel;
    app->m_bOffer102Keys = 0;
    CKeyboardSelect select(nullptr);
    if (select.DoModal() != IDOK)
        return;
    CString filter;
    filter.LoadString(IDS_PROJECT_FILTER);
    CFileDialog dialog(TRUE, "prj", "*.prj", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, nullptr);
    if (dialog.DoModal() != IDOK) {
        // The open project stays, and with it its keyboard model.
        app->m_nKeyboardModel = previousModel;
        return;
    }
    // Clears the default-project flag before the chosen project is opened.
    m_bDefaultProjectOpen = 0;
    OpenProject(dialog.GetPathName(), 1);
}

void CPlankorDlg::OnDeleteKey()
{
    CPlankorApp* app = PlankorApp();
    const BOOL touch = app->m_nKeyboardModel == kTouchModel;
    // E.g. with 50 keys, selected keys 46 to 50 give 4 to 0 and are refused on the touch model.
    const int fromEnd = m_nKeyCount - m_nSelectedKey;
    if (touch && fromEnd >= 0 && fromEnd <= 4) {
        PlankorMessage(this, IDS_PANEL_KEY_NO_DELETE, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CloseOpenPrintWindow();
    if (PlankorMessage(this, IDS_DELETE_KEY_QUESTION, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;

    // The files and the Tasti row use the panel-adjusted number, e.g. face 12 names Sfondo12.bmp
    // through Simbolo12.bmp in the work folder.
    const int face = PanelAdjustedKey(m_nSelectedKey);
    CString folder;
    GetWorkFolder(folder, TRUE);
    CFileOperation fo;
    // The files are deleted first, so they are gone even when the database updates below fail.
    for (const char* prefix : {"Sfondo", "Tasto_", "Testo1_", "Testo2_", "Testo3_", "Simbolo"}) {
        CString file;
        file.Format("%s\\%s%d.bmp", folder.GetString(), prefix, face);
        fo.Delete(file);
    }

    try {
        if (touch) {
            const int cell = FirstCellOfKey(m_nSelectedKey);
            int pos[2] = {0, 0};
            // A cell outside 0..44 falls back to cell position 1.
            GetKeyMatrixPos(pos, cell >= 0 && cell < kPanelKeys ? cell + 1 : 1, app->m_nKeyboardModel);
            // Layers 0 and 2 are cleared together; any other layer is cleared alone.
            std::vector<int> layers = {m_nCurrentLayer};
            if (m_nCurrentLayer == 0)
                layers.push_back(2);
            else if (m_nCurrentLayer == 2)
                layers.push_back(0);
            for (int layer : layers) {
                CString sql;
                sql.Format("update Keyboard set Label1='',  Label2='',  Font_Label1='8',  Color='0',  Key_Type='2' "
                           "where Layer='%d' and Row='%d' and Col='%d';",
                           layer, pos[0], pos[1]);
                m_keyboardDb.execDML(sql);
            }
        }
        CString sql;
        sql.Format("update Tasti set Esistenza = '0', Valore1 = '0', Valore2 = '0', Valore3 = '0', Valore4 = '0', "
                   "Valore5 = '0' where Numero = %d;",
                   face);
        m_structureDb.execDML(sql);
    } catch (CppSQLite3Exception& e) {
        CString caption;
        caption.LoadString(IDS_CAPTION);
        MessageBox(DatabaseFailureReason(e), caption, MB_OK | MB_ICONERROR);
    }
    RefreshKeys(TRUE);
    m_bModified = 1;
}

void CPlankorDlg::OnOptions()
{
    CPlankorApp* app = PlankorApp();
    GetWorkFolder(app->m_strWorkPath, TRUE);
    // Kept to tell whether the options changed the printer database choice.
    const int usedDatabase = app->m_bUsePrinterDatabase;
    COptionsDialog options(nullptr);
    options.m_bPasswordKeyPresent = LoadPassword();
    if (options.DoModal() != IDOK)
        return;

    m_bShowKeyboardPicture = app->m_bShowKeyboardImage;
    m_bErasePictureArea = 1;
    // The picture area is repainted with m_bErasePictureArea set; the flag is cleared again below.
    SendMessage(WM_PAINT);
    // For models 2 and 4 the display state is stepped back one before OnClickDisplay runs.
    if (app->m_nKeyboardModel == 2 || app->m_nKeyboardModel == 4) {
        --m_nDisplayState;
        OnClickDisplay();
    }
    m_bErasePictureArea = 0;
    RefreshKeyFrames();

    // The period is minutes times 60000 ms, e.g. 5 minutes gives 300000.
    if (app->m_bAutoSave)
        SetTimer(1, (UINT)app->m_nAutoSaveMinutes * 60000u, nullptr);
    else
        KillTimer(1);
    if (usedDatabase != app->m_bUsePrinterDatabase)
        ShowSelectedKeyFunction();
    if (options.m_bPasswordAccepted == 1)
        app->m_bPasswordGiven = 1;
    if (!options.m_strNewPassword.IsEmpty())
        StorePassword(options.m_strNewPassword);
}

void CPlankorDlg::OnHelp()
{
    OpenGuide(this, GetProgramFolder() + "\\Help", IDS_HELP_FILE,
              {IDS_HELP_OUT_OF_RESOURCES, IDS_HELP_FILE_NOT_FOUND, IDS_HELP_PATH_NOT_FOUND, IDS_HELP_ACCESS_DENIED,
               IDS_HELP_OUT_OF_MEMORY, IDS_HELP_ASSOC_INCOMPLETE, IDS_HELP_NO_ASSOC, IDS_HELP_DLL_NOT_FOUND,
               IDS_HELP_GENERIC_ERROR, IDS_ERROR});
}

void CPlankorDlg::ShowAboutBox()
{
    CAboutDlg about;
    about.DoModal();
}

void CPlankorDlg::OnPrint()
{
    CPlankorApp* app = PlankorApp();
    delete[] app->m_pKeySizes;
    // One size per key, with at least one entry so the array is never empty.
    app->m_pKeySizes = new SIZE[(size_t)std::max(m_nKeyCount, 1)];
    const int selected = m_nSelectedKey;
    // GetSelectedKeyRect reads the current selection, so each key is selected in turn and the
    // original selection restored after; key k goes to index k - 1.
    for (int key = 1; key <= m_nKeyCount; ++key) {
        m_nSelectedKey = key;
        RECT r = {0, 0, 0, 0};
        GetSelectedKeyRect(&r);
        app->m_pKeySizes[key - 1].cx = r.right - r.left;
        app->m_pKeySizes[key - 1].cy = r.bottom - r.top;
    }
    m_nSelectedKey = selected;

    GetWorkFolder(app->m_strWorkPath, TRUE);
    // The work path gets a trailing backslash for the print thread.
    app->m_strWorkPath += "\\";
    app->m_strProjectName = m_strProjectFileName;
    app->m_strStructureCopyPath = m_strStructureCopyPath;
    app->m_nPrintKeyCount = m_nKeyCount;
    // The print window is marked open before the thread starts; CloseOpenPrintWindow depends on
    // this flag.
    app->m_bPrintWindowOpen = 1;

    GetDlgItem(IDC_PRINT)->EnableWindow(FALSE);
    // The thread is created suspended so its pointer is stored and its layer set before it runs;
    // on failure the flag and the button are restored.
    auto* thread = dynamic_cast<CPrintThread*>(
        AfxBeginThread(RUNTIME_CLASS(CPrintThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED, nullptr));
    if (!thread) {
        app->m_bPrintWindowOpen = 0;
        GetDlgItem(IDC_PRINT)->EnableWindow(TRUE);
        return;
    }
    app->m_pCurrentUIThread = thread;
    thread->SetLayer(m_nCurrentLayer);
    thread->ResumeThread();
}
