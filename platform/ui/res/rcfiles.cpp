// Resource names, read errors, the file-system source of scripts, and the byte layout
// of version blocks.
#include "ui/res/rclex.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace vres {

// ---- names -------------------------------------------------------------------

ResName ResName::Text(std::string_view s)
{
    // A '#' followed only by digits is a numeric id, so "#101" gives Id(101). A lone "#" or "#12a"
    // stays a text name. The parsed number is cast to 16 bits.
    if (s.size() > 1 && s[0] == '#' &&
        std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isdigit((unsigned char)c); }))
        return Id((uint16_t)std::strtoul(std::string(s.substr(1)).c_str(), nullptr, 10));
    // Text names are stored in upper case, so "dlg", "Dlg" and "DLG" compare equal as names and as
    // keys.
    ResName r;
    r.text.assign(s);
    for (char& c : r.text)
        c = (char)std::toupper((unsigned char)c);
    return r;
}

ResName ResName::FromParam(const char* p)
{
    // A pointer value below 0x10000 is an integer id carried in the pointer, as Windows resource
    // calls pass it. A null pointer therefore becomes Id(0). Any larger value is read as a
    // NUL-terminated name through Text.
    if ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
        return Id((uint16_t)reinterpret_cast<uintptr_t>(p));
    return Text(p);
}

std::string ResName::Key() const
{
    // Ids render as "#" plus the decimal number. Text("#12") and Id(12) therefore share the key
    // "#12", and text keys are already upper case.
    return IsId() ? "#" + std::to_string(id) : text;
}

// The what() text is "file:line: message", and the three parts are also kept apart for callers.
ScriptError::ScriptError(const std::string& f, int l, const std::string& m)
    : std::runtime_error(f + ":" + std::to_string(l) + ": " + m), file(f), line(l), message(m)
{
}

// ---- files -------------------------------------------------------------------

namespace {

// `rel` below `base`, matching each component regardless of letter case when the exact
// spelling is missing (names in scripts were written for a case-blind file system).
bool FindFile(const fs::path& base, const fs::path& rel, fs::path& found)
{
    // The error_code overloads turn unreadable or missing paths into a plain "not found" instead
    // of throwing. A failed directory_iterator is simply empty.
    std::error_code ec;
    fs::path exact = (base / rel).lexically_normal();
    if (fs::is_regular_file(exact, ec)) {
        found = exact;
        return true;
    }
    // The exact spelling failed, so the path is walked one component at a time from base.
    fs::path cur = base;
    for (const fs::path& part : rel) {
        std::string want = part.string();
        if (want == "." || want.empty())
            continue;
        // ".." is taken lexically by moving cur up one level, without looking at the disk.
        if (want == "..") {
            cur = cur.parent_path();
            continue;
        }
        // exists, not is_regular_file, is tested here because inner components are directories.
        // Only the final result must be a file.
        if (fs::exists(cur / part, ec)) {
            cur /= part;
            continue;
        }
        bool matched = false;
        // This scans the directory for a same-length name that differs only in ASCII letter case.
        // The first such entry in iteration order is taken when several match.
        for (const fs::directory_entry& e : fs::directory_iterator(cur, ec)) {
            std::string name = e.path().filename().string();
            if (name.size() == want.size() &&
                std::equal(name.begin(), name.end(), want.begin(), [](char a, char b) {
                    return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
                })) {
                cur /= name;
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    // The last component must be a regular file, so a directory matching the whole name counts as
    // not found.
    if (!fs::is_regular_file(cur, ec))
        return false;
    found = cur.lexically_normal();
    return true;
}

}  // namespace

FileScriptSource::FileScriptSource(const std::string& scriptPath, std::vector<std::string> searchDirs)
    : m_searchDirs(std::move(searchDirs))
{
    // The main script's folder becomes m_dir, the base for relative keys. The main script's own
    // key is just its file name.
    fs::path p = fs::absolute(fs::path(scriptPath)).lexically_normal();
    m_dir = p.parent_path().string();
    m_mainKey = p.filename().string();
}

FileScriptSource::~FileScriptSource() = default;

std::string FileScriptSource::MainKey() const { return m_mainKey; }

std::string FileScriptSource::PathOf(const std::string& key) const
{
    fs::path k(key);
    // Relative keys are joined to m_dir. Absolute keys, used for files outside it, are returned
    // unchanged.
    return k.is_absolute() ? key : (fs::path(m_dir) / k).string();
}

void FileScriptSource::Remember(const std::string& key)
{
    // m_keys lists each key once, in the order it was first resolved or read. The search is
    // linear.
    if (std::find(m_keys.begin(), m_keys.end(), key) == m_keys.end())
        m_keys.push_back(key);
}

// Absolute names are searched from their root only. Relative names try the including file's
// folder, then the main script's folder, then each search dir in order; the first base holding the
// file wins. For example, "res/a.h" included from "sub/b.rc" with the main script in /p tries
// /p/sub/res/a.h before /p/res/a.h.
std::string FileScriptSource::Resolve(const std::string& name, const std::string& fromKey, Use use)
{
    fs::path rel(name);
    std::vector<fs::path> bases;
    if (rel.is_absolute()) {
        bases.push_back(rel.root_path());
        rel = rel.relative_path();
    } else {
        bases.push_back(fs::path(PathOf(fromKey)).parent_path());
        bases.push_back(m_dir);
        for (const std::string& d : m_searchDirs)
            bases.push_back(fs::absolute(d));
    }
    for (const fs::path& b : bases) {
        fs::path found;
        if (!FindFile(b, rel, found))
            continue;
        std::string key = found.string();
        // Files below m_dir get keys relative to it, such as "res/a.h". A file elsewhere, whose
        // relative path would start with "..", keeps its absolute path as the key.
        fs::path r = found.lexically_relative(m_dir);
        if (!r.empty() && r.begin()->string() != "..")
            key = r.string();
        // A lookup already made with the same file, name and use returns the key recorded the
        // first time. Failed lookups record nothing, so they are tried again on the next call.
        for (const Link& l : m_links)
            if (l.from == fromKey && l.name == name && l.use == use)
                return l.key;
        m_links.push_back({fromKey, name, use, key});
        Remember(key);
        return key;
    }
    // An empty key means not found; callers test for empty().
    return {};
}

bool FileScriptSource::Read(const std::string& key, std::string_view& text)
{
    // Texts are cached by key. Each is held by unique_ptr, so views handed out earlier stay valid
    // when m_texts grows.
    for (const auto& t : m_texts)
        if (t.first == key) {
            text = *t.second;
            return true;
        }
    // Binary mode keeps the bytes unchanged, including CR, which the lexer treats as a blank.
    std::ifstream in(PathOf(key), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    m_texts.emplace_back(key, std::make_unique<std::string>(ss.str()));
    Remember(key);
    text = *m_texts.back().second;
    return true;
}

// ---- text --------------------------------------------------------------------

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit, since four bytes give two units, so the
    // input size is enough.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        uint32_t cp;
        size_t n;
        // The lead byte gives the sequence length and its payload bits. A stray continuation byte
        // or a byte of 0xF8 or above becomes U+FFFD, and decoding resumes at the next byte.
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
        else { out += u'\xFFFD'; ++i; continue; }
        // A sequence cut off by the end of the input yields one U+FFFD, and the remaining bytes
        // are dropped.
        if (i + n > s.size()) { out += u'\xFFFD'; break; }
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = (unsigned char)s[i + k];
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // A bad continuation byte yields U+FFFD. Decoding restarts at the byte after the lead, so
        // the bad byte is examined again.
        if (!ok) { out += u'\xFFFD'; ++i; continue; }
        i += n;
        // Code points above U+FFFF become a surrogate pair. For U+1F600: 0x1F600-0x10000 = 0xF600,
        // high unit 0xD800+0x3D = 0xD83D, low unit 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += (char16_t)(0xD800 + (cp >> 10));
            out += (char16_t)(0xDC00 + (cp & 0x3FF));
        } else {
            out += (char16_t)cp;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        // Only a high surrogate directly followed by a low one is combined. Any other unit,
        // including a lone surrogate, goes to AppendUtf8 as it is.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        detail::AppendUtf8(out, cp);
    }
    return out;
}

// ---- version blocks ----------------------------------------------------------

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    // Values are written little-endian, low byte first; bits above 16 are dropped.
    out.push_back((uint8_t)(v & 0xFF));
    out.push_back((uint8_t)((v >> 8) & 0xFF));
}

void Pad4(std::vector<uint8_t>& out)
{
    // Alignment is counted from the start of the vector, which is where the version block begins.
    while (out.size() % 4)
        out.push_back(0);
}

// One node: wLength, wValueLength, wType, the key in UTF-16 with its NUL, padding to
// 32 bits, the value, then each child on a 32-bit boundary. wLength counts everything
// up to the end of the last child.
void PutNode(std::vector<uint8_t>& out, const std::string& key, uint16_t type, const std::vector<uint8_t>& value,
             uint16_t valueLength, const std::vector<VersionNode>& children)
{
    size_t start = out.size();
    // wLength is written as 0 here and patched at the end, once the size of all children is known.
    Put16(out, 0);
    Put16(out, valueLength);
    Put16(out, type);
    for (char16_t u : Utf8ToUtf16(key))
        Put16(out, u);
    Put16(out, 0);
    // For "VS_VERSION_INFO" the header is 6 bytes plus 16 UTF-16 units (32 bytes), giving 38. Two
    // bytes of padding bring it to 40 before the value.
    Pad4(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const VersionNode& c : children) {
        Pad4(out);
        if (c.block) {
            // A block child has type 1 and no value; only its children follow its header.
            PutNode(out, c.key, 1, {}, 0, c.children);
        } else if (c.text) {
            // Trailing NULs are trimmed and exactly one is written, so "abc" and "abc\0" both give
            // 4 units. Here valueLength counts UTF-16 units, NUL included, while binary values
            // count bytes.
            std::string t = c.textValue;
            while (!t.empty() && t.back() == '\0')  // an explicit "\0" ends texts already
                t.pop_back();
            std::u16string u = Utf8ToUtf16(t);
            std::vector<uint8_t> v;
            for (char16_t ch : u)
                Put16(v, ch);
            Put16(v, 0);
            PutNode(out, c.key, 1, v, (uint16_t)(u.size() + 1), {});
        } else {
            // A binary child has type 0, and valueLength is its size in bytes.
            PutNode(out, c.key, 0, c.binValue, (uint16_t)c.binValue.size(), {});
        }
    }
    // No padding follows the last child, so the length ends exactly at its last byte. Only the low
    // 16 bits of len are stored.
    size_t len = out.size() - start;
    out[start] = (uint8_t)(len & 0xFF);
    out[start + 1] = (uint8_t)(len >> 8);
}

}  // namespace

std::vector<uint8_t> BuildVersionBlock(const uint32_t fixed[13], const std::vector<VersionNode>& children)
{
    std::vector<uint8_t> value;
    // Each of the 13 fixed 32-bit fields is written as two little-endian halves, low half first.
    // That makes the 52-byte value passed as valueLength below.
    for (int i = 0; i < 13; ++i) {
        Put16(value, fixed[i] & 0xFFFF);
        Put16(value, fixed[i] >> 16);
    }
    std::vector<uint8_t> out;
    PutNode(out, "VS_VERSION_INFO", 0, value, 52, children);
    return out;
}

}  // namespace vres
