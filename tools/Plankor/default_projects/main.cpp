// plankor_default_projects OUTDIR COMMANDS_DIR PC_PICTURE: writes the keyboard designer's
// default projects, OUTDIR/Modello0/default.prj to OUTDIR/Modello9/default.prj.
//
// Models 0-8 are made as a person makes a project: a new project of the model (its picture
// and structure template, and on the touch keyboard the panel keys' faces), the shipped
// command list of its kind imported (which makes the keyboard database from the model's
// template), and the project saved. The 102-key keyboard has no layout: its project is the
// keyboard picture and an empty keyboard database of the short form, opened with the
// structure check off.
#include "stdafx.h"

#include "Plankor.h"
#include "PlankorDlg.h"
#include "ProjectArchive.h"
#include "ui/wnd/testhooks.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Nothing may ask or complain while the projects are made: a message box fails the run.
bool g_boxShown = false;

bool RefuseBox(const vafx::MessageBoxRequest& request, int& result)
{
    std::fprintf(stderr, "plankor_default_projects: message \"%s\"\n", (LPCTSTR)request.text);
    g_boxShown = true;
    result = IDCANCEL;
    return true;
}

bool MakeModelProject(CPlankorDlg& dlg, int model, const fs::path& target, const fs::path& commands)
{
    theApp.m_nKeyboardModel = model;
    dlg.m_bStatisticsOnFifthPanel = 0;  // the fifth panel is an ordinary panel
    dlg.StartNewProject(VafxWindowsPath(target.string()), "default.prj");
    bool ok = !dlg.m_strStructureCopyPath.IsEmpty() && !g_boxShown;
    ok = ok && dlg.ImportCommandDatabase(VafxWindowsPath(commands.string()), commands.filename().c_str(), 1) == 1;
    if (ok)
        dlg.CompleteCommandImport();
    return ok && dlg.SaveProject(0) == 1 && !g_boxShown;
}

bool MakePcKeyboardProject(const fs::path& target, const fs::path& picture, const fs::path& scratch)
{
    const fs::path keyboard = scratch / "Keyboard.db";
    fs::remove(keyboard);
    {
        CppSQLite3DB db;
        db.open(keyboard.c_str());
        db.execDML("CREATE TABLE Keyboard (Layer INTEGER, Row INTEGER, Col INTEGER, IdCommand INTEGER, "
                   "Parameter INTEGER, PRIMARY KEY(Layer, Row, Col))");
    }
    ZipWriter zip(VafxWindowsPath(target.string()));
    const bool ok = zip.IsOpen() && zip.Add(VafxWindowsPath(picture.string()), "Tastiera.bmp") &&
                    zip.Add(VafxWindowsPath(keyboard.string()), "Keyboard.db");
    return zip.Close() && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: plankor_default_projects OUTDIR COMMANDS_DIR PC_PICTURE\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    const fs::path commands = fs::absolute(argv[2]);
    const fs::path picture = fs::absolute(argv[3]);

    // A private documents folder (the work folder lies below it) and lock folder, so that
    // neither a running designer nor the user's own work folder is touched.
    char pattern[] = "/tmp/plankor-default-XXXXXX";
    const char* scratchName = mkdtemp(pattern);
    if (!scratchName) {
        std::perror("plankor_default_projects");
        return 1;
    }
    const fs::path scratch = scratchName;
    fs::create_directories(scratch / "Documents");
    setenv("HOME", scratch.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("VORNEL_RUNTIME_DIR", scratch.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    vafx::SetMessageBoxHook(RefuseBox);
    theApp.SetThreadLanguage();

    int failed = 0;
    // One main window makes every project, as one designer makes one project after another
    // (a second window would end the process: one designer runs at a time).
    CPlankorDlg dlg(nullptr);
    if (!dlg.Create(IDD_PLANKOR_DIALOG)) {
        std::fprintf(stderr, "plankor_default_projects: no main window\n");
        return 1;
    }
    theApp.m_pMainWnd = &dlg;
    try {
        for (int model = 0; model <= 9; ++model) {
            const fs::path target = out / ("Modello" + std::to_string(model)) / "default.prj";
            fs::create_directories(target.parent_path());
            fs::remove(target);
            const bool ok = model == 9 ? MakePcKeyboardProject(target, picture, scratch)
                                       : MakeModelProject(dlg, model, target,
                                                          commands / (model == 7 ? "Comandi_Touch.db"
                                                                                 : "Comandi_Standard.db"));
            if (!ok) {
                std::fprintf(stderr, "plankor_default_projects: the project of model %d could not be made\n",
                             model);
                fs::remove(target);
                failed = 1;
                break;
            }
        }
    } catch (CppSQLite3Exception& e) {
        std::fprintf(stderr, "plankor_default_projects: %s\n", e.errorMessage());
        failed = 1;
    } catch (std::exception& e) {
        std::fprintf(stderr, "plankor_default_projects: %s\n", e.what());
        failed = 1;
    }
    dlg.KillTimer(3);
    dlg.m_structureDb.close();
    dlg.m_keyboardDb.close();
    dlg.m_commandDb.close();
    dlg.DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return failed;
}
