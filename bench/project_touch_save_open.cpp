// project-touch-save-open: a touch keyboard project with every key faced (the background, the
// face, three text layers and a symbol each, five panel pictures and the three databases)
// saved with the main window's Save command (packed, copied beside the project file and
// renamed over it) and opened again with its Open command (the copy, the checks of its
// databases, the members unpacked, the working copies, the grid drawn again), against zip
// and unzip on the same files.
#include "stdafx.h"

#include "Plankor.h"
#include "PlankorDlg.h"
#include "ProjectArchive.h"
#include "ProjectSupport.h"
#include "bench_window.h"
#include "plankor_fixture.h"  // the designer's tests' setting up and command database

#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const int kTouchModel = 7;

// A 24-bit bitmap file: a plain face with a few strokes, as a key face looks.
void WriteBitmap(const std::string& path, int w, int h, unsigned seed)
{
    const int stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> bits((size_t)stride * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &bits[(size_t)y * stride + x * 3];
            const bool stroke = ((x * 7 + y * 3 + seed) % 29) < 3 && y > h / 4 && y < 3 * h / 4;
            p[0] = stroke ? 0 : (unsigned char)(200 + seed % 50);
            p[1] = stroke ? 0 : (unsigned char)(208 - y % 8);
            p[2] = stroke ? 0 : 212;
        }
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&](int at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = (unsigned char)(v >> (8 * i));
    };
    put32(2, 54 + (unsigned)bits.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (unsigned)w);
    put32(22, (unsigned)h);
    header[26] = 1;
    header[28] = 24;
    put32(34, (unsigned)bits.size());
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)header, sizeof header);
    out.write((const char*)bits.data(), (std::streamsize)bits.size());
}

// Every message box since `before` was answered as the bench expected.
void CheckAnswered(size_t before, size_t expected, const char* what)
{
    const auto& boxes = TestDriver::MessageBoxes();
    for (size_t i = before; i < boxes.size(); ++i)
        if (!boxes[i].answered || i - before >= expected)
            bench::Fail(std::string(what) + ": the window reported: " + (const char*)boxes[i].text);
    bench::Check(boxes.size() - before == expected && TestDriver::PendingMessageBoxAnswers() == 0,
                 std::string(what) + ": its message");
}

// The main window with a new touch project at `project`, its commands imported and every
// key faced; `measure` runs inside the window, which closes after it.
void WithProject(const std::string& home, const std::string& project,
                 const std::function<void(CPlankorDlg&, const std::string& work)>& measure)
{
    bench::PrivateFolder(home + "/Documents");
    bench::PrivateFolder(home + "/run");
    const std::string work = plankor_test::UseHomeFolder(home, home + "/run");

    CPlankorDlg dlg;
    TestDriver::OnDialog(IDD_PLANKOR_DIALOG, [&](CDialog& d) {
        auto& window = static_cast<CPlankorDlg&>(d);
        size_t boxes = TestDriver::MessageBoxes().size();
        TestDriver::AnswerFileDialogs({project.c_str()});
        plankor_test::ChooseModel(kTouchModel);
        TestDriver::AnswerMessageBoxes({IDNO});  // no statistics panel
        window.OnCreateNewProject();
        CheckAnswered(boxes, 1, "Create New Project");

        const std::string commands = home + "/commands.db";
        plankor_test::MakeCommandDb(commands, plankor_test::kTouchCommands);
        bench::Check(window.ImportCommandDatabase(commands.c_str(), "commands.db", 1) == 1, "the command import");
        window.CompleteCommandImport();

        std::vector<int> keys;
        {
            CppSQLite3Query q = window.m_structureDb.execQuery("select Numero from Tasti order by Numero;");
            for (; !q.eof(); q.nextRow())
                keys.push_back(q.getIntField(0));
        }
        bench::Check(!keys.empty(), "the project's keys");
        window.m_structureDb.execDML("begin;");
        for (int n : keys) {
            const std::string value = "'1_0_0_-36_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_1_Key " + std::to_string(n) + "'";
            window.m_structureDb.execDML(("update Tasti set Esistenza = 1, Valore1 = " + value + ", Valore2 = " +
                                          value + ", Valore3 = " + value +
                                          ", Valore4 = '0_13160660', Valore5 = '4_4' where Numero = " +
                                          std::to_string(n) + ";")
                                             .c_str());
            const std::pair<const char*, std::pair<int, int>> faces[] = {
                {"Sfondo", {132, 132}}, {"Tasto_", {120, 120}}, {"Testo1_", {88, 43}},
                {"Testo2_", {88, 43}},  {"Testo3_", {88, 43}},  {"Simbolo", {40, 40}}};
            for (const auto& f : faces)
                WriteBitmap(work + "/" + f.first + std::to_string(n) + ".bmp", f.second.first, f.second.second,
                            (unsigned)n);
        }
        window.m_structureDb.execDML("commit;");
        for (int p = 1; p <= 5; ++p)
            WriteBitmap(work + "/" + (p == 1 ? std::string("Tastiera.bmp") : "Tastiera" + std::to_string(p) + ".bmp"),
                        755, 558, (unsigned)p);
        window.m_bModified = 1;
        measure(window, work);
        d.EndDialog(IDCANCEL);
    });
    theApp.m_pMainWnd = &dlg;
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
}

// Save, then Open on the saved file, as the user gives both commands.
void SaveAndOpen(CPlankorDlg& dlg, const std::string& project)
{
    TestDriver::AnswerMessageBoxes({IDOK});  // "saved"
    dlg.OnSaveProject();
    plankor_test::ChooseModel(kTouchModel);
    TestDriver::AnswerFileDialogs({project.c_str()});
    dlg.OnOpenProject();
    dlg.UpdateWindow();
    bench::Pump();  // the grid's painting
}

std::vector<std::string> Members(const std::string& archive)
{
    ZipReader zip(archive.c_str());
    std::vector<std::string> names = zip.Names();
    std::sort(names.begin(), names.end());
    return names;
}

// The project file holds `members`, and the window has the project open again: every member
// unpacked, its working copies open with every key faced.
void CheckSavedAndOpen(CPlankorDlg& dlg, const std::string& project, const std::string& work,
                       const std::vector<std::string>& members, int keys)
{
    bench::Check(Members(project) == members, "the saved project's members");
    for (const std::string& m : members)
        bench::Check(fs::exists(work + "/" + m), "the opened project's member " + m);
    bench::Check(!dlg.m_strStructureCopyPath.IsEmpty() && !dlg.m_strKeyboardCopyPath.IsEmpty() &&
                     !dlg.m_strCommandCopyPath.IsEmpty(),
                 "the opened project's working copies");
    bench::Check(dlg.m_structureDb.execScalar("select count(*) from Tasti where Esistenza = 1;") == keys,
                 "the opened project's faced keys");
    bench::Check(dlg.m_strProjectPath == VafxWindowsPath(project), "the project open");
}

// The members a touch project with every key faced holds.
std::vector<std::string> ExpectedMembers(CPlankorDlg& dlg, int& keys)
{
    std::vector<std::string> names = {"Command.db", "Keyboard.db", "Struttura.db", "Tastiera.bmp"};
    for (int p = 2; p <= 5; ++p)
        names.push_back("Tastiera" + std::to_string(p) + ".bmp");
    CppSQLite3Query q = dlg.m_structureDb.execQuery("select Numero from Tasti where Esistenza = 1;");
    keys = 0;
    for (; !q.eof(); q.nextRow(), ++keys)
        for (const char* prefix : {"Sfondo", "Tasto_", "Testo1_", "Testo2_", "Testo3_", "Simbolo"})
            names.push_back(prefix + std::to_string(q.getIntField(0)) + ".bmp");
    std::sort(names.begin(), names.end());
    return names;
}

// One save and open; fails unless the result is right.
double Measured(CPlankorDlg& dlg, const std::string& project, const std::string& work,
                const std::vector<std::string>& members, int keys)
{
    const size_t boxes = TestDriver::MessageBoxes().size();
    const double t = bench::Seconds([&] { SaveAndOpen(dlg, project); });
    CheckAnswered(boxes, 1, "Save and Open");
    CheckSavedAndOpen(dlg, project, work, members, keys);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::Scratch scratch;
    const std::string home = scratch.file("home"), project = scratch.file("touch.prj");
    if (bench::IsFirstRun(argc, argv)) {
        WithProject(home, project, [&](CPlankorDlg& dlg, const std::string& work) {
            int keys = 0;
            const std::vector<std::string> members = ExpectedMembers(dlg, keys);
            bench::Tell("seconds", Measured(dlg, project, work, members, keys));
        });
        return 0;
    }

    bench::Times ours;
    std::vector<std::string> members;
    WithProject(home, project, [&](CPlankorDlg& dlg, const std::string& work) {
        int keys = 0;
        members = ExpectedMembers(dlg, keys);
        for (int run = 0; run < 3; ++run) {
            dlg.m_bModified = 1;
            ours.Add(Measured(dlg, project, work, members, keys));
        }
    });
    const double first = bench::FirstRun({}).at("seconds");

    // The reference side zips the same files under the same names, and unzips them.
    const std::string files = scratch.file("files"), list = scratch.file("list.txt"),
                      theirs = scratch.file("theirs.zip"), unzipped = scratch.file("unzipped");
    bench::PrivateFolder(files);
    {
        ZipReader zip(project.c_str());
        bench::Check(UnpackProjectMembers(zip, VafxWindowsPath(files) + "\\"), "the project's members unpacked");
        std::ofstream out(list);
        for (const std::string& m : members)
            out << m << "\n";
    }
    const bench::Times z = bench::Measure(
        3,
        [&] {
            fs::remove(theirs);
            fs::remove_all(unzipped);
            bench::PrivateFolder(unzipped);
        },
        [&] {
            bench::Run("cd " + bench::Quote(files) + " && zip -q -X " + bench::Quote(theirs) + " -@ < " +
                       bench::Quote(list));
            bench::Run("unzip -q -o " + bench::Quote(theirs) + " -d " + bench::Quote(unzipped));
        },
        [&] {
            bench::Check(Members(theirs) == members, "zip's members");
            size_t n = 0;
            for (const auto& e : fs::directory_iterator(unzipped))
                n += e.is_regular_file() ? 1 : 0;
            bench::Check(n == members.size(), "unzip's files");
        });
    bench::Report("project-touch-save-open", ours, first, "zip+unzip", z, 1.5);
    return 0;
}
