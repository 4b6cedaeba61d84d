// The scroll message window: "Scroll1.txt" read and written on a printer drive and
// over FTP; a save never loses the printer's file before the new one is written.
#include "tools_fixture.h"

#include "ScrollDialog.h"

using namespace toolstest;

// Each case writes Scroll1.txt and checks what ReadScrollFileMessage returns: the second line
// without its line end, whatever the first line holds. A file with one line or none gives "", and
// so does a second line that has no line end. A null message means the 300-character line is
// expected cut to its first 255 'A's.
TEST(ScrollFile, TheMessageIsTheSecondLineWhateverTheFirst)
{
    struct Case {
        std::string contents;
        const char* message;
    } cases[] = {
        {"HSCROLL\tF\r\nBENVENUTI\r\n", "BENVENUTI"},
        {"OTHER\nSALDI\nthird\n", "SALDI"},
        {"HSCROLL\tF\r\n", ""},
        {"", ""},
        {"HSCROLL\tF\r\nno line end", ""},
        {"x\r\n" + std::string(300, 'A') + "\r\n", nullptr},  // 255 bytes taken
    };
    const fs::path dir = MakeTestFolder("vornel-scrollfile");
    for (const Case& c : cases) {
        WriteAll(dir / "Scroll1.txt", c.contents);
        const CString got = ReadScrollFileMessage((dir / "Scroll1.txt").c_str());
        // The written contents are streamed into the failure message so a failing case can be
        // identified.
        EXPECT_EQ(got, c.message ? CString(c.message) : CString(std::string(255, 'A').c_str())) << c.contents;
    }
    // A file that does not exist reads as an empty message.
    EXPECT_EQ(ReadScrollFileMessage((dir / "missing.txt").c_str()), "");
    fs::remove_all(dir);
}

class ScrollWindow : public ToolsTest {
protected:
    // The window, built as its thread builds it (hidden, already loaded).
    CScrollDialog* Open()
    {
        // A null parent is passed, and a live window handle is expected straight after
        // construction, so the constructor itself creates and loads the window.
        auto* w = new CScrollDialog(nullptr);
        EXPECT_TRUE(::IsWindow(w->GetSafeHwnd()));
        return w;
    }
    static CString Text(CScrollDialog* w)
    {
        CString t;
        w->m_edit.GetWindowText(t);
        return t;
    }
    // This is the file a save should leave: the fixed first line "HSCROLL\tF", then the message
    // passed through ToPrinterString, each ended by CRLF. The accented "è" is therefore compared
    // after that conversion.
    static std::string Expected(const char* message)
    {
        CProductTargetFunctions f;
        return std::string("HSCROLL\tF\r\n") + f.ToPrinterString(message).str() + "\r\n";
    }
};

TEST_F(ScrollWindow, SavesTheMessageOnTheDriveAndOverFtp)
{
    // The first pass saves to drive F; the second saves over FTP to the simulated printer, whose
    // file lives under the ftp root.
    for (bool lan : {false, true}) {
        TestDriver::Reset();
        fs::path file = m_dir / "usbF" / "Scroll1.txt";
        if (lan) {
            StartLanPrinter();
            file = m_dir / "ftp" / "Scroll1.txt";
        }
        WriteAll(file, "HSCROLL\tF\r\nOLD TEXT\r\n");
        CScrollDialog* w = Open();
        EXPECT_EQ(Text(w), "OLD TEXT");
        w->m_edit.SetWindowText("Caffè sconto 10%");
        TestDriver::AnswerMessageBoxes({IDYES, IDOK});
        TestDriver::Click(w, IDC_SCROLL_SAVE);
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{Str(IDS_CONFIRM_SCROLL_CHANGE), Str(IDS_FILE_CORRECTLY_SAVED)}));
        EXPECT_EQ(ReadAll(file), Expected("Caffè sconto 10%")) << lan;
        // The intermediate Scroll1.new must not be left on the drive once the save is done.
        EXPECT_FALSE(fs::exists(m_dir / "usbF" / "Scroll1.new"));

        // The default text, then the text just saved again, without asking the printer.
        TestDriver::Click(w, IDC_SCROLL_LOAD_DEFAULT);
        EXPECT_NE(Text(w), "Caffè sconto 10%");
        // On LAN the printer's copy is changed after the save. Loading still shows the saved text,
        // which proves the window did not fetch the file again.
        if (lan)
            WriteAll(file, "HSCROLL\tF\r\nCHANGED ON THE PRINTER\r\n");
        TestDriver::Click(w, IDC_SCROLL_LOAD_PRINTER);
        EXPECT_EQ(Text(w), "Caffè sconto 10%");

        // "No" saves nothing.
        const std::string before = ReadAll(file);
        // No on the confirmation must leave the printer's file byte for byte as it was.
        TestDriver::AnswerMessageBoxes({IDNO});
        TestDriver::Click(w, IDC_SCROLL_SAVE);
        EXPECT_EQ(ReadAll(file), before);
        // EndTool closes this window, so the next pass opens a fresh one.
        w->EndTool();
    }
}

TEST_F(ScrollWindow, AFailedLocalWriteLeavesThePrinterFileInPlace)
{
    for (bool lan : {false, true}) {
        TestDriver::Reset();
        fs::path file = m_dir / "usbF" / "Scroll1.txt";
        if (lan) {
            StartLanPrinter();
            file = m_dir / "ftp" / "Scroll1.txt";
        }
        WriteAll(file, "HSCROLL\tF\r\nKEEP ME\r\n");
        CScrollDialog* w = Open();
        // A folder named Scroll1.new in the temp folder makes writing the new file there fail.
        fs::create_directories(m_temp / "Scroll1.new");  // the new file cannot be written
        w->m_edit.SetWindowText("NEW");
        TestDriver::AnswerMessageBoxes({IDYES, IDOK});
        TestDriver::Click(w, IDC_SCROLL_SAVE);
        // The failure message depends on the connection: LAN reports that temp files could not be
        // created, and the drive reports that the destination disk could not be saved.
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{Str(IDS_CONFIRM_SCROLL_CHANGE),
                                                    Str(lan ? IDS_IMPOSSIBLE_CREATE_FILES_TEMP
                                                            : IDS_IMPOSSIBLE_SAVE_DESTINATION_DISK)}));
        EXPECT_EQ(ReadAll(file), "HSCROLL\tF\r\nKEEP ME\r\n");
        w->EndTool();
        // The blocking folder is removed so it cannot affect the next pass.
        fs::remove_all(m_temp / "Scroll1.new");
    }
}

TEST_F(ScrollWindow, NoFtpConnectionEndsTheWindowAndFreesItsButton)
{
    theApp.m_nConnection = PRINTER_CONNECTION_LAN;
    theApp.m_strPrinterAddress = "127.0.0.9";  // nothing listens there
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        // The button is enabled first so that the click reaches its handler.
        dlg.GetDlgItem(IDC_SCROLL_TEXT)->EnableWindow(TRUE);
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::Click(&dlg, IDC_SCROLL_TEXT);
        // The button comes back enabled only once the tool window has ended. A connection attempt
        // to an address where nothing listens needs the longer 20000 limit.
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_SCROLL_TEXT)->IsWindowEnabled(); }, 20000));
        // Str is switched to Italian, the language the tool windows show their texts in, so the
        // expected text matches the box.
        TestDriver::SetLanguage(MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN));
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{Str(IDS_IMPOSSIBLE_CREATE_ETHERNET_CONNECTION)}));
    });
}
