// Files written beside a name.
//
// New content for a file is written whole under a name of its own in the same folder, and
// then renamed over the file's name (CReplacingFile, CopyFile, MoveFile, the database copy,
// an FTP fetch) or worked on there and removed (the printer send's staging copy); the file
// that held a name may be kept beside it while a group of new files takes its place
// (CReplacingFile::CloseTogether). Every such file is made by VafxCreateBesideFile(At), and
// so has one shape of name:
//
//     <head>.vafx-<8 letters and digits>       (lower-case letters, digits)
//
// <head> is the file's own name, cut to at most kVafxBesideHeadMax bytes and at most 3
// fewer (a UTF-8 character is never split, a name in any other encoding is cut at the
// bound), so that the beside name with SQLite's longest companion ("-journal") stays within
// the 255 bytes a file system takes for one name: any name a plain write accepts can be
// written this way. ".vafx-" is the mark a clean-up looks for. The letters of an older file
// kept beside its name begin with "kept" (kVafxKeptLetters); no other file's letters do.
//
// Every write onto a name asks one rule first (VafxCheckReplacedFile): a name that is a
// symbolic link keeps it, and the new content is written beside the file the link leads to
// and takes that file's name; another user's link in a shared folder is never followed, and
// only a regular file or a free name is ever replaced. The check and the write do not stand
// apart: the check walks the name folder by folder, each held open without following a
// link (in one step, openat2 without links, where no link stands on the way), and hands
// back the folder it reached, held (VafxCheckedName). The writer makes its
// file in that folder, renames it there and removes it there (the *At functions below), and
// a file written in place is opened there without following a link and without waiting on a
// FIFO (VafxOpenCheckedFile). A folder swapped for a link after the check, whatever the
// kernel's own rule for links (fs.protected_symlinks) says, cannot lead the write elsewhere.
// The forms that take a host path hold the folder the path names as it stands: they are for
// callers whose folder is their own (a work folder), or that asked the rule just before.
//
// While the descriptor the maker returns stays open the file is held: an open-file-
// description write lock (F_OFD_SETLK) on the one byte kVafxBesideLockByte. That byte lies a
// gigabyte clear of the bytes SQLite locks in a database file (0x40000000..0x400001FF) and
// within 31 bits, which every lock server passes. The lock belongs to the descriptor, not
// to the process, so it stays when SQLite (or anything else in this process) closes another
// descriptor of the same file, as a classic POSIX lock would not; network file systems pass
// it on to the server, so a clean-up on another computer sees it. On a file system that
// keeps no locks the file is made all the same, unheld. Every writer holds its file until
// it is in place or gone.
//
// A new file made for the user's own file takes that file's group and permission bits as it
// is made, before anything is written in it; a file of another user is never replaced by
// one, but written in place, so that it keeps its owner (VafxOthersFileAt).
//
// What interrupted work left beside a name is cleared by the maker itself, before it makes
// a file beside that name (VafxRemoveLeftBesideFiles), so every writer starts with it; and
// a program clears its work folder as it starts (VafxRemoveLeftBesideFilesIn).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// The mark in the name of every file made beside a name.
inline constexpr char kVafxBesideMark[] = ".vafx-";
// The longest name part a file system takes (NAME_MAX), in bytes.
inline constexpr std::size_t kVafxNameMax = 255;
// The longest part of the target's name kept in a beside name: room is left for the mark,
// the 8 letters and SQLite's "-journal".
inline constexpr std::size_t kVafxBesideHeadMax = kVafxNameMax - 8 - (sizeof kVafxBesideMark - 1) - 8;
// The byte whose lock holds a beside file.
inline constexpr off_t kVafxBesideLockByte = 0x7FFFFFFE;
// How the letters of an older file kept beside its name begin.
inline constexpr char kVafxKeptLetters[] = "kept";
// Longer than any work on a file beside a name takes (an export, a send, a copy, a
// download): on a file system that keeps no locks, files beside a name this old are left
// over.
inline constexpr std::chrono::seconds kVafxLongestBesideWork = std::chrono::hours(1);

// What a file made beside a name is for.
enum class VafxBesideUse {
    NewFile,    // new content on its way to the name: it takes the permissions of the
                // file it replaces, and is never made for another user's file
    WorkCopy,   // a copy worked on beside the name and removed, or copied into the
                // file at the name (another user's file, written in place)
    KeptOlder,  // the name for the file that held the name, kept beside it (the maker's
                // empty file is replaced by it)
};

// The name a write replaces, as the rule's check reached it: the folder that holds it, held
// open (O_PATH) and reached without a link on the way, and the file's name in that folder.
// Move-only; the folder is closed with it.
class VafxCheckedName {
public:
    VafxCheckedName() = default;
    VafxCheckedName(VafxCheckedName&& other) noexcept;
    VafxCheckedName& operator=(VafxCheckedName&& other) noexcept;
    VafxCheckedName(const VafxCheckedName&) = delete;
    VafxCheckedName& operator=(const VafxCheckedName&) = delete;
    ~VafxCheckedName();
    void Clear();

    int folder = -1;      // the folder, for the *at calls
    std::string name;     // the file's name in it (no "/")
    std::string path;     // its host path as the check walked it, for messages and for checks
                          // that bind nothing (a file held open by a connection)
    bool exists = false;  // a regular file stood at the name at the check (else it was free)
};

// Creates a new, empty file beside the host path `target` (read and write, close-on-exec,
// created with `mode` under the umask) and holds it while the returned descriptor stays
// open; `made` is set to its host path. What interrupted work left beside `target` is
// removed first (VafxRemoveLeftBesideFiles). -1 with errno set when no file can be made
// there (the folder's own error: EACCES, ENOENT, EROFS, ENOSPC, ENAMETOOLONG...).
// A new file (NewFile) for a regular file of the user's own at `target` is made private and
// then given that file's group and permission bits (0777: never set-user-ID, set-group-ID
// or sticky), before anything is written in it, as the desktop's savers keep them; where
// the group cannot be given, the group's bits are left out, so the file is never opened to
// the user's own group. A regular file of another user at `target` is refused (EPERM): it
// keeps its owner only when it is written in place (VafxOthersFileAt).
int VafxCreateBesideFile(const std::string& target, std::string& made, mode_t mode = 0666,
                         VafxBesideUse use = VafxBesideUse::NewFile);
// The same beside the name `target` in the held folder `folder` (O_PATH will do), made
// there without following a link (O_CREAT | O_EXCL | O_NOFOLLOW): `made` is set to its name
// in that folder.
int VafxCreateBesideFileAt(int folder, const std::string& target, std::string& made, mode_t mode = 0666,
                           VafxBesideUse use = VafxBesideUse::NewFile);

// Whether the name `name` in the held folder `folder` holds a regular file that is not the
// process's own (another user's, for root as for anyone). A writer writes such a file in
// place (VafxCopyIntoCheckedFile, or a file opened with VafxOpenCheckedFile), so that it
// keeps its owner, group, permissions and ACLs; no new file is made to replace it.
bool VafxOthersFileAt(int folder, const std::string& name);

// Gives the file open at `fd` the group and permission bits (0777) of the file `replaced`
// describes, the group first; where the group cannot be given, its bits are left out. 0, or
// the errno of the failed change of the bits (a file system without modes, FAT, keeps its
// own).
int VafxTakePermissions(int fd, const struct stat& replaced);

// Holds the existing regular file `path` as a file made beside a name is held, before it is
// given a second name beside another path (an older file kept beside its path while a new
// file takes the path), so that no clean-up takes it there. The descriptor that holds it, to
// be closed once that name is gone; -1 when it cannot be held (not open for writing to this
// user, or on a file system that keeps no locks).
int VafxHoldFile(const std::string& path);
int VafxHoldFileAt(int folder, const std::string& name);

// Removes a file made beside a name together with SQLite's companions of it ("-journal",
// "-wal", "-shm"), the companions first, and then closes its descriptor `fd` (when not -1),
// which ends the hold only once nothing of it is left to find.
void VafxDropBesideFile(const std::string& made, int fd);
void VafxDropBesideFileAt(int folder, const std::string& made, int fd);

// Removes what interrupted work left beside the host path `target`: the files made beside
// it and SQLite's companions of them. A file is taken only when no one holds it (the
// clean-up takes the hold itself first, so work that starts meanwhile never gets it), or,
// on a file system that keeps no locks, when it has not changed for longer than
// `longestWork`. A held file is never taken, however old. A companion whose file is gone
// is removed. An older file kept beside its name is never lost: while the name is empty it
// is put back under it (a new file is never put in place), once the name holds a file it
// is removed, and where the name cannot be told (a head cut to fit, kVafxBesideHeadMax) it
// stays. Only names of the maker's shape are taken.
void VafxRemoveLeftBesideFiles(const std::string& target,
                               std::chrono::seconds longestWork = kVafxLongestBesideWork);

// The same for every name in the host folder `folder`: what interrupted work left beside
// any of its files, as a program clears its work folder when it starts.
void VafxRemoveLeftBesideFilesIn(const std::string& folder,
                                 std::chrono::seconds longestWork = kVafxLongestBesideWork);

// Whether an existing file may be written at all: its owner may write it. A file whose
// owner has no write bit is read-only, as a file with Windows' read-only attribute is
// (FILE_ATTRIBUTE_READONLY): the rule below refuses it to every writer, for every user,
// root included, and nothing is written in it or put in its place.
bool VafxOwnerMayWrite(const struct stat& st);

// The rule for replacing a file. The file a write onto the host path `name` replaces, in
// `checked`: `name` itself, or where `name` or one of its folders is a symbolic link, the
// file it leads to (through every link on the way, a relative one read from its own
// folder), as the desktop's savers do: the link stays, the file a user opened through it
// takes the new content, which is made beside that file, in its folder. Every writer that
// replaces a file asks this first, and then works only in the folder it hands back.
// - A link is followed only where the kernel's rule for links in shared folders
//   (fs.protected_symlinks) would let this process follow it with that rule on, for root as
//   for anyone: the link is the process's own, or its folder is not both sticky and writable
//   by others, or the link's owner owns that folder. Another user's link in a shared folder
//   (a sticky 1777 one) is refused: EACCES.
// - Only a regular file or a free name is replaced: a folder (EISDIR), a FIFO, a device or a
//   socket (EACCES) at the name, or where its links lead, stays as it is. Nothing is opened
//   to tell: each name is opened as a path only (O_PATH | O_NOFOLLOW), which never opens
//   the file itself.
// - Only a file its owner may write is replaced (VafxOwnerMayWrite): a read-only file
//   (EACCES) stays as it is.
// 0, or -1 with errno: those, ENOENT for a link that leads nowhere or a folder that is not
// there, ELOOP for a loop (more than 40 links), ENOTDIR where a path goes on through a file,
// and the walk's own errors (EACCES for a folder the user may not enter). Nothing is to be
// written then.
int VafxCheckReplacedFile(const std::string& name, VafxCheckedName& checked);

// The same rule for a caller that needs only the path: `file` is `name` where no link is on
// its way, else the file it leads to, named with no link on its way. A name without a link
// on its way that cannot be looked at whole is given back as it is (0): the writer's own step
// meets its error. The path is not held: a writer that writes binds its write with
// VafxCheckReplacedFile.
int VafxReplacedFile(const std::string& name, std::string& file);

// Opens the file a check reached in place (for a writer that keeps a file's identity: an
// append, a read-write file), with `flags` (O_WRONLY or O_RDWR, O_CREAT, O_TRUNC, O_APPEND)
// and `mode`: relative to the held folder, never following a link put at the name since the
// check (EACCES), never waiting on a FIFO, and truncating only once the file opened is known
// to be a regular one (a FIFO, device or socket: EACCES, a folder: EISDIR). The descriptor
// (close-on-exec, blocking), or -1 with errno.
int VafxOpenCheckedFile(const VafxCheckedName& checked, int flags, mode_t mode = 0666);

// Renames `from` to `to` only while `to` is free, never replacing: 0, or -1 with errno
// (EEXIST when `to` exists). On a file system that refuses the kernel's no-replace rename,
// `from` is given the second name `to` (which the kernel gives only while it is free) and
// then loses its own; where that is refused too (no second links: FAT), `from` stays where
// it is (-1, the refusal's errno).
int VafxRenameNoReplace(const std::string& from, const std::string& to);
int VafxRenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// Gives the file `from` the second name `to` (never replacing): 0, or -1 with errno.
int VafxLinkAt(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// For tests: what VafxRenameNoReplace meets, as on a file system that refuses the no-replace
// rename, or that and second links (VafxLinkAt too: EPERM).
enum class VafxNoReplaceRefusal { None, Rename, RenameAndLink };
void VafxRefuseNoReplaceForTests(VafxNoReplaceRefusal refusal);

// Copies the whole of the open file `in` into the open file `out` from their present
// positions, flushes `out` to the disk and gives it `in`'s time of last write. Its
// permissions are its maker's. 0, or the errno of the failure.
int VafxCopyFileData(int in, int out);

// Writes the whole of the open file `in` (from its start) into the file a check reached, in
// place (VafxOpenCheckedFile, truncated), flushed to the disk: another user's file keeps its
// owner, group, permissions and ACLs. 0, or the errno of the failure (the file then holds a
// part of `in`).
int VafxCopyIntoCheckedFile(int in, const VafxCheckedName& checked);
