// Conversion between UTF-16 text and the printer's 8-bit character set.
#pragma once

#include "core/wintypes.h"
#include "core/cstring.h"

class CGestUnicodeChars {
public:
    CGestUnicodeChars() = default;
    virtual ~CGestUnicodeChars() = default;

    // One printer byte per source unit: units below 0x80 unchanged, others through
    // code table `table` (1 or 2); "?" when the table has no byte for the unit or
    // the table number is not 1 or 2. No terminator is written.
    void UnicodeToPrinter(int table, const wchar_t* src, BYTE* dst, int count);
    // One unit per source byte: bytes below 0x80 unchanged, others through code
    // table `table`; "?" when the table number is not 1 or 2. No terminator is written.
    void PrinterToUnicode(int table, const BYTE* src, wchar_t* dst, int count);

    // Text of the thread's code page in the printer's character set, zero-terminated, in a
    // buffer of text length + 1 bytes allocated with new[]: the caller releases it with delete[].
    char* TextToPrinter(int table, const CString& text);
    // Printer bytes back to text of the thread's code page.
    CString PrinterToText(int table, const CString& bytes);
};
