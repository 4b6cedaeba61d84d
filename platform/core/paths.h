// Windows-shaped paths on the host file system.
//
// Programs keep Windows-shaped paths ("X:\Database\Register.db", "\" separators). Every file
// function of the layer maps them with VafxMapPath, which is the one place that decides:
//   - "\" and "/" are the same separator; repeated separators count as one;
//   - "X:" (a letter and a colon) at the start names drive X of the drive table (drives.h):
//     "X:\rest" becomes "<root of X>/rest", with "." and ".." resolved inside the drive
//     (never above its root); a letter that names no drive fails (ERROR_PATH_NOT_FOUND);
//   - any other path is a host path: "\home\user\set\HaldurXG" is "/home/user/set/HaldurXG",
//     a relative path is relative to the current directory.
// The reverse, VafxWindowsPath, gives "X:\..." for a host path inside a drive's folder and
// otherwise the host path with "\" separators (so the program folder of a program in
// /opt/set/HaldurXG is "\opt\set\HaldurXG").
#pragma once

#include "core/cstring.h"

#include <string>

// Maps a Windows-shaped path to a host path. FALSE (and ERROR_PATH_NOT_FOUND, or
// ERROR_INVALID_NAME for an empty path) when it names no place.
bool VafxMapPath(const char* windowsPath, std::string& hostPath);
// The same; an empty text when the path names no place.
std::string VafxHostPath(const char* windowsPath);
// A host path in the programs' Windows shape.
CString VafxWindowsPath(const std::string& hostPath);
// A path as the user's system writes it, for the texts a person reads (messages, prompts,
// fields, progress lines): the host path of a Windows-shaped one ("\home\u\a.db" and
// "X:\a.db" read "/home/u/a.db" and "<root of X>/a.db"); one that names no place keeps its
// text with "/" separators. The thread's last error is left as it was.
CString VafxShownPath(const char* path);

// Windows wildcard matching ("*" any run, "?" one character), without regard to case;
// "*.*" matches every name, also one without a dot.
bool VafxMatchWildcard(const char* pattern, const char* name);
// Case-insensitive comparison of two names (UTF-8 aware).
bool VafxSameNameNoCase(const char* a, const char* b);

// Files held open by a database connection of this process. Windows refused to delete,
// move or overwrite such a file (ERROR_SHARING_VIOLATION); DeleteFile, MoveFile(Ex),
// CopyFile onto it and the file-operation kit honour the registry. Counted per canonical
// path; a path may be Windows-shaped or a host path.
void AfxRegisterOpenFile(const char* path);
void AfxUnregisterOpenFile(const char* path);
bool AfxIsFileOpen(const char* path);
