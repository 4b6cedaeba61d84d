// Balloon tips: a rounded body with a stem toward the anchor, drawn in the
// tool-tip colours; the window is shaped as that outline (its region), so nothing
// around it shows on any desktop, and deletes itself when it is destroyed.
#include "kits/balloonhelp.h"

namespace {
// Timer id for the automatic close; OnTimer closes only on this id, and Close kills it.
constexpr UINT_PTR kCloseTimer = 1;
constexpr int kMargin = 8;
// Height of the strip kept for the stem at the top or bottom of the window; Body takes it off the
// client area.
constexpr int kStem = 14;
constexpr int kIcon = 16;
constexpr int kCloseSize = 14;
constexpr int kMaxTextWidth = 280;
}  // namespace

BEGIN_MESSAGE_MAP(CBalloonHelp, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

CBalloonHelp::CBalloonHelp() = default;
CBalloonHelp::~CBalloonHelp() = default;

// The balloon lives on the heap because a created window deletes itself in PostNcDestroy. When
// Create returns FALSE the object is deleted here instead.
void CBalloonHelp::LaunchBalloon(const CString& title, const CString& text, const CPoint& anchor, LPCTSTR icon,
                                 unsigned int options, CWnd* parent, const CString& url, unsigned int timeoutMs)
{
    auto* balloon = new CBalloonHelp;
    if (!balloon->Create(title, text, anchor, icon, options, parent, url, timeoutMs)) delete balloon;
}

BOOL CBalloonHelp::Create(const CString& title, const CString& text, const CPoint& anchor, LPCTSTR icon,
                          unsigned int options, CWnd* parent, const CString& url, unsigned int timeoutMs)
{
    m_title = title;
    m_text = text;
    m_url = url;
    m_anchor = anchor;
    m_options = options;
    // LoadIcon with a null instance loads a predefined system icon. With no icon, m_icon stays
    // null, and the head is neither widened nor drawn with one.
    m_icon = icon ? ::LoadIcon(nullptr, icon) : nullptr;
    // A negative height asks for a character height of 12 logical units.
    m_titleFont.CreateFont(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    m_textFont.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");

    // The body's size from its texts.
    CDC measure;
    // A memory DC compatible with the screen, used only to measure the texts.
    measure.CreateCompatibleDC(nullptr);
    CFont* old = measure.SelectObject(&m_titleFont);
    CRect titleRect(0, 0, kMaxTextWidth, 0);
    // DT_CALCRECT only measures and does not draw. A single line wider than kMaxTextWidth pushes
    // the right edge past 280, while the word-broken text below wraps at that width.
    measure.DrawText(m_title, &titleRect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    measure.SelectObject(&m_textFont);
    CRect textRect(0, 0, kMaxTextWidth, 0);
    measure.DrawText(m_text, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    measure.SelectObject(old);
    // Example: an icon, a title 100 wide and a close box give 22 + 100 + 22 = 144.
    int headWidth = (m_icon ? kIcon + 6 : 0) + titleRect.Width() + ((options & unSHOW_CLOSE_BUTTON) ? kCloseSize + 8 : 0);
    int headHeight = std::max<int>(titleRect.Height(), m_icon ? kIcon : 0);
    int width = std::max<int>(headWidth, textRect.Width()) + 2 * kMargin;
    // Continuing the example with a title 15 high and a text 200×45: the head height is 16, the
    // width is max(144, 200) + 16 = 216, and the height is 16 + 6 + 45 + 16 + 14 = 97.
    int height = headHeight + 6 + textRect.Height() + 2 * kMargin + kStem;

    // Below the anchor unless that leaves the screen; the tip 20 pixels in from the left.
    int screenH = ::GetSystemMetrics(SM_CYSCREEN);
    // The balloon goes above only when below does not fit and above does; when neither fits it
    // stays below. Example: anchor y 700 on a 768 screen with height 97 gives 797 > 768 and 603 ≥
    // 0, so it goes above.
    m_stemDown = anchor.y + height > screenH && anchor.y - height >= 0;
    // The window starts 20 pixels left of the anchor so that the stem's tip, at client x 20, lands
    // on the anchor.
    CRect r(anchor.x - 20, m_stemDown ? anchor.y - height : anchor.y, anchor.x - 20 + width,
            m_stemDown ? anchor.y : anchor.y + height);
    // WS_EX_TOOLWINDOW keeps the balloon off the taskbar.
    DWORD ex = WS_EX_TOOLWINDOW | ((options & unSHOW_TOPMOST) ? WS_EX_TOPMOST : 0);
    if (!CreateEx(ex, nullptr, m_title, WS_POPUP, r, parent, 0)) return FALSE;
    CRgn shape;
    // MakeOutline reads the client rectangle, so it can only run after CreateEx.
    MakeOutline(shape);
    // Detach keeps the CRgn destructor from deleting a region the system now owns.
    SetWindowRgn((HRGN)shape.Detach(), FALSE);  // the window owns it now
    // The balloon is shown without taking activation from the current window.
    ShowWindow(SW_SHOWNOACTIVATE);
    // With timeoutMs 0 no timer is set, and only a click closes the balloon.
    if (timeoutMs) SetTimer(kCloseTimer, timeoutMs, nullptr);
    return TRUE;
}

// This runs after the window's last message and frees the heap object that LaunchBalloon made.
void CBalloonHelp::PostNcDestroy() { delete this; }

CRect CBalloonHelp::Body() const
{
    CRect body;
    GetClientRect(&body);
    // Example: a 216×97 client with the stem down gives a body from 0 to 83.
    if (m_stemDown)
        body.bottom -= kStem;
    else
        body.top += kStem;
    return body;
}

void CBalloonHelp::MakeOutline(CRgn& outline) const
{
    CRect client;
    GetClientRect(&client);
    const CRect body = Body();
    // The stem's base reaches a pixel into the body, so the two are one area.
    POINT stem[3];
    if (m_stemDown) {
        // The base runs from x 14 to x 34 and the tip is at x 20, the anchor's offset in Create.
        stem[0] = {14, body.bottom - 1};
        stem[1] = {20, client.bottom};
        stem[2] = {34, body.bottom - 1};
    } else {
        stem[0] = {14, body.top + 1};
        stem[1] = {20, client.top};
        stem[2] = {34, body.top + 1};
    }
    CRgn round, tip;
    round.CreateRoundRectRgn(body.left, body.top, body.right, body.bottom, 12, 12);
    tip.CreatePolygonRgn(stem, 3, ALTERNATE);
    // CombineRgn needs an existing destination region, so an empty one is made first.
    outline.CreateRectRgn(0, 0, 0, 0);
    outline.CombineRgn(&round, &tip, RGN_OR);
}

CRect CBalloonHelp::CloseBox() const
{
    CRect client;
    GetClientRect(&client);
    // This equals the body's top plus kMargin, because the client top is 0. Example: a client
    // right edge of 216 gives a box from 194 to 208.
    int top = (m_stemDown ? 0 : kStem) + kMargin;
    return CRect(client.right - kMargin - kCloseSize, top, client.right - kMargin, top + kCloseSize);
}

void CBalloonHelp::OnPaint()
{
    CPaintDC dc(this);
    const COLORREF ink = ::GetSysColor(COLOR_INFOTEXT);
    // The outline's area in the tool-tip colour, framed along the window's shape.
    CRgn outline;
    // The same shape given to SetWindowRgn is rebuilt here to fill and frame it in client
    // coordinates.
    MakeOutline(outline);
    CBrush fill, frame;
    fill.CreateSolidBrush(::GetSysColor(COLOR_INFOBK));
    frame.CreateSolidBrush(ink);
    dc.FillRgn(&outline, &fill);
    dc.FrameRgn(&outline, &frame, 1, 1);
    const CRect body = Body();

    int x = body.left + kMargin;
    int y = body.top + kMargin;
    if (m_icon) {
        ::DrawIconEx(dc.GetSafeHdc(), x, y, m_icon, kIcon, kIcon, 0, nullptr, DI_NORMAL);
        x += kIcon + 6;
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(ink);
    CFont* oldFont = dc.SelectObject(&m_titleFont);
    // The title is centred in a band kIcon + 2 high; DT_VCENTER takes effect because of
    // DT_SINGLELINE.
    CRect titleRect(x, y, body.right - kMargin, y + kIcon + 2);
    dc.DrawText(m_title, &titleRect, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    dc.SelectObject(&m_textFont);
    CRect textRect(body.left + kMargin, y + kIcon + 6, body.right - kMargin, body.bottom - kMargin);
    dc.DrawText(m_text, &textRect, DT_WORDBREAK | DT_NOPREFIX);
    dc.SelectObject(oldFont);
    if (m_options & unSHOW_CLOSE_BUTTON) {
        CRect box = CloseBox();
        CPen cross;
        cross.CreatePen(PS_SOLID, 2, ink);
        CPen* o = dc.SelectObject(&cross);
        // The two strokes of the cross stop 3 pixels inside the box.
        dc.MoveTo(box.left + 3, box.top + 3);
        dc.LineTo(box.right - 3, box.bottom - 3);
        dc.MoveTo(box.right - 3, box.top + 3);
        dc.LineTo(box.left + 3, box.bottom - 3);
        dc.SelectObject(o);
    }
}

// DestroyWindow leads to PostNcDestroy deleting this object, so callers return at once after
// Close.
void CBalloonHelp::Close()
{
    KillTimer(kCloseTimer);
    DestroyWindow();
}

void CBalloonHelp::OnLButtonDown(UINT, CPoint point)
{
    // The point is in client coordinates, like CloseBox. A click in the box closes the balloon
    // whatever the close options are.
    if ((m_options & unSHOW_CLOSE_BUTTON) && CloseBox().PtInRect(point)) {
        Close();
        return;
    }
    if (m_options & unCLOSE_ON_LBUTTON_DOWN) Close();
}

void CBalloonHelp::OnLButtonUp(UINT, CPoint)
{
    // With a URL, any left click opens it through the shell and closes the balloon, whatever the
    // options.
    if (!m_url.IsEmpty()) {
        ::ShellExecute(nullptr, "open", m_url, nullptr, nullptr, SW_SHOWNORMAL);
        Close();
        return;
    }
    if (m_options & unCLOSE_ON_LBUTTON_UP) Close();
}

void CBalloonHelp::OnRButtonUp(UINT, CPoint)
{
    if (m_options & unCLOSE_ON_RBUTTON_UP) Close();
}

void CBalloonHelp::OnTimer(UINT_PTR nIDEvent)
{
    // Other timer ids go on to the base class.
    if (nIDEvent == kCloseTimer)
        Close();
    else
        CWnd::OnTimer(nIDEvent);
}
