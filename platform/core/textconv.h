// Wide text at the boundaries where programs use it, and the C run-time text helpers.
//
// The layer's ANSI code page is UTF-8: CP_ACP, CP_THREAD_ACP, CP_OEMCP and CP_UTF8 all
// convert UTF-8, so no character is ever unrepresentable. wchar_t is 32 bits on Linux:
// one wide character is one code point (no surrogate pairs).
#pragma once

#include "core/cstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

#define ERROR_NO_UNICODE_TRANSLATION 1113L

// cbMultiByte / cchWideChar of -1: the input ends at its terminator, which is converted too.
// An output size of 0 asks for the size needed. Returns the number of units written.
int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

// A minimal wide string for the places where programs convert to and from UTF-16.
class CStringW {
public:
    CStringW() = default;
    CStringW(const wchar_t* s) : m_s(s ? s : L"") {}
    CStringW(const wchar_t* s, int n) : m_s(s ? s : L"", s && n > 0 ? (size_t)n : 0) {}
    CStringW(const char* utf8);
    CStringW(const CString& s) : CStringW(s.GetString()) {}
    CStringW(wchar_t ch, int repeat = 1) : m_s(repeat > 0 ? (size_t)repeat : 0, ch) {}

    int GetLength() const { return (int)m_s.size(); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    wchar_t GetAt(int i) const { return m_s.at((size_t)i); }
    void SetAt(int i, wchar_t ch) { m_s.at((size_t)i) = ch; }
    wchar_t operator[](int i) const { return m_s.at((size_t)i); }
    operator const wchar_t*() const { return m_s.c_str(); }
    const wchar_t* GetString() const { return m_s.c_str(); }
    const std::wstring& str() const { return m_s; }

    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CStringW& operator+=(const CStringW& o) { m_s += o.m_s; return *this; }
    CStringW& operator+=(wchar_t ch) { m_s += ch; return *this; }
    CStringW Left(int n) const { return n <= 0 ? CStringW() : CStringW(m_s.substr(0, (size_t)n).c_str()); }
    CStringW Mid(int first, int n = -1) const;
    int Find(wchar_t ch, int start = 0) const;
    int Compare(const wchar_t* s) const { return m_s.compare(s ? s : L""); }

    // The text as UTF-8.
    CString ToUtf8() const { return CString(m_s.c_str()); }

private:
    std::wstring m_s;
};

inline bool operator==(const CStringW& a, const CStringW& b) { return a.str() == b.str(); }
inline bool operator!=(const CStringW& a, const CStringW& b) { return !(a == b); }

// ATL-style conversion helpers: CA2W(text) and CW2A(text), usable as pointers.
class CA2W {
public:
    explicit CA2W(const char* s, UINT codePage = CP_ACP) : m_w(s) { (void)codePage; }
    operator const wchar_t*() const { return m_w; }
    operator wchar_t*() { return const_cast<wchar_t*>(m_w.GetString()); }

private:
    CStringW m_w;
};
class CW2A {
public:
    explicit CW2A(const wchar_t* s, UINT codePage = CP_ACP) : m_a(s) { (void)codePage; }
    operator const char*() const { return m_a; }
    operator char*() { return const_cast<char*>(m_a.GetString()); }

private:
    CString m_a;
};
typedef CA2W CA2CW;
typedef CA2W CT2W;
typedef CA2W CT2CW;
typedef CW2A CW2CA;
typedef CW2A CW2T;
typedef CW2A CW2CT;

// ---- C run-time text helpers of the Windows library, as plain functions ------------
// (_ttoi, atoi, strtol ... are the C library's own; the _t names are aliases.)
#define _tcslen strlen
#define _tcscpy strcpy
#define _tcsncpy strncpy
#define _tcscat strcat
#define _tcsncat strncat
#define _tcscmp strcmp
#define _tcsncmp strncmp
#define _tcsicmp strcasecmp
#define _tcsnicmp strncasecmp
#define _tcschr strchr
#define _tcsrchr strrchr
#define _tcsstr strstr
#define _tcstok strtok
#define _tcstol strtol
#define _tcstoul strtoul
#define _tcstod strtod
#define _tstoi atoi
#define _ttoi atoi
#define _ttol atol
#define _tstof atof
#define _ttof atof
#define _stprintf sprintf
#define _sntprintf snprintf
#define _tprintf printf
#define _stricmp strcasecmp
#define _strnicmp strncasecmp
#define stricmp strcasecmp
#define _snprintf snprintf
#define _vsnprintf vsnprintf
#define _atoi64 atoll
#define _strtoi64 strtoll
#define _strtoui64 strtoull
#define _istdigit isdigit
#define _istspace isspace
#define _istalpha isalpha
#define _istalnum isalnum
#define _totupper toupper
#define _totlower tolower

// Integer to text in a radix 2..36 (lower-case digits); a negative value in radix 10 gets "-".
char* _itoa(int value, char* buffer, int radix);
char* _ltoa(long value, char* buffer, int radix);
char* _ultoa(unsigned long value, char* buffer, int radix);
char* _i64toa(int64_t value, char* buffer, int radix);
char* _ui64toa(uint64_t value, char* buffer, int radix);
#define _itot _itoa
#define _ltot _ltoa
#define _ultot _ultoa

// Bounded forms: return 0 on success, EINVAL/ERANGE (leaving an empty text) on failure.
int _itoa_s(int value, char* buffer, size_t size, int radix);
int _ltoa_s(long value, char* buffer, size_t size, int radix);
int _i64toa_s(int64_t value, char* buffer, size_t size, int radix);
template <size_t N>
int _itoa_s(int value, char (&buffer)[N], int radix) { return _itoa_s(value, buffer, N, radix); }
int strcpy_s(char* dest, size_t size, const char* src);
int strncpy_s(char* dest, size_t size, const char* src, size_t count);
int strcat_s(char* dest, size_t size, const char* src);
template <size_t N>
int strcpy_s(char (&dest)[N], const char* src) { return strcpy_s(dest, N, src); }
template <size_t N>
int strcat_s(char (&dest)[N], const char* src) { return strcat_s(dest, N, src); }
int sprintf_s(char* buffer, size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
template <size_t N, class... Args>
int sprintf_s(char (&buffer)[N], const char* format, Args... args)
{
    return sprintf_s(buffer, N, format, args...);
}
#define _tcscpy_s strcpy_s
#define _tcsncpy_s strncpy_s
#define _tcscat_s strcat_s
#define _stprintf_s sprintf_s
#define _itot_s _itoa_s
char* _strupr(char* s);
char* _strlwr(char* s);
#define _tcsupr _strupr
#define _tcslwr _strlwr
