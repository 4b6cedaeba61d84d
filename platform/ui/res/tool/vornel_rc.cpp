// vornel_rc: reads a resource script at build time, reports its errors, and writes the
// C++ source that embeds the script, the files it includes and the files it names
// (with .incbin), registers them at static initialisation, and puts the script's first
// VERSIONINFO into the ".vornel_version" section.
//
// It refuses a dialog template whose control names a window class the layer does not
// have, and (with --check-languages) a dialog without both an English and an Italian
// template with the same control ids.
//
//   vornel_rc --script FILE.rc --out FILE.cpp --depfile FILE.d --id IDENT [--search DIR]...
//             [--class NAME]... [--check-languages]
#include "ui/res/rcscript.h"
#include "templatecheck.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = (bool)in;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

uint64_t Fnv1a(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A C++ string literal.
std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

// A path inside an assembler string.
std::string AsmPath(const std::string& p)
{
    std::string out;
    for (char c : p) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string DepEscape(const std::string& p)
{
    std::string out;
    for (char c : p) {
        if (c == ' ' || c == '#')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

void WriteIfChanged(const std::string& path, const std::string& text)
{
    bool ok = false;
    if (ReadAll(path, ok) == text && ok)
        return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::cerr << "vornel_rc: cannot write " << path << "\n";
        std::exit(1);
    }
}

int Usage()
{
    std::cerr << "usage: vornel_rc --script FILE.rc --out FILE.cpp --depfile FILE.d --id IDENT [--search DIR]...\n"
                 "                 [--class NAME]... [--check-languages]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string script, out, depfile, id;
    std::vector<std::string> search;
    vres::TemplateCheckOptions checks;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--check-languages") {
            checks.requireLanguages = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        std::string v = argv[++i];
        if (a == "--script") script = v;
        else if (a == "--out") out = v;
        else if (a == "--depfile") depfile = v;
        else if (a == "--id") id = v;
        else if (a == "--search") search.push_back(v);
        else if (a == "--class") checks.extraClasses.push_back(v);
        else return Usage();
    }
    if (script.empty() || out.empty() || id.empty())
        return Usage();

    vres::FileScriptSource src(script, search);
    vres::ResourceScript rs;
    try {
        rs = vres::ReadScript(src);
    } catch (const vres::ScriptError& e) {
        std::cerr << src.PathOf(e.file) << ":" << e.line << ": error: " << e.message << "\n";
        return 1;
    }
    std::vector<std::string> notes;
    std::vector<std::string> errors =
        vres::CheckTemplates(rs, checks, [&](const std::string& key) { return src.PathOf(key); }, &notes);
    for (const std::string& n : notes)
        std::cerr << script << ": " << n << "\n";
    for (const std::string& e : errors)
        std::cerr << e << "\n";
    if (!errors.empty())
        return 1;

    const std::vector<std::string>& keys = src.Keys();
    auto indexOf = [&](const std::string& key) {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return (int)i;
        return -1;
    };

    std::ostringstream asmText;
    asmText << ".pushsection .rodata.vornel_res,\"a\",@progbits\n";
    std::vector<std::string> paths;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string path = fs::absolute(src.PathOf(keys[i])).lexically_normal().string();
        paths.push_back(path);
        bool ok = false;
        std::string data = ReadAll(path, ok);
        if (!ok) {
            std::cerr << path << ": error: cannot read the file\n";
            return 1;
        }
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx", (unsigned long long)Fnv1a(data));
        std::string sym = "vres_" + id + "_" + std::to_string(i);
        asmText << ".balign 16\n"
                << ".globl " << sym << "\n.hidden " << sym << "\n" << sym << ":\n"
                << ".incbin \"" << AsmPath(path) << "\"\n"
                << ".globl " << sym << "_end\n.hidden " << sym << "_end\n" << sym << "_end:\n"
                << ".byte 0\n"
                << "# content " << hash << "\n";
    }
    asmText << ".popsection\n";

    std::ostringstream cpp;
    cpp << "// Generated by vornel_rc from " << fs::absolute(script).lexically_normal().string()
        << "; do not edit.\n"
        << "#include \"ui/res/resembed.h\"\n\n"
        << "asm(" << Quote(asmText.str()) << ");\n\n"
        << "extern \"C\" {\n";
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string sym = "vres_" + id + "_" + std::to_string(i);
        cpp << "__attribute__((visibility(\"hidden\"))) extern const unsigned char " << sym << "[], " << sym
            << "_end[];\n";
    }
    cpp << "}\n\nnamespace {\n"
        << "const vres::EmbeddedFile kFiles[] = {\n";
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string sym = "vres_" + id + "_" + std::to_string(i);
        cpp << "    {" << Quote(keys[i]) << ", " << sym << ", " << sym << "_end},\n";
    }
    cpp << "};\n";
    const auto& links = src.Links();
    if (!links.empty()) {
        cpp << "const vres::EmbeddedLink kLinks[] = {\n";
        for (const auto& l : links)
            cpp << "    {" << Quote(l.from) << ", " << Quote(l.name) << ", "
                << (l.use == vres::ScriptSource::Use::Include ? 0 : 1) << ", " << indexOf(l.key) << "},\n";
        cpp << "};\n";
    }
    cpp << "}  // namespace\n\n"
        << "extern \"C\" __attribute__((visibility(\"hidden\"))) const vres::EmbeddedScript vornel_resources_" << id
        << " = {vres::kEmbedFormat, " << indexOf(src.MainKey()) << ", kFiles, " << keys.size() << ", "
        << (links.empty() ? "nullptr" : "kLinks") << ", " << links.size() << "};\n\n"
        << "namespace {\n"
        << "const vres::ScriptRegistration kRegistration(&vornel_resources_" << id << ");\n";
    if (rs.firstVersion >= 0) {
        const std::vector<uint8_t>& v = rs.raws[(size_t)rs.firstVersion].data;
        cpp << "__attribute__((section(\".vornel_version\"), used, aligned(4)))\n"
            << "const unsigned char kVersionBlock[" << v.size() << "] = {";
        for (size_t i = 0; i < v.size(); ++i)
            cpp << (i % 16 == 0 ? "\n    " : " ") << (int)v[i] << ",";
        cpp << "\n};\n";
    }
    cpp << "}  // namespace\n";
    WriteIfChanged(out, cpp.str());

    if (!depfile.empty()) {
        std::ostringstream d;
        d << DepEscape(fs::absolute(out).lexically_normal().string()) << ":";
        for (const std::string& p : paths)
            d << " \\\n  " << DepEscape(p);
        d << "\n";
        WriteIfChanged(depfile, d.str());
    }
    return 0;
}
