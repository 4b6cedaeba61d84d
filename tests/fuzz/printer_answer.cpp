// A printer's UDP answer, as a discovery or a free-space query receives it: the text up
// to its first NUL.
#include "PrinterQuery.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const CString answer(text, (int)strnlen(text, size));
    for (LPCTSTR item : {PRINTER_ITEM_SERIAL, PRINTER_ITEM_REGISTRATION, PRINTER_ITEM_FREE_SPACE}) {
        CString value;
        if (ParsePrinterAnswer(answer, item, value) && value.GetLength() > answer.GetLength())
            __builtin_trap();
    }
    // Addresses and masks from the adapters' text.
    MakeBroadcastAddress(answer, answer.Mid(answer.GetLength() / 2));
    return 0;
}
