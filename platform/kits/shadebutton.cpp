/*
 * Draws an owner-drawn push button or check box on a shaded face. Four face bitmaps (normal,
 * hover, pressed, disabled) are rendered pixel by pixel from a light pattern, a base colour and
 * grain. They are cached until the size changes or SetShade frees them. DrawItem picks a face from
 * the item state, the check and the hover flag, then draws frame, bevel, icon, caption and focus
 * rectangle over it. Hover is set on mouse moves and cleared by a 100 ms timer that polls the
 * cursor. PreSubclassWindow makes the control owner-drawn and records whether it is a check box,
 * which OnClicked toggles for the automatic kind.
 */
#include "kits/shadebutton.h"

#include "ui/gdi/gdiqt.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT_PTR kHoverTimer = 0x5348;  // polls whether the mouse is still over the button
constexpr double kPi = 3.14159265358979323846;

enum Face { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

COLORREF Mix(COLORREF a, COLORREF b, int percentB)
{
    percentB = std::clamp(percentB, 0, 100);
    // A rounded weighted average per channel: 100 toward 200 at 60 gives (100*40 + 200*60 + 50) /
    // 100 = 160.
    auto m = [&](int x, int y) { return (x * (100 - percentB) + y * percentB + 50) / 100; };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

// A repeatable grain value in [-amp, amp] for a pixel.
int Grain(int x, int y, int amp)
{
    if (amp <= 0)
        return 0;
    // A hash of the coordinates, so a pixel gets the same grain on every render.
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The remainder lies in 0..2*amp and is shifted down: amp 3 gives -3..3.
    return (int)(h % (uint32_t)(2 * amp + 1)) - amp;
}

// Light of the face at (u, v) in [0, 1] x [0, 1]: -1 (dark) .. 1 (light).
double Light(UINT type, double u, double v, int y)
{
    // u and v are mapped to -1..1 around the centre, so the bumps peak mid-face.
    const double cu = (u - 0.5) * 2, cv = (v - 0.5) * 2;
    switch (type) {
    // The centre gives 1 and a corner gives 1 - sqrt(2/2)*2 = -1.
    case CxShadeButton::SHS_SOFTBUMP: return 1 - std::sqrt((cu * cu + cv * cv) / 2) * 2;
    case CxShadeButton::SHS_HARDBUMP: return std::pow(std::cos(cu * kPi / 2) * std::cos(cv * kPi / 2), 3) * 2 - 1;
    case CxShadeButton::SHS_HSHADE: return 1 - 2 * v;
    case CxShadeButton::SHS_VSHADE: return 1 - 2 * u;
    case CxShadeButton::SHS_DIAGSHADE: return 1 - (u + v);
    // The grain depends only on the row, so each row is one streak across the width.
    case CxShadeButton::SHS_METAL: return 0.5 * (1 - 2 * v) + 0.5 * Grain(7, y, 100) / 100.0;
    case CxShadeButton::SHS_VBUMP: return std::cos(cu * kPi / 2) * 2 - 1;
    case CxShadeButton::SHS_HBUMP: return std::cos(cv * kPi / 2) * 2 - 1;
    default: return 0;
    }
}

// The light, scaled to ±28, plus the face's shift and the grain, is added to every channel and
// clamped to 0..255. Pressed flips the light and darkens by 12. Hover brightens by twice the
// highlight. Disabled first mixes the base 60% toward the system button face.
QImage RenderFace(int w, int h, UINT type, int granularity, int highlight, COLORREF base, Face face)
{
    QImage img(w, h, QImage::Format_RGB32);
    const double amplitude = 56;
    const COLORREF faceColor = GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        // A one-pixel size takes 0.5 and avoids dividing by zero.
        double v = h > 1 ? (double)y / (h - 1) : 0.5;
        for (int x = 0; x < w; ++x) {
            double u = w > 1 ? (double)x / (w - 1) : 0.5;
            double f = Light(type, u, v, y);
            int shift = 0;
            if (face == kPressed)
                f = -f, shift = -12;
            else if (face == kHover)
                shift = highlight * 2;
            int delta = (int)std::lround(f * amplitude / 2) + shift + Grain(x, y, granularity);
            COLORREF c = base;
            if (face == kDisabled)
                c = Mix(base, faceColor, 60);
            auto ch = [&](int v) { return std::clamp(v + delta, 0, 255); };
            row[x] = qRgb(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
        }
    }
    return img;
}

CSize IconSize(HICON icon)
{
    ICONINFO ii{};
    // GetIconInfo hands back bitmaps the caller deletes, so both are freed once measured.
    if (!icon || !GetIconInfo(icon, &ii))
        return CSize(0, 0);
    BITMAP bm{};
    GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        DeleteObject(ii.hbmMask);
    // A monochrome icon's mask stacks two masks, so its height is halved.
    return CSize(bm.bmWidth, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
}

} // namespace

BEGIN_MESSAGE_MAP(CxShadeButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CxShadeButton::OnClicked)
END_MESSAGE_MAP()

CxShadeButton::CxShadeButton() : m_textColor(GetSysColor(COLOR_BTNTEXT)) {}

CxShadeButton::~CxShadeButton() { FreeFaces(); }

void CxShadeButton::FreeFaces()
{
    for (HBITMAP& b : m_faces) {
        if (b)
            DeleteObject(b);
        b = nullptr;
    }
    // A zero size makes the next DrawItem render the faces again.
    m_faceSize = CSize(0, 0);
}

void CxShadeButton::MakeFaces(int width, int height)
{
    FreeFaces();
    if (width <= 0 || height <= 0)
        return;
    // m_coloring is the percentage of m_color mixed into the system face colour.
    COLORREF base = Mix(GetSysColor(COLOR_BTNFACE), m_color, m_coloring);
    for (int f = 0; f < 4; ++f)
        m_faces[f] = vafx::BitmapFromImage(
            RenderFace(width, height, m_shade, m_granularity, m_highlight, base, static_cast<Face>(f)));
    m_faceSize = CSize(width, height);
}

void CxShadeButton::SetShade(UINT shadeID, BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color)
{
    m_shade = shadeID;
    m_granularity = granularity;
    m_highlight = highlight;
    m_coloring = coloring;
    m_color = color;
    // The faces are rebuilt at the next draw with the new settings.
    FreeFaces();
    if (GetSafeHwnd())
        Invalidate();
}

void CxShadeButton::SetIcon(HICON normal, HICON pressed, UINT align)
{
    m_iconNormal = normal;
    m_iconPressed = pressed;
    m_iconAlign = align;
    if (GetSafeHwnd())
        Invalidate();
}

void CxShadeButton::SetIcon(UINT normalId, UINT align, UINT pressedId)
{
    HINSTANCE inst = AfxFindResourceHandle(MAKEINTRESOURCE(normalId), RT_GROUP_ICON);
    // Icons loaded with LR_SHARED belong to the system, and the button never destroys them.
    HICON normal = normalId ? (HICON)LoadImage(inst, MAKEINTRESOURCE(normalId), IMAGE_ICON, 0, 0, LR_SHARED) : nullptr;
    HICON pressed = pressedId ? (HICON)LoadImage(AfxFindResourceHandle(MAKEINTRESOURCE(pressedId), RT_GROUP_ICON),
                                                 MAKEINTRESOURCE(pressedId), IMAGE_ICON, 0, 0, LR_SHARED)
                              : nullptr;
    SetIcon(normal, pressed, align);
}

COLORREF CxShadeButton::SetTextColor(COLORREF color)
{
    COLORREF old = m_textColor;
    m_textColor = color;
    if (GetSafeHwnd())
        Invalidate();
    return old;
}

void CxShadeButton::SetCheck(int check)
{
    CButton::SetCheck(check);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

BOOL CxShadeButton::OnClicked()
{
    // An automatic check box toggles; the parent still gets the click.
    if (m_autoCheck)
        SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    return FALSE;
}

void CxShadeButton::PreSubclassWindow()
{
    // The button draws itself; a check box keeps its state in the control.
    UINT type = GetStyle() & BS_TYPEMASK;
    m_checkBox = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
    m_autoCheck = type == BS_AUTOCHECKBOX;
    // An owner-drawn button no longer toggles a check box itself, which is why the automatic kind
    // is recorded for OnClicked.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

void CxShadeButton::SetHover(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    // The timer runs only while hovering; leaving the button is found by polling.
    if (hover)
        SetTimer(kHoverTimer, 100, nullptr);
    else
        KillTimer(kHoverTimer);
    Invalidate(FALSE);
}

void CxShadeButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    if (IsWindowEnabled())
        SetHover(true);
}

void CxShadeButton::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHoverTimer) {
        CButton::OnTimer(nIDEvent);
        return;
    }
    CPoint pt;
    GetCursorPos(&pt);
    CRect r;
    GetWindowRect(&r);
    // Leaving the window or becoming disabled both end the hover.
    if (!r.PtInRect(pt) || !IsWindowEnabled())
        SetHover(false);
}

void CxShadeButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (!dc)
        return;
    CRect r(dis->rcItem);
    const UINT state = dis->itemState;
    const bool disabled = (state & ODS_DISABLED) != 0;
    const bool pressed = (state & ODS_SELECTED) || (m_checkBox && GetCheck() == BST_CHECKED);
    // Faces are rendered on the first draw and again after a resize.
    if (m_faceSize != r.Size() || !m_faces[0])
        MakeFaces(r.Width(), r.Height());

    // Face.
    Face face = disabled ? kDisabled : pressed ? kPressed : (m_hover && m_highlight > 0) ? kHover : kNormal;
    // Disabled wins over pressed, a checked check box draws pressed, and hover shows only with a
    // nonzero highlight.
    CDC mem;
    if (m_faces[face] && mem.CreateCompatibleDC(dc)) {
        HGDIOBJ old = mem.SelectObject((HGDIOBJ)m_faces[face]);
        dc->BitBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    }

    // Frame: a dark outline and a one-pixel bevel inside it.
    const COLORREF base = Mix(GetSysColor(COLOR_BTNFACE), m_color, m_coloring);
    const COLORREF outline = Mix(base, RGB(0, 0, 0), disabled ? 35 : 60);
    const COLORREF light = Mix(base, RGB(255, 255, 255), 70), dark = Mix(base, RGB(0, 0, 0), 30);
    CBrush outlineBrush(outline);
    dc->FrameRect(&r, &outlineBrush);
    CRect bevel = r;
    bevel.DeflateRect(1, 1);
    // Draw3dRect fills with the background colour, so that colour is restored afterwards.
    COLORREF bk = dc->GetBkColor();
    if (pressed)
        dc->Draw3dRect(&bevel, dark, light);
    else
        dc->Draw3dRect(&bevel, light, dark);
    dc->SetBkColor(bk);

    // Contents: icon and caption, one pixel further right and down while pressed.
    CRect content = r;
    content.DeflateRect(4, 4);
    if (pressed)
        content.OffsetRect(1, 1);
    HICON icon = pressed && m_iconPressed ? m_iconPressed : m_iconNormal;
    CString text;
    GetWindowText(text);
    CSize is = IconSize(icon);
    CRect textRect = content;
    if (icon) {
        CPoint at;
        // Left or right puts the icon beside the text with a 4-pixel gap. Otherwise the icon is
        // centred, alone or above the text with a 2-pixel gap.
        if (m_iconAlign == BS_LEFT || m_iconAlign == BS_RIGHT) {
            at.y = content.top + (content.Height() - is.cy) / 2;
            if (m_iconAlign == BS_LEFT) {
                at.x = content.left;
                textRect.left += is.cx + 4;
            } else {
                at.x = content.right - is.cx;
                textRect.right -= is.cx + 4;
            }
        } else if (text.IsEmpty()) {
            at = CPoint(content.left + (content.Width() - is.cx) / 2, content.top + (content.Height() - is.cy) / 2);
        } else {
            at = CPoint(content.left + (content.Width() - is.cx) / 2, content.top);
            textRect.top += is.cy + 2;
        }
        if (disabled) {
            // A temporary monochrome copy is drawn embossed and destroyed; the original is used if
            // the copy fails.
            HICON grey = (HICON)CopyImage(icon, IMAGE_ICON, is.cx, is.cy, LR_MONOCHROME);
            dc->DrawState(at, is, grey ? grey : icon, DST_ICON | DSS_DISABLED, (HBRUSH) nullptr);
            if (grey)
                DestroyIcon(grey);
        } else {
            DrawIconEx(dc->GetSafeHdc(), at.x, at.y, icon, is.cx, is.cy, 0, nullptr, DI_NORMAL);
        }
    }
    if (!text.IsEmpty()) {
        CFont* font = GetFont();
        CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
        int oldMode = dc->SetBkMode(TRANSPARENT);
        COLORREF oldColor = dc->GetTextColor();
        UINT fmt = DT_CENTER | DT_WORDBREAK;
        CRect calc = textRect;
        // The wrapped height centres the block: a 40-pixel rectangle with 16-pixel text starts 12
        // pixels down.
        int th = dc->DrawText(text, &calc, fmt | DT_CALCRECT);
        CRect place = textRect;
        place.top = textRect.top + (textRect.Height() - th) / 2;
        place.bottom = place.top + th;
        if (disabled) {
            // A light copy one pixel down and right under the shadow text gives the etched
            // disabled look.
            CRect lit = place;
            lit.OffsetRect(1, 1);
            dc->SetTextColor(GetSysColor(COLOR_3DHILIGHT));
            dc->DrawText(text, &lit, fmt);
            dc->SetTextColor(GetSysColor(COLOR_3DSHADOW));
        } else {
            dc->SetTextColor(m_textColor);
        }
        dc->DrawText(text, &place, fmt);
        dc->SetTextColor(oldColor);
        dc->SetBkMode(oldMode);
        if (oldFont)
            dc->SelectObject(oldFont);
    }

    if ((state & ODS_FOCUS) && !disabled) {
        CRect f = r;
        // The focus rectangle sits inside the outline and bevel.
        f.DeflateRect(3, 3);
        dc->DrawFocusRect(&f);
    }
}
