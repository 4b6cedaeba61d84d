// Picture buttons: the picture is drawn with its transparent colour masked out
// (the classic invert-and-mask blit), over the button face or over the parent's
// background.
#include "kits/buttonst.h"

namespace {
// Id of the timer that polls whether the cursor has left the button.
constexpr UINT_PTR kHoverTimer = 0x5354;
}

BEGIN_MESSAGE_MAP(CButtonST, CButton)
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

CButtonST::CButtonST() = default;

CButtonST::~CButtonST() { FreeBitmaps(); }

void CButtonST::FreeBitmaps()
{
    // Slots are set to null so the destructor and a later SetBitmaps do not delete a bitmap twice.
    for (HBITMAP& b : m_bitmap)
        if (b) {
            ::DeleteObject(b);
            b = nullptr;
        }
}

void CButtonST::PreSubclassWindow()
{
    // The type bits are cleared and BS_OWNERDRAW set so that DrawItem paints the button.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

BOOL CButtonST::SetBitmaps(UINT id, COLORREF transparent, UINT idOut, COLORREF transparentOut)
{
    // Earlier pictures are dropped first. Any failure below frees both slots, so the button is
    // left with no picture.
    FreeBitmaps();
    UINT ids[2] = {id, idOut};
    COLORREF keys[2] = {transparent, transparentOut};
    for (int i = 0; i < 2; ++i) {
        // An id of 0 leaves that slot empty. With slot 1 empty, the hover state keeps showing slot
        // 0.
        if (!ids[i]) continue;
        HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(ids[i]), RT_BITMAP);
        m_bitmap[i] = (HBITMAP)::LoadImage(module, MAKEINTRESOURCE(ids[i]), IMAGE_BITMAP, 0, 0, 0);
        if (!m_bitmap[i]) {
            FreeBitmaps();
            return FALSE;
        }
        BITMAP bm{};
        ::GetObject(m_bitmap[i], sizeof bm, &bm);
        m_size[i] = CSize(bm.bmWidth, bm.bmHeight);
        m_transparent[i] = keys[i];
    }
    // SetBitmaps may be called before the button has a window, so it repaints only when one
    // exists.
    if (GetSafeHwnd()) Invalidate();
    return TRUE;
}

void CButtonST::DrawTransparent(BOOL repaint)
{
    m_drawTransparent = TRUE;
    if (repaint && GetSafeHwnd()) Invalidate();
}

void CButtonST::SetFlat(BOOL flat, BOOL repaint)
{
    m_flat = flat;
    if (repaint && GetSafeHwnd()) Invalidate();
}

void CButtonST::SetAlign(int align, BOOL repaint)
{
    m_align = align;
    if (repaint && GetSafeHwnd()) Invalidate();
}

BOOL CButtonST::SetBtnCursor(UINT id)
{
    m_hCursor = id ? ::LoadCursor(AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_GROUP_CURSOR), MAKEINTRESOURCE(id)) : nullptr;
    // Returns FALSE only when a non-zero id fails to load; an id of 0 just clears the cursor.
    return id == 0 || m_hCursor != nullptr;
}

BOOL CButtonST::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Returning TRUE stops the default handler from setting the class cursor.
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

void CButtonST::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    // The first move over an enabled button starts hover. The timer then checks every 100 ms
    // whether the cursor has left, because no leave message is asked for.
    if (!m_hover && IsWindowEnabled()) {
        m_hover = true;
        SetTimer(kHoverTimer, 100, nullptr);
        Invalidate();
    }
}

void CButtonST::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHoverTimer) {
        CButton::OnTimer(nIDEvent);
        return;
    }
    CPoint pt;
    ::GetCursorPos(&pt);
    CRect r;
    GetWindowRect(&r);
    // Both the cursor and the window rectangle are in screen coordinates.
    if (!r.PtInRect(pt) || !IsWindowEnabled()) {
        m_hover = false;
        KillTimer(kHoverTimer);
        Invalidate();
    }
}

void CButtonST::DrawPicture(CDC* dc, const CRect& client, bool pressed)
{
    int which = m_hover && m_bitmap[1] ? 1 : 0;
    HBITMAP bmp = m_bitmap[which];
    if (!bmp) return;
    CSize size = m_size[which];
    CString caption;
    GetWindowText(caption);
    // The picture is centred when there is no caption. Example: a 100×30 client with a 16×16
    // bitmap gives x 42, y 7; with a caption and horizontal alignment, x becomes 3.
    int x = client.left + (client.Width() - size.cx) / 2;
    int y = client.top + (client.Height() - size.cy) / 2;
    if (!caption.IsEmpty()) {
        if (m_align == ST_ALIGN_VERT)
            y = client.top + 3;
        else if (m_align == ST_ALIGN_HORIZ)
            x = client.left + 3;
        else
            x = client.right - size.cx - 3;
    }
    // A pressed button draws the picture one pixel down and to the right.
    if (pressed) {
        ++x;
        ++y;
    }
    CDC src;
    src.CreateCompatibleDC(dc);
    HGDIOBJ oldSrc = src.SelectObject((HGDIOBJ)bmp);
    // The mask: white where the picture has its transparent colour.
    CBitmap mask;
    mask.CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
    CDC maskDC;
    maskDC.CreateCompatibleDC(dc);
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    COLORREF oldBk = src.SetBkColor(m_transparent[which]);
    // Copying colour to monochrome turns the pixels equal to src's background colour white and all
    // the others black.
    maskDC.BitBlt(0, 0, size.cx, size.cy, &src, 0, 0, SRCCOPY);
    src.SetBkColor(oldBk);
    // With black text and a white background, mask bit 0 becomes black and bit 1 becomes white in
    // the colour blit below.
    COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    COLORREF oldDcBk = dc->SetBkColor(RGB(255, 255, 255));
    // XOR, AND with the mask, XOR again. Where the mask is white, D ^ S ^ S = D and the background
    // stays; elsewhere the AND gives 0 and 0 ^ S = S, the picture.
    dc->BitBlt(x, y, size.cx, size.cy, &src, 0, 0, SRCINVERT);
    dc->BitBlt(x, y, size.cx, size.cy, &maskDC, 0, 0, SRCAND);
    dc->BitBlt(x, y, size.cx, size.cy, &src, 0, 0, SRCINVERT);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldDcBk);
    maskDC.SelectObject(oldMask);
    src.SelectObject(oldSrc);

    if (!caption.IsEmpty()) {
        // The caption takes the space the picture leaves: below it when vertical, right of it when
        // horizontal, left of it otherwise.
        CRect text = client;
        if (m_align == ST_ALIGN_VERT)
            text.top = y + size.cy;
        else if (m_align == ST_ALIGN_HORIZ)
            text.left = x + size.cx;
        else
            text.right = x;
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(IsWindowEnabled() ? ::GetSysColor(COLOR_BTNTEXT) : ::GetSysColor(COLOR_GRAYTEXT));
        dc->DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void CButtonST::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect client = lpDrawItemStruct->rcItem;
    bool pressed = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    CWnd* parent = GetParent();
    if (m_drawTransparent && parent) {
        // What the parent painted under the button.
        CRect inParent = client;
        // The button's client rectangle is converted into parent coordinates so the right part of
        // the parent's DC is copied.
        MapWindowPoints(parent, &inParent);
        CClientDC parentDC(parent);
        dc->BitBlt(client.left, client.top, client.Width(), client.Height(), &parentDC, inParent.left, inParent.top, SRCCOPY);
    } else {
        dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    }
    // A flat button gets a frame only while it is pressed.
    if (!m_flat || pressed)
        dc->DrawEdge(&client, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    DrawPicture(dc, client, pressed);
}
