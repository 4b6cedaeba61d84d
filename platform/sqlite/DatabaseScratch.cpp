// The private folders of the database copy: made and held while a copy works in one, and
// what a killed copy left removed as a program starts.
#include "sqlite/DatabaseCopy.h"
#include "sqlite/DatabaseFiles.h"

#include "core/besidefile.h"
#include "core/filehold.h"
#include "core/runtimefolder.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kPrefix[] = "vornel-dbcopy-";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kLetters = 6;   // mkdtemp's
// The file whose lock holds a folder.
constexpr char kHold[] = "hold";

// Opens the host folder `name` (relative to `at`) without following a link.
int OpenFolder(int at, const char* name)
{
    return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A real folder of the user's own, with no access for anyone else: 0700.
bool IsPrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0700;
}

// The names in the open folder `folder` that `wanted` takes.
template <class Wanted>
std::vector<std::string> NamesIn(int folder, Wanted wanted)
{
    std::vector<std::string> names;
    const int listing = folder >= 0 ? dup(folder) : -1;
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            close(listing);
        return names;
    }
    while (const dirent* e = readdir(dir))
        if (wanted(e->d_name))
            names.emplace_back(e->d_name);
    closedir(dir);
    return names;
}

// Removes what the folder `folder` (open; `name` in `parent`) holds, its hold last, and then
// the folder. A private copy holds files only: a folder found in it stays, and so does it.
void RemoveFolder(int parent, const std::string& name, int folder)
{
    const std::vector<std::string> names = NamesIn(folder, [](const char* entry) {
        return std::strcmp(entry, ".") != 0 && std::strcmp(entry, "..") != 0 && std::strcmp(entry, kHold) != 0;
    });
    for (const std::string& entry : names)
        if (unlinkat(folder, entry.c_str(), 0) != 0 && errno == EISDIR)
            unlinkat(folder, entry.c_str(), AT_REMOVEDIR);
    unlinkat(folder, kHold, 0);
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Whether `name` has the shape of a private folder's name.
bool IsScratchName(const char* name)
{
    return std::strncmp(name, kPrefix, kPrefixLength) == 0 && std::strlen(name) == kPrefixLength + kLetters;
}

// Removes the folder `name` of `parent` when it is a private folder no copy holds. The
// sweep takes the hold itself first, making it when it is missing (a copy killed before it
// made its own): a copy that starts meanwhile never gets the folder.
void RemoveIfLeft(int parent, const std::string& name)
{
    const int folder = OpenFolder(parent, name.c_str());
    if (folder < 0)
        return;   // a link, or not a folder
    struct stat st {};
    if (fstat(folder, &st) != 0 || !IsPrivateFolder(st)) {
        close(folder);
        return;   // another user's, or one open to others: not this layer's
    }
    const int hold = openat(folder, kHold, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat held {};
    bool left = false;
    if (hold >= 0 && fstat(hold, &held) == 0 && S_ISREG(held.st_mode)) {
        const int refused = VafxLockHold(hold, F_WRLCK);
        if (refused == 0)
            left = VafxStillNamed(hold, folder, kHold);
        else if (!VafxHeldElsewhere(refused))   // a file system that keeps no locks: only age tells
            left = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime) >
                   kVafxLongestBesideWork;
    }
    if (left)
        RemoveFolder(parent, name, folder);
    if (hold >= 0)
        close(hold);
    close(folder);
}

} // namespace

namespace dbfiles {

ScratchFolder::ScratchFolder()
{
    const std::string base = VafxUserFolder("Temp");
    m_parent = base.empty() ? -1 : OpenFolder(AT_FDCWD, base.c_str());
    // A start-up sweep may meet a folder made here before its hold is: it then makes the hold
    // itself, or holds it, and removes the folder. Whatever of the folder the sweep took, the
    // copy takes another: only a folder whose hold this copy made, holds and still finds under
    // its names is kept. The sweep cannot take a folder once that holds.
    for (int attempt = 0; m_parent >= 0 && attempt < 100; ++attempt) {
        std::string pattern = base + "/" + kPrefix + std::string(kLetters, 'X');
        if (!mkdtemp(pattern.data()))
            return;
        const std::string name = pattern.substr(base.size() + 1);
        const int folder = OpenFolder(m_parent, name.c_str());
        if (folder < 0)
            continue;   // gone already
        const int hold = openat(folder, kHold, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int made = hold >= 0 ? 0 : errno;
        const int refused = hold >= 0 ? VafxLockHold(hold, F_WRLCK) : made;
        if (hold >= 0 && (refused == 0 ? VafxStillNamed(hold, folder, kHold) : !VafxHeldElsewhere(refused)) &&
            VafxStillNamed(folder, m_parent, name)) {
            m_path = pattern;
            m_name = name;
            m_folder = folder;
            m_hold = hold;
            return;
        }
        if (hold >= 0)
            close(hold);
        close(folder);
        // The sweep's hold stood there (EEXIST), or the sweep removed the folder (ENOENT:
        // nothing can be made in a removed folder): another folder is taken. Any other
        // refusal is the temporary folder's own, and holds for every folder made there.
        if (hold < 0 && made != EEXIST && made != ENOENT) {
            unlinkat(m_parent, name.c_str(), AT_REMOVEDIR);   // still empty: no hold can be made here
            return;
        }
    }
}

ScratchFolder::~ScratchFolder()
{
    if (m_folder >= 0) {
        RemoveFolder(m_parent, m_name, m_folder);
        close(m_hold);   // the hold ends once nothing of the folder is left
        close(m_folder);
    }
    if (m_parent >= 0)
        close(m_parent);
}

} // namespace dbfiles

void RemoveLeftDatabaseCopies()
{
    const std::string base = VafxUserFolder("Temp");
    const int parent = base.empty() ? -1 : OpenFolder(AT_FDCWD, base.c_str());
    for (const std::string& name : NamesIn(parent, IsScratchName))
        RemoveIfLeft(parent, name);
    if (parent >= 0)
        close(parent);
}
