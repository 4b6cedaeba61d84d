// Small helpers the project, command-list and key-function code of the main window share.
#pragma once

#include "stdafx.h"

// A message box with string `textId` (formatted with `arg` when given) and the program
// title as caption; the answer.
int PlankorMessage(CWnd* owner, UINT textId, UINT type, const char* arg = nullptr);
// String textId followed, on a line of its own, by the reason of the failure.
int PlankorMessage(CWnd* owner, UINT textId, const CString& reason, UINT type);
// The local time as year, month, day, hour, minute and second in decimal without leading
// zeros, run together (the stem of working-copy names).
CString LocalTimeStamp();
// A work-folder name that is free: stem + suffix, or stem + "-n" + suffix when a file of
// that name exists already (two copies made within one second).
CString FreeWorkName(const CString& folder, const CString& stem, const CString& suffix);
// Deletes every file of `folder` (ending in "\") that matches `pattern`, except `keep`.
void DeleteMatching(const CString& folder, const char* pattern, const CString& keep = CString());
BOOL FileExists(const CString& path);
// The number in decimal digits.
CString Decimal(long value);
// The pixels of a bitmap as a 24-bit bottom-up DIB (rows padded to 4 bytes) with its
// header; FALSE when the bitmap cannot be read.
BOOL ReadBitmapPixels(CBitmap& bitmap, BITMAPINFO& info, std::vector<BYTE>& bits);
// Writes a bitmap as a 24-bit .bmp file; FALSE when it cannot.
BOOL SaveBitmapFile(CBitmap& bitmap, const CString& path);
// The first column of the first row of a query as text, empty when there is no row.
CString FirstField(CppSQLite3DB& db, const CString& sql);
