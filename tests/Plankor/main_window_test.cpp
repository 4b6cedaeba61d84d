// The designer's main window: its start state, the grid found in every keyboard picture,
// key faces, the key cell map, the union-mode selection and a function dragged onto a key.
#include "stdafx.h"

#include "Plankor.h"
#include "PlankorDlg.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

// A private runtime folder (the single-instance lock and the work folder) and documents folder.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("plankor-window");
        ASSERT_FALSE(m_dir.empty());
        setenv("VORNEL_RUNTIME_DIR", m_dir.c_str(), 1);
        setenv("HOME", m_dir.c_str(), 1);
        ASSERT_EQ(mkdir((m_dir + "/Documents").c_str(), 0700), 0);
        theApp.SetThreadLanguage();
    }
    void TearDown() override
    {
        const std::string cmd = "rm -rf '" + m_dir + "'";
        (void)system(cmd.c_str());
    }

    // Runs the main window with `action` inside its modal loop; the action ends it.
    void Run(std::function<void(CPlankorDlg&)> action)
    {
        CPlankorDlg dlg;
        Run(dlg, action);
    }
    void Run(CPlankorDlg& dlg, std::function<void(CPlankorDlg&)> action)
    {
        TestDriver::OnDialog(IDD_PLANKOR_DIALOG, [&](CDialog& d) {
            action(static_cast<CPlankorDlg&>(d));
            d.EndDialog(IDCANCEL);
        });
        theApp.m_pMainWnd = &dlg;
        dlg.DoModal();
        theApp.m_pMainWnd = nullptr;
    }

    // The model's structure template as the window's working copy.
    void UseModel(CPlankorDlg& dlg, int model)
    {
        theApp.m_nKeyboardModel = model;
        const std::string name = "struct" + std::to_string(model) + ".db";
        ASSERT_TRUE(dlg.m_catalogue.ExtractStructureTemplate(name.c_str(), m_dir.c_str()));
        dlg.m_strStructureCopyPath = (m_dir + "/" + name).c_str();
        dlg.m_structureDb.close();
        dlg.m_structureDb.open(dlg.m_strStructureCopyPath);
    }

    // A left click on key `key`, as the mouse makes it.
    static void ClickKey(CPlankorDlg& dlg, int key)
    {
        CRect client;
        CWnd* rect = dlg.GetDlgItem(149 + key);
        rect->GetClientRect(&client);
        TestDriver::ClickAt(rect, client.Width() / 2, client.Height() / 2);
    }

    static CRect ClientRectOf(CPlankorDlg& dlg, int key)
    {
        CRect r;
        dlg.GetDlgItem(149 + key)->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        return r;
    }

    std::string m_dir;
};

TEST_F(MainWindow, StartsWithNoProjectAndOnlyTheStartControls)
{
    std::vector<int> enabled, disabled;
    int model = -1, columns0 = -1, columns1 = -1, layers = -1;
    bool openAfterEnter = false;
    Run([&](CPlankorDlg& dlg) {
        for (int id : {1101, 1019, 1028, 57670, IDOK, 1096, 1046, 1048, 1060, 1066, 1067, 1068, 1011, 1030, 1031,
                       1063, 1032, 1033, 1083, 1047, 1051, 1044, 1045})
            (dlg.GetDlgItem(id)->IsWindowEnabled() ? enabled : disabled).push_back(id);
        model = theApp.m_nKeyboardModel;
        columns0 = dlg.m_listFunctions.GetColumnWidth(0);
        columns1 = dlg.m_listFunctions.GetColumnWidth(1);
        layers = dlg.m_comboLayer.GetCount();
        dlg.GetDlgItem(IDOK)->SetFocus();
        TestDriver::PressKey(&dlg, VK_RETURN);
        TestDriver::Pump(50);
        openAfterEnter = dlg.IsWindowVisible() != FALSE;
    });
    EXPECT_EQ(model, NO_KEYBOARD_MODEL);
    EXPECT_EQ(enabled, (std::vector<int>{1101, 1019, 1028, 57670, IDOK}));
    EXPECT_EQ(disabled.size(), 18u);
    EXPECT_EQ(columns0, 146);
    EXPECT_EQ(columns1, 0) << "the Id column is hidden";
    EXPECT_EQ(layers, 4);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(theApp.m_nEdition, 2);
    EXPECT_EQ(theApp.m_bMultipleWriting, 1);
}

TEST_F(MainWindow, GridOfEveryKeyboardPictureMatchesTheModelGeometry)
{
    struct Case {
        int model, keys;
        RECT first, last;
    } cases[] = {
        {0, 35, {246, 171, 288, 213}, {466, 501, 508, 543}},
        {1, 42, {324, 209, 359, 244}, {549, 479, 584, 514}},
        {2, 70, {133, 189, 170, 218}, {583, 489, 620, 518}},
        {3, 42, {324, 209, 359, 244}, {549, 479, 584, 514}},
        {4, 60, {79, 238, 125, 269}, {635, 473, 681, 504}},
        {5, 42, {328, 237, 363, 272}, {553, 507, 588, 542}},
        {6, 56, {374, 254, 397, 277}, {566, 478, 589, 501}},
        {7, 45, {246, 61, 288, 103}, {466, 501, 508, 543}},
        {8, 30, {289, 169, 331, 211}, {565, 389, 607, 431}},
        {9, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    Run([&](CPlankorDlg& dlg) {
        for (const Case& c : cases) {
            SCOPED_TRACE("model " + std::to_string(c.model));
            if (c.model != 9)
                UseModel(dlg, c.model);
            theApp.m_nKeyboardModel = c.model;
            dlg.RebuildGrid(TRUE);
            ASSERT_EQ(dlg.m_nKeyCount, c.keys);
            EXPECT_EQ(dlg.m_nSelectedKey, 1);
            if (c.keys == 0) {
                EXPECT_EQ(dlg.GetDlgItem(150), nullptr);
                continue;
            }
            EXPECT_EQ(ClientRectOf(dlg, 1), CRect(c.first));
            EXPECT_EQ(ClientRectOf(dlg, c.keys), CRect(c.last));
            EXPECT_EQ(dlg.GetDlgItem(150 + c.keys), nullptr);
            CWnd* display = dlg.GetDlgItem(IDC_DISPLAY_PICTURE);
            EXPECT_EQ(display != nullptr, c.model == 2 || c.model == 4);
            if (display) {
                EXPECT_EQ(dlg.m_nDisplayState, 0);
            }
        }
    });
}

TEST_F(MainWindow, DisplayPictureCyclesItsSixStatesOutsideUnionMode)
{
    Run([&](CPlankorDlg& dlg) {
        UseModel(dlg, 2);
        dlg.RebuildGrid(TRUE);
        for (int i = 1; i <= 6; ++i)
            dlg.OnClickDisplay();
        EXPECT_EQ(dlg.m_nDisplayState, 0);
        dlg.OnClickDisplay();
        theApp.m_bUnionModeActive = 1;
        dlg.OnClickDisplay();
        EXPECT_EQ(dlg.m_nDisplayState, 1);
        theApp.m_bUnionModeActive = 0;
    });
}

TEST_F(MainWindow, ModelZeroGridShowsItsBorderedKeysOverThePicture)
{
    const std::string png = m_dir + "/grid.png";
    Run([&](CPlankorDlg& dlg) {
        UseModel(dlg, 0);
        dlg.RebuildGrid(TRUE);
        ASSERT_TRUE(TestDriver::SaveWindow(&dlg, png.c_str()));
    });
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    image = image.convertToFormat(QImage::Format_RGB32);
    // Each key's rectangle has a border on its left edge, and the selected key (1) shows
    // the white face; the others are empty (dialog colour) inside.
    const int lefts[] = {246, 301, 356, 411, 466};
    const int tops[] = {171, 226, 281, 336, 391, 446, 501};
    int bordered = 0;
    for (int top : tops)
        for (int left : lefts) {
            const QColor edge = image.pixelColor(left, top + 21);
            if (edge.lightness() < 140)
                ++bordered;
        }
    EXPECT_EQ(bordered, 35);
    EXPECT_EQ(image.pixelColor(266, 191), QColor(255, 255, 255)) << "the selected faceless key";
    // The keyboard picture lies between the keys (its body, not the dialog colour).
    EXPECT_NE(image.pixelColor(295, 190), QColor(240, 240, 240));
}

TEST_F(MainWindow, KeyFacesTheSelectedFaceAndTheMarchingBorder)
{
    Run([&](CPlankorDlg& dlg) {
        UseModel(dlg, 0);
        // Key 2 has a face of 40 x 40 pixels in the work folder.
        CString work;
        GetWorkFolder(work, TRUE);
        QImage face(40, 40, QImage::Format_RGB32);
        face.fill(QColor(30, 120, 200));
        CString file = work + "\\Tasto_2.bmp";
        file.Replace('\\', '/');
        ASSERT_TRUE(face.save(QString::fromUtf8(file.GetString()), "BMP"));
        dlg.m_structureDb.execDML("update Tasti set Esistenza = 1 where Numero = 2;");
        dlg.RebuildGrid(TRUE);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_DELETE_KEY)->IsWindowEnabled()) << "key 1 has no face";

        // Selecting key 2 starts the marching border and enables Delete Selected Key; a
        // second click on it changes nothing.
        ClickKey(dlg, 2);
        EXPECT_EQ(dlg.m_nSelectedKey, 2);
        EXPECT_NE(dlg.m_nTimer2, 0u);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_DELETE_KEY)->IsWindowEnabled());
        dlg.KillTimer(2);
        struct Tick {
            int ticks, x, y;
        } ticks[] = {{4, 4, 0}, {39, 39, 0}, {40, 39, 1}};
        int done = 0;
        for (const Tick& t : ticks) {
            for (; done < t.ticks; ++done)
                dlg.AnimateSelectedKey();
            EXPECT_EQ(dlg.m_nAnimX, t.x) << "after " << t.ticks << " ticks";
            EXPECT_EQ(dlg.m_nAnimY, t.y) << "after " << t.ticks << " ticks";
        }
        dlg.m_nAnimX = 7;
        ClickKey(dlg, 2);
        EXPECT_EQ(dlg.m_nAnimX, 7) << "a repeated click on the shown key does nothing";

        // Selecting a faceless key stops the animation and gives it the white face.
        ClickKey(dlg, 3);
        EXPECT_EQ(dlg.m_nTimer2, 0u);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_DELETE_KEY)->IsWindowEnabled());
        EXPECT_NE(dlg.m_pKeyRects[2]->m_pBitmap, nullptr);
        EXPECT_NE(dlg.m_pKeyRects[1]->m_pBitmap, nullptr) << "key 2 shows its plain face again";
    });
}

TEST_F(MainWindow, ModelListOffersNineModelsOrTenWithThe102KeyModel)
{
    std::vector<int> counts;
    CString first, last, integrated;
    DWORD_PTR lastData = 0;
    Run([&](CPlankorDlg& dlg) {
        CComboBox combo;
        ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 200, 200), &dlg, 999));
        for (int offer : {0, 1}) {
            theApp.m_bOffer102Keys = offer;
            combo.ResetContent();
            dlg.m_catalogue.FillKeyboardModelCombo(combo);
            counts.push_back(combo.GetCount());
        }
        combo.GetLBText(0, first);
        combo.GetLBText(9, last);
        combo.GetLBText(7, integrated);
        lastData = combo.GetItemData(9);
        theApp.m_bOffer102Keys = 0;
    });
    EXPECT_EQ(counts, (std::vector<int>{9, 10}));
    EXPECT_STREQ(first, "Tastiera esterna 35 tasti");
    EXPECT_STREQ(last, "Tastiera esterna 102 tasti");
    EXPECT_EQ(lastData, 9u);
    EXPECT_EQ(integrated.Find("Tastiera integrata "), 0);
    EXPECT_GT(integrated.GetLength(), 19) << "ends with the printer's name";
}

// The union-mode thread as a recorder of the states the selection posts.
std::vector<WPARAM> g_states;
std::atomic<bool> g_recorderUp{false};

class CUnionRecorder : public CWinThread {
    DECLARE_DYNCREATE(CUnionRecorder)
public:
    BOOL InitInstance() override
    {
        auto* wnd = new CWnd;
        wnd->CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        m_pMainWnd = wnd;
        g_recorderUp = true;
        return TRUE;
    }

protected:
    void OnUnionState(WPARAM w, LPARAM) { g_states.push_back(w); }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CUnionRecorder, CWinThread)

BEGIN_MESSAGE_MAP(CUnionRecorder, CWinThread)
    ON_THREAD_MESSAGE(WM_UNION_STATE, &CUnionRecorder::OnUnionState)
END_MESSAGE_MAP()

TEST_F(MainWindow, CellMapAndUnionSelectionFollowTheClicks)
{
    Run([&](CPlankorDlg& dlg) {
        UseModel(dlg, 0);
        dlg.RebuildGrid(TRUE);
        dlg.m_unionStructureDb.open(dlg.m_strStructureCopyPath);

        // Key 1 merged double width: cells 0 and 1 are its own, cell 2 is key 2's.
        dlg.m_unionStructureDb.execDML("update Tasti set Molteplicita = 2 where Numero = 1;");
        dlg.BuildKeyCellMap(TRUE);
        EXPECT_EQ(dlg.m_nCellCount, 35);
        EXPECT_EQ((std::vector<int>{dlg.m_pCellOwners[0], dlg.m_pCellOwners[1], dlg.m_pCellOwners[2]}),
                  (std::vector<int>{1, 1, 2}));
        EXPECT_EQ((std::vector<int>{dlg.m_pCellSingle[0], dlg.m_pCellSingle[1], dlg.m_pCellSingle[2]}),
                  (std::vector<int>{0, 0, 1}));
        EXPECT_EQ(dlg.FirstCellOfKey(2), 2);

        dlg.m_unionStructureDb.execDML("update Tasti set Molteplicita = 1 where Numero = 1;");
        dlg.BuildKeyCellMap(TRUE);

        g_states.clear();
        CWinThread* recorder = AfxBeginThread(RUNTIME_CLASS(CUnionRecorder));
        ASSERT_TRUE(TestDriver::PumpUntil([] { return g_recorderUp.load(); }));
        theApp.m_pCurrentUIThread = recorder;
        theApp.m_bUnionModeActive = 1;
        theApp.m_bUnionSelection = 1;

        struct Step {
            int key;
            int first, second, third, fourth;
            std::vector<WPARAM> posted;
        } steps[] = {
            {7, 7, 0, 0, 0, {}},
            {8, 7, 8, 0, 0, {1}},
            {3, 7, 8, 3, 2, {}},     // the square of the cells 1, 2, 6 and 7
            {2, 7, 8, 0, 0, {}},     // the fourth key drops the square
            {15, 7, 8, 0, 0, {}},    // no square with the pair
            {8, 7, 0, 0, 0, {0, 3}}, // the second key again
            {6, 7, 0, 0, 0, {}},     // first column: cell 5 is not beside cell 6's row end... but it is left
            {7, 0, 0, 0, 0, {0, 3}},
        };
        // Cell 5 (key 6) is left of cell 6 (key 7) in the same row, so key 6 becomes the
        // second key; the table's step checks that, then key 7 clears everything.
        steps[6] = {6, 7, 6, 0, 0, {1}};
        for (const Step& s : steps) {
            SCOPED_TRACE("click on key " + std::to_string(s.key));
            g_states.clear();
            ClickKey(dlg, s.key);
            TestDriver::Pump(30);
            EXPECT_EQ(dlg.m_nUnionFirst, s.first);
            EXPECT_EQ(dlg.m_nUnionSecond, s.second);
            EXPECT_EQ(dlg.m_nUnionThird, s.third);
            EXPECT_EQ(dlg.m_nUnionFourth, s.fourth);
            EXPECT_EQ(g_states, s.posted);
        }

        // A merged key chosen first enables Split; then other keys do nothing.
        dlg.m_unionStructureDb.execDML("update Tasti set Molteplicita = 2 where Numero = 11;");
        dlg.BuildKeyCellMap(TRUE);
        g_states.clear();
        ClickKey(dlg, 11);
        TestDriver::Pump(30);
        EXPECT_EQ(g_states, (std::vector<WPARAM>{4}));
        EXPECT_EQ(dlg.m_bUnionFirstMerged, 1);
        ClickKey(dlg, 12);
        EXPECT_EQ(dlg.m_nUnionSecond, 0);

        // A click with the selection flag down is ignored.
        theApp.m_bUnionSelection = 0;
        ClickKey(dlg, 11);
        EXPECT_EQ(dlg.m_nUnionFirst, 11);

        theApp.m_bUnionModeActive = 0;
        theApp.m_pCurrentUIThread = nullptr;
        // The recorder's window is the test's own: destroyed and freed here.
        std::unique_ptr<CWnd> window(recorder->m_pMainWnd);
        window->DestroyWindow();
    });
}

TEST_F(MainWindow, FunctionDraggedOntoAKeyReachesTheWindowWithTheKey)
{
    Run([&](CPlankorDlg& dlg) {
        UseModel(dlg, 0);
        dlg.RebuildGrid(TRUE);
        dlg.m_listFunctions.EnableWindow(TRUE);
        dlg.m_listFunctions.InsertItem(0, "Department 1");
        dlg.m_listFunctions.SetItemText(0, 1, "21");
        dlg.m_listFunctions.InsertItem(1, "Total");
        dlg.m_listFunctions.SetItemText(1, 1, "5");
        EXPECT_EQ(dlg.m_listFunctions.GetItemText(0, 1), "21");

        // Over keys 3 and 4, dropped on key 9: only the key under the mouse stays hovered
        // while dragging, and the drop names key 9.
        TestDriver::DragListItem(&dlg.m_listFunctions, 1, {dlg.GetDlgItem(152), dlg.GetDlgItem(153),
                                                            dlg.GetDlgItem(158)});
        TestDriver::Pump(50);
        EXPECT_EQ(theApp.m_bDraggingFunction, 0);
        EXPECT_EQ(dlg.m_nDroppedKey, 9);
        for (int key = 1; key <= 35; ++key)
            EXPECT_EQ(dlg.m_pKeyRects[key - 1]->m_bHovered, 0) << "key " << key;

        // A drag given up outside the keys leaves the flag down and drops nothing.
        dlg.m_nDroppedKey = -1;
        TestDriver::DragListItem(&dlg.m_listFunctions, 0, {dlg.GetDlgItem(152)}, false);
        TestDriver::Pump(50);
        EXPECT_EQ(theApp.m_bDraggingFunction, 0);
        EXPECT_EQ(dlg.m_nDroppedKey, -1);
    });
}

// The main window counting the key settings the key rectangles post.
class CCountingDlg : public CPlankorDlg {
public:
    int m_nKeySettings = 0;

protected:
    LRESULT OnKeySetting(WPARAM, LPARAM)
    {
        ++m_nKeySettings;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingDlg, CPlankorDlg)
    ON_MESSAGE(WM_KEY_SETTING, &CCountingDlg::OnKeySetting)
END_MESSAGE_MAP()

TEST_F(MainWindow, RightClickOnAKeyPostsOneKeySetting)
{
    CCountingDlg counting;
    Run(counting, [&](CPlankorDlg& dlg) {
        UseModel(dlg, 0);
        dlg.RebuildGrid(TRUE);
        ::SendMessage(dlg.GetDlgItem(153)->GetSafeHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
        TestDriver::Pump(30);
        EXPECT_EQ(dlg.m_pKeyRects[3]->m_bRightClicked, 1);
        EXPECT_EQ(counting.m_nKeySettings, 1);
    });
}

} // namespace
