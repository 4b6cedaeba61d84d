// CColorDialog: Qt's non-native colour dialog behind the framework's class. The
// custom colours are the process's sixteen, shared by every colour dialog as the
// system dialog shared them; the test driver answers through the hook.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/colordlg.h"
#include "ui/wnd/testhooks.h"
#include "ui/gdi/gdiqt.h"

#include <QColorDialog>

#include <cstring>

namespace vafx {
// When set, DoModal asks it first and shows no dialog if it answers.
static ColorDialogHook g_colorHook = nullptr;
void SetColorDialogHook(ColorDialogHook hook) { g_colorHook = hook; }
}  // namespace vafx

using namespace vafx;

namespace {
// The sixteen custom colours start all white and are shared by every CColorDialog through
// GetSavedCustomColors.
COLORREF g_customColors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                               RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                               RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                               RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
}  // namespace

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CDialog((UINT)0, pParentWnd)
{
    std::memset(&m_cc, 0, sizeof m_cc);
    m_cc.lStructSize = sizeof m_cc;
    m_cc.lpCustColors = GetSavedCustomColors();
    // CC_ENABLEHOOK is always added to the caller's flags.
    m_cc.Flags = dwFlags | CC_ENABLEHOOK;
    // The top byte of the COLORREF is dropped.
    m_cc.rgbResult = clrInit & 0x00FFFFFF;
    // A starting colour of 0 leaves CC_RGBINIT off, and DoModal then starts on black, which is the
    // same colour.
    if (clrInit != 0) m_cc.Flags |= CC_RGBINIT;
}

CColorDialog::~CColorDialog() = default;

COLORREF* PASCAL CColorDialog::GetSavedCustomColors() { return g_customColors; }

INT_PTR CColorDialog::DoModal()
{
    return OnGui([&]() -> INT_PTR {
        EnsureApplication();
        const COLORREF initial = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : RGB(0, 0, 0);
        // The hook receives the starting colour and the flags. Returning true means it answered:
        // cancel gives IDCANCEL, otherwise chosen becomes the result.
        if (g_colorHook) {
            ColorDialogRequest req{initial, m_cc.Flags};
            COLORREF chosen = initial;
            bool cancel = false;
            if (g_colorHook(req, chosen, cancel)) {
                if (cancel) return IDCANCEL;
                m_cc.rgbResult = chosen & 0x00FFFFFF;
                return IDOK;
            }
        }
        // Falls back to the shared table when lpCustColors was cleared.
        COLORREF* custom = m_cc.lpCustColors ? m_cc.lpCustColors : g_customColors;
        // The custom colours are copied into Qt's process-wide list before the dialog and back out
        // after it, even on cancel, so changes made in the dialog persist.
        for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(custom[i]));
        ArrowWhileUserAnswers arrow;
        HWND owner = CommonDialogOwner(m_pParentWnd);
        UseThreadLanguageInQt();
        QColorDialog dlg(ToQColor(initial), TopWidget(State(owner)));
        dlg.setOption(QColorDialog::DontUseNativeDialog, true);
        // The title follows the language of the user interface.
        dlg.setWindowTitle(ItalianUI() ? "Colore" : "Color");
        const bool accepted = RunModalQtDialog(dlg, owner) == QDialog::Accepted;
        for (int i = 0; i < 16; ++i) custom[i] = FromQColor(QColorDialog::customColor(i));
        if (!accepted) return IDCANCEL;
        m_cc.rgbResult = FromQColor(dlg.selectedColor());
        return IDOK;
    });
}
