// The printer link the programs share: finding printers on USB drives and the
// network adapters to search the LAN from, the printer's FTP session, and
// moving printer files both ways.
//
// A printer on USB is a removable (or RAM-disk) drive whose volume serial,
// written "%04X-%04X", is its product code. A printer on the LAN serves its
// files by FTP with the printer login, which is a setting (PrinterLogin.h).
// Which codes a program accepts, which files and folders it moves and which
// message it shows for a result are the program's: they come in as arguments
// and go out as PrinterLinkResult codes. Nothing here shows a window.
#pragma once

#include "vafx.h"

#include "sqlite/DatabaseCopy.h"

#include <functional>
#include <vector>

// The most a printer file download (printer databases, logos, texts) may bring, far above
// any real file: a peer sending more is failed before it fills the disk.
constexpr ULONGLONG kMaxPrinterFileBytes = 64ull << 20;

// Connection kinds, as the programs' application objects keep them.
#define PRINTER_CONNECTION_LAN 0
#define PRINTER_CONNECTION_USB 1

// A printer as the programs reach it: the letter of its USB drive or the
// IPv4 address of its LAN interface. A default target names no printer.
class CPrinterTarget {
public:
    CPrinterTarget() = default;

    // A letter A to Z (either case); anything else gives no target.
    static CPrinterTarget Drive(char chLetter);
    // A dotted quad of four decimal groups 0 to 255 without leading zeros;
    // anything else gives no target.
    static CPrinterTarget Lan(const CString& strAddress);
    // The pair a program keeps: PRINTER_CONNECTION_USB with a one-letter
    // address, PRINTER_CONNECTION_LAN with an IPv4 address.
    static CPrinterTarget FromConnection(int nConnection, const CString& strAddress);

    bool IsValid() const { return m_kind != Kind::None; }
    bool IsDrive() const { return m_kind == Kind::Drive; }
    bool IsLan() const { return m_kind == Kind::Lan; }
    // PRINTER_CONNECTION_USB or PRINTER_CONNECTION_LAN; -1 for no target.
    int GetConnection() const;
    // The upper-case drive letter; 0 for other targets.
    char GetDriveLetter() const { return IsDrive() ? m_chLetter : 0; }
    // "X:\" of a drive target; empty for other targets.
    CString GetDriveRoot() const;
    // The letter ("F") or the address ("192.168.1.20"); empty for no target.
    CString GetAddress() const;

private:
    enum class Kind { None, Drive, Lan };
    Kind m_kind = Kind::None;
    char m_chLetter = 0;
    CString m_strAddress;
};

// What a step of the link ended with. Each program maps them to its texts.
enum class PrinterLinkResult {
    Ok,
    NoTarget,        // the target is not of the kind the step needs
    NoLogin,         // the printer login is not configured
    ConnectFailed,   // the FTP connection or the login failed
    TransferFailed,  // an FTP command or transfer failed, or the connection broke
    CopyFailed,      // a file could not be copied from or onto the drive
    RenameFailed,    // the fetched copy could not take its local name
    FolderFailed,    // a folder is missing and could not be created
    StageFailed,     // the local copy to upload could not be made
    CheckFailed,     // the new file failed its check; the printer keeps the old one
    NoFreeSpace,     // the free space could not be read
    Busy,            // another program held the printer's database past the busy time-out
    NotADatabase,    // the printer's database is one SQLite cannot read whole
    DiskFull,        // the drive had no room for the new file; the printer keeps the old one
    Declined,        // the replacing check declined the printer's file as it stood; it is kept
};

// What a fetch or a send of a drive's file did: its result, and on Ok the stamp of the
// drive's file as the fetch read it or as the send left it (DatabaseStamp.h; not valid
// otherwise, nor for a LAN target).
struct PrinterFileOutcome {
    PrinterLinkResult result = PrinterLinkResult::CopyFailed;
    DatabaseFileStamp stamp;
};

// ---- USB drives ----

// A printer drive found by the drive search.
struct PrinterDriveEntry {
    char chLetter = 0;
    CString strLabel;
    CString strProductCode;
};

// Whether a drive with this product code is wanted.
using DriveAcceptFn = std::function<bool(const CString& productCode)>;

// Volume serial (as product code) and label of the drive "X:\"; FALSE when the
// volume information cannot be read or the letter is not a letter.
BOOL ReadDriveProductCode(char chLetter, CString& strProductCode, CString& strLabel);
// The letters A to Z whose drive is removable or a RAM disk: the candidates.
std::vector<char> FindPrinterDriveLetters();
// The candidate drives, in letter order, whose product code the test accepts
// (every readable one without a test).
std::vector<PrinterDriveEntry> FindPrinterDrives(const DriveAcceptFn& accept);
// "X:\<strFolder>\" of a drive target, made when missing.
PrinterLinkResult PreparePrinterDriveFolder(const CPrinterTarget& target, const CString& strFolder);

// ---- Network adapters ----

// A network adapter to search the LAN from.
struct PrinterAdapter {
    CString strDescription;
    CString strAddresses;  // every IPv4 address of the adapter, joined with "\r\n"
    CString strMask;       // the mask of its first address

    // The broadcast address of the first address's segment.
    CString GetBroadcastAddress() const;
};

// The adapters in the system's order.
std::vector<PrinterAdapter> ListPrinterAdapters();

// ---- FTP ----

// Opens the printer's FTP area (passive, the printer login from the settings);
// NULL when the login is not configured or the connection fails, or the
// framework's CInternetException* is thrown. The caller closes the connection
// and the session and deletes the connection.
CFtpConnection* ConnectPrinterFtp(CInternetSession& session, const CString& strAddress);

// One exchange on a connection of its own session; FALSE is a failed exchange.
using PrinterFtpExchange = std::function<BOOL(CFtpConnection& ftp)>;
// Connects to a LAN target, runs the exchange and closes everything, in
// success and failure. An exception of the framework while the session is
// open is a failure (ConnectFailed before the connection stood,
// TransferFailed after).
PrinterLinkResult RunPrinterFtp(const CPrinterTarget& target, const PrinterFtpExchange& exchange);

// ---- Files ----

// Brings a printer file into strLocalFolder (with its trailing "\") under
// strLocalName. strPath is the file's path on the printer with "/" between
// folders ("/Database/Register.db"): below the drive's root for a drive
// target, in the FTP area for a LAN one. A file at the local name is
// replaced. Drive: CopyFailed, RenameFailed; LAN: as RunPrinterFtp.
PrinterLinkResult FetchPrinterFile(const CPrinterTarget& target, const CString& strPath,
                                   const CString& strLocalFolder, const CString& strLocalName);
// The same for a database: on a drive it is read through SQLite, so a journal that an
// interrupted writer left beside it is honoured and the copy holds the last committed
// database (a file that is not a database is copied as it is). Busy when another
// program holds it past the busy time-out, NotADatabase when SQLite cannot read it whole
// or it is damaged. The stamp of a drive's file is read within the copy's own wait for it
// (CopyDatabaseFile).
PrinterFileOutcome FetchPrinterDatabaseFile(const CPrinterTarget& target, const CString& strPath,
                                            const CString& strLocalFolder, const CString& strLocalName);

// A test of a complete new file before it replaces a printer file.
using PrinterFileCheck = std::function<bool(const CString& path)>;
// "PRAGMA integrity_check" of the database file is "ok" and the file holds no trigger (no
// schema row typed as one, in any case, or whose statement creates one). Made for the
// user's own copy on its way to a printer: no step is bounded by time, however slow the
// drive, and the work is bounded by the file's size.
bool PassesIntegrityCheck(const CString& path);

// Replaces a file on a printer drive (strPath below the drive's root, "/"
// between folders): the new file is written beside it under a name of this send's
// own, checked, and only then moved onto the old one (a database is written into
// it through SQLite's locks instead, CopyDatabaseFile: Busy when another program
// holds it past the busy time-out), so a failed copy or check leaves the printer's
// file as it was and nothing beside it (the staging copy goes with SQLite's files of
// it). What interrupted sends left beside the file, and no sender holds, is removed
// first (core/besidefile.h). A drive without room gives DiskFull. With `replacing`, a
// database is replaced only when that check, asked while the send holds the printer's
// file (DatabaseCopy.h), accepts the file as it stands then (Declined otherwise). A
// database sent gives the stamp of what the send wrote, read while the send still held the
// printer's file. A send writes only on the drive: where a link on the drive (at the file's
// name or among its folders) leads out of it, or is one that no writer follows
// (core/besidefile.h), or the name holds anything but a regular file, the send is refused
// (CopyFailed) with nothing written, made or removed, on the drive or outside it.
PrinterFileOutcome ReplaceDriveFile(const CPrinterTarget& target, const CString& strSource, const CString& strPath,
                                    const PrinterFileCheck& check = {}, const DatabaseCopyCheck& replacing = {});

// Uploads strSource to strRemotePath of a LAN target. With a staging path the
// file is first copied there once the printer is connected (StageFailed when
// it cannot be), and the copy is sent.
PrinterLinkResult PutPrinterFile(const CPrinterTarget& target, const CString& strSource, const CString& strRemotePath,
                                 const CString& strStagingPath = CString());

// The free bytes of a printer: of the drive's strDriveFolder for a drive
// target, the printer's answer to the free-space query for a LAN one.
PrinterLinkResult ReadPrinterFreeSpace(const CPrinterTarget& target, const CString& strDriveFolder,
                                       ULONGLONG& nFreeBytes);

// ---- Working copies ----

// Year, month, day, hour, minute and second of now without leading zeros, then
// "_temp.db" (9:05:07 on 3 February 2026: "202623957_temp.db").
CString MakeWorkingCopyName();
// The name, or "<stem>_<n>_temp.db" with the first n that gives a name no file
// in strFolder has (the fields of the name have no fixed width, so two
// moments can give one name, and a working copy may be open under it).
CString FreeWorkingCopyName(const CString& strFolder, const CString& strName);
