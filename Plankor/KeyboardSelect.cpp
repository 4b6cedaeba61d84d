/*
 * Runs the modal choice of keyboard model. On opening, the two buttons are shaded and the combo is
 * filled from the catalogue with its first entry selected. OK, by button or by Enter from any
 * control, stores the chosen item's data as the model both in the dialog and in the application
 * object, then closes with IDOK.
 */
#include "stdafx.h"
#include "KeyboardSelect.h"
#include "Plankor.h"

BOOL EnterMeansOK(CDialog* dialog, MSG* pMsg, void (*ok)(CDialog*))
{
    // Only a WM_KEYDOWN of VK_RETURN counts. Every other message returns FALSE and goes on to
    // normal processing.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        ok(dialog);
        return TRUE;
    }
    return FALSE;
}

BEGIN_MESSAGE_MAP(CKeyboardSelect, CDialog)
    ON_BN_CLICKED(IDOK, &CKeyboardSelect::OnClickOK)
END_MESSAGE_MAP()

CKeyboardSelect::CKeyboardSelect(CWnd* pParent) : CDialog(CKeyboardSelect::IDD, pParent) {}

CKeyboardSelect::~CKeyboardSelect() = default;

void CKeyboardSelect::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_KEYBOARD_MODEL, m_comboModel);
}

BOOL CKeyboardSelect::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetShade(6, 1, 10, 0, 0);
    m_btnCancel.SetShade(6, 1, 10, 0, 0);
    m_catalogue.FillKeyboardModelCombo(m_comboModel);
    m_comboModel.SetCurSel(0);
    return TRUE;
}

void CKeyboardSelect::OnClickOK()
{
    OnOK();
}

void CKeyboardSelect::OnOK()
{
    const int selected = m_comboModel.GetCurSel();
    // With nothing selected, OK does nothing and the dialog stays open.
    if (selected == CB_ERR)
        return;
    // The model is the item's data, not its index in the list.
    m_nChosenModel = (int)m_comboModel.GetItemData(selected);
    PlankorApp()->m_nKeyboardModel = m_nChosenModel;
    EndDialog(IDOK);
}

BOOL CKeyboardSelect::PreTranslateMessage(MSG* pMsg)
{
    // Returning TRUE consumes Enter, so the dialog's own default-button handling never sees it.
    if (EnterMeansOK(this, pMsg, [](CDialog* d) { static_cast<CKeyboardSelect*>(d)->OnOK(); }))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}
