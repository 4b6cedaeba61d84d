// Trying the editor without a printer, as the README tells: the simulator's trial printer
// holds a printer database, the editor fetches it from the printer's drive and over the
// LAN, and a database sent to the printer replaces the printer's own.
#include "link_fixture.h"

#include "DbValidation.h"
#include "SelectDbDialog.h"

using namespace linktest;

class TrialPrinter : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        m_try = m_dir / "try";
        ASSERT_FALSE(m_trial.Start(m_try.string()).empty()) << "the simulator did not start";
        theApp.m_strProductCode.Empty();
        theApp.m_strModelName.Empty();
        theApp.m_bFetched = theApp.m_bPrinterSaved = 0;
    }
    void TearDown() override
    {
        m_trial.Stop();
        LinkTest::TearDown();
    }

    // The printer database dialog run as a person does: the drive, or DEMO-0001 found by a
    // LAN search, then OK. Returns the LAN list's rows (empty for the drive).
    std::vector<std::string> RunDialog(int mode, bool lan)
    {
        std::vector<std::string> printers;
        TestDriver::OnDialog(IDD_SELECT_DB, [&](CDialog& d) {
            EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_SELECTDB_DRIVES))->GetCount(), 1);
            if (lan) {
                TestDriver::Click(&d, IDC_SELECTDB_ETHERNET);
                TestDriver::Click(&d, IDC_SELECTDB_SEARCH_LAN);
                auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_SELECTDB_PRINTERS));
                for (int i = 0; i < list->GetCount(); ++i) {
                    CString text;
                    list->GetText(i, text);
                    printers.push_back(text.str());
                }
                list->SetCurSel(list->FindStringExact(-1, "DEMO-0001"));
            } else {
                TestDriver::Click(&d, IDC_SELECTDB_USB);
            }
            TestDriver::Click(&d, IDOK);
            if (d.IsWindowVisible())
                TestDriver::Click(&d, IDCANCEL);  // the exchange failed: end the dialog
        });
        CSelectDbDialog dlg;
        dlg.m_nMode = mode;
        dlg.m_nDbVersion = 6;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        return printers;
    }

    // Fetches the printer's database; the working copy's path.
    fs::path Fetch(bool lan)
    {
        theApp.m_bFetched = 0;
        RunDialog(1, lan);
        EXPECT_EQ(theApp.m_bFetched, 1);
        EXPECT_EQ(theApp.m_strProductCode, "1001-0100");
        return m_temp / theApp.m_strFetchedFile.str();
    }

    TrialPrinters m_trial;
    fs::path m_try;
};

TEST_F(TrialPrinter, FetchChangeSendAndFetchAgainOverTheDriveAndTheLan)
{
    const fs::path printerDb = m_try / "printer" / "Database" / "Register.db";
    {
        CppSQLite3DB db;
        db.open(printerDb.c_str());
        EXPECT_EQ(ValidatePrinterDatabase(db), 5) << "a complete printer database";
    }
    EXPECT_TRUE(SameDatabase(Fetch(false), printerDb));
    const fs::path fetched = Fetch(true);
    EXPECT_TRUE(SameFile(fetched, printerDb));
    EXPECT_EQ(theApp.m_strModelName, "RP-510 Tower Plus");

    // A PLU changed in the editor's copy and sent over the LAN: the printer checks it and
    // takes it, so both ways of fetching show the change.
    {
        CppSQLite3DB db;
        db.open(fetched.c_str());
        db.execDML("update Plu set Description = 'PLU DI PROVA' where Id = 1;");
    }
    theApp.m_strSavePath = fetched.c_str();
    TestDriver::AnswerMessageBoxes({IDOK});
    const std::vector<std::string> printers = RunDialog(0, true);
    EXPECT_EQ(printers, std::vector<std::string>(3, "DEMO-0001")) << "the journal printer is of another model";
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_SUCCESSFULLY_SAVED});
    // The printer takes the file once the transfer has ended (its answer may come first).
    const fs::path sent = m_try / "printer" / "Ftpdir" / "Register.db";
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return !fs::exists(sent); })) << "the printer took the sent file";
    for (bool lan : {true, false})
        EXPECT_EQ(SingleValue(Fetch(lan), "select Description from Plu where Id = 1;"), "PLU DI PROVA") << lan;

    // A file that is no database is dropped; the printer keeps its own.
    const fs::path junk = m_dir / "junk.db";
    WriteAll(junk, std::string(4096, 'x'));
    EXPECT_EQ(PutPrinterFile(CPrinterTarget::Lan("127.0.0.2"), junk.c_str(), "/Ftpdir/Register.db"),
              PrinterLinkResult::Ok);
    EXPECT_TRUE(TestDriver::PumpUntil([&] { return !fs::exists(sent); }));
    EXPECT_EQ(SingleValue(printerDb, "select Description from Plu where Id = 1;"), "PLU DI PROVA");
}
