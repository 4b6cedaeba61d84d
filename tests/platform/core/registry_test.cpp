/*
 * Checks the registry calls and CRegKey against a text file that the fixture writes and points
 * VORNEL_REGISTRY at, so each test starts from the same keys and values. In that file each
 * bracketed header names a full key path, and each line below it is a value written as
 * name=type:data, with @ standing for the unnamed value. The tests read keys and values, write
 * them, and then reread through fresh handles to confirm the changes reached the file. The last
 * test checks where the file lives when the variable is unset.
 */
#include "core/registry.h"
#include "testutil.h"

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct RegistryFixture : ::testing::Test {
    void SetUp() override
    {
        file = dir / "cfg/registry.ini";
        std::filesystem::create_directories(dir / "cfg");
        // What the install step writes.
        WriteBytes(file,
                   "; written by the installer\n"
                   "[SOFTWARE\\Vornel\\Quessel\\HaldurXG]\n"
                   "Editor=sz:1.2.0.7\n"
                   "[SOFTWARE\\Vornel\\Quessel\\Plankor]\n"
                   "Password=sz:c2VjcmV0\n"
                   "Runs=dword:0x2a\n"
                   "Blob=binary:00ff10\n"
                   "@=sz:default text\n");
        // The variable is set only after the file exists. The unique_ptr lets SetUp create it and
        // keeps it alive until the fixture is destroyed.
        env = std::make_unique<ScopedEnv>("VORNEL_REGISTRY", file);
    }
    TempDir dir;
    std::string file;
    std::unique_ptr<ScopedEnv> env;
};

} // namespace

TEST_F(RegistryFixture, KeysExistOnlyWhenWritten)
{
    HKEY h = NULL;
    // Murvant appears in no header, so the open fails and h stays NULL.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Vornel\\Quessel\\Murvant", 0, KEY_READ, &h),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, (HKEY)NULL);
    // Keys above a written key exist; paths compare without regard to case.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\vornel\\QUESSEL\\", 0, KEY_READ, &h), ERROR_SUCCESS);
    char name[64];
    std::vector<std::string> names;
    // n is reset on every pass because the call reads it as the buffer size and writes back the
    // name length without the terminator. The loop ends on ERROR_NO_MORE_ITEMS.
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name;
        LONG r = RegEnumKeyEx(h, i, name, &n, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(n, std::strlen(name));
        names.push_back(name);
    }
    // Both headers lie under Quessel, and each child comes back exactly once.
    EXPECT_EQ(names, (std::vector<std::string>{"HaldurXG", "Plankor"}));
    // HaldurXG needs 8 characters plus a terminator, so a size of 3 gives ERROR_MORE_DATA.
    DWORD tiny = 3;
    EXPECT_EQ(RegEnumKeyEx(h, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // A key with sub-keys cannot be deleted; the empty one can, and its handle goes stale.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\Vornel"), ERROR_ACCESS_DENIED);
    HKEY sub = NULL;
    ASSERT_EQ(RegOpenKeyEx(h, "HaldurXG", 0, KEY_READ, &sub), ERROR_SUCCESS);
    // sub was opened before the delete, so queries through it now give ERROR_KEY_DELETED instead
    // of the old value.
    EXPECT_EQ(RegDeleteKey(h, "HaldurXG"), ERROR_SUCCESS);
    DWORD cb = 0;
    EXPECT_EQ(RegQueryValueEx(sub, "Editor", nullptr, nullptr, nullptr, &cb), ERROR_KEY_DELETED);
    RegCloseKey(sub);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Vornel\\Quessel\\HaldurXG", 0, KEY_READ, &sub),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(h);
    // A handle that is already closed is refused on a second close.
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryFixture, ValuesOfEachTypeRoundTrip)
{
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "SOFTWARE\\Vornel\\Quessel\\Plankor"), ERROR_SUCCESS);
    char text[64];
    ULONG n = sizeof text;
    // Value names match without regard to case. The size 9 is the 8 characters plus the
    // terminator.
    ASSERT_EQ(key.QueryStringValue("password", text, &n), ERROR_SUCCESS);
    EXPECT_STREQ(text, "c2VjcmV0");
    EXPECT_EQ(n, 9u);
    n = 4;
    // A 4-byte buffer is too small, but the call still reports the 9 bytes it needs.
    EXPECT_EQ(key.QueryStringValue("Password", text, &n), ERROR_MORE_DATA);
    EXPECT_EQ(n, 9u);
    DWORD runs = 0;
    // dword data is hexadecimal, so 0x2a reads as 42.
    EXPECT_EQ(key.QueryDWORDValue("Runs", runs), ERROR_SUCCESS);
    EXPECT_EQ(runs, 42u);
    // Asking for a DWORD from an sz value fails with ERROR_INVALID_DATA, and a name that is absent
    // fails with ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(key.QueryDWORDValue("Password", runs), ERROR_INVALID_DATA);
    EXPECT_EQ(key.QueryDWORDValue("Nothing", runs), ERROR_FILE_NOT_FOUND);
    BYTE blob[8];
    ULONG nb = sizeof blob;
    // Binary data uses two hex digits per byte, so 00ff10 gives 3 bytes with 0xff second.
    ASSERT_EQ(key.QueryBinaryValue("Blob", blob, &nb), ERROR_SUCCESS);
    EXPECT_EQ(nb, 3u);
    EXPECT_EQ(blob[1], 0xff);
    n = sizeof text;
    // A NULL name reads the line written as @.
    EXPECT_EQ(key.QueryStringValue(NULL, text, &n), ERROR_SUCCESS);
    EXPECT_STREQ(text, "default text");

    // Writes, then a fresh read of the file sees them.
    EXPECT_EQ(key.SetStringValue("Password", "bmV3"), ERROR_SUCCESS);
    // The text holds a newline, an equals sign and brackets, all of which the file format uses
    // itself, so this checks that they survive a write and a reread.
    EXPECT_EQ(key.SetStringValue("Notes", "two\nlines = and [brackets]"), ERROR_SUCCESS);
    EXPECT_EQ(key.SetDWORDValue("Runs", 0xFFFFFFFFu), ERROR_SUCCESS);
    const BYTE bytes[] = {1, 0, 2};
    EXPECT_EQ(key.SetBinaryValue("Blob", bytes, 3), ERROR_SUCCESS);
    // An equals sign in a value name is refused.
    EXPECT_EQ(key.SetStringValue("bad=name", "x"), ERROR_INVALID_PARAMETER);
    key.Close();

    HKEY h;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Vornel\\Quessel\\Plankor", 0, KEY_READ, &h), ERROR_SUCCESS);
    DWORD type = 0, cb = 0;
    ASSERT_EQ(RegQueryValueEx(h, "Notes", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    // 27 is the 26 characters of the text plus its terminator.
    EXPECT_EQ(cb, 27u);
    std::vector<BYTE> buf(cb);
    ASSERT_EQ(RegQueryValueEx(h, "Notes", nullptr, &type, buf.data(), &cb), ERROR_SUCCESS);
    EXPECT_STREQ((const char*)buf.data(), "two\nlines = and [brackets]");
    DWORD value = 0;
    cb = sizeof value;
    ASSERT_EQ(RegQueryValueEx(h, "Runs", nullptr, &type, (LPBYTE)&value, &cb), ERROR_SUCCESS);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_EQ(RegDeleteValue(h, "Runs"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(h, "Runs"), ERROR_FILE_NOT_FOUND);
    char vname[32];
    DWORD vn = sizeof vname;
    // With Runs deleted, index 0 is Password, the first value in the section.
    ASSERT_EQ(RegEnumValue(h, 0, vname, &vn, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(vname, "Password");
    RegCloseKey(h);

    // VafxGetSetting sees the written value. It returns the supplied default when either the value
    // or the key is missing.
    EXPECT_EQ(VafxGetSetting("SOFTWARE\\Vornel\\Quessel\\Plankor", "Password"), "bmV3");
    EXPECT_EQ(VafxGetSetting("SOFTWARE\\Vornel\\Quessel\\Plankor", "Missing", "dflt"), "dflt");
    EXPECT_EQ(VafxGetSetting("SOFTWARE\\Nowhere", "Password", "dflt"), "dflt");
}

TEST_F(RegistryFixture, CreateMakesEveryLevelAndWritesAtomically)
{
    // This stream is opened before any write. The checks below expect it to still read the old
    // text, which holds only if writes put a new file over the name instead of rewriting this one.
    std::ifstream before(file);  // a reader of the old file keeps seeing it whole
    CRegKey key;
    DWORD disposition = 0;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "SOFTWARE\\Vornel\\Quessel\\Murvant\\Deep", NULL,
                         REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "SOFTWARE\\Vornel\\Quessel\\Murvant\\Deep", NULL,
                         REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_OPENED_EXISTING_KEY);
    key.Close();
    // Create also made the Murvant level, so that key opens on its own.
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, "SOFTWARE\\Vornel\\Quessel\\Murvant"), ERROR_SUCCESS);

    std::stringstream old;
    old << before.rdbuf();
    EXPECT_EQ(old.str().find("Murvant"), std::string::npos);
    EXPECT_NE(old.str().find("Blob=binary:00ff10"), std::string::npos);
    std::string now = ReadBytes(file);
    // The rewritten file keeps the untouched values next to the new section.
    EXPECT_NE(now.find("[SOFTWARE\\Vornel\\Quessel\\Murvant\\Deep]"), std::string::npos);
    EXPECT_NE(now.find("Password=sz:c2VjcmV0"), std::string::npos);
    // Only the file and its lock may remain, so a write leaves no other file in the folder.
    for (auto& e : std::filesystem::directory_iterator(dir / "cfg"))
        EXPECT_TRUE(e.path().filename() == "registry.ini" || e.path().filename() == "registry.ini.lock")
            << e.path();

    // Other roots hold nothing and take no writes.
    HKEY h;
    // HKEY_LOCAL_MACHINE is empty for reads and refuses creation.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL),
              ERROR_ACCESS_DENIED);
}

// The file's place without VORNEL_REGISTRY: the user's configuration folder, found through
// the account when HOME is not set, never a name in the shared temporary folder.
TEST(Registry, TheDefaultFileIsInTheUsersConfigurationFolder)
{
    // The account's home folder is the expected answer when neither XDG_CONFIG_HOME nor HOME is
    // set.
    const passwd* pw = getpwuid(getuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    const struct {
        const char* config;
        const char* home;
        std::string file;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/Vornel/registry.ini"},
        {nullptr, "/home/u", "/home/u/.config/Vornel/registry.ini"},
        {nullptr, nullptr, std::string(pw->pw_dir) + "/.config/Vornel/registry.ini"},
    };
    ScopedEnv none("VORNEL_REGISTRY", nullptr);
    // XDG_CONFIG_HOME is used first, then HOME followed by .config, and the account's home folder
    // last.
    for (const auto& c : cases) {
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(VafxRegistryFile(), c.file) << (c.home ? c.home : "no HOME");
    }
}
