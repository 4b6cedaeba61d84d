// Quessel as a process: its main window, one instance at a time, what killed work left
// cleared as it starts, its end when closed.
#include "testing/programrun.h"
#include "testing/scopedenv.h"

#include <climits>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using programrun::ProgramRun;
using programrun::ProgramRunOnXServer;
using namespace std::chrono_literals;

// The processes that run a program from below `folder`; not the ended ones no one has
// waited for yet, which run nothing.
std::set<pid_t> RunningFrom(const std::string& folder)
{
    std::set<pid_t> running;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        const std::string pid = e.path().filename();
        char target[PATH_MAX];
        const ssize_t n = pid.find_first_not_of("0123456789") == std::string::npos
                              ? readlink((e.path() / "exe").c_str(), target, sizeof target)
                              : -1;
        if (n > 0 && std::string(target, (size_t)n).rfind(folder + "/", 0) == 0)
            running.insert((pid_t)std::stol(pid));
    }
    return running;
}

TEST_F(ProgramRun, QuesselStartsAloneAndASecondInstanceEndsWithCodeZero)
{
    const std::string firstPicture = m_dir + "/first.png";
    const pid_t first = Start(QUESSEL_PROGRAM, firstPicture);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFile(firstPicture, 60s)) << "the main window never showed";
    unsigned width = 0, height = 0;
    ASSERT_TRUE(programrun::PngSize(firstPicture, width, height));
    EXPECT_GE(width, 682u) << "the window holds its background picture";
    EXPECT_GE(height, 437u);

    const std::string secondPicture = m_dir + "/second.png";
    const pid_t second = Start(QUESSEL_PROGRAM, secondPicture);
    ASSERT_GT(second, 0);
    int status = 0;
    ASSERT_TRUE(WaitExit(second, 30s, status)) << "the second instance kept running";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(programrun::FileExists(secondPicture)) << "the second instance showed a window";
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first instance goes on";
}

TEST_F(ProgramRun, QuesselClearsWhatKilledDatabaseCopiesLeftAsItStarts)
{
    ExpectStartClearsItsWorkFolders(QUESSEL_PROGRAM, {});
}

TEST_F(ProgramRun, QuesselPassesOverARuntimeFolderItCannotUseAndRunsOneCopyAtATime)
{
    ExpectStartsPastUnusableRuntimeFolders(QUESSEL_PROGRAM);
}

TEST_F(ProgramRun, CopiesRunAsAnotherUserEndWithTheTestProcessKilledAndItsFolderGoes)
{
    // A child plays the test: it starts the program's copies as the user nobody, says
    // which and where, and is killed, as a crash or the time limit of CTest kills a test.
    if (geteuid() != 0)
        GTEST_SKIP() << "the programs run as another user when the tests run as root";
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t test = fork();
    if (test == 0) {
        close(report[0]);
        UnusableRuntimeRuns started;
        StartPastUnusableRuntimeFolders(QUESSEL_PROGRAM, started);
        std::string said = HasFailure() || !m_shared ? std::string("failed") : m_shared->path;
        for (const UnusableRuntimeRun& r : started.runs)
            said += " " + std::to_string(r.first);
        said += "\n";
        const bool told = write(report[1], said.data(), said.size()) == (ssize_t)said.size();
        if (!told || HasFailure()) {
            for (pid_t pid : m_started)
                kill(pid, SIGKILL);
            _exit(1);
        }
        for (;;)
            pause();
    }
    close(report[1]);
    ASSERT_GT(test, 0);
    std::string said;
    char buffer[512];
    for (ssize_t n; said.find('\n') == std::string::npos && (n = read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, (size_t)n);
    close(report[0]);
    std::istringstream words(said);
    std::string folder;
    words >> folder;
    std::set<pid_t> copies;
    for (pid_t pid; words >> pid;)
        copies.insert(pid);
    const std::set<pid_t> before = folder.rfind("/tmp/", 0) == 0 ? RunningFrom(folder) : std::set<pid_t>();
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_EQ(folder.rfind("/tmp/", 0), 0u) << "the child did not start the copies: " << said;
    EXPECT_EQ(copies.size(), 4u) << said;
    EXPECT_EQ(before, copies) << "the copies did not run from " << folder;

    // The copies end with it; a bound guards against a wait without end.
    const auto end = std::chrono::steady_clock::now() + 60s;
    std::set<pid_t> left = RunningFrom(folder);
    while (!left.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
        left = RunningFrom(folder);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " copies run on after the test process was killed";
    for (pid_t pid : left)
        kill(pid, SIGKILL);

    // Its folder goes as the next test makes one.
    const OpenTestFolder next;
    ASSERT_FALSE(next.path.empty());
    struct stat st {};
    EXPECT_NE(lstat(folder.c_str(), &st), 0) << folder << " stayed";
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST_F(ProgramRun, ACopyForAnotherUserCarriesTheFilesTheSanitizersOptionsName)
{
    // The suppressions in the test's own area, closed to other users as a clone in a
    // private home is; a quoted name, and options that name no file, kept as they are.
    const std::string suppressions = m_dir + "/own.supp", text = "race:NothingOfOurs\n";
    std::ofstream(suppressions) << text;
    const struct {
        const char* variable;
        std::string given;
        bool carries;
        std::string before, after;  // what the options say before and after the name of the file carried
    } cases[] = {
        {"TSAN_OPTIONS", "suppressions=" + suppressions + ":history_size=4", true, "suppressions=", ":history_size=4"},
        {"LSAN_OPTIONS", "print_suppressions=0,suppressions='" + suppressions + "'", true,
         "print_suppressions=0,suppressions=", ""},
        {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", false, "", ""},
    };
    std::vector<std::unique_ptr<ScopedEnv>> options;
    for (const auto& c : cases)
        options.push_back(std::make_unique<ScopedEnv>(c.variable, c.given));
    ScopedEnv noAsan("ASAN_OPTIONS", nullptr);
    const uid_t user = geteuid() == 0 ? 65534 : geteuid();
    OpenTestFolder shared;
    ASSERT_FALSE(shared.path.empty());
    const ProgramCopy copy(QUESSEL_PROGRAM, shared.path, user);
    ASSERT_EQ(copy.Error(), "");
    std::set<std::string> named;
    for (const std::string& v : copy.Environment())
        named.insert(v.substr(0, v.find('=')));
    EXPECT_EQ(named, (std::set<std::string>{"LD_LIBRARY_PATH", "TSAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const std::string prefix = std::string(c.variable) + "=";
        std::string value;
        for (const std::string& v : copy.Environment())
            value = v.rfind(prefix, 0) == 0 ? v.substr(prefix.size()) : value;
        if (!c.carries) {
            EXPECT_EQ(value, c.given);
            continue;
        }
        ASSERT_GE(value.size(), c.before.size() + c.after.size()) << value;
        EXPECT_EQ(value.substr(0, c.before.size()), c.before) << value;
        EXPECT_EQ(value.substr(value.size() - c.after.size()), c.after) << value;
        const std::string file = value.substr(c.before.size(), value.size() - c.before.size() - c.after.size());
        EXPECT_EQ(file.rfind(shared.path + "/", 0), 0u) << file;
        EXPECT_EQ(AsUser(user, [&] {
                      std::ifstream in(file);
                      return std::string(std::istreambuf_iterator<char>(in), {}) == text ? 0 : 1;
                  }),
                  0)
            << "the user cannot read " << file;
    }
}

TEST_F(ProgramRunOnXServer, QuesselClosedFromItsWindowEndsCleanly)
{
    ExpectCleanCloseFromItsWindow(QUESSEL_PROGRAM);
}

} // namespace
