// The payment dialog (exchange rate forms by database version, new-row defaults), the
// modifier's two input modes, the VAT rate and the company's signed percentage.
#include "dialog_fixture.h"

#include "ModifierModifier.h"
#include "PartyModifiers.h"
#include "PaymentModifier.h"

using namespace elementtest;

namespace {

CComboBox* Combo(CDialog& d, int id)
{
    return static_cast<CComboBox*>(d.GetDlgItem(id));
}

CSliderCtrl* Slider(CDialog& d, int id)
{
    return static_cast<CSliderCtrl*>(d.GetDlgItem(id));
}

// Moves a slider to `pos` as the keyboard does (one step right from pos - 1).
void MoveSlider(CDialog& d, int id, int pos)
{
    CSliderCtrl* slider = Slider(d, id);
    // SetPos alone sends the dialog no trackbar notification, so the slider is placed one step
    // short and the right-arrow key makes the move the dialog reacts to, landing on pos.
    slider->SetPos(pos - 1);
    slider->SetFocus();
    TestDriver::PressKey(slider, VK_RIGHT);
}

} // namespace

TEST(ExchangeRate, ShownAndStoredFormsByDatabaseVersion)
{
    struct Case {
        int version;
        const char *stored, *shown;
    };
    // From version 3 (here 3 and 6) the rate is stored as a decimal with a dot and shown with a
    // comma. At version 2 it is an integer number of thousandths: 1000 shows as 1,000, 500 as
    // 0,500 and 50 as 0,050. A single digit "5" shows unchanged, and an empty value stays empty.
    for (const Case& c : {Case{6, "1.5", "1,5"}, Case{6, "2.0", "2,0"}, Case{3, "0.125", "0,125"},
                          Case{2, "1000", "1,000"}, Case{2, "500", "0,500"}, Case{2, "50", "0,050"},
                          Case{2, "5", "5"}, Case{6, "", ""}})
        EXPECT_EQ(StoredToExchange(c.stored, c.version), c.shown) << c.version << " " << c.stored;

    struct Typed {
        int version;
        const char *typed, *stored;
    };
    // At version 6, typed trailing zeros are trimmed down to one decimal: 1,500 becomes 1.5, 2
    // becomes 2.0, and "1," becomes 1.0. At version 2 the typed number is multiplied by 1000:
    // 1,125 becomes 1125 and "3," becomes 3000.
    for (const Typed& c : {Typed{6, "1,500", "1.5"}, Typed{6, "1,00", "1.0"}, Typed{6, "2", "2.0"},
                           Typed{6, "1,5", "1.5"}, Typed{6, "1,", "1.0"}, Typed{6, "0,125", "0.125"},
                           Typed{6, "10,0", "10.0"}, Typed{2, "1,5", "1500"}, Typed{2, "2", "2000"},
                           Typed{2, "1,25", "1250"}, Typed{2, "1,125", "1125"}, Typed{2, "3,", "3000"},
                           Typed{6, "", ""}, Typed{2, "", ""}})
        EXPECT_EQ(ExchangeToStored(c.typed, c.version), c.stored) << c.version << " " << c.typed;
}

class RateDialogTest : public ElementDialogTest {
protected:
    // Registers rounding ids 2 and 3 and tax group ids 1 and 2. A new payment takes rounding 2,
    // the first entry, as its position 6.
    void SetUp() override
    {
        ElementDialogTest::SetUp();
        Lookup(theApp.m_pRoundingNames, theApp.m_pRoundingIds, theApp.m_nRoundingCount, m_names[0], m_lids[0],
               {"2", "3"}, "Arrotondamento");
        Lookup(theApp.m_pTaxGroupNames, theApp.m_pTaxGroupIds, theApp.m_nTaxGroupCount, m_names[1], m_lids[1],
               {"1", "2"}, "Gruppo");
    }
    std::vector<CString> m_names[2], m_lids[2];
};

TEST_F(RateDialogTest, NewPaymentStartedWithOkAtOnceGetsTheCurrencyTheRateOfItsVersionAndTheFourSetFlags)
{
    struct Case {
        int version;
        const char *shownRate, *storedRate;
    };
    // The rate edit is hidden yet already holds 1,0 at version 6 or 1,000 at version 2. Return in
    // the description closes the dialog as OK would, and the new row stores the rate in that
    // version's form.
    for (const Case& c : {Case{6, "1,0", "1.0"}, Case{2, "1,000", "1000"}}) {
        // OK at once creates it: the first rounding differs from the empty row.
        Prepare(false, {}, {"1"}, "2");
        CString currency, rate;
        bool rateHidden = false;
        Run<CPaymentModifier>(
            [&](CDialog& d) {
                currency = TestDriver::GetText(&d, IDC_PAY_CURRENCY);
                rate = TestDriver::GetText(&d, IDC_PAY_EXCHANGE);
                rateHidden = !d.GetDlgItem(IDC_PAY_EXCHANGE)->IsWindowVisible();
                TestDriver::PressKey(d.GetDlgItem(IDC_ELEMENT_DESCRIPTION), VK_RETURN);
            },
            [&](CPaymentModifier& d) { d.m_nDbVersion = c.version; });
        EXPECT_EQ(currency, "EUR");
        EXPECT_EQ(rate, c.shownRate);
        EXPECT_TRUE(rateHidden);
        EXPECT_EQ(theApp.m_bRowChanged, 1);
        // Twenty columns: the id, an empty description, EUR, the rate, two empty amounts, rounding
        // 2, then the flags and an empty last column.
        const char* expected[] = {"2", "", "EUR", c.storedRate, "", "", "2",
                                  "0", "1", "1", "0", "1", "0", "0", "0", "0", "0", "0", "1", ""};
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(m_row[i], expected[i]) << "version " << c.version << " position " << i;
    }
}

TEST_F(RateDialogTest, PaymentRowIsWrittenBackAsReadExceptWhatChanged)
{
    // Version 6: a rate of 1.5 shows 1,5 and stays 1.5; only the Credit flag changes.
    Prepare(true, {"3", "Carta", "USD", "1.5", "1250", "5", "3", "1", "0", "1", "0", "1", "1", "0", "0", "1", "0", "0",
                   "1", "7"},
            {"1", "3"});
    CString rate, maxAmount;
    Run<CPaymentModifier>(
        [&](CDialog& d) {
            rate = TestDriver::GetText(&d, IDC_PAY_EXCHANGE);
            maxAmount = TestDriver::GetText(&d, IDC_PAY_MAX_AMOUNT);
            TestDriver::Click(&d, IDC_PAY_CREDIT);
            TestDriver::Click(&d, IDOK);
        },
        [](CPaymentModifier& d) { d.m_nDbVersion = 6; });
    EXPECT_EQ(rate, "1,5");
    EXPECT_EQ(maxAmount, "12,50");
    EXPECT_EQ(theApp.m_bRowChanged, 1);
    const char* expected[] = {"3", "Carta", "USD", "1.5", "1250", "005", "3", "1", "0", "1",
                              "0", "1", "1", "1", "0", "1", "0", "0", "1", "7"};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_row[i], expected[i]) << "position " << i;

    // Version 2: thousandths; a rate typed as 1,5 is stored as 1500.
    Prepare(true, {"3", "Carta", "USD", "1000", "", "", "2"}, {"3"});
    Run<CPaymentModifier>(
        [&](CDialog& d) {
            rate = TestDriver::GetText(&d, IDC_PAY_EXCHANGE);
            TestDriver::SetText(&d, IDC_PAY_EXCHANGE, "1,5");
            TestDriver::Click(&d, IDOK);
        },
        [](CPaymentModifier& d) { d.m_nDbVersion = 2; });
    EXPECT_EQ(rate, "1,000");
    EXPECT_EQ(m_row[3], "1500");
    EXPECT_EQ(m_row[4], "");
}

TEST_F(RateDialogTest, PaymentRefusesItsIdRateAmountsAndAMissingRounding)
{
    struct Case {
        int version;
        const char* id;
        int field;
        const char* value;
        CString message;
    };
    // At version 2, 4294968 thousandths is 4294968000, and 42949673 in hundredths is 4294967300.
    // Both lie above the largest 32-bit unsigned value. Id 31 is refused whatever the other fields
    // hold.
    const Case cases[] = {
        {6, "31", 0, "", Message(IDS_NUMBER_NOT_VALID, IDS_ID)},
        {2, "4", IDC_PAY_EXCHANGE, "4294968", Message(IDS_NUMBER_NOT_VALID, IDS_EXCHANGE)},
        {6, "4", IDC_PAY_MAX_AMOUNT, "42949673", Message(IDS_NUMBER_NOT_VALID, IDS_MAXIMUM_AMOUNT)},
        {6, "4", IDC_PAY_MAX_CHANGE, "42949673", Message(IDS_NUMBER_NOT_VALID, IDS_MAXIMUM_CHANGE)},
        {6, "4", IDC_PAY_ROUNDING, "", Message(IDS_FIELD_VALUE_MISSING, IDS_ROUNDING)},
    };
    for (const Case& c : cases) {
        Prepare(false, {}, {}, "4");
        CString refused;
        Run<CPaymentModifier>(
            [&](CDialog& d) {
                TestDriver::SetText(&d, IDC_ELEMENT_ID, c.id);
                // An id-only case passes field 0, which touches no control. The rounding case
                // clears the combo instead of typing.
                if (c.field == IDC_PAY_ROUNDING)
                    Combo(d, c.field)->SetCurSel(-1);
                else if (c.field != 0)
                    TestDriver::SetText(&d, c.field, c.value);
                refused = Refusal(d);
            },
            [&](CPaymentModifier& d) { d.m_nDbVersion = c.version; });
        EXPECT_EQ(refused, c.message) << c.field;
        // A refusal never marks the row as changed.
        EXPECT_EQ(theApp.m_bRowChanged, 0);
    }
    // From version 3 the rate has no upper bound.
    Prepare(false, {}, {}, "4");
    Run<CPaymentModifier>(
        [](CDialog& d) {
            TestDriver::SetText(&d, IDC_PAY_EXCHANGE, "99999999999,5");
            TestDriver::Click(&d, IDOK);
        },
        [](CPaymentModifier& d) { d.m_nDbVersion = 6; });
    EXPECT_EQ(m_row[3], "99999999999.5");
}

TEST_F(RateDialogTest, ModifierModesRestoreTheirStartValuesAndTheModeAtOkDecidesWhatIsStored)
{
    // A percentage modifier: 12.50 with its slider at 12; the amount fields disabled.
    Prepare(true, {"2", "Sconto", "1250", "5000", "1", "1", "1", "0", "0", "1"}, {"2"});
    CString shown[2], afterRoundTrip[2], amountsInAmountMode[2];
    int sliderPos = -1;
    bool amountEnabled = true, percentEnabled = false, increaseAtStart = false, increaseAfter = true;
    Run<CModifierModifier>([&](CDialog& d) {
        shown[0] = TestDriver::GetText(&d, IDC_MOD_PERCENT_VALUE);
        shown[1] = TestDriver::GetText(&d, IDC_MOD_PERCENT_MAX);
        sliderPos = Slider(d, IDC_MOD_PERCENT_VALUE_SLIDER)->GetPos();
        amountEnabled = d.GetDlgItem(IDC_MOD_VALUE)->IsWindowEnabled();
        percentEnabled = d.GetDlgItem(IDC_MOD_PERCENT_VALUE_SLIDER)->IsWindowEnabled();
        // Off: the amounts start from zero; on again: the percentages come back.
        TestDriver::Click(&d, IDC_MOD_PERCENTAGE);
        amountsInAmountMode[0] = TestDriver::GetText(&d, IDC_MOD_VALUE);
        amountsInAmountMode[1] = TestDriver::GetText(&d, IDC_MOD_PERCENT_VALUE);
        TestDriver::Click(&d, IDC_MOD_PERCENTAGE);
        afterRoundTrip[0] = TestDriver::GetText(&d, IDC_MOD_PERCENT_VALUE);
        afterRoundTrip[1] = TestDriver::GetText(&d, IDC_MOD_PERCENT_MAX);
        // The value's slider moved to 35; the amount typed meanwhile is not stored.
        TestDriver::SetText(&d, IDC_MOD_VALUE, "7");
        MoveSlider(d, IDC_MOD_PERCENT_VALUE_SLIDER, 35);
        increaseAtStart = static_cast<CButton*>(d.GetDlgItem(IDC_MOD_INCREASE))->GetCheck() == BST_CHECKED;
        // The increase and decrease buttons act as a pair: checking decrease clears increase, and
        // position 4 is stored as 0.
        TestDriver::Click(&d, IDC_MOD_DECREASE);
        increaseAfter = static_cast<CButton*>(d.GetDlgItem(IDC_MOD_INCREASE))->GetCheck() == BST_CHECKED;
        TestDriver::Click(&d, IDOK);
    });
    EXPECT_TRUE(increaseAtStart);
    EXPECT_FALSE(increaseAfter);
    EXPECT_EQ(shown[0], "12.50");
    EXPECT_EQ(shown[1], "50.00");
    EXPECT_EQ(sliderPos, 12);
    EXPECT_FALSE(amountEnabled);
    EXPECT_TRUE(percentEnabled);
    EXPECT_EQ(amountsInAmountMode[0], "0");
    EXPECT_EQ(amountsInAmountMode[1], "0.00");
    EXPECT_EQ(afterRoundTrip[0], "12.50");
    EXPECT_EQ(afterRoundTrip[1], "50.00");
    EXPECT_EQ(theApp.m_bRowChanged, 1);
    // The slider's 35 is stored in hundredths as 3500, while the maximum keeps 5000.
    const char* expected[] = {"2", "Sconto", "3500", "5000", "0", "1", "1", "0", "0", "1"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_row[i], expected[i]) << "position " << i;

    // An amount modifier switched to percentage mode stores the percentages (zero).
    Prepare(true, {"3", "Magg", "250", "1000", "1", "0", "0", "0", "0", "0"}, {"3"});
    CString amountShown;
    Run<CModifierModifier>([&](CDialog& d) {
        amountShown = TestDriver::GetText(&d, IDC_MOD_VALUE);
        // Switching an amount modifier (shown as 2,50) to percentage mode stores zero percentages
        // as "000" and sets the percentage flag at position 5.
        TestDriver::Click(&d, IDC_MOD_PERCENTAGE);
        TestDriver::Click(&d, IDOK);
    });
    EXPECT_EQ(amountShown, "2,50");
    EXPECT_EQ(m_row[2], "000");
    EXPECT_EQ(m_row[3], "000");
    EXPECT_EQ(m_row[4], "1");
    EXPECT_EQ(m_row[5], "1");

    // The Id runs from 0 to 8.
    Prepare(false, {}, {}, "9");
    CString refused;
    Run<CModifierModifier>([&](CDialog& d) { refused = Refusal(d); });
    EXPECT_EQ(refused, Message(IDS_NUMBER_NOT_VALID, IDS_ID));
}

TEST_F(RateDialogTest, VatRateShowsItsPercentageAndNeedsAGroup)
{
    struct Case {
        const char *stored, *shown;
        int slider;
    };
    // The stored rate is in hundredths and the slider holds its integer part. An empty rate shows
    // 0.00, and group id 2 selects index 1 of the fixture's list.
    for (const Case& c : {Case{"2200", "22.00", 22}, Case{"5", "0.05", 0}, Case{"", "0.00", 0}}) {
        Prepare(true, {"1", "Iva", c.stored, "2"}, {"1"});
        CString shown;
        int slider = -1, group = -2;
        Run<CTaxModifier>([&](CDialog& d) {
            shown = TestDriver::GetText(&d, IDC_TAX_RATE);
            slider = Slider(d, IDC_TAX_RATE_SLIDER)->GetPos();
            group = Combo(d, IDC_TAX_GROUP)->GetCurSel();
            TestDriver::Click(&d, IDCANCEL);
        });
        EXPECT_EQ(shown, c.shown) << c.stored;
        EXPECT_EQ(slider, c.slider) << c.stored;
        EXPECT_EQ(group, 1) << c.stored;
    }

    Prepare(true, {"1", "Iva", "2200", "2"}, {"1"});
    Run<CTaxModifier>([](CDialog& d) {
        // Slider position 10 is stored as 1000.
        MoveSlider(d, IDC_TAX_RATE_SLIDER, 10);
        TestDriver::Click(&d, IDOK);
    });
    EXPECT_EQ(m_row[2], "1000");
    EXPECT_EQ(m_row[3], "2");

    // Dragged with the mouse: the edit shows where the slider was released.
    Prepare(true, {"1", "Iva", "2200", "2"}, {"1"});
    int released = -1;
    CString shown;
    Run<CTaxModifier>([&](CDialog& d) {
        CSliderCtrl* slider = Slider(d, IDC_TAX_RATE_SLIDER);
        CRect r;
        slider->GetClientRect(&r);
        // Drags from 22% to 60% of the slider's width. The exact release position depends on the
        // control's geometry, so the test only bounds it and then derives the shown text and the
        // stored value from it.
        TestDriver::Drag(slider, r.Width() * 22 / 100, r.Height() / 2, r.Width() * 3 / 5, r.Height() / 2);
        released = slider->GetPos();
        shown = TestDriver::GetText(&d, IDC_TAX_RATE);
        TestDriver::Click(&d, IDOK);
    });
    EXPECT_GT(released, 40);
    CString expected;
    expected.Format("%d.00", released);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(m_row[2], CString(std::to_string(released * 100).c_str()));

    // Id 11 is refused, while id 10 passes the id check and fails only because the group combo has
    // no selection.
    for (auto [id, group, message] : {std::tuple{"11", 0, Message(IDS_NUMBER_NOT_VALID, IDS_ID)},
                                      std::tuple{"10", -1, Message(IDS_FIELD_VALUE_MISSING, IDS_VAT_RATE_GROUP)}}) {
        Prepare(false, {}, {}, id);
        CString refused;
        const int chosen = group;  // a structured binding cannot be captured before C++20's clang 16
        Run<CTaxModifier>([&](CDialog& d) {
            Combo(d, IDC_TAX_GROUP)->SetCurSel(chosen);
            refused = Refusal(d);
        });
        EXPECT_EQ(refused, message) << id;
    }
}

TEST_F(RateDialogTest, CompanySurchargeIsANegativePercentageBesideItsRadioButton)
{
    struct Case {
        const char* stored;
        bool surcharge;
        const char* shown;
        int slider;
    };
    // A negative stored discount is a surcharge: -1250 checks the surcharge button and shows
    // 12.50. Clicking the other button flips the sign, so -1250 is written as 1250 and 5 as -005.
    for (const Case& c : {Case{"-1250", true, "12.50", 12}, Case{"5", false, "0.05", 0}}) {
        Prepare(true, {"1", "Rossi", "", "", "", c.stored}, {"1"});
        bool surcharge = false;
        CString shown;
        int slider = -1, editTop = -1;
        Run<CCompanyModifier>([&](CDialog& d) {
            surcharge = static_cast<CButton*>(d.GetDlgItem(IDC_COMP_SURCHARGE))->GetCheck() == BST_CHECKED;
            shown = TestDriver::GetText(&d, IDC_COMP_PERCENT);
            slider = Slider(d, IDC_COMP_PERCENT_SLIDER)->GetPos();
            CRect r;
            d.GetDlgItem(IDC_COMP_PERCENT)->GetWindowRect(&r);
            // Converted to dialog client coordinates. The percent edit sits at y 161 beside the
            // surcharge button and at y 137 beside the discount button.
            d.ScreenToClient(&r);
            editTop = r.top;
            // Switching the sign without moving the slider is a change.
            TestDriver::Click(&d, surcharge ? IDC_COMP_DISCOUNT : IDC_COMP_SURCHARGE);
            TestDriver::Click(&d, IDOK);
        });
        EXPECT_EQ(surcharge, c.surcharge) << c.stored;
        EXPECT_EQ(shown, c.shown) << c.stored;
        EXPECT_EQ(slider, c.slider) << c.stored;
        EXPECT_EQ(editTop, c.surcharge ? 161 : 137) << c.stored;
        EXPECT_EQ(theApp.m_bRowChanged, 1) << c.stored;
        EXPECT_EQ(m_row[5], c.surcharge ? "1250" : "-005") << c.stored;
    }

    // A new company starts as a discount of 0.00.
    Prepare(false, {}, {}, "1");
    Run<CCompanyModifier>([](CDialog& d) {
        TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "Bianchi");
        TestDriver::Click(&d, IDOK);
    });
    EXPECT_EQ(m_row[1], "Bianchi");
    // A new company is written as a discount of 0, "000".
    EXPECT_EQ(m_row[5], "000");
}
