// A file that replaces its path only when complete: what a full disk, a failed close and
// a file given up leave under the path.
#include "core/core.h"
#include "testing/filesizelimit.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

TEST(ReplacingFile, PutsTheCompleteFileInPlaceOnlyWhenClosed)
{
    TempDir dir;
    const std::string path = dir / "out.txt";
    WriteBytes(path, "old contents");
    CReplacingFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    f.WriteString("one\ntwo\n");
    EXPECT_EQ(ReadBytes(path), "old contents") << "the path changes only at the close";
    f.Close();
    EXPECT_EQ(ReadBytes(path), "one\r\ntwo\r\n");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"out.txt"});

    // Given up, or destroyed without its close: the old file stays, nothing else is left.
    {
        CReplacingFile g;
        ASSERT_TRUE(g.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        g.Write("new", 3);
    }
    CReplacingFile h;
    ASSERT_TRUE(h.Open((dir / "fresh.txt").c_str(), CFile::modeCreate | CFile::modeWrite));
    h.Write("x", 1);
    h.Abort();
    EXPECT_EQ(ReadBytes(path), "one\r\ntwo\r\n");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"out.txt"});
}

TEST(ReplacingFile, AFullDiskIsReportedAsSuchAndLeavesThePathAsItWas)
{
    TempDir dir;
    const std::string existing = dir / "existing.txt", fresh = dir / "fresh.txt";
    const std::string before(1000, 'k');
    WriteBytes(existing, before);
    const std::string block(4096, 'x');
    for (const std::string& path : {existing, fresh}) {
        SCOPED_TRACE(path);
        CReplacingFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        int cause = CFileException::none;
        {
            ScopedFileSizeLimit limit(20000);
            try {
                // The stream buffers: the failure shows in a write or at the latest in the close.
                for (int i = 0; i < 10; ++i)
                    f.Write(block.data(), (UINT)block.size());
                f.Close();
            } catch (CFileException* e) {
                cause = e->m_cause;
                char text[512];
                e->GetErrorMessage(text, sizeof text);
                EXPECT_NE(std::string(text).find("disk is full"), std::string::npos) << text;
                e->Delete();
            }
        }
        EXPECT_EQ(cause, CFileException::diskFull);
        f.Abort();
    }
    EXPECT_EQ(ReadBytes(existing), before);
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"existing.txt"});
}

TEST(ReplacingFile, RefusesWhatAFileOpenedInPlaceWouldRefuse)
{
    TempDir dir;
    const std::string readOnly = dir / "ro.txt";
    WriteBytes(readOnly, "keep");
    chmod(readOnly.c_str(), 0444);
    std::filesystem::create_directory(dir / "folder");
    for (const std::string& path : {readOnly, dir / "folder", dir / "missing/x.txt"}) {
        SCOPED_TRACE(path);
        CReplacingFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &e));
        EXPECT_NE(e.m_cause, CFileException::none);
    }
    EXPECT_EQ(ReadBytes(readOnly), "keep");
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"folder", "ro.txt"}));
}
