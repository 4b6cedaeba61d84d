// A listing of a local folder: records of full path, attributes, size and times,
// optionally through all sub-folders and optionally sorted.
#pragma once

#include "vafx.h"

#include <atomic>

class CFileInfo {
public:
    CString m_strFilePath;  // full path, "\"-separated
    DWORD m_dwAttributes = 0;
    ULONGLONG m_nSize = 0;
    CTime m_timeWrite;

    CString GetFilePath() const { return m_strFilePath; }
    // Drive and folder of the record, ending in "\".
    CString GetFileDir() const;
    CString GetFileName() const;
    bool IsDirectory() const { return (m_dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    ULONGLONG GetLength() const { return m_nSize; }
};

class CFileInfoArray : public CArray<CFileInfo, const CFileInfo&> {
public:
    enum SortType { noSort = 0, sortByName = 1 };

    // Adds the entries of `folder` whose names match `mask` (folders are added
    // whatever the mask when `addFolders`). Order: for each folder, first its
    // sub-folders, each directly followed by its own entries when `recursive`,
    // then the folder's files. *abort true stops; *counter counts the entries.
    INT_PTR AddDir(const CString& folder, const CString& mask, bool recursive, int sort, bool addFolders,
                   const std::atomic<bool>* abort = nullptr, std::atomic<ULONG>* counter = nullptr);
};
