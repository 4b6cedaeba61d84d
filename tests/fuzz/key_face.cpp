// The text form of a key face as a project's structure database holds it.
#include "stdafx.h"
#include "KeyFaceValue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CString value(reinterpret_cast<const char*>(data), (int)size);
    KeyFaceTextLayer layer;
    if (ParseTextLayerValue(value, layer)) {
        FontSizeCode(layer.font.lfHeight);
        // What was read is written again and reads back the same.
        KeyFaceTextLayer again;
        if (!ParseTextLayerValue(FormatTextLayerValue(layer), again) || again.text != layer.text ||
            again.x != layer.x || again.colour != layer.colour)
            __builtin_trap();
    }
    ColourCodeOfBackground(value);
    BackgroundColour(value);
    SqlQuoted(value);
    return 0;
}
