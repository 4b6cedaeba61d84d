// What the main-road tests share: the program's Temp and DefaultProject folders held
// for one test at a time (tests run as parallel processes of one program), a scratch
// folder, copies of the default database, the model dialog answered with a model,
// and the main window run with an action.
#pragma once

#include "stdafx.h"

#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "PrinterExchange.h"
#include "ProductTargetFunctions.h"
#include "SelectPrinterDialog.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>
#include <sys/file.h>
#include <unistd.h>

namespace browsetest {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteAll(const fs::path& p, const std::string& data)
{
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(data.data(), (std::streamsize)data.size());
}

inline void Exec(const fs::path& db, const char* sql)
{
    CppSQLite3DB c;
    c.open(db.c_str());
    c.execDML(sql);
}

// The text of string id in the calling thread's language.
inline CString Str(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The lines of a list box.
inline std::vector<CString> Lines(CListBox& list)
{
    std::vector<CString> lines;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString t;
        list.GetText(i, t);
        lines.push_back(t);
    }
    return lines;
}

// The Ids of the listed elements, in list order.
inline std::vector<CString> Ids(const CHaldurArmDlg& dlg)
{
    std::vector<CString> ids;
    for (int i = 0; i < dlg.m_pElementIds.Loaded(); ++i)
        ids.push_back(dlg.m_pElementIds[i]);
    return ids;
}

// Small tables for the exports: Customer (2 rows), Plu (pluRows rows) and _Boolean (1 row).
inline void MakeExportTables(const fs::path& p, int pluRows)
{
    CppSQLite3DB db;
    db.open(p.c_str());
    db.execDML("create table Customer (Id INTEGER, Description VARCHAR(20));");
    db.execDML("insert into Customer values (1, 'abc'), (12, 'hello world');");
    db.execDML("create table Plu (Id INTEGER, Description VARCHAR(20), IdTax2 INTEGER);");
    CString sql;
    sql.Format("with recursive n(i) as (select 1 union all select i + 1 from n where i < %d) "
               "insert into Plu select i, 'plu ' || i, 1 from n;",
               pluRows);
    db.execDML(sql);
    db.execDML("create table _Boolean (Id INTEGER, Description VARCHAR(5));");
    db.execDML("insert into _Boolean values (0, 'No');");
}

class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.SetThreadLanguage();
        m_program = std::string(VafxHostPath(GetProgramDirectory()));
        m_lock = ::open((m_program / "Temp.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(m_lock, 0);
        ASSERT_EQ(::flock(m_lock, LOCK_EX), 0);
        m_temp = TempFolder();
        fs::remove_all(m_temp);
        fs::create_directories(m_program / "DefaultProject");
        fs::copy_file(HALDUR_DEFAULT_DB, m_program / "DefaultProject" / "default.db",
                      fs::copy_options::overwrite_existing);
        m_dir = MakeTestFolder("vornel-browse");
        ASSERT_FALSE(m_dir.empty());
        UseModel("0101-0100");
    }

    void TearDown() override
    {
        fs::remove_all(m_temp);
        fs::remove_all(m_program / "DefaultProject");
        fs::remove_all(m_dir);
        ::flock(m_lock, LOCK_UN);
        ::close(m_lock);
    }

    // The editor's Temp folder for the current runtime folder.
    static fs::path TempFolder() { return fs::path(std::string(VafxHostPath(GetTempFolderPath()))).parent_path(); }

    // Every model dialog from now on takes the model of this product code.
    void UseModel(const char* code)
    {
        CProductTargetFunctions f;
        CString name;
        ASSERT_TRUE(f.GetModelName(code, "", &name));
        m_model = name;
        TestDriver::OnEveryDialog(IDD_SELECT_PRINTER, [this](CDialog& d) {
            auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_SELECTPRINTER_MODELS));
            combo->SetCurSel(combo->FindStringExact(-1, m_model));
            TestDriver::Click(&d, IDOK);
        });
    }

    // A copy of the default database in the scratch folder, with `sql` run on it.
    fs::path DefaultCopy(const char* name, const char* sql = nullptr)
    {
        const fs::path p = m_dir / name;
        fs::copy_file(HALDUR_DEFAULT_DB, p, fs::copy_options::overwrite_existing);
        if (sql)
            Exec(p, sql);
        return p;
    }

    // Runs the main window with `action` inside it; the window is ended afterwards.
    void RunMainWindow(const std::function<void(CHaldurArmDlg&)>& action)
    {
        ASSERT_TRUE(UseNewRuntimeFolder());  // each window takes its own single-instance lock
        m_temp = TempFolder();               // and has its own working folder
        TestDriver::OnDialog(IDD_HALDURARM_DIALOG, [&](CDialog& d) {
            auto& dlg = static_cast<CHaldurArmDlg&>(d);
            action(dlg);
            Settle(dlg);
            dlg.m_bModified = 0;
            // A worker's last steps come after its frame: the window's own close waits for them.
            dlg.WaitForWorkers();
            dlg.EndDialog(IDOK);
        });
        CHaldurArmDlg dlg;
        dlg.DoModal();
    }

    // The window works on `db` directly, as after an open, with both exports usable and
    // these lines in the category list.
    static void PrepareExports(CHaldurArmDlg& dlg, const fs::path& db, std::initializer_list<const char*> categories)
    {
        dlg.m_db.open(db.c_str());
        dlg.m_strSaveAsName = "shop";
        for (const char* c : categories)
            dlg.m_lbCategories.AddString(c);
        dlg.m_btnExportCategory.EnableWindow(TRUE);
        dlg.m_btnExportDatabase.EnableWindow(TRUE);
    }

    // Opens `file` through the disk way.
    static void OpenFromDisk(CHaldurArmDlg& dlg, const fs::path& file)
    {
        TestDriver::AnswerFileDialogs({file.c_str()});
        TestDriver::Click(&dlg, IDC_OPEN_DISK);
    }

    // Whether a loader holds the window's lock (a load is under way).
    static bool LoaderHoldsLock(CHaldurArmDlg& dlg)
    {
        if (dlg.m_lock.Lock(0)) {
            dlg.m_lock.Unlock();
            return false;
        }
        return true;
    }

    // Starts the load of the selected category and waits for its end: the loader takes
    // the lock before its first call into the window, and frees it at its very end.
    static void LoadCategory(CHaldurArmDlg& dlg)
    {
        dlg.OnSelectCategory();
        for (int i = 0; i < 5000 && !LoaderHoldsLock(dlg); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return !LoaderHoldsLock(dlg); }, 30000));
        TestDriver::Pump(10);
    }

    // Waits until no worker of the window runs: a job may start a load as it ends, and the
    // window must outlive every worker that calls into it.
    static void Settle(CHaldurArmDlg& dlg)
    {
        auto idle = [&] { return !dlg.IsLongOperationRunning() && !LoaderHoldsLock(dlg); };
        for (int quiet = 0; quiet < 3;) {
            ASSERT_TRUE(TestDriver::PumpUntil(idle, 30000));
            TestDriver::Pump(10);
            quiet = idle() ? quiet + 1 : 0;
        }
    }

    // Selects the category with this text and waits for its load to end.
    static void SelectCategory(CHaldurArmDlg& dlg, const CString& text)
    {
        const int index = dlg.m_lbCategories.FindStringExact(-1, text);
        ASSERT_GE(index, 0) << text.GetString();
        dlg.m_lbCategories.SetCurSel(index);
        LoadCategory(dlg);
    }

    fs::path m_program, m_temp, m_dir;
    CString m_model;
    int m_lock = -1;
};

} // namespace browsetest
