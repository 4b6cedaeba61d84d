// Property sheets and wizards.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/propsheet.h"
#include "ui/wnd/testhooks.h"

#include <QTabBar>

using namespace vafx;

namespace {

// Returns a button label by its index in the enum below, in Italian when ItalianUI is set. The
// index must be one of those enum values.
const char* SheetText(int which)
{
    static const char* en[] = {"< &Back", "&Next >", "Finish", "Cancel", "OK", "&Apply", "Close"};
    static const char* it[] = {"< &Indietro", "&Avanti >", "Fine", "Annulla", "OK", "&Applica", "Chiudi"};
    return ItalianUI() ? it[which] : en[which];
}
enum { kBack, kNext, kFinish, kCancel, kOk, kApply, kClose };

// All of these sizes are dialog units.
const int kButtonW = 50, kButtonH = 14, kMargin = 7, kTabH = 14;

// Builds a visible, tab-stop push button of the standard size; def makes it the default button.
vres::DialogControl Button(const char* text, int id, int x, int y, bool def)
{
    vres::DialogControl c;
    c.className = "Button";
    c.text = text;
    c.id = id;
    c.x = x;
    c.y = y;
    c.cx = kButtonW;
    c.cy = kButtonH;
    c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    return c;
}

}  // namespace

// ---- CPropertyPage -------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() { m_bAsChild = true; }
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD) { Construct(nIDTemplate, nIDCaption); }
// Takes either a string or an integer template name; an integer name also sets m_nIDTemplate. The
// caption is loaded only for a non-zero id.
CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD)
{
    m_bAsChild = true;
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDTemplate = (UINT)(UINT_PTR)lpszTemplateName;
    if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption)
{
    m_bAsChild = true;
    m_nIDTemplate = nIDTemplate;
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
    if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

// The first activation skips UpdateData(FALSE), and every later one refreshes the controls from
// the members. OnKillActive saves them back and can refuse.
BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;  // OnInitDialog has just filled the controls
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
// The default Apply runs OnOK and always succeeds.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
// Finishing validates the page the same way leaving it does.
BOOL CPropertyPage::OnWizardFinish() { return OnKillActive(); }

// Apply is enabled while any page is modified. This is skipped for wizards and before the sheet
// has a window.
void CPropertyPage::SetModified(BOOL bChanged)
{
    m_bModified = bChanged;
    if (m_pSheet && m_pSheet->GetSafeHwnd() && !m_pSheet->IsWizard()) {
        bool any = false;
        for (int i = 0; i < m_pSheet->GetPageCount(); ++i) any = any || m_pSheet->GetPage(i)->m_bModified;
        if (CWnd* apply = m_pSheet->GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(any);
    }
}

// Hides OK and relabels Cancel as Close; it does nothing before the sheet has a window.
void CPropertyPage::CancelToClose()
{
    if (!m_pSheet || !m_pSheet->GetSafeHwnd()) return;
    if (CWnd* ok = m_pSheet->GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
    if (CWnd* cancel = m_pSheet->GetDlgItem(IDCANCEL)) cancel->SetWindowText(SheetText(kClose));
}

// Enter and Escape belong to the sheet around the page.
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

// ---- CPropertySheet ------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

CPropertySheet::CPropertySheet() { m_psh.dwSize = sizeof m_psh; }
CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) { Construct(nIDCaption, pParentWnd, iSelectPage); }
CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) { Construct(pszCaption, pParentWnd, iSelectPage); }
CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CString caption;
    caption.LoadString(nIDCaption);
    Construct(caption, pParentWnd, iSelectPage);
}

// A null caption becomes empty. The start page is kept both in m_nStartPage and in the header.
void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_psh.dwSize = sizeof m_psh;
    m_strCaption = pszCaption ? pszCaption : "";
    m_pParentWnd = pParentWnd;
    m_nStartPage = iSelectPage;
    m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage) return;
    // The page learns its sheet here, and nPages follows the page count.
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    m_psh.nPages = (UINT)m_pages.size();
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

// Out-of-range indexes, including -1 for a page that isn't found, are ignored. Removing the active
// page clears m_nActive, and removing an earlier page shifts it down by one.
void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= (int)m_pages.size()) return;
    CPropertyPage* p = m_pages[nPage];
    if (p->GetSafeHwnd()) p->DestroyWindow();
    m_pages.erase(m_pages.begin() + nPage);
    if (m_nActive == nPage) m_nActive = -1;
    else if (m_nActive > nPage) --m_nActive;
    m_psh.nPages = (UINT)m_pages.size();
    // The tab goes at the same index, so tabs and m_pages stay aligned.
    if (auto* tabs = static_cast<QTabBar*>(m_pTabs)) tabs->removeTab(nPage);
    // With a window, the page now at that index, or the last page, becomes active. Example: 3
    // pages, active 2, remove 2, then min(2,1) activates page 1.
    if (m_nActive < 0 && !m_pages.empty() && m_hWnd) Activate(std::min(nPage, (int)m_pages.size() - 1), 0);
}

int CPropertySheet::GetPageCount() const { return (int)m_pages.size(); }
CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < (int)m_pages.size() ? m_pages[nPage] : nullptr;
}
int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == pPage) return (int)i;
    return -1;
}
// Before any page is active, the start page counts as active.
CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_nActive >= 0 ? m_nActive : (int)m_nStartPage); }
int CPropertySheet::GetActiveIndex() const { return m_nActive >= 0 ? m_nActive : (int)m_nStartPage; }

BOOL CPropertySheet::SetActivePage(int nPage)
{
    // Before the window exists only the start page is recorded, always with success. Afterwards
    // the request goes through PSM_SETCURSEL to Activate.
    if (!m_hWnd) {
        m_nStartPage = (UINT)nPage;
        return TRUE;
    }
    return (BOOL)SendMessage(PSM_SETCURSEL, (WPARAM)nPage, 0);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT)
{
    m_strCaption = lpszText ? lpszText : "";
    if (m_hWnd) SetWindowText(m_strCaption);
}

void CPropertySheet::SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    // The flags are kept so OnInitDialog can apply them. Finish or disabled-finish shows Finish in
    // Next's place and makes it the default; only PSWIZB_FINISH enables it.
    m_dwWizButtons = dwFlags;
    if (!m_hWnd || !IsWizard()) return;
    bool finish = (dwFlags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (CWnd* b = GetDlgItem(ID_WIZBACK)) b->EnableWindow((dwFlags & PSWIZB_BACK) != 0);
    if (CWnd* n = GetDlgItem(ID_WIZNEXT)) {
        n->EnableWindow((dwFlags & PSWIZB_NEXT) != 0);
        n->ShowWindow(finish ? SW_HIDE : SW_SHOW);
    }
    if (CWnd* f = GetDlgItem(ID_WIZFINISH)) {
        f->EnableWindow((dwFlags & PSWIZB_FINISH) != 0);
        f->ShowWindow(finish ? SW_SHOW : SW_HIDE);
    }
    SetDefID(finish ? ID_WIZFINISH : ID_WIZNEXT);
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText)
{
    m_strFinishText = lpszText ? lpszText : "";
    if (CWnd* f = GetDlgItem(ID_WIZFINISH)) f->SetWindowText(m_strFinishText);
    // Setting the finish text always shows Finish and keeps Back's previous state.
    SetWizardButtons(PSWIZB_FINISH | (m_dwWizButtons & PSWIZB_BACK));
}

BOOL CPropertySheet::PressButton(int nButton)
{
    // nButton indexes this table, and PSBTN_HELP is its last valid index. The click is posted, so
    // it is handled later.
    static const UINT ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
    if (nButton < 0 || nButton > PSBTN_HELP || !m_hWnd) return FALSE;
    return PostMessage(WM_COMMAND, MAKEWPARAM(ids[nButton], BN_CLICKED), 0);
}

// A child sheet uses a 4-unit margin; a popup sheet uses 7.
int CPropertySheet::Margin() const { return m_bAsChild ? 4 : kMargin; }

void CPropertySheet::BuildTemplate()
{
    m_tmpl = vres::DialogTemplate{};
    m_tmpl.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    if (m_bAsChild) m_tmpl.style = DS_SETFONT | DS_CONTROL | WS_CHILD;
    m_tmpl.caption = m_strCaption.str();
    m_tmpl.fontFace = "MS Sans Serif";
    m_tmpl.fontSize = 8;
    // The page area is the largest width and height over all page templates, and every page is
    // placed at the same origin.
    int cx = 0, cy = 0;
    for (CPropertyPage* p : m_pages) {
        if (const vres::DialogTemplate* t = p->FindTemplate()) {
            cx = std::max(cx, t->cx);
            cy = std::max(cy, t->cy);
            // A wizard without a caption takes one from the first page that has a template: its
            // own caption, else its template's.
            if (m_tmpl.caption.empty() && IsWizard()) m_tmpl.caption = p->m_strCaption.IsEmpty() ? t->caption : p->m_strCaption.str();
        }
    }
    bool wizard = IsWizard();
    // A child sheet keeps a narrower margin, as a sheet inside a dialog did.
    const int margin = Margin();
    // Wizard pages start at 0,0 with no tabs. Tabbed pages sit one margin in, and one margin plus
    // the tab height down.
    int pageX = wizard ? 0 : margin, pageY = wizard ? 0 : margin + kTabH;
    m_pageX = DluToPxX(pageX);
    m_pageY = DluToPxY(pageY);
    m_pageW = DluToPxX(cx);
    m_pageH = DluToPxY(cy);
    if (m_bAsChild) {
        // Tabs and pages only: the parent's buttons serve the sheet.
        m_tmpl.cx = pageX * 2 + cx;
        m_tmpl.cy = pageY + cy + margin;
        return;
    }
    // The minimum width holds four buttons with their gaps: 200+21+14=235 units.
    int buttonsW = 4 * kButtonW + 3 * kMargin + 2 * kMargin;
    int width = std::max(pageX * 2 + cx, buttonsW);
    // Example: for a 200x150 tabbed sheet, pageX=7 and pageY=21, width is max(214,235)=235,
    // buttonY is 21+150+7=178, and the height is 178+14+7=199.
    int buttonY = pageY + cy + (wizard ? 2 * kMargin : kMargin);
    m_tmpl.cx = width;
    m_tmpl.cy = buttonY + kButtonH + kMargin;
    int right = width - kMargin;
    if (wizard) {
        vres::DialogControl line;
        line.className = "Static";
        line.id = -1;
        line.x = 0;
        // In a wizard, the etched line sits one margin below the pages and the buttons two margins
        // below.
        line.y = pageY + cy + kMargin;
        line.cx = width;
        line.cy = 1;
        line.style = WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ;
        m_tmpl.controls.push_back(line);
        int cancelX = right - kButtonW;
        int nextX = cancelX - kMargin - kButtonW;
        // Back sits right against Next, and Finish shares Next's position; SetWizardButtons shows
        // only one of the two.
        int backX = nextX - kButtonW;
        m_tmpl.controls.push_back(Button(SheetText(kBack), ID_WIZBACK, backX, buttonY, false));
        m_tmpl.controls.push_back(Button(SheetText(kNext), ID_WIZNEXT, nextX, buttonY, true));
        // A finish text set before building replaces the standard label.
        m_tmpl.controls.push_back(Button(m_strFinishText.IsEmpty() ? SheetText(kFinish) : (const char*)m_strFinishText, ID_WIZFINISH, nextX, buttonY, false));
        m_tmpl.controls.push_back(Button(SheetText(kCancel), IDCANCEL, cancelX, buttonY, false));
    } else {
        bool apply = !(m_psh.dwFlags & PSH_NOAPPLYNOW);
        int x = right - kButtonW;
        std::vector<vres::DialogControl> row;
        if (apply) {
            row.push_back(Button(SheetText(kApply), ID_APPLY_NOW, x, buttonY, false));
            // Buttons are placed right to left with half-margin gaps, and the row is reversed so
            // the template lists OK, Cancel, then Apply.
            x -= kButtonW + kMargin / 2;
        }
        row.push_back(Button(SheetText(kCancel), IDCANCEL, x, buttonY, false));
        x -= kButtonW + kMargin / 2;
        row.push_back(Button(SheetText(kOk), IDOK, x, buttonY, true));
        for (auto it = row.rbegin(); it != row.rend(); ++it) m_tmpl.controls.push_back(*it);
    }
}

INT_PTR CPropertySheet::DoModal()
{
    // The template is rebuilt on every DoModal, and the template id comes from the first page.
    BuildTemplate();
    m_nIDTemplate = m_pages.empty() ? 0 : m_pages.front()->GetTemplateID();
    InitModalIndirect(&m_tmpl, m_pParentWnd);
    m_nActive = -1;
    INT_PTR r = CDialog::DoModal();
    // The tab bar was a child of the dialog window, which is gone after DoModal returns, so the
    // pointer is cleared.
    m_pTabs = nullptr;
    return r;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    // The sheet is a child only when a style is given (not -1), that style includes WS_CHILD, and
    // there is a parent; otherwise it is a popup.
    const bool child = dwStyle != (DWORD)-1 && (dwStyle & WS_CHILD) && pParentWnd;
    m_bAsChild = child;
    BuildTemplate();
    if (child) {
        // The caller's style is merged in without popup, caption, system-menu or visible bits;
        // visibility is handled after creation.
        m_tmpl.style |= dwStyle & ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
        m_tmpl.exStyle = dwExStyle;
    }
    m_nIDTemplate = m_pages.empty() ? 0 : m_pages.front()->GetTemplateID();
    m_nActive = -1;
    BOOL ok = CreateIndirect(&m_tmpl, pParentWnd);
    // A popup is always shown; a child is shown only with WS_VISIBLE.
    if (ok && (!child || (dwStyle & WS_VISIBLE))) ShowWindow(SW_SHOW);
    return ok;
}

BOOL CPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A wizard applies its stored button flags. A tabbed sheet starts with Apply disabled and
    // builds a tab bar over the page area.
    if (IsWizard()) {
        SetWizardButtons(m_dwWizButtons);
    } else {
        if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(FALSE);
        if (QWidget* w = WidgetOf(m_hWnd)) {
            auto* tabs = new QTabBar(w);
            for (CPropertyPage* p : m_pages) {
                CString title = p->m_strCaption;
                if (title.IsEmpty())
                    if (const vres::DialogTemplate* t = p->FindTemplate()) title = t->caption;
                tabs->addTab(Q(title));
            }
            // The tab bar runs from just above the margin down to the top of the page area, with a
            // 2-pixel overlap.
            tabs->setGeometry(m_pageX, DluToPxY(Margin()) - 2, m_pageW, m_pageY - DluToPxY(Margin()) + 2);
            tabs->setUsesScrollButtons(true);
            tabs->setExpanding(false);
            tabs->show();
            m_pTabs = tabs;
            // A click asks PSM_SETCURSEL, and if the switch is refused the tab bar is set back to
            // the active page.
            QObject::connect(tabs, &QTabBar::tabBarClicked, [this, tabs](int i) {
                if (i >= 0 && i != m_nActive && !SendMessage(PSM_SETCURSEL, (WPARAM)i, 0)) tabs->setCurrentIndex(m_nActive);
            });
        }
    }
    // The start page is clamped to the last page. With no pages the index is -1, which Activate
    // rejects.
    Activate(std::min<int>((int)m_nStartPage, (int)m_pages.size() - 1), 0);
    // FALSE keeps the dialog from setting focus, since Activate has already given it out.
    return FALSE;  // the active page has the focus
}

// Fails for an out-of-range index, or when the current page refuses to be left. A page's window is
// created on its first activation and moved to the page rect.
BOOL CPropertySheet::Activate(int nPage, int direction)
{
    if (nPage < 0 || nPage >= (int)m_pages.size()) return FALSE;
    CPropertyPage* cur = GetPage(m_nActive);
    CPropertyPage* p = m_pages[nPage];
    if (cur && cur != p && !cur->OnKillActive()) return FALSE;
    if (!p->GetSafeHwnd()) {
        p->m_pSheet = this;
        p->m_bAsChild = true;
        p->m_bModal = FALSE;
        if (!p->CreateFromTemplate(p->FindTemplate(), this, false)) return FALSE;
        p->MoveWindow(m_pageX, m_pageY, m_pageW, m_pageH);
    }
    int prev = m_nActive;
    // m_nActive changes before OnSetActive, so the page sees itself as active during the call, and
    // it is restored if the page refuses.
    m_nActive = nPage;
    if (!p->OnSetActive()) {
        m_nActive = prev;
        // A wizard page that declines is passed over in the direction of travel.
        if (direction != 0) return Activate(nPage + direction, direction);
        return FALSE;
    }
    // The old page is hidden only after the new one has accepted.
    if (cur && cur != p) cur->ShowWindow(SW_HIDE);
    p->ShowWindow(SW_SHOW);
    // A wizard without a caption of its own is titled by its active page.
    if (IsWizard() && m_strCaption.IsEmpty()) {
        CString title = p->m_strCaption;
        if (title.IsEmpty())
            if (const vres::DialogTemplate* t = p->FindTemplate()) title = t->caption.c_str();
        SetWindowText(title);
    }
    if (auto* tabs = static_cast<QTabBar*>(m_pTabs)) {
        // Signals are blocked so this programmatic index change emits nothing from the tab bar.
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(nPage);
    }
    // The page's first control gets the focus, else the default button.
    if (CWnd* first = p->GetNextDlgTabItem(nullptr))
        first->SetFocus();
    else if (CWnd* def = GetDlgItem(LOWORD(GetDefID())))
        def->SetFocus();
    return TRUE;
}

// A modal sheet ends with the result, and a modeless one is destroyed.
void CPropertySheet::Finish(int result)
{
    if (m_bModal)
        EndDialog(result);
    else
        DestroyWindow();
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    HWND from = reinterpret_cast<HWND>(lParam);
    // Commands from controls that are not direct children of the sheet, such as those on a page,
    // go to the normal dialog handling.
    if (from && ::GetParent(from) != m_hWnd) return CDialog::OnCommand(wParam, lParam);
    CPropertyPage* page = GetPage(m_nActive);
    // A reply of 0 means the neighbouring page in the direction of travel. Any other reply is a
    // template id to look for, and an unknown id gives -1, which Activate rejects.
    auto target = [&](LRESULT r, int step) -> int {
        if (r == 0) return m_nActive + step;
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (m_pages[i]->GetTemplateID() == (UINT)r) return (int)i;
        return -1;
    };
    // A child sheet has no buttons of its own: OK and Cancel are its parent's.
    if (m_bAsChild && (id == IDOK || id == IDCANCEL)) {
        if (CWnd* parent = GetParent()) return (BOOL)parent->SendMessage(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    switch (id) {
    case ID_WIZNEXT:
    case ID_WIZBACK: {
        if (!page) return TRUE;
        int step = id == ID_WIZNEXT ? 1 : -1;
        LRESULT r = id == ID_WIZNEXT ? page->OnWizardNext() : page->OnWizardBack();
        // A reply of -1 keeps the wizard on the current page.
        if (r != -1) Activate(target(r, step), step);
        return TRUE;
    }
    case ID_WIZFINISH:
        // The sheet finishes only if the page agrees, with ID_WIZFINISH as the result.
        if (page && page->OnWizardFinish()) Finish(ID_WIZFINISH);
        return TRUE;
    case IDOK:
        // The active page has to validate first. Then every page that has a window gets OnOK,
        // while pages never shown are skipped.
        if (page && !page->OnKillActive()) return TRUE;
        for (CPropertyPage* p : m_pages)
            if (p->GetSafeHwnd()) p->OnOK();
        Finish(IDOK);
        return TRUE;
    case IDCANCEL:
        // OnQueryCancel can veto. Otherwise every page that has a window is reset before the sheet
        // finishes.
        if (page && !page->OnQueryCancel()) return TRUE;
        for (CPropertyPage* p : m_pages)
            if (p->GetSafeHwnd()) p->OnReset();
        Finish(IDCANCEL);
        return TRUE;
    case ID_APPLY_NOW:
        if (page && !page->OnKillActive()) return TRUE;
        // Only modified pages are applied, and each one's flag is cleared only when its OnApply
        // succeeds. Apply is disabled afterwards either way.
        for (CPropertyPage* p : m_pages)
            if (p->GetSafeHwnd() && p->m_bModified && p->OnApply()) p->m_bModified = FALSE;
        if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(FALSE);
        return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

// A child sheet leaves the dialog keys to the dialog around it.
BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) { return m_bAsChild ? FALSE : IsDialogKey(pMsg); }

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // PSM_SETWIZBUTTONS takes its flags from lParam. PSM_SETCURSEL takes the index from wParam and
    // replies with Activate's result.
    if (message == PSM_SETWIZBUTTONS) {
        SetWizardButtons((DWORD)lParam);
        return 0;
    }
    if (message == PSM_SETCURSEL) return Activate((int)wParam, 0);
    return CDialog::WindowProc(message, wParam, lParam);
}
