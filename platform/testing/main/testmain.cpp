// The main function of every test program.
//
// - Each test process gets a temporary area of its own: TMPDIR points into it, and so do
//   the runtime folders (XDG_RUNTIME_DIR, VORNEL_RUNTIME_DIR), so that single-instance
//   locks of parallel tests never meet, nor meet a program the user runs. Processes the
//   tests start inherit the area. When the process ends, a file a test left in the
//   temporary folder fails the run (the names are printed), and the area is removed.
// - A test process that is ended by exit() while tests run (a program's single-instance
//   rule, say) would end with that code and no summary: it ends with code 1 and says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Set once the tests have run; an exit before that is the fault the guard reports.
bool g_testsDone = false;
std::string g_runningTest;

class RunningTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        g_runningTest = std::string(info.test_suite_name()) + "." + info.name();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { g_runningTest.clear(); }
};

// The process's own temporary area, unless it inherited one from the test that started it.
class TempArea {
public:
    TempArea()
    {
        if (std::getenv("VORNEL_TEST_AREA"))
            return;
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / "vornel-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_root = pattern;
        m_tmp = m_root / "tmp";
        const fs::path run = m_root / "run";
        fs::create_directory(m_tmp, ec);
        fs::create_directory(run, ec);
        fs::permissions(run, fs::perms::owner_all, ec);
        setenv("VORNEL_TEST_AREA", m_root.c_str(), 1);
        setenv("TMPDIR", m_tmp.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("VORNEL_RUNTIME_DIR", run.c_str(), 1);
    }

    // Fails (false) when the temporary folder is not empty; removes the area.
    bool Close()
    {
        if (m_root.empty())
            return true;
        std::error_code ec;
        bool clean = true;
        for (const fs::directory_entry& e : fs::directory_iterator(m_tmp, ec)) {
            if (clean)
                std::fprintf(stderr, "\nThe tests left files in the temporary folder:\n");
            clean = false;
            std::fprintf(stderr, "  %s\n", e.path().filename().c_str());
        }
        fs::remove_all(m_root, ec);
        return clean;
    }

private:
    fs::path m_root;
    fs::path m_tmp;
};

TempArea* g_area = nullptr;

// Runs when the process ends, after what the tests made for the whole process (function
// statics, say) is gone.
void AtExit()
{
    if (!g_testsDone && !::testing::internal::InDeathTestChild()) {
        std::fprintf(stderr, "\nThe test process was ended by exit() %s%s: a test must not end its process.\n",
                     g_runningTest.empty() ? "outside a test" : "in test ", g_runningTest.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_area && !g_area->Close()) {
        std::fflush(stderr);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    g_area = new TempArea;
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTest);
    std::atexit(AtExit);
    int rc = RUN_ALL_TESTS();
    g_testsDone = true;
    return rc;
}
