// The printer character set conversion, both ways. The first byte picks the code
// table (including numbers that name none); the rest is the text.
#include "GestUnicodeChars.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int table = (int)(data[0] % 4);
    const CString text(reinterpret_cast<const char*>(data + 1), (int)(size - 1));
    CGestUnicodeChars chars;

    // Text of the code page to printer bytes: as long as the text, zero-terminated.
    char* printer = chars.TextToPrinter(table, text);
    const size_t printerLength = std::strlen(printer);
    if (printerLength > (size_t)text.GetLength())
        __builtin_trap();
    delete[] printer;

    // Printer bytes to text and back.
    const CString back = chars.PrinterToText(table, text);
    char* again = chars.TextToPrinter(table, back);
    delete[] again;

    // The unit arrays, one unit per byte.
    const int count = (int)(size - 1);
    std::vector<wchar_t> units((size_t)count + 1);
    chars.PrinterToUnicode(table, data + 1, units.data(), count);
    std::vector<BYTE> bytes((size_t)count + 1);
    chars.UnicodeToPrinter(table, units.data(), bytes.data(), count);
    return 0;
}
