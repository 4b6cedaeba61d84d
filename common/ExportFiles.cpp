/*
 * Gathers written text in one buffer that only ever goes to the newest file; Next flushes it
 * first, so each file receives just the text written after it was started. Commit hands all
 * pending files to CReplacingFile::CloseTogether in one call, and Discard aborts them.
 */
#include "ExportFiles.h"

namespace {
// 64 KiB; Write flushes once the buffer reaches this size.
constexpr size_t kBlock = 1u << 16;
}

CExportFiles::~CExportFiles() { Discard(); }

bool CExportFiles::Next(const CString& path, CFileException& error)
{
    if (IsOpen())
        Flush();
    auto file = std::make_unique<CReplacingFile>();
    if (!file->Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText, &error))
        return false;
    m_files.push_back(std::move(file));
    return true;
}

void CExportFiles::Write(const char* s, size_t n)
{
    m_buffer.append(s, n);
    if (m_buffer.size() >= kBlock)
        Flush();
}

void CExportFiles::Flush()
{
    if (!m_buffer.empty() && IsOpen())
        m_files.back()->Write(m_buffer.data(), (UINT)m_buffer.size());
    m_buffer.clear();
}

void CExportFiles::Commit()
{
    try {
        Flush();
        std::vector<CReplacingFile*> files;
        for (auto& file : m_files)
            files.push_back(file.get());
        CReplacingFile::CloseTogether(files.data(), files.size());
    } catch (CFileException*) {
        Discard();
        throw;
    }
    m_files.clear();
}

void CExportFiles::Discard()
{
    for (auto& file : m_files)
        file->Abort();
    m_files.clear();
    m_buffer.clear();
}
