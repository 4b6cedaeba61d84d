/*
 * Converts text between UTF-8 and wide characters and supplies the Windows run-time's
 * integer-to-text and bounded copy helpers. MultiByteToWideChar, WideCharToMultiByte and the
 * narrow CStringW constructor all pass through the Qt-based DecodeUtf8 and EncodeUtf8, whichever
 * accepted code page is named. The integer helpers share Radix, which writes digits least
 * significant first into scratch space and then reverses them. SignedRadix chooses between a sign
 * and two's complement, and the _s forms render into scratch and copy through Bounded, which
 * checks that the terminator still fits.
 */
#include "core/textconv.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>

namespace {

bool KnownCodePage(UINT cp)
{
    // Any other page, such as 1252, makes both converters fail with ERROR_INVALID_PARAMETER.
    return cp == CP_ACP || cp == CP_OEMCP || cp == CP_MACCP || cp == CP_THREAD_ACP || cp == CP_UTF8;
}

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::u32string DecodeUtf8(const char* s, size_t n)
{
    QString q = QString::fromUtf8(s, (qsizetype)n);
    std::u32string out;
    // The UTF-16 length is never below the code point count, so this reserve covers the whole
    // loop.
    out.reserve((size_t)q.size());
    for (char32_t c : q.toUcs4())
        out.push_back(c);
    return out;
}

std::string EncodeUtf8(const wchar_t* s, size_t n)
{
    QByteArray b = QString::fromWCharArray(s, (qsizetype)n).toUtf8();
    return std::string(b.constData(), (size_t)b.size());
}

char* Radix(uint64_t v, bool negative, char* buffer, int radix)
{
    if (!buffer)
        return buffer;
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    // 72 bytes hold the 64 binary digits of the widest value; the caller's buffer must hold up to
    // 65 bytes, 64 digits and the terminator, for radix 2.
    char tmp[72];
    int n = 0;
    // A do/while so zero still gives "0". For 26 in radix 16, digit 10 gives 'a', then 1 gives
    // '1'; reversed, the text is "1a".
    do {
        int d = (int)(v % (uint64_t)radix);
        tmp[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
        v /= (uint64_t)radix;
    } while (v);
    int i = 0;
    if (negative)
        buffer[i++] = '-';
    while (n)
        buffer[i++] = tmp[--n];
    buffer[i] = '\0';
    return buffer;
}

// The Windows library writes negative values in radix 10 with a sign and in other
// radixes as the two's complement of the type's width.
char* SignedRadix(int64_t value, unsigned bits, char* buffer, int radix)
{
    // Negating in unsigned arithmetic keeps INT64_MIN defined: it yields 9223372036854775808,
    // written after a "-".
    if (radix == 10 && value < 0)
        return Radix((uint64_t)0 - (uint64_t)value, true, buffer, radix);
    // Shifting by 64 would be undefined, hence the test. -1 with 32 bits in radix 16 becomes
    // 0xffffffff, written "ffffffff".
    uint64_t mask = bits >= 64 ? ~0ull : ((1ull << bits) - 1);
    return Radix((uint64_t)value & mask, false, buffer, radix);
}

int Bounded(char* buffer, size_t size, const char* text)
{
    if (!buffer || size == 0)
        return EINVAL;
    size_t n = std::strlen(text);
    // The terminator needs a byte: "abc" in 3 bytes gives ERANGE and an empty buffer.
    if (n >= size) {
        buffer[0] = '\0';
        return ERANGE;
    }
    std::memcpy(buffer, text, n + 1);
    return 0;
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int cbSrc, LPWSTR dest, int cchDest)
{
    if (!KnownCodePage(codePage) || !src || cbSrc == 0 || cchDest < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A count of -1 includes the terminator: "ab" yields 3 wide characters, the last one L'\0'.
    size_t n = cbSrc < 0 ? std::strlen(src) + 1 : (size_t)cbSrc;
    std::u32string w = DecodeUtf8(src, n);
    if (cchDest == 0)
        return (int)w.size();
    // Nothing is written to dest when it is too small.
    if (w.size() > (size_t)cchDest) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(w.begin(), w.end(), dest);
    return (int)w.size();
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int cchSrc, LPSTR dest, int cbDest,
                        LPCSTR, LPBOOL usedDefault)
{
    if (!KnownCodePage(codePage) || !src || cchSrc == 0 || cbDest < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The flags and default character are not used; once the arguments pass, usedDefault is set
    // FALSE.
    if (usedDefault)
        *usedDefault = FALSE;
    size_t n = cchSrc < 0 ? std::wcslen(src) + 1 : (size_t)cchSrc;
    std::string a = EncodeUtf8(src, n);
    if (cbDest == 0)
        return (int)a.size();
    if (a.size() > (size_t)cbDest) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dest, a.data(), a.size());
    return (int)a.size();
}

// ---- CStringW --------------------------------------------------------------------

CStringW::CStringW(const char* utf8)
{
    if (utf8) {
        std::u32string w = DecodeUtf8(utf8, std::strlen(utf8));
        m_s.assign(w.begin(), w.end());
    }
}

wchar_t* CStringW::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_s.resize((size_t)minLength, L'\0');
    m_s.reserve(m_s.size() + 1);
    return m_s.data();
}

wchar_t* CStringW::GetBufferSetLength(int length)
{
    m_s.resize(length > 0 ? (size_t)length : 0, L'\0');
    return m_s.data();
}

void CStringW::ReleaseBuffer(int newLength)
{
    // -1 takes the length up to the first L'\0': a 10-character buffer holding "abc" becomes
    // length 3; a larger length is cut to the buffer's size below.
    if (newLength < 0)
        newLength = (int)wcsnlen(m_s.c_str(), m_s.size());
    m_s.resize((size_t)std::min<int>(newLength, (int)m_s.size()));
}

CStringW CStringW::Mid(int first, int n) const
{
    first = std::max(first, 0);
    if (first >= GetLength())
        return CStringW();
    size_t count = n < 0 ? std::wstring::npos : (size_t)n;
    // Built through c_str, so an embedded L'\0' ends the copy; a negative n takes the rest of the
    // text.
    return CStringW(m_s.substr((size_t)first, count).c_str());
}

int CStringW::Find(wchar_t ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t p = m_s.find(ch, (size_t)start);
    return p == std::wstring::npos ? -1 : (int)p;
}

// ---- run-time helpers --------------------------------------------------------------

char* _itoa(int value, char* buffer, int radix) { return SignedRadix(value, 32, buffer, radix); }
char* _ltoa(long value, char* buffer, int radix) { return SignedRadix(value, 32, buffer, radix); }
char* _ultoa(unsigned long value, char* buffer, int radix)
{
    return Radix((uint32_t)value, false, buffer, radix);
}
char* _i64toa(int64_t value, char* buffer, int radix) { return SignedRadix(value, 64, buffer, radix); }
char* _ui64toa(uint64_t value, char* buffer, int radix) { return Radix(value, false, buffer, radix); }

namespace {
int BoundedRadix(int64_t value, unsigned bits, char* buffer, size_t size, int radix)
{
    // Checked here because SignedRadix would give an empty text that Bounded would copy as a
    // success.
    if (radix < 2 || radix > 36) {
        Bounded(buffer, size, "");
        return EINVAL;
    }
    // _itoa_s(12345, buf, 5, 10) needs 6 bytes and returns ERANGE.
    char tmp[72];
    return Bounded(buffer, size, SignedRadix(value, bits, tmp, radix));
}
} // namespace

int _itoa_s(int value, char* buffer, size_t size, int radix) { return BoundedRadix(value, 32, buffer, size, radix); }
int _ltoa_s(long value, char* buffer, size_t size, int radix) { return BoundedRadix((int32_t)value, 32, buffer, size, radix); }
int _i64toa_s(int64_t value, char* buffer, size_t size, int radix) { return BoundedRadix(value, 64, buffer, size, radix); }

int strcpy_s(char* dest, size_t size, const char* src)
{
    if (!src) {
        Bounded(dest, size, "");
        return EINVAL;
    }
    return Bounded(dest, size, src);
}

int strncpy_s(char* dest, size_t size, const char* src, size_t count)
{
    if (!src) {
        Bounded(dest, size, "");
        return EINVAL;
    }
    std::string s(src, strnlen(src, count));
    return Bounded(dest, size, s.c_str());
}

int strcat_s(char* dest, size_t size, const char* src)
{
    if (!dest || !src || size == 0)
        return EINVAL;
    size_t have = strnlen(dest, size);
    if (have == size)
        return EINVAL;
    // The joined text is bounded as a whole, so an overflowing append such as "ab" plus "cd" in 4
    // bytes leaves dest empty with ERANGE.
    std::string s = std::string(dest, have) + src;
    return Bounded(dest, size, s.c_str());
}

int sprintf_s(char* buffer, size_t size, const char* format, ...)
{
    if (!buffer || size == 0 || !format)
        return -1;
    va_list args;
    va_start(args, format);
    CString s;
    s.FormatV(format, args);
    va_end(args);
    if (Bounded(buffer, size, s) != 0)
        return -1;
    return s.GetLength();
}

char* _strupr(char* s)
{
    for (char* p = s; p && *p; ++p)
        *p = (char)std::toupper((unsigned char)*p);
    return s;
}

char* _strlwr(char* s)
{
    for (char* p = s; p && *p; ++p)
        *p = (char)std::tolower((unsigned char)*p);
    return s;
}
