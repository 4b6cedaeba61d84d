// The GUI thread's waits: what runs while a window's thread waits (painting,
// the windows of other user-interface threads) and what waits for the wait to
// end (input, timers and posted messages of its own windows), for every kind
// of wait; and that a wait costs no processor time while nothing happens.
#include "testing/testdriver.h"
#include "data/resource.h"
#include "net/net.h"
#include "ui/wnd/testhooks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_WORK_NOTE = WM_APP + 5;
constexpr UINT_PTR kTimer = 7;

std::mutex g_logMutex;
std::vector<std::string> g_log;
bool g_inWork = false;  // the waiting work runs

void Note(const std::string& what)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(what);
}

std::vector<std::string> Log()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_log;
}

// A window that notes what reaches it: a click on its check box, a key, its
// timer, a posted message, a paint.
class CNoteDlg : public CDialog {
public:
    explicit CNoteDlg(std::string prefix) : CDialog(IDD_FORM), m_prefix(std::move(prefix)) {}

protected:
    std::string m_prefix;
    void Add(const std::string& what) { Note(m_prefix + what); }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'K') {
            Add("key");
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
    void OnActive() { Add("click"); }
    void OnComboChange() { Add("selchange " + std::to_string(static_cast<CComboBox*>(GetDlgItem(IDC_COMBO))->GetCurSel())); }
    void OnTimer(UINT_PTR id)
    {
        if (id != kTimer) return;
        KillTimer(kTimer);
        // An auto-save would start the waiting work a second time here.
        Add(g_inWork && m_prefix.empty() ? "timer inside the work" : "timer");
    }
    LRESULT OnWorkNote(WPARAM, LPARAM)
    {
        Add("posted");
        return 0;
    }
    void OnPaint()
    {
        CPaintDC dc(this);
        Add("paint");
    }
    void PostNcDestroy() override
    {
        if (!m_prefix.empty()) delete this;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNoteDlg, CDialog)
    ON_BN_CLICKED(IDC_ACTIVE, &CNoteDlg::OnActive)
    ON_CBN_SELCHANGE(IDC_COMBO, &CNoteDlg::OnComboChange)
    ON_WM_TIMER()
    ON_MESSAGE(WM_WORK_NOTE, &CNoteDlg::OnWorkNote)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// A user-interface thread with one such window.
std::atomic<CWnd*> g_otherWnd{nullptr};

class COtherThread : public CWinThread {
    DECLARE_DYNCREATE(COtherThread)
public:
    BOOL InitInstance() override
    {
        auto* dlg = new CNoteDlg("other ");
        dlg->Create(IDD_FORM);
        dlg->ShowWindow(SW_SHOW);
        m_pMainWnd = dlg;
        g_otherWnd = dlg;
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(COtherThread, CWinThread)

// Input as the window system queues it.
void QueueClick(CWnd* dlg)
{
    QWidget* w = vafx::WidgetOf(dlg->GetDlgItem(IDC_ACTIVE)->GetSafeHwnd());
    QPointF at(w->width() / 2.0, w->height() / 2.0);
    QPointF global = w->mapToGlobal(at);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(w, new QMouseEvent(t, at, global, Qt::LeftButton,
                                                       t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                       Qt::NoModifier));
}

void QueueKey(CWnd* dlg)
{
    QWidget* w = vafx::WidgetOf(dlg->GetDlgItem(IDC_NAME)->GetSafeHwnd());
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k"));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, "k"));
}

void QueueEverything(CWnd* dlg)
{
    QueueClick(dlg);
    QueueKey(dlg);
    dlg->SetTimer(kTimer, 10, nullptr);
    dlg->PostMessage(WM_WORK_NOTE);
    dlg->Invalidate();
}

constexpr int kWaitMs = 300;

// What the other thread's window should get while the GUI thread waits.
const std::vector<std::string> kOthers = {"other click", "other key", "other paint", "other posted", "other timer"};

// A signaller ends the wait once the notes awaited are in the log (and at least
// kWaitMs has passed), so the check does not depend on how fast the machine is.
void HoldTheWait(const std::vector<std::string>& awaited)
{
    auto start = std::chrono::steady_clock::now();
    auto seen = [&] {
        std::vector<std::string> all = Log();
        for (const std::string& o : awaited)
            if (std::find(all.begin(), all.end(), o) == all.end()) return false;
        return true;
    };
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kWaitMs) ||
           (!seen() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Runs `fn` on a worker once the wait has been held.
std::thread Later(const std::vector<std::string>& awaited, std::function<void()> fn)
{
    return std::thread([awaited, fn = std::move(fn)] {
        HoldTheWait(awaited);
        fn();
    });
}

// A control connection whose greeting comes late.
void SlowFtpServer(int listener, std::vector<std::string> awaited)
{
    int c = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    if (c < 0) return;
    HoldTheWait(awaited);
    auto say = [c](const char* text) { return ::send(c, text, std::strlen(text), MSG_NOSIGNAL) > 0; };
    say("220 ready\r\n");
    std::string line;
    char ch;
    while (::recv(c, &ch, 1, 0) == 1) {
        if (ch != '\n') {
            line += ch;
            continue;
        }
        if (line.rfind("USER", 0) == 0) say("230 logged in\r\n");
        else if (line.rfind("QUIT", 0) == 0) {
            say("221 bye\r\n");
            break;
        } else
            say("200 ok\r\n");
        line.clear();
    }
    ::close(c);
}

// Each kind of wait the GUI thread makes, ended by a signaller on another thread
// once the notes awaited are in the log (a plain sleep after kWaitMs).
struct WaitKind {
    const char* name;
    std::function<bool()> wait;  // true when it ended as the signaller meant
};

std::vector<WaitKind> WaitKinds(const std::vector<std::string>& awaited = kOthers)
{
    return {
        {"Sleep",
         [] {
             Sleep(kWaitMs);
             return true;
         }},
        {"event",
         [awaited] {
             HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
             std::thread setter = Later(awaited, [ev] { SetEvent(ev); });
             bool ok = WaitForSingleObject(ev, 20000) == WAIT_OBJECT_0;
             setter.join();
             CloseHandle(ev);
             return ok;
         }},
        {"several objects",
         [awaited] {
             HANDLE evs[2] = {CreateEvent(nullptr, TRUE, FALSE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr)};
             std::thread setter = Later(awaited, [h = evs[1]] { SetEvent(h); });
             bool ok = WaitForMultipleObjects(2, evs, FALSE, 20000) == WAIT_OBJECT_0 + 1;
             setter.join();
             CloseHandle(evs[0]);
             CloseHandle(evs[1]);
             return ok;
         }},
        {"worker thread",
         [notes = awaited]() mutable {
             CWinThread* t = AfxBeginThread(
                 [](LPVOID awaited) -> UINT {
                     HoldTheWait(*static_cast<std::vector<std::string>*>(awaited));
                     return 0;
                 },
                 &notes, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
             t->m_bAutoDelete = FALSE;
             t->ResumeThread();
             bool ok = WaitForSingleObject(t->m_hThread, 20000) == WAIT_OBJECT_0;
             delete t;
             return ok;
         }},
        {"critical section",
         [awaited] {
             static CCriticalSection cs;
             std::atomic<bool> held{false};
             std::thread holder([&] {
                 cs.Lock();
                 held = true;
                 HoldTheWait(awaited);
                 cs.Unlock();
             });
             while (!held) std::this_thread::yield();
             bool ok = cs.Lock(20000) != FALSE;
             if (ok) cs.Unlock();
             holder.join();
             return ok;
         }},
        {"socket",
         [awaited] {
             int fds[2];
             if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
             std::thread writer = Later(awaited, [fd = fds[1]] { (void)::send(fd, "x", 1, MSG_NOSIGNAL); });
             bool ok = VafxPollFd(fds[0], POLLIN, 20000) > 0;
             writer.join();
             ::close(fds[0]);
             ::close(fds[1]);
             return ok;
         }},
        {"FTP login",
         [awaited] {
             int l = ::socket(AF_INET, SOCK_STREAM, 0);
             sockaddr_in a{};
             a.sin_family = AF_INET;
             a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
             socklen_t len = sizeof(a);
             if (::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(l, 1) != 0) return false;
             ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
             std::thread server(SlowFtpServer, l, awaited);
             bool ok = false;
             try {
                 CInternetSession session("wait test");
                 CFtpConnection* c = session.GetFtpConnection("127.0.0.1", "user", "secret", ntohs(a.sin_port));
                 ok = c != nullptr;
                 if (c) c->Close();
                 delete c;
             } catch (CInternetException* e) {
                 e->Delete();
             }
             server.join();
             return ok;
         }},
    };
}

class WaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.clear();
    }
};

TEST_F(WaitTest, AWaitingThreadsWindowsGetInputTimersAndPostsOnlyAfterItsWaitOthersGoOn)
{
    g_otherWnd = nullptr;
    CWinThread* other = AfxBeginThread(RUNTIME_CLASS(COtherThread));
    ASSERT_TRUE(TestDriver::PumpUntil([] { return g_otherWnd.load() != nullptr; }));
    CNoteDlg dlg("");
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    TestDriver::Pump(0);

    std::vector<std::string> during = kOthers;
    during.push_back("paint");
    const std::vector<std::string> after = {"click", "key", "posted", "timer"};
    for (const WaitKind& kind : WaitKinds()) {
        SCOPED_TRACE(kind.name);
        SetUp();
        QueueEverything(&dlg);
        QueueEverything(g_otherWnd.load());
        g_inWork = true;
        EXPECT_TRUE(kind.wait());
        g_inWork = false;
        std::vector<std::string> seen = Log();
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        EXPECT_EQ(seen, during);

        // Once it has ended, the rest arrives, and no handler ran inside the work.
        std::vector<std::string> expected = during;
        expected.insert(expected.end(), after.begin(), after.end());
        std::sort(expected.begin(), expected.end());
        auto everything = [] {
            std::vector<std::string> all = Log();
            std::sort(all.begin(), all.end());
            all.erase(std::unique(all.begin(), all.end()), all.end());
            return all;
        };
        TestDriver::PumpUntil([&] { return everything() == expected; }, 3000);
        EXPECT_EQ(everything(), expected);
    }
    dlg.DestroyWindow();
    g_otherWnd.load()->DestroyWindow();
    TestDriver::Pump(0);
    (void)other;
}

// Input held while a handler waited is dropped when the handler then opens a
// modal window: it would have landed on a window the modal one disables.
TEST_F(WaitTest, HeldInputForAWindowThatAModalWindowThenBlocksIsDropped)
{
    CNoteDlg dlg("");
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    TestDriver::Pump(0);
    QueueClick(&dlg);
    Sleep(100);
    TestDriver::OnDialog(IDD_PLAIN, [](CDialog& d) {
        TestDriver::Pump(100);
        d.EndDialog(IDOK);
    });
    CDialog box(IDD_PLAIN, &dlg);
    EXPECT_EQ(box.DoModal(), IDOK);
    auto clicks = [] {
        std::vector<std::string> all = Log();
        return std::count(all.begin(), all.end(), "click");
    };
    TestDriver::Pump(50);
    EXPECT_EQ(clicks(), 0);
    // Without the modal window the same click arrives.
    QueueClick(&dlg);
    Sleep(100);
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return clicks() == 1; }));
    dlg.DestroyWindow();
}

// Input that Qt makes something else of on its way (a tap, which it turns into a click), and
// input for a control's list open in a window of its own (a combo box's), given during each
// kind of wait, acts once after it, as a click given in the same wait does.
TEST_F(WaitTest, ATapAndInputToAnOpenComboListGivenDuringAWaitActOnceAfterIt)
{
    CNoteDlg dlg("");
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO));
    for (const char* item : {"zero", "one", "two", "three"}) combo->AddString(item);
    CWnd* check = dlg.GetDlgItem(IDC_ACTIVE);
    CRect box;
    check->GetClientRect(&box);
    TestDriver::Pump(0);

    struct Input {
        const char* name;
        bool list;  // given to the combo box's open list
        std::function<void()> give;
        const char* acts;  // the note of what it does
    };
    const Input inputs[] = {
        {"a click", false, [&] { QueueClick(&dlg); }, "click"},
        {"a tap", false, [&] { TestDriver::Tap(check, box.Width() / 2, box.Height() / 2); }, "click"},
        {"a click on an item of the open list", true, [&] { TestDriver::ClickComboListItem(combo, 2); }, "selchange 2"},
        {"Down, Down, Enter in the open list", true,
         [] {
             for (UINT vk : {VK_DOWN, VK_DOWN, VK_RETURN}) TestDriver::PressKeyInFocusWindow(vk);
         },
         "selchange 2"},
    };
    auto count = [](const std::string& note) {
        std::vector<std::string> all = Log();
        return std::count(all.begin(), all.end(), note);
    };
    for (const WaitKind& kind : WaitKinds({"given"})) {
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(kind.name) + ": " + input.name);
            SetUp();
            combo->SetCurSel(0);
            if (input.list) combo->ShowDropDown(TRUE);
            // Given as the wait starts, followed by a posted message, which comes back after it.
            QTimer::singleShot(0, [&] {
                input.give();
                dlg.PostMessage(WM_WORK_NOTE);
                Note("given");
            });
            EXPECT_TRUE(kind.wait());
            EXPECT_EQ(count("given"), 1);
            EXPECT_EQ(count(input.acts), 0);
            EXPECT_TRUE(TestDriver::PumpUntil([&] { return count("posted") == 1; }));
            EXPECT_EQ(count(input.acts), 1);
            if (input.list) {
                EXPECT_FALSE(combo->GetDroppedState());
                combo->ShowDropDown(FALSE);
            }
        }
    }
    dlg.DestroyWindow();
}

// The processor time and the voluntary context switches (wake-ups after a
// sleep) of the calling thread. Other threads of the process (the lock's
// holder, the framework's own) are left out, so a busy machine does not
// blur the figure.
struct ThreadUse {
    double cpu;
    long wakeups;
};

ThreadUse ThreadUseNow()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_nvcsw};
}

// A wait in which nothing happens sleeps in the dispatcher: no loop looks
// at its condition every few milliseconds.
TEST_F(WaitTest, AnIdleWaitUsesNoMeasurableProcessorTime)
{
    CNoteDlg dlg("");
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    TestDriver::Pump(0);
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    CCriticalSection cs;
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        cs.Lock();
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cs.Unlock();
    });
    while (!held) std::this_thread::yield();
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const int ms = 1000;
    const std::pair<const char*, std::function<bool()>> waits[] = {
        {"Sleep", [&] { Sleep(ms); return true; }},
        {"event", [&] { return WaitForSingleObject(never, ms) == WAIT_TIMEOUT; }},
        {"critical section", [&] { return !cs.Lock(ms); }},
        {"socket", [&] { return VafxPollFd(fds[0], POLLIN, ms) == 0; }},
        {"a program's own GetMessage loop",
         [&] {
             bool done = false;
             QTimer::singleShot(ms, [&] { done = true; });
             MSG msg;
             while (!done) ::GetMessage(&msg, nullptr, 0, 0);
             return true;
         }},
    };
    for (const auto& [name, wait] : waits) {
        SCOPED_TRACE(name);
        auto start = std::chrono::steady_clock::now();
        ThreadUse before = ThreadUseNow();
        EXPECT_TRUE(wait());
        ThreadUse after = ThreadUseNow();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(wall, ms / 1000.0 * 0.95);
        // A loop that looks every few milliseconds wakes hundreds of times a
        // second; the dispatcher wakes only for what it was given to do. A loop
        // that never sleeps takes the whole second. (The time itself, a few
        // milliseconds of painting at most, grows on a crowded machine: the
        // bound is only there to catch spinning.)
        EXPECT_LT(after.wakeups - before.wakeups, 25);
        EXPECT_LT(after.cpu - before.cpu, 0.5 * wall);
    }
    release = true;
    holder.join();
    ::close(fds[0]);
    ::close(fds[1]);
    CloseHandle(never);
    dlg.DestroyWindow();
}

// A dialog that lists the numbers a worker sends it.
class CNumberDlg : public CDialog {
public:
    CNumberDlg() : CDialog(IDD_FORM) {}
    std::vector<int> numbers;  // the window's thread only

protected:
    LRESULT OnNumber(WPARAM wp, LPARAM)
    {
        numbers.push_back((int)wp);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

constexpr UINT WM_NUMBER = WM_APP + 9;

BEGIN_MESSAGE_MAP(CNumberDlg, CDialog)
    ON_MESSAGE(WM_NUMBER, &CNumberDlg::OnNumber)
END_MESSAGE_MAP()

TEST_F(WaitTest, NotifiedMessagesRunInOrderWithSentOnesWithoutTheSenderWaiting)
{
    CNumberDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    const HWND h = dlg.GetSafeHwnd();
    std::atomic<bool> notified{false};
    std::atomic<size_t> seenBySend{0};
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        ::SendNotifyMessage(h, WM_NUMBER, 1, 0);
        ::SendNotifyMessage(h, WM_NUMBER, 2, 0);
        notified = true;  // returned while the window's thread does not dispatch
        ::SendMessage(h, WM_NUMBER, 3, 0);
        seenBySend = 3;
        ::SendNotifyMessage(h, WM_NUMBER, 4, 0);
        ::PostMessage(h, WM_NUMBER, 5, 0);
        SetEvent(done);
    });
    // The window's thread is busy (no dispatching) until both notifications were handed over.
    while (!notified) std::this_thread::yield();
    EXPECT_TRUE(dlg.numbers.empty());
    // A wait of the window's thread runs them, as it runs sent messages (the worker's send
    // returns only after both ran); the posted one waits for the wait to end.
    EXPECT_EQ(::WaitForSingleObject(done, 20000), (DWORD)WAIT_OBJECT_0);
    worker.join();
    CloseHandle(done);
    EXPECT_EQ(seenBySend.load(), 3u);
    ASSERT_GE(dlg.numbers.size(), 3u);
    EXPECT_EQ(std::vector<int>(dlg.numbers.begin(), dlg.numbers.begin() + 3), (std::vector<int>{1, 2, 3}));
    TestDriver::PumpUntil([&] { return dlg.numbers.size() == 5; }, 5000);
    EXPECT_EQ(dlg.numbers, (std::vector<int>{1, 2, 3, 4, 5}));
    // From the window's own thread it is a plain send.
    ::SendNotifyMessage(h, WM_NUMBER, 6, 0);
    EXPECT_EQ(dlg.numbers.back(), 6);
    dlg.DestroyWindow();
}

}  // namespace
