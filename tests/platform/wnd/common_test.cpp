// File dialogs as the test driver answers them and as a person types in them, dropped
// files, window pictures.
#include "testing/scopedenv.h"
#include "testing/testdriver.h"
#include "data/resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include "ui/wnd/testhooks.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

namespace {

struct CommonTest : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override { TestDriver::SetLanguage(1040); }
    CString Dir() const { return CString(dir.path().toStdString()); }
};

TEST_F(CommonTest, SaveDialogAddsTheExtensionAndAsksBeforeReplacing)
{
    QFile existing(dir.filePath("report.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    CString initial = Dir();
    CFileDialog dlg(FALSE, "txt", "report", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST,
                    "Testo|*.txt|Tutti i file|*.*||");
    dlg.m_ofn.lpstrInitialDir = initial;
    TestDriver::AnswerFileDialogs({"report", "nuovo"});
    TestDriver::AnswerMessageBoxes({IDNO});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetFileName(), "nuovo.txt");
    EXPECT_STREQ(dlg.GetFileExt(), "txt");
    EXPECT_STREQ(dlg.GetFileTitle(), "nuovo");
    EXPECT_EQ(VafxHostPath(dlg.GetFolderPath()), dir.path().toStdString());
    ASSERT_EQ(TestDriver::FileDialogs().size(), 2u);
    EXPECT_STREQ(TestDriver::FileDialogs()[0].filter, "Testo|*.txt|Tutti i file|*.*||");
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);  // only the replace question: a save ignores "must exist"
    EXPECT_NE(TestDriver::MessageBoxes()[0].text.Find("esiste gi"), -1);
}

TEST_F(CommonTest, OpenDialogRefusesAMissingFile)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, "Database|*.db||");
    CString missing = Dir() + "/manca.db";
    TestDriver::AnswerFileDialogs({missing, ""});
    TestDriver::AnswerMessageBoxes({IDOK});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(TestDriver::MessageBoxes().size(), 1u);
    EXPECT_NE(TestDriver::MessageBoxes()[0].text.Find("File non trovato"), -1);
}

// Qt's own file dialog as a user meets it: in the thread's language, its columns whole.
// Its types, sizes and dates follow the thread's language whatever the system's locale (CTest
// runs it under a C and an Italian locale as well).
TEST_F(CommonTest, QtsFileDialogSpeaksTheThreadsLanguageAndShowsItsColumnsWhole)
{
    QFile file(dir.filePath("Giornale elettronico della stampante.db"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("SQLite format 3").append('\0').leftJustified(1536, '\0'));
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(10, 5)), QFileDevice::FileModificationTime));
    file.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("Archivio"));
    vafx::SetFileDialogHook(nullptr);
    TestDriver::Pump();  // the application, before the timer below
    struct Seen {
        QString title, open, cancel;
        QStringList headings, filters;
        std::vector<int> cut;  // columns narrower than their heading or one of their texts
        QStringList folder, database;  // the texts of the folder's row and of the file's row
    };
    auto show = [&](LANGID language, Seen& seen, const char* picture) {
        TestDriver::SetLanguage(language);
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "Database (*.db)|*.db|Tutti|*.*|Testo (*.txt;*.csv)|*.txt;*.csv||");
        CString initial = Dir();
        dlg.m_ofn.lpstrInitialDir = initial;
        QTimer poll;
        int ticksWithRows = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QFileDialog*>(TestDriver::ShownQtDialog());
            auto* view = box ? box->findChild<QTreeView*>("treeView") : nullptr;
            if (!view) return;
            box->setViewMode(QFileDialog::Detail);
            // The folder is read by a thread of Qt's: the dialog is looked at a little after.
            if (view->model()->rowCount(view->rootIndex()) < 2 || ++ticksWithRows < 10) return;
            poll.stop();
            seen.title = box->windowTitle();
            seen.filters = box->nameFilters();
            auto* buttons = box->findChild<QDialogButtonBox*>();
            seen.open = buttons->button(QDialogButtonBox::Open)->text();
            seen.cancel = buttons->button(QDialogButtonBox::Cancel)->text();
            const QFontMetrics fm(view->header()->font());
            const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
                QStringList texts;
                for (int c = 0; c < view->header()->count(); ++c)
                    texts << view->model()->index(r, c, view->rootIndex()).data().toString();
                (texts.value(0) == "Archivio" ? seen.folder : seen.database) = texts;
            }
            for (int c = 0; c < view->header()->count(); ++c) {
                if (view->header()->isSectionHidden(c)) continue;
                const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
                seen.headings << heading;
                const QString text = view->model()->index(row.row(), c, view->rootIndex()).data().toString();
                // Room for the text, the file's icon in the first column and a small margin.
                const int need = std::max(fm.horizontalAdvance(heading), view->fontMetrics().horizontalAdvance(text) +
                                                                             (c == 0 ? view->iconSize().width() : 0)) +
                                 4;
                if (view->header()->sectionSize(c) < need) seen.cut.push_back(c);
            }
            box->grab().save(picture);
            box->reject();
        });
        poll.start(20);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    };
    Seen italian, english;
    show(1040, italian, "filedialog-it.png");
    show(1033, english, "filedialog-en.png");
    TestDriver::Reset();  // the driver answers file dialogs again
    EXPECT_EQ(italian.title, "Apri");
    // A filter's name that ends with its patterns shows them once.
    EXPECT_EQ(italian.filters, QStringList({"Database (*.db)", "Tutti (*.*)", "Testo (*.txt *.csv)"}));
    EXPECT_EQ(italian.open, "&Apri");
    EXPECT_EQ(italian.cancel, "Annulla");
    EXPECT_EQ(italian.headings.value(0), "Nome");
    EXPECT_TRUE(italian.cut.empty()) << italian.headings.join(", ").toStdString();
    // Name, size, type, date.
    EXPECT_EQ(italian.folder.value(2), "Cartella");
    EXPECT_EQ(italian.database.mid(1), QStringList({"1,50 KiB", "Database SQLite3", "14/12/26 10:05"}));
    EXPECT_EQ(english.open, "&Open");
    EXPECT_EQ(english.headings.value(0), "Name");
    EXPECT_TRUE(english.cut.empty()) << english.headings.join(", ").toStdString();
    EXPECT_EQ(english.folder.value(2), "Folder");
    EXPECT_EQ(english.database.value(1), "1.50 KiB");
    EXPECT_EQ(english.database.value(2), "SQLite3 database");
    EXPECT_TRUE(english.database.value(3).startsWith("12/14/26 10:05")) << english.database.value(3).toStdString();
}

// The drive table as the file dialogs offer it: places named by label and letter, and the
// names typed with a drive's letter.
TEST_F(CommonTest, TheDriveTableGivesTheFileDialogsPlacesAndTypedPaths)
{
    const std::string root = dir.path().toStdString();
    std::ofstream(root + "/drives.txt") << "autodetect=no\nF=" << root << "/printer;label=PRINTER\nG=" << root
                                        << "/stick\n";
    ScopedEnv drives("VORNEL_DRIVES", root + "/drives.txt");
    const std::vector<VafxDrivePlace> places = VafxDrivePlaces();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_STREQ(places[0].name, "PRINTER (F:)");
    EXPECT_EQ(places[0].folder, root + "/printer");
    EXPECT_STREQ(places[1].name, "G:");
    const struct {
        const char* typed;
        std::string host;
    } cases[] = {
        {"F:/Database/", root + "/printer/Database/"},
        {"F:\\Database\\", root + "/printer/Database/"},
        {"f:\\Database\\Register.db", root + "/printer/Database/Register.db"},
        {"F:", root + "/printer"},
        {"G:/../a.db", root + "/stick/a.db"},  // never above the drive's root
        {"H:/Database/", ""},                  // no such drive
        {"/tmp/a.db", ""},
        {"Register.db", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(VafxTypedDrivePath(c.typed), c.host) << c.typed;
}

// The name a file dialog gives back for what was typed, by the type chosen in its list.
TEST_F(CommonTest, ATypedNameWithoutExtensionTakesTheChosenTypesExtension)
{
    auto filter = [](std::string f) {
        std::replace(f.begin(), f.end(), '|', '\0');
        return f;
    };
    const std::string exports = filter("File di testo (*.txt)|*.txt|File Excel (*.xls)|*.xls||");
    const std::string others = filter("Testo|*.txt|Tutti i file|*.*|Tabelle|*.csv;*.xls|Maschere|*.x?s|Immagini|*.bmp||");
    const std::string pictures = filter("Immagini|*.bmp|Database|*.db||");
    const struct {
        const char* typed;
        bool save;
        const char* defExt;
        const std::string& filter;
        DWORD type;
        const char* name;
    } cases[] = {
        {"/d/nome", true, "txt", exports, 1, "/d/nome.txt"},
        {"/d/nome", true, "txt", exports, 2, "/d/nome.xls"},
        {"/d/nome.csv", true, "txt", exports, 2, "/d/nome.csv"},    // a typed extension is kept
        {"/d/nome.txt", true, "txt", exports, 2, "/d/nome.txt"},
        {"/d/nome.xls", true, "txt", exports, 1, "/d/nome.xls"},
        {"/d/nome.", true, "txt", exports, 2, "/d/nome."},          // a final dot: no extension
        {"/d/a.b/nome", true, "txt", exports, 2, "/d/a.b/nome.xls"},  // a dot in a folder's name
        {"C:\\a.b\\nome", true, "txt", exports, 2, "C:\\a.b\\nome.xls"},
        {"/d/nome", true, "txt", others, 2, "/d/nome.txt"},         // "*.*": the default
        {"/d/nome", true, "txt", others, 3, "/d/nome.txt"},         // two patterns
        {"/d/nome", true, "txt", others, 4, "/d/nome.txt"},         // a wildcard in the extension
        {"/d/nome", true, "txt", others, 5, "/d/nome.bmp"},
        {"/d/nome", true, "db", pictures, 1, "/d/nome.db"},         // the first type: the default
        {"/d/nome", true, "txt", exports, 3, "/d/nome.txt"},        // no such type
        {"/d/nome", true, "txt", exports, 0, "/d/nome.txt"},
        {"/d/nome", false, "txt", exports, 2, "/d/nome.txt"},       // an open dialog: the default
        {"/d/nome", true, "", exports, 2, "/d/nome"},               // no default extension: none
        {"/d/nome", true, nullptr, exports, 2, "/d/nome"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VafxNameWithExtension(c.typed, c.save, c.defExt, c.filter.c_str(), c.type), c.name)
            << c.typed << ", type " << c.type;
}

namespace {

void TypeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

void PressReturn(QWidget* field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(field, &release);
}

// Runs `action` once on Qt's file dialog when it is up (in the dialog's own loop), with its
// name field; a dialog without one is cancelled.
void WhenFileDialogShows(QTimer& poll, std::function<void(QFileDialog*, QLineEdit*)> action)
{
    QObject::connect(&poll, &QTimer::timeout, [&poll, action] {
        auto* box = qobject_cast<QFileDialog*>(TestDriver::ShownQtDialog());
        if (!box || !box->isVisible()) return;
        poll.stop();
        // A person types once the dialog has come up as the active window.
        TestDriver::PumpUntil([box] { return QApplication::activeWindow() == box; });
        auto* name = box->findChild<QLineEdit*>("fileNameEdit");
        if (name)
            action(box, name);
        else
            box->reject();
    });
    poll.start(20);
}

}  // namespace

// Qt's file dialog as a person uses it with the printer's drive F: it is a place of the side
// bar, a folder typed with its letter (either slash) is where the dialog goes, and a file
// typed so is the dialog's answer, as the drive's file.
TEST_F(CommonTest, QtsFileDialogOffersTheDrivesAndTakesPathsTypedWithTheirLetter)
{
    const std::string root = dir.path().toStdString();
    const std::string database = root + "/printer/Database";
    std::filesystem::create_directories(database);
    std::filesystem::create_directories(root + "/home");
    std::ofstream(database + "/Register.db") << "x";
    std::ofstream(root + "/drives.txt") << "autodetect=no\nF=" << root << "/printer;label=PRINTER\n";
    ScopedEnv drives("VORNEL_DRIVES", root + "/drives.txt");
    vafx::SetFileDialogHook(nullptr);
    TestDriver::Pump();

    QStringList placeNames;
    QString placeOfF;
    QString afterSlash, afterBackslash;
    bool acceptable = false;
    CFileDialog dlg(TRUE, "db", nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, "Database|*.db||");
    const CString initial = (root + "/home").c_str();
    dlg.m_ofn.lpstrInitialDir = initial;
    QTimer poll;
    WhenFileDialogShows(poll, [&](QFileDialog* box, QLineEdit* name) {
        auto* sidebar = box->findChild<QListView*>("sidebar");
        if (!sidebar) {
            box->reject();
            return;
        }
        TestDriver::Pump(100);  // Qt names its places once it has looked at their folders
        for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
            const QModelIndex place = sidebar->model()->index(row, 0);
            placeNames << place.data().toString();
            if (place.data().toString() == "PRINTER (F:)")
                placeOfF = place.data(Qt::UserRole + 1).toUrl().toLocalFile();
        }
        box->grab().save("filedialog-drives.png");
        TypeInto(name, "F:/Database/");
        PressReturn(name);
        afterSlash = box->directory().absolutePath();
        box->setDirectory(QString::fromStdString(root + "/home"));
        TypeInto(name, "F:\\Database\\");
        PressReturn(name);
        afterBackslash = box->directory().absolutePath();
        box->setDirectory(QString::fromStdString(root + "/home"));
        TypeInto(name, "F:\\Database\\Register.db");
        auto* open = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        acceptable = open && open->isEnabled();
        PressReturn(name);
        if (box->isVisible()) box->reject();  // the file was not taken
    });
    const INT_PTR answer = dlg.DoModal();
    TestDriver::Reset();  // the driver answers file dialogs again
    EXPECT_TRUE(placeNames.contains("PRINTER (F:)")) << placeNames.join(", ").toStdString();
    EXPECT_EQ(placeOfF.toStdString(), root + "/printer");
    EXPECT_EQ(afterSlash.toStdString(), database);
    EXPECT_EQ(afterBackslash.toStdString(), database);
    EXPECT_TRUE(acceptable) << "the Open button takes the drive's file";
    ASSERT_EQ(answer, IDOK);
    EXPECT_STREQ(dlg.GetPathName(), "F:\\Database\\Register.db");
}

// Qt's save dialog as a person uses it for an export: the type chosen in its list gives a name
// typed without extension its extension; a typed extension is kept.
TEST_F(CommonTest, QtsSaveDialogAddsTheExtensionOfTheTypeChosenInItsList)
{
    vafx::SetFileDialogHook(nullptr);
    TestDriver::Pump();
    const struct {
        int type;  // the row of the type list the person moves to
        const char* typed;
        const char* name;
        DWORD index;
    } cases[] = {{0, "nome", "nome.txt", 1}, {1, "nome", "nome.xls", 2}, {1, "nome.csv", "nome.csv", 2}};
    for (const auto& c : cases) {
        CFileDialog dlg(FALSE, "txt", "Plu", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST,
                        "File di testo (*.txt)|*.txt|File Excel (*.xls)|*.xls||");
        const CString initial = Dir();
        dlg.m_ofn.lpstrInitialDir = initial;
        QTimer poll;
        WhenFileDialogShows(poll, [&](QFileDialog* box, QLineEdit* name) {
            auto* types = box->findChild<QComboBox*>("fileTypeCombo");
            if (!types) {
                box->reject();
                return;
            }
            // Down and Up in the list of types, as the keyboard moves its choice.
            types->setFocus();
            for (int row = types->currentIndex(); row != c.type; row += row < c.type ? 1 : -1) {
                QKeyEvent key(QEvent::KeyPress, row < c.type ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
                QCoreApplication::sendEvent(types, &key);
            }
            name->clear();
            TypeInto(name, c.typed);
            // Return once "Salva" takes the name (Qt looks at the folder on a thread of its own).
            QPushButton* save = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
            TestDriver::PumpUntil([&] { return save && save->isEnabled(); });
            PressReturn(name);
            if (box->isVisible()) box->reject();  // the name was not taken
        });
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.typed;
        EXPECT_STREQ(dlg.GetFileName(), c.name) << "type " << c.type;
        EXPECT_EQ(dlg.m_ofn.nFilterIndex, c.index) << c.name;
    }
    TestDriver::Reset();  // the driver answers file dialogs again
}

// Where a dialog that the program gives no folder opens: at first in the current folder, then
// in the folder of the file last chosen in a file dialog, whether a person picked it or typed its
// whole path while the dialog showed another folder, or the test driver answered it. A cancelled
// dialog chooses nothing, and a chosen file's folder that has gone leaves the current one.
TEST_F(CommonTest, ADialogGivenNoFolderOpensWhereTheLastFileWasChosen)
{
    namespace fs = std::filesystem;
    const std::string root = dir.path().toStdString();
    for (const char* sub : {"a", "b", "c", "other"}) fs::create_directories(root + "/" + sub);
    std::ofstream(root + "/c/quattro.db") << "x";
    const auto windows = [](const std::string& host) { return std::string(VafxWindowsPath(host)); };
    const std::string current = windows(QDir::currentPath().toStdString());

    // The test driver's answers, recorded with the folder each dialog opened in.
    auto ask = [](const char* answer, const char* folder = nullptr) {
        CFileDialog dlg(FALSE, "db", nullptr, OFN_HIDEREADONLY, "Database|*.db||");
        const CString given = folder ? folder : "";
        if (folder) dlg.m_ofn.lpstrInitialDir = given;
        TestDriver::AnswerFileDialogs({answer});
        const bool ok = dlg.DoModal() == IDOK;
        return std::make_pair(std::string(TestDriver::FileDialogs().back().initialDir),
                              ok ? VafxHostPath(dlg.GetPathName()) : std::string());
    };
    EXPECT_EQ(ask(""), std::make_pair(current, std::string()));
    EXPECT_EQ(ask((root + "/a/uno.db").c_str()).second, root + "/a/uno.db");
    EXPECT_EQ(ask("").first, windows(root + "/a"));
    EXPECT_EQ(ask("due").second, root + "/a/due.db") << "a name alone is in the folder shown";
    const std::string b = windows(root + "/b");
    EXPECT_EQ(ask("tre", b.c_str()), std::make_pair(b, root + "/b/tre.db")) << "the program's folder comes first";
    EXPECT_EQ(ask("").first, b);
    fs::remove_all(root + "/b");
    EXPECT_EQ(ask("").first, current);

    // A person's: the whole path typed while Qt's dialog shows another folder.
    vafx::SetFileDialogHook(nullptr);
    TestDriver::Pump();
    CFileDialog open(TRUE, "db", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Database|*.db||");
    QTimer poll;
    WhenFileDialogShows(poll, [&](QFileDialog* box, QLineEdit* name) {
        box->setDirectory(QString::fromStdString(root + "/other"));
        TypeInto(name, QString::fromStdString(root + "/c/quattro.db"));
        QPushButton* button = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        TestDriver::PumpUntil([&] { return button && button->isEnabled(); });
        PressReturn(name);
        if (box->isVisible()) box->reject();  // the file was not taken
    });
    ASSERT_EQ(open.DoModal(), IDOK);
    QString shown;
    CFileDialog next(FALSE, "db", nullptr, OFN_HIDEREADONLY, "Database|*.db||");
    QTimer pollNext;
    WhenFileDialogShows(pollNext, [&](QFileDialog* box, QLineEdit*) {
        shown = box->directory().absolutePath();
        box->reject();
    });
    EXPECT_EQ(next.DoModal(), IDCANCEL);
    TestDriver::Reset();  // the driver answers file dialogs again
    EXPECT_EQ(shown.toStdString(), root + "/c");
}

class CDropDlg : public CDialog {
public:
    CDropDlg() : CDialog(IDD_FORM) {}
    std::vector<CString> files;

protected:
    void OnDropFiles(HDROP hDrop)
    {
        UINT n = DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char buf[MAX_PATH];
            DragQueryFile(hDrop, i, buf, MAX_PATH);
            files.push_back(buf);
        }
        DragFinish(hDrop);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDropDlg, CDialog)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

TEST_F(CommonTest, DroppedLocalFilesReachOnDropFiles)
{
    CDropDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.DragAcceptFiles();
    dlg.ShowWindow(SW_SHOW);
    const TestDriver::FileDrop drop = TestDriver::DropFiles(&dlg, {"/tmp/a.db", "/tmp/b c.db"});
    EXPECT_TRUE(drop.dragAccepted);
    EXPECT_TRUE(drop.dropAccepted);
    ASSERT_EQ(dlg.files.size(), 2u);
    EXPECT_STREQ(dlg.files[1], "/tmp/b c.db");
    dlg.DestroyWindow();
}

// A window under its own question, or whose thread waits, takes no drop: the drag is refused
// (its source shows it cannot drop there), no handler runs, and nothing arrives later.
TEST_F(CommonTest, AWindowUnderItsQuestionOrInAWaitRefusesDroppedFiles)
{
    CDropDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.DragAcceptFiles();
    dlg.ShowWindow(SW_SHOW);
    struct Case {
        const char* name;
        std::function<void(const std::function<void()>& drop)> during;
    };
    const Case cases[] = {
        {"a modal dialog",
         [&](const std::function<void()>& drop) {
             TestDriver::OnDialog(IDD_PLAIN, [&](CDialog& d) {
                 drop();
                 d.EndDialog(IDCANCEL);
             });
             CDialog question(IDD_PLAIN, &dlg);
             question.DoModal();
         }},
        {"a message box",
         [&](const std::function<void()>& drop) {
             TestDriver::AnswerMessageBoxes({IDOK});
             TestDriver::OnMessageBox([&](const TestDriver::MessageBoxRecord&) { drop(); });
             dlg.MessageBox("?");
         }},
        {"a file dialog",
         [&](const std::function<void()>& drop) {
             TestDriver::AnswerFileDialogs({""});
             TestDriver::OnFileDialog([&](const TestDriver::FileDialogRecord&) { drop(); });
             CFileDialog question(TRUE, "db", nullptr, OFN_FILEMUSTEXIST, "Database|*.db||", &dlg);
             question.DoModal();
         }},
        {"a wait of its thread",
         [&](const std::function<void()>& drop) {
             QTimer::singleShot(0, qApp, drop);
             Sleep(200);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool dropped = false;
        TestDriver::FileDrop result{true, true};
        size_t inside = 0;
        c.during([&] {
            result = TestDriver::DropFiles(&dlg, {"/tmp/a.db"});
            inside = dlg.files.size();
            dropped = true;
        });
        ASSERT_TRUE(dropped);
        EXPECT_FALSE(result.dragAccepted);
        EXPECT_FALSE(result.dropAccepted);
        EXPECT_EQ(inside, 0u);
        TestDriver::Pump(50);
        EXPECT_TRUE(dlg.files.empty());
        EXPECT_TRUE(dlg.IsWindowEnabled());
    }
    dlg.DestroyWindow();
}

TEST_F(CommonTest, AWindowIsSavedAsAPicture)
{
    CDialog dlg(IDD_PLAIN);
    ASSERT_TRUE(dlg.Create(IDD_PLAIN));
    dlg.ShowWindow(SW_SHOW);
    QString png = dir.filePath("plain.png");
    ASSERT_TRUE(TestDriver::SaveWindow(&dlg, png.toUtf8().constData()));
    QImage img(png);
    EXPECT_EQ(img.size(), QSize(150, 65));
    dlg.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(CommonTest, PrintingGoesThroughThePrintDialogsContext)
{
    QString pdf = dir.filePath("layout.pdf");
    TestDriver::AnswerPrintDialogs({pdf.toUtf8().constData(), ""});
    CPrintDialog dlg(FALSE);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    HDC dc = dlg.GetPrinterDC();
    ASSERT_NE(dc, nullptr);
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = "tastiera layout";
    ASSERT_GT(StartDoc(dc, &di), 0);
    StartPage(dc);
    CDC* pdc = CDC::FromHandle(dc);
    pdc->FillSolidRect(0, 0, 300, 300, RGB(0, 0, 0));
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));

    CPrintDialog again(FALSE);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
}

}  // namespace
