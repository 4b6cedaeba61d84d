#include "PrinterLink.h"

#include "core/printerwait.h"

#include "PrinterLogin.h"
#include "PrinterQuery.h"

#include "sqlite/DatabaseCopy.h"

#include "core/besidefile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path on the printer with "/" between folders as a path below the drive's
// root: "/Database/Register.db" -> "X:\Database\Register.db".
CString DrivePath(const CPrinterTarget& target, const CString& strPath)
{
    CString rel = strPath;
    rel.Replace('/', '\\');
    rel.TrimLeft('\\');
    return target.GetDriveRoot() + rel;
}

// The name part of a path with "\" or "/" between folders.
CString BaseName(const CString& path)
{
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return path.Mid(cut + 1);
}

// A send's staging copy is a file made beside the file it replaces (core/besidefile.h),
// one per send, held by its sender from its making until it and SQLite's companions of it
// are gone, so that senders at once never write into each other's copy and a clean-up, on
// this computer or another sharing the drive, never takes a copy a sender works on; its
// maker clears what interrupted sends left beside the file first. The longest a send may
// take: an earlier version's staging file, which no lock held, counts as left over once it
// is older.
constexpr std::chrono::seconds kLongestSend = kVafxLongestBesideWork;

// Earlier versions named their staging copies "<name>.<pid>-<random>.vafx-new" and held
// them by no lock: such a file counts as left over only by its age.
const char kOldStagingMark[] = ".vafx-new";

bool IsOldStagingRest(const std::string& rest)
{
    static const char* const kRests[] = {"-journal", "-wal", "-shm"};
    if (rest.empty() || rest.rfind(kVafxBesideMark, 0) == 0)
        return true;
    for (const char* r : kRests)
        if (rest == r)
            return true;
    return false;
}

bool IsOlderThanAnySend(const std::string& host)
{
    struct stat st {};
    return lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_ctime) > kLongestSend;
}

// Removes what earlier versions' interrupted sends left beside `destination`: their shared
// staging name with the copy routine's scratch file of it, and their per-send staging files
// once old enough. (What this version's sends leave, the maker of the staging copy clears.)
void RemoveLeftStaging(const CString& destination)
{
    const std::string host = VafxHostPath(destination);
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos)
        return;
    const std::string folder = host.substr(0, slash + 1), name = host.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string shared = (dot == std::string::npos ? name : name.substr(0, dot)) + ".new";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> left;
    while (const dirent* e = readdir(dir)) {
        const std::string entry = e->d_name;
        if (entry == shared || entry.rfind(shared + kVafxBesideMark, 0) == 0) {
            left.push_back(entry);
            continue;
        }
        // "<name>.<pid>-<random>.vafx-new", perhaps followed by the copy routine's
        // ".vafx-XXXXXX" or an SQLite companion.
        if (entry.rfind(name + ".", 0) != 0)
            continue;
        const size_t mark = entry.find(kOldStagingMark, name.size());
        const size_t dash = entry.find('-', name.size() + 1);
        if (mark == std::string::npos || dash == std::string::npos || dash > mark)
            continue;
        if (IsOldStagingRest(entry.substr(mark + std::strlen(kOldStagingMark))) && IsOlderThanAnySend(folder + entry))
            left.push_back(entry);
    }
    closedir(dir);
    for (const std::string& entry : left)
        unlink((folder + entry).c_str());
}

// The real path of the host folder `folder` (every link on its way followed); "" when it
// cannot be told.
std::string RealFolder(const std::string& folder)
{
    char* real = folder.empty() ? nullptr : realpath(folder.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string path = real;
    std::free(real);
    return path;
}

// Whether a send may write the drive's file `destination`: the file the name stands for, as
// every writer follows a link (VafxReplacedFile, which refuses another user's link in a
// shared folder and anything but a regular file), lies on the drive itself. A printer's
// drive is a medium that anyone may have prepared: a link on it, at the file's name or among
// its folders, that leads out of the drive is never followed, and the send is refused
// before anything is made or removed beside the name.
bool WritesOnTheDrive(const CPrinterTarget& target, const CString& destination)
{
    const std::string root = RealFolder(VafxHostPath(target.GetDriveRoot()));
    std::string file;
    if (root.empty() || VafxReplacedFile(VafxHostPath(destination), file) != 0)
        return false;
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string folder = RealFolder(slash == 0 ? std::string("/") : file.substr(0, slash));
    return !folder.empty() &&
           (root == "/" || folder == root || folder.compare(0, root.size() + 1, root + "/") == 0);
}

// A send's staging copy of a file: made beside the destination and held while it lives;
// it and its companions are removed when it goes, unless it was put in place.
class StagingCopy {
public:
    StagingCopy() = default;
    ~StagingCopy()
    {
        if (m_fd >= 0)
            VafxDropBesideFile(m_path, m_fd);
    }
    StagingCopy(const StagingCopy&) = delete;
    StagingCopy& operator=(const StagingCopy&) = delete;

    // Makes the copy of `source` beside `destination`; false (the cause in GetLastError)
    // when it cannot be made whole.
    bool Make(const CString& source, const CString& destination)
    {
        const std::string from = VafxHostPath(source), to = VafxHostPath(destination);
        const int in = from.empty() ? -1 : open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            SetLastError(VafxWin32Error(from.empty() ? ENOENT : errno, from.c_str()));
            return false;
        }
        // It takes the group and bits of the user's own file there; beside another user's
        // file, which is written in place, it is private.
        m_fd = to.empty() ? -1 : VafxCreateBesideFile(to, m_path, 0666);
        if (m_fd < 0 && errno == EPERM)
            m_fd = VafxCreateBesideFile(to, m_path, 0600, VafxBesideUse::WorkCopy);
        const int err = to.empty() ? ENOENT : m_fd < 0 ? errno : VafxCopyFileData(in, m_fd);
        close(in);
        if (err)
            SetLastError(VafxWin32Error(err, to.c_str()));
        return !err;
    }
    // The copy's path in the programs' shape.
    CString Path() const { return VafxWindowsPath(m_path); }
    // The copy now has the destination's name: nothing is left to remove.
    void Placed()
    {
        close(m_fd);
        m_fd = -1;
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// Whether the drive's file `path` is an SQLite database: a regular file (wherever a link
// leads) that starts with SQLite's header. Nothing else is read, nor waited for.
bool IsDatabaseFile(const CString& path)
{
    static const char kHeader[16] = "SQLite format 3";
    char head[sizeof kHeader] = {};
    const std::string host = VafxHostPath(path);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read(fd, head, sizeof head) == (ssize_t)sizeof head;
    close(fd);
    return whole && std::memcmp(head, kHeader, sizeof kHeader) == 0;
}

// Four decimal groups 0 to 255 without leading zeros (which a resolver may
// read as octal).
bool ParseDottedQuad(const CString& text)
{
    int groups = 0, digits = 0, value = 0;
    for (int i = 0; i <= text.GetLength(); ++i) {
        char c = i < text.GetLength() ? text[i] : '.';
        if (c >= '0' && c <= '9') {
            if (++digits > 3 || (digits == 2 && value == 0))
                return false;
            value = value * 10 + (c - '0');
            continue;
        }
        if (c != '.' || digits == 0 || value > 255)
            return false;
        ++groups;
        digits = value = 0;
    }
    return groups == 4;
}

} // namespace

CPrinterTarget CPrinterTarget::Drive(char chLetter)
{
    CPrinterTarget t;
    if (chLetter >= 'a' && chLetter <= 'z')
        chLetter = (char)(chLetter - 'a' + 'A');
    if (chLetter >= 'A' && chLetter <= 'Z') {
        t.m_kind = Kind::Drive;
        t.m_chLetter = chLetter;
    }
    return t;
}

CPrinterTarget CPrinterTarget::Lan(const CString& strAddress)
{
    CPrinterTarget t;
    if (ParseDottedQuad(strAddress)) {
        t.m_kind = Kind::Lan;
        t.m_strAddress = strAddress;
    }
    return t;
}

CPrinterTarget CPrinterTarget::FromConnection(int nConnection, const CString& strAddress)
{
    if (nConnection == PRINTER_CONNECTION_USB)
        return strAddress.GetLength() == 1 ? Drive(strAddress[0]) : CPrinterTarget();
    if (nConnection == PRINTER_CONNECTION_LAN)
        return Lan(strAddress);
    return CPrinterTarget();
}

int CPrinterTarget::GetConnection() const
{
    switch (m_kind) {
    case Kind::Drive:
        return PRINTER_CONNECTION_USB;
    case Kind::Lan:
        return PRINTER_CONNECTION_LAN;
    default:
        return -1;
    }
}

CString CPrinterTarget::GetDriveRoot() const
{
    CString root;
    if (IsDrive())
        root.Format("%c:\\", m_chLetter);
    return root;
}

CString CPrinterTarget::GetAddress() const
{
    if (IsDrive())
        return CString(m_chLetter);
    return m_strAddress;
}

BOOL ReadDriveProductCode(char chLetter, CString& strProductCode, CString& strLabel)
{
    CPrinterTarget drive = CPrinterTarget::Drive(chLetter);
    if (!drive.IsDrive())
        return FALSE;
    char label[24] = "";
    char fileSystem[12] = "";
    DWORD serial = 0, maxComponent = 0, flags = 0;
    if (!GetVolumeInformation(drive.GetDriveRoot(), label, sizeof(label), &serial, &maxComponent, &flags, fileSystem,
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
        UINT type = GetDriveType(CPrinterTarget::Drive(c).GetDriveRoot());
        if (type == DRIVE_REMOVABLE || type == DRIVE_RAMDISK)
            letters.push_back(c);
    }
    return letters;
}

std::vector<PrinterDriveEntry> FindPrinterDrives(const DriveAcceptFn& accept)
{
    std::vector<PrinterDriveEntry> entries;
    for (char c : FindPrinterDriveLetters()) {
        PrinterDriveEntry e;
        e.chLetter = c;
        if (!ReadDriveProductCode(c, e.strProductCode, e.strLabel))
            continue;
        if (accept && !accept(e.strProductCode))
            continue;
        entries.push_back(e);
    }
    return entries;
}

PrinterLinkResult PreparePrinterDriveFolder(const CPrinterTarget& target, const CString& strFolder)
{
    if (!target.IsDrive())
        return PrinterLinkResult::NoTarget;
    CString folder = DrivePath(target, strFolder);
    if (!PathIsDirectory(folder) && !CreateDirectory(folder, NULL) && !PathIsDirectory(folder))
        return PrinterLinkResult::FolderFailed;
    return PrinterLinkResult::Ok;
}

CString PrinterAdapter::GetBroadcastAddress() const
{
    // An adapter with several addresses broadcasts on the segment of its
    // first one, whose mask is the one kept.
    CString address = strAddresses;
    int cut = address.Find('\r');
    if (cut >= 0)
        address = address.Left(cut);
    return MakeBroadcastAddress(address, strMask);
}

std::vector<PrinterAdapter> ListPrinterAdapters()
{
    std::vector<PrinterAdapter> adapters;
    ULONG size = 0;
    GetAdaptersInfo(nullptr, &size);
    size_t capacity = size / sizeof(IP_ADAPTER_INFO);
    if (capacity == 0)
        return adapters;
    // Records, then the further addresses of adapters with several.
    std::vector<IP_ADAPTER_INFO> buffer((size + sizeof(IP_ADAPTER_INFO) - 1) / sizeof(IP_ADAPTER_INFO));
    if (GetAdaptersInfo(buffer.data(), &size) != NO_ERROR)
        return adapters;
    for (IP_ADAPTER_INFO* a = buffer.data(); a && adapters.size() < capacity; a = a->Next) {
        PrinterAdapter adapter;
        adapter.strDescription = a->Description;
        for (IP_ADDR_STRING* ip = &a->IpAddressList; ip; ip = ip->Next) {
            if (!adapter.strAddresses.IsEmpty())
                adapter.strAddresses += "\r\n";
            adapter.strAddresses += ip->IpAddress.String;
        }
        adapter.strMask = a->IpAddressList.IpMask.String;
        adapters.push_back(adapter);
    }
    return adapters;
}

CFtpConnection* ConnectPrinterFtp(CInternetSession& session, const CString& strAddress)
{
    CString user, password;
    if (!GetPrinterFtpLogin(user, password))
        return nullptr;
    return session.GetFtpConnection(strAddress, user, password, INTERNET_DEFAULT_FTP_PORT, TRUE);
}

PrinterLinkResult RunPrinterFtp(const CPrinterTarget& target, const PrinterFtpExchange& exchange)
{
    if (!target.IsLan())
        return PrinterLinkResult::NoTarget;
    CString user, password;
    if (!GetPrinterFtpLogin(user, password))
        return PrinterLinkResult::NoLogin;
    // The user may give up a printer that does not answer: the exchange then fails.
    VafxPrinterWaitScope waiting;
    CInternetSession session;
    CFtpConnection* pConnection = nullptr;
    PrinterLinkResult result = PrinterLinkResult::ConnectFailed;
    try {
        pConnection = session.GetFtpConnection(target.GetAddress(), user, password, INTERNET_DEFAULT_FTP_PORT, TRUE);
        if (pConnection) {
            result = PrinterLinkResult::TransferFailed;
            if (exchange(*pConnection))
                result = PrinterLinkResult::Ok;
        }
    } catch (CException* e) {
        e->Delete();
        result = pConnection ? PrinterLinkResult::TransferFailed : PrinterLinkResult::ConnectFailed;
    }
    password.Empty();
    if (pConnection)
        pConnection->Close();
    session.Close();
    delete pConnection;
    if (result == PrinterLinkResult::Ok && VafxWaitCancelled())
        result = PrinterLinkResult::TransferFailed;
    return result;
}

PrinterLinkResult FetchPrinterFile(const CPrinterTarget& target, const CString& strPath,
                                   const CString& strLocalFolder, const CString& strLocalName)
{
    const CString local = strLocalFolder + strLocalName;
    if (target.IsLan()) {
        return RunPrinterFtp(target, [&](CFtpConnection& ftp) {
            ftp.SetDownloadLimit(kMaxPrinterFileBytes);
            return ftp.GetFile(strPath, local, FALSE, FILE_ATTRIBUTE_NORMAL, FTP_TRANSFER_TYPE_BINARY, 1);
        });
    }
    if (!target.IsDrive())
        return PrinterLinkResult::NoTarget;
    // The kit copies the file into the folder under its own name; the copy
    // then takes the local name.
    const CString name = BaseName(strPath);
    CFileOperation fo;
    fo.SetOverwriteMode(true);
    if (!fo.Copy(DrivePath(target, strPath), strLocalFolder))
        return PrinterLinkResult::CopyFailed;
    if (name.CompareNoCase(strLocalName) == 0)
        return PrinterLinkResult::Ok;
    if (GetFileAttributes(local) != INVALID_FILE_ATTRIBUTES)
        DeleteFile(local);
    if (!fo.Rename(strLocalFolder + name, local))
        return PrinterLinkResult::RenameFailed;
    return PrinterLinkResult::Ok;
}

PrinterFileOutcome FetchPrinterDatabaseFile(const CPrinterTarget& target, const CString& strPath,
                                            const CString& strLocalFolder, const CString& strLocalName)
{
    PrinterFileOutcome outcome;
    const CString source = target.IsDrive() ? DrivePath(target, strPath) : CString();
    if (!target.IsDrive() || !IsDatabaseFile(source)) {
        const DatabaseFileStamp stamp = target.IsDrive() ? ReadDatabaseFileStamp(source) : DatabaseFileStamp();
        outcome.result = FetchPrinterFile(target, strPath, strLocalFolder, strLocalName);
        if (outcome.result == PrinterLinkResult::Ok)
            outcome.stamp = stamp;
        return outcome;
    }
    // Read through SQLite: a journal that an interrupted send left beside the file is
    // honoured, so the copy holds the printer's last committed database, whole.
    const CString local = strLocalFolder + strLocalName;
    if (GetFileAttributes(local) != INVALID_FILE_ATTRIBUTES && !DeleteFile(local))
        return outcome;
    const DatabaseCopyOutcome copied = CopyDatabaseFile(source, local);
    if (copied.result == DatabaseCopyResult::Ok) {
        outcome.result = PrinterLinkResult::Ok;
        outcome.stamp = copied.read;
        return outcome;
    }
    DeleteFile(local);
    outcome.result = copied.result == DatabaseCopyResult::Busy ? PrinterLinkResult::Busy : PrinterLinkResult::NotADatabase;
    return outcome;
}

bool PassesIntegrityCheck(const CString& path)
{
    try {
        // The file is the user's own copy on its way to the printer: its check reads every
        // page, which takes as long as the file and the drive need, so no step of it is
        // cut short by time. Its work is bounded by the file's size (a value over the
        // outside-file length is refused all the same).
        CppSQLite3DB db;
        db.openReadOnly(path);
        db.limitOutsideFile(kOutsideValueLimit, 0);
        struct stat st {};
        const long long bytes = stat(VafxHostPath(path).c_str(), &st) == 0 ? (long long)st.st_size : 0;
        db.setStatementWorkLimit((int)std::min<long long>(INT_MAX, kDefaultStatementWorkLimit + 8 * bytes));
        CppSQLite3Query q = db.execQuery("PRAGMA integrity_check;");
        CString result = q.eof() ? "" : q.getStringField(0, "");
        q.finalize();
        // The printer's files hold tables and indexes only: a trigger would run its own
        // statements at the next change of a row. SQLite takes a schema row for what its
        // statement says, whatever its type column holds.
        bool trigger = false;
        for (CppSQLite3Query rows = db.execQuery("select type, sql from sqlite_master;"); !rows.eof(); rows.nextRow())
            trigger = trigger || CString(rows.getStringField(0, "")).CompareNoCase("trigger") == 0 ||
                      SqlCreatesTrigger(rows.getStringField(1, ""));
        db.close();
        return result.CompareNoCase("ok") == 0 && !trigger;
    } catch (CppSQLite3Exception&) {
        return false;
    }
}

PrinterFileOutcome ReplaceDriveFile(const CPrinterTarget& target, const CString& strSource, const CString& strPath,
                                    const PrinterFileCheck& check, const DatabaseCopyCheck& replacing)
{
    PrinterFileOutcome outcome;
    if (!target.IsDrive()) {
        outcome.result = PrinterLinkResult::NoTarget;
        return outcome;
    }
    const CString destination = DrivePath(target, strPath);
    if (!WritesOnTheDrive(target, destination))
        return outcome;
    RemoveLeftStaging(destination);
    StagingCopy staging;
    if (!staging.Make(strSource, destination)) {
        outcome.result = GetLastError() == ERROR_DISK_FULL ? PrinterLinkResult::DiskFull : PrinterLinkResult::CopyFailed;
        return outcome;
    }
    const CString incoming = staging.Path();
    if (check && !check(incoming)) {
        outcome.result = PrinterLinkResult::CheckFailed;
        return outcome;
    }
    // A database goes in through SQLite's locks: a journal that a writer left beside
    // the printer's file is never applied to the new one (DatabaseCopy.h), and a
    // sender at the same time is waited for.
    if (IsDatabaseFile(incoming)) {
        const DatabaseCopyOutcome copied = CopyDatabaseFile(incoming, destination, replacing);
        switch (copied.result) {
        case DatabaseCopyResult::Ok:
            outcome.result = PrinterLinkResult::Ok;
            outcome.stamp = copied.written;
            break;
        case DatabaseCopyResult::Busy: outcome.result = PrinterLinkResult::Busy; break;
        case DatabaseCopyResult::DiskFull: outcome.result = PrinterLinkResult::DiskFull; break;
        case DatabaseCopyResult::Declined: outcome.result = PrinterLinkResult::Declined; break;
        default: outcome.result = PrinterLinkResult::CopyFailed; break;
        }
        return outcome;
    }
    if (!MoveFileEx(incoming, destination, MOVEFILE_REPLACE_EXISTING))
        return outcome;
    staging.Placed();
    outcome.result = PrinterLinkResult::Ok;
    return outcome;
}

PrinterLinkResult PutPrinterFile(const CPrinterTarget& target, const CString& strSource, const CString& strRemotePath,
                                 const CString& strStagingPath)
{
    bool stagingFailed = false;
    PrinterLinkResult result = RunPrinterFtp(target, [&](CFtpConnection& ftp) {
        CString sent = strSource;
        if (!strStagingPath.IsEmpty()) {
            if (!CopyFile(strSource, strStagingPath, FALSE)) {
                stagingFailed = true;
                return FALSE;
            }
            sent = strStagingPath;
        }
        return ftp.PutFile(sent, strRemotePath, FTP_TRANSFER_TYPE_BINARY, 1);
    });
    return stagingFailed ? PrinterLinkResult::StageFailed : result;
}

PrinterLinkResult ReadPrinterFreeSpace(const CPrinterTarget& target, const CString& strDriveFolder,
                                       ULONGLONG& nFreeBytes)
{
    if (target.IsDrive()) {
        ULARGE_INTEGER callerFree{}, total{}, totalFree{};
        CString folder = DrivePath(target, strDriveFolder);
        if (folder.Right(1) != "\\")
            folder += "\\";
        if (!GetDiskFreeSpaceEx(folder, &callerFree, &total, &totalFree))
            return PrinterLinkResult::NoFreeSpace;
        nFreeBytes = totalFree.QuadPart;
        return PrinterLinkResult::Ok;
    }
    if (!target.IsLan())
        return PrinterLinkResult::NoTarget;
    DWORD bytes = 0;
    if (!QueryPrinterFreeSpace(target.GetAddress(), bytes))
        return PrinterLinkResult::NoFreeSpace;
    nFreeBytes = bytes;
    return PrinterLinkResult::Ok;
}

CString MakeWorkingCopyName()
{
    CTime now = CTime::GetCurrentTime();
    CString name;
    name.Format("%d%d%d%d%d%d_temp.db", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                now.GetMinute(), now.GetSecond());
    return name;
}

CString FreeWorkingCopyName(const CString& strFolder, const CString& strName)
{
    static const char kSuffix[] = "_temp.db";
    const int suffixLength = (int)std::strlen(kSuffix);
    CString stem = strName;
    if (stem.GetLength() >= suffixLength && stem.Right(suffixLength).CompareNoCase(kSuffix) == 0)
        stem = stem.Left(stem.GetLength() - suffixLength);
    CString name = strName;
    for (int n = 1; GetFileAttributes(strFolder + name) != INVALID_FILE_ATTRIBUTES; ++n)
        name.Format("%s_%d%s", stem.GetString(), n, kSuffix);
    return name;
}
