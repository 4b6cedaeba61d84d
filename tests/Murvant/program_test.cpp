// The program Murvant as a process: the command line opens a journal in the window shown, a
// second instance ends at once, closed from its window it ends cleanly; and its About box.
#include "stdafx.h"

#include "AboutBox.h"
#include "AboutDlg.h"
#include "JournalGen.h"
#include "Murvant.h"
#include "MurvantDlg.h"
#include "testing/besideholder.h"
#include "testing/programrun.h"
#include "testing/scopedenv.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// The process environment, copied and edited before it is passed to posix_spawn.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts the program with the test's environment minus three variables, which are then set afresh:
// an offscreen Qt platform, the runtime folder and a snapshot path. The snapshot file appearing
// shows that a window was drawn. Returns 0 if spawning fails.
pid_t StartViewer(const std::string& dir, const std::string& argument, const std::string& snapshot)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("AFX_SNAPSHOT=", 0) != 0 && v.rfind("VORNEL_RUNTIME_DIR=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("VORNEL_RUNTIME_DIR=" + dir);
    env.push_back("AFX_SNAPSHOT=" + snapshot);
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = MURVANT_PATH, arg = argument;
    char* argv[] = {path.data(), arg.data(), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

// Polls every 50 ms until the check passes or the limit runs out, and returns false on timeout.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

TEST(Program, CommandLineOpensTheJournalAndASecondInstanceEndsAtOnce)
{
    const std::string dir = MakeTestFolder("murvant-program");
    ASSERT_TRUE(journalgen::MakeJournal(dir + "/Journal.db", 450));
    const std::string first = dir + "/first.png", second = dir + "/second.png";
    // Both instances share one runtime folder and open the same journal.
    const pid_t a = StartViewer(dir, dir + "/Journal.db", first);
    ASSERT_GT(a, 0);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(first) && fs::file_size(first) > 0; }, 60s)) << "no window showed";
    const pid_t b = StartViewer(dir, dir + "/Journal.db", second);
    ASSERT_GT(b, 0);
    int status = -1;
    // With WNOHANG, waitpid returns b only once the second process has exited.
    EXPECT_TRUE(WaitFor([&] { return waitpid(b, &status, WNOHANG) == b; }, 30s)) << "the second instance kept running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(second)) << "the second instance showed a window";
    // A result of 0 means the first process has not exited. It is then killed and reaped, so it
    // cannot outlive the test.
    EXPECT_EQ(waitpid(a, &status, WNOHANG), 0) << "the first one still runs";
    kill(a, SIGKILL);
    waitpid(a, nullptr, 0);
    fs::remove_all(dir);
}

using programrun::ProgramRun;
using programrun::ProgramRunOnXServer;

TEST_F(ProgramRunOnXServer, WithAJournalOpenTheViewerClosedFromItsWindowEndsCleanly)
{
    const std::string journal = m_dir + "/Journal.db";
    ASSERT_TRUE(journalgen::MakeJournal(journal, 450));
    ExpectCleanCloseFromItsWindow(MURVANT_PATH, {journal});
}

TEST_F(ProgramRun, TheViewerPassesOverARuntimeFolderItCannotUseAndRunsOneCopyAtATime)
{
    ExpectStartsPastUnusableRuntimeFolders(MURVANT_PATH);
}

TEST_F(ProgramRun, WhatKilledWorkLeftInTheWorkingCopyFoldersGoesAsTheViewerStarts)
{
    // The working copies' folder is the viewer's own below its runtime folder. "Murvant" in
    // the shared temporary folder, here a link another user planted to a folder of theirs,
    // is not the viewer's: what lies through it stays, whatever its names look like.
    const std::string theirs = m_dir + "/theirs";
    fs::create_directories(theirs + "/Send");
    fs::create_directories(m_dir + "/tmp");
    // "Murvant" in the temporary folder is a symbolic link to another folder, holding work files
    // left by a killed run.
    fs::create_directory_symlink(theirs, m_dir + "/tmp/Murvant");
    const std::string planted[] = {LeaveKilledBesideFile(theirs + "/Journal.db", "theirs"),
                                   LeaveKilledBesideFile(theirs + "/Send/Giornale.db", "theirs")};
    for (const std::string& file : planted) ASSERT_FALSE(file.empty());
    // TMPDIR points at the test's folder only for this scope.
    ScopedEnv temp("TMPDIR", m_dir + "/tmp");
    ExpectStartClearsItsWorkFolders(MURVANT_PATH, {{"Murvant/Temp", "Journal.db"}, {"Murvant/Temp/Send", "Giornale.db"}});
    // The files reached through the link must still exist after the start.
    for (const std::string& file : planted) EXPECT_TRUE(fs::exists(file)) << file;
}

TEST(About, ShowsTheVersionOfTheProgramsOwnVersionBlock)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"1, 0, 3, 0", "1.03"}, {"2, 1, 0, 0", "2.10"}, {"1, 0, 3", "1.03"}, {"1.0.3", ""}, {"", ""}};
    // The version block is read by position: "1, 0, 3, 0" gives "1.03" and "2, 1, 0, 0" gives
    // "2.10". Dots instead of commas, or an empty string, give an empty version.
    for (const auto& c : cases) EXPECT_STREQ((LPCTSTR)AboutVersionByPosition(c.in), c.out) << c.in;

    ASSERT_TRUE(UseNewRuntimeFolder());
    theApp.SetThreadLanguage();
    CString line;
    CVornelMurvantDlg dlg;
    // The hooks run when each dialog opens. The main window asks for the About box through its
    // system menu command, the version line is read, and then both dialogs are closed.
    TestDriver::OnDialog(IDD_MURVANT_DIALOG, [&](CDialog& d) {
        TestDriver::OnDialog(IDD_ABOUTBOX, [&](CDialog& about) {
            line = TestDriver::GetText(&about, IDC_ABOUT_VERSION);
            about.EndDialog(IDOK);
        });
        d.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        d.EndDialog(IDCANCEL);
    });
    // The main-window pointer is set only for the time the dialog runs, and cleared after.
    theApp.m_pMainWnd = &dlg;
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    EXPECT_STREQ((LPCTSTR)line, "Murvant ver. 1.03");
}

}  // namespace
