// The element dialog of a heading line, of the receipt (HeaderInt) or of the invoice
// (Header2): its text, style flags and size factors.
#pragma once

#include "ElementDialog.h"
#include "elemdlg2_res.h"

class CHeaderIntModifier : public CElementDialog {
public:
    explicit CHeaderIntModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_HEADERINT_MODIFIER };

    int m_bInvoice = 0;  // 1: an invoice heading line (1 to 9), 0: a receipt heading line (1 to 6)

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DefineFields() override;
    void InitOwnFields() override;
    BOOL CheckFields() override;
    BOOL OwnFieldsChanged() override;
    void WriteOwnFields() override;
    afx_msg void OnChars42();
    DECLARE_MESSAGE_MAP()

    CxShadeButton m_chkItalic, m_chkBold, m_chkChars42;
    CComboBox m_cbHeight, m_cbWidth;
    int m_nStartHeight = -1, m_nStartWidth = -1;
};
