// The print window: the layout composition (tall keys carried into the next row, a wide key
// in the last column ending its row), Save Layout as a bitmap file, Print Layout as one PDF
// page, the window's thread and the main window's Print button, and the preview's picture.
#include "plankor_fixture.h"

#include "PrintLayout.h"
#include "ui/wnd/testhooks.h"
#include "testing/sharedlinks.h"

#include <QDialog>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <tuple>

namespace fs = std::filesystem;
using namespace plankor_test;

namespace {

// The print window's thread, and a command of the main window that ends it with its save, take
// minutes under a sanitizer on a loaded machine: each wait for them lasts as long as the test
// may run, as does a question left open while a command runs.
constexpr int kTestBoundMs = VORNEL_TEST_TIMEOUT_S * 1000;

bool WaitFor(const std::function<bool()>& done) { return TestDriver::PumpUntil(done, kTestBoundMs); }

// A structure database whose Tasti rows have the given Molteplicita values; only key
// `faced` (if any) has a face.
void MakeTasti(const std::string& path, const std::vector<const char*>& multiplicity, int faced)
{
    std::remove(path.c_str());
    CppSQLite3DB db;
    db.open(path.c_str());
    db.execDML("create table Tasti (Numero INTEGER, Esistenza TEXT, Molteplicita TEXT);");
    for (size_t i = 0; i < multiplicity.size(); ++i) {
        CString sql;
        sql.Format("insert into Tasti values (%d, '%d', '%s');", (int)i + 1, (int)i + 1 == faced, multiplicity[i]);
        db.execDML(sql);
    }
}

// The top-left corners of the tiles drawn: black pixels whose left and upper neighbours
// are not black (the tiles are 10 x 10, white inside).
std::vector<std::pair<int, int>> TileCorners(CDC& dc, int width, int height)
{
    std::vector<std::pair<int, int>> corners;
    auto black = [&](int x, int y) { return x >= 0 && y >= 0 && dc.GetPixel(x, y) == RGB(0, 0, 0); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (black(x, y) && !black(x - 1, y) && !black(x, y - 1) && black(x + 1, y) && black(x, y + 1))
                corners.emplace_back(x, y);
    return corners;
}

class PrintLayout : public Project {
protected:
    // Lays out keys with `columns` columns, gap 2, scale 1, no reduction: a key is 10 x 10
    // pixels, 22 wide when two columns wide and 22 tall when two rows tall. `look` sees the
    // picture drawn.
    std::vector<std::pair<int, int>> Layout(const std::vector<const char*>& multiplicity, int columns, int faced = 0,
                                            const std::function<void(CDC&)>& look = nullptr)
    {
        const std::string db = m_dir + "/tasti.db";
        MakeTasti(db, multiplicity, faced);
        theApp.m_nKeyboardModel = 0;
        theApp.m_strStructureCopyPath = Win(db);
        theApp.m_strWorkPath = Win(m_work) + "\\";
        delete[] theApp.m_pKeySizes;
        theApp.m_pKeySizes = new SIZE[multiplicity.size()];
        for (size_t i = 0; i < multiplicity.size(); ++i) {
            const CString m = multiplicity[i];
            theApp.m_pKeySizes[i] = SIZE{m == "2" || m == "4" ? 22 : 10, m == "3" || m == "4" ? 22 : 10};
        }
        theApp.m_nPrintKeyCount = (int)multiplicity.size();

        CPrintLayoutDialog window(nullptr);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap image;
        image.CreateBitmap(80, 80, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&image);
        EXPECT_TRUE(window.Compose(dc, RECT{0, 0, 80, 80}, columns, 2, 1, 0));
        std::vector<std::pair<int, int>> corners = TileCorners(dc, 80, 80);
        if (look)
            look(dc);
        dc.SelectObject(old);
        return corners;
    }
};

using Corners = std::vector<std::pair<int, int>>;

TEST_F(PrintLayout, TallAndWideKeysShapeTheRows)
{
    // A tall key in column 0: the next row starts in column 1.
    EXPECT_EQ(Layout({"3", "1", "1", "1", "1"}, 3), (Corners{{2, 2}, {14, 2}, {26, 2}, {14, 14}, {26, 14}}));
    // A row that ends with a tall key advances by half its height.
    EXPECT_EQ(Layout({"1", "3", "1"}, 2), (Corners{{2, 2}, {14, 2}, {2, 14}}));
    // A 2 x 2 key in the last column ends its row; the next row keeps only its first half.
    EXPECT_EQ(Layout({"1", "4", "1", "1"}, 2), (Corners{{2, 2}, {14, 2}, {2, 14}, {2, 26}}));
    // A key of no known Molteplicita in column 0 ends its row at once.
    EXPECT_EQ(Layout({"", "1"}, 2), (Corners{{2, 2}, {2, 14}}));
}

TEST_F(PrintLayout, AKeyFaceIsStretchedOverItsTileInsideTheBorder)
{
    // A red face of 4 x 4 pixels on key 2; key 1 has none and stays white.
    std::vector<uint32_t> red(16, 0x00FF0000u);
    CBitmap face;
    face.CreateBitmap(4, 4, 1, 32, red.data());
    ASSERT_TRUE(SaveBitmapFile(face, Win(m_work + "/Tasto_2.bmp")));
    Layout({"1", "1"}, 2, 2, [](CDC& dc) {
        EXPECT_EQ(dc.GetPixel(7, 7), RGB(255, 255, 255));
        EXPECT_EQ(dc.GetPixel(23, 11), RGB(0, 0, 0)) << "the border is drawn over the face";
        for (const POINT p : {POINT{15, 3}, POINT{19, 7}, POINT{22, 10}})
            EXPECT_EQ(dc.GetPixel(p.x, p.y), RGB(255, 0, 0)) << p.x << "," << p.y;
    });
}

TEST_F(PrintLayout, PrintWindowSavesPrintsPreviewsAndClosesFromBothSides)
{
    const std::string bmp = m_dir + "/layout.bmp", pdf = m_dir + "/layout.pdf";
    const CString preview = PreviewImagePath();
    std::vector<bool> previewWhileOpen, previewAfter;
    BOOL printDisabled = FALSE, printEnabledAgain = FALSE;
    int openAfterExit = -1, openAfter2025 = -1;
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/layout.prj", 0);
        FaceKey(dlg, 1, "Uno");
        dlg.OnPrint();
        printDisabled = !dlg.GetDlgItem(IDC_PRINT)->IsWindowEnabled();
        CWinThread* thread = theApp.m_pCurrentUIThread;
        ASSERT_NE(thread, nullptr);
        ASSERT_TRUE(WaitFor([&] { return thread->m_pMainWnd != nullptr; }));
        CWnd* window = thread->m_pMainWnd;

        TestDriver::AnswerFileDialogs({bmp.c_str()});
        TestDriver::Click(window, IDC_SAVE_LAYOUT);
        TestDriver::AnswerPrintDialogs({pdf.c_str()});
        TestDriver::Click(window, IDC_PRINT_LAYOUT);

        // The preview's picture lives as long as the preview, however it is closed.
        for (int way = 0; way < 3; ++way) {
            TestDriver::OnDialog(IDD_PRINT_PREVIEW, [&, way](CDialog& d) {
                previewWhileOpen.push_back(fs::exists(std::string(VafxHostPath(preview))));
                if (way == 0)
                    TestDriver::Click(&d, IDOK);
                else if (way == 1)
                    TestDriver::PressKey(&d, VK_ESCAPE);
                else
                    d.SendMessage(WM_CLOSE);
            });
            TestDriver::Click(window, IDC_PRINT_PREVIEW);
            previewAfter.push_back(fs::exists(std::string(VafxHostPath(preview))));
        }

        // Exit posts 2026: Print comes back.
        TestDriver::Click(window, IDOK);
        WaitFor([&] { return dlg.GetDlgItem(IDC_PRINT)->IsWindowEnabled() != FALSE; });
        printEnabledAgain = dlg.GetDlgItem(IDC_PRINT)->IsWindowEnabled();
        openAfterExit = theApp.m_bPrintWindowOpen;

        // The main window's 2025 closes a second print window.
        dlg.OnPrint();
        thread = theApp.m_pCurrentUIThread;
        ASSERT_TRUE(WaitFor([&] { return thread->m_pMainWnd != nullptr; }));
        dlg.CloseOpenPrintWindow();
        WaitFor([&] { return theApp.m_bPrintWindowOpen == 0; });
        openAfter2025 = theApp.m_bPrintWindowOpen;
    });

    EXPECT_TRUE(printDisabled);
    EXPECT_TRUE(printEnabledAgain);
    EXPECT_EQ(openAfterExit, 0);
    EXPECT_EQ(openAfter2025, 0);
    EXPECT_EQ(previewWhileOpen, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(previewAfter, (std::vector<bool>{false, false, false}));

    // The saved layout: a bitmap of the model's layout size.
    const std::string header = ReadAll(bmp).substr(0, 26);
    ASSERT_EQ(header.size(), 26u);
    EXPECT_EQ(header.substr(0, 2), "BM");
    int32_t width = 0, height = 0;
    std::memcpy(&width, header.data() + 18, 4);
    std::memcpy(&height, header.data() + 22, 4);
    EXPECT_EQ(width, 1440);
    EXPECT_EQ(std::abs(height), 1990);
    // The printed layout: one page.
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1");
    const size_t pages = info.find("\nPages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 7), 1) << info;
}

// "Salva layout" onto a name no save may write: a FIFO no one reads (the save never waits on
// it), a socket, a device node, a folder, or another user's link in a shared folder. Each is
// refused with the window's own failure message, and each name, the saver's file and the
// folders around them stay as they were: nothing made, nothing removed.
TEST_F(PrintLayout, SaveLayoutOntoANameNoSaveMayWriteIsRefusedAndChangesNothing)
{
    const UnwritableNames unwritable(m_dir, ".bmp");
    ASSERT_TRUE(unwritable.Made());
    const std::vector<NonRegularName>& names = unwritable.Names();
    CString failed;
    failed.LoadString(IDS_SAVE_FAILED);
    std::vector<CString> shown;
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/layout.prj", 0);
        dlg.OnPrint();
        CWinThread* thread = theApp.m_pCurrentUIThread;
        ASSERT_NE(thread, nullptr);
        ASSERT_TRUE(WaitFor([&] { return thread->m_pMainWnd != nullptr; }));
        CWnd* window = thread->m_pMainWnd;
        for (const NonRegularName& name : names) {
            // An existing name is asked about first: Yes.
            const size_t before = TestDriver::MessageBoxes().size();
            if (Exists(name.path))
                TestDriver::AnswerMessageBoxes({IDYES, IDOK});
            else
                TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::AnswerFileDialogs({name.path.c_str()});
            TestDriver::Click(window, IDC_SAVE_LAYOUT);
            const auto& boxes = TestDriver::MessageBoxes();
            shown.push_back(boxes.size() > before ? boxes.back().text : CString());
        }
        TestDriver::Click(window, IDOK);
        WaitFor([&] { return theApp.m_bPrintWindowOpen == 0; });
    });
    ASSERT_EQ(shown.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(shown[i], failed) << names[i].kind;
    EXPECT_EQ(unwritable.Changes(), "");
}

} // namespace

namespace {

// The file dialogs of the main window's commands are answered with the paths queued here,
// the print window's ("Salva layout", a bitmap) with the path set (the person's own dialog
// comes up while no hook is installed).
std::deque<std::string> g_projectPaths;
std::string g_layoutAnswer;

bool AnswerFileDialog(const vafx::FileDialogRequest& req, CString& path, DWORD& /*type*/, bool& cancel)
{
    std::string answer;
    if (req.defExt == "bmp") {
        answer = g_layoutAnswer;
    } else if (!g_projectPaths.empty()) {
        answer = g_projectPaths.front();
        g_projectPaths.pop_front();
    }
    EXPECT_FALSE(answer.empty()) << "file dialog without an answer";
    cancel = answer.empty();
    path = answer.c_str();
    return true;
}

enum class PrintQuestion { SaveLayoutFile, MessageBox, Preview };
enum class Command { DeleteKey, EditKeyFace, NewProject, OpenProject, UnionMode };

// The main window's commands that end the print window, each given while a question of the
// print window is open: the question ends as cancelled, the print window and its thread go
// once its call has returned, the command completes as it does with no question open, and
// the project's changes are in it after its save. One test for each command and question.
class TheCommandsThatEndThePrintWindow : public Project,
                                         public testing::WithParamInterface<std::tuple<Command, PrintQuestion>> {};

TEST_P(TheCommandsThatEndThePrintWindow, EndItsOpenQuestionAndComplete)
{
    const Command command = std::get<0>(GetParam());
    const PrintQuestion question = std::get<1>(GetParam());
    const std::string project = m_dir + "/shop.prj", other = m_dir + "/other.prj";
    g_projectPaths.clear();
    g_layoutAnswer = question == PrintQuestion::MessageBox ? m_dir + "/no such folder/layout.bmp" : "";
    vafx::SetFileDialogHook(AnswerFileDialog);
    TestDriver::SetDialogTimeout(kTestBoundMs);  // the preview stays open while the command runs
    HWND printWindow = nullptr;
    bool asked = false, completed = false;
    RunWindow([&](CPlankorDlg& dlg) {
        g_projectPaths.push_back(project);
        CreateProject(dlg, project, 7);
        ImportCommands(dlg, 0x05020000);
        ASSERT_EQ(dlg.SaveProject(0), 1);
        // The project's unsaved change: a key given a face.
        FaceKey(dlg, 5, "Cinque");
        FaceKey(dlg, 3, "Tre");
        dlg.m_nCurrentLayer = 0;
        dlg.m_nSelectedKey = 3;
        dlg.RefreshKeys(1);
        dlg.m_bModified = 1;

        dlg.OnPrint();
        CWinThread* thread = theApp.m_pCurrentUIThread;
        ASSERT_NE(thread, nullptr);
        ASSERT_TRUE(WaitFor([&] { return thread->m_pMainWnd != nullptr; }));
        CWnd* window = thread->m_pMainWnd;
        printWindow = window->GetSafeHwnd();
        TestDriver::LeaveMessageBoxesOf(printWindow);
        bool previewUp = false;
        TestDriver::OnDialog(IDD_PRINT_PREVIEW, [&](CDialog&) { previewUp = true; });  // left open

        // Once the question is up, the main window's command, as its click gives it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (asked || !(question == PrintQuestion::Preview ? previewUp : TestDriver::ShownQtDialog() != nullptr))
                return;
            asked = true;
            vafx::SetFileDialogHook(AnswerFileDialog);
            UINT button = 0;
            switch (command) {
            case Command::DeleteKey:
                TestDriver::AnswerMessageBoxes({IDYES});
                button = IDC_DELETE_KEY;
                break;
            case Command::EditKeyFace:
                TestDriver::OnDialog(IDD_BUTTON_TOUCH_MODIFY, [](CDialog& d) {
                    SelectEntry(d, IDC_BACKGROUND_LIST, 2);
                    TestDriver::Click(&d, IDOK);
                });
                button = IDC_EDIT_KEY;
                break;
            case Command::NewProject:
                TestDriver::AnswerMessageBoxes({IDYES, IDOK, IDNO});  // save the changes, saved; no statistics
                ChooseModel(7);
                g_projectPaths.push_back(other);
                button = IDC_NEW_PROJECT;
                break;
            case Command::OpenProject:
                TestDriver::AnswerMessageBoxes({IDYES, IDOK});  // save the changes, saved
                ChooseModel(7);
                g_projectPaths.push_back(project);
                button = IDC_OPEN_PROJECT;
                break;
            case Command::UnionMode: button = IDC_UNION_MODE; break;
            }
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)dlg.GetDlgItem(button)->GetSafeHwnd());
            completed = true;
        });
        poll.start(5);
        if (question == PrintQuestion::SaveLayoutFile)
            vafx::SetFileDialogHook(nullptr);
        const UINT ask = question == PrintQuestion::Preview ? IDC_PRINT_PREVIEW : IDC_SAVE_LAYOUT;
        window->PostMessage(WM_COMMAND, MAKEWPARAM(ask, BN_CLICKED), (LPARAM)window->GetDlgItem(ask)->GetSafeHwnd());
        ASSERT_TRUE(WaitFor([&] { return completed && !::IsWindow(printWindow); }));
        poll.stop();
        EXPECT_EQ(theApp.m_bPrintWindowOpen, 0);
        EXPECT_EQ(TestDriver::ShownQtDialog(), nullptr) << "the question ended with the window";
        EXPECT_FALSE(Exists(m_dir + "/layout.bmp"));

        // What the command did, and the project's change saved.
        switch (command) {
        case Command::DeleteKey: EXPECT_EQ(TastiValue(dlg, "Esistenza", 3), "0"); break;
        case Command::EditKeyFace: EXPECT_STREQ(TastiValue(dlg, "Valore4", 3), "0_32767"); break;
        case Command::NewProject: EXPECT_STREQ(dlg.m_strProjectFileName, "other.prj"); break;
        case Command::OpenProject: EXPECT_EQ(TastiValue(dlg, "Esistenza", 5), "1"); break;
        case Command::UnionMode: {
            ASSERT_NE(dlg.m_pJoinThread, nullptr);
            CWinThread* join = dlg.m_pJoinThread;
            ASSERT_TRUE(WaitFor([&] { return join->m_pMainWnd != nullptr; }));
            TestDriver::Click(join->m_pMainWnd, IDCANCEL);
            ASSERT_TRUE(WaitFor([&] { return dlg.GetDlgItem(IDC_UNION_MODE)->IsWindowEnabled(); }));
            break;
        }
        }
        if (command != Command::NewProject && command != Command::OpenProject) {
            EXPECT_EQ(dlg.SaveProject(0), 1);
        }
        ASSERT_TRUE(dlg.OpenProject(project.c_str(), 1));
        EXPECT_EQ(TastiValue(dlg, "Esistenza", 5), "1");
        EXPECT_EQ(TastiValue(dlg, "Esistenza", 3), command == Command::DeleteKey ? "0" : "1");
        if (command == Command::EditKeyFace) {
            EXPECT_STREQ(TastiValue(dlg, "Valore4", 3), "0_32767");
        }
        dlg.m_bModified = 0;
    });
    EXPECT_TRUE(asked);
    EXPECT_FALSE(::IsWindow(printWindow));
    theApp.m_pCurrentUIThread = nullptr;
}

const char* const kCommandNames[] = {"DeleteKey", "EditKeyFace", "NewProject", "OpenProject", "UnionMode"};
const char* const kQuestionNames[] = {"SaveLayoutFile", "MessageBox", "Preview"};

void PrintTo(Command command, std::ostream* out) { *out << kCommandNames[(int)command]; }
void PrintTo(PrintQuestion question, std::ostream* out) { *out << kQuestionNames[(int)question]; }

std::string CommandAndQuestion(const testing::TestParamInfo<std::tuple<Command, PrintQuestion>>& info)
{
    return std::string(kCommandNames[(int)std::get<0>(info.param)]) + "Under" + kQuestionNames[(int)std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Each, TheCommandsThatEndThePrintWindow,
                         testing::Combine(testing::Values(Command::DeleteKey, Command::EditKeyFace, Command::NewProject,
                                                          Command::OpenProject, Command::UnionMode),
                                          testing::Values(PrintQuestion::SaveLayoutFile, PrintQuestion::MessageBox,
                                                          PrintQuestion::Preview)),
                         CommandAndQuestion);

// A question of the main window holds the main window only: the print window, a top-level
// window of its own thread, takes a click meanwhile (its Exit ends it).
TEST_F(Project, AQuestionOfTheMainWindowLeavesThePrintWindowUsable)
{
    bool asked = false;
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/shop.prj", 0);
        dlg.OnPrint();
        CWinThread* thread = theApp.m_pCurrentUIThread;
        ASSERT_NE(thread, nullptr);
        ASSERT_TRUE(WaitFor([&] { return thread->m_pMainWnd != nullptr; }));
        CWnd* window = thread->m_pMainWnd;
        const HWND print = window->GetSafeHwnd();
        TestDriver::LeaveMessageBoxesOf(dlg.GetSafeHwnd());
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WaitFor([] { return TestDriver::ShownQtDialog() != nullptr; }));
            asked = true;
            EXPECT_FALSE(dlg.IsWindowEnabled());
            EXPECT_TRUE(window->IsWindowEnabled());
            CWnd* exit = window->GetDlgItem(IDOK);
            CRect r;
            exit->GetClientRect(&r);
            TestDriver::ClickAt(exit, r.Width() / 2, r.Height() / 2);
            EXPECT_TRUE(WaitFor([&] { return !::IsWindow(print) && theApp.m_bPrintWindowOpen == 0; }))
                << "the print window takes the click";
            TestDriver::ShownQtDialog()->reject();
        });
        dlg.MessageBox("Continuare?", "Domanda", MB_OKCANCEL);
        dlg.m_bModified = 0;
    });
    EXPECT_TRUE(asked);
    theApp.m_pCurrentUIThread = nullptr;
}

} // namespace
