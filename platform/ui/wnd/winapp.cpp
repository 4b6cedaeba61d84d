// CWinApp and the program's start (AfxWinMain), the wait cursor and the
// window snapshot that AFX_SNAPSHOT asks for.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/gdi/gdiqt.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vafx;

namespace {
// The one application object: the CWinApp constructor sets it, and its destructor clears it only
// while it still points to that object. AfxGetApp, the wait cursor calls and the snapshot all read
// it.
CWinApp* g_app = nullptr;
// m_pszAppName points into this string, so the string must not change while that pointer is in
// use.
std::string g_appName;
std::string g_exeName;
// Storage for m_lpCmdLine, which points into it.
std::string g_cmdLine;
// Set once a snapshot has been scheduled, so a run takes at most one, even if the main window is
// shown again.
bool g_snapshotDone = false;
}  // namespace

namespace vafx {

// Saves the main window as a PNG once it has been shown and painted.
void NoteMainWindowShown(WndState* s)
{
    // Only the application's main window counts, and only when it has a CWnd attached. Every other
    // window returns here.
    if (g_snapshotDone || !s || !s->perm || !g_app || s->perm != g_app->m_pMainWnd) return;
    QByteArray path = qgetenv("AFX_SNAPSHOT");
    if (path.isEmpty()) return;
    // Set before the timer starts, so another show within the 300 ms schedules no second grab.
    g_snapshotDone = true;
    HWND h = s->hwnd;
    // The handle is captured rather than the state, because the window may be destroyed before the
    // timer fires. State(h) then gives null and nothing happens.
    QTimer::singleShot(300, [h, path] {
        WndState* st = State(h);
        if (!st || !st->widget) return;
        ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        QPixmap pm = st->widget->grab();
        // The path is decoded from the local 8-bit encoding. A failed save is reported and not
        // tried again, since g_snapshotDone stays true.
        if (!pm.save(QString::fromLocal8Bit(path), "PNG"))
            std::fprintf(stderr, "vafx: cannot save the snapshot to %s\n", path.constData());
    });
}

}  // namespace vafx

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    // With a null name m_pszAppName stays null, and AfxWinMain later fills it from
    // AFX_IDS_APP_TITLE or from the executable's name.
    if (lpszAppName) {
        g_appName = lpszAppName;
        m_pszAppName = g_appName.c_str();
    }
    g_app = this;
    // Unlike the CWinThread default of TRUE.
    m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp()
{
    if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

// Returns m_pszAppName when the application has one. Otherwise it computes the executable's base
// name once and caches it. For example, "/opt/x/tool.bin" gives "tool", "a.b.c" gives "a.b", and
// ".rc" stays ".rc" because a dot at index 0 is kept.
LPCTSTR AfxGetAppName()
{
    if (g_app && g_app->m_pszAppName) return g_app->m_pszAppName;
    if (g_exeName.empty()) {
        // The buffer is zero-filled, so if the call writes nothing, p is empty.
        char buf[MAX_PATH] = {0};
        ::GetModuleFileName(nullptr, buf, sizeof buf);
        std::string p = buf;
        size_t slash = p.find_last_of("\\/");
        g_exeName = slash == std::string::npos ? p : p.substr(slash + 1);
        size_t dot = g_exeName.rfind('.');
        if (dot != std::string::npos && dot > 0) g_exeName.resize(dot);
    }
    return g_exeName.c_str();
}

void AfxEnableControlContainer(void*) {}
void AfxInitRichEdit() {}
BOOL AfxInitCommonControls() { return TRUE; }
void InitCommonControls() {}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

// Without a main window there is nothing to run a loop for. In both paths ExitInstance's value
// becomes the program's exit code.
int CWinApp::Run()
{
    if (!m_pMainWnd) return ExitInstance();
    RunMessageLoop();
    return ExitInstance();
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIcon(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(14)), lpszResourceName); }
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }
HICON CWinApp::LoadOEMIcon(UINT nIDIcon) const { return ::LoadIcon(nullptr, MAKEINTRESOURCE(nIDIcon)); }
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const { return ::LoadCursor(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(12)), lpszResourceName); }
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
HCURSOR CWinApp::LoadOEMCursor(UINT nIDCursor) const { return ::LoadCursor(nullptr, MAKEINTRESOURCE(nIDCursor)); }

// Help files are opened by the programs themselves through the shell; the old
// help engine has nothing to do (HELP_QUIT included).
void CWinApp::WinHelp(DWORD_PTR, UINT) {}
void CWinApp::OnHelp() { WinHelp(0, HELP_CONTENTS); }
void CWinApp::OnAppExit()
{
    // Sends WM_CLOSE at once, so the main window's own close handling decides whether the program
    // ends. Without a main window, nothing happens.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

// The prompt's resource ID is ignored.
int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) { return AfxMessageBox(lpszPrompt, nType); }

// A positive nCode begins a wait, a negative one ends one, and zero restores it. The count never
// drops below zero, so an extra end is ignored. Qt's override-cursor stack changes only when
// AppWaitCursorShows flips, so nested begins push once. For example, counts 0→1→2→1→0 set the
// cursor at the first step and restore it at the last.
void CWinApp::DoWaitCursor(int nCode)
{
    OnGui([&] {
        // What was begun before a message box or modal dialog came up shows again once it
        // has gone (ArrowWhileUserAnswers).
        const bool before = AppWaitCursorShows(m_nWaitCursorCount);
        if (nCode > 0) ++m_nWaitCursorCount;
        else if (nCode < 0 && m_nWaitCursorCount > 0) --m_nWaitCursorCount;
        const bool after = AppWaitCursorShows(m_nWaitCursorCount);
        if (!before && after) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else if (before && !after) {
            QApplication::restoreOverrideCursor();
        } else if (nCode == 0 && after) {
            // A restore while the cursor shows pushes and pops one wait cursor, leaving Qt's
            // override stack as deep as before.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            QApplication::restoreOverrideCursor();
        }
    });
}

// Like every wait cursor wrapper below, does nothing when there is no application object.
void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor()
{
    if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(0);
}

// Ties one begin/end pair to the object's lifetime.
CWaitCursor::CWaitCursor()
{
    if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(1);
}
CWaitCursor::~CWaitCursor()
{
    if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(-1);
}
void CWaitCursor::Restore()
{
    if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(0);
}

int AfxWinMain(int argc, char** argv)
{
    // Static because QApplication keeps a reference to argc for its whole life.
    static int s_argc = argc;
    EnsureApplication(&s_argc, argv);
    // The program's global CWinApp-derived object is constructed before main, so g_app is already
    // set here.
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "vafx: the program has no application object\n");
        return 1;
    }
    // The command line after the program name, as the program saw it on Windows.
    g_cmdLine.clear();
    // Arguments are joined with single spaces, and those containing a space are quoted. For
    // example, {"prog", "a b", "c"} gives `"a b" c`.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) g_cmdLine += ' ';
        std::string a = argv[i];
        if (a.find(' ') != std::string::npos) a = "\"" + a + "\"";
        g_cmdLine += a;
    }
    app->m_lpCmdLine = g_cmdLine.data();
    app->m_hInstance = AfxGetInstanceHandle();
    app->m_nThreadID = GetCurrentThreadId();
    AfxGetAppName();
    app->m_pszExeName = g_exeName.c_str();
    if (!app->m_pszAppName) {
        // The program's title: the string AFX_IDS_APP_TITLE when the program has it,
        // else the executable's name.
        CString title;
        // The title comes from the resource only when it loads and is not empty. Otherwise the
        // executable's name is used.
        g_appName = title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty() ? title.str() : g_exeName;
        app->m_pszAppName = g_appName.c_str();
    }
    int code = 0;
    try {
        // Short-circuits: InitInstance is not called when InitApplication fails. On either
        // failure, a main window that still exists is destroyed before ExitInstance.
        if (!app->InitApplication() || !app->InitInstance()) {
            if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->GetSafeHwnd())) app->m_pMainWnd->DestroyWindow();
            code = app->ExitInstance();
        } else {
            code = app->Run();
        }
    } catch (...) {
        ReportException(std::current_exception());
        code = 1;
    }
    return code;
}
