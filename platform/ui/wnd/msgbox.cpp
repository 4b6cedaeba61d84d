// Message boxes: AfxMessageBox, CWnd::MessageBox and ::MessageBox, with the
// buttons in the calling thread's language; and the error box for exceptions
// that escape a message handler.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/testhooks.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace vafx {

// When a hook is set and returns true, its `result` is the answer and no box appears. A hook being
// set at all also turns off the offscreen shortcut below, even when it returns false.
static MessageBoxHook g_boxHook = nullptr;
void SetMessageBoxHook(MessageBoxHook hook) { g_boxHook = hook; }

// Gives the label for a button id, in Italian when ItalianUI() is true. An id not listed gets an
// empty label.
static const char* ButtonText(int id)
{
    bool it = ItalianUI();
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return it ? "Annulla" : "Cancel";
    case IDYES: return it ? "S\xC3\xAC" : "Yes";
    case IDNO: return "No";
    case IDRETRY: return it ? "Riprova" : "Retry";
    case IDABORT: return it ? "Interrompi" : "Abort";
    case IDIGNORE: return it ? "Ignora" : "Ignore";
    case IDTRYAGAIN: return it ? "Riprova" : "Try Again";
    case IDCONTINUE: return it ? "Continua" : "Continue";
    default: return "";
    }
}

// The buttons of a box type, left to right.
static std::vector<int> Buttons(UINT type)
{
    // Only the MB_TYPEMASK bits choose the set of buttons. MB_OK, and any type not listed, gives a
    // single OK button.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

// Runs on the GUI thread through OnGui. It first resolves the owner with ModalOwner, then asks the
// hook, then picks the default button. On the offscreen platform it answers at once with that
// default. Otherwise it runs a QMessageBox through RunModalQtDialog, so only the owner's top-level
// window is disabled.
int ShowMessageBox(HWND owner, const CString& text, const CString& caption, UINT type)
{
    return OnGui([&]() -> int {
        EnsureApplication();
        // A box waits for the user: it, and the windows below, show the arrow.
        ArrowWhileUserAnswers arrow;
        owner = ModalOwner(owner);
        MessageBoxRequest req{text, caption, type, owner};
        int result = 0;
        if (g_boxHook && g_boxHook(req, result)) return result;
        std::vector<int> ids = Buttons(type);
        // The MB_DEFMASK bits, shifted down by 8, give the default button's index. For example,
        // MB_YESNO with MB_DEFBUTTON2 (0x100) gives 1, which is IDNO. MB_DEFBUTTON3 on that box
        // gives 2, past the two buttons, so it falls back to 0.
        size_t def = (type & MB_DEFMASK) >> 8;
        if (def >= ids.size()) def = 0;
        if (QGuiApplication::platformName() == "offscreen" && !g_boxHook) {
            // Nobody can answer a box here: say so and take the default button. (A test's hook
            // that leaves a box to the screen wants it shown.)
            std::fprintf(stderr, "vafx: unanswered message box \"%s\": %s\n", (const char*)caption, (const char*)text);
            return ids[def];
        }
        UseThreadLanguageInQt();
        QMessageBox box(TopWidget(State(owner)));
        box.setWindowTitle(Q(caption));
        box.setText(Q(text));
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        std::vector<QAbstractButton*> buttons;
        // Every button has AcceptRole, so the role never says which button was used. The answer
        // comes from comparing clickedButton() with this list.
        for (int id : ids) buttons.push_back(box.addButton(Q(ButtonText(id)), QMessageBox::AcceptRole));
        box.setDefaultButton(static_cast<QPushButton*>(buttons[def]));
        // Escape maps to the Cancel button. A box with a single button maps Escape to that button.
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == IDCANCEL || (ids.size() == 1)) box.setEscapeButton(buttons[i]);
        RunModalQtDialog(box, owner);
        for (size_t i = 0; i < ids.size(); ++i)
            if (box.clickedButton() == buttons[i]) return ids[i];
        // Reached when no listed button was clicked. This happens when the box was closed some
        // other way, or when ModalScope refused to open it.
        return UnansweredBoxResult(type);
    });
}

// Prefers IDCANCEL, then IDNO, then the first button. MB_YESNO gives IDNO, MB_ABORTRETRYIGNORE
// gives IDABORT, and MB_OK gives IDOK.
int UnansweredBoxResult(UINT type)
{
    const std::vector<int> ids = Buttons(type);
    for (int answer : {IDCANCEL, IDNO})
        if (std::find(ids.begin(), ids.end(), answer) != ids.end()) return answer;
    return ids[0];
}

// Rethrows the exception to find out its kind. A CException* is deleted here once its message has
// been read, so the caller must not use it afterwards. An empty or unknown message falls through
// to the generic sentence.
CString ExceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (CException* ex) {
        char buf[1024] = {0};
        CString text;
        if (ex->GetErrorMessage(buf, sizeof buf)) text = buf;
        ex->Delete();
        if (!text.IsEmpty()) return text;
    } catch (const std::exception& ex) {
        const CString text = VafxPlainErrorText(ex.what());
        if (!text.IsEmpty()) return text;
    } catch (...) {
    }
    return ItalianUI() ? "Si \xC3\xA8 verificato un errore imprevisto." : "An unexpected error occurred.";
}

}  // namespace vafx

using namespace vafx;

// Tracing "SQLITE_FULL[13]: database or disk is full": the scan passes "SQLITE_FULL", then '[',
// then the digits "13", then "]:", then skips the spaces. It returns the text from "database". The
// name may contain digits only after its first character. The number may have a leading '-'. At
// the first step that fails to match, the whole text is returned unchanged.
CString VafxPlainErrorText(LPCTSTR lpszText)
{
    if (!lpszText)
        return CString();
    // A code name in capitals ("SQLITE_BUSY", "CPPSQLITE_ERROR"), "[", the number, "]: ".
    const char* p = lpszText;
    while ((*p >= 'A' && *p <= 'Z') || *p == '_' || (p > lpszText && *p >= '0' && *p <= '9'))
        ++p;
    if (p == lpszText || *p != '[')
        return lpszText;
    ++p;
    if (*p == '-')
        ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits || p[0] != ']' || p[1] != ':')
        return lpszText;
    p += 2;
    while (*p == ' ')
        ++p;
    return p;
}

LPCTSTR AfxGetAppName();

// The help id is ignored.
int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    // Owned as a modal window opened for no window is (ModalOwner).
    return ShowMessageBox(nullptr, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    // A string id with no resource is shown as its number, for example "1234".
    if (!text.LoadString(nIDPrompt)) text.Format("%u", nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp);
}

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType)
{
    // A null caption becomes "Error" (or "Errore"). CWnd::MessageBox below uses the application
    // name instead.
    return ShowMessageBox(hWnd, lpText ? lpText : "", lpCaption ? lpCaption : (ItalianUI() ? "Errore" : "Error"), uType);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return ShowMessageBox(m_hWnd, lpszText ? lpszText : "", lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

namespace {
// CException::ReportError shows its text through this.
int ReportExceptionText(LPCTSTR text, UINT nType) { return AfxMessageBox(text, nType ? nType : MB_OK | MB_ICONEXCLAMATION); }
// Its constructor runs during static initialization and registers ReportExceptionText, so
// CException::ReportError reaches AfxMessageBox. An nType of 0 there becomes MB_OK |
// MB_ICONEXCLAMATION.
struct InstallReporter {
    InstallReporter() { SetExceptionReporter(ReportExceptionText); }
} g_installReporter;
}  // namespace
