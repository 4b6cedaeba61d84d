#include "IconButton.h"

BEGIN_MESSAGE_MAP(CIconButton, CButton)
END_MESSAGE_MAP()

CIconButton::CIconButton()
    : m_nIconId(0),
      m_nIconWidth(::GetSystemMetrics(SM_CXICON)),
      m_nIconHeight(::GetSystemMetrics(SM_CYICON)),
      m_bIconRight(FALSE),
      m_crText(::GetSysColor(COLOR_BTNTEXT))
{
}

CIconButton::~CIconButton()
{
    m_font.DeleteObject();
}

void CIconButton::SetIcon(UINT id, int cx, int cy, BOOL iconRight)
{
    m_nIconId = id;
    m_nIconWidth = cx;
    m_nIconHeight = cy;
    m_bIconRight = iconRight;
}

namespace {

// Bytes of the UTF-8 character that starts at `text[pos]`.
int CharBytesAt(const CString& text, int pos)
{
    const unsigned char c = (unsigned char)text[pos];
    int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, text.GetLength() - pos);
}

} // namespace

void CIconButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect r = lpDrawItemStruct->rcItem;
    const UINT state = lpDrawItemStruct->itemState;
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool disabled = (state & ODS_DISABLED) != 0;
    const int saved = pDC->SaveDC();

    // 1. Face and frame.
    pDC->FillRect(&r, CBrush::FromHandle(::GetSysColorBrush(COLOR_BTNFACE)));
    pDC->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | (selected ? DFCS_PUSHED : 0));

    // 2. The caption without its first "&"; the character after it is the mnemonic.
    CString caption;
    GetWindowText(caption);
    const int mnemonic = caption.Find('&');
    if (mnemonic >= 0)
        caption.Delete(mnemonic, 1);

    // 3.-4. Where caption and icon go.
    int textX = 0, textY = 0, iconX = 0, iconY = 0;
    CSize text(0, 0);
    if (caption.IsEmpty()) {
        iconX = (r.right - m_nIconWidth) / 2;
        iconY = (r.bottom - m_nIconHeight) / 2;
    } else {
        if (m_font.GetSafeHandle())
            pDC->SelectObject(&m_font);
        text = pDC->GetTextExtent(caption);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(m_crText);
        textY = r.bottom / 2 - text.cy / 2;
        if (m_nIconId == 0)
            textX = r.right / 2 - text.cx / 2;
        else if (m_bIconRight)
            textX = (r.right - m_nIconWidth) / 2 - text.cx / 2;
        else
            textX = (r.right - m_nIconWidth) / 2 - text.cx / 2 + m_nIconWidth;
        iconY = (r.bottom - r.top - m_nIconHeight + 1) / 2;
        iconX = m_bIconRight ? r.right - m_nIconWidth - 6 : 6;
    }

    // 5. The icon (a shared handle: not destroyed).
    HICON hIcon = nullptr;
    if (m_nIconId != 0) {
        HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(m_nIconId), RT_GROUP_ICON);
        hIcon = ::LoadIcon(hInst, MAKEINTRESOURCE(m_nIconId));
    }

    // 6. Pressed: one pixel right and down.
    if (selected) {
        ++textX;
        ++textY;
        ++iconX;
        ++iconY;
    }

    if (disabled) {
        // 7. Grey caption and grey icon.
        if (!caption.IsEmpty())
            pDC->DrawState(CPoint(textX, textY), text, (LPCTSTR)caption, DST_PREFIXTEXT | DSS_DISABLED,
                           TRUE, 0, (HBRUSH) nullptr);
        if (hIcon) {
            HICON hMono = (HICON)::CopyImage(hIcon, IMAGE_ICON, m_nIconWidth, m_nIconHeight, LR_MONOCHROME);
            if (hMono) {
                pDC->DrawState(CPoint(iconX, iconY), CSize(m_nIconWidth, m_nIconHeight), hMono,
                               DST_ICON | DSS_DISABLED, (HBRUSH) nullptr);
                ::DestroyIcon(hMono);
            }
        }
    } else {
        // 8. Normal caption and icon.
        if (!caption.IsEmpty())
            pDC->TextOut(textX, textY, caption);
        if (hIcon)
            ::DrawIconEx(pDC->GetSafeHdc(), r.left + iconX, r.top + iconY, hIcon,
                         m_nIconWidth ? m_nIconWidth : 32, m_nIconHeight ? m_nIconHeight : 32, 0,
                         nullptr, DI_NORMAL);
    }

    // 9. Focus.
    if (state & ODS_FOCUS) {
        pDC->FrameRect(&r, CBrush::FromHandle(::GetSysColorBrush(COLOR_3DDKSHADOW)));
        CRect focus = r;
        focus.DeflateRect(4, 4);
        pDC->DrawFocusRect(&focus);
    }

    // 10. Pressed: a sunken edge.
    if (selected) {
        CPen dark(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
        CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        CPen* pOld = pDC->SelectObject(&dark);
        pDC->MoveTo(r.left, r.bottom - 1);
        pDC->LineTo(r.left, r.top);
        pDC->LineTo(r.right - 1, r.top);
        pDC->SelectObject(&light);
        pDC->LineTo(r.right - 1, r.bottom - 1);
        pDC->LineTo(r.left, r.bottom - 1);
        pDC->SelectObject(pOld);
    }

    // 11. The mnemonic's underline (enabled captions only).
    if (mnemonic >= 0 && mnemonic < caption.GetLength() && !disabled) {
        const int lw = mnemonic > 0 ? pDC->GetTextExtent(caption.Left(mnemonic)).cx : 0;
        const int cw = pDC->GetTextExtent(caption.Mid(mnemonic, CharBytesAt(caption, mnemonic))).cx;
        CPen pen(PS_SOLID, 1, m_crText);
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(textX + lw, textY + text.cy);
        pDC->LineTo(textX + lw + cw, textY + text.cy);
        pDC->SelectObject(pOld);
    }

    pDC->RestoreDC(saved);
}
