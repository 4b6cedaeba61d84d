#include "core/fileapi.h"
#include "core/besidefile.h"
#include "core/object.h"
#include "core/paths.h"
#include "core/runtimefolder.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool Map(LPCTSTR path, std::string& host)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return VafxMapPath(path, host);
}

std::string ParentOf(const std::string& p)
{
    std::string s = p;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    size_t i = s.find_last_of('/');
    if (i == std::string::npos)
        return ".";
    return i == 0 ? "/" : s.substr(0, i);
}

bool StatPath(const std::string& host, struct stat& st) { return stat(host.c_str(), &st) == 0; }

bool Fail(DWORD err)
{
    SetLastError(err);
    return false;
}

bool FailErrno(int err, const std::string& host) { return Fail(VafxWin32Error(err, host.c_str())); }

bool IsReadOnly(const struct stat& st) { return !VafxOwnerMayWrite(st); }

// Copies the file `from` to a new file beside the checked name `to`, then puts it in place:
// a reader never sees a half-written target. Keeps the source's time of last write; a new
// name takes the source's permissions under the umask, a file of the user's own keeps its
// group and bits (core/besidefile.h), and another user's file is written in place, keeping
// its owner. Every step on the target's side is taken in the folder its check held.
bool CopyData(const std::string& from, const VafxCheckedName& to, bool replace)
{
    // Never waits on a FIFO: only a regular file is copied.
    int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return FailErrno(errno, from);
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(in, F_SETFL, 0) != 0) {
        close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (replace && VafxOthersFileAt(to.folder, to.name)) {
        const int err = VafxCopyIntoCheckedFile(in, to);
        close(in);
        return err ? FailErrno(err, to.path) : true;
    }
    std::string tmp;
    int out = VafxCreateBesideFileAt(to.folder, to.name, tmp, st.st_mode & 0777);
    if (out < 0) {
        int err = errno;
        close(in);
        return FailErrno(err, to.path);
    }
    int err = VafxCopyFileData(in, out);
    close(in);
    // The copy (flushed to the disk) stays held until it is in place or gone.
    if (!err && (replace ? renameat(to.folder, tmp.c_str(), to.folder, to.name.c_str())
                         : VafxRenameNoReplaceAt(to.folder, tmp, to.folder, to.name)) != 0)
        err = errno;
    if (err)
        unlinkat(to.folder, tmp.c_str(), 0);
    close(out);
    if (err) {
        if (err == EEXIST)
            return Fail(ERROR_FILE_EXISTS);
        return FailErrno(err, to.path);
    }
    return true;
}

// May an existing target that passed the rule for replacing a file be replaced? Not while
// a database connection holds it open.
bool CheckReplaceable(const std::string& host)
{
    if (AfxIsFileOpen(host.c_str()))
        return Fail(ERROR_SHARING_VIOLATION);
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Gives the file `path`, about to be moved over the file `replaced` describes, that file's
// group and bits. False when they cannot be given (the file is not the user's own, or not
// readable), the file then as it was.
bool TakePermissionsOf(const std::string& path, const struct stat& replaced)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0)
        return false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return false;
    }
    const bool taken = VafxTakePermissions(fd, replaced) == 0;
    if (!taken && fchown(fd, (uid_t)-1, st.st_gid) == 0)
        fchmod(fd, st.st_mode & 07777);
    close(fd);
    return taken;
}

// Gives the file `path` back the group and bits it had (`had`) before TakePermissionsOf, when
// it is still that file: a move that failed leaves the moved file as it was.
void GivePermissionsBack(const std::string& path, const struct stat& had)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0)
        return;
    // The group first: a change of group may clear the set-group-ID bit the bits put back.
    if (fstat(fd, &st) == 0 && SameFile(st, had) && fchown(fd, (uid_t)-1, had.st_gid) == 0)
        fchmod(fd, had.st_mode & 07777);
    close(fd);
}

bool MoveImpl(LPCTSTR from, LPCTSTR to, bool replace, bool copyAllowed)
{
    std::string src, dst;
    if (!Map(from, src) || !Map(to, dst))
        return false;
    struct stat ss;
    if (lstat(src.c_str(), &ss) != 0)
        return FailErrno(errno, src);
    if (!S_ISDIR(ss.st_mode) && AfxIsFileOpen(src.c_str()))
        return Fail(ERROR_SHARING_VIOLATION);
    // The new name is a writer's: the rule for replacing a file, and the move made into the
    // folder its check held. A move that does not replace finds a name that holds anything
    // taken.
    struct stat ds;
    const bool named = lstat(dst.c_str(), &ds) == 0;
    VafxCheckedName target;
    if (VafxCheckReplacedFile(dst, target) != 0) {
        const int err = errno;
        if (named && !replace)
            return Fail(ERROR_ALREADY_EXISTS);
        return FailErrno(err, dst);
    }
    bool exists = target.exists && fstatat(target.folder, target.name.c_str(), &ds, AT_SYMLINK_NOFOLLOW) == 0;
    bool sameFile = exists && SameFile(ss, ds);  // a change of case on a case-blind volume
    // Whether the moved file took the replaced file's group and bits, which a failure gives
    // back: a move that fails leaves the moved file as it was.
    bool took = false;
    const auto failed = [&](bool result) {
        if (took)
            GivePermissionsBack(src, ss);
        return result;
    };
    if (exists && !sameFile) {
        if (!replace || S_ISDIR(ss.st_mode))
            return Fail(ERROR_ALREADY_EXISTS);
        if (!CheckReplaceable(target.path))
            return false;
        // The file replaced keeps its owner, group and bits: another user's is written in
        // place, and the moved file takes those of the user's own (before its rename, so
        // that it never lies open to others under the name), or is copied where it cannot
        // (not the user's own file).
        if (VafxOthersFileAt(target.folder, target.name) || !(took = TakePermissionsOf(src, ds))) {
            if (!CopyData(src, target, true))
                return false;
            return unlink(src.c_str()) == 0 || FailErrno(errno, src);
        }
    }
    int rc = (replace || sameFile) ? renameat(AT_FDCWD, src.c_str(), target.folder, target.name.c_str())
                                   : VafxRenameNoReplaceAt(AT_FDCWD, src, target.folder, target.name);
    if (rc == 0)
        return true;
    int err = errno;
    if (err == EEXIST || err == ENOTEMPTY)
        return failed(Fail(ERROR_ALREADY_EXISTS));
    if (err != EXDEV)
        return failed(FailErrno(err, target.path));
    if (!copyAllowed || S_ISDIR(ss.st_mode))
        return failed(Fail(ERROR_NOT_SAME_DEVICE));
    if (!CopyData(src, target, replace))
        return failed(false);
    if (unlink(src.c_str()) != 0)
        return failed(FailErrno(errno, src));
    return true;
}

// A find handle: the matching entries of one folder.
struct FindObject : VafxKernelObject {
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

void FillFindData(const std::string& host, const char* name, WIN32_FIND_DATA& d)
{
    std::memset(&d, 0, sizeof d);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0)
        std::memset(&st, 0, sizeof st);
    d.dwFileAttributes = VafxHostAttributes(host.c_str());
    if (d.dwFileAttributes == INVALID_FILE_ATTRIBUTES)
        d.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    d.ftLastWriteTime = VafxUnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    d.ftCreationTime = d.ftLastWriteTime;
    d.ftLastAccessTime = VafxUnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
    d.nFileSizeHigh = (DWORD)(size >> 32);
    d.nFileSizeLow = (DWORD)(size & 0xFFFFFFFFu);
    VafxCopyText(d.cFileName, sizeof d.cFileName, name);
}

bool IsDriveRoot(const std::string& folder)
{
    return folder.size() >= 2 && folder.size() <= 3 && std::isalpha((unsigned char)folder[0]) && folder[1] == ':' &&
           (folder.size() == 2 || folder[2] == '\\' || folder[2] == '/');
}

} // namespace

DWORD VafxWin32Error(int err, const char* hostPath)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
        if (hostPath) {
            struct stat st;
            if (stat(ParentOf(hostPath).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return ERROR_PATH_NOT_FOUND;
        }
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;   // a file the volume (or the size limit) cannot let grow
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD VafxHostAttributes(const char* hostPath)
{
    struct stat st;
    if (!hostPath || stat(hostPath, &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnly(st))
        a |= FILE_ATTRIBUTE_READONLY;
    std::string s(hostPath);
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    std::string name = s.substr(s.find_last_of('/') == std::string::npos ? 0 : s.find_last_of('/') + 1);
    if (name.size() > 1 && name[0] == '.' && name != "..")
        a |= FILE_ATTRIBUTE_HIDDEN;
    return a;
}

BOOL CreateDirectory(LPCTSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    std::string host;
    if (!Map(lpPathName, host))
        return FALSE;
    if (mkdir(host.c_str(), 0777) == 0)
        return TRUE;
    int err = errno;
    if (err == EEXIST)
        return Fail(ERROR_ALREADY_EXISTS);
    if (err == ENOENT)
        return Fail(ERROR_PATH_NOT_FOUND);
    return FailErrno(err, host);
}

BOOL RemoveDirectory(LPCTSTR lpPathName)
{
    std::string host;
    if (!Map(lpPathName, host))
        return FALSE;
    if (rmdir(host.c_str()) == 0)
        return TRUE;
    int err = errno;
    if (err == ENOTDIR)
        return Fail(ERROR_DIRECTORY);
    return FailErrno(err, host);
}

BOOL DeleteFile(LPCTSTR lpFileName)
{
    std::string host;
    if (!Map(lpFileName, host))
        return FALSE;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return FailErrno(errno, host);
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnly(st)))
        return Fail(ERROR_ACCESS_DENIED);
    if (AfxIsFileOpen(host.c_str()))
        return Fail(ERROR_SHARING_VIOLATION);
    if (unlink(host.c_str()) != 0)
        return FailErrno(errno, host);
    return TRUE;
}

BOOL CopyFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string src, named;
    if (!Map(lpExistingFileName, src) || !Map(lpNewFileName, named))
        return FALSE;
    // A link at the new name stays: the file it leads to is replaced, in the folder the
    // check reached and holds.
    VafxCheckedName dst;
    if (VafxCheckReplacedFile(named, dst) != 0)
        return FailErrno(errno, named);
    struct stat ss, ds;
    if (!StatPath(src, ss))
        return FailErrno(errno, src);
    if (!S_ISREG(ss.st_mode))   // a folder, FIFO, device or socket: never opened
        return Fail(ERROR_ACCESS_DENIED);
    if (fstatat(dst.folder, dst.name.c_str(), &ds, AT_SYMLINK_NOFOLLOW) == 0) {
        if (bFailIfExists)
            return Fail(ERROR_FILE_EXISTS);
        if (SameFile(ss, ds))
            return Fail(ERROR_SHARING_VIOLATION);
        if (!CheckReplaceable(dst.path))
            return FALSE;
    }
    return CopyData(src, dst, !bFailIfExists);
}

BOOL MoveFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName)
{
    return MoveImpl(lpExistingFileName, lpNewFileName, false, true);
}

BOOL MoveFileEx(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpNewFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    return MoveImpl(lpExistingFileName, lpNewFileName, dwFlags & MOVEFILE_REPLACE_EXISTING,
                    dwFlags & MOVEFILE_COPY_ALLOWED);
}

DWORD GetFileAttributes(LPCTSTR lpFileName)
{
    std::string host;
    if (!Map(lpFileName, host))
        return INVALID_FILE_ATTRIBUTES;
    DWORD a = VafxHostAttributes(host.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        SetLastError(VafxWin32Error(errno, host.c_str()));
    return a;
}

BOOL SetFileAttributes(LPCTSTR lpFileName, DWORD dwFileAttributes)
{
    std::string host;
    if (!Map(lpFileName, host))
        return FALSE;
    struct stat st;
    if (!StatPath(host, st))
        return FailErrno(errno, host);
    mode_t mode = st.st_mode & 07777;
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= (mode_t) ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && chmod(host.c_str(), mode) != 0)
        return FailErrno(errno, host);
    return TRUE;
}

// The user's own, as on Windows: "Temp" below the runtime folder, never the system's shared
// temporary folder, where another user could make a name first or plant a link.
DWORD GetTempPath(DWORD nBufferLength, LPTSTR lpBuffer)
{
    CString path = VafxWindowsPath(VafxUserFolder("Temp"));
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\')
        path += '\\';
    return VafxReturnText(path, nBufferLength, lpBuffer);
}

UINT GetTempFileName(LPCTSTR lpPathName, LPCTSTR lpPrefixString, UINT uUnique, LPTSTR lpTempFileName)
{
    std::string folder;
    if (!lpTempFileName || !Map(lpPathName, folder))
        return 0;
    struct stat st;
    if (!StatPath(folder, st) || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    CString base(lpPathName);
    if (!base.IsEmpty() && base[base.GetLength() - 1] != '\\' && base[base.GetLength() - 1] != '/')
        base += '\\';
    CString prefix = CString(lpPrefixString ? lpPrefixString : "").Left(3);
    auto nameFor = [&](UINT n) {
        CString name;
        name.Format("%s%s%X.tmp", base.GetString(), prefix.GetString(), n);
        return name;
    };
    if (uUnique != 0) {
        CString name = nameFor(uUnique);
        VafxCopyText(lpTempFileName, MAX_PATH, name);
        return uUnique;
    }
    UINT start = (UINT)(GetTickCount() & 0xFFFF);
    for (UINT i = 0; i < 0xFFFF; ++i) {
        UINT n = (start + i) % 0xFFFF + 1;
        CString name = nameFor(n);
        std::string host = VafxHostPath(name);
        int fd = open(host.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            VafxCopyText(lpTempFileName, MAX_PATH, name);
            return n;
        }
        if (errno != EEXIST) {
            SetLastError(VafxWin32Error(errno, host.c_str()));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPTSTR lpBuffer)
{
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        SetLastError(VafxWin32Error(errno));
        return 0;
    }
    CString path = VafxWindowsPath(cwd);
    free(cwd);
    return VafxReturnText(path, nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectory(LPCTSTR lpPathName)
{
    std::string host;
    if (!Map(lpPathName, host))
        return FALSE;
    if (chdir(host.c_str()) != 0)
        return FailErrno(errno, host);
    return TRUE;
}

DWORD GetFullPathName(LPCTSTR lpFileName, DWORD nBufferLength, LPTSTR lpBuffer, LPTSTR* lpFilePart)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string s(lpFileName);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    std::string prefix;  // "X:" for drive paths
    if (s.size() >= 2 && std::isalpha((unsigned char)s[0]) && s[1] == ':') {
        prefix = std::string(1, (char)std::toupper((unsigned char)s[0])) + ":";
        s = "/" + s.substr(2);
    } else if (s[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        std::string base = cwd ? cwd : "/";
        free(cwd);
        s = base + "/" + s;
    }
    bool trailing = s.back() == '/';
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find('/', i);
        if (j == std::string::npos)
            j = s.size();
        std::string seg = s.substr(i, j - i);
        if (seg == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        i = j + 1;
    }
    std::string joined;
    for (const std::string& p : parts)
        joined += "/" + p;
    if (joined.empty() || (trailing && !parts.empty()))
        joined += "/";
    CString full;
    if (!prefix.empty()) {
        full = CString(prefix + joined);
        full.Replace('/', '\\');
    } else {
        full = VafxWindowsPath(joined);
    }
    DWORD r = VafxReturnText(full, nBufferLength, lpBuffer);
    if (lpFilePart && lpBuffer && r < nBufferLength) {
        char* slash = std::strrchr(lpBuffer, '\\');
        *lpFilePart = (slash && slash[1]) ? slash + 1 : nullptr;
    }
    return r;
}

BOOL PathFileExists(LPCTSTR pszPath)
{
    std::string host;
    struct stat st;
    return pszPath && VafxMapPath(pszPath, host) && StatPath(host, st);
}

BOOL PathIsDirectory(LPCTSTR pszPath)
{
    std::string host;
    struct stat st;
    return pszPath && VafxMapPath(pszPath, host) && StatPath(host, st) && S_ISDIR(st.st_mode);
}

HANDLE FindFirstFile(LPCTSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData)
{
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string pattern(lpFileName);
    size_t cut = pattern.find_last_of("\\/");
    std::string folder, mask;
    if (cut == std::string::npos) {
        if (pattern.size() >= 2 && pattern[1] == ':' && std::isalpha((unsigned char)pattern[0])) {
            folder = pattern.substr(0, 2);
            mask = pattern.substr(2);
        } else {
            mask = pattern;
        }
    } else {
        folder = pattern.substr(0, cut + 1);
        mask = pattern.substr(cut + 1);
    }
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string hostFolder = ".";
    if (!folder.empty() && !VafxMapPath(folder.c_str(), hostFolder))
        return INVALID_HANDLE_VALUE;
    DIR* dir = opendir(hostFolder.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : VafxWin32Error(errno));
        return INVALID_HANDLE_VALUE;
    }
    bool dots = !IsDriveRoot(folder);
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        bool isDot = std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0;
        if (isDot && !dots)
            continue;
        if (VafxMatchWildcard(mask.c_str(), e->d_name))
            names.push_back(e->d_name);
    }
    closedir(dir);
    if (names.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        QString qa = QString::fromStdString(a), qb = QString::fromStdString(b);
        int c = qa.compare(qb, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    auto* find = new FindObject;
    for (const std::string& n : names) {
        WIN32_FIND_DATA d;
        FillFindData(hostFolder + "/" + n, n.c_str(), d);
        find->entries.push_back(d);
    }
    HANDLE h = VafxNewHandle(find);
    FindNextFile(h, lpFindFileData);
    return h;
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData)
{
    FindObject* find = VafxHandleAs<FindObject>(hFindFile);
    if (!find || !lpFindFileData)
        return Fail(ERROR_INVALID_HANDLE);
    if (find->next >= find->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    *lpFindFileData = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (!VafxHandleAs<FindObject>(hFindFile))
        return Fail(ERROR_INVALID_HANDLE);
    return CloseHandle(hFindFile);
}

// ---- C run-time ------------------------------------------------------------------

namespace {
template <class S>
int StatImpl(const char* path, S* buffer)
{
    std::string host;
    if (!path || !buffer || !VafxMapPath(path, host)) {
        errno = ENOENT;
        return -1;
    }
    return stat(host.c_str(), static_cast<struct stat*>(buffer));
}

int MapOrEnoent(const char* path, std::string& host)
{
    if (!path || !VafxMapPath(path, host)) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}
} // namespace

int _stat(const char* path, struct _stat* buffer) { return StatImpl(path, buffer); }
int _stat64(const char* path, struct _stat64* buffer) { return StatImpl(path, buffer); }
int _stati64(const char* path, struct _stati64* buffer) { return StatImpl(path, buffer); }

int _access(const char* path, int mode)
{
    std::string host;
    if (MapOrEnoent(path, host))
        return -1;
    struct stat st;
    if (stat(host.c_str(), &st) != 0)
        return -1;
    if ((mode & 2) && IsReadOnly(st)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

int _mkdir(const char* path)
{
    std::string host;
    return MapOrEnoent(path, host) ? -1 : mkdir(host.c_str(), 0777);
}

int _rmdir(const char* path)
{
    std::string host;
    return MapOrEnoent(path, host) ? -1 : rmdir(host.c_str());
}

int _chdir(const char* path)
{
    std::string host;
    return MapOrEnoent(path, host) ? -1 : chdir(host.c_str());
}

int _unlink(const char* path)
{
    if (!DeleteFile(path)) {
        DWORD e = GetLastError();
        errno = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? ENOENT : EACCES;
        return -1;
    }
    return 0;
}

FILE* _tfopen(const char* path, const char* mode)
{
    std::string host;
    if (MapOrEnoent(path, host) || !mode)
        return nullptr;
    std::string m;
    for (const char* p = mode; *p; ++p)
        if (*p != 't')
            m += *p;
    if (m.empty() || (m[0] == 'r' && m.find('+') == std::string::npos))
        return fopen(host.c_str(), (m + 'e').c_str());   // close on exec
    // A writer: the rule for replacing a file, and the file opened where its check reached.
    const bool plus = m.find('+') != std::string::npos;
    int flags = plus ? O_RDWR : O_WRONLY;
    if (m[0] == 'w')
        flags |= O_CREAT | O_TRUNC;
    else if (m[0] == 'a')
        flags |= O_CREAT | O_APPEND;
    VafxCheckedName checked;
    if (VafxCheckReplacedFile(host, checked) != 0)
        return nullptr;
    const int fd = VafxOpenCheckedFile(checked, flags);
    FILE* f = fd >= 0 ? fdopen(fd, m.c_str()) : nullptr;
    if (!f && fd >= 0) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

int fopen_s(FILE** stream, const char* path, const char* mode)
{
    if (!stream)
        return EINVAL;
    *stream = _tfopen(path, mode);
    return *stream ? 0 : errno;
}
