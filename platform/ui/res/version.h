// Version resources of binaries. The build puts each binary's version block (the
// VERSIONINFO of its resource script, in the Windows byte layout) into the ELF
// section ".vornel_version"; these functions read it from any file by path.
#pragma once

#include "core/wintypes.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The size of the buffer GetFileVersionInfoA fills: the version block, then a table of
// the string values in UTF-8. 0 when the file is missing (ERROR_FILE_NOT_FOUND), is not
// an ELF binary (ERROR_RESOURCE_DATA_NOT_FOUND) or has no version block
// (ERROR_RESOURCE_TYPE_NOT_FOUND). `handle` (may be NULL) is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);

// Queries a block filled by GetFileVersionInfoA:
//   "\"                                  the VS_FIXEDFILEINFO (52 bytes);
//   "\VarFileInfo\Translation"           the language and code-page words (bytes);
//   "\StringFileInfo\<lang cp>\<name>"   the value as UTF-8 text; the length counts the
//                                        bytes with the terminating NUL.
// Names compare without regard to letter case.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);

inline DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle) { return GetFileVersionInfoSizeA(fileName, handle); }
inline BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data)
{
    return GetFileVersionInfoA(fileName, handle, size, data);
}
inline BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length)
{
    return VerQueryValueA(block, subBlock, buffer, length);
}
