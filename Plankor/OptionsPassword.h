// The options password: five characters that protect the key setting of position keys.
//
// It is kept under the program's registry key (PLANKOR_KEY, written by the install step;
// the program never creates it) as the string value "Password", in one of two forms:
//   - a salted PBKDF2-SHA256 hash, "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and
//     hash in Base64): the form every write uses;
//   - the Base64 text of the password, the form of earlier installations, checked as it is
//     and replaced by the hash on the first correct entry.
// With no "Password" value the password is the install step's default, the value
// "DefaultPassword" of the same key. The application object's password member holds the
// stored form (a hash or the earlier Base64 text), never the password itself.
#pragma once

#include "stdafx.h"
#include "resource.h"

#define PLANKOR_KEY "SOFTWARE\\Vornel\\Quessel\\Plankor"
#define PLANKOR_PASSWORD_VALUE "Password"
#define PLANKOR_DEFAULT_PASSWORD_VALUE "DefaultPassword"
#define PASSWORD_LENGTH 5

// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks).
class CBase64Coder {
public:
    static CString Encode(const BYTE* data, size_t size);
    static CString Encode(const CString& text) { return Encode((const BYTE*)(LPCTSTR)text, text.GetLength()); }
    // FALSE for a character outside the alphabet or a wrong length or padding.
    static BOOL Decode(const CString& text, std::string& bytes);
};

// The stored form of a password: a new salted hash.
CString HashPassword(const CString& password);
// TRUE when `entered` is the password whose stored form is `stored` (either form).
BOOL PasswordMatches(const CString& stored, const CString& entered);
// TRUE when `stored` is well formed (a hash or Base64 text).
BOOL IsStoredPasswordReadable(const CString& stored);
// TRUE when `stored` is the earlier Base64 form, to be replaced by a hash.
BOOL IsLegacyPassword(const CString& stored);

// The password dialog: mode 0 asks for the password, mode 1 changes it (current, new and
// confirmation).
class CDialogPassword : public CDialog {
public:
    explicit CDialogPassword(CWnd* pParent = nullptr);
    ~CDialogPassword() override;

    enum { IDD = IDD_PASSWORD };

    CString m_strExpectedPassword;   // the stored form of the current password
    int m_nMode = 0;                 // 0 entry, 1 change
    CStatic m_labelCurrent, m_labelEntry, m_labelConfirm;
    CEdit m_editCurrent, m_editEntry, m_editConfirm;
    CxShadeButton m_btnCancel, m_btnOK;

    CString GetNewPassword() const { return m_strNewPassword; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    CString m_strNewPassword;
};
