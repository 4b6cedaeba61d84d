// The main window's commands: Delete Selected Key, Help, the About box, Options with the
// password key missing, and the command list fetched from a printer.
#include "plankor_fixture.h"

#include "AboutDlg.h"
#include "OptionsDialog.h"
#include "SelectPrinter.h"
#include "commands_res.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace plankor_test;

namespace {

// The labels, font and type of the Keyboard row of a cell on a layer.
CString KeyboardRow(CPlankorDlg& dlg, int layer, int row, int col)
{
    // The five fields are joined with '|' so one string comparison checks a whole row; "none"
    // stands for no matching row.
    CString sql;
    sql.Format("select Label1 || '|' || Label2 || '|' || Font_Label1 || '|' || Color || '|' || Key_Type "
               "from Keyboard where Layer = %d and Row = %d and Col = %d;",
               layer, row, col);
    CppSQLite3Query q = dlg.m_keyboardDb.execQuery(sql);
    return q.eof() ? CString("none") : CString(q.getStringField(0));
}

TEST_F(Project, DeleteSelectedKeyOnTheTouchKeyboardResetsItsFaceAndBothMainLayers)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/touch.prj", 7);
        ImportCommands(dlg, 0x05020000);
        ASSERT_EQ(theApp.m_nKeyboardModel, 7);
        const int key = 3;
        FaceKey(dlg, key, "Pan");
        int pos[2] = {0, 0};
        dlg.BuildKeyCellMap(FALSE);
        dlg.GetKeyMatrixPos(pos, dlg.FirstCellOfKey(key) + 1, 7);
        // Layers 0, 2 and 1 all get non-default values so that any reset is visible. Layer 1 then
        // serves as the control that must keep them.
        for (int layer : {0, 2, 1}) {
            CString sql;
            sql.Format("update Keyboard set Label1 = 'A', Label2 = 'B', Font_Label1 = '12', Color = '5', "
                       "Key_Type = '1' where Layer = %d and Row = %d and Col = %d;",
                       layer, pos[0], pos[1]);
            dlg.m_keyboardDb.execDML(sql);
        }
        const CString untouched = KeyboardRow(dlg, 1, pos[0], pos[1]);

        dlg.m_nCurrentLayer = 0;
        dlg.m_nSelectedKey = key;
        // The queued IDYES answers the delete confirmation.
        TestDriver::AnswerMessageBoxes({IDYES});
        dlg.OnDeleteKey();

        for (int layer : {0, 2})
            EXPECT_EQ(KeyboardRow(dlg, layer, pos[0], pos[1]), "||8|0|2") << layer;
        EXPECT_EQ(KeyboardRow(dlg, 1, pos[0], pos[1]), untouched);
        // The deleted key's Tasti row is cleared, its three bitmap files are removed, and the
        // project is marked modified.
        EXPECT_EQ(TastiValue(dlg, "Esistenza", key), "0");
        EXPECT_EQ(TastiValue(dlg, "Valore1", key), "0");
        EXPECT_EQ(TastiValue(dlg, "Valore4", key), "0");
        for (const char* prefix : {"Sfondo", "Tasto_", "Testo1_"})
            EXPECT_FALSE(fs::exists(m_work + "/" + prefix + std::to_string(key) + ".bmp")) << prefix;
        EXPECT_EQ(dlg.m_bModified, 1);

        // A panel selection key is refused; No to the question keeps the face.
        dlg.m_nSelectedKey = dlg.m_nKeyCount - 2;
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnDeleteKey();
        CString panel;
        panel.LoadString(IDS_PANEL_KEY_NO_DELETE);
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, panel);
        FaceKey(dlg, 4, "Kept");
        dlg.m_nSelectedKey = 4;
        // Answering No leaves the key's Esistenza at 1.
        TestDriver::AnswerMessageBoxes({IDNO});
        dlg.OnDeleteKey();
        EXPECT_EQ(TastiValue(dlg, "Esistenza", 4), "1");
    });
}

TEST_F(Project, HelpOpensTheGuideOfTheLanguageOrSaysWhatIsMissing)
{
    const fs::path program = std::string(VafxHostPath(GetProgramFolder()));
    // The program's Help folder is shared with other tests, so it is changed only while this lock
    // is held.
    const ScopedFileLock lock((program / "Help.lock").string());
    ASSERT_TRUE(lock.Locked());
    const fs::path help = program / "Help";
    fs::remove_all(help);
    TestDriver::RecordShellOpens();
    // MessageBoxes accumulates across tests, so only boxes after this index belong to this test.
    const size_t before = TestDriver::MessageBoxes().size();
    std::vector<std::string> opened;
    RunWindow([&](CPlankorDlg& dlg) {
        // The two OKs dismiss the error boxes from the first two clicks. Those clicks find no
        // folder and then no file; the third click opens the guide.
        TestDriver::AnswerMessageBoxes({IDOK, IDOK});
        TestDriver::Click(&dlg, ID_HELP);
        fs::create_directories(help);
        TestDriver::Click(&dlg, ID_HELP);
        std::ofstream(help / "Guida_Plankor.html") << "<html></html>\n";
        TestDriver::Click(&dlg, ID_HELP);
        opened = TestDriver::ShellOpens();
    });
    fs::remove_all(help);

    const auto& boxes = TestDriver::MessageBoxes();
    ASSERT_EQ(boxes.size(), before + 2);
    EXPECT_EQ(boxes[before].text, "Il percorso specificato non è stato trovato.");
    EXPECT_EQ(boxes[before + 1].text, "Il file specificato non è stato trovato.");
    EXPECT_EQ(boxes[before + 1].caption, "Errore!");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("Guida_Plankor.html"), std::string::npos) << opened[0];
}

TEST_F(Project, AboutBoxShowsTheVersionOfTheProgramsVersionBlock)
{
    CString caption, version;
    // The handler is registered before the window runs so it catches the About box when the system
    // command opens it.
    TestDriver::OnDialog(IDD_ABOUTBOX, [&](CDialog& about) {
        about.GetWindowText(caption);
        version = TestDriver::GetText(&about, IDC_ABOUT_VERSION);
        TestDriver::SaveWindow(&about, (m_dir + "/about.png").c_str());
        TestDriver::Click(&about, IDOK);
    });
    RunWindow([&](CPlankorDlg& dlg) { dlg.SendMessage(WM_SYSCOMMAND, 0x0010, 0); });
    EXPECT_EQ(caption, "Informazioni su Plankor");
    EXPECT_EQ(version, "Plankor ver. 1.00");
}

TEST_F(Project, OptionsWithoutTheProgramsKeyDisableThePasswordButtons)
{
    const std::string registry = m_dir + "/registry.ini";
    // The registry file holds only an unrelated key, so the program's own key is absent.
    std::ofstream(registry) << "[SOFTWARE\\Vornel\\Other]\nx=sz:1\n";
    setenv("VORNEL_REGISTRY", registry.c_str(), 1);
    BOOL insertEnabled = TRUE, modifyEnabled = TRUE;
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/display.prj", 2);
        TestDriver::OnDialog(IDD_OPTIONS, [&](CDialog& d) {
            insertEnabled = d.GetDlgItem(IDC_INSERT_PASSWORD)->IsWindowEnabled();
            modifyEnabled = d.GetDlgItem(IDC_MODIFY_PASSWORD)->IsWindowEnabled();
            TestDriver::Click(&d, IDCANCEL);
        });
        // The queued OK dismisses the not-installed message that Options shows.
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnOptions();
    });
    unsetenv("VORNEL_REGISTRY");
    CString missing;
    missing.LoadString(IDS_NOT_INSTALLED);
    EXPECT_EQ(TestDriver::MessageBoxes().back().text, missing);
    EXPECT_FALSE(insertEnabled);
    EXPECT_FALSE(modifyEnabled);
}

TEST_F(Project, CommandListFromThePrinterIsCheckedBeforeItReplacesTheLoadedOne)
{
    const std::string usb = m_dir + "/usb";
    // Drive F maps to a local folder as a removable drive whose serial is a printer code.
    std::ofstream(m_dir + "/drives.txt") << "autodetect=no\nF=" << usb << ";type=removable;serial=0801-0100;label=CASSA\n";
    setenv("VORNEL_DRIVES", (m_dir + "/drives.txt").c_str(), 1);
    fs::create_directories(usb + "/Database");
    // Each fetch replaces Command.db with one of the given version, confirms the printer dialog
    // and queues the given message answers.
    auto fetch = [&](CPlankorDlg& dlg, unsigned version, std::initializer_list<int> answers) {
        std::remove((usb + "/Database/Command.db").c_str());
        MakeCommandDb(usb + "/Database/Command.db", version);
        TestDriver::OnDialog(IDD_SELECT_PRINTER, [](CDialog& d) { TestDriver::Click(&d, IDOK); });
        TestDriver::AnswerMessageBoxes(answers);
        dlg.OnOpenCommandListOnPrinter();
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/shop.prj", 0);
        // Version 0x01010000 is accepted without any question and loads seven commands.
        fetch(dlg, 0x01010000, {});
        ASSERT_EQ(dlg.m_listFunctions.GetItemCount(), 7);
        const CString loaded = dlg.m_strCommandCopyPath;
        // Family 3: refused after the question, the loaded list stays.
        fetch(dlg, 0x03010000, {IDYES, IDOK});
        CString refused;
        refused.LoadString(IDS_COMMANDS_INCOMPATIBLE);
        EXPECT_EQ(TestDriver::MessageBoxes().back().text, refused);
        EXPECT_EQ(dlg.m_strCommandCopyPath, loaded);
        EXPECT_EQ(dlg.m_listFunctions.GetItemCount(), 7);
    });
    unsetenv("VORNEL_DRIVES");
}

} // namespace
