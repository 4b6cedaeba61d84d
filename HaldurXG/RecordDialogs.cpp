/*
 * Implements three modal dialogs that share the same button shading and treat Enter as OK. The
 * copy-count dialog offers 1 up to the application object's copy limit, capped at 100, and writes
 * the chosen count back there. The printer-name dialog edits a name held in a member and rejects
 * any name that contains a quote. The search dialog lists the Description and Id columns, tagged
 * with item data, and stores the chosen column and the exact-match flag in the application object.
 */
#include "stdafx.h"

#include "RecordDialogs.h"

#include "HaldurArm.h"

namespace {

void ShadeButtons(CxShadeButton& ok, CxShadeButton& cancel)
{
    ok.SetShade(1, 8, 10, 5, RGB(55, 55, 55));
    cancel.SetShade(1, 8, 10, 5, RGB(55, 55, 55));
}

// Enter means OK in these dialogs.
bool IsEnter(const MSG* pMsg)
{
    // Only the key-down of Return counts; the dialogs that use this route it to their own OnOK
    // instead of the default button.
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN;
}

} // namespace

// ---- copy count ----------------------------------------------------------------

CNumCopyModifier::CNumCopyModifier(CWnd* pParent) : CDialog(IDD, pParent) {}
CNumCopyModifier::~CNumCopyModifier() = default;

BEGIN_MESSAGE_MAP(CNumCopyModifier, CDialog)
END_MESSAGE_MAP()

void CNumCopyModifier::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NUMCOPY_EDIT, m_editCount);
    DDX_Control(pDX, IDC_NUMCOPY_SPIN, m_spin);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CNumCopyModifier::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShadeButtons(m_btnOK, m_btnCancel);
    m_bClosedItself = 0;
    // Three digits are enough for the largest count, 100.
    m_editCount.SendMessage(EM_LIMITTEXT, 3);
    m_spin.SetBuddy(&m_editCount);
    m_spin.SetDecimalPlaces(0);
    m_spin.SetTrimTrailingZeros(FALSE);
    const LONGLONG limit = theApp.m_nCopyLimit;
    // With a limit of 1 the dialog confirms itself before it is shown; m_bClosedItself makes OnOK
    // store 1 instead of reading the empty edit.
    if (limit == 1) {
        m_bClosedItself = 1;
        OnOK();
        return TRUE;
    }
    // A full table (limit 0 or less) still offers one copy; the caller checks first.
    const double upper = limit > 100 ? 100.0 : (double)std::max<LONGLONG>(limit, 1);
    // Upper bound: a limit of 250 gives 100, 40 gives 40, and 0 or -3 give 1.
    m_spin.SetRangeAndDelta(1, upper, 1);
    m_spin.SetPos(1);
    return TRUE;
}

void CNumCopyModifier::OnOK()
{
    if (m_bClosedItself == 1) {
        theApp.m_nCopyCount = 1;
    } else {
        CString text;
        m_editCount.GetWindowText(text);
        // atoi yields 0 for empty or non-numeric text; this line checks no range.
        theApp.m_nCopyCount = atoi(text);
    }
    CDialog::OnOK();
}

BOOL CNumCopyModifier::PreTranslateMessage(MSG* pMsg)
{
    if (IsEnter(pMsg)) {
        // Confirming through OnOK makes Enter in the edit field read the typed count, as the OK
        // button does.
        OnOK();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- printer name --------------------------------------------------------------

CPrinterName::CPrinterName(CWnd* pParent) : CDialog(IDD, pParent) {}
CPrinterName::~CPrinterName() = default;

BEGIN_MESSAGE_MAP(CPrinterName, CDialog)
    ON_BN_CLICKED(IDOK, &CPrinterName::OnOK)
END_MESSAGE_MAP()

void CPrinterName::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRINTERNAME_EDIT, m_editName);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CPrinterName::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShadeButtons(m_btnOK, m_btnCancel);
    m_editName.SendMessage(EM_LIMITTEXT, 21);
    m_editName.SetWindowText(m_strPrinterName);
    return TRUE;
}

void CPrinterName::OnOK()
{
    m_editName.GetWindowText(m_strPrinterName);
    // A quote anywhere keeps the dialog open after the message, and m_strPrinterName already holds
    // the rejected text.
    if (m_strPrinterName.Find('\'') >= 0) {
        CString text, caption;
        text.LoadString(IDS_QUOTE_NOT_ADMITTED);
        caption.LoadString(IDS_PROGRAM_TITLE);
        MessageBox(text, caption, MB_OK | MB_ICONERROR);
        return;
    }
    CDialog::OnOK();
}

// ---- element search ----------------------------------------------------------------

CReserchElement::CReserchElement(CWnd* pParent) : CDialog(IDD, pParent) {}
CReserchElement::~CReserchElement() = default;

BEGIN_MESSAGE_MAP(CReserchElement, CDialog)
    ON_CBN_SELCHANGE(IDC_SEARCH_COLUMN, &CReserchElement::OnSelchangeSearchBy)
END_MESSAGE_MAP()

void CReserchElement::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCH_COLUMN, m_cbColumn);
    DDX_Control(pDX, IDC_SEARCH_EXACT, m_chkExact);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Text(pDX, IDC_SEARCH_VALUE, m_strValue);
}

namespace {
// Item data of the column entries: the column's own name, whatever the language.
constexpr DWORD_PTR kDescription = 0, kId = 1;
} // namespace

BOOL CReserchElement::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShadeButtons(m_btnOK, m_btnCancel);
    m_chkExact.SetShade(1, 8, 10, 5, RGB(55, 55, 55));
    m_cbColumn.ResetContent();
    CString description, id;
    description.LoadString(IDS_DESCRIPTION);
    id.LoadString(IDS_ID);
    // For the table "Plu" the Id entry comes first and is preselected, so exact matching starts
    // disabled there.
    const bool plu = theApp.m_strCurrentTable == "Plu";
    if (!plu) {
        m_cbColumn.SetItemData(m_cbColumn.AddString(description), kDescription);
        m_cbColumn.SetItemData(m_cbColumn.AddString(id), kId);
    } else {
        m_cbColumn.SetItemData(m_cbColumn.AddString(id), kId);
        m_cbColumn.SetItemData(m_cbColumn.AddString(description), kDescription);
    }
    // Exact matching applies only while Description is selected, the same rule OnSelchangeSearchBy
    // applies on each change.
    m_chkExact.EnableWindow(!plu);
    m_cbColumn.SetCurSel(0);
    return TRUE;
}

void CReserchElement::OnSelchangeSearchBy()
{
    const int sel = m_cbColumn.GetCurSel();
    // Decided by item data, not by position, so both entry orders work.
    m_chkExact.EnableWindow(sel >= 0 && m_cbColumn.GetItemData(sel) == kDescription);
}

void CReserchElement::OnOK()
{
    const int sel = m_cbColumn.GetCurSel();
    // With no selection the search falls back to the Description column.
    theApp.m_strSearchColumn = (sel >= 0 && m_cbColumn.GetItemData(sel) == kId) ? "Id" : "Description";
    theApp.m_bExactSearch = m_chkExact.GetCheck() == BST_CHECKED ? 1 : 0;
    // CDialog::OnOK runs the data exchange that fills m_strValue from the value field before the
    // dialog closes.
    CDialog::OnOK();
}

BOOL CReserchElement::PreTranslateMessage(MSG* pMsg)
{
    if (IsEnter(pMsg)) {
        OnOK();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
