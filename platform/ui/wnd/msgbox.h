// Message boxes. AfxMessageBox's caption is the program's title (the
// application's m_pszAppName, else the executable's name); the buttons are in
// the calling thread's language.
#pragma once

#include "core/core.h"

int AfxMessageBox(LPCTSTR lpszText, UINT nType = 0, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = (UINT)-1);
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
inline int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) { return MessageBox(hWnd, lpText, lpCaption, uType); }

// An error text as a person reads it: a database library's text loses its code prefix
// ("SQLITE_FULL[13]: database or disk is full" gives "database or disk is full"); any
// other text is given back as it is.
CString VafxPlainErrorText(LPCTSTR lpszText);
