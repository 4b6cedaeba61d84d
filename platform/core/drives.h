// Drives: the drive table, and the Win32 drive and volume functions over it.
//
// The drive table lists
//   1. the drives of the drive-table file named by the environment variable VORNEL_DRIVES
//      (read on every call, so tests may change it at any time), then
//   2. the mounted removable volumes (a block device whose /sys/block/<disk>/removable is 1,
//      found in /proc/self/mountinfo), with the free letters from D: on, in mount order.
// There is no C: unless the file names one.
//
// Drive-table file: one drive per line; blank lines and lines starting with "#" are ignored.
//     F=/path/to/folder;type=removable;serial=0101-0100;label=PRINTER
//   - the letter, "=", the folder that is the drive's root (absolute, or relative to the
//     file's own folder); then ";"-separated settings, all optional:
//   - type=removable|fixed|ramdisk|cdrom|remote   (default removable)
//   - serial=XXXX-XXXX or XXXXXXXX                (hexadecimal volume serial; default 0)
//   - label=TEXT                                  (volume label; default empty)
//   - fs=NAME                                     (file-system name; default FAT32)
//   - free=BYTES, total=BYTES                     (pretend free/total space, for tests;
//                                                  default: the folder's real figures)
//   A line "autodetect=no" leaves the removable volumes out (tests that need a fixed list).
//
// Removable volumes: the serial of a FAT volume is its UUID "XXXX-XXXX" read as hexadecimal
// (for NTFS the low 32 bits of its serial), the label its file-system label, the file system
// FAT32 for vfat, exFAT, NTFS, CDFS or UDF.
#pragma once

#include "core/cstring.h"

#include <string>
#include <vector>

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

#define FILE_CASE_SENSITIVE_SEARCH 0x00000001
#define FILE_CASE_PRESERVED_NAMES 0x00000002
#define FILE_UNICODE_ON_DISK 0x00000004

struct VafxDrive {
    char letter = 0;           // 'A'..'Z'
    std::string root;          // host folder
    UINT type = DRIVE_REMOVABLE;
    DWORD serial = 0;
    std::string label;
    std::string fileSystem = "FAT32";
    long long freeBytes = -1;   // -1: from the file system
    long long totalBytes = -1;  // -1: from the file system
};

std::vector<VafxDrive> VafxDriveTable();
bool VafxFindDrive(char letter, VafxDrive& out);

DWORD GetLogicalDrives();  // bit 0 = A:
// "D:\<NUL>F:\<NUL><NUL>"; returns the length without the last NUL, or the size needed.
DWORD GetLogicalDriveStrings(DWORD nBufferLength, LPSTR lpBuffer);
// lpRootPathName "F:\" (or "F:"); DRIVE_NO_ROOT_DIR for a letter that names no drive.
UINT GetDriveType(LPCTSTR lpRootPathName);
// Fails with ERROR_BAD_LENGTH when the label or the file-system name does not fit its buffer.
BOOL GetVolumeInformation(LPCTSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                          LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                          LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer,
                          DWORD nFileSystemNameSize);
// Any folder: of a drive ("F:\Database\") or a host folder; NULL is the current folder.
BOOL GetDiskFreeSpaceEx(LPCTSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                        ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes);

inline DWORD GetLogicalDriveStringsA(DWORD n, LPSTR b) { return GetLogicalDriveStrings(n, b); }
inline UINT GetDriveTypeA(LPCSTR r) { return GetDriveType(r); }
inline BOOL GetVolumeInformationA(LPCSTR r, LPSTR v, DWORD nv, LPDWORD s, LPDWORD m, LPDWORD f, LPSTR fs, DWORD nfs)
{
    return GetVolumeInformation(r, v, nv, s, m, f, fs, nfs);
}
inline BOOL GetDiskFreeSpaceExA(LPCSTR d, ULARGE_INTEGER* a, ULARGE_INTEGER* t, ULARGE_INTEGER* f)
{
    return GetDiskFreeSpaceEx(d, a, t, f);
}
