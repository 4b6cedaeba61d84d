// A static text turned into a link: coloured, underlined unless the owner gives it
// another font, another colour while the mouse is over it and once it has been
// used, a pointing-hand cursor, and a click hands its target (a web address or a
// "mailto:" address) to the shell. The About boxes of the set use it.
#pragma once

#include "vafx.h"

class CMyHyperLink : public CStatic {
public:
    CMyHyperLink();
    ~CMyHyperLink() override;

    void SetURL(CString url);
    void SetLinkColour(COLORREF colour);
    void SetHoverColour(COLORREF colour);
    void SetVisitedColour(COLORREF colour);
    void EnableTipText(BOOL enable);
    // TRUE lets the tip follow the link's address (the same switch as EnableTipText).
    void EnableTooltip(BOOL enable);
    // Sets the tip shown over the link, once tips are enabled; else does nothing.
    void SetTipText(LPCSTR text);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    enum { kToolId = 1001 };

    CString m_strURL;
    COLORREF m_crLinkColour;
    COLORREF m_crHoverColour;
    COLORREF m_crVisitedColour;
    BOOL m_bOverControl;
    BOOL m_bVisited;
    BOOL m_bTipText;
    HCURSOR m_hLinkCursor;
    CFont m_UnderlineFont;
    CToolTipCtrl m_ToolTip;

protected:
    void PreSubclassWindow() override;

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnClicked();
    DECLARE_MESSAGE_MAP()
};
