// Tokens, preprocessor and integer expressions of resource scripts.
#include "ui/res/rclex.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vres::detail {

namespace {

bool IsIdentStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// This is an ASCII case-blind comparison, byte by byte; strings of different length never match.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i]))
            return false;
    return true;
}

// Names every script knows without defining them, besides winstyles.h.
const BuiltinName kExtraNames[] = {
    {"RC_INVOKED", 1},
    {"_WIN32", 1},
    {"LANG_NEUTRAL", 0x00},
    {"LANG_INVARIANT", 0x7f},
    {"LANG_ENGLISH", 0x09},
    {"LANG_ITALIAN", 0x10},
    {"LANG_GERMAN", 0x07},
    {"LANG_FRENCH", 0x0c},
    {"LANG_SPANISH", 0x0a},
    {"SUBLANG_NEUTRAL", 0x00},
    {"SUBLANG_DEFAULT", 0x01},
    {"SUBLANG_SYS_DEFAULT", 0x02},
    {"SUBLANG_ENGLISH_US", 0x01},
    {"SUBLANG_ENGLISH_UK", 0x02},
    {"SUBLANG_ITALIAN", 0x01},
    {"SUBLANG_ITALIAN_SWISS", 0x02},
    {"SUBLANG_GERMAN", 0x01},
    {"SUBLANG_FRENCH", 0x01},
    {"SUBLANG_SPANISH", 0x01},
};

// Headers and scripts of the Windows SDK and the framework that scripts include; their
// names are known already, so a missing one is passed over.
const char* const kSystemFiles[] = {
    "afxres.h", "afxres.rc", "afxprint.rc", "afxolecl.rc", "afxolesv.rc", "afxdb.rc",
    "afxctl.rc", "afxribbon.rc", "winres.h", "winresrc.h", "windows.h", "winuser.h",
    "winver.h", "verrsrc.h", "commctrl.h", "richedit.h", "dlgs.h", "winnt.h", "atlres.h",
};

bool IsSystemFile(const std::string& name)
{
    // Only the part after the last '/' is compared, case-blind, so "../sdk/WinRes.h" matches
    // "winres.h". Names reach here after DecodeFileName, which has turned backslashes into '/'.
    size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    for (const char* f : kSystemFiles)
        if (EqualsNoCase(base, f))
            return true;
    return false;
}

}  // namespace

bool Token::IsWord(std::string_view word) const
{
    // Only identifiers qualify, and the match is case-blind, so IsWord("DIALOG") is true for
    // "dialog".
    return kind == Tok::Ident && EqualsNoCase(text, word);
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    // Code points take one to four bytes by range, for example U+00E9 gives C3 A9 and U+20AC gives
    // E2 82 AC.
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xF0 | (cp >> 18));
        out += (char)(0x80 | ((cp >> 12) & 0x3F));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

// ---- lexer -------------------------------------------------------------------

class Preprocessor::Lexer {
public:
    Lexer(const Preprocessor& pp, std::string_view text, uint32_t file) : m_pp(pp), m_t(text), m_file(file)
    {
        // A UTF-8 byte order mark at the start is skipped; m_pos begins after it.
        if (m_t.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3;
    }

    uint32_t Line() const { return m_line; }
    uint32_t File() const { return m_file; }

    // The next token of the text; `bol` tells whether it starts a line. False at the end.
    bool Next(Token& tok, bool& bol)
    {
        // bol is true when a newline was crossed before the token, or when it is the text's first
        // token. A '#' on the first line therefore still starts a directive.
        bol = SkipSpace(false) || m_atStart;
        m_atStart = false;
        if (m_pos >= m_t.size())
            return false;
        Lex(tok);
        return true;
    }

    // The tokens of the rest of the current line.
    void LineTokens(std::vector<Token>& out)
    {
        for (;;) {
            // SkipSpace(true) stops at the newline without consuming it, so the next Next crosses
            // it and reports bol. Backslash-newline continuations are skipped, so a directive may
            // span several lines.
            SkipSpace(true);
            if (m_pos >= m_t.size() || m_t[m_pos] == '\n')
                return;
            Token tok;
            Lex(tok);
            out.push_back(tok);
        }
    }

    // Skips inactive text up to the '#' of the next directive line. False at the end.
    bool SkipToDirective()
    {
        // Inactive text is scanned by characters rather than lexed. Characters or strings that Lex
        // would reject there cause no error, while newlines are still counted to keep line numbers
        // right.
        bool inComment = false;
        // lineStart starts from m_atStart, so a directive on the very first line of the text is
        // found.
        bool lineStart = m_atStart;
        m_atStart = false;
        while (m_pos < m_t.size()) {
            char c = m_t[m_pos];
            if (inComment) {
                if (c == '*' && m_pos + 1 < m_t.size() && m_t[m_pos + 1] == '/') {
                    inComment = false;
                    m_pos += 2;
                    continue;
                }
                if (c == '\n')
                    ++m_line;
                ++m_pos;
                continue;
            }
            if (c == '\n') {
                ++m_line;
                ++m_pos;
                lineStart = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
                continue;
            }
            if (c == '/' && m_pos + 1 < m_t.size() && m_t[m_pos + 1] == '*') {
                inComment = true;
                m_pos += 2;
                continue;
            }
            if (c == '#' && lineStart)
                return true;
            // The rest of this line is text: pass it, minding a comment that starts in it.
            lineStart = false;
            while (m_pos < m_t.size() && m_t[m_pos] != '\n') {
                if (m_t[m_pos] == '/' && m_pos + 1 < m_t.size() && m_t[m_pos + 1] == '/') {
                    while (m_pos < m_t.size() && m_t[m_pos] != '\n')
                        ++m_pos;
                    break;
                }
                if (m_t[m_pos] == '/' && m_pos + 1 < m_t.size() && m_t[m_pos + 1] == '*')
                    break;
                ++m_pos;
            }
        }
        return false;
    }

private:
    // Skips blanks, comments and line continuations. With `stopAtNewline` a newline ends
    // the skipping; otherwise newlines are skipped too. Returns whether one was crossed.
    bool SkipSpace(bool stopAtNewline)
    {
        bool crossed = false;
        while (m_pos < m_t.size()) {
            char c = m_t[m_pos];
            if (c == '\n') {
                if (stopAtNewline)
                    return crossed;
                ++m_line;
                ++m_pos;
                crossed = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (c == '\\' && m_pos + 1 < m_t.size() &&
                       (m_t[m_pos + 1] == '\n' || m_t[m_pos + 1] == '\r')) {
                // This accepts both backslash-LF and backslash-CR-LF. A backslash followed by a
                // lone CR is consumed without counting a line.
                m_pos += 1;
                if (m_t[m_pos] == '\r')
                    ++m_pos;
                if (m_pos < m_t.size() && m_t[m_pos] == '\n') {
                    ++m_pos;
                    ++m_line;
                }
            } else if (c == '/' && m_pos + 1 < m_t.size() && m_t[m_pos + 1] == '/') {
                while (m_pos < m_t.size() && m_t[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_t.size() && m_t[m_pos + 1] == '*') {
                // The opening line is kept so that an unterminated comment is reported where it
                // began.
                uint32_t startLine = m_line;
                m_pos += 2;
                for (;;) {
                    if (m_pos + 1 >= m_t.size())
                        m_pp.Fail(m_file, startLine, "comment without end");
                    if (m_t[m_pos] == '*' && m_t[m_pos + 1] == '/') {
                        m_pos += 2;
                        break;
                    }
                    if (m_t[m_pos] == '\n')
                        ++m_line;
                    ++m_pos;
                }
            } else {
                return crossed;
            }
        }
        return crossed;
    }

    void Lex(Token& tok)
    {
        // file and line are taken before lexing, so tokens report the line they start on.
        tok = Token();
        tok.file = m_file;
        tok.line = m_line;
        size_t start = m_pos;
        char c = m_t[m_pos];
        // Only a capital L directly before the quote makes a wide string. "Lx" and "l\"" do not.
        if (c == 'L' && m_pos + 1 < m_t.size() && m_t[m_pos + 1] == '"') {
            tok.wide = true;
            ++m_pos;
            LexString(tok);
        } else if (IsIdentStart(c)) {
            while (m_pos < m_t.size() && IsIdentChar(m_t[m_pos]))
                ++m_pos;
            tok.kind = Tok::Ident;
            tok.text = m_t.substr(start, m_pos - start);
        } else if (std::isdigit((unsigned char)c)) {
            LexNumber(tok);
        } else if (c == '"') {
            LexString(tok);
        } else {
            // Two-character operators are tried first, so "<<" is one token and not two '<'
            // tokens.
            static const char* const kOps[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
            tok.kind = Tok::Punct;
            for (const char* op : kOps) {
                if (m_t.compare(m_pos, 2, op) == 0) {
                    tok.text = m_t.substr(m_pos, 2);
                    m_pos += 2;
                    return;
                }
            }
            // strchr also matches the string's terminating NUL, hence the separate c == 0 test
            // that rejects NUL bytes in the text.
            if (!std::strchr("(){},|&+-*/%~!<>=^?:#.;[]", c) || c == 0)
                m_pp.Fail(m_file, m_line, std::string("unexpected character '") + c + "'");
            tok.text = m_t.substr(m_pos, 1);
            ++m_pos;
        }
    }

    void LexNumber(Token& tok)
    {
        tok.kind = Tok::Number;
        size_t start = m_pos;
        uint64_t v = 0;
        // Only hex and decimal are read, with no octal, so "010" is ten.
        if (m_t[m_pos] == '0' && m_pos + 1 < m_t.size() && (m_t[m_pos + 1] == 'x' || m_t[m_pos + 1] == 'X')) {
            m_pos += 2;
            size_t digits = m_pos;
            while (m_pos < m_t.size() && std::isxdigit((unsigned char)m_t[m_pos])) {
                char d = (char)std::tolower((unsigned char)m_t[m_pos++]);
                v = v * 16 + (uint64_t)(d <= '9' ? d - '0' : d - 'a' + 10);
            }
            // "0x" with no hex digits after it is an error.
            if (m_pos == digits)
                m_pp.Fail(m_file, m_line, "bad number");
        } else {
            while (m_pos < m_t.size() && std::isdigit((unsigned char)m_t[m_pos]))
                v = v * 10 + (uint64_t)(m_t[m_pos++] - '0');
        }
        // Any run of u, U, l and L suffixes is accepted; an l or L sets longSuffix.
        while (m_pos < m_t.size() && std::strchr("uUlL", m_t[m_pos]) && m_t[m_pos]) {
            if (m_t[m_pos] == 'l' || m_t[m_pos] == 'L')
                tok.longSuffix = true;
            ++m_pos;
        }
        // A number running into an identifier character, as in "12ab" or "0x1g", is an error. The
        // message shows the text up to the first offending character.
        if (m_pos < m_t.size() && IsIdentChar(m_t[m_pos]))
            m_pp.Fail(m_file, m_line, "bad number '" + std::string(m_t.substr(start, m_pos + 1 - start)) + "'");
        // Only the low 32 bits are kept, as a non-negative value: 0x100000001 gives 1, and
        // 4294967295 stays 4294967295.
        tok.value = (int64_t)(v & 0xFFFFFFFFu);
        tok.text = m_t.substr(start, m_pos - start);
    }

    // The token text lies between the quotes with escapes and doubled quotes left raw.
    // DecodeString or DecodeFileName interprets them later.
    void LexString(Token& tok)
    {
        tok.kind = Tok::String;
        ++m_pos;  // opening quote
        size_t start = m_pos;
        for (;;) {
            // Strings cannot span lines, and a backslash does not escape the newline either.
            // Reaching a newline or the end of the text is an error reported at the string's start
            // line.
            if (m_pos >= m_t.size() || m_t[m_pos] == '\n')
                m_pp.Fail(m_file, tok.line, "string without closing quote");
            char c = m_t[m_pos];
            if (c == '\\' && m_pos + 1 < m_t.size() && m_t[m_pos + 1] != '\n') {
                m_pos += 2;
            } else if (c == '"') {
                // Two quotes in a row stand for one literal quote inside the string.
                if (m_pos + 1 < m_t.size() && m_t[m_pos + 1] == '"') {
                    m_pos += 2;
                } else {
                    tok.text = m_t.substr(start, m_pos - start);
                    ++m_pos;
                    return;
                }
            } else {
                ++m_pos;
            }
        }
    }

    // m_pp is used only for Fail. m_t views the text the preprocessor read for this file.
    const Preprocessor& m_pp;
    std::string_view m_t;
    uint32_t m_file;
    size_t m_pos = 0;
    // m_line is 1-based. m_atStart stays true until the first call of Next or SkipToDirective.
    uint32_t m_line = 1;
    bool m_atStart = true;
};

// ---- preprocessor ------------------------------------------------------------

Preprocessor::Preprocessor(ScriptSource& source) : m_src(source)
{
    // Each built-in name becomes an object-like macro with one Number token, so it both expands
    // and counts as defined. The extra names are added after the style names, so a name in both
    // gets the later value.
    auto addBuiltin = [this](const BuiltinName& b) {
        Macro m;
        Token t;
        t.kind = Tok::Number;
        t.value = (int64_t)b.value;
        t.text = b.name;
        m.body.push_back(t);
        m_macros[std::string_view(b.name)] = std::move(m);
    };
    for (size_t i = 0; i < kStyleNameCount; ++i)
        addBuiltin(kStyleNames[i]);
    for (const BuiltinName& b : kExtraNames)
        addBuiltin(b);
}

void Preprocessor::Fail(uint32_t file, uint32_t line, const std::string& message) const
{
    // A file index not yet in m_files reports the file as "?". Fail always throws, and callers
    // rely on it not returning.
    throw ScriptError(file < m_files.size() ? m_files[file] : std::string("?"), (int)line, message);
}

std::vector<Token> Preprocessor::Run()
{
    // The main script is processed at depth 0. The output holds every token with macros expanded
    // and directive lines removed.
    ProcessFile(m_src.MainKey(), 0);
    return std::move(m_out);
}

void Preprocessor::ProcessFile(const std::string& key, int depth)
{
    std::string_view text;
    if (!m_src.Read(key, text))
        throw ScriptError(key, 0, "cannot read the file");
    // Each read gets a new index, even when a file is included more than once.
    uint32_t index = (uint32_t)m_files.size();
    m_files.push_back(key);
    // The reservation is a size guess of about one token per six bytes of text.
    m_out.reserve(m_out.size() + text.size() / 6);
    Lexer lex(*this, text, index);
    // m_conds is shared with nested includes. Its depth on entry is remembered so that an #if
    // opened in this file but not closed in it is reported.
    size_t condBase = m_conds.size();
    std::vector<std::string_view> active;
    for (;;) {
        bool reading = m_conds.empty() || m_conds.back().active;
        Token tok;
        bool bol = false;
        // Skipped text is still searched for directives, because #if, #elif, #else and #endif
        // inside it must be tracked to find the end of the branch.
        if (!reading) {
            if (!lex.SkipToDirective())
                break;
            lex.Next(tok, bol);
            Directive(lex, tok, depth);
            continue;
        }
        if (!lex.Next(tok, bol))
            break;
        // '#' is a directive only at the start of a line; elsewhere it passes through as a
        // punctuation token.
        if (bol && tok.Is('#')) {
            Directive(lex, tok, depth);
            continue;
        }
        Expand(tok, &lex, m_out, active);
    }
    if (m_conds.size() != condBase)
        Fail(index, lex.Line(), "#if without #endif");
}

void Preprocessor::Expand(const Token& tok, Lexer* lex, std::vector<Token>& out, std::vector<std::string_view>& active)
{
    // Non-identifiers and undefined names pass through unchanged.
    if (tok.kind != Tok::Ident) {
        out.push_back(tok);
        return;
    }
    auto it = m_macros.find(tok.text);
    // A name already being expanded is emitted as it is, which stops recursion: with "#define A
    // A+1", A becomes "A + 1".
    if (it == m_macros.end() || std::find(active.begin(), active.end(), tok.text) != active.end()) {
        out.push_back(tok);
        return;
    }
    // Function-like macros may be defined but fail when used.
    if (it->second.functionLike)
        Fail(tok.file, tok.line, "macro '" + std::string(tok.text) + "' takes arguments, which scripts do not support");
    // Macros that each use the one before several times grow exponentially: a script of a
    // few lines could ask for gigabytes. One use of a macro yields a bounded number of tokens.
    if (active.empty())
        m_expansionStart = out.size();
    // m_expansionStart marks where the outermost use began in out. The limit counts every token
    // that use produces, however deep the nesting.
    active.push_back(tok.text);
    for (Token b : it->second.body) {
        // Body tokens take the file and line of the use, so errors point at the script line. macro
        // names the outermost macro involved.
        b.file = tok.file;
        b.line = tok.line;
        b.macro = active.front();
        Expand(b, lex, out, active);
        // The check runs after each body token, so a runaway expansion stops once the bound is
        // passed instead of being built in full first.
        if (out.size() - m_expansionStart > kMaxExpansion)
            Fail(tok.file, tok.line, "macro '" + std::string(active.front()) + "' expands to more than " +
                                         std::to_string(kMaxExpansion) + " tokens");
    }
    active.pop_back();
}

void Preprocessor::Directive(Lexer& lex, const Token& hash, int depth)
{
    uint32_t file = hash.file;
    uint32_t line = hash.line;
    std::vector<Token> toks;
    // reading is the state before this directive; #if and its relatives update m_conds below.
    bool reading = m_conds.empty() || m_conds.back().active;

    // The directive's name, unless the line holds a '#' only.
    Token name;
    {
        std::vector<Token> first;
        lex.LineTokens(first);
        // A line holding only '#' is a null directive and is ignored.
        if (first.empty())
            return;
        name = first[0];
        toks.assign(first.begin() + 1, first.end());
    }
    if (name.kind != Tok::Ident) {
        // A non-identifier after '#' is an error only in active text; in skipped text it is
        // ignored.
        if (reading)
            Fail(file, line, "bad preprocessor directive");
        return;
    }
    std::string_view d = name.text;

    auto needName = [&]() -> std::string_view {
        // The first token after the directive name must be an identifier.
        if (toks.empty() || toks[0].kind != Tok::Ident)
            Fail(file, line, "#" + std::string(d) + " needs a name");
        return toks[0].text;
    };

    if (d == "if" || d == "ifdef" || d == "ifndef") {
        Cond c{};
        c.parentActive = reading;
        // An #if inside a skipped region is marked taken, so none of its #elif or #else branches
        // can activate. Its condition is never evaluated, so it may be invalid.
        if (!reading) {
            c.active = false;
            c.taken = true;
        } else {
            bool v;
            if (d == "if")
                v = EvalCondition(toks, file, line);
            else
                v = (m_macros.count(needName()) != 0) == (d == "ifdef");
            c.active = v;
            c.taken = v;
        }
        m_conds.push_back(c);
        return;
    }
    // These directives are handled even while skipping, since they close or switch the current
    // branch.
    if (d == "elif" || d == "else" || d == "endif") {
        if (m_conds.empty())
            Fail(file, line, "#" + std::string(d) + " without #if");
        Cond& c = m_conds.back();
        if (d == "endif") {
            m_conds.pop_back();
            return;
        }
        // Both #elif and #else are rejected after an #else.
        if (c.sawElse)
            Fail(file, line, "#" + std::string(d) + " after #else");
        if (d == "else") {
            c.sawElse = true;
            // #else is active only if the enclosing text is and no branch was taken. With "#if 0 /
            // #elif 1 / #else", the #elif takes the branch and the #else stays inactive.
            c.active = c.parentActive && !c.taken;
            c.taken = true;
        } else {
            // Because of short-circuiting, the condition is not evaluated once a branch was taken
            // or the parent is inactive, so errors in it pass unnoticed then.
            bool v = c.parentActive && !c.taken && EvalCondition(toks, file, line);
            c.active = v;
            c.taken = c.taken || v;
        }
        return;
    }
    // Every other directive is ignored in skipped text.
    if (!reading)
        return;

    if (d == "include") {
        // Re-read the line: the file name is taken as written.
        if (toks.empty())
            Fail(file, line, "#include needs a file name");
        std::string nameText;
        if (toks[0].kind == Tok::String) {
            // File names use DecodeFileName, not DecodeString, so backslashes are path separators
            // and not escapes: "res\new.h" gives "res/new.h".
            nameText = DecodeFileName(toks[0]);
        } else if (toks[0].Is('<')) {
            // <name>: the raw text between the brackets, rebuilt from the tokens' spans.
            const char* b = toks[0].text.data() + 1;
            // Tokens are views into the same line of source text, so the raw bytes from after '<'
            // up to the '>' token are taken directly. Any spaces and punctuation in the name are
            // kept as written.
            const char* e = nullptr;
            for (size_t i = 1; i < toks.size(); ++i)
                if (toks[i].Is('>')) {
                    e = toks[i].text.data();
                    break;
                }
            if (!e)
                Fail(file, line, "#include <...> without '>'");
            Token raw;
            raw.text = std::string_view(b, (size_t)(e - b));
            nameText = DecodeFileName(raw);
            // Only spaces are trimmed at either end, not tabs.
            while (!nameText.empty() && nameText.back() == ' ')
                nameText.pop_back();
            while (!nameText.empty() && nameText.front() == ' ')
                nameText.erase(0, 1);
        } else {
            Fail(file, line, "#include needs a file name");
        }
        // The name is resolved relative to the including file.
        std::string key = m_src.Resolve(nameText, m_files[file], ScriptSource::Use::Include);
        if (key.empty()) {
            // An SDK or framework header that cannot be found is skipped, since the built-in names
            // stand in for its definitions.
            if (IsSystemFile(nameText))
                return;
            Fail(file, line, "cannot find include file '" + nameText + "'");
        }
        // The main script is depth 0, so at most 32 levels of include lie below it. This also ends
        // a file that includes itself.
        if (depth >= 32)
            Fail(file, line, "includes nested too deeply");
        ProcessFile(key, depth + 1);
        return;
    }
    if (d == "define") {
        std::string_view n = needName();
        Macro m;
        size_t bodyStart = 1;
        // A macro is function-like only when '(' directly follows the name in the text. "#define
        // F(x) x" takes arguments, while "#define F (x)" is object-like with body "( x )".
        if (toks.size() > 1 && toks[1].Is('(') && toks[1].text.data() == n.data() + n.size()) {
            m.functionLike = true;
            // Parameters are not recorded; the body starts after the first ')'. Without a ')' the
            // body is empty.
            while (bodyStart < toks.size() && !toks[bodyStart].Is(')'))
                ++bodyStart;
            ++bodyStart;
        }
        if (bodyStart < toks.size())
            m.body.assign(toks.begin() + (long)bodyStart, toks.end());
        // A redefinition replaces the earlier body without a warning.
        m_macros[n] = std::move(m);
        return;
    }
    if (d == "undef") {
        m_macros.erase(needName());
        return;
    }
    if (d == "pragma" || d == "line")
        return;
    if (d == "error") {
        std::string msg;
        // Tokens are joined with single spaces, and string tokens appear without their quotes.
        for (const Token& t : toks) {
            if (!msg.empty())
                msg += ' ';
            msg += std::string(t.text);
        }
        Fail(file, line, "#error " + msg);
    }
    // Any other directive name in active text is an error.
    Fail(file, line, "unknown preprocessor directive #" + std::string(d));
}

bool Preprocessor::EvalCondition(std::vector<Token> toks, uint32_t file, uint32_t line)
{
    // defined(NAME) and defined NAME first, then macros.
    std::vector<Token> pre;
    // "defined NAME" and "defined(NAME)" are replaced before expansion, so the name is tested
    // rather than replaced by its value. Each becomes a Number token, 1 or 0.
    for (size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind == Tok::Ident && toks[i].text == "defined") {
            size_t j = i + 1;
            bool paren = j < toks.size() && toks[j].Is('(');
            if (paren)
                ++j;
            if (j >= toks.size() || toks[j].kind != Tok::Ident)
                Fail(file, line, "defined needs a name");
            Token t = toks[j];
            bool def = m_macros.count(t.text) != 0;
            if (paren) {
                ++j;
                if (j >= toks.size() || !toks[j].Is(')'))
                    Fail(file, line, "defined( without ')'");
            }
            t.kind = Tok::Number;
            t.value = def ? 1 : 0;
            pre.push_back(t);
            // i moves to the last consumed token, the name or the ')'.
            i = j;
        } else {
            pre.push_back(toks[i]);
        }
    }
    std::vector<Token> expanded;
    std::vector<std::string_view> active;
    // Expansion runs without a lexer, over the directive's tokens only.
    for (const Token& t : pre)
        Expand(t, nullptr, expanded, active);
    if (expanded.empty())
        Fail(file, line, "#if needs an expression");
    size_t pos = 0;
    ExprParser p(expanded, pos, *this, true);
    int64_t v = p.Parse();
    // The whole expression must be consumed, so "1 2" is an error.
    if (pos != expanded.size())
        Fail(file, line, "bad #if expression");
    return v != 0;
}

// ---- expressions -------------------------------------------------------------

namespace {
struct OpInfo {
    const char* op;
    int prec;
};
const OpInfo kBinOps[] = {
    {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7}, {"<=", 7},
    {">", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10},
};
// A higher number binds tighter, and 0 means the token is not a binary operator, which ends the
// Binary loop. The first character filters out most tokens before the table is scanned. A lone '!'
// gets 0 because only "!=" is listed.
int PrecOf(const Token& t)
{
    if (t.kind != Tok::Punct || !std::strchr("|&^=!<>+-*/%", t.text[0]))
        return 0;
    for (const OpInfo& o : kBinOps)
        if (t.text == o.op)
            return o.prec;
    return 0;
}
}  // namespace

const Token& ExprParser::Peek() const
{
    static const Token kEnd;
    // Past the end a default Token is returned, so callers can look ahead without a bounds check.
    return m_pos < m_t.size() ? m_t[m_pos] : kEnd;
}

// A token may begin an operand if it is a number, '(' or a unary operator; identifiers are not
// included.
bool ExprParser::Starts(const Token& t)
{
    return t.kind == Tok::Number || t.Is('(') || t.Is('-') || t.Is('+') || t.Is('~') || t.Is('!');
}

int64_t ExprParser::Parse() { return Binary(1); }
// Starting at precedence 4 stops before "||", "&&" and "|", leaving them to the caller; '^' and
// tighter operators are still parsed.
int64_t ExprParser::ParseNoOr() { return Binary(4); }

// The right side is parsed at prec+1, so operators of equal precedence group to the left. "8 - 3 -
// 2" gives (8-3)-2 = 3, because the inner call stops at the second '-'.
int64_t ExprParser::Binary(int minPrec)
{
    int64_t lhs = Unary();
    for (;;) {
        const Token& op = Peek();
        int prec = PrecOf(op);
        if (prec == 0 || prec < minPrec)
            return lhs;
        std::string_view o = op.text;
        // The operator's position is kept for the division-by-zero message.
        uint32_t file = op.file, line = op.line;
        ++m_pos;
        int64_t rhs = Binary(prec + 1);
        // Both sides are always parsed and evaluated before combining, so "0 && 1/0" still fails.
        // Shift counts are masked to 0–63, and left shifts run on the unsigned value.
        if (o == "||") lhs = (lhs || rhs);
        else if (o == "&&") lhs = (lhs && rhs);
        else if (o == "|") lhs |= rhs;
        else if (o == "^") lhs ^= rhs;
        else if (o == "&") lhs &= rhs;
        else if (o == "==") lhs = lhs == rhs;
        else if (o == "!=") lhs = lhs != rhs;
        else if (o == "<") lhs = lhs < rhs;
        else if (o == "<=") lhs = lhs <= rhs;
        else if (o == ">") lhs = lhs > rhs;
        else if (o == ">=") lhs = lhs >= rhs;
        else if (o == "<<") lhs = (int64_t)((uint64_t)lhs << (rhs & 63));
        else if (o == ">>") lhs >>= (rhs & 63);
        else if (o == "+") lhs += rhs;
        else if (o == "-") lhs -= rhs;
        else if (o == "*") lhs *= rhs;
        else {
            // A zero right side is an error for both '/' and '%'.
            if (rhs == 0)
                m_pp.Fail(file, line, "division by zero");
            lhs = o == "/" ? lhs / rhs : lhs % rhs;
        }
    }
}

int64_t ExprParser::Unary()
{
    const Token& t = Peek();
    // At the end of input the error is reported at the last token, or at the default token when
    // the list is empty.
    if (m_pos >= m_t.size()) {
        const Token& last = m_t.empty() ? t : m_t.back();
        m_pp.Fail(last.file, last.line, "expression expected at end of input");
    }
    // m_depth counts nested unary operators and parentheses; a 201st level fails.
    if (++m_depth > 200)
        m_pp.Fail(t.file, t.line, "expression nested too deeply");
    int64_t v;
    if (t.Is('-')) {
        ++m_pos;
        v = -Unary();
    } else if (t.Is('+')) {
        ++m_pos;
        v = Unary();
    } else if (t.Is('~')) {
        ++m_pos;
        v = ~Unary();
    } else if (t.Is('!')) {
        ++m_pos;
        v = !Unary();
    } else if (t.Is('(')) {
        ++m_pos;
        v = Binary(1);
        // A missing ')' is reported at the position of the matching '('.
        if (!Peek().Is(')'))
            m_pp.Fail(t.file, t.line, "')' expected");
        ++m_pos;
    } else if (t.kind == Tok::Number) {
        ++m_pos;
        v = t.value;
    } else if (t.kind == Tok::Ident && m_undefZero) {
        ++m_pos;
        v = 0;
    } else if (t.kind == Tok::Ident) {
        m_pp.Fail(t.file, t.line, "undefined symbol '" + std::string(t.text) + "'");
    } else {
        m_pp.Fail(t.file, t.line, "number expected, found '" + std::string(t.text) + "'");
    }
    --m_depth;
    return v;
}

// ---- strings -----------------------------------------------------------------

std::string DecodeString(const Token& t, const Preprocessor& pp)
{
    std::string_view s = t.text;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // The lexer leaves a bare quote in the text only as the first of a doubled pair, so the
        // second is skipped.
        if (c == '"') {  // a doubled quote
            out += '"';
            ++i;
            continue;
        }
        // A backslash that is the last character is kept as written.
        if (c != '\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        char e = s[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '\'': out += '\''; break;
        case 'x':
        case 'X': {
            // Wide strings take up to four hex digits and narrow strings up to two. The value is
            // appended as a code point in UTF-8, so narrow "\xE9" gives the bytes C3 A9 and not a
            // single byte.
            size_t maxDigits = t.wide ? 4 : 2;
            uint32_t v = 0;
            size_t n = 0;
            while (n < maxDigits && i + 1 < s.size() && std::isxdigit((unsigned char)s[i + 1])) {
                char d = (char)std::tolower((unsigned char)s[++i]);
                v = v * 16 + (uint32_t)(d <= '9' ? d - '0' : d - 'a' + 10);
                ++n;
            }
            if (n == 0)
                pp.Fail(t.file, t.line, "\\x without hex digits");
            AppendUtf8(out, v);
            break;
        }
        default:
            // Up to three octal digits are read: "\101" is 'A', and "\0" puts a NUL into the
            // string.
            if (e >= '0' && e <= '7') {
                uint32_t v = (uint32_t)(e - '0');
                for (int n = 1; n < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++n)
                    v = v * 8 + (uint32_t)(s[++i] - '0');
                AppendUtf8(out, v);
            } else {
                // Unknown escapes stay as written.
                out += '\\';
                out += e;
            }
        }
    }
    return out;
}

std::string DecodeFileName(const Token& t)
{
    std::string out;
    std::string_view s = t.text;
    for (size_t i = 0; i < s.size(); ++i) {
        // A run of backslashes becomes one '/', so "..\\res\\a.h" gives "../res/a.h". No other
        // escapes are interpreted.
        if (s[i] == '\\') {
            while (i + 1 < s.size() && s[i + 1] == '\\')
                ++i;
            out += '/';
        } else if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') {
            out += '"';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace vres::detail
