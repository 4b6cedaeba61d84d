// Threads: workers as real threads, user-interface threads as logical threads
// on the GUI thread, thread handles, waits, events and critical sections.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/uithreads.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace vafx {

// ---- waitable objects -----------------------------------------------------------------
// The shared state of a waitable handle; waiters keep it alive while they wait.
struct WaitState {
    std::mutex m;
    std::condition_variable cv;
    bool signaled = false;
    bool manualReset = true;  // a thread stays signaled once it ended
    DWORD exitCode = STILL_ACTIVE;
};

// Held while a handle's wait state is looked up, so that a CloseHandle on another
// thread (a waiter that woke) cannot delete the object in the middle.
std::mutex g_objectMutex;

struct WaitableObject : VafxKernelObject {
    std::shared_ptr<WaitState> state = std::make_shared<WaitState>();
    ~WaitableObject() override { std::lock_guard<std::mutex> lock(g_objectMutex); }
};

struct ThreadObject : WaitableObject {
    std::mutex startMutex;
    std::condition_variable startCv;
    bool released = false;  // a thread made with CREATE_SUSPENDED runs once resumed
    DWORD suspendCount = 0;
};

struct EventObject : WaitableObject {};

// The wait state of a live handle (of an event only, when asked), or null. The
// caller's reference keeps it alive however soon the handle is closed.
template <class T = WaitableObject>
static std::shared_ptr<WaitState> WaitStateOf(HANDLE h)
{
    std::lock_guard<std::mutex> lock(g_objectMutex);
    if (auto* w = VafxHandleAs<T>(h)) return w->state;
    return nullptr;
}

// Any signal: a worker waiting for one of several objects looks again. Never
// destroyed: a detached worker's last signal may come while the process exits.
std::mutex& g_anyMutex = *new std::mutex;
std::condition_variable& g_anyCv = *new std::condition_variable;
uint64_t g_anySignals = 0;

static void Signal(std::shared_ptr<WaitState> st, DWORD exitCode = STILL_ACTIVE, bool pulse = false)
{
    {
        std::lock_guard<std::mutex> lock(st->m);
        st->signaled = true;
        if (exitCode != STILL_ACTIVE) st->exitCode = exitCode;
    }
    st->cv.notify_all();
    {
        std::lock_guard<std::mutex> lock(g_anyMutex);
        ++g_anySignals;
    }
    g_anyCv.notify_all();
    if (pulse) {
        std::lock_guard<std::mutex> lock(st->m);
        st->signaled = false;
    }
    WakeGui();
}

// Takes the signal (auto-reset objects) when it is there.
static bool TryTake(WaitState& st)
{
    std::lock_guard<std::mutex> lock(st.m);
    if (!st.signaled) return false;
    if (!st.manualReset) st.signaled = false;
    return true;
}

static DWORD WaitOn(std::shared_ptr<WaitState> st, DWORD ms)
{
    if (CanWaitOnGui()) {
        // Keep the windows alive while waiting: workers may be calling into them.
        bool got = WaitOnGui([&] { return TryTake(*st); }, ms == INFINITE ? -1 : (int)ms);
        return got ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    std::unique_lock<std::mutex> lock(st->m);
    auto ready = [&] { return st->signaled; };
    if (ms == INFINITE)
        st->cv.wait(lock, ready);
    else if (!st->cv.wait_for(lock, std::chrono::milliseconds(ms), ready))
        return WAIT_TIMEOUT;
    if (!st->manualReset) st->signaled = false;
    return WAIT_OBJECT_0;
}

// ---- logical threads --------------------------------------------------------------------
struct ThreadContext {
    DWORD id = 0;
    LANGID lang = kDefaultUILanguage;
    LCID locale = kDefaultUILanguage;
    CWinThread* thread = nullptr;
    std::shared_ptr<WaitState> wait;
    bool ending = false;
    int running = 0;         // calls of the thread on the GUI thread's stack (WithThreadContext)
    bool endDue = false;     // asked to end while running: ends once its last call has returned
    int endCode = 0;
};

namespace {
// GUI thread only. Never destroyed, like the window tables: a logical thread whose end is
// still due when the process ends (its window closed, the loop not run again) stays
// reachable with its thread object, and nothing that runs at exit finds the table gone.
std::map<DWORD, ThreadContext*>& g_contexts = *new std::map<DWORD, ThreadContext*>;
ThreadContext* g_current = nullptr;          // the logical thread running now (null: the GUI thread itself)
std::atomic<DWORD> g_nextLogicalId{0x40000001};
thread_local CWinThread* t_worker = nullptr;

struct WorkerExit {
    UINT code;
};

// Asked of the kernel once per thread: every message sent asks it.
DWORD OsThreadId()
{
    thread_local const DWORD id = (DWORD)::syscall(SYS_gettid);
    return id;
}
}  // namespace

DWORD CurrentLogicalThread()
{
    if (IsGuiThread() && g_current) return g_current->id;
    return OsThreadId();
}

static ThreadContext* ContextOf(DWORD id)
{
    auto it = g_contexts.find(id);
    return it == g_contexts.end() ? nullptr : it->second;
}

static void LastCallReturned(ThreadContext* c);

void WithThreadContext(DWORD id, const std::function<void()>& fn)
{
    ThreadContext* target = ContextOf(id);
    ThreadContext* prev = g_current;
    bool toMain = !target && id == OsThreadId();
    if (!target && !toMain) {
        fn();
        return;
    }
    if (target == prev && !toMain) {
        fn();
        return;
    }
    // The GUI thread's own values while a logical thread runs, and back.
    static LANGID s_mainLang = 0;
    static LCID s_mainLocale = 0;
    auto saveCurrent = [&] {
        if (prev) {
            prev->lang = GetThreadUILanguage();
            prev->locale = GetThreadLocale();
        } else {
            s_mainLang = GetThreadUILanguage();
            s_mainLocale = GetThreadLocale();
        }
    };
    auto load = [&](ThreadContext* c) {
        if (c) {
            SetThreadUILanguage(c->lang);
            SetThreadLocale(c->locale);
        } else {
            SetThreadUILanguage(s_mainLang);
            SetThreadLocale(s_mainLocale);
        }
        g_current = c;
    };
    saveCurrent();
    load(toMain ? nullptr : target);
    // The thread's context lives while a call of it runs: an end asked meanwhile waits.
    if (target && !toMain) ++target->running;
    struct Restore {
        std::function<void()> fn;
        ~Restore() { fn(); }
    } restore{[&] {
        if (g_current) {
            g_current->lang = GetThreadUILanguage();
            g_current->locale = GetThreadLocale();
        } else {
            s_mainLang = GetThreadUILanguage();
            s_mainLocale = GetThreadLocale();
        }
        load(prev);
        if (target && !toMain && --target->running == 0) LastCallReturned(target);
    }};
    fn();
}

static void EndLogicalThreadLater(DWORD id, int code);

bool LogicalThreadRuns(DWORD id)
{
    ThreadContext* c = ContextOf(id);
    return c && c->running > 0;
}

bool LogicalThreadEnding(DWORD id)
{
    ThreadContext* c = ContextOf(id);
    return c && (c->ending || c->endDue);
}

// No call of the thread runs any more: an end it was asked meanwhile, and the windows of
// its whose end waited for a question of theirs, come now (later, outside this return).
static void LastCallReturned(ThreadContext* c)
{
    if (c->endDue && !c->ending) EndLogicalThreadLater(c->id, c->endCode);
    TryPendingWindowEnds();
}

// A logical thread ends (its window destroyed, its WM_QUIT, AfxEndThread): its open questions
// end first, as cancelled, and the thread ends once every call of it has returned, so
// that nothing of it runs on a finished context.
static void FinishLogicalThread(ThreadContext* c, int code)
{
    if (!c || c->ending) return;
    if (c->running > 0) {
        if (!c->endDue) {
            c->endDue = true;
            c->endCode = code;
        }
        ModalScope::EndQuestionsOfThread(c->id);
        return;
    }
    c->ending = true;
    CWinThread* t = c->thread;
    int exitCode = code;
    if (t) {
        WithThreadContext(c->id, [&] {
            try {
                int r = t->ExitInstance();
                if (code == INT32_MIN) exitCode = r;
            } catch (...) {
                ReportException(std::current_exception());
            }
        });
    }
    if (exitCode == INT32_MIN) exitCode = 0;
    // The windows of a thread go with it, as on Windows (those of a thread ended by its
    // WM_QUIT or AfxEndThread; a thread that ended with its window has none left).
    if (t) t->m_pMainWnd = nullptr;
    std::vector<HWND> windows;
    for (WndState* s : AllStates())
        if (s->threadId == c->id && !(s->style & WS_CHILD) && !s->destroying) windows.push_back(s->hwnd);
    for (HWND h : windows)
        if (WndState* s = State(h); s && !s->destroying) WithThreadContext(c->id, [s] { DestroyWindowImpl(s); });
    g_contexts.erase(c->id);
    Signal(c->wait, (DWORD)exitCode);
    if (t) {
        t->m_pMainWnd = nullptr;
        if (t->m_bAutoDelete) t->Delete();
    }
    delete c;
}

// A logical thread ends after the message being handled: never inside its own call stack.
static void EndLogicalThreadLater(DWORD id, int code)
{
    QTimer::singleShot(0, [id, code] { FinishLogicalThread(ContextOf(id), code); });
}

static int g_quitCode = 0;
static bool g_quit = false;
static QEventLoop* g_runLoop = nullptr;

void OnWindowDestroyed(WndState* s, CWnd* p)
{
    if (!p) return;
    for (auto& kv : g_contexts) {
        ThreadContext* c = kv.second;
        if (c->thread && c->thread->m_pMainWnd == p) {
            c->thread->m_pMainWnd = nullptr;
            EndLogicalThreadLater(c->id, INT32_MIN);
        }
    }
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == p) {
        app->m_pMainWnd = nullptr;
        if (g_runLoop) ::PostQuitMessage(0);
    }
}

void DeliverThreadMessage(const MSG& m)
{
    // The target thread travels in `time` for posted thread messages.
    DWORD id = m.time;
    ThreadContext* c = ContextOf(id);
    if (!c || c->ending || !c->thread) return;
    MSG msg = m;
    msg.time = 0;
    if (msg.message == WM_QUIT) {
        EndLogicalThreadLater(id, (int)msg.wParam);
        return;
    }
    CWinThread* t = c->thread;
    WithThreadContext(id, [&] {
        try {
            if (t->PreTranslateMessage(&msg)) return;
            AFX_MSGARGS a;
            a.message = msg.message;
            a.wParam = msg.wParam;
            a.lParam = msg.lParam;
            t->DispatchMapEntry(AfxEntry_ThreadMessage, msg.message, 0, 0, a, nullptr);
        } catch (...) {
            ReportException(std::current_exception());
        }
    });
}

static void StartLogicalThread(DWORD id)
{
    ThreadContext* c = ContextOf(id);
    if (!c || !c->thread) return;
    CWinThread* t = c->thread;
    bool ok = false;
    WithThreadContext(id, [&] {
        try {
            ok = t->InitInstance();
        } catch (...) {
            ReportException(std::current_exception());
        }
    });
    if (!ContextOf(id)) return;  // ended inside InitInstance
    if (!ok) {
        FinishLogicalThread(c, INT32_MIN);
        return;
    }
    // A thread whose main window is already gone ends now.
    if (t->m_pMainWnd && !::IsWindow(t->m_pMainWnd->GetSafeHwnd())) FinishLogicalThread(c, INT32_MIN);
}

}  // namespace vafx

using namespace vafx;

// ---- CWinThread ------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() = default;
CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread()
{
    if (m_hThread) ::CloseHandle(m_hThread);
}

static UINT RunWorker(CWinThread* t)
{
    t_worker = t;
    UINT code = 0;
    try {
        code = t->m_pfnThreadProc ? t->m_pfnThreadProc(t->m_pThreadParams) : 0;
    } catch (WorkerExit& e) {
        code = e.code;
    } catch (...) {
        CString text = ExceptionText(std::current_exception());
        std::fprintf(stderr, "vafx: exception left a worker thread: %s\n", (const char*)text);
        code = (UINT)-1;
    }
    t_worker = nullptr;
    return code;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT, LPSECURITY_ATTRIBUTES)
{
    // The GUI thread is the one that starts threads first, if nothing made it earlier.
    if (IsGuiThread()) EnsureApplication();
    auto* obj = new ThreadObject;
    obj->released = !(dwCreateFlags & CREATE_SUSPENDED);
    obj->suspendCount = obj->released ? 0 : 1;
    m_hThread = VafxNewHandle(obj);
    std::shared_ptr<WaitState> st = obj->state;
    if (!m_pfnThreadProc) {
        // A user-interface thread: a logical thread on the GUI thread.
        auto* c = new ThreadContext;
        c->id = g_nextLogicalId++;
        c->thread = this;
        c->wait = st;
        m_nThreadID = c->id;
        OnGui([&] { g_contexts[c->id] = c; });
        if (obj->released) {
            DWORD id = c->id;
            OnGui([id] { QTimer::singleShot(0, [id] { StartLogicalThread(id); }); });
        }
        return TRUE;
    }
    // The new thread reports its id through a state it shares with this call, not through
    // locals of this frame: this call may return the moment the id is there.
    std::promise<void> idKnown;
    std::future<void> idWait = idKnown.get_future();
    std::thread th([this, obj, st, idKnown = std::move(idKnown)]() mutable {
        m_nThreadID = OsThreadId();
        idKnown.set_value();
        {
            std::unique_lock<std::mutex> lock(obj->startMutex);
            obj->startCv.wait(lock, [obj] { return obj->released; });
        }
        bool autoDelete = false;
        UINT code = RunWorker(this);
        autoDelete = m_bAutoDelete;
        if (autoDelete) {
            // The handle stays valid for waiters until it is closed with the object.
            Delete();
        }
        Signal(st, code);
    });
    th.detach();
    idWait.wait();
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    auto* obj = VafxHandleAs<ThreadObject>(m_hThread);
    if (!obj) return (DWORD)-1;
    DWORD prev;
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(obj->startMutex);
        prev = obj->suspendCount;
        if (obj->suspendCount > 0 && --obj->suspendCount == 0 && !obj->released) {
            obj->released = true;
            start = true;
        }
    }
    if (start) {
        obj->startCv.notify_all();
        if (!m_pfnThreadProc) {
            DWORD id = m_nThreadID;
            OnGui([id] { QTimer::singleShot(0, [id] { StartLogicalThread(id); }); });
        }
    }
    return prev;
}

DWORD CWinThread::SuspendThread() { return (DWORD)-1; }
int CWinThread::GetThreadPriority() { return m_nThreadPriority; }
BOOL CWinThread::SetThreadPriority(int nPriority)
{
    m_nThreadPriority = nPriority;
    return TRUE;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return 0; }
BOOL CWinThread::PreTranslateMessage(MSG*) { return FALSE; }
BOOL CWinThread::OnIdle(LONG) { return FALSE; }
void CWinThread::Delete()
{
    if (m_bAutoDelete) delete this;
}
CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

int CWinThread::Run()
{
    // A logical thread runs on the GUI thread's loop; nothing to do here.
    return 0;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    auto* t = new CWinThread(pfnThreadProc, pParam);
    t->m_nThreadPriority = nPriority;
    if (!t->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
        delete t;
        return nullptr;
    }
    return t;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pThreadClass) return nullptr;
    CObject* o = pThreadClass->CreateObject();
    auto* t = dynamic_cast<CWinThread*>(o);
    if (!t) {
        delete o;
        return nullptr;
    }
    t->m_nThreadPriority = nPriority;
    if (!t->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
        delete t;
        return nullptr;
    }
    return t;
}

void AfxEndThread(UINT nExitCode, BOOL)
{
    if (t_worker) throw WorkerExit{nExitCode};
    if (IsGuiThread() && g_current) {
        EndLogicalThreadLater(g_current->id, (int)nExitCode);
        return;
    }
    ::PostQuitMessage((int)nExitCode);
}

// Threads started during the close (by a window as it closes) end in the same way, until
// none is left.
void VafxEndUserInterfaceThreads()
{
    if (!IsGuiThread()) return;
    for (;;) {
        auto live = std::find_if(g_contexts.begin(), g_contexts.end(),
                                 [](const auto& kv) { return !kv.second->ending && !kv.second->endDue; });
        if (live == g_contexts.end()) return;
        const DWORD id = live->first;
        CWinThread* t = live->second->thread;
        const HWND window = t && t->m_pMainWnd ? t->m_pMainWnd->GetSafeHwnd() : nullptr;
        if (window && ::IsWindow(window)) ::SendMessage(window, WM_CLOSE, 0, 0);
        if (window && ::IsWindow(window)) WithThreadContext(id, [window] { ::DestroyWindow(window); });
        // The end the window's destruction set for later runs now; the later one finds it done.
        FinishLogicalThread(ContextOf(id), INT32_MIN);
    }
}

CWinThread* AfxGetThread()
{
    if (t_worker) return t_worker;
    if (IsGuiThread() && g_current) return g_current->thread;
    return AfxGetApp();
}

CWnd* AfxGetMainWnd()
{
    CWinThread* t = AfxGetThread();
    if (t && t->m_pMainWnd) return t->m_pMainWnd;
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    bool known = OnGui([&] { return ContextOf(idThread) != nullptr; });
    if (!known) {
        SetLastError(1444);  // invalid thread id
        return FALSE;
    }
    return PostMsg(MSG{nullptr, Msg, wParam, lParam, idThread, {0, 0}}) ? TRUE : FALSE;
}

void PostQuitMessage(int nExitCode)
{
    OnGui([&] {
        if (g_current) {
            EndLogicalThreadLater(g_current->id, nExitCode);
            return;
        }
        g_quit = true;
        g_quitCode = nExitCode;
        if (g_runLoop) g_runLoop->exit(nExitCode);
    });
}

namespace vafx {
// The application's message loop (CWinApp::Run): until WM_QUIT.
int RunMessageLoop()
{
    QEventLoop loop;
    g_runLoop = &loop;
    if (!g_quit) loop.exec();
    g_runLoop = nullptr;
    g_quit = false;
    return g_quitCode;
}
}  // namespace vafx

DWORD GetCurrentThreadId() { return CurrentLogicalThread(); }

// ---- message loops of the programs' own ---------------------------------------------------
BOOL PeekMessage(LPMSG lpMsg, HWND, UINT, UINT, UINT)
{
    if (lpMsg) *lpMsg = MSG{};
    if (IsGuiThread() && QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return FALSE;
}

BOOL GetMessage(LPMSG lpMsg, HWND, UINT, UINT)
{
    if (lpMsg) *lpMsg = MSG{};
    // Blocks until something arrives, as GetMessage did (the variant with a
    // time limit would return at once when nothing is queued, and spin).
    if (IsGuiThread() && QCoreApplication::instance() && !g_quit)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (g_quit) {
        g_quit = false;
        if (lpMsg) {
            lpMsg->message = WM_QUIT;
            lpMsg->wParam = (WPARAM)g_quitCode;
        }
        return FALSE;
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* lpMsg)
{
    if (!lpMsg || !lpMsg->hwnd || lpMsg->message == WM_NULL) return 0;
    return ::SendMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL AfxPumpMessage()
{
    MSG msg;
    return ::GetMessage(&msg, nullptr, 0, 0);
}

BOOL CWinThread::PumpMessage() { return AfxPumpMessage(); }

// ---- waits -------------------------------------------------------------------------------
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    std::shared_ptr<WaitState> st = WaitStateOf(hHandle);
    if (!st) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return WaitOn(st, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    std::vector<std::shared_ptr<WaitState>> states;
    for (DWORD i = 0; i < nCount; ++i) {
        auto st = WaitStateOf(lpHandles[i]);
        if (!st) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        states.push_back(st);
    }
    auto check = [&]() -> DWORD {
        if (bWaitAll) {
            for (auto& st : states) {
                std::lock_guard<std::mutex> lock(st->m);
                if (!st->signaled) return WAIT_TIMEOUT;
            }
            for (auto& st : states) TryTake(*st);
            return WAIT_OBJECT_0;
        }
        for (DWORD i = 0; i < states.size(); ++i)
            if (TryTake(*states[i])) return WAIT_OBJECT_0 + i;
        return WAIT_TIMEOUT;
    };
    DWORD r = WAIT_TIMEOUT;
    auto ready = [&] { return (r = check()) != WAIT_TIMEOUT; };
    if (CanWaitOnGui()) {
        WaitOnGui(ready, dwMilliseconds == INFINITE ? -1 : (int)dwMilliseconds);
        return r;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    std::unique_lock<std::mutex> lock(g_anyMutex);
    for (;;) {
        uint64_t seen = g_anySignals;
        lock.unlock();
        if (ready()) return r;
        lock.lock();
        auto changed = [&] { return g_anySignals != seen; };
        if (dwMilliseconds == INFINITE)
            g_anyCv.wait(lock, changed);
        else if (!g_anyCv.wait_until(lock, deadline, changed))
            return WAIT_TIMEOUT;
    }
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    std::shared_ptr<WaitState> st = WaitStateOf(hThread);
    if (!st || !lpExitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(st->m);
    *lpExitCode = st->exitCode;
    return TRUE;
}

BOOL TerminateThread(HANDLE, DWORD) { return FALSE; }

void Sleep(DWORD dwMilliseconds)
{
    if (CanWaitOnGui()) {
        WaitOnGui([] { return false; }, dwMilliseconds == INFINITE ? -1 : (int)dwMilliseconds, -1, 0, true);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCTSTR)
{
    auto* e = new EventObject;
    e->state->manualReset = bManualReset != FALSE;
    e->state->signaled = bInitialState != FALSE;
    return VafxNewHandle(e);
}

BOOL SetEvent(HANDLE hEvent)
{
    std::shared_ptr<WaitState> st = WaitStateOf<EventObject>(hEvent);
    if (!st) return FALSE;
    Signal(st);
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
    std::shared_ptr<WaitState> st = WaitStateOf<EventObject>(hEvent);
    if (!st) return FALSE;
    std::lock_guard<std::mutex> lock(st->m);
    st->signaled = false;
    return TRUE;
}

BOOL PulseEvent(HANDLE hEvent)
{
    std::shared_ptr<WaitState> st = WaitStateOf<EventObject>(hEvent);
    if (!st) return FALSE;
    Signal(st, STILL_ACTIVE, true);
    return TRUE;
}

// ---- synchronisation classes ----------------------------------------------------------------
CSyncObject::~CSyncObject()
{
    if (m_hObject) ::CloseHandle(m_hObject);
}

struct CCriticalSection::Impl {
    std::recursive_timed_mutex m;
    std::atomic<int> guiWaits{0};  // the GUI thread waits: an unlock wakes it
};

CCriticalSection::CCriticalSection() : m_impl(new Impl) {}
CCriticalSection::~CCriticalSection() { delete m_impl; }

BOOL CCriticalSection::Lock(DWORD dwTimeout)
{
    if (m_impl->m.try_lock()) return TRUE;
    if (CanWaitOnGui()) {
        // Never block the GUI thread on a lock: the holder may be waiting for it.
        ++m_impl->guiWaits;
        bool got = WaitOnGui([&] { return m_impl->m.try_lock(); }, dwTimeout == INFINITE ? -1 : (int)dwTimeout);
        --m_impl->guiWaits;
        return got;
    }
    if (dwTimeout == INFINITE) {
        m_impl->m.lock();
        return TRUE;
    }
    return m_impl->m.try_lock_for(std::chrono::milliseconds(dwTimeout));
}

BOOL CCriticalSection::Unlock()
{
    m_impl->m.unlock();
    if (m_impl->guiWaits.load()) WakeGui();
    return TRUE;
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCTSTR, LPSECURITY_ATTRIBUTES)
{
    if (bInitiallyOwn) m_cs.Lock();
}
CMutex::~CMutex() = default;
BOOL CMutex::Lock(DWORD dwTimeout) { return m_cs.Lock(dwTimeout); }
BOOL CMutex::Unlock() { return m_cs.Unlock(); }

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsa)
{
    m_hObject = ::CreateEvent(lpsa, bManualReset, bInitiallyOwn, lpszName);
}
CEvent::~CEvent() = default;
BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }
BOOL CEvent::PulseEvent() { return ::PulseEvent(m_hObject); }
BOOL CEvent::Lock(DWORD dwTimeout) { return ::WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0; }

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : m_pObject(pObject)
{
    if (bInitialLock) Lock();
}
CSingleLock::~CSingleLock() { Unlock(); }
BOOL CSingleLock::Lock(DWORD dwTimeout)
{
    if (!m_pObject || m_bAcquired) return m_bAcquired;
    m_bAcquired = m_pObject->Lock(dwTimeout);
    return m_bAcquired;
}
BOOL CSingleLock::Unlock()
{
    if (m_pObject && m_bAcquired) {
        m_pObject->Unlock();
        m_bAcquired = FALSE;
    }
    return TRUE;
}
