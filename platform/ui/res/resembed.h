// What the build's generator writes into a module: the resource script, the files it
// includes and the files it names, registered at static initialisation under the
// module (program or shared library) the generated code is linked into.
#pragma once

#include <cstddef>

namespace vres {

struct EmbeddedFile {
    const char* key;             // the reader's key of the file
    const unsigned char* begin;  // contents
    const unsigned char* end;
};

// How the reader resolved a name at build time: `name` named from file `from` by an
// #include (use 0) or a resource statement (use 1) is file number `file`.
struct EmbeddedLink {
    const char* from;
    const char* name;
    int use;
    int file;
};

constexpr int kEmbedFormat = 1;

struct EmbeddedScript {
    int format;  // kEmbedFormat
    int mainFile;
    const EmbeddedFile* files;
    size_t fileCount;
    const EmbeddedLink* links;
    size_t linkCount;
};

void RegisterScript(const EmbeddedScript* script);
void UnregisterScript(const EmbeddedScript* script);

// A static object of the generated code: registers at start, unregisters at unload.
class ScriptRegistration {
public:
    explicit ScriptRegistration(const EmbeddedScript* s) : m_s(s) { RegisterScript(s); }
    ~ScriptRegistration() { UnregisterScript(m_s); }
    ScriptRegistration(const ScriptRegistration&) = delete;
    ScriptRegistration& operator=(const ScriptRegistration&) = delete;

private:
    const EmbeddedScript* m_s;
};

}  // namespace vres
