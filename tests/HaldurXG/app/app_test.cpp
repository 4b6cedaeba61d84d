// The application object: the thread language and the Windows version it rests on.
#include "stdafx.h"

#include "HaldurArm.h"
#include "ProgramStart.h"
#include "testing/scopedenv.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Both ids come from the language and sublanguage pair; the tests compare thread languages with
// them.
const LANGID kItalian = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN);
const LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Restores the real version answers when a test ends.
struct VersionRecordGuard {
    // Runs on every exit from the test's scope, so a failing case still leaves the real version
    // answers in place.
    ~VersionRecordGuard() { VafxSetVersionRecordForTest(nullptr); }
};

} // namespace

TEST(HaldurApp, NewThreadLoadsItalianTextsAfterSetThreadLanguageAndEnglishAfterSwitching)
{
    CString title, error, unit, errorEnglish, unitEnglish;
    LANGID language = 0;
    // A new thread starts without the language set, so the Italian texts come only from
    // SetThreadLanguage on that thread, and the main thread's language is left alone.
    std::thread worker([&] {
        theApp.SetThreadLanguage();
        language = ::GetThreadUILanguage();
        title.LoadString(IDS_PROGRAM_TITLE);
        error.LoadString(IDS_ERROR);
        unit.LoadString(IDS_UNIT);
        ::SetThreadUILanguage(kEnglish);
        errorEnglish.LoadString(IDS_ERROR);
        unitEnglish.LoadString(IDS_UNIT);
    });
    // Joined before the checks, so every string has been written before it is read.
    worker.join();

    EXPECT_EQ(language, kItalian);
    EXPECT_EQ(title, "Razaza DU");
    EXPECT_EQ(error, "Errore!");
    EXPECT_EQ(unit, "Unità di misura");
    EXPECT_EQ(errorEnglish, "Error!");
    EXPECT_EQ(unitEnglish, "Unit");
}

TEST(HaldurApp, WindowsVersionCodesFollowTheVersionRecord)
{
    VersionRecordGuard guard;
    const WORD x86 = PROCESSOR_ARCHITECTURE_INTEL;
    const WORD x64 = PROCESSOR_ARCHITECTURE_AMD64;
    const BYTE ws = VER_NT_WORKSTATION;
    const BYTE server = VER_NT_SERVER;
    const DWORD nt = VER_PLATFORM_WIN32_NT;
    struct Case {
        const char* what;
        BOOL fails;
        DWORD platform, major, minor;
        BYTE product;
        WORD suite;
        WORD native;  // what GetNativeSystemInfo answers
        int serverR2;
        unsigned code;
    } cases[] = {
        {"record unreadable", TRUE, nt, 6, 1, ws, 0, x64, 0, 0},
        {"Windows 98", FALSE, VER_PLATFORM_WIN32_WINDOWS, 4, 10, ws, 0, x86, 0, 0},
        {"NT 4", FALSE, nt, 4, 0, ws, 0, x86, 0, 0},
        {"2000", FALSE, nt, 5, 0, ws, 0, x86, 0, 1},
        {"XP", FALSE, nt, 5, 1, ws, 0, x86, 0, 2},
        {"XP x64", FALSE, nt, 5, 2, ws, 0, x64, 0, 3},
        {"Server 2003", FALSE, nt, 5, 2, server, 0, x86, 0, 4},
        {"Storage Server 2003", FALSE, nt, 5, 2, ws, VER_SUITE_STORAGE_SERVER, x64, 0, 4},
        {"5.3", FALSE, nt, 5, 3, ws, 0, x86, 0, 0},
        {"Vista", FALSE, nt, 6, 0, ws, 0, x86, 0, 5},
        {"Vista x64", FALSE, nt, 6, 0, ws, 0, x64, 0, 6},
        {"Server 2008", FALSE, nt, 6, 0, server, 0, x86, 0, 7},
        {"Server 2008 x64", FALSE, nt, 6, 0, server, 0, x64, 0, 8},
        {"7", FALSE, nt, 6, 1, ws, 0, x86, 0, 9},
        {"Server 2008 R2 x64", FALSE, nt, 6, 1, server, 0, x64, 0, 10},
        {"8", FALSE, nt, 6, 2, ws, 0, x86, 0, 254},
        {"10 x64", FALSE, nt, 10, 0, ws, 0, x64, 0, 255},
    };
    for (const Case& c : cases) {
        // Each case starts from a zeroed record, so no field carries over from the case before.
        VafxVersionRecord record = {};
        record.versionFails = c.fails;
        record.version.dwPlatformId = c.platform;
        record.version.dwMajorVersion = c.major;
        record.version.dwMinorVersion = c.minor;
        record.version.wProductType = c.product;
        record.version.wSuiteMask = c.suite;
        // The native call is marked as present, so its architecture, not the program's x86 view,
        // tells x64 apart.
        record.nativeExported = TRUE;
        record.nativeSystem.wProcessorArchitecture = c.native;
        record.system.wProcessorArchitecture = x86;  // a 32-bit program's own view
        record.serverR2 = c.serverR2;
        VafxSetVersionRecordForTest(&record);
        EXPECT_EQ(theApp.GetWindowsVersionCode(), c.code) << c.what;
    }

    // Without GetNativeSystemInfo the program's own system information decides.
    VafxVersionRecord record = {};
    // Version 6.1 workstation: the same numbers as case "7", with the native call marked as
    // absent.
    record.version.dwPlatformId = nt;
    record.version.dwMajorVersion = 6;
    record.version.dwMinorVersion = 1;
    record.version.wProductType = ws;
    record.nativeExported = FALSE;
    record.nativeSystem.wProcessorArchitecture = x64;
    record.system.wProcessorArchitecture = x86;
    VafxSetVersionRecordForTest(&record);
    // The native x64 is ignored and the program's own x86 decides, so the answer is 9, as for case
    // "7" on x86.
    EXPECT_EQ(theApp.GetWindowsVersionCode(), 9u);
}

TEST(HaldurApp, OlderSystemsGetTheThreadLocaleNewerOnesTheInterfaceLanguage)
{
    VersionRecordGuard guard;
    struct Case {
        DWORD major, minor;
        bool uiLanguage;
    } cases[] = {{5, 1, false}, {6, 1, true}, {10, 0, true}};
    for (const Case& c : cases) {
        VafxVersionRecord record = {};
        record.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
        record.version.dwMajorVersion = c.major;
        record.version.dwMinorVersion = c.minor;
        record.version.wProductType = VER_NT_WORKSTATION;
        record.nativeExported = TRUE;
        record.nativeSystem.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
        VafxSetVersionRecordForTest(&record);

        LANGID ui = 0;
        LCID locale = 0;
        // A fresh thread for each case, so a language set for one version does not carry into the
        // next.
        std::thread worker([&] {
            theApp.SetThreadLanguage();
            ui = ::GetThreadUILanguage();
            locale = ::GetThreadLocale();
        });
        worker.join();
        if (c.uiLanguage) {
            EXPECT_EQ(ui, kItalian) << c.major << "." << c.minor;
        } else {
            // LANGIDFROMLCID keeps the low 16 bits of the locale, the language id.
            EXPECT_EQ(LANGIDFROMLCID(locale), kItalian) << c.major << "." << c.minor;
            // On the older system the interface language must stay unset to Italian.
            EXPECT_NE(ui, kItalian) << c.major << "." << c.minor;
        }
    }
}

TEST(HaldurApp, ProgramDirectoryIsTheProgramsFolderWithoutTrailingBackslash)
{
    const std::string folder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    EXPECT_EQ(GetProgramDirectory(), VafxWindowsPath(folder));
    EXPECT_NE(GetProgramDirectory().Right(1), "\\");
}

// A single-instance lock that cannot be taken for another reason than another copy (its
// lock file a link, no runtime folder to put it in) is said on stderr, and the program
// starts: an end here would fail the test program.
TEST(HaldurApp, ALockThatCannotBeTakenIsSaidAndTheProgramStarts)
{
    namespace fs = std::filesystem;
    // MakeTestFolder returns an empty path when the folder cannot be made.
    const std::string dir = MakeTestFolder("haldur-lock");
    ASSERT_FALSE(dir.empty());
    const struct {
        const char* what;
        bool runtimeGiven;  // VORNEL_RUNTIME_DIR is <dir>/run; else only the cache folder
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"the lock file a link", true,
         [&] {
             fs::create_directories(dir + "/run");
             fs::permissions(dir + "/run", fs::perms::owner_all);
             // The lock file is a link to a path that does not exist. The check at the end makes
             // sure taking the lock did not create anything there.
             fs::create_symlink(dir + "/elsewhere", dir + "/run/vornel-MY_UNIQUE_LOCKTEST.lock");
         },
         "access denied"},
        {"no runtime folder: the cache folder a link", false,
         [&] {
             fs::create_directories(dir + "/home/.cache");
             // With no runtime folder given, the cache folder under HOME is the place left, and it
             // is made a link.
             fs::create_directory_symlink(dir + "/elsewhere", dir + "/home/.cache/Vornel");
         },
         "no runtime folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one folder, so each starts by removing what the other made.
        fs::remove_all(dir + "/run");
        fs::remove_all(dir + "/home");
        c.make();
        // Only HOME, and in the first case VORNEL_RUNTIME_DIR, point at a folder; the XDG
        // variables are given nullptr.
        ScopedEnv runtime("VORNEL_RUNTIME_DIR", c.runtimeGiven ? (dir + "/run").c_str() : nullptr);
        ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr), cache("XDG_CACHE_HOME", nullptr), home("HOME", dir + "/home");
        testing::internal::CaptureStderr();
        EnforceSingleInstance("Global\\MY_UNIQUE_LOCKTEST", ::RegisterWindowMessage("MY_UNIQUE_LOCKTEST"));
        const std::string said = testing::internal::GetCapturedStderr();
        // The message must name the lock file and the reason of this case.
        EXPECT_NE(said.find("the single-instance lock '" + VafxMutexLockFile("MY_UNIQUE_LOCKTEST") + "' cannot be taken (" +
                            c.why + "): the program starts without it"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(fs::exists(dir + "/elsewhere"));
    }
    fs::remove_all(dir);
}

// The program's single-instance rule met inside a test process: a test that exists
// only in the process the test below starts, so the suite never lists it.
class SecondInstanceInsideATest : public ::testing::Test {
    void TestBody() override
    {
        EnforceSingleInstance();
        // The second call finds the first copy's lock and calls exit() inside a running test.
        EnforceSingleInstance();   // ends the process as a second copy of the program does
    }
};
// Registered only when the variable is set, that is in the child process started below. The comma
// expression gives true after registering.
[[maybe_unused]] const bool g_secondInstanceChild =
    std::getenv("VORNEL_EXIT_GUARD_CHILD") &&
    (::testing::RegisterTest("ExitGuard", "SecondInstanceInsideATest", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> ::testing::Test* { return new SecondInstanceInsideATest; }),
     true);

TEST(ExitGuard, ASecondInstanceInsideATestFailsTheTestProgram)
{
    // readlink writes no terminating zero. The zeroed buffer and size minus one keep the last byte
    // zero.
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    // The executable path is quoted for the shell, and 2>&1 sends the child's stderr into the same
    // pipe.
    const std::string command = std::string("VORNEL_EXIT_GUARD_CHILD=1 '") + exe +
        "' --gtest_filter=ExitGuard.SecondInstanceInsideATest 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[4096];
    // Reads until end of file, so all the child's output is kept however long it is.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        output.append(buf, n);
    // pclose returns a wait status, which WIFEXITED and WEXITSTATUS take apart.
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    // Exit code 1 and the message naming the test show that the exit() was caught and turned into
    // a failing test program.
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("ended by exit() in test ExitGuard.SecondInstanceInsideATest"),
              std::string::npos) << output;
}
