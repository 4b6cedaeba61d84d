// The keyboard selection: the modal dialog in which the user chooses the keyboard model
// before a project is created or opened. OK writes the model into the application object.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "ProductTargetFunctions.h"

// Enter means OK in the designer's modal dialogs, whichever button has the focus: TRUE
// when `pMsg` was that key (and `dialog`'s OnOK ran).
BOOL EnterMeansOK(CDialog* dialog, MSG* pMsg, void (*ok)(CDialog*));

class CKeyboardSelect : public CDialog {
public:
    explicit CKeyboardSelect(CWnd* pParent = nullptr);
    ~CKeyboardSelect() override;

    enum { IDD = IDD_KEYBOARD_SELECT };

    CProductTargetFunctions m_catalogue;
    CxShadeButton m_btnCancel;
    CxShadeButton m_btnOK;
    CComboBox m_comboModel;
    int m_nChosenModel = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnClickOK();
    DECLARE_MESSAGE_MAP()
};
