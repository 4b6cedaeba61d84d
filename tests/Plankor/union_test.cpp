// Union mode: the union window's message protocol, merging and splitting keys on the
// session copies, keeping and discarding a session, the corner-mark search and a start
// that fails.
#include "plankor_fixture.h"

#include "JoinThread.h"

#include <filesystem>
#include <map>

using namespace plankor_test;

namespace {

// The main window as the union window sees it: records what is posted to it.
std::vector<std::pair<UINT, WPARAM>> g_posted;

// Installed as theApp.m_pMainWnd so that what the union window posts lands here; each of the three
// mapped union messages is appended to g_posted with its wParam, in arrival order.
class CRecorderWnd : public CWnd {
public:
    // One handler serves three messages, so the id comes from GetCurrentMessage; the comma
    // operator records the pair and then returns 0 as the result.
    LRESULT OnAny(WPARAM w, LPARAM) { return g_posted.push_back({(UINT)GetCurrentMessage()->message, w}), 0; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecorderWnd, CWnd)
    ON_MESSAGE(WM_UNION_END, &CRecorderWnd::OnAny)
    ON_MESSAGE(WM_UNION_MERGE, &CRecorderWnd::OnAny)
    ON_MESSAGE(WM_UNION_SPLIT, &CRecorderWnd::OnAny)
END_MESSAGE_MAP()

CJoinDialog* JoinWindow(CWinThread* thread)
{
    // The union window is created on its own thread; messages are pumped until that thread
    // publishes its main window, and nullptr is returned if it never does within PumpUntil's
    // limit.
    if (!TestDriver::PumpUntil([&] { return thread->m_pMainWnd != nullptr; }))
        return nullptr;
    return static_cast<CJoinDialog*>(thread->m_pMainWnd);
}

// Which of Merge, Split, OK and Cancel are enabled.
std::string Buttons(CJoinDialog* d)
{
    // Four characters in the order Merge, Split, OK, Cancel, '1' when enabled: "0001" means only
    // Cancel is enabled.
    std::string s;
    for (int id : {IDC_JOIN_MERGE, IDC_JOIN_SPLIT, IDOK, IDCANCEL})
        s += d->GetDlgItem(id)->IsWindowEnabled() ? '1' : '0';
    return s;
}

TEST(UnionWindow, ProtocolEnablesTheButtonsAndPostsTheRequests)
{
    theApp.SetThreadLanguage();
    CRecorderWnd main;
    // A tiny hidden popup: only its window handle is needed to receive posted messages.
    ASSERT_TRUE(main.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0));
    // The recorder must be the main window before the union thread starts, since that thread posts
    // its requests to the main window.
    theApp.m_pMainWnd = &main;

    // AfxBeginThread creates the union thread, which creates its window on that thread.
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CJoinThread));
    CJoinDialog* join = JoinWindow(thread);
    ASSERT_NE(join, nullptr);
    EXPECT_TRUE(join->IsWindowVisible());
    EXPECT_EQ(Buttons(join), "0001") << "only Cancel at first";

    struct Step {
        WPARAM code;
        const char* buttons;  // Merge, Split, OK, Cancel afterwards
    } steps[] = {
        {1, "1001"}, {4, "1101"}, {0, "0101"}, {3, "0001"}, {7, "0001"}, {4, "0101"}, {1, "1101"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("code " + std::to_string(s.code));
        // The state is posted to the thread, not to the window, so the thread's own message loop
        // handles it later.
        ASSERT_TRUE(thread->PostThreadMessage(WM_UNION_STATE, s.code, 0));
        // The window's thread takes the state in its own time.
        TestDriver::PumpUntil([&] { return Buttons(join) == s.buttons; });
        // PumpUntil's result is not asserted, so this check reports a step whose buttons never
        // reached the expected pattern.
        EXPECT_EQ(Buttons(join), s.buttons);
    }
    // A wParam other than 0 or 1 changes nothing.
    join->SendMessage(WM_UNION_ENABLE_MERGE, 5, 0);
    // SendMessage to a window of another thread waits for the handler, so the check can follow at
    // once; the buttons are still those of the last step.
    EXPECT_EQ(Buttons(join), "1101");

    theApp.m_bUnionSelection = 1;
    g_posted.clear();
    // A Merge click must disable all four buttons, clear m_bUnionSelection and post exactly one
    // WM_UNION_MERGE with wParam 0.
    TestDriver::Click(join, IDC_JOIN_MERGE);
    TestDriver::PumpUntil([&] { return !g_posted.empty(); });
    EXPECT_EQ(Buttons(join), "0000");
    EXPECT_EQ(theApp.m_bUnionSelection, 0);
    EXPECT_EQ(g_posted, (std::vector<std::pair<UINT, WPARAM>>{{WM_UNION_MERGE, 0}}));

    // Busy: the wait cursor over the window.
    theApp.m_bUnionBusy = 1;
    // While m_bUnionBusy is set, WM_SETCURSOR over the client area must be handled, which shows as
    // a nonzero result.
    EXPECT_TRUE(join->SendMessage(WM_SETCURSOR, (WPARAM)join->GetSafeHwnd(), HTCLIENT));
    theApp.m_bUnionBusy = 0;

    // Code 2 leaves only OK and Cancel enabled.
    thread->PostThreadMessage(WM_UNION_STATE, 2, 0);
    TestDriver::PumpUntil([&] { return Buttons(join) == "0011"; });
    EXPECT_EQ(Buttons(join), "0011");

    // OK answered No: one discard, and the window and its thread end.
    theApp.m_bUnionModeActive = 1;
    g_posted.clear();
    // OK first asks a question; No is queued as its answer.
    TestDriver::AnswerMessageBoxes({IDNO});
    TestDriver::Click(join, IDOK);
    TestDriver::PumpUntil([&] { return !g_posted.empty(); });
    // Answering No posts a single WM_UNION_END with wParam 0 and clears m_bUnionModeActive.
    EXPECT_EQ(g_posted, (std::vector<std::pair<UINT, WPARAM>>{{WM_UNION_END, 0}}));
    EXPECT_EQ(theApp.m_bUnionModeActive, 0);
    ASSERT_FALSE(TestDriver::MessageBoxes().empty());
    // The question's text must contain this fragment.
    EXPECT_NE(TestDriver::MessageBoxes().back().text.Find("tasti uniti o separati"), -1);

    // The recorder lives on the stack, so it is destroyed and removed as main window before the
    // test returns.
    main.DestroyWindow();
    theApp.m_pMainWnd = nullptr;
}

TEST(UnionWindow, CornerMarkSearchFindsTheTargetKeyOnASyntheticPicture)
{
    // Two rows of keys: three in the first row, two in the second, with exact red corners.
    const int W = 60, H = 40;
    std::vector<uint32_t> pixels(W * H, 0x00ffffff);
    // Five rectangles listed row by row and left to right; every corner lies inside the 60 x 40
    // picture.
    const RECT keys[5] = {{2, 2, 15, 12}, {20, 2, 33, 12}, {40, 2, 55, 12}, {5, 20, 25, 35}, {30, 20, 50, 35}};
    // Each key gets a mark on all four of its corner pixels.
    for (const RECT& k : keys)
        for (int x : {(int)k.left, (int)k.right})
            for (int y : {(int)k.top, (int)k.bottom})
                pixels[y * W + x] = 0x00ff0000;
    // Pixel (10, 30) lies inside key 4, so a match on it would spoil that key's rectangle.
    pixels[30 * W + 10] = 0x00fe0000;  // almost red is no mark
    CBitmap picture;
    // A 32-bit bitmap built from the buffer, W pixels per row.
    ASSERT_TRUE(picture.CreateBitmap(W, H, 1, 32, pixels.data()));
    CDC dc;
    // The search reads the picture through a memory DC, so the bitmap is selected into it.
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&picture);
    // Target t must give keys[t - 1], so the search numbers the marked keys in reading order: by
    // rows, then left to right.
    for (int t = 1; t <= 5; ++t) {
        SCOPED_TRACE("key " + std::to_string(t));
        RECT r = {};
        ASSERT_TRUE(CPlankorDlg::FindKeyByCornerMarks(dc, W, H, t, r));
        EXPECT_EQ(r.left, keys[t - 1].left);
        EXPECT_EQ(r.top, keys[t - 1].top);
        EXPECT_EQ(r.right, keys[t - 1].right);
        EXPECT_EQ(r.bottom, keys[t - 1].bottom);
    }
    RECT r = {};
    // Only five keys are marked, so a sixth is not found.
    EXPECT_FALSE(CPlankorDlg::FindKeyByCornerMarks(dc, W, H, 6, r));
    // The old bitmap is selected back before the DC and the picture are destroyed.
    dc.SelectObject(old);
}

class Union : public Project {
protected:
    // Every file of the work folder with its bytes.
    std::map<std::string, std::string> WorkFiles()
    {
        // Maps each file name in the work folder, not in its subfolders, to its bytes; comparing
        // two maps shows that nothing was added, removed or changed.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_work))
            files[entry.path().filename().string()] = ReadAll(entry.path().string());
        return files;
    }

    // Starts a session and clicks `keys` (the fourth key of a square comes by itself).
    CJoinDialog* Start(CPlankorDlg& dlg, std::vector<int> keys)
    {
        // OnUnionMode can fail to start the thread, as AFailedStartLeavesTheWindowWorking shows;
        // then no window is returned.
        dlg.OnUnionMode();
        if (!dlg.m_pJoinThread)
            return nullptr;
        CJoinDialog* join = JoinWindow(dlg.m_pJoinThread);
        for (int key : keys) {
            CRect client;
            // The rectangle control of key n has id 149 + n, e.g. 150 for key 1; each is clicked
            // at its centre.
            CWnd* rect = dlg.GetDlgItem(149 + key);
            rect->GetClientRect(&client);
            TestDriver::ClickAt(rect, client.Width() / 2, client.Height() / 2);
        }
        // A fixed number of pump rounds lets the clicks reach the union window's thread.
        TestDriver::Pump(30);
        return join;
    }

    // Presses Merge or Split and waits for the operation to end.
    void Operate(CPlankorDlg& dlg, CJoinDialog* join, int button)
    {
        // The selection reaches the window's thread as a posted state: the button is enabled
        // once that thread has taken it.
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return join->GetDlgItem(button)->IsWindowEnabled(); }));
        TestDriver::Click(join, button);
        // OK becomes enabled once the merge or split has finished.
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return join->GetDlgItem(IDOK)->IsWindowEnabled(); }));
    }

    // Ends the session with OK (Yes) or Cancel.
    void End(CPlankorDlg& dlg, CJoinDialog* join, bool keep)
    {
        if (keep) {
            // Keeping answers Yes to OK's question; Cancel ends the session without asking.
            TestDriver::AnswerMessageBoxes({IDYES});
            TestDriver::Click(join, IDOK);
        } else {
            TestDriver::Click(join, IDCANCEL);
        }
        // The union mode button is enabled again only after the session has ended.
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_UNION_MODE)->IsWindowEnabled(); }));
    }

    // Numero -> Molteplicita and Derivata of the union copy.
    static std::vector<std::string> Rows(CppSQLite3DB& db)
    {
        std::vector<std::string> rows;
        // Ordered by Numero, so the result lines up with Expected.
        CppSQLite3Query q = db.execQuery("select Numero, Molteplicita, Derivata from Tasti order by Numero;");
        for (; !q.eof(); q.nextRow())
            rows.push_back(std::string(q.getStringField(0)) + ":" + q.getStringField(1) + ":" + q.getStringField(2));
        return rows;
    }
    // Rows 1 to count, each single, its Derivata from `derived` (its old number).
    static std::vector<std::string> Expected(std::vector<int> derived, std::map<int, int> multiplicity)
    {
        std::vector<std::string> rows;
        for (size_t i = 0; i < derived.size(); ++i) {
            const int n = (int)i + 1;
            // Example: Expected({1, 3, 4}, {{1, 2}}) gives "1:2:1", "2:1:3", "3:1:4".
            const int m = multiplicity.count(n) ? multiplicity[n] : 1;
            rows.push_back(std::to_string(n) + ":" + std::to_string(m) + ":" + std::to_string(derived[i]));
        }
        return rows;
    }
    static int ClientWidth(CPlankorDlg& dlg, int key)
    {
        CRect r;
        // The window rectangle, border included; only the relative sizes of two keys are compared.
        dlg.GetDlgItem(149 + key)->GetWindowRect(&r);
        return r.Width();
    }
    // Inclusive on both ends: Range(1, 7) has seven numbers.
    static std::vector<int> Range(int from, int to)
    {
        std::vector<int> v;
        for (int i = from; i <= to; ++i)
            v.push_back(i);
        return v;
    }
};

TEST_F(Union, MergingAndSplittingChangeOnlyTheUnionCopy)
{
    RunWindow([&](CPlankorDlg& dlg) {
        // Model 0 gives 35 keys, as its structure template holds.
        CreateProject(dlg, m_dir + "/shop.prj", 0);
        ASSERT_EQ(dlg.m_nKeyCount, 35);
        // The working copy before any session, compared after each Cancel.
        const std::string working = Dump(dlg.m_strStructureCopyPath);

        struct Case {
            const char* name;
            std::vector<int> keys;
            std::vector<std::string> rows;
        } cases[] = {
            {"pair 1 2", {1, 2}, Expected([] {
                 std::vector<int> d = {1};
                 for (int i = 3; i <= 35; ++i)
                     d.push_back(i);
                 return d;
             }(), {{1, 2}})},
            {"square 1 2 6 7", {1, 2, 7}, Expected([] {
                 std::vector<int> d = {1, 3, 4, 5};
                 for (int i = 8; i <= 35; ++i)
                     d.push_back(i);
                 return d;
             }(), {{1, 4}})},
            {"pair 3 8 one above the other", {3, 8}, Expected([] {
                 std::vector<int> d = Range(1, 7);
                 for (int i = 9; i <= 35; ++i)
                     d.push_back(i);
                 return d;
             }(), {{3, 3}})},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CJoinDialog* join = Start(dlg, c.keys);
            ASSERT_NE(join, nullptr);
            Operate(dlg, join, IDC_JOIN_MERGE);
            std::vector<std::string> rows = Rows(dlg.m_unionStructureDb);
            // The merged key loses its face: Esistenza 0 and Derivata kept.
            EXPECT_EQ(rows, c.rows);
            // The key count follows the union copy while the session is open.
            EXPECT_EQ(dlg.m_nKeyCount, (int)c.rows.size()) << "the grid follows the pasted picture";
            End(dlg, join, false);
            // Cancel leaves the working copy byte for byte as before, and the count returns to 35.
            EXPECT_EQ(Dump(dlg.m_strStructureCopyPath), working);
            EXPECT_EQ(dlg.m_nKeyCount, 35);
        }

        // Splits: a double-width key 1 and a double-height key 3 of a layout with 34 keys.
        struct SplitCase {
            const char* name;
            const char* layout;
            int key;
            std::vector<std::string> rows;
        } splits[] = {
            {"double width 1", "update Tasti set Molteplicita = 2 where Numero = 1;", 1,
             Expected([] {
                 std::vector<int> d = {0, 0};
                 for (int i = 2; i <= 34; ++i)
                     d.push_back(i);
                 return d;
             }(), {})},
            {"double height 3", "update Tasti set Molteplicita = 3 where Numero = 3;", 3,
             Expected([] {
                 // Splitting key 3 gives new rows at 3 and at 8, the cell below it, both with
                 // Derivata 0; the other rows keep the layout's numbers.
                 std::vector<int> d = {1, 2, 0, 4, 5, 6, 7, 0};
                 for (int i = 8; i <= 34; ++i)
                     d.push_back(i);
                 return d;
             }(), {})},
        };
        for (const SplitCase& s : splits) {
            SCOPED_TRACE(s.name);
            // The 34-key layout in the working copy: the absorbed row gone, Derivata following.
            dlg.m_structureDb.execDML(s.key == 1 ? "delete from Tasti where Numero = 2;"
                                                 : "delete from Tasti where Numero = 8;");
            dlg.m_structureDb.execDML(s.layout);
            std::vector<int> numbers;
            {
                CppSQLite3Query q = dlg.m_structureDb.execQuery("select Numero from Tasti order by Numero;");
                for (; !q.eof(); q.nextRow())
                    numbers.push_back(q.getIntField(0));
            }
            // Rows are renumbered 1 to 34 in ascending order, so each target number is free when
            // it is written: for 1, 3, 4 the row 3 becomes 2, which the delete freed.
            for (size_t j = 0; j < numbers.size(); ++j)
                dlg.m_structureDb.execDML(("update Tasti set Numero = " + std::to_string(j + 1) +
                                           ", Derivata = " + std::to_string(j + 1) +
                                           " where Numero = " + std::to_string(numbers[j]) + ";")
                                              .c_str());
            CJoinDialog* join = Start(dlg, {s.key});
            ASSERT_NE(join, nullptr);
            Operate(dlg, join, IDC_JOIN_SPLIT);
            EXPECT_EQ(Rows(dlg.m_unionStructureDb), s.rows);
            End(dlg, join, false);
            // Back to 35 keys for the next case.
            dlg.m_structureDb.execDML("delete from Tasti;");
            for (int n = 1; n <= 35; ++n)
                dlg.m_structureDb.execDML(("insert into Tasti values (" + std::to_string(n) +
                                           ", 0, 1, 0, 0, 0, 0, 0, " + std::to_string(n) + ");")
                                              .c_str());
        }
    });
}

TEST_F(Union, KeepingAMergeRenamesFacesClearsCommandsAndSwapsThePicture)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/shop.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        for (int n : {3, 4, 5, 6, 35})
            FaceKey(dlg, n, ("K" + std::to_string(n)).c_str());
        // Commands at the positions of keys 3, 4 and 5 on two layers.
        auto positionSql = [&](const char* start, int key, int layer) {
            int pos[2] = {0, 0};
            // GetKeyMatrixPos gives the key's row in pos[0] and its column in pos[1] for the
            // current model and layer.
            dlg.m_catalogue.GetKeyMatrixPos(key, theApp.m_nKeyboardModel, layer, pos);
            CString sql;
            sql.Format("%s where Layer = %d and Row = %d and Col = %d;", start, layer, pos[0], pos[1]);
            return sql;
        };
        auto commandAt = [&](int key, int layer) {
            return std::string(FirstField(dlg.m_keyboardDb, positionSql("select IdCommand from Keyboard", key, layer)));
        };
        auto putCommand = [&](int key, int layer) {
            dlg.m_keyboardDb.execDML(positionSql("update Keyboard set IdCommand = 5", key, layer));
        };
        // Command 5 at the positions of keys 3, 4 and 5 on layers 0 and 2.
        for (int key : {3, 4, 5})
            for (int layer : {0, 2})
                putCommand(key, layer);

        // Cancel after a merge: every file of the work folder as before, byte for byte.
        const auto before = WorkFiles();
        CJoinDialog* join = Start(dlg, {3, 4});
        ASSERT_NE(join, nullptr);
        Operate(dlg, join, IDC_JOIN_MERGE);
        End(dlg, join, false);
        EXPECT_EQ(WorkFiles(), before);

        // The path of the current working copy, which keeping must delete.
        const std::string oldStructure = VafxHostPath(dlg.m_strStructureCopyPath);
        // Keeping shifts the faces down past the absorbed key, so the bytes of Sfondo5 and
        // Tasto_35 are taken now and looked for under 4 and 34.
        const std::string face5 = ReadAll(m_work + "/Sfondo5.bmp");
        const std::string face35 = ReadAll(m_work + "/Tasto_35.bmp");
        ASSERT_TRUE(TestDriver::SaveWindow(&dlg, "plankor-union-before.png"));
        const size_t boxes = TestDriver::MessageBoxes().size();
        join = Start(dlg, {3, 4});
        ASSERT_NE(join, nullptr);
        Operate(dlg, join, IDC_JOIN_MERGE);
        // Read before End, because keeping moves this picture to Tastiera.bmp.
        const std::string unionPicture = ReadAll(m_work + "/TastieraModificata.bmp");
        End(dlg, join, true);
        ASSERT_TRUE(TestDriver::SaveWindow(&dlg, "plankor-union-after.png"));

        // A rename failure would raise a further message box, so exactly one box, the question, is
        // expected.
        EXPECT_EQ(TestDriver::MessageBoxes().size(), boxes + 1) << "only the question, no rename failure";
        EXPECT_EQ(dlg.m_nKeyCount, 34);
        // The merged key 3 must be more than 1.5 times as wide as key 4.
        EXPECT_GT(ClientWidth(dlg, 3), ClientWidth(dlg, 4) * 3 / 2) << "one key where there were two";
        EXPECT_FALSE(Exists(m_work + "/Sfondo3.bmp"));
        EXPECT_EQ(ReadAll(m_work + "/Sfondo4.bmp"), face5);
        EXPECT_EQ(ReadAll(m_work + "/Tasto_34.bmp"), face35);
        EXPECT_FALSE(Exists(m_work + "/Tasto_35.bmp"));
        EXPECT_EQ(std::string(TastiValue(dlg, "Derivata", 4)), "4");
        EXPECT_EQ(std::string(TastiValue(dlg, "Molteplicita", 3)), "2");
        // On both layers the commands at keys 3 and 4 are cleared, while key 5's command stays.
        for (int layer : {0, 2}) {
            EXPECT_EQ(commandAt(3, layer), "0");
            EXPECT_EQ(commandAt(4, layer), "0");
            EXPECT_EQ(commandAt(5, layer), "5");
        }
        EXPECT_EQ(ReadAll(m_work + "/Tastiera.bmp"), unionPicture);
        EXPECT_FALSE(Exists(m_work + "/TastieraModificata.bmp"));
        EXPECT_FALSE(Exists(oldStructure)) << "the replaced working copy goes";
        // Keeping marks the project modified and enables Save.
        EXPECT_EQ(dlg.m_bModified, 1);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_SAVE_PROJECT)->IsWindowEnabled());
    });
}

TEST_F(Union, AFailedStartLeavesTheWindowWorking)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/shop.prj", 0);
        // Disabled beforehand, to check that the failed start re-enables only controls that were
        // enabled before.
        dlg.GetDlgItem(IDC_DELETE_KEY)->EnableWindow(FALSE);
        const size_t boxes = TestDriver::MessageBoxes().size();
        // The staging name is taken by a file: nothing can be copied through it.
        std::ofstream(m_work + "/Modificato") << "x";
        // The work folder after the blocking file is made, so the comparison covers only what the
        // failed start touches.
        const auto before = WorkFiles();
        TestDriver::AnswerMessageBoxes({IDOK});
        dlg.OnUnionMode();
        // Exactly one message box, the report of the failed start.
        ASSERT_EQ(TestDriver::MessageBoxes().size(), boxes + 1);
        EXPECT_NE(TestDriver::MessageBoxes().back().text.Find("inizializzare la modalit"), -1);
        // No thread is left, and union mode is left off.
        EXPECT_EQ(dlg.m_pJoinThread, nullptr);
        EXPECT_EQ(theApp.m_bUnionModeActive, 0);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_UNION_MODE)->IsWindowEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(IDC_SAVE_PROJECT)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_DELETE_KEY)->IsWindowEnabled()) << "a control disabled before stays so";
        EXPECT_EQ(WorkFiles(), before) << "no copy is left behind";
        std::remove((m_work + "/Modificato").c_str());
        // Once the blocking file is gone, saving the project still works and returns 1.
        EXPECT_EQ(dlg.SaveProject(0), 1);
    });
}

// The union or the print window open as the main window is closed with its close box: the
// close asks it to close as its own close box does, and it has ended when the main window is
// freed.
TEST_F(Union, ClosingTheMainWindowClosesTheUnionOrPrintWindowOpen)
{
    // The same close is checked once with the print window and once with the union window open.
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print window" : "union window");
        // Each run its own program: its own single-instance lock and work folder.
        const std::string runtime = m_dir + (print ? "/print" : "/union");
        // mkdir fails when the folder exists, so each run starts from a new one.
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        m_work = UseHomeFolder(m_dir, runtime);
        HWND window = nullptr;
        RunWindow([&](CPlankorDlg& dlg) {
            CreateProject(dlg, m_dir + (print ? "/print.prj" : "/union.prj"), 0);
            if (print)
                dlg.OnPrint();
            else
                dlg.OnUnionMode();
            // Both the print and the union window are reached through theApp.m_pCurrentUIThread.
            CWinThread* thread = theApp.m_pCurrentUIThread;
            ASSERT_NE(thread, nullptr);
            ASSERT_TRUE(TestDriver::PumpUntil(
                [&] { return thread->m_pMainWnd && thread->m_pMainWnd->IsWindowVisible(); }));
            // The handle is kept because the dialog and its objects are gone once RunWindow
            // returns.
            window = thread->m_pMainWnd->GetSafeHwnd();
            dlg.m_bModified = 0;
            dlg.SendMessage(WM_CLOSE);
        });
        // The child window must be destroyed and both flags cleared by the time the main window is
        // freed.
        EXPECT_FALSE(::IsWindow(window));
        EXPECT_EQ(theApp.m_bPrintWindowOpen, 0);
        EXPECT_EQ(theApp.m_bUnionModeActive, 0);
        // Reset so the second run finds only its own thread.
        theApp.m_pCurrentUIThread = nullptr;
    }
}

} // namespace

namespace {

// The span and enable flags of a touch keyboard position on layers 0 and 2 of `db`.
std::string TouchFlags(CppSQLite3DB& db, int row, int col)
{
    std::string s;
    for (int layer : {0, 2}) {
        CString sql;
        sql.Format("select DLflag || DAflag || Enable from Keyboard where Layer = %d and Row = %d and Col = %d;",
                   layer, row, col);
        // The DLflag, DAflag and Enable digits for layer 0, a slash, then those of layer 2, e.g.
        // "101/101".
        s += std::string(FirstField(db, sql)) + (layer == 0 ? "/" : "");
    }
    return s;
}

TEST_F(Union, TouchKeyboardSpansReachTheCounterpartLayerAndSplitsResetThem)
{
    RunWindow([&](CPlankorDlg& dlg) {
        // Model 7 uses the long keyboard table, the one with the flag columns.
        CreateProject(dlg, m_dir + "/touch.prj", 7);
        ImportCommands(dlg, kTouchCommands);
        ASSERT_EQ(dlg.m_nCurrentLayer, 0);
        // A command and a label on the position beside the top-left key, to see what keeping does
        // to them.
        dlg.m_keyboardDb.execDML("update Keyboard set IdCommand = 5, Label1 = 'Cont' where Row = 128 and Col = 65;");

        // Keys 1 and 2 side by side: the top-left position spans two columns on both layers.
        CJoinDialog* join = Start(dlg, {1, 2});
        ASSERT_NE(join, nullptr);
        Operate(dlg, join, IDC_JOIN_MERGE);
        EXPECT_EQ(TouchFlags(dlg.m_unionKeyboardDb, 128, 64), "101/101");
        EXPECT_EQ(TouchFlags(dlg.m_keyboardDb, 128, 64), "001/001") << "the working copy is untouched";
        // Before the merge the union copy has 45 rows numbered up to 45; the merge leaves 44 of
        // them.
        EXPECT_EQ(dlg.m_unionStructureDb.execScalar("select count(*) from Tasti where Numero <= 45;"), 44);
        End(dlg, join, true);
        // Kept: the covered position is disabled and loses its command on both layers.
        EXPECT_EQ(TouchFlags(dlg.m_keyboardDb, 128, 64), "101/101");
        // Kept, the covered position is disabled on both layers.
        EXPECT_EQ(TouchFlags(dlg.m_keyboardDb, 128, 65), "000/000");
        EXPECT_EQ(dlg.m_keyboardDb.execScalar("select count(*) from Keyboard where Layer in (0, 2) and Row = 128 and Col = 65 and "
                                              "(IdCommand <> 0 or Label1 <> '');"),
                  0);

        // Splitting the merged key gives both positions back as plain enabled keys.
        join = Start(dlg, {1});
        ASSERT_NE(join, nullptr);
        Operate(dlg, join, IDC_JOIN_SPLIT);
        EXPECT_EQ(TouchFlags(dlg.m_unionKeyboardDb, 128, 64), "001/001");
        EXPECT_EQ(TouchFlags(dlg.m_unionKeyboardDb, 128, 65), "001/001");
        // The split brings back the 45th row.
        EXPECT_EQ(dlg.m_unionStructureDb.execScalar("select count(*) from Tasti where Numero <= 45;"), 45);
        End(dlg, join, false);
        // The split was discarded, so the working copy keeps the disabled position.
        EXPECT_EQ(TouchFlags(dlg.m_keyboardDb, 128, 65), "000/000") << "discarded";
    });
}

TEST_F(Union, KeepingOnADisplayKeyboardClearsTheKeysOnAllFourLayersAndKeepsTheDisplay)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/display.prj", 2);
        ImportCommands(dlg, kStandardCommands);
        ASSERT_NE(dlg.m_pDisplay, nullptr);
        // Two clicks change the display state; the value is then checked to be kept through the
        // whole session.
        dlg.OnClickDisplay();
        dlg.OnClickDisplay();
        const int state = dlg.m_nDisplayState;
        // Commands on keys 1 and 2 on every layer; rows of layers 1 and 3 start at 192.
        auto positionSql = [&](const char* start, int key, int layer) {
            int pos[2] = {0, 0};
            // Model 2 is passed explicitly.
            dlg.m_catalogue.GetKeyMatrixPos(key, 2, layer, pos);
            CString sql;
            sql.Format("%s where Layer = %d and Row = %d and Col = %d;", start, layer, pos[0], pos[1]);
            return sql;
        };
        // insert or replace rewrites the existing row at each position with command 5 and
        // parameter 0: 3 keys on 4 layers give the 12 rows checked below.
        for (int key : {1, 2, 3})
            for (int layer : {0, 1, 2, 3})
                dlg.m_keyboardDb.execDML(positionSql("insert or replace into Keyboard (Layer, Row, Col, IdCommand, "
                                                     "Parameter) select Layer, Row, Col, 5, 0 from Keyboard",
                                                     key, layer));
        ASSERT_EQ(dlg.m_keyboardDb.execScalar("select count(*) from Keyboard where IdCommand = 5;"), 12);

        CJoinDialog* join = Start(dlg, {1, 2});
        ASSERT_NE(join, nullptr);
        Operate(dlg, join, IDC_JOIN_MERGE);
        ASSERT_NE(dlg.m_pDisplay, nullptr);
        EXPECT_EQ(dlg.m_nDisplayState, state) << "shown unchanged during the session";
        End(dlg, join, true);

        // On all four layers the merged keys 1 and 2 lose their commands while key 3 keeps its
        // own, and the display survives unchanged.
        for (int layer : {0, 1, 2, 3}) {
            SCOPED_TRACE("layer " + std::to_string(layer));
            for (int key : {1, 2})
                EXPECT_EQ(std::string(FirstField(dlg.m_keyboardDb, positionSql("select IdCommand from Keyboard", key,
                                                                                 layer))),
                          "0");
            EXPECT_EQ(std::string(FirstField(dlg.m_keyboardDb, positionSql("select IdCommand from Keyboard", 3,
                                                                             layer))),
                      "5");
        }
        ASSERT_NE(dlg.m_pDisplay, nullptr);
        EXPECT_EQ(dlg.m_nDisplayState, state);
        EXPECT_EQ(std::string(TastiValue(dlg, "Molteplicita", 1)), "2");
    });
}

} // namespace
