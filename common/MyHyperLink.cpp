/*
 * Turns a subclassed static control into a clickable link. PreSubclassWindow sets SS_NOTIFY so
 * clicks come back reflected to OnClicked, underlines the font and creates the tooltip that
 * PreTranslateMessage feeds. OnMouseMove tracks hovering through mouse capture, CtlColor picks the
 * text colour from the visited and hover flags, and OnClicked opens m_strURL through the shell and
 * marks the link visited.
 */
#include "MyHyperLink.h"

BEGIN_MESSAGE_MAP(CMyHyperLink, CStatic)
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(STN_CLICKED, &CMyHyperLink::OnClicked)
END_MESSAGE_MAP()

CMyHyperLink::CMyHyperLink()
    : m_crLinkColour(RGB(0, 0, 255)),
      m_crHoverColour(RGB(255, 0, 0)),
      m_crVisitedColour(RGB(5, 34, 143)),
      m_bOverControl(FALSE),
      m_bVisited(FALSE),
      m_bTipText(FALSE),
      m_hLinkCursor(nullptr)
{
}

CMyHyperLink::~CMyHyperLink() {}

void CMyHyperLink::SetURL(CString url) { m_strURL = url; }
void CMyHyperLink::SetLinkColour(COLORREF colour) { m_crLinkColour = colour; }
void CMyHyperLink::SetHoverColour(COLORREF colour) { m_crHoverColour = colour; }
void CMyHyperLink::SetVisitedColour(COLORREF colour) { m_crVisitedColour = colour; }
void CMyHyperLink::EnableTipText(BOOL enable) { m_bTipText = enable; }

void CMyHyperLink::EnableTooltip(BOOL enable) { EnableTipText(enable); }

void CMyHyperLink::SetTipText(LPCSTR text)
{
    if (m_bTipText)
        m_ToolTip.UpdateTipText(text, this, kToolId);
}

void CMyHyperLink::PreSubclassWindow()
{
    // Clicks reach the parent, and so come back here reflected.
    ModifyStyle(0, SS_NOTIFY);

    // The control's own font, underlined.
    CFont* font = GetFont();
    LOGFONT lf{};
    if (font != nullptr && font->GetLogFont(&lf) != 0) {
        lf.lfUnderline = TRUE;
        if (m_UnderlineFont.CreateFontIndirect(&lf))
            SetFont(&m_UnderlineFont, TRUE);
    }

    // The system's pointing-hand cursor.
    m_hLinkCursor = ::LoadCursor(nullptr, IDC_HAND);

    CStatic::PreSubclassWindow();

    m_ToolTip.Create(this, TTS_ALWAYSTIP);
    CRect rect;
    GetClientRect(&rect);
    // The tool covers the client rectangle with empty text under kToolId; SetTipText fills it in
    // later.
    m_ToolTip.AddTool(this, "", &rect, kToolId);
    m_ToolTip.ShowWindow(SW_HIDE);
}

BOOL CMyHyperLink::PreTranslateMessage(MSG* pMsg)
{
    m_ToolTip.RelayEvent(pMsg);
    return CStatic::PreTranslateMessage(pMsg);
}

void CMyHyperLink::OnMouseMove(UINT nFlags, CPoint point)
{
    CStatic::OnMouseMove(nFlags, point);
    // On first entry it captures the mouse so it still receives the move that leaves the client
    // area; that move clears the flag, releases capture and repaints.
    if (!m_bOverControl) {
        m_bOverControl = TRUE;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        SetCapture();
        return;
    }
    CRect rect;
    GetClientRect(&rect);
    if (!rect.PtInRect(point)) {
        m_bOverControl = FALSE;
        ::ReleaseCapture();
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

BOOL CMyHyperLink::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_hLinkCursor != nullptr)
        ::SetCursor(m_hLinkCursor);
    return TRUE;
}

HBRUSH CMyHyperLink::CtlColor(CDC* pDC, UINT)
{
    // Visited wins over hover, so a used link keeps its visited colour under the mouse; the null
    // brush leaves the parent's background showing.
    if (m_bVisited)
        pDC->SetTextColor(m_crVisitedColour);
    else if (m_bOverControl)
        pDC->SetTextColor(m_crHoverColour);
    else
        pDC->SetTextColor(m_crLinkColour);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CMyHyperLink::OnClicked()
{
    // Whether the shell could open the target is not shown to the user.
    ::ShellExecuteA(nullptr, "open", m_strURL, nullptr, nullptr, SW_SHOWMINIMIZED);
    m_bVisited = TRUE;
    // The repaint runs CtlColor again, which now picks the visited colour.
    Invalidate(TRUE);
}
