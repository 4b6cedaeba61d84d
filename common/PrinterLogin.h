// The printers' FTP login. It is a setting of the installed set, not part of
// the programs: the install step writes it to HKEY_CURRENT_USER under
// PRINTER_LOGIN_KEY as the string values "FtpUser" and "FtpPassword". The
// password is only ever handed to the FTP connection; it is never logged or
// shown.
#pragma once

#include "vafx.h"

#define PRINTER_LOGIN_KEY "SOFTWARE\\Vornel\\PrinterLink"
#define PRINTER_LOGIN_USER_VALUE "FtpUser"
#define PRINTER_LOGIN_PASSWORD_VALUE "FtpPassword"

// FALSE when the key or either value is missing.
BOOL GetPrinterFtpLogin(CString& user, CString& password);
