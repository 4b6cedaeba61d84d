/*
 * Lists the printer models m_targetFunctions knows, preselects the first, and on OK or Enter makes
 * the chosen model current through SetCurrentModel with 0 as its first argument.
 */
#include "stdafx.h"

#include "SelectPrinterDialog.h"

CSelectPrinterDialog::CSelectPrinterDialog(CWnd* pParent) : CDialog(IDD_SELECT_PRINTER, pParent) {}

CSelectPrinterDialog::~CSelectPrinterDialog() = default;

void CSelectPrinterDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_SELECTPRINTER_MODELS, m_cbModels);
}

BEGIN_MESSAGE_MAP(CSelectPrinterDialog, CDialog)
END_MESSAGE_MAP()

BOOL CSelectPrinterDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetShade(1, 8, 10, 5, RGB(55, 55, 55));
    m_btnCancel.SetShade(1, 8, 10, 5, RGB(55, 55, 55));
    m_targetFunctions.FillModelCombo(&m_cbModels);
    m_cbModels.SetCurSel(0);
    return TRUE;
}

void CSelectPrinterDialog::OnOK()
{
    CString model;
    int sel = m_cbModels.GetCurSel();
    // With nothing selected, as with an empty list, an empty model name is passed on.
    if (sel >= 0)
        m_cbModels.GetLBText(sel, model);
    m_targetFunctions.SetCurrentModel(0, model);
    CDialog::OnOK();
}

BOOL CSelectPrinterDialog::PreTranslateMessage(MSG* pMsg)
{
    // Enter goes straight to OnOK and is swallowed.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        OnOK();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
