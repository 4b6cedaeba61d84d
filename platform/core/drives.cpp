/*
 * Maps drive letters to host folders and answers Win32-style drive and volume queries from that
 * mapping. VafxDriveTable rebuilds the table on every call. It first reads the drive file named by
 * VORNEL_DRIVES, then adds removable volumes found in /proc/self/mountinfo. Letters stay unique,
 * and file entries keep theirs because they are added first. GetLogicalDrives, GetDriveType and
 * GetVolumeInformation count a drive only while its root is an existing directory.
 * GetDiskFreeSpaceEx maps the path with VafxMapPath and reads statvfs, then replaces those figures
 * with the table's pretend values when the path begins with a listed drive letter.
 */
#include "core/drives.h"
#include "core/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Returns an empty string when the text is all whitespace; otherwise the span from the first to
// the last non-blank, so "  F=x \r" gives "F=x".
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Each char goes through unsigned char first, because tolower on a negative char value is
// undefined.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

// An empty path is false without calling stat; stat follows links, so a link to a directory counts
// as a directory.
bool IsDir(const std::string& p)
{
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "0101-0100", "01010100" or a UUID: the 32-bit volume serial.
DWORD ParseSerial(const std::string& text)
{
    // Only hex digits are kept, so separators drop out: "0101-0100" becomes "01010100", which is
    // 0x01010100; no digits at all gives 0.
    std::string hex;
    for (char c : text)
        if (std::isxdigit((unsigned char)c))
            hex += c;
    // Sixteen digits keep the last eight ("0123456789ABCDEF" gives 0x89ABCDEF); any other longer
    // run, such as a 32-digit UUID, keeps its first eight.
    if (hex.size() == 16)  // NTFS: the low 32 bits
        hex = hex.substr(8);
    else if (hex.size() > 8)
        hex = hex.substr(0, 8);
    return hex.empty() ? 0 : (DWORD)std::strtoul(hex.c_str(), nullptr, 16);
}

// Matching ignores case; an empty or unknown name gives DRIVE_REMOVABLE, the same as VafxDrive's
// default.
UINT ParseType(const std::string& t)
{
    std::string s = Lower(t);
    if (s == "fixed")
        return DRIVE_FIXED;
    if (s == "ramdisk")
        return DRIVE_RAMDISK;
    if (s == "cdrom")
        return DRIVE_CDROM;
    if (s == "remote")
        return DRIVE_REMOTE;
    return DRIVE_REMOVABLE;
}

// A file that cannot be opened adds nothing and leaves autodetect as it was; an "autodetect=no"
// line anywhere in the file turns detection off.
void ReadDriveFile(const std::string& file, std::vector<VafxDrive>& out, bool& autodetect)
{
    std::ifstream in(file);
    if (!in)
        return;
    // The text before the last '/' of the file's path; with no slash it is empty, and relative
    // roots are then taken from ".".
    std::string base = file.substr(0, file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/'));
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (Lower(line) == "autodetect=no") {
            autodetect = false;
            continue;
        }
        // A drive line needs a letter, '=' and at least one more character, so "F=" alone is
        // skipped.
        if (line.size() < 3 || !std::isalpha((unsigned char)line[0]) || line[1] != '=')
            continue;
        VafxDrive d;
        d.letter = (char)std::toupper((unsigned char)line[0]);
        std::stringstream fields(line.substr(2));
        std::string field;
        bool first = true;
        while (std::getline(fields, field, ';')) {
            field = Trim(field);
            if (first) {
                first = false;
                d.root = field;
                // A relative root is joined to the file's folder: "F=media" in /etc/vornel/drives
                // gives /etc/vornel/media.
                if (!d.root.empty() && d.root[0] != '/')
                    d.root = (base.empty() ? std::string(".") : base) + "/" + d.root;
                continue;
            }
            size_t eq = field.find('=');
            if (eq == std::string::npos)
                continue;
            std::string key = Lower(Trim(field.substr(0, eq)));
            std::string value = Trim(field.substr(eq + 1));
            // Unknown keys are ignored and a repeated key overwrites the earlier one; free/total
            // text that is not a number parses as 0, not -1.
            if (key == "type")
                d.type = ParseType(value);
            else if (key == "serial")
                d.serial = ParseSerial(value);
            else if (key == "label")
                d.label = value;
            else if (key == "fs")
                d.fileSystem = value;
            else if (key == "free")
                d.freeBytes = std::strtoll(value.c_str(), nullptr, 10);
            else if (key == "total")
                d.totalBytes = std::strtoll(value.c_str(), nullptr, 10);
        }
        // Trailing slashes are dropped but "/" itself is kept: "/mnt/usb//" becomes "/mnt/usb".
        while (d.root.size() > 1 && d.root.back() == '/')
            d.root.pop_back();
        if (d.root.empty())
            continue;
        // When the file names a letter twice, the first line wins.
        bool taken = std::any_of(out.begin(), out.end(), [&](const VafxDrive& o) { return o.letter == d.letter; });
        if (!taken)
            out.push_back(d);
    }
}

// The first line, trimmed; empty when the file is missing or empty.
std::string ReadLine(const std::string& file)
{
    std::ifstream in(file);
    std::string s;
    std::getline(in, s);
    return Trim(s);
}

// "\040" (mountinfo) and "\x20" (udev link names) escapes.
std::string Unescape(const std::string& s)
{
    // A backslash not followed by two hex digits after 'x' or by three decimal digits is copied as
    // it is; "\040" is read as octal, which is 32, a space.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit((unsigned char)s[i + 2]) &&
            std::isxdigit((unsigned char)s[i + 3])) {
            out += (char)std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16);
            i += 3;
        } else if (s[i] == '\\' && i + 3 < s.size() && std::isdigit((unsigned char)s[i + 1]) &&
                   std::isdigit((unsigned char)s[i + 2]) && std::isdigit((unsigned char)s[i + 3])) {
            out += (char)std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8);
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The sysfs link resolves to the device's folder. A partition's folder holds a "partition" file
// and sits inside its disk's folder, so the disk's "removable" flag is read (sdb1 reads sdb's). An
// unreadable flag reads as "" and gives false.
bool IsRemovableDevice(unsigned maj, unsigned min)
{
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", maj, min);
    char* real = realpath(link, nullptr);
    if (!real)
        return false;
    std::string dir(real);
    free(real);
    struct stat st;
    if (stat((dir + "/partition").c_str(), &st) == 0)
        dir = dir.substr(0, dir.find_last_of('/'));
    return ReadLine(dir + "/removable") == "1";
}

// The name of the link in `folder` that points to device maj:min.
std::string LinkNameFor(const char* folder, unsigned maj, unsigned min)
{
    // stat follows each link to its device node; the first link that matches maj:min wins, and a
    // missing folder gives "".
    DIR* d = opendir(folder);
    if (!d)
        return std::string();
    std::string found;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        struct stat st;
        std::string p = std::string(folder) + "/" + e->d_name;
        if (stat(p.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && major(st.st_rdev) == maj && minor(st.st_rdev) == min) {
            found = Unescape(e->d_name);
            break;
        }
    }
    closedir(d);
    return found;
}

// Turns a mountinfo file-system type into the name shown to callers; other types are upper-cased,
// so "ext4" gives "EXT4".
std::string FileSystemName(const std::string& fstype)
{
    if (fstype == "vfat")
        return "FAT32";
    if (fstype == "msdos")
        return "FAT";
    if (fstype == "exfat")
        return "exFAT";
    if (fstype == "ntfs" || fstype == "ntfs3" || fstype == "fuseblk")
        return "NTFS";
    if (fstype == "iso9660")
        return "CDFS";
    if (fstype == "udf")
        return "UDF";
    std::string up = fstype;
    for (char& c : up)
        c = (char)std::toupper((unsigned char)c);
    return up;
}

// In each mountinfo line, field 2 is major:minor and field 4 is the mount point; after the lone
// "-" come the file-system type and the source.
void AddRemovableVolumes(std::vector<VafxDrive>& out)
{
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    std::set<std::pair<unsigned, unsigned>> seen;
    std::vector<VafxDrive> found;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string w;
        while (fields >> w)
            f.push_back(w);
        auto dash = std::find(f.begin(), f.end(), std::string("-"));
        // The "-" must have at least the type and the source after it.
        if (f.size() < 5 || dash == f.end() || f.end() - dash < 3)
            continue;
        unsigned maj = 0, min = 0;
        // Major 0 marks a mount with no block device behind it, such as tmpfs or proc, so it is
        // skipped.
        if (std::sscanf(f[2].c_str(), "%u:%u", &maj, &min) != 2 || maj == 0)
            continue;
        // A device mounted at several places appears once, under its first removable mount point
        // in mount order.
        if (seen.count({maj, min}))
            continue;
        if (!IsRemovableDevice(maj, min))
            continue;
        seen.insert({maj, min});
        std::string fstype = *(dash + 1);
        VafxDrive d;
        d.root = Unescape(f[4]);
        d.type = (fstype == "iso9660" || fstype == "udf") ? DRIVE_CDROM : DRIVE_REMOVABLE;
        d.fileSystem = FileSystemName(fstype);
        d.serial = ParseSerial(LinkNameFor("/dev/disk/by-uuid", maj, min));
        d.label = LinkNameFor("/dev/disk/by-label", maj, min);
        found.push_back(d);
    }
    // Letters are handed out from D: in mount order, skipping any the file took: with D and F
    // taken, two volumes get E and G. Volumes left after Z are dropped.
    char letter = 'D';
    for (VafxDrive& d : found) {
        while (letter <= 'Z' &&
               std::any_of(out.begin(), out.end(), [&](const VafxDrive& o) { return o.letter == letter; }))
            ++letter;
        if (letter > 'Z')
            break;
        d.letter = letter++;
        out.push_back(d);
    }
}

// "F:", "F:\" or "F:/": the letter; 0 for anything else.
char RootLetter(LPCTSTR root)
{
    // Accepts only "X:", "X:\" or "X:/"; a lower-case letter is returned upper-cased, and
    // "F:\data" gives 0.
    if (!root || !std::isalpha((unsigned char)root[0]) || root[1] != ':')
        return 0;
    if (root[2] && !((root[2] == '\\' || root[2] == '/') && root[3] == '\0'))
        return 0;
    return (char)std::toupper((unsigned char)root[0]);
}

// A null out-pointer is skipped, so callers may ask for any subset of the three figures.
void Put(ULARGE_INTEGER* p, unsigned long long v)
{
    if (p)
        p->QuadPart = v;
}

} // namespace

// The file and mountinfo are read again on each call, so every query sees current mounts and any
// change to the environment variable.
std::vector<VafxDrive> VafxDriveTable()
{
    std::vector<VafxDrive> out;
    bool autodetect = true;
    const char* file = std::getenv("VORNEL_DRIVES");
    if (file && *file)
        ReadDriveFile(file, out, autodetect);
    if (autodetect)
        AddRemovableVolumes(out);
    std::sort(out.begin(), out.end(), [](const VafxDrive& a, const VafxDrive& b) { return a.letter < b.letter; });
    return out;
}

// The letter is compared case-insensitively; result is left untouched when no drive has the
// letter.
bool VafxFindDrive(char letter, VafxDrive& result)
{
    letter = (char)std::toupper((unsigned char)letter);
    for (const VafxDrive& d : VafxDriveTable())
        if (d.letter == letter) {
            result = d;
            return true;
        }
    return false;
}

// A drive whose root folder is gone is left out; drives D and F give bits 3 and 5, which is 0x28.
DWORD GetLogicalDrives()
{
    DWORD mask = 0;
    for (const VafxDrive& d : VafxDriveTable())
        if (IsDir(d.root))
            mask |= 1u << (d.letter - 'A');
    return mask;
}

// Drives D and F build "D:\", NUL, "F:\", NUL, which is 8 chars; 9 are needed for the final NUL,
// and 8 is returned when they fit.
DWORD GetLogicalDriveStrings(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string all;
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i)) {
            all += (char)('A' + i);
            all += ":\\";
            all += '\0';
        }
    DWORD needed = (DWORD)all.size() + 1;
    // A null or short buffer gets nothing written, and the return is the full size needed,
    // including the last NUL.
    if (!lpBuffer || nBufferLength < needed)
        return needed;
    std::memcpy(lpBuffer, all.data(), all.size());
    lpBuffer[all.size()] = '\0';
    return (DWORD)all.size();
}

// Null, "\" and "/" report the current drive's root as fixed; anything else must name a listed
// drive whose folder exists.
UINT GetDriveType(LPCTSTR lpRootPathName)
{
    if (!lpRootPathName)
        return DRIVE_FIXED;
    if (std::strcmp(lpRootPathName, "\\") == 0 || std::strcmp(lpRootPathName, "/") == 0)
        return DRIVE_FIXED;
    char letter = RootLetter(lpRootPathName);
    VafxDrive d;
    if (!letter || !VafxFindDrive(letter, d) || !IsDir(d.root))
        return DRIVE_NO_ROOT_DIR;
    return d.type;
}

// Errors are checked in this order: a bad root name, a missing drive or folder, then buffer sizes.
// Both buffers are checked before either is written, so a failure writes nothing. Sizes count the
// NUL: a label "PRINTER" needs 8.
BOOL GetVolumeInformation(LPCTSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                          LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                          LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize)
{
    char letter = RootLetter(lpRootPathName);
    VafxDrive d;
    if (!letter) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (!VafxFindDrive(letter, d) || !IsDir(d.root)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if ((lpVolumeNameBuffer && d.label.size() + 1 > nVolumeNameSize) ||
        (lpFileSystemNameBuffer && d.fileSystem.size() + 1 > nFileSystemNameSize)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (lpVolumeNameBuffer)
        std::memcpy(lpVolumeNameBuffer, d.label.c_str(), d.label.size() + 1);
    if (lpFileSystemNameBuffer)
        std::memcpy(lpFileSystemNameBuffer, d.fileSystem.c_str(), d.fileSystem.size() + 1);
    if (lpVolumeSerialNumber)
        *lpVolumeSerialNumber = d.serial;
    // These two values are fixed and are not read from the host file system.
    if (lpMaximumComponentLength)
        *lpMaximumComponentLength = 255;
    if (lpFileSystemFlags)
        *lpFileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    return TRUE;
}

// Null or empty means the current folder. A failed VafxMapPath returns FALSE with no last error
// set here.
BOOL GetDiskFreeSpaceEx(LPCTSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                        ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes)
{
    std::string host = ".";
    if (lpDirectoryName && *lpDirectoryName && !VafxMapPath(lpDirectoryName, host))
        return FALSE;
    struct statvfs vfs;
    if (!IsDir(host) || statvfs(host.c_str(), &vfs) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Figures are block counts times the fragment size: f_bavail 1000 with f_frsize 4096 gives
    // 4,096,000 bytes.
    unsigned long long avail = (unsigned long long)vfs.f_bavail * vfs.f_frsize;
    unsigned long long total = (unsigned long long)vfs.f_blocks * vfs.f_frsize;
    unsigned long long freeAll = (unsigned long long)vfs.f_bfree * vfs.f_frsize;
    VafxDrive d;
    // The override applies only when the name starts with a letter and ':' and that letter is in
    // the table; a pretend free figure sets both the caller's and the total free bytes.
    if (lpDirectoryName && std::isalpha((unsigned char)lpDirectoryName[0]) && lpDirectoryName[1] == ':' &&
        VafxFindDrive(lpDirectoryName[0], d)) {
        if (d.freeBytes >= 0)
            avail = freeAll = (unsigned long long)d.freeBytes;
        if (d.totalBytes >= 0)
            total = (unsigned long long)d.totalBytes;
    }
    Put(lpFreeBytesAvailableToCaller, avail);
    Put(lpTotalNumberOfBytes, total);
    Put(lpTotalNumberOfFreeBytes, freeAll);
    return TRUE;
}
