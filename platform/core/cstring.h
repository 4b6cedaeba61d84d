// CString: a byte string as in a multibyte build. The layer's code page is UTF-8.
#pragma once

#include "core/wintypes.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int n) : m_s(s ? s : "", s && n > 0 ? (size_t)n : 0) {}
    CString(const unsigned char* s) : CString(reinterpret_cast<const char*>(s)) {}
    CString(char ch, int repeat = 1) : m_s(repeat > 0 ? (size_t)repeat : 0, ch) {}
    CString(const std::string& s) : m_s(s) {}
    CString(std::string&& s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}
    // Wide text converts through UTF-8 (the layer's ANSI code page).
    CString(const wchar_t* ws);
    CString(const wchar_t* ws, int n);

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }
    CString& operator=(const std::string& s) { m_s = s; return *this; }
    CString& operator=(const wchar_t* ws) { *this = CString(ws); return *this; }

    // ---- access
    int GetLength() const { return (int)m_s.size(); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s.at((size_t)i); }
    void SetAt(int i, char ch) { m_s.at((size_t)i) = ch; }
    char operator[](int i) const { return m_s.at((size_t)i); }
    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }

    // ---- buffer
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    void Truncate(int newLength) { if (newLength >= 0 && newLength < GetLength()) m_s.resize((size_t)newLength); }
    void Preallocate(int n) { if (n > 0) m_s.reserve((size_t)n); }
    void FreeExtra() { m_s.shrink_to_fit(); }

    // ---- concatenation
    CString& operator+=(const CString& o) { m_s += o.m_s; return *this; }
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }
    void Append(const char* s) { if (s) m_s += s; }
    void Append(const char* s, int n) { if (s && n > 0) m_s.append(s, (size_t)n); }
    void AppendChar(char ch) { m_s += ch; }
    void AppendFormat(const char* fmt, ...);

    // ---- comparison
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const { return Compare(s); }
    int CollateNoCase(const char* s) const { return CompareNoCase(s); }

    // ---- extraction (positions and counts are in bytes, clamped as MFC does)
    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;
    CString Tokenize(const char* delims, int& start) const;

    // ---- searching (-1 when not found)
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    // ---- modification
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldStr, const char* newStr);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);
    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* set);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* set);

    // ---- formatting (printf formats; pass CString arguments as (LPCTSTR) or GetString())
    void Format(const char* fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void FormatV(const char* fmt, va_list args);
    void Format(UINT formatId, ...);

    // ---- resources: loads string `id` in the calling thread's language
    // (implemented by the resource module).
    BOOL LoadString(UINT id);

private:
    std::string m_s;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.str() > b.str(); }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return !(a > b); }
inline bool operator>=(const CString& a, const CString& b) { return !(a < b); }

typedef CString CStringA;

// ---- UTF-8 helpers for rules that count characters a person sees ----------
// Number of characters (code points) in a UTF-8 text.
int Utf8CharCount(const char* s);
// Byte length of the first `chars` characters; never cuts inside a sequence.
int Utf8ByteOffset(const char* s, int chars);
// The first `chars` characters of a text.
CString Utf8Left(const CString& s, int chars);
// A name as shown where room is short: whole when it has at most `most` characters, else
// its first `most` - 3 characters followed by "...".
CString Utf8Shortened(const CString& s, int most);

// The resource module installs the string loader; until then LoadString fails.
using StringLoaderFn = BOOL (*)(UINT id, CString& out);
void SetStringLoader(StringLoaderFn fn);
