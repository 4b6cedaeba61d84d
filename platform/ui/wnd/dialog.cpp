// CDialog: dialog windows built from templates, the modal loop, the dialog
// keys (Enter, Escape) and the default button.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/gdi/gdiqt.h"
#include "ui/wnd/testhooks.h"
#include "ui/wnd/uithreads.h"

#include <QComboBox>
#include <QEventLoop>
#include <QPointer>

#include <strings.h>

using namespace vafx;

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
// Keeps the number and also turns it into an integer resource name, so FindTemplate looks up
// numbered and named templates the same way.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
}
// Only an integer resource name sets m_nIDTemplate; a string name leaves it at 0.
CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDTemplate = (UINT)(UINT_PTR)lpszTemplateName;
}
CDialog::~CDialog() = default;

// A template given to CreateIndirect or InitModalIndirect comes before the resource name; with
// neither, the result is null and CreateFromTemplate returns FALSE.
const vres::DialogTemplate* CDialog::FindTemplate() const
{
    if (m_pIndirect) return m_pIndirect;
    if (!m_lpszTemplateName) return nullptr;
    return vres::FindDialog(nullptr, m_lpszTemplateName);
}

namespace vafx {

// DoModal calls it with the dialog once the dialog is shown and before its loop runs.
void (*g_modalHook)(CDialog* dlg) = nullptr;
void SetModalDialogHook(ModalDialogHook hook) { g_modalHook = hook; }

// The owner of a modeless top-level dialog is the parent's window, else the main window unless the
// dialog is the main window itself. From a child window it climbs to the nearest non-child window;
// a handle with no state is returned unchanged.
static HWND OwnerFor(CWnd* parent, CWnd* self)
{
    HWND h = parent ? parent->GetSafeHwnd() : nullptr;
    if (!h) {
        CWnd* main = AfxGetMainWnd();
        if (main && main != self) h = main->GetSafeHwnd();
    }
    if (WndState* s = State(h)) {
        while (s && (s->style & WS_CHILD) && s->widget) s = NearestState(s->widget->parentWidget());
        h = s ? s->hwnd : nullptr;
    }
    return h;
}

// Points become a negative (character) height at 96 pixels per inch, rounded: 8 pt gives -((768 +
// 36) / 72) = -11. Size defaults to 8, weight to FW_NORMAL and the face to "MS Sans Serif".
static LOGFONT TemplateFont(const vres::DialogTemplate* t)
{
    LOGFONT lf{};
    int pt = t->fontSize > 0 ? t->fontSize : 8;
    lf.lfHeight = -((pt * 96 + 36) / 72);
    lf.lfWeight = t->fontWeight ? t->fontWeight : FW_NORMAL;
    lf.lfItalic = t->fontItalic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::string face = t->fontFace.empty() ? "MS Sans Serif" : t->fontFace;
    // lf is zeroed and at most size - 1 bytes are copied, so the face name stays null-terminated.
    strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    return lf;
}

}  // namespace vafx

BOOL CDialog::CreateFromTemplate(const vres::DialogTemplate* t, CWnd* pParentWnd, bool visible)
{
    if (!t) return FALSE;
    return OnGui([&]() -> BOOL {
        EnsureApplication();
        // A property page is owned by its parent's own window, a modal dialog by ModalOwner, and
        // any other dialog by OwnerFor.
        HWND owner = m_bAsChild && pParentWnd ? pParentWnd->GetSafeHwnd()
                     : m_bModal              ? ModalOwner(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, this)
                                             : OwnerFor(pParentWnd, this);
        DWORD style = t->style & ~(DWORD)WS_VISIBLE;
        if (m_bAsChild)
            style = (style & ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DISABLED | WS_THICKFRAME)) | WS_CHILD;
        bool child = (style & WS_CHILD) != 0;
        // A child window cannot be made without an owner.
        if (child && !owner) return FALSE;
        QRect r(0, 0, DluToPxX(t->cx), DluToPxY(t->cy));
        if (child) r.moveTo(DluToPxX(t->x), DluToPxY(t->y));
        else r.moveTo(CW_USEDEFAULT, CW_USEDEFAULT);
        WndState* s = CreateWindowState(&g_dialogClass, t->exStyle, t->caption.c_str(), style, r, owner, 0, this, nullptr);
        if (!s) return FALSE;
        HWND hDlg = s->hwnd;
        LOGFONT lf = TemplateFont(t);
        HFONT font = ::CreateFontIndirect(&lf);
        s->font = font;
        s->ownFont = font;
        if (s->widget) s->widget->setFont(LogFontToQFont(lf));
        UINT defId = IDOK;
        bool defFound = false;
        for (const vres::DialogControl& c : t->controls) {
            const WndClass* cls = FindWndClass(c.className.c_str());
            if (!cls) {
                std::fprintf(stderr, "vafx: dialog control of unknown class \"%s\" (id %d)\n", c.className.c_str(), c.id);
                cls = &g_genericClass;
            }
            QRect cr(DluToPxX(c.x), DluToPxY(c.y), DluToPxX(c.cx), DluToPxY(c.cy));
            std::string text = c.text;
            // Text given as a resource id becomes "#<id>", e.g. id 5 gives "#5".
            if (c.textIsResource) text = c.textResource.IsId() ? "#" + std::to_string(c.textResource.id) : c.textResource.text;
            // Id -1 is stored as 0xFFFF.
            UINT id = c.id == -1 ? 0xFFFF : (UINT)c.id;
            WndState* cs = CreateWindowState(cls, c.exStyle, text.c_str(), c.style | WS_CHILD, cr, hDlg, id, nullptr, nullptr);
            // Creating a control may run code that destroys the dialog, so creation stops then; a
            // control that failed is only skipped.
            if (!State(hDlg)) return FALSE;
            if (!cs) continue;
            if (auto* combo = qobject_cast<QComboBox*>(cs->widget.data()))
                combo->resize(combo->width(), std::min(cr.height(), std::max(combo->sizeHint().height(), 21)));
            Send(cs, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            // The first Button control (name compared case-insensitively) with BS_DEFPUSHBUTTON
            // becomes the default id; without one it stays IDOK.
            if (!defFound && strcasecmp(cls->name, "Button") == 0 && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                defId = id;
                defFound = true;
            }
        }
        s->defId = defId;
        // Top-level dialogs start at CW_USEDEFAULT and are then centred over the parent.
        if (!child) CenterWindow(pParentWnd);
        // WM_INITDIALOG: the controls are bound and filled; TRUE asks for the focus on
        // the first control that takes it.
        HWND first = nullptr;
        // The first tab-stop control goes to WM_INITDIALOG as wParam.
        if (CWnd* f = GetNextDlgTabItem(nullptr)) first = f->m_hWnd;
        LRESULT focus = Send(s, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
        // The WM_INITDIALOG handler may have destroyed the dialog.
        if (!State(hDlg)) return FALSE;
        if (focus && first) ::SetFocus(first);
        if (visible || (t->style & WS_VISIBLE)) ::ShowWindow(hDlg, SW_SHOW);
        return TRUE;
    });
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

// Marks the dialog modeless; a null parent keeps the one given to the constructor.
BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDTemplate = (UINT)(UINT_PTR)lpszTemplateName;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    m_bModal = FALSE;
    return CreateFromTemplate(FindTemplate(), m_pParentWnd, false);
}

BOOL CDialog::CreateIndirect(const vres::DialogTemplate* pTemplate, CWnd* pParentWnd)
{
    m_pIndirect = pTemplate;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    m_bModal = FALSE;
    return CreateFromTemplate(pTemplate, m_pParentWnd, false);
}

// Only stores the template; DoModal later creates the window from it.
BOOL CDialog::InitModalIndirect(const vres::DialogTemplate* pTemplate, CWnd* pParentWnd)
{
    m_pIndirect = pTemplate;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    return OnGui([&]() -> INT_PTR {
        m_bEnded = false;
        m_nModalResult = -1;
        if (ModalScope::Ending()) return IDCANCEL;  // the program ends: nobody would answer
        m_bModal = TRUE;
        ArrowWhileUserAnswers arrow;
        // A dialog that cannot be created gives IDCANCEL.
        if (!CreateFromTemplate(FindTemplate(), m_pParentWnd, false)) {
            m_bModal = FALSE;
            return IDCANCEL;
        }
        HWND h = m_hWnd;
        WndState* s = State(h);
        QPointer<QWidget> w = s ? s->widget : nullptr;
        CWinApp* app = AfxGetApp();
        // Read before the loop, because the main window's end also ends the user-interface threads
        // after the loop.
        const bool programsMain = app && app->m_pMainWnd == this;
        {
            // A window whose end waits for its questions, or a thread that ends, asks no more.
            if (ModalScope::Refused(s ? s->owner : nullptr)) {
                // A refused dialog counts as cancelled at once: it is never shown, its loop never
                // runs, and its window is destroyed below.
                m_nModalResult = IDCANCEL;
                m_bEnded = true;
            }
            // As on Windows, the owner's window alone is disabled while the dialog runs.
            ModalScope modal(this, s ? s->owner : nullptr, w, [this] { EndDialog(IDCANCEL); });
            if (!m_bEnded && w) {
                ::ShowWindow(h, SW_SHOW);
                if (g_modalHook) g_modalHook(this);
            }
            // A fresh loop is started each time one exits without EndDialog having run; the loop
            // stops for good on EndDialog or when the window's state is gone.
            while (!m_bEnded && State(h)) {
                QEventLoop loop;
                m_pLoop = &loop;
                // The dialog's own window destroyed under the loop ends it too.
                if (w) QObject::connect(w, &QObject::destroyed, &loop, [&loop] { loop.exit(0); });
                loop.exec(QEventLoop::AllEvents);
                m_pLoop = nullptr;
            }
        }
        // Cleared before the window is destroyed, so IsModal is FALSE during destruction.
        m_bModal = FALSE;
        // The program's main window ends the user-interface threads (the tool windows it
        // owns) before it goes: each is asked to close on its own thread while the main
        // window still stands, rather than destroyed with it; a thread whose window went
        // already ends too.
        if (programsMain)
            VafxEndUserInterfaceThreads();
        // The window may already be gone, for example when it was destroyed under the loop.
        if (State(h)) {
            ::ShowWindow(h, SW_HIDE);
            // Through the dialog's own DestroyWindow, which a dialog may override.
            if (m_hWnd == h)
                DestroyWindow();
            else
                ::DestroyWindow(h);
        }
        // -1 when the window went away without EndDialog.
        return m_nModalResult;
    });
}

// Sets the result and exits the running loop. A modal dialog's widget is only hidden and DoModal
// destroys it later; a modeless dialog is hidden, not destroyed.
void CDialog::EndDialog(int nResult)
{
    OnGui([&] {
        m_nModalResult = nResult;
        m_bEnded = true;
        if (m_pLoop) static_cast<QEventLoop*>(m_pLoop)->exit(0);
        // The program's main dialog does not wait for a question a tool window left open
        // above its loop: every modal loop opened above its own ends as if cancelled.
        if (CWinApp* app = AfxGetApp(); m_bModal && app && app->m_pMainWnd == this)
            ModalScope::EndLoopsAbove(this);
        if (m_hWnd) {
            if (m_bModal) {
                if (WndState* s = State(m_hWnd); s && s->widget) s->widget->hide();
            } else {
                ::ShowWindow(m_hWnd, SW_HIDE);
            }
        }
    });
}

// UpdateData(FALSE) fills the controls from the member variables.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// WM_INITDIALOG never reaches the message map through CWnd::OnWndMsg; OnInitDialog's return
// decides whether CreateFromTemplate sets the focus.
BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_INITDIALOG) {
        // The map may have its own entry; the dialog's initialisation runs in any case.
        BOOL r = OnInitDialog();
        if (pResult) *pResult = r;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

void CDialog::NextDlgCtrl() const
{
    CWnd* cur = GetFocus();
    // With the focus outside the dialog, the search starts from the first control.
    if (CWnd* n = GetNextDlgTabItem(cur && IsChild(cur) ? cur : nullptr, FALSE)) n->SetFocus();
}

void CDialog::PrevDlgCtrl() const
{
    CWnd* cur = GetFocus();
    if (CWnd* n = GetNextDlgTabItem(cur && IsChild(cur) ? cur : nullptr, TRUE)) n->SetFocus();
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl) return;
    pWndCtrl->SetFocus();
    // A control that reports DLGC_HASSETSEL gets its whole text selected (0 to -1).
    if (::SendMessage(pWndCtrl->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        ::SendMessage(pWndCtrl->m_hWnd, EM_SETSEL, 0, -1);
}

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
DWORD CDialog::GetDefID() const { return (DWORD)SendMessage(DM_GETDEFID); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

// Only Enter and Escape inside this dialog are taken; all other messages go on.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return IsDialogKey(pMsg); }

BOOL CDialog::IsDialogKey(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || (pMsg->wParam != VK_RETURN && pMsg->wParam != VK_ESCAPE)) return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
    // The focused control's WM_GETDLGCODE decides; DLGC_WANTALLKEYS keeps both keys for the
    // control.
    UINT code = pMsg->hwnd ? (UINT)::SendMessage(pMsg->hwnd, WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg)) : 0;
    if (code & DLGC_WANTALLKEYS) return FALSE;
    if (pMsg->wParam == VK_ESCAPE) {
        HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
        // A disabled Cancel button beeps. Otherwise IDCANCEL is sent even when no Cancel control
        // exists (null lParam), which the map routes to OnCancel.
        if (cancel && !::IsWindowEnabled(cancel)) {
            ::MessageBeep(0);
            return TRUE;
        }
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
    }
    // Enter: a focused push button is pressed, otherwise the default button.
    if ((code & DLGC_BUTTON) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && pMsg->hwnd != m_hWnd) {
        ::SendMessage(::GetParent(pMsg->hwnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(pMsg->hwnd), BN_CLICKED),
                      reinterpret_cast<LPARAM>(pMsg->hwnd));
        return TRUE;
    }
    // The default id comes from DM_GETDEFID, low word only.
    UINT defId = LOWORD(GetDefID());
    HWND def = ::GetDlgItem(m_hWnd, (int)defId);
    // A hidden or disabled default button beeps. With no such control, IDOK is sent with a null
    // lParam.
    if (def && (!::IsWindowEnabled(def) || !::IsWindowVisible(def))) {
        ::MessageBeep(0);
        return TRUE;
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(def ? defId : IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(def));
    return TRUE;
}
