// How far a printer database proves to be one of this system that nobody altered.
#pragma once

#include "vafx.h"
#include "DbSchema.h"

// The level 0 to 5 of a printer database open on db (only 5 is accepted):
// 0 no check table or format version 0; 1 the Applicability checksum of the lookup,
// option and network tables fails; 2 the one of _Visibility fails; 3 the Taxation
// checksum of those tables fails; 4 the one of _Visibility fails; 5 all hold (format
// versions up to 3 have no Taxation and stop after the Applicability checks).
// Reads only; a failing query raises CppSQLite3Exception.
// The checksums are those of the check table's rule (PrinterChecksums, DbSchema.h).
int ValidatePrinterDatabase(CppSQLite3DB& db);
