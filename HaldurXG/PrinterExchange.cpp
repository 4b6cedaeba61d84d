/*
 * Moves the register database between the editor's Temp folder and a printer, reached either as a
 * drive or over the LAN. RunOpenFlow prepares and empties the Temp folder, picks a free
 * working-copy name and fetches the printer's database there. RunSaveFlow checks the drive folder,
 * free space and the printer's database version, then calls SendPrinterDatabase. A drive send goes
 * through ReplaceAskingFirst, which consults the KnownStamps map. RunOpenFlow and successful sends
 * fill that map, keyed by the host paths of the working copy and the printer file, so a send asks
 * the user before overwriting a file another program changed.
 */
#include "stdafx.h"

#include "PrinterExchange.h"

#include "HaldurArm.h"
#include "FailureText.h"
#include "ProgramStart.h"

#include <map>
#include <optional>

namespace {

// Bytes in a MiB. Free space is compared in whole MiB against kLowSpaceMiB.
constexpr ULONGLONG kMiB = 1048576;
constexpr ULONGLONG kLowSpaceMiB = 3;

const char kDatabaseFolder[] = "Database";
const char kPrinterDatabase[] = "/Database/Register.db";
const char kRemoteUpload[] = "/Ftpdir/Register.db";
const char kDatabaseName[] = "Register.db";

// "X:\Database\Register.db" of a drive target.
CString DriveDatabasePath(const CPrinterTarget& target)
{
    return target.GetDriveRoot() + kDatabaseFolder + "\\" + kDatabaseName;
}

// The stamps the working copies know, by the host paths of the working copy and the file.
std::map<std::pair<std::string, std::string>, DatabaseFileStamp>& KnownStamps()
{
    // A function-local static, built on first use and kept for the whole run. It is shared by
    // RememberFileStamp and ReplaceAskingFirst.
    static std::map<std::pair<std::string, std::string>, DatabaseFileStamp> known;
    return known;
}

} // namespace

void ShowProgramMessage(CWnd* pOwner, const CString& strText, UINT nIcon)
{
    // Every message carries the program title as its caption; with no owner window the box has no
    // parent.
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
    // The cast passes the argument as a plain string pointer, which the variadic Format needs for
    // its %s.
    text.Format(format, (LPCTSTR)strArg);
    return text;
}

CString DatabaseFileErrorText(const CppSQLite3Exception& e, const CString& strName)
{
    // A busy error code picks the in-use text; any other SQLite error is reported as an invalid
    // database.
    return FormatString(IsDatabaseBusy(e.errorCode()) ? IDS_DATABASE_IN_USE : IDS_NOT_VALID_DATABASE, strName);
}

namespace {

// Returns FALSE so that callers can show the message and fail in one "return Fail(...)".
BOOL Fail(CWnd* pOwner, UINT nText)
{
    ShowProgramMessage(pOwner, nText, MB_ICONERROR);
    return FALSE;
}

// The first column of the first row of a one-row statement, as text.
CString SingleValue(CppSQLite3DB& db, const char* sql)
{
    CppSQLite3Query q = db.execQuery(sql);
    // No row gives an empty text. The statement is finalized before returning, so none stays open
    // when the caller closes the connection.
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
    // PathIsDirectory is asked again after a failed CreateDirectory, so a folder created by
    // someone else in the meantime still counts as success.
    if (!PathIsDirectory(strTempFolder) && !CreateDirectory(strTempFolder, NULL) && !PathIsDirectory(strTempFolder))
        return Fail(pOwner, IDS_IMPOSSIBLE_CREATE_TEMPORARY_DIRECTORY);
    return TRUE;
}

void OpenWorkingCopy(CppSQLite3DB& db, const CString& strPath)
{
    db.open(strPath);
    db.limitOutsideFile(kOutsideValueLimit, 0);
}

void EmptyTempFolder(const CString& strTempFolder)
{
    CFileOperation fo;
    fo.SetOverwriteMode(true);
    CFileFind find;
    std::vector<CString> files;
    // The standard MFC loop: FindNextFile must run before each entry is read. Paths are collected
    // first and deleted only after the search is closed.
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

std::optional<DatabaseFileStamp> FetchPrinterDatabase(CWnd* pOwner, const CPrinterTarget& target,
                                                      const CString& strTempFolder, const CString& strWorkingName)
{
    const PrinterFileOutcome fetched = FetchPrinterDatabaseFile(target, kPrinterDatabase, strTempFolder, strWorkingName);
    // Only Ok yields a stamp. Every other outcome shows its message and returns nothing. Busy
    // names the file and shows the default error icon.
    switch (fetched.result) {
    case PrinterLinkResult::Ok:
        return fetched.stamp;
    case PrinterLinkResult::RenameFailed:
        Fail(pOwner, IDS_IMPOSSIBLE_RENAME_TEMPORARY_DATABASE);
        break;
    case PrinterLinkResult::NotADatabase:
        Fail(pOwner, IDS_PRINTER_DATABASE_CORRUPTED);
        break;
    case PrinterLinkResult::Busy:
        ShowProgramMessage(pOwner, FormatString(IDS_DATABASE_IN_USE, kDatabaseName));
        break;
    default:
        Fail(pOwner, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
        break;
    }
    return std::nullopt;
}

BOOL CheckPrinterFreeSpace(CWnd* pOwner, const CPrinterTarget& target, const CString& strDatabasePath)
{
    ULONGLONG available = 0;
    // The free space of the database folder on the printer, in bytes.
    if (ReadPrinterFreeSpace(target, kDatabaseFolder, available) != PrinterLinkResult::Ok)
        return Fail(pOwner, IDS_IMPOSSIBLE_GET_FREE_DISK);
    if (target.IsDrive()) {
        // The database to send replaces the drive's one: its size counts as free.
        CFileStatus status{};
        if (!CFile::GetStatus(strDatabasePath, status))
            return Fail(pOwner, IDS_IMPOSSIBLE_GET_FREE_DISK);
        available += status.m_size;
    }
    // Integer division: 1 MiB free plus a 2.5 MiB database gives 3, with no warning; 2.9 MiB in
    // total gives 2 and warns. The warning never stops the save.
    if (available / kMiB < kLowSpaceMiB)
        ShowProgramMessage(pOwner, IDS_DISK_SPACE_LOW, MB_ICONWARNING);
    return TRUE;
}

BOOL ReadPrinterDatabaseVersion(CWnd* pOwner, const CPrinterTarget& target, const CString& strTempFolder,
                                const CString& strWorkingName, int& nVersion)
{
    // The probe copy lands in the Temp folder under strWorkingName. It is opened as a plain
    // connection, without OpenWorkingCopy.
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
    // The probe copy is deleted whether or not it could be read, before any failure message.
    CFileOperation fo;
    fo.SetOverwriteMode(true);
    fo.Delete(copy);
    if (!read)
        return Fail(pOwner, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
    // A text that is no number gives 0, which RunSaveFlow treats like an unset version.
    nVersion = std::atoi(text);
    return TRUE;
}

BOOL SendPrinterDatabase(CWnd* pOwner, const CPrinterTarget& target, const CString& strDatabasePath,
                         const CString& strTempFolder)
{
    if (!target.IsLan()) {
        // The printer's database is replaced only by a complete, checked file, and only
        // when nobody changed it since this working copy knew it (or the user says so).
        PrinterLinkResult sent = PrinterLinkResult::Ok;
        // The lambda records the link's result in `sent` and maps it to a copy result: Ok to Ok,
        // Declined to Declined, anything else to Failed. It hands back the written stamp for
        // ReplaceAskingFirst to remember.
        const DatabaseCopyResult rounds =
            ReplaceAskingFirst(pOwner, strDatabasePath, DriveDatabasePath(target), kDatabaseName,
                               [&](const DatabaseCopyCheck& check) {
                                   const PrinterFileOutcome send = ReplaceDriveFile(
                                       target, strDatabasePath, kPrinterDatabase, PassesIntegrityCheck, check);
                                   sent = send.result;
                                   DatabaseCopyOutcome copied;
                                   copied.result = sent == PrinterLinkResult::Ok         ? DatabaseCopyResult::Ok
                                                   : sent == PrinterLinkResult::Declined ? DatabaseCopyResult::Declined
                                                                                         : DatabaseCopyResult::Failed;
                                   copied.written = send.stamp;
                                   return copied;
                               });
        // ReplaceRounds ends Declined only after the user answered No, so this returns without any
        // further message.
        if (rounds == DatabaseCopyResult::Declined)
            return FALSE;   // the user kept the other program's work
        // `sent` holds the result of the last round, which picks the message when that round
        // failed.
        switch (sent) {
        case PrinterLinkResult::Ok:
            return TRUE;
        case PrinterLinkResult::CheckFailed:
            return Fail(pOwner, IDS_INTEGRITY_CHECK_FAILED);
        case PrinterLinkResult::Busy:
            ShowProgramMessage(pOwner, FormatString(IDS_DATABASE_IN_USE, kDatabaseName));
            return FALSE;
        case PrinterLinkResult::DiskFull: {
            CString message;
            message.LoadString(IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED);
            ShowProgramMessage(pOwner, WithReason(message, DiskFullReason(kDatabaseName)));
            return FALSE;
        }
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
    // The name is made before the folder is emptied, but it is checked for freedom only
    // afterwards, against what stayed (an open working copy).
    CString name = MakeWorkingCopyName();
    EmptyTempFolder(temp);
    // The working copy being edited stays in the folder and may carry the
    // same name: never fetch onto it.
    name = FreeWorkingCopyName(temp, name);
    // The stamp is read with the fetch's own wait for the file, never after its copy: a
    // change in between makes a later send ask once too often, never once too few.
    const std::optional<DatabaseFileStamp> stamp = FetchPrinterDatabase(pOwner, target, temp, name);
    if (!stamp)
        return FALSE;
    // Only a drive's stamp is valid. It is remembered under the same pair that SendPrinterDatabase
    // later looks up when it sends this working copy's path.
    if (target.IsDrive())
        RememberFileStamp(temp + name, DriveDatabasePath(target), *stamp);
    strWorkingName = name;
    return TRUE;
}

BOOL RunSaveFlow(CWnd* pOwner, const CPrinterTarget& target, const CString& strDatabasePath, int nDbVersion)
{
    CString temp;
    if (!PrepareTempFolder(pOwner, temp))
        return FALSE;
    // The version probe gets its own free name, so fetching it never overwrites the working copy
    // being saved.
    CString name = FreeWorkingCopyName(temp, MakeWorkingCopyName());
    if (!target.IsLan() && PreparePrinterDriveFolder(target, kDatabaseFolder) != PrinterLinkResult::Ok)
        return Fail(pOwner, IDS_DATABASE_DIRECTORY_DOES_NOT);
    if (!CheckPrinterFreeSpace(pOwner, target, strDatabasePath))
        return FALSE;
    int printerVersion = 0;
    if (!ReadPrinterDatabaseVersion(pOwner, target, temp, name, printerVersion))
        return FALSE;
    // A printer version of 0 skips the comparison. For example, printer 2 against database 3 is
    // refused, while printer 4 against database 3 is sent.
    if (printerVersion != 0 && printerVersion < nDbVersion)
        return Fail(pOwner, IDS_PRINTER_DATABASE_OLDER);
    return SendPrinterDatabase(pOwner, target, strDatabasePath, temp);
}

// ---- files another program may change ----

ReplaceStep DecideReplace(const DatabaseFileStamp* pKnown, const DatabaseFileStamp& now)
{
    // Unknown then, or gone now: there is nothing of anybody's to lose.
    if (!pKnown || !pKnown->IsValid() || !now.IsValid())
        return ReplaceStep::Replace;
    // Equal stamps mean nobody touched the file since it was known; any difference asks.
    return *pKnown == now ? ReplaceStep::Replace : ReplaceStep::Ask;
}

DatabaseCopyResult ReplaceRounds(const DatabaseFileStamp* pKnown, const CheckedCopy& copy,
                                 const std::function<bool()>& ask)
{
    // Copied, so `expected` can move on to the stamp seen before each question without touching
    // the caller's stamp.
    std::optional<DatabaseFileStamp> expected;
    if (pKnown)
        expected = *pKnown;
    for (;;) {
        DatabaseFileStamp seen;
        const DatabaseCopyResult result = copy([&](const DatabaseFileStamp& now) {
            seen = now;
            return DecideReplace(expected ? &*expected : nullptr, now) == ReplaceStep::Replace;
        });
        if (result != DatabaseCopyResult::Declined)
            return result;
        // The copy has let the file go: the question holds no lock while it waits.
        if (!ask())
            return DatabaseCopyResult::Declined;
        // After Yes the next round expects the file as seen when asking. If it is still unchanged
        // it is replaced; if it moved again, the user is asked again.
        expected = seen;
    }
}

void RememberFileStamp(const CString& strWorkPath, const CString& strFile, const DatabaseFileStamp& stamp)
{
    KnownStamps()[{VafxHostPath(strWorkPath), VafxHostPath(strFile)}] = stamp;
}

DatabaseCopyResult ReplaceAskingFirst(CWnd* pOwner, const CString& strWorkPath, const CString& strFile,
                                      const CString& strName, const ReplacingCopy& copy)
{
    // Both paths go through VafxHostPath, as in RememberFileStamp, so the lookup matches what was
    // remembered.
    const auto key = std::make_pair(VafxHostPath(strWorkPath), VafxHostPath(strFile));
    const auto found = KnownStamps().find(key);
    const std::optional<DatabaseFileStamp> known =
        found == KnownStamps().end() ? std::nullopt : std::optional<DatabaseFileStamp>(found->second);
    DatabaseFileStamp written;
    const auto checkedCopy = [&](const DatabaseCopyCheck& check) {
        const DatabaseCopyOutcome copied = copy(check);
        // Overwritten each round, so only the last round's written stamp is remembered.
        written = copied.written;
        return copied.result;
    };
    const DatabaseCopyResult result = ReplaceRounds(known ? &*known : nullptr, checkedCopy, [&] {
        CString caption;
        caption.LoadString(IDS_PROGRAM_TITLE);
        const CString text = FormatString(IDS_FILE_CHANGED_BY_OTHER, strName);
        const int answer = pOwner ? pOwner->MessageBox(text, caption, MB_YESNO | MB_ICONWARNING)
                                  : ::MessageBox(NULL, text, caption, MB_YESNO | MB_ICONWARNING);
        return answer == IDYES;
    });
    // Only a copy that ended Ok updates the known stamp; Failed and Declined leave the old one.
    if (result == DatabaseCopyResult::Ok)
        RememberFileStamp(strWorkPath, strFile, written);
    return result;
}
