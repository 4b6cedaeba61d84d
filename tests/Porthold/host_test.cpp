// A host program that loads libPorthold.so as the launcher does: the exported
// members, exceptions caught across the library's boundary, and the library's
// resources in the host's resource chain.
#include "Porthold.h"

#include "closedport.h"
#include "testing/testdriver.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <set>
#include <string>

namespace {

std::string Output(const std::string& cmd)
{
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

}  // namespace

TEST(PortholdHost, ExportsTheClassMembersAndNothingElse)
{
    std::string symbols = Output(std::string("nm -DC --defined-only '") + PORTHOLD_LIBRARY + "'");
    ASSERT_FALSE(symbols.empty());
    for (const char* member :
         {"CPorthold::CPorthold()", "CFTPException::CFTPException(CFTPException::FTPError, CString const&)",
          "CPorthold::~CPorthold()", "CFTPException::~CFTPException()", "vtable for CFTPException",
          "typeinfo for CFTPException", "CPorthold::CreateMultiFolder(CString const&)",
          "CPorthold::DeleteFiles(CString const&, bool*, bool, bool)",
          "CPorthold::DeleteFolders(CString const&, bool*, bool, bool)",
          "CPorthold::DeleteRemoteFiles(bool, CString const&, bool*, bool, bool)",
          "CPorthold::Download(CString const&, CString const&, bool*, bool, unsigned long, int)",
          "CPorthold::GetFileList(CString const&, bool, ", "CPorthold::IsInitialized()",
          "CPorthold::Login(CString const&, CString const&, CString const&, int, int, int, int, int)",
          "CPorthold::Logoff()", "CPorthold::RemoveFirstBS(CString&)",
          "CPorthold::SeperateFilename(CString const&, CString&, CString&, char)",
          "CPorthold::Upload(CString const&, CString const&, bool*, bool, unsigned long)"})
        EXPECT_NE(symbols.find(member), std::string::npos) << member;
    for (const char* hidden : {"WildcardMatch", "CProgressDlg", "CFileInfoArray", "PumpMessages"})
        EXPECT_EQ(symbols.find(hidden), std::string::npos) << hidden << " is the library's own";
}

TEST(PortholdHost, CatchesTheLibrarysExceptionsAndFindsItsResources)
{
    TestDriver::Reset();
    CPorthold client;
    int code = -1;
    try {
        client.Logoff();
    } catch (CFTPException* e) {
        code = e->m_error;
        e->Delete();
    }
    EXPECT_EQ(code, CFTPException::notConnected);

    // The animations and the progress dialog come from the library's module.
    EXPECT_NE(::FindResource(nullptr, MAKEINTRESOURCE(126), "AVI"), nullptr);
    EXPECT_NE(::FindResource(nullptr, MAKEINTRESOURCE(402), "AVI"), nullptr);
    // A login with its window to a port where nothing listens fails as a login
    // (code 1), not for want of the window (code 0).
    code = -1;
    CString text;
    try {
        client.Login("127.0.0.1", "u", "p", 1, ClosedLoopbackPort(), 1, 1, 1);
    } catch (CFTPException* e) {
        code = e->m_error;
        text = e->m_strMessage;
        e->Delete();
    }
    EXPECT_EQ(code, CFTPException::loginFailed) << (const char*)text;
}
