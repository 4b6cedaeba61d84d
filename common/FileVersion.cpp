/*
 * Keeps a copy of a binary's version resource, read by Open, and answers queries from it until
 * Close or the next Open frees it. Open also records the first translation, so QueryValue can
 * build the \StringFileInfo path when the caller passes none. Results come back in two fixed
 * 100-byte member buffers that later calls overwrite.
 */
#include "FileVersion.h"

#include <cstdio>
#include <cstring>

CCFileVersion::CCFileVersion() : m_pVersionData(nullptr), m_dwTranslation(0)
{
    std::memset(m_szFixedVersion, 0, sizeof m_szFixedVersion);
    std::memset(m_szValue, 0, sizeof m_szValue);
}

CCFileVersion::~CCFileVersion() { Close(); }

BOOL CCFileVersion::Open(LPCSTR fileName)
{
    Close();
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeA(fileName, &handle);
    if (size == 0)
        return FALSE;
    m_pVersionData = new BYTE[size];
    if (!::GetFileVersionInfoA(fileName, handle, size, m_pVersionData)) {
        Close();
        return FALSE;
    }
    LPVOID pair = nullptr;
    UINT length = 0;
    // The translation entry is a language WORD followed by a code-page WORD. Fewer than 4 bytes
    // means there is no usable pair, so the block is freed and the object stays closed.
    if (!::VerQueryValueA(m_pVersionData, "\\VarFileInfo\\Translation", &pair, &length) || length < 4) {
        Close();
        return FALSE;
    }
    WORD words[2];
    std::memcpy(words, pair, sizeof words);
    // The language goes in the high word, matching the %08lx path in QueryValue: language 0x0409
    // with code page 0x04E4 gives 040904e4.
    m_dwTranslation = ((DWORD)words[0] << 16) | words[1];
    return TRUE;
}

void CCFileVersion::Close()
{
    delete[] m_pVersionData;
    m_pVersionData = nullptr;
    m_dwTranslation = 0;
}

const char* CCFileVersion::QueryValue(LPCSTR name, DWORD translation)
{
    // Cleared first, so every failure path returns an empty text.
    m_szValue[0] = 0;
    if (m_pVersionData == nullptr || name == nullptr)
        return m_szValue;
    if (translation == 0)
        translation = m_dwTranslation;
    char path[300];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s", (unsigned long)translation, name);
    LPVOID text = nullptr;
    UINT length = 0;
    if (::VerQueryValueA(m_pVersionData, path, &text, &length) && text != nullptr && length > 0) {
        // Cut to 99 bytes without splitting a character.
        size_t n = strnlen(static_cast<const char*>(text), length);
        if (n > sizeof m_szValue - 1) {
            n = sizeof m_szValue - 1;
            // If the cut lands on a UTF-8 continuation byte (10xxxxxx), n steps back to that
            // character's lead byte, which is then left out as well.
            while (n > 0 && (static_cast<const unsigned char*>(text)[n] & 0xC0) == 0x80)
                --n;
        }
        std::memcpy(m_szValue, text, n);
        m_szValue[n] = 0;
    }
    return m_szValue;
}

BOOL CCFileVersion::GetFixedInfo(VS_FIXEDFILEINFO& info)
{
    if (m_pVersionData == nullptr)
        return FALSE;
    LPVOID fixed = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(m_pVersionData, "\\", &fixed, &length) || fixed == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    std::memcpy(&info, fixed, sizeof info);
    return TRUE;
}

const char* CCFileVersion::FormatFixed(DWORD ms, DWORD ls)
{
    std::snprintf(m_szFixedVersion, sizeof m_szFixedVersion, "%u,%u,%u,%u", (unsigned)HIWORD(ms),
                  (unsigned)LOWORD(ms), (unsigned)HIWORD(ls), (unsigned)LOWORD(ls));
    return m_szFixedVersion;
}

const char* CCFileVersion::GetFixedFileVersion()
{
    VS_FIXEDFILEINFO info;
    if (!GetFixedInfo(info))
        return m_szFixedVersion;
    return FormatFixed(info.dwFileVersionMS, info.dwFileVersionLS);
}

const char* CCFileVersion::GetFixedProductVersion()
{
    VS_FIXEDFILEINFO info;
    if (!GetFixedInfo(info))
        return m_szFixedVersion;
    return FormatFixed(info.dwProductVersionMS, info.dwProductVersionLS);
}
