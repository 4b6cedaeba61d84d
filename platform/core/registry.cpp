/*
 * Keeps HKEY_CURRENT_USER as a text file of "[key path]" headers and "name=type:data" lines, and
 * serves the Reg* functions and CRegKey from it. Every call loads the whole file into a Hive keyed
 * by case-folded path. A write takes an flock on a ".lock" file beside it, reloads, applies its
 * change and, only if something changed, saves through a temporary file renamed over the old one.
 * An open key is a heap RegHandle in g_handles that remembers only its root and path, so every
 * call looks the key up afresh.
 */
#include "core/registry.h"
#include "core/object.h"
#include "core/sysimpl.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One value. data holds the raw bytes; REG_DWORD and REG_QWORD are kept as 4 and 8 little-endian
// bytes.
struct Value {
    std::string name;  // "" is the default value
    DWORD type = REG_SZ;
    std::string data;  // texts without their NUL
};

struct Key {
    std::string path;  // as first written
    std::vector<Value> values;
};

// The keys of HKEY_CURRENT_USER by folded path; "" is the root.
using Hive = std::map<std::string, Key>;

// An open key.
struct RegHandle : HKEY__ {
    HKEY root;
    std::string path;
};

std::mutex g_mutex;  // guards the handle set and serialises this process's writers
std::set<RegHandle*> g_handles;

// Keys and value names are compared by Qt case folding of their UTF-8 text, so "Software" and
// "SOFTWARE" are one key.
std::string Fold(const std::string& s)
{
    return QString::fromUtf8(s.data(), (qsizetype)s.size()).toCaseFolded().toUtf8().toStdString();
}

bool IsRoot(HKEY h)
{
    return h == HKEY_CLASSES_ROOT || h == HKEY_CURRENT_USER || h == HKEY_LOCAL_MACHINE || h == HKEY_USERS;
}

// "A\\B\\" -> "A\B"; false for a path with an empty segment inside or a line break.
bool NormalizeKeyPath(const char* sub, std::string& out)
{
    // A null sub-key names the handle's own key. Leading and trailing backslashes are trimmed, so
    // "\A\B\" gives "A\B". An empty segment such as "A\\B" is refused, and so are line breaks,
    // since a key path must fit on one header line.
    out.clear();
    if (!sub)
        return true;
    std::string s(sub);
    if (s.find_first_of("\r\n") != std::string::npos)
        return false;
    size_t a = s.find_first_not_of('\\');
    if (a == std::string::npos)
        return true;
    size_t b = s.find_last_not_of('\\');
    s = s.substr(a, b - a + 1);
    if (s.find("\\\\") != std::string::npos)
        return false;
    out = s;
    return true;
}

std::string Join(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + "\\" + b;
}

std::string ParentPath(const std::string& p)
{
    size_t i = p.find_last_of('\\');
    return i == std::string::npos ? std::string() : p.substr(0, i);
}

// Adds the key and every missing ancestor up to the root "", keeping the spelling of keys already
// there. "A\B\C" adds "A\B\C", "A\B", "A" and "" where they are absent.
void EnsureKey(Hive& hive, const std::string& path)
{
    std::string p = path;
    for (;;) {
        std::string f = Fold(p);
        if (!hive.count(f))
            hive[f].path = p;
        if (p.empty())
            break;
        p = ParentPath(p);
    }
}

std::string Hex(const std::string& bytes)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& text)
{
    // Characters that are not hex digits, such as spaces or commas, are skipped, and an odd last
    // digit is dropped. "0a 1B f" gives the bytes 10 and 27.
    std::string digits;
    for (char c : text)
        if (std::isxdigit((unsigned char)c))
            digits += c;
    std::string out;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out += (char)std::strtol(digits.substr(i, 2).c_str(), nullptr, 16);
    return out;
}

std::string LittleEndian(uint64_t v, int n)
{
    std::string out;
    // LittleEndian(0x01020304, 4) gives the bytes 04 03 02 01.
    for (int i = 0; i < n; ++i)
        out += (char)((v >> (8 * i)) & 0xFF);
    return out;
}

uint64_t FromLittleEndian(const std::string& s)
{
    uint64_t v = 0;
    for (size_t i = 0; i < s.size() && i < 8; ++i)
        v |= (uint64_t)(unsigned char)s[i] << (8 * i);
    return v;
}

Value ParseValue(const std::string& name, const std::string& text)
{
    Value v;
    // The name "@" stands for the default value, whose name is empty.
    v.name = name == "@" ? std::string() : name;
    auto starts = [&](const char* p) { return text.compare(0, std::strlen(p), p) == 0; };
    auto rest = [&](const char* p) { return text.substr(std::strlen(p)); };
    if (starts("sz:")) {
        v.data = rest("sz:");
    } else if (starts("expand:")) {
        v.type = REG_EXPAND_SZ;
        v.data = rest("expand:");
    } else if (starts("hexsz:")) {
        v.data = Unhex(rest("hexsz:"));
    } else if (starts("dword:")) {
        v.type = REG_DWORD;
        v.data = LittleEndian(std::strtoull(rest("dword:").c_str(), nullptr, 0) & 0xFFFFFFFFu, 4);
    } else if (starts("qword:")) {
        v.type = REG_QWORD;
        v.data = LittleEndian(std::strtoull(rest("qword:").c_str(), nullptr, 0), 8);
    } else if (starts("binary:")) {
        v.type = REG_BINARY;
        v.data = Unhex(rest("binary:"));
    } else if (starts("hex(")) {
        // The type number is the decimal text after "hex(", and the data follows "):". Without
        // "):", the data is empty.
        size_t close = text.find("):");
        v.type = (DWORD)std::strtoul(text.c_str() + 4, nullptr, 10);
        v.data = close == std::string::npos ? std::string() : Unhex(text.substr(close + 2));
    } else {
        v.data = text;  // a hand-written line without a type is a text
    }
    // Texts end at their first NUL, the same way RegSetValueEx stores them.
    if (v.type == REG_SZ || v.type == REG_EXPAND_SZ)
        v.data = v.data.substr(0, v.data.find('\0'));
    return v;
}

std::string FormatValue(const Value& v)
{
    std::string name = v.name.empty() ? "@" : v.name;
    // A line break in the data would end the line early, so such texts are written in hex.
    bool lineBreak = v.data.find_first_of("\r\n") != std::string::npos;
    switch (v.type) {
    case REG_SZ:
        return name + (lineBreak ? "=hexsz:" + Hex(v.data) : "=sz:" + v.data);
    case REG_EXPAND_SZ:
        if (!lineBreak)
            return name + "=expand:" + v.data;
        break;
    case REG_DWORD:
        if (v.data.size() == 4)
            return name + "=dword:" + std::to_string(FromLittleEndian(v.data));
        break;
    case REG_QWORD:
        if (v.data.size() == 8)
            return name + "=qword:" + std::to_string(FromLittleEndian(v.data));
        break;
    case REG_BINARY:
        return name + "=binary:" + Hex(v.data);
    default:
        break;
    }
    // Everything else uses the generic hex(type) form, which ParseValue reads back as the same
    // type and bytes. This includes a REG_EXPAND_SZ with a line break and a number of the wrong
    // size.
    return name + "=hex(" + std::to_string(v.type) + "):" + Hex(v.data);
}

Hive Load()
{
    Hive hive;
    // The root key always exists, even when the file is missing or empty.
    hive[""].path = "";
    std::ifstream in(VafxRegistryFile());
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        // A file saved with CRLF line ends reads the same as one with LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines and lines starting with ';' or '#' are comments.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t close = line.find_last_of(']');
            std::string path;
            if (close == std::string::npos || !NormalizeKeyPath(line.substr(1, close - 1).c_str(), path))
                continue;
            current = path;
            // Values before any header go to the root, since current starts as "". The same header
            // appearing twice merges into one key.
            EnsureKey(hive, current);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        Value v = ParseValue(line.substr(0, eq), line.substr(eq + 1));
        Key& key = hive[Fold(current)];
        // A repeated value name, in any case, replaces the value from the earlier line, so the
        // last line wins.
        auto same = [&](const Value& o) { return Fold(o.name) == Fold(v.name); };
        auto it = std::find_if(key.values.begin(), key.values.end(), same);
        if (it != key.values.end())
            *it = v;
        else
            key.values.push_back(v);
    }
    return hive;
}

bool Save(const Hive& hive)
{
    std::string file = VafxRegistryFile();
    // mkostemp replaces the XXXXXX with a unique suffix. This puts the temporary file beside the
    // real one, on the same file system, which the rename needs.
    std::string tmp = file + ".new-XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    std::ostringstream out;
    out << "; HKEY_CURRENT_USER of the Vornel programs\n";
    // Root values come first, without a header, so Load reads them back into the root.
    auto root = hive.find("");
    if (root != hive.end())
        for (const Value& v : root->second.values)
            out << FormatValue(v) << "\n";
    // The remaining keys follow in the map's order of folded paths, each under a header with its
    // stored spelling.
    for (const auto& [folded, key] : hive) {
        if (folded.empty())
            continue;
        out << "\n[" << key.path << "]\n";
        for (const Value& v : key.values)
            out << FormatValue(v) << "\n";
    }
    std::string text = out.str();
    bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    // Each step runs even after an earlier one failed, so the descriptor is closed every time.
    // Only a complete, synced file replaces the old one, and a reader sees either the old or the
    // new file whole.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), file.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Creates each parent folder of the file with mode 0700, starting after a leading '/'. Failures
// are ignored, for example a folder that already exists.
void MakeFolders(const std::string& file)
{
    std::string dir;
    for (size_t i = 1; i < file.size(); ++i)
        if (file[i] == '/') {
            dir = file.substr(0, i);
            mkdir(dir.c_str(), 0700);
        }
}

// Runs `op` on the hive; a write holds the file lock and saves when `op` changed the hive.
LONG WithHive(bool write, const std::function<LONG(Hive&, bool&)>& op)
{
    // Reads take no lock; since Save replaces the file by rename, a read sees one whole version.
    if (!write) {
        Hive hive = Load();
        bool changed = false;
        return op(hive, changed);
    }
    std::string file = VafxRegistryFile();
    MakeFolders(file);
    // The lock is on a separate file because the data file is replaced on every save, and a lock
    // on it would stay on the old file. If the lock file cannot be opened, the write goes ahead
    // without the lock.
    int lock = open((file + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock >= 0)
        flock(lock, LOCK_EX);
    // Loading after the lock is taken includes every change that another writer saved before it.
    Hive hive = Load();
    bool changed = false;
    LONG r = op(hive, changed);
    // The file is written only when op succeeded and changed something; a failed save turns
    // success into ERROR_CANTWRITE.
    if (r == ERROR_SUCCESS && changed && !Save(hive))
        r = ERROR_CANTWRITE;
    if (lock >= 0)
        close(lock);
    return r;
}

// The root and key path of a handle; false for a handle that is not open.
bool Resolve(HKEY h, HKEY& root, std::string& path)
{
    // The predefined roots are fixed values that are never in g_handles, and they always resolve.
    if (IsRoot(h)) {
        root = h;
        path.clear();
        return true;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* rh = static_cast<RegHandle*>(h);
    // Only handles still listed are accepted, so a closed handle resolves to nothing.
    if (!h || !g_handles.count(rh))
        return false;
    root = rh->root;
    path = rh->path;
    return true;
}

HKEY NewHandle(HKEY root, const std::string& path)
{
    auto* h = new RegHandle;
    h->unused = 0;
    h->root = root;
    // Registered under g_mutex; RegCloseKey removes and deletes it.
    h->path = path;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_handles.insert(h);
    return h;
}

// The root and the full path named by a handle and a sub-key.
LONG Target(HKEY h, const char* sub, HKEY& root, std::string& path, std::string& full)
{
    std::string subPath;
    if (!Resolve(h, root, path))
        return ERROR_INVALID_HANDLE;
    if (!NormalizeKeyPath(sub, subPath))
        return ERROR_BAD_PATHNAME;
    // Example: a handle on "Software" with sub-key "App\" gives "Software\App".
    full = Join(path, subPath);
    return ERROR_SUCCESS;
}

// The key of a handle (and sub-key) in the hive: ERROR_FILE_NOT_FOUND when missing,
// ERROR_KEY_DELETED when the handle's own key is gone.
LONG Locate(HKEY h, const char* sub, Hive& hive, Key*& key, std::string* fullPath = nullptr)
{
    HKEY root;
    std::string path, full;
    LONG e = Target(h, sub, root, path, full);
    if (e != ERROR_SUCCESS)
        return e;
    // The other roots hold no keys in the hive, so every lookup under them is not found.
    if (root != HKEY_CURRENT_USER)
        return ERROR_FILE_NOT_FOUND;
    // The handle's own key is checked first. So if "A" has been deleted, a handle on "A\B" reports
    // ERROR_KEY_DELETED rather than not found.
    auto own = hive.find(Fold(path));
    if (own == hive.end())
        return ERROR_KEY_DELETED;
    auto it = hive.find(Fold(full));
    if (it == hive.end())
        return ERROR_FILE_NOT_FOUND;
    key = &it->second;
    // The stored spelling is returned, so a handle opened as "software" carries the spelling the
    // key was first written with.
    if (fullPath)
        *fullPath = it->second.path;
    return ERROR_SUCCESS;
}

Value* FindValue(Key& key, const char* name)
{
    std::string f = Fold(name ? name : "");
    for (Value& v : key.values)
        if (Fold(v.name) == f)
            return &v;
    return nullptr;
}

std::vector<const Key*> Children(const Hive& hive, const std::string& path)
{
    std::vector<const Key*> out;
    // Returns direct children only. For "A" the folded prefix is "a\", so "a\b" counts but "a\b\c"
    // and "ab" do not. The root's prefix is empty and gives the top-level keys.
    std::string prefix = Fold(path);
    if (!prefix.empty())
        prefix += "\\";
    for (const auto& [folded, key] : hive) {
        if (folded.empty() || folded.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (folded.find('\\', prefix.size()) == std::string::npos)
            out.push_back(&key);
    }
    return out;  // the map's order: alphabetical by folded name
}

std::string LastSegment(const std::string& path)
{
    size_t i = path.find_last_of('\\');
    return i == std::string::npos ? path : path.substr(i + 1);
}

// Copies a value's bytes as RegQueryValueEx does.
LONG CopyOut(const Value& v, LPDWORD type, LPBYTE data, LPDWORD cb)
{
    if (type)
        *type = v.type;
    bool text = v.type == REG_SZ || v.type == REG_EXPAND_SZ;
    DWORD size = (DWORD)v.data.size() + (text ? 1 : 0);
    // A missing size pointer is allowed only without a buffer. Without a buffer, the call reports
    // the size, with texts counting their NUL. A buffer that is too small gets ERROR_MORE_DATA and
    // the needed size: "abc" with *cb 3 needs 4.
    if (!cb)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!data) {
        *cb = size;
        return ERROR_SUCCESS;
    }
    if (*cb < size) {
        *cb = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, v.data.data(), v.data.size());
    if (text)
        data[v.data.size()] = 0;
    *cb = size;
    return ERROR_SUCCESS;
}

LONG CopyName(const std::string& name, LPTSTR buf, LPDWORD cch)
{
    // *cch is the buffer's capacity in characters, including the NUL; on success it becomes the
    // length without it. "Run" needs a capacity of 4 and returns 3; when the buffer is too small,
    // *cch is left unchanged.
    if (!buf || !cch)
        return ERROR_INVALID_PARAMETER;
    if (name.size() + 1 > *cch)
        return ERROR_MORE_DATA;
    std::memcpy(buf, name.c_str(), name.size() + 1);
    *cch = (DWORD)name.size();
    return ERROR_SUCCESS;
}

bool ValidValueName(const char* name)
{
    // An empty or null name is the default value, written as "@". Names that would not read back
    // are refused: '=' ends the name in the file, a line break ends the line, and a leading '[',
    // ';' or '#' would read as a header or a comment.
    if (!name || !*name)
        return true;
    std::string n(name);
    if (n.find_first_of("=\r\n") != std::string::npos)
        return false;
    if (std::strchr("[;# \t", n[0]) || n.back() == ' ' || n.back() == '\t')
        return false;
    return true;
}

} // namespace

std::string VafxRegistryFile()
{
    // The environment variable, when set and not empty, names the file directly.
    const char* env = std::getenv("VORNEL_REGISTRY");
    if (env && *env)
        return env;
    // Without HOME, the account's home folder: never a fixed name in the shared temporary folder.
    return vafx::sys::XdgDir("XDG_CONFIG_HOME", ".config") + "/Vornel/registry.ini";
}

LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = NULL;
    HKEY root;
    std::string path;
    // The handle is checked before the file is read.
    if (!Resolve(hKey, root, path))
        return ERROR_INVALID_HANDLE;
    std::string full;
    LONG r = WithHive(false, [&](Hive& hive, bool&) {
        Key* key = nullptr;
        LONG e = Locate(hKey, lpSubKey, hive, key, &full);
        // Under another root, an empty or null sub-key opens the root itself as a handle with an
        // empty path. Every other sub-key there is not found.
        if (e == ERROR_FILE_NOT_FOUND && root != HKEY_CURRENT_USER) {
            std::string sub;
            if (NormalizeKeyPath(lpSubKey, sub) && sub.empty())
                return (LONG)ERROR_SUCCESS;  // a root other than HKCU: only itself exists
        }
        return e;
    });
    if (r == ERROR_SUCCESS)
        *phkResult = NewHandle(root, full);
    return r;
}

LONG RegOpenKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, LPTSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                    PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = NULL;
    HKEY root;
    std::string path, target;
    LONG e = Target(hKey, lpSubKey, root, path, target);
    if (e != ERROR_SUCCESS)
        return e;
    // Only HKEY_CURRENT_USER can be written.
    if (root != HKEY_CURRENT_USER)
        return ERROR_ACCESS_DENIED;
    std::string full;
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    LONG r = WithHive(true, [&](Hive& hive, bool& changed) {
        // Checked under the lock, so a parent that another process deleted after the handle was
        // opened gives ERROR_KEY_DELETED.
        if (!hive.count(Fold(path)))
            return (LONG)ERROR_KEY_DELETED;
        auto it = hive.find(Fold(target));
        if (it == hive.end()) {
            // Missing ancestors are created too, so "A\B\C" works when "A" does not exist.
            EnsureKey(hive, target);
            it = hive.find(Fold(target));
            disposition = REG_CREATED_NEW_KEY;
            changed = true;
        }
        full = it->second.path;
        return (LONG)ERROR_SUCCESS;
    });
    if (r == ERROR_SUCCESS) {
        *phkResult = NewHandle(root, full);
        if (lpdwDisposition)
            *lpdwDisposition = disposition;
    }
    return r;
}

LONG RegCreateKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey)
{
    // Closing a predefined root succeeds and frees nothing.
    if (IsRoot(hKey))
        return ERROR_SUCCESS;
    auto* h = static_cast<RegHandle*>(hKey);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!hKey || !g_handles.erase(h))
            return ERROR_INVALID_HANDLE;
    }
    delete h;
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey)
{
    HKEY root;
    std::string path;
    // Each write is saved before its call returns, so flushing only checks the handle.
    return Resolve(hKey, root, path) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return WithHive(false, [&](Hive& hive, bool&) {
        Key* key = nullptr;
        // A null value name means the default value.
        LONG e = Locate(hKey, nullptr, hive, key);
        if (e != ERROR_SUCCESS)
            return e;
        Value* v = FindValue(*key, lpValueName);
        return v ? CopyOut(*v, lpType, lpData, lpcbData) : (LONG)ERROR_FILE_NOT_FOUND;
    });
}

LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    // A null buffer is allowed only with a size of zero, which stores empty data.
    if (!ValidValueName(lpValueName) || (!lpData && cbData))
        return ERROR_INVALID_PARAMETER;
    // REG_DWORD must be exactly 4 bytes and REG_QWORD exactly 8.
    if ((dwType == REG_DWORD && cbData != 4) || (dwType == REG_QWORD && cbData != 8))
        return ERROR_INVALID_PARAMETER;
    Value nv;
    nv.name = lpValueName ? lpValueName : "";
    nv.type = dwType;
    nv.data.assign((const char*)lpData, lpData ? cbData : 0);
    // Texts are cut at their first NUL. "abc" passed with cbData 4, terminator included, stores
    // the three bytes "abc".
    if (dwType == REG_SZ || dwType == REG_EXPAND_SZ)
        nv.data = nv.data.substr(0, nv.data.find('\0'));
    HKEY root;
    std::string path;
    // A handle that does not resolve falls through to Locate, which reports ERROR_INVALID_HANDLE.
    if (Resolve(hKey, root, path) && root != HKEY_CURRENT_USER)
        return ERROR_ACCESS_DENIED;
    return WithHive(true, [&](Hive& hive, bool& changed) {
        Key* key = nullptr;
        LONG e = Locate(hKey, nullptr, hive, key);
        if (e != ERROR_SUCCESS)
            return e;
        // An existing value keeps its place and the spelling of its name. A new value goes to the
        // end, and that is the order RegEnumValue reports.
        if (Value* v = FindValue(*key, lpValueName)) {
            v->type = nv.type;
            v->data = nv.data;
        } else {
            key->values.push_back(nv);
        }
        // Set even when the value is unchanged, so every successful call rewrites the file.
        changed = true;
        return (LONG)ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName)
{
    return WithHive(true, [&](Hive& hive, bool& changed) {
        Key* key = nullptr;
        LONG e = Locate(hKey, nullptr, hive, key);
        if (e != ERROR_SUCCESS)
            return e;
        Value* v = FindValue(*key, lpValueName);
        if (!v)
            return (LONG)ERROR_FILE_NOT_FOUND;
        key->values.erase(key->values.begin() + (v - key->values.data()));
        changed = true;
        return (LONG)ERROR_SUCCESS;
    });
}

namespace {
LONG DeleteTree(HKEY hKey, LPCTSTR lpSubKey, bool recursive)
{
    return WithHive(true, [&](Hive& hive, bool& changed) {
        Key* key = nullptr;
        std::string full;
        LONG e = Locate(hKey, lpSubKey, hive, key, &full);
        if (e != ERROR_SUCCESS)
            return e;
        // The root of HKEY_CURRENT_USER, whose path is empty, cannot be deleted.
        if (full.empty())
            return (LONG)ERROR_ACCESS_DENIED;  // the root stays
        std::string folded = Fold(full);
        bool hasChildren = !Children(hive, full).empty();
        // RegDeleteKey refuses a key that has sub-keys; RecurseDeleteKey removes them as well.
        if (hasChildren && !recursive)
            return (LONG)ERROR_ACCESS_DENIED;
        for (auto it = hive.begin(); it != hive.end();) {
            // The key and everything below it are removed; the "\" boundary keeps "a\bc" when
            // "a\b" is deleted. Open handles on removed keys stay listed and later report
            // ERROR_KEY_DELETED.
            bool inside = it->first == folded || it->first.compare(0, folded.size() + 1, folded + "\\") == 0;
            it = inside ? hive.erase(it) : std::next(it);
        }
        changed = true;
        return (LONG)ERROR_SUCCESS;
    });
}
} // namespace

LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey) { return DeleteTree(hKey, lpSubKey, false); }

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, LPDWORD lpcchName, LPDWORD, LPTSTR lpClass,
                  LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    return WithHive(false, [&](Hive& hive, bool&) {
        Key* key = nullptr;
        LONG e = Locate(hKey, nullptr, hive, key);
        if (e != ERROR_SUCCESS)
            return e;
        // Each call reloads the file, so keys added or deleted between calls shift the indices.
        // Children come in alphabetical order of folded names.
        std::vector<const Key*> children = Children(hive, key->path);
        if (dwIndex >= children.size())
            return (LONG)ERROR_NO_MORE_ITEMS;
        // Keys have no class, so the class comes back empty when the buffer has room for it.
        if (lpClass && lpcchClass && *lpcchClass) {
            *lpClass = '\0';
            *lpcchClass = 0;
        }
        // The file keeps no times, so the current time is reported.
        if (lpftLastWriteTime)
            GetSystemTimeAsFileTime(lpftLastWriteTime);
        return CopyName(LastSegment(children[dwIndex]->path), lpName, lpcchName);
    });
}

LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPTSTR lpName, DWORD cchName)
{
    return RegEnumKeyEx(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPTSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                  LPBYTE lpData, LPDWORD lpcbData)
{
    return WithHive(false, [&](Hive& hive, bool&) {
        Key* key = nullptr;
        LONG e = Locate(hKey, nullptr, hive, key);
        if (e != ERROR_SUCCESS)
            return e;
        // Values are numbered in file order, with new values at the end.
        if (dwIndex >= key->values.size())
            return (LONG)ERROR_NO_MORE_ITEMS;
        const Value& v = key->values[dwIndex];
        LONG r = CopyName(v.name, lpValueName, lpcchValueName);
        if (r != ERROR_SUCCESS)
            return r;
        return CopyOut(v, lpType, lpData, lpcbData);
    });
}

LONG RegQueryInfoKey(HKEY hKey, LPTSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     PFILETIME lpftLastWriteTime)
{
    return WithHive(false, [&](Hive& hive, bool&) {
        Key* key = nullptr;
        LONG e = Locate(hKey, nullptr, hive, key);
        if (e != ERROR_SUCCESS)
            return e;
        std::vector<const Key*> children = Children(hive, key->path);
        DWORD maxSub = 0, maxName = 0, maxValue = 0;
        for (const Key* c : children)
            maxSub = std::max(maxSub, (DWORD)LastSegment(c->path).size());
        for (const Value& v : key->values) {
            maxName = std::max(maxName, (DWORD)v.name.size());
            // The longest value counts one more byte for every type, as if each ended in a NUL.
            maxValue = std::max(maxValue, (DWORD)v.data.size() + 1);
        }
        if (lpClass && lpcchClass && *lpcchClass)
            *lpClass = '\0';
        if (lpcchClass)
            *lpcchClass = 0;
        if (lpcSubKeys)
            *lpcSubKeys = (DWORD)children.size();
        if (lpcbMaxSubKeyLen)
            *lpcbMaxSubKeyLen = maxSub;
        if (lpcbMaxClassLen)
            *lpcbMaxClassLen = 0;
        if (lpcValues)
            *lpcValues = (DWORD)key->values.size();
        if (lpcbMaxValueNameLen)
            *lpcbMaxValueNameLen = maxName;
        if (lpcbMaxValueLen)
            *lpcbMaxValueLen = maxValue;
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime)
            GetSystemTimeAsFileTime(lpftLastWriteTime);
        return (LONG)ERROR_SUCCESS;
    });
}

// ---- CRegKey -----------------------------------------------------------------------------

LONG CRegKey::Open(HKEY hKeyParent, LPCTSTR lpszKeyName, REGSAM samDesired)
{
    HKEY h = NULL;
    LONG r = RegOpenKeyEx(hKeyParent, lpszKeyName, 0, samDesired, &h);
    if (r == ERROR_SUCCESS) {
        // The current key is closed only after the new one has opened, so a failed Open leaves the
        // object as it was.
        Close();
        m_hKey = h;
    }
    return r;
}

LONG CRegKey::Create(HKEY hKeyParent, LPCTSTR lpszKeyName, LPTSTR lpszClass, DWORD dwOptions, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES lpSecAttr, LPDWORD lpdwDisposition)
{
    HKEY h = NULL;
    LONG r = RegCreateKeyEx(hKeyParent, lpszKeyName, 0, lpszClass, dwOptions, samDesired, lpSecAttr, &h,
                            lpdwDisposition);
    if (r == ERROR_SUCCESS) {
        Close();
        m_hKey = h;
    }
    return r;
}

LONG CRegKey::Close()
{
    LONG r = ERROR_SUCCESS;
    // Closing an empty object succeeds, and m_hKey is cleared even when RegCloseKey fails.
    if (m_hKey)
        r = RegCloseKey(m_hKey);
    m_hKey = NULL;
    return r;
}

void CRegKey::Attach(HKEY hKey)
{
    Close();
    m_hKey = hKey;
}

HKEY CRegKey::Detach()
{
    HKEY h = m_hKey;
    m_hKey = NULL;
    return h;
}

LONG CRegKey::QueryValue(LPCTSTR pszValueName, DWORD* pdwType, void* pData, ULONG* pnBytes)
{
    // The size goes through a local DWORD. Without pnBytes, no size pointer is passed, which
    // RegQueryValueEx accepts only when there is no buffer.
    DWORD cb = pnBytes ? *pnBytes : 0;
    LONG r = RegQueryValueEx(m_hKey, pszValueName, nullptr, pdwType, (LPBYTE)pData, pnBytes ? &cb : nullptr);
    if (pnBytes)
        *pnBytes = cb;
    return r;
}

LONG CRegKey::SetValue(LPCTSTR pszValueName, DWORD dwType, const void* pValue, ULONG nBytes)
{
    return RegSetValueEx(m_hKey, pszValueName, 0, dwType, (const BYTE*)pValue, nBytes);
}

LONG CRegKey::QueryStringValue(LPCTSTR pszValueName, LPTSTR pszValue, ULONG* pnChars)
{
    if (!pnChars)
        return ERROR_INVALID_PARAMETER;
    DWORD type = 0, cb = 0;
    // The first call only learns the type and size, so the type is checked before anything is
    // copied.
    LONG r = RegQueryValueEx(m_hKey, pszValueName, nullptr, &type, nullptr, &cb);
    if (r != ERROR_SUCCESS)
        return r;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    // Without a buffer, the needed size including the NUL goes back in *pnChars; characters are
    // bytes here.
    if (!pszValue) {
        *pnChars = cb;
        return ERROR_SUCCESS;
    }
    cb = *pnChars;
    r = RegQueryValueEx(m_hKey, pszValueName, nullptr, &type, (LPBYTE)pszValue, &cb);
    *pnChars = cb;
    return r;
}

LONG CRegKey::SetStringValue(LPCTSTR pszValueName, LPCTSTR pszValue, DWORD dwType)
{
    if (!pszValue)
        return ERROR_INVALID_PARAMETER;
    // The length includes the NUL, which RegSetValueEx then drops.
    return SetValue(pszValueName, dwType, pszValue, (ULONG)std::strlen(pszValue) + 1);
}

namespace {
// A REG_DWORD or REG_QWORD value of exactly its size.
template <class T>
LONG QueryNumber(CRegKey& key, LPCTSTR name, DWORD wantedType, T& out)
{
    DWORD type = 0;
    ULONG cb = sizeof(T);
    T v = 0;
    LONG r = key.QueryValue(name, &type, &v, &cb);
    // A stored value larger than T comes back as ERROR_MORE_DATA. A smaller one, or one of another
    // type, comes back as success with the wrong size or type. All three become
    // ERROR_INVALID_DATA; for example, a REG_QWORD read with QueryDWORDValue needs 8 bytes in a
    // 4-byte buffer.
    if (r == ERROR_MORE_DATA || (r == ERROR_SUCCESS && (type != wantedType || cb != sizeof(T))))
        return ERROR_INVALID_DATA;
    // out changes only on success, so otherwise it keeps the caller's default.
    if (r == ERROR_SUCCESS)
        out = v;
    return r;
}
} // namespace

LONG CRegKey::QueryDWORDValue(LPCTSTR pszValueName, DWORD& dwValue)
{
    return QueryNumber(*this, pszValueName, REG_DWORD, dwValue);
}

LONG CRegKey::SetDWORDValue(LPCTSTR pszValueName, DWORD dwValue)
{
    return SetValue(pszValueName, REG_DWORD, &dwValue, sizeof dwValue);
}

LONG CRegKey::QueryQWORDValue(LPCTSTR pszValueName, ULONGLONG& qwValue)
{
    return QueryNumber(*this, pszValueName, REG_QWORD, qwValue);
}

LONG CRegKey::SetQWORDValue(LPCTSTR pszValueName, ULONGLONG qwValue)
{
    return SetValue(pszValueName, REG_QWORD, &qwValue, sizeof qwValue);
}

LONG CRegKey::QueryBinaryValue(LPCTSTR pszValueName, void* pValue, ULONG* pnBytes)
{
    DWORD type = 0;
    LONG r = QueryValue(pszValueName, &type, pValue, pnBytes);
    if (r == ERROR_SUCCESS && type != REG_BINARY)
        return ERROR_INVALID_DATA;
    return r;
}

LONG CRegKey::SetBinaryValue(LPCTSTR pszValueName, const void* pValue, ULONG nBytes)
{
    return SetValue(pszValueName, REG_BINARY, pValue, nBytes);
}

LONG CRegKey::QueryValue(DWORD& dwValue, LPCTSTR lpszValueName) { return QueryDWORDValue(lpszValueName, dwValue); }

LONG CRegKey::QueryValue(LPTSTR szValue, LPCTSTR lpszValueName, DWORD* pdwCount)
{
    ULONG n = pdwCount ? *pdwCount : 0;
    LONG r = QueryStringValue(lpszValueName, szValue, &n);
    if (pdwCount)
        *pdwCount = n;
    return r;
}

LONG CRegKey::SetValue(DWORD dwValue, LPCTSTR lpszValueName) { return SetDWORDValue(lpszValueName, dwValue); }

LONG CRegKey::SetValue(LPCTSTR lpszValue, LPCTSTR lpszValueName) { return SetStringValue(lpszValueName, lpszValue); }

LONG CRegKey::SetKeyValue(LPCTSTR lpszKeyName, LPCTSTR lpszValue, LPCTSTR lpszValueName)
{
    CRegKey key;
    // Creates the sub-key and any missing ancestors before setting the text value in it.
    LONG r = key.Create(m_hKey, lpszKeyName);
    return r == ERROR_SUCCESS ? key.SetStringValue(lpszValueName, lpszValue) : r;
}

LONG CRegKey::DeleteValue(LPCTSTR lpszValue) { return RegDeleteValue(m_hKey, lpszValue); }
LONG CRegKey::DeleteSubKey(LPCTSTR lpszSubKey) { return RegDeleteKey(m_hKey, lpszSubKey); }
// Unlike DeleteSubKey, this removes the sub-key together with everything below it.
LONG CRegKey::RecurseDeleteKey(LPCTSTR lpszKey) { return DeleteTree(m_hKey, lpszKey, true); }

LONG CRegKey::EnumKey(DWORD iIndex, LPTSTR pszName, LPDWORD pnNameLength, FILETIME* pftLastWriteTime)
{
    return RegEnumKeyEx(m_hKey, iIndex, pszName, pnNameLength, nullptr, nullptr, nullptr, pftLastWriteTime);
}

CString VafxGetSetting(LPCTSTR keyPath, LPCTSTR valueName, LPCTSTR defaultValue)
{
    // The default is returned whenever the key or value is missing. Texts are returned as stored
    // and numbers as decimal text; any other type leaves the default.
    CString result = defaultValue;
    WithHive(false, [&](Hive& hive, bool&) {
        Key* key = nullptr;
        if (Locate(HKEY_CURRENT_USER, keyPath, hive, key) != ERROR_SUCCESS)
            return (LONG)ERROR_FILE_NOT_FOUND;
        Value* v = FindValue(*key, valueName);
        if (!v)
            return (LONG)ERROR_FILE_NOT_FOUND;
        if (v->type == REG_SZ || v->type == REG_EXPAND_SZ)
            result = CString(v->data);
        else if (v->type == REG_DWORD || v->type == REG_QWORD)
            result = CString(std::to_string(FromLittleEndian(v->data)));
        return (LONG)ERROR_SUCCESS;
    });
    return result;
}
