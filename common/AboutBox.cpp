#include "AboutBox.h"

#include <cstring>

void SetAboutFont(LOGFONT& lf, BOOL italic)
{
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = -15;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = (BYTE)italic;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "Arial");
}

CString ReadProgramFileVersion(CCFileVersion& reader)
{
    char program[MAX_PATH + 1] = {};
    ::GetModuleFileName(nullptr, program, MAX_PATH);
    CString text;
    if (reader.Open(program))
        text = reader.QueryValue("FileVersion");
    reader.Close();
    return text;
}

CString FormatAboutVersion(const char* fileVersion)
{
    // The numbers of the text, whatever separates them ("2, 0, 0, 0", "2.0.0.0").
    unsigned numbers[3] = {};
    int count = 0;
    for (const char* p = fileVersion ? fileVersion : ""; *p != 0 && count < 3;) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        unsigned long n = 0;
        while (*p >= '0' && *p <= '9') {
            if (n < 100000)
                n = n * 10 + (unsigned long)(*p - '0');
            ++p;
        }
        numbers[count++] = (unsigned)n;
    }
    CString version;
    if (count == 3)
        version.Format("%u.%u%u", numbers[0], numbers[1], numbers[2]);
    return version;
}

CString AboutVersionByPosition(const char* fileVersion)
{
    CString version;
    if (fileVersion && std::strlen(fileVersion) > 6)
        version.Format("%c.%c%c", fileVersion[0], fileVersion[3], fileVersion[6]);
    return version;
}
