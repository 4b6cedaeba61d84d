// Resources embedded into this test program (data/app.rc) and into the test library
// (lib/lib.rc): lookups by language and module, the Win32 entry points, and the version
// block read back from the binaries.
#include "ui/res/res.h"
#include "testing/tempdir.h"

#include "data/resource.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <string>

// Returns an address inside the test library's loaded image; Library() casts it to HMODULE, which
// works because any address inside an image names its module.
extern "C" const void* TestResLibraryBase();

namespace {

// These IDs exist only in the test library: FindDialog on the program's handle returns null for
// IDD_LIBRARY, and IDS_LIBRARY resolves to the library's text.
const int IDD_LIBRARY = 500;
const int IDS_LIBRARY = 1500;

// The tests change the thread UI language, and one of them sets the resource handle. SetUp saves
// the language, and TearDown restores it and resets the handle, so no test's lookups depend on the
// one run before it.
class Resources : public ::testing::Test {
protected:
    void SetUp() override { m_saved = GetThreadUILanguage(); }
    void TearDown() override
    {
        SetThreadUILanguage(m_saved);
        AfxSetResourceHandle(nullptr);
    }
    static HMODULE Library() { return (HMODULE)const_cast<void*>(TestResLibraryBase()); }
    LANGID m_saved = 0;
};

TEST_F(Resources, DialogTemplateFollowsTheThreadLanguage)
{
    // 1040 is the Italian LANGID (0x0410). The Italian IDD_MAIN has twelve controls and the 1033
    // copy has two, so the control count alone shows which copy was chosen.
    SetThreadUILanguage(1040);
    HMODULE found = nullptr;
    // Language 0 lets the thread UI language decide; the last argument receives the module the
    // dialog came from, here the program.
    const vres::DialogTemplate* d = vres::FindDialog(nullptr, MAKEINTRESOURCE(IDD_MAIN), 0, &found);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(found, GetModuleHandle(nullptr));
    EXPECT_EQ(d->language, 1040);
    EXPECT_EQ(d->caption, "Finestra principale");
    EXPECT_EQ(d->fontFace, "MS Sans Serif");
    EXPECT_EQ(d->fontSize, 8);
    EXPECT_EQ(d->fontWeight, 700);
    EXPECT_TRUE(d->fontItalic);
    EXPECT_EQ(d->style, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(d->exStyle, (uint32_t)WS_EX_APPWINDOW);
    EXPECT_EQ(d->cx, 200);
    ASSERT_EQ(d->controls.size(), 12u);

    // Controls keep their order from the script, so they can be checked by index.
    const auto& cancel = d->controls[1];
    EXPECT_EQ(cancel.id, IDCANCEL);
    EXPECT_EQ(cancel.text, "Annulla");
    EXPECT_EQ(cancel.style, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
    EXPECT_EQ(d->controls[2].id, -1);
    EXPECT_EQ(d->controls[4].style, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    EXPECT_EQ(d->controls[6].className, "msctls_progress32");
    const auto& logo = d->controls[7];
    EXPECT_EQ(logo.className, "Static");
    // An image static refers to a resource instead of carrying a caption: textIsResource is set
    // and textResource holds the bitmap or icon ID.
    EXPECT_TRUE(logo.textIsResource);
    EXPECT_EQ(logo.textResource.id, IDB_LOGO);
    EXPECT_EQ(logo.style, WS_CHILD | WS_VISIBLE | SS_BITMAP);
    const auto& icon = d->controls[8];
    EXPECT_TRUE(icon.textIsResource);
    EXPECT_EQ(icon.textResource.id, IDI_APP);
    // The sum checks all four coordinates at once: 170 + 60 + 20 + 20 = 270.
    EXPECT_EQ(icon.x + icon.y + icon.cx + icon.cy, 170 + 60 + 20 + 20);
    EXPECT_EQ(d->controls[10].exStyle, (uint32_t)WS_EX_STATICEDGE);
    EXPECT_EQ(d->controls[11].className, "msctls_updown32");

    SetThreadUILanguage(1033);
    d = vres::FindDialog(nullptr, MAKEINTRESOURCE(IDD_MAIN));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Main window");
    EXPECT_EQ(d->controls.size(), 2u);

    // Missing in the thread's language: the language it exists in.
    d = vres::FindDialog(nullptr, MAKEINTRESOURCE(IDD_ITALIAN_ONLY));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->language, 1040);
    // This dialog uses the plain template, not the extended one, yet it fills the same style and
    // control fields.
    EXPECT_FALSE(d->extended);
    EXPECT_EQ(d->x + d->y, 30);
    EXPECT_EQ(d->style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ(d->controls.at(0).style, WS_CHILD | WS_VISIBLE | SS_CENTER | WS_GROUP);

    // An ID that no module has returns null and leaves ERROR_RESOURCE_NAME_NOT_FOUND as the last
    // error.
    EXPECT_EQ(vres::FindDialog(nullptr, MAKEINTRESOURCE(4242)), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(Resources, LoadStringPicksTheThreadLanguageAndFallsBack)
{
    // Each case sets the thread language and checks that LoadString and CString::LoadString give
    // the same text. IDS_ONLY_IT under 1033 and IDS_ONLY_EN under 1040 fall back to the one
    // language they exist in; IDS_EXTRA comes from a script the main one includes.
    struct Case {
        LANGID lang;
        UINT id;
        const char* text;
    } cases[] = {
        {1040, IDS_HELLO, "Ciao \"mondo\"\n\tperch\xC3\xA9"},
        {1033, IDS_HELLO, "Hello \"world\"!A"},
        {1033, IDS_ONLY_IT, "solo italiano"},
        {1040, IDS_ONLY_EN, "English only"},
        {1040, IDS_EXTRA, "from the included script"},
        {2057, IDS_HELLO, "Hello \"world\"!A"},  // English (United Kingdom): same primary language
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetThreadUILanguage(c.lang);
        char buf[100];
        // The result is the byte count without the terminator: 21 for the Italian IDS_HELLO.
        EXPECT_EQ(LoadString(nullptr, c.id, buf, sizeof buf), (int)std::strlen(c.text));
        EXPECT_STREQ(buf, c.text);
        CString s;
        EXPECT_TRUE(s.LoadString(c.id));
        EXPECT_EQ(s, c.text);
    }
}

TEST_F(Resources, LoadStringCutsOnlyBetweenCharacters)
{
    SetThreadUILanguage(1040);
    const std::string full = "Ciao \"mondo\"\n\tperch\xC3\xA9";
    char buf[64];
    // Room for all but the last byte: the two-byte "é" is dropped whole.
    EXPECT_EQ(LoadStringA(nullptr, IDS_HELLO, buf, (int)full.size()), (int)full.size() - 2);
    // The text is 21 bytes and the buffer holds 21, which leaves room for 20 bytes plus the
    // terminator. The "é" takes bytes 20 and 21, so only 19 bytes are copied.
    EXPECT_EQ(std::string(buf), full.substr(0, full.size() - 2));

    // The buffer is prefilled so the check shows that a miss writes an empty string instead of
    // leaving the old text.
    std::strcpy(buf, "old");
    EXPECT_EQ(LoadStringA(nullptr, 4242, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    // CString::LoadString returns false on a miss and keeps its previous contents.
    CString s("unchanged");
    EXPECT_FALSE(s.LoadString(4242));
    EXPECT_EQ(s, "unchanged");
}

TEST_F(Resources, FindResourceOnCustomAndDataTypes)
{
    // The type is spelled "Database" here and "DATABASE" in the cases below, so custom type names
    // match regardless of case.
    HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDR_DATA), "Database");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(SizeofResource(nullptr, r), 8u);
    const void* p = LockResource(LoadResource(nullptr, r));
    EXPECT_EQ(std::memcmp(p, "DATA\0\1\2\xff", 8), 0);
    // The test expects FreeResource to return FALSE for a loaded resource.
    EXPECT_EQ(FreeResource(LoadResource(nullptr, r)), FALSE);

    // The program's own handle behaves like nullptr here, and SizeofResource accepts a null module
    // together with the HRSRC.
    r = FindResource(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDR_BLOB), RT_RCDATA);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(SizeofResource(nullptr, r), 8u);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, r)), "\1\2\3\4\5\6AB", 8), 0);

    struct Miss {
        LPCSTR name;
        LPCSTR type;
        DWORD error;
    } misses[] = {
        {MAKEINTRESOURCE(999), "DATABASE", ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCE(IDR_DATA), "NOTYPE", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {MAKEINTRESOURCE(IDR_DATA), RT_MENU, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Miss& m : misses) {
        // The error is cleared each round so a stale value can't satisfy the check. An unknown
        // name gives NAME_NOT_FOUND; an unknown custom type, or a standard type such as RT_MENU
        // that the ID lacks, gives TYPE_NOT_FOUND.
        SetLastError(0);
        EXPECT_EQ(FindResource(nullptr, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
    // An explicit language: that one, or neutral, but no other.
    EXPECT_NE(FindResourceEx(nullptr, "DATABASE", MAKEINTRESOURCE(IDR_DATA), 1040), nullptr);
    // Unlike FindDialog, an explicit 1033 does not fall back to the Italian-only dialog, and the
    // last error names the language.
    EXPECT_EQ(FindResourceEx(nullptr, RT_DIALOG, MAKEINTRESOURCE(IDD_ITALIAN_ONLY), 1033), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_LANG_NOT_FOUND);
    EXPECT_NE(FindResourceEx(nullptr, RT_DIALOG, MAKEINTRESOURCE(IDD_ITALIAN_ONLY), 0), nullptr);
}

TEST_F(Resources, BitmapsGiveTheDibAndTheirWholeFile)
{
    HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDB_LOGO), RT_BITMAP);
    ASSERT_NE(r, nullptr);
    // The resource is the .bmp file without its 14-byte BITMAPFILEHEADER: 70 - 14 = 56 bytes,
    // starting at the BITMAPINFOHEADER.
    EXPECT_EQ(SizeofResource(nullptr, r), 70u - 14u);
    const BYTE* dib = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, r)));
    EXPECT_EQ(dib[0], 40);  // biSize of the BITMAPINFOHEADER

    // GetResourceFile returns the whole source file, header included, with the path as the script
    // names it.
    vres::FileBytes file = vres::GetResourceFile(r);
    ASSERT_TRUE(file);
    EXPECT_EQ(file.size, 70u);
    EXPECT_EQ(std::memcmp(file.data, "BM", 2), 0);
    EXPECT_STREQ(file.fileName, "res/logo.bmp");

    // ICON resources answer to RT_ICON and RT_GROUP_ICON with the .ico file.
    vres::FileBytes ico = vres::FindResourceFile(nullptr, MAKEINTRESOURCE(IDI_APP), RT_ICON);
    ASSERT_TRUE(ico);
    EXPECT_EQ(ico.size, 6u);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(IDI_APP), RT_GROUP_ICON), nullptr);

    HRSRC dlg = FindResource(nullptr, MAKEINTRESOURCE(IDD_MAIN), RT_DIALOG);
    ASSERT_NE(dlg, nullptr);
    // Locking a dialog resource yields the parsed DialogTemplate rather than raw bytes, and it
    // carries the ID it was found by.
    auto* t = static_cast<const vres::DialogTemplate*>(LockResource(LoadResource(nullptr, dlg)));
    EXPECT_EQ(t->name.id, IDD_MAIN);
}

TEST_F(Resources, LibraryResourcesComeAfterTheProgram)
{
    SetThreadUILanguage(1040);
    HMODULE lib = Library();
    ASSERT_NE(lib, nullptr);
    HMODULE program = GetModuleHandle(nullptr);
    EXPECT_NE(lib, program);
    // Before any AfxSetResourceHandle call, both handles are the program.
    EXPECT_EQ(AfxGetInstanceHandle(), program);
    EXPECT_EQ(AfxGetResourceHandle(), program);

    HMODULE found = nullptr;
    const vres::DialogTemplate* d = vres::FindDialog(nullptr, MAKEINTRESOURCE(IDD_MAIN), 0, &found);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(found, program);
    // With a null module the program is searched first and then the library; found reports which
    // one answered.
    d = vres::FindDialog(nullptr, MAKEINTRESOURCE(IDD_LIBRARY), 0, &found);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(found, lib);
    EXPECT_EQ(d->controls.at(0).className, "SysAnimate32");
    // An explicit module handle limits the search to that one module.
    EXPECT_EQ(vres::FindDialog(program, MAKEINTRESOURCE(IDD_LIBRARY)), nullptr);
    // Any address inside a module's image names the module.
    EXPECT_NE(vres::FindDialog((HMODULE)((char*)lib + 64), MAKEINTRESOURCE(IDD_LIBRARY)), nullptr);
    // The library has its own IDD_MAIN. Under a null module the program's copy hides it, so only
    // the explicit library handle reaches it.
    ASSERT_NE(vres::FindDialog(lib, MAKEINTRESOURCE(IDD_MAIN)), nullptr);
    EXPECT_EQ(vres::FindDialog(lib, MAKEINTRESOURCE(IDD_MAIN))->caption, "della libreria");

    char buf[64];
    // IDS_SHARED exists in both modules: the null-module lookup returns the program's text, and
    // the library handle returns the library's.
    LoadString(nullptr, IDS_SHARED, buf, sizeof buf);
    EXPECT_STREQ(buf, "dal programma");
    LoadString(nullptr, IDS_LIBRARY, buf, sizeof buf);
    EXPECT_STREQ(buf, "solo nella libreria");
    LoadString(lib, IDS_SHARED, buf, sizeof buf);
    EXPECT_STREQ(buf, "dalla libreria");

    // When no module has the resource, AfxFindResourceHandle returns the current resource handle,
    // which is still the program.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(1), "AVI"), program);  // in none: the resource handle
    // The string name and the custom type find the library's resource, and the type matches
    // regardless of case.
    EXPECT_EQ(AfxFindResourceHandle("IDR_ANIM", "avi"), lib);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(IDD_LIBRARY), RT_DIALOG), lib);

    // A static library's resources belong to the program that links it.
    const std::string* s = vres::FindString(nullptr, 1600);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*s, "dalla libreria statica");
    EXPECT_TRUE(vres::FindResourceFile(program, MAKEINTRESOURCE(7), "DATABASE"));

    // A chosen resource handle is searched first.
    AfxSetResourceHandle(lib);
    EXPECT_EQ(vres::FindDialog(nullptr, MAKEINTRESOURCE(IDD_MAIN))->caption, "della libreria");
}

std::string QueryText(const std::vector<BYTE>& block, const char* path)
{
    LPVOID p = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(block.data(), path, &p, &len))
        return "<none>";
    EXPECT_EQ(len, std::strlen(static_cast<const char*>(p)) + 1);
    return static_cast<const char*>(p);
}

std::vector<BYTE> VersionOf(const std::string& path)
{
    // Set to 1 first, so the check proves GetFileVersionInfoSizeA writes 0 into it.
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    // A zero size gives an empty block and skips the second call; callers test for this with
    // empty().
    std::vector<BYTE> block(size);
    if (size) {
        EXPECT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    }
    return block;
}

TEST(ResVersion, ReadFromTheBinariesByPath)
{
    // The program's own file, named as the programs name it.
    char self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    std::vector<BYTE> block = VersionOf(self);
    ASSERT_FALSE(block.empty());
    LPVOID p = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &p, &len));
    ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(p);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    // In the Win32 headers, file OS 4 is VOS__WINDOWS32 and file type 1 is VFT_APP.
    EXPECT_EQ(fixed->dwFileOS, 4u);
    EXPECT_EQ(fixed->dwFileType, 1u);

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &p, &len));
    ASSERT_EQ(len, 4u);
    const WORD* tr = static_cast<const WORD*>(p);
    // Language 0x0410 (1040) and code page 0x04B0 (1200) together make up the "041004b0" key of
    // the string table.
    EXPECT_EQ(tr[0], 0x0410);
    EXPECT_EQ(tr[1], 0x04B0);

    EXPECT_EQ(QueryText(block, "\\StringFileInfo\\041004b0\\FileVersion"), "2.0.3.4");
    // The hex key and the value name both match regardless of case.
    EXPECT_EQ(QueryText(block, "\\StringFileInfo\\041004B0\\productname"), "Prova \xC3\xA8");
    EXPECT_EQ(QueryText(block, "\\StringFileInfo\\041004b0\\Comments"), "<none>");
    // There is no English string table, so this key misses even though FileVersion exists under
    // the Italian one.
    EXPECT_EQ(QueryText(block, "\\StringFileInfo\\040904b0\\FileVersion"), "<none>");

    // The library carries a block of its own.
    Dl_info info;
    // dladdr maps the library's base address to its file path, so the library's own version block
    // can be read by name.
    ASSERT_TRUE(dladdr(TestResLibraryBase(), &info));
    EXPECT_EQ(QueryText(VersionOf(info.dli_fname), "\\StringFileInfo\\041004b0\\FileVersion"), "7.0.0.1");
}

TEST(ResVersion, FilesWithoutABlockFail)
{
    const std::string dir = MakeTestFolder("vornel-res");
    ASSERT_FALSE(dir.empty());
    std::string name = dir + "/text";
    const char* text = name.c_str();
    int fd = open(text, O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "not a binary, longer than an ELF header\n", 40), 40);
    close(fd);
    // The three cases tell apart a missing file, a file that is not a binary, and a binary without
    // a version section, each by its own last error.
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {"/nonexistent/file", ERROR_FILE_NOT_FOUND},
        {text, ERROR_RESOURCE_DATA_NOT_FOUND},  // not a binary
        {"/bin/true", ERROR_RESOURCE_TYPE_NOT_FOUND},  // a binary without the section
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DWORD handle = 0;
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeA(c.path.c_str(), &handle), 0u);
        EXPECT_EQ(GetLastError(), c.error);
        BYTE buf[16];
        // GetFileVersionInfoA also fails for each case, even with a buffer supplied.
        EXPECT_FALSE(GetFileVersionInfoA(c.path.c_str(), 0, sizeof buf, buf));
    }
    // The file is removed before the folder because rmdir only removes an empty folder.
    unlink(text);
    rmdir(dir.c_str());
}

}  // namespace
