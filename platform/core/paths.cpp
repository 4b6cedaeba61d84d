/*
 * Translates between Windows-shaped paths and host paths through the drive table. It matches names
 * with wildcards, without regard to case, by comparing Qt case-folded UCS-4 text. It also counts
 * open files per canonical host path in a map guarded by g_openMutex; canonicalisation runs
 * outside that lock.
 */
#include "core/paths.h"
#include "core/drives.h"

#include <QList>
#include <QString>

#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Empty segments are dropped, so "/a//b/" gives {"a","b"}. The loop runs until i passes the size
// so that the last segment is taken.
std::vector<std::string> SplitSegments(const std::string& s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find('/', i);
        if (j == std::string::npos)
            j = s.size();
        if (j > i)
            out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

std::string CollapseSeparators(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    return out;
}

std::u32string Folded(const char* s)
{
    QString q = QString::fromUtf8(s ? s : "").toCaseFolded();
    std::u32string out;
    for (char32_t c : q.toUcs4())
        out.push_back(c);
    return out;
}

// Matches with backtracking to the last '*': on a mismatch, the star takes one more name character
// and matching resumes after it. For "*.db" and "x.db": the star is recorded, '.' fails against
// 'x', the star takes 'x', and then ".db" matches.
bool Match(const std::u32string& p, size_t pi, const std::u32string& n, size_t ni)
{
    size_t starP = std::u32string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == U'*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match an empty rest.
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

std::string Canonical(const char* path)
{
    std::string host;
    // A path that maps nowhere gives an empty key. weakly_canonical resolves links and dots in the
    // part that exists; on an error, the mapped path itself is the key.
    if (!path || !VafxMapPath(path, host))
        return std::string();
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(host, ec), ec);
    return ec ? host : p.string();
}

std::mutex g_openMutex;
std::map<std::string, int> g_openFiles;

} // namespace

bool VafxMapPath(const char* windowsPath, std::string& hostPath)
{
    hostPath.clear();
    if (!windowsPath || !*windowsPath) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::string s(windowsPath);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    if (s.size() >= 2 && std::isalpha((unsigned char)s[0]) && s[1] == ':') {
        VafxDrive drive;
        if (!VafxFindDrive((char)std::toupper((unsigned char)s[0]), drive)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
        std::vector<std::string> parts;
        // ".." never climbs above the drive root: "X:\a\..\..\b" leaves {"b"} and maps to
        // "<root>/b".
        for (const std::string& seg : SplitSegments(s.substr(2))) {
            if (seg == ".")
                continue;
            if (seg == "..") {
                if (!parts.empty())
                    parts.pop_back();
                continue;
            }
            parts.push_back(seg);
        }
        std::string out = drive.root;
        for (const std::string& seg : parts)
            out += "/" + seg;
        // A trailing separator is kept only when segments remain, so "X:\" maps to the bare root.
        if (!parts.empty() && s.back() == '/')
            out += '/';
        hostPath = CollapseSeparators(out);
        return true;
    }
    // Host paths only have their separators unified; "." and ".." are left for the file system to
    // resolve.
    hostPath = CollapseSeparators(s);
    return true;
}

std::string VafxHostPath(const char* windowsPath)
{
    std::string host;
    VafxMapPath(windowsPath, host);
    return host;
}

CString VafxShownPath(const char* path)
{
    if (!path || !*path)
        return CString();
    // VafxMapPath sets the last error when it fails. The saved error is put back so that showing a
    // path leaves the caller's error as it was.
    const DWORD error = GetLastError();
    std::string host;
    if (!VafxMapPath(path, host)) {
        host = path;
        for (char& c : host)
            if (c == '\\')
                c = '/';
    }
    SetLastError(error);
    return CString(host);
}

CString VafxWindowsPath(const std::string& hostPath)
{
    std::string s = CollapseSeparators(hostPath);
    if (!s.empty() && s[0] == '/') {
        const VafxDrive* best = nullptr;
        std::vector<VafxDrive> drives = VafxDriveTable();
        for (const VafxDrive& d : drives) {
            std::string root = d.root;
            while (root.size() > 1 && root.back() == '/')
                root.pop_back();
            // The root-plus-'/' test keeps "/srv/database" out of a drive rooted at "/srv/data".
            // Among the drives that contain the path, the one with the longer root wins.
            bool inside = s == root || (root == "/" ? true : s.compare(0, root.size() + 1, root + "/") == 0);
            if (inside && (!best || root.size() > best->root.size()))
                best = &d;
        }
        if (best) {
            std::string root = best->root;
            while (root.size() > 1 && root.back() == '/')
                root.pop_back();
            // Example: with drive X rooted at "/srv/data", "/srv/data/a/b" gives rest "a/b" and
            // "X:\a\b". The root itself gives "X:\".
            std::string rest = s.substr(root == "/" ? 1 : std::min(s.size(), root.size() + 1));
            std::string out = std::string(1, best->letter) + ":\\" + rest;
            for (char& c : out)
                if (c == '/')
                    c = '\\';
            return CString(out);
        }
    }
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return CString(s);
}

bool VafxMatchWildcard(const char* pattern, const char* name)
{
    if (!pattern || !name)
        return false;
    // Handled here because Match would require a dot in the name for "*.*".
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0)
        return true;
    return Match(Folded(pattern), 0, Folded(name), 0);
}

bool VafxSameNameNoCase(const char* a, const char* b)
{
    return Folded(a) == Folded(b);
}

void AfxRegisterOpenFile(const char* path)
{
    std::string key = Canonical(path);
    if (key.empty())
        return;
    std::lock_guard<std::mutex> lock(g_openMutex);
    ++g_openFiles[key];
}

void AfxUnregisterOpenFile(const char* path)
{
    std::string key = Canonical(path);
    std::lock_guard<std::mutex> lock(g_openMutex);
    auto it = g_openFiles.find(key);
    // Each registration needs its own unregistration; the entry is removed when its count reaches
    // zero.
    if (it != g_openFiles.end() && --it->second <= 0)
        g_openFiles.erase(it);
}

bool AfxIsFileOpen(const char* path)
{
    {
        std::lock_guard<std::mutex> lock(g_openMutex);
        // With nothing open, the answer needs no file-system access. Canonical runs between the
        // two locked sections, so the lock is not held while it runs.
        if (g_openFiles.empty())
            return false;
    }
    std::string key = Canonical(path);
    std::lock_guard<std::mutex> lock(g_openMutex);
    return !key.empty() && g_openFiles.count(key) > 0;
}
