// The files of one export: the file the user chose and the numbered files that continue
// it. Each is written beside its name (CReplacingFile), and they are put in place together
// at the end, all or none, so an export that fails (a full disk, a drive pulled out, a
// database error) leaves every name as it was: no part of the new files, and the older
// files byte for byte. A name the new export does not reach keeps what it holds. Each file
// is started by clearing what interrupted work left beside its name (core/besidefile.h):
// files nobody holds go, and an older file an export killed while putting its files in
// place left beside an empty name is put back under it first.
#pragma once

#include "vafx.h"

#include <memory>
#include <string>
#include <vector>

class CExportFiles {
public:
    CExportFiles() = default;
    CExportFiles(const CExportFiles&) = delete;
    CExportFiles& operator=(const CExportFiles&) = delete;
    ~CExportFiles();  // what was not put in place is removed

    // Starts the next file, in text mode; what follows is written into it. FALSE, with the
    // reason in `error`, when it cannot be made (the files before it stay pending).
    bool Next(const CString& path, CFileException& error);
    bool IsOpen() const { return !m_files.empty(); }

    // Text with "\n" line ends (CR LF on disk), gathered and written in large blocks.
    // Throws CFileException* when the disk takes no more.
    void Write(const char* s, size_t n);
    void Write(const CString& s) { Write(s.GetString(), (size_t)s.GetLength()); }
    void Write(const std::string& s) { Write(s.data(), s.size()); }

    // Completes every file, then puts them all in place; throws CFileException* when one
    // cannot be completed or put in place (every name then holds what it held before).
    void Commit();
    // Removes every file not yet in place.
    void Discard();

private:
    void Flush();
    std::vector<std::unique_ptr<CReplacingFile>> m_files;
    std::string m_buffer;
};
