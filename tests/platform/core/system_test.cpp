/*
 * Tests a layer that gives Windows-style system calls on a POSIX system: the module path, a
 * version record with a hook to fake it, named mutexes held through lock files in a folder of the
 * user's own, ShellExecute starting programs and documents without a shell, desktop helpers kept
 * quiet on the terminal, and special folders. Each test points the layer at a TempDir through
 * environment variables set by ScopedEnv, so nothing outside that folder is read or written.
 * Started programs run asynchronously, so the tests poll with WaitForFile for the file a script
 * writes last.
 */
#include "core/core.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Waits for a file written by a started program (the start is asynchronous).
bool WaitForFile(const std::string& path)
{
    // Polls up to 500 times at 20 ms, about ten seconds in all; a file that exists but is still
    // empty counts as not yet written, which is why the scripts write to a temporary name and move
    // it into place.
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void WriteScript(const std::string& path, const std::string& body)
{
    WriteBytes(path, "#!/bin/sh\n" + body);
    // owner_all gives mode 0700, making the script executable for the test user only; permissions
    // replaces the mode rather than adding bits.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

} // namespace

TEST(System, ModuleFileNameGivesTheProgramFolder)
{
    char path[MAX_PATH];
    // The path comes back in Windows form, so it is cut at the last backslash, and the program
    // file must be named test_core.
    DWORD n = GetModuleFileName(NULL, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    CString name(path);
    int cut = name.ReverseFind('\\');
    ASSERT_GT(cut, 0);
    EXPECT_EQ(name.Mid(cut + 1), "test_core");
    EXPECT_TRUE(PathIsDirectory(name.Left(cut)));
    EXPECT_EQ(GetModuleFileName(GetModuleHandle(NULL), path, MAX_PATH), n);
    char small[4];
    // With a 4-byte buffer the call truncates, returns the buffer size 4 and sets
    // ERROR_INSUFFICIENT_BUFFER, while still leaving a terminated string of 3 characters.
    EXPECT_EQ(GetModuleFileName(NULL, small, sizeof small), 4u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::strlen(small), 3u);
}

TEST(System, VersionRecordAndItsTestHook)
{
    OSVERSIONINFOEX v{};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionEx((OSVERSIONINFO*)&v));
    // The record reports a fixed version, which the test expects exactly: 10.0, build 19045.
    EXPECT_EQ(v.dwMajorVersion, 10u);
    EXPECT_EQ(v.dwMinorVersion, 0u);
    EXPECT_EQ(v.dwBuildNumber, 19045u);
    EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(v.wProductType, VER_NT_WORKSTATION);
    // A structure size the call does not know makes it fail.
    v.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionEx(&v));

    HMODULE k32 = GetModuleHandle("KERNEL32.DLL");
    ASSERT_NE(k32, (HMODULE)NULL);
    auto native = (void (*)(LPSYSTEM_INFO))GetProcAddress(k32, "GetNativeSystemInfo");
    ASSERT_NE(native, nullptr);
    SYSTEM_INFO si{};
    native(&si);
    EXPECT_EQ(si.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    EXPECT_EQ(GetProcAddress(k32, "NoSuchFunction"), (FARPROC)NULL);

    // Windows XP, 32-bit, on which kernel32 lacks GetNativeSystemInfo.
    VafxVersionRecord xp = VafxGetVersionRecord();
    xp.version.dwMajorVersion = 5;
    xp.version.dwMinorVersion = 1;
    xp.system.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    xp.nativeExported = FALSE;
    VafxSetVersionRecordForTest(&xp);
    // The shorter OSVERSIONINFO size is accepted too.
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
    ASSERT_TRUE(GetVersionEx((OSVERSIONINFO*)&v));
    EXPECT_EQ(v.dwMajorVersion, 5u);
    EXPECT_EQ(GetProcAddress(k32, "GetNativeSystemInfo"), (FARPROC)NULL);
    GetSystemInfo(&si);
    EXPECT_EQ(si.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
    VafxSetVersionRecordForTest(nullptr);
    ASSERT_TRUE(GetVersionEx((OSVERSIONINFO*)&v));
    EXPECT_EQ(v.dwMajorVersion, 10u);
}

TEST(System, SecondInstanceSeesTheMutexOfAnother)
{
    TempDir dir;
    ScopedEnv env("VORNEL_RUNTIME_DIR", dir / "run");
    const char* name = "Global\\MY_UNIQUE_HALDURXG";
    EXPECT_EQ(VafxMutexLockFile(name), dir / "run/vornel-MY_UNIQUE_HALDURXG.lock");

    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    // The child takes the mutex first and reports over one pipe whether it was created fresh; it
    // then blocks on the other pipe, so the lock is still held while the parent creates the same
    // name.
    pid_t child = fork();
    if (child == 0) {
        HANDLE h = CreateMutex(NULL, FALSE, name);
        char c = (h && GetLastError() == 0) ? 'y' : 'n';
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1);  // hold the mutex until the parent has looked
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    // A second process gets a handle, not a failure, with ERROR_ALREADY_EXISTS telling it another
    // copy holds the name.
    HANDLE second = CreateMutex(NULL, FALSE, name);
    EXPECT_NE(second, (HANDLE)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(second));
    (void)!write(toChild[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);

    // The other process is gone: this one is first now; a second create in it sees its own.
    HANDLE first = CreateMutex(NULL, FALSE, name);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    HANDLE again = CreateMutex(NULL, FALSE, "MY_UNIQUE_HALDURXG");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_TRUE(CloseHandle(first));
    // A handle already closed cannot be closed again.
    EXPECT_FALSE(CloseHandle(first));
    // Once every handle is closed the name is free, and a new create is first again.
    HANDLE fresh = CreateMutex(NULL, FALSE, name);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    CloseHandle(fresh);
}

TEST(System, MutexLockFilesLiveInAFolderOfTheUsersOwn)
{
    // Without a runtime folder the lock goes to the user's cache folder, never to a
    // folder that all users share, where another user's copy would hold it.
    TempDir dir;
    // An empty entry leaves that variable empty, so each case shows which source wins:
    // VORNEL_RUNTIME_DIR, then XDG_RUNTIME_DIR, then XDG_CACHE_HOME with Vornel, then HOME with
    // .cache/Vornel.
    const struct {
        const char *runtime, *xdgRuntime, *cache, *home, *folder;
    } cases[] = {
        {"/r", "/x", "/c", "/h", "/r"},
        {"", "/x", "/c", "/h", "/x"},
        {"", "", "/c", "/h", "/c/Vornel"},
        {"", "", "", "/h", "/h/.cache/Vornel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        auto in = [&](const char* v) { return *v ? dir.path + v : std::string(); };
        ScopedEnv runtime("VORNEL_RUNTIME_DIR", in(c.runtime)), xdg("XDG_RUNTIME_DIR", in(c.xdgRuntime));
        ScopedEnv cache("XDG_CACHE_HOME", in(c.cache)), home("HOME", in(c.home));
        EXPECT_EQ(VafxMutexLockFile("Global\\P"), dir.path + c.folder + "/vornel-P.lock");
        HANDLE h = CreateMutex(NULL, FALSE, "Global\\P");
        EXPECT_NE(h, (HANDLE)NULL);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
        // The create makes the chosen folder as needed, here under the TempDir.
        EXPECT_TRUE(std::filesystem::exists(dir.path + c.folder + "/vornel-P.lock"));
        CloseHandle(h);
    }
}

TEST(System, AMutexLockFileIsReadableWhateverTheUmask)
{
    // The next copy opens the lock file to meet the lock: a umask that denies reading would
    // make it a failure to lock instead of another copy running.
    TempDir dir;
    ScopedEnv env("VORNEL_RUNTIME_DIR", dir / "run");
    // A umask of 0777 would deny every bit, yet the lock file comes out 0644 and the folder made
    // for it 0700; the old mask is restored right after the create so nothing else runs under it.
    const mode_t old = umask(0777);
    HANDLE h = CreateMutex(NULL, FALSE, "Global\\P");
    umask(old);
    ASSERT_NE(h, (HANDLE)NULL);
    struct stat st {};
    ASSERT_EQ(stat((dir / "run/vornel-P.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(stat((dir / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "the runtime folder made";
    CloseHandle(h);
}

TEST(System, ShellExecuteStartsProgramsAndDocumentsWithoutAShell)
{
    TempDir dir;
    auto code = [](HINSTANCE h) { return (INT_PTR)h; };
    // A missing file gives SE_ERR_FNF and a missing working folder SE_ERR_PNF, both below 32, the
    // bound under which ShellExecute results mean failure.
    EXPECT_EQ(code(ShellExecute(NULL, "open", (dir / "Help_Missing.chm").c_str(), NULL, NULL, 1)), SE_ERR_FNF);
    EXPECT_EQ(code(ShellExecute(NULL, "open", "x.chm", NULL, (dir / "nofolder").c_str(), 1)), SE_ERR_PNF);

    // A program of the set: started directly in its folder, the parameters as arguments.
    std::filesystem::create_directories(dir / "Prog");
    WriteScript(dir / "Prog/run", "pwd > out.tmp; for a in \"$@\"; do echo \"[$a]\" >> out.tmp; done; mv out.tmp out.txt\n");
    // The parameters are split like a command line, quotes grouping words, and ;touch_x reaches
    // the script as a plain argument rather than a shell command; pwd in the output shows the
    // script ran in the folder given in Windows form.
    INT_PTR r = code(ShellExecute(NULL, "open", "run", "one \"two words\" ;touch_x", VafxWindowsPath(dir / "Prog"), 1));
    EXPECT_GT(r, 32);
    ASSERT_TRUE(WaitForFile(dir / "Prog/out.txt"));
    EXPECT_EQ(ReadBytes(dir / "Prog/out.txt"),
              std::filesystem::canonical(dir / "Prog").string() + "\n[one]\n[two words]\n[;touch_x]\n");

    // A document goes to the opener as one argument.
    WriteScript(dir / "opener", "echo \"$1\" > \"$(dirname \"$1\")/opened.tmp\"; mv \"$(dirname \"$1\")/opened.tmp\" \"$(dirname \"$1\")/opened.txt\"\n");
    ScopedEnv env("VORNEL_XDG_OPEN", dir / "opener");
    // The $(x) in the name must reach the opener literally, as its one argument; a shell would
    // have expanded it.
    WriteBytes(dir / "Guida $(x).chm", "help");
    r = code(ShellExecute(NULL, NULL, "Guida $(x).chm", NULL, VafxWindowsPath(dir.path), 1));
    EXPECT_GT(r, 32);
    ASSERT_TRUE(WaitForFile(dir / "opened.txt"));
    EXPECT_EQ(ReadBytes(dir / "opened.txt"), dir / "Guida $(x).chm\n");
    // The print verb has no association for a document, so it fails with SE_ERR_NOASSOC.
    EXPECT_EQ(code(ShellExecute(NULL, "print", (dir / "Guida $(x).chm").c_str(), NULL, NULL, 1)), SE_ERR_NOASSOC);
}

// The desktop's helpers print a line for every program they try when none takes the
// mail or the link; the terminal that started ours gets at most one line of ours.
TEST(System, DesktopHelpersAndTheOpenerWriteAtMostOneLineOnTheTerminal)
{
    TempDir dir;
    // Each script prints 15 lines to stdout and 15 to stderr, then writes its .done file and exits
    // with the given code.
    const auto noisy = [&](const char* name, int code) {
        WriteScript(dir / name, "for i in $(seq 1 15); do echo \"line $i: browser$i: not found\"; "
                                "echo \"line $i: mailer$i: not found\" >&2; done; echo x > \"" +
                                    dir / name + ".done\"; exit " + std::to_string(code) + "\n");
    };
    noisy("xdg-email", 3);
    noisy("mailer-ok", 0);
    noisy("opener", 4);
    // The TempDir comes first on PATH, so these scripts are found under the helpers' names before
    // any installed program.
    ScopedEnv path("PATH", dir.path + ":/usr/bin:/bin");
    ScopedEnv opener("VORNEL_XDG_OPEN", dir / "opener");
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* done;  // the file the helper writes last; none when it does not run
        int lines;         // on stderr
    };
    // Only the failing helper may leave one stderr line, which must name xdg-email; success, a
    // missing helper reported as -1 and the opener leave none, though each script prints 30 lines.
    const Case cases[] = {
        {"a helper that fails",
         [] { EXPECT_EQ(VafxRunDesktopHelper({"xdg-email", "--subject", "Giornale", "--attach", "/x.db"}), 3); },
         "xdg-email.done", 1},
        {"a helper that succeeds", [] { EXPECT_EQ(VafxRunDesktopHelper({"mailer-ok"}), 0); }, "mailer-ok.done", 0},
        {"a missing helper", [] { EXPECT_EQ(VafxRunDesktopHelper({"no-such-helper"}), -1); }, nullptr, 0},
        {"the opener of a link",
         [] { EXPECT_GT((INT_PTR)ShellExecute(NULL, "open", "https://example.invalid/guida", NULL, NULL, 1), 32); },
         "opener.done", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.run();
        // The opener runs detached: what it prints has been printed once its last file is there.
        const bool done = !c.done || WaitForFile(dir / c.done);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(done);
        EXPECT_EQ(out, "");
        EXPECT_EQ(lines(err), c.lines) << err;
        if (c.lines) {
            EXPECT_NE(err.find("xdg-email"), std::string::npos) << err;
        }
    }
}

TEST(System, DocumentsAndWindowsFolders)
{
    TempDir dir;
    ScopedEnv home("HOME", dir.path);
    ScopedEnv config("XDG_CONFIG_HOME", dir / "cfg");
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    char path[MAX_PATH];
    // With no user-dirs.dirs file, CSIDL_PERSONAL falls back to HOME, returned in Windows form.
    ASSERT_EQ(SHGetFolderPath(NULL, CSIDL_PERSONAL, NULL, 0, path), S_OK);
    EXPECT_EQ(CString(path), VafxWindowsPath(dir.path));  // no documents folder: $HOME

    std::filesystem::create_directories(dir / "Documenti");
    std::filesystem::create_directories(dir / "cfg");
    // The documents folder is read from user-dirs.dirs under XDG_CONFIG_HOME with $HOME expanded;
    // the folder is made beforehand.
    WriteBytes(dir / "cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n");
    ASSERT_TRUE(SHGetSpecialFolderPath(NULL, path, CSIDL_PERSONAL, FALSE));
    EXPECT_EQ(CString(path), VafxWindowsPath(dir / "Documenti"));

    UINT n = GetWindowsDirectory(path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_TRUE(PathIsDirectory(CString(path) + "\\Temp"));
    // A 2-byte buffer is too small, so the call returns the size it needs, n + 1 with the
    // terminating null, where n left the null out.
    EXPECT_EQ(GetWindowsDirectory(path, 2), n + 1);
}
