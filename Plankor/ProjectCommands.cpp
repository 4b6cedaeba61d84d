// The project commands of the main window: Create New Project, Save, Save As, a project
// file dropped on the window, and the save-changes question before a project is replaced.
#include "stdafx.h"

#include "FailureText.h"
#include "PlankorDlg.h"
#include "Plankor.h"
#include "KeyboardSelect.h"
#include "ProjectSupport.h"

namespace {

// Resources of the touch model's panel keys j = 1..5: face, background, text layer 1.
const UINT kPanelKeyFaces[5][3] = {{330, 335, 339}, {331, 336, 340}, {332, 337, 341}, {333, 338, 342}, {329, 334, 343}};

// The project file dialog of Create New Project and Save As.
bool AskProjectPath(CString& path, CString& name)
{
    CString filter;
    filter.LoadString(IDS_PROJECT_FILTER);
    CFileDialog dialog(FALSE, "prj", "*.prj", OFN_HIDEREADONLY, filter, nullptr);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    name = dialog.GetFileName();
    return true;
}

// The chosen project file exists already (a "*.prj" of that exact name).
int ProjectFileExists(const CString& path, const CString& name)
{
    return FileExists(path) && VafxMatchWildcard("*.prj", name) ? 1 : 0;
}

BOOL SaveResourceBitmap(UINT id, const CString& path)
{
    CBitmap bitmap;
    return bitmap.LoadBitmap(id) && SaveBitmapFile(bitmap, path);
}

} // namespace

// TRUE lets the caller go on and replace the project. Cancel stops it, No drops the changes, and
// Yes saves in place; when that save fails, the user decides whether to go on anyway.
BOOL CPlankorDlg::AskSaveChanges()
{
    if (!m_bModified)
        return TRUE;
    const int answer = PlankorMessage(this, IDS_SAVE_BEFORE_CONTINUE, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL)
        return FALSE;
    if (answer == IDNO)
        return TRUE;
    // Mode 0 packs the project and copies it over m_strProjectPath, asking first when the file
    // already exists or the default project is open.
    if (SaveProject(0)) {
        m_bModified = 0;
        PlankorMessage(this, IDS_SAVED, MB_OK | MB_ICONINFORMATION);
        return TRUE;
    }
    return PlankorMessage(this, IDS_SAVE_FAILED_CONTINUE, MB_YESNO | MB_ICONWARNING) == IDYES;
}

// The save question, the file dialog and the keyboard choice come first. Cancelling any of them
// returns before StartNewProject, so the open project stays as it was.
void CPlankorDlg::OnCreateNewProject()
{
    if (!AskSaveChanges())
        return;
    CString path, name;
    if (!AskProjectPath(path, name))
        return;
    CPlankorApp* app = PlankorApp();
    app->m_bOffer102Keys = 0;
    CKeyboardSelect select(nullptr);
    if (select.DoModal() != IDOK)
        return;
    // On model 7, the touch model, the statistics answer must be known before the keyboard
    // database is created, because CreateKeyboardDatabase reads m_bStatisticsOnFifthPanel.
    if (app->m_nKeyboardModel == 7)
        m_bStatisticsOnFifthPanel = PlankorMessage(this, IDS_STATISTICS_QUESTION, MB_YESNO | MB_ICONWARNING) == IDYES;
    StartNewProject(path, name);
}

void CPlankorDlg::StartNewProject(const CString& path, const CString& name)
{
    CPlankorApp* app = PlankorApp();
    const int model = app->m_nKeyboardModel;
    m_strProjectPath = path;
    m_strProjectFileName = name;
    // A chosen file that exists already is flagged, so the first Save asks before overwriting it.
    m_bProjectFileExists = ProjectFileExists(path, name);
    // OpenProject restores app->m_nKeyboardModel from this value when it refuses a file.
    m_nProjectModel = model;
    // The print window runs on its own UI thread, so it is asked to close by a posted message.
    if (app->m_bPrintWindowOpen && app->m_pCurrentUIThread)
        app->m_pCurrentUIThread->PostThreadMessage(WM_CLOSE_PRINT_WINDOW, 0, 0);
    m_strProjectName = ShownProjectName(name);
    UpdateData(FALSE);
    CWaitCursor wait;

    m_nCurrentLayer = 0;
    DestroyKeyRects();
    m_bResourcePicture = TRUE;
    m_bModifiedPicture = FALSE;
    m_bShowKeyboardPicture = 1;
    LoadKeyboardPicture();

    // The working databases are closed before their files go.
    m_structureDb.close();
    m_keyboardDb.close();
    m_commandDb.close();
    // With the keyboard and command copies emptied, PackProjectMembers leaves those databases out
    // until they are created again.
    m_strKeyboardCopyPath.Empty();
    m_strCommandCopyPath.Empty();
    m_strArchivePath.Empty();
    CString folder;
    GetWorkFolder(folder, TRUE);
    folder += "\\";
    // Both the members and the timestamped working copies match these patterns, so the folder
    // starts empty of both.
    DeleteMatching(folder, "*.db");
    DeleteMatching(folder, "*.bmp");

    // The call comes before "&& written", so every file is still attempted after an earlier one
    // failed.
    bool written = SaveBitmapFile(m_keyboardPicture, folder + "Tastiera.bmp") != FALSE;
    if (model == 7) {
        for (int p = 2; p <= 5; ++p) {
            CString picture;
            picture.Format("Tastiera%d.bmp", p);
            written = SaveBitmapFile(m_keyboardPicture, folder + picture) && written;
        }
        for (int p = 0; p < 5; ++p)
            for (int j = 1; j <= 5; ++j) {
                // Each panel p spans five key numbers: p=0 gives 41..45, p=1 gives 86..90, and
                // p=4, j=5 gives 225.
                const int n = 45 * p + 40 + j;
                const char* prefixes[3] = {"Tasto_", "Sfondo", "Testo1_"};
                for (int k = 0; k < 3; ++k) {
                    CString file;
                    // For example p=1, j=1, k=1 gives folder + "Sfondo86.bmp".
                    file.Format("%s%s%d.bmp", (LPCTSTR)folder, prefixes[k], n);
                    written = SaveResourceBitmap(kPanelKeyFaces[j - 1][k], file) && written;
                }
            }
    }
    // A failed write only warns, and the new project is set up all the same.
    if (!written)
        PlankorMessage(this, IDS_TEMP_FILES_FAILED, MB_OK | MB_ICONERROR);

    const CString structureName = FreeWorkName(folder, LocalTimeStamp(), "_temp.db");
    m_strStructureCopyPath.Empty();
    // The template is extracted into the folder without its trailing backslash. On failure the
    // copy path stays empty and m_structureDb stays closed.
    if (m_catalogue.ExtractStructureTemplate(structureName, folder.Left(folder.GetLength() - 1))) {
        m_strStructureCopyPath = folder + structureName;
        m_structureDb.openOutsideFile(m_strStructureCopyPath);
    }
    RefreshKeys(TRUE);
    InvalidatePictureArea();
    SendMessage(WM_PAINT);
    if (m_catalogue.IsDisplayKeyboard())
        CreateDisplayPicture();

    // The new project can be saved and edited at once. The function controls stay off until
    // keyboard and command databases exist.
    for (int id : {IDC_COMMANDS_DISK, IDC_COMMANDS_PRINTER, IDC_SAVE_PROJECT, IDC_SAVE_PROJECT_AS, IDC_EDIT_KEY,
                   IDC_OPTIONS, IDC_PRINT})
        GetDlgItem(id)->EnableWindow(TRUE);
    m_listFunctions.DeleteAllItems();
    m_strFunctionText.Empty();
    for (int id : {IDC_FUNCTIONS, IDC_FUNCTIONS_LABEL, IDC_ASSOCIATE_FUNCTION, IDC_LAYER_LABEL, IDC_MODIFY_PARAMETER,
                   IDC_DELETE_KEY_FUNCTION, IDC_DELETE_LAYER_FUNCTIONS, IDC_LAYER, IDC_SAVE_KEYBOARD_PRINTER})
        GetDlgItem(id)->EnableWindow(FALSE);
    // Union mode is off for models 7 and 4. Model 7 also loses Edit Key, which was enabled just
    // above.
    GetDlgItem(IDC_UNION_MODE)->EnableWindow(model != 7 && model != 4);
    if (model == 7)
        GetDlgItem(IDC_EDIT_KEY)->EnableWindow(FALSE);

    FillLayerCombo();
    UpdateData(FALSE);
    ResetKeyboardOptions();
    // This flag is cleared last, so a Save of the new project writes to its own file without
    // asking about the default project.
    m_bDefaultProjectOpen = 0;
}

void CPlankorDlg::OnSaveProject()
{
    int saved = 0;
    {
        CWaitCursor wait;
        saved = SaveProject(0);
    }
    if (saved) {
        PlankorMessage(this, IDS_SAVED, MB_OK | MB_ICONINFORMATION);
        m_bModified = 0;
    } else if (m_bSaveFoundNoRoom) {
        PlankorMessage(this, IDS_SAVE_FAILED, DiskFullReason(m_strProjectFileName), MB_OK | MB_ICONERROR);
    } else {
        PlankorMessage(this, IDS_SAVE_FAILED, MB_OK | MB_ICONERROR);
    }
}

// A changed project is first saved in place. Mode 1 then packs into m_strSaveAsArchive, and
// PutArchive copies that file to the new path. The project fields switch to the new file only
// after the copy worked.
void CPlankorDlg::OnSaveProjectAs()
{
    if (!AskSaveChanges())
        return;
    CString path, name;
    if (!AskProjectPath(path, name))
        return;
    // This is set before SaveProject(1), so it asks before overwriting the chosen file.
    m_bProjectFileExists = ProjectFileExists(path, name);
    bool copied = false;
    {
        CWaitCursor wait;
        if (SaveProject(1))
            copied = PutArchive(m_strSaveAsArchive, path);
    }
    if (!copied) {
        if (m_bSaveFoundNoRoom)
            PlankorMessage(this, IDS_SAVE_FAILED, DiskFullReason(name), MB_OK | MB_ICONERROR);
        else
            PlankorMessage(this, IDS_SAVE_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    m_bDefaultProjectOpen = 0;
    m_strProjectPath = path;
    m_strProjectFileName = name;
    m_strProjectName = ShownProjectName(name);
    UpdateData(FALSE);
    PlankorMessage(this, IDS_SAVED, MB_OK | MB_ICONINFORMATION);
    m_bModified = 0;
}

void CPlankorDlg::OnDropFiles(HDROP hDropInfo)
{
    UpdateData(TRUE);
    // With index 0xFFFFFFFF the call returns the count of dropped files. Only a single dropped
    // file is opened.
    if (::DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0) == 1) {
        // The buffer is zeroed and one char longer than the MAX_PATH passed, so the name stays
        // terminated.
        char dropped[MAX_PATH + 1] = {};
        ::DragQueryFile(hDropInfo, 0, dropped, MAX_PATH);
        if (AskSaveChanges()) {
            m_bDefaultProjectOpen = 0;
            // 1 asks for the full open: Struttura.db is required and checked, and working copies
            // are made.
            OpenProject(dropped, 1);
        }
    }
    ::DragFinish(hDropInfo);
}
