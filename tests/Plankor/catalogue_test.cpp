// The keyboard model catalogue: key matrix codes, key counts, the structure version rule
// and the IPv4 text.
#include "stdafx.h"

#include "Plankor.h"
#include "ProductTargetFunctions.h"

#include <gtest/gtest.h>

namespace {

void UseModel(int model)
{
    theApp.m_nKeyboardModel = model;
}

} // namespace

TEST(Catalogue, KeyMatrixCodesFollowTheModelLayerAndDisplayRow)
{
    struct Case {
        int key, model, layer;
        int row, col;  // -1: no code, the output keeps its old values
    } cases[] = {
        {6, 0, 1, 193, 64},   {1, 0, 0, 128, 64},  {35, 0, 3, 198, 68}, {36, 0, 0, -1, -1},
        {1, 2, 0, 129, 64},   {70, 2, 1, 199, 73}, {11, 4, 2, 130, 64}, {46, 7, 0, -1, -1},
        {45, 7, 5, 136, 68},  {0, 1, 0, -1, -1},   {1, 9, 0, -1, -1},   {56, 6, 3, 199, 70},
        {30, 8, 0, 132, 69},  {1, 10, 0, -1, -1},
    };
    CProductTargetFunctions catalogue;
    for (const Case& c : cases) {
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
    catalogue.GetKeyCount(keys, columns, TRUE);
    EXPECT_EQ(keys, 45);
    EXPECT_EQ(columns, 5);
    catalogue.GetKeyCount(keys, columns, FALSE);
    EXPECT_EQ(keys, 40);
    EXPECT_EQ(columns, 5);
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
    char* empty = catalogue.ToPrinterCharset("");
    EXPECT_EQ(empty[0], 0);
    delete[] empty;
    char* text = catalogue.ToPrinterCharset("A\xE2\x82\xAC\xE4\xB8\x80");  // "A", euro sign, a CJK character
    EXPECT_EQ(text[0], 'A');
    EXPECT_EQ(text[2], '?') << "a character missing from the code table";
    delete[] text;
}

TEST(Catalogue, PrintersAcceptedForTheCurrentModel)
{
    CProductTargetFunctions catalogue;
    UseModel(6);
    EXPECT_TRUE(catalogue.IsPrinterForModel("0401-0100"));
    EXPECT_FALSE(catalogue.IsPrinterForModel("0101-0100"));
    CString name;
    EXPECT_TRUE(catalogue.GetNetworkPrinterName("0401-0100", name));
    EXPECT_EQ(name, catalogue.GetPrinterModelName("0401-0100"));
    for (int model : {8, 9}) {
        UseModel(model);
        for (const char* code : {"0801-0100", "1001-0100", "0A01-0100", "0701-0100", "0401-0100", "0E01-0100",
                                 "0D01-0100"})
            EXPECT_FALSE(catalogue.GetNetworkPrinterName(code, name)) << "model " << model << " " << code;
    }
    EXPECT_TRUE(catalogue.GetPrinterModelName("9999-0000").IsEmpty());
}
