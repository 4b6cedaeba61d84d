/*
 * Edits the parameter of one printer command in a modal dialog, taking its bounds and current
 * value from the application object and writing the result back there. OnInitDialog picks the
 * input from the command Id: a Normal/Historical list, one character, a digit, or a number. For
 * commands 42-48 with the printer database on, it also loads the element table name and the
 * table's first and last Ids. ShowElement, OnShow and Step look up single elements by Id and keep
 * m_strCurrentId and the step buttons in step with it. OnOK checks the entry against the bounds,
 * reports refusals through Refuse, and stores the accepted text before closing.
 */
#include "stdafx.h"
#include "ParameterDialog.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "ProjectSupport.h"

#include <cctype>
#include <cstdlib>

namespace {

// Commands whose parameter is chosen from the Normal/Historical list, where the list index is the
// stored value.
const char* const kListCommands[] = {"106", "107", "108", "109", "110", "111", "119",
                                     "123", "124", "125", "126", "127", "128", "132"};

bool IsListCommand(const CString& id)
{
    // The Id must match an entry exactly, so text such as "0106" is not a list command.
    for (const char* c : kListCommands)
        if (id == c)
            return true;
    return false;
}

bool IsCharacterCommand(const CString& id)
{
    // The four character commands: "16" and "17" take one character, "2" takes one digit, and "13"
    // takes a digit value stored as a character code; OnInitDialog and OnOK branch on each of
    // them.
    return id == "13" || id == "16" || id == "17" || id == "2";
}

// An Id as the tables hold them: digits only, at most nine.
bool IsIdText(const CString& text)
{
    // Example: "1234567890" has ten characters and is refused, so every accepted text stays within
    // int when read with atoi.
    if (text.IsEmpty() || text.GetLength() > 9)
        return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (!isdigit((unsigned char)text[i]))
            return false;
    return true;
}

} // namespace

BEGIN_MESSAGE_MAP(CParameterDialog, CDialog)
    ON_WM_SHOWWINDOW()
    ON_BN_CLICKED(IDC_PARAM_SHOW, &CParameterDialog::OnShow)
    ON_BN_CLICKED(IDC_PARAM_NEXT, &CParameterDialog::OnNext)
    ON_BN_CLICKED(IDC_PARAM_PREVIOUS, &CParameterDialog::OnPrevious)
END_MESSAGE_MAP()

CParameterDialog::CParameterDialog(CWnd* pParent) : CDialog(CParameterDialog::IDD, pParent) {}

CParameterDialog::~CParameterDialog() {}

void CParameterDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PARAM_LIST, m_comboList);
    DDX_Control(pDX, IDC_PARAM_NEXT, m_btnNext);
    DDX_Control(pDX, IDC_PARAM_PREVIOUS, m_btnPrevious);
    DDX_Control(pDX, IDC_PARAM_SHOW, m_btnShow);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_PARAM_NUMBER, m_editNumber);
    DDX_Control(pDX, IDC_PARAM_CHARACTER, m_editCharacter);
    // The two strings reach their controls only through UpdateData; the controls above are bound
    // once and used directly.
    DDX_Text(pDX, IDC_PARAM_FUNCTION, m_strFunction);
    DDX_Text(pDX, IDC_PARAM_DESCRIPTION, m_strDescription);
}

bool CParameterDialog::UsesTable() const
{
    // m_strTable is filled in OnInitDialog only for commands 42-48, so before that, and for every
    // other command, this is false.
    return PlankorApp()->m_bUsePrinterDatabase == 1 && !m_strTable.IsEmpty();
}

BOOL CParameterDialog::CanCheckRange() const
{
    // A maximum of at most nine characters is read by atoi within int's range; a longer maximum
    // turns the range check in OnOK off, and any typed number is then accepted.
    return PlankorApp()->m_strParameterMaximum.GetLength() < 10;
}

BOOL CParameterDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CPlankorApp* app = PlankorApp();
    m_btnShow.SetShade(1, 8, 10, 0, 0);
    m_btnOK.SetShade(6, 1, 10, 0, 0);
    m_btnCancel.SetShade(6, 1, 10, 0, 0);
    m_btnNext.SetIcon(IDI_NEXT_ID, 24, 27, TRUE);
    m_btnPrevious.SetIcon(IDI_PREVIOUS_ID, 24, 27, TRUE);
    // The step buttons start disabled; ShowElement and Step enable them once an element has been
    // found.
    m_btnNext.EnableWindow(FALSE);
    m_btnPrevious.EnableWindow(FALSE);

    const CString& id = m_strCommandId;
    const bool list = IsListCommand(id);
    // A list command shows only the combo box; for the other commands both edits start visible and
    // the branches below hide and disable the unused one.
    m_editCharacter.ShowWindow(list ? SW_HIDE : SW_SHOW);
    m_editNumber.ShowWindow(list ? SW_HIDE : SW_SHOW);
    m_comboList.ShowWindow(list ? SW_SHOW : SW_HIDE);
    if (list) {
        for (UINT s : {IDS_REPORT_NORMAL, IDS_REPORT_HISTORICAL}) {
            CString text;
            text.LoadString(s);
            m_comboList.InsertString(-1, text);
        }
    }

    // The element table of commands 42-48.
    const int number = atoi(id);
    m_strTable.Empty();
    // Table names come from consecutive string ids, so "45" loads IDS_TABLE_CUSTOMER + 3. The
    // length check keeps out texts such as "042" that atoi would also read as 42.
    if (id.GetLength() == 2 && number >= 42 && number <= 48)
        m_strTable.LoadString(IDS_TABLE_CUSTOMER + (number - 42));

    const bool newAssignment = app->m_bNewAssignment == 1;
    if (IsCharacterCommand(id)) {
        // Command 13 uses the number edit with room for two characters (up to "10"), the others
        // use the character edit with one. The other edit is hidden and disabled, so OnShowWindow
        // never focuses it and OnOK never reads it.
        CEdit& shown = id == "13" ? m_editNumber : m_editCharacter;
        CEdit& hidden = id == "13" ? m_editCharacter : m_editNumber;
        shown.SetLimitText(id == "13" ? 2 : 1);
        hidden.ShowWindow(SW_HIDE);
        hidden.EnableWindow(FALSE);
        if (!newAssignment) {
            // The caller passes the character; command 13 shows it as its digit value
            // (":" is 10).
            const CString& c = app->m_strCurrentParameter;
            if (id == "13") {
                // Example: a stored ":" shows "10" and "7" shows "7"; any other text leaves the
                // edit empty.
                if (c.GetLength() == 1 && c[0] >= '0' && c[0] <= ':')
                    m_editNumber.SetWindowText(Decimal(c[0] - '0'));
            } else {
                m_editCharacter.SetWindowText(app->m_strCurrentParameter);
            }
        } else if (id == "16" || id == "17") {
            // For a new assignment of 16 or 17 the minimum is a character code, shown as its
            // character through CharacterOfCode.
            m_editCharacter.SetWindowText(CPlankorDlg::CharacterOfCode(atoi(app->m_strParameterMinimum)));
        } else if (id == "2") {
            m_editCharacter.SetWindowText(app->m_strParameterMinimum);
        }
    } else if (list) {
        // The stored text is the list index; an empty parameter gives atoi 0, which selects the
        // first entry.
        m_comboList.SetCurSel(atoi(app->m_strCurrentParameter));
    } else {
        // The edit allows as many characters as the maximum has: a maximum of "255" allows three.
        m_editNumber.SetLimitText(app->m_strParameterMaximum.GetLength());
        m_editCharacter.ShowWindow(SW_HIDE);
        m_editCharacter.EnableWindow(FALSE);
        if (UsesTable()) {
            CString table = m_strTable;
            // Both bounds are read once, as text; ShowElement and Step compare the found Ids with
            // them as strings to enable the buttons. An empty first Id is treated as a table with
            // no elements.
            m_strFirstId = app->m_printerDatabase.execQuery("select min(Id) from " + table + ";").getStringField(0);
            m_strLastId = app->m_printerDatabase.execQuery("select max(Id) from " + table + ";").getStringField(0);
        }
        if (!newAssignment) {
            m_editNumber.SetWindowText(app->m_strCurrentParameter);
            if (UsesTable()) {
                if (m_strFirstId.IsEmpty())
                    m_strDescription.LoadString(IDS_NO_DATABASE_VALUES);
                else
                    ShowElement(app->m_strCurrentParameter);
            }
        } else if (UsesTable()) {
            // A new assignment that uses a table starts on the table's first element.
            m_editNumber.SetWindowText(m_strFirstId);
            if (m_strFirstId.IsEmpty())
                m_strDescription.LoadString(IDS_NO_DATABASE_VALUES);
            else
                ShowElement(m_strFirstId);
        } else if (id == "47") {
            m_editNumber.SetWindowText(app->m_strParameterMinimum);
        }
        // This runs after the branches above, so a new assignment of command 33 always starts on
        // the minimum.
        if (newAssignment && id == "33")
            m_editNumber.SetWindowText(app->m_strParameterMinimum);
    }

    CString function;
    function.LoadString(IDS_FUNCTION);
    // The description from the application is converted from the printer character set before it
    // is shown.
    m_strFunction = function + ": " + m_catalogue.FromPrinterCharset(app->m_strParameterDescription);
    m_btnShow.EnableWindow(UsesTable());
    GetDlgItem(IDC_PARAM_DESCRIPTION)->EnableWindow(UsesTable());
    // Sends m_strFunction and m_strDescription to their controls, including a description set by
    // ShowElement above; without it neither would appear.
    UpdateData(FALSE);
    return TRUE;
}

void CParameterDialog::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // Each branch of OnInitDialog leaves at most one edit visible, so at most one of these takes
    // the focus, and for list commands neither does.
    if (m_editCharacter.IsWindowVisible())
        m_editCharacter.SetFocus();
    if (m_editNumber.IsWindowVisible())
        m_editNumber.SetFocus();
}

BOOL CParameterDialog::ShowElement(const CString& id)
{
    CString found, description;
    // Only an Id the tables can hold is looked up: any other stored text has no element.
    if (IsIdText(id)) {
        CppSQLite3Statement st = PlankorApp()->m_printerDatabase.compileStatement(
            "select Id, Description from " + m_strTable + " where Id = ?;");
        // The Id is bound as an integer, so "007" finds element 7, and found then holds the Id as
        // the table returns it.
        st.bind(1, atoi(id));
        CppSQLite3Query q = st.execQuery();
        if (!q.eof()) {
            found = q.getStringField(0);
            description = q.getStringField(1);
        }
    }
    // On failure m_strCurrentId keeps its earlier value, but both step buttons are disabled, so
    // stepping waits for the next successful lookup.
    if (found.IsEmpty()) {
        m_strDescription.LoadString(IDS_NOT_PRESENT_VALUE);
        m_btnNext.EnableWindow(FALSE);
        m_btnPrevious.EnableWindow(FALSE);
        return FALSE;
    }
    m_strDescription = m_catalogue.FromPrinterCharset(description);
    // The found Id becomes the point Step starts from; nothing here calls UpdateData, so the
    // callers send the description to its control.
    m_strCurrentId = found;
    // Example: with Ids 3, 7 and 12, showing 12 disables Next and leaves Previous enabled.
    m_btnNext.EnableWindow(found != m_strLastId);
    m_btnPrevious.EnableWindow(found != m_strFirstId);
    return TRUE;
}

void CParameterDialog::OnShow()
{
    // Without a table, or with an empty edit, this returns at once and the description stays as it
    // was.
    if (!UsesTable())
        return;
    CString typed;
    m_editNumber.GetWindowText(typed);
    if (typed.IsEmpty())
        return;
    // An empty table is not queried; the no-values text replaces the description and both buttons
    // are disabled.
    if (m_strFirstId.IsEmpty()) {
        m_strDescription.LoadString(IDS_NO_DATABASE_VALUES);
        m_btnNext.EnableWindow(FALSE);
        m_btnPrevious.EnableWindow(FALSE);
    } else {
        ShowElement(typed);
    }
    UpdateData(FALSE);
}

void CParameterDialog::Step(bool next)
{
    if (!UsesTable() || !IsIdText(m_strCurrentId))
        return;
    // Takes the nearest neighbour by Id. Example: with Ids 3, 7 and 12 and current Id 7, Next
    // selects 12 and Previous selects 3; the ordering with limit 1 gives the closest Id rather
    // than any larger or smaller one.
    CppSQLite3Statement st = PlankorApp()->m_printerDatabase.compileStatement(
        next ? "select Id, Description from " + m_strTable + " where Id > ? order by Id asc limit 1;"
             : "select Id, Description from " + m_strTable + " where Id < ? order by Id desc limit 1;");
    st.bind(1, atoi(m_strCurrentId));
    CppSQLite3Query q = st.execQuery();
    // With no neighbour in that direction, only the pressed button is disabled and the current
    // element stays shown.
    if (q.eof()) {
        (next ? m_btnNext : m_btnPrevious).EnableWindow(FALSE);
        return;
    }
    const CString id = q.getStringField(0);
    m_strDescription = m_catalogue.FromPrinterCharset(q.getStringField(1));
    // The edit, the current Id and the buttons change together, so a following Show, step or OK
    // uses the Id that was stepped to.
    m_editNumber.SetWindowText(id);
    m_strCurrentId = id;
    m_btnNext.EnableWindow(id != m_strLastId);
    m_btnPrevious.EnableWindow(id != m_strFirstId);
    UpdateData(FALSE);
}

void CParameterDialog::OnNext()
{
    Step(true);
}

void CParameterDialog::OnPrevious()
{
    Step(false);
}

void CParameterDialog::Refuse(UINT text, const CString& a, const CString& b, const CString& c)
{
    CString format, message, caption;
    format.LoadString(text);
    // Every call passes three strings, with empty ones by default, and the format uses as many of
    // them as it names.
    message.Format(format, (LPCTSTR)a, (LPCTSTR)b, (LPCTSTR)c);
    caption.LoadString(IDS_CAPTION);
    // Callers return right after this, so the dialog stays open with the entry as typed.
    MessageBox(message, caption, MB_OK | MB_ICONERROR);
}

void CParameterDialog::OnOK()
{
    CPlankorApp* app = PlankorApp();
    const CString& id = m_strCommandId;
    // The bounds are read as numbers; an empty or non-numeric bound gives 0.
    const int minimum = atoi(app->m_strParameterMinimum);
    const int maximum = atoi(app->m_strParameterMaximum);
    CString result;

    if (IsCharacterCommand(id)) {
        CString text;
        (id == "13" ? m_editNumber : m_editCharacter).GetWindowText(text);
        if (text.IsEmpty()) {
            Refuse(IDS_ENTER_PARAMETER, "");
            return;
        }
        if (id == "2") {
            // One digit: any other character would be stored as it is.
            const int v = atoi(text);
            // Example: with minimum "1" and maximum "5", "3" is stored as "3", while "7" and "x"
            // are refused. The digit test is needed because atoi("x") is 0 and would pass a
            // minimum of 0.
            const bool digit = text.GetLength() == 1 && isdigit((unsigned char)text[0]);
            if (!digit || v > maximum || v < minimum) {
                if (app->m_strParameterMinimum == app->m_strParameterMaximum)
                    Refuse(IDS_ONLY_ADMITTED_VALUE, text, app->m_strParameterMaximum);
                else
                    Refuse(IDS_NOT_ADMITTED_VALUE, text, app->m_strParameterMinimum, app->m_strParameterMaximum);
                return;
            }
            result = text;
        } else if (id == "13") {
            // The bounds are character codes and the edit holds a digit value. Example: with
            // minimum 48 and maximum 58 the admitted values are 0 to 10, and 10 is stored as "58",
            // matching the ":"-as-10 reading in OnInitDialog.
            const int low = minimum - 48, high = maximum - 48;
            const int v = atoi(text);
            if (v < low || v > high) {
                if (low == high)
                    Refuse(IDS_ONLY_ADMITTED_VALUE, text, Decimal(low));
                else
                    Refuse(IDS_NOT_ADMITTED_VALUE, text, Decimal(low), Decimal(high));
                return;
            }
            result = Decimal(v + 48);
        } else {
            // Only the first character is checked, and its code is stored in decimal; the edit's
            // one-character limit keeps the text to that character.
            const int v = (signed char)text[0];
            if (v < minimum || v > maximum) {
                // The message shows the bounds as characters, as OnInitDialog shows the minimum.
                const CString low = CPlankorDlg::CharacterOfCode(minimum), high = CPlankorDlg::CharacterOfCode(maximum);
                if (low == high)
                    Refuse(IDS_ONLY_ADMITTED_VALUE, text, low);
                else
                    Refuse(IDS_NOT_ADMITTED_VALUE, text, low, high);
                return;
            }
            result = Decimal(v);
        }
    } else if (IsListCommand(id)) {
        // The selected index becomes the parameter, which is the reverse of SetCurSel(atoi(...))
        // on opening.
        result = Decimal(m_comboList.GetCurSel());
    } else {
        CString text;
        m_editNumber.GetWindowText(text);
        if (text.IsEmpty()) {
            Refuse(IDS_ENTER_PARAMETER, "");
            return;
        }
        // Without the range check, any non-empty text is stored as typed.
        if (CanCheckRange()) {
            const int v = atoi(text);
            if (v < minimum || v > maximum) {
                if (minimum == maximum)
                    Refuse(IDS_ONLY_ADMITTED_VALUE, text, app->m_strParameterMinimum);
                else
                    Refuse(IDS_NOT_ADMITTED_VALUE, text, app->m_strParameterMinimum, app->m_strParameterMaximum);
                return;
            }
        }
        result = text;
    }
    // Only an accepted value reaches the shared area, for the caller to read after IDOK; every
    // refusal returns before this line and before the dialog closes.
    app->m_strCurrentParameter = result;
    CDialog::OnOK();
}
