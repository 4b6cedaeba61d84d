/*
 * Moves a project between its work-folder files and a zip archive through minizip. ZipWriter adds
 * files as deflated members stamped with a single save time and records running out of disk.
 * ZipReader lists member names and declared sizes when opened, then reads members by stepping
 * forward through the archive. PackProjectMembers chooses files from the structure database's
 * existing keys, and ProjectArchiveFault screens a listing for damage, unsafe or duplicate names,
 * and oversize members or pictures. UnpackProjectMembers extracts only recognised member names
 * that are also safe.
 */
#include "stdafx.h"
#include "ProjectArchive.h"
#include "resource.h"

#include <zip.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

// Accepts 1 to 6 digits without a leading zero, that is key numbers 1 to 999999: "12" passes,
// while "0", "012" and "1234567" fail.
bool IsDecimalKey(const std::string& digits)
{
    if (digits.empty() || digits.size() > 6 || digits[0] == '0')
        return false;
    for (char c : digits)
        if (!isdigit((unsigned char)c))
            return false;
    return true;
}

} // namespace

// Rejects names that could reach outside the folder they are joined to: empty names, either slash,
// a colon, or ".." anywhere, even inside a name such as "a..b".
bool IsUnsafeMemberName(const std::string& name)
{
    return name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
           name.find(':') != std::string::npos || name.find("..") != std::string::npos;
}

// Recognises the fixed project files, Tastiera2.bmp to Tastiera5.bmp, and per-key pictures named
// prefix plus key number plus ".bmp"; every comparison is case-sensitive. Example: "Tasto_12.bmp"
// passes, while "Tasto_012.bmp" and "Tastiera6.bmp" fail.
bool IsProjectMemberName(const std::string& name)
{
    if (name == "Struttura.db" || name == "Keyboard.db" || name == "Command.db" || name == "Tastiera.bmp")
        return true;
    if (name.size() == 13 && name.compare(0, 8, "Tastiera") == 0 && name[8] >= '2' && name[8] <= '5' &&
        name.compare(9, 4, ".bmp") == 0)
        return true;
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".bmp") != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - 4);
    for (const char* prefix : {"Sfondo", "Tasto_", "Testo1_", "Testo2_", "Testo3_", "Simbolo"}) {
        const size_t n = strlen(prefix);
        if (stem.compare(0, n, prefix) == 0 && IsDecimalKey(stem.substr(n)))
            return true;
    }
    return false;
}

// Builds the member name that IsProjectMemberName accepts for a key: ("Testo1_", 7) gives
// "Testo1_7.bmp".
CString KeyFile(const char* prefix, int n)
{
    CString name;
    name.Format("%s%d.bmp", prefix, n);
    return name;
}

// ---- writing

ZipWriter::ZipWriter(const CString& path)
{
    // errno is cleared so that a disk-full code read after a failed open comes from this open; the
    // save time is taken once, here.
    errno = 0;
    m_zip = zipOpen64(VafxHostPath(path).c_str(), APPEND_STATUS_CREATE);
    m_noRoom = !m_zip && VafxWin32Error(errno) == ERROR_DISK_FULL;
    m_saved = std::time(nullptr);
}

bool ZipWriter::Wrote(int result)
{
    // Disk full is sticky: once seen, NoRoom stays true for the rest of the writer's life.
    if (result == ZIP_ERRNO && VafxWin32Error(errno) == ERROR_DISK_FULL)
        m_noRoom = true;
    return result == ZIP_OK;
}

ZipWriter::~ZipWriter()
{
    Close();
}

bool ZipWriter::Add(const CString& file, const char* member)
{
    if (!m_zip)
        return false;
    // If the source is missing or unreadable, nothing is added to the archive.
    FILE* in = fopen(VafxHostPath(file).c_str(), "rb");
    if (!in)
        return false;
    // Every member carries the local date and time at which the save began.
    zip_fileinfo info = {};
    std::tm local = {};
    if (localtime_r(&m_saved, &local)) {
        info.tmz_date.tm_sec = (uInt)local.tm_sec;
        info.tmz_date.tm_min = (uInt)local.tm_min;
        info.tmz_date.tm_hour = (uInt)local.tm_hour;
        info.tmz_date.tm_mday = (uInt)local.tm_mday;
        info.tmz_date.tm_mon = (uInt)local.tm_mon;
        info.tmz_date.tm_year = (uInt)local.tm_year + 1900;
    }
    // The member is deflated at the default level, with no extra fields and no comment.
    bool ok = Wrote(zipOpenNewFileInZip64(m_zip, member, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0));
    if (!ok) {
        fclose(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    size_t n = 0;
    // Copies in 64 KiB chunks and stops at the first failing write; a read error is caught
    // afterwards by ferror.
    while (ok && (n = fread(buffer.data(), 1, buffer.size(), in)) > 0)
        ok = Wrote(zipWriteInFileInZip(m_zip, buffer.data(), (unsigned)n));
    ok = !ferror(in) && ok;
    fclose(in);
    // Once opened, the member is closed in every case; the result needs the close, the copy and
    // the read all to succeed.
    return Wrote(zipCloseFileInZip(m_zip)) && ok;
}

bool ZipWriter::Close()
{
    if (!m_zip)
        return true;
    // m_zip is cleared either way, so a second Close, including the destructor's, returns true
    // without touching the archive.
    const bool ok = Wrote(zipClose(m_zip, nullptr));
    m_zip = nullptr;
    return ok;
}

// ---- reading

ZipReader::ZipReader(const CString& path)
{
    m_zip = unzOpen64(VafxHostPath(path).c_str());
    if (!m_zip)
        return;
    // Each entry is queried twice: first for the header alone, to reject a name longer than
    // kMaxMemberName, then into a buffer that can hold the name. The listing stops at the first
    // bad header, and m_intact is true only when the walk reached the end of the list, so a
    // partial listing is flagged.
    int rc = unzGoToFirstFile(m_zip);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(m_zip)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename > kMaxMemberName)
            break;
        // minizip does not terminate a name that fills the buffer: the length is the header's.
        char name[kMaxMemberName + 1];
        if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        m_names.emplace_back(name, (size_t)info.size_filename);
        m_sizes.push_back(info.uncompressed_size);
    }
    m_intact = rc == UNZ_END_OF_LIST_OF_FILE;
}

ZipReader::~ZipReader()
{
    Close();
}

void ZipReader::Close()
{
    if (m_zip)
        unzClose(m_zip);
    m_zip = nullptr;
    // Forgetting the position makes the next OpenMember restart from the first member.
    m_current = -1;
}

bool ZipReader::Has(const char* name) const
{
    for (const std::string& n : m_names)
        if (n == name)
            return true;
    return false;
}

bool ZipReader::OpenMember(size_t index)
{
    if (!m_zip || index >= m_names.size())
        return false;
    // Members are read in order as a rule: step on from the current one.
    if (m_current < 0 || (size_t)m_current > index) {
        if (unzGoToFirstFile(m_zip) != UNZ_OK)
            return false;
        m_current = 0;
    }
    for (; (size_t)m_current < index; ++m_current)
        if (unzGoToNextFile(m_zip) != UNZ_OK) {
            m_current = -1;
            return false;
        }
    return unzOpenCurrentFile(m_zip) == UNZ_OK;
}

bool ZipReader::Extract(size_t index, const CString& path)
{
    if (!OpenMember(index))
        return false;
    // A member declared larger than kMaxMemberBytes is never opened for writing, so it fails at
    // once; otherwise the declared size caps what is read.
    const unsigned long long limit = std::min(m_sizes[index], kMaxMemberBytes);
    ::DeleteFile(path);
    // Opened as every writer opens a name (core/besidefile.h): never through another user's
    // link, never onto a FIFO, a device or a socket.
    FILE* out = m_sizes[index] <= kMaxMemberBytes ? _tfopen(path, "wb") : nullptr;
    bool ok = out != nullptr;
    std::vector<char> buffer(1 << 16);
    unsigned long long total = 0;
    int n = 0;
    // Reading stops as soon as the running total passes the limit, so a member that inflates
    // beyond its declared size is cut off.
    while (ok && (n = unzReadCurrentFile(m_zip, buffer.data(), (unsigned)buffer.size())) > 0) {
        total += (unsigned)n;
        ok = total <= limit && fwrite(buffer.data(), 1, (size_t)n, out) == (size_t)n;
    }
    // Success needs a clean end of data (n of 0, not an error) and exactly the declared byte
    // count.
    ok = ok && n == 0 && total == m_sizes[index];
    if (out && fclose(out) != 0)
        ok = false;
    if (unzCloseCurrentFile(m_zip) != UNZ_OK)  // also checks the member's CRC
        ok = false;
    // A failed extraction removes whatever was written, leaving no partial file under the name.
    if (!ok && out)
        ::DeleteFile(path);
    return ok;
}

std::string ZipReader::Head(size_t index, size_t bytes)
{
    if (!OpenMember(index))
        return std::string();
    std::string head(bytes, '\0');
    // A single read of up to bytes: a shorter member gives a shorter string, and an error gives an
    // empty one.
    const int n = unzReadCurrentFile(m_zip, head.data(), (unsigned)bytes);
    unzCloseCurrentFile(m_zip);
    head.resize(n > 0 ? (size_t)n : 0);
    return head;
}

// ---- the project's members

bool PackProjectMembers(const CString& zipPath, const CString& folder, const CString& structureCopy,
                        const CString& keyboardCopy, const CString& commandCopy, bool touch,
                        CppSQLite3DB& structureDb, bool* noRoom)
{
    // The structure database is copied in as Struttura.db, added and removed again; then come
    // Tastiera.bmp, the touch model's Tastiera2-5.bmp, the pictures of every existing key, and the
    // optional keyboard and command databases. The first failure stops further adds, but the
    // archive is still closed.
    ZipWriter zip(zipPath);
    bool copyNoRoom = false;
    // A member copied into the work folder first.
    auto copied = [&](const CString& from, const CString& to) {
        const bool done = ::CopyFile(from, to, FALSE) != FALSE;
        // Remembers whether any copy failed for lack of space, for the noRoom report.
        copyNoRoom = copyNoRoom || (!done && ::GetLastError() == ERROR_DISK_FULL);
        return done;
    };
    if (noRoom)
        *noRoom = false;
    if (!zip.IsOpen()) {
        if (noRoom)
            *noRoom = zip.NoRoom();
        return false;
    }
    const CString structureMember = folder + "\\Struttura.db";
    bool ok = copied(structureCopy, structureMember) && zip.Add(structureMember, "Struttura.db");
    ::DeleteFile(structureMember);
    ok = ok && zip.Add(folder + "\\Tastiera.bmp", "Tastiera.bmp");
    if (touch)
        for (int p = 2; p <= 5 && ok; ++p) {
            const CString name = KeyFile("Tastiera", p);
            ok = zip.Add(folder + "\\" + name, name);
        }
    if (ok) {
        try {
            CppSQLite3Query q =
                structureDb.execQuery("select Numero, Valore1, Valore2, Valore3, Valore5 from Tasti where Esistenza = 1;");
            const char* layers[4] = {"Testo1_", "Testo2_", "Testo3_", "Simbolo"};
            // Each existing key adds its Sfondo and Tasto_ pictures, plus a text or symbol picture
            // for each of Valore1, Valore2, Valore3 and Valore5 that is not "0". Example: key 7
            // with only Valore1 set gives Sfondo7.bmp, Tasto_7.bmp and Testo1_7.bmp.
            for (; !q.eof() && ok; q.nextRow()) {
                const int n = q.getIntField(0);
                std::vector<CString> names = {KeyFile("Sfondo", n), KeyFile("Tasto_", n)};
                for (int v = 0; v < 4; ++v)
                    if (CString(q.getStringField(v + 1)) != "0")
                        names.push_back(KeyFile(layers[v], n));
                for (const CString& name : names)
                    ok = ok && zip.Add(folder + "\\" + name, name);
            }
        } catch (CppSQLite3Exception&) {
            // A failed query fails the save just as a failed add does.
            ok = false;
        }
    }
    const std::pair<const CString*, const char*> databases[] = {{&keyboardCopy, "Keyboard.db"},
                                                                {&commandCopy, "Command.db"}};
    for (const auto& db : databases) {
        // An empty copy path leaves that database out of the archive instead of failing the save.
        if (!ok || db.first->IsEmpty())
            continue;
        const CString member = folder + "\\" + db.second;
        ok = copied(*db.first, member) && zip.Add(member, db.second);
        ::DeleteFile(member);
    }
    // The archive is closed even after a failure; the result needs both the close and every
    // earlier step.
    ok = zip.Close() && ok;
    if (noRoom)
        *noRoom = !ok && (copyNoRoom || zip.NoRoom());
    return ok;
}

// Extracts only names that are project members and also safe, silently skipping the rest. The name
// is appended straight to folder, so folder is expected to end with its separator. Every member is
// tried even after a failure, and the result is false if any of them failed.
bool UnpackProjectMembers(ZipReader& zip, const CString& folder)
{
    bool complete = true;
    const std::vector<std::string>& names = zip.Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (IsProjectMemberName(names[i]) && !IsUnsafeMemberName(names[i]))
            complete = zip.Extract(i, folder + names[i].c_str()) && complete;
    return complete;
}

namespace {

// Sides of the picture a .bmp file starts with; false when the start is no bitmap header.
bool PictureSides(const std::string& head, long& width, long& height)
{
    // Reads a little-endian unsigned value of 2 or 4 bytes at the given offset.
    auto le = [&](size_t at, size_t bytes) {
        unsigned long v = 0;
        for (size_t i = bytes; i-- > 0;)
            v = v << 8 | (unsigned char)head[at + i];
        return v;
    };
    if (head.size() < 26 || head[0] != 'B' || head[1] != 'M')
        return false;
    // A 12-byte info header carries 16-bit sides at offsets 18 and 20; larger headers carry signed
    // 32-bit sides at 18 and 22. A negative height marks a top-down picture and is made positive.
    if (le(14, 4) == 12) {
        width = (long)le(18, 2);
        height = (long)le(20, 2);
    } else {
        width = (long)(int32_t)le(18, 4);
        height = (long)(int32_t)le(22, 4);
    }
    height = height < 0 ? -height : height;
    return true;
}

} // namespace

// Returns 0 for an acceptable archive, otherwise the id of the message to show. Unsafe or
// duplicate names fail even when they are not project members; any other unknown name is left out
// of the size checks.
UINT ProjectArchiveFault(ZipReader& zip)
{
    const std::vector<std::string>& names = zip.Names();
    if (!zip.Intact())
        return IDS_CORRUPT_PROJECT;
    if (names.size() > kMaxMembers)
        return IDS_CORRUPT_PROJECT;
    unsigned long long total = 0;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < names.size(); ++i) {
        // One name, one content: the copy checked is the copy unpacked.
        if (IsUnsafeMemberName(names[i]) || !seen.insert(names[i]).second)
            return IDS_CORRUPT_PROJECT;
        if (!IsProjectMemberName(names[i]))
            continue;
        // Only pictures are measured; a header that cannot be read as a bitmap passes this test.
        if (names[i].compare(names[i].size() - 4, 4, ".bmp") == 0) {
            // Keyboard pictures fit the main window, key faces a double key.
            const long most = names[i].compare(0, 8, "Tastiera") == 0 ? kMaxKeyboardPictureSide : kMaxKeyPictureSide;
            long width = 0, height = 0;
            if (PictureSides(zip.Head(i, 26), width, height) && (width > most || height > most))
                return IDS_PICTURE_TOO_LARGE;
        }
        // Declared sizes are counted for project members only: each must stay within
        // kMaxMemberBytes, and their sum within kMaxProjectBytes.
        total += zip.DeclaredSize(i);
        if (zip.DeclaredSize(i) > kMaxMemberBytes || total > kMaxProjectBytes)
            return IDS_CORRUPT_PROJECT;
    }
    return 0;
}
