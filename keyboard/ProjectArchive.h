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

private:
    void* m_zip = nullptr;
    std::time_t m_saved = 0;  // the members' date and time
};

class ZipReader {
public:
    explicit ZipReader(const CString& path);
    ~ZipReader();
    void Close();
    // Member names in archive order (none for a file that is not a zip archive).
    const std::vector<std::string>& Names() const { return m_names; }
    bool Has(const char* name) const;
    // Member `index` written to `path` (its name checked by the caller); false, and no
    // file, when it cannot be read whole (its CRC included).
    bool Extract(size_t index, const CString& path);
    bool ExtractNamed(const char* name, const CString& path);

private:
    void* m_zip = nullptr;
    int m_current = -1;  // the member the reader stands on, -1: unknown
    std::vector<std::string> m_names;
};

// Extracts every project member of `zip` into `folder` (ending in "\"); other plain names
// are skipped. The caller has refused archives with unsafe names. False when a member
// could not be written whole.
bool UnpackProjectMembers(ZipReader& zip, const CString& folder);

// Packs the project members into a new archive at zipPath, in the project's member
// order: the structure database (copied from structureCopy), the keyboard pictures, the
// face bitmaps of every key with a face, then the keyboard and command databases when
// their copies are named. `folder` is the work folder (no trailing ""). False when any
// member could not be added.
bool PackProjectMembers(const CString& zipPath, const CString& folder, const CString& structureCopy,
                        const CString& keyboardCopy, const CString& commandCopy, bool touch,
                        CppSQLite3DB& structureDb);
