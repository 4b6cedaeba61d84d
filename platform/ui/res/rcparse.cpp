// The statements of resource scripts: dialogs, string tables, file and data
// resources, version information; the blocks the layer has no use for are read over.
#include "ui/res/rclex.h"
#include "ui/res/winstyles.h"

#include <cctype>
#include <set>

namespace vres {

using namespace detail;

namespace {

// Each kRt constant is the numeric type id given to the raw resource that the matching script
// keyword produces in Resource and Version.
constexpr uint16_t kRtBitmap = 2;
constexpr uint16_t kRtFont = 8;
constexpr uint16_t kRtRcData = 10;
constexpr uint16_t kRtMessageTable = 11;
constexpr uint16_t kRtGroupCursor = 12;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kRtVersion = 16;
constexpr uint16_t kRtHtml = 23;

// Every control's style starts from these two bits: the CONTROL form, and each kControls entry,
// which adds its own style on top; only a NOT term in the written style can clear them.
constexpr uint32_t kChildVisible = WS_CHILD | WS_VISIBLE;

// The control statements other than CONTROL.
struct ControlKind {
    // Matched against the statement keyword with Token::IsWord, so the case of the script does not
    // matter.
    const char* word;
    const char* className;
    // Text reads a text or resource name before the id, NoText goes straight to the id, and Icon
    // reads a resource name and then takes x, y with an optional cx, cy.
    enum Form { Text, NoText, Icon } form;
    uint32_t style;        // always added
    uint32_t styleIfNone;  // added when the statement gives no style
};

// Looked up in order by Control; the first entry whose word matches wins. For example, COMBOBOX
// written with no style list gets WS_CHILD | WS_VISIBLE | CBS_SIMPLE | WS_TABSTOP.
const ControlKind kControls[] = {
    {"LTEXT", "Static", ControlKind::Text, SS_LEFT | WS_GROUP, 0},
    {"RTEXT", "Static", ControlKind::Text, SS_RIGHT | WS_GROUP, 0},
    {"CTEXT", "Static", ControlKind::Text, SS_CENTER | WS_GROUP, 0},
    {"PUSHBUTTON", "Button", ControlKind::Text, BS_PUSHBUTTON | WS_TABSTOP, 0},
    {"DEFPUSHBUTTON", "Button", ControlKind::Text, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    {"PUSHBOX", "Button", ControlKind::Text, BS_PUSHBOX | WS_TABSTOP, 0},
    {"GROUPBOX", "Button", ControlKind::Text, BS_GROUPBOX, 0},
    {"CHECKBOX", "Button", ControlKind::Text, BS_CHECKBOX | WS_TABSTOP, 0},
    {"AUTOCHECKBOX", "Button", ControlKind::Text, BS_AUTOCHECKBOX | WS_TABSTOP, 0},
    {"STATE3", "Button", ControlKind::Text, BS_3STATE | WS_TABSTOP, 0},
    {"AUTO3STATE", "Button", ControlKind::Text, BS_AUTO3STATE | WS_TABSTOP, 0},
    {"RADIOBUTTON", "Button", ControlKind::Text, BS_RADIOBUTTON | WS_TABSTOP, 0},
    {"AUTORADIOBUTTON", "Button", ControlKind::Text, BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
    {"EDITTEXT", "Edit", ControlKind::NoText, ES_LEFT | WS_BORDER | WS_TABSTOP, 0},
    {"LISTBOX", "ListBox", ControlKind::NoText, LBS_NOTIFY | WS_BORDER, 0},
    {"COMBOBOX", "ComboBox", ControlKind::NoText, 0, CBS_SIMPLE | WS_TABSTOP},
    {"SCROLLBAR", "ScrollBar", ControlKind::NoText, SBS_HORZ, 0},
    {"ICON", "Static", ControlKind::Icon, SS_ICON, 0},
};

// The predefined window classes, by name and by the ordinal of binary templates.
const char* const kPredefinedClasses[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};

// Statements whose blocks the layer does not use: read and dropped.
const char* const kSkippedTypes[] = {"MENU", "MENUEX", "ACCELERATORS", "TOOLBAR", "DLGINIT", "TEXTINCLUDE",
                                     "DESIGNINFO", "AFX_DIALOG_LAYOUT"};

// MemoryOptions drops these words wherever a statement allows them; they never reach the result.
const char* const kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                      "PURE", "IMPURE", "SHARED", "NONSHARED"};

// Reads the preprocessed token list once from front to back, with m_pos as the single cursor; each
// statement method consumes exactly its own tokens and appends its result to m_script.
class Parser {
public:
    explicit Parser(ScriptSource& src) : m_src(src), m_pp(src) {}

    ResourceScript Run()
    {
        // The preprocessor has already expanded object-like macros, so a defined identifier
        // reaches this parser as its value; a bare identifier left in the stream is one that has
        // no definition.
        m_toks = m_pp.Run();
        while (m_pos < m_toks.size()) {
            const Token& t = Peek();
            // A top-level LANGUAGE changes m_lang for every statement after it, until the next
            // top-level LANGUAGE.
            if (t.IsWord("LANGUAGE")) {
                Next();
                m_lang = LanguageArgs();
            } else if (t.IsWord("STRINGTABLE")) {
                Next();
                StringTable();
            } else {
                Resource();
            }
        }
        // Anything that does not begin with LANGUAGE or STRINGTABLE is taken as "name type ..." by
        // Resource.
        return std::move(m_script);
    }

private:
    // ---- tokens
    const Token& Peek() const
    {
        // Past the end, callers see a default Token of kind End, so checks like Is(',') or IsWord
        // simply fail instead of indexing out of range.
        static const Token kEnd;
        return m_pos < m_toks.size() ? m_toks[m_pos] : kEnd;
    }
    const Token& Next()
    {
        if (m_pos >= m_toks.size())
            FailHere("unexpected end of the script");
        return m_toks[m_pos++];
    }
    [[noreturn]] void Fail(const Token& t, const std::string& msg) const { m_pp.Fail(t.file, t.line, msg); }
    [[noreturn]] void FailHere(const std::string& msg) const
    {
        if (m_pos < m_toks.size())
            Fail(m_toks[m_pos], msg);
        if (!m_toks.empty())
            Fail(m_toks.back(), msg);
        m_pp.Fail(0, 0, msg);
    }
    static bool IsBegin(const Token& t) { return t.IsWord("BEGIN") || t.Is('{'); }
    static bool IsEnd(const Token& t) { return t.IsWord("END") || t.Is('}'); }
    void SkipComma()
    {
        if (Peek().Is(','))
            ++m_pos;
    }
    bool OptionalComma()
    {
        if (!Peek().Is(','))
            return false;
        ++m_pos;
        return true;
    }
    void ExpectBegin()
    {
        if (!IsBegin(Peek()))
            FailHere("BEGIN expected");
        ++m_pos;
    }
    // The rest of a BEGIN ... END block whose BEGIN was read.
    void SkipBlockBody()
    {
        // Counts nested BEGIN/END (or braces) so inner blocks are skipped whole; Next fails if the
        // script ends before the depth is back to 0.
        int depth = 1;
        while (depth > 0) {
            const Token& t = Next();
            if (IsBegin(t))
                ++depth;
            else if (IsEnd(t))
                --depth;
        }
    }
    void MemoryOptions()
    {
        // Repeats until a pass finds no option word, so the options may come in any order and may
        // be repeated, as in "PRELOAD DISCARDABLE PRELOAD".
        for (;;) {
            bool any = false;
            for (const char* w : kMemoryOptions)
                if (Peek().IsWord(w)) {
                    ++m_pos;
                    any = true;
                }
            if (!any)
                return;
        }
    }

    // ---- values
    int64_t Expr()
    {
        // This check runs before the expression parser so the message can be specific: an
        // identifier here is one with no definition, and any other token is reported by its text.
        if (!ExprParser::Starts(Peek())) {
            const Token& t = Peek();
            if (t.kind == Tok::Ident)
                Fail(t, "undefined symbol '" + std::string(t.text) + "'");
            FailHere(m_pos < m_toks.size() ? "number expected, found '" + std::string(t.text) + "'"
                                           : "number expected");
        }
        // undefinedIsZero is false: outside #if an unknown name inside an expression is an error,
        // not 0.
        ExprParser p(m_toks, m_pos, m_pp, false);
        return p.Parse();
    }
    // Keeps the low 32 bits and reads them as signed, so 0xFFFFFFFF becomes -1 and 0x100000005
    // becomes 5.
    int Int() { return (int)(int32_t)(uint32_t)Expr(); }
    uint32_t U32() { return (uint32_t)Expr(); }

    // A number of a data list: a word, or a double word when written with an L suffix.
    void NumberBytes(std::vector<uint8_t>& out)
    {
        // Every token of the expression is checked for the suffix, so in "1 + 2L" the L on the
        // second term makes the whole value four bytes.
        size_t first = m_pos;
        uint32_t v = U32();
        bool isLong = false;
        for (size_t i = first; i < m_pos; ++i)
            isLong = isLong || m_toks[i].longSuffix;
        // Little-endian: 0x1234 appends 34 12, and 0x1234L appends 34 12 00 00.
        for (int i = 0; i < (isLong ? 4 : 2); ++i)
            out.push_back((uint8_t)(v >> (8 * i)));
    }

    // A style list: terms joined by '|', "NOT term" removing bits from what is there.
    uint32_t Style(uint32_t base)
    {
        // Starting from base lets control defaults be kept or removed: with a base of WS_CHILD |
        // WS_VISIBLE, "NOT WS_VISIBLE | WS_BORDER" gives WS_CHILD | WS_BORDER.
        uint32_t v = base;
        for (;;) {
            bool negate = false;
            if (Peek().IsWord("NOT")) {
                ++m_pos;
                negate = true;
            }
            // When the token cannot start a term, Expr is called only for its error message; it
            // fails and does not return.
            if (!ExprParser::Starts(Peek()))
                Expr();  // reports what is there
            ExprParser p(m_toks, m_pos, m_pp, false);
            // ParseNoOr stops at the top-level '|', so a NOT applies to one term only and the loop
            // below takes the next term.
            uint32_t term = (uint32_t)p.ParseNoOr();
            v = negate ? (v & ~term) : (v | term);
            if (!Peek().Is('|'))
                return v;
            ++m_pos;
        }
    }

    std::string String()
    {
        // t stays valid after ++m_pos because the token vector is not changed during parsing.
        const Token& t = Peek();
        if (t.kind != Tok::String)
            FailHere("string expected");
        ++m_pos;
        std::string s = DecodeString(t, m_pp);
        while (Peek().kind == Tok::String)  // adjacent literals join
            s += DecodeString(m_toks[m_pos++], m_pp);
        return s;
    }

    ResName Name()
    {
        const Token& t = Peek();
        if (t.kind == Tok::String) {
            ++m_pos;
            return ResName::Text(DecodeString(t, m_pp));
        }
        // An identifier that survived preprocessing names the resource by its text, for example
        // MAINDLG stays "MAINDLG"; a defined macro would have arrived here as a number.
        if (t.kind == Tok::Ident) {
            ++m_pos;
            return ResName::Text(t.text);
        }
        if (ExprParser::Starts(t))
            return ResName::Id((uint16_t)Expr());
        FailHere("resource name expected");
    }

    LangId LanguageArgs()
    {
        uint32_t primary = U32();
        SkipComma();
        uint32_t sub = U32();
        // Ten bits of primary language and six bits of sublanguage: primary 9 and sublanguage 1
        // give (1 << 10) | 9 = 0x409.
        return (LangId)(((sub & 0x3F) << 10) | (primary & 0x3FF));
    }

    void CheckUnique(const std::string& key, const Token& at, const std::string& what)
    {
        // m_seen holds one key per statement kind, name and language, so a name may repeat across
        // languages but not within one.
        if (!m_seen.insert(key).second)
            Fail(at, what + " is defined twice for the same language");
    }
    static std::string LangKey(LangId l) { return "/" + std::to_string(l); }

    // ---- statements
    void Resource()
    {
        // start is kept as the location of errors and the line recorded for dialogs.
        const Token& start = Peek();
        size_t first = m_pos;
        ResName name = Name();
        // The symbol is kept only when the name was exactly one token that came from a macro;
        // "ID_BASE + 1" spans several tokens and leaves it empty.
        m_nameSymbol = m_pos == first + 1 ? std::string(start.macro) : std::string();
        const Token& ty = Next();
        if (ty.kind == Tok::Ident) {
            if (ty.IsWord("DIALOG") || ty.IsWord("DIALOGEX"))
                return Dialog(name, ty.IsWord("DIALOGEX"), start);
            if (ty.IsWord("BITMAP"))
                return FileResource(ResName::Id(kRtBitmap), name, start);
            if (ty.IsWord("ICON"))
                return FileResource(ResName::Id(kRtGroupIcon), name, start);
            if (ty.IsWord("CURSOR"))
                return FileResource(ResName::Id(kRtGroupCursor), name, start);
            if (ty.IsWord("FONT"))
                return FileResource(ResName::Id(kRtFont), name, start);
            if (ty.IsWord("HTML"))
                return FileResource(ResName::Id(kRtHtml), name, start);
            if (ty.IsWord("MESSAGETABLE"))
                return FileResource(ResName::Id(kRtMessageTable), name, start);
            if (ty.IsWord("RCDATA"))
                return DataResource(ResName::Id(kRtRcData), name, start);
            if (ty.IsWord("VERSIONINFO"))
                return Version(name, start);
            // These block types are consumed up to their closing END and produce nothing.
            for (const char* w : kSkippedTypes)
                if (ty.IsWord(w))
                    return SkipResource();
            // An unknown identifier becomes a user-defined type named by its text, a number
            // becomes a numeric type (low 16 bits), and a string becomes a type named by its
            // decoded text.
            return DataResource(ResName::Text(ty.text), name, start);
        }
        if (ty.kind == Tok::Number)
            return DataResource(ResName::Id((uint16_t)ty.value), name, start);
        if (ty.kind == Tok::String)
            return DataResource(ResName::Text(DecodeString(ty, m_pp)), name, start);
        Fail(ty, "resource type expected, found '" + std::string(ty.text) + "'");
    }

    void SkipResource()
    {
        // Everything before BEGIN, such as a name, options or numbers, is dropped without checks.
        while (!IsBegin(Peek()))
            Next();
        ++m_pos;
        SkipBlockBody();
    }

    RawResource& AddRaw(ResName type, ResName name, const Token& at)
    {
        // The key joins a kind letter, type, name and language, for example "R" + type key + "|" +
        // name key + "/1033".
        CheckUnique("R" + type.Key() + "|" + name.Key() + LangKey(m_lang), at, "resource " + name.Key());
        RawResource r;
        r.type = std::move(type);
        r.name = std::move(name);
        r.language = m_lang;
        m_script.raws.push_back(std::move(r));
        // The reference points into m_script.raws and is only good until the next resource is
        // appended, so callers fill in file or data right away.
        return m_script.raws.back();
    }

    void FileResource(ResName type, ResName name, const Token& at)
    {
        MemoryOptions();
        const Token& f = Peek();
        if (f.kind != Tok::String)
            FailHere("file name (in quotes) expected");
        ++m_pos;
        std::string fileName = DecodeFileName(f);
        // The name is resolved relative to the file that held the string token, so a path written
        // in an included file is looked up from that file; an empty key means not found.
        std::string key = m_src.Resolve(fileName, m_pp.Files()[f.file], ScriptSource::Use::File);
        if (key.empty())
            Fail(f, "cannot find file '" + fileName + "'");
        AddRaw(std::move(type), std::move(name), at).file = key;
    }

    void DataResource(ResName type, ResName name, const Token& at)
    {
        MemoryOptions();
        // A user-defined or RCDATA resource given a quoted name is read from a file, just like
        // BITMAP or ICON.
        if (Peek().kind == Tok::String)
            return FileResource(std::move(type), std::move(name), at);
        if (!IsBegin(Peek()))
            FailHere("file name or BEGIN expected");
        ++m_pos;
        std::vector<uint8_t> data;
        // Commas between items are optional, and no terminating zero is added after strings.
        while (!IsEnd(Peek())) {
            const Token& t = Peek();
            if (t.kind == Tok::String) {
                ++m_pos;
                std::string s = DecodeString(t, m_pp);
                // An L"" string is stored as UTF-16 code units, low byte first; a plain string is
                // stored as its UTF-8 bytes.
                if (t.wide) {
                    for (char16_t u : Utf8ToUtf16(s)) {
                        data.push_back((uint8_t)(u & 0xFF));
                        data.push_back((uint8_t)(u >> 8));
                    }
                } else {
                    data.insert(data.end(), s.begin(), s.end());
                }
            } else {
                NumberBytes(data);
            }
            SkipComma();
        }
        ++m_pos;
        AddRaw(std::move(type), std::move(name), at).data = std::move(data);
    }

    void StringTable()
    {
        // A LANGUAGE inside STRINGTABLE applies to this table only; m_lang stays as it was.
        LangId lang = m_lang;
        for (;;) {
            MemoryOptions();
            if (Peek().IsWord("LANGUAGE")) {
                ++m_pos;
                lang = LanguageArgs();
            } else if (Peek().IsWord("CHARACTERISTICS") || Peek().IsWord("VERSION")) {
                ++m_pos;
                Expr();
            } else {
                break;
            }
        }
        ExpectBegin();
        while (!IsEnd(Peek())) {
            const Token& at = Peek();
            StringResource s;
            // Each entry is "id [,] string", and adjacent literals join, so 5, "a" "b" stores "ab"
            // under id 5; only the low 16 bits of the id are kept.
            s.id = (uint16_t)Expr();
            s.language = lang;
            SkipComma();
            s.text = String();
            CheckUnique("S" + std::to_string(s.id) + LangKey(lang), at, "string " + std::to_string(s.id));
            m_script.strings.push_back(std::move(s));
        }
        ++m_pos;
    }

    void Dialog(ResName name, bool ex, const Token& at)
    {
        DialogTemplate d;
        d.name = std::move(name);
        // Copied from the value Resource set for this statement's name.
        d.symbol = m_nameSymbol;
        d.file = m_pp.Files()[at.file];
        d.line = (int)at.line;
        d.language = m_lang;
        d.extended = ex;
        MemoryOptions();
        d.x = Int();
        SkipComma();
        d.y = Int();
        SkipComma();
        d.cx = Int();
        SkipComma();
        d.cy = Int();
        // Only DIALOGEX takes a fifth number after the size, the help id, and only when a comma
        // follows cy.
        if (ex && OptionalComma())
            d.helpId = U32();
        bool gotStyle = false, gotCaption = false;
        // Option statements may come in any order up to BEGIN; a later one of the same kind
        // overwrites the earlier.
        while (!IsBegin(Peek())) {
            const Token& t = Next();
            if (t.IsWord("STYLE")) {
                d.style = Style(0);
                gotStyle = true;
            } else if (t.IsWord("EXSTYLE")) {
                d.exStyle = Style(0);
            } else if (t.IsWord("CAPTION")) {
                d.caption = String();
                gotCaption = true;
            } else if (t.IsWord("FONT")) {
                d.fontSize = Int();
                SkipComma();
                d.fontFace = String();
                if (OptionalComma()) {
                    d.fontWeight = Int();
                    if (OptionalComma()) {
                        d.fontItalic = Int() != 0;
                        if (OptionalComma())
                            d.fontCharset = Int();
                    }
                }
            } else if (t.IsWord("CLASS")) {
                // A quoted class keeps its decoded text; a name or number is stored through
                // ResName::Key.
                d.className = Peek().kind == Tok::String ? String() : Name().Key();
            } else if (t.IsWord("MENU")) {
                d.menu = Name();
            } else if (t.IsWord("LANGUAGE")) {
                d.language = LanguageArgs();
            } else if (t.IsWord("CHARACTERISTICS") || t.IsWord("VERSION")) {
                Expr();
            } else {
                Fail(t, "dialog statement or BEGIN expected, found '" + std::string(t.text) + "'");
            }
        }
        // With no STYLE statement the dialog gets a popup with border and system menu, plus
        // WS_CAPTION when a CAPTION was given.
        if (!gotStyle)
            d.style = WS_POPUP | WS_BORDER | WS_SYSMENU | (gotCaption ? WS_CAPTION : 0);
        // DS_SETFONT is added even when STYLE was written explicitly, whenever a FONT statement
        // gave a face.
        if (!d.fontFace.empty())
            d.style |= DS_SETFONT;
        // The check runs after the options because a LANGUAGE option inside the dialog changes the
        // language used in the key.
        CheckUnique("D" + d.name.Key() + LangKey(d.language), at, "dialog " + d.name.Key());
        ++m_pos;  // BEGIN
        while (!IsEnd(Peek()))
            Control(d);
        ++m_pos;
        m_script.dialogs.push_back(std::move(d));
    }

    // A control's text: a string, or a number or name of an image resource.
    void ControlText(DialogControl& c)
    {
        const Token& t = Peek();
        if (t.kind == Tok::String) {
            c.text = String();
            return;
        }
        // Any token other than a string is read as a resource name, so a number such as 101 gives
        // an image id rather than text.
        c.textIsResource = true;
        c.textResource = Name();
    }

    std::string ClassName()
    {
        const Token& t = Peek();
        std::string name;
        if (t.kind == Tok::String) {
            name = String();
        } else if (t.kind == Tok::Ident) {
            ++m_pos;
            name = std::string(t.text);
        } else if (t.kind == Tok::Number) {
            ++m_pos;
            // The numbers 0x80 to 0x85 pick kPredefinedClasses in order: 0x80 is "Button" and 0x82
            // is "Static".
            if (t.value >= 0x80 && t.value <= 0x85)
                return kPredefinedClasses[t.value - 0x80];
            Fail(t, "unknown control class number");
        } else {
            FailHere("control class expected");
        }
        // A name that matches a predefined class without regard to case takes its canonical
        // spelling, so "button" becomes "Button"; other names are kept as written.
        for (const char* p : kPredefinedClasses) {
            std::string up = p, nu = name;
            for (char& ch : up) ch = (char)std::toupper((unsigned char)ch);
            for (char& ch : nu) ch = (char)std::toupper((unsigned char)ch);
            if (up == nu)
                return p;
        }
        return name;
    }

    void Control(DialogTemplate& d)
    {
        const Token& t = Next();
        DialogControl c;
        c.line = (int)t.line;
        // CONTROL reads text, id, class, style and rectangle, then an optional extended style and,
        // in DIALOGEX, an optional help id.
        if (t.IsWord("CONTROL")) {
            ControlText(c);
            SkipComma();
            c.id = IdWithSymbol(c.idSymbol);
            SkipComma();
            c.className = ClassName();
            SkipComma();
            c.style = Style(kChildVisible);
            SkipComma();
            Rect(c);
            if (OptionalComma()) {
                c.exStyle = Style(0);
                if (d.extended && OptionalComma())
                    c.helpId = U32();
            }
        } else {
            const ControlKind* kind = nullptr;
            for (const ControlKind& k : kControls)
                if (t.IsWord(k.word)) {
                    kind = &k;
                    break;
                }
            if (!kind)
                Fail(t, "control statement expected, found '" + std::string(t.text) + "'");
            c.className = kind->className;
            // NoText kinds such as EDITTEXT read no text and start directly with the id.
            if (kind->form == ControlKind::Text) {
                ControlText(c);
                SkipComma();
            } else if (kind->form == ControlKind::Icon) {
                c.textIsResource = true;
                c.textResource = Name();
                SkipComma();
            }
            c.id = IdWithSymbol(c.idSymbol);
            SkipComma();
            if (kind->form == ControlKind::Icon) {
                c.x = Int();
                SkipComma();
                c.y = Int();
                if (OptionalComma()) {
                    c.cx = Int();
                    SkipComma();
                    c.cy = Int();
                }
            } else {
                Rect(c);
            }
            uint32_t base = kChildVisible | kind->style;
            // styleIfNone is used only when the statement has no style list; a written list starts
            // from base without it.
            if (OptionalComma()) {
                c.style = Style(base);
                if (OptionalComma()) {
                    c.exStyle = Style(0);
                    if (d.extended && OptionalComma())
                        c.helpId = U32();
                }
            } else {
                c.style = base | kind->styleIfNone;
            }
        }
        // The data is skipped whole, nested blocks included.
        if (IsBegin(Peek())) {  // control data of DIALOGEX: not used
            ++m_pos;
            SkipBlockBody();
        }
        d.controls.push_back(std::move(c));
    }

    // A control id; `symbol` gets the macro name when the id is one macro's use.
    int IdWithSymbol(std::string& symbol)
    {
        size_t first = m_pos;
        int id = Int();
        // Only an id written as a single macro use, for example IDC_OK, records a symbol.
        symbol = m_pos == first + 1 ? std::string(m_toks[first].macro) : std::string();
        return id;
    }

    void Rect(DialogControl& c)
    {
        c.x = Int();
        SkipComma();
        c.y = Int();
        SkipComma();
        c.cx = Int();
        SkipComma();
        c.cy = Int();
    }

    void Version(ResName name, const Token& at)
    {
        // Thirteen words: the signature and structure version, then the file and product versions
        // as high/low pairs (slots 2–5), the flags mask, flags, OS, type and subtype (slots 6–10);
        // slots 11 and 12 stay 0.
        uint32_t fixed[13] = {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        while (!IsBegin(Peek())) {
            const Token& t = Next();
            // "1,2,3,4" gives ms 0x00010002 and ls 0x00030004; missing parts are 0, so "1,2" gives
            // ls 0; each part keeps its low 16 bits.
            auto fourPart = [&](uint32_t& ms, uint32_t& ls) {
                uint32_t p[4] = {0, 0, 0, 0};
                p[0] = U32();
                for (int i = 1; i < 4 && OptionalComma(); ++i)
                    p[i] = U32();
                ms = (p[0] & 0xFFFF) << 16 | (p[1] & 0xFFFF);
                ls = (p[2] & 0xFFFF) << 16 | (p[3] & 0xFFFF);
            };
            if (t.IsWord("FILEVERSION"))
                fourPart(fixed[2], fixed[3]);
            else if (t.IsWord("PRODUCTVERSION"))
                fourPart(fixed[4], fixed[5]);
            else if (t.IsWord("FILEFLAGSMASK"))
                fixed[6] = U32();
            else if (t.IsWord("FILEFLAGS"))
                fixed[7] = U32();
            else if (t.IsWord("FILEOS"))
                fixed[8] = U32();
            else if (t.IsWord("FILETYPE"))
                fixed[9] = U32();
            else if (t.IsWord("FILESUBTYPE"))
                fixed[10] = U32();
            else
                Fail(t, "version statement or BEGIN expected, found '" + std::string(t.text) + "'");
        }
        // Reads the BEGIN ... END body, nested blocks included, before the raw resource is added.
        std::vector<VersionNode> children = VersionItems();
        RawResource& r = AddRaw(ResName::Id(kRtVersion), std::move(name), at);
        r.data = BuildVersionBlock(fixed, children);
        // firstVersion holds the index in raws of the first VERSIONINFO, and later ones leave it
        // unchanged.
        if (m_script.firstVersion < 0)
            m_script.firstVersion = (int)m_script.raws.size() - 1;
    }

    std::vector<VersionNode> VersionItems()
    {
        ExpectBegin();
        std::vector<VersionNode> items;
        while (!IsEnd(Peek())) {
            const Token& t = Next();
            VersionNode n;
            // A BLOCK is always marked as text and holds nested items read by a recursive call,
            // which also consumes its END.
            if (t.IsWord("BLOCK")) {
                n.key = String();
                n.block = true;
                n.text = true;
                n.children = VersionItems();
            } else if (t.IsWord("VALUE")) {
                n.key = String();
                // Each value must come after a comma; strings are appended in order, so VALUE "k",
                // "a", "b" holds "ab", and numbers go through NumberBytes as two or four bytes.
                while (OptionalComma()) {
                    if (Peek().kind == Tok::String) {
                        n.text = true;
                        n.textValue += String();
                    } else {
                        NumberBytes(n.binValue);
                    }
                }
                if (n.text && !n.binValue.empty())
                    Fail(t, "a VALUE holds either texts or numbers");
            } else {
                Fail(t, "BLOCK or VALUE expected, found '" + std::string(t.text) + "'");
            }
            items.push_back(std::move(n));
        }
        ++m_pos;
        return items;
    }

    ScriptSource& m_src;
    Preprocessor m_pp;
    std::vector<Token> m_toks;
    size_t m_pos = 0;
    LangId m_lang = 0;
    ResourceScript m_script;
    // Holds the keys built by AddRaw, StringTable and Dialog; CheckUnique fails on the second
    // insert of any key.
    std::set<std::string> m_seen;
    std::string m_nameSymbol;  // the macro that named the statement being read, if any
};

}  // namespace

ResourceScript ReadScript(ScriptSource& source)
{
    // The parser reads the whole script, macros and includes included, in one Run; the first error
    // ends the read through Preprocessor::Fail.
    Parser p(source);
    return p.Run();
}

}  // namespace vres
