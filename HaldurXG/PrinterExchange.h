// The exchange of the printer database with a printer: the printer's USB drive
// and FTP area, the Temp folder with its working copies, and the open and save
// flows that the printer dialog runs.
//
// The printer link itself (drives, FTP, checked replacement) is shared
// (PrinterLink.h); this is the editor's use of it: "Database/Register.db"
// read from the drive or the FTP area, "/Ftpdir/Register.db" written over the
// LAN, the free-space and version rules, and the editor's messages.
//
// Every operation that can fail shows its message box (owned by the owner
// window, caption string 201) before it returns FALSE.
#pragma once

#include "stdafx.h"

#include "PrinterLink.h"

#include "sqlite/DatabaseCopy.h"

#include <optional>

// A message box of the program: the text given (or string nText), caption
// string 201, OK and the icon given; owned by pOwner (none: the application's).
void ShowProgramMessage(CWnd* pOwner, const CString& strText, UINT nIcon = MB_ICONERROR);
void ShowProgramMessage(CWnd* pOwner, UINT nText, UINT nIcon = MB_ICONERROR);
// String nFormat with its one %s replaced by strArg.
CString FormatString(UINT nFormat, const CString& strArg);
// What a database error on the file strName means to the user: in use by another
// program (302) when it stayed locked past the busy time-out, else not a valid
// database (195: damaged, or a value over the bounds of a file from outside).
CString DatabaseFileErrorText(const CppSQLite3Exception& e, const CString& strName);

// The Temp folder with its trailing backslash: the user's own folder of the
// editor's working copies (GetUserTempFolder), which no other user or copy of
// the program empties.
CString GetTempFolderPath();
// The Temp folder's path, created when missing. FALSE after string 206.
BOOL PrepareTempFolder(CWnd* pOwner, CString& strTempFolder);
// Opens a connection on a working copy: its file came from outside (a printer, a
// user's file), so its values are bounded (kOutsideValueLimit). Its statements get no
// time bound per step, which long jobs on large tables (clearing the references to
// deleted rows across a table of millions) would outrun; the work bound of every
// connection stays.
void OpenWorkingCopy(CppSQLite3DB& db, const CString& strPath);
// Deletes the files of the Temp folder; sub-folders stay, and so does a file
// that a database connection holds open (the working copy being edited).
void EmptyTempFolder(const CString& strTempFolder);
// Brings the printer's database into the Temp folder under the working-copy
// name (strings 193 and 208; 244 for a database SQLite cannot read whole, 302
// when another program holds it): nothing after the message, else the stamp of a
// drive's database, read within the fetch's own wait for the file (not valid for a LAN
// printer's).
std::optional<DatabaseFileStamp> FetchPrinterDatabase(CWnd* pOwner, const CPrinterTarget& target,
                                                      const CString& strTempFolder, const CString& strWorkingName);
// The free-space rule before a save: below 3 MiB warns (248) and goes on;
// unknown free space stops (247).
BOOL CheckPrinterFreeSpace(CWnd* pOwner, const CPrinterTarget& target,
                           const CString& strDatabasePath);
// The format version ("PRAGMA user_version") of the database the printer holds
// now, read from a temporary copy that is deleted again. FALSE when no copy
// could be taken or read (strings 193 and 208).
BOOL ReadPrinterDatabaseVersion(CWnd* pOwner, const CPrinterTarget& target,
                                const CString& strTempFolder, const CString& strWorkingName, int& nVersion);
// Sends the database. USB: written beside the printer's database, checked
// with "PRAGMA integrity_check" and only then put in its place, so a failed
// send leaves the printer's database as it was (strings 198, 246; 198 with the
// full disk named); a printer's database another program changed since this
// working copy knew it is replaced only after string 310 (ReplaceAskingFirst). LAN:
// staged as "Register.db" in the Temp folder and put to "/Ftpdir/Register.db"
// (strings 198, 193).
BOOL SendPrinterDatabase(CWnd* pOwner, const CPrinterTarget& target,
                         const CString& strDatabasePath, const CString& strTempFolder);

// The open flow: Temp folder, a fresh working-copy name, the Temp folder
// emptied, the fetch. TRUE with the working copy's name.
BOOL RunOpenFlow(CWnd* pOwner, const CPrinterTarget& target, CString& strWorkingName);
// The save flow for the database at strDatabasePath, whose format version is
// nDbVersion: Temp folder, the drive's database folder (USB, string 197), free
// space, the printer's version (string 257 when it is lower and not 0), send.
BOOL RunSaveFlow(CWnd* pOwner, const CPrinterTarget& target, const CString& strDatabasePath,
                 int nDbVersion);

// ---- files another program may change ----
//
// Each working copy remembers the stamps of the files it was read from or written
// to (the opened file, the printer drive's database); a save or send onto one of
// them asks first when another program has changed the file since. The file is
// looked at while the save or send holds its lock, so a commit it waited for counts;
// what the save or send wrote is read before it lets the lock go, so a commit that
// waited for it counts too.

// What a save or send onto a file does, given the stamp it expects (the file as this
// working copy last read or wrote it, or as the user agreed to replace it; none:
// never) and its stamp now.
enum class ReplaceStep { Replace, Ask };
ReplaceStep DecideReplace(const DatabaseFileStamp* pKnown, const DatabaseFileStamp& now);
// The copy of a save or send, given the check to ask while it holds the file.
using CheckedCopy = std::function<DatabaseCopyResult(const DatabaseCopyCheck& check)>;
// The rounds of a save or send onto a file another program may change: `copy` runs with
// a check that declines the file when DecideReplace asks; then (the copy over, no lock
// held) `ask` puts the question, and on Yes the copy runs again, expecting the file as it
// was seen when asking (so a file that moved since is asked about again). The copy's
// result, or Declined after No.
DatabaseCopyResult ReplaceRounds(const DatabaseFileStamp* pKnown, const CheckedCopy& copy,
                                 const std::function<bool()>& ask);
// Keeps strFile's stamp as the working copy strWorkPath knows it.
void RememberFileStamp(const CString& strWorkPath, const CString& strFile, const DatabaseFileStamp& stamp);
// The copy of a save or send as ReplaceAskingFirst runs it, with the check: its outcome
// holds the stamp of what it wrote, read before it let the file go (DatabaseCopyOutcome).
using ReplacingCopy = std::function<DatabaseCopyOutcome(const DatabaseCopyCheck& check)>;
// ReplaceRounds for the working copy strWorkPath replacing strFile (its name strName in
// string 310); after a copy that ended Ok the stamp of what it wrote is remembered.
DatabaseCopyResult ReplaceAskingFirst(CWnd* pOwner, const CString& strWorkPath, const CString& strFile,
                                      const CString& strName, const ReplacingCopy& copy);
