// The update check: the versions database from the update server, compared with the
// versions the installers recorded in the registry.
#include "stdafx.h"
#include "QuesselDlg.h"
#include "Quessel.h"
#include "ProgramStart.h"

#include <memory>

namespace {

// Every Key opens with write rights as well as read rights, so a key the user may read but not
// change counts as not open, and is treated as missing.
const REGSAM kAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
// The most the versions database download may bring, far above any real file: a server
// sending more is failed before it fills the disk.
constexpr ULONGLONG kMaxVersionsDatabaseBytes = 16ull << 20;
// The order matches the flags array in CheckForUpdates index by index, and the second query leaves
// out exactly these names.
const char* const kKnown[] = {"HaldurXG", "Murvant", "Plankor", "Quessel", "Gravik", "MarketingFeatures"};

// A key of the current user, closed when it goes.
class Key {
public:
    explicit Key(const CString& path)
    {
        // On any failure the handle stays null, so IsOpen is the only test callers need and Close
        // does nothing.
        if (::RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, kAccess, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    }
    ~Key() { Close(); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    void Close()
    {
        // Clearing the handle makes a second Close, such as the destructor's after an early Close,
        // do nothing.
        if (m_key) ::RegCloseKey(m_key);
        m_key = nullptr;
    }
    bool IsOpen() const { return m_key != nullptr; }
    // A text value (1024 characters at most); FALSE when missing or not text.
    bool Read(const CString& name, CString& value) const
    {
        // The value is emptied first, so a caller that ignores the result compares an empty text,
        // which atof reads as 0.
        value.Empty();
        if (!m_key) return false;
        char buffer[1024] = {0};
        // One byte is held back in a zeroed buffer, so a value stored without its terminator still
        // ends in a null; a longer value fails with ERROR_MORE_DATA and reads as missing.
        DWORD type = 0, size = sizeof(buffer) - 1;
        if (::RegQueryValueEx(m_key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return false;
        value = buffer;
        return true;
    }

private:
    HKEY m_key = nullptr;
};

// A version text as a number: the run time's decimal conversion, in single precision.
float VersionNumber(const CString& text) { return (float)std::atof(text); }

// The key of a component: the set's own for "Quessel", else its sub-key. A name that
// is not a plain key name names no key.
CString ComponentKey(const CString& name)
{
    if (name == "Quessel") return QUESSEL_KEY;
    // A slash or backslash would reach a key outside the set's own sub-keys, so such names and the
    // empty name give an empty path.
    if (name.IsEmpty() || name.FindOneOf("\\/") >= 0) return CString();
    // For example "Plankor" gives QUESSEL_KEY followed by "\\Plankor".
    return CString(QUESSEL_KEY "\\") + name;
}

// The versions database's rows, read as text.
struct Row {
    CString nome, chiave, versione, condizione;
};

}  // namespace

int CQuesselDlg::IsInternetConnected()
{
    DWORD flags = 0;
    // The connection kind written to flags plays no part: the result is 1 or 0 from the call
    // alone.
    return ::InternetGetConnectedState(&flags, 0) ? 1 : 0;
}

// The condition's form, taken from its blanks and quotes: `K\Sub "Ver" 2.0` gives key path K\Sub,
// value name Ver and number 2.0. It hides (returns 1) when 2.0 is above the stored value, so a
// stored 1.5 or a missing value hides, and 2.0 does not. Without a blank, the path and the number
// are both the whole condition.
int CQuesselDlg::IsUpdateHidden(CString condition)
{
    // An empty condition never hides a row.
    if (condition.IsEmpty()) return 0;
    int lastBlank = condition.ReverseFind(' ');
    CString number = lastBlank >= 0 ? condition.Mid(lastBlank + 1) : condition;
    int firstQuote = condition.Find('"');
    int lastQuote = condition.ReverseFind('"');
    CString valueName = firstQuote >= 0 && lastQuote > firstQuote ? condition.Mid(firstQuote + 1, lastQuote - firstQuote - 1)
                                                                  : CString();
    int firstBlank = condition.Find(' ');
    CString keyPath = firstBlank >= 0 ? condition.Left(firstBlank) : condition;
    Key key(keyPath);
    // A key that cannot be opened hides the update.
    if (!key.IsOpen()) return 1;
    CString value;
    key.Read(valueName, value);
    key.Close();
    return VersionNumber(number) > VersionNumber(value) ? 1 : 0;
}

int CQuesselDlg::CheckForUpdates()
{
    {
        // The set's key is only tested and closed at once: without the launcher's own key there is
        // nothing to check.
        Key set(QUESSEL_KEY);
        if (!set.IsOpen()) return 0;
    }
    // Admin mode picks the administrator's server here and the matching accounts at the login
    // below.
    const CString& server = m_bAdminMode ? m_strAdminServer : m_strServer;
    if (server.IsEmpty()) return 0;  // no update server configured
    if (!IsInternetConnected()) return 0;

    // The user's own folder: another user's launcher never empties it mid-download.
    CString temp = GetUserTempFolder("Quessel");
    // A folder that already exists is fine; any other failure ends the check with 0.
    if (!::CreateDirectory(temp, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return 0;
    {
        CFileFind find;
        BOOL more = find.FindFile(temp + "\\*");
        std::vector<CString> entries;
        while (more) {
            // CFileFind gives an entry only after FindNextFile; on the last entry it returns
            // FALSE, and that entry is still taken.
            more = find.FindNextFile();
            if (!find.IsDots()) entries.push_back(find.GetFilePath());
        }
        find.Close();
        CFileOperation fo;
        // Paths are gathered first and deleted after the search ends, so deletion does not disturb
        // the enumeration, and the download starts in an empty folder.
        for (const CString& e : entries) fo.Delete(e);
    }

    // A session left from an earlier check is closed first; its error is dropped because a new
    // login follows.
    if (m_ftp.m_bLoggedIn == 1) {
        try {
            m_ftp.Logoff();
        } catch (CFTPException* e) {
            e->Delete();
        }
    }
    try {
        if (m_bAdminMode)
            m_ftp.Login(m_strAdminServer, m_strAdminUser, m_strAdminPassword, 0, INTERNET_DEFAULT_FTP_PORT, 1, 1, 0);
        else
            m_ftp.Login(m_strServer, m_strUser, m_strPassword, 0, INTERNET_DEFAULT_FTP_PORT, 1, 1, 0);
    } catch (CFTPException* e) {
        e->Delete();
        return 0;
    }
    bool cancel = false;  // nothing here stops the check: the transfer's own bounds end it
    try {
        // The limit is set before the transfer so that it applies to this download.
        m_ftp.m_pConnection->SetDownloadLimit(kMaxVersionsDatabaseBytes);
        m_ftp.Download("Update\\DatabaseVersioni.db", temp, &cancel, false, 2, 0);
    } catch (CFTPException* e) {
        e->Delete();
        return 0;
    }

    CTime now = CTime::GetCurrentTime();
    CString stamped;
    // The fields are printed without padding or separators.
    stamped.Format("%s\\%d%d%d%d%d%d_temp.db", (const char*)temp, now.GetYear(), now.GetMonth(), now.GetDay(),
                   now.GetHour(), now.GetMinute(), now.GetSecond());
    bool opened = false;
    bool found = false;
    try {
        // A failed rename is thrown as a database error, so the catch below cleans up; opened is
        // still false, so no close is tried.
        if (!::MoveFile(temp + "\\DatabaseVersioni.db", stamped)) throw CppSQLite3Exception(-1, "rename");
        m_db.open(stamped);
        m_db.limitOutsideFile();
        opened = true;

        // Which known components this PC has.
        m_bHaldurXG = m_bMurvant = m_bPlankor = m_bQuessel = m_bGravik = m_bMarketingFeatures = 0;
        {
            // Each known name found in the database sets its flag from the presence of its key; a
            // name absent from the database leaves its flag at 0.
            CppSQLite3Query q = m_db.execQuery("select Nome from Versioni;");
            for (; !q.eof(); q.nextRow()) {
                CString nome = q.getStringField(0);
                if (nome == "HaldurXG") m_bHaldurXG = Key(ComponentKey(nome)).IsOpen();
                else if (nome == "Murvant") m_bMurvant = Key(ComponentKey(nome)).IsOpen();
                else if (nome == "Plankor") m_bPlankor = Key(ComponentKey(nome)).IsOpen();
                else if (nome == "Gravik") m_bGravik = Key(ComponentKey(nome)).IsOpen();
                else if (nome == "Quessel") m_bQuessel = Key(QUESSEL_KEY).IsOpen();
                else if (nome == "MarketingFeatures") {
                    // The flag is 1 when the key is missing, or when its MarketingFeatures value
                    // reads above 0; a value of 0 or a missing value keeps it at 0.
                    m_bMarketingFeatures = 0;
                    Key k(ComponentKey(nome));
                    CString v;
                    if (!k.IsOpen())
                        m_bMarketingFeatures = 1;
                    else if (k.Read("MarketingFeatures", v) && std::atof(v) > 0)
                        m_bMarketingFeatures = 1;
                }
            }
        }

        // A row offers an update when its version is newer and it is not hidden.
        auto judge = [&](const CString& installed, const CString& available, const CString& condition) {
            // Versions compare as floats, so installed "1.9" against available "1.10" is 1.9
            // against 1.1: no update.
            return VersionNumber(available) > VersionNumber(installed) && !IsUpdateHidden(condition);
        };
        const int flags[] = {m_bHaldurXG, m_bMurvant, m_bPlankor, m_bQuessel, m_bGravik, m_bMarketingFeatures};
        // The search stops at the first component that has an update.
        for (int i = 0; i < 6 && !found; ++i) {
            if (flags[i] != 1) continue;
            CString name = kKnown[i];
            Key key(ComponentKey(name));
            if (!key.IsOpen()) {
                // m_bMarketingFeatures is 1 when its key is missing, so a missing key here counts
                // as an update at once; other components are skipped.
                if (name == "MarketingFeatures") found = true;
                continue;
            }
            CppSQLite3Query q = m_db.execQuery(
                CString("select ChiaveClient, Versione, CondizioneInvisibilita from Versioni where Nome = ") +
                SqlQuote(name) + ";");
            for (; !q.eof() && !found; q.nextRow()) {
                CString installed;
                // An unread value is empty and counts as 0, so any positive available version is
                // newer.
                key.Read(q.getStringField(0), installed);
                if (judge(installed, q.getStringField(1), q.getStringField(2))) found = true;
            }
        }

        // The second pass covers rows whose names are not in kKnown.
        if (!found) {
            CString sql = "select Nome, ChiaveClient, Versione, CondizioneInvisibilita from Versioni where Nome != ";
            // One "Nome !=" clause for each known name, joined with "and".
            for (int i = 0; i < 6; ++i) sql += (i ? CString(" and Nome != ") : CString()) + SqlQuote(kKnown[i]);
            sql += ";";
            CppSQLite3Query q = m_db.execQuery(sql);
            for (; !q.eof() && !found; q.nextRow()) {
                CString nome = q.getStringField(0);
                CString chiave = q.getStringField(1);
                CString versione = q.getStringField(2);
                CString condizione = q.getStringField(3);
                CString installed;
                bool present;
                // An empty ChiaveClient means the version is the set key's value named after the
                // row; the component counts as present only when that value reads as text.
                if (chiave.IsEmpty()) {
                    present = Key(QUESSEL_KEY).Read(nome, installed);
                } else {
                    Key k(ComponentKey(nome));
                    present = k.IsOpen();
                    if (present) k.Read(chiave, installed);
                }
                // An absent component offers its update unless its condition hides it, so an empty
                // condition offers it.
                if (!present)
                    found = !IsUpdateHidden(condizione);
                else
                    found = judge(installed, versione, condizione);
            }
        }
    } catch (CppSQLite3Exception&) {
        // Any database error, including the failed rename, ends the check with 0 after the table
        // is dropped and the downloaded copy is deleted.
        found = false;
        if (opened) {
            try {
                m_db.execDML("drop table Versioni");
            } catch (CppSQLite3Exception&) {
            }
            m_db.close();
        }
        ::DeleteFile(stamped);
        return 0;
    }
    try {
        // An error from the drop is swallowed; the file is closed and deleted in every case.
        m_db.execDML("drop table Versioni");
    } catch (CppSQLite3Exception&) {
    }
    m_db.close();
    ::DeleteFile(stamped);
    try {
        m_ftp.Logoff();
    } catch (CFTPException* e) {
        e->Delete();
    }
    return found ? 1 : 0;
}
