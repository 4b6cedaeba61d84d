// What the tool-window tests share beyond the printer link's fixture: drive F
// as the printer, a simulated LAN printer, the tool window shown last, and the
// main window run with an action.
#pragma once

#include "../link/link_fixture.h"

#include "HaldurArmDlg.h"
#include "PrinterLink.h"
#include "ProgramStart.h"
#include "ToolThread.h"

#include <functional>
#include <memory>

namespace toolstest {

using namespace linktest;

inline CString Str(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The texts of the message boxes shown so far.
inline std::vector<CString> BoxTexts()
{
    std::vector<CString> texts;
    for (const auto& box : TestDriver::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

class ToolsTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        SetDrives({"F=" + (m_dir / "usbF").string() + ";type=removable;serial=0101-0100;label=PRINTER"});
        fs::create_directories(m_dir / "usbF");
        theApp.m_nConnection = PRINTER_CONNECTION_USB;
        theApp.m_strPrinterAddress = "F";
    }

    void TearDown() override
    {
        theApp.m_pMainWnd = nullptr;
        LinkTest::TearDown();
    }

    // One simulated printer at 127.0.0.2 serving ftpRoot; the app points at it.
    // `adjust` changes its answers before it starts.
    void StartLanPrinter(const std::function<void(SimPrinter&)>& adjust = nullptr)
    {
        SimPrinter p;
        p.address = "127.0.0.2";
        p.serial = "01010100";
        p.matrf = "REG";
        p.frees = "8388608";
        p.ftpRoot = (m_dir / "ftp").string();
        fs::create_directories(p.ftpRoot);
        if (adjust)
            adjust(p);
        m_sim.printers.push_back(p);
        ASSERT_TRUE(m_sim.Start());
        theApp.m_nConnection = PRINTER_CONNECTION_LAN;
        theApp.m_strPrinterAddress = "127.0.0.2";
    }

    // The window of the tool thread started last, once it shows.
    static CWnd* ToolWindow()
    {
        CWinThread* t = theApp.m_pToolThread;
        if (!t || !TestDriver::PumpUntil([&] { return t->m_pMainWnd && t->m_pMainWnd->IsWindowVisible(); }))
            return nullptr;
        return t->m_pMainWnd;
    }

    // Every tool window has gone and its thread (kept past its end) has ended; the threads
    // are freed.
    static void ExpectToolsGone(const std::vector<HWND>& tools, const std::vector<CWinThread*>& threads)
    {
        for (HWND h : tools)
            EXPECT_FALSE(::IsWindow(h));
        for (CWinThread* t : threads) {
            DWORD code = STILL_ACTIVE;
            EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
            EXPECT_NE(code, (DWORD)STILL_ACTIVE);
            delete t;
        }
    }

    // Runs the main window as the program runs it (its close ends the tool windows still
    // open) with `action` inside it; the window ends after the action unless `runOn`, when
    // what the action started ends it.
    void RunMainWindow(const std::function<void(CHaldurArmDlg&)>& action, bool runOn = false)
    {
        ASSERT_TRUE(UseNewRuntimeFolder());
        m_temp = TempFolder();
        TestDriver::OnDialog(IDD_HALDURARM_DIALOG, [&](CDialog& d) {
            auto& dlg = static_cast<CHaldurArmDlg&>(d);
            theApp.m_pMainWnd = &dlg;
            action(dlg);
            if (runOn)
                return;
            dlg.m_bModified = 0;
            dlg.WaitForWorkers();  // as the window's own close
            dlg.EndDialog(IDOK);
        });
        RunMainDialog(&theApp, std::make_unique<CHaldurArmDlg>());
    }

};

} // namespace toolstest
