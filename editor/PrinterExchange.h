// The exchange of the printer database with a printer: the printer's USB drive
// and FTP area, the Temp folder with its working copies, and the open and save
// flows that the printer dialog runs.
//
// A printer on USB is a removable (or RAM-disk) drive whose volume serial,
// written "%04X-%04X", is its product code; its database is
// "X:\Database\Register.db". A printer on the LAN serves "/Database/Register.db"
// (read) and "/Ftpdir/Register.db" (written) by FTP with the printer login,
// which is a setting (PrinterLogin.h). The printer address is the drive letter
// for USB and the IPv4 address text for the LAN.
//
// Every operation that can fail shows its message box (owned by the owner
// window, caption string 201) before it returns FALSE.
#pragma once

#include "stdafx.h"

#include <functional>
#include <vector>

// Connection kinds, as the application object keeps them (m_nConnection).
#define PRINTER_CONNECTION_LAN 0
#define PRINTER_CONNECTION_USB 1

// A printer drive found by the drive scan.
struct PrinterDriveEntry {
    char chLetter = 0;
    CString strLabel;
    CString strProductCode;
};

// Whether a drive with this product code is wanted.
using DriveAcceptFn = std::function<bool(const CString& productCode)>;

// A message box of the printer link: string nText, caption string 201, OK
// and the icon given; owned by pOwner (none: the application's).
void ShowPrinterMessage(CWnd* pOwner, UINT nText, UINT nIcon = MB_ICONERROR);

// The program folder's "Temp" folder with its trailing backslash, created when
// missing. FALSE after string 206.
BOOL PrepareTempFolder(CWnd* pOwner, CString& strTempFolder);
// Deletes the files of the Temp folder; sub-folders stay, and so does a file
// that a database connection holds open (the working copy being edited).
void EmptyTempFolder(const CString& strTempFolder);
// Year, month, day, hour, minute and second of now without leading zeros, then
// "_temp.db" (9:05:07 on 3 February 2026: "202623957_temp.db").
CString MakeWorkingCopyName();

// Opens the printer's FTP area (passive, the printer login from the settings);
// NULL when the login is not configured or the connection fails, or the
// framework's CInternetException* is thrown. The caller closes the connection
// and the session and deletes the connection.
CFtpConnection* ConnectPrinterFtp(CInternetSession& session, const CString& strAddress);

// Volume serial (as product code) and label of the drive "X:\"; FALSE when the
// volume information cannot be read or the letter is not a letter.
BOOL ReadDriveProductCode(char chLetter, CString& strProductCode, CString& strLabel);
// The letters A to Z whose drive is removable or a RAM disk: the candidates.
std::vector<char> FindPrinterDriveLetters();
// The candidate drives whose product code the test accepts.
void FindPrinterDrives(const DriveAcceptFn& accept, std::vector<PrinterDriveEntry>& entries);

// Brings the printer's database into the Temp folder under the working-copy
// name (strings 193 and 208).
BOOL FetchPrinterDatabase(CWnd* pOwner, int nConnection, const CString& strAddress,
                          const CString& strTempFolder, const CString& strWorkingName);
// The free-space rule before a save: below 3 MiB warns (248) and goes on;
// unknown free space stops (247).
BOOL CheckPrinterFreeSpace(CWnd* pOwner, int nConnection, const CString& strAddress,
                           const CString& strDatabasePath);
// The format version ("PRAGMA user_version") of the database the printer holds
// now, read from a temporary copy that is deleted again. FALSE when no copy
// could be taken or read (strings 193 and 208).
BOOL ReadPrinterDatabaseVersion(CWnd* pOwner, int nConnection, const CString& strAddress,
                                const CString& strTempFolder, const CString& strWorkingName, int& nVersion);
// Sends the database. USB: written beside the printer's database, checked
// with "PRAGMA integrity_check" and only then put in its place, so a failed
// send leaves the printer's database as it was (strings 198, 246). LAN:
// staged as "Register.db" in the Temp folder and put to "/Ftpdir/Register.db"
// (strings 198, 193).
BOOL SendPrinterDatabase(CWnd* pOwner, int nConnection, const CString& strAddress,
                         const CString& strDatabasePath, const CString& strTempFolder);

// The open flow: Temp folder, a fresh working-copy name, the Temp folder
// emptied, the fetch. TRUE with the working copy's name.
BOOL RunOpenFlow(CWnd* pOwner, int nConnection, const CString& strAddress, CString& strWorkingName);
// The save flow for the database at strDatabasePath, whose format version is
// nDbVersion: Temp folder, the drive's database folder (USB, string 197), free
// space, the printer's version (string 257 when it is lower and not 0), send.
BOOL RunSaveFlow(CWnd* pOwner, int nConnection, const CString& strAddress, const CString& strDatabasePath,
                 int nDbVersion);
