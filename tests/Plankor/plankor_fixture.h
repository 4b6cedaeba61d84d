// What the designer's project and key-function tests share: a private documents folder with
// the work folder below it, the main window run with an action, projects made on a model,
// command databases, and shell helpers to look at what the program wrote.
#pragma once

#include "stdafx.h"

#include "KeyFaceValue.h"
#include "KeyboardSelect.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "ProgramStart.h"
#include "ProjectSupport.h"
#include "testing/command.h"
#include "testing/tempdir.h"
#include "testing/testdriver.h"
#include "ui/wnd/wndimpl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace plankor_test {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline CString Win(const std::string& hostPath)
{
    return VafxWindowsPath(hostPath);
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Chooses entry `entry` of combo box `id` as a person does: the dialog hears the change.
inline void SelectEntry(CDialog& d, int id, int entry)
{
    CComboBox* combo = static_cast<CComboBox*>(d.GetDlgItem(id));
    combo->SetCurSel(entry);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo->GetSafeHwnd());
}

const unsigned kStandardCommands = 0x01010000;
const unsigned kTouchCommands = 0x05020000;

// A command database: both tables with the commands the tests use. `extra` runs after.
inline void MakeCommandDb(const std::string& path, unsigned version, const char* extra = nullptr)
{
    CppSQLite3DB db;
    db.open(path.c_str());
    for (const char* table : {"NormalRun", "Programming"}) {
        db.execDML((std::string("CREATE TABLE ") + table +
                    " (Id INTEGER, OrderNr INTEGER, Description VARCHAR(22), Label VARCHAR(22), MinPar INTEGER, "
                    "MaxPar INTEGER, Constr INTEGER);")
                       .c_str());
        const char* rows[] = {
            "0, 1, 'Nessuna', '', 0, 0, 0",          "2, 2, 'Cursore', 'Cur', 0, 0, 0",
            "5, 3, 'Contanti', 'Cont', 0, 0, 0",     "13, 4, 'Carattere', 'Car', 48, 58, 0",
            "16, 5, 'Lettera', 'Let', 32, 255, 0",   "119, 6, 'Rapporto Venduto', 'RV', 0, 1, 0",
            "43, 7, 'Operatore', 'Op', 0, 99, 0",    "140, 8, 'Pannello 3', 'P3', 0, 0, 0",
        };
        for (const char* row : rows)
            db.execDML((std::string("insert into ") + table + " values (" + row + ");").c_str());
        if (std::string(table) == "Programming")
            db.execDML("insert into Programming values (150, 9, 'Calcolatrice', 'CALC', 0, 0, 0);");
    }
    db.execDML(("PRAGMA user_version = " + std::to_string((int)version) + ";").c_str());
    if (extra)
        db.execDML(extra);
}

// The designer run for a user whose home is `home` (its Documents folder made already), with
// its single-instance lock and its work folder in `runtime`: the environment set, the thread's
// language chosen and the work folder made. Gives the work folder.
inline std::string UseHomeFolder(const std::string& home, const std::string& runtime)
{
    setenv("VORNEL_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    theApp.SetThreadLanguage();
    CString work;
    GetWorkFolder(work, TRUE);
    return VafxHostPath(work);
}

// The keyboard selection answers with `model`.
inline void ChooseModel(int model)
{
    TestDriver::OnDialog(IDD_KEYBOARD_SELECT, [model](CDialog& d) {
        auto& select = static_cast<CKeyboardSelect&>(d);
        for (int i = 0; i < select.m_comboModel.GetCount(); ++i)
            if ((int)select.m_comboModel.GetItemData(i) == model)
                select.m_comboModel.SetCurSel(i);
        TestDriver::Click(&d, IDOK);
    });
}

class Project : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("plankor-project");
        ASSERT_FALSE(m_dir.empty());
        ASSERT_EQ(mkdir((m_dir + "/Documents").c_str(), 0700), 0);
        m_work = UseHomeFolder(m_dir, m_dir);
    }
    void TearDown() override { (void)system(("rm -rf '" + m_dir + "'").c_str()); }

    // Runs the main window as the program runs it (its close ends the union and print
    // windows still open) with `action` inside it.
    void RunWindow(std::function<void(CPlankorDlg&)> action)
    {
        TestDriver::OnDialog(IDD_PLANKOR_DIALOG, [&](CDialog& d) {
            action(static_cast<CPlankorDlg&>(d));
            d.EndDialog(IDCANCEL);
        });
        RunMainDialog(&theApp, std::make_unique<CPlankorDlg>());
    }

    // Create New Project at `path` on `model` (touch: statistics answered No).
    void CreateProject(CPlankorDlg& dlg, const std::string& path, int model)
    {
        TestDriver::AnswerFileDialogs({path.c_str()});
        ChooseModel(model);
        if (model == 7)
            TestDriver::AnswerMessageBoxes({IDNO});
        dlg.OnCreateNewProject();
    }

    // Creates and saves projects `first` and `second`; the second stays open, with changes.
    void SaveTwoProjects(CPlankorDlg& dlg, const std::string& first, const std::string& second)
    {
        for (const std::string* path : {&first, &second}) {
            CreateProject(dlg, *path, 0);
            TestDriver::AnswerMessageBoxes({IDOK});
            dlg.OnSaveProject();
        }
        dlg.m_bModified = 1;
    }

    void ImportCommands(CPlankorDlg& dlg, unsigned version)
    {
        const std::string db = m_dir + "/commands.db";
        std::remove(db.c_str());
        MakeCommandDb(db, version);
        ASSERT_EQ(dlg.ImportCommandDatabase(db.c_str(), "commands.db", 1), 1);
        dlg.CompleteCommandImport();
    }

    // Gives key n a face: a text layer and a background, and its three bitmaps.
    void FaceKey(CPlankorDlg& dlg, int n, const CString& text)
    {
        KeyFaceTextLayer layer;
        layer.font.lfHeight = -40;
        strcpy(layer.font.lfFaceName, "Arial");
        layer.text = text;
        CString sql;
        sql.Format("update Tasti set Esistenza = 1, Valore1 = %s, Valore4 = '0_13160660' where Numero = %d;",
                   (LPCTSTR)SqlQuoted(FormatTextLayerValue(layer)), n);
        dlg.m_structureDb.execDML(sql);
        for (const char* prefix : {"Sfondo", "Tasto_", "Testo1_"}) {
            CBitmap b;
            std::vector<uint32_t> pixels(16 * 8, 0x00102030u + (uint32_t)n);
            b.CreateBitmap(16, 8, 1, 32, pixels.data());
            ASSERT_TRUE(SaveBitmapFile(b, (m_work + "/" + prefix + std::to_string(n) + ".bmp").c_str()));
        }
    }

    // The Tasti value `column` of key n, empty when the key has no row.
    static CString TastiValue(CPlankorDlg& dlg, const char* column, int n)
    {
        CString sql;
        sql.Format("select %s from Tasti where Numero = %d;", column, n);
        CppSQLite3Query q = dlg.m_structureDb.execQuery(sql);
        return q.eof() ? CString() : CString(q.getStringField(0));
    }

    // The Keyboard value `column` of a cell on a layer, "<none>" when the cell has no row.
    static std::string KeyboardValue(CPlankorDlg& dlg, const char* column, int layer, int row, int col)
    {
        CString sql;
        sql.Format("select %s from Keyboard where Layer = %d and Row = %d and Col = %d;", column, layer, row, col);
        CppSQLite3Query q = dlg.m_keyboardDb.execQuery(sql);
        return q.eof() ? std::string("<none>") : std::string(q.getStringField(0));
    }

    std::string Members(const std::string& archive) { return RunCommand("unzip -Z1 '" + archive + "'"); }
    std::string Dump(const CString& db) { return RunCommand("sqlite3 '" + VafxHostPath(db) + "' .dump"); }

    std::string m_dir;
    std::string m_work;
};
} // namespace plankor_test
