/*
 * Provides the base dialog that edits one row of a table, plus helpers for comparing element ids
 * and reading window text. A derived dialog declares its controls in DefineFields through the Add
 * methods, each tied to a column position of the current row held by theApp. OnInitDialog fills
 * the controls from that row and records their start values. OnOK validates the Id and the fields,
 * then writes the fields back and sets theApp.m_bRowChanged only when something changed.
 * Percentage groups get the dialog's notifications and horizontal scrolls forwarded to them.
 */
#include "stdafx.h"

#include "ElementDialog.h"

// Only a non-empty run of ASCII digits counts. A sign, a space or a comma makes the result false.
bool IsDigits(const CString& text)
{
    if (text.IsEmpty())
        return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

namespace {

// The digits without their leading zeros ("0" for zero).
CString Significant(const CString& digits)
{
    int i = 0;
    // The loop stops one character before the end, so an all-zero string keeps its last zero:
    // "000" gives "0" and "007" gives "7".
    while (i < digits.GetLength() - 1 && digits[i] == '0')
        ++i;
    return digits.Mid(i);
}

} // namespace

CString WindowText(const CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text;
}

BOOL IsSameElementId(const CString& a, const CString& b)
{
    // Digit ids compare by value, so "07" equals "7". Anything else, including an empty id,
    // compares as exact text.
    if (IsDigits(a) && IsDigits(b))
        return Significant(a) == Significant(b);
    return a == b;
}

BEGIN_MESSAGE_MAP(CElementDialog, CDialog)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CElementDialog::CElementDialog(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

CElementDialog::~CElementDialog() = default;

void CElementDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_ELEMENT_ID, m_editId);
    DDX_Control(pDX, IDC_ELEMENT_DESCRIPTION, m_editDescription);
}

// ---- declarations ----------------------------------------------------------------

void CElementDialog::SetIdRule(int digits, long long minId, long long maxId)
{
    m_nIdDigits = digits;
    m_nMinId = minId;
    m_nMaxId = maxId;
}

// The limit is applied with LimitText when the dialog initialises.
void CElementDialog::AddText(CEdit& edit, int pos, int limit)
{
    Field f{kText, &edit, pos};
    f.limit = limit;
    m_fields.push_back(f);
}

// label is the string id named in the error message when this amount is refused.
void CElementDialog::AddAmount(CAMSNumericEdit& edit, int pos, UINT label)
{
    Field f{kAmount, &edit, pos};
    f.label = label;
    m_fields.push_back(f);
}

void CElementDialog::AddCheck(CxShadeButton& box, int pos)
{
    m_fields.push_back(Field{kCheck, &box, pos});
}

void CElementDialog::AddLookup(CComboBox& combo, int pos, const CString* names, const CString* ids, int count,
                               UINT label)
{
    Field f{kLookup, &combo, pos};
    f.names = names;
    f.ids = ids;
    // Without both arrays the count is forced to 0, so the combo stays empty and CheckLookups
    // refuses it.
    f.count = (names && ids) ? count : 0;
    f.label = label;
    m_fields.push_back(f);
}

void CElementDialog::AddPercent(CPercentFields& group, int pos, UINT editId, UINT spinId, UINT sliderId)
{
    // A percentage has no single control. The group's three ids are kept until OnInitDialog calls
    // Init.
    Field f{kPercent, nullptr, pos};
    f.percent = &group;
    f.percentIds[0] = editId;
    f.percentIds[1] = spinId;
    f.percentIds[2] = sliderId;
    m_fields.push_back(f);
}

CString CElementDialog::RowValue(int pos) const
{
    // A null current row or a negative position reads as empty text. Column 0 holds the Id.
    if (theApp.m_pCurrentRow == nullptr || pos < 0)
        return CString();
    return theApp.m_pCurrentRow[pos];
}

int CElementDialog::FindRowColumn(const char* name) const
{
    if (theApp.m_pRowColumnNames == nullptr)
        return -1;
    // Names must match exactly. The result is -1 when there are no names or none matches.
    for (int i = 0; i < theApp.m_nRowColumns; ++i)
        if (theApp.m_pRowColumnNames[i] == name)
            return i;
    return -1;
}

// ---- initialisation ----------------------------------------------------------------

BOOL CElementDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetShade(CxShadeButton::SHS_SOFTBUMP, 8, 10, 5, RGB(55, 55, 55));
    m_btnCancel.SetShade(CxShadeButton::SHS_SOFTBUMP, 8, 10, 5, RGB(55, 55, 55));

    // The list is rebuilt on every initialisation, so running OnInitDialog again does not declare
    // the fields twice.
    m_fields.clear();
    DefineFields();

    // The Id edit accepts only whole, non-negative numbers of at most m_nIdDigits digits.
    m_editId.LimitText(m_nIdDigits);
    m_editId.SetMaxWholeDigits(m_nIdDigits);
    m_editId.SetMaxDecimalPlaces(0);
    m_editId.AllowNegative(FALSE);
    // In modify mode the edit shows the row's own Id. Otherwise it shows the Id the application
    // proposes.
    m_editId.SetWindowText(IsModifyMode() ? RowValue(0) : theApp.m_strProposedId);

    for (Field& f : m_fields) {
        const CString value = RowValue(f.pos);
        switch (f.kind) {
        case kText:
            static_cast<CEdit*>(f.control)->LimitText(f.limit);
            f.control->SetWindowText(value);
            break;
        case kAmount:
            InitAmountEdit(*static_cast<CAMSNumericEdit*>(f.control));
            // A new row shows what it holds; a stored amount shows with its comma.
            f.control->SetWindowText(IsModifyMode() ? StoredToAmount(value) : value);
            break;
        case kCheck: {
            auto* box = static_cast<CxShadeButton*>(f.control);
            InitShadedCheckBox(*box);
            // Any nonzero number in the column checks the box. Empty or non-numeric text reads as
            // 0.
            box->SetCheck(std::atoll(value) != 0 ? BST_CHECKED : BST_UNCHECKED);
            break;
        }
        case kLookup: {
            auto* combo = static_cast<CComboBox*>(f.control);
            for (int i = 0; i < f.count; ++i)
                combo->AddString(f.names[i]);
            const long long start = std::atoll(value);
            // A stored 0 or empty value selects the first entry when there is one. Otherwise the
            // entry whose id equals the stored number is selected, or nothing (-1) when no id
            // matches.
            if (start == 0) {
                combo->SetCurSel(f.count > 0 ? 0 : -1);
            } else {
                int found = -1;
                for (int i = 0; i < f.count && found < 0; ++i)
                    if (std::atoll(f.ids[i]) == start)
                        found = i;
                combo->SetCurSel(found);
            }
            break;
        }
        case kPercent:
            f.percent->Init(this, f.percentIds[0], f.percentIds[1], f.percentIds[2]);
            f.percent->Show(value);
            break;
        }
    }
    // Derived dialogs set up their own controls here, after the declared fields and before the
    // start values are taken.
    InitOwnFields();

    // Start values, as the controls show them.
    m_strStartId = WindowText(m_editId);
    for (Field& f : m_fields) {
        switch (f.kind) {
        case kText:
        case kAmount: f.startText = WindowText(*f.control); break;
        case kPercent: f.startText = WindowText(f.percent->m_edit); break;
        case kCheck: f.startValue = static_cast<CButton*>(f.control)->GetCheck(); break;
        // A lookup's start value is the stored id, which is later compared with the id of the
        // selected entry.
        case kLookup: f.startValue = std::atoll(RowValue(f.pos)); break;
        }
    }
    return TRUE;
}

// ---- OK and Cancel -------------------------------------------------------------------

BOOL CElementDialog::CheckId()
{
    const CString id = WindowText(m_editId);
    // Where 0 is no Id (a heading's line number), an empty Id is out of range as well.
    if (m_nMaxId >= 0 && (!id.IsEmpty() || m_nMinId > 0)) {
        const long long value = std::atoll(id);
        if (value < m_nMinId || value > m_nMaxId) {
            RefuseInput(IDS_NUMBER_NOT_VALID, IDS_ID);
            return FALSE;
        }
    }
    // An empty Id reaches this point only when the range allows 0 or no range is set, and it is
    // refused here as well.
    if (id.IsEmpty()) {
        RefuseInput(IDS_ID_EMPTY);
        return FALSE;
    }
    // An Id is in use when another row has the same number: the Id columns are integer
    // keys, so "07" would collide with 7 when written.
    const CString own = IsModifyMode() ? RowValue(0) : CString();
    // An Id equal to the edited row's own Id is not searched for, so a row never collides with
    // itself, and "07" typed for row 7 counts as its own.
    if (!IsSameElementId(id, own) && theApp.m_pElementIds != nullptr) {
        for (int i = 0; i < theApp.m_nElementCount; ++i)
            if (IsSameElementId(id, (*theApp.m_pElementIds)[i])) {
                RefuseInput(IDS_ID_EXISTS);
                return FALSE;
            }
    }
    return TRUE;
}

BOOL CElementDialog::CheckAmounts()
{
    for (const Field& f : m_fields)
        if (f.kind == kAmount && !IsStoredAmountValid(AmountToStored(WindowText(*f.control)))) {
            RefuseInput(IDS_NUMBER_NOT_VALID, f.label);
            return FALSE;
        }
    return TRUE;
}

BOOL CElementDialog::CheckLookups()
{
    for (const Field& f : m_fields)
        if (f.kind == kLookup) {
            const int sel = static_cast<CComboBox*>(f.control)->GetCurSel();
            // No selection, or an entry beyond the declared ids, is refused using the field's
            // label.
            if (sel < 0 || sel >= f.count) {
                RefuseInput(IDS_FIELD_VALUE_MISSING, f.label);
                return FALSE;
            }
        }
    return TRUE;
}

BOOL CElementDialog::CheckFields()
{
    // Amounts are checked before lookups, and only the first failing field is reported.
    return CheckAmounts() && CheckLookups();
}

long long CElementDialog::SelectedLookupId(const Field& f) const
{
    const int sel = static_cast<CComboBox*>(f.control)->GetCurSel();
    // -1 stands for no valid selection.
    return (sel >= 0 && sel < f.count) ? std::atoll(f.ids[sel]) : -1;
}

BOOL CElementDialog::FieldChanged(const Field& f) const
{
    switch (f.kind) {
    case kText:
    case kAmount: return WindowText(*f.control) != f.startText;
    case kPercent: return WindowText(f.percent->m_edit) != f.startText;
    case kCheck: return static_cast<CButton*>(f.control)->GetCheck() != f.startValue;
    case kLookup: return SelectedLookupId(f) != f.startValue;
    }
    return FALSE;
}

CString CElementDialog::FieldValue(const Field& f) const
{
    switch (f.kind) {
    case kText: return WindowText(*f.control);
    case kAmount: return AmountToStored(WindowText(*f.control));
    case kPercent: return f.percent->Stored();
    case kCheck: return static_cast<CButton*>(f.control)->GetCheck() == BST_CHECKED ? "1" : "0";
    case kLookup: {
        const int sel = static_cast<CComboBox*>(f.control)->GetCurSel();
        // Without a valid selection, the column keeps its old value.
        return (sel >= 0 && sel < f.count) ? f.ids[sel] : RowValue(f.pos);
    }
    }
    return CString();
}

void CElementDialog::OnOK()
{
    if (!CheckId() || !CheckFields())
        return;

    const CString id = WindowText(m_editId);
    BOOL changed = id != m_strStartId || OwnFieldsChanged();
    for (const Field& f : m_fields)
        changed = changed || FieldChanged(f);

    // Any single change, whether in the Id, the dialog's own fields or a declared field, writes
    // every field back, not only the changed ones.
    if (changed && theApp.m_pCurrentRow != nullptr) {
        // Column 0 takes the Id, then each field stores its stored form at its position. The
        // derived dialog writes its own fields last.
        theApp.m_pCurrentRow[0] = id;
        for (const Field& f : m_fields)
            theApp.m_pCurrentRow[f.pos] = FieldValue(f);
        WriteOwnFields();
        theApp.m_bRowChanged = 1;
    } else {
        // Both an unchanged OK and Cancel leave the flag at 0, so 1 always means the row was just
        // rewritten.
        theApp.m_bRowChanged = 0;
    }
    CDialog::OnOK();
}

void CElementDialog::OnCancel()
{
    theApp.m_bRowChanged = 0;
    CDialog::OnCancel();
}

BOOL CElementDialog::PreTranslateMessage(MSG* pMsg)
{
    // Enter means OK, whichever control has the focus.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        // OnOK may refuse and return without closing, so the dialog stays open after the error
        // box.
        OnOK();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- percentages ---------------------------------------------------------------------

BOOL CElementDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The spins write their buddies first (their own notification), then the group follows.
    const BOOL handled = CDialog::OnNotify(wParam, lParam, pResult);
    // For WM_NOTIFY, lParam points to the sending control's NMHDR.
    const auto* nm = reinterpret_cast<NMHDR*>(lParam);
    // The first group that claims the notification ends the search with a result of 0.
    for (Field& f : m_fields)
        if (f.kind == kPercent && f.percent->OnNotify(nm)) {
            *pResult = 0;
            return TRUE;
        }
    return handled;
}

void CElementDialog::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // Scrolls that no group claims are ignored.
    for (Field& f : m_fields)
        if (f.kind == kPercent && f.percent->OnHScroll(pScrollBar))
            return;
}
