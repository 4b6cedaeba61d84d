/*
 * Paints an owner-drawn push button with an optional icon beside its caption. SetIcon and the
 * public fields hold the icon, its size and side, and the text colour and font, and DrawItem reads
 * them at each paint. DrawItem draws the face, strips the caption's first "&", lays out one or two
 * text lines beside the icon, shifts everything one pixel when pressed, draws text and icon greyed
 * or normal, then focus, sunken edge and mnemonic underline.
 */
#include "IconButton.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// Takes effect at the next paint; id 0 takes the icon out of the layout.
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
    // The lead byte gives the length: below 0x80 one byte, 0xC0 up two, 0xE0 up three, 0xF0 up
    // four, a continuation byte one. For 0xE4 with two bytes left the min gives 2, so Mid stays
    // inside the text.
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
    // Only the first "&" goes; after the delete its index points at the mnemonic character used in
    // step 11.
    const int mnemonic = caption.Find('&');
    if (mnemonic >= 0)
        caption.Delete(mnemonic, 1);

    // 3.-4. Where caption and icon go.
    int iconX = 0, iconY = 0;
    struct Line {
        CString text;
        CSize size;
        int x = 0, y = 0;
    };
    std::vector<Line> lines;
    if (caption.IsEmpty()) {
        iconX = (r.right - m_nIconWidth) / 2;
        iconY = (r.bottom - m_nIconHeight) / 2;
    } else {
        if (m_font.GetSafeHandle())
            pDC->SelectObject(&m_font);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(m_crText);
        // The icon is centred vertically, rounding up: a 30-pixel-high button with a 16-pixel icon
        // gives (30 - 16 + 1) / 2 = 7.
        iconY = (r.bottom - r.top - m_nIconHeight + 1) / 2;
        iconX = m_bIconRight ? r.right - m_nIconWidth - 6 : 6;
        // The caption is centred in the part of the button beside the icon. One too wide
        // for that part is broken at the blank nearest its middle, when the two lines fit
        // the button's height, so that it never runs into the icon.
        const int kGap = 4;
        // left and right bound the text area: in a 100-pixel button with a 32-pixel icon on the
        // left, iconX is 6, so text lies between 42 and 97.
        const int left = m_nIconId == 0 || m_bIconRight ? 3 : iconX + m_nIconWidth + kGap;
        const int right = m_nIconId == 0 || !m_bIconRight ? r.right - 3 : iconX - kGap;
        lines.push_back({caption, pDC->GetTextExtent(caption)});
        if (m_nIconId != 0 && lines[0].size.cx > right - left) {
            int best = -1;
            // Picks the blank nearest the middle, comparing 2 * i with the length to stay in
            // integers: in "Save all files" (14 characters) the blanks at 4 and 8 give 6 and 2, so
            // the break is at 8, giving "Save all" and "files".
            for (int i = 0; i < caption.GetLength(); ++i)
                if (caption[i] == ' ' && (best < 0 || std::abs(2 * i - caption.GetLength()) < std::abs(2 * best - caption.GetLength())))
                    best = i;
            // best > 0 skips a caption that starts with its only chosen blank; if the two lines
            // are taller than the button less 4 pixels, the single line is kept.
            if (best > 0) {
                Line first{caption.Left(best)}, second{caption.Mid(best + 1)};
                first.size = pDC->GetTextExtent(first.text);
                second.size = pDC->GetTextExtent(second.text);
                if (first.size.cy + second.size.cy <= r.Height() - 4)
                    lines = {first, second};
            }
        }
        int height = 0;
        for (const Line& l : lines)
            height += l.size.cy;
        int y = r.bottom / 2 - height / 2;
        for (Line& l : lines) {
            if (m_nIconId == 0)
                l.x = r.right / 2 - l.size.cx / 2;
            else if (m_bIconRight)
                l.x = (r.right - m_nIconWidth) / 2 - l.size.cx / 2;
            else
                l.x = (r.right - m_nIconWidth) / 2 - l.size.cx / 2 + m_nIconWidth;
            // Text that fits its area is clamped into it: in the example above, a 40-pixel line
            // centred at 66 - 20 = 46 stays at 46, within 42 to 57.
            if (m_nIconId != 0 && l.size.cx <= right - left)
                l.x = std::clamp(l.x, left, right - (int)l.size.cx);
            l.y = y;
            y += l.size.cy;
        }
    }

    // 5. The icon (a shared handle: not destroyed).
    HICON hIcon = nullptr;
    if (m_nIconId != 0) {
        HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(m_nIconId), RT_GROUP_ICON);
        hIcon = ::LoadIcon(hInst, MAKEINTRESOURCE(m_nIconId));
    }

    // 6. Pressed: one pixel right and down.
    if (selected) {
        for (Line& l : lines) {
            ++l.x;
            ++l.y;
        }
        ++iconX;
        ++iconY;
    }

    if (disabled) {
        // 7. Grey caption and grey icon.
        for (const Line& l : lines)
            pDC->DrawState(CPoint(l.x, l.y), l.size, (LPCTSTR)l.text, DST_PREFIXTEXT | DSS_DISABLED, TRUE, 0,
                           (HBRUSH) nullptr);
        if (hIcon) {
            // The grey look is drawn from a monochrome copy at the set size, which is owned here
            // and destroyed right after.
            HICON hMono = (HICON)::CopyImage(hIcon, IMAGE_ICON, m_nIconWidth, m_nIconHeight, LR_MONOCHROME);
            if (hMono) {
                pDC->DrawState(CPoint(iconX, iconY), CSize(m_nIconWidth, m_nIconHeight), hMono,
                               DST_ICON | DSS_DISABLED, (HBRUSH) nullptr);
                ::DestroyIcon(hMono);
            }
        }
    } else {
        // 8. Normal caption and icon.
        for (const Line& l : lines)
            pDC->TextOut(l.x, l.y, l.text);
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
    if (mnemonic >= 0 && mnemonic < caption.GetLength() && !disabled && !lines.empty()) {
        // On the line that holds it (a broken caption's second line starts after the blank).
        const bool second = lines.size() > 1 && mnemonic > lines[0].text.GetLength();
        const Line& line = lines[second ? 1 : 0];
        const int at = second ? mnemonic - lines[0].text.GetLength() - 1 : mnemonic;
        const int lw = at > 0 ? pDC->GetTextExtent(line.text.Left(at)).cx : 0;
        // The underline spans the whole multi-byte character and lies just below the line's text.
        const int cw = pDC->GetTextExtent(line.text.Mid(at, CharBytesAt(line.text, at))).cx;
        CPen pen(PS_SOLID, 1, m_crText);
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(line.x + lw, line.y + line.size.cy);
        pDC->LineTo(line.x + lw + cw, line.y + line.size.cy);
        pDC->SelectObject(pOld);
    }

    pDC->RestoreDC(saved);
}
