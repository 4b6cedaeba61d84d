// Threads: workers driving controls through the GUI thread, message boxes from
// workers, user-interface threads with their own language that end with their
// window, timers, and the GUI thread waiting for a lock a worker holds.
#include "testing/testdriver.h"
#include "data/resource.h"
#include "ui/wnd/testhooks.h"
#include "ui/wnd/uithreads.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <string>
#include <vector>


namespace {

class CWorkDlg : public CDialog {
public:
    CWorkDlg() : CDialog(IDD_FORM) {}
    DWORD handlerThread = 0;
    WPARAM gotW = 0;
    int ticks = 0;

protected:
    LRESULT OnWorkerMessage(WPARAM w, LPARAM)
    {
        handlerThread = GetCurrentThreadId();
        gotW = w;
        return 99;
    }
    void OnTimer(UINT_PTR id)
    {
        if (id == 5) ++ticks;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWorkDlg, CDialog)
    ON_MESSAGE(2024, &CWorkDlg::OnWorkerMessage)
    ON_WM_TIMER()
END_MESSAGE_MAP()

struct WorkerArgs {
    CWorkDlg* dlg;
    LRESULT sent = 0;
    int boxAnswer = 0;
    CCriticalSection* lock = nullptr;
};

UINT FillList(LPVOID p)
{
    auto* a = static_cast<WorkerArgs*>(p);
    SetThreadUILanguage(1040);
    auto* lb = static_cast<CListBox*>(a->dlg->GetDlgItem(IDC_LIST));
    for (int i = 0; i < 50; ++i) {
        CString s;
        s.Format("riga %d", i);
        lb->AddString(s);
    }
    a->dlg->GetDlgItem(IDC_NAME)->EnableWindow(FALSE);
    a->sent = ::SendMessage(a->dlg->GetSafeHwnd(), 2024, 11, 0);
    a->boxAnswer = AfxMessageBox("Continuare?", MB_YESNO | MB_ICONQUESTION);
    return 17;
}

TEST(ThreadsTest, AWorkerDrivesControlsThroughTheGuiThread)
{
    CWorkDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    WorkerArgs args{&dlg};
    TestDriver::AnswerMessageBoxes({IDNO});
    CWinThread* t = AfxBeginThread(FillList, &args, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(t->m_hThread, 20000), (DWORD)WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, 17u);
    delete t;

    EXPECT_EQ(static_cast<CListBox*>(dlg.GetDlgItem(IDC_LIST))->GetCount(), 50);
    EXPECT_FALSE(dlg.GetDlgItem(IDC_NAME)->IsWindowEnabled());
    EXPECT_EQ(args.sent, 99);
    EXPECT_EQ(dlg.gotW, 11u);
    EXPECT_EQ(dlg.handlerThread, GetCurrentThreadId());  // the handler ran on the GUI thread
    EXPECT_EQ(args.boxAnswer, IDNO);
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ(TestDriver::MessageBoxes()[0].text, "Continuare?");
    EXPECT_STREQ(TestDriver::MessageBoxes()[0].caption, AfxGetAppName());
    dlg.DestroyWindow();
}

UINT HoldLockAndCallGui(LPVOID p)
{
    auto* a = static_cast<WorkerArgs*>(p);
    CSingleLock hold(a->lock, TRUE);
    Sleep(100);
    a->sent = a->dlg->SendMessage(2024, 1, 0);
    return 0;
}

TEST(ThreadsTest, TheGuiThreadWaitsForALockWithoutBlockingTheHolder)
{
    CWorkDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    CCriticalSection cs;
    WorkerArgs args{&dlg};
    args.lock = &cs;
    CWinThread* t = AfxBeginThread(HoldLockAndCallGui, &args, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    Sleep(30);  // the worker holds the lock now
    ASSERT_TRUE(cs.Lock(20000));
    cs.Unlock();
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 20000), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(args.sent, 99);
    delete t;
    dlg.DestroyWindow();
}

TEST(ThreadsTest, TimersTickThroughTheMapUntilKilled)
{
    CWorkDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.SetTimer(5, 20, nullptr);
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return dlg.ticks >= 3; }));
    EXPECT_TRUE(dlg.KillTimer(5));
    int seen = dlg.ticks;
    TestDriver::Pump(100);
    EXPECT_EQ(dlg.ticks, seen);
    EXPECT_FALSE(dlg.KillTimer(5));
    dlg.DestroyWindow();
}

// A worker waits for several objects without the GUI thread: any of them, or all.
TEST(ThreadsTest, AWorkerWaitsForAnyOrAllOfSeveralObjects)
{
    struct Case {
        BOOL all;
        int set;  // events set by the test: 1 the second, 2 both
        DWORD expected;
    };
    for (Case c : {Case{FALSE, 1, WAIT_OBJECT_0 + 1}, Case{TRUE, 1, WAIT_TIMEOUT}, Case{TRUE, 2, WAIT_OBJECT_0}}) {
        struct Shared {
            HANDLE evs[2];
            BOOL all;
            std::atomic<DWORD> result{WAIT_FAILED};
        } sh{{CreateEvent(nullptr, FALSE, FALSE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr)}, c.all};
        CWinThread* t = AfxBeginThread(
            [](LPVOID p) -> UINT {
                auto* s = static_cast<Shared*>(p);
                s->result = WaitForMultipleObjects(2, s->evs, s->all, 400);
                return 0;
            },
            &sh, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        t->m_bAutoDelete = FALSE;
        t->ResumeThread();
        Sleep(50);
        SetEvent(sh.evs[1]);
        if (c.set == 2) SetEvent(sh.evs[0]);
        ASSERT_EQ(WaitForSingleObject(t->m_hThread, 10000), (DWORD)WAIT_OBJECT_0);
        EXPECT_EQ(sh.result.load(), c.expected) << "all " << c.all << " set " << c.set;
        delete t;
        CloseHandle(sh.evs[0]);
        CloseHandle(sh.evs[1]);
    }
}

// A user-interface thread hosting one modeless dialog.
std::atomic<int> g_exits{0};
std::atomic<LANGID> g_langInHandler{0};
std::atomic<LPARAM> g_threadMessage{0};

class CToolDlg : public CDialog {
public:
    CToolDlg() : CDialog(IDD_FORM) {}

protected:
    LRESULT OnAsk(WPARAM, LPARAM)
    {
        g_langInHandler = GetThreadUILanguage();
        return 1;
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToolDlg, CDialog)
    ON_MESSAGE(3024, &CToolDlg::OnAsk)
END_MESSAGE_MAP()

class CToolThread : public CWinThread {
    DECLARE_DYNCREATE(CToolThread)
public:
    BOOL InitInstance() override
    {
        SetThreadUILanguage(1040);
        auto* dlg = new CToolDlg;
        dlg->Create(IDD_FORM);
        m_pMainWnd = dlg;
        return TRUE;
    }
    int ExitInstance() override
    {
        ++g_exits;
        return 5;
    }

protected:
    void OnPing(WPARAM, LPARAM l) { g_threadMessage = l; }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CToolThread, CWinThread)

BEGIN_MESSAGE_MAP(CToolThread, CWinThread)
    ON_THREAD_MESSAGE(WM_APP + 1, &CToolThread::OnPing)
END_MESSAGE_MAP()

TEST(ThreadsTest, AUserInterfaceThreadKeepsItsLanguageAndEndsWithItsWindow)
{
    g_exits = 0;
    TestDriver::SetLanguage(1033);
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(CToolThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    ASSERT_TRUE(TestDriver::PumpUntil([&] { return t->m_pMainWnd != nullptr; }));
    CWnd* main = t->m_pMainWnd;

    CString caption;
    main->GetWindowText(caption);
    EXPECT_STREQ(caption, "Modulo");             // made in the thread's language
    EXPECT_EQ(GetThreadUILanguage(), 1033);      // the test's own language is untouched
    main->SendMessage(3024);
    EXPECT_EQ(g_langInHandler.load(), 1040);     // its windows' handlers run in its language
    EXPECT_EQ(GetThreadUILanguage(), 1033);

    ASSERT_TRUE(t->PostThreadMessage(WM_APP + 1, 0, 77));
    ASSERT_TRUE(TestDriver::PumpUntil([] { return g_threadMessage.load() == 77; }));

    main->DestroyWindow();
    ASSERT_EQ(WaitForSingleObject(t->m_hThread, 10000), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(g_exits.load(), 1);
    DWORD code = 0;
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(t->m_pMainWnd, nullptr);
    delete t;
}

}  // namespace

namespace {

std::atomic<int> g_afterEnd{0};

UINT EndsEarly(LPVOID p)
{
    auto* lock = static_cast<CCriticalSection*>(p);
    lock->Lock();
    Sleep(50);
    lock->Unlock();
    AfxEndThread(3);
    ++g_afterEnd;  // never reached
    return 0;
}

TEST(ThreadsTest, AfxEndThreadEndsAWorkerWithItsCode)
{
    CCriticalSection cs;
    CWinThread* t = AfxBeginThread(EndsEarly, &cs, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 0), (DWORD)WAIT_TIMEOUT);
    ASSERT_EQ(WaitForSingleObject(t->m_hThread, 10000), (DWORD)WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(g_afterEnd.load(), 0);
    delete t;
}

}  // namespace

namespace {

// The windows of user-interface threads at a program's close: one closes when asked,
// one stays open when asked; what each did is written down in order.
std::vector<std::string> g_closeLog;

class CClosingDlg : public CDialog {
public:
    explicit CClosingDlg(bool stays) : CDialog(IDD_FORM), m_stays(stays) {}

protected:
    void OnClose()
    {
        g_closeLog.push_back(m_stays ? "asked, stays" : "asked, closes");
        if (!m_stays)
            DestroyWindow();
    }
    void PostNcDestroy() override { delete this; }
    bool m_stays;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClosingDlg, CDialog)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

class CClosingThread : public CWinThread {
    DECLARE_DYNCREATE(CClosingThread)
public:
    bool m_stays = false;
    BOOL InitInstance() override
    {
        auto* dlg = new CClosingDlg(m_stays);
        dlg->Create(IDD_FORM);
        m_pMainWnd = dlg;
        return TRUE;
    }
    int ExitInstance() override
    {
        g_closeLog.push_back("ended");
        return 0;
    }
};

IMPLEMENT_DYNCREATE(CClosingThread, CWinThread)

TEST(ThreadsTest, AtTheCloseEveryUserInterfaceThreadIsAskedToCloseAndHasEndedOnReturn)
{
    g_closeLog.clear();
    std::vector<CClosingThread*> threads;
    std::vector<HWND> windows;
    // Two running with their windows shown, and one made but not yet started.
    for (int i = 0; i < 3; ++i) {
        auto* t = static_cast<CClosingThread*>(
            AfxBeginThread(RUNTIME_CLASS(CClosingThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
        ASSERT_NE(t, nullptr);
        t->m_stays = i == 1;
        t->m_bAutoDelete = FALSE;
        threads.push_back(t);
        if (i == 2)
            break;
        t->ResumeThread();
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return t->m_pMainWnd != nullptr; }));
        windows.push_back(t->m_pMainWnd->GetSafeHwnd());
    }

    VafxEndUserInterfaceThreads();

    // Done on return, with no message handled in between.
    for (HWND w : windows)
        EXPECT_FALSE(::IsWindow(w));
    for (CClosingThread* t : threads) {
        EXPECT_EQ(WaitForSingleObject(t->m_hThread, 0), (DWORD)WAIT_OBJECT_0);
        EXPECT_EQ(t->m_pMainWnd, nullptr);
    }
    EXPECT_EQ(g_closeLog, (std::vector<std::string>{"asked, closes", "ended", "asked, stays", "ended", "ended"}));
    // Nothing is left to end later.
    TestDriver::Pump(10);
    EXPECT_EQ(g_closeLog.size(), 5u);
    for (CClosingThread* t : threads)
        delete t;
}

}  // namespace

namespace {

// A tool window of a user-interface thread that asks a question when told to, and what
// the question's call found when it returned.
enum class Question { Dialog, Box, File, Colour, Font, Print };
constexpr UINT WM_ASK = WM_APP + 7;
constexpr UINT WM_CLOSE_ASKER = WM_APP + 8;

struct Asked {
    int answer = 0;
    bool returned = false;
    bool windowStood = false;  // the window still stood when the call returned
    int exits = 0;
} g_asked;

class CAskerDlg : public CDialog {
public:
    CAskerDlg() : CDialog(IDD_FORM) {}

protected:
    LRESULT OnAsk(WPARAM kind, LPARAM)
    {
        int answer = 0;
        switch (static_cast<Question>(kind)) {
        case Question::Dialog: answer = (int)CDialog(IDD_PLAIN, this).DoModal(); break;
        case Question::Box: answer = MessageBox("Continuare?", "Domanda", MB_OKCANCEL); break;
        case Question::File: answer = (int)CFileDialog(FALSE, "txt", "nome", OFN_OVERWRITEPROMPT, "Testo|*.txt||", this).DoModal(); break;
        case Question::Colour: answer = (int)CColorDialog(0, 0, this).DoModal(); break;
        case Question::Font: answer = (int)CFontDialog(nullptr, CF_SCREENFONTS, nullptr, this).DoModal(); break;
        case Question::Print: answer = (int)CPrintDialog(FALSE, PD_RETURNDC, this).DoModal(); break;
        }
        // The handler goes on with its own object, as a handler does after a question.
        g_asked.windowStood = ::IsWindow(m_hWnd) != FALSE;
        g_asked.answer = answer;
        g_asked.returned = true;
        return 0;
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAskerDlg, CDialog)
    ON_MESSAGE(WM_ASK, &CAskerDlg::OnAsk)
END_MESSAGE_MAP()

class CAskerThread : public CWinThread {
    DECLARE_DYNCREATE(CAskerThread)
public:
    BOOL InitInstance() override
    {
        auto* dlg = new CAskerDlg;
        dlg->Create(IDD_FORM);
        dlg->ShowWindow(SW_SHOW);
        m_pMainWnd = dlg;
        return TRUE;
    }
    int ExitInstance() override
    {
        ++g_asked.exits;
        return 0;
    }

protected:
    // The close another window posts, handled by the thread itself.
    void OnCloseAsker(WPARAM, LPARAM)
    {
        if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CAskerThread, CWinThread)

BEGIN_MESSAGE_MAP(CAskerThread, CWinThread)
    ON_THREAD_MESSAGE(WM_CLOSE_ASKER, &CAskerThread::OnCloseAsker)
END_MESSAGE_MAP()

bool LeaveToTheScreen(const vafx::MessageBoxRequest&, int&) { return false; }

// A logical thread's window ended while a question it asked is open, in each way a window
// or thread ends: the question ends as cancelled, its call returns with the window still
// standing (the Qt dialog on its stack and the handler's object intact), and then the window
// and the thread end, nothing of the thread running on its finished context.
TEST(ThreadsTest, AWindowEndedUnderItsOpenQuestionEndsItAsCancelledAndGoesAfterTheCallReturned)
{
    enum class End { DestroyedByAnotherWindow, ThreadQuit, PostedCloseOfItsThread };
    const Question kinds[] = {Question::Dialog, Question::Box, Question::File, Question::Colour, Question::Font, Question::Print};
    for (End end : {End::DestroyedByAnotherWindow, End::ThreadQuit, End::PostedCloseOfItsThread}) {
        for (Question kind : kinds) {
            SCOPED_TRACE(testing::Message() << "end " << (int)end << ", question " << (int)kind);
            TestDriver::Reset();
            vafx::SetMessageBoxHook(LeaveToTheScreen);
            vafx::SetFileDialogHook(nullptr);
            vafx::SetColorDialogHook(nullptr);
            vafx::SetFontDialogHook(nullptr);
            vafx::SetPrintDialogHook(nullptr);
            bool dialogUp = false;
            TestDriver::OnDialog(IDD_PLAIN, [&](CDialog&) { dialogUp = true; });  // left open
            g_asked = Asked{};

            CWinThread* t = AfxBeginThread(RUNTIME_CLASS(CAskerThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
            ASSERT_NE(t, nullptr);
            t->m_bAutoDelete = FALSE;
            t->ResumeThread();
            ASSERT_TRUE(TestDriver::PumpUntil([&] { return t->m_pMainWnd != nullptr; }));
            const HWND window = t->m_pMainWnd->GetSafeHwnd();
            const DWORD id = t->m_nThreadID;

            // Once the question is up, the end comes from outside it, as another window's
            // command does it, inside the question's own loop.
            bool ended = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (ended || !(kind == Question::Dialog ? dialogUp : TestDriver::ShownQtDialog() != nullptr)) return;
                ended = true;
                switch (end) {
                case End::DestroyedByAnotherWindow: ::DestroyWindow(window); break;
                case End::ThreadQuit: ::PostThreadMessage(id, WM_QUIT, 0, 0); break;
                case End::PostedCloseOfItsThread: ::PostThreadMessage(id, WM_CLOSE_ASKER, 0, 0); break;
                }
            });
            poll.start(5);
            ::PostMessage(window, WM_ASK, (WPARAM)kind, 0);
            EXPECT_TRUE(TestDriver::PumpUntil([&] { return WaitForSingleObject(t->m_hThread, 0) == WAIT_OBJECT_0; }));
            poll.stop();

            EXPECT_TRUE(ended);
            EXPECT_TRUE(g_asked.returned);
            EXPECT_EQ(g_asked.answer, IDCANCEL);
            EXPECT_TRUE(g_asked.windowStood);
            EXPECT_EQ(g_asked.exits, 1);
            EXPECT_FALSE(::IsWindow(window));
            EXPECT_EQ(t->m_pMainWnd, nullptr);
            EXPECT_EQ(TestDriver::ShownQtDialog(), nullptr);
            TestDriver::Pump(10);
            delete t;
        }
    }
}

}  // namespace
