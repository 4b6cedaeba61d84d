// The rotary key setting: which of the functions 0 to 5 a position of the rotary key of
// the keyboard with display selects.
#pragma once

#include "stdafx.h"
#include "resource.h"

class CDialogKey : public CDialog {
public:
    explicit CDialogKey(CWnd* pParent = nullptr);
    ~CDialogKey() override;

    enum { IDD = IDD_KEY_SETTING };

    int m_nPosition = 0;           // the position being set (0-5)
    CString m_strCurrentFunction;  // the function stored for it now
    CString m_strChosenFunction;   // after OK: "0"-"5", empty when none is checked

    CxShadeButton m_btnCancel;
    CxShadeButton m_btnOK;
    CStatic m_staticPosition;
    CButton m_radioFunction[6];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnFunction0();
    afx_msg void OnFunction1();
    afx_msg void OnFunction2();
    afx_msg void OnFunction3();
    afx_msg void OnFunction4();
    afx_msg void OnFunction5();
    DECLARE_MESSAGE_MAP()

    void CheckOnly(int function);
};
