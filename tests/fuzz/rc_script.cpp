// The resource-script reader. The input is a script; a part after a line "@@" is a
// second file the script may #include as "included.h".
#include "memory_source.h"
#include "ui/res/res.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> files;
    const size_t split = input.find("\n@@\n");
    files["main.rc"] = input.substr(0, split);
    if (split != std::string::npos)
        files["included.h"] = input.substr(split + 4);
    MemorySource source(std::move(files));
    try {
        vres::ReadScript(source);
    } catch (const vres::ScriptError&) {
        // A script with an error is refused with a message: the expected way out.
    }
    return 0;
}
