// How far a printer database proves to be one of this system that nobody altered.
#pragma once

#include "vafx.h"

#include <vector>

// The name of the check table that holds a printer database's reference values.
#define PRINTER_CHECK_TABLE "_Vornel"

// The 32 binary digits of a mask column's value (Applicability or Taxation; negative
// values in two's complement), most significant first.
CString MaskBitText(LONGLONG value);

// The value of a text of binary digits, most significant first: each character
// doubles the value so far and adds its digit (0 for a character that is no digit).
int BitStringToInt(const CString& bits);

// The level 0 to 5 of a printer database open on db (only 5 is accepted):
// 0 no check table or format version 0; 1 the Applicability checksum of the lookup,
// option and network tables fails; 2 the one of _Visibility fails; 3 the Taxation
// checksum of those tables fails; 4 the one of _Visibility fails; 5 all hold (format
// versions up to 3 have no Taxation and stop after the Applicability checks).
// Reads only; a failing query raises CppSQLite3Exception.
int ValidatePrinterDatabase(CppSQLite3DB& db);

// The six reference values of the check table, rows 1 to 6, for the content of db:
// rows 1 and 2 by the rule of format versions up to 2, rows 3 to 6 by the current one.
std::vector<int> ComputePrinterCheckValues(CppSQLite3DB& db);
