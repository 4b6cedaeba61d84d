// The keyboard model catalogue: key matrix codes, key counts, the structure version rule
// and the IPv4 text.
#include "stdafx.h"

#include "Plankor.h"
#include "ProductTargetFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets the application-wide keyboard model that GetKeyCount, CheckStructureDatabaseVersion,
// IsPrinterForModel, GetNetworkPrinterName, the font and geometry lookups and LoadKeyboardBitmap
// are shown below to depend on; the value stays set after a test ends.
void UseModel(int model)
{
    theApp.m_nKeyboardModel = model;
}

} // namespace

TEST(Catalogue, KeyMatrixCodesFollowTheModelLayerAndDisplayRow)
{
    struct Case {
        int key, model, layer;
        // A -1 pair means the call must leave both outputs untouched, as for key 36 on model 0,
        // key 46 on model 7, and models 1, 9 and 10.
        int row, col;  // -1: no code, the output keeps its old values
    } cases[] = {
        {6, 0, 1, 193, 64},   {1, 0, 0, 128, 64},  {35, 0, 3, 198, 68}, {36, 0, 0, -1, -1},
        {1, 2, 0, 129, 64},   {70, 2, 1, 199, 73}, {11, 4, 2, 130, 64}, {46, 7, 0, -1, -1},
        {45, 7, 5, 136, 68},  {0, 1, 0, -1, -1},   {1, 9, 0, -1, -1},   {56, 6, 3, 199, 70},
        {30, 8, 0, 132, 69},  {1, 10, 0, -1, -1},
    };
    CProductTargetFunctions catalogue;
    for (const Case& c : cases) {
        // Starting at -1 lets a lookup that writes nothing show up as the expected -1 pair.
        int out[2] = {-1, -1};
        catalogue.GetKeyMatrixPos(c.key, c.model, c.layer, out);
        EXPECT_EQ(out[0], c.row) << "key " << c.key << " model " << c.model << " layer " << c.layer;
        EXPECT_EQ(out[1], c.col) << "key " << c.key << " model " << c.model << " layer " << c.layer;
    }
}

TEST(Catalogue, KeyCountsOfTheTouchModelAndUnknownModels)
{
    CProductTargetFunctions catalogue;
    int keys = -1, columns = -1;
    UseModel(7);
    // With model 7 the flag alone changes the count: TRUE gives 45 keys and FALSE gives 40, with 5
    // columns both ways.
    catalogue.GetKeyCount(keys, columns, TRUE);
    EXPECT_EQ(keys, 45);
    EXPECT_EQ(columns, 5);
    catalogue.GetKeyCount(keys, columns, FALSE);
    EXPECT_EQ(keys, 40);
    EXPECT_EQ(columns, 5);
    // Models 9 and 100 must write nothing; both outputs are reset to -1 on each pass so a value
    // from the previous case cannot hide a write.
    for (int model : {9, 100}) {
        UseModel(model);
        keys = columns = -1;
        catalogue.GetKeyCount(keys, columns, TRUE);
        EXPECT_EQ(keys, -1);
        EXPECT_EQ(columns, -1);
    }
}

TEST(Catalogue, StructureVersionFitsTheModelIndexOrAThousandAboveIt)
{
    CProductTargetFunctions catalogue;
    UseModel(3);
    struct Case {
        int version;
        bool fits;
    } cases[] = {{3, true}, {1003, true}, {1002, false}, {4, false}, {0, false}};
    for (const Case& c : cases) {
        CppSQLite3DB db;
        db.open(":memory:");
        CString sql;
        sql.Format("PRAGMA user_version = %d;", c.version);
        db.execDML(sql);
        EXPECT_EQ(catalogue.CheckStructureDatabaseVersion(db) != 0, c.fits) << "version " << c.version;
    }
}

TEST(Catalogue, IPv4TextRoundTripsWithTheTopByteUnsigned)
{
    struct Case {
        const char* text;
        unsigned int address;
        const char* back;
    } cases[] = {
        {"192.168.1.20", 0xC0A80114u, "192.168.1.20"},
        {"255.255.255.255", 0xFFFFFFFFu, "255.255.255.255"},
        {"10.0.0.1", 0x0A000001u, "10.0.0.1"},
        {"172.16", 0xAC100000u, "172.16.0.0"},  // missing groups count as 0
        {"", 0u, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CProductTargetFunctions::ParseIPv4(c.text), c.address) << c.text;
        EXPECT_STREQ(CProductTargetFunctions::FormatIPv4(c.address), c.back) << c.text;
    }
}

TEST(Catalogue, PrinterCharsetOfEmptyTextAndMissingCharacters)
{
    CProductTargetFunctions catalogue;
    // The returned buffer is allocated with new[] and released by the caller with delete[]; empty
    // input still yields a terminated string.
    char* empty = catalogue.ToPrinterCharset("");
    EXPECT_EQ(empty[0], 0);
    delete[] empty;
    char* text = catalogue.ToPrinterCharset("A\xE2\x82\xAC\xE4\xB8\x80");  // "A", euro sign, a CJK character
    EXPECT_EQ(text[0], 'A');
    // The euro sign is expected to take index 1, so the CJK character, missing from the table,
    // becomes a single '?' at index 2.
    EXPECT_EQ(text[2], '?') << "a character missing from the code table";
    delete[] text;
}

TEST(Catalogue, PrintersAcceptedForTheCurrentModel)
{
    CProductTargetFunctions catalogue;
    UseModel(6);
    // Model 6 accepts codes beginning 04 but not 01.
    EXPECT_TRUE(catalogue.IsPrinterForModel("0401-0100"));
    EXPECT_FALSE(catalogue.IsPrinterForModel("0101-0100"));
    CString name;
    EXPECT_TRUE(catalogue.GetNetworkPrinterName("0401-0100", name));
    // The network printer name is the same text as the model name.
    EXPECT_EQ(name, catalogue.GetPrinterModelName("0401-0100"));
    // Under models 8 and 9 no listed code yields a network printer name.
    for (int model : {8, 9}) {
        UseModel(model);
        for (const char* code : {"0801-0100", "1001-0100", "0A01-0100", "0701-0100", "0401-0100", "0E01-0100",
                                 "0D01-0100"})
            EXPECT_FALSE(catalogue.GetNetworkPrinterName(code, name)) << "model " << model << " " << code;
    }
    // An unknown code gives an empty model name.
    EXPECT_TRUE(catalogue.GetPrinterModelName("9999-0000").IsEmpty());
}

TEST(Catalogue, LabelFontHeightsAndLayoutGeometryByModel)
{
    CProductTargetFunctions catalogue;
    struct Case {
        int model;
        int charHeight, otherHeight;
        int printWidth, printHeight, printColumns, printGap, printScale, printStep;
        int layoutWidth, layoutGap, layoutStep;
    } cases[] = {
        {0, -90, -90, 2292, 3168, 5, 102, 8, 0, 1440, 65, 0},
        {3, -70, -90, 2499, 2901, 6, 87, 9, 0, 1680, 60, 0},
        {4, -55, -90, 4457, 2122, 10, 64, 9, 43, 1635, 45, 10},
        {6, -70, -90, 2628, 2991, 7, 87, 12, 0, 1446, 60, 0},
        {8, -90, -90, 2730, 2292, 6, 102, 8, 0, 1715, 65, 0},
    };
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model));
        UseModel(c.model);
        int height = 0;
        // Models 3, 4 and 6 give a smaller height for "16" than for "160"; models 0 and 8 give -90
        // for both.
        catalogue.GetLabelFontHeight(height, "16");
        EXPECT_EQ(height, c.charHeight);
        catalogue.GetLabelFontHeight(height, "160");
        EXPECT_EQ(height, c.otherHeight);

        CBitmap image;
        int columns = 0, gap = 0, scale = 0, step = 0;
        RECT area = {};
        catalogue.GetPrintLayoutGeometry(&dc, image, columns, area, gap, scale, step);
        BITMAP bm = {};
        ASSERT_TRUE(image.GetBitmap(&bm));
        EXPECT_EQ(bm.bmWidth, c.printWidth);
        EXPECT_EQ(bm.bmHeight, c.printHeight);
        // The print area's right edge matches the bitmap width, and only model 4 has a non-zero
        // step (43).
        EXPECT_EQ(area.right, c.printWidth);
        EXPECT_EQ(columns, c.printColumns);
        EXPECT_EQ(gap, c.printGap);
        EXPECT_EQ(scale, c.printScale);
        EXPECT_EQ(step, c.printStep);

        CBitmap layout;
        // The final argument is layout mode 1; mode 2 is rejected further down.
        catalogue.GetLayoutBitmapGeometry(&dc, layout, columns, area, gap, scale, step, 1);
        EXPECT_EQ(area.right, c.layoutWidth);
        EXPECT_EQ(gap, c.layoutGap);
        EXPECT_EQ(step, c.layoutStep);
    }

    // Model 9 and a layout mode other than 0 and 1: no bitmap, columns and area untouched.
    UseModel(9);
    CBitmap none;
    // The nonzero start values show which outputs the call leaves untouched and which it changes.
    int columns = 77, gap = 1, scale = 1, step = 1;
    RECT area = {1, 2, 3, 4};
    catalogue.GetPrintLayoutGeometry(&dc, none, columns, area, gap, scale, step);
    EXPECT_EQ(none.GetSafeHandle(), nullptr);
    EXPECT_EQ(columns, 77);
    EXPECT_EQ(area.right, 3);
    // Gap, scale and step start at 1 each and are expected to sum to 0 after the call.
    EXPECT_EQ(gap + scale + step, 0);
    UseModel(0);
    gap = scale = step = 1;
    catalogue.GetLayoutBitmapGeometry(&dc, none, columns, area, gap, scale, step, 2);
    EXPECT_EQ(none.GetSafeHandle(), nullptr);
    EXPECT_EQ(gap + scale + step, 0);
}

TEST(Catalogue, DefaultProjectPathsAndOverlays)
{
    CProductTargetFunctions catalogue;
    CString path = "C:\\Set\\Plankor\\DefaultProject";
    int found = -1;
    // The model number is appended to the given base as "\Modello3\default.prj". The flag reads 1
    // for model 3 and 0 for model 9, and the path is built in both cases.
    catalogue.GetDefaultProjectPath(3, path, found);
    EXPECT_STREQ(path, "C:\\Set\\Plankor\\DefaultProject\\Modello3\\default.prj");
    EXPECT_EQ(found, 1);
    path = "X";
    catalogue.GetDefaultProjectPath(9, path, found);
    EXPECT_STREQ(path, "X\\Modello9\\default.prj");
    EXPECT_EQ(found, 0);

    // Overlays: model 0's merged pair is 103 x 48, its split square 103 x 103; model 4 has none.
    UseModel(0);
    struct Case {
        int model, shape, split, width, height;
    } cases[] = {{0, 1, 0, 103, 48}, {0, 4, 1, 103, 103}, {2, 2, 0, 48, 98}, {6, 3, 1, 29, 61}, {1, 3, 0, 86, 86}};
    for (const Case& c : cases) {
        UseModel(c.model);
        CBitmap overlay;
        ASSERT_TRUE(catalogue.LoadKeyboardBitmap(overlay, c.shape, c.split)) << c.model << "/" << c.shape;
        BITMAP bm = {};
        overlay.GetBitmap(&bm);
        EXPECT_EQ(bm.bmWidth, c.width);
        EXPECT_EQ(bm.bmHeight, c.height);
    }
    UseModel(4);
    CBitmap none;
    // Model 4 has no overlay for any shape tried here, and model 0 refuses a split overlay for
    // shape 1.
    EXPECT_FALSE(catalogue.LoadKeyboardBitmap(none, 1, 0));
    UseModel(0);
    EXPECT_FALSE(catalogue.LoadKeyboardBitmap(none, 1, 1)) << "a split overlay of Molteplicita 1";
}
