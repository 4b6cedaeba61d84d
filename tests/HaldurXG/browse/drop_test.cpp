// A database dropped on the main window while a question of the window is up is refused
// and opens nothing: the question's command goes on with the database that was open.
#include "browse_fixture.h"

#include "RecordDialogs.h"
#include "testing/command.h"

using namespace browsetest;

namespace {

std::string PrinterName(const fs::path& db)
{
    return RunCommand("sqlite3 '" + db.string() + "' 'select Description from ProPrinterName where Id = 1;'");
}

long ModelQuestions()
{
    const std::vector<UINT>& opened = TestDriver::DialogsOpened();
    return std::count(opened.begin(), opened.end(), IDD_SELECT_PRINTER);
}

} // namespace

TEST_F(BrowseTest, ADatabaseDroppedUnderTheMainWindowsQuestionIsRefusedAndTheSaveWritesTheOpenOne)
{
    const fs::path a = DefaultCopy("A.db", "update ProPrinterName set Description = 'A' where Id = 1;");
    const fs::path b = DefaultCopy("B.db", "update ProPrinterName set Description = 'B' where Id = 1;");
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        // The program's main window, whose questions take it as their owner.
        struct MainWindow {
            explicit MainWindow(CWnd* w) { theApp.m_pMainWnd = w; }
            ~MainWindow() { theApp.m_pMainWnd = nullptr; }
        } main(&dlg);
        OpenFromDisk(dlg, a);
        ASSERT_EQ(dlg.m_strDbName, "A");
        const long models = ModelQuestions();
        int drops = 0;
        auto dropB = [&] {
            EXPECT_FALSE(dlg.IsWindowEnabled()) << "the question holds the window";
            const TestDriver::FileDrop d = TestDriver::DropFiles(&dlg, {b.string()});
            EXPECT_FALSE(d.dragAccepted);
            EXPECT_FALSE(d.dropAccepted);
            ++drops;
        };
        // "Salva Database su Disco" onto A: B dropped under its file dialog, then under its
        // question whether to replace A; B dropped under the printer name's dialog.
        const std::pair<const char*, std::function<void()>> cases[] = {
            {"the save's file dialog",
             [&] {
                 TestDriver::OnFileDialog([&](const TestDriver::FileDialogRecord&) { dropB(); });
                 TestDriver::AnswerFileDialogs({a.c_str()});
                 TestDriver::AnswerMessageBoxes({IDYES, IDOK});
                 TestDriver::Click(&dlg, IDC_SAVE_DISK);
             }},
            {"the save's question whether to replace",
             [&] {
                 TestDriver::AnswerFileDialogs({a.c_str()});
                 TestDriver::AnswerMessageBoxes({IDYES, IDOK});
                 TestDriver::OnMessageBox([&](const TestDriver::MessageBoxRecord&) { dropB(); });
                 TestDriver::Click(&dlg, IDC_SAVE_DISK);
             }},
            {"the printer name's dialog",
             [&] {
                 TestDriver::OnDialog(CPrinterName::IDD, [&](CDialog& d) {
                     dropB();
                     d.EndDialog(IDCANCEL);
                 });
                 TestDriver::Click(&dlg, IDC_CHANGE_PRINTER_NAME);
             }},
        };
        for (const auto& [under, ask] : cases) {
            SCOPED_TRACE(under);
            const int before = drops;
            ask();
            EXPECT_EQ(drops, before + 1);
            EXPECT_EQ(dlg.m_strDbName, "A");
            EXPECT_EQ(ModelQuestions(), models) << "the dropped file's open asked for a model";
            EXPECT_EQ(PrinterName(a), "A\n") << "the save wrote the dropped database";
        }
        EXPECT_EQ(TestDriver::PendingMessageBoxAnswers(), 0);

        // With no question up the same drop opens B.
        const TestDriver::FileDrop d = TestDriver::DropFiles(&dlg, {b.string()});
        EXPECT_TRUE(d.dragAccepted && d.dropAccepted);
        EXPECT_EQ(dlg.m_strDbName, "B");
    });
}
