// Message boxes. AfxMessageBox's caption is the program's title (the
// application's m_pszAppName, else the executable's name); the buttons are in
// the calling thread's language.
#pragma once

#include "core/core.h"

int AfxMessageBox(LPCTSTR lpszText, UINT nType = 0, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = (UINT)-1);
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
inline int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) { return MessageBox(hWnd, lpText, lpCaption, uType); }
