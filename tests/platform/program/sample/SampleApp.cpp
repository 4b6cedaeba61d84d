// The sample program prints its strings, one of its library's and its version, then ends.
#include "vafx.h"
#include "resource.h"

#include <cstdio>
#include <vector>

extern "C" int SampleLibraryStringId();

namespace {

// Falls back to "(missing)" so that a string absent in the current language still gives an output
// line.
CString Loaded(UINT id)
{
    CString s;
    if (!s.LoadString(id)) s = "(missing)";
    return s;
}

// Reads the fixed version record of the running executable; any failure, or an executable with no
// version data, gives "(none)". The buffer has at least one byte so data() is never null.
CString OwnVersion()
{
    char path[MAX_PATH];
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSize(path, &handle);
    std::vector<char> block(size ? size : 1);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (!size || !::GetFileVersionInfo(path, 0, size, block.data()) ||
        !::VerQueryValue(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &len))
        return "(none)";
    CString v;
    v.Format("%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
             HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
    return v;
}

class CSampleApp : public CWinApp {
public:
    // Each string is loaded under the UI language set just before it. Returning FALSE ends the
    // program without a message loop.
    BOOL InitInstance() override
    {
        ::SetThreadUILanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        std::printf("IDS_ABOUTBOX=%d %s\n", IDS_ABOUTBOX, (LPCTSTR)Loaded(IDS_ABOUTBOX));
        ::SetThreadUILanguage(MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN));
        std::printf("IDS_ERROR=%d %s\n", IDS_ERROR, (LPCTSTR)Loaded(IDS_ERROR));
        int lib = SampleLibraryStringId();
        std::printf("IDS_FROM_LIBRARY=%d %s\n", lib, (LPCTSTR)Loaded((UINT)lib));
        std::printf("version %s\n", (LPCTSTR)OwnVersion());
        std::fflush(stdout);
        return FALSE;
    }
};

CSampleApp theApp;

}  // namespace
