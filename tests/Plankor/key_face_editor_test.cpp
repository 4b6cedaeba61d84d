// The key face editors: the canvas of a key, what OK stores in the Tasti row and face
// files, what Cancel puts back, fitting texts, and the touch editor's lists and panel keys.
#include "plankor_fixture.h"

#include "ButtonModifyDialog.h"
#include "ButtonTouchModifyDialog.h"
#include "ProductTargetFunctions.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

using plankor_test::SelectEntry;

std::string Bytes(const CString& path)
{
    std::ifstream in((const char*)path, std::ios::binary);
    if (!in)
        return "<none>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when the path exists, as a file or a folder.
bool Exists(const CString& path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// A w x h bitmap file of one colour with a magenta frame of one pixel.
void WriteBitmap(const CString& path, int w, int h, COLORREF colour)
{
    // Draws in a memory DC; the bitmap is made compatible with the screen DC, because one
    // compatible with a new memory DC would be monochrome.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    HDC screen = ::GetDC(nullptr);
    bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), w, h);
    ::ReleaseDC(nullptr, screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    // Magenta fills the whole bitmap first and the inner fill then leaves a one-pixel frame: 20 x
    // 12 gives a coloured 18 x 10 inside.
    dc.FillSolidRect(0, 0, w, h, RGB(255, 0, 255));
    dc.FillSolidRect(1, 1, w - 2, h - 2, colour);
    // The bitmap is selected out of the DC before SaveBitmapFile reads it.
    dc.SelectObject(old);
    // A failure here returns only from this helper; the test goes on with the fatal failure
    // recorded.
    ASSERT_TRUE(SaveBitmapFile(bitmap, path));
}

// Each test runs in a new folder of its own: HOME and the runtime folder point there, so the work
// folder, Documents and the structure database all lie under m_dir and go away in TearDown.
class KeyFaceEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("key-face");
        ASSERT_FALSE(m_dir.empty());
        setenv("HOME", m_dir.c_str(), 1);
        setenv("VORNEL_RUNTIME_DIR", m_dir.c_str(), 1);  // the work folder lies below it
        // mkdir returns 0 only when the folder did not exist yet, so a left-over folder fails the
        // setup.
        ASSERT_EQ(mkdir((m_dir + "/Documents").c_str(), 0700), 0);
        theApp.SetThreadLanguage();
        // GetWorkFolder fills m_work, which is stored in theApp, where the editors take their work
        // path from.
        GetWorkFolder(m_work, TRUE);
        theApp.m_strWorkPath = m_work;
        theApp.m_strProjectName = "Bar";
        theApp.m_bUsePrinterDatabase = 0;
    }
    void TearDown() override { (void)system(("rm -rf '" + m_dir + "'").c_str()); }

    // Sets the keyboard model and points the structure copy at a struct.db extracted into the test
    // folder, whose Tasti table Value, Exec and Snapshot use.
    void UseModel(int model)
    {
        theApp.m_nKeyboardModel = model;
        CProductTargetFunctions catalogue;
        ASSERT_TRUE(catalogue.ExtractStructureTemplate("struct.db", m_dir.c_str()));
        theApp.m_strStructureCopyPath = (m_dir + "/struct.db").c_str();
    }
    // The editors read the key from these application fields: its number, its rectangle at (200,
    // 100) of size w x h, and whether it already has a face.
    void OpenKey(int key, int w, int h, bool exists)
    {
        theApp.m_nEditedKey = key;
        theApp.m_rcEditedKey = RECT{200, 100, 200 + w, 100 + h};
        theApp.m_bKeyFaceDeletable = exists ? 1 : 0;
    }
    CString Value(int key, const char* column)
    {
        CppSQLite3DB db;
        db.open(theApp.m_strStructureCopyPath);
        CString sql;
        sql.Format("select %s from Tasti where Numero = %d;", column, key);
        CppSQLite3Query q = db.execQuery(sql);
        return q.eof() ? CString("<none>") : CString(q.getStringField(0));
    }
    void Exec(const CString& sql)
    {
        CppSQLite3DB db;
        db.open(theApp.m_strStructureCopyPath);
        db.execDML(sql);
    }
    // Everything a run of an editor may change for a key: its face files and its row.
    std::map<std::string, std::string> Snapshot(int key)
    {
        // Taken before and after a run and compared as a whole, so a change to any face file or
        // any column of the row fails the test.
        std::map<std::string, std::string> s;
        for (const char* prefix : {"\\Sfondo", "\\SfondoTemp", "\\Testo1_", "\\Testo2_", "\\Testo3_", "\\Simbolo", "\\Tasto_"})
            s[prefix] = Bytes(FaceFilePath(m_work, prefix, key));
        for (const char* column : {"Esistenza", "Valore1", "Valore2", "Valore3", "Valore4", "Valore5"})
            s[column] = (const char*)Value(key, column);
        return s;
    }
    // The action is registered to run once the standard editor is shown; DoModal then blocks until
    // the action closes it and returns the button pressed.
    INT_PTR RunStandard(std::function<void(CButtonModifyDialog&)> action)
    {
        CButtonModifyDialog dlg;
        dlg.SetLayer(0);
        TestDriver::OnDialog(IDD_BUTTON_MODIFY, [&](CDialog& d) { action(static_cast<CButtonModifyDialog&>(d)); });
        return dlg.DoModal();
    }
    // Takes the dialog from the caller, so its setters apply before DoModal and its getters can be
    // read after it returns.
    INT_PTR RunTouch(CButtonTouchModifyDialog& dlg, std::function<void(CButtonTouchModifyDialog&)> action)
    {
        TestDriver::OnDialog(IDD_BUTTON_TOUCH_MODIFY, [&](CDialog& d) { action(static_cast<CButtonTouchModifyDialog&>(d)); });
        return dlg.DoModal();
    }
    // Empty text when nothing is selected.
    static CString ComboText(CDialog& d, int id)
    {
        CComboBox* combo = static_cast<CComboBox*>(d.GetDlgItem(id));
        CString text;
        if (combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), text);
        return text;
    }
    static std::vector<std::string> ComboItems(CDialog& d, int id)
    {
        CComboBox* combo = static_cast<CComboBox*>(d.GetDlgItem(id));
        std::vector<std::string> items;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            items.push_back((const char*)text);
        }
        return items;
    }

    std::string m_dir;
    CString m_work;
};

} // namespace

// Key 12 is 40 x 30 on both models; the canvas is three times that on model 0 (120 x 90) and five
// times on model 6 (200 x 150), placed at (10, 56) in both.
TEST_F(KeyFaceEditor, TheCanvasIsTheKeyScaledAtTenFiftySixAndEnterCannotSaveAFaceWithoutBackground)
{
    struct Case {
        int model;
        CSize size;
    } cases[] = {{0, CSize(120, 90)}, {6, CSize(200, 150)}};
    for (const Case& c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model));
        UseModel(c.model);
        OpenKey(12, 40, 30, false);
        // No background is chosen in this run, so after Cancel the snapshot must equal this one.
        const auto before = Snapshot(12);
        const INT_PTR answer = RunStandard([&](CButtonModifyDialog& dlg) {
            CRect r;
            dlg.m_canvas.GetWindowRect(&r);
            // The canvas rectangle is turned into the editor's client coordinates to compare it
            // with (10, 56).
            dlg.ScreenToClient(&r);
            EXPECT_EQ(r.TopLeft(), CPoint(10, 56));
            EXPECT_EQ(r.Size(), c.size);
            EXPECT_STREQ(TestDriver::GetText(&dlg, IDC_KEY_TITLE), "Tasto 12");
            EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
            EXPECT_TRUE(dlg.GetDlgItem(IDC_BACKGROUND_COLOR)->IsWindowEnabled());
            EXPECT_FALSE(dlg.GetDlgItem(IDC_ADD_TEXT)->IsWindowVisible());
            dlg.GetDlgItem(IDC_BACKGROUND_COLOR)->SetFocus();
            // Enter is sent with the focus on the colour button while OK is disabled; the pump
            // lets the key messages be handled before the visibility check.
            TestDriver::PressKey(&dlg, VK_RETURN);
            TestDriver::Pump(20);
            EXPECT_TRUE(dlg.IsWindowVisible()) << "Enter with OK disabled does nothing";
            TestDriver::Click(&dlg, IDCANCEL);
        });
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_EQ(Snapshot(12), before);
    }
}

TEST_F(KeyFaceEditor, OkStoresTheFaceAndCancelPutsEverythingBack)
{
    UseModel(0);
    OpenKey(7, 40, 30, false);
    // The background colour dialog is answered with this grey; Valore4 then holds it as COLORREF
    // 0x00BBGGRR: 200 * 65536 + 208 * 256 + 212 = 13160660.
    TestDriver::AnswerColorDialogs({RGB(212, 208, 200)});
    ASSERT_EQ(RunStandard([&](CButtonModifyDialog& dlg) {
                  TestDriver::Click(&dlg, IDC_BACKGROUND_COLOR);
                  EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
                  TestDriver::SetText(&dlg, IDC_FACE_TEXT, "TOTAL");
                  TestDriver::Click(&dlg, IDC_ADD_TEXT);
                  // Dragging the new text from (3, 3) to (15, 23) moves it by (12, 20), the two
                  // numbers after the first field of Valore1.
                  TestDriver::Drag(&dlg.m_canvas, 3, 3, 15, 23);
                  TestDriver::Click(&dlg, IDOK);
              }),
              IDOK);
    ASSERT_EQ(TestDriver::ColorDialogs().size(), 1u);
    EXPECT_EQ(TestDriver::ColorDialogs()[0].initial, RGB(255, 255, 255)) << "a new key's colour starts on white";
    EXPECT_STREQ(Value(7, "Valore1"), "1_12_20_-70_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_0_TOTAL");
    EXPECT_STREQ(Value(7, "Valore2"), "0");
    EXPECT_STREQ(Value(7, "Valore3"), "0");
    EXPECT_STREQ(Value(7, "Valore4"), "0_13160660");
    EXPECT_STREQ(Value(7, "Valore5"), "0");
    EXPECT_STREQ(Value(7, "Esistenza"), "1");
    EXPECT_TRUE(Exists(FaceFilePath(m_work, "\\Sfondo", 7)));
    EXPECT_TRUE(Exists(FaceFilePath(m_work, "\\Tasto_", 7)));
    // The temporary background is gone after OK; only the saved background and the composed face
    // remain.
    EXPECT_FALSE(Exists(FaceFilePath(m_work, "\\SfondoTemp", 7)));

    // The text is changed to one with a quote, and a symbol is added.
    const CString symbols = m_work.Left(m_work.ReverseFind('\\')) + "\\DefaultSymbols";
    // DefaultSymbols lies beside the work folder; the symbol file dialog must open there.
    ASSERT_TRUE(::CreateDirectory(symbols, nullptr));
    WriteBitmap(symbols + "\\star.bmp", 20, 12, RGB(240, 190, 30));
    // Reopened as an existing key, the editor loads the saved face: slot 0 holds the text at (12,
    // 20).
    OpenKey(7, 40, 30, true);
    TestDriver::AnswerFileDialogs({(const char*)(symbols + "\\star.bmp")});
    ASSERT_EQ(RunStandard([&](CButtonModifyDialog& dlg) {
                  EXPECT_TRUE(dlg.m_slots[0].present);
                  EXPECT_EQ(CPoint(dlg.m_slots[0].layer.x, dlg.m_slots[0].layer.y), CPoint(12, 20));
                  TestDriver::ClickAt(&dlg.m_canvas, 20, 30);
                  EXPECT_EQ(dlg.m_nCurrentTextLayer, 2);
                  EXPECT_STREQ(TestDriver::GetText(&dlg, IDC_FACE_TEXT), "TOTAL");
                  // The stored text keeps its quote as typed, so quoting done for the SQL
                  // statement does not reach the value.
                  TestDriver::SetText(&dlg, IDC_FACE_TEXT, "O'K");
                  TestDriver::Click(&dlg, IDC_MODIFY_TEXT);
                  TestDriver::Click(&dlg, IDC_ADD_SYMBOL);
                  TestDriver::Click(&dlg, IDOK);
              }),
              IDOK);
    EXPECT_STREQ(TestDriver::FileDialogs()[0].initialDir, symbols);
    EXPECT_STREQ(Value(7, "Valore1"), "1_12_20_-70_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_0_O'K");
    // Valore5 goes from "0" to "0_0" once the symbol is added.
    EXPECT_STREQ(Value(7, "Valore5"), "0_0");
    EXPECT_TRUE(Exists(FaceFilePath(m_work, "\\Simbolo", 7)));

    // Cancel after changing the background, deleting the symbol and the text.
    const auto before = Snapshot(7);
    // The snapshot just taken holds the quoted text and the symbol; this run changes the colour
    // and deletes both, and Cancel must bring all of it back.
    TestDriver::AnswerColorDialogs({RGB(255, 0, 0)});
    ASSERT_EQ(RunStandard([&](CButtonModifyDialog& dlg) {
                  TestDriver::Click(&dlg, IDC_BACKGROUND_COLOR);
                  TestDriver::Click(&dlg, IDC_DELETE_SYMBOL);
                  TestDriver::ClickAt(&dlg.m_canvas, 40, 30);
                  EXPECT_EQ(dlg.m_nCurrentTextLayer, 2);
                  TestDriver::Click(&dlg, IDC_DELETE_TEXT);
                  // The symbol file is already deleted while the editor is open, so Cancel has to
                  // put it back from elsewhere.
                  EXPECT_FALSE(Exists(FaceFilePath(m_work, "\\Simbolo", 7)));
                  TestDriver::Click(&dlg, IDCANCEL);
              }),
              IDCANCEL);
    // The colour dialog starts on the key's stored background, not on white.
    EXPECT_EQ(TestDriver::ColorDialogs().back().initial, RGB(212, 208, 200));
    EXPECT_EQ(Snapshot(7), before);
    WIN32_FIND_DATA data;
    // The Modificato folder holds no bitmap after Cancel.
    HANDLE h = ::FindFirstFile(m_work + "\\Modificato\\*.bmp", &data);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "the backup folder is empty";
    if (h != INVALID_HANDLE_VALUE)
        ::FindClose(h);
}

// The chosen symbol lies in the work folder itself and has an upper-case extension; the editor
// copies it into Simbolo and leaves the chosen file as it was.
TEST_F(KeyFaceEditor, ASymbolChosenInTheWorkFolderStaysWhereItWas)
{
    UseModel(0);
    OpenKey(4, 40, 30, false);
    const CString chosen = m_work + "\\logo.Bmp";
    WriteBitmap(chosen, 16, 16, RGB(0, 0, 255));
    // logo.png holds bitmap data under a png name; the second Add Symbol picks it and the editor
    // refuses it with a message.
    WriteBitmap(m_work + "\\logo.png", 16, 16, RGB(0, 0, 255));
    const std::string before = Bytes(chosen);
    TestDriver::AnswerColorDialogs({RGB(255, 255, 255)});
    // One answer for each Add Symbol: the .Bmp file first, logo.png second.
    TestDriver::AnswerFileDialogs({(const char*)chosen, (const char*)(m_work + "\\logo.png")});
    TestDriver::AnswerMessageBoxes({IDOK});
    ASSERT_EQ(RunStandard([&](CButtonModifyDialog& dlg) {
                  TestDriver::Click(&dlg, IDC_BACKGROUND_COLOR);
                  TestDriver::Click(&dlg, IDC_ADD_SYMBOL);
                  EXPECT_TRUE(dlg.m_bSymbol);
                  TestDriver::Click(&dlg, IDC_ADD_SYMBOL);
                  TestDriver::Click(&dlg, IDOK);
              }),
              IDOK);
    EXPECT_EQ(Bytes(chosen), before);
    // The saved symbol equals the first choice, so the refused second one did not replace it.
    EXPECT_EQ(Bytes(FaceFilePath(m_work, "\\Simbolo", 4)), before);
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_STREQ(TestDriver::MessageBoxes()[0].text, "logo.png non è un file BMP valido.");
}

// Key 3 is 12 x 10, so the model 0 canvas is 36 x 30 and a twenty-letter word at height -70 is
// wider than it.
TEST_F(KeyFaceEditor, AWordTooLongForASmallKeyIsCutOrShrunkToTheSmallestHeight)
{
    UseModel(0);
    OpenKey(3, 12, 10, false);
    TestDriver::AnswerColorDialogs({RGB(255, 255, 255)});
    ASSERT_EQ(RunStandard([&](CButtonModifyDialog& dlg) {
                  TestDriver::Click(&dlg, IDC_BACKGROUND_COLOR);
                  TestDriver::SetText(&dlg, IDC_FACE_TEXT, "SUPERCALIFRAGILISTIC");
                  TestDriver::Click(&dlg, IDC_ADD_TEXT);
                  EXPECT_EQ(dlg.m_slots[0].size.cx, 36) << "without fit the text is cut at the canvas width";
                  // The click on the text selects it, so Adapt Text works on that layer.
                  TestDriver::ClickAt(&dlg.m_canvas, 2, 2);
                  TestDriver::Click(&dlg, IDC_ADAPT_TEXT);
                  EXPECT_EQ(dlg.m_slots[0].layer.fit, 1);
                  EXPECT_LE(dlg.m_slots[0].size.cx, 36);
                  EXPECT_LE(dlg.m_slots[0].size.cy, 30);
                  // Fitting shrinks only the drawn size; the font height kept in the layer stays
                  // -70.
                  EXPECT_EQ(dlg.m_slots[0].layer.font.lfHeight, -70) << "the stored height stays as chosen";
                  TestDriver::Click(&dlg, IDOK);
              }),
              IDOK);
    CLayerInfo written;
    // The text bitmap written on OK also records a size within the 36 x 30 canvas.
    ASSERT_TRUE(written.LoadBitmapFile(FaceFilePath(m_work, "\\Testo1_", 3)));
    EXPECT_LE(written.GetRecordedSize().cx, 36);
    EXPECT_LE(written.GetRecordedSize().cy, 30);
}

namespace {

// One label value written into the rows of all five panel keys before the editor runs.
const char* kPanelValue = "1_0_0_-36_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_1_Pan5";

} // namespace

TEST_F(KeyFaceEditor, APanelKeyIsSavedOnAllFivePanels)
{
    UseModel(7);
    // The same key on each of five panels lies 45 numbers apart: 45, 90, 135, 180, 225.
    const int keys[] = {45, 90, 135, 180, 225};
    for (int key : keys) {
        CString sql;
        sql.Format("update Tasti set Esistenza = 1, Valore1 = '%s', Valore4 = '0_13160660' where Numero = %d;",
                   kPanelValue, key);
        Exec(sql);
        WriteBitmap(FaceFilePath(m_work, "\\Sfondo", key), 126, 126, RGB(212, 208, 200));
    }
    // The editor is opened on the first panel key, 45, with panel index 0.
    OpenKey(45, 42, 42, true);
    CButtonTouchModifyDialog dlg;
    dlg.SetLayer(0);
    dlg.SetPanelKey(TRUE);
    dlg.SetPanelIndex(0);
    // Key type "4" shows as "Tab Stondato" in a disabled list, so a panel key cannot change its
    // type in the editor.
    dlg.SetKeyType("4");
    dlg.SetMultiplicity(1);
    dlg.SetCommandId("0");
    dlg.SetParameter("0");
    ASSERT_EQ(RunTouch(dlg, [&](CButtonTouchModifyDialog& d) {
                  EXPECT_FALSE(d.GetDlgItem(IDC_KEY_TYPE)->IsWindowEnabled());
                  EXPECT_STREQ(ComboText(d, IDC_KEY_TYPE), "Tab Stondato");
                  EXPECT_EQ(d.m_keys, (std::vector<int>{45, 90, 135, 180, 225}));
                  // The trace is cleared and turned on right before OK, so it holds only the
                  // statements OK issues.
                  CppSQLite3DB::setTraceEnabled(true);
                  CppSQLite3DB::clearTrace();
                  TestDriver::Click(&d, IDOK);
              }),
              IDOK);
    CppSQLite3DB::setTraceEnabled(false);
    EXPECT_EQ(dlg.GetKeyType(), 4);
    std::vector<std::string> statements;
    // Only statements that start with "update" are kept.
    for (const auto& entry : CppSQLite3DB::traceStatements())
        if (entry.sql.rfind("update", 0) == 0)
            statements.push_back(entry.sql);
    std::vector<std::string> expected;
    const char* values[] = {kPanelValue, "0", "0", "0_13160660", "0"};
    // Expected order: one column at a time for all five keys, Valore1 to Valore5, then Esistenza
    // for all five; 30 statements in all.
    for (int column = 1; column <= 5; ++column)
        for (int key : keys)
            expected.push_back("update Tasti set Valore" + std::to_string(column) + " = '" + values[column - 1]
                               + "' where Numero = " + std::to_string(key) + ";");
    for (int key : keys)
        expected.push_back("update Tasti set Esistenza = '1' where Numero = " + std::to_string(key) + ";");
    EXPECT_EQ(statements, expected);
    for (int key : keys) {
        EXPECT_TRUE(Exists(FaceFilePath(m_work, "\\Tasto_", key))) << key;
        EXPECT_TRUE(Exists(FaceFilePath(m_work, "\\Sfondo", key))) << key;
        // Every panel key ends with the same text bitmap as the last one, 225.
        EXPECT_EQ(Bytes(FaceFilePath(m_work, "\\Testo1_", key)), Bytes(FaceFilePath(m_work, "\\Testo1_", 225)));
    }
}

// The stored height -100 preselects the largest size; typing a text trims the list by its length
// and the multiplicity, and when the chosen size drops out the selection falls to the smallest.
TEST_F(KeyFaceEditor, TheFontSizesOfferedFollowTheTextLengthAndOkRefusesTooLongTexts)
{
    UseModel(7);
    Exec("update Tasti set Esistenza = 1, Valore1 = '1_0_0_-100_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_1_AB', "
         "Valore4 = '0_13160660' where Numero = 7;");
    WriteBitmap(FaceFilePath(m_work, "\\Sfondo", 7), 126, 126, RGB(212, 208, 200));
    const std::vector<std::string> all = {"Font Piccolo", "Font Medio", "Font Grande", "Font Molto Grande"};
    const std::vector<std::string> withoutExtraLarge = {"Font Piccolo", "Font Medio", "Font Grande"};
    const std::vector<std::string> smallOnes = {"Font Piccolo", "Font Medio"};
    // Multiplicity 1 keeps four sizes for "AB", three for "ABC" and two for "A B"; multiplicity 2
    // gives the same steps at 5, 6 and 7 letters.
    struct Case {
        int multiplicity;
        const char* text;
        std::vector<std::string> offered;
        const char* selected;
    } cases[] = {
        {1, "AB", all, "Font Molto Grande"},
        {1, "ABC", withoutExtraLarge, "Font Piccolo"},
        {1, "A B", smallOnes, "Font Piccolo"},
        {2, "ABCDE", all, "Font Molto Grande"},
        {2, "ABCDEF", withoutExtraLarge, "Font Piccolo"},
        {2, "ABCDEFG", smallOnes, "Font Piccolo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on multiplicity " + std::to_string(c.multiplicity));
        OpenKey(7, 42, 42, true);
        CButtonTouchModifyDialog dlg;
        dlg.SetMultiplicity(c.multiplicity);
        dlg.SetKeyType("2");
        RunTouch(dlg, [&](CButtonTouchModifyDialog& d) {
            EXPECT_STREQ(ComboText(d, IDC_FONT_SIZE), "Font Molto Grande");
            TestDriver::SetText(&d, IDC_FACE_TEXT, c.text);
            EXPECT_EQ(ComboItems(d, IDC_FONT_SIZE), c.offered);
            EXPECT_STREQ(ComboText(d, IDC_FONT_SIZE), c.selected);
            TestDriver::Click(&d, IDCANCEL);
        });
    }

    // OK refuses more than 15 characters on multiplicity 1 and more than 21 on multiplicity 2: 16
    // and 22 letters are refused, while 21 letters on multiplicity 2 close the editor.
    struct Limit {
        int multiplicity;
        const char* text;
        const char* refusal;
    } limits[] = {
        {1, "ABCDEFGHIJKLMNOP", "Descrizione troppo lunga.\nMassimo 15 caratteri."},
        {2, "ABCDEFGHIJKLMNOPQRSTUV", "Descrizione troppo lunga.\nMassimo 21 caratteri."},
        {2, "ABCDEFGHIJKLMNOPQRSTU", nullptr},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.text);
        OpenKey(7, 42, 42, true);
        CButtonTouchModifyDialog dlg;
        dlg.SetMultiplicity(l.multiplicity);
        // A box is answered only where a refusal is expected; otherwise none may appear.
        if (l.refusal)
            TestDriver::AnswerMessageBoxes({IDOK});
        const size_t boxes = TestDriver::MessageBoxes().size();
        const INT_PTR answer = RunTouch(dlg, [&](CButtonTouchModifyDialog& d) {
            TestDriver::SetText(&d, IDC_FACE_TEXT, l.text);
            TestDriver::Click(&d, IDOK);
            // A refused OK leaves the editor open, so Cancel closes it and the run returns
            // IDCANCEL.
            if (l.refusal) {
                EXPECT_TRUE(d.IsWindowVisible()) << "the dialog stays open";
                TestDriver::Click(&d, IDCANCEL);
            }
        });
        EXPECT_EQ(answer, l.refusal ? IDCANCEL : IDOK);
        if (l.refusal) {
            ASSERT_EQ(TestDriver::MessageBoxes().size(), boxes + 1);
            EXPECT_STREQ(TestDriver::MessageBoxes().back().text, l.refusal);
            EXPECT_STREQ(TestDriver::MessageBoxes().back().caption, "Attenzione");
        }
    }
}

// Key 7 on layer 5 is Tasti row 97: 45 * (5 - 3) + 7.
TEST_F(KeyFaceEditor, TheTouchBackgroundColourDecidesTheTextColourAndCancelKeepsTheKey)
{
    UseModel(7);
    // Valore4 "0_255" is pure red as COLORREF, shown as "Rosso" with black text.
    Exec("update Tasti set Esistenza = 1, Valore1 = '1_0_0_-36_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_1_CASSA', "
         "Valore4 = '0_255' where Numero = 97;");
    WriteBitmap(FaceFilePath(m_work, "\\Sfondo", 97), 126, 126, RGB(255, 0, 0));
    OpenKey(7, 42, 42, true);
    const auto before = Snapshot(97);
    CButtonTouchModifyDialog dlg;
    dlg.SetLayer(5);
    dlg.SetMultiplicity(1);
    ASSERT_EQ(RunTouch(dlg, [&](CButtonTouchModifyDialog& d) {
                  EXPECT_EQ(d.m_nKey, 97) << "key 7 on layer 5";
                  EXPECT_STREQ(ComboText(d, IDC_BACKGROUND_LIST), "Rosso");
                  EXPECT_EQ(d.m_slots[0].layer.colour, RGB(0, 0, 0));
                  SelectEntry(d, IDC_BACKGROUND_LIST, 3);
                  // 16736042 is RGB(42, 95, 255): 255 * 65536 + 95 * 256 + 42; on it the text
                  // turns white.
                  EXPECT_EQ(d.m_crBackground, (COLORREF)16736042);
                  EXPECT_EQ(d.m_slots[0].layer.colour, RGB(255, 255, 255)) << "white text on Blu";
                  SelectEntry(d, IDC_BACKGROUND_LIST, 5);
                  EXPECT_EQ(d.m_slots[0].layer.colour, RGB(0, 0, 0));
                  TestDriver::Click(&d, IDCANCEL);
              }),
              IDCANCEL);
    // Cancel leaves the files and row of key 97 as before, though the colour was changed twice.
    EXPECT_EQ(Snapshot(97), before);
}

// The pictures are saved in the current folder and checked by one pixel inside the face, the
// canvas origin (10, 56) plus an offset, compared on the low 24 bits since QImage pixels carry
// alpha.
TEST_F(KeyFaceEditor, BothEditorsShowTheOpenKeyInItalian)
{
    // Standard editor: key 5 of model 0 with a text on a light grey face.
    UseModel(0);
    OpenKey(5, 40, 30, false);
    const std::string standard = "keyface-standard.png";  // kept beside the test to be looked at
    TestDriver::AnswerColorDialogs({RGB(212, 208, 200)});
    RunStandard([&](CButtonModifyDialog& dlg) {
        TestDriver::Click(&dlg, IDC_BACKGROUND_COLOR);
        TestDriver::SetText(&dlg, IDC_FACE_TEXT, "TOTALE");
        TestDriver::Click(&dlg, IDC_ADD_TEXT);
        EXPECT_STREQ(TestDriver::GetText(&dlg, IDC_BACKGROUND_IMAGE), "Seleziona Immagine di Sfondo");
        EXPECT_TRUE(TestDriver::SaveWindow(&dlg, standard.c_str()));
        TestDriver::Click(&dlg, IDCANCEL);
    });
    // Touch editor: key 7 with its label on a "Blu" face.
    UseModel(7);
    Exec("update Tasti set Esistenza = 1, Valore1 = '1_0_0_-36_0_0_0_400_0_0_0_0_3_2_1_34_Arial_1_1_CASSA', "
         "Valore4 = '0_16736042' where Numero = 7;");
    // The face bitmap uses the same colour as Valore4, 16736042 = RGB(42, 95, 255).
    WriteBitmap(FaceFilePath(m_work, "\\Sfondo", 7), 126, 126, RGB(42, 95, 255));
    OpenKey(7, 42, 42, true);
    const std::string touch = "keyface-touch.png";
    CButtonTouchModifyDialog dlg;
    dlg.SetMultiplicity(1);
    dlg.SetKeyType("2");
    RunTouch(dlg, [&](CButtonTouchModifyDialog& d) {
        EXPECT_STREQ(ComboText(d, IDC_KEY_TYPE), "Stondato");
        EXPECT_STREQ(TestDriver::GetText(&d, IDC_KEY_TITLE), "Tasto 7");
        EXPECT_TRUE(TestDriver::SaveWindow(&d, touch.c_str()));
        TestDriver::Click(&d, IDCANCEL);
    });
    struct Picture {
        std::string path;
        QPoint inFace;
        QRgb face;
    } pictures[] = {{standard, QPoint(10 + 110, 56 + 80), qRgb(212, 208, 200)},
                    {touch, QPoint(10 + 110, 56 + 110), qRgb(42, 95, 255)}};
    for (const Picture& p : pictures) {
        QImage image(QString::fromStdString(p.path));
        ASSERT_FALSE(image.isNull()) << p.path;
        EXPECT_EQ(image.pixel(p.inFace) & 0xFFFFFF, p.face & 0xFFFFFF) << p.path;
        // When KEY_FACE_PICTURES is set, each picture is also saved into that folder under its own
        // file name.
        if (const char* keep = getenv("KEY_FACE_PICTURES"))
            image.save(QString::fromUtf8(keep) + "/" + QFileInfo(QString::fromStdString(p.path)).fileName());
    }
}
