// The registry's HKEY_CURRENT_USER, kept in a text file.
//
// File: $VORNEL_REGISTRY when set, else $XDG_CONFIG_HOME/Vornel/registry.ini (XDG_CONFIG_HOME
// defaults to ~/.config). Every call reads the file; every change writes a new file beside it
// and renames it into place (under a lock on "<file>.lock"), so readers never see half a file.
//
// Format (UTF-8 text, one item per line; easy to write from a shell or Python script):
//     ; comment (also "#")
//     [SOFTWARE\Vornel\Quessel\Plankor]       a key: its path below HKEY_CURRENT_USER
//     Password=sz:QUJDRA==                    a REG_SZ value: the text to the end of the line
//     Count=dword:42                          REG_DWORD, decimal or 0x hexadecimal
//     Big=qword:5000000000                    REG_QWORD
//     Blob=binary:00ff10                      REG_BINARY as hexadecimal bytes
//     Path=expand:%HOME%/x                    REG_EXPAND_SZ (kept as written)
//     Text=hexsz:410a42                       REG_SZ as hexadecimal bytes (texts with line breaks)
//     Other=hex(7):410042000000               any other type: its number and the bytes
//     @=sz:default                            the key's default (unnamed) value
// Key paths and value names compare without regard to case. A key exists when a section
// names it or a key below it (so writing "[A\B\C]" alone creates A, A\B and A\B\C).
// Value names may not contain "=" or line breaks, nor start with "[", ";", "#" or a blank.
// Only HKEY_CURRENT_USER is kept; the other roots hold no keys and cannot be written.
#pragma once

#include "core/cstring.h"
#include "core/datetime.h"

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
typedef HKEY* PHKEY;

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#define ERROR_INVALID_DATA 13L

LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegOpenKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult);
LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD Reserved, LPTSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                    LPDWORD lpdwDisposition);
LONG RegCreateKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);
LONG RegFlushKey(HKEY hKey);
// lpData NULL: the size is returned in *lpcbData. A buffer too small: ERROR_MORE_DATA and
// the size needed. Texts are returned with their terminating NUL (counted in the size).
LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);
LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName);
// Fails with ERROR_ACCESS_DENIED when the key has sub-keys.
LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey);
// Sub-keys come in alphabetical order (without regard to case), values in the order written.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                  LPTSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPTSTR lpName, DWORD cchName);
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPTSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegQueryInfoKey(HKEY hKey, LPTSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     PFILETIME lpftLastWriteTime);

inline LONG RegOpenKeyExA(HKEY k, LPCSTR s, DWORD o, REGSAM m, PHKEY r) { return RegOpenKeyEx(k, s, o, m, r); }
inline LONG RegCreateKeyExA(HKEY k, LPCSTR s, DWORD r, LPSTR c, DWORD o, REGSAM m, LPSECURITY_ATTRIBUTES a, PHKEY p,
                            LPDWORD d)
{
    return RegCreateKeyEx(k, s, r, c, o, m, a, p, d);
}
inline LONG RegQueryValueExA(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD c)
{
    return RegQueryValueEx(k, n, r, t, d, c);
}
inline LONG RegSetValueExA(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD c)
{
    return RegSetValueEx(k, n, r, t, d, c);
}
inline LONG RegDeleteValueA(HKEY k, LPCSTR n) { return RegDeleteValue(k, n); }
inline LONG RegDeleteKeyA(HKEY k, LPCSTR s) { return RegDeleteKey(k, s); }
inline LONG RegEnumKeyExA(HKEY k, DWORD i, LPSTR n, LPDWORD c, LPDWORD r, LPSTR cl, LPDWORD cc, PFILETIME t)
{
    return RegEnumKeyEx(k, i, n, c, r, cl, cc, t);
}
inline LONG RegEnumValueA(HKEY k, DWORD i, LPSTR n, LPDWORD c, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD cb)
{
    return RegEnumValue(k, i, n, c, r, t, d, cb);
}

// The ATL registry-key class.
class CRegKey {
public:
    CRegKey() = default;
    explicit CRegKey(HKEY hKey) : m_hKey(hKey) {}
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    ~CRegKey() { Close(); }

    operator HKEY() const { return m_hKey; }

    LONG Open(HKEY hKeyParent, LPCTSTR lpszKeyName, REGSAM samDesired = KEY_READ | KEY_WRITE);
    LONG Create(HKEY hKeyParent, LPCTSTR lpszKeyName, LPTSTR lpszClass = NULL,
                DWORD dwOptions = REG_OPTION_NON_VOLATILE, REGSAM samDesired = KEY_READ | KEY_WRITE,
                LPSECURITY_ATTRIBUTES lpSecAttr = NULL, LPDWORD lpdwDisposition = NULL);
    LONG Close();
    void Attach(HKEY hKey);
    HKEY Detach();

    // pnChars: in, the buffer's size in characters with the NUL; out, the text's size with it.
    LONG QueryStringValue(LPCTSTR pszValueName, LPTSTR pszValue, ULONG* pnChars);
    LONG SetStringValue(LPCTSTR pszValueName, LPCTSTR pszValue, DWORD dwType = REG_SZ);
    LONG QueryDWORDValue(LPCTSTR pszValueName, DWORD& dwValue);
    LONG SetDWORDValue(LPCTSTR pszValueName, DWORD dwValue);
    LONG QueryQWORDValue(LPCTSTR pszValueName, ULONGLONG& qwValue);
    LONG SetQWORDValue(LPCTSTR pszValueName, ULONGLONG qwValue);
    LONG QueryBinaryValue(LPCTSTR pszValueName, void* pValue, ULONG* pnBytes);
    LONG SetBinaryValue(LPCTSTR pszValueName, const void* pValue, ULONG nBytes);
    LONG QueryValue(LPCTSTR pszValueName, DWORD* pdwType, void* pData, ULONG* pnBytes);
    LONG SetValue(LPCTSTR pszValueName, DWORD dwType, const void* pValue, ULONG nBytes);
    // The older forms.
    LONG QueryValue(DWORD& dwValue, LPCTSTR lpszValueName);
    LONG QueryValue(LPTSTR szValue, LPCTSTR lpszValueName, DWORD* pdwCount);
    LONG SetValue(DWORD dwValue, LPCTSTR lpszValueName);
    LONG SetValue(LPCTSTR lpszValue, LPCTSTR lpszValueName = NULL);
    LONG SetKeyValue(LPCTSTR lpszKeyName, LPCTSTR lpszValue, LPCTSTR lpszValueName = NULL);

    LONG DeleteValue(LPCTSTR lpszValue);
    LONG DeleteSubKey(LPCTSTR lpszSubKey);
    LONG RecurseDeleteKey(LPCTSTR lpszKey);
    LONG EnumKey(DWORD iIndex, LPTSTR pszName, LPDWORD pnNameLength, FILETIME* pftLastWriteTime = NULL);
    LONG Flush() { return RegFlushKey(m_hKey); }

    HKEY m_hKey = NULL;
};

// A setting of HKEY_CURRENT_USER for the layer's own modules: the text of a REG_SZ value,
// or the decimal text of a REG_DWORD/REG_QWORD; defaultValue when the key or value is missing.
CString VafxGetSetting(LPCTSTR keyPath, LPCTSTR valueName, LPCTSTR defaultValue = "");
// The file that holds HKEY_CURRENT_USER.
std::string VafxRegistryFile();
