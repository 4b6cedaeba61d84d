// Opening a printer database: the four ways in (printer, disk, default database,
// a dropped file), the working copy in the Temp folder, and the common opening
// steps (probe, format version, validation, _Visibility, categories, the
// model-dependent buttons).
//
// A refused file never replaces the open one: the new working copy is checked on
// a connection of its own, and m_db moves to it only once it has passed; after a
// refusal the previous working copy stays open with its modified flag as it was.
#include "stdafx.h"

#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "CategoryList.h"
#include "DbValidation.h"
#include "PrinterExchange.h"
#include "SelectDbDialog.h"
#include "SelectPrinterDialog.h"

#include "OpenedCopy.h"
#include "sqlite/DatabaseCopy.h"

namespace {

// The buttons a successful open enables.
const int kOpenEnables[] = {IDC_DATABASE_OPTIONS, IDC_EXPORT_DATABASE, IDC_SAVE_PRINTER, IDC_SAVE_DISK};

enum class Way { Printer, Disk, Drop, Default };

// The text of a database error while a file is opened: a file that stayed locked past
// the busy time-out is in use by another program; any other error (a damaged file, a
// value over the bounds of a file from outside) means the file is not a valid database,
// in the words the way uses for a file that fails its validation.
CString DatabaseErrorText(const CppSQLite3Exception& e, Way way, const CString& name)
{
    CString text;
    if (way == Way::Printer && !IsDatabaseBusy(e.errorCode()))
        text.LoadString(IDS_PRINTER_DATABASE_CORRUPTED);
    else
        text = DatabaseFileErrorText(e, name);
    return text;
}

CString LastPart(const CString& path)
{
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

// The source name without its last three characters (".db").
CString WithoutExtension(const CString& name)
{
    return name.GetLength() > 3 ? name.Left(name.GetLength() - 3) : CString();
}

CString ScalarText(CppSQLite3DB& db, const char* sql)
{
    CppSQLite3Query q = db.execQuery(sql);
    return q.eof() ? CString() : CString(q.getStringField(0, ""));
}

} // namespace

// ---- the state an open may replace -------------------------------------------

// What the window showed before an open started, so that a refusal can put it back.
struct CHaldurArmDlgOpenState {
    CString workFile, workPath, sourcePath;
    int modified;
};

namespace {

CHaldurArmDlgOpenState Remember(const CHaldurArmDlg& d)
{
    return {d.m_strWorkFile, d.m_strWorkPath, d.m_strSourcePath, d.m_bModified};
}

void Restore(CHaldurArmDlg& d, const CHaldurArmDlgOpenState& s)
{
    d.m_strWorkFile = s.workFile;
    d.m_strWorkPath = s.workPath;
    d.m_strSourcePath = s.sourcePath;
    d.m_bModified = s.modified;
}

// The save question of the open ways: FALSE when the open must not go on (Cancel,
// or Yes with a save that failed).
BOOL AskToSave(CHaldurArmDlg& d)
{
    if (d.m_bModified != 1)
        return TRUE;
    CString text, caption;
    text.LoadString(IDS_SAVE_BEFORE_PROCEEDING);
    caption.LoadString(IDS_PROGRAM_TITLE);
    switch (d.MessageBox(text, caption, MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES: return d.SaveDatabaseToDisk();
    case IDNO: return TRUE;
    default: return FALSE;
    }
}

BOOL ChooseModel()
{
    CSelectPrinterDialog dlg(nullptr);
    return dlg.DoModal() == IDOK;
}

// The working-copy steps: the source copied into the Temp folder under a fresh
// working-copy name. FALSE after the step's message.
BOOL MakeWorkingCopy(CHaldurArmDlg& d, const CString& source, UINT copyFailure, CString& workFile,
                     CString& workPath, DatabaseFileStamp& sourceStamp)
{
    CString temp;
    if (!PrepareTempFolder(&d, temp))
        return FALSE;
    CWaitCursor wait;
    EmptyTempFolder(temp);
    const CString name = FreeWorkingCopyName(temp, MakeWorkingCopyName());
    const CString sourceName = LastPart(source);

    // A database is read through SQLite's locks, so a writer that holds it is waited
    // for, once, and its half-done transaction is never copied. Its stamp is read within
    // that wait, never after the copy: a change in between makes a later save ask once too
    // often, never once too few. A database that claims pages it does not hold is refused
    // as damaged; any other file, or a database SQLite cannot read whole, is copied as it
    // is for the opening steps to judge, unless its "-wal" holds committed work, which a
    // copy of the file alone would leave out (OpenedCopy.h, the viewer's rule too).
    const DatabaseCopyOutcome copied = CopyDatabaseFile(source, temp + name);
    const OpenedCopyStep step = OpenedCopyStepFor(source, copied.result);
    if (step == OpenedCopyStep::Made) {
        workFile = name;
        workPath = temp + name;
        sourceStamp = copied.read;
        return TRUE;
    }
    DeleteFile(temp + name);
    switch (step) {
    case OpenedCopyStep::InUse: ShowProgramMessage(&d, FormatString(IDS_DATABASE_IN_USE, sourceName)); return FALSE;
    case OpenedCopyStep::Damaged: ShowProgramMessage(&d, FormatString(IDS_NOT_SQLITE_DATABASE, sourceName)); return FALSE;
    case OpenedCopyStep::Refused: ShowProgramMessage(&d, copyFailure); return FALSE;
    default: break;
    }
    sourceStamp = ReadDatabaseFileStamp(source);

    CFileOperation fo;
    fo.SetOverwriteMode(true);
    // The copy arrives under the source's name; a working copy of that name that is
    // still open (the one being edited) would be in the way.
    if (PathFileExists(temp + sourceName) || !fo.Copy(source, temp)) {
        ShowProgramMessage(&d, copyFailure);
        return FALSE;
    }
    if (!fo.Rename(temp + sourceName, temp + name)) {
        DeleteFile(temp + sourceName);
        ShowProgramMessage(&d, IDS_IMPOSSIBLE_RENAME_TEMPORARY_DATABASE);
        return FALSE;
    }
    workFile = name;
    workPath = temp + name;
    return TRUE;
}

int VersionLimit(Way way)
{
    if (way == Way::Printer || way == Way::Disk)
        return 10;
    const int edition = theApp.m_nEdition;
    return (edition == 1 || edition == 5 || edition == 9 || edition == 17) ? 9 : 6;
}

} // namespace

// ---- the checks of a working copy ------------------------------------------------

int CHaldurArmDlg::OpenAndProbeDatabase()
{
    CppSQLite3DB probe;
    try {
        probe.open(m_strWorkPath);
        probe.limitOutsideFile();
    } catch (const CppSQLite3Exception& e) {
        ShowProgramMessage(this, FormatString(IDS_NOT_SQLITE_DATABASE, m_strWorkFile));
        return e.errorCode() != 0 ? e.errorCode() : SQLITE_ERROR;
    }
    try {
        probe.execScalar("SELECT count(*) FROM sqlite_master");
    } catch (const CppSQLite3Exception& e) {
        m_pszProbeError = sqlite3_mprintf("%s", e.errorMessage());
        return e.errorCode() != 0 ? e.errorCode() : SQLITE_ERROR;
    }
    return 0;
}

void CHaldurArmDlg::LoadVisibility()
{
    m_nVisCount = std::max(0, m_db.execScalar("select count(*) from _Visibility;"));
    const size_t room = (size_t)std::max(m_nVisCount, 1);
    VisibilityArrays arrays;
    arrays.tables = std::make_unique<CString[]>(room);
    arrays.applicability = std::make_unique<CString[]>(room);
    if (m_nDbVersion > 3)
        arrays.taxation = std::make_unique<CString[]>(room);
    m_pVisTables = arrays.tables.get();
    m_pVisApplicability = arrays.applicability.get();
    m_pVisTaxation = arrays.taxation.get();
    m_visArrays.push_back(std::move(arrays));
    // The earlier arrays go, except those a database-options window still holds.
    ReleaseVisibility();
    CppSQLite3Query q = m_db.execQuery(m_nDbVersion < 4 ? "select TableList, Applicability from _Visibility;"
                                                        : "select TableList, Applicability, Taxation from _Visibility;");
    for (int k = 0; !q.eof() && k < m_nVisCount; q.nextRow(), ++k) {
        m_pVisTables[k] = q.getStringField(0, "");
        m_pVisApplicability[k] = q.getStringField(1, "");
        if (m_pVisTaxation)
            m_pVisTaxation[k] = q.getStringField(2, "");
    }
}

void CHaldurArmDlg::ReleaseVisibility()
{
    std::erase_if(m_visArrays, [this](const VisibilityArrays& a) {
        return a.tables.get() != m_pVisTables && a.tables.get() != m_pVisLent;
    });
}

namespace {

// A row of a model test: its taxation bit (when tested) and its Applicability.
BOOL RowApplies(CProductTargetFunctions& f, const char* applicability, const char* taxation, int edition)
{
    if (taxation && !CProductTargetFunctions::IsMaskBitSet(CProductTargetFunctions::MaskBitText(taxation),
                                                           std::max(edition, 1)))
        return FALSE;
    return f.IsModelApplicable(CProductTargetFunctions::MaskBitText(applicability));
}

BOOL AnyRowApplies(CProductTargetFunctions& f, CppSQLite3DB& db, const CString& sql, bool taxed)
{
    CppSQLite3Query q = db.execQuery(sql);
    for (; !q.eof(); q.nextRow())
        if (RowApplies(f, q.getStringField(0, ""), taxed ? q.getStringField(1, "") : nullptr, theApp.m_nEdition))
            return TRUE;
    return FALSE;
}

} // namespace

BOOL CHaldurArmDlg::IsZeroingSequenceApplicable()
{
    if (m_nDbVersion < 4)
        return AnyRowApplies(m_targetFunctions, m_db, "select Applicability from ProZeroingSequence;", false);
    return AnyRowApplies(m_targetFunctions, m_db, "select Applicability, Taxation from ProZeroingSequence;", true);
}

BOOL CHaldurArmDlg::IsNetworkSettingsApplicable()
{
    for (const char* table : {"ProEmail", "ProNetAddress", "ProSMTPServer", "ProUDPClient", "ProUDPServer"})
        if (AnyRowApplies(m_targetFunctions, m_db, CString("select Applicability, Taxation from ") + table, true))
            return TRUE;
    return FALSE;
}

BOOL CHaldurArmDlg::IsPrinterNameApplicable()
{
    return AnyRowApplies(m_targetFunctions, m_db, "select Applicability, Taxation from ProPrinterName;", true);
}

// ---- the common opening steps ------------------------------------------------------

// Steps 2 onwards of the common opening steps on an accepted working copy: m_db, the
// version, _Visibility, the category list and the buttons. Returns FALSE when the
// copy is refused (its message shown); the open state is then the caller's to restore.
static BOOL CheckWorkingCopy(CHaldurArmDlg& d, Way way, const CString& messageName, int& version,
                             CString& versionText)
{
    CppSQLite3DB check;
    check.open(d.m_strWorkPath);
    check.limitOutsideFile();
    versionText = ScalarText(check, "PRAGMA user_version;");
    version = atoi(versionText);
    if (version > VersionLimit(way)) {
        ShowProgramMessage(&d, IDS_VERSION_NOT_SUPPORTED);
        return FALSE;
    }
    if (ValidatePrinterDatabase(check) != 5) {
        if (way == Way::Printer)
            ShowProgramMessage(&d, IDS_PRINTER_DATABASE_CORRUPTED);
        else
            ShowProgramMessage(&d, FormatString(IDS_NOT_VALID_DATABASE, messageName));
        return FALSE;
    }
    return TRUE;
}

// Runs the common opening steps on m_strWorkPath; the state before the way started
// is given back on a refusal. TRUE when the database is open.
static BOOL RunCommonSteps(CHaldurArmDlg& d, Way way, const CString& messageName, const CString& sourceName,
                           const CHaldurArmDlgOpenState& before)
{
    auto refuse = [&] {
        const CString refused = d.m_strWorkPath;
        Restore(d, before);
        if (refused != d.m_strWorkPath)
            DeleteFile(refused);
        return FALSE;
    };

    const int probe = d.OpenAndProbeDatabase();
    if (probe != 0) {
        if (d.m_pszProbeError) {
            sqlite3_free(d.m_pszProbeError);
            d.m_pszProbeError = nullptr;
            ShowProgramMessage(&d, FormatString(IsDatabaseBusy(probe) ? IDS_DATABASE_IN_USE : IDS_NOT_SQLITE_DATABASE,
                                         messageName));
        }
        return refuse();
    }

    int version = 0;
    CString versionText;
    try {
        if (!CheckWorkingCopy(d, way, messageName, version, versionText))
            return refuse();
    } catch (const CppSQLite3Exception& e) {
        ShowProgramMessage(&d, DatabaseErrorText(e, way, messageName));
        return refuse();
    }

    // Accepted: the window moves to the new working copy.
    d.m_lbCategories.ResetContent();
    d.m_lbElements.ResetContent();
    d.m_lbValues.ResetContent();
    d.m_pElementIds.Reset();
    d.m_nElements = 0;
    d.m_strTable.Empty();
    for (int id : {IDC_EXPORT_CATEGORY, IDC_SEARCH_ELEMENT, IDC_INSERT_ELEMENT, IDC_MODIFY_ELEMENT,
                   IDC_DELETE_ELEMENT, IDC_COPY_ELEMENT, IDC_REFRESH})
        d.GetDlgItem(id)->EnableWindow(FALSE);
    try {
        OpenWorkingCopy(d.m_db, d.m_strWorkPath);
        d.m_nDbVersion = version;
        d.m_editDbVersion.SetWindowText(versionText);
        d.LoadVisibility();
        if (way == Way::Default)
            d.m_targetFunctions.ApplyModelOptionDefaults(&d.m_db);

        // The category list, in table-name order.
        std::vector<CString> tables;
        {
            CppSQLite3Query q = d.m_db.execQuery("select name from sqlite_master where type = 'table' order by name;");
            for (; !q.eof(); q.nextRow())
                tables.push_back(q.getStringField(0, ""));
        }
        std::vector<TableVisibility> visibility;
        for (int i = 0; i < d.m_nVisCount; ++i)
            visibility.push_back({d.m_pVisTables[i], d.m_pVisApplicability[i],
                                  d.m_pVisTaxation ? d.m_pVisTaxation[i] : CString()});  // none before version 4
        for (const CString& table : ListedCategoryTables(tables, visibility, d.m_nDbVersion, [&](const CString& bits) {
                 return d.m_targetFunctions.IsModelApplicable(bits) != FALSE;
             })) {
            CString text;
            const UINT category = CategoryOfTable(table);
            if (category == 0 || !text.LoadString(category))
                text = table;
            d.m_lbCategories.AddString(text);
        }

        d.m_btnZeroings.EnableWindow(d.m_nDbVersion >= 3 && d.IsZeroingSequenceApplicable());
        const BOOL named = d.m_nDbVersion >= 5;
        const BOOL nameApplies = named && d.IsPrinterNameApplicable();
        for (CWnd* w : {(CWnd*)&d.m_stPrinterName, (CWnd*)&d.m_editPrinterName, (CWnd*)&d.m_btnChange}) {
            w->ShowWindow(named ? SW_SHOW : SW_HIDE);
            w->EnableWindow(nameApplies);
        }
        if (nameApplies)
            d.ShowPrinterName();
        else
            d.m_editPrinterName.SetWindowText("");
        d.m_btnEthernet.EnableWindow(d.m_nDbVersion >= 6 && d.IsNetworkSettingsApplicable());
    } catch (const CppSQLite3Exception& e) {
        // Not expected after the validation: the window is left with no database.
        ShowProgramMessage(&d, DatabaseErrorText(e, way, messageName));
        d.m_db.close();
        d.m_lbCategories.ResetContent();
        for (int id : kOpenEnables)
            d.GetDlgItem(id)->EnableWindow(FALSE);
        for (int id : {IDC_LOGOS, IDC_SCROLL_TEXT, IDC_MULTIPLE_ZEROINGS, IDC_ETHERNET_SETTINGS})
            d.GetDlgItem(id)->EnableWindow(FALSE);
        d.m_strWorkFile.Empty();
        d.m_strWorkPath.Empty();
        d.m_strDbName.Empty();
        d.m_bModified = 0;
        d.UpdateData(FALSE);
        return FALSE;
    }

    const BOOL fromPrinter = way == Way::Printer;
    d.m_btnLogos.EnableWindow(fromPrinter);
    d.m_btnScrollText.EnableWindow(fromPrinter);
    for (int id : kOpenEnables)
        d.GetDlgItem(id)->EnableWindow(TRUE);
    d.GetDlgItem(IDC_EXPORT_CATEGORY)->EnableWindow(FALSE);

    switch (way) {
    case Way::Printer: d.m_strDbName = d.m_strSaveAsName = "Register"; break;
    case Way::Default: d.m_strDbName = d.m_strSaveAsName = "default"; break;
    default: {
        d.m_strSaveAsName = WithoutExtension(sourceName);
        d.m_strDbName = Utf8Shortened(d.m_strSaveAsName, 22);
        break;
    }
    }
    d.m_targetFunctions.ShowModel(&d.m_strModelName, &d.m_preview);
    return TRUE;
}

// ---- the four ways --------------------------------------------------------------------

void CHaldurArmDlg::OnOpenDatabaseOnPrinter()
{
    const CHaldurArmDlgOpenState before = Remember(*this);
    if (!AskToSave(*this))
        return;
    CSelectDbDialog dlg(nullptr);
    dlg.m_nMode = 1;
    if (dlg.DoModal() != IDOK || theApp.m_bFetched != 1)
        return;
    m_bModified = 0;
    m_strWorkFile = theApp.m_strFetchedFile;
    m_strWorkPath = GetTempFolderPath() + m_strWorkFile;
    if (RunCommonSteps(*this, Way::Printer, m_strWorkFile, m_strWorkFile, before))
        m_strSourcePath.Empty();
    UpdateData(FALSE);
}

void CHaldurArmDlg::OnOpenDatabaseOnDisk()
{
    const CHaldurArmDlgOpenState before = Remember(*this);
    if (!AskToSave(*this))
        return;
    CString filter;
    filter.LoadString(IDS_DATABASE_FILTER);
    CFileDialog file(TRUE, "db", "*.db", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, nullptr);
    if (file.DoModal() != IDOK)
        return;
    if (!ChooseModel())
        return;
    m_bModified = 0;
    m_strSourcePath = file.GetPathName();
    const CString sourceName = file.GetFileName();
    CString workFile, workPath;
    DatabaseFileStamp stamp;
    if (!MakeWorkingCopy(*this, m_strSourcePath, IDS_IMPOSSIBLE_FIND_COPY_TEMPORARY, workFile, workPath, stamp)) {
        Restore(*this, before);
        return;
    }
    m_strWorkFile = workFile;
    m_strWorkPath = workPath;
    if (RunCommonSteps(*this, Way::Disk, sourceName, sourceName, before))
        RememberFileStamp(m_strWorkPath, m_strSourcePath, stamp);
    UpdateData(FALSE);
}

void CHaldurArmDlg::OnDropFiles(HDROP hDropInfo)
{
    // A drop while a job uses the connection starts nothing.
    if (!IsLongOperationRunning() && DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0) == 1) {
        char path[MAX_PATH + 1] = {};
        DragQueryFile(hDropInfo, 0, path, MAX_PATH);
        OpenDroppedFile(path);
    }
    DragFinish(hDropInfo);
}

void CHaldurArmDlg::OpenDroppedFile(const CString& strPath)
{
    const CHaldurArmDlgOpenState before = Remember(*this);
    if (!AskToSave(*this))
        return;
    if (!ChooseModel())
        return;
    m_bModified = 0;
    m_strSourcePath = strPath;
    const CString sourceName = LastPart(strPath);
    CString workFile, workPath;
    DatabaseFileStamp stamp;
    if (!MakeWorkingCopy(*this, strPath, IDS_IMPOSSIBLE_FIND_COPY_TEMPORARY, workFile, workPath, stamp)) {
        Restore(*this, before);
        return;
    }
    m_strWorkFile = workFile;
    m_strWorkPath = workPath;
    if (RunCommonSteps(*this, Way::Drop, sourceName, sourceName, before))
        RememberFileStamp(m_strWorkPath, m_strSourcePath, stamp);
    UpdateData(FALSE);
}

void CHaldurArmDlg::OnOpenDefaultDatabase()
{
    const CHaldurArmDlgOpenState before = Remember(*this);
    if (!AskToSave(*this))
        return;
    if (!ChooseModel())
        return;
    CString name;
    switch (theApp.m_nEdition) {
    case 9: name = "default_swe.db"; break;
    case 17: name = "default_slo.db"; break;
    case 1: name = "default_nf.db"; break;
    case 5: name = "default_tur.db"; break;
    default: name = "default.db"; break;
    }
    m_btnOpenDefault.EnableWindow(FALSE);
    m_bModified = 0;
    const CString source = GetProgramDirectory() + "\\DefaultProject\\" + name;
    CString workFile, workPath;
    DatabaseFileStamp stamp;
    BOOL opened = FALSE;
    if (MakeWorkingCopy(*this, source, IDS_IMPOSSIBLE_FIND_COPY_DEFAULT, workFile, workPath, stamp)) {
        m_strWorkFile = workFile;
        m_strWorkPath = workPath;
        opened = RunCommonSteps(*this, Way::Default, name, name, before);
        if (opened)
            m_strSourcePath.Empty();
    } else {
        Restore(*this, before);
    }
    UpdateData(FALSE);
    if (opened) {
        UpdateWindow();
        Sleep(1000);
    }
    m_btnOpenDefault.EnableWindow(TRUE);
}
