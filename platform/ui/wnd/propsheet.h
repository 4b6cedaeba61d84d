// Property sheets and their pages, also as wizards (Back, Next, Finish).
//
// The sheet is a dialog of its own (it shares CDialog's modal loop); its pages
// are child dialogs made from their templates when first shown. The test
// driver knows a sheet by the template id of its first page. Created with
// WS_CHILD, the sheet is a control of its parent window: its tabs and pages
// only, at the top left of the parent's client area, without buttons; the
// parent's dialog keys and buttons serve it.
#pragma once

#include "ui/wnd/dialog.h"

#include <vector>

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

// Sent (or posted) to the sheet by a page: lParam holds the PSWIZB_ flags.
#define PSM_SETWIZBUTTONS (WM_USER + 112)
// Sent to the sheet: activates page wParam (TRUE when it became active). Activation
// through it runs in the sheet's thread, whoever asks (a tab click, another thread).
#define PSM_SETCURSEL (WM_USER + 101)
#define PropSheet_SetWizButtons(hDlg, dwFlags) ::PostMessage((hDlg), PSM_SETWIZBUTTONS, 0, (LPARAM)(dwFlags))

#define PSH_WIZARD 0x00000020
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200

#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020

struct PROPSHEETHEADER {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    LPCTSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
};

struct PROPSHEETPAGE {
    DWORD dwSize;
    DWORD dwFlags;
    LPCTSTR pszTitle;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = 0);
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);

    // Activation: FALSE from OnSetActive refuses the page, FALSE from OnKillActive
    // keeps it (validation failed).
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual void OnOK();
    virtual void OnCancel();
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual BOOL OnQueryCancel();
    // Wizards: 0 goes to the next (previous) page, -1 stays, a template id jumps there.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();

    void SetModified(BOOL bChanged = TRUE);
    void CancelToClose();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    PROPSHEETPAGE m_psp{};
    CString m_strCaption;
    BOOL m_bFirstSetActive = TRUE;
    BOOL m_bModified = FALSE;
    CPropertySheet* m_pSheet = nullptr;
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;
    void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const;
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);

    void SetWizardMode();
    BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCTSTR lpszText);
    BOOL PressButton(int nButton);

    // IDOK or IDCANCEL; a wizard gives ID_WIZFINISH or IDCANCEL.
    INT_PTR DoModal() override;
    // Modeless; dwStyle with WS_CHILD makes the sheet a child of pParentWnd.
    BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
    // The tabs are always one row, scrolled when they do not fit: the choice is accepted
    // and changes nothing.
    void EnableStackedTabs(BOOL) {}
    BOOL IsChildSheet() const { return m_bAsChild; }
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    PROPSHEETHEADER m_psh{};
    CString m_strCaption;

protected:
    void BuildTemplate();
    int Margin() const;  // around the pages, in dialog units
    BOOL Activate(int nPage, int direction);
    void Finish(int result);

    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    UINT m_nStartPage = 0;
    DWORD m_dwWizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    CString m_strFinishText;
    vres::DialogTemplate m_tmpl;
    int m_pageX = 0, m_pageY = 0, m_pageW = 0, m_pageH = 0;
    void* m_pTabs = nullptr;
};
