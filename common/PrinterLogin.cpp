/*
 * Reads the printer FTP login from the current user's registry key, and succeeds only when both
 * values exist as plain strings.
 */
#include "PrinterLogin.h"

namespace {

BOOL ReadString(HKEY key, LPCTSTR name, CString& value)
{
    DWORD type = 0, size = 0;
    // The first query asks only for the type and byte size, so that the buffer can be sized.
    if (RegQueryValueEx(key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS || type != REG_SZ)
        return FALSE;
    // One byte more than the stored size keeps a NUL at the end even when the stored value has
    // none.
    std::string buf(size + 1, '\0');
    if (RegQueryValueEx(key, name, NULL, &type, reinterpret_cast<LPBYTE>(buf.data()), &size) != ERROR_SUCCESS)
        return FALSE;
    value = buf.c_str();
    return TRUE;
}

} // namespace

BOOL GetPrinterFtpLogin(CString& user, CString& password)
{
    HKEY key = NULL;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, PRINTER_LOGIN_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    BOOL ok = ReadString(key, PRINTER_LOGIN_USER_VALUE, user) && ReadString(key, PRINTER_LOGIN_PASSWORD_VALUE, password);
    RegCloseKey(key);
    // A failed read leaves no password in the caller's string.
    if (!ok)
        password.Empty();
    return ok;
}
