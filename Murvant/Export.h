// Text forms of the exports: the text table's cells and dash lines, the tab-separated seal
// and the names of continuation files.
#pragma once

#include "stdafx.h"

// Rows per tab-separated file; the next row starts a continuation file.
const int kRowsPerSheet = 65000;

// Characters of a text (UTF-8), as a reader of the table counts them.
int TextLength(const CString& text);
// One cell of a text-table line: the text, blanks up to width + 1, then "|" (none when last).
CString TextCell(const CString& text, int width, bool last);
// The line of dashes over columns of these widths.
CString DashLine(const std::vector<int>& widths);
// A seal in a tab-separated file: a blank after its second character.
CString TabSeal(const CString& seal);
// Continuation file k of an export: "_k" before the last four characters of the path.
CString ContinuationPath(const CString& path, int part);
