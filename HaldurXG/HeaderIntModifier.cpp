/*
 * Runs the element dialog of a heading line. DefineFields ties the Id rule, the text and the three
 * style checks to row columns, and the overrides after it handle the two size combos themselves.
 * Each combo entry 0 to 7 stands for a factor x1 to x8, which is stored as "1" to "8" in row
 * columns 5 and 6. Ticking the chars-42 box switches the text limit between 32 and 42 and shortens
 * text that is already longer.
 */
#include "stdafx.h"

#include "HeaderIntModifier.h"

#include <cstdlib>

namespace {

// The entry of a size combo for a stored size factor: 0 or empty is x1; above x8 none.
int SizeEntry(const CString& stored)
{
    // atoll gives 0 for text that is not a number, so such text also maps to entry 0; for example
    // "3" gives entry 2 (x3), and "9" gives -1, which leaves the combo with no selection.
    const long long n = std::atoll(stored);
    if (n <= 0)
        return 0;
    return n <= 8 ? (int)n - 1 : -1;
}

} // namespace

BEGIN_MESSAGE_MAP(CHeaderIntModifier, CElementDialog)
    ON_BN_CLICKED(IDC_HEAD_CHARS42, &CHeaderIntModifier::OnChars42)
END_MESSAGE_MAP()

CHeaderIntModifier::CHeaderIntModifier(CWnd* pParent) : CElementDialog(IDD, pParent) {}

void CHeaderIntModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HEAD_ITALIC, m_chkItalic);
    DDX_Control(pDX, IDC_HEAD_BOLD, m_chkBold);
    DDX_Control(pDX, IDC_HEAD_CHARS42, m_chkChars42);
    DDX_Control(pDX, IDC_HEAD_HEIGHT, m_cbHeight);
    DDX_Control(pDX, IDC_HEAD_WIDTH, m_cbWidth);
}

void CHeaderIntModifier::DefineFields()
{
    // The Id is the line number.
    SetIdRule(1, 1, m_bInvoice ? 9 : 6);
    if (m_bInvoice)
        SetWindowText("Intestazione fattura");
    AddText(m_editDescription, 1, 42);
    AddCheck(m_chkItalic, 2);
    AddCheck(m_chkBold, 3);
    AddCheck(m_chkChars42, 4);
}

void CHeaderIntModifier::InitOwnFields()
{
    // Column 4 is the column bound to the chars-42 check: a stored 1 allows 42 characters and any
    // other value allows 32.
    m_editDescription.LimitText(std::atoll(RowValue(4)) == 1 ? 42 : 32);
    // Entries are added as x1 to x8, so entry i-1 means factor i; SizeEntry and WriteOwnFields
    // depend on this order.
    for (CComboBox* combo : {&m_cbHeight, &m_cbWidth})
        for (int i = 1; i <= 8; ++i) {
            CString entry;
            entry.Format("x%d", i);
            combo->AddString(entry);
        }
    // The start entries are kept so that OwnFieldsChanged can compare against them; -1 stays when
    // the stored factor is above 8.
    m_nStartHeight = SizeEntry(RowValue(5));
    m_nStartWidth = SizeEntry(RowValue(6));
    m_cbHeight.SetCurSel(m_nStartHeight);
    m_cbWidth.SetCurSel(m_nStartWidth);
}

void CHeaderIntModifier::OnChars42()
{
    const int limit = m_chkChars42.GetCheck() == BST_CHECKED ? 42 : 32;
    m_editDescription.LimitText(limit);
    CString text;
    m_editDescription.GetWindowText(text);
    // LimitText does not touch text already in the box, so longer text is cut here and written
    // back only when the cut differs.
    const CString cut = Utf8Left(text, limit);
    if (cut != text)
        m_editDescription.SetWindowText(cut);
}

BOOL CHeaderIntModifier::CheckFields()
{
    // An empty combo, for example one whose stored factor was above 8, is refused before the base
    // checks run.
    if (m_cbHeight.GetCurSel() < 0) {
        RefuseInput(IDS_FIELD_VALUE_MISSING, IDS_HEIGHT);
        return FALSE;
    }
    if (m_cbWidth.GetCurSel() < 0) {
        RefuseInput(IDS_FIELD_VALUE_MISSING, IDS_WIDTH);
        return FALSE;
    }
    return CElementDialog::CheckFields();
}

BOOL CHeaderIntModifier::OwnFieldsChanged()
{
    return m_cbHeight.GetCurSel() != m_nStartHeight || m_cbWidth.GetCurSel() != m_nStartWidth;
}

void CHeaderIntModifier::WriteOwnFields()
{
    // The stored value is the entry plus 1, so entry 2 ("x3") is written as "3".
    theApp.m_pCurrentRow[5].Format("%d", m_cbHeight.GetCurSel() + 1);
    theApp.m_pCurrentRow[6].Format("%d", m_cbWidth.GetCurSel() + 1);
}
