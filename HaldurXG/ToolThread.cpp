/*
 * Runs each tool window in a user-interface thread. CThread::Start gives a suspended thread its
 * CToolStart, InitInstance builds the window for the mode, and the window's constructor copies
 * those inputs through CurrentToolStart. Every end of a tool window goes through EndTool, which
 * posts the mode's closed message once, lets the subclass release what it holds and destroys the
 * window; PostNcDestroy then deletes the object, and because the window is the thread's m_pMainWnd
 * the thread ends with it.
 */
#include "stdafx.h"
#include "ToolThread.h"

#include "EthernetSettings.h"
#include "HaldurArm.h"
#include "LogosDialog.h"
#include "OptionsDialog.h"
#include "ScrollDialog.h"
#include "ZeroingSequence.h"

CToolStart ToolStartFromApp(int nMode)
{
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    CToolStart s;
    s.nMode = nMode;
    s.strDatabasePath = app->m_strDatabasePath;
    s.nDbVersion = app->m_nDbVersion;
    s.nVisibilityCount = app->m_nVisibilityCount;
    // The visibility arrays are passed as pointers, so every window reads the arrays the main
    // dialog owns.
    s.pVisibilityTables = app->m_pVisibilityTables;
    s.pVisibilityApplicability = app->m_pVisibilityApplicability;
    s.pVisibilityTaxation = app->m_pVisibilityTaxation;
    s.nConnection = app->m_nConnection;
    s.strPrinterAddress = app->m_strPrinterAddress;
    s.strModelName = app->m_strModelName;
    s.nEdition = app->m_nEdition;
    return s;
}

UINT ToolClosedMessage(int nMode)
{
    switch (nMode) {
    case TOOL_LOGOS: return WM_LOGOS_CLOSED;
    case TOOL_OPTIONS: return WM_OPTIONS_CLOSED;
    case TOOL_ZEROING: return WM_ZEROING_CLOSED;
    case TOOL_ETHERNET: return WM_ETHERNET_CLOSED;
    case TOOL_SCROLL: return WM_SCROLLTEXT_CLOSED;
    default: return 0;
    }
}

// Posted, not sent, so a tool thread never waits on the main thread; nothing is posted for an
// unknown mode or when the main window is gone.
static void PostToolClosed(int nMode, WPARAM wParam)
{
    CWinApp* app = AfxGetApp();
    const UINT msg = ToolClosedMessage(nMode);
    if (app && app->m_pMainWnd && msg && ::IsWindow(app->m_pMainWnd->GetSafeHwnd()))
        app->m_pMainWnd->PostMessage(msg, wParam, 0);
}

// ---- CThread ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CThread, CWinThread)

BEGIN_MESSAGE_MAP(CThread, CWinThread)
END_MESSAGE_MAP()

CThread::CThread() {}
CThread::~CThread() {}

CThread* CThread::Start(const CToolStart& start)
{
    // Created suspended so that m_start is set before InitInstance reads it.
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(CThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED, nullptr);
    auto* thread = dynamic_cast<CThread*>(t);
    if (!thread)
        return nullptr;
    thread->m_start = start;
    thread->ResumeThread();
    return thread;
}

// The window of a tool mode, created hidden; NULL when the mode names none.
static CToolWindow* MakeToolWindow(int nMode)
{
    switch (nMode) {
    case TOOL_LOGOS: return new CLogosDialog(nullptr);
    case TOOL_OPTIONS: return new COptionsDialog(nullptr);
    case TOOL_ZEROING: return new CZeroingSequence(nullptr);
    case TOOL_ETHERNET: return new CEthernetSettings(nullptr);
    case TOOL_SCROLL: return new CScrollDialog(nullptr);
    default: return nullptr;
    }
}

BOOL CThread::InitInstance()
{
    // Per-thread locale, so locale changes made for this thread's language stay in this thread.
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    static_cast<CHaldurArmApp*>(AfxGetApp())->SetThreadLanguage();

    const int mode = m_start.nMode;
    CToolWindow* wnd = MakeToolWindow(mode);
    // The window's constructor is expected to have created it; when it did not, the object is
    // deleted and the closed message still posted with wParam 0. Returning FALSE ends the thread.
    if (!wnd || !::IsWindow(wnd->GetSafeHwnd())) {
        // No window: the tool's button must become usable again all the same.
        delete wnd;
        PostToolClosed(mode, 0);
        return FALSE;
    }
    if (wnd->IsEndPending()) {
        wnd->EndTool();  // posts the closed message and deletes the window
        return FALSE;
    }
    // As the thread's main window, its destruction ends the thread.
    m_pMainWnd = wnd;
    ::SetForegroundWindow(wnd->GetSafeHwnd());
    wnd->ShowWindow(SW_SHOW);
    return TRUE;
}

// Only a CThread running the same mode supplies its inputs; otherwise a fresh copy from the
// application object is returned.
CToolStart CurrentToolStart(int nMode)
{
    if (auto* t = dynamic_cast<CThread*>(AfxGetThread()))
        if (t->m_start.nMode == nMode)
            return t->m_start;
    return ToolStartFromApp(nMode);
}

// ---- CToolWindow ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolWindow, CDialog)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CToolWindow::CToolWindow(UINT nIDTemplate, int nMode)
    : CDialog(nIDTemplate, nullptr), m_start(CurrentToolStart(nMode)), m_nMode(nMode), m_nTemplate(nIDTemplate)
{
}

CToolWindow::~CToolWindow() {}

BOOL CToolWindow::CreateTool(CWnd* pParent)
{
    // While Create runs the window's initialisation, an end request is only recorded, and
    // InitInstance carries it out afterwards.
    m_bCreating = TRUE;
    const BOOL ok = Create(m_nTemplate, pParent);
    m_bCreating = FALSE;
    return ok;
}

void CToolWindow::EndToolWhenPossible()
{
    if (m_bCreating)
        m_bEndPending = TRUE;
    else
        EndTool();
}

void CToolWindow::EndTool()
{
    // OK, Cancel and the close box all reach here; the flag keeps the closed message and the
    // release to one each. DestroyWindow comes last because it leads to PostNcDestroy deleting the
    // object.
    if (m_bEnded)
        return;
    m_bEnded = TRUE;
    PostToolClosed(m_nMode, ClosedParam());
    ReleaseTool();
    DestroyWindow();
}

void CToolWindow::ShowDatabaseError(const CppSQLite3Exception& e) { ReportDatabaseError(this, e); }

void CToolWindow::OnOK() { EndTool(); }
void CToolWindow::OnCancel() { EndTool(); }
void CToolWindow::OnClose() { EndTool(); }

// The object was allocated with new in MakeToolWindow, so destroying the window also frees it.
void CToolWindow::PostNcDestroy() { delete this; }
