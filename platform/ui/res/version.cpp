// Reading version blocks from the ".vornel_version" section of ELF binaries.
#include "ui/res/version.h"
#include "ui/res/rcscript.h"

#include "core/paths.h"

#include <elf.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The ELF section that vornel_rc fills with the script's first VERSIONINFO block.
const char kSection[] = ".vornel_version";
// Marks the UTF-8 text table that WithTextTable appends behind the block; VerQueryValueA checks it
// before reading any text.
const char kTableMagic[4] = {'V', 'U', 'T', '8'};

// Little-endian reads and writes, matching the Windows block layout; ReadBlock accepts only
// ELFDATA2LSB files.
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return (uint32_t)Get16(p) | ((uint32_t)Get16(p + 2) << 16); }
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + (size_t)i] = (uint8_t)(x >> (8 * i));
}
// Rounds up to a multiple of 4: 13 becomes 16, 16 stays 16.
size_t Align4(size_t n) { return (n + 3) & ~(size_t)3; }

// ---- ELF ---------------------------------------------------------------------

template <typename Ehdr, typename Shdr>
bool FindSection(std::ifstream& in, std::vector<uint8_t>& out)
{
    Ehdr eh;
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh))
        return false;
    // An entry size other than sizeof(Shdr) means the file does not have this template's ELF class
    // layout, so it is rejected instead of misread.
    if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return false;
    std::vector<Shdr> sh(eh.e_shnum);
    in.seekg((std::streamoff)eh.e_shoff);
    if (!in.read(reinterpret_cast<char*>(sh.data()), (std::streamsize)(sizeof(Shdr) * sh.size())))
        return false;
    const Shdr& strs = sh[eh.e_shstrndx];
    // Caps the name table at 16 MiB; `names` gets one extra zero byte so the last name ends with a
    // NUL even if the table does not.
    if (strs.sh_size > (1u << 24))
        return false;
    std::vector<char> names(strs.sh_size + 1, 0);
    in.seekg((std::streamoff)strs.sh_offset);
    if (!in.read(names.data(), (std::streamsize)strs.sh_size))
        return false;
    for (const Shdr& s : sh) {
        if (s.sh_name >= strs.sh_size || std::strcmp(names.data() + s.sh_name, kSection) != 0)
            continue;
        const uint64_t size = s.sh_size;
        // The first section with the name decides: if it is not PROGBITS, is shorter than a 6-byte
        // node header or exceeds 1 MiB, the search fails without looking further.
        if (s.sh_type != SHT_PROGBITS || size < 6 || size > (1u << 20))
            return false;
        out.resize(size);
        in.seekg((std::streamoff)s.sh_offset);
        return (bool)in.read(reinterpret_cast<char*>(out.data()), (std::streamsize)out.size());
    }
    return false;
}

// The version block of a file; 0 or the error code.
DWORD ReadBlock(const char* fileName, std::vector<uint8_t>& block)
{
    // Maps the name with VafxMapPath, checks the ELF identification, picks the 32- or 64-bit
    // layout and trims the section; each stage has its own error code.
    if (!fileName || !*fileName)
        return ERROR_INVALID_PARAMETER;
    std::string path;
    if (!VafxMapPath(fileName, path))
        return ERROR_PATH_NOT_FOUND;
    std::ifstream in(path, std::ios::binary);
    // Only EACCES becomes access denied; any other failed open is reported as file not found.
    if (!in)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    unsigned char ident[EI_NIDENT] = {};
    if (!in.read(reinterpret_cast<char*>(ident), EI_NIDENT) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_DATA] != ELFDATA2LSB)
        return ERROR_RESOURCE_DATA_NOT_FOUND;
    std::vector<uint8_t> section;
    bool found = ident[EI_CLASS] == ELFCLASS64 ? FindSection<Elf64_Ehdr, Elf64_Shdr>(in, section)
               : ident[EI_CLASS] == ELFCLASS32 ? FindSection<Elf32_Ehdr, Elf32_Shdr>(in, section)
                                               : false;
    if (!found)
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    // The root node's length word decides how much of the section is the block; bytes past it are
    // dropped.
    size_t len = Get16(section.data());
    if (len < 6 || len > section.size())
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    section.resize(len);
    block = std::move(section);
    return 0;
}

// ---- the block's tree --------------------------------------------------------

struct Node {
    size_t start = 0, end = 0;   // offsets in the block
    uint16_t valueLength = 0, type = 0;
    std::string key;             // UTF-8
    // value is the offset of the value after the key's NUL, aligned to 4; valueBytes is its size
    // clamped to the node; children is the 4-aligned offset where the first child starts.
    size_t value = 0, valueBytes = 0, children = 0;
};

bool ReadNode(const uint8_t* b, size_t at, size_t limit, Node& n)
{
    // Fails when the 6-byte header or the node's length does not fit before `limit`, so a child
    // can never reach past its parent.
    if (at + 6 > limit)
        return false;
    size_t len = Get16(b + at);
    if (len < 6 || at + len > limit)
        return false;
    n.start = at;
    n.end = at + len;
    n.valueLength = Get16(b + at + 2);
    n.type = Get16(b + at + 4);
    std::u16string key;
    size_t p = at + 6;
    // The key ends at the first NUL or at the node's end; value is then clamped to the end.
    for (; p + 2 <= n.end; p += 2) {
        char16_t c = Get16(b + p);
        if (!c)
            break;
        key += c;
    }
    n.key = vres::Utf16ToUtf8(key);
    // Skips the key's 2-byte NUL and pads to 4: a root at 0 with the 15-character key
    // "VS_VERSION_INFO" ends its key at p = 6 + 30 = 36, so its value starts at Align4(38) = 40.
    n.value = std::min(Align4(p + 2), n.end);
    // The value length counts UTF-16 units for text nodes (type 1) and bytes otherwise; both are
    // cut to what the node holds.
    n.valueBytes = std::min((size_t)(n.type == 1 ? n.valueLength * 2u : n.valueLength), n.end - n.value);
    n.children = Align4(n.value + n.valueBytes);
    return true;
}

template <typename Fn>
void ForEachChild(const uint8_t* b, const Node& parent, Fn fn)
{
    // Children follow each other at 4-aligned offsets; a malformed child ends the walk, as does fn
    // returning false.
    for (size_t at = parent.children; at < parent.end;) {
        Node c;
        if (!ReadNode(b, at, parent.end, c) || !fn(c))
            return;
        at = Align4(c.end);
    }
}

bool IsText(const Node& n) { return n.type == 1 && n.valueLength > 0; }

// Every text value of the tree, depth first.
void CollectTexts(const uint8_t* b, const Node& n, std::vector<Node>& out)
{
    // Recurses into every child, text or not, so each node comes before its own children.
    ForEachChild(b, n, [&](const Node& c) {
        if (IsText(c))
            out.push_back(c);
        CollectTexts(b, c, out);
        return true;
    });
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

// The block plus its UTF-8 table: "VUT8", count, {value offset, text offset} pairs, texts.
std::vector<uint8_t> WithTextTable(std::vector<uint8_t> block)
{
    Node root;
    if (!ReadNode(block.data(), 0, block.size(), root))
        return block;
    std::vector<Node> texts;
    CollectTexts(block.data(), root, texts);
    std::vector<uint8_t> out = block;
    // After the block padded to 4: magic, count, count pairs of 32-bit offsets from the block
    // start, then the NUL-terminated texts; the pairs are reserved first, so each text's offset is
    // the size before it is appended.
    out.resize(Align4(out.size()), 0);
    out.insert(out.end(), kTableMagic, kTableMagic + 4);
    size_t countAt = out.size();
    out.resize(out.size() + 4 + texts.size() * 8, 0);
    Put32(out, countAt, (uint32_t)texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        std::u16string u;
        // Reads at most valueBytes, stopping at the value's own NUL.
        for (size_t p = texts[i].value; p + 2 <= texts[i].value + texts[i].valueBytes; p += 2) {
            char16_t c = Get16(block.data() + p);
            if (!c)
                break;
            u += c;
        }
        std::string utf8 = vres::Utf16ToUtf8(u);
        Put32(out, countAt + 4 + i * 8, (uint32_t)texts[i].value);
        Put32(out, countAt + 8 + i * 8, (uint32_t)out.size());
        out.insert(out.end(), utf8.begin(), utf8.end());
        out.push_back(0);
    }
    return out;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    std::vector<uint8_t> block;
    if (DWORD err = ReadBlock(fileName, block)) {
        SetLastError(err);
        return 0;
    }
    // The answer covers the block plus its text table, exactly what GetFileVersionInfoA copies.
    return (DWORD)WithTextTable(std::move(block)).size();
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<uint8_t> block;
    if (DWORD err = ReadBlock(fileName, block)) {
        SetLastError(err);
        return FALSE;
    }
    std::vector<uint8_t> full = WithTextTable(std::move(block));
    // Copies at most `size` bytes; a smaller buffer gets the block's start and the call still
    // returns TRUE.
    std::memcpy(data, full.data(), std::min((size_t)size, full.size()));
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID blockPtr, LPCSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (buffer)
        *buffer = nullptr;
    if (length)
        *length = 0;
    // buffer and length were cleared first, so they are null and zero on every failure.
    if (!blockPtr || !subBlock || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint8_t* b = static_cast<const uint8_t*>(blockPtr);
    Node node;
    if (!ReadNode(b, 0, Get16(b), node)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    std::string path = subBlock;
    // Splits subBlock on backslashes and skips empty parts, so "\" selects the root and
    // "\StringFileInfo\040904b0\ProductName" descends three levels, matching keys without letter
    // case.
    for (size_t i = 0; i < path.size();) {
        size_t j = path.find('\\', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        i = j + 1;
        if (part.empty())
            continue;
        bool found = false;
        // The first child with a matching key is taken.
        ForEachChild(b, node, [&](const Node& c) {
            if (!EqualNoCase(c.key, part))
                return true;
            node = c;
            found = true;
            return false;
        });
        if (!found) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
    }
    // Only the root starts at 0; a root without a value has nothing to return.
    if (node.start == 0 && node.valueBytes == 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    // Binary values, such as the root's fixed info or a Translation array, point straight into the
    // block.
    if (!IsText(node)) {
        *buffer = const_cast<uint8_t*>(b + node.value);
        if (length)
            *length = (UINT)node.valueBytes;
        return TRUE;
    }
    // A text: its UTF-8 copy from the table behind the block.
    size_t tableAt = Align4(Get16(b));
    if (std::memcmp(b + tableAt, kTableMagic, 4) != 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    uint32_t count = Get32(b + tableAt + 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = b + tableAt + 8 + i * 8;
        if (Get32(e) != node.value)
            continue;
        const char* text = reinterpret_cast<const char*>(b + Get32(e + 4));
        *buffer = const_cast<char*>(text);
        if (length)
            *length = (UINT)std::strlen(text) + 1;
        return TRUE;
    }
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
}
