// The options dialog's printer database choice and the printer selection: the LAN search
// against the printer simulator, the keyboard sent over FTP and onto a printer drive with
// the port rows of the printer database fitted, the database fetched from a drive after an
// interrupted writer, and the refusals that keep the dialog open.
#include "stdafx.h"

#include "DbSchema.h"
#include "OptionsDialog.h"
#include "Plankor.h"
#include "PrinterQuery.h"
#include "ProjectSupport.h"
#include "ResourceText.h"
#include "SelectPrinter.h"
#include "ui/gdi/gdiresources.h"
#include "plankor_fixture.h"
#include "printersim.h"
#include "testing/filesizelimit.h"
#include "testing/command.h"
#include "testing/scopedenv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using plankor_test::Project;
using plankor_test::ReadAll;

namespace {

void WriteAll(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A printer database of this system; `refused` spoils one check value.
void MakePrinterDb(const fs::path& path, bool refused = false, int ps2 = -1, int com1 = -1)
{
    fs::create_directories(path.parent_path());
    CppSQLite3DB db;
    db.open(path.c_str());
    BuildPrinterDatabase(db);
    if (refused)
        db.execDML("update _Vornel set Value = Value + 1 where Id = 3;");
    CString sql;
    if (ps2 >= 0) {
        sql.Format("update OptWorking set IdValue = %d where Id = 9;", ps2);
        db.execDML(sql);
    }
    if (com1 >= 0) {
        sql.Format("update OptWorking set IdValue = %d where Id = 10;", com1);
        db.execDML(sql);
    }
}

CString PortRows(const fs::path& path)
{
    CppSQLite3DB db;
    db.open(path.c_str());
    CppSQLite3Query q = db.execQuery("select IdValue from OptWorking where Id in (9, 10) order by Id;");
    CString out;
    for (; !q.eof(); q.nextRow())
        out += CString(q.getStringField(0)) + ";";
    return out;
}

// In the printer selection: Ethernet on the loopback adapter, the LAN search run.
void SearchLan(CSelectPrinter& s)
{
    TestDriver::Click(&s, IDC_ETHERNET);
    std::vector<PrinterAdapter> adapters = ListPrinterAdapters();
    for (size_t i = 0; i < adapters.size(); ++i)
        if (adapters[i].strAddresses.Left(4) == "127.")
            s.m_comboInterface.SetCurSel((int)i);
    TestDriver::Click(&s, IDC_LAN_SEARCH);
}

class PrinterTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("plankor-printer");
        ASSERT_FALSE(m_dir.empty());
        setenv("HOME", m_dir.c_str(), 1);
        setenv("VORNEL_RUNTIME_DIR", m_dir.c_str(), 1);  // the work folder lies below it
        unsetenv("XDG_DOCUMENTS_DIR");
        fs::create_directories(m_dir / "Documents");
        WriteAll(m_dir / "registry.ini",
                 "[SOFTWARE\\Vornel\\PrinterLink]\nFtpUser=sz:Vornel\nFtpPassword=sz:VuviDova\n");
        setenv("VORNEL_REGISTRY", (m_dir / "registry.ini").c_str(), 1);
        WriteAll(m_dir / "drives.txt", "autodetect=no\n");
        setenv("VORNEL_DRIVES", (m_dir / "drives.txt").c_str(), 1);
        theApp.SetThreadLanguage();
        theApp.m_nKeyboardModel = 0;
        theApp.m_printerDatabase.close();
        theApp.m_strPrinterDatabasePath.Empty();
        theApp.m_bUsePrinterDatabase = 0;
        m_boxes = TestDriver::MessageBoxes().size();
    }

    void TearDown() override
    {
        m_sim.Stop();
        theApp.m_printerDatabase.close();
        theApp.m_strPrinterDatabasePath.Empty();
        unsetenv("VORNEL_DRIVES");
        unsetenv("VORNEL_REGISTRY");
        fs::remove_all(m_dir);
    }

    // The texts of the message boxes shown since the test began.
    std::vector<CString> Shown() const
    {
        std::vector<CString> out;
        for (size_t i = m_boxes; i < TestDriver::MessageBoxes().size(); ++i)
            out.push_back(TestDriver::MessageBoxes()[i].text);
        return out;
    }

    // One printer of the simulator at 127.0.0.2 with serial 08010100 and an FTP area.
    void StartPrinter(int matrfAnswers = 1)
    {
        SimPrinter p;
        p.address = "127.0.0.2";
        p.serial = "08010100";
        p.matrf = "99IEB000123";
        p.answersPerQuery = matrfAnswers;
        p.ftpRoot = (m_dir / "printer").string();
        fs::create_directories(m_dir / "printer" / "Ftpdir");
        fs::create_directories(m_dir / "printer" / "Database");
        m_sim.printers = {p};
        ASSERT_TRUE(m_sim.Start());
    }

    // Runs the printer selection in `mode`; `act` works the open dialog, which is
    // cancelled afterwards when still open. The dialog's result.
    int RunSelect(int mode, const std::function<void(CSelectPrinter&)>& act, CString* fetched = nullptr)
    {
        TestDriver::OnDialog(IDD_SELECT_PRINTER, [&](CDialog& d) {
            act(static_cast<CSelectPrinter&>(d));
            if (::IsWindow(d.GetSafeHwnd()) && d.IsWindowVisible())
                TestDriver::Click(&d, IDCANCEL);
        });
        CSelectPrinter select(nullptr);
        select.m_nMode = mode;
        select.m_strKeyboardPath = VafxWindowsPath((m_dir / "keyboard.db").string());
        const int result = (int)select.DoModal();
        if (fetched)
            *fetched = select.GetLocalFolder() + select.GetFileName();
        return result;
    }

    void MakeKeyboardDb(const char* marker)
    {
        fs::remove(m_dir / "keyboard.db");
        CppSQLite3DB db;
        db.open((m_dir / "keyboard.db").c_str());
        db.execDML("create table Keyboard (Layer INTEGER, Row INTEGER, Col INTEGER, IdCommand INTEGER);");
        db.execDML(CString("create table ") + marker + " (x);");
    }

    fs::path m_dir;
    PrinterSim m_sim;
    size_t m_boxes = 0;
};

TEST_F(PrinterTransfer, PortRowsFitTheKeyboardModel)
{
    struct Case {
        int model, ps2, com1;
        const char* after;
        bool changed;
    } cases[] = {
        {0, 1, 1, "2;4;", true},  {0, 2, 4, "2;4;", false}, {9, 1, 4, "2;4;", true},
        {2, 4, 1, "1;7;", true},  {2, 3, 7, "3;7;", false}, {4, 2, 6, "1;6;", true},
        {1, 1, 1, "1;1;", false}, {7, 3, 3, "3;3;", false},
    };
    for (const Case& c : cases) {
        const fs::path path = m_dir / ("fit" + std::to_string(c.model) + std::to_string(c.ps2) + ".db");
        MakePrinterDb(path, false, c.ps2, c.com1);
        CppSQLite3DB db;
        db.open(path.c_str());
        EXPECT_EQ(CSelectPrinter::FitPortRows(db, c.model) != FALSE, c.changed) << c.model << " " << c.ps2;
        db.close();
        EXPECT_EQ(PortRows(path), c.after) << c.model << " " << c.ps2;
    }
    CppSQLite3DB empty;
    empty.open((m_dir / "empty.db").c_str());
    EXPECT_THROW(CSelectPrinter::FitPortRows(empty, 0), CppSQLite3Exception);
}

TEST_F(PrinterTransfer, LanSearchListsThePrintersOfTheKeyboardModel)
{
    StartPrinter();
    for (int model : {0, 8}) {
        theApp.m_nKeyboardModel = model;
        int rows = -1;
        CString type;
        RunSelect(SELECT_PRINTER_FETCH_DATABASE, [&](CSelectPrinter& s) {
            SearchLan(s);
            rows = s.m_listPrinters.GetCount();
            if (rows > 0) {
                CString row;
                s.m_listPrinters.GetText(0, row);
                EXPECT_EQ(row, "99IEB000123");
                s.m_listPrinters.SetCurSel(0);
                s.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINTER_LIST, LBN_SELCHANGE),
                              (LPARAM)s.m_listPrinters.GetSafeHwnd());
                type = TestDriver::GetText(&s, IDC_PRINTER_TYPE);
            }
        });
        // Every answer to the registration query (sent three times) gives a row.
        EXPECT_EQ(rows, model == 0 ? 3 : 0) << model;
        if (model == 0) {
            EXPECT_FALSE(type.IsEmpty());
        }
    }
}

TEST_F(PrinterTransfer, TheTrialPrinterIsFoundByTheFirstModelAndServesItsCommandList)
{
    // The simulator as the README starts it; the keyboard selection's first choice.
    TrialPrinters trial;
    const fs::path folder = m_dir / "try";
    ASSERT_FALSE(trial.Start(folder.string()).empty()) << "the simulator did not start";
    theApp.m_nKeyboardModel = 0;
    std::vector<CString> rows;
    int drives = -1;
    CString fetched;
    const int result = RunSelect(SELECT_PRINTER_FETCH_COMMANDS, [&](CSelectPrinter& s) {
        drives = s.m_comboDrive.GetCount();
        SearchLan(s);
        for (int i = 0; i < s.m_listPrinters.GetCount(); ++i) {
            CString row;
            s.m_listPrinters.GetText(i, row);
            rows.push_back(row);
        }
        s.m_listPrinters.SetCurSel(0);
        TestDriver::Click(&s, IDOK);
    }, &fetched);
    EXPECT_EQ(drives, 1) << "the printer's drive";
    ASSERT_FALSE(rows.empty()) << "no printer found on the loopback";
    EXPECT_EQ(rows.front(), "DEMO-0001");
    EXPECT_EQ(result, IDOK) << (Shown().empty() ? "" : Shown().back().GetString());
    EXPECT_EQ(ReadAll(std::string(VafxHostPath(fetched))), ReadAll((folder / "printer" / "Database" / "Command.db").string()));
}

TEST_F(PrinterTransfer, KeyboardSentOverTheLanFitsThePrinterDatabaseOnlyWhenNeeded)
{
    StartPrinter();
    const fs::path printer = m_dir / "printer";
    MakePrinterDb(printer / "Database" / "Register.db", false, 1, 1);
    MakeKeyboardDb("first");
    auto send = [&]() {
        return RunSelect(SELECT_PRINTER_SEND_KEYBOARD, [&](CSelectPrinter& s) {
            EXPECT_EQ(s.m_checkIncludeProject.GetCheck(), BST_CHECKED);
            s.m_checkIncludeProject.SetCheck(BST_UNCHECKED);  // no project to send
            SearchLan(s);
            s.m_listPrinters.SetCurSel(0);
            TestDriver::Click(&s, IDOK);
        });
    };
    TestDriver::AnswerMessageBoxes({IDYES});
    ASSERT_EQ(send(), IDOK) << (Shown().empty() ? "" : Shown().back().GetString());
    EXPECT_EQ(ReadAll(printer / "Ftpdir" / "Keyboard.db"), ReadAll(m_dir / "keyboard.db"));
    ASSERT_TRUE(fs::exists(printer / "Ftpdir" / "Register.db"));
    EXPECT_EQ(PortRows(printer / "Ftpdir" / "Register.db"), "2;4;");

    // Rows already fitted: nothing goes back.
    fs::remove(printer / "Ftpdir" / "Register.db");
    fs::remove(printer / "Database" / "Register.db");
    MakePrinterDb(printer / "Database" / "Register.db", false, 2, 4);
    TestDriver::AnswerMessageBoxes({IDYES});
    ASSERT_EQ(send(), IDOK);
    EXPECT_FALSE(fs::exists(printer / "Ftpdir" / "Register.db"));

    // A printer file that is no database: the fitting is refused and the dialog stays.
    WriteAll(printer / "Database" / "Register.db", "not a database");
    TestDriver::AnswerMessageBoxes({IDYES, IDOK});
    EXPECT_EQ(send(), IDCANCEL);
    EXPECT_EQ(Shown().back(), LoadText(IDS_PRINTER_FILE_FAILED));
}

TEST_F(PrinterTransfer, KeyboardSentToADriveReplacesItsFileOnlyWithACheckedCopy)
{
    const fs::path usb = m_dir / "usb";
    WriteAll(m_dir / "drives.txt", "autodetect=no\nF=" + usb.string() + ";type=removable;serial=0801-0100;label=CASSA\n"
                                   "G=" + (m_dir / "other").string() + ";type=removable;serial=0D01-0100;label=ALTRA\n");
    fs::create_directories(m_dir / "other");
    MakePrinterDb(usb / "Database" / "Register.db", false, 1, 1);
    WriteAll(usb / "Database" / "Keyboard.db", "old keyboard");
    MakeKeyboardDb("sent");

    CString drives;
    TestDriver::AnswerMessageBoxes({IDYES});
    ASSERT_EQ(RunSelect(SELECT_PRINTER_SEND_KEYBOARD,
                        [&](CSelectPrinter& s) {
                            for (int i = 0; i < s.m_comboDrive.GetCount(); ++i) {
                                CString item;
                                s.m_comboDrive.GetLBText(i, item);
                                drives += item + ";";
                            }
                            TestDriver::Click(&s, IDOK);
                        }),
              IDOK);
    EXPECT_EQ(drives, "CASSA (F:);");  // the drive of another model is not offered
    // The drive's database holds the keyboard's tables and rows (written through SQLite).
    auto dump = [](const fs::path& db) { return RunCommand("sqlite3 '" + db.string() + "' .dump"); };
    EXPECT_EQ(dump(usb / "Database" / "Keyboard.db"), dump(m_dir / "keyboard.db"));
    EXPECT_NE(dump(m_dir / "keyboard.db"), "");
    EXPECT_EQ(PortRows(usb / "Database" / "Register.db"), "2;4;");

    // A keyboard file that fails its check leaves the drive's file as it was.
    const std::string before = ReadAll(usb / "Database" / "Keyboard.db");
    WriteAll(m_dir / "keyboard.db", "broken keyboard");
    TestDriver::AnswerMessageBoxes({IDYES, IDOK});
    EXPECT_EQ(RunSelect(SELECT_PRINTER_SEND_KEYBOARD, [&](CSelectPrinter& s) { TestDriver::Click(&s, IDOK); }),
              IDCANCEL);
    EXPECT_EQ(Shown().back(), LoadText(IDS_SAVE_FAILED));
    EXPECT_EQ(ReadAll(usb / "Database" / "Keyboard.db"), before);

    // Fetching gives a working copy in the work folder.
    CString fetched;
    ASSERT_EQ(RunSelect(SELECT_PRINTER_FETCH_DATABASE, [&](CSelectPrinter& s) { TestDriver::Click(&s, IDOK); },
                        &fetched),
              IDOK);
    EXPECT_TRUE(fetched.Right(8) == "_temp.db") << fetched.GetString();
    EXPECT_EQ(dump(std::string(VafxHostPath(fetched))), dump(usb / "Database" / "Register.db"));

    // No printer chosen.
    TestDriver::AnswerMessageBoxes({IDOK});
    theApp.m_nKeyboardModel = 6;
    EXPECT_EQ(RunSelect(SELECT_PRINTER_FETCH_DATABASE, [&](CSelectPrinter& s) { TestDriver::Click(&s, IDOK); }),
              IDCANCEL);
    EXPECT_EQ(Shown().back(), LoadText(IDS_NO_PRINTER));
}

TEST_F(PrinterTransfer, FoldersReachedThroughLinksServeTheDriveSendAndFetch)
{
    // The work folder and the drive's folder lie in a folder reached through a link, as a
    // home folder linked to another disk.
    fs::create_directories(m_dir / "disk" / "run");
    fs::permissions(m_dir / "disk" / "run", fs::perms::owner_all);
    fs::create_directory_symlink(m_dir / "disk", m_dir / "linked");
    ScopedEnv runtime("VORNEL_RUNTIME_DIR", (m_dir / "linked" / "run").string());
    const fs::path usb = m_dir / "linked" / "usb";
    WriteAll(m_dir / "drives.txt", "autodetect=no\nF=" + usb.string() + ";type=removable;serial=0801-0100;label=CASSA\n");
    MakePrinterDb(usb / "Database" / "Register.db", false, 1, 1);
    WriteAll(usb / "Database" / "Keyboard.db", "old keyboard");
    MakeKeyboardDb("sent");

    // The send fetches the printer's database into the work folder, fits its port rows and
    // sends it back with the keyboard.
    TestDriver::AnswerMessageBoxes({IDYES});
    ASSERT_EQ(RunSelect(SELECT_PRINTER_SEND_KEYBOARD, [&](CSelectPrinter& s) { TestDriver::Click(&s, IDOK); }), IDOK)
        << (Shown().empty() ? "" : Shown().back().GetString());
    auto dump = [](const fs::path& db) { return RunCommand("sqlite3 '" + db.string() + "' .dump"); };
    EXPECT_EQ(dump(usb / "Database" / "Keyboard.db"), dump(m_dir / "keyboard.db"));
    EXPECT_EQ(PortRows(usb / "Database" / "Register.db"), "2;4;");

    CString fetched;
    ASSERT_EQ(RunSelect(SELECT_PRINTER_FETCH_DATABASE, [&](CSelectPrinter& s) { TestDriver::Click(&s, IDOK); },
                        &fetched),
              IDOK);
    const std::string local = std::string(VafxHostPath(fetched));
    EXPECT_NE(local.find("/linked/run/"), std::string::npos) << local;
    EXPECT_EQ(dump(local), dump(usb / "Database" / "Register.db"));
    EXPECT_EQ(Shown().size(), 1u) << "the question before the send, nothing else";
}

TEST_F(PrinterTransfer, AKeyboardSentToAFullDriveNamesTheFullDisk)
{
    const fs::path usb = m_dir / "usb";
    WriteAll(m_dir / "drives.txt", "autodetect=no\nF=" + usb.string() + ";type=removable;serial=0801-0100;label=CASSA\n");
    MakePrinterDb(usb / "Database" / "Register.db", false, 1, 1);
    WriteAll(usb / "Database" / "Keyboard.db", "old keyboard");
    MakeKeyboardDb("sent");
    {
        CppSQLite3DB db;
        db.open((m_dir / "keyboard.db").c_str());
        db.execDML("create table Filler (x);");
        db.execDML("insert into Filler select randomblob(1000) from (with recursive n(i) as "
                   "(select 1 union all select i + 1 from n where i < 200) select i from n);");
    }
    TestDriver::AnswerMessageBoxes({IDYES, IDOK});
    {
        ScopedFileSizeLimit full(64 << 10);
        EXPECT_EQ(RunSelect(SELECT_PRINTER_SEND_KEYBOARD, [&](CSelectPrinter& s) { TestDriver::Click(&s, IDOK); }),
                  IDCANCEL);
    }
    const CString shown = Shown().back();
    EXPECT_EQ(shown.Find(LoadText(IDS_SAVE_FAILED)), 0) << shown.GetString();
    EXPECT_NE(shown.Find("Disco pieno"), -1) << shown.GetString();
    EXPECT_EQ(ReadAll(usb / "Database" / "Keyboard.db"), "old keyboard");
}

TEST_F(PrinterTransfer, DatabaseFetchedFromADriveAfterAKilledWriterIsTheLastCommittedOne)
{
    const fs::path usb = m_dir / "usb", drive = usb / "Database" / "Register.db";
    WriteAll(m_dir / "drives.txt", "autodetect=no\nF=" + usb.string() + ";type=removable;serial=0801-0100;label=CASSA\n");
    MakePrinterDb(drive, false, 1, 1);
    // A writer killed in the middle of its transaction: with a one-page cache its changes
    // spill into the file, and the journal beside it holds the pages they replaced.
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* raw = nullptr;
        if (sqlite3_open(drive.c_str(), &raw) != SQLITE_OK)
            _exit(2);
        sqlite3_exec(raw,
                     "PRAGMA cache_size = 1; BEGIN; update OptWorking set IdValue = 7 where Id in (9, 10); "
                     "create table Spill (x); insert into Spill with recursive n(i) as (select 1 union all "
                     "select i + 1 from n where i < 2000) select randomblob(1000) from n;",
                     nullptr, nullptr, nullptr);
        kill(getpid(), SIGKILL);
        _exit(3);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const fs::path journal = drive.string() + "-journal";
    ASSERT_TRUE(fs::exists(journal) && fs::file_size(journal) > 0);
    const std::string file = ReadAll(drive), pages = ReadAll(journal);

    CString fetched;
    ASSERT_EQ(RunSelect(SELECT_PRINTER_FETCH_DATABASE, [&](CSelectPrinter& s) { TestDriver::Click(&s, IDOK); },
                        &fetched),
              IDOK)
        << (Shown().empty() ? "" : Shown().back().GetString());
    const fs::path copy = std::string(VafxHostPath(fetched));
    EXPECT_TRUE(PassesIntegrityCheck(copy.c_str()));
    EXPECT_EQ(PortRows(copy), "1;1;");
    CppSQLite3DB db;
    db.open(copy.c_str());
    EXPECT_FALSE(db.tableExists("Spill"));
    db.close();
    // The drive's file and journal are only read.
    EXPECT_EQ(ReadAll(drive), file);
    EXPECT_EQ(ReadAll(journal), pages);

    // A file SQLite cannot read (a page size no database has) is named as not valid.
    fs::remove(journal);
    std::string damaged = file;
    damaged[16] = 0;
    damaged[17] = 3;
    WriteAll(drive, damaged);
    TestDriver::AnswerMessageBoxes({IDOK});
    EXPECT_EQ(RunSelect(SELECT_PRINTER_FETCH_DATABASE, [&](CSelectPrinter& s) { TestDriver::Click(&s, IDOK); }),
              IDCANCEL);
    CString invalid;
    invalid.Format(LoadText(IDS_NOT_VALID_DATABASE), "Register.db");
    EXPECT_EQ(Shown().back(), invalid);
}

TEST_F(PrinterTransfer, OptionsAcceptOnlyAValidPrinterDatabaseAndKeepThePreviousOne)
{
    const fs::path good = m_dir / "good.db", refused = m_dir / "refused.db", text = m_dir / "text.db";
    MakePrinterDb(good);
    MakePrinterDb(refused, true);
    WriteAll(text, "just some text, no database at all");

    struct Step {
        fs::path file;
        UINT message;        // 0: accepted
        const char* name;    // the name shown afterwards
        bool useChecked;     // the "Use Printer Database" box afterwards
    };
    auto run = [&](bool useBefore, const std::vector<Step>& steps) {
        theApp.m_bUsePrinterDatabase = useBefore;
        COptionsDialog options(nullptr);
        TestDriver::OnDialog(IDD_OPTIONS, [&](CDialog& d) {
            for (const Step& s : steps) {
                const size_t before = Shown().size();
                TestDriver::AnswerFileDialogs({s.file.c_str()});
                if (s.message)
                    TestDriver::AnswerMessageBoxes({IDOK});
                TestDriver::Click(&d, IDC_DATABASE_ON_DISK);
                if (s.message) {
                    ASSERT_EQ(Shown().size(), before + 1);
                    CString expected;
                    expected.Format(LoadText(s.message), s.file.filename().c_str());
                    EXPECT_EQ(Shown().back(), expected);
                } else {
                    EXPECT_EQ(Shown().size(), before);
                }
                EXPECT_EQ(TestDriver::GetText(&d, IDC_DATABASE_NAME), s.name) << s.file;
                EXPECT_EQ(static_cast<COptionsDialog&>(d).m_checkUseDatabase.GetCheck() == BST_CHECKED,
                          s.useChecked);
            }
            TestDriver::Click(&d, IDOK);
        });
        return options.DoModal();
    };

    // Refused with no database before: the connection closes and the option goes off.
    ASSERT_EQ(run(true, {{refused, IDS_NOT_VALID_DATABASE, "", false}}), IDOK);
    EXPECT_EQ(theApp.m_bUsePrinterDatabase, 0);
    EXPECT_TRUE(theApp.m_strPrinterDatabasePath.IsEmpty());
    EXPECT_THROW(theApp.m_printerDatabase.execScalar("select count(*) from OptWorking;"), CppSQLite3Exception);

    // Accepted, then a text file and a refused database: the accepted one stays in use.
    ASSERT_EQ(run(true, {{good, 0, "good.db", true},
                         {text, IDS_NOT_SQLITE, "good.db", true},
                         {refused, IDS_NOT_VALID_DATABASE, "good.db", true}}),
              IDOK);
    EXPECT_EQ(theApp.m_bUsePrinterDatabase, 1);
    EXPECT_EQ(VafxHostPath(theApp.m_strPrinterDatabasePath), good.string());
    // The connection is back on the accepted file, not on the refused one.
    EXPECT_EQ(COptionsDialog::ValidatePrinterDatabase(), 5);
}

TEST_F(PrinterTransfer, OptionsKeyBackgroundFromAColourOrABitmapFile)
{
    // A uniform background: the colour dialog starts on its colour.
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        theApp.m_defaultKeyBackground.DeleteObject();
        theApp.m_defaultKeyBackground.CreateBitmap(165, 165, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&theApp.m_defaultKeyBackground);
        dc.FillSolidRect(0, 0, 165, 165, RGB(10, 20, 30));
        dc.SelectObject(old);
    }
    theApp.m_bBackgroundIsPicture = 1;
    const fs::path picture = m_dir / "Face.BmP", wrong = m_dir / "face.bmp.txt";
    {
        CBitmap b;
        std::vector<uint32_t> pixels(8 * 8, 0x00FF0000u);
        std::fill(pixels.begin() + 32, pixels.end(), 0x000000FFu);  // two colours
        b.CreateBitmap(8, 8, 1, 32, pixels.data());
        ASSERT_TRUE(SaveBitmapFile(b, picture.c_str()));
    }
    fs::copy_file(picture, wrong);

    auto run = [&](const std::function<void(CDialog&)>& act) {
        COptionsDialog options(nullptr);
        TestDriver::OnDialog(IDD_OPTIONS, [&](CDialog& d) {
            act(d);
            TestDriver::Click(&d, IDOK);
        });
        return options.DoModal();
    };
    ASSERT_EQ(run([](CDialog& d) {
                  TestDriver::AnswerColorDialogs({RGB(200, 100, 50)});
                  TestDriver::Click(&d, IDC_KEY_COLOR);
              }),
              IDOK);
    ASSERT_FALSE(TestDriver::ColorDialogs().empty());
    EXPECT_EQ(TestDriver::ColorDialogs().back().initial, RGB(10, 20, 30));
    EXPECT_TRUE(TestDriver::ColorDialogs().back().flags & CC_FULLOPEN);
    COLORREF colour = 0;
    EXPECT_TRUE(IsUniformBitmap(theApp.m_defaultKeyBackground, colour));
    EXPECT_EQ(colour, RGB(200, 100, 50));
    EXPECT_EQ(theApp.m_bBackgroundIsPicture, 0);

    // Another ending is refused; any case of ".bmp" is taken and stretched over the key.
    ASSERT_EQ(run([&](CDialog& d) {
                  TestDriver::AnswerFileDialogs({wrong.c_str(), picture.c_str()});
                  TestDriver::AnswerMessageBoxes({IDOK});
                  TestDriver::Click(&d, IDC_KEY_IMAGE);
                  TestDriver::Click(&d, IDC_KEY_IMAGE);
              }),
              IDOK);
    CString refused;
    refused.Format(LoadText(IDS_NOT_BMP), "face.bmp.txt");
    EXPECT_EQ(Shown().back(), refused);
    EXPECT_EQ(theApp.m_bBackgroundIsPicture, 1);
    EXPECT_FALSE(IsUniformBitmap(theApp.m_defaultKeyBackground, colour));
    BITMAP bm = {};
    theApp.m_defaultKeyBackground.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 165);

    // Picture background: the colour dialog starts on white.
    run([](CDialog& d) {
        TestDriver::AnswerColorDialogs({CLR_NONE});
        TestDriver::Click(&d, IDC_KEY_COLOR);
    });
    EXPECT_EQ(TestDriver::ColorDialogs().back().initial, RGB(255, 255, 255));
}

// The README's keyboard on the trial printer: a new project can send its keyboard only once a
// command list is open; sent with its project over the LAN, the printer takes the keyboard and
// keeps the project beside its database, and opening that project from the printer's drive
// gives the keyboard back.
TEST_F(Project, KeyboardSentToTheTrialPrinterIsReadBackFromItsProject)
{
    TrialPrinters trial;
    const fs::path folder = fs::path(m_dir) / "try";
    ASSERT_FALSE(trial.Start(folder.string()).empty()) << "the simulator did not start";
    WriteAll(fs::path(m_dir) / "registry.ini",
             "[SOFTWARE\\Vornel\\PrinterLink]\nFtpUser=sz:Vornel\nFtpPassword=sz:VuviDova\n");
    ScopedEnv registry("VORNEL_REGISTRY", m_dir + "/registry.ini");
    const fs::path database = folder / "printer" / "Database";
    auto onDemo = [](bool ok) {
        TestDriver::OnDialog(IDD_SELECT_PRINTER, [ok](CDialog& d) {
            auto& s = static_cast<CSelectPrinter&>(d);
            SearchLan(s);
            s.m_listPrinters.SetCurSel(s.m_listPrinters.FindStringExact(-1, "DEMO-0001"));
            TestDriver::Click(&s, ok ? IDOK : IDCANCEL);
            if (::IsWindow(d.GetSafeHwnd()) && d.IsWindowVisible())
                TestDriver::Click(&d, IDCANCEL);  // the exchange failed
        });
    };
    RunWindow([&](CPlankorDlg& dlg) {
        CreateProject(dlg, m_dir + "/shop.prj", 0);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_SAVE_KEYBOARD_PRINTER)->IsWindowEnabled());
        onDemo(true);
        TestDriver::Click(&dlg, IDC_COMMANDS_PRINTER);
        ASSERT_TRUE(dlg.GetDlgItem(IDC_SAVE_KEYBOARD_PRINTER)->IsWindowEnabled());
        dlg.m_keyboardDb.execDML("insert or replace into Keyboard values (0, 1, 1, 5, 0);");

        // The project takes time, the printer's keys go: both answered Yes; then "saved".
        onDemo(true);
        TestDriver::AnswerMessageBoxes({IDYES, IDYES, IDOK});
        TestDriver::Click(&dlg, IDC_SAVE_KEYBOARD_PRINTER);
        ASSERT_EQ(TestDriver::MessageBoxes().back().text, LoadText(IDS_SAVED_ON_PRINTER));
        EXPECT_TRUE(TestDriver::PumpUntil([&] { return fs::exists(database / "Keyboard.db"); }))
            << "the printer took the keyboard";
        ASSERT_TRUE(fs::exists(database / "default.prj"));

        // A fresh project, then the printer's project opened from its drive: the keyboard
        // first, then the file.
        if (dlg.m_bModified)
            TestDriver::AnswerMessageBoxes({IDNO});  // not saved
        CreateProject(dlg, m_dir + "/other.prj", 0);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_SAVE_KEYBOARD_PRINTER)->IsWindowEnabled());
        if (dlg.m_bModified)
            TestDriver::AnswerMessageBoxes({IDNO});
        plankor_test::ChooseModel(0);
        TestDriver::AnswerFileDialogs({"F:\\Database\\default.prj"});
        TestDriver::Click(&dlg, IDC_OPEN_PROJECT);
        EXPECT_EQ(KeyboardValue(dlg, "IdCommand", 0, 1, 1), "5");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_SAVE_KEYBOARD_PRINTER)->IsWindowEnabled());
    });
}

TEST_F(PrinterTransfer, OptionsOkAgainAndAgainLeavesNoDrawingObjectBehind)
{
    // The key background is copied into the dialog, into its preview and back at each OK;
    // a colour chosen on the way makes a new one. The last copy stays with the program
    // (and is deleted when the process ends: a leak check sees it otherwise).
    theApp.m_defaultKeyBackground.DeleteObject();
    theApp.m_defaultKeyBackground.CreateBitmap(165, 165, 1, 32, nullptr);
    theApp.m_bBackgroundIsPicture = 1;
    auto accept = [](bool pickColour) {
        COptionsDialog options(nullptr);
        TestDriver::OnDialog(IDD_OPTIONS, [pickColour](CDialog& d) {
            if (pickColour) {
                TestDriver::AnswerColorDialogs({RGB(200, 100, 50)});
                TestDriver::Click(&d, IDC_KEY_COLOR);
            }
            TestDriver::Click(&d, IDOK);
        });
        return options.DoModal();
    };
    ASSERT_EQ(accept(true), IDOK);
    const DWORD live = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    EXPECT_GT(live, 0u);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(accept(i % 2 == 1), IDOK) << "OK " << i;
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), live);
    BITMAP bm = {};
    ASSERT_TRUE(theApp.m_defaultKeyBackground.GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, 165);
}

} // namespace
