// Internal to the resource-script reader: tokens, the preprocessor and expressions.
#pragma once

#include "ui/res/rcscript.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vres::detail {

enum class Tok : uint8_t { End, Ident, Number, String, Punct };

struct Token {
    Tok kind = Tok::End;
    bool wide = false;        // L"..."
    bool longSuffix = false;  // 12L
    int64_t value = 0;        // numbers
    std::string_view text;    // identifier, punctuation, or a string's raw text between the quotes
    uint32_t file = 0;        // index into Preprocessor::Files()
    uint32_t line = 0;
    std::string_view macro;   // the macro whose use gave this token, if any (IDD_MAIN for 102)

    bool Is(char c) const { return kind == Tok::Punct && text.size() == 1 && text[0] == c; }
    bool IsOp(std::string_view op) const { return kind == Tok::Punct && text == op; }
    // An identifier equal to `word`, ignoring letter case (keywords of the script).
    bool IsWord(std::string_view word) const;
};

// A table entry of names known without a definition in the script.
struct BuiltinName {
    const char* name;
    uint32_t value;
};
// The names of winstyles.h (generated from it at configure time).
extern const BuiltinName kStyleNames[];
extern const size_t kStyleNameCount;

// Runs the preprocessor over a whole script: includes, defines, conditionals; gives the
// tokens of the active text with object-like macros expanded.
class Preprocessor {
public:
    explicit Preprocessor(ScriptSource& source);
    std::vector<Token> Run();
    const std::vector<std::string>& Files() const { return m_files; }
    [[noreturn]] void Fail(uint32_t file, uint32_t line, const std::string& message) const;

private:
    struct Macro {
        std::vector<Token> body;
        bool functionLike = false;
    };
    class Lexer;
    void ProcessFile(const std::string& key, int depth);
    void Directive(Lexer& lex, const Token& hash, int depth);
    void Expand(const Token& tok, Lexer* lex, std::vector<Token>& out, std::vector<std::string_view>& active);
    bool EvalCondition(std::vector<Token> tokens, uint32_t file, uint32_t line);

    struct Cond {
        bool active;      // this branch is being read
        bool taken;       // a branch of this #if was taken
        bool parentActive;
        bool sawElse;
    };

    ScriptSource& m_src;
    std::unordered_map<std::string_view, Macro> m_macros;
    std::vector<std::string> m_files;
    std::vector<std::string> m_ownedNames;  // storage of names that are not in a source text
    std::vector<Token> m_out;
    std::vector<Cond> m_conds;
    // The most tokens one use of a macro may yield, and where the current use began.
    static constexpr size_t kMaxExpansion = 65536;
    size_t m_expansionStart = 0;
};

// Evaluates an integer expression over tokens[pos..]; stops at the first token that cannot
// continue it. `undefinedIsZero` makes unknown identifiers 0 (#if); otherwise they fail.
// With `stopAtOr`, a top-level '|' ends the expression (style lists with NOT).
class ExprParser {
public:
    ExprParser(const std::vector<Token>& toks, size_t& pos, const Preprocessor& pp, bool undefinedIsZero)
        : m_t(toks), m_pos(pos), m_pp(pp), m_undefZero(undefinedIsZero) {}
    int64_t Parse();         // full expression
    int64_t ParseNoOr();     // stops at a top-level '|' or '||'
    static bool Starts(const Token& t);  // can `t` begin an expression

private:
    int64_t Binary(int minPrec);
    int64_t Unary();
    const Token& Peek() const;
    const std::vector<Token>& m_t;
    size_t& m_pos;
    const Preprocessor& m_pp;
    bool m_undefZero;
    int m_noOrDepth = -1;
    int m_depth = 0;
};

// Decodes a string literal's raw text: "" and \" quotes, \n \t \r \a \b \f \v \\ \0,
// octal \ooo and hex \xhh (\xhhhh in L"" strings) as code points; result UTF-8.
std::string DecodeString(const Token& t, const Preprocessor& pp);
// Appends code point `cp` in UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);
// A file name as written: raw text, backslashes (single or doubled) become "/".
std::string DecodeFileName(const Token& t);

}  // namespace vres::detail
