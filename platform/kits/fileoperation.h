// File-operation kit: copying, moving, renaming and deleting files and folders.
//
// Every operation returns true on success and false on failure; the reason is kept
// (GetErrorString, GetErrorCode) and can be shown with ShowError. Internally failures are
// raised as CFExeption and caught by the operation itself. Paths are Windows-shaped and may
// carry doubled backslashes. A file held open by a database connection of this process is
// neither deleted, replaced nor moved.
//
//   Copy(src, dest)    dest must exist. A file copied into a folder keeps its name; a file
//                      copied onto a file replaces it. A folder is copied with its contents
//                      into the destination folder. An existing file at the target is
//                      replaced only in overwrite mode.
//   Replace(src, dest) moves (Move is the same): into an existing folder as Copy does (an
//                      existing target replaced only in overwrite mode); onto a new name as
//                      the file system's move, which fails when the target exists.
//   Rename(src, dest)  the file system's rename: fails when dest exists.
//   Delete(path)       a file, or a folder with everything in it.
// A read-only file is deleted or replaced all the same; with the ask-if-read-only flag the
// kit first asks (see SetReadOnlyQuestion) and leaves the file when the answer is no.
#pragma once

#include "core/core.h"

#include <functional>

// The kit's exception: a Win32 error code or a text of the kit.
class CFExeption {
public:
    explicit CFExeption(DWORD dwErrCode);
    explicit CFExeption(const CString& sErrText, DWORD dwErrCode = 0);
    CString GetErrorText() const { return m_sError; }
    DWORD GetErrorCode() const { return m_dwError; }

private:
    CString m_sError;
    DWORD m_dwError;
};

#define PATH_ERROR -1
#define PATH_NOT_FOUND 0
#define PATH_IS_FILE 1
#define PATH_IS_FOLDER 2

class CFileOperation {
public:
    CFileOperation();

    bool Delete(CString sPathName);
    bool Copy(CString sSource, CString sDest);
    bool Replace(CString sSource, CString sDest);
    bool Move(CString sSource, CString sDest) { return Replace(sSource, sDest); }
    bool Rename(CString sSource, CString sDest);

    CString GetErrorString() const { return m_sError; }
    DWORD GetErrorCode() const { return m_dwError; }
    // Shows the last error in a message box (through the layer's message reporter).
    void ShowError();

    void SetAskIfReadOnly(bool bAsk = true) { m_bAskIfReadOnly = bAsk; }
    bool AskIfReadOnly() const { return m_bAskIfReadOnly; }
    void SetOverwriteMode(bool bOverwrite = false) { m_bOverwriteMode = bOverwrite; }
    bool IsOverwriteMode() const { return m_bOverwriteMode; }

    // PATH_NOT_FOUND, PATH_IS_FILE or PATH_IS_FOLDER.
    int CheckPath(CString sPath);

    // How the kit asks before it deletes or replaces a read-only file when the
    // ask-if-read-only flag is set: the windows module installs a Yes/No question; until
    // then (and in tests) the answer is yes.
    using QuestionFn = bool (*)(const CString& question);
    static void SetReadOnlyQuestion(QuestionFn fn);

private:
    bool Run(const std::function<void()>& op);
    void DoDelete(const CString& path);
    void DoCopy(const CString& src, const CString& dest, bool move);
    void CopyFolder(const CString& src, const CString& destFolder, bool move);
    void PutFile(const CString& src, const CString& target, bool move);
    // Makes a read-only file writable after asking when asked to; false: leave the file.
    bool MayChange(const CString& path);

    bool m_bAskIfReadOnly = true;
    bool m_bOverwriteMode = false;
    CString m_sError;
    DWORD m_dwError = 0;
};
