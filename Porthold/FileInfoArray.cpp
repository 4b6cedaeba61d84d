/*
 * Builds a listing of one local folder. A CFileFind pass splits the folder's entries into two
 * lists: all folders, and only the files that match the mask. It can then sort both lists by path,
 * ignoring case. Entries are then appended, and the call recurses into each folder in turn. The
 * abort flag and the counter are shared by the whole recursion, so another thread can watch the
 * count or stop the walk.
 */
#include "FileInfoArray.h"

#include <algorithm>
#include <vector>

CString CFileInfo::GetFileDir() const
{
    int at = m_strFilePath.ReverseFind('\\');
    // E.g. "C:\a\b.txt" gives "C:\a\", and a path with no "\" gives an empty folder.
    return at < 0 ? CString() : m_strFilePath.Left(at + 1);
}

CString CFileInfo::GetFileName() const
{
    int at = m_strFilePath.ReverseFind('\\');
    return at < 0 ? m_strFilePath : m_strFilePath.Mid(at + 1);
}

INT_PTR CFileInfoArray::AddDir(const CString& folder, const CString& mask, bool recursive, int sort, bool addFolders,
                               const std::atomic<bool>* abort, std::atomic<ULONG>* counter)
{
    CString dir = folder;
    dir.Replace('/', '\\');
    // The trailing "\" lets names be appended directly, e.g. "C:\a" becomes "C:\a\" and its
    // entries become "C:\a\name".
    if (dir.IsEmpty() || dir[dir.GetLength() - 1] != '\\') dir += '\\';
    std::vector<CFileInfo> folders, files;
    CFileFind find;
    BOOL more = find.FindFile(dir + "*");
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        CFileInfo info;
        info.m_strFilePath = dir + find.GetFileName();
        info.m_dwAttributes = find.IsDirectory() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        if (find.IsHidden()) info.m_dwAttributes |= FILE_ATTRIBUTE_HIDDEN;
        if (find.IsReadOnly()) info.m_dwAttributes |= FILE_ATTRIBUTE_READONLY;
        info.m_nSize = find.IsDirectory() ? 0 : find.GetLength();
        find.GetLastWriteTime(info.m_timeWrite);
        // Folders are kept whatever the mask, so the recursion can still reach matching files
        // below them.
        if (info.IsDirectory())
            folders.push_back(info);
        else if (VafxMatchWildcard(mask.IsEmpty() ? "*" : (const char*)mask, find.GetFileName()))
            files.push_back(info);
    }
    find.Close();
    if (sort == sortByName) {
        auto byName = [](const CFileInfo& a, const CFileInfo& b) { return a.m_strFilePath.CompareNoCase(b.m_strFilePath) < 0; };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(files.begin(), files.end(), byName);
    }
    INT_PTR added = 0;
    for (const CFileInfo& f : folders) {
        // A stop returns the count so far, and entries already added stay in the array.
        if (abort && *abort) return added;
        if (addFolders) {
            Add(f);
            ++added;
            if (counter) ++*counter;
        }
        // The recursion runs right after its folder's own record, so a sub-folder's contents come
        // before this folder's files.
        if (recursive) added += AddDir(f.m_strFilePath, mask, true, sort, addFolders, abort, counter);
    }
    for (const CFileInfo& f : files) {
        if (abort && *abort) return added;
        Add(f);
        ++added;
        if (counter) ++*counter;
    }
    return added;
}
