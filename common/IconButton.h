// An owner-drawn push button showing an icon beside its caption (or the icon alone),
// with its own pressed, disabled and focused looks. Its template gives it BS_OWNERDRAW.
#pragma once

#include "vafx.h"

class CIconButton : public CButton {
public:
    CIconButton();
    ~CIconButton() override;

    // Icon resource `id` (0: none) drawn at cx x cy, right or left of the caption.
    void SetIcon(UINT id, int cx, int cy, BOOL iconRight);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    UINT m_nIconId;
    int m_nIconWidth;
    int m_nIconHeight;
    BOOL m_bIconRight;
    COLORREF m_crText;
    CFont m_font;  // the caption's font when it holds one

protected:
    DECLARE_MESSAGE_MAP()
};
