// Reads the version resource of a binary: string values ("FileVersion" ...) from
// the string table of its first translation, and the fixed version record. Every
// program of the set shows its own version in its About box with it.
#pragma once

#include "vafx.h"

class CCFileVersion {
public:
    CCFileVersion();
    virtual ~CCFileVersion();

    // Reads the version block of `fileName`; FALSE when the file has none (then
    // nothing is kept). Called on a closed object.
    BOOL Open(LPCSTR fileName);
    // Releases the block; harmless on a closed object.
    void Close();

    // The string value `name` of translation `translation` (0: the block's first
    // one, language in the high word, code page in the low word); an empty text
    // when closed or when the value does not exist; at most 99 characters. The
    // text stays valid until the next QueryValue or the object's end.
    const char* QueryValue(LPCSTR name, DWORD translation = 0);

    // The fixed version record; FALSE when closed or when the block has none.
    BOOL GetFixedInfo(VS_FIXEDFILEINFO& info);
    // "a,b,c,d" of the fixed file / product version; on failure the text of the
    // previous successful call (empty at first).
    const char* GetFixedFileVersion();
    const char* GetFixedProductVersion();

    char m_szFixedVersion[100];
    char m_szValue[100];
    BYTE* m_pVersionData;
    DWORD m_dwTranslation;

    CCFileVersion(const CCFileVersion&) = delete;
    CCFileVersion& operator=(const CCFileVersion&) = delete;

private:
    const char* FormatFixed(DWORD ms, DWORD ls);
};
