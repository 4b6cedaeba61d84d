// The element dialog frame (Id rules, amounts, change test, Cancel) and the department
// and PLU dialogs.
#include "dialog_fixture.h"

using namespace elementtest;

// Typed amounts use a comma before the hundredths and are stored as plain digits with the fraction
// padded to two places. For example "12,5" becomes "12" followed by "50", which is "1250". "0,05"
// keeps its zero integer part and becomes "005". The largest typed value shown is stored as
// "4294967295", which the validity check below still accepts, while one more is refused.
TEST(AmountText, TypedStoredAndShownForms)
{
    struct Case {
        const char *typed, *stored;
    };
    const Case cases[] = {{"12", "1200"}, {"12,5", "1250"}, {"12,", "1200"}, {"0,05", "005"}, {"", ""},
                          {"42949672,95", "4294967295"}};
    for (const Case& c : cases)
        EXPECT_EQ(AmountToStored(c.typed), c.stored) << c.typed;
    EXPECT_TRUE(IsStoredAmountValid("4294967295"));
    EXPECT_FALSE(IsStoredAmountValid("4294967296"));
    EXPECT_FALSE(IsStoredAmountValid("99999999999999999999999"));
    // Going the other way, the last two stored digits become the part after the comma, padded with
    // zeros, so "5" is shown as "0,05"; an empty stored value stays empty.
    for (auto [stored, shown] : {std::pair{"1250", "12,50"}, {"50", "0,50"}, {"5", "0,05"}, {"", ""}})
        EXPECT_EQ(StoredToAmount(stored), shown) << stored;
    // Percentages use the same hundredths but with a point, so "10000" is shown as "100.00".
    for (auto [stored, shown] : {std::pair{"1250", "12.50"}, {"50", "0.50"}, {"5", "0.05"}, {"10000", "100.00"}})
        EXPECT_EQ(StoredToPercent(stored), shown) << stored;
    EXPECT_EQ(PercentToStored("12.50"), "1250");
    // The integer digits are kept as typed rather than collapsed, so "0.00" becomes "000" and not
    // "0" or "00".
    EXPECT_EQ(PercentToStored("0.00"), "000");
}

TEST(ElementIds, CompareAsNumbersWhenBothAreDigits)
{
    // Two all-digit Ids match by numeric value, so "07" equals "7" and a 15-digit form with a
    // leading zero equals its 14-digit form. An empty Id is not digits, so it differs from "0" and
    // matches only another empty Id.
    EXPECT_TRUE(IsSameElementId("07", "7"));
    EXPECT_TRUE(IsSameElementId("000", "0"));
    EXPECT_TRUE(IsSameElementId("99999999999999", "099999999999999"));
    EXPECT_FALSE(IsSameElementId("70", "7"));
    EXPECT_FALSE(IsSameElementId("", "0"));
    EXPECT_TRUE(IsSameElementId("", ""));
}

TEST(ElementIds, ListedIdsReadBackAsTheyWereWrittenAndAreFoundByExactText)
{
    // Numbers are kept as numbers, everything else (a leading zero, a sign, a number past
    // 2^31, letters, an empty Id) as its text: every kind reads back byte for byte.
    const std::vector<const char*> ids = {"1", "0", "007", "2147483647", "2147483648", "-3", "12a", "", "42", "7",
                                          "99999999999999"};
    // Loaded counts every listed Id, the empty one included, and the loop checks that each index
    // finds itself back through Find.
    const CElementIds list(ids);
    ASSERT_EQ(list.Loaded(), (int)ids.size());
    for (int i = 0; i < list.Loaded(); ++i) {
        EXPECT_EQ(list[i], ids[(size_t)i]) << i;
        EXPECT_EQ(list.Find(ids[(size_t)i]), i) << ids[(size_t)i];
    }
    EXPECT_EQ(list.Find("07"), -1);  // not "007", nor "7"
    EXPECT_EQ(list.Find("+1"), -1);
    // An index outside the list, below zero or equal to Loaded, reads as an empty string rather
    // than failing.
    EXPECT_EQ(list[-1], "");
    EXPECT_EQ(list[list.Loaded()], "");
}

TEST_F(ElementDialogTest, UnitIdIsCheckedForRangeEmptinessAndUseAsANumber)
{
    struct Case {
        const char* id;
        CString message;
    };
    const Case cases[] = {
        {"41", Message(IDS_NUMBER_NOT_VALID, IDS_ID)},
        {"", Str(IDS_ID_EMPTY)},
        {"7", Str(IDS_ID_EXISTS)},
        {"07", Str(IDS_ID_EXISTS)},
    };
    for (const Case& c : cases) {
        // This is insert mode with Ids 5 and 7 already used and 6 proposed. "41" is out of range,
        // since 40 is accepted below. "07" is a duplicate of "7" because Ids are compared as
        // numbers.
        Prepare(false, {}, {"5", "7"}, "6");
        CString shown;
        const INT_PTR result = Run<CUnitModifier>([&](CDialog& d) {
            TestDriver::SetText(&d, IDC_ELEMENT_ID, c.id);
            TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "kg");
            shown = Refusal(d);
        });
        EXPECT_EQ(shown, c.message) << c.id;
        EXPECT_EQ(result, IDCANCEL) << c.id;
        // Prepare leaves m_bRowChanged at -1, so reading 0 shows that the dialog itself reported
        // no change when it was cancelled after the refusal.
        EXPECT_EQ(theApp.m_bRowChanged, 0) << c.id;
        EXPECT_TRUE(m_row[0].IsEmpty() && m_row[1].IsEmpty()) << c.id;
    }
    // Every refusal is shown as an error box, with the error caption and the error icon.
    EXPECT_EQ(TestDriver::MessageBoxes().back().caption, Str(IDS_ERROR));
    EXPECT_EQ(TestDriver::MessageBoxes().back().type & MB_ICONERROR, (UINT)MB_ICONERROR);

    // 0 and 40 are Ids; in modify mode the row's own Id is no duplicate.
    for (const char* id : {"0", "40"}) {
        // 0 and 40 are the two ends of the unit Id range; both are accepted and written into
        // m_row[0].
        Prepare(false, {}, {"5", "7"}, "6");
        EXPECT_EQ(Run<CUnitModifier>([&](CDialog& d) {
                      TestDriver::SetText(&d, IDC_ELEMENT_ID, id);
                      TestDriver::Click(&d, IDOK);
                  }),
                  IDOK);
        EXPECT_EQ(m_row[0], id);
    }
    // In modify mode the row's own Id "7" is also in the used list but is not refused; only the
    // description change is written, and m_bRowChanged becomes 1.
    Prepare(true, {"7", "pz"}, {"5", "7"});
    EXPECT_EQ(Run<CUnitModifier>([](CDialog& d) {
                  TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "kg");
                  TestDriver::Click(&d, IDOK);
              }),
              IDOK);
    EXPECT_EQ(theApp.m_bRowChanged, 1);
    EXPECT_EQ(m_row[0], "7");
    EXPECT_EQ(m_row[1], "kg");
}

TEST_F(ElementDialogTest, InsertShowsTheProposedIdAndEnterWithNothingTypedChangesNothing)
{
    Prepare(false, {}, {"1", "2"}, "3");
    CString shownId;
    const INT_PTR result = Run<CUnitModifier>([&](CDialog& d) {
        shownId = TestDriver::GetText(&d, IDC_ELEMENT_ID);
        // Return in the description field ends the dialog with IDOK. The proposed Id "3" is only
        // shown, so m_bRowChanged stays 0 and m_row[0] stays empty.
        TestDriver::PressKey(d.GetDlgItem(IDC_ELEMENT_DESCRIPTION), VK_RETURN);
    });
    EXPECT_EQ(shownId, "3");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(theApp.m_bRowChanged, 0);
    EXPECT_TRUE(m_row[0].IsEmpty());

    // Cancel after edits leaves the row as it was.
    Prepare(true, {"4", "pz"}, {"4"});
    EXPECT_EQ(Run<CDeptGroupModifier>([](CDialog& d) {
                  TestDriver::SetText(&d, IDC_ELEMENT_ID, "9");
                  TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "altro");
                  TestDriver::Click(&d, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(theApp.m_bRowChanged, 0);
    EXPECT_EQ(m_row[0], "4");
    EXPECT_EQ(m_row[1], "pz");
}

TEST_F(ElementDialogTest, DescriptionLimitsAndIdBoundsOfTheFourIdAndDescriptionDialogs)
{
    // Each case gives the dialog, a runner for it, the expected description length limit, the
    // first Id out of range and the largest Id accepted. The unit dialog allows 3 characters and
    // Ids up to 40; the other three allow 27 characters and Ids up to 65535.
    struct Case {
        UINT idd;
        std::function<INT_PTR(const std::function<void(CDialog&)>&)> run;
        int limit;
        const char *bad, *good;
    };
    const Case cases[] = {
        {CUnitModifier::IDD, [&](auto& a) { return Run<CUnitModifier>(a); }, 3, "41", "40"},
        {CTaxGroupModifier::IDD, [&](auto& a) { return Run<CTaxGroupModifier>(a); }, 27, "65536", "65535"},
        {CRemotePrinterModifier::IDD, [&](auto& a) { return Run<CRemotePrinterModifier>(a); }, 27, "65536", "65535"},
        {CDeptGroupModifier::IDD, [&](auto& a) { return Run<CDeptGroupModifier>(a); }, 27, "65536", "65535"},
    };
    for (const Case& c : cases) {
        Prepare(false, {}, {}, "1");
        CString refused;
        int limit = 0;
        // Both the refusal and the accepted retry happen in one run, which shows that the dialog
        // stays open after refusing the bad Id.
        c.run([&](CDialog& d) {
            limit = (int)d.GetDlgItem(IDC_ELEMENT_DESCRIPTION)->SendMessage(EM_GETLIMITTEXT);
            TestDriver::SetText(&d, IDC_ELEMENT_ID, c.bad);
            const size_t before = TestDriver::MessageBoxes().size();
            TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::Click(&d, IDOK);
            if (TestDriver::MessageBoxes().size() > before)
                refused = TestDriver::MessageBoxes().back().text;
            TestDriver::SetText(&d, IDC_ELEMENT_ID, c.good);
            TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "x");
            TestDriver::Click(&d, IDOK);
        });
        EXPECT_EQ(limit, c.limit) << c.idd;
        EXPECT_EQ(refused, Message(IDS_NUMBER_NOT_VALID, IDS_ID)) << c.idd;
        EXPECT_EQ(m_row[0], c.good) << c.idd;
        EXPECT_EQ(theApp.m_bRowChanged, 1) << c.idd;
    }
}

// ---- PLU and department ----------------------------------------------------------------

class ArticleDialogTest : public ElementDialogTest {
protected:
    void SetUp() override
    {
        ElementDialogTest::SetUp();
        // Fills the five lookup lists that the article dialogs read from the application object.
        // Department Ids 1, 4 and 12 sit at combo indexes 0, 1 and 2.
        Lookup(theApp.m_pDepartmentNames, theApp.m_pDepartmentIds, theApp.m_nDepartmentCount, m_names[0], m_lids[0],
               {"1", "4", "12"}, "Reparto");
        Lookup(theApp.m_pUnitNames, theApp.m_pUnitIds, theApp.m_nUnitCount, m_names[1], m_lids[1], {"1", "2"}, "Unit");
        Lookup(theApp.m_pTaxNames, theApp.m_pTaxIds, theApp.m_nTaxCount, m_names[2], m_lids[2], {"1", "2", "3"},
               "Iva");
        Lookup(theApp.m_pDeptGroupNames, theApp.m_pDeptGroupIds, theApp.m_nDeptGroupCount, m_names[3], m_lids[3],
               {"1"}, "Gruppo");
        Lookup(theApp.m_pRemotePrinterNames, theApp.m_pRemotePrinterIds, theApp.m_nRemotePrinterCount, m_names[4],
               m_lids[4], {"1", "2"}, "Stampante");
    }
    // These vectors own the strings that the application object's name and Id pointers point into,
    // so they must live as long as the fixture. Index 0 holds departments, 1 units, 2 taxes, 3
    // department groups and 4 remote printers.
    std::vector<CString> m_names[5], m_lids[5];
};

TEST_F(ArticleDialogTest, PluPricesAreStoredInHundredthsAndRefusedAboveTheLimit)
{
    struct Case {
        const char *typed, *stored;
    };
    for (const Case& c : {Case{"12", "1200"}, Case{"12,5", "1250"}, Case{"12,", "1200"}, Case{"0,05", "005"},
                          Case{"42949672,95", "4294967295"}}) {
        Prepare(false, {}, {}, "1");
        Run<CPluModifier>([&](CDialog& d) {
            TestDriver::SetText(&d, IDC_EL_PRICE2, c.typed);
            TestDriver::Click(&d, IDOK);
        });
        // Price level 2 is stored in m_row[3]; the empty price levels 1 and 3 are m_row[2] and
        // m_row[4].
        EXPECT_EQ(m_row[3], c.stored) << c.typed;
        // Insert mode: the first department, both flags clear, the other prices empty.
        EXPECT_EQ(m_row[5], "1");
        EXPECT_EQ(m_row[6], "0");
        EXPECT_TRUE(m_row[2].IsEmpty() && m_row[4].IsEmpty());
    }

    Prepare(false, {}, {}, "1");
    CString refused;
    Run<CPluModifier>([&](CDialog& d) {
        TestDriver::SetText(&d, IDC_EL_PRICE3, "42949672,96");
        refused = Refusal(d);
    });
    // The refusal names the field that overflowed, here price level 3, using the same bound as
    // AmountToStored's largest case.
    EXPECT_EQ(refused, Message(IDS_NUMBER_NOT_VALID, IDS_PRICE_LEVEL_3));

    // Modify mode shows stored amounts with their comma.
    Prepare(true, {"8", "pane", "1250", "50", "5", "4", "1", "0"}, {"8"});
    // The row holds "1250", "50" and "5" at positions 2 to 4, and these show as "12,50", "0,50"
    // and "0,05".
    CString shown[3];
    Run<CPluModifier>([&](CDialog& d) {
        shown[0] = TestDriver::GetText(&d, IDC_EL_PRICE1);
        shown[1] = TestDriver::GetText(&d, IDC_EL_PRICE2);
        shown[2] = TestDriver::GetText(&d, IDC_EL_PRICE3);
        TestDriver::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(shown[0], "12,50");
    EXPECT_EQ(shown[1], "0,50");
    EXPECT_EQ(shown[2], "0,05");
}

TEST_F(ArticleDialogTest, ALookupWhoseIdIsNotListedStartsEmptyAndMustBeChosen)
{
    // Department Id 99 is not among 1, 4 and 12, so the combo has no selection and OK reports the
    // department as missing.
    Prepare(true, {"8", "pane", "100", "", "", "99", "0", "1"}, {"8"});
    CString refused;
    Run<CPluModifier>([&](CDialog& d) {
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_EL_DEPARTMENT))->GetCurSel(), -1);
        refused = Refusal(d);
    });
    EXPECT_EQ(refused, Message(IDS_FIELD_VALUE_MISSING, IDS_DEPARTMENT));

    // Choosing one stores its Id; the row's other positions follow the controls.
    Prepare(true, {"8", "pane", "100", "", "", "4", "0", "1"}, {"8"});
    // m_row[5] "4" selects index 1; choosing index 2 stores that entry's Id "12".
    Run<CPluModifier>([&](CDialog& d) {
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_EL_DEPARTMENT))->GetCurSel(), 1);
        static_cast<CComboBox*>(d.GetDlgItem(IDC_EL_DEPARTMENT))->SetCurSel(2);
        TestDriver::Click(&d, IDOK);
    });
    EXPECT_EQ(theApp.m_bRowChanged, 1);
    EXPECT_EQ(m_row[5], "12");
    EXPECT_EQ(m_row[2], "100");
    EXPECT_EQ(m_row[7], "1");
}

TEST_F(ArticleDialogTest, DepartmentVatRatesTwoAndThreeFromVersionSixPiecesAndServicesWithTheirColumns)
{
    // The row's positions follow the order of the column names below, so m_row[16] is IdTax2,
    // m_row[17] IdTax3, m_row[18] Service and m_row[19] AvailablePieces.
    const char* row[] = {"4", "vino", "100", "200", "300", "50", "900", "2", "1", "1", "2",
                         "1", "0", "0", "1", "0", "3", "2", "1", "77"};
    std::vector<CString> columns = {"Id", "Description", "PriceLevel1", "PriceLevel2", "PriceLevel3", "MinPrice",
                                    "MaxPrice", "IdUnit", "IdTax", "IdDeptGroup", "IdRemotePrinter",
                                    "Discountable", "QuantityRequired", "FixedPriceMenu", "SingleItem",
                                    "Descriptive", "IdTax2", "IdTax3", "Service", "AvailablePieces"};
    struct Case {
        int version;
        bool withColumns;
        bool taxes, pieces;
    };
    // Tax rates 2 and 3 are enabled from version 6 on. Pieces and services are enabled only in the
    // case with version 7 and column names given; version 7 without column names leaves them off.
    for (const Case& c : {Case{5, true, false, false}, Case{6, true, true, false}, Case{7, false, true, false},
                          Case{7, true, true, true}}) {
        Prepare(true, {}, {"4"});
        // The copy comes after Prepare, because Prepare resets m_row to 20 empty entries.
        std::copy(std::begin(row), std::end(row), m_row.begin());
        if (c.withColumns) {
            theApp.m_pRowColumnNames = columns.data();
            theApp.m_nRowColumns = (int)columns.size();
        }
        bool enabled[3] = {};
        Run<CDepartmentModifier>(
            [&](CDialog& d) {
                enabled[0] = d.GetDlgItem(IDC_EL_TAX2)->IsWindowEnabled() && d.GetDlgItem(IDC_EL_TAX3)->IsWindowEnabled();
                enabled[1] = d.GetDlgItem(IDC_EL_AVAILABLE_PIECES)->IsWindowEnabled();
                enabled[2] = d.GetDlgItem(IDC_EL_SERVICES)->IsWindowEnabled();
                TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "vino rosso");
                if (enabled[0])
                    static_cast<CComboBox*>(d.GetDlgItem(IDC_EL_TAX3))->SetCurSel(0);
                if (enabled[1]) {
                    TestDriver::SetText(&d, IDC_EL_AVAILABLE_PIECES, "12");
                    // Clicking Services flips the row's "1" to "0" in m_row[18].
                    TestDriver::Click(&d, IDC_EL_SERVICES);
                }
                TestDriver::Click(&d, IDOK);
            },
            [&](CDepartmentModifier& d) { d.m_nDbVersion = c.version; });
        const CString at = CString("version ") + std::to_string(c.version).c_str();
        EXPECT_EQ(enabled[0], c.taxes) << at;
        EXPECT_EQ(enabled[1] && enabled[2], c.pieces) << at;
        EXPECT_EQ(m_row[1], "vino rosso") << at;
        // Every other field written back as it was read (amounts in their stored form).
        EXPECT_EQ(m_row[2], "100");
        // MinPrice "50" is read as "0,50" and stored back as "050", the same form AmountToStored
        // gives for "0,05" → "005".
        EXPECT_EQ(m_row[5], "050");
        EXPECT_EQ(m_row[6], "900");
        EXPECT_EQ(m_row[7], "2");
        EXPECT_EQ(m_row[10], "2");
        EXPECT_EQ(m_row[11], "1");
        EXPECT_EQ(m_row[15], "0");
        EXPECT_EQ(m_row[16], "3") << at;
        EXPECT_EQ(m_row[17], c.taxes ? "1" : "2") << at;
        EXPECT_EQ(m_row[18], c.pieces ? "0" : "1") << at;
        // The typed "12" replaces "77" only when the pieces field is enabled; otherwise the read
        // value is written back unchanged.
        EXPECT_EQ(m_row[19], c.pieces ? "12" : "77") << at;
    }
}

TEST_F(ArticleDialogTest, DepartmentChecksAmountsInOrderThenLookupsAndAcceptsFourteenDigitIds)
{
    // Insert mode proposes a 14-digit Id, which is accepted as it stands and written into
    // m_row[0].
    Prepare(false, {}, {"1"}, "99999999999999");
    CString messages[2];
    Run<CDepartmentModifier>(
        [&](CDialog& d) {
            // Both amounts are out of range; the first message names the minimum price, which
            // shows the minimum is checked before the maximum.
            TestDriver::SetText(&d, IDC_EL_MAX_PRICE, "42949673");
            TestDriver::SetText(&d, IDC_EL_MIN_PRICE, "42949673");
            TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::Click(&d, IDOK);
            messages[0] = TestDriver::MessageBoxes().back().text;
            TestDriver::SetText(&d, IDC_EL_MIN_PRICE, "1");
            TestDriver::SetText(&d, IDC_EL_MAX_PRICE, "2");
            // With the amounts fixed, clearing the remote printer selection gives the next
            // refusal; choosing index 1 then stores that printer's Id "2" in m_row[10].
            static_cast<CComboBox*>(d.GetDlgItem(IDC_EL_REMOTEPRINTER))->SetCurSel(-1);
            TestDriver::AnswerMessageBoxes({IDOK});
            TestDriver::Click(&d, IDOK);
            messages[1] = TestDriver::MessageBoxes().back().text;
            static_cast<CComboBox*>(d.GetDlgItem(IDC_EL_REMOTEPRINTER))->SetCurSel(1);
            TestDriver::Click(&d, IDOK);
        },
        [](CDepartmentModifier& d) { d.m_nDbVersion = 6; });
    EXPECT_EQ(messages[0], Message(IDS_NUMBER_NOT_VALID, IDS_MINIMUM_PRICE));
    EXPECT_EQ(messages[1], Message(IDS_FIELD_VALUE_MISSING, IDS_REMOTE_PRINTER));
    EXPECT_EQ(theApp.m_bRowChanged, 1);
    EXPECT_EQ(m_row[0], "99999999999999");
    // The minimum typed as "1" is stored in hundredths as "100".
    EXPECT_EQ(m_row[5], "100");
    EXPECT_EQ(m_row[10], "2");
    // In insert mode with version 6, IdTax2 is stored as "1", the Id of the first listed tax.
    EXPECT_EQ(m_row[16], "1");
}
