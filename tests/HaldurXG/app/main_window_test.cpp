// The main window at start: which controls are usable and visible, its Italian texts,
// and the keys that close it or not.
#include "stdafx.h"

#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// The single-instance lock goes to a folder of this test's own, so the dialog does not
// meet a program running on this machine.
void UsePrivateRuntimeFolder()
{
    ASSERT_TRUE(UseNewRuntimeFolder());
}

const int kButtons[] = {1093, 1096, 1107, 1108, 1123, 1098, 1099, 1110, 1120, 1010, 1019, 1089,
                        1021, 1022, 1079, 1078, 1154, 1155, 1192, 1139, 1157, 57670, 1};
const int kEnabledButtons[] = {1093, 1096, 1107, 1139, 57670, 1};
const int kHidden[] = {1109, 1110, 1111, 1122, 1153, 1121, 1157, 1014};

} // namespace

TEST(MainWindow, StartsWithOnlyTheOpenCreateHelpAndCloseButtonsAndIgnoresEnterButNotEscape)
{
    UsePrivateRuntimeFolder();
    theApp.SetThreadLanguage();

    std::map<int, bool> enabled, visible;
    CString openCaption, title, aboutItem;
    UINT lastItemId = 0, separatorId = 1;
    bool openAfterEnter = false;
    TestDriver::OnDialog(IDD_HALDURARM_DIALOG, [&](CDialog& dlg) {
        for (int id : kButtons)
            enabled[id] = dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
        for (int id : kHidden)
            visible[id] = dlg.GetDlgItem(id)->IsWindowVisible() != FALSE;
        for (int id : {1005, 1008, 1009, 1093, 1139})
            visible[id] = dlg.GetDlgItem(id)->IsWindowVisible() != FALSE;
        openCaption = TestDriver::GetText(&dlg, 1093);
        dlg.GetWindowText(title);
        if (CMenu* menu = dlg.GetSystemMenu(FALSE)) {
            const int count = menu->GetMenuItemCount();
            lastItemId = menu->GetMenuItemID(count - 1);
            separatorId = menu->GetMenuItemID(count - 2);
            menu->GetMenuString(count - 1, aboutItem, MF_BYPOSITION);
        }

        // Enter, from a list and from the default button, leaves the window open.
        dlg.GetDlgItem(1005)->SetFocus();
        TestDriver::PressKey(&dlg, VK_RETURN);
        dlg.GetDlgItem(IDOK)->SetFocus();
        TestDriver::PressKey(&dlg, VK_RETURN);
        TestDriver::Pump(50);
        openAfterEnter = dlg.IsWindowVisible() != FALSE;

        TestDriver::PressKey(&dlg, VK_ESCAPE);
    });

    CHaldurArmDlg dlg;
    const INT_PTR result = dlg.DoModal();

    EXPECT_EQ(result, IDOK) << "Escape ends the window as Close does";
    EXPECT_TRUE(openAfterEnter);
    for (int id : kButtons) {
        const bool expected = std::find(std::begin(kEnabledButtons), std::end(kEnabledButtons), id) !=
                              std::end(kEnabledButtons);
        EXPECT_EQ(enabled[id], expected) << "button " << id;
    }
    for (int id : kHidden)
        EXPECT_FALSE(visible[id]) << "control " << id;
    for (int id : {1005, 1008, 1009, 1093, 1139})
        EXPECT_TRUE(visible[id]) << "control " << id;
    EXPECT_EQ(openCaption, "Apri Database della Stampante");
    EXPECT_EQ(title, "Razaza DU");
    // "About" follows a separator in the window's menu.
    EXPECT_EQ(lastItemId, (UINT)IDM_ABOUTBOX);
    EXPECT_EQ(separatorId, 0u);
    EXPECT_EQ(aboutItem, "Informazioni su Razaza DU...");
}

// Every caption is shown whole, in Italian and in English: push buttons leave a margin on
// both sides, icon buttons keep their caption clear of the icon.
TEST(MainWindow, ButtonCaptionsFitTheirButtonsInBothLanguages)
{
    const int pushButtons[] = {1093, 1096, 1107, 1108, 1123, 1098, 1099, 1110, 1157, IDOK};
    const int iconButtons[] = {1120, 1010, 1019, 1089, 1021, 1022, 1079, 1078, 1154, 1155, 1192, 1139, 57670};
    for (LANGID lang : {LANGID(1040), LANGID(1033)}) {
        UsePrivateRuntimeFolder();  // each window holds the single-instance lock of its own folder
        TestDriver::SetLanguage(lang);
        TestDriver::OnDialog(IDD_HALDURARM_DIALOG, [&](CDialog& dlg) {
            auto captionWidth = [&](CWnd* button) {
                CString caption;
                button->GetWindowText(caption);
                CClientDC dc(button);
                CFont* old = dc.SelectObject(button->GetFont());
                const int width = dc.GetTextExtent(caption).cx;
                dc.SelectObject(old);
                return width;
            };
            for (int id : pushButtons) {
                CWnd* button = dlg.GetDlgItem(id);
                CRect rc;
                button->GetClientRect(&rc);
                EXPECT_LE(captionWidth(button) + 12, rc.Width()) << "button " << id << " language " << lang;
            }
            for (int id : iconButtons) {
                auto* button = static_cast<CIconButton*>(dlg.GetDlgItem(id));
                CRect rc;
                button->GetClientRect(&rc);
                EXPECT_LE(captionWidth(button) + button->m_nIconWidth + 12, rc.Width())
                    << "button " << id << " language " << lang;
            }
            dlg.EndDialog(IDOK);
        });
        CHaldurArmDlg dlg;
        dlg.DoModal();
    }
}
