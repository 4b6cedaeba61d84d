// The project file: a zip archive of the structure, keyboard and command databases and the
// key face bitmaps, unpacked into the work folder when opened and packed again when saved.
#include "stdafx.h"
#include "PlankorDlg.h"
#include "Plankor.h"
#include "ProjectSupport.h"

#include "ProjectArchive.h"

#include <string>
#include <vector>

namespace {

// These controls are disabled when a project opens. Each one comes back only when the database it
// needs is present.
const int kProjectResetControls[] = {IDC_FUNCTIONS, IDC_FUNCTIONS_LABEL, IDC_ASSOCIATE_FUNCTION, IDC_LAYER_LABEL,
                                     IDC_MODIFY_PARAMETER, IDC_DELETE_KEY_FUNCTION, IDC_DELETE_LAYER_FUNCTIONS,
                                     IDC_LAYER};

} // namespace

CString CPlankorDlg::ShownProjectName(const CString& fileName)
{
    // The last four characters, the ".prj", are dropped before Utf8Shortened is applied with 17. A
    // name under four characters shows as empty.
    return Utf8Shortened(fileName.GetLength() >= 4 ? fileName.Left(fileName.GetLength() - 4) : CString(), 17);
}

// Models 2 and 4 get four layers, model 7 six panel layers, and every other model two. The first
// layer is selected.
void CPlankorDlg::FillLayerCombo()
{
    m_comboLayer.ResetContent();
    std::vector<UINT> ids;
    const int model = PlankorApp()->m_nKeyboardModel;
    if (model == 2 || model == 4)
        ids = {IDS_LAYER_NORMAL1, IDS_LAYER_NORMAL2, IDS_LAYER_PROGRAMMING1, IDS_LAYER_PROGRAMMING2};
    else if (model == 7)
        for (UINT id = IDS_LAYER_PANEL1_MAIN; id < IDS_LAYER_PANEL1_MAIN + 6; ++id)
            ids.push_back(id);
    else
        ids = {IDS_LAYER_MAIN, IDS_LAYER_SECOND};
    for (UINT id : ids) {
        CString text;
        text.LoadString(id);
        m_comboLayer.AddString(text);
    }
    m_comboLayer.SetCurSel(0);
}

void CPlankorDlg::ResetKeyboardOptions()
{
    CPlankorApp* app = PlankorApp();
    app->m_bShowKeyboardImage = 1;
    app->m_bAutoSave = 0;
    app->m_nAutoSaveMinutes = 1;
    app->m_bUsePrinterDatabase = 0;
    app->m_strPrinterDatabasePath.Empty();
    app->m_bMultipleWriting = 1;
    app->m_defaultKeyBackground.DeleteObject();
    CClientDC dc(this);
    // The default key background is rebuilt as a 165 by 165 bitmap compatible with the window,
    // filled white below.
    app->m_defaultKeyBackground.CreateCompatibleBitmap(&dc, 165, 165);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&app->m_defaultKeyBackground);
    mem.FillSolidRect(0, 0, 165, 165, RGB(255, 255, 255));
    // The old bitmap is selected back, so the background bitmap is no longer held by the memory DC
    // when that DC goes.
    mem.SelectObject(old);
    app->m_bBackgroundIsPicture = 0;
}

// Mode 0 saves in place over m_strProjectPath. Mode 1 leaves the packed file in m_strSaveAsArchive
// for the caller, and other modes leave it in m_strArchivePath without asking anything. Returns 1
// on success, else 0.
int CPlankorDlg::SaveProject(int mode)
{
    m_strArchivePath.Empty();
    m_bSaveFoundNoRoom = false;
    if (mode == 0 || mode == 1) {
        bool overwrite = true;
        if (m_bProjectFileExists)
            overwrite = PlankorMessage(this, IDS_OVERWRITE_PROJECT, MB_YESNO | MB_ICONWARNING) == IDYES;
        // With the default project open, a No here returns 0 even when overwriting was allowed
        // above.
        if (mode == 0 && m_bDefaultProjectOpen) {
            if (PlankorMessage(this, IDS_OVERWRITE_DEFAULT, MB_YESNO | MB_ICONWARNING) != IDYES)
                return 0;
            m_bDefaultProjectOpen = 0;
        }
        if (!overwrite)
            return 0;
    }
    // The flag is cleared even when nothing was asked, so later saves to the same file do not ask
    // again.
    m_bProjectFileExists = 0;

    CString folder;
    GetWorkFolder(folder, TRUE);
    const int dot = m_strProjectFileName.ReverseFind('.');
    const CString base = dot >= 0 ? m_strProjectFileName.Left(dot) : m_strProjectFileName;
    // For example "Layout.prj" gives "<work folder>\Layout.zip". The leftover zip is deleted
    // first, so the writer starts a new archive.
    const CString zipPath = folder + "\\" + base + ".zip";
    ::DeleteFile(zipPath);
    if (!PackProjectMembers(zipPath, folder, m_strStructureCopyPath, m_strKeyboardCopyPath, m_strCommandCopyPath,
                            m_catalogue.IsTouchKeyboard() != FALSE, m_structureDb, &m_bSaveFoundNoRoom))
        return 0;

    // "<work>\Layout.zip" becomes "<work>\Layout.prj". The old .prj is deleted first because
    // MoveFile fails when the target exists.
    const CString packed = zipPath.Left(zipPath.ReverseFind('.')) + ".prj";
    ::DeleteFile(packed);
    if (!::MoveFile(zipPath, packed))
        return 0;
    if (mode == 0) {
        // PutArchive deletes the packed file whether or not the copy worked.
        if (!PutArchive(packed, m_strProjectPath))
            return 0;
    } else if (mode == 1) {
        m_strSaveAsArchive = packed;
    } else {
        m_strArchivePath = packed;
    }
    return 1;
}

bool CPlankorDlg::PutArchive(const CString& packed, const CString& path)
{
    const bool copied = ::CopyFile(packed, path, FALSE) != FALSE;
    // GetLastError is read right after CopyFile, before DeleteFile can change it.
    m_bSaveFoundNoRoom = !copied && ::GetLastError() == ERROR_DISK_FULL;
    ::DeleteFile(packed);
    return copied;
}

// The project file is copied to temp.zip and checked for faults and required members. Its members
// are unpacked into "opening" and their databases checked. Only after that is the open project
// replaced. checkStructure 0 takes Keyboard.db as it is and disables editing.
BOOL CPlankorDlg::OpenProject(CString path, int checkStructure)
{
    CWaitCursor wait;
    CPlankorApp* app = PlankorApp();
    if (app->m_bPrintWindowOpen && app->m_pCurrentUIThread)
        app->m_pCurrentUIThread->PostThreadMessage(WM_CLOSE_PRINT_WINDOW, 0, 0);

    CString folder;
    GetWorkFolder(folder, TRUE);
    folder += "\\";
    const CString tempZip = folder + "temp.zip";
    // The members are unpacked into a folder of their own and checked there; only when
    // all of them passed are they moved into the work folder, so a refused archive
    // leaves the open project, and the work folder, as they were.
    const CString unpackFolder = folder + "opening";
    const CString unpacked = unpackFolder + "\\";
    auto dropUnpacked = [&] {
        DeleteMatching(unpacked, "*");
        ::RemoveDirectory(unpackFolder);
    };
    ::DeleteFile(tempZip);
    // Leftovers from an earlier failed open are removed, so they cannot mix with this archive's
    // members.
    dropUnpacked();
    ::CopyFile(path, tempZip, FALSE);

    // A refused project leaves the open one, and its model, as they were.
    auto refuse = [&](UINT text) {
        // Every refusal returns FALSE after removing the unpacked folder and temp.zip.
        PlankorMessage(this, text, MB_OK | MB_ICONERROR);
        dropUnpacked();
        ::DeleteFile(tempZip);
        app->m_nKeyboardModel = m_nProjectModel;
        return FALSE;
    };
    ZipReader zip(tempZip);
    // This check uses only the member list and declared sizes, before any member is written.
    if (const UINT fault = ProjectArchiveFault(zip)) {
        zip.Close();
        return refuse(fault);
    }
    // The names are copied because the reader is closed before they are used again.
    const std::vector<std::string> names = zip.Names();
    // For the touch keyboard any one of the five keyboard pictures is enough. Otherwise
    // Tastiera.bmp is required.
    bool picture = zip.Has("Tastiera.bmp");
    if (m_catalogue.IsTouchKeyboard())
        for (const char* other : {"Tastiera2.bmp", "Tastiera3.bmp", "Tastiera4.bmp", "Tastiera5.bmp"})
            picture = picture || zip.Has(other);
    if ((checkStructure && !zip.Has("Struttura.db")) || !picture) {
        zip.Close();
        return refuse(IDS_CORRUPT_PROJECT);
    }
    // CreateDirectory fails when the folder exists, which is why dropUnpacked removed it above.
    if (!::CreateDirectory(unpackFolder, nullptr)) {
        zip.Close();
        return refuse(IDS_TEMP_FOLDER_FAILED);
    }
    // Every member whole, its CRC checked, or the archive is damaged.
    const bool whole = UnpackProjectMembers(zip, unpacked);
    zip.Close();
    ::DeleteFile(tempZip);
    if (!whole)
        return refuse(IDS_CORRUPT_PROJECT);

    // The databases are checked in the very copies that become the project's.
    for (const std::string& name : names) {
        if (name == "Command.db") {
            unsigned family = 0;
            bool read = true;
            try {
                CppSQLite3DB db;
                db.openReadOnly(unpacked + "Command.db");
                const unsigned version = (unsigned)db.execScalar("PRAGMA user_version;");
                // The family is the top byte of user_version: 0x02000003 >> 24 gives 2. Only
                // families 1, 2, 4 and 5 are accepted, and a file SQLite cannot read is refused
                // too.
                family = version >> 24;
            } catch (CppSQLite3Exception&) {
                read = false;
            }
            if (!read || (family != 1 && family != 2 && family != 4 && family != 5))
                return refuse(IDS_COMMANDS_INCOMPATIBLE);
        } else if (name == "Struttura.db" && checkStructure) {
            int fits = 0;
            bool read = true;
            try {
                CppSQLite3DB db;
                db.openReadOnly(unpacked + "Struttura.db");
                fits = m_catalogue.CheckStructureDatabaseVersion(db);
            } catch (CppSQLite3Exception&) {
                read = false;
            }
            // A readable structure that does not fit is an unsupported keyboard. An unreadable one
            // is a corrupt project.
            if (!read || !fits)
                return refuse(read ? IDS_KEYBOARD_UNSUPPORTED : IDS_CORRUPT_PROJECT);
        }
    }

    // From here on the open project is replaced.
    m_listFunctions.DeleteAllItems();
    m_strFunctionText.Empty();
    for (int id : kProjectResetControls)
        GetDlgItem(id)->EnableWindow(FALSE);
    m_strProjectPath = path;
    m_structureDb.close();
    m_keyboardDb.close();
    m_commandDb.close();
    // The name starts after the last '\' or '/'. With neither, -1 + 1 gives 0 and the whole path
    // is used.
    m_strProjectFileName = path.Mid(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1);
    m_strProjectName = ShownProjectName(m_strProjectFileName);
    m_bProjectFileExists = 0;
    // m_nProjectModel changes only here, so every refusal above restores the previous project's
    // model.
    m_nProjectModel = app->m_nKeyboardModel;

    DeleteMatching(folder, "*.db");
    DeleteMatching(folder, "*.bmp");
    bool complete = true;
    // Only project member names are moved. Each move is attempted even after a failure.
    for (const std::string& name : names)
        if (IsProjectMemberName(name))
            complete = ::MoveFile(unpacked + name.c_str(), folder + name.c_str()) && complete;
    dropUnpacked();
    // A failed move warns and returns TRUE. The databases stay closed and the rest of the set-up
    // is skipped.
    if (!complete) {
        PlankorMessage(this, IDS_PROJECT_FILES_FAILED, MB_OK | MB_ICONWARNING);
        return TRUE;
    }

    m_strCommandCopyPath.Empty();
    m_strKeyboardCopyPath.Empty();
    m_strStructureCopyPath.Empty();
    m_nCurrentLayer = 0;
    if (checkStructure) {
        const CString stamp = LocalTimeStamp();
        // The members stay in the folder as received, and the work is done on timestamped copies.
        // A failed copy empties its path, so that database is left out when packing.
        auto workingCopy = [&](const char* member, const char* suffix, CString& copyPath, CppSQLite3DB& db) {
            copyPath = folder + FreeWorkName(folder, stamp, suffix);
            if (!::CopyFile(folder + member, copyPath, FALSE)) {
                copyPath.Empty();
                return false;
            }
            // The members came with the archive: they are worked on with the bounds of
            // a file from outside, so a crafted one is refused instead of holding the program.
            db.openOutsideFile(copyPath);
            return true;
        };
        try {
            if (!workingCopy("Struttura.db", "_temp.db", m_strStructureCopyPath, m_structureDb)) {
                PlankorMessage(this, IDS_TEMP_FILES_FAILED, MB_OK | MB_ICONERROR);
                return TRUE;
            }
            RebuildGrid(FALSE);
            GetDlgItem(IDC_COMMANDS_DISK)->EnableWindow(TRUE);
            GetDlgItem(IDC_COMMANDS_PRINTER)->EnableWindow(TRUE);
            if (FileExists(folder + "Command.db")) {
                if (!workingCopy("Command.db", "_commandtemp.db", m_strCommandCopyPath, m_commandDb)) {
                    PlankorMessage(this, IDS_TEMP_FILES_FAILED, MB_OK | MB_ICONERROR);
                    return TRUE;
                }
                for (int id : {IDC_FUNCTIONS_LABEL, IDC_FUNCTIONS, IDC_LAYER_LABEL, IDC_LAYER,
                               IDC_SAVE_KEYBOARD_PRINTER})
                    GetDlgItem(id)->EnableWindow(TRUE);
                SetTimer(3, 10000, nullptr);
            }
            if (FileExists(folder + "Keyboard.db")) {
                if (!workingCopy("Keyboard.db", "_keyboardtemp.db", m_strKeyboardCopyPath, m_keyboardDb)) {
                    PlankorMessage(this, IDS_TEMP_FILES_FAILED, MB_OK | MB_ICONERROR);
                    return TRUE;
                }
                if (m_catalogue.IsTouchKeyboard()) {
                    // The statistics flag is read back from command 142 on layer 7; Parameter "1"
                    // means it is on.
                    CppSQLite3Query q =
                        m_keyboardDb.execQuery("select Parameter from Keyboard where IdCommand='142' and Layer='7';");
                    m_bStatisticsOnFifthPanel = !q.eof() && CString(q.getStringField(0)) == "1";
                }
                CString sql;
                sql.Format("select count(*) from Keyboard where Layer = %d;", m_nCurrentLayer);
                // m_nCurrentLayer is 0 here, so this counts the functions on the first layer.
                if (m_keyboardDb.execScalar(sql) != 0)
                    GetDlgItem(IDC_DELETE_LAYER_FUNCTIONS)->EnableWindow(TRUE);
                GetDlgItem(IDC_ASSOCIATE_FUNCTION)->EnableWindow(TRUE);
                // The function list is filled only when a command database is open as well.
                if (!m_strCommandCopyPath.IsEmpty()) {
                    FillFunctionList();
                    ShowSelectedKeyFunction();
                }
            }
        } catch (CppSQLite3Exception&) {
            PlankorMessage(this, IDS_CORRUPT_PROJECT, MB_OK | MB_ICONERROR);
            return TRUE;
        }
    } else {
        // Without the structure check, Keyboard.db is used in place, with no working copy and
        // without being opened.
        RebuildGrid(FALSE);
        GetDlgItem(IDC_SAVE_KEYBOARD_PRINTER)->EnableWindow(TRUE);
        if (FileExists(folder + "Keyboard.db"))
            m_strKeyboardCopyPath = folder + "Keyboard.db";
    }

    m_bModified = 0;
    ResetKeyboardOptions();
    FillLayerCombo();
    if (checkStructure) {
        for (int id : {IDC_SAVE_PROJECT, IDC_SAVE_PROJECT_AS, IDC_EDIT_KEY, IDC_OPTIONS, IDC_PRINT})
            GetDlgItem(id)->EnableWindow(TRUE);
        // Here union mode is turned off only for model 4.
        GetDlgItem(IDC_UNION_MODE)->EnableWindow(app->m_nKeyboardModel != 4);
        RefreshKeys(TRUE);
    } else {
        for (int id : {IDC_SAVE_PROJECT, IDC_SAVE_PROJECT_AS, IDC_OPTIONS, IDC_PRINT, IDC_EDIT_KEY, IDC_DELETE_KEY,
                       IDC_UNION_MODE, IDC_MODIFY_PARAMETER, IDC_ASSOCIATE_FUNCTION, IDC_DELETE_KEY_FUNCTION,
                       IDC_DELETE_LAYER_FUNCTIONS, IDC_COMMANDS_DISK, IDC_COMMANDS_PRINTER})
            GetDlgItem(id)->EnableWindow(FALSE);
        KillTimer(2);
    }
    UpdateData(FALSE);
    return TRUE;
}

// Returns 0 when the work folder cannot be made or the keyboard template cannot be extracted. The
// old keyboard copies are replaced by a fresh one, and for the touch keyboard the panel keys are
// set in both the keyboard and structure databases.
int CPlankorDlg::CreateKeyboardDatabase()
{
    CString folder;
    GetWorkFolder(folder, TRUE);
    folder += "\\";
    // An existing folder is accepted. Only other failures stop here.
    if (!::CreateDirectory(folder, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        PlankorMessage(this, IDS_TEMP_FOLDER_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    m_keyboardDb.close();
    // The database is closed first, so its copy file can be deleted.
    DeleteMatching(folder, "*_keyboardtemp.db");
    {
        CWaitCursor wait;
        const CString name = FreeWorkName(folder, LocalTimeStamp(), "_keyboardtemp.db");
        m_strKeyboardCopyPath.Empty();
        if (!m_catalogue.ExtractKeyboardTemplate(name, folder.Left(folder.GetLength() - 1)))
            return 0;
        m_strKeyboardCopyPath = folder + name;
        m_keyboardDb.open(m_strKeyboardCopyPath);
        if (m_catalogue.IsTouchKeyboard()) {
            // With statistics on the fifth panel, layer 7 is disabled first. The panel loop below
            // enables its panel-key cells again.
            if (m_bStatisticsOnFifthPanel)
                m_keyboardDb.execDML("update Keyboard set Enable='0' where Layer='7';");
            for (int j = 1; j <= 5; ++j)
                for (int layer : {0, 2, 4, 5, 6, 7}) {
                    CString sql;
                    sql.Format("update Keyboard set IdCommand='%d', Label1='Pan %d',Enable='1',Key_Type='4' where "
                               "Layer='%d' and Row='136' and Col='%d';",
                               layer == 2 ? 0 : 137 + j, j, layer, 63 + j);
                    m_keyboardDb.execDML(sql);
                }
            if (m_bStatisticsOnFifthPanel)
                m_keyboardDb.execDML("update Keyboard set Parameter='1' where IdCommand='142';");
            for (int j = 1; j <= 5; ++j)
                for (int p = 0; p < 5; ++p) {
                    // This uses the same numbering as the face bitmaps: 41..45, 86..90, up to
                    // 221..225.
                    const int n = 40 + j + 45 * p;
                    CString sql;
                    sql.Format("update Tasti set Esistenza='1', Valore1='1_0_0_-36_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_1_"
                               "Pan%d' where Numero='%d';",
                               j, n);
                    // These updates need m_structureDb open; a failure throws CppSQLite3Exception
                    // to the caller.
                    m_structureDb.execDML(sql);
                    sql.Format("update Tasti set Valore4='0_13160660' where Numero='%d';", n);
                    m_structureDb.execDML(sql);
                }
        }
    }
    if (m_catalogue.IsTouchKeyboard()) {
        RefreshKeys(TRUE);
        ShowSelectedKeyFunction();
        FillFunctionList();
        for (int id : {IDC_DELETE_LAYER_FUNCTIONS, IDC_UNION_MODE, IDC_EDIT_KEY})
            GetDlgItem(id)->EnableWindow(TRUE);
        // The touch set-up counts as a change, so the save question comes up before the project is
        // replaced.
        m_bModified = 1;
    }
    SetTimer(3, 10000, nullptr);
    return 1;
}
