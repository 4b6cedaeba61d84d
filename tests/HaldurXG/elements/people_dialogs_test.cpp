// The operator (password, cash drawer), customer (fields by database version), agreement
// and heading dialogs.
#include "dialog_fixture.h"

#include "HeaderIntModifier.h"
#include "PartyModifiers.h"

using namespace elementtest;

namespace {

// Returns the control as a combo box without checking its kind, so callers pass only ids of combo
// boxes.
CComboBox* Combo(CDialog& d, int id)
{
    return static_cast<CComboBox*>(d.GetDlgItem(id));
}

} // namespace

TEST_F(ElementDialogTest, NewOperatorGetsTheDefaultPasswordNoDrawerAndNoDetails)
{
    // An untouched new operator closed with OK still returns IDOK, but m_bRowChanged stays 0: a
    // new row left as created is not counted as a change.
    Prepare(false, {}, {"1"}, "2");
    EXPECT_EQ(Run<COperatorModifier>([](CDialog& d) { TestDriver::Click(&d, IDOK); }), IDOK);
    EXPECT_EQ(theApp.m_bRowChanged, 0);

    // Typing a description makes the new row count as changed; the row then holds the id given to
    // Prepare, the name, the default password 3958 and zeros for the last two columns.
    Prepare(false, {}, {"1"}, "2");
    Run<COperatorModifier>([](CDialog& d) {
        TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "Mario");
        TestDriver::Click(&d, IDOK);
    });
    EXPECT_EQ(theApp.m_bRowChanged, 1);
    const char* expected[] = {"2", "Mario", "3958", "0", "0"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_row[i], expected[i]) << "position " << i;
}

TEST_F(ElementDialogTest, OperatorPasswordHasFourDigitsAndAnUnlistedDrawerIsKept)
{
    struct Case {
        const char *typed, *stored;  // stored empty: refused with the short password message
    };
    // Three- and one-digit passwords are refused, while "0123" passes and keeps its leading zero
    // when stored.
    for (const Case& c : {Case{"123", ""}, Case{"0123", "0123"}, Case{"9", ""}}) {
        Prepare(true, {"4", "Anna", "7777", "1", "1"}, {"4"});
        CString refused;
        Run<COperatorModifier>([&](CDialog& d) {
            TestDriver::SetText(&d, IDC_OPER_PASSWORD, c.typed);
            // Refused cases read the message through Refusal instead of clicking OK, and the row
            // still holds the stored "7777" afterwards.
            if (*c.stored) {
                TestDriver::Click(&d, IDOK);
            } else {
                refused = Refusal(d);
            }
        });
        if (*c.stored) {
            EXPECT_EQ(m_row[2], c.stored);
        } else {
            EXPECT_EQ(refused, Str(IDS_PASSWORD_TOO_SHORT)) << c.typed;
            EXPECT_EQ(m_row[2], "7777");
        }
    }

    // A short stored password shows with its leading zeros; drawer 2 is the third entry;
    // a drawer outside the list leaves the combo empty and the stored value as it was.
    struct Stored {
        const char *password, *drawer;
        const char *shown;
        int selected;
    };
    // In both cases position 3 of the written row equals the stored drawer, so a combo left
    // without a selection does not overwrite it.
    for (const Stored& s : {Stored{"12", "2", "0012", 2}, Stored{"4321", "5", "4321", -1}}) {
        Prepare(true, {"4", "Anna", s.password, s.drawer, "0"}, {"4"});
        CString shown;
        // Starts at -2, not -1, because -1 is the "nothing selected" answer the second case
        // expects.
        int selected = -2;
        Run<COperatorModifier>([&](CDialog& d) {
            shown = TestDriver::GetText(&d, IDC_OPER_PASSWORD);
            selected = Combo(d, IDC_OPER_CASH_DRAWER)->GetCurSel();
            TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "Anna B");
            TestDriver::Click(&d, IDOK);
        });
        EXPECT_EQ(shown, s.shown);
        EXPECT_EQ(selected, s.selected);
        EXPECT_EQ(m_row[1], "Anna B");
        EXPECT_EQ(m_row[3], s.drawer);
    }
    CString entry;
    Prepare(true, {"4", "Anna", "1234", "0", "0"}, {"4"});
    Run<COperatorModifier>([&](CDialog& d) {
        // Entry 0 of the drawer combo is the "no cash drawer" text, which is why drawer 2 sits at
        // index 2. Cancel leaves the row untouched.
        Combo(d, IDC_OPER_CASH_DRAWER)->GetLBText(0, entry);
        TestDriver::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(entry, Str(IDS_NO_CASH_DRAWER));
}

class CustomerDialogTest : public ElementDialogTest {
protected:
    // Registers two lookup lists before each test: tax ids 1, 2 and 3 labelled "Iva", and company
    // ids 4 and 9 labelled "Ditta". The backing vectors are members, so whatever Lookup fills them
    // with outlives SetUp.
    void SetUp() override
    {
        ElementDialogTest::SetUp();
        Lookup(theApp.m_pTaxNames, theApp.m_pTaxIds, theApp.m_nTaxCount, m_names[0], m_lids[0], {"1", "2", "3"},
               "Iva");
        Lookup(theApp.m_pCompanyNames, theApp.m_pCompanyIds, theApp.m_nCompanyCount, m_names[1], m_lids[1],
               {"4", "9"}, "Ditta");
    }
    // Index 0 holds the tax list's names and ids, and index 1 the company list's.
    std::vector<CString> m_names[2], m_lids[2];
};

TEST_F(CustomerDialogTest, ThirdAddressAndSecondTaxNumberOnlyFromVersionSix)
{
    // At version 5 the third address and second tax number are disabled and shown empty, yet the
    // stored "Scala B" and "TN2" are written back unchanged. At version 6 the third address is
    // editable.
    for (int version : {5, 6}) {
        Prepare(true, {"7", "Verdi", "Via Roma 1", "Milano", "IT123", "2", "1000", "Scala B", "TN2"}, {"7"});
        bool enabled = true;
        CString address3;
        Run<CCustomerModifier>(
            [&](CDialog& d) {
                enabled = d.GetDlgItem(IDC_CUST_ADDRESS3)->IsWindowEnabled() &&
                          d.GetDlgItem(IDC_CUST_TAX_NUMBER2)->IsWindowEnabled();
                address3 = TestDriver::GetText(&d, IDC_CUST_ADDRESS3);
                TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "Verdi snc");
                // Typed with a decimal comma and stored in hundredths: 12,5 becomes 1250 at
                // position 6.
                TestDriver::SetText(&d, IDC_CUST_MAX_BALANCE, "12,5");
                if (enabled)
                    TestDriver::SetText(&d, IDC_CUST_ADDRESS3, "Scala C");
                TestDriver::Click(&d, IDOK);
            },
            [&](CCustomerModifier& d) { d.m_nDbVersion = version; });
        EXPECT_EQ(enabled, version == 6);
        EXPECT_EQ(address3, version == 6 ? "Scala B" : "");
        const char* expected[] = {"7",   "Verdi snc", "Via Roma 1", "Milano", "IT123", "2", "1250",
                                  version == 6 ? "Scala C" : "Scala B", "TN2"};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m_row[i], expected[i]) << "version " << version << " position " << i;
    }

    struct Case {
        int field;
        CString message;
    };
    // 42949672,96 is 4294967296 in hundredths, one above the largest 32-bit unsigned value, and it
    // is refused as an invalid maximum balance. A tax combo with no selection is refused as a
    // missing VAT rate.
    for (const Case& c : {Case{IDC_CUST_MAX_BALANCE, Message(IDS_NUMBER_NOT_VALID, IDS_MAXIMUM_BALANCE)},
                          Case{IDC_CUST_TAX, Message(IDS_FIELD_VALUE_MISSING, IDS_VAT_RATE)}}) {
        Prepare(false, {}, {}, "1");
        CString refused;
        Run<CCustomerModifier>(
            [&](CDialog& d) {
                // SetCurSel(-1) clears the selection, which stands for an empty required field.
                if (c.field == IDC_CUST_TAX)
                    Combo(d, IDC_CUST_TAX)->SetCurSel(-1);
                else
                    TestDriver::SetText(&d, c.field, "42949672,96");
                refused = Refusal(d);
            },
            [](CCustomerModifier& d) { d.m_nDbVersion = 6; });
        EXPECT_EQ(refused, c.message);
    }
}

TEST_F(CustomerDialogTest, AgreementPreselectsTheFirstCompanyAndChecksValueThenCompany)
{
    // A new agreement preselects index 0, the first company id 4, and its value 3,5 is stored in
    // hundredths as 350.
    Prepare(false, {}, {}, "1");
    int selected = -2;
    Run<CAgreementModifier>([&](CDialog& d) {
        selected = Combo(d, IDC_AGR_COMPANY)->GetCurSel();
        TestDriver::SetText(&d, IDC_AGR_VALUE, "3,5");
        TestDriver::Click(&d, IDOK);
    });
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(m_row[2], "4");
    EXPECT_EQ(m_row[3], "350");

    // Both wrong: the value is named first, then the company.
    Prepare(true, {"2", "Conv", "8", "100"}, {"2"});
    CString messages[2];
    Run<CAgreementModifier>([&](CDialog& d) {
        // 42949673 in hundredths is 4294967300, above the 32-bit unsigned range.
        TestDriver::SetText(&d, IDC_AGR_VALUE, "42949673");
        // Queues an IDOK answer for the box raised by the OK click, then reads that box's text as
        // the last one shown.
        TestDriver::AnswerMessageBoxes({IDOK});
        TestDriver::Click(&d, IDOK);
        messages[0] = TestDriver::MessageBoxes().back().text;
        TestDriver::SetText(&d, IDC_AGR_VALUE, "1");
        messages[1] = Refusal(d);
    });
    EXPECT_EQ(messages[0], Message(IDS_NUMBER_NOT_VALID, IDS_VALUE));
    EXPECT_EQ(messages[1], Message(IDS_FIELD_VALUE_MISSING, IDS_COMPANY));
    // Both attempts were refused, so the stored company 8 is still in the row.
    EXPECT_EQ(m_row[2], "8");
}

TEST_F(ElementDialogTest, HeadingLineNumbersCaptionAndSizes)
{
    struct Case {
        int invoice;
        const char* id;
        bool accepted;
    };
    // An empty line number is out of range too.
    for (const Case& c : {Case{1, "9", true}, Case{1, "0", false}, Case{0, "7", false}, Case{0, "6", true},
                          Case{0, "1", true}, Case{0, "", false}}) {
        Prepare(false, {}, {}, "1");
        CString caption, refused;
        int limit = 0;
        Run<CHeaderIntModifier>(
            [&](CDialog& d) {
                d.GetWindowText(caption);
                limit = (int)d.GetDlgItem(IDC_ELEMENT_ID)->SendMessage(EM_GETLIMITTEXT);
                TestDriver::SetText(&d, IDC_ELEMENT_ID, c.id);
                TestDriver::SetText(&d, IDC_ELEMENT_DESCRIPTION, "Bar Sport");
                if (c.accepted)
                    TestDriver::Click(&d, IDOK);
                else
                    refused = Refusal(d);
            },
            [&](CHeaderIntModifier& d) { d.m_bInvoice = c.invoice; });
        EXPECT_EQ(caption, c.invoice ? "Intestazione fattura" : "Intestazione") << c.id;
        EXPECT_EQ(limit, 1);
        if (c.accepted) {
            EXPECT_EQ(m_row[0], c.id);
            // A new line: plain, 32 characters, sizes x1.
            const char* expected[] = {c.id, "Bar Sport", "0", "0", "0", "1", "1"};
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(m_row[i], expected[i]) << c.id << " position " << i;
        } else {
            EXPECT_EQ(refused, Message(IDS_NUMBER_NOT_VALID, IDS_ID)) << c.id;
        }
    }
}

TEST_F(ElementDialogTest, HeadingFortyTwoCharactersCutsTheTextAndSizesMapToTheirEntries)
{
    // Stored cut to 40 characters, so the dialog opens on a description longer than the 32 it is
    // cut to below.
    const CString forty = "Ristorante Pizzeria Da Gennaro al Porto 1";  // 41 characters
    Prepare(true, {"2", forty.Left(40), "0", "1", "1", "0", "9"}, {"2"});
    CString after;
    int limit = 0, height = -2, width = -2;
    Run<CHeaderIntModifier>([&](CDialog& d) {
        height = Combo(d, IDC_HEAD_HEIGHT)->GetCurSel();
        width = Combo(d, IDC_HEAD_WIDTH)->GetCurSel();
        // After this click the description is cut to its first 32 characters and the edit's limit
        // becomes 32.
        TestDriver::Click(&d, IDC_HEAD_CHARS42);
        after = TestDriver::GetText(&d, IDC_ELEMENT_DESCRIPTION);
        limit = (int)d.GetDlgItem(IDC_ELEMENT_DESCRIPTION)->SendMessage(EM_GETLIMITTEXT);
        // A size above x8 leaves its combo empty: OK asks for it.
        const CString refused = Refusal(d);
        EXPECT_EQ(refused, Message(IDS_FIELD_VALUE_MISSING, IDS_WIDTH));
    });
    EXPECT_EQ(height, 0);  // a stored size of 0 is x1
    EXPECT_EQ(width, -1);
    EXPECT_EQ(after, forty.Left(32));
    EXPECT_EQ(limit, 32);

    // Besides the italic flag at position 2, position 5 goes from 0 to 1: a stored size of 0 shows
    // as x1 and is written back as 1, while position 6 keeps 3.
    Prepare(true, {"2", "Bar", "0", "1", "0", "0", "3"}, {"2"});
    Run<CHeaderIntModifier>([&](CDialog& d) {
        TestDriver::Click(&d, IDC_HEAD_ITALIC);
        TestDriver::Click(&d, IDOK);
    });
    const char* expected[] = {"2", "Bar", "1", "1", "0", "1", "3"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(m_row[i], expected[i]) << "position " << i;
}
