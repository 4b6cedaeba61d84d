#include "stdafx.h"

#include "PrinterExchange.h"

#include "HaldurArm.h"
#include "ProgramStart.h"

namespace {

constexpr ULONGLONG kMiB = 1048576;
constexpr ULONGLONG kLowSpaceMiB = 3;

const char kDatabaseFolder[] = "Database";
const char kPrinterDatabase[] = "/Database/Register.db";
const char kRemoteUpload[] = "/Ftpdir/Register.db";
const char kDatabaseName[] = "Register.db";

} // namespace

void ShowProgramMessage(CWnd* pOwner, const CString& strText, UINT nIcon)
{
    CString caption;
    caption.LoadString(IDS_PROGRAM_TITLE);
    if (pOwner)
        pOwner->MessageBox(strText, caption, MB_OK | nIcon);
    else
        ::MessageBox(NULL, strText, caption, MB_OK | nIcon);
}

void ShowProgramMessage(CWnd* pOwner, UINT nText, UINT nIcon)
{
    CString text;
    text.LoadString(nText);
    ShowProgramMessage(pOwner, text, nIcon);
}

CString FormatString(UINT nFormat, const CString& strArg)
{
    CString format, text;
    format.LoadString(nFormat);
    text.Format(format, (LPCTSTR)strArg);
    return text;
}

namespace {

BOOL Fail(CWnd* pOwner, UINT nText)
{
    ShowProgramMessage(pOwner, nText, MB_ICONERROR);
    return FALSE;
}

// The first column of the first row of a one-row statement, as text.
CString SingleValue(CppSQLite3DB& db, const char* sql)
{
    CppSQLite3Query q = db.execQuery(sql);
    CString value = q.eof() ? "" : q.getStringField(0, "");
    q.finalize();
    return value;
}

} // namespace

CString GetTempFolderPath()
{
    return GetUserTempFolder("HaldurXG") + "\\";
}

BOOL PrepareTempFolder(CWnd* pOwner, CString& strTempFolder)
{
    strTempFolder = GetTempFolderPath();
    if (!PathIsDirectory(strTempFolder) && !CreateDirectory(strTempFolder, NULL) && !PathIsDirectory(strTempFolder))
        return Fail(pOwner, IDS_IMPOSSIBLE_CREATE_TEMPORARY_DIRECTORY);
    return TRUE;
}

void EmptyTempFolder(const CString& strTempFolder)
{
    CFileOperation fo;
    fo.SetOverwriteMode(true);
    CFileFind find;
    std::vector<CString> files;
    for (BOOL more = find.FindFile(strTempFolder + "*.*"); more;) {
        more = find.FindNextFile();
        if (!find.IsDirectory() && !find.IsDots())
            files.push_back(find.GetFilePath());
    }
    find.Close();
    // A file held open by a database connection (the working copy being
    // edited) cannot be deleted and stays.
    for (const CString& f : files)
        fo.Delete(f);
}

BOOL FetchPrinterDatabase(CWnd* pOwner, const CPrinterTarget& target, const CString& strTempFolder,
                          const CString& strWorkingName)
{
    switch (FetchPrinterFile(target, kPrinterDatabase, strTempFolder, strWorkingName)) {
    case PrinterLinkResult::Ok:
        return TRUE;
    case PrinterLinkResult::RenameFailed:
        return Fail(pOwner, IDS_IMPOSSIBLE_RENAME_TEMPORARY_DATABASE);
    default:
        return Fail(pOwner, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
    }
}

BOOL CheckPrinterFreeSpace(CWnd* pOwner, const CPrinterTarget& target, const CString& strDatabasePath)
{
    ULONGLONG available = 0;
    if (ReadPrinterFreeSpace(target, kDatabaseFolder, available) != PrinterLinkResult::Ok)
        return Fail(pOwner, IDS_IMPOSSIBLE_GET_FREE_DISK);
    if (target.IsDrive()) {
        // The database to send replaces the drive's one: its size counts as free.
        CFileStatus status{};
        if (!CFile::GetStatus(strDatabasePath, status))
            return Fail(pOwner, IDS_IMPOSSIBLE_GET_FREE_DISK);
        available += status.m_size;
    }
    if (available / kMiB < kLowSpaceMiB)
        ShowProgramMessage(pOwner, IDS_DISK_SPACE_LOW, MB_ICONWARNING);
    return TRUE;
}

BOOL ReadPrinterDatabaseVersion(CWnd* pOwner, const CPrinterTarget& target, const CString& strTempFolder,
                                const CString& strWorkingName, int& nVersion)
{
    if (!FetchPrinterDatabase(pOwner, target, strTempFolder, strWorkingName))
        return FALSE;
    CString copy = strTempFolder + strWorkingName;
    CString text;
    bool read = true;
    try {
        CppSQLite3DB db;
        db.open(copy);
        text = SingleValue(db, "PRAGMA user_version;");
        db.close();
    } catch (CppSQLite3Exception&) {
        read = false;
    }
    CFileOperation fo;
    fo.SetOverwriteMode(true);
    fo.Delete(copy);
    if (!read)
        return Fail(pOwner, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
    nVersion = std::atoi(text);
    return TRUE;
}

BOOL SendPrinterDatabase(CWnd* pOwner, const CPrinterTarget& target, const CString& strDatabasePath,
                         const CString& strTempFolder)
{
    if (!target.IsLan()) {
        // The printer's database is replaced only by a complete, checked file.
        switch (ReplaceDriveFile(target, strDatabasePath, kPrinterDatabase, PassesIntegrityCheck)) {
        case PrinterLinkResult::Ok:
            return TRUE;
        case PrinterLinkResult::CheckFailed:
            return Fail(pOwner, IDS_INTEGRITY_CHECK_FAILED);
        default:
            return Fail(pOwner, IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED);
        }
    }
    // Once the printer is connected, the database is staged under its own
    // name in the Temp folder for the upload.
    switch (PutPrinterFile(target, strDatabasePath, kRemoteUpload, strTempFolder + kDatabaseName)) {
    case PrinterLinkResult::Ok:
        return TRUE;
    case PrinterLinkResult::StageFailed:
        return Fail(pOwner, IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED);
    default:
        return Fail(pOwner, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
    }
}

BOOL RunOpenFlow(CWnd* pOwner, const CPrinterTarget& target, CString& strWorkingName)
{
    CString temp;
    if (!PrepareTempFolder(pOwner, temp))
        return FALSE;
    CString name = MakeWorkingCopyName();
    EmptyTempFolder(temp);
    // The working copy being edited stays in the folder and may carry the
    // same name: never fetch onto it.
    name = FreeWorkingCopyName(temp, name);
    if (!FetchPrinterDatabase(pOwner, target, temp, name))
        return FALSE;
    strWorkingName = name;
    return TRUE;
}

BOOL RunSaveFlow(CWnd* pOwner, const CPrinterTarget& target, const CString& strDatabasePath, int nDbVersion)
{
    CString temp;
    if (!PrepareTempFolder(pOwner, temp))
        return FALSE;
    CString name = FreeWorkingCopyName(temp, MakeWorkingCopyName());
    if (!target.IsLan() && PreparePrinterDriveFolder(target, kDatabaseFolder) != PrinterLinkResult::Ok)
        return Fail(pOwner, IDS_DATABASE_DIRECTORY_DOES_NOT);
    if (!CheckPrinterFreeSpace(pOwner, target, strDatabasePath))
        return FALSE;
    int printerVersion = 0;
    if (!ReadPrinterDatabaseVersion(pOwner, target, temp, name, printerVersion))
        return FALSE;
    if (printerVersion != 0 && printerVersion < nDbVersion)
        return Fail(pOwner, IDS_PRINTER_DATABASE_OLDER);
    return SendPrinterDatabase(pOwner, target, strDatabasePath, temp);
}
