// Edit Graphics and Text on the touch keyboard: what the main window does with the face
// the touch key face editor saved or dropped.
#include "plankor_fixture.h"

#include "ButtonTouchModifyDialog.h"
#include "KeyFaceFiles.h"

#include <fstream>
#include <iterator>

namespace {

using namespace plankor_test;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "<none>";
}

// Fixture for the main window's key face command; it reads the Keyboard cell of the key the face
// editor was opened on.
class EditKeyFace : public Project {
protected:
    // The Keyboard value of the cell of the key the editor was opened on.
    static std::string KeyboardValue(CPlankorDlg& dlg, const char* column, int layer)
    {
        // Row and column come from the dialog's m_nKeyRow and m_nKeyColumn, the position of the
        // key OnEditKeyFace worked on.
        return Project::KeyboardValue(dlg, column, layer, dlg.m_nKeyRow, dlg.m_nKeyColumn);
    }
};

} // namespace

TEST_F(EditKeyFace, OkWritesTheLabelFontAndKeyTypeIntoTheKeyboardRowsCancelLeavesTheKey)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/touch.prj", 7);
        ImportCommands(dlg, kTouchCommands);
        dlg.m_nCurrentLayer = 0;
        dlg.m_nSelectedKey = 7;
        FaceKey(dlg, 7, "Caffè");
        dlg.RefreshKeys(1);
        ASSERT_TRUE(dlg.GetDlgItem(IDC_DELETE_KEY)->IsWindowEnabled());

        // The handler runs when the touch face editor opens inside OnEditKeyFace below; it picks
        // key type entry 1 and background entry 2 and presses OK, so the Keyboard cell must end
        // with Key_Type 1 and Color 2.
        TestDriver::OnDialog(IDD_BUTTON_TOUCH_MODIFY, [&](CDialog& d) {
            auto& editor = static_cast<CButtonTouchModifyDialog&>(d);
            EXPECT_TRUE(editor.m_bKeyExisted);
            SelectEntry(d, IDC_KEY_TYPE, 1);
            SelectEntry(d, IDC_BACKGROUND_LIST, 2);
            TestDriver::Click(&d, IDOK);
        });
        dlg.OnEditKeyFace();
        // The label reaches the Keyboard row in the catalogue's printer form of the text, not as
        // typed.
        EXPECT_EQ(KeyboardValue(dlg, "Label1", 0), std::string((LPCTSTR)dlg.m_catalogue.ToPrinterString("Caffè")));
        EXPECT_EQ(KeyboardValue(dlg, "Font_Label1", 0), "10");
        EXPECT_EQ(KeyboardValue(dlg, "Key_Type", 0), "1");
        EXPECT_EQ(KeyboardValue(dlg, "Color", 0), "2");
        EXPECT_STREQ(TastiValue(dlg, "Valore4", 7), "0_32767");
        EXPECT_EQ(dlg.m_bModified, 1);

        // Several colours chosen, then Cancel: the key is as it was.
        const std::string background = m_work + "/Sfondo7.bmp";
        // The background file and the Tasti row are taken before the Cancel run; together with
        // Key_Type still being 1 they show that nothing chosen in the cancelled editor reached the
        // key.
        const std::string before = Bytes(background);
        const CString row = TastiValue(dlg, "Valore4", 7);
        TestDriver::OnDialog(IDD_BUTTON_TOUCH_MODIFY, [&](CDialog& d) {
            SelectEntry(d, IDC_BACKGROUND_LIST, 4);
            SelectEntry(d, IDC_BACKGROUND_LIST, 5);
            SelectEntry(d, IDC_KEY_TYPE, 0);
            TestDriver::Click(&d, IDCANCEL);
        });
        dlg.OnEditKeyFace();
        EXPECT_EQ(Bytes(background), before);
        EXPECT_EQ(TastiValue(dlg, "Valore4", 7), row);
        EXPECT_EQ(KeyboardValue(dlg, "Key_Type", 0), "1");
    });
}

TEST_F(EditKeyFace, AKeyOfTheChartPanelOpensNoEditor)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/charts.prj", 7);
        ImportCommands(dlg, kTouchCommands);
        dlg.m_nCurrentLayer = 7;
        dlg.m_bStatisticsOnFifthPanel = 1;
        // Two boxes are answered ahead: two must appear across the double-click and the command,
        // and the last one is the chart notice.
        TestDriver::AnswerMessageBoxes({IDOK, IDOK});
        const size_t boxes = TestDriver::MessageBoxes().size();
        CWnd* key = dlg.GetDlgItem(IDC_KEY_FIRST + 6);
        // The double-click reaches the window as the static control's STN_DBLCLK notice, the same
        // WM_COMMAND a user's double-click sends; control IDC_KEY_FIRST + 6 ends as selected key
        // 7.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KEY_FIRST + 6, STN_DBLCLK), (LPARAM)key->GetSafeHwnd());
        dlg.OnEditKeyFace();
        ASSERT_EQ(TestDriver::MessageBoxes().size(), boxes + 2);
        EXPECT_STREQ(TestDriver::MessageBoxes().back().text,
                     "Visualizzazione dei grafici abilitata sul pannello 5: impossibile modificare l'aspetto del tasto.");
        EXPECT_EQ(TestDriver::MessageBoxes().back().type & MB_ICONMASK, (UINT)MB_ICONINFORMATION);
        EXPECT_EQ(dlg.m_nSelectedKey, 7);
    });
    // Checked after the window has closed: no step of the run opened the touch face editor.
    for (UINT id : TestDriver::DialogsOpened())
        EXPECT_NE(id, (UINT)IDD_BUTTON_TOUCH_MODIFY);
}
