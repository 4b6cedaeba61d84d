#include "stdafx.h"

#include "PrinterExchange.h"

#include "HaldurArm.h"
#include "PrinterLogin.h"
#include "PrinterQuery.h"

namespace {

constexpr ULONGLONG kMiB = 1048576;
constexpr ULONGLONG kLowSpaceMiB = 3;

const char kRemoteDatabase[] = "/Database/Register.db";
const char kRemoteUpload[] = "/Ftpdir/Register.db";
const char kDatabaseName[] = "Register.db";
// The new database waits under this name beside the printer's one until it
// has passed its integrity check.
const char kIncomingName[] = "Register.new";

} // namespace

void ShowPrinterMessage(CWnd* pOwner, UINT nText, UINT nIcon)
{
    CString text, caption;
    text.LoadString(nText);
    caption.LoadString(IDS_PROGRAM_TITLE);
    if (pOwner)
        pOwner->MessageBox(text, caption, MB_OK | nIcon);
    else
        ::MessageBox(NULL, text, caption, MB_OK | nIcon);
}

namespace {

BOOL Fail(CWnd* pOwner, UINT nText)
{
    ShowPrinterMessage(pOwner, nText, MB_ICONERROR);
    return FALSE;
}

// The drive's root "X:\" for a printer address that is one letter A to Z;
// anything else (an IPv4 address left in the application object, say) names
// no drive and must never become a relative folder.
BOOL DriveRoot(const CString& strAddress, CString& strRoot)
{
    if (strAddress.GetLength() != 1)
        return FALSE;
    char c = strAddress[0];
    if (c >= 'a' && c <= 'z')
        c = (char)(c - 'a' + 'A');
    if (c < 'A' || c > 'Z')
        return FALSE;
    strRoot.Format("%c:\\", c);
    return TRUE;
}

// Runs one FTP exchange on its own session; FALSE when there was no
// connection, the exchange failed, or an exception of the framework came.
template <class Fn>
BOOL WithPrinterFtp(const CString& strAddress, Fn exchange)
{
    CInternetSession session;
    CFtpConnection* pConnection = nullptr;
    BOOL ok = FALSE;
    try {
        pConnection = ConnectPrinterFtp(session, strAddress);
        if (pConnection)
            ok = exchange(*pConnection);
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    if (pConnection)
        pConnection->Close();
    session.Close();
    delete pConnection;
    return ok;
}

// Copies the printer's database from the drive into the Temp folder and gives
// it the working-copy name.
BOOL CopyFromDrive(CWnd* pOwner, const CString& strAddress, const CString& strTempFolder,
                   const CString& strWorkingName)
{
    CString root;
    if (!DriveRoot(strAddress, root))
        return Fail(pOwner, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
    CFileOperation fo;
    fo.SetOverwriteMode(true);
    if (!fo.Copy(root + "Database\\" + kDatabaseName, strTempFolder))
        return Fail(pOwner, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
    if (!fo.Rename(strTempFolder + kDatabaseName, strTempFolder + strWorkingName))
        return Fail(pOwner, IDS_IMPOSSIBLE_RENAME_TEMPORARY_DATABASE);
    return TRUE;
}

// The first column of the first row of a one-row statement, as text.
CString SingleValue(CppSQLite3DB& db, const char* sql)
{
    CppSQLite3Query q = db.execQuery(sql);
    CString value = q.eof() ? "" : q.getStringField(0, "");
    q.finalize();
    return value;
}

// "PRAGMA integrity_check" of a database file is "ok".
bool PassesIntegrityCheck(const CString& path)
{
    try {
        CppSQLite3DB db;
        db.open(path);
        CString result = SingleValue(db, "PRAGMA integrity_check;");
        db.close();
        return result.CompareNoCase("ok") == 0;
    } catch (CppSQLite3Exception&) {
        return false;
    }
}

// A free name in the Temp folder for a temporary copy; never the name of a
// file that is there already, such as the working copy being edited.
CString FreeTempName(const CString& strTempFolder, const CString& strWorkingName)
{
    CString name = strWorkingName;
    CString stem = strWorkingName.Left(strWorkingName.GetLength() - (int)std::strlen("_temp.db"));
    for (int n = 1; GetFileAttributes(strTempFolder + name) != INVALID_FILE_ATTRIBUTES; ++n)
        name.Format("%s_%d_temp.db", stem.GetString(), n);
    return name;
}

} // namespace

BOOL PrepareTempFolder(CWnd* pOwner, CString& strTempFolder)
{
    strTempFolder = GetProgramDirectory() + "\\Temp\\";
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

CString MakeWorkingCopyName()
{
    CTime now = CTime::GetCurrentTime();
    CString name;
    name.Format("%d%d%d%d%d%d_temp.db", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                now.GetMinute(), now.GetSecond());
    return name;
}

CFtpConnection* ConnectPrinterFtp(CInternetSession& session, const CString& strAddress)
{
    CString user, password;
    if (!GetPrinterFtpLogin(user, password))
        return nullptr;
    return session.GetFtpConnection(strAddress, user, password, INTERNET_DEFAULT_FTP_PORT, TRUE);
}

BOOL ReadDriveProductCode(char chLetter, CString& strProductCode, CString& strLabel)
{
    CString root;
    if (!DriveRoot(CString(chLetter), root))
        return FALSE;
    char label[24] = "";
    char fileSystem[12] = "";
    DWORD serial = 0, maxComponent = 0, flags = 0;
    if (!GetVolumeInformation(root, label, sizeof(label), &serial, &maxComponent, &flags, fileSystem,
                              sizeof(fileSystem)))
        return FALSE;
    strProductCode.Format("%04X-%04X", (unsigned)(serial >> 16), (unsigned)(serial & 0xFFFF));
    strLabel = label;
    return TRUE;
}

std::vector<char> FindPrinterDriveLetters()
{
    std::vector<char> letters;
    for (char c = 'A'; c <= 'Z'; ++c) {
        CString root;
        root.Format("%c:\\", c);
        UINT type = GetDriveType(root);
        if (type == DRIVE_REMOVABLE || type == DRIVE_RAMDISK)
            letters.push_back(c);
    }
    return letters;
}

void FindPrinterDrives(const DriveAcceptFn& accept, std::vector<PrinterDriveEntry>& entries)
{
    entries.clear();
    for (char c : FindPrinterDriveLetters()) {
        PrinterDriveEntry e;
        e.chLetter = c;
        if (!ReadDriveProductCode(c, e.strProductCode, e.strLabel))
            continue;
        if (accept && !accept(e.strProductCode))
            continue;
        entries.push_back(e);
    }
}

BOOL FetchPrinterDatabase(CWnd* pOwner, int nConnection, const CString& strAddress, const CString& strTempFolder,
                          const CString& strWorkingName)
{
    if (nConnection == PRINTER_CONNECTION_USB)
        return CopyFromDrive(pOwner, strAddress, strTempFolder, strWorkingName);
    CString local = strTempFolder + strWorkingName;
    BOOL ok = WithPrinterFtp(strAddress, [&](CFtpConnection& ftp) {
        return ftp.GetFile(kRemoteDatabase, local, FALSE, FILE_ATTRIBUTE_NORMAL, FTP_TRANSFER_TYPE_BINARY, 1);
    });
    return ok ? TRUE : Fail(pOwner, IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
}

BOOL CheckPrinterFreeSpace(CWnd* pOwner, int nConnection, const CString& strAddress,
                           const CString& strDatabasePath)
{
    ULONGLONG available = 0;
    if (nConnection == PRINTER_CONNECTION_USB) {
        CString root;
        ULARGE_INTEGER callerFree{}, total{}, totalFree{};
        CFileStatus status{};
        if (!DriveRoot(strAddress, root) ||
            !GetDiskFreeSpaceEx(root + "Database\\", &callerFree, &total, &totalFree) ||
            !CFile::GetStatus(strDatabasePath, status))
            return Fail(pOwner, IDS_IMPOSSIBLE_GET_FREE_DISK);
        // The free bytes plus the size of the file to send.
        available = totalFree.QuadPart + status.m_size;
    } else {
        DWORD bytes = 0;
        if (!QueryPrinterFreeSpace(strAddress, bytes))
            return Fail(pOwner, IDS_IMPOSSIBLE_GET_FREE_DISK);
        available = bytes;
    }
    if (available / kMiB < kLowSpaceMiB)
        ShowPrinterMessage(pOwner, IDS_DISK_SPACE_LOW, MB_ICONWARNING);
    return TRUE;
}

BOOL ReadPrinterDatabaseVersion(CWnd* pOwner, int nConnection, const CString& strAddress,
                                const CString& strTempFolder, const CString& strWorkingName, int& nVersion)
{
    if (!FetchPrinterDatabase(pOwner, nConnection, strAddress, strTempFolder, strWorkingName))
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

BOOL SendPrinterDatabase(CWnd* pOwner, int nConnection, const CString& strAddress,
                         const CString& strDatabasePath, const CString& strTempFolder)
{
    if (nConnection == PRINTER_CONNECTION_USB) {
        CString root;
        if (!DriveRoot(strAddress, root))
            return Fail(pOwner, IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED);
        CString folder = root + "Database\\";
        CString incoming = folder + kIncomingName;
        CString target = folder + kDatabaseName;
        // The printer's database is replaced only by a complete, checked file.
        if (!CopyFile(strDatabasePath, incoming, FALSE)) {
            DeleteFile(incoming);
            return Fail(pOwner, IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED);
        }
        if (!PassesIntegrityCheck(incoming)) {
            DeleteFile(incoming);
            return Fail(pOwner, IDS_INTEGRITY_CHECK_FAILED);
        }
        if (!MoveFileEx(incoming, target, MOVEFILE_REPLACE_EXISTING)) {
            DeleteFile(incoming);
            return Fail(pOwner, IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED);
        }
        return TRUE;
    }
    // Once the printer is connected, the database is staged under its own
    // name for the upload (the kit copies only into a folder or onto a file
    // that exists).
    CString staged = strTempFolder + kDatabaseName;
    bool stagingFailed = false;
    BOOL ok = WithPrinterFtp(strAddress, [&](CFtpConnection& ftp) {
        if (!CopyFile(strDatabasePath, staged, FALSE)) {
            stagingFailed = true;
            return FALSE;
        }
        return ftp.PutFile(staged, kRemoteUpload, FTP_TRANSFER_TYPE_BINARY, 1);
    });
    if (ok)
        return TRUE;
    return Fail(pOwner, stagingFailed ? IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED : IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE);
}

BOOL RunOpenFlow(CWnd* pOwner, int nConnection, const CString& strAddress, CString& strWorkingName)
{
    CString temp;
    if (!PrepareTempFolder(pOwner, temp))
        return FALSE;
    CString name = MakeWorkingCopyName();
    EmptyTempFolder(temp);
    // The working copy being edited stays in the folder and may carry the
    // same name (the name's fields have no fixed width): never fetch onto it.
    name = FreeTempName(temp, name);
    if (!FetchPrinterDatabase(pOwner, nConnection, strAddress, temp, name))
        return FALSE;
    strWorkingName = name;
    return TRUE;
}

BOOL RunSaveFlow(CWnd* pOwner, int nConnection, const CString& strAddress, const CString& strDatabasePath,
                 int nDbVersion)
{
    CString temp;
    if (!PrepareTempFolder(pOwner, temp))
        return FALSE;
    CString name = FreeTempName(temp, MakeWorkingCopyName());
    if (nConnection == PRINTER_CONNECTION_USB) {
        CString root;
        if (!DriveRoot(strAddress, root))
            return Fail(pOwner, IDS_DATABASE_DIRECTORY_DOES_NOT);
        CString folder = root + "Database\\";
        if (!PathIsDirectory(folder) && !CreateDirectory(folder, NULL))
            return Fail(pOwner, IDS_DATABASE_DIRECTORY_DOES_NOT);
    }
    if (!CheckPrinterFreeSpace(pOwner, nConnection, strAddress, strDatabasePath))
        return FALSE;
    int printerVersion = 0;
    if (!ReadPrinterDatabaseVersion(pOwner, nConnection, strAddress, temp, name, printerVersion))
        return FALSE;
    if (printerVersion != 0 && printerVersion < nDbVersion)
        return Fail(pOwner, IDS_PRINTER_DATABASE_OLDER);
    return SendPrinterDatabase(pOwner, nConnection, strAddress, strDatabasePath, temp);
}
