/*
 * Stores, reads and checks the options password. HashPassword makes the salted PBKDF2 form with a
 * fresh random salt, and ParseHash splits that form back into its parts. PasswordMatches
 * recomputes the hash from the stored salt and iteration count or, for the earlier form, decodes
 * the Base64 text and compares it. LoadPassword reads the stored form from the registry into the
 * application object, falling back to hashing the default value, and StorePassword writes a new
 * hash. The password dialog checks entries against the stored form and upgrades an earlier-form
 * password after a correct entry.
 */
#include "stdafx.h"
#include "OptionsPassword.h"
#include "Plankor.h"
#include "PlankorDlg.h"
#include "ProjectSupport.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <string>

namespace {

// A character's index in this alphabet is its 6-bit value, shared by Encode and Sextet.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHashPrefix[] = "pbkdf2-sha256$";
// The count written into each new hash; ParseHash accepts any count within the bounds below, so
// hashes made with other counts still verify.
const int kIterations = 600000;
const int kSaltBytes = 16;
const int kHashBytes = 32;
// Bounds on the iteration count read back, so a damaged value cannot stall the program.
const long kMinIterations = 1000;
const long kMaxIterations = 10000000;
// The registry value is read into a buffer of this many characters.
const DWORD kValueBuffer = 1024;

int Sextet(char c)
{
    // The NUL test is needed because strchr would find the terminator and give index 64.
    const char* p = c ? strchr(kAlphabet, c) : nullptr;
    return p ? (int)(p - kAlphabet) : -1;
}

bool Derive(const CString& password, const std::string& salt, long iterations, unsigned char* out)
{
    // The password's characters are hashed without a terminator, and `out` receives kHashBytes
    // bytes; false when OpenSSL reports failure.
    return PKCS5_PBKDF2_HMAC((LPCTSTR)password, password.GetLength(), (const unsigned char*)salt.data(),
                             (int)salt.size(), (int)iterations, EVP_sha256(), kHashBytes, out) == 1;
}

// Splits a hash form into its iteration count, salt and hash; FALSE when malformed.
BOOL ParseHash(const CString& stored, long& iterations, std::string& salt, std::string& hash)
{
    const std::string s((LPCTSTR)stored);
    if (s.rfind(kHashPrefix, 0) != 0)
        return FALSE;
    // For "pbkdf2-sha256$600000$S$H", `a` is the index after the prefix and `b` and `c` are the
    // next two '$'. An empty count, a missing '$' or a fourth '$' is refused.
    const size_t a = sizeof kHashPrefix - 1;
    const size_t b = s.find('$', a);
    const size_t c = b == std::string::npos ? b : s.find('$', b + 1);
    if (c == std::string::npos || b == a || s.find('$', c + 1) != std::string::npos)
        return FALSE;
    const std::string count = s.substr(a, b - a);
    // At most nine digits keeps atol within a 32-bit long before the bounds are checked.
    if (count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos)
        return FALSE;
    iterations = atol(count.c_str());
    // The salt must decode to 8 to 64 bytes and the hash to exactly kHashBytes.
    return iterations >= kMinIterations && iterations <= kMaxIterations &&
           CBase64Coder::Decode(s.substr(b + 1, c - b - 1).c_str(), salt) && salt.size() >= 8 &&
           salt.size() <= 64 && CBase64Coder::Decode(s.substr(c + 1).c_str(), hash) && hash.size() == kHashBytes;
}

// Reads a string value of at most kValueBuffer characters.
LONG ReadString(HKEY key, LPCTSTR name, CString& value)
{
    DWORD type = 0, size = 0;
    // The first query passes no buffer, only to learn the type and byte size; only REG_SZ values
    // up to kValueBuffer bytes go on to be read.
    LONG result = RegQueryValueEx(key, name, NULL, &type, NULL, &size);
    if (result != ERROR_SUCCESS)
        return result;
    if (type != REG_SZ)
        return ERROR_INVALID_DATA;
    if (size > kValueBuffer)
        return ERROR_MORE_DATA;
    // One spare zero byte beyond the size given to the second query keeps the text terminated even
    // if the stored value has no terminator.
    std::string buffer(kValueBuffer + 1, '\0');
    size = kValueBuffer;
    result = RegQueryValueEx(key, name, NULL, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
    if (result != ERROR_SUCCESS)
        return result;
    value = buffer.c_str();
    return ERROR_SUCCESS;
}

BOOL OpenPlankorKey(HKEY& key)
{
    // The key is opened and never created; when it cannot be opened, the not-installed error is
    // shown.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, PLANKOR_KEY, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) ==
        ERROR_SUCCESS)
        return TRUE;
    PlankorMessage(nullptr, IDS_NOT_INSTALLED, MB_OK | MB_ICONERROR);
    return FALSE;
}

} // namespace

CString CBase64Coder::Encode(const BYTE* data, size_t size)
{
    std::string out;
    // Each three bytes become four characters. A final one or two bytes are zero-filled and padded
    // with "=", so the bytes 0x4D 0x61 give "TWE=".
    for (size_t i = 0; i < size; i += 3) {
        const unsigned v = (unsigned)data[i] << 16 | (i + 1 < size ? (unsigned)data[i + 1] << 8 : 0) |
                           (i + 2 < size ? (unsigned)data[i + 2] : 0);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += i + 1 < size ? kAlphabet[v >> 6 & 63] : '=';
        out += i + 2 < size ? kAlphabet[v & 63] : '=';
    }
    return CString(out.c_str());
}

BOOL CBase64Coder::Decode(const CString& text, std::string& bytes)
{
    // Line-break and blank bytes (7 to 13 and the space) are skipped, as earlier writers did.
    std::string clean;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (!((c >= 7 && c <= 13) || c == ' '))
            clean += c;
    }
    bytes.clear();
    // After blanks are removed, the text must be whole four-character groups; an empty text
    // succeeds with no bytes.
    if (clean.size() % 4 != 0)
        return FALSE;
    for (size_t i = 0; i < clean.size(); i += 4) {
        const bool last = i + 4 == clean.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = clean[i + k];
            // "=" is allowed only in the last two places of the last group, with nothing but "="
            // after it: "TQ==" gives one byte, while "T=Q=" fails.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad || (v[k] = Sextet(c)) < 0) {
                return FALSE;
            }
        }
        const unsigned n = (unsigned)v[0] << 18 | (unsigned)v[1] << 12 | (unsigned)v[2] << 6 | (unsigned)v[3];
        bytes += (char)(n >> 16);
        // Two pads keep one byte, one pad keeps two.
        if (pad < 2)
            bytes += (char)(n >> 8 & 255);
        if (pad < 1)
            bytes += (char)(n & 255);
    }
    return TRUE;
}

CString HashPassword(const CString& password)
{
    unsigned char salt[kSaltBytes], hash[kHashBytes];
    // An empty result means the random salt or the derivation failed, and callers treat it as
    // failure.
    if (RAND_bytes(salt, kSaltBytes) != 1 ||
        !Derive(password, std::string((const char*)salt, kSaltBytes), kIterations, hash))
        return CString();
    CString stored;
    // Gives the prefix, "600000$", the 24-character Base64 salt, "$" and the 44-character Base64
    // hash.
    stored.Format("%s%d$%s$%s", kHashPrefix, kIterations, (LPCTSTR)CBase64Coder::Encode(salt, kSaltBytes),
                  (LPCTSTR)CBase64Coder::Encode(hash, kHashBytes));
    return stored;
}

BOOL IsLegacyPassword(const CString& stored)
{
    std::string bytes;
    // Any text without the hash prefix that is valid Base64 counts as the earlier form.
    return std::string((LPCTSTR)stored).rfind(kHashPrefix, 0) != 0 && CBase64Coder::Decode(stored, bytes);
}

BOOL IsStoredPasswordReadable(const CString& stored)
{
    long iterations = 0;
    std::string salt, hash;
    return ParseHash(stored, iterations, salt, hash) || IsLegacyPassword(stored);
}

BOOL PasswordMatches(const CString& stored, const CString& entered)
{
    long iterations = 0;
    std::string salt, hash;
    if (ParseHash(stored, iterations, salt, hash)) {
        unsigned char derived[kHashBytes];
        // CRYPTO_memcmp takes the same time wherever the bytes differ.
        return Derive(entered, salt, iterations, derived) && CRYPTO_memcmp(derived, hash.data(), kHashBytes) == 0;
    }
    std::string bytes;
    // A stored form that is neither a hash nor Base64 never matches.
    if (!IsLegacyPassword(stored) || !CBase64Coder::Decode(stored, bytes))
        return FALSE;
    // The earlier form decodes to a zero-terminated text.
    return !entered.IsEmpty() && CString(bytes.c_str()) == entered;
}

int CPlankorDlg::LoadPassword()
{
    HKEY key = NULL;
    if (!OpenPlankorKey(key))
        return 0;
    CString stored, fallback;
    const LONG read = ReadString(key, PLANKOR_PASSWORD_VALUE, stored);
    // The default value is read only when "Password" is missing.
    const LONG readDefault =
        read == ERROR_FILE_NOT_FOUND ? ReadString(key, PLANKOR_DEFAULT_PASSWORD_VALUE, fallback) : ERROR_SUCCESS;
    RegCloseKey(key);
    if (read == ERROR_FILE_NOT_FOUND) {
        // No password set yet: the install step's default.
        if (readDefault != ERROR_SUCCESS || fallback.GetLength() != PASSWORD_LENGTH ||
            (stored = HashPassword(fallback)).IsEmpty()) {
            PlankorMessage(nullptr, IDS_NOT_INSTALLED, MB_OK | MB_ICONERROR);
            return 0;
        }
    } else if (read != ERROR_SUCCESS || !IsStoredPasswordReadable(stored)) {
        // A value that cannot be read is a damaged installation, never the default.
        PlankorMessage(nullptr, IDS_NOT_INSTALLED, MB_OK | MB_ICONERROR);
        return 0;
    }
    PlankorApp()->m_strPassword = stored;
    return 1;
}

int CPlankorDlg::StorePassword(const CString& password)
{
    HKEY key = NULL;
    if (!OpenPlankorKey(key))
        return 0;
    // A failed hash becomes ERROR_INVALID_DATA and takes the same error path as a failed write.
    // The byte count includes the terminator, and the application object's stored form is not
    // updated here.
    const CString stored = HashPassword(password);
    const LONG written = stored.IsEmpty() ? ERROR_INVALID_DATA
                                          : RegSetValueEx(key, PLANKOR_PASSWORD_VALUE, 0, REG_SZ,
                                                          (const BYTE*)(LPCTSTR)stored, stored.GetLength() + 1);
    RegCloseKey(key);
    if (written != ERROR_SUCCESS) {
        PlankorMessage(nullptr, IDS_SAVE_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

BEGIN_MESSAGE_MAP(CDialogPassword, CDialog)
END_MESSAGE_MAP()

CDialogPassword::CDialogPassword(CWnd* pParent) : CDialog(CDialogPassword::IDD, pParent) {}

CDialogPassword::~CDialogPassword() = default;

void CDialogPassword::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PASSWORD_CURRENT_LABEL, m_labelCurrent);
    DDX_Control(pDX, IDC_PASSWORD_ENTRY_LABEL, m_labelEntry);
    DDX_Control(pDX, IDC_PASSWORD_CONFIRM_LABEL, m_labelConfirm);
    DDX_Control(pDX, IDC_PASSWORD_CURRENT, m_editCurrent);
    DDX_Control(pDX, IDC_PASSWORD_ENTRY, m_editEntry);
    DDX_Control(pDX, IDC_PASSWORD_CONFIRM, m_editConfirm);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
}

BOOL CDialogPassword::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetShade(6, 1, 10, 0, 0);
    m_btnCancel.SetShade(6, 1, 10, 0, 0);
    // Each edit accepts at most PASSWORD_LENGTH characters.
    for (CEdit* edit : {&m_editCurrent, &m_editEntry, &m_editConfirm})
        edit->SendMessage(EM_LIMITTEXT, PASSWORD_LENGTH, 0);
    if (m_nMode == 1) {
        CString label;
        label.LoadString(IDS_PASSWORD_NEW);
        m_labelEntry.SetWindowText(label);
    } else {
        // In entry mode only the single entry field and its label stay visible.
        for (CWnd* w : {(CWnd*)&m_editCurrent, (CWnd*)&m_labelCurrent, (CWnd*)&m_editConfirm, (CWnd*)&m_labelConfirm})
            w->ShowWindow(SW_HIDE);
    }
    m_editEntry.SetFocus();
    // FALSE because the focus was already set to the entry field.
    return FALSE;
}

void CDialogPassword::OnOK()
{
    CString entry;
    m_editEntry.GetWindowText(entry);
    // Every password is exactly PASSWORD_LENGTH characters, and this is checked before anything
    // else.
    if (entry.GetLength() != PASSWORD_LENGTH) {
        PlankorMessage(this, IDS_PASSWORD_LENGTH, MB_OK | MB_ICONERROR);
        return;
    }
    if (m_nMode == 1) {
        CString current, confirm;
        m_editCurrent.GetWindowText(current);
        m_editConfirm.GetWindowText(confirm);
        // The current password is checked before the confirmation, so a wrong current password is
        // reported even when the two new entries differ.
        if (!PasswordMatches(m_strExpectedPassword, current)) {
            PlankorMessage(this, IDS_PASSWORD_WRONG, MB_OK | MB_ICONERROR);
            return;
        }
        if (confirm != entry) {
            PlankorMessage(this, IDS_PASSWORD_MISMATCH, MB_OK | MB_ICONERROR);
            return;
        }
        m_strNewPassword = entry;
        EndDialog(IDOK);
        return;
    }
    if (!PasswordMatches(m_strExpectedPassword, entry)) {
        PlankorMessage(this, IDS_PASSWORD_WRONG, MB_OK | MB_ICONERROR);
        return;
    }
    // A password still kept in the earlier form is replaced by its hash now that it is known.
    if (IsLegacyPassword(m_strExpectedPassword))
        CPlankorDlg::StorePassword(entry);
    EndDialog(IDOK);
}
