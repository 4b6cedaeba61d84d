#include "FileVersion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string OwnPath()
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    return self;
}

TEST(FileVersion, ReadsTheEditorsOwnBlock)
{
    CCFileVersion v;
    ASSERT_TRUE(v.Open(HALDURXG_PATH));
    EXPECT_EQ(v.m_dwTranslation, 0x041004B0u);
    EXPECT_STREQ(v.QueryValue("FileVersion"), "2, 0, 0, 0");
    EXPECT_STREQ(v.QueryValue("FileVersion", 0x041004B0), "2, 0, 0, 0");
    // A name the table lacks gives an empty text, also right after a value.
    EXPECT_STREQ(v.QueryValue("Comments"), "");
    EXPECT_STREQ(v.GetFixedFileVersion(), "2,0,0,0");
    EXPECT_STREQ(v.GetFixedProductVersion(), "2,0,0,0");
    VS_FIXEDFILEINFO info;
    ASSERT_TRUE(v.GetFixedInfo(info));
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    v.Close();
    EXPECT_EQ(v.m_pVersionData, nullptr);
    EXPECT_EQ(v.m_dwTranslation, 0u);
    EXPECT_STREQ(v.QueryValue("FileVersion"), "");
    v.Close();  // twice is harmless
}

TEST(FileVersion, TranslationsFixedVersionsAndLongValues)
{
    CCFileVersion v;
    ASSERT_TRUE(v.Open(OwnPath().c_str()));
    // The first translation is the default; an explicit one is queried as given.
    EXPECT_STREQ(v.QueryValue("FileDescription"), "Prova di versione");
    EXPECT_STREQ(v.QueryValue("FileDescription", 0x040904B0), "Version test");
    EXPECT_STREQ(v.QueryValue("FileVersion", 0x040904B0), "3.1.4.15 (en)");
    EXPECT_STREQ(v.QueryValue("FileVersion", 0x040704B0), "");
    // Words are printed as numbers, high word first.
    EXPECT_STREQ(v.GetFixedFileVersion(), "3,1,4,15");
    EXPECT_STREQ(v.GetFixedProductVersion(), "1,20,300,4000");
    // Long values keep their first 99 bytes, never half a character.
    std::string comments = v.QueryValue("Comments");
    EXPECT_EQ(comments.size(), 99u);
    EXPECT_EQ(comments.substr(90), "012345678");
    std::string copyright = v.QueryValue("LegalCopyright");
    EXPECT_EQ(copyright.size(), 98u);
    EXPECT_EQ(copyright.back(), '7');
}

TEST(FileVersion, FilesWithoutABlock)
{
    std::string name = (std::filesystem::temp_directory_path() / "vornel_fv_XXXXXX").string();
    char* text = name.data();
    int fd = mkstemp(text);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "plain text, not a program at all, no block\n", 43), 43);
    close(fd);
    for (const char* path : {"/nonexistent/HaldurXG", (const char*)text, "/bin/true"}) {
        SCOPED_TRACE(path);
        CCFileVersion v;
        // A text left from an earlier successful read stays; failure writes nothing.
        ASSERT_TRUE(v.Open(HALDURXG_PATH));
        EXPECT_STREQ(v.GetFixedFileVersion(), "2,0,0,0");
        v.Close();
        EXPECT_FALSE(v.Open(path));
        EXPECT_EQ(v.m_pVersionData, nullptr);
        EXPECT_STREQ(v.QueryValue("FileVersion"), "");
        VS_FIXEDFILEINFO info;
        EXPECT_FALSE(v.GetFixedInfo(info));
        EXPECT_STREQ(v.GetFixedFileVersion(), "2,0,0,0");
    }
    unlink(text);
}

}  // namespace
