#include "kits/fileoperation.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace {

// Windows-shaped paths with doubled backslashes, as the programs hand them to the kit.
CString Doubled(const std::string& host)
{
    CString p = VafxWindowsPath(host);
    p.Replace("\\", "\\\\");
    return p;
}

struct Kit : ::testing::Test {
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "Temp");
        std::filesystem::create_directories(dir / "Drive/Database");
        WriteBytes(dir / "Drive/Database/Register.db", "printer");
        op.SetOverwriteMode(true);
    }
    TempDir dir;
    CFileOperation op;
};

} // namespace

TEST_F(Kit, CopyRenameDeleteHaveTheEffectsTheFlowsRelyOn)
{
    // Into an existing folder under its own name, replacing a file of that name.
    WriteBytes(dir / "Temp/Register.db", "old");
    ASSERT_TRUE(op.Copy(Doubled(dir / "Drive/Database/Register.db"), Doubled(dir / "Temp")));
    EXPECT_EQ(ReadBytes(dir / "Temp/Register.db"), "printer");

    // Onto an existing file, replacing it.
    WriteBytes(dir / "Drive/Database/Register.db", "newer");
    ASSERT_TRUE(op.Copy(Doubled(dir / "Drive/Database/Register.db"), Doubled(dir / "Temp/Register.db")));
    EXPECT_EQ(ReadBytes(dir / "Temp/Register.db"), "newer");

    // A missing source or destination fails and says why.
    EXPECT_FALSE(op.Copy(Doubled(dir / "Drive/Database/None.db"), Doubled(dir / "Temp")));
    EXPECT_EQ(op.GetErrorCode(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(op.GetErrorString().IsEmpty());
    EXPECT_FALSE(op.Copy(Doubled(dir / "Drive/Database/Register.db"), Doubled(dir / "Missing")));
    EXPECT_FALSE(op.Copy(Doubled(dir / "Drive/Database/Register.db"), Doubled(dir / "Temp/New.db")));
    EXPECT_FALSE(PathFileExists(VafxWindowsPath(dir / "Temp/New.db")));

    // Without overwrite mode an existing target stays.
    CFileOperation careful;
    EXPECT_FALSE(careful.Copy(Doubled(dir / "Drive/Database/Register.db"), Doubled(dir / "Temp")));
    EXPECT_EQ(careful.GetErrorCode(), (DWORD)ERROR_FILE_EXISTS);

    // Rename: to a new name; never onto an existing one, whatever the mode.
    ASSERT_TRUE(op.Rename(Doubled(dir / "Temp/Register.db"), Doubled(dir / "Temp/202623957_temp.db")));
    EXPECT_EQ(ReadBytes(dir / "Temp/202623957_temp.db"), "newer");
    WriteBytes(dir / "Temp/Register.db", "again");
    EXPECT_FALSE(op.Rename(Doubled(dir / "Temp/Register.db"), Doubled(dir / "Temp/202623957_temp.db")));
    EXPECT_EQ(ReadBytes(dir / "Temp/202623957_temp.db"), "newer");

    // Delete: one file; a file a database connection holds open stays.
    AfxRegisterOpenFile((dir / "Temp/202623957_temp.db").c_str());
    EXPECT_FALSE(op.Delete(Doubled(dir / "Temp/202623957_temp.db")));
    EXPECT_EQ(op.GetErrorCode(), (DWORD)ERROR_SHARING_VIOLATION);
    AfxUnregisterOpenFile((dir / "Temp/202623957_temp.db").c_str());
    EXPECT_TRUE(op.Delete(Doubled(dir / "Temp/202623957_temp.db")));
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp/202623957_temp.db"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Temp/Register.db"));
    EXPECT_FALSE(op.Delete(Doubled(dir / "Temp/202623957_temp.db")));
}

TEST_F(Kit, MovesAndFolders)
{
    // Move onto a new name; onto an existing name it fails, as the file system's move.
    WriteBytes(dir / "Temp/SfondoTemp12.bmp", "face");
    ASSERT_TRUE(op.Replace(Doubled(dir / "Temp/SfondoTemp12.bmp"), Doubled(dir / "Temp/Sfondo12.bmp")));
    EXPECT_EQ(ReadBytes(dir / "Temp/Sfondo12.bmp"), "face");
    WriteBytes(dir / "Temp/SfondoTemp12.bmp", "other");
    EXPECT_FALSE(op.Move(Doubled(dir / "Temp/SfondoTemp12.bmp"), Doubled(dir / "Temp/Sfondo12.bmp")));
    EXPECT_EQ(ReadBytes(dir / "Temp/Sfondo12.bmp"), "face");
    // Into a folder, replacing there in overwrite mode.
    std::filesystem::create_directories(dir / "Temp/Modificato");
    WriteBytes(dir / "Temp/Modificato/SfondoTemp12.bmp", "stale");
    ASSERT_TRUE(op.Move(Doubled(dir / "Temp/SfondoTemp12.bmp"), Doubled(dir / "Temp/Modificato")));
    EXPECT_EQ(ReadBytes(dir / "Temp/Modificato/SfondoTemp12.bmp"), "other");
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp/SfondoTemp12.bmp"));

    // A folder is copied with its contents; never into itself; deleted with its contents.
    std::filesystem::create_directories(dir / "Drive/Pict/Sub");
    WriteBytes(dir / "Drive/Pict/logo.bmp", "L");
    WriteBytes(dir / "Drive/Pict/Sub/deep.bmp", "D");
    ASSERT_TRUE(op.Copy(Doubled(dir / "Drive/Pict"), Doubled(dir / "Temp")));
    EXPECT_EQ(ReadBytes(dir / "Temp/Pict/Sub/deep.bmp"), "D");
    EXPECT_FALSE(op.Copy(Doubled(dir / "Drive/Pict"), Doubled(dir / "Drive/Pict/Sub")));
    EXPECT_FALSE(op.Copy(Doubled(dir / "Drive/Pict"), Doubled(dir / "Temp/Pict/logo.bmp")));
    ASSERT_TRUE(op.Delete(Doubled(dir / "Temp/Pict")));
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp/Pict"));
}

namespace {
int g_asked = 0;
bool g_answer = false;
bool Answer(const CString& question)
{
    ++g_asked;
    EXPECT_NE(question.Find("Scroll1.txt"), -1);
    return g_answer;
}
} // namespace

TEST_F(Kit, ReadOnlyFilesAreAskedAboutWhenAsked)
{
    std::string file = dir / "Drive/Scroll1.txt";
    WriteBytes(file, "HSCROLL\tF\r\n");
    ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
    CFileOperation::SetReadOnlyQuestion(Answer);
    op.SetAskIfReadOnly(true);
    g_answer = false;
    EXPECT_FALSE(op.Delete(Doubled(file)));
    EXPECT_EQ(g_asked, 1);
    EXPECT_TRUE(std::filesystem::exists(file));
    g_answer = true;
    EXPECT_TRUE(op.Delete(Doubled(file)));
    EXPECT_FALSE(std::filesystem::exists(file));

    // Without the flag a read-only target is replaced without a question.
    WriteBytes(file, "x");
    ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
    op.SetAskIfReadOnly(false);
    EXPECT_TRUE(op.Copy(Doubled(dir / "Drive/Database/Register.db"), Doubled(file)));
    EXPECT_EQ(ReadBytes(file), "printer");
    EXPECT_EQ(g_asked, 2);
    CFileOperation::SetReadOnlyQuestion(nullptr);
}
