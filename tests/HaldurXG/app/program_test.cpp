// The program as a process: one instance at a time, the main window's picture, its end when closed.
#include "testing/programrun.h"

namespace {

using programrun::FileExists;
using programrun::PngSize;
using programrun::ProgramRun;
using programrun::ProgramRunOnXServer;
using namespace std::chrono_literals;

} // namespace

// The second start runs while the first holds the single-instance lock; it must end with status 0
// and save no picture, and the first must still be running, which waitpid with WNOHANG reports by
// returning 0.
TEST_F(ProgramRun, SecondInstanceEndsWithoutAWindowWhileTheFirstGoesOn)
{
    const std::string firstPicture = m_dir + "/first.png";
    const pid_t first = Start(HALDURXG_PATH, firstPicture);
    ASSERT_GT(first, 0);
    // The first instance's main window shows (its picture is saved then).
    ASSERT_TRUE(WaitFile(firstPicture, 60s)) << "the main window never showed";

    unsigned width = 0, height = 0;
    ASSERT_TRUE(PngSize(firstPicture, width, height));
    EXPECT_EQ(width, 852u);
    EXPECT_EQ(height, 543u);

    const std::string secondPicture = m_dir + "/second.png";
    const pid_t second = Start(HALDURXG_PATH, secondPicture);
    ASSERT_GT(second, 0);
    int status = 0;
    // The 30-second limit turns a second instance that keeps running into a failure instead of a
    // hung test.
    ASSERT_TRUE(WaitExit(second, 30s, status)) << "the second instance kept running";
    // WEXITSTATUS is meaningful only for a normal exit, so a death by signal is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(FileExists(secondPicture)) << "the second instance showed a window";

    // The first one is still there.
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0);
}

TEST_F(ProgramRun, WhatKilledWorkLeftInTheWorkFolderGoesAsTheProgramStarts)
{
    ExpectStartClearsItsWorkFolders(HALDURXG_PATH, {{"HaldurXG/Temp", "Register.db"}});
}

TEST_F(ProgramRun, ARuntimeFolderTheUserCannotUseIsPassedOverAndOneCopyRunsAtATime)
{
    ExpectStartsPastUnusableRuntimeFolders(HALDURXG_PATH);
}

TEST_F(ProgramRun, WithoutADisplayTheProgramSaysHowToRunItOffscreen)
{
    // env -u removes every way to reach a display, and 2>&1 sends the program's message on
    // standard error into the pipe.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VORNEL_RUNTIME_DIR='" + m_dir +
                                "' VORNEL_REGISTRY='" + m_dir + "/registry.ini' '" HALDURXG_PATH "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[4096];
    // fread returns 0 only at end of stream, so all output is read before pclose waits for the
    // process.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        output.append(buf, n);
    // pclose gives the shell's wait status, decoded with the same macros as waitpid's.
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << output;   // not an abort
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, "HaldurXG: no display to show the windows on (DISPLAY and WAYLAND_DISPLAY are not set). "
                      "To run it without a screen: QT_QPA_PLATFORM=offscreen HaldurXG\n");
}

TEST_F(ProgramRunOnXServer, ClosedFromItsWindowTheProgramEndsCleanly)
{
    ExpectCleanCloseFromItsWindow(HALDURXG_PATH);
}
