#include "core/core.h"
#include "core/runtimefolder.h"
#include "testing/otheruser.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <climits>
#include <functional>
#include <grp.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A drive table with a removable drive F:, a fixed drive G: and a RAM disk R:.
struct DriveFixture : ::testing::Test {
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "usb");
        std::filesystem::create_directories(dir / "disk");
        std::filesystem::create_directories(dir / "ram");
        WriteBytes(dir / "drives.txt",
                   "# test drives\n"
                   "autodetect=no\n"
                   "F=" + (dir / "usb") + ";type=removable;serial=0101-0100;label=PRINTER;free=1048576\n"
                   "g=disk;type=fixed;serial=DEADBEEF;label=A VERY LONG VOLUME LABEL TEXT\n"
                   "R=" + (dir / "ram") + ";type=ramdisk\n"
                   "M=" + (dir / "missing") + "\n");
        env = std::make_unique<ScopedEnv>("VORNEL_DRIVES", dir / "drives.txt");
    }
    TempDir dir;
    std::unique_ptr<ScopedEnv> env;
};

} // namespace

TEST_F(DriveFixture, PathsMapBothSeparatorsAndDriveLetters)
{
    struct Case {
        const char* windows;
        std::string host;
    } cases[] = {
        {"F:\\Database\\Register.db", dir / "usb/Database/Register.db"},
        {"f:/Database/Register.db", dir / "usb/Database/Register.db"},
        {"F:\\\\Database\\\\Register.db", dir / "usb/Database/Register.db"},  // doubled separators
        {"F:\\Pict\\..\\..\\..\\x.bmp", dir / "usb/x.bmp"},                   // never above the root
        {"F:\\", dir / "usb"},
        {"F:", dir / "usb"},
        {"G:\\a\\", dir / "disk/a/"},
        {"\\home\\user\\set\\HaldurXG", "/home/user/set/HaldurXG"},
        {"Temp\\a.db", "Temp/a.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VafxHostPath(c.windows), c.host) << c.windows;

    std::string host;
    EXPECT_FALSE(VafxMapPath("Q:\\Database", host));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

    EXPECT_EQ(VafxWindowsPath(dir / "usb/Pict/logo.bmp"), "F:\\Pict\\logo.bmp");
    EXPECT_EQ(VafxWindowsPath("/opt/set/HaldurXG"), "\\opt\\set\\HaldurXG");

    // Files reached through the drive letter are the folder's files.
    CreateDirectory("F:\\Database", nullptr);
    WriteBytes(dir / "usb/Database/Register.db", "db");
    EXPECT_TRUE(PathFileExists("F:/Database/Register.db"));
    EXPECT_EQ(GetFileAttributes("F:\\Database") & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    char full[MAX_PATH];
    LPTSTR part = nullptr;
    GetFullPathName("f:\\Database\\.\\Pict\\..\\Register.db", MAX_PATH, full, &part);
    EXPECT_STREQ(full, "F:\\Database\\Register.db");
    EXPECT_STREQ(part, "Register.db");
}

TEST_F(DriveFixture, DriveTableListsTypesSerialsLabelsAndFreeSpace)
{
    DWORD mask = GetLogicalDrives();
    EXPECT_EQ(mask, (1u << ('F' - 'A')) | (1u << ('G' - 'A')) | (1u << ('R' - 'A')));  // M: has no folder
    char strings[64];
    DWORD n = GetLogicalDriveStrings(sizeof strings, strings);
    EXPECT_EQ(n, 12u);
    EXPECT_EQ(std::string(strings, n), std::string("F:\\\0G:\\\0R:\\\0", 12));
    EXPECT_EQ(GetLogicalDriveStrings(4, strings), 13u);

    EXPECT_EQ(GetDriveType("F:\\"), (UINT)DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveType("G:\\"), (UINT)DRIVE_FIXED);
    EXPECT_EQ(GetDriveType("R:\\"), (UINT)DRIVE_RAMDISK);
    EXPECT_EQ(GetDriveType("M:\\"), (UINT)DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveType("Q:\\"), (UINT)DRIVE_NO_ROOT_DIR);

    char label[24], fs[12];
    DWORD serial = 0, maxLen = 0, flags = 0;
    ASSERT_TRUE(GetVolumeInformation("F:\\", label, sizeof label, &serial, &maxLen, &flags, fs, sizeof fs));
    CString code;
    code.Format("%04X-%04X", (unsigned)HIWORD(serial), (unsigned)LOWORD(serial));
    EXPECT_EQ(code, "0101-0100");
    EXPECT_STREQ(label, "PRINTER");
    EXPECT_STREQ(fs, "FAT32");
    EXPECT_EQ(maxLen, 255u);
    // A label longer than the caller's 24-character buffer fails the call.
    EXPECT_FALSE(GetVolumeInformation("G:\\", label, sizeof label, &serial, nullptr, nullptr, fs, sizeof fs));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_LENGTH);
    EXPECT_FALSE(GetVolumeInformation("Q:\\", label, sizeof label, &serial, nullptr, nullptr, fs, sizeof fs));

    ULARGE_INTEGER avail, total, freeAll;
    ASSERT_TRUE(GetDiskFreeSpaceEx("F:\\", &avail, &total, &freeAll));
    EXPECT_EQ(freeAll.QuadPart, 1048576u);
    EXPECT_EQ(avail.QuadPart, 1048576u);
    EXPECT_GT(total.QuadPart, 0u);
    ASSERT_TRUE(GetDiskFreeSpaceEx("R:\\", &avail, nullptr, nullptr));
    EXPECT_GT(avail.QuadPart, 0u);
    EXPECT_FALSE(GetDiskFreeSpaceEx("F:\\Database\\", &avail, nullptr, nullptr));  // folder missing
}

TEST(Files, StdioFileWritesCrLfAndReadsLines)
{
    TempDir dir;
    std::string path = dir / "Scroll1.txt";
    {
        CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("HSCROLL\tF\n");
        f.WriteString("Società\n");
        f.WriteString("last");
        f.Close();
    }
    EXPECT_EQ(ReadBytes(path), "HSCROLL\tF\r\nSocietà\r\nlast");

    WriteBytes(path, "one\r\ntwo\n\r\nthree\rx\r\n");
    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CString line;
    std::vector<CString> lines;
    while (f.ReadString(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<CString>{"one", "two", "", "three\rx"}));
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_EQ(line, "");
    f.Close();

    // Binary mode leaves the bytes alone; writing without truncation appends.
    {
        CStdioFile b(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeBinary);
        b.WriteString("+\n");
    }
    EXPECT_EQ(ReadBytes(path), "one\r\ntwo\n\r\nthree\rx\r\n+\n");
}

TEST(Files, FileOpenFailuresAndSeek)
{
    TempDir dir;
    std::string path = dir / "data.bin";
    CFileException e;
    CFile f;
    EXPECT_FALSE(f.Open(path.c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(f.Open((dir / "no/data.bin").c_str(), CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
    try {
        CFile missing(path.c_str(), CFile::modeRead);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* ex) {
        EXPECT_EQ(ex->m_cause, CFileException::fileNotFound);
        ex->Delete();
    }

    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "6789");
    f.SetLength(3);
    EXPECT_EQ(f.GetLength(), 3u);
    EXPECT_EQ(f.GetFileName(), "data.bin");
    EXPECT_EQ(f.GetFileTitle(), "data");
    EXPECT_EQ(f.GetFilePath(), VafxWindowsPath(path));
    try {
        f.Seek(-20, CFile::begin);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* ex) {
        ex->Delete();
    }
    f.Close();

    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), st));
    EXPECT_EQ(st.m_size, 3u);
    EXPECT_FALSE(CFile::GetStatus((dir / "none").c_str(), st));
}

TEST(Files, SmallReadsOfAReadOnlyFileKeepTheirPlace)
{
    TempDir dir;
    std::string path = dir / "big.bin";
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (char)(i * 7 + i / 251);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(data.data(), (std::streamsize)data.size());
    }
    CFile f(path.c_str(), CFile::modeRead | CFile::typeBinary);
    std::string got(data.size(), '\0');
    // Reads of a few bytes, of 4 KiB, across the read-ahead and larger than it, each
    // followed by where the file says it stands; seeks from every origin between them.
    struct Step {
        char op;  // 'r' read n, 'c' seek n from current, 'b' from the beginning, 'e' from the end
        long long n;
    };
    const Step steps[] = {{'r', 10},    {'r', 4096},  {'r', 70000}, {'c', -5000}, {'r', 4096}, {'r', 140000},
                          {'b', 65530}, {'r', 12},    {'c', 100},   {'r', 1},     {'e', -3},   {'r', 10},
                          {'b', 0},     {'r', 200000}};
    unsigned long long at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.op) + std::to_string(s.n));
        if (s.op == 'r') {
            const UINT n = f.Read(got.data(), (UINT)s.n);
            const UINT expect = (UINT)std::min<unsigned long long>((unsigned long long)s.n, data.size() - at);
            ASSERT_EQ(n, expect);
            EXPECT_EQ(got.compare(0, n, data, (size_t)at, n), 0);
            at += n;
        } else {
            const UINT from = s.op == 'c' ? CFile::current : s.op == 'b' ? CFile::begin : CFile::end;
            at = (s.op == 'c' ? at : s.op == 'b' ? 0 : data.size()) + s.n;
            EXPECT_EQ(f.Seek(s.n, from), at);
        }
        EXPECT_EQ(f.GetPosition(), at);
    }
    // A seek that fails leaves the reader where it was.
    f.SeekToBegin();
    char four[4];
    EXPECT_EQ(f.Read(four, 4), 4u);
    try {
        f.Seek(-100, CFile::current);
        ADD_FAILURE() << "a seek before the beginning went through";
    } catch (CFileException* e) {
        e->Delete();
    }
    EXPECT_EQ(f.GetPosition(), 4u);
    EXPECT_EQ(f.Read(four, 4), 4u);
    EXPECT_EQ(std::string(four, 4), data.substr(4, 4));
}

TEST(Files, FindFileMatchesWildcardsWithoutCase)
{
    TempDir dir;
    for (const char* n : {"logo1.BMP", "Logo2.bmp", "note.txt", "bmp", "x.bmpx"})
        WriteBytes(dir / n, "12345");
    std::filesystem::create_directories(dir / "Sub.bmp");
    CString pattern = VafxWindowsPath(dir.path) + "\\*.bmp";
    CFileFind finder;
    std::vector<CString> names;
    BOOL more = finder.FindFile(pattern);
    ASSERT_TRUE(more);
    while (more) {
        more = finder.FindNextFile();
        names.push_back(finder.GetFileName() + (finder.IsDirectory() ? "/" : ""));
        if (finder.GetFileName() == "logo1.BMP") {
            EXPECT_EQ(finder.GetLength(), 5u);
            EXPECT_EQ(finder.GetFileTitle(), "logo1");
            EXPECT_EQ(finder.GetFilePath(), VafxWindowsPath(dir / "logo1.BMP"));
            CTime t;
            EXPECT_TRUE(finder.GetLastWriteTime(t));
            EXPECT_LT(std::llabs((long long)(CTime::GetCurrentTime() - t).GetTotalSeconds()), 60);
        }
    }
    EXPECT_EQ(names, (std::vector<CString>{"logo1.BMP", "Logo2.bmp", "Sub.bmp/"}));

    int dots = 0, all = 0;
    for (more = finder.FindFile(VafxWindowsPath(dir.path) + "\\*.*"); more;) {
        more = finder.FindNextFile();
        ++all;
        dots += finder.IsDots();
    }
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(all, 8);
    EXPECT_FALSE(finder.FindFile(VafxWindowsPath(dir.path) + "\\*.gif"));

    WIN32_FIND_DATA fd;
    EXPECT_EQ(FindFirstFile((dir / "nothere/*.*").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST(Files, DeleteAndMoveRespectOpenAndExistingFiles)
{
    TempDir dir;
    std::string db = dir / "work_temp.db", other = dir / "other.db";
    WriteBytes(db, "A");
    WriteBytes(other, "B");

    // A file a database connection holds open cannot be deleted, moved or replaced.
    AfxRegisterOpenFile(VafxWindowsPath(db));
    AfxRegisterOpenFile(db.c_str());  // counted: needs two releases
    EXPECT_FALSE(DeleteFile(db.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFile(db.c_str(), (dir / "moved.db").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(CopyFile(other.c_str(), db.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileEx(other.c_str(), db.c_str(), MOVEFILE_REPLACE_EXISTING));
    CFile f;
    EXPECT_FALSE(f.Open(db.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(f.Open(db.c_str(), CFile::modeRead | CFile::shareDenyNone));
    f.Close();
    AfxUnregisterOpenFile(db.c_str());
    EXPECT_FALSE(DeleteFile(db.c_str()));
    AfxUnregisterOpenFile(db.c_str());
    EXPECT_EQ(ReadBytes(db), "A");

    // A move onto an existing name fails unless the call asks to replace.
    EXPECT_FALSE(MoveFile(other.c_str(), db.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileEx(other.c_str(), db.c_str(), 0));
    EXPECT_TRUE(MoveFileEx(other.c_str(), db.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadBytes(db), "B");
    EXPECT_FALSE(PathFileExists(other.c_str()));

    // CopyFile: bFailIfExists, a read-only target, a missing source.
    WriteBytes(other, "C");
    EXPECT_FALSE(CopyFile(other.c_str(), db.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    EXPECT_TRUE(SetFileAttributes(db.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes(db.c_str()) & FILE_ATTRIBUTE_READONLY, (DWORD)FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(CopyFile(other.c_str(), db.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFile(db.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(SetFileAttributes(db.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(CopyFile(other.c_str(), db.c_str(), FALSE));
    EXPECT_EQ(ReadBytes(db), "C");
    EXPECT_FALSE(CopyFile((dir / "none").c_str(), db.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(DeleteFile(db.c_str()));
    EXPECT_FALSE(DeleteFile(db.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(Files, TheTemporaryFolderIsTheUsersOwnBelowTheRuntimeFolder)
{
    // A name in the shared temporary folder could be another user's or a link of theirs:
    // TMPDIR is never where it lies. The runtime folder is missing: it is made with it.
    TempDir dir;
    ScopedEnv shared("TMPDIR", dir.path);
    ScopedEnv run("VORNEL_RUNTIME_DIR", dir / "run/user");
    char tmp[MAX_PATH] = {};
    const DWORD len = GetTempPath(MAX_PATH, tmp);
    ASSERT_GT(len, 1u);
    EXPECT_EQ(tmp[len - 1], '\\');
    EXPECT_EQ(VafxHostPath(CString(tmp).Left(len - 1)), dir / "run/user/Temp");
    for (const char* folder : {"run", "run/user", "run/user/Temp"}) {
        struct stat st {};
        ASSERT_EQ(lstat((dir / folder).c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"run"});
    EXPECT_EQ(GetTempPath(2, tmp), len + 1);  // too small: the size needed
}

// Everything at and below `path` as lstat sees it, links not followed: kinds and modes,
// owners, sizes, contents and link targets.
std::string Listing(const std::string& path)
{
    std::ostringstream out;
    const auto entry = [&](const std::filesystem::path& p) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0)
            return;
        out << p.string() << " " << std::oct << st.st_mode << std::dec << " " << st.st_uid << " " << st.st_size;
        if (S_ISLNK(st.st_mode))
            out << " -> " << std::filesystem::read_symlink(p).string();
        if (S_ISREG(st.st_mode))
            out << " " << ReadBytes(p.string());
        out << "\n";
    };
    entry(path);
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path, ec))
        entry(e.path());
    return out.str();
}

TEST(Files, ARuntimeFolderNotTheUsersOwnIsPassedOverAndNothingGoesThroughIt)
{
    // "taken" is a folder that another user took or reaches: a lock file and work folders of
    // the layer's names lie in it already, open to all. The runtime folder given, a link to it,
    // another user's folder or a folder open to all, is passed over for the one under the
    // home; a link where a work folder goes makes that folder unusable. Nothing in "taken"
    // is read, made, changed or removed.
    namespace fs = std::filesystem;
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        const char *runtime, *xdgRuntime;  // below the test's folder; empty: unset
        std::function<void(const std::string& dir)> take;
        const char *temp, *work;  // where GetTempPath and the program's work folder lie; empty: nowhere
        bool warned;              // stderr names the runtime folder passed over
        bool asRoot;              // only root can give a folder to another user
    } cases[] = {
        {"a link to a folder of the user's own", "run", "",
         [](const std::string& d) { fs::create_directory_symlink(d + "/taken", d + "/run"); },
         "home/.cache/Vornel/Temp", "home/.cache/Vornel/Murvant/Temp", true, false},
        {"another user's folder", "taken", "",
         [](const std::string& d) {
             for (const auto& e : fs::recursive_directory_iterator(d + "/taken"))
                 ASSERT_EQ(lchown(e.path().c_str(), 65534, 65534), 0);
             ASSERT_EQ(chown((d + "/taken").c_str(), 65534, 65534), 0);
             ASSERT_EQ(chmod((d + "/taken").c_str(), 0700), 0);
         },
         "home/.cache/Vornel/Temp", "home/.cache/Vornel/Murvant/Temp", true, true},
        {"the user's own folder open to all, as the second place", "", "taken", nullptr,
         "home/.cache/Vornel/Temp", "home/.cache/Vornel/Murvant/Temp", true, false},
        {"the cache folder under the home a link", "", "",
         [](const std::string& d) {
             fs::create_directories(d + "/home/.cache");
             fs::create_directory_symlink(d + "/taken", d + "/home/.cache/Vornel");
         },
         "", "", true, false},
        {"the work folders below the runtime folder links", "run", "",
         [](const std::string& d) {
             ASSERT_EQ(mkdir((d + "/run").c_str(), 0700), 0);
             fs::create_directory_symlink(d + "/taken/Temp", d + "/run/Temp");
             fs::create_directory_symlink(d + "/taken", d + "/run/Murvant");
         },
         "", "", false, false},
        {"the user's own work folders open to all: made the user's only", "run", "",
         [](const std::string& d) {
             ASSERT_EQ(mkdir((d + "/run").c_str(), 0700), 0);
             for (const char* f : {"/run/Temp", "/run/Murvant", "/run/Murvant/Temp"})
                 ASSERT_EQ(mkdir((d + f).c_str(), 0700) || chmod((d + f).c_str(), 0777), 0);
         },
         "run/Temp", "run/Murvant/Temp", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asRoot && !root) {
            std::printf("skipped \"%s\": only root can give a folder to another user\n", c.what);
            continue;
        }
        TempDir dir;
        const std::string taken = dir / "taken";
        for (const char* f : {"", "/Temp", "/Murvant", "/Murvant/Temp"})
            ASSERT_EQ(mkdir((taken + f).c_str(), 0700) || chmod((taken + f).c_str(), 0777), 0);
        WriteBytes(taken + "/vornel-P.lock", "");
        WriteBytes(taken + "/Temp/vrn1.tmp", "theirs");
        WriteBytes(taken + "/Murvant/Temp/Journal.db", "a journal");
        ASSERT_EQ(mkdir((dir / "home").c_str(), 0755), 0);
        if (c.take)
            c.take(dir.path);
        const std::string before = Listing(taken);
        auto in = [&](const char* v) { return *v ? dir / v : std::string(); };
        ScopedEnv runtime("VORNEL_RUNTIME_DIR", in(c.runtime)), xdg("XDG_RUNTIME_DIR", in(c.xdgRuntime));
        ScopedEnv cache("XDG_CACHE_HOME", nullptr), home("HOME", dir / "home");

        testing::internal::CaptureStderr();
        char temp[MAX_PATH] = {};
        const DWORD length = GetTempPath(MAX_PATH, temp);
        const std::string work = VafxUserFolder("Murvant/Temp");
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(warnings.find("runtime folder") != std::string::npos, c.warned) << warnings;
        ASSERT_GT(length, 1u);
        const std::string tempFolder = VafxHostPath(CString(temp).Left(length - 1));
        char name[MAX_PATH] = {};
        const UINT made = GetTempFileName(temp, "vrn", 0, name);
        HANDLE lock = CreateMutex(NULL, FALSE, "Global\\P");
        if (*c.temp) {
            EXPECT_EQ(tempFolder, dir / c.temp);
            EXPECT_EQ(work, dir / c.work);
            for (const std::string& folder : {tempFolder, work}) {
                struct stat st {};
                ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
                EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
                EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
            }
            EXPECT_NE(made, 0u);
            EXPECT_TRUE(DeleteFile(name));
        } else {
            EXPECT_EQ(made, 0u) << name;
            WriteBytes(work + "/Journal.db", "mine");
            EXPECT_FALSE(fs::exists(work + "/Journal.db")) << work;
        }
        if (lock)
            CloseHandle(lock);
        EXPECT_EQ(Listing(taken), before);
    }
}

// Where the runtime folder's users went with the places of `c` below `base`, made there by
// the user running it: the temporary folder, a work folder and the single-instance lock,
// whether stderr named a folder passed over, and the mode the given folder is left with.
struct UnusableRuntimeCase {
    const char* what;
    const char *runtime, *xdgRuntime;  // below `base`, or as given when relative; empty: unset
    const char* unusable;              // the place made with `mode`: "", or one of the above, or the cache
    mode_t mode;
    const char* used;  // the runtime folder expected, below `base`
    bool warned;
};

std::string RuntimeFolderOutcome(const UnusableRuntimeCase& c, const std::string& base)
{
    namespace fs = std::filesystem;
    const std::string cacheFolder = base + "/home/.cache/Vornel";
    fs::create_directories(base + "/home");
    // A relative place is taken from the folder above `base`, the current folder, so that
    // each run names another folder (stderr names each folder passed over once).
    const std::string above = fs::path(base).parent_path().string(), below = fs::path(base).filename().string();
    const auto in = [&](const char* v) {
        return !*v ? std::string() : *v == '/' ? base + v : below + "/" + v;
    };
    const std::string unusable = *c.unusable == '~' ? cacheFolder : in(c.unusable);
    if (!unusable.empty() && (fs::create_directories(unusable), chmod(unusable.c_str(), c.mode) != 0))
        return "cannot make " + unusable;
    char old[PATH_MAX] = {};
    if (!getcwd(old, sizeof old) || chdir(above.c_str()) != 0)
        return "no current folder";
    std::string out;
    {
        ScopedEnv runtime("VORNEL_RUNTIME_DIR", in(c.runtime)), xdg("XDG_RUNTIME_DIR", in(c.xdgRuntime));
        ScopedEnv cache("XDG_CACHE_HOME", nullptr), home("HOME", base + "/home");
        const auto where = [&](const std::string& path) {
            return path.compare(0, base.size() + 1, base + "/") == 0 ? path.substr(base.size()) : "elsewhere " + path;
        };
        testing::internal::CaptureStderr();
        char temp[MAX_PATH] = {};
        const DWORD length = GetTempPath(MAX_PATH, temp);
        const std::string work = VafxUserFolder("Murvant/Temp");
        HANDLE lock = CreateMutex(NULL, FALSE, "Global\\P");
        const DWORD error = GetLastError();
        const std::string lockFile = VafxMutexLockFile("Global\\P");
        const std::string warnings = testing::internal::GetCapturedStderr();
        out = "temp " + (length > 1 ? where(VafxHostPath(CString(temp).Left(length - 1))) : "none") + ", work " +
              where(work) + ", lock " + where(lockFile) + (lock && error == ERROR_SUCCESS && fs::exists(lockFile) ? "" : " not taken") +
              (warnings.find("runtime folder") != std::string::npos ? ", warned" : "");
        if (lock)
            CloseHandle(lock);
    }
    if (chdir(old) != 0)
        out += ", the current folder lost";
    struct stat st {};
    if (!unusable.empty() && unusable != cacheFolder) {
        const bool left = stat(unusable.c_str(), &st) == 0 && (st.st_mode & 07777) == c.mode;
        chmod(unusable.c_str(), 0700);
        out += left && fs::is_empty(unusable) ? "" : ", " + unusable + " changed";
    }
    if (*c.runtime && *c.runtime != '/' && fs::exists(base + "/" + c.runtime))
        out += ", the relative place made";
    return out;
}

TEST(Files, ARuntimeFolderTheUserCannotUseOrARelativeOneIsPassedOver)
{
    // A runtime folder of the user's own that the user may not write in (0500, 0000) or not
    // read (0300), or a relative path, is passed over for the next place as a link is: the
    // temporary folder, the work folders and the single-instance lock all go there, and
    // the folder given is left as it was. The owner's mode bits decide, so root passes them
    // over as the user nobody does. The cache folder under the home, the last place, is the
    // user's own: it is made 0700 and used.
    const UnusableRuntimeCase cases[] = {
        {"0500, then the second place", "/run", "/xdg", "/run", 0500, "/xdg", true},
        {"0000, then the cache folder", "/run", "", "/run", 0000, "/home/.cache/Vornel", true},
        {"0300, then the cache folder", "/run", "", "/run", 0300, "/home/.cache/Vornel", true},
        {"a relative path, then the second place", "run", "/xdg", "", 0, "/xdg", true},
        {"0500 as the second place", "", "/xdg", "/xdg", 0500, "/home/.cache/Vornel", true},
        {"the cache folder 0500", "", "", "~", 0500, "/home/.cache/Vornel", false},
        {"the cache folder 0000", "", "", "~", 0000, "/home/.cache/Vornel", false},
    };
    const auto expected = [](const UnusableRuntimeCase& c) {
        const std::string used = c.used;
        return "temp " + used + "/Temp, work " + used + "/Murvant/Temp, lock " + used + "/vornel-P.lock" +
               (c.warned ? ", warned" : "");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        EXPECT_EQ(RuntimeFolderOutcome(c, dir.path), expected(c));
        if (geteuid() != 0)
            continue;
        // As the user nobody, for whom the mode bits are what the kernel enforces too.
        OpenTestFolder shared;
        ASSERT_FALSE(shared.path.empty());
        const std::string base = shared / "nobody";
        ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
        ASSERT_EQ(chown(base.c_str(), 65534, 65534), 0);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const int status = AsUser(65534, [&] {
            close(pipeFds[0]);
            setenv("TMPDIR", base.c_str(), 1);  // where stderr is caught
            const std::string out = RuntimeFolderOutcome(c, base);
            return write(pipeFds[1], out.data(), out.size()) == (ssize_t)out.size() ? 0 : 101;
        });
        close(pipeFds[1]);
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, (size_t)n);
        close(pipeFds[0]);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, expected(c)) << "as the user nobody";
    }
}

TEST(Files, FoldersTempNamesAndCurrentDirectory)
{
    TempDir dir;
    std::string sub = dir / "Temp";
    EXPECT_TRUE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectory((dir / "a/b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

    char name[MAX_PATH];
    UINT n = GetTempFileName(VafxWindowsPath(sub), "vrn", 0, name);
    EXPECT_NE(n, 0u);
    EXPECT_TRUE(PathFileExists(name));
    EXPECT_TRUE(CString(name).Find("\\vrn") > 0);
    EXPECT_FALSE(RemoveDirectory(sub.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(DeleteFile(name));
    EXPECT_TRUE(RemoveDirectory(sub.c_str()));

    char old[MAX_PATH];
    GetCurrentDirectory(MAX_PATH, old);
    ASSERT_TRUE(SetCurrentDirectory(VafxWindowsPath(dir.path)));
    char cwd[MAX_PATH];
    GetCurrentDirectory(MAX_PATH, cwd);
    EXPECT_EQ(CString(cwd), VafxWindowsPath(std::filesystem::canonical(dir.path).string()));
    WriteBytes(dir / "rel.txt", "r");
    EXPECT_EQ(_access("rel.txt", 0), 0);
    EXPECT_EQ(_access("none.txt", 0), -1);
    SetCurrentDirectory(old);
}
