/*
 * Lets the user set which of the functions 0 to 5 one rotary-key position selects. The caller
 * fills m_nPosition and m_strCurrentFunction before DoModal and reads m_strChosenFunction after
 * IDOK. The six radio buttons are kept exclusive by hand through CheckOnly, with each button's
 * click handler passing its own index.
 */
#include "stdafx.h"
#include "DialogKey.h"

namespace {

const int kFunctionIds[6] = {IDC_KEY_FUNCTION0, IDC_KEY_FUNCTION1, IDC_KEY_FUNCTION2,
                             IDC_KEY_FUNCTION3, IDC_KEY_FUNCTION4, IDC_KEY_FUNCTION5};

} // namespace

BEGIN_MESSAGE_MAP(CDialogKey, CDialog)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_KEY_FUNCTION0, &CDialogKey::OnFunction0)
    ON_BN_CLICKED(IDC_KEY_FUNCTION1, &CDialogKey::OnFunction1)
    ON_BN_CLICKED(IDC_KEY_FUNCTION2, &CDialogKey::OnFunction2)
    ON_BN_CLICKED(IDC_KEY_FUNCTION3, &CDialogKey::OnFunction3)
    ON_BN_CLICKED(IDC_KEY_FUNCTION4, &CDialogKey::OnFunction4)
    ON_BN_CLICKED(IDC_KEY_FUNCTION5, &CDialogKey::OnFunction5)
END_MESSAGE_MAP()

CDialogKey::CDialogKey(CWnd* pParent) : CDialog(CDialogKey::IDD, pParent) {}

CDialogKey::~CDialogKey() {}

void CDialogKey::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_KEY_POSITION, m_staticPosition);
    for (int i = 0; i < 6; ++i)
        DDX_Control(pDX, kFunctionIds[i], m_radioFunction[i]);
}

BOOL CDialogKey::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetShade(6, 1, 10, 0, 0);
    m_btnCancel.SetShade(6, 1, 10, 0, 0);
    CString position;
    // The position label text is fixed here and is not loaded from the string resources.
    position.Format("Posizione %d", m_nPosition);
    m_staticPosition.SetWindowText(position);
    const CString& f = m_strCurrentFunction;
    // Only a stored value that is a single digit from 0 to 5 checks a button; anything else, empty
    // included, leaves all six unchecked.
    const bool known = f.GetLength() == 1 && f[0] >= '0' && f[0] <= '5';
    CheckOnly(known ? f[0] - '0' : -1);
    return TRUE;
}

void CDialogKey::CheckOnly(int function)
{
    for (int i = 0; i < 6; ++i)
        m_radioFunction[i].SetCheck(i == function ? BST_CHECKED : BST_UNCHECKED);
}

HBRUSH CDialogKey::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The position label is painted on the window background colour and brush instead of the
    // dialog's.
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_KEY_POSITION) {
        pDC->SetBkColor(::GetSysColor(COLOR_WINDOW));
        return ::GetSysColorBrush(COLOR_WINDOW);
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDialogKey::OnFunction0() { CheckOnly(0); }
void CDialogKey::OnFunction1() { CheckOnly(1); }
void CDialogKey::OnFunction2() { CheckOnly(2); }
void CDialogKey::OnFunction3() { CheckOnly(3); }
void CDialogKey::OnFunction4() { CheckOnly(4); }
void CDialogKey::OnFunction5() { CheckOnly(5); }

void CDialogKey::OnOK()
{
    m_strChosenFunction.Empty();
    // If more than one button were checked, the highest index would win; with none checked the
    // result stays empty.
    for (int i = 0; i < 6; ++i)
        if (m_radioFunction[i].GetCheck() == BST_CHECKED)
            m_strChosenFunction.Format("%d", i);
    CDialog::OnOK();
}
