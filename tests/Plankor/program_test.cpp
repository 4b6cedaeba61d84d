// Plankor as a process: its start picture, one instance at a time, its end when closed.
#include "testing/programrun.h"

namespace {

using programrun::ProgramRun;
using programrun::ProgramRunOnXServer;
using namespace std::chrono_literals;

// The first instance must keep running while the second, started with a project path, ends with
// status zero and never writes its start picture.
TEST_F(ProgramRun, PlankorStartsAloneAndASecondInstanceEndsWithCodeZero)
{
    const std::string firstPicture = m_dir + "/first.png";
    const pid_t first = Start(PLANKOR_PATH, firstPicture);
    ASSERT_GT(first, 0);
    // The start picture appearing is the sign that the main window showed, so a missing file
    // within sixty seconds fails the test.
    ASSERT_TRUE(WaitFile(firstPicture, 60s)) << "the main window never showed";
    unsigned width = 0, height = 0;
    ASSERT_TRUE(programrun::PngSize(firstPicture, width, height));
    EXPECT_GE(width, 1110u) << "the window holds the keyboard area and the emblem at (990, 435)";
    EXPECT_GE(height, 608u);

    const std::string secondPicture = m_dir + "/second.png";
    const pid_t second = Start(PLANKOR_PATH, secondPicture, {"/some/project.prj"});
    ASSERT_GT(second, 0);
    int status = 0;
    ASSERT_TRUE(WaitExit(second, 30s, status)) << "the second instance kept running";
    // WIFEXITED is checked before WEXITSTATUS because an exit code means nothing for a process
    // ended by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(programrun::FileExists(secondPicture)) << "the second instance showed a window";
    // With WNOHANG, waitpid returns zero only while the first process is still running, so its pid
    // here would mean it had ended.
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first instance goes on";
}

TEST_F(ProgramRun, PlankorClearsWhatKilledSavesLeftInItsWorkFolderAsItStarts)
{
    // Each pair names a work subfolder and a file in it that a killed save left behind.
    ExpectStartClearsItsWorkFolders(PLANKOR_PATH, {{"Plankor/Temp", "Command.db"}});
}

TEST_F(ProgramRun, PlankorPassesOverARuntimeFolderItCannotUseAndRunsOneCopyAtATime)
{
    ExpectStartsPastUnusableRuntimeFolders(PLANKOR_PATH);
}

TEST_F(ProgramRunOnXServer, PlankorClosedFromItsWindowEndsCleanly)
{
    ExpectCleanCloseFromItsWindow(PLANKOR_PATH);
}

} // namespace
