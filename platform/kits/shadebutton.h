// Shaded buttons: push buttons and push-like check boxes that draw their own
// shaded face (gradients with a fine grain), an optional icon beside the caption,
// and their hover, pressed, checked, focused and disabled looks.
#pragma once

#include "ui/wnd/wnd.h"

class CxShadeButton : public CButton {
public:
    // Shade types of SetShade.
    enum {
        SHS_NOISE = 0,      // plain face with grain only
        SHS_SOFTBUMP = 1,   // soft light in the middle, darker toward the edges
        SHS_HARDBUMP = 2,   // a sharper light spot in the middle
        SHS_HSHADE = 3,     // light at the top, darker toward the bottom
        SHS_VSHADE = 4,     // light at the left, darker toward the right
        SHS_DIAGSHADE = 5,  // light at the top-left corner
        SHS_METAL = 6,      // brushed metal: fine horizontal streaks
        SHS_VBUMP = 7,      // light column in the middle
        SHS_HBUMP = 8,      // light band across the middle
    };

    CxShadeButton();
    ~CxShadeButton() override;

    // shadeID: one of the types above; granularity: amplitude of the grain
    // (0 = smooth); highlight: how much lighter the face turns under the mouse;
    // coloring: percentage of `color` mixed into the button-face colour.
    void SetShade(UINT shadeID = SHS_SOFTBUMP, BYTE granularity = 8, BYTE highlight = 10, BYTE coloring = 0,
                  COLORREF color = 0);
    // Icon beside the caption: `normal` at rest, `pressed` while pressed or checked
    // (NULL: the normal one); `align` BS_LEFT, BS_RIGHT or BS_CENTER (icon alone or above
    // the caption). The button does not own the icons.
    void SetIcon(HICON normal, HICON pressed = nullptr, UINT align = BS_CENTER);
    // The same with icon resources of the program, loaded at their own size.
    void SetIcon(UINT normalId, UINT align = BS_CENTER, UINT pressedId = 0);
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }

    // A push-like check box (BS_CHECKBOX or BS_AUTOCHECKBOX with BS_PUSHLIKE in the
    // template) keeps its check state in the control; checked, it looks pressed and
    // shows the pressed icon. An automatic one toggles on every click.
    void SetCheck(int check);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    void FreeFaces();
    void MakeFaces(int width, int height);
    void SetHover(bool hover);

    UINT m_shade = SHS_SOFTBUMP;
    int m_granularity = 8;
    int m_highlight = 10;
    int m_coloring = 0;
    COLORREF m_color = 0;
    COLORREF m_textColor;
    HICON m_iconNormal = nullptr;
    HICON m_iconPressed = nullptr;
    UINT m_iconAlign = BS_CENTER;
    bool m_checkBox = false;   // a push-like check box made owner-drawn
    bool m_autoCheck = false;  // ... that toggles by itself
    bool m_hover = false;
    // Faces for the current size: normal, hover, pressed, disabled.
    HBITMAP m_faces[4] = {nullptr, nullptr, nullptr, nullptr};
    CSize m_faceSize;
};
