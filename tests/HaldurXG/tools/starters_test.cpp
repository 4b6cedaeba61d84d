// The main window's tool buttons: each tool window runs in a thread of its own,
// its closed message re-enables only its own button, and a change marks the open
// database modified only when the window was started on that database.
#include "tools_fixture.h"

#include "LogosDialog.h"
#include "ProductTargetFunctions.h"
#include "SelectPrinterDialog.h"

using namespace toolstest;

TEST_F(ToolsTest, AToolWindowOpensInItsLanguageAndEscapeReenablesOnlyItsButton)
{
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        dlg.GetDlgItem(IDC_SCROLL_TEXT)->EnableWindow(TRUE);
        dlg.GetDlgItem(IDC_LOGOS)->EnableWindow(FALSE);
        for (int round = 0; round < 2; ++round) {  // a fresh window every time
            TestDriver::Click(&dlg, IDC_SCROLL_TEXT);
            EXPECT_FALSE(dlg.GetDlgItem(IDC_SCROLL_TEXT)->IsWindowEnabled());
            CWnd* tool = ToolWindow();
            ASSERT_NE(tool, nullptr);
            CString caption;
            tool->GetWindowText(caption);
            EXPECT_EQ(caption, "Modifica Testo Scorrevole");
            EXPECT_EQ(::GetThreadUILanguage(), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
            if (round == 0) {  // the picture of the window, in Italian
                const fs::path png = m_dir / "scroll.png";
                ASSERT_TRUE(TestDriver::SaveWindow(tool, png.c_str()));
                EXPECT_GT(fs::file_size(png), 2000u);
                CRect r;
                tool->GetClientRect(&r);
                EXPECT_GT(r.Width(), 300);
                EXPECT_LT(TestDriver::CountPixels(tool, r, ::GetSysColor(COLOR_BTNFACE)), r.Width() * r.Height());
            }
            TestDriver::PressKey(tool, VK_ESCAPE);
            ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_SCROLL_TEXT)->IsWindowEnabled(); }));
            EXPECT_FALSE(dlg.GetDlgItem(IDC_LOGOS)->IsWindowEnabled());
            EXPECT_EQ(dlg.m_bModified, 0);
        }
        EXPECT_TRUE(TestDriver::MessageBoxes().empty());
    });
}

TEST_F(ToolsTest, LogosNeedsThePictureFolderAndAcceptsAnExistingOne)
{
    StartLanPrinter();
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        // Presses "Logos"; when the window opens, closes it as the close box does.
        auto logos = [&] {
            dlg.GetDlgItem(IDC_LOGOS)->EnableWindow(TRUE);
            theApp.m_pToolThread = nullptr;
            TestDriver::Click(&dlg, IDC_LOGOS);
            if (theApp.m_pToolThread) {
                CWnd* w = ToolWindow();
                EXPECT_TRUE(dynamic_cast<CLogosDialog*>(w));
                if (w)
                    w->PostMessage(WM_CLOSE);
            }
            return TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_LOGOS)->IsWindowEnabled(); });
        };
        // Over FTP twice: the second time "/Pict" exists already.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(logos());
            EXPECT_TRUE(fs::is_directory(m_dir / "ftp" / "Pict"));
        }
        EXPECT_TRUE(TestDriver::MessageBoxes().empty());

        // On the drive: made once, then found.
        theApp.m_nConnection = PRINTER_CONNECTION_USB;
        theApp.m_strPrinterAddress = "F";
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(logos());
            EXPECT_TRUE(fs::is_directory(m_dir / "usbF" / "Pict"));
        }
        EXPECT_TRUE(TestDriver::MessageBoxes().empty());

        // No such drive, and a LAN printer with no address (the program's start).
        TestDriver::AnswerMessageBoxes({IDOK, IDOK});
        theApp.m_strPrinterAddress = "Q";
        ASSERT_TRUE(logos());
        theApp.m_nConnection = PRINTER_CONNECTION_LAN;
        theApp.m_strPrinterAddress = "";
        ASSERT_TRUE(logos());
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{Str(IDS_LOGOS_DIRECTORY_DOES_NOT), Str(IDS_LOGOS_DIRECTORY_DOES_NOT)}));
        EXPECT_TRUE(dlg.GetDlgItem(IDC_LOGOS)->IsWindowEnabled());
    });
}

// The five tool windows open on a database opened as a user opens one, and the main window
// closed with its close box: each tool window has closed (it lets the working copy go) and
// its thread has ended when the main window is freed.
TEST_F(ToolsTest, ClosingTheMainWindowClosesEveryToolWindowOpen)
{
    const fs::path source = m_dir / "shop.db";
    fs::copy_file(HALDUR_DEFAULT_DB, source);
    CString model;
    CProductTargetFunctions models;
    ASSERT_TRUE(models.GetModelName("0101-0100", "", &model));
    TestDriver::OnEveryDialog(IDD_SELECT_PRINTER, [&](CDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_SELECTPRINTER_MODELS));
        combo->SetCurSel(combo->FindStringExact(-1, model));
        TestDriver::Click(&d, IDOK);
    });
    std::vector<HWND> tools;
    std::vector<CWinThread*> threads;  // kept past their end, to be asked
    CString work;
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        dlg.OpenDroppedFile(source.c_str());
        ASSERT_FALSE(dlg.m_strWorkPath.IsEmpty());
        work = dlg.m_strWorkPath;
        for (UINT button : {IDC_LOGOS, IDC_DATABASE_OPTIONS, IDC_MULTIPLE_ZEROINGS, IDC_ETHERNET_SETTINGS, IDC_SCROLL_TEXT}) {
            dlg.GetDlgItem(button)->EnableWindow(TRUE);
            TestDriver::Click(&dlg, button);
            ASSERT_NE(theApp.m_pToolThread, nullptr) << button;
            theApp.m_pToolThread->m_bAutoDelete = FALSE;
            threads.push_back(theApp.m_pToolThread);
            CWnd* w = ToolWindow();
            ASSERT_NE(w, nullptr) << button;
            tools.push_back(w->GetSafeHwnd());
        }
        dlg.SendMessage(WM_CLOSE);
    });
    theApp.m_pToolThread = nullptr;
    EXPECT_EQ(BoxTexts(), std::vector<CString>{});
    ASSERT_EQ(tools.size(), 5u);
    ExpectToolsGone(tools, threads);
    // No window holds the working copy open any more.
    EXPECT_TRUE(::DeleteFile(work));
}
