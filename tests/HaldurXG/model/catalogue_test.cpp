/*
 * Checks the model catalogue behind CProductTargetFunctions: looking up names and accepting
 * product codes, choosing the current model, building mask texts and deciding which models and
 * editions they apply to, writing each model's option defaults into a database, and filling a
 * combo box and a preview. Choosing a model writes theApp's product code, model name and edition,
 * and later calls read that shared state, so each test selects a model before querying and the
 * fixture restores those three fields afterwards. The option test turns on the statement trace to
 * see exactly which updates a model issues.
 */
#include "model_test.h"

#include "DbSchema.h"
#include "HaldurArm.h"
#include "PreviewRect.h"
#include "ProductTargetFunctions.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// One code per model; the tests expect thirteen distinct names, and the combo box test expects
// them in this order.
const char* const kCodes[] = {"0101-0100", "0301-0100", "0701-0100", "0501-0100", "0401-0100",
                              "0601-0100", "0801-0100", "0A01-0100", "0B01-0100", "0E01-0100",
                              "0F01-0100", "1001-0100", "0D01-0100"};

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved[0] = theApp.m_strProductCode;
        m_saved[1] = theApp.m_strModelName;
        m_savedEdition = theApp.m_nEdition;
    }
    // Turns the trace off here as well, so a test that stops early on a failure does not leave
    // tracing on for later tests.
    void TearDown() override
    {
        theApp.m_strProductCode = m_saved[0];
        theApp.m_strModelName = m_saved[1];
        theApp.m_nEdition = m_savedEdition;
        CppSQLite3DB::setTraceEnabled(false);
    }
    // SetCurrentModel writes theApp's product code; an ASSERT failure here returns only from this
    // helper, and the calling test goes on.
    void Select(const char* code)
    {
        m_ptf.SetCurrentModel(1, code);
        ASSERT_EQ(theApp.m_strProductCode, code);
    }

    CProductTargetFunctions m_ptf;
    CString m_saved[2];
    int m_savedEdition = 0;
};

TEST_F(CatalogueTest, ModelsNamesAndUsbAcceptance)
{
    std::set<std::string> names;
    for (const char* code : kCodes) {
        CString name = "unchanged";
        EXPECT_TRUE(m_ptf.GetModelName(code, "", &name)) << code;
        EXPECT_FALSE(name.IsEmpty());
        names.insert(name.str());
        const bool usb = CString(code) != "0801-0100";   // that one is reached over the LAN only
        EXPECT_EQ(m_ptf.IsKnownProductCode(code), usb) << code;
        EXPECT_EQ(m_ptf.AreProductCodesCompatible(code, code), usb) << code;
    }
    // Thirteen distinct names for thirteen codes shows that no two codes share a name.
    EXPECT_EQ(names.size(), 13u);

    CString name = "unchanged";
    // A second code that differs from the first fails the lookup and leaves name as it was; an
    // equal second code, below, succeeds.
    EXPECT_FALSE(m_ptf.GetModelName("0301-0100", "0701-0100", &name));
    EXPECT_FALSE(m_ptf.GetModelName("0a01-0100", "", &name));   // codes compare case and all
    EXPECT_FALSE(m_ptf.IsKnownProductCode("0a01-0100"));
    EXPECT_EQ(name, "unchanged");
    EXPECT_TRUE(m_ptf.GetModelName("0301-0100", "0301-0100", &name));
    EXPECT_FALSE(m_ptf.AreProductCodesCompatible("0301-0100", "0701-0100"));
}

// Selecting a known code sets the product code, the model name and the edition index together.
TEST_F(CatalogueTest, CurrentModel)
{
    theApp.m_nEdition = 0;
    Select("0501-0100");
    EXPECT_EQ(theApp.m_nEdition, 2);
    CString name;
    m_ptf.GetModelName("0501-0100", "", &name);
    EXPECT_EQ(theApp.m_strModelName, name);

    // An unknown code or mode keeps the model and still sets the edition index.
    theApp.m_nEdition = 0;
    m_ptf.SetCurrentModel(1, "0C01-0100");
    EXPECT_EQ(theApp.m_strProductCode, "0501-0100");
    EXPECT_EQ(theApp.m_strModelName, name);
    EXPECT_EQ(theApp.m_nEdition, 2);
    // Mode 2 changes nothing even with a known code.
    m_ptf.SetCurrentModel(2, "0101-0100");
    EXPECT_EQ(theApp.m_strProductCode, "0501-0100");

    // Mode 0 finds a model by its display name.
    CString other;
    m_ptf.GetModelName("0E01-0100", "", &other);
    m_ptf.SetCurrentModel(0, other);
    EXPECT_EQ(theApp.m_strProductCode, "0E01-0100");

    float width = 0;
    m_ptf.MaxLogoWidth(&width);
    EXPECT_EQ(width, 384.0f);
    Select("0601-0100");
    m_ptf.MaxLogoWidth(&width);
    EXPECT_EQ(width, 608.0f);
    theApp.m_strProductCode = "";   // no model: nothing changes
    // A value no model gives, so an unchanged width shows the call wrote nothing.
    width = 1.5f;
    m_ptf.MaxLogoWidth(&width);
    EXPECT_EQ(width, 1.5f);

    CString text;
    m_ptf.GetDefaultScrollText(&text);
    EXPECT_EQ(text.Left(7), "VORNEL ");
}

TEST_F(CatalogueTest, ApplicabilityPositions)
{
    // Mask texts are 32 characters of 0 and 1; they are built either from a number or from its
    // decimal text.
    const CString zeros = CProductTargetFunctions::MaskBitText((LONGLONG)0);
    const CString one = CProductTargetFunctions::MaskBitText("1");
    // Bit 10 set, bit 7 clear: positions count from the right, from 1.
    const CString tenth = CProductTargetFunctions::MaskBitText((LONGLONG)(1 << 9));
    EXPECT_EQ(zeros, CString('0', 32));
    EXPECT_EQ(one, CString('0', 31) + "1");
    EXPECT_EQ(CProductTargetFunctions::MaskBitText("-1"), CString('1', 32));
    // Minus 2 sets every bit except the lowest, so the text ends in 10.
    EXPECT_EQ(CProductTargetFunctions::MaskBitText((LONGLONG)-2).Right(2), "10");

    for (const char* code : kCodes) {
        Select(code);
        EXPECT_FALSE(m_ptf.IsModelApplicable(zeros)) << code;
        EXPECT_EQ(m_ptf.IsModelApplicable(one), CString(code) == "0101-0100") << code;
        const bool position10 = CString(code) == "0701-0100" || CString(code) == "0A01-0100";
        EXPECT_EQ(m_ptf.IsModelApplicable(tenth), position10) << code;
        // 65535 sets positions 1 to 16, and every model applies, so each model's position lies
        // within the lowest 16.
        EXPECT_TRUE(m_ptf.IsModelApplicable(CProductTargetFunctions::MaskBitText("65535"))) << code;
    }
    Select("0D01-0100");   // position 16: a text shorter than that never applies
    EXPECT_FALSE(m_ptf.IsModelApplicable("111111111111111"));
    theApp.m_strProductCode = "";
    // With no current model, no mask applies, even one with all 32 positions set.
    EXPECT_FALSE(m_ptf.IsModelApplicable(CString('1', 32)));

    // Taxation at the edition index: 1015 has bit 2 set, 797 and 1 do not.
    theApp.m_nEdition = 2;
    // Edition 2 reads the second character from the right: 1015 is 1111110111 in binary, 797 is
    // 1100011101, and 1 is 1.
    EXPECT_TRUE(m_ptf.IsEditionApplicable(CProductTargetFunctions::MaskBitText("1015")));
    EXPECT_FALSE(m_ptf.IsEditionApplicable(CProductTargetFunctions::MaskBitText("797")));
    EXPECT_FALSE(m_ptf.IsEditionApplicable(CProductTargetFunctions::MaskBitText("1")));
}

TEST_F(CatalogueTest, OptionDefaultsOfTheModel)
{
    // Rows are ordered by Id and prefixed with their table, so two reads of the same options
    // compare equal line by line.
    auto options = [](CppSQLite3DB& db) {
        std::vector<std::string> rows;
        for (const char* t : {"OptDisplaying", "OptPrintingInt", "OptWorking"})
            for (CppSQLite3Query q = db.execQuery(CString("select Id, IdValue from ") + t + " order by Id;");
                 !q.eof(); q.nextRow())
                rows.push_back(std::string(t) + " " + q.getStringField(0) + " = " + q.getStringField(1));
        return rows;
    };
    CppSQLite3DB db;
    db.open(":memory:");
    BuildPrinterDatabase(db, "AA", 1, 0);   // serial port 2 at 3, USB port at 1
    const std::vector<std::string> before = options(db);
    CppSQLite3DB::setTraceEnabled(true);

    Select("0501-0100");
    // Clearing before each call keeps the trace to the statements of that one call.
    CppSQLite3DB::clearTrace();
    m_ptf.ApplyModelOptionDefaults(&db);
    EXPECT_EQ(db.statementTrace(), (std::vector<std::string>{"update OptWorking set IdValue = 1 where Id = 11;",
                                                             "update OptWorking set IdValue = 2 where Id = 12;"}));
    // The expected rows are the starting rows with the two updated values swapped in.
    std::vector<std::string> expected = before;
    for (std::string& row : expected) {
        if (row == "OptWorking 11 = 3")
            row = "OptWorking 11 = 1";
        else if (row == "OptWorking 12 = 1")
            row = "OptWorking 12 = 2";
    }
    // Guards against a database whose starting values already equal the defaults, which would let
    // the comparison pass without any change.
    ASSERT_NE(expected, before);
    EXPECT_EQ(options(db), expected);

    // These models must issue no statements at all; an empty trace shows nothing ran, not only
    // that the values were already right.
    for (const char* none : {"0601-0100", "0101-0100", "0F01-0100"}) {
        Select(none);
        CppSQLite3DB::clearTrace();
        m_ptf.ApplyModelOptionDefaults(&db);
        EXPECT_TRUE(db.statementTrace().empty()) << none;
    }
    Select("0D01-0100");
    CppSQLite3DB::clearTrace();
    m_ptf.ApplyModelOptionDefaults(&db);
    EXPECT_EQ(db.statementTrace(),
              std::vector<std::string>{"update OptDisplaying set IdValue = 2 where Id = 1;"});
}

TEST_F(CatalogueTest, ModelListAndPicture)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "models", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CComboBox combo;
    // Without CBS_SORT the items keep their insertion order, which the index checks below depend
    // on.
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 150, 200), &host, 1145));
    combo.AddString("first");
    m_ptf.FillModelCombo(&combo);
    m_ptf.FillModelCombo(&combo);   // appends again: nothing is emptied
    // One existing item plus two fills of thirteen names each: 1 + 13 + 13 = 27.
    ASSERT_EQ(combo.GetCount(), 27);
    CString item;
    combo.GetLBText(0, item);
    EXPECT_EQ(item, "first");
    for (int i = 0; i < 13; ++i) {
        CString name;
        m_ptf.GetModelName(kCodes[i], "", &name);
        combo.GetLBText(1 + i, item);
        EXPECT_EQ(item, name) << i;
        combo.GetLBText(14 + i, item);
        EXPECT_EQ(item, name) << i;
    }
    host.DestroyWindow();

    // The current model's name and picture, fitted into 320 x 240.
    Select("0B01-0100");
    CString name = "unchanged";
    CPreviewRect preview;
    m_ptf.ShowModel(&name, &preview);
    CString expected;
    m_ptf.GetModelName("0B01-0100", "", &expected);
    EXPECT_EQ(name, expected);
    // ShowModel must load a bitmap and scale it to fit within 320 by 240 with neither side zero.
    ASSERT_NE(preview.m_pBitmap, nullptr);
    BITMAP bm = {};
    preview.m_pBitmap->GetBitmap(&bm);
    EXPECT_TRUE(bm.bmWidth > 0 && bm.bmWidth <= 320 && bm.bmHeight > 0 && bm.bmHeight <= 240)
        << bm.bmWidth << "x" << bm.bmHeight;

    // Without a known model nothing changes.
    theApp.m_strProductCode = "0C01-0100";
    name = "unchanged";
    CPreviewRect untouched;
    m_ptf.ShowModel(&name, &untouched);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(untouched.m_pBitmap, nullptr);
}

} // namespace
