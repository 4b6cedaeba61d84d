// Helpers the programs share: the Windows version code, the thread language, the program
// folder, the single-instance rule, the minimised look and opening the program's guide.
#pragma once

#include "vafx.h"

#include <memory>

// 0 unknown or older than Windows 2000, 1 Windows 2000, 2 XP, 3 XP x64, 4 Server 2003,
// 5/6 Vista (x64), 7/8 Server 2008 (x64), 9/10 7 or Server 2008 R2 (x64),
// 254/255 anything newer (x64).
unsigned int GetWindowsVersionCode();

// Sets the calling thread's language to Italian (1040), so that every resource loads in
// Italian: the user-interface language from Windows Vista on (version code 5 or more), the
// thread locale on older systems. Every thread of a program calls it first.
void SetThreadLanguage();

// The folder of the running program's file (its path however long, cut before the last
// "\"), without a trailing "\". FALSE, with `folder` empty, when the path cannot be read
// or holds no "\".
BOOL ReadProgramFolder(CString& folder);
// The same folder, empty when it cannot be read.
CString ProgramFolder();

// The end of a program's start-up: `dialog` becomes the application's main window and runs
// modally, the program's only main loop; once it has ended the user-interface threads still
// running (the tool windows) end, it is no longer the main window and is freed, its
// destructors run while the framework still stands. Returns FALSE,
// InitInstance's answer, so that the program ends with the dialog.
BOOL RunMainDialog(CWinApp* app, std::unique_ptr<CDialog> dialog);

// When another instance holds the mutex `name`, broadcasts `message` and ends the process
// with exit code 0. The mutex stays held for the life of the process. When it cannot be
// taken for another reason (its lock file cannot be opened, the runtime folder is missing,
// the file system has no locks), a line on stderr says so and the program starts.
void EnforceSingleInstance(LPCTSTR name, UINT message);

// The main window's minimised look: when `wnd` is iconic, erases the icon background and
// draws `icon` centred in the client area, then returns TRUE; FALSE otherwise.
BOOL DrawIconWhenMinimized(CWnd* wnd, CDC& dc, HICON icon);

// The texts a program shows when its guide does not open, by the answer of ShellExecute.
struct GuideErrorTexts {
    UINT outOfResources;   // 0
    UINT fileNotFound;     // SE_ERR_FNF
    UINT pathNotFound;     // SE_ERR_PNF
    UINT accessDenied;     // SE_ERR_ACCESSDENIED
    UINT outOfMemory;      // SE_ERR_OOM
    UINT assocIncomplete;  // SE_ERR_ASSOCINCOMPLETE
    UINT noAssociation;    // SE_ERR_NOASSOC
    UINT libraryNotFound;  // SE_ERR_DLLNOTFOUND
    UINT other;            // any other failure
    UINT caption;
};

// Opens the guide named by string `guideName` in `folder`; when it does not open, says why
// in an error box of `owner`.
void OpenGuide(CWnd* owner, const CString& folder, UINT guideName, const GuideErrorTexts& texts);

// The folder where `program` keeps its working files for this user: "<program>\Temp" below
// the user's runtime folder (docs/layer.md), made with its parents when missing, the user's
// only (VafxUserFolder); without a trailing backslash. Two users of one installation, or two
// copies started with different runtime folders, never share it, so emptying it never
// touches another's files.
CString GetUserTempFolder(LPCTSTR program);
