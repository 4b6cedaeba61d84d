// The resource-script reader on scripts held in memory.
#include "memory_source.h"
#include "ui/res/res.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Stores the script as "main.rc", replacing any such entry in `more`; MemorySource resolves only
// names in the map, so any other include or file is not found.
vres::ResourceScript Read(const std::string& main, std::map<std::string, std::string> more = {})
{
    more["main.rc"] = main;
    MemorySource src(std::move(more));
    return vres::ReadScript(src);
}

// Gives the first string with the id; "<missing>" tells an absent string apart from an empty one.
std::string StringOf(const vres::ResourceScript& s, int id)
{
    for (const auto& str : s.strings)
        if (str.id == id)
            return str.text;
    return "<missing>";
}

TEST(ResReader, ControlStatementsGetTheirClassAndDefaultStyles)
{
    // WS_CHILD | WS_VISIBLE come with every control unless NOT removes them, as in the
    // SysListView32 case.
    const uint32_t cv = WS_CHILD | WS_VISIBLE;
    struct Case {
        const char* statement;
        const char* className;
        uint32_t style;
    } cases[] = {
        {"LTEXT \"a\", 1, 0, 0, 1, 1", "Static", cv | SS_LEFT | WS_GROUP},
        {"LTEXT \"a\", 1, 0, 0, 1, 1, NOT WS_GROUP", "Static", cv | SS_LEFT},
        {"RTEXT \"a\", 1, 0, 0, 1, 1", "Static", cv | SS_RIGHT | WS_GROUP},
        {"CTEXT \"a\", 1, 0, 0, 1, 1, SS_NOPREFIX", "Static", cv | SS_CENTER | WS_GROUP | SS_NOPREFIX},
        {"PUSHBUTTON \"a\", 1, 0, 0, 1, 1", "Button", cv | BS_PUSHBUTTON | WS_TABSTOP},
        {"DEFPUSHBUTTON \"a\", 1, 0, 0, 1, 1, WS_DISABLED", "Button", cv | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_DISABLED},
        {"PUSHBOX \"a\", 1, 0, 0, 1, 1", "Button", cv | BS_PUSHBOX | WS_TABSTOP},
        {"GROUPBOX \"a\", 1, 0, 0, 1, 1", "Button", cv | BS_GROUPBOX},
        {"CHECKBOX \"a\", 1, 0, 0, 1, 1", "Button", cv | BS_CHECKBOX | WS_TABSTOP},
        {"AUTOCHECKBOX \"a\", 1, 0, 0, 1, 1", "Button", cv | BS_AUTOCHECKBOX | WS_TABSTOP},
        {"STATE3 \"a\", 1, 0, 0, 1, 1", "Button", cv | BS_3STATE | WS_TABSTOP},
        {"AUTO3STATE \"a\", 1, 0, 0, 1, 1", "Button", cv | BS_AUTO3STATE | WS_TABSTOP},
        {"RADIOBUTTON \"a\", 1, 0, 0, 1, 1", "Button", cv | BS_RADIOBUTTON | WS_TABSTOP},
        {"AUTORADIOBUTTON \"a\", 1, 0, 0, 1, 1, NOT WS_TABSTOP", "Button", cv | BS_AUTORADIOBUTTON},
        {"EDITTEXT 1, 0, 0, 1, 1", "Edit", cv | ES_LEFT | WS_BORDER | WS_TABSTOP},
        {"EDITTEXT 1, 0, 0, 1, 1, ES_MULTILINE | NOT WS_BORDER", "Edit", cv | ES_MULTILINE | WS_TABSTOP},
        {"LISTBOX 1, 0, 0, 1, 1", "ListBox", cv | LBS_NOTIFY | WS_BORDER},
        {"COMBOBOX 1, 0, 0, 1, 1", "ComboBox", cv | CBS_SIMPLE | WS_TABSTOP},
        {"COMBOBOX 1, 0, 0, 1, 1, CBS_DROPDOWN", "ComboBox", cv | CBS_DROPDOWN},
        {"SCROLLBAR 1, 0, 0, 1, 1, SBS_VERT", "ScrollBar", cv | SBS_VERT},
        {"ICON 5, 1, 0, 0", "Static", cv | SS_ICON},
        {"CONTROL \"a\", 1, \"button\", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 1, 1", "Button",
         cv | BS_AUTOCHECKBOX | WS_TABSTOP},
        {"CONTROL \"\", 1, \"SysListView32\", LVS_REPORT | NOT WS_VISIBLE, 0, 0, 1, 1", "SysListView32",
         WS_CHILD | LVS_REPORT},
        {"CONTROL \"\", 1, 0x85, CBS_DROPDOWNLIST, 0, 0, 1, 1", "ComboBox", cv | CBS_DROPDOWNLIST},
    };
    // The expected styles show that NOT drops a default bit and other flags add to the defaults,
    // except that a COMBOBOX style replaces its CBS_SIMPLE | WS_TABSTOP default. A class given as
    // the number 0x85 reads as ComboBox.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        auto s = Read(std::string("1 DIALOGEX 0, 0, 10, 10\nBEGIN\n    ") + c.statement + "\nEND\n");
        ASSERT_EQ(s.dialogs.size(), 1u);
        ASSERT_EQ(s.dialogs[0].controls.size(), 1u);
        EXPECT_EQ(s.dialogs[0].controls[0].className, c.className);
        EXPECT_EQ(s.dialogs[0].controls[0].style, c.style);
    }
}

TEST(ResReader, DialogHeaderStatements)
{
    auto s = Read("#define IDD_X 7\n"
                  "IDD_X DIALOGEX 1, 2, 30, 40, 9\n"
                  "STYLE DS_MODALFRAME | WS_POPUP | NOT WS_POPUP | WS_CHILD\n"
                  "EXSTYLE WS_EX_TOOLWINDOW\n"
                  "CAPTION \"Dialogo\"\n"
                  "FONT 9, \"Arial\", 700, 1, 0\n"
                  "CLASS \"MyClass\"\n"
                  "BEGIN\n"
                  "  CONTROL \"x\", 3, \"Custom\", 0, 4, 5, 6, 7, WS_EX_CLIENTEDGE, 99\n"
                  "  BEGIN 1, 2 END\n"
                  "END\n"
                  "named DIALOG 0, 0, 5, 5 CAPTION \"c\" BEGIN END\n");
    ASSERT_EQ(s.dialogs.size(), 2u);
    const auto& d = s.dialogs[0];
    // A name defined as a macro becomes its value, here IDD_X is 7, while a plain word stays text,
    // upper-cased: named reads as NAMED.
    EXPECT_EQ(d.name.id, 7);
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.x + d.y + d.cx + d.cy, 1 + 2 + 30 + 40);
    EXPECT_EQ(d.helpId, 9u);
    // NOT WS_POPUP clears the bit set earlier in the same STYLE, and DS_SETFONT comes from the
    // FONT statement.
    EXPECT_EQ(d.style, DS_MODALFRAME | WS_CHILD | DS_SETFONT);
    EXPECT_EQ(d.exStyle, (uint32_t)WS_EX_TOOLWINDOW);
    EXPECT_EQ(d.caption, "Dialogo");
    EXPECT_EQ(d.fontFace, "Arial");
    EXPECT_EQ(d.fontSize, 9);
    EXPECT_EQ(d.fontWeight, 700);
    // FONT 9, "Arial", 700, 1, 0 gives size 9, weight 700, italic from the 1, and charset 0.
    EXPECT_TRUE(d.fontItalic);
    EXPECT_EQ(d.fontCharset, 0);
    EXPECT_EQ(d.className, "MyClass");
    const auto& c = d.controls.at(0);
    EXPECT_EQ(c.className, "Custom");
    EXPECT_EQ(c.x + c.y + c.cx + c.cy, 4 + 5 + 6 + 7);
    EXPECT_EQ(c.exStyle, (uint32_t)WS_EX_CLIENTEDGE);
    EXPECT_EQ(c.helpId, 99u);
    // A dialog without STYLE gets the default, with a caption bar when it has a caption.
    EXPECT_EQ(s.dialogs[1].name.text, "NAMED");
    EXPECT_EQ(s.dialogs[1].style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION);
}

TEST(ResReader, PreprocessorConditionsDefinesAndExpressions)
{
    auto s = Read("#include \"ids.h\"\n"
                  "#define B (A + 10) /* a comment\n"
                  "   over two lines */\n"
                  "#define FLAGS (0x10 | 0x01) - \\\n"
                  "   1\n"
                  "#if defined(A) && !defined(C)\n"
                  "STRINGTABLE BEGIN 1 \"yes\" END\n"
                  "#elif 1\n"
                  "STRINGTABLE BEGIN 1 \"elif\" END\n"
                  "#else\n"
                  "STRINGTABLE BEGIN 1 \"else\" END\n"
                  "#endif\n"
                  "#if 0\n"
                  "  it's not read: \"unterminated\n"
                  "#  if 1\n"
                  "  #error not reached\n"
                  "#  endif\n"
                  "#elif A == 1 && (B - 1) == 0x0a\n"
                  "STRINGTABLE BEGIN 2 \"elif taken\" END\n"
                  "#endif\n"
                  "#undef D\n"
                  "#ifdef D\n"
                  "STRINGTABLE BEGIN 3 \"D still defined\" END\n"
                  "#endif\n"
                  "#ifndef D\n"
                  "STRINGTABLE BEGIN 4 \"D gone\" END\n"
                  "#endif\n"
                  "STRINGTABLE BEGIN B \"eleven\" FLAGS, \"sixteen\" -(-5) \"five\" END\n",
                  {{"ids.h", "// ids\n#define A 1\n#define D 1\n"}});
    // A is 1 from ids.h and C is undefined, so the first branch is taken and the #elif and #else
    // are not.
    EXPECT_EQ(StringOf(s, 1), "yes");
    // Inside #if 0 the lines are skipped unread, so the open quote and the #error are harmless;
    // the #elif holds because B is 1 + 10 = 11, and 11 - 1 equals 0x0a.
    EXPECT_EQ(StringOf(s, 2), "elif taken");
    // #undef removes D although an included file defined it.
    EXPECT_EQ(StringOf(s, 3), "<missing>");
    EXPECT_EQ(StringOf(s, 4), "D gone");
    // The block comment inside B's definition is dropped, and FLAGS continues over a backslash
    // line to (0x10 | 0x01) - 1 = 16; -(-5) is 5.
    EXPECT_EQ(StringOf(s, 11), "eleven");
    EXPECT_EQ(StringOf(s, 16), "sixteen");
    EXPECT_EQ(StringOf(s, 5), "five");
}

TEST(ResReader, WindowsLineEndsAndByteOrderMark)
{
    // The byte-order mark is skipped, and a backslash before CRLF still joins the lines of the
    // #if.
    auto s = Read("\xEF\xBB\xBF#define X 5\r\n#if X == 5 && \\\r\n    defined(X)\r\n"
                  "STRINGTABLE\r\nBEGIN\r\n    X \"a\"\r\nEND\r\n#endif\r\n");
    EXPECT_EQ(StringOf(s, 5), "a");
}

TEST(ResReader, StringEscapes)
{
    struct Case {
        const char* literal;
        const char* text;
    } cases[] = {
        {"\"a\"\"b\"", "a\"b"},
        {"\"a\\\"b\"", "a\"b"},
        {"\"1\\n2\\t3\\\\4\"", "1\n2\t3\\4"},
        {"\"\\101\\x41\"", "AA"},
        {"\"\\xe8\"", "\xC3\xA8"},
        {"L\"\\x20AC\"", "\xE2\x82\xAC"},
        {"\"perch\xC3\xA9\"", "perch\xC3\xA9"},
        {"\"C:\\Temp\"", "C:\\Temp"},
        {"\"joined \" \"text\"", "joined text"},
    };
    // The cases show a doubled quote and \" both give a quote, \101 and \x41 both give A, codes
    // above 0x7F come back as UTF-8 text, \T is not an escape and keeps its backslash, and
    // adjacent literals join.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        auto s = Read(std::string("STRINGTABLE\nBEGIN\n  7 ") + c.literal + "\nEND\n");
        EXPECT_EQ(StringOf(s, 7), c.text);
    }
}

TEST(ResReader, ErrorsNameTheFileAndLine)
{
    // Forty macros, each twice the one before: the last would be 2^40 tokens.
    std::string doubling = "#define A0 1\n";
    for (int i = 1; i < 40; ++i)
        doubling += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
    doubling += "1 RCDATA BEGIN A39 END\n";
    struct Case {
        const char* main;
        const char* included;  // the text of "inc.h", or NULL
        const char* file;
        int line;
        const char* message;
    } cases[] = {
        {"1 DIALOG 0, 0, 9, 9\nBEGIN\n  PUSHBUTTON \"x\", IDC_NOPE, 1, 1, 1, 1\nEND\n", nullptr, "main.rc", 3,
         "undefined symbol 'IDC_NOPE'"},
        {"\n1 BITMAP \"res\\\\none.bmp\"\n", nullptr, "main.rc", 2, "cannot find file 'res/none.bmp'"},
        {"#include \"missing.h\"\n", nullptr, "main.rc", 1, "cannot find include file 'missing.h'"},
        {"#include \"inc.h\"\n", "#define X 1\n\nSTRINGTABLE BEGIN 1 \"open\nEND\n", "inc.h", 3,
         "string without closing quote"},
        {"#ifdef X\n1 RCDATA BEGIN 1 END\n", nullptr, "main.rc", 3, "#if without #endif"},
        {"#endif\n", nullptr, "main.rc", 1, "#endif without #if"},
        {"STRINGTABLE BEGIN\n 5 \"a\"\n END\nSTRINGTABLE BEGIN\n 5 \"b\"\nEND\n", nullptr, "main.rc", 5,
         "string 5 is defined twice"},
        {"1 DIALOG 0, 0, 9, 9\nBEGIN\n  BUTTONX \"x\", 1, 1, 1, 1, 1\nEND\n", nullptr, "main.rc", 3,
         "control statement expected"},
        {"1 DIALOG 0, 0, 9, 9\nBEGIN\n", nullptr, "main.rc", 2, "unexpected end"},
        {"#define F(a) a\nSTRINGTABLE BEGIN F(1) \"x\" END\n", nullptr, "main.rc", 2, "takes arguments"},
        {"#error stop here\n", nullptr, "main.rc", 1, "#error stop here"},
        {doubling.c_str(), nullptr, "main.rc", 41, "macro 'A39' expands to more than 65536 tokens"},
        {"#define B0 1 1 1 1 1 1 1 1\n#define B1 B0 B0 B0 B0 B0 B0 B0 B0\n#define B2 B1 B1 B1 B1 B1 B1 B1 B1\n"
         "#define B3 B2 B2 B2 B2 B2 B2 B2 B2\n#define B4 B3 B3 B3 B3 B3 B3 B3 B3\n#define B5 B4 B4 B4 B4 B4 B4 B4 B4\n"
         "#define B6 B5 B5 B5 B5 B5 B5 B5 B5\n#if B6\n#endif\n",
         nullptr, "main.rc", 8, "expands to more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        std::map<std::string, std::string> more;
        if (c.included)
            more["inc.h"] = c.included;
        // Every case must throw ScriptError; returning normally is a failure.
        try {
            Read(c.main, more);
            ADD_FAILURE() << "no error";
        } catch (const vres::ScriptError& e) {
            EXPECT_EQ(e.file, c.file);
            EXPECT_EQ(e.line, c.line);
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
            // what() must begin with "file:line: ".
            EXPECT_EQ(std::string(e.what()).rfind(std::string(c.file) + ":" + std::to_string(c.line) + ": ", 0), 0u);
        }
    }
}

TEST(ResReader, VersionBlockHasTheWindowsLayout)
{
    auto s = Read("1 VERSIONINFO\n FILEVERSION 1,2,3,4\n FILEOS 0x4L\n"
                  "BEGIN\n"
                  "  BLOCK \"StringFileInfo\"\n  BEGIN\n"
                  "    BLOCK \"040904b0\"\n    BEGIN\n      VALUE \"A\", \"xy\\0\"\n    END\n"
                  "  END\n"
                  "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\n"
                  "END\n");
    // firstVersion indexes raws: the version block is stored as raw resource 0.
    ASSERT_EQ(s.firstVersion, 0);
    const std::vector<uint8_t>& b = s.raws[0].data;
    // Little-endian 16- and 32-bit readers; at() throws if an offset runs past the block.
    auto w = [&](size_t at) { return (int)(b.at(at) | (b.at(at + 1) << 8)); };
    auto dw = [&](size_t at) { return (uint32_t)w(at) | ((uint32_t)w(at + 2) << 16); };
    ASSERT_EQ(b.size(), 240u);
    // VS_VERSIONINFO: length, value length, type, then the fixed record on a 32-bit boundary.
    EXPECT_EQ(w(0), 240);
    // 52 is the size of the fixed record; the UTF-16 key of 16 words fills bytes 6 to 37, padded
    // to 40.
    EXPECT_EQ(w(2), 52);
    EXPECT_EQ(w(4), 0);
    EXPECT_EQ(w(6), 'V');
    EXPECT_EQ(dw(40), 0xFEEF04BDu);
    // FILEVERSION 1,2,3,4 packs as 1 << 16 | 2 and 3 << 16 | 4.
    EXPECT_EQ(dw(48), 0x00010002u);
    EXPECT_EQ(dw(52), 0x00030004u);
    EXPECT_EQ(dw(72), 4u);  // dwFileOS
    // StringFileInfo, its string table, and the string (value length in words with the NUL).
    EXPECT_EQ(w(92), 78);
    // StringFileInfo starts at 40 + 52 = 92; type 1 marks text.
    EXPECT_EQ(w(96), 1);
    // Its table starts at 98 plus 30 key bytes, which is 128.
    EXPECT_EQ(w(128), 42);
    // The string starts at 134 plus 18 key bytes, which is 152; key "A" ends at 162 and is padded
    // to 164, where its value begins.
    EXPECT_EQ(w(152), 18);
    EXPECT_EQ(w(154), 3);
    EXPECT_EQ(w(156), 1);
    EXPECT_EQ(w(164), 'x');
    EXPECT_EQ(w(168), 0);
    // VarFileInfo and Translation (binary: value length in bytes).
    EXPECT_EQ(w(172), 68);
    // Translation's words 0x409 and 1200 are stored low first, so the final dword reads
    // 0x04B00409, ending at 240.
    EXPECT_EQ(w(204), 36);
    EXPECT_EQ(w(206), 4);
    EXPECT_EQ(w(208), 0);
    EXPECT_EQ(dw(236), 0x04B00409u);
}

TEST(ResReader, DataResourcesAndSkippedBlocks)
{
    auto s = Read("1 TEXTINCLUDE BEGIN \"resource.h\\0\" END\n"
                  "IDR_MENU MENU\nBEGIN\n POPUP \"&File\"\n BEGIN\n  MENUITEM \"E&xit\", 2\n END\nEND\n"
                  "IDR_ACC ACCELERATORS BEGIN \"C\", 5, VIRTKEY, CONTROL END\n"
                  "IDR_TB TOOLBAR 16, 15 BEGIN BUTTON 5 SEPARATOR END\n"
                  "LANGUAGE 0x10, 1\n"
                  "blob \"Custom\" PRELOAD DISCARDABLE BEGIN 0x0201, 0x06050403L, \"AB\", L\"C\" END\n");
    // TEXTINCLUDE, MENU, ACCELERATORS and TOOLBAR produce no raw data; only the custom block does.
    ASSERT_EQ(s.raws.size(), 1u);
    // Type and name words are upper-cased, and PRELOAD DISCARDABLE are accepted.
    EXPECT_EQ(s.raws[0].type.text, "CUSTOM");
    EXPECT_EQ(s.raws[0].name.text, "BLOB");
    // LANGUAGE 0x10, 1 combines as 0x10 | 1 << 10 = 1040.
    EXPECT_EQ(s.raws[0].language, 1040);
    // 0x0201 is two little-endian bytes, the L suffix makes four, "AB" adds no NUL, and L"C" is a
    // 16-bit C.
    EXPECT_EQ(s.raws[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 'A', 'B', 'C', 0}));
}

}  // namespace
