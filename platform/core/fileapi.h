// Win32 file and folder functions over Windows-shaped paths (paths.h).
//
// Paths that a function returns (GetCurrentDirectory, GetTempPath, GetFullPathName ...) are
// in the programs' Windows shape (VafxWindowsPath). Failures set GetLastError as Windows did.
// A file is read-only (FILE_ATTRIBUTE_READONLY) when its owner may not write it; like on
// Windows, DeleteFile of a read-only file fails with ERROR_ACCESS_DENIED.
#pragma once

#include "core/datetime.h"
#include "core/handles.h"

#include <cstdio>
#include <sys/stat.h>

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATA WIN32_FIND_DATAA;
typedef WIN32_FIND_DATA* LPWIN32_FIND_DATA;
typedef WIN32_FIND_DATA* LPWIN32_FIND_DATAA;

BOOL CreateDirectory(LPCTSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectory(LPCTSTR lpPathName);
BOOL DeleteFile(LPCTSTR lpFileName);
// CopyFile and MoveFile(Ex) write at their new name as every writer does: they ask the rule
// for replacing a file (core/besidefile.h) and work only in the folder its check held; a
// copy is made whole beside the name and renamed over it. The file copied must be a regular
// one (else ERROR_ACCESS_DENIED). A file replaced keeps its owner, group and permission bits:
// a copy, or a moved file of the user's own, takes the group and bits of the user's own file,
// and another user's file gets the data in place (a moved file that is not the user's own is
// copied, then removed). A copy at a new name takes the source's bits under the umask.
BOOL CopyFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, BOOL bFailIfExists);
BOOL MoveFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName);
BOOL MoveFileEx(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, DWORD dwFlags);
DWORD GetFileAttributes(LPCTSTR lpFileName);
BOOL SetFileAttributes(LPCTSTR lpFileName, DWORD dwFileAttributes);
// The user's own temporary folder, "Temp" below the runtime folder (runtimefolder.h), made
// when missing.
DWORD GetTempPath(DWORD nBufferLength, LPTSTR lpBuffer);
UINT GetTempFileName(LPCTSTR lpPathName, LPCTSTR lpPrefixString, UINT uUnique, LPTSTR lpTempFileName);
DWORD GetCurrentDirectory(DWORD nBufferLength, LPTSTR lpBuffer);
BOOL SetCurrentDirectory(LPCTSTR lpPathName);
DWORD GetFullPathName(LPCTSTR lpFileName, DWORD nBufferLength, LPTSTR lpBuffer, LPTSTR* lpFilePart);
BOOL PathFileExists(LPCTSTR pszPath);
BOOL PathIsDirectory(LPCTSTR pszPath);

// The Win32 error for a failed host call (errno); for ENOENT, ERROR_PATH_NOT_FOUND when
// the folder of hostPath is missing too, else ERROR_FILE_NOT_FOUND.
DWORD VafxWin32Error(int err, const char* hostPath = nullptr);
// A path's attributes from the host's stat; INVALID_FILE_ATTRIBUTES when it is missing.
DWORD VafxHostAttributes(const char* hostPath);

// Pattern: a folder and a name that may hold "*" and "?" (matched without regard to case).
// "." and ".." are listed when the pattern matches them; names come sorted.
HANDLE FindFirstFile(LPCTSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

inline BOOL CreateDirectoryA(LPCSTR p, LPSECURITY_ATTRIBUTES sa) { return CreateDirectory(p, sa); }
inline BOOL RemoveDirectoryA(LPCSTR p) { return RemoveDirectory(p); }
inline BOOL DeleteFileA(LPCSTR p) { return DeleteFile(p); }
inline BOOL CopyFileA(LPCSTR a, LPCSTR b, BOOL f) { return CopyFile(a, b, f); }
inline BOOL MoveFileA(LPCSTR a, LPCSTR b) { return MoveFile(a, b); }
inline BOOL MoveFileExA(LPCSTR a, LPCSTR b, DWORD f) { return MoveFileEx(a, b, f); }
inline DWORD GetFileAttributesA(LPCSTR p) { return GetFileAttributes(p); }
inline BOOL SetFileAttributesA(LPCSTR p, DWORD a) { return SetFileAttributes(p, a); }
inline DWORD GetTempPathA(DWORD n, LPSTR b) { return GetTempPath(n, b); }
inline UINT GetTempFileNameA(LPCSTR p, LPCSTR x, UINT u, LPSTR b) { return GetTempFileName(p, x, u, b); }
inline DWORD GetCurrentDirectoryA(DWORD n, LPSTR b) { return GetCurrentDirectory(n, b); }
inline BOOL SetCurrentDirectoryA(LPCSTR p) { return SetCurrentDirectory(p); }
inline DWORD GetFullPathNameA(LPCSTR f, DWORD n, LPSTR b, LPSTR* p) { return GetFullPathName(f, n, b, p); }
inline BOOL PathFileExistsA(LPCSTR p) { return PathFileExists(p); }
inline HANDLE FindFirstFileA(LPCSTR p, LPWIN32_FIND_DATAA d) { return FindFirstFile(p, d); }
inline BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA d) { return FindNextFile(h, d); }

// ---- the C run-time's file functions, with Windows-shaped paths -----------------------
// _stat fills the host's struct stat (st_mode, st_size, st_mtime ...); the _S_IF* and
// access-mode values are the same on both systems.
struct _stat : public ::stat {};
struct _stat64 : public ::stat {};
struct _stati64 : public ::stat {};
int _stat(const char* path, struct _stat* buffer);
int _stat64(const char* path, struct _stat64* buffer);
int _stati64(const char* path, struct _stati64* buffer);
#define _S_IFMT S_IFMT
#define _S_IFDIR S_IFDIR
#define _S_IFREG S_IFREG
#define _S_IREAD S_IRUSR
#define _S_IWRITE S_IWUSR
// mode 0 exists, 2 writable, 4 readable, 6 both.
int _access(const char* path, int mode);
int _mkdir(const char* path);
int _rmdir(const char* path);
int _unlink(const char* path);
int _chdir(const char* path);
// fopen with a Windows-shaped path; a "t" or "b" in the mode is accepted (no CR LF
// translation: use CStdioFile for text files). A mode that writes asks the rule for
// replacing a file first and opens the file where its check reached (core/besidefile.h).
FILE* _tfopen(const char* path, const char* mode);
int fopen_s(FILE** stream, const char* path, const char* mode);
#define _taccess _access
#define _tstat _stat
#define _tmkdir _mkdir
#define _trmdir _rmdir
#define _tunlink _unlink
#define _tchdir _chdir
