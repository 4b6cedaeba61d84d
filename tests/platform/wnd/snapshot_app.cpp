// A program whose main window is a modal dialog, as the set's programs are:
// it closes itself after a moment, so that its start-up snapshot can be checked.
#include "ui/wnd/wnd.h"
#include "data/resource.h"

class CMainDlg : public CDialog {
public:
    CMainDlg() : CDialog(IDD_FORM) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetTimer(1, 1500, nullptr);
        return TRUE;
    }
    void OnTimer(UINT_PTR) { EndDialog(IDOK); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class CSnapshotApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        AfxEnableControlContainer();
        SetThreadUILanguage(MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN));
        CMainDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
        return FALSE;
    }
};

CSnapshotApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
