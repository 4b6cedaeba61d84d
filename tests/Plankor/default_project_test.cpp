// The default projects that lie beside the program, one for each keyboard model: each is
// a sound archive written by one save, and each opens through Open Default Project.
#include "plankor_fixture.h"

#include <ctime>
#include <sys/stat.h>

using namespace plankor_test;

namespace {

// The date and time ("yyyymmdd.hhmmss") of every member of an archive, as unzip lists them.
std::vector<std::string> MemberTimes(const std::string& archive)
{
    std::vector<std::string> times;
    std::istringstream lines(RunCommand("unzip -Z -T '" + archive + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        if (f.size() >= 8 && (f[0][0] == '-' || f[0][0] == 'd'))
            times.push_back(f[6]);
    }
    return times;
}

// "yyyymmdd.hhmmss" in local time as a time_t, -1 when it is not that.
std::time_t LocalTime(const std::string& stamp)
{
    std::tm t = {};
    if (stamp.size() != 15 ||
        std::sscanf(stamp.c_str(), "%4d%2d%2d.%2d%2d%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                    &t.tm_sec) != 6)
        return -1;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

} // namespace

TEST_F(Project, EveryDefaultProjectIsOneSoundSave)
{
    const std::string folder = std::string(VafxHostPath(GetProgramFolder())) + "/DefaultProject";
    for (int model = 0; model <= 9; ++model) {
        SCOPED_TRACE(model);
        const std::string archive = folder + "/Modello" + std::to_string(model) + "/default.prj";
        struct stat st;
        ASSERT_EQ(stat(archive.c_str(), &st), 0) << archive;
        EXPECT_NE(RunCommand("unzip -tq '" + archive + "' && echo sound").find("sound"), std::string::npos);
        const std::vector<std::string> times = MemberTimes(archive);
        ASSERT_GE(times.size(), 2u);
        for (const std::string& t : times)
            EXPECT_EQ(t, times.front()) << "every member carries the one save's date";
        // The archive is copied to its place right after it is packed.
        const std::time_t saved = LocalTime(times.front());
        ASSERT_NE(saved, (std::time_t)-1) << times.front();
        EXPECT_LE(std::abs((long long)(st.st_mtime - saved)), 120) << times.front();
    }
}

TEST_F(Project, EveryDefaultProjectOpensOnItsModel)
{
    // Keys found on each model's picture: the key count of the model (a touch panel with
    // its panel keys); the 102-key keyboard has none.
    const int keys[10] = {35, 42, 70, 42, 60, 42, 56, 45, 30, 0};
    RunWindow([&](CPlankorDlg& dlg) {
        for (int model = 0; model <= 9; ++model) {
            SCOPED_TRACE(model);
            ChooseModel(model);
            const size_t boxes = TestDriver::MessageBoxes().size();
            dlg.OnOpenDefaultProject();
            ASSERT_EQ(TestDriver::MessageBoxes().size(), boxes) << TestDriver::MessageBoxes().back().text.str();
            EXPECT_EQ(PlankorApp()->m_nKeyboardModel, model);
            EXPECT_EQ(dlg.m_bDefaultProjectOpen, 1);
            EXPECT_EQ(dlg.m_nKeyCount, keys[model]);
            EXPECT_TRUE(dlg.GetDlgItem(IDC_SAVE_KEYBOARD_PRINTER)->IsWindowEnabled());
            if (model == 9) {
                // Only sending the keyboard remains; the keyboard database is the unpacked one.
                EXPECT_TRUE(dlg.m_strKeyboardCopyPath.Right(12) == "\\Keyboard.db") << dlg.m_strKeyboardCopyPath.str();
                EXPECT_TRUE(dlg.m_strCommandCopyPath.IsEmpty());
                for (int id : {IDC_SAVE_PROJECT, IDC_COMMANDS_DISK, IDC_UNION_MODE})
                    EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
            } else {
                // A project of the model with the shipped command list and its keyboard database.
                EXPECT_FALSE(dlg.m_strStructureCopyPath.IsEmpty());
                EXPECT_FALSE(dlg.m_strCommandCopyPath.IsEmpty());
                EXPECT_FALSE(dlg.m_strKeyboardCopyPath.IsEmpty());
                EXPECT_GT(dlg.m_listFunctions.GetItemCount(), 0);
                EXPECT_TRUE(dlg.GetDlgItem(IDC_SAVE_PROJECT)->IsWindowEnabled());
            }
        }
    });
}
