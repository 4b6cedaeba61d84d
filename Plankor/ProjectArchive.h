// The project archive: a zip file of plain member names, written and read with minizip.
#pragma once

#include "stdafx.h"

#include <ctime>
#include <string>
#include <vector>

// A member name holding a folder, a drive or a way up: the archive is refused.
bool IsUnsafeMemberName(const std::string& name);
// The names a project holds; anything else in an archive is skipped.
bool IsProjectMemberName(const std::string& name);

// "Sfondo12.bmp" and the like: prefix, key number, ".bmp".
CString KeyFile(const char* prefix, int n);

class ZipWriter {
public:
    explicit ZipWriter(const CString& path);
    ~ZipWriter();
    bool IsOpen() const { return m_zip != nullptr; }
    // The file added deflated under `member`; false when it cannot be read or written.
    bool Add(const CString& file, const char* member);
    bool Close();
    // Whether a write of the archive failed for want of room (a full disk, the file size
    // limit).
    bool NoRoom() const { return m_noRoom; }

private:
    // The result of a minizip call, noting a failure for want of room.
    bool Wrote(int result);

    void* m_zip = nullptr;
    bool m_noRoom = false;
    std::time_t m_saved = 0;  // the members' date and time
};

// What a project member may hold: no real member comes near these.
constexpr size_t kMaxMemberName = 255;
constexpr size_t kMaxMembers = 10000;
constexpr unsigned long long kMaxMemberBytes = 32ull << 20;
constexpr unsigned long long kMaxProjectBytes = 256ull << 20;
// Sides of the pictures a project may bring.
constexpr long kMaxKeyboardPictureSide = 2048;
constexpr long kMaxKeyPictureSide = 512;

class ZipReader {
public:
    explicit ZipReader(const CString& path);
    ~ZipReader();
    void Close();
    // Member names in archive order (none for a file that is not a zip archive).
    const std::vector<std::string>& Names() const { return m_names; }
    // False when the member list could not be read to its end or a name is longer than
    // kMaxMemberName: the archive is damaged or hostile.
    bool Intact() const { return m_intact; }
    // Size of member `index` as its header declares it.
    unsigned long long DeclaredSize(size_t index) const { return m_sizes[index]; }
    bool Has(const char* name) const;
    // Member `index` written to `path` (its name checked by the caller); false, and no
    // file, when it cannot be read whole (its CRC included), or when it inflates to more
    // than its declared size or kMaxMemberBytes.
    bool Extract(size_t index, const CString& path);
    // The first bytes of member `index` (fewer when it is shorter); empty on failure.
    std::string Head(size_t index, size_t bytes);

private:
    // Stands on member `index` and opens it for reading.
    bool OpenMember(size_t index);

    void* m_zip = nullptr;
    int m_current = -1;  // the member the reader stands on, -1: unknown
    bool m_intact = true;
    std::vector<std::string> m_names;
    std::vector<unsigned long long> m_sizes;
};

// Extracts every project member of `zip` into `folder` (ending in "\"); other plain names
// are skipped. The caller has refused archives with unsafe names. False when a member
// could not be written whole.
bool UnpackProjectMembers(ZipReader& zip, const CString& folder);

// Why an archive cannot be a project before anything of it is written: 0 when it may be
// unpacked, else the string id of the message to show. Refused are damaged member lists,
// unsafe, overlong and duplicate names, project members declaring more than the size
// caps, and pictures declaring sides beyond the keyboard's or a key's.
UINT ProjectArchiveFault(ZipReader& zip);

// Packs the project members into a new archive at zipPath, in the project's member
// order: the structure database (copied from structureCopy), the keyboard pictures, the
// face bitmaps of every key with a face, then the keyboard and command databases when
// their copies are named. `folder` is the work folder (no trailing ""). False when any
// member could not be added; then `noRoom`, when given, tells whether a write found the
// disk full.
bool PackProjectMembers(const CString& zipPath, const CString& folder, const CString& structureCopy,
                        const CString& keyboardCopy, const CString& commandCopy, bool touch,
                        CppSQLite3DB& structureDb, bool* noRoom = nullptr);
