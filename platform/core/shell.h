// The shell: starting programs and opening documents (ShellExecute), and the user's
// special folders.
#pragma once

#include "core/cstring.h"
#include "core/handles.h"

#include <string>
#include <vector>

// ---- shell -----------------------------------------------------------------------------
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

// Verb NULL or "open". A link ("http:", "https:", "ftp:", "mailto:", "file:") or a document is
// handed to the opener (xdg-open, or the program named by VORNEL_XDG_OPEN); an executable
// file is started directly with lpParameters split into arguments as the Windows command
// line would be (no shell is involved in either case), in lpDirectory when given.
// Returns a value above 32 on success; SE_ERR_FNF (2) for a missing file, SE_ERR_PNF (3) for
// a missing folder, SE_ERR_NOASSOC (31) when no program opens that kind of document or the
// verb is not "open", SE_ERR_ACCESSDENIED (5) when the program cannot be started.
HINSTANCE ShellExecute(HWND hwnd, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters,
                       LPCTSTR lpDirectory, INT nShowCmd);
inline HINSTANCE ShellExecuteA(HWND h, LPCSTR o, LPCSTR f, LPCSTR p, LPCSTR d, INT s)
{
    return ShellExecute(h, o, f, p, d, s);
}

// Runs a desktop helper (xdg-email ...) named by args[0], a path or a name on PATH, with
// the further arguments, waits for it and returns its exit code; -1 when it cannot be
// started. What it prints goes nowhere (a helper that finds no program to hand over to
// prints a line for each one it tried); when it fails, one line of ours on stderr says so.
int VafxRunDesktopHelper(const std::vector<std::string>& args);

// ---- special folders -----------------------------------------------------------------------
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_WINDOWS 0x0024
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

// CSIDL_PERSONAL: the XDG documents folder when it exists, else ~/Documents when it exists,
// else $HOME. CSIDL_APPDATA and CSIDL_LOCAL_APPDATA: $XDG_DATA_HOME (~/.local/share).
// CSIDL_DESKTOP(DIRECTORY): the XDG desktop folder, else $HOME. CSIDL_PROFILE: $HOME.
HRESULT SHGetFolderPath(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPTSTR pszPath);
BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPTSTR lpszPath, int csidl, BOOL fCreate);
inline HRESULT SHGetFolderPathA(HWND h, int c, HANDLE t, DWORD f, LPSTR p) { return SHGetFolderPath(h, c, t, f, p); }
inline BOOL SHGetSpecialFolderPathA(HWND h, LPSTR p, int c, BOOL f) { return SHGetSpecialFolderPath(h, p, c, f); }
