// The resource-script reader. The input is a script; a part after a line "@@" is a
// second file the script may #include as "included.h".
#include "ui/res/res.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace {

class MemorySource : public vres::ScriptSource {
public:
    explicit MemorySource(std::map<std::string, std::string> files) : m_files(std::move(files)) {}
    std::string MainKey() const override { return "main.rc"; }
    std::string Resolve(const std::string& name, const std::string&, Use) override
    {
        return m_files.count(name) ? name : std::string();
    }
    bool Read(const std::string& key, std::string_view& text) override
    {
        auto it = m_files.find(key);
        if (it == m_files.end())
            return false;
        text = it->second;
        return true;
    }

private:
    std::map<std::string, std::string> m_files;
};

} // namespace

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
