/*
 * Implements CString's operations on its byte string m_s, where every index and length counts
 * bytes, not characters. Case changes and wide-character construction go through QString and
 * return the result as UTF-8, while searching, trimming, replacing and splitting work on raw bytes
 * with std::string. Formatting runs vsnprintf under a per-thread "C" locale and retries into a
 * heap buffer when the output is long. Resource strings come from one process-wide loader function
 * that SetStringLoader installs and LoadString and Format(UINT) call. The free Utf8 helpers count
 * characters by skipping UTF-8 continuation bytes, so they can cut text on character boundaries.
 */
#include "core/cstring.h"

#include <QString>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

CString FromQt(const QString& q)
{
    // The byte length is passed explicitly, so NUL characters inside the QString survive into the
    // CString.
    QByteArray b = q.toUtf8();
    return CString(b.constData(), (int)b.size());
}

bool InSet(char ch, const char* set)
{
    // A NUL character is never reported as a member, since strchr would otherwise match the set's
    // terminator; a null set contains nothing.
    return set && ch != '\0' && std::strchr(set, ch) != nullptr;
}

} // namespace

CString::CString(const wchar_t* ws)
{
    // A null pointer, or a count of zero or less in the overload below, leaves the string as
    // default-constructed.
    if (ws)
        *this = FromQt(QString::fromWCharArray(ws));
}

CString::CString(const wchar_t* ws, int n)
{
    if (ws && n > 0)
        *this = FromQt(QString::fromWCharArray(ws, n));
}

char* CString::GetBuffer(int minLength)
{
    // Grows with NUL padding only when minLength exceeds the current length; a shorter request
    // keeps the existing contents.
    if (minLength > GetLength())
        m_s.resize((size_t)minLength, '\0');
    // Room for the terminator that callers may write at the end.
    m_s.reserve(m_s.size() + 1);
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    // A negative length empties the string.
    m_s.resize(length > 0 ? (size_t)length : 0, '\0');
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // With -1 the new length is the position of the first NUL inside the buffer; the string can
    // only shrink here, never grow.
    if (newLength < 0)
        newLength = (int)strnlen(m_s.c_str(), m_s.size());
    m_s.resize((size_t)std::min<int>(newLength, (int)m_s.size()));
}

void CString::AppendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    CString tail;
    tail.FormatV(fmt, args);
    va_end(args);
    m_s += tail.m_s;
}

int CString::Compare(const char* s) const
{
    // A null argument compares as the empty string, and the strcmp result is normalized to -1, 0
    // or 1.
    int r = std::strcmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    // Both sides are lowercased through Qt, so non-ASCII letters fold too, and the lowered copies
    // are then compared byte by byte.
    CString a(*this), b(s);
    a.MakeLower();
    b.MakeLower();
    return a.Compare(b);
}

CString CString::Left(int n) const
{
    if (n <= 0)
        return CString();
    // substr clips, so n past the end returns the whole string.
    return CString(m_s.substr(0, (size_t)n));
}

CString CString::Right(int n) const
{
    if (n <= 0)
        return CString();
    if (n >= GetLength())
        return *this;
    return CString(m_s.substr(m_s.size() - (size_t)n));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int n) const
{
    // Negative values clamp to 0, and substr clips n, so Mid(2, 100) on "abcd" returns "cd".
    if (first < 0)
        first = 0;
    if (n < 0)
        n = 0;
    if (first >= GetLength())
        return CString();
    return CString(m_s.substr((size_t)first, (size_t)n));
}

CString CString::SpanIncluding(const char* set) const
{
    size_t i = 0;
    while (i < m_s.size() && InSet(m_s[i], set))
        ++i;
    return Left((int)i);
}

CString CString::SpanExcluding(const char* set) const
{
    size_t i = 0;
    while (i < m_s.size() && !InSet(m_s[i], set))
        ++i;
    return Left((int)i);
}

CString CString::Tokenize(const char* delims, int& start) const
{
    // Example with "a,,b" and delimiters ",": start 0 returns "a" and sets start to 2; the next
    // call skips the comma to index 3, returns "b" and sets start to 4; the third call sees start
    // at the length and returns empty with start set to -1.
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    size_t i = (size_t)start;
    while (i < m_s.size() && InSet(m_s[i], delims))
        ++i;
    if (i >= m_s.size()) {
        start = -1;
        return CString();
    }
    size_t j = i;
    while (j < m_s.size() && !InSet(m_s[j], delims))
        ++j;
    // Start moves one past the delimiter that ended the token, or to the length when the token ran
    // to the end.
    start = (int)(j < m_s.size() ? j + 1 : j);
    return CString(m_s.substr(i, j - i));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t p = m_s.find(ch, (size_t)start);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::Find(const char* sub, int start) const
{
    // Unlike the character overload, start may equal the length, so an empty sub is found at the
    // end.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t p = m_s.find(sub, (size_t)start);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::ReverseFind(char ch) const
{
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::FindOneOf(const char* set) const
{
    if (!set)
        return -1;
    size_t p = m_s.find_first_of(set);
    return p == std::string::npos ? -1 : (int)p;
}

CString& CString::MakeUpper()
{
    *this = FromQt(QString::fromUtf8(m_s.data(), (qsizetype)m_s.size()).toUpper());
    return *this;
}

CString& CString::MakeLower()
{
    *this = FromQt(QString::fromUtf8(m_s.data(), (qsizetype)m_s.size()).toLower());
    return *this;
}

CString& CString::MakeReverse()
{
    // Reverses bytes, not characters.
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

int CString::Replace(char oldCh, char newCh)
{
    int n = 0;
    for (char& c : m_s)
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    return n;
}

int CString::Replace(const char* oldStr, const char* newStr)
{
    // An empty pattern returns 0 before the loop, since it would otherwise match at every
    // position; a null replacement deletes each match.
    if (!oldStr || !*oldStr)
        return 0;
    std::string from(oldStr), to(newStr ? newStr : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        // Matches are found left to right without overlap, so replacing "aa" with "b" in "aaa"
        // gives "ba" and returns 1.
        size_t p = m_s.find(from, pos);
        if (p == std::string::npos)
            break;
        out.append(m_s, pos, p - pos);
        out += to;
        pos = p + from.size();
        ++n;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    // Returns how many bytes were removed.
    return (int)(before - m_s.size());
}

int CString::Insert(int index, char ch)
{
    // An index outside the string is clamped to its start or end; the return value is the new
    // length.
    index = std::clamp(index, 0, GetLength());
    m_s.insert((size_t)index, 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    index = std::clamp(index, 0, GetLength());
    if (s)
        m_s.insert((size_t)index, s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    // A count running past the end is clipped by std::string::erase to the remaining bytes; the
    // return value is the new length.
    if (count > 0 && index < GetLength())
        m_s.erase((size_t)index, (size_t)count);
    return GetLength();
}

static const char kSpace[] = " \t\r\n\v\f";

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }
CString& CString::TrimLeft() { return TrimLeft(kSpace); }
CString& CString::TrimRight() { return TrimRight(kSpace); }

CString& CString::TrimLeft(char ch)
{
    // A one-character set; a NUL character never trims anything because InSet rejects it.
    char set[2] = {ch, 0};
    return TrimLeft(set);
}

CString& CString::TrimRight(char ch)
{
    char set[2] = {ch, 0};
    return TrimRight(set);
}

CString& CString::TrimLeft(const char* set)
{
    size_t i = 0;
    while (i < m_s.size() && InSet(m_s[i], set))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    size_t n = m_s.size();
    while (n > 0 && InSet(m_s[n - 1], set))
        --n;
    m_s.resize(n);
    return *this;
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

namespace {
// Formatting uses the "C" locale whatever the process locale is (Qt sets the
// environment's locale at start): "%.2f" always writes a point, as the programs expect.
struct CLocaleScope {
    CLocaleScope()
    {
        // The "C" locale object is created once per process; uselocale switches only the calling
        // thread.
        static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
        old = c ? uselocale(c) : (locale_t)0;
    }
    ~CLocaleScope()
    {
        if (old)
            uselocale(old);
    }
    // Null when the "C" locale could not be created, in which case the destructor leaves the
    // thread's locale alone.
    locale_t old;
};
} // namespace

void CString::FormatV(const char* fmt, va_list args)
{
    if (!fmt) {
        m_s.clear();
        return;
    }
    CLocaleScope cLocale;
    va_list copy;
    // The arguments are copied because the first vsnprintf consumes its va_list and the
    // long-output path needs args again.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    if ((size_t)n < sizeof small) {
        m_s.assign(small, (size_t)n);
        return;
    }
    // Example: 300 bytes of output give n = 300, which does not fit in 256, so a 301-byte buffer
    // holds the text and its terminator before it is resized to 300.
    std::string buf((size_t)n + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    buf.resize((size_t)n);
    m_s.swap(buf);
}

void CString::Format(UINT formatId, ...)
{
    CString fmt;
    // With no loader installed the format string stays empty, so the result is empty too.
    fmt.LoadString(formatId);
    va_list args;
    va_start(args, formatId);
    FormatV(fmt, args);
    va_end(args);
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    // The left-hand character becomes a one-character CString before b is appended.
    CString r(a);
    r += b;
    return r;
}

static bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Counts each byte that is not a continuation byte, so a string made of two two-byte characters
// counts 2.
int Utf8CharCount(const char* s)
{
    if (!s)
        return 0;
    int n = 0;
    for (const unsigned char* p = (const unsigned char*)s; *p; ++p)
        if (!IsContinuation(*p))
            ++n;
    return n;
}

int Utf8ByteOffset(const char* s, int chars)
{
    if (!s || chars <= 0)
        return 0;
    const unsigned char* p = (const unsigned char*)s;
    int seen = 0;
    int i = 0;
    // Returns the byte index where character number chars begins, or the full byte length when the
    // string has no more characters than that; for a two-byte character followed by "a", chars = 1
    // gives 2.
    for (; p[i]; ++i) {
        if (!IsContinuation(p[i])) {
            if (seen == chars)
                return i;
            ++seen;
        }
    }
    return i;
}

CString Utf8Left(const CString& s, int chars)
{
    return s.Left(Utf8ByteOffset(s, chars));
}

CString Utf8Shortened(const CString& s, int most)
{
    // Example: with most = 10, a 12-character string keeps 7 characters and adds "...", giving 10
    // characters; strings of 10 or fewer come back unchanged.
    return Utf8CharCount(s) > most ? Utf8Left(s, most - 3) + "..." : s;
}

namespace {
StringLoaderFn g_stringLoader = nullptr;
}

// The loader is global to the process; LoadString and Format(UINT) produce nothing until one is
// set.
void SetStringLoader(StringLoaderFn fn) { g_stringLoader = fn; }

BOOL CString::LoadString(UINT id)
{
    // Returns FALSE with the string unchanged when no loader is installed; otherwise the loader
    // fills *this and its result is returned.
    if (!g_stringLoader)
        return FALSE;
    return g_stringLoader(id, *this);
}
