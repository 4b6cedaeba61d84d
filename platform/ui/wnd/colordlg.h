// The colour dialog (CColorDialog), on Qt's own colour dialog.
#pragma once

#include "ui/wnd/dialog.h"

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef CHOOSECOLOR CHOOSECOLORA;
typedef CHOOSECOLOR* LPCHOOSECOLOR;

class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    // Starts on `clrInit` (CC_RGBINIT is added, as the framework did).
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    ~CColorDialog() override;

    // IDOK with the chosen colour in m_cc.rgbResult, IDCANCEL.
    INT_PTR DoModal() override;

    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    // The 16 custom colours the dialogs of the process share.
    static COLORREF* PASCAL GetSavedCustomColors();

    CHOOSECOLOR m_cc;
};
