// The printer model dialog: the user picks the model a database is meant for;
// OK makes it the current model.
#pragma once

#include "stdafx.h"

#include "ProductTargetFunctions.h"
#include "printerdlg_res.h"

class CSelectPrinterDialog : public CDialog {
public:
    explicit CSelectPrinterDialog(CWnd* pParent = nullptr);
    ~CSelectPrinterDialog() override;

    enum { IDD = IDD_SELECT_PRINTER };

protected:
    CxShadeButton m_btnCancel;
    CxShadeButton m_btnOK;
    CComboBox m_cbModels;
    CProductTargetFunctions m_targetFunctions;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    DECLARE_MESSAGE_MAP()
};
