// Where "Save Database on Disk" opens after "Open Database on Disk": in the opened database's
// folder, however its file was chosen in the open dialog.
#include "browse_fixture.h"

#include "ui/wnd/testhooks.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

using namespace browsetest;

namespace {

// Runs `action` on Qt's file dialog once it is up, as the person at the screen.
void AsThePerson(const std::function<void(QFileDialog*)>& action)
{
    QTimer::singleShot(0, [action] {
        QFileDialog* box = nullptr;
        ASSERT_TRUE(TestDriver::PumpUntil([&] {
            box = qobject_cast<QFileDialog*>(TestDriver::ShownQtDialog());
            return box && box->isVisible();
        }));
        action(box);
    });
}

} // namespace

TEST_F(BrowseTest, SaveOnDiskOpensInTheFolderOfTheDatabaseOpenedFromDisk)
{
    const QString program = QString::fromStdString(m_program.string());
    const struct {
        const char* way;
        const char* folder;
        bool person;  // Qt's dialog, else the test driver's answer (the whole path)
        std::function<void(QFileDialog*, const fs::path&)> choose;
    } cases[] = {
        {"typed whole while the dialog shows the program's folder", "typed", true,
         [&](QFileDialog* box, const fs::path& db) {
             box->setDirectory(program);
             box->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(db.string()));
             static_cast<QDialog*>(box)->accept();  // as Return in the name field
         }},
        {"picked in its folder", "picked", true,
         [](QFileDialog* box, const fs::path& db) {
             box->setDirectory(QString::fromStdString(db.parent_path().string()));
             box->selectFile(QString::fromStdString(db.filename().string()));
             static_cast<QDialog*>(box)->accept();  // as Return in the name field
         }},
        {"answered by the test driver", "driver", false, nullptr},
    };
    for (const auto& c : cases) {
        // Each way its own folder, so that no earlier choice can account for the folder shown.
        const fs::path folder = m_dir / c.folder;
        fs::create_directories(folder);
        const fs::path db = folder / "shop.db";
        fs::copy_file(HALDUR_DEFAULT_DB, db);
        UseModel("0101-0100");  // again after the driver's reset
        std::string opened, saveShows;
        RunMainWindow([&](CHaldurArmDlg& dlg) {
            if (c.person) {
                vafx::SetFileDialogHook(nullptr);
                AsThePerson([&](QFileDialog* box) { c.choose(box, db); });
                TestDriver::Click(&dlg, IDC_OPEN_DISK);
                AsThePerson([&](QFileDialog* box) {
                    saveShows = box->directory().absolutePath().toStdString();
                    box->reject();
                });
                TestDriver::Click(&dlg, IDC_SAVE_DISK);
                TestDriver::Reset();  // the driver answers file dialogs again
            } else {
                OpenFromDisk(dlg, db);
                TestDriver::AnswerFileDialogs({""});
                TestDriver::Click(&dlg, IDC_SAVE_DISK);
                saveShows = VafxHostPath(TestDriver::FileDialogs().back().initialDir);
            }
            opened = VafxHostPath(dlg.m_strSourcePath);
        });
        EXPECT_EQ(opened, db.string()) << c.way;
        EXPECT_EQ(saveShows, folder.string()) << c.way;
    }
}
