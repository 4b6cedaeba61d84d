// Function labels drawn on key faces, and the touch keyboard's key layout copied from the
// faces into the keyboard database.
#include "plankor_fixture.h"

#include <QImage>

namespace {

using namespace plankor_test;

// Labels drawn by the main window on a project made through the Project fixture; key numbers are
// grid keys of the current layer.
class KeyLabels : public Project {
protected:
    // Parses one Tasti column of key n into a text layer; a parse failure is reported with the
    // column and key.
    static KeyFaceTextLayer TextLayer(CPlankorDlg& dlg, const char* column, int n)
    {
        KeyFaceTextLayer layer;
        EXPECT_TRUE(ParseTextLayerValue(TastiValue(dlg, column, n), layer)) << column << " of " << n;
        return layer;
    }
    // Selects grid key `key` on the current layer and stores its position, as the
    // assignment does before it draws a label.
    static void SelectKey(CPlankorDlg& dlg, int key)
    {
        dlg.m_nSelectedKey = key;
        CString row, col;
        // The position comes back as text and is kept as numbers in m_nKeyRow and m_nKeyColumn,
        // which the Keyboard lookups use.
        dlg.SelectedKeyPosition(row, col);
        dlg.m_nKeyRow = atoi(row);
        dlg.m_nKeyColumn = atoi(col);
    }
    // Loads prefix + n + ".bmp" from the work folder; a missing file gives a null image.
    QImage Face(const char* prefix, int n) const
    {
        return QImage(QString::fromStdString(m_work + "/" + prefix + std::to_string(n) + ".bmp"));
    }
};

TEST_F(KeyLabels, LabelTextsOfAStandardKeyOnATableOfCases)
{
    struct Case {
        const char *label, *parameter;
        int withParameter;
        const char *command, *layer, *text;
    };
    // Each case draws a label on key 4 from a command, parameter and layer and checks the text
    // stored in Valore1; the parameter shows only when withParameter is 1, as "Op" with 3 gives
    // "Operat. 3".
    const Case cases[] = {
        {"Op", "0", 0, "43", "0", "Codice Operat."},
        {"Op", "3", 1, "43", "0", "Operat. 3"},
        {"Calc", "0", 0, "150", "2", "CALC"},
        {"Let", "65", 1, "16", "0", "A"},
        {"Let", "48", 1, "17", "0", "00"},
        {"Car", "58", 1, "13", "2", "00"},
        {"RV", "1", 1, "119", "0", "Rndic. Vend."},
        {"Cont", "7", 1, "5", "0", "Cont 7"},
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/labels.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            // The layer is set before the key is selected, since the stored position is that of
            // the current layer.
            dlg.m_nCurrentLayer = atoi(c.layer);
            SelectKey(dlg, 4);
            dlg.RenderFunctionLabel(c.label, c.parameter, c.withParameter, c.command, c.layer);
            EXPECT_EQ(TextLayer(dlg, "Valore1", 4).text, CString(c.text));
        }
        // Checked after all cases on the same key: the row exists, the background is white,
        // 16777215 = RGB(255, 255, 255), and Valore5 stays "0".
        EXPECT_EQ(TastiValue(dlg, "Esistenza", 4), CString("1"));
        EXPECT_EQ(TastiValue(dlg, "Valore4", 4), CString("0_16777215")) << "a new project's white background";
        EXPECT_EQ(TastiValue(dlg, "Valore5", 4), CString("0"));
    });
}

TEST_F(KeyLabels, CharacterKeyDrawsItsMultiTapGroupBelowTheLabel)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/tap.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        SelectKey(dlg, 4);
        // Parameter 50 on command 13 gives the label "2" and, below it, its multi-tap group, which
        // ends in an accented letter in UTF-8.
        dlg.RenderFunctionLabel("Car", "50", 1, "13", "0");

        const QImage text1 = Face("Testo1_", 4), text2 = Face("Testo2_", 4);
        const QImage background = Face("Sfondo", 4), face = Face("Tasto_", 4);
        ASSERT_FALSE(text1.isNull());
        ASSERT_FALSE(text2.isNull());
        ASSERT_FALSE(background.isNull());
        ASSERT_FALSE(face.isNull());
        CRect key;
        dlg.GetSelectedKeyRect(&key);
        // The face is three times the key and the background three times the key plus one pixel on
        // each side: a 40 x 30 key gives 120 x 90 and 126 x 96.
        EXPECT_EQ(face.size(), QSize(3 * key.Width(), 3 * key.Height()));
        EXPECT_EQ(background.size(), QSize(3 * (key.Width() + 2), 3 * (key.Height() + 2)));

        EXPECT_EQ(TextLayer(dlg, "Valore1", 4).text, CString("2"));
        const KeyFaceTextLayer second = TextLayer(dlg, "Valore2", 4);
        EXPECT_EQ(second.text, CString("ABCabc\xC3\xA0"));
        EXPECT_EQ(second.y, text1.height()) << "the group starts below the label";
        EXPECT_LE(text1.height() + text2.height(), face.height()) << "both lines fit the key";
        EXPECT_LE(text2.width(), face.width());
        // The group is drawn on the face below the label: dark pixels under the label's box.
        int dark = 0;
        // Dark pixels (grey below 96) are counted only below the label's height, so they come from
        // the group.
        for (int y = text1.height(); y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                dark += qGray(face.pixel(x, y)) < 96;
        EXPECT_GT(dark, 20);
    });
}

TEST_F(KeyLabels, SecondLineShowsLayerZerosLabelFirst)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/two.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        SelectKey(dlg, 9);
        CString sql;
        // Layer 0 of this key gets the value 5 in its Keyboard row; drawn on layer 2, the first
        // line then shows layer 0's "Cont" and the second the layer's own "CALC".
        sql.Format("insert or replace into Keyboard values (0, %d, %d, 5, 0);", dlg.m_nKeyRow, dlg.m_nKeyColumn);
        dlg.m_keyboardDb.execDML(sql);
        dlg.m_nCurrentLayer = 2;
        dlg.RenderFunctionLabel("Calc", "0", 0, "150", "2");
        EXPECT_EQ(TextLayer(dlg, "Valore1", 9).text, CString("Cont"));
        const KeyFaceTextLayer second = TextLayer(dlg, "Valore2", 9);
        EXPECT_EQ(second.text, CString("CALC"));
        EXPECT_EQ(second.y, Face("Testo1_", 9).height());

        // Without multiple writing the label stands alone.
        theApp.m_bMultipleWriting = 0;
        SelectKey(dlg, 10);
        dlg.RenderFunctionLabel("Calc", "0", 0, "150", "2");
        // Multiple writing is turned back on right after the draw, so the application setting is
        // as before for the rest of the test.
        theApp.m_bMultipleWriting = 1;
        EXPECT_EQ(TextLayer(dlg, "Valore1", 10).text, CString("CALC"));
        EXPECT_EQ(TastiValue(dlg, "Valore2", 10), CString("0"));
    });
}

TEST_F(KeyLabels, LabelsShrinkToFitAndStopAtTheSmallestHeight)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/fit.prj", 0);
        ImportCommands(dlg, kStandardCommands);
        CRect key;
        SelectKey(dlg, 2);
        dlg.GetSelectedKeyRect(&key);
        // The face is three times the key, so the text bitmap must fit within W x H.
        const int W = 3 * key.Width(), H = 3 * key.Height();

        // Two words too wide for one line: smaller, broken into lines, inside the key.
        dlg.RenderFunctionLabel("Scontrino Parlante", "0", 0, "5", "0");
        const KeyFaceTextLayer fitted = TextLayer(dlg, "Valore1", 2);
        // The fitted height lies strictly between -90 and the smallest, -6.
        EXPECT_GT(fitted.font.lfHeight, -90);
        EXPECT_LT(fitted.font.lfHeight, -6);
        QImage text = Face("Testo1_", 2);
        EXPECT_LE(text.width(), W);
        EXPECT_LE(text.height(), H);

        // One long word never fits: the font stops at its smallest height and is clipped.
        const std::string word(120, 'W');
        dlg.RenderFunctionLabel(word.c_str(), "0", 0, "5", "0");
        // 120 letters never fit; the height stops at -6 and the bitmap is still no wider than the
        // face.
        EXPECT_EQ(TextLayer(dlg, "Valore1", 2).font.lfHeight, -6);
        text = Face("Testo1_", 2);
        EXPECT_LE(text.width(), W);
    });
}

TEST_F(KeyLabels, TouchKeyShortLabelIsUpperCaseAndLarge)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/touch.prj", 7);
        ImportCommands(dlg, kTouchCommands);
        dlg.m_nCurrentLayer = 5;
        SelectKey(dlg, 7);
        CRect key;
        dlg.GetSelectedKeyRect(&key);
        // The touch key measures 42 wide on this model.
        ASSERT_EQ(key.Width(), 42);
        dlg.RenderFunctionLabel("il", "0", 0, "5", "5");
        // On layer 5 key 7 is Tasti row 45 * 2 + 7 = 97.
        const int n = 45 * 2 + 7;
        const KeyFaceTextLayer label = TextLayer(dlg, "Valore1", n);
        EXPECT_EQ(label.text, CString("IL"));
        // A short touch label is upper-cased and gets height -100, and the face is drawn on the
        // grey 13160660 = RGB(212, 208, 200).
        EXPECT_EQ(label.font.lfHeight, -100);
        EXPECT_EQ(TastiValue(dlg, "Valore4", n), CString("0_13160660"));
        EXPECT_EQ(Face("Tasto_", n).pixelColor(1, 1), QColor(212, 208, 200));
    });
}

TEST_F(KeyLabels, LabelIsDrawnWholeInTheBoxMeasuredForIt)
{
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/whole.prj", 7);
        ImportCommands(dlg, kTouchCommands);
        for (const char* label : {"VIS SF", "Cont 7", "Tot"}) {
            SCOPED_TRACE(label);
            SelectKey(dlg, 9);
            dlg.RenderFunctionLabel(label, "0", 0, "5", "0");
            // One line across the whole box: ink near both of its sides.
            const QImage text = Face("Testo1_", 9);
            ASSERT_FALSE(text.isNull());
            // left and right start outside the image, so an image without ink fails both checks.
            int left = text.width(), right = -1;
            for (int y = 0; y < text.height(); ++y)
                for (int x = 0; x < text.width(); ++x)
                    if (qGray(text.pixel(x, y)) < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            // Ink must come within six pixels of each side, showing the text spans the whole
            // measured box and is neither cut nor shifted.
            EXPECT_LT(left, 6);
            EXPECT_GT(right, text.width() - 7);
        }
    });
}

// ---- the touch keyboard's key layout

TEST_F(KeyLabels, WriteKeyLayoutOnATableOfCases)
{
    // copiedTo lists the layers whose Keyboard cell must hold the label afterwards; the others
    // keep the reset values.
    struct Case {
        const char* name;
        const char *command, *layer;
        int key, row, col, multiplicity;
        const char *valore1, *valore2, *valore4;
        std::vector<int> copiedTo;  // layers that end with the key's label
    };
    KeyFaceTextLayer layer;
    layer.font.lfHeight = -40;
    strcpy(layer.font.lfFaceName, "Arial");
    layer.text = "l'uno";
    // Both labels come from one layer of height -40 in Arial; "l'uno" carries a quote so the
    // statements' quoting can be checked.
    const std::string label1 = (LPCTSTR)FormatTextLayerValue(layer);
    layer.text = "due";
    const std::string label2 = (LPCTSTR)FormatTextLayerValue(layer);
    const Case cases[] = {
        {"layer 4, double width", "5", "4", 7, 129, 65, 2, label1.c_str(), "0", "0", {4}},
        {"layer 0, command 5", "5", "0", 7, 129, 65, 1, label1.c_str(), "0", "0", {0}},
        {"layer 0, command 19", "19", "0", 7, 129, 65, 1, label1.c_str(), "0", "0", {0, 2}},
        {"layer 2, second label", "5", "2", 8, 129, 66, 3, label1.c_str(), label2.c_str(), "0_255", {2, 0}},
        {"panel key", "142", "4", 43, 136, 66, 1, label1.c_str(), "0", "0", {0, 2, 4, 5, 6, 7}},
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/layout.prj", 7);
        ImportCommands(dlg, kTouchCommands);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Every Keyboard cell is reset before each case, so only this case's writes are seen.
            dlg.m_keyboardDb.execDML(
                "update Keyboard set Label1 = '', Label2 = '', Font_Label1 = 8, Color = 0, DLflag = 0, DAflag = 0, "
                "Key_Type = 2;");
            const int L = atoi(c.layer);
            // Layers 0 to 2 use the key number as Tasti row, higher layers add 45 per layer above
            // 3: layer 4, key 7 gives 52.
            const int n = 45 * (L > 2 ? L - 3 : 0) + c.key;
            CString sql;
            sql.Format("update Tasti set Valore1 = %s, Valore2 = %s, Valore4 = %s where Numero = %d;",
                       (LPCTSTR)SqlQuoted(c.valore1), (LPCTSTR)SqlQuoted(c.valore2), (LPCTSTR)SqlQuoted(c.valore4),
                       n);
            dlg.m_structureDb.execDML(sql);
            // The trace is cleared and on only around WriteKeyLayout, so it counts just its
            // statements.
            CppSQLite3DB::clearTrace();
            CppSQLite3DB::setTraceEnabled(true);
            dlg.WriteKeyLayout(c.command, c.key, c.layer, std::to_string(c.row).c_str(),
                               std::to_string(c.col).c_str(), "3", c.multiplicity);
            CppSQLite3DB::setTraceEnabled(false);

            for (int l : {0, 2, 4, 5, 6, 7}) {
                const bool copied = std::find(c.copiedTo.begin(), c.copiedTo.end(), l) != c.copiedTo.end();
                EXPECT_EQ(KeyboardValue(dlg, "Label1", l, c.row, c.col), copied ? "l'uno" : "") << "layer " << l;
                // Copied cells get font 10 and the key type "3" passed in; the others keep 8 and
                // 2.
                EXPECT_EQ(KeyboardValue(dlg, "Font_Label1", l, c.row, c.col), copied ? "10" : "8") << "layer " << l;
                EXPECT_EQ(KeyboardValue(dlg, "Key_Type", l, c.row, c.col), copied ? "3" : "2") << "layer " << l;
            }
            // Multiplicity 2 sets DLflag, 3 sets DAflag, 4 both and 1 neither, on the key's own
            // layer.
            const std::string dl = c.multiplicity == 2 || c.multiplicity == 4 ? "1" : "0";
            const std::string da = c.multiplicity == 3 || c.multiplicity == 4 ? "1" : "0";
            EXPECT_EQ(KeyboardValue(dlg, "DLflag", L, c.row, c.col), dl);
            EXPECT_EQ(KeyboardValue(dlg, "DAflag", L, c.row, c.col), da);
            // A second label goes into layer 0 as Label2 with Color 8, and the size flags reach
            // layer 0 too.
            if (std::string(c.valore2) != "0") {
                EXPECT_EQ(KeyboardValue(dlg, "Label2", 0, c.row, c.col), "due");
                EXPECT_EQ(KeyboardValue(dlg, "Color", 0, c.row, c.col), "8");
                EXPECT_EQ(KeyboardValue(dlg, "DAflag", 0, c.row, c.col), "1") << "the size flags go to both layers";
            }
            // Each statement carrying the label doubles its quote exactly once.
            int carrying = 0;
            for (const CppSQLite3TraceEntry& e : CppSQLite3DB::traceStatements()) {
                if (e.sql.find("l''uno") != std::string::npos)
                    ++carrying;
                EXPECT_EQ(e.sql.find("l''''uno"), std::string::npos) << e.sql;
            }
            // One statement for the key's layer plus one per other copied layer, e.g. 2 for
            // command 19 on layer 0; a key on row 136 gives 7 whatever copiedTo lists.
            EXPECT_EQ(carrying, 1 + (c.row == 136 ? 6 : (int)c.copiedTo.size() - 1)) << "label statements";
        }
    });
}

} // namespace
