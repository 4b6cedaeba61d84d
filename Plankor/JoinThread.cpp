/*
 * Runs the union-mode window on a thread of its own and relays messages between it and the main
 * window. InitInstance creates the dialog modelessly, makes it the thread's main window and shows
 * it. Merge and Split disable every button and post their request to the main window. The main
 * window reports back with WM_UNION_STATE thread messages, which OnUnionState turns into posts
 * that enable Merge or Split or mark the work done. OK asks whether to keep the result, while
 * Cancel and Close keep nothing; either way WM_UNION_END is posted, the window is destroyed and
 * PostNcDestroy deletes the object.
 */
#include "stdafx.h"
#include "JoinThread.h"
#include "Plankor.h"

BEGIN_MESSAGE_MAP(CJoinDialog, CDialog)
    ON_BN_CLICKED(IDC_JOIN_MERGE, &CJoinDialog::OnMerge)
    ON_BN_CLICKED(IDC_JOIN_SPLIT, &CJoinDialog::OnSplit)
    ON_MESSAGE(WM_UNION_ENABLE_MERGE, &CJoinDialog::OnEnableMerge)
    ON_MESSAGE(WM_UNION_DONE, &CJoinDialog::OnUnionDone)
    ON_MESSAGE(WM_UNION_ENABLE_SPLIT, &CJoinDialog::OnEnableSplit)
    ON_WM_SETCURSOR()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CJoinDialog::CJoinDialog(CWnd* pParent) : CDialog(CJoinDialog::IDD, pParent)
{
    // Calling Create in the constructor makes the dialog modeless. It is allocated with new and
    // freed by PostNcDestroy.
    Create(CJoinDialog::IDD, nullptr);
}

CJoinDialog::~CJoinDialog() = default;

void CJoinDialog::PostNcDestroy()
{
    delete this;
}

void CJoinDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_JOIN_SPLIT, m_btnSplit);
    DDX_Control(pDX, IDC_JOIN_MERGE, m_btnMerge);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
}

BOOL CJoinDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetShade(6, 1, 10, 0, 0);
    m_btnCancel.SetShade(6, 1, 10, 0, 0);
    m_btnMerge.SetShade(3, 1, 10, 10, RGB(49, 178, 74));
    m_btnSplit.SetShade(3, 1, 10, 10, RGB(49, 178, 74));
    // Merge, Split and OK stay disabled until the main window's state messages arrive. Cancel is
    // available from the start.
    m_btnMerge.EnableWindow(FALSE);
    m_btnSplit.EnableWindow(FALSE);
    m_btnOK.EnableWindow(FALSE);
    return TRUE;
}

void CJoinDialog::OnMerge()
{
    PostRequest(WM_UNION_MERGE);
}

void CJoinDialog::OnSplit()
{
    PostRequest(WM_UNION_SPLIT);
}

void CJoinDialog::PostRequest(UINT message)
{
    for (CWnd* b : {(CWnd*)&m_btnMerge, (CWnd*)&m_btnSplit, (CWnd*)&m_btnOK, (CWnd*)&m_btnCancel})
        b->EnableWindow(FALSE);
    PlankorApp()->m_bUnionSelection = 0;
    if (CWnd* main = AfxGetApp()->m_pMainWnd)
        main->PostMessage(message, 0, 0);
}

void CJoinDialog::EndSession(WPARAM keep)
{
    PlankorApp()->m_bUnionModeActive = 0;
    if (CWnd* main = AfxGetApp()->m_pMainWnd)
        main->PostMessage(WM_UNION_END, keep, 0);
    // The window is destroyed rather than hidden: the thread ends with it, and the next
    // session starts a thread and window of its own.
    DestroyWindow();
}

void CJoinDialog::OnOK()
{
    CString text, caption;
    text.LoadString(IDS_UNION_KEEP_QUESTION);
    caption.LoadString(IDS_CAPTION);
    EndSession(MessageBox(text, caption, MB_YESNO | MB_ICONWARNING) == IDYES ? 1 : 0);
}

void CJoinDialog::OnCancel()
{
    EndSession(0);
}

void CJoinDialog::OnClose()
{
    OnCancel();
}

BOOL CJoinDialog::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // While the app's m_bUnionBusy is 1, the window shows the wait cursor.
    if (PlankorApp()->m_bUnionBusy == 1) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

LRESULT CJoinDialog::OnEnableMerge(WPARAM wParam, LPARAM)
{
    // Any value other than 0 or 1 leaves the button as it is.
    if (wParam == 0 || wParam == 1)
        m_btnMerge.EnableWindow(wParam == 1);
    return 0;
}

LRESULT CJoinDialog::OnEnableSplit(WPARAM wParam, LPARAM)
{
    if (wParam == 0 || wParam == 1)
        m_btnSplit.EnableWindow(wParam == 1);
    return 0;
}

LRESULT CJoinDialog::OnUnionDone(WPARAM, LPARAM)
{
    m_btnOK.EnableWindow(TRUE);
    m_btnCancel.EnableWindow(TRUE);
    return 0;
}

IMPLEMENT_DYNCREATE(CJoinThread, CWinThread)

BEGIN_MESSAGE_MAP(CJoinThread, CWinThread)
    ON_THREAD_MESSAGE(WM_UNION_STATE, &CJoinThread::OnUnionState)
END_MESSAGE_MAP()

BOOL CJoinThread::InitInstance()
{
    // Locale changes made on this thread stay on this thread.
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    PlankorApp()->SetThreadLanguage();
    auto* dlg = new CJoinDialog(nullptr);
    m_pMainWnd = dlg;
    dlg->SetForegroundWindow();
    dlg->ShowWindow(SW_SHOW);
    return TRUE;
}

int CJoinThread::ExitInstance()
{
    return CWinThread::ExitInstance();
}

void CJoinThread::OnUnionState(WPARAM wParam, LPARAM)
{
    CWnd* window = m_pMainWnd;
    // A state that arrives after the window is gone is dropped.
    if (!window || !::IsWindow(window->GetSafeHwnd()))
        return;
    // Codes 0 and 1 disable or enable Merge, 3 and 4 do the same for Split, and 2 re-enables OK
    // and Cancel. Any other code is ignored.
    switch (wParam) {
    case 0: window->PostMessage(WM_UNION_ENABLE_MERGE, 0, 0); break;
    case 1: window->PostMessage(WM_UNION_ENABLE_MERGE, 1, 0); break;
    case 2: window->PostMessage(WM_UNION_DONE, 0, 0); break;
    case 3: window->PostMessage(WM_UNION_ENABLE_SPLIT, 0, 0); break;
    case 4: window->PostMessage(WM_UNION_ENABLE_SPLIT, 1, 0); break;
    default: break;
    }
}
