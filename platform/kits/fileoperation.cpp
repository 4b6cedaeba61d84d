/*
 * Deletes, copies, moves and renames files and folders with Win32 calls, signalling failure by
 * throwing CFExeption. Each public operation runs a recursive worker inside Run. Run turns a
 * CFExeption into false and keeps its text and code for ShowError, and clears them on success.
 * Read-only targets go through MayChange, which can ask one process-wide question callback before
 * clearing the attribute. Messages are in Italian when the thread's UI language is Italian, and in
 * English otherwise.
 */
#include "kits/fileoperation.h"

#include <atomic>
#include <filesystem>

namespace {

// Shared by all instances. A null callback means read-only files are changed without asking.
std::atomic<CFileOperation::QuestionFn> g_question{nullptr};

bool Italian() { return PRIMARYLANGID(GetThreadUILanguage()) == LANG_ITALIAN; }

// Known codes get a sentence. Any other code gets its number, e.g. 87 gives "Error 87.".
CString ErrorText(DWORD code)
{
    struct Entry {
        DWORD code;
        const char* en;
        const char* it;
    };
    static const Entry kTexts[] = {
        {ERROR_FILE_NOT_FOUND, "The file was not found.", "File non trovato."},
        {ERROR_PATH_NOT_FOUND, "The path was not found.", "Percorso non trovato."},
        {ERROR_ACCESS_DENIED, "Access is denied.", "Accesso negato."},
        {ERROR_SHARING_VIOLATION, "The file is in use by another program.", "Il file è in uso da parte di un altro programma."},
        {ERROR_ALREADY_EXISTS, "The target already exists.", "La destinazione esiste già."},
        {ERROR_FILE_EXISTS, "The file already exists.", "Il file esiste già."},
        {ERROR_DISK_FULL, "The disk is full.", "Il disco è pieno."},
        {ERROR_DIR_NOT_EMPTY, "The folder is not empty.", "La cartella non è vuota."},
        {ERROR_NOT_SAME_DEVICE, "The target is on another drive.", "La destinazione è su un'altra unità."},
        {ERROR_WRITE_PROTECT, "The disk is write-protected.", "Il disco è protetto da scrittura."},
    };
    for (const Entry& e : kTexts)
        if (e.code == code)
            return Italian() ? e.it : e.en;
    CString s;
    s.Format(Italian() ? "Errore %u." : "Error %u.", (unsigned)code);
    return s;
}

// Trailing separators are trimmed so exactly one backslash joins the parts: "C:\a\" and "b" give
// "C:\a\b".
CString Join(const CString& folder, const CString& name)
{
    CString f = folder;
    f.TrimRight("\\/");
    return f + "\\" + name;
}

// "C:\a\b\" gives "b". With no separator, cut is -1 and the whole text is returned.
CString NameOf(const CString& path)
{
    CString p = path;
    p.TrimRight("\\/");
    int cut = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
    return p.Mid(cut + 1);
}

std::filesystem::path Canonical(const CString& path)
{
    std::error_code ec;
    return std::filesystem::weakly_canonical(VafxHostPath(path), ec);
}

bool SameFile(const CString& a, const CString& b)
{
    std::error_code ec;
    // With the error_code overload, a failure such as a missing file yields false instead of
    // throwing.
    return std::filesystem::equivalent(VafxHostPath(a), VafxHostPath(b), ec);
}

// The entries of a folder other than "." and "..".
std::vector<WIN32_FIND_DATA> Entries(const CString& folder)
{
    std::vector<WIN32_FIND_DATA> out;
    WIN32_FIND_DATA fd;
    // The "*" pattern lists every entry of the folder.
    HANDLE h = FindFirstFile(Join(folder, "*"), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    do {
        if (std::strcmp(fd.cFileName, ".") != 0 && std::strcmp(fd.cFileName, "..") != 0)
            out.push_back(fd);
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return out;
}

// This must run right after the failing call, before another API call changes the last error.
[[noreturn]] void ThrowLastError() { throw CFExeption(GetLastError()); }

} // namespace

CFExeption::CFExeption(DWORD dwErrCode) : m_sError(ErrorText(dwErrCode)), m_dwError(dwErrCode) {}

CFExeption::CFExeption(const CString& sErrText, DWORD dwErrCode) : m_sError(sErrText), m_dwError(dwErrCode) {}

CFileOperation::CFileOperation() = default;

void CFileOperation::SetReadOnlyQuestion(QuestionFn fn) { g_question = fn; }

int CFileOperation::CheckPath(CString sPath)
{
    // Any failure to read the attributes counts as not found.
    DWORD a = GetFileAttributes(sPath);
    if (a == INVALID_FILE_ATTRIBUTES)
        return PATH_NOT_FOUND;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? PATH_IS_FOLDER : PATH_IS_FILE;
}

void CFileOperation::ShowError()
{
    if (!m_sError.IsEmpty())
        VafxReportText(m_sError, 0x10 /* MB_ICONERROR */);
}

// Only CFExeption is caught; other exceptions pass to the caller.
bool CFileOperation::Run(const std::function<void()>& op)
{
    try {
        op();
        m_sError.Empty();
        m_dwError = 0;
        return true;
    } catch (const CFExeption& e) {
        m_sError = e.GetErrorText();
        m_dwError = e.GetErrorCode();
        return false;
    }
}

bool CFileOperation::MayChange(const CString& path)
{
    DWORD a = GetFileAttributes(path);
    // A missing or writable path is allowed without asking.
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_READONLY))
        return true;
    if (m_bAskIfReadOnly) {
        QuestionFn ask = g_question.load();
        CString question;
        question.Format(Italian() ? "Il file \"%s\" è di sola lettura. Procedere comunque?"
                                  : "The file \"%s\" is read-only. Go on anyway?",
                        NameOf(path).GetString());
        // Without a callback, or when the callback agrees, the read-only bit is cleared. The
        // result comes from SetFileAttributes.
        if (ask && !ask(question))
            return false;
    }
    return SetFileAttributes(path, a & ~(DWORD)FILE_ATTRIBUTE_READONLY) != FALSE;
}

bool CFileOperation::Delete(CString sPathName)
{
    return Run([&] { DoDelete(sPathName); });
}

// A folder's contents are deleted before the folder itself. The first failure stops the walk, and
// whatever was already deleted stays deleted.
void CFileOperation::DoDelete(const CString& path)
{
    switch (CheckPath(path)) {
    case PATH_NOT_FOUND:
        throw CFExeption(ERROR_FILE_NOT_FOUND);
    case PATH_IS_FILE:
        if (!MayChange(path))
            throw CFExeption(ERROR_ACCESS_DENIED);
        if (!DeleteFile(path))
            ThrowLastError();
        return;
    // Here the path is a folder.
    default:
        for (const WIN32_FIND_DATA& e : Entries(path))
            DoDelete(Join(path, e.cFileName));
        if (!RemoveDirectory(path))
            ThrowLastError();
    }
}

bool CFileOperation::Copy(CString sSource, CString sDest)
{
    return Run([&] { DoCopy(sSource, sDest, false); });
}

bool CFileOperation::Replace(CString sSource, CString sDest)
{
    return Run([&] { DoCopy(sSource, sDest, true); });
}

bool CFileOperation::Rename(CString sSource, CString sDest)
{
    return Run([&] {
        if (CheckPath(sSource) == PATH_NOT_FOUND)
            throw CFExeption(ERROR_FILE_NOT_FOUND);
        if (!MoveFile(sSource, sDest))
            ThrowLastError();
    });
}

void CFileOperation::DoCopy(const CString& src, const CString& dest, bool move)
{
    int s = CheckPath(src);
    int d = CheckPath(dest);
    if (s == PATH_NOT_FOUND)
        throw CFExeption(ERROR_FILE_NOT_FOUND);
    // A missing destination is an error for a copy. For a move it becomes the new name.
    if (d == PATH_NOT_FOUND) {
        if (!move)
            throw CFExeption(ERROR_PATH_NOT_FOUND);
        if (!MoveFile(src, dest))  // a move to a new name
            ThrowLastError();
        return;
    }
    // A folder copied onto an existing folder goes inside it, as dest\name.
    if (s == PATH_IS_FOLDER) {
        if (d == PATH_IS_FILE)
            throw CFExeption(Italian() ? "Impossibile copiare una cartella su un file." : "A folder cannot be copied onto a file.",
                             ERROR_DIRECTORY);
        CopyFolder(src, dest, move);
        return;
    }
    if (d == PATH_IS_FILE) {
        // A move onto a different existing file is refused. Replacing a file's own path goes on to
        // PutFile, which does nothing.
        if (move && !SameFile(src, dest))
            throw CFExeption(ERROR_ALREADY_EXISTS);  // the file system's move
        PutFile(src, dest, move);
        return;
    }
    // A file copied onto a folder lands inside it under its own name.
    PutFile(src, Join(dest, NameOf(src)), move);
}

void CFileOperation::PutFile(const CString& src, const CString& target, bool move)
{
    if (SameFile(src, target))
        return;  // already there
    int t = CheckPath(target);
    if (t == PATH_IS_FOLDER)
        throw CFExeption(ERROR_ACCESS_DENIED);
    // An existing file is overwritten only in overwrite mode and after MayChange.
    if (t == PATH_IS_FILE) {
        if (!m_bOverwriteMode)
            throw CFExeption(ERROR_FILE_EXISTS);
        if (!MayChange(target))
            throw CFExeption(ERROR_ACCESS_DENIED);
    }
    // CopyFile with FALSE overwrites, and MoveFileEx may copy across volumes; the checks above
    // gate both.
    BOOL ok = move ? MoveFileEx(src, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)
                   : CopyFile(src, target, FALSE);
    if (!ok)
        ThrowLastError();
}

void CFileOperation::CopyFolder(const CString& src, const CString& destFolder, bool move)
{
    CString target = Join(destFolder, NameOf(src));
    // The prefix test adds a trailing separator so that "a/bc" is not taken to lie inside "a/b".
    std::filesystem::path from = Canonical(src), to = Canonical(target);
    std::string fromText = from.string() + "/";
    if (to == from || to.string().compare(0, fromText.size(), fromText) == 0)
        throw CFExeption(Italian() ? "Impossibile copiare una cartella dentro sé stessa."
                                   : "A folder cannot be copied into itself.",
                         ERROR_ACCESS_DENIED);
    int t = CheckPath(target);
    if (t == PATH_IS_FILE)
        throw CFExeption(ERROR_ALREADY_EXISTS);
    if (t == PATH_NOT_FOUND) {
        // A missing target lets a move rename the whole folder in one call. A copy creates the
        // folder and then fills it.
        if (move) {
            if (!MoveFile(src, target))
                ThrowLastError();
            return;
        }
        if (!CreateDirectory(target, nullptr))
            ThrowLastError();
    }
    // Subfolders recurse with target as their new parent.
    for (const WIN32_FIND_DATA& e : Entries(src)) {
        CString child = Join(src, e.cFileName);
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyFolder(child, target, move);
        else
            PutFile(child, Join(target, e.cFileName), move);
    }
    // A move removes the source folder once its entries have left it.
    if (move && !RemoveDirectory(src))
        ThrowLastError();
}
