// Quessel as a process: its main window, one instance at a time, what killed work left
// cleared as it starts, its end when closed.
#include "testing/programrun.h"

namespace {

using programrun::ProgramRun;
using programrun::ProgramRunOnXServer;
using namespace std::chrono_literals;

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

TEST_F(ProgramRunOnXServer, QuesselClosedFromItsWindowEndsCleanly)
{
    ExpectCleanCloseFromItsWindow(QUESSEL_PROGRAM);
}

} // namespace
