#include "core/besidefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <stdio.h>
#include <sys/stat.h>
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

// Takes the hold's lock on `fd` (a write lock for a descriptor open for writing, else a
// read lock). 0, or the errno of the refusal.
int LockHold(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kVafxBesideLockByte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Whether the refusal says another descriptor holds the lock (rather than that the file
// system keeps no locks).
bool HeldElsewhere(int error) { return error == EAGAIN || error == EACCES; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the descriptor's file is still the one under `path`.
bool StillNamed(int fd, const std::string& path)
{
    struct stat open {}, named {};
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(open, named);
}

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

void RemoveCompanions(const std::string& path)
{
    for (const char* suffix : kCompanions)
        unlink((path + suffix).c_str());
}

// What becomes of an older file kept beside `target` that no one holds: put back under the
// name while it is empty, removed once the name holds a file.
void SettleKept(const std::string& path, const std::string& target)
{
    if (VafxRenameNoReplace(path, target) == 0 || errno != EEXIST)
        return;
    VafxDropBesideFile(path, -1);
}

// Whether a file made beside a name (a regular file under `path`, beside `target`; "" when
// the name cannot be told) is left over, and then removes it with its companions, or
// settles an older file kept there. The lock taken to judge it is held until it is gone.
void RemoveIfLeft(const std::string& path, const std::string& target, bool kept, std::chrono::seconds longestWork)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        // Not even readable: only its age can tell.
        if (errno == ENOENT || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    const int refused = fd >= 0 ? LockHold(fd, F_RDLCK) : ENOLCK;
    bool left = false;
    if (refused == 0)
        left = StillNamed(fd, path);
    else if (!HeldElsewhere(refused))
        left = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_ctime) > longestWork;
    if (left && !kept)
        VafxDropBesideFile(path, -1);
    else if (left && !target.empty())
        SettleKept(path, target);
    if (fd >= 0)
        close(fd);
}

// Clears what interrupted work left in `folder` (ending in "/", or "" for the working
// folder) beside the name `name`, or beside any name when `name` is null.
void RemoveLeftIn(const std::string& folder, const std::string* name, std::chrono::seconds longestWork)
{
    const std::string head = name ? CutName(*name, kVafxBesideHeadMax) : std::string();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    // Each made file once, whether it or only its companions were listed.
    std::vector<MadeEntry> made;
    while (const dirent* e = readdir(dir)) {
        MadeEntry entry;
        if (!ParseMadeEntry(e->d_name, entry) || (name && entry.head != head))
            continue;
        if (std::none_of(made.begin(), made.end(), [&](const MadeEntry& m) { return m.file == entry.file; }))
            made.push_back(entry);
    }
    closedir(dir);
    for (const MadeEntry& entry : made) {
        const std::string path = folder + entry.file;
        struct stat st {};
        // The work on a file makes it before its companions and removes them before it:
        // companions without their file are left over.
        if (lstat(path.c_str(), &st) != 0 && errno == ENOENT)
            RemoveCompanions(path);
        else if (S_ISREG(st.st_mode))
            RemoveIfLeft(path, IsWholeHead(entry.head) ? folder + entry.head : std::string(), entry.kept, longestWork);
    }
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

// What the link `path` holds; false with errno when it cannot be read.
bool ReadLink(const std::string& path, std::string& target)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if ((std::size_t)n < buffer.size()) {
            target.assign(buffer.data(), (std::size_t)n);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

int VafxReplacedFile(const std::string& name, std::string& file)
{
    file = name;
    if (name.empty())
        return 0;
    // The folder reached so far, with no link in it ("" for the root).
    std::string at;
    if (name[0] != '/') {
        char* here = getcwd(nullptr, 0);
        if (!here)
            return -1;
        at = here;
        std::free(here);
        if (at == "/")
            at.clear();
    }
    std::deque<std::string> pending;
    PushNames(pending, name);
    bool linked = false;       // a link was followed on the way
    bool lastIsLinks = false;  // the last name comes from a link's own content
    bool isFree = false;       // the last name holds nothing yet
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == "..") {
            const std::size_t slash = at.rfind('/');
            at.erase(slash == std::string::npos ? 0 : slash);
            continue;
        }
        const std::string path = at + "/" + part;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT && pending.empty() && !lastIsLinks) {
                at = path;
                isFree = true;
                break;
            }
            // Without a link on the way the writer's own step meets the same error.
            return linked ? -1 : 0;   // ENOENT for a link that leads nowhere
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat folder {};
            if (stat(at.empty() ? "/" : at.c_str(), &folder) != 0)
                return -1;
            if (!MayFollowLink(st, folder)) {
                errno = EACCES;   // as the kernel refuses it
                return -1;
            }
            std::string target;
            if (++links > kMostLinks) {
                errno = ELOOP;
                return -1;
            }
            if (!ReadLink(path, target))
                return -1;
            if (target.empty()) {
                errno = ENOENT;
                return -1;
            }
            if (target[0] == '/')
                at.clear();
            lastIsLinks = lastIsLinks || pending.empty();
            PushNames(pending, target);
            linked = true;
            continue;
        }
        if (!pending.empty() && !S_ISDIR(st.st_mode)) {
            if (!linked)
                return 0;
            errno = ENOTDIR;
            return -1;
        }
        at = path;
    }
    if (at.empty())
        at = "/";
    // Only a regular file is replaced: a folder, a FIFO, a device or a socket stays as it is.
    struct stat last {};
    if (!isFree && lstat(at.c_str(), &last) == 0 && !S_ISREG(last.st_mode)) {
        errno = S_ISDIR(last.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    if (linked)
        file = at;
    return 0;
}

int VafxCreateBesideFile(const std::string& target, std::string& made, mode_t mode, VafxBesideUse use)
{
    std::string folder, name;
    SplitPath(target, folder, name);
    RemoveLeftIn(folder, &name, kVafxLongestBesideWork);
    const std::string prefix = folder + CutName(name, kVafxBesideHeadMax) + kVafxBesideMark;
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = prefix + RandomLetters(use);
        const int fd = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        const int refused = LockHold(fd, F_WRLCK);
        // A clean-up took the new file before its lock (it removes it), or already removed
        // it: another name. A file system without locks leaves the file unheld.
        if (refused == 0 ? StillNamed(fd, made) : !HeldElsewhere(refused))
            return fd;
        if (StillNamed(fd, made))
            unlink(made.c_str());
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

int VafxHoldFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || LockHold(fd, F_WRLCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void VafxDropBesideFile(const std::string& made, int fd)
{
    RemoveCompanions(made);
    unlink(made.c_str());
    if (fd >= 0)
        close(fd);
}

void VafxRemoveLeftBesideFiles(const std::string& target, std::chrono::seconds longestWork)
{
    std::string folder, name;
    SplitPath(target, folder, name);
    RemoveLeftIn(folder, &name, longestWork);
}

void VafxRemoveLeftBesideFilesIn(const std::string& folder, std::chrono::seconds longestWork)
{
    if (!folder.empty())
        RemoveLeftIn(folder.back() == '/' ? folder : folder + "/", nullptr, longestWork);
}

namespace {

std::atomic<VafxNoReplaceRefusal> g_refusal{VafxNoReplaceRefusal::None};

} // namespace

void VafxRefuseNoReplaceForTests(VafxNoReplaceRefusal refusal) { g_refusal = refusal; }

int VafxRenameNoReplace(const std::string& from, const std::string& to)
{
    const VafxNoReplaceRefusal refusal = g_refusal;
    if (refusal == VafxNoReplaceRefusal::None &&
        renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (refusal == VafxNoReplaceRefusal::None && errno != EINVAL && errno != ENOSYS)
        return -1;
    // A second name, which the kernel gives only while `to` is free, and then the first one
    // gone: never a replace. Where neither works, `from` stays where it is.
    if (refusal == VafxNoReplaceRefusal::RenameAndLink) {
        errno = EPERM;
        return -1;
    }
    if (link(from.c_str(), to.c_str()) != 0)
        return -1;
    unlink(from.c_str());
    return 0;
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
    fchmod(out, st.st_mode & 07777);  // may fail on FAT: not an error
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    return 0;
}
