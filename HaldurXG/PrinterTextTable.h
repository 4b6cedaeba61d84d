// The printer character set's conversion to readable text, byte by byte from a table
// built once: for long runs of values (loading and exporting whole tables), where the
// conversion of each value on its own would cost more than reading it.
#pragma once

#include "stdafx.h"

#include "ProductTargetFunctions.h"

class CPrinterTextTable {
public:
    // The table of the conversion of `functions` (the current code table).
    explicit CPrinterTextTable(CProductTargetFunctions& functions)
    {
        for (int b = 1; b < 256; ++b) {
            const char byte[2] = {(char)b, 0};
            const CString text = functions.FromPrinterCharset(byte);
            m_text[b].assign(text.GetString(), (size_t)text.GetLength());
            m_same[b] = m_text[b].size() == 1 && m_text[b][0] == (char)b;
        }
    }
    // Appends the readable text of the printer bytes s; returns how many bytes s has.
    size_t Append(const char* s, std::string& out) const
    {
        // Runs of bytes that read as themselves (plain ASCII, mostly) go in whole.
        const char* p = s;
        while (*p) {
            const char* run = p;
            while (m_same[(unsigned char)*p])
                ++p;
            out.append(run, (size_t)(p - run));
            if (!*p)
                break;
            out += m_text[(unsigned char)*p++];
        }
        return (size_t)(p - s);
    }

private:
    std::string m_text[256];
    bool m_same[256] = {};  // m_text[b] is the byte b itself (never for the ending NUL)
};
