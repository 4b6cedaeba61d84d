#include "core/besidefile.h"
#include "core/filehold.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <random>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// SQLite's files beside a database, each named "<database><suffix>".
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};
constexpr int kLetters = 8;

// The bytes of the UTF-8 sequence the byte `lead` begins: 0 for a continuation byte, 1 for
// any byte that begins no longer one.
std::size_t SequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
}

// `name` cut to at most `bytes` bytes and at most 3 fewer, whatever its encoding: a UTF-8
// character the bound would split is left out whole; the bytes of any other encoding (a
// legacy name, whose bytes need not be UTF-8) are cut at the bound.
std::string CutName(const std::string& name, std::size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    for (std::size_t back = 1; back <= 3 && back <= bytes; ++back) {
        const std::size_t start = bytes - back;
        const std::size_t length = SequenceLength((unsigned char)name[start]);
        if (length == 0)
            continue;   // a continuation byte: its lead lies further back
        bool whole = length > back && start + length <= name.size();
        for (std::size_t i = start + 1; whole && i < start + length; ++i)
            whole = ((unsigned char)name[i] & 0xC0) == 0x80;
        return name.substr(0, whole ? start : bytes);
    }
    return name.substr(0, bytes);
}

// The folder of a host path with its "/", and its name.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::size_t kKeptLength = sizeof kVafxKeptLetters - 1;

bool AreKeptLetters(const std::string& letters) { return letters.compare(0, kKeptLength, kVafxKeptLetters) == 0; }

// The letters of a new name: random, those of a kept older file beginning with the kept
// mark, and no others.
std::string RandomLetters(VafxBesideUse use)
{
    static const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (;;) {
        std::string letters = use == VafxBesideUse::KeptOlder ? kVafxKeptLetters : "";
        while (letters.size() < (std::size_t)kLetters)
            letters += kAlphabet[random() % (sizeof kAlphabet - 1)];
        if (use == VafxBesideUse::KeptOlder || !AreKeptLetters(letters))
            return letters;
    }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

} // namespace

int VafxLockHold(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kVafxBesideLockByte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool VafxHeldElsewhere(int error) { return error == EAGAIN || error == EACCES; }

bool VafxStillNamed(int fd, int dir, const std::string& name)
{
    struct stat open {}, named {};
    return fstat(fd, &open) == 0 && fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(open, named);
}

namespace {

// Whether `letters` are the maker's letters: digits and lower-case letters.
bool AreLetters(const std::string& text)
{
    if (text.size() != (std::size_t)kLetters)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// A name that a made file's head holds whole: a longer name is cut to kVafxBesideHeadMax
// bytes or, at a character boundary, up to 3 bytes fewer.
bool IsWholeHead(const std::string& head) { return head.size() + 3 < kVafxBesideHeadMax; }

// A directory entry that is a file made beside a name, or an SQLite companion of one.
struct MadeEntry {
    std::string file;  // the made file's name
    std::string head;  // the name it was made beside, as its head holds it
    bool kept = false; // an older file kept beside its name
};

// Whether `entry` has the shape of a file made beside a name (or of a companion of one).
bool ParseMadeEntry(const std::string& entry, MadeEntry& made)
{
    made.file = entry;
    for (const char* suffix : kCompanions) {
        const std::size_t n = std::strlen(suffix);
        if (entry.size() > n && entry.compare(entry.size() - n, n, suffix) == 0) {
            made.file = entry.substr(0, entry.size() - n);
            break;
        }
    }
    const std::size_t mark = sizeof kVafxBesideMark - 1;
    if (made.file.size() <= mark + kLetters)
        return false;
    const std::size_t at = made.file.size() - kLetters - mark;
    const std::string letters = made.file.substr(at + mark);
    if (made.file.compare(at, mark, kVafxBesideMark) != 0 || !AreLetters(letters))
        return false;
    made.head = made.file.substr(0, at);
    made.kept = AreKeptLetters(letters);
    return !made.head.empty();   // the maker's files are beside a name
}

void RemoveCompanions(int dir, const std::string& name)
{
    for (const char* suffix : kCompanions)
        unlinkat(dir, (name + suffix).c_str(), 0);
}

// What becomes of an older file kept beside `target` that no one holds: put back under the
// name while it is empty, removed once the name holds a file.
void SettleKept(int dir, const std::string& name, const std::string& target)
{
    if (VafxRenameNoReplaceAt(dir, name, dir, target) == 0 || errno != EEXIST)
        return;
    VafxDropBesideFileAt(dir, name, -1);
}

// Whether a file made beside a name (a regular file `name` in the folder `dir`, beside
// `target`; "" when the name cannot be told) is left over, and then removes it with its
// companions, or settles an older file kept there. The lock taken to judge it is held until
// it is gone.
void RemoveIfLeft(int dir, const std::string& name, const std::string& target, bool kept,
                  std::chrono::seconds longestWork)
{
    const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        // Not even readable: only its age can tell.
        if (errno == ENOENT || fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            return;
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    const int refused = fd >= 0 ? VafxLockHold(fd, F_RDLCK) : ENOLCK;
    bool left = false;
    if (refused == 0)
        left = VafxStillNamed(fd, dir, name);
    else if (!VafxHeldElsewhere(refused))
        left = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_ctime) > longestWork;
    if (left && !kept)
        VafxDropBesideFileAt(dir, name, -1);
    else if (left && !target.empty())
        SettleKept(dir, name, target);
    if (fd >= 0)
        close(fd);
}

// Clears what interrupted work left in the folder `dir` beside the name `name`, or beside
// any name when `name` is null.
void RemoveLeftIn(int dir, const std::string* name, std::chrono::seconds longestWork)
{
    const std::string head = name ? CutName(*name, kVafxBesideHeadMax) : std::string();
    const int listed = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!d) {
        if (listed >= 0)
            close(listed);
        return;
    }
    // Each made file once, whether it or only its companions were listed.
    std::vector<MadeEntry> made;
    while (const dirent* e = readdir(d)) {
        MadeEntry entry;
        if (!ParseMadeEntry(e->d_name, entry) || (name && entry.head != head))
            continue;
        if (std::none_of(made.begin(), made.end(), [&](const MadeEntry& m) { return m.file == entry.file; }))
            made.push_back(entry);
    }
    closedir(d);
    for (const MadeEntry& entry : made) {
        struct stat st {};
        // The work on a file makes it before its companions and removes them before it:
        // companions without their file are left over.
        if (fstatat(dir, entry.file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            RemoveCompanions(dir, entry.file);
        else if (S_ISREG(st.st_mode))
            RemoveIfLeft(dir, entry.file, IsWholeHead(entry.head) ? entry.head : std::string(), entry.kept,
                         longestWork);
    }
}

// The folder of a host path held open without following a link at its last name (its
// earlier names are the caller's own), or -1 with errno.
int OpenFolderOf(const std::string& path, std::string& name)
{
    std::string folder;
    SplitPath(path, folder, name);
    return open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Runs `work` with the folder of `path` held, as the path forms of the functions below do;
// `fail` when the folder cannot be opened.
template <class Work>
auto InFolderOf(const std::string& path, decltype(std::declval<Work>()(0, std::string())) fail, Work work)
{
    std::string name;
    const int dir = OpenFolderOf(path, name);
    if (dir < 0)
        return fail;
    auto result = work(dir, name);
    const int error = errno;
    close(dir);
    errno = error;
    return result;
}

} // namespace

namespace {

// The most links one name may lead through, as the kernel counts them.
constexpr int kMostLinks = 40;

// Whether the kernel's rule for following links in shared folders (fs.protected_symlinks),
// taken as on, lets this process follow the link `link` that lies in the folder `folder`:
// the link is the process's own, or its folder is not both sticky and writable by others,
// or the link's owner owns that folder. The kernel applies it to root as well.
bool MayFollowLink(const struct stat& link, const struct stat& folder)
{
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    return link.st_uid == geteuid() || (folder.st_mode & kShared) != kShared || link.st_uid == folder.st_uid;
}

// Puts the names of the path `path` (without "" and ".") in front of `pending`.
void PushNames(std::deque<std::string>& pending, const std::string& path)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at && path.compare(at, slash - at, ".") != 0)
            names.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    pending.insert(pending.begin(), names.begin(), names.end());
}

} // namespace

VafxCheckedName::VafxCheckedName(VafxCheckedName&& other) noexcept
    : folder(other.folder), name(std::move(other.name)), path(std::move(other.path)), exists(other.exists)
{
    other.folder = -1;
}

VafxCheckedName& VafxCheckedName::operator=(VafxCheckedName&& other) noexcept
{
    if (this != &other) {
        Clear();
        folder = other.folder;
        name = std::move(other.name);
        path = std::move(other.path);
        exists = other.exists;
        other.folder = -1;
    }
    return *this;
}

VafxCheckedName::~VafxCheckedName() { Clear(); }

void VafxCheckedName::Clear()
{
    if (folder >= 0)
        close(folder);
    folder = -1;
    name.clear();
    path.clear();
    exists = false;
}

namespace {

// A descriptor closed at the end of its scope.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(-1); }
    void Reset(int f)
    {
        if (fd >= 0)
            close(fd);
        fd = f;
    }
    int Release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// What the link held by the descriptor `link` (opened with O_PATH | O_NOFOLLOW) holds; false
// with errno when it cannot be read.
bool ReadLinkAt(int link, std::string& target)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlinkat(link, "", buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if ((std::size_t)n < buffer.size()) {
            target.assign(buffer.data(), (std::size_t)n);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The folder of the absolute `name`, held in one step when no link stands anywhere on its
// way (the kernel's RESOLVE_NO_SYMLINKS) and the name holds no "." or ".." part: the folder
// the walk below would reach part by part, for a fraction of its calls. `folder` is its
// path ("" for the root), `last` the name's last part. -1 when that cannot be told so (a
// link on the way, a kernel without openat2, any other error): the walk decides.
int OpenFolderWithoutLinks(const std::string& name, std::string& folder, std::string& last)
{
    if (name.size() < 2 || name[0] != '/')
        return -1;
    const std::size_t slash = name.rfind('/');
    folder = name.substr(0, slash);
    last = name.substr(slash + 1);
    if (last.empty() || last == "." || last == "..")
        return -1;
    for (std::size_t at = 0; at < folder.size();) {
        const std::size_t next = std::min(folder.find('/', at + 1), folder.size());
        const std::string part = folder.substr(at + 1, next - at - 1);
        if (part.empty() || part == "." || part == "..")
            return -1;
        at = next;
    }
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return (int)syscall(SYS_openat2, AT_FDCWD, folder.empty() ? "/" : folder.c_str(), &how, sizeof how);
}

// The walk of VafxCheckReplacedFile. `linked` is set when a link was followed on the way
// and `refused` when the rule itself refuses the name, so that VafxReplacedFile can tell a
// name without a link that merely cannot be looked at.
int CheckName(const std::string& name, VafxCheckedName& checked, bool& linked, bool& refused)
{
    checked.Clear();
    linked = refused = false;
    // The folder reached so far, held without a link on its way, and its path ("" for the
    // root).
    Descriptor at;
    std::string atPath;
    std::deque<std::string> pending;
    std::string last;          // the last name, once reached
    struct stat lastSt {};
    bool isFree = false;
    if (!name.empty() && name[0] == '/') {
        // Most names have no link on their way: their folder is held at once, and only the
        // last name is looked at, as the walk would look at it.
        std::string folder, part;
        Descriptor plain(OpenFolderWithoutLinks(name, folder, part));
        if (plain.fd >= 0) {
            Descriptor here(openat(plain.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat st {};
            if (here.fd >= 0 && fstat(here.fd, &st) == 0 && !S_ISLNK(st.st_mode)) {
                last = part;
                lastSt = st;
            } else if (here.fd < 0 && errno == ENOENT) {
                last = part;
                isFree = true;
            }
            if (!last.empty()) {
                at.Reset(plain.Release());
                atPath = folder;
            }
        }
        if (last.empty())
            at.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    } else {
        char* here = getcwd(nullptr, 0);
        if (!here)
            return -1;
        atPath = here;
        std::free(here);
        if (atPath == "/")
            atPath.clear();
        at.Reset(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (at.fd < 0)
        return -1;
    if (last.empty())
        PushNames(pending, name);
    bool lastIsLinks = false;  // the last name comes from a link's own content
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == "..") {
            // The parent of the folder held: the one its path names, as no link is on it.
            const int up = openat(at.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (up < 0)
                return -1;
            at.Reset(up);
            const std::size_t slash = atPath.rfind('/');
            atPath.erase(slash == std::string::npos ? 0 : slash);
            continue;
        }
        // Opened, not followed: what stands at the name now is what is judged and used.
        Descriptor here(openat(at.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (here.fd < 0 || fstat(here.fd, &st) != 0) {
            if (errno == ENOENT && pending.empty() && !lastIsLinks) {
                last = part;
                isFree = true;
                break;
            }
            return -1;   // ENOENT for a link that leads nowhere
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat folder {};
            if (fstat(at.fd, &folder) != 0)
                return -1;
            if (!MayFollowLink(st, folder)) {
                refused = true;
                errno = EACCES;   // as the kernel refuses it
                return -1;
            }
            std::string target;
            if (++links > kMostLinks) {
                errno = ELOOP;
                return -1;
            }
            if (!ReadLinkAt(here.fd, target))
                return -1;
            if (target.empty()) {
                errno = ENOENT;
                return -1;
            }
            if (target[0] == '/') {
                at.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (at.fd < 0)
                    return -1;
                atPath.clear();
            }
            lastIsLinks = lastIsLinks || pending.empty();
            PushNames(pending, target);
            linked = true;
            continue;
        }
        if (pending.empty()) {
            last = part;
            lastSt = st;
            break;
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        at.Reset(here.Release());
        atPath += "/" + part;
    }
    // Only a regular file is replaced: a folder, a FIFO, a device or a socket stays as it is.
    refused = last.empty() || (!isFree && !S_ISREG(lastSt.st_mode));
    if (last.empty()) {
        errno = EISDIR;   // the name is a folder: the root, or one reached by "..".
        return -1;
    }
    if (refused) {
        errno = S_ISDIR(lastSt.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    // A read-only file is written by no one, root included.
    if (!isFree && !VafxOwnerMayWrite(lastSt)) {
        refused = true;
        errno = EACCES;
        return -1;
    }
    checked.folder = at.Release();
    checked.name = last;
    checked.path = atPath + "/" + last;
    checked.exists = !isFree;
    return 0;
}

} // namespace

bool VafxOwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

int VafxCheckReplacedFile(const std::string& name, VafxCheckedName& checked)
{
    bool linked = false, refused = false;
    if (name.empty()) {
        checked.Clear();
        errno = ENOENT;
        return -1;
    }
    return CheckName(name, checked, linked, refused);
}

int VafxReplacedFile(const std::string& name, std::string& file)
{
    file = name;
    if (name.empty())
        return 0;
    VafxCheckedName checked;
    bool linked = false, refused = false;
    if (CheckName(name, checked, linked, refused) != 0)
        // A name without a link on its way that cannot be looked at whole is given back as
        // it is: the writer's own step meets the same error. A refusal of the rule stands.
        return linked || refused ? -1 : 0;
    if (linked)
        file = checked.path;
    return 0;
}

int VafxOpenCheckedFile(const VafxCheckedName& checked, int flags, mode_t mode)
{
    // Never blocks on a FIFO, never follows a link put at the name since the check, and
    // truncates only once the file is known to be a regular one.
    const bool truncate = (flags & O_TRUNC) != 0 && (flags & O_ACCMODE) != O_RDONLY;
    const int fd = openat(checked.folder, checked.name.c_str(),
                          (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return errno == ELOOP ? (errno = EACCES, -1) : -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        close(fd);
        errno = error;
        return -1;
    }
    if ((truncate && ftruncate(fd, 0) != 0) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool VafxOthersFileAt(int folder, const std::string& name)
{
    struct stat st {};
    return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid != geteuid();
}

int VafxTakePermissions(int fd, const struct stat& replaced)
{
    mode_t bits = replaced.st_mode & 0777;
    struct stat own {};
    // The group before the bits: a change of group would clear a set-group-ID bit, and the
    // bits open the file to the group only once it is the replaced file's.
    if (fstat(fd, &own) != 0 || (own.st_gid != replaced.st_gid && fchown(fd, (uid_t)-1, replaced.st_gid) != 0))
        bits &= ~(mode_t)S_IRWXG;
    return fchmod(fd, bits) == 0 ? 0 : errno;
}

int VafxCreateBesideFileAt(int folder, const std::string& target, std::string& made, mode_t mode, VafxBesideUse use)
{
    RemoveLeftIn(folder, &target, kVafxLongestBesideWork);
    // A new file for the user's own file is made private and given that file's group and
    // bits before anything is written in it; another user's file is written in place.
    struct stat replaced {};
    const bool replacing = use == VafxBesideUse::NewFile &&
                           fstatat(folder, target.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(replaced.st_mode);
    if (replacing && replaced.st_uid != geteuid()) {
        errno = EPERM;
        return -1;
    }
    const std::string prefix = CutName(target, kVafxBesideHeadMax) + kVafxBesideMark;
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = prefix + RandomLetters(use);
        const int fd = openat(folder, made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              replacing ? 0600 : mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        const int refused = VafxLockHold(fd, F_WRLCK);
        // A clean-up took the new file before its lock (it removes it), or already removed
        // it: another name. A file system without locks leaves the file unheld.
        if (refused == 0 ? VafxStillNamed(fd, folder, made) : !VafxHeldElsewhere(refused)) {
            if (replacing)
                VafxTakePermissions(fd, replaced);   // FAT keeps its own
            return fd;
        }
        if (VafxStillNamed(fd, folder, made))
            unlinkat(folder, made.c_str(), 0);
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

int VafxCreateBesideFile(const std::string& target, std::string& made, mode_t mode, VafxBesideUse use)
{
    std::string folder, name;
    SplitPath(target, folder, name);
    return InFolderOf(target, -1, [&](int dir, const std::string& leaf) {
        const int fd = VafxCreateBesideFileAt(dir, leaf, made, mode, use);
        made = folder + made;
        return fd;
    });
}

int VafxHoldFileAt(int folder, const std::string& name)
{
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || VafxLockHold(fd, F_WRLCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int VafxHoldFile(const std::string& path)
{
    return InFolderOf(path, -1, [](int dir, const std::string& name) { return VafxHoldFileAt(dir, name); });
}

void VafxDropBesideFileAt(int folder, const std::string& made, int fd)
{
    RemoveCompanions(folder, made);
    unlinkat(folder, made.c_str(), 0);
    if (fd >= 0)
        close(fd);
}

void VafxDropBesideFile(const std::string& made, int fd)
{
    const bool dropped = InFolderOf(made, false, [&](int dir, const std::string& name) {
        VafxDropBesideFileAt(dir, name, fd);
        return true;
    });
    if (!dropped && fd >= 0)
        close(fd);
}

void VafxRemoveLeftBesideFiles(const std::string& target, std::chrono::seconds longestWork)
{
    InFolderOf(target, false, [&](int dir, const std::string& name) {
        RemoveLeftIn(dir, &name, longestWork);
        return true;
    });
}

void VafxRemoveLeftBesideFilesIn(const std::string& folder, std::chrono::seconds longestWork)
{
    if (folder.empty())
        return;
    const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    RemoveLeftIn(dir, nullptr, longestWork);
    close(dir);
}

namespace {

std::atomic<VafxNoReplaceRefusal> g_refusal{VafxNoReplaceRefusal::None};

} // namespace

void VafxRefuseNoReplaceForTests(VafxNoReplaceRefusal refusal) { g_refusal = refusal; }

int VafxLinkAt(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    if (g_refusal == VafxNoReplaceRefusal::RenameAndLink) {
        errno = EPERM;
        return -1;
    }
    return linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0);
}

int VafxRenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    const VafxNoReplaceRefusal refusal = g_refusal;
    if (refusal == VafxNoReplaceRefusal::None &&
        renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (refusal == VafxNoReplaceRefusal::None && errno != EINVAL && errno != ENOSYS)
        return -1;
    // A second name, which the kernel gives only while `to` is free, and then the first one
    // gone: never a replace. Where neither works, `from` stays where it is.
    if (VafxLinkAt(fromFolder, from, toFolder, to) != 0)
        return -1;
    unlinkat(fromFolder, from.c_str(), 0);
    return 0;
}

int VafxRenameNoReplace(const std::string& from, const std::string& to)
{
    return VafxRenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

int VafxCopyFileData(int in, int out)
{
    struct stat st {};
    if (fstat(in, &st) != 0)
        return errno;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return errno;
            done += w;
        }
    }
    if (fsync(out) != 0 && errno != EINVAL)
        return errno;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    return 0;
}

int VafxCopyIntoCheckedFile(int in, const VafxCheckedName& checked)
{
    if (lseek(in, 0, SEEK_SET) != 0)
        return errno;
    const int out = VafxOpenCheckedFile(checked, O_WRONLY | O_TRUNC);
    if (out < 0)
        return errno;
    int err = VafxCopyFileData(in, out);
    if (close(out) != 0 && !err)
        err = errno;
    return err;
}
