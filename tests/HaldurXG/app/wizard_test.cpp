// "Create New Database": the wizard's fourteen pages driven as a user does, their rules,
// and the database the creation worker makes after Finish.
#include "stdafx.h"

#include "DbValidation.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "PrinterExchange.h"
#include "WizardPages.h"
#include "testing/sharedlinks.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"
#include "ui/wnd/testhooks.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = MakeTestFolder("haldur-wizard");
        ASSERT_FALSE(m_folder.empty());
        setenv("VORNEL_RUNTIME_DIR", m_folder.c_str(), 1);
        theApp.SetThreadLanguage();
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // Runs the main window; `inWizard` runs inside the wizard, `afterwards` in the main
    // window once the command has returned.
    void RunCommand(const std::function<void(CPropertySheet&)>& inWizard,
                    const std::function<void(CHaldurArmDlg&)>& afterwards = {})
    {
        TestDriver::OnDialog(IDD_WIZARD_AGREEMENT, [&](CDialog& d) { inWizard(static_cast<CPropertySheet&>(d)); });
        TestDriver::OnDialog(IDD_HALDURARM_DIALOG, [&](CDialog& d) {
            auto& dlg = static_cast<CHaldurArmDlg&>(d);
            TestDriver::Click(&dlg, IDC_NEW_DATABASE);
            if (afterwards)
                afterwards(dlg);
            // Ended as its own close ends it: a creation worker still running (its frame
            // may have ended before its last steps) is stopped and waited for first.
            dlg.WaitForWorkers();
            dlg.EndDialog(IDOK);
        });
        CHaldurArmDlg dlg;
        dlg.DoModal();
    }

    static CWnd* Page(CPropertySheet& sheet) { return sheet.GetActivePage(); }
    static void Next(CPropertySheet& sheet)
    {
        TestDriver::Click(&sheet, ID_WIZNEXT);
        TestDriver::Pump(10);
    }
    static void Back(CPropertySheet& sheet)
    {
        TestDriver::Click(&sheet, ID_WIZBACK);
        TestDriver::Pump(10);
    }
    // "B", "N", "F" for the usable Back, Next and Finish buttons.
    static std::string Buttons(CPropertySheet& sheet)
    {
        std::string out;
        auto usable = [&](int id) {
            CWnd* b = sheet.GetDlgItem(id);
            return b->IsWindowVisible() && b->IsWindowEnabled();
        };
        if (usable(ID_WIZBACK))
            out += "B";
        if (usable(ID_WIZNEXT))
            out += "N";
        if (usable(ID_WIZFINISH))
            out += "F";
        return out;
    }

    std::string m_folder;
};

} // namespace

TEST_F(WizardTest, FourteenPagesWithTheirButtonsThenFinishCreatesTheChosenDatabase)
{
    const std::string path = m_folder + "/nuovo.db";
    std::vector<std::string> buttons;
    std::vector<CString> titles;
    bool created = false;
    RunCommand(
        [&](CPropertySheet& sheet) {
            TestDriver::Pump(10);
            // The first page as the user sees it; its untitled group box at the page's top
            // shows its whole frame, the top line half a text line down as on Windows.
            TestDriver::SaveWindow(&sheet, "wizard-first-page.png");
            for (QGroupBox* box : vafx::WidgetOf(Page(sheet)->GetSafeHwnd())->findChildren<QGroupBox*>()) {
                if (!box->title().isEmpty())
                    continue;
                const QImage image = box->grab().toImage();
                auto darkIn = [&](int row) {
                    int n = 0;
                    for (int x = 0; x < image.width(); ++x)
                        n += qGray(image.pixel(x, row)) < 200;
                    return n;
                };
                const int line = box->fontMetrics().height() / 2;
                EXPECT_EQ(darkIn(0), 0);
                EXPECT_GT(darkIn(line), image.width() / 2) << "the frame's top line";
            }
            for (int page = 0; page < 14; ++page) {
                buttons.push_back(Buttons(sheet));
                CString title;
                sheet.GetWindowText(title);
                titles.push_back(title);
                if (page == 8) {
                    // The PLU count to its maximum with the slider's End key.
                    CWnd* slider = Page(sheet)->GetDlgItem(IDC_WIZ_COUNT_SLIDER);
                    slider->SetFocus();
                    TestDriver::PressKey(slider, VK_END);
                }
                if (page == 13) {
                    static_cast<CComboBox*>(Page(sheet)->GetDlgItem(IDC_WIZ_PROTOCOL))->SetCurSel(1);
                    static_cast<CComboBox*>(Page(sheet)->GetDlgItem(IDC_WIZ_LIST))->SetCurSel(2);
                    // Back to page 13 and on again: Finish becomes Next and back.
                    Back(sheet);
                    buttons.push_back(Buttons(sheet));
                    Next(sheet);
                    buttons.push_back(Buttons(sheet));
                    TestDriver::AnswerFileDialogs({path.c_str()});
                    TestDriver::Click(&sheet, ID_WIZFINISH);
                    return;
                }
                Next(sheet);
            }
        },
        [&](CHaldurArmDlg& dlg) {
            created = TestDriver::PumpUntil(
                [&] { return std::filesystem::exists(path) && !dlg.IsLongOperationRunning(); }, 60000);
            TestDriver::PumpUntil([&] { return !dlg.m_progress.IsWindowVisible(); }, 5000);
        });

    EXPECT_EQ(buttons, (std::vector<std::string>{"N", "BN", "BN", "BN", "BN", "BN", "BN", "BN", "BN", "BN", "BN", "BN",
                                                 "BN", "BF", "BN", "BF"}));
    ASSERT_EQ(titles.size(), 14u);
    EXPECT_EQ(titles[0], "Database Wizard - Impostazione Convenzioni");
    EXPECT_EQ(titles[13], "Database Wizard - Impostazione Protocollo di Comunicazione e Stampante");
    ASSERT_EQ(TestDriver::FileDialogs().size(), 1u);
    EXPECT_FALSE(TestDriver::FileDialogs()[0].open);
    EXPECT_EQ(TestDriver::FileDialogs()[0].defExt, "db");

    ASSERT_TRUE(created);
    CppSQLite3DB db;
    db.open(path.c_str());
    EXPECT_EQ(db.execScalar("select count(*) from Plu;"), 50000);
    EXPECT_EQ(db.execScalar("PRAGMA user_version;"), 6);
    EXPECT_EQ(ValidatePrinterDatabase(db), 5);
    const struct {
        const char* table;
        int id, value;
    } options[] = {{"OptWorking", 11, 1}, {"OptWorking", 12, 2},    {"OptWorking", 13, 1},
                   {"OptWorking", 14, 2}, {"OptPrintingInt", 5, 2}, {"OptPrintingInt", 9, 2}};
    for (const auto& o : options) {
        CString sql;
        sql.Format("select IdValue from %s where Id = %d;", o.table, o.id);
        EXPECT_EQ(db.execScalar(sql), o.value) << o.table << " " << o.id;
    }
}

TEST_F(WizardTest, PagesRefuseBadValuesStoreTheirEncodingsAndCancelCreatesNothing)
{
    CString refusedAmount, shortPassword;
    int pageAfterRefusal = -1, pageAfterBackRefusal = -1;
    CString surchargeShown, rateAfterRepaint;
    bool surchargeSelected = false;
    RunCommand([&](CPropertySheet& sheet) {
        TestDriver::Pump(10);
        // Agreement: one hundredth too much is refused and the page stays; "1,50" passes.
        TestDriver::SetText(Page(sheet), IDC_WIZ_AGREEMENT_VALUE, "42949672,96");
        TestDriver::AnswerMessageBoxes({IDOK});
        Next(sheet);
        pageAfterRefusal = sheet.GetActiveIndex();
        refusedAmount = TestDriver::MessageBoxes().back().text;
        TestDriver::SetText(Page(sheet), IDC_WIZ_AGREEMENT_VALUE, "1,50");
        Next(sheet);

        // Company: a surcharge of 2.50 %, shown again after Next and Back.
        TestDriver::Click(Page(sheet), IDC_WIZ_SURCHARGE);
        static_cast<CNumSpinCtrl*>(Page(sheet)->GetDlgItem(IDC_WIZ_PERCENT_SPIN))->SetPos(2.5);
        Next(sheet);
        // Customer: the maximum balance left empty.
        TestDriver::SetText(Page(sheet), IDC_WIZ_MAX_BALANCE, "");
        Back(sheet);
        surchargeSelected = static_cast<CButton*>(Page(sheet)->GetDlgItem(IDC_WIZ_SURCHARGE))->GetCheck() == 1;
        surchargeShown = TestDriver::GetText(Page(sheet), IDC_WIZ_PERCENT);
        for (int i = 0; i < 6; ++i)
            Next(sheet);

        // Operator (page 8): a password of three digits is refused on Back and on Next.
        EXPECT_EQ(sheet.GetActiveIndex(), 7);
        TestDriver::SetText(Page(sheet), IDC_WIZ_PASSWORD, "123");
        TestDriver::AnswerMessageBoxes({IDOK, IDOK});
        Back(sheet);
        pageAfterBackRefusal = sheet.GetActiveIndex();
        Next(sheet);
        shortPassword = TestDriver::MessageBoxes().back().text;
        EXPECT_EQ(sheet.GetActiveIndex(), 7);
        TestDriver::SetText(Page(sheet), IDC_WIZ_PASSWORD, "1234");
        Next(sheet);
        Next(sheet);
        Next(sheet);

        // VAT rate (page 11): 12.50 set with the spin survives repaints of its slider.
        EXPECT_EQ(sheet.GetActiveIndex(), 10);
        auto* spin = static_cast<CNumSpinCtrl*>(Page(sheet)->GetDlgItem(IDC_WIZ_RATE_SPIN));
        spin->SetPos(12.49);
        CRect rc;
        spin->GetClientRect(&rc);
        TestDriver::ClickAt(spin, rc.Width() / 2, rc.Height() / 4);
        CWnd* slider = Page(sheet)->GetDlgItem(IDC_WIZ_RATE_SLIDER);
        for (int i = 0; i < 3; ++i) {
            slider->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            TestDriver::Pump(10);
        }
        rateAfterRepaint = TestDriver::GetText(Page(sheet), IDC_WIZ_RATE);
        Next(sheet);
        TestDriver::Click(&sheet, IDCANCEL);
    });

    EXPECT_EQ(pageAfterRefusal, 0);
    EXPECT_EQ(refusedAmount, "La cifra Valore inserita non è gestita.");
    EXPECT_EQ(pageAfterBackRefusal, 7);
    EXPECT_EQ(shortPassword, "La password è troppo corta, deve essere composta di 4 caratteri.");
    EXPECT_TRUE(surchargeSelected);
    EXPECT_EQ(surchargeShown, "2.50");
    EXPECT_EQ(rateAfterRepaint, "12.50");

    EXPECT_EQ(theApp.m_strNewAgreementValue, "150");
    EXPECT_EQ(theApp.m_strNewCompanyDiscount, "-250");
    EXPECT_EQ(theApp.m_strNewCustomerMaxBalance, "");
    EXPECT_EQ(theApp.m_strNewOperatorPassword, "1234");
    EXPECT_EQ(theApp.m_strNewTaxRate, "1250");
    // Cancel: no file dialog, nothing created.
    EXPECT_TRUE(TestDriver::FileDialogs().empty());
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        EXPECT_NE(entry.path().extension(), ".db");
}

// The pages' conversions between what is typed or shown and what is stored.
TEST(WizardConversions, AmountsAndPercentages)
{
    const struct {
        const char* typed;
        const char* stored;
        const char* shownAgain;
        bool valid;
    } amounts[] = {
        {"12", "1200", "12,00", true},          {"12,5", "1250", "12,50", true},
        {"12,", "1200", "12,00", true},         {"0", "000", "0,00", true},
        {"150,5", "15050", "150,50", true},     {"", "", "", true},
        {"42949672,95", "4294967295", "42949672,95", true},
        {"42949672,96", "4294967296", "42949672,96", false},
    };
    for (const auto& a : amounts) {
        EXPECT_EQ(AmountToStored(a.typed), a.stored) << a.typed;
        EXPECT_EQ(StoredToAmount(a.stored), a.shownAgain) << a.typed;
        EXPECT_EQ(IsStoredAmountValid(a.stored) != FALSE, a.valid) << a.typed;
    }
    const struct {
        const char* shown;
        const char* stored;
    } percents[] = {{"12.50", "1250"}, {"99.75", "9975"}, {"0.00", "000"}, {"100.00", "10000"}, {"0.05", "005"}};
    for (const auto& p : percents) {
        EXPECT_EQ(PercentToStored(p.shown), p.stored) << p.shown;
        EXPECT_EQ(StoredToPercent(p.stored), p.shown) << p.stored;
    }
    EXPECT_EQ(StoredToPercent("5"), "0.05");
    EXPECT_EQ(StoredToPercent("0"), "0.00");
}

// The new database goes to the chosen name only whole, through the rule for replacing a
// file: onto a FIFO no one reads (the worker never waits on it), a socket, a device node, a
// folder or another user's link in a shared folder (also one that leads to a free name, where
// SQLite would have made the database) nothing is written. The name is refused before the
// worker starts, with the question that offers another name; the worker itself, given such a
// name, says it could not save there. Every name and the folders around it stay as they were,
// and the work folder keeps nothing.
TEST_F(WizardTest, ANewDatabaseOntoANameNoSaveMayWriteIsRefusedAndChangesNothing)
{
    const UnwritableNames unwritable(m_folder, ".db");
    ASSERT_TRUE(unwritable.Made());
    const std::vector<NonRegularName>& names = unwritable.Names();
    for (const NonRegularName& name : names)
        EXPECT_FALSE(CanTakeNewDatabase(name.path.c_str())) << name.kind;
    EXPECT_TRUE(CanTakeNewDatabase((m_folder + "/mine.db").c_str())) << "a free name";

    CHaldurArmDlg::SetWizardDefaults();
    std::vector<CString> shown;
    TestDriver::OnDialog(IDD_HALDURARM_DIALOG, [&](CDialog& d) {
        auto& dlg = static_cast<CHaldurArmDlg&>(d);
        for (const NonRegularName& name : names) {
            const size_t before = TestDriver::MessageBoxes().size();
            TestDriver::AnswerMessageBoxes({IDOK});
            dlg.m_strNewDbPath = name.path.c_str();
            dlg.m_pWorker = dlg.StartWorker(CHaldurArmDlg::CreateDatabaseThread);
            TestDriver::PumpUntil(
                [&] { return TestDriver::MessageBoxes().size() > before && !dlg.IsLongOperationRunning(); }, 30000);
            dlg.WaitForWorkers();
            shown.push_back(TestDriver::MessageBoxes().size() > before ? TestDriver::MessageBoxes().back().text
                                                                        : CString());
        }
        dlg.EndDialog(IDOK);
    });
    CHaldurArmDlg dlg;
    dlg.DoModal();

    CString failed;
    failed.LoadString(IDS_IMPOSSIBLE_SAVE_SELECTED_PATH);
    ASSERT_EQ(shown.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(shown[i].Left(failed.GetLength()), failed) << names[i].kind << ": " << shown[i].GetString();
    EXPECT_EQ(unwritable.Changes(), "");
    const std::string work = VafxHostPath(GetTempFolderPath());
    for (const auto& e : fs::directory_iterator(work))
        EXPECT_NE(e.path().filename().string().rfind("new", 0), 0u) << e.path();
}

// A database error in the creation worker is shown with the wrapper's text, and the
// frame still ends: the controls come back and nothing is left running.
TEST_F(WizardTest, ACreationErrorIsShownAndTheFrameEnds)
{
    const std::string path = m_folder + "/failed.db";
    CHaldurArmDlg::SetWizardDefaults();
    theApp.m_strNewCustomerMaxBalance = "12,50";  // not a number: the pages never store this
    bool ended = false, createEnabledAfter = false, stopHiddenAfter = false;
    TestDriver::AnswerMessageBoxes({IDOK});
    TestDriver::OnDialog(IDD_HALDURARM_DIALOG, [&](CDialog& d) {
        auto& dlg = static_cast<CHaldurArmDlg&>(d);
        dlg.m_strNewDbPath = path.c_str();
        dlg.m_pWorker = dlg.StartWorker(CHaldurArmDlg::CreateDatabaseThread);
        ended = TestDriver::PumpUntil(
            [&] { return !TestDriver::MessageBoxes().empty() && !dlg.IsLongOperationRunning(); }, 30000);
        createEnabledAfter = dlg.GetDlgItem(IDC_NEW_DATABASE)->IsWindowEnabled() != FALSE;
        stopHiddenAfter = !dlg.m_btnStop.IsWindowVisible();
        // The frame has ended, the worker's last steps may not have: the window's own close
        // waits for them.
        dlg.WaitForWorkers();
        dlg.EndDialog(IDOK);
    });
    CHaldurArmDlg dlg;
    dlg.DoModal();

    ASSERT_TRUE(ended);
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::MessageBoxes()[0].caption, "Errore!");
    EXPECT_EQ(TestDriver::MessageBoxes()[0].text, "The setting Customer MaxBalance is not a decimal number: 12,50");
    EXPECT_EQ(TestDriver::MessageBoxes()[0].type & 0xF0, (UINT)MB_ICONERROR);
    EXPECT_TRUE(createEnabledAfter);
    EXPECT_TRUE(stopHiddenAfter);
}
