// Dialog data exchange: values move between members and controls, and the
// DDV checks tell the user what is wrong before UpdateData fails.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace vafx;

// Runs DoDataExchange in one direction: TRUE reads every control into its member and runs the DDV
// checks, FALSE writes the members into the controls. A failed check arrives as a thrown
// CUserException*, which only ends the exchange here and yields FALSE; members read before the
// failure keep their new values. Any other exception leaves this method.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    // Declared outside the try block so the catch can still read which control was prepared last.
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
        return TRUE;
    } catch (CUserException* e) {
        // Caught by pointer, so the exception object is released here with Delete.
        e->Delete();
        // The control that failed gets the focus, its text selected.
        if (dx.m_idLastControl && ::IsWindow(dx.m_idLastControl)) {
            ::SetFocus(dx.m_idLastControl);
            // Only when the last prepared control came through PrepareEditCtrl; EM_SETSEL with 0
            // and -1 selects the whole text, ready to be typed over.
            if (dx.m_bEditLastControl) ::SendMessage(dx.m_idLastControl, EM_SETSEL, 0, -1);
        }
        return FALSE;
    }
}

// The base class has nothing to exchange, so UpdateData on a window that does not override this
// returns TRUE.
void CWnd::DoDataExchange(CDataExchange*) {}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

// Each DDX call starts here: the control is looked up by id under the dialog's window, recorded as
// the last control for the DDV check that follows and for UpdateData's focus handling, and marked
// as not an edit. A missing id is reported on stderr and thrown as a not-supported exception,
// which UpdateData does not catch.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!h) {
        std::fprintf(stderr, "vafx: data exchange with a missing control %d\n", nIDC);
        AfxThrowNotSupportedException();
    }
    m_idLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which clears it; in the other order every control would count as a
    // non-edit.
    m_bEditLastControl = TRUE;
    return h;
}

// UpdateData catches this throw; each failing check calls it after its message box, so the user
// has seen the reason first.
void CDataExchange::Fail() { AfxThrowUserException(); }

namespace {

// Texts the framework shows for bad input, in the thread's language.
const char* Msg(int which)
{
    // Both tables are indexed by the enum below, so each text's position must match its name's
    // value; ReportRange fills the %s slots.
    static const char* en[] = {"Please enter an integer.", "Please enter a positive integer.", "Please enter a number.",
                               "Please enter an integer between %s and %s.", "Please enter a number between %s and %s.",
                               "Please enter no more than %s characters.", "Please enter a positive integer between %s and %s."};
    static const char* it[] = {"Immettere un numero intero.", "Immettere un numero intero positivo.", "Immettere un numero.",
                               "Immettere un numero intero compreso tra %s e %s.", "Immettere un numero compreso tra %s e %s.",
                               "Immettere al massimo %s caratteri.", "Immettere un numero intero positivo compreso tra %s e %s."};
    return ItalianUI() ? it[which] : en[which];
}
// kMaxChars is 5 and picks the sixth text of each table; a new text must go at the same place in
// both tables and here.
enum { kInt, kUInt, kReal, kIntRange, kRealRange, kMaxChars, kUIntRange };

void ReportRange(CDataExchange* pDX, int which, const CString& a, const CString& b)
{
    CString text;
    // Only some texts have two %s slots; the kMaxChars text has one, so its second argument, an
    // empty string, is passed but not printed.
    text.Format(Msg(which), (const char*)a, (const char*)b);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    // Fail throws, so ReportRange never returns to its caller.
    pDX->Fail();
}

CString WindowText(HWND h)
{
    CString s;
    CWnd::FromHandle(h)->GetWindowText(s);
    return s;
}

// Whole-text parse with leading and trailing blanks, as the framework's scanner accepts.
bool ParseSigned(const CString& text, long long& out)
{
    // Blanks are spaces and tabs only. " 42 " gives 42; "", "  ", "4 2" and "42x" fail. A value
    // beyond long long sets ERANGE and fails, which is why errno is cleared first. strtoll also
    // takes a leading + or -.
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    out = v;
    return true;
}

bool ParseUnsigned(const CString& text, unsigned long long& out)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // strtoull would take "-1" and wrap it to the largest value, so a minus sign is refused before
    // parsing; a + sign still passes.
    if (!*p || *p == '-') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    out = v;
    return true;
}

template <class T>
void TextSigned(CDataExchange* pDX, int nIDC, T& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        // The parse covers all of long long, and the limits of T narrow it: for a short, "40000"
        // parses but exceeds 32767 and fails with the plain integer text.
        if (!ParseSigned(WindowText(h), v) || v < (long long)std::numeric_limits<T>::min() ||
            v > (long long)std::numeric_limits<T>::max()) {
            AfxMessageBox(Msg(kInt), MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        // Reached only on success, since Fail throws; a bad text leaves the member unchanged.
        value = (T)v;
    } else {
        CString s;
        // Written back in decimal through long long, which holds any value of the signed types
        // passed here.
        s.Format("%lld", (long long)value);
        ::SetWindowText(h, s);
    }
}

template <class T>
void TextUnsigned(CDataExchange* pDX, int nIDC, T& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        unsigned long long v = 0;
        // For a BYTE, "256" parses but exceeds 255 and fails; "-1" never parses.
        if (!ParseUnsigned(WindowText(h), v) || v > (unsigned long long)std::numeric_limits<T>::max()) {
            AfxMessageBox(Msg(kUInt), MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = (T)v;
    } else {
        CString s;
        s.Format("%llu", (unsigned long long)value);
        ::SetWindowText(h, s);
    }
}

template <class T>
void TextReal(CDataExchange* pDX, int nIDC, T& value, int digits)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString text = WindowText(h);
        const char* p = text;
        while (*p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        errno = 0;
        double v = *p ? std::strtod(p, &end) : 0;
        // A blank or empty text is rejected, not read as 0; strtod also accepts inf and nan, which
        // isfinite turns away, and overflow sets ERANGE.
        bool ok = *p && end != p && errno != ERANGE && std::isfinite(v);
        if (ok) {
            while (*end == ' ' || *end == '\t') ++end;
            ok = *end == 0;
        }
        if (!ok) {
            AfxMessageBox(Msg(kReal), MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        // Reached only on success; for a float the double is narrowed here.
        value = (T)v;
    } else {
        CString s;
        // Shows as many significant digits as the type keeps (DBL_DIG or FLT_DIG): 0.1 shows as
        // 0.1, and a float 1234567 with 6 digits shows as 1.23457e+06.
        s.Format("%.*g", digits, (double)value);
        ::SetWindowText(h, s);
    }
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Binding happens once: a control that is already attached is left alone, so repeated
    // UpdateData calls in either direction do not subclass it again.
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h)) {
        std::fprintf(stderr, "vafx: control %d is already bound to another object\n", nIDC);
        AfxThrowNotSupportedException();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    // The text is taken and written as it stands, with no check; a DDV_MaxChars after this call
    // limits its length.
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = WindowText(h);
    else
        ::SetWindowText(h, value);
}

// Signed types go through TextSigned, unsigned ones through TextUnsigned and floating ones through
// TextReal, each checked against the limits of its own type.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { TextSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextUnsigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value) { TextUnsigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { TextUnsigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, DBL_DIG); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { TextReal(pDX, nIDC, value, FLT_DIG); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessage(h, BM_SETCHECK, (WPARAM)value, 0);
}

// value is the position of the checked button among the radio buttons of the group, counting from
// 0, or -1 when none is checked. A group runs from nIDC through its following siblings up to the
// next one with WS_GROUP; controls in it that are not radio buttons are passed over and not
// counted. With radio A, a label and radio B, and B checked, value is 1; writing 1 back checks B
// and clears A.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND first = pDX->PrepareCtrl(nIDC);
    // Stays -1 unless the loop finds a checked button.
    if (pDX->m_bSaveAndValidate) value = -1;
    // The radio buttons from nIDC up to the next control with WS_GROUP.
    int index = 0;
    for (CWnd* w = CWnd::FromHandle(first); w; w = w->GetWindow(GW_HWNDNEXT)) {
        HWND h = w->m_hWnd;
        // The first control is exempt, so a group may start with a control that carries WS_GROUP
        // itself.
        if (h != first && (::GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        UINT code = (UINT)::SendMessage(h, WM_GETDLGCODE, 0, 0);
        if (!(code & DLGC_RADIOBUTTON)) continue;
        if (pDX->m_bSaveAndValidate) {
            // When more than one button is checked, the last one wins.
            if (::SendMessage(h, BM_GETCHECK, 0, 0)) value = index;
        } else {
            ::SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        // Counts radio buttons only; the continue above skips this for other controls.
        ++index;
    }
}

// A value a control keeps itself: read with `get`, set with `set` (in WPARAM, or
// in LPARAM with WPARAM TRUE).
static void ExchangeByMessage(CDataExchange* pDX, int nIDC, int& value, UINT get, UINT set, bool inLParam)
{
    // Reading takes the message's return as the value, so a combo or list box with no selection
    // gives CB_ERR or LB_ERR, both -1.
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessage(h, get, 0, 0);
    else if (inLParam)
        ::SendMessage(h, set, TRUE, value);
    else
        ::SendMessage(h, set, (WPARAM)(INT_PTR)value, TRUE);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) { ExchangeByMessage(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL, false); }

// Reading takes the shown text, whether or not it matches an item. Writing with exact FALSE
// selects the first item that begins with value, searching from the start because of the -1: with
// Apple and Apricot, "Ap" selects Apple. With exact TRUE an equal item is found and selected by
// index. When nothing matches, the text is set directly.
static void ComboString(CDataExchange* pDX, int nIDC, CString& value, bool exact)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = WindowText(h);
        return;
    }
    int i = (int)::SendMessage(h, exact ? CB_FINDSTRINGEXACT : CB_SELECTSTRING, (WPARAM)-1, reinterpret_cast<LPARAM>((const char*)value));
    if (exact && i != CB_ERR) ::SendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
    if (i == CB_ERR) ::SetWindowText(h, value);  // an editable combo box shows the text itself
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) { ComboString(pDX, nIDC, value, false); }
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) { ComboString(pDX, nIDC, value, true); }

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) { ExchangeByMessage(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL, false); }

// Reading gives the selected item's text, or an empty string when none is selected. Writing
// selects by prefix or by exact match as for combo boxes; when nothing matches, the list is left
// as it was.
static void ListString(CDataExchange* pDX, int nIDC, CString& value, bool exact)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int i = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
        if (i == LB_ERR) {
            value.Empty();
            return;
        }
        CListBox* lb = static_cast<CListBox*>(CWnd::FromHandle(h));
        lb->GetText(i, value);
        return;
    }
    int i = (int)::SendMessage(h, exact ? LB_FINDSTRINGEXACT : LB_SELECTSTRING, (WPARAM)-1, reinterpret_cast<LPARAM>((const char*)value));
    if (exact && i != LB_ERR) ::SendMessage(h, LB_SETCURSEL, (WPARAM)i, 0);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) { ListString(pDX, nIDC, value, false); }
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) { ListString(pDX, nIDC, value, true); }

// A scroll bar takes the position in WPARAM and a slider takes it in LPARAM, so only the slider
// uses the LPARAM form.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) { ExchangeByMessage(pDX, nIDC, value, SBM_GETPOS, SBM_SETPOS, false); }
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) { ExchangeByMessage(pDX, nIDC, value, TBM_GETPOS, TBM_SETPOS, true); }

// Must follow the DDX_Text of its control: on reading it checks the member just read, and on
// writing it limits the control last prepared by PrepareEditCtrl, so it does nothing after a
// control prepared by PrepareCtrl. With nChars 10, an 11-character text shows the kMaxChars text
// with 10 filled in, then fails.
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
    if (pDX->m_bSaveAndValidate) {
        if (Utf8CharCount(value) > nChars) {
            CString n;
            n.Format("%d", nChars);
            ReportRange(pDX, kMaxChars, n, "");
        }
    } else if (pDX->m_idLastControl && pDX->m_bEditLastControl) {
        ::SendMessage(pDX->m_idLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
    }
}

// Checks only when reading, so writing to the controls never fails. For DDV_MinMaxInt with 1 and
// 10 and a value of 15, the English text becomes "Please enter an integer between 1 and 10.", then
// the exchange fails.
template <class T>
static void RangeCheck(CDataExchange* pDX, T value, T lo, T hi, int which, const char* fmt)
{
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi)) return;
    CString a, b;
    a.Format(fmt, lo);
    b.Format(fmt, hi);
    ReportRange(pDX, which, a, b);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { RangeCheck(pDX, value, minVal, maxVal, kIntRange, "%d"); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { RangeCheck(pDX, value, minVal, maxVal, kUIntRange, "%u"); }
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) { RangeCheck(pDX, value, minVal, maxVal, kIntRange, "%ld"); }
// short and BYTE are checked as int, so the bounds reach Format as int and match %d; BYTE uses the
// positive-integer text.
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) { RangeCheck<int>(pDX, value, minVal, maxVal, kIntRange, "%d"); }
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) { RangeCheck<int>(pDX, value, minVal, maxVal, kUIntRange, "%d"); }
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) { RangeCheck(pDX, value, minVal, maxVal, kRealRange, "%.15g"); }
// A float is checked as double, the type a float becomes when passed to Format anyway; %.6g shows
// about as many digits as a float keeps.
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal) { RangeCheck<double>(pDX, value, minVal, maxVal, kRealRange, "%.6g"); }
