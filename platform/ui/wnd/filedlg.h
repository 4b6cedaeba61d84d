// The open and save file dialogs (CFileDialog), on Qt's own file dialog.
// Paths come and go in the programs' Windows shape (see core/paths.h).
#pragma once

#include "ui/wnd/dialog.h"

#include <string>
#include <vector>

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef OPENFILENAME OPENFILENAMEA;
typedef OPENFILENAME* LPOPENFILENAME;

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    ~CFileDialog() override;

    // IDOK with the chosen file, IDCANCEL.
    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

private:
    CString m_strFilter;      // "|" turned into NULs, as OPENFILENAME holds it
    CString m_strDefExt;
    char m_szFileName[MAX_PATH * 4];
    char m_szFileTitle[MAX_PATH];
};

// The drives of the drive table as places of the file dialogs' side bar: each drive's folder,
// named by its label and letter as Windows names a drive ("PRINTER (F:)"; "F:" without a label).
struct VafxDrivePlace {
    CString name;
    std::string folder;  // host path
};
std::vector<VafxDrivePlace> VafxDrivePlaces();
// A name typed in a file dialog's name field that starts with the letter of a drive of the
// table ("F:/Database/", "F:\Database\Register.db", "f:"): that drive's host path. Empty for any
// other name (a letter that names no drive, a host path, a plain name).
std::string VafxTypedDrivePath(const char* typed);
// The name a file dialog gives back for `typed` (a name or a path as the user typed it): as
// typed when its last part has an extension or ends with a dot, or when the dialog has no
// default extension (`defExt` null or empty); else with an extension added. A save dialog adds
// the extension of the type chosen (`type`, 1-based, in `filter`: OPENFILENAME's NUL-separated
// pairs) when that type is not the first and its pattern is one "*.ext"; otherwise, and in an
// open dialog, the default extension.
std::string VafxNameWithExtension(const std::string& typed, bool save, const char* defExt, const char* filter,
                                  DWORD type);
