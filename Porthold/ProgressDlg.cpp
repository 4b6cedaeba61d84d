// The progress window of the library's long operations: an animation, two lines of
// text, a bar, the percentage in the caption and "Annulla", which sets the
// operation's cancel event.
#include "PortholdImpl.h"

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void PumpMessages()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

CProgressDlg::CProgressDlg() = default;

CProgressDlg::~CProgressDlg()
{
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CProgressDlg::Create(CWnd* pParent, HANDLE cancelEvent)
{
    m_hCancel = cancelEvent;
    m_bAlive = CDialog::Create(IDD_PROGRESS, pParent) != FALSE;
    return m_bAlive ? TRUE : FALSE;
}

void CProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_ANIMATE, m_animate);
    DDX_Control(pDX, IDC_PROGRESS_BAR, m_progress);
}

BOOL CProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_progress.SetRange32(m_nLower, m_nUpper);
    m_progress.SetStep(m_nStep);
    m_progress.SetPos(m_nLower);
    if (m_animate.Open((UINT)m_nAnimationId)) m_animate.Play(0, (UINT)-1, (UINT)-1);
    return TRUE;
}

void CProgressDlg::OnDestroy()
{
    if (m_animate.GetSafeHwnd()) m_animate.Stop();
    CDialog::OnDestroy();
}

void CProgressDlg::PostNcDestroy() { m_bAlive = false; }

// Enter does nothing: the window stays until the operation ends.
void CProgressDlg::OnOK() {}

BOOL CProgressDlg::PreTranslateMessage(MSG* pMsg)
{
    // Not even through the default button: only a click or Escape cancels.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// "Annulla" and Escape ask the operation to stop; it closes the window itself.
void CProgressDlg::OnCancel()
{
    m_bCancelled = TRUE;
    if (m_hCancel) ::SetEvent(m_hCancel);
}

void CProgressDlg::SetLine1(const char* text)
{
    if (m_bAlive) SetDlgItemText(IDC_PROGRESS_LINE1, text);
}

void CProgressDlg::SetLine2(const char* text)
{
    if (m_bAlive) SetDlgItemText(IDC_PROGRESS_LINE2, text);
}

void CProgressDlg::SetTitle(const char* text) { m_strTitle = text; }

void CProgressDlg::SetRange(int upper)
{
    m_nLower = 0;
    m_nUpper = upper;
}

void CProgressDlg::PumpMessages() { ::PumpMessages(); }

void CProgressDlg::SetPos(int position)
{
    PumpMessages();
    if (!m_bAlive || m_nUpper == 0) return;
    int percent = (int)((long long)(position - m_nLower) * 100 / (m_nUpper - m_nLower));
    if (percent != 100) percent %= 100;
    m_progress.SetPos(percent);
    CString caption;
    caption.Format("%d%c %s", percent, '%', (const char*)m_strTitle);
    CString current;
    GetWindowText(current);
    if (current != caption) SetWindowText(caption);
}
