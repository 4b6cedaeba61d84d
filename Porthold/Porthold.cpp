// The FTP client class: construction, login with attempts and a cancellable pause,
// logoff, the remote listing and folder creation, the path helpers and the
// exception class.
#include "PortholdImpl.h"

#include <chrono>
#include <thread>

// Message texts shared through PortholdImpl.h. The first two are thrown in this file, when no
// connection exists and when the progress window cannot be created.
const char* const kNotConnected = "Non connesso ad alcun server FTP!";
const char* const kProgressWindowFailed = "Impossibile creare la finestra di dialogo di progresso.";
const char* const kTransferCancelled = "Trasferimento file interrotto dall'utente";

namespace {

// The time-outs of the session's connections.
constexpr DWORD kTimeoutMs = 30 * 1000;

// A manual-reset event that is released when the scope ends.
class CancelEvent {
public:
    // Manual-reset and initially clear, so once set it stays set for every later poll. A failed
    // creation leaves a null handle, which IsSet reads as never cancelled.
    CancelEvent() : m_h(::CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~CancelEvent()
    {
        if (m_h) ::CloseHandle(m_h);
    }
    // Copying is deleted so the handle is closed exactly once.
    CancelEvent(const CancelEvent&) = delete;
    CancelEvent& operator=(const CancelEvent&) = delete;
    HANDLE Get() const { return m_h; }
    bool IsSet() const { return m_h && ::WaitForSingleObject(m_h, 0) == WAIT_OBJECT_0; }

private:
    HANDLE m_h;
};

}  // namespace

// ---- exception -----------------------------------------------------------------------

CFTPException::CFTPException(FTPError error, const CString& message)
    : CException(TRUE), m_error(error), m_strMessage(message)
{
}

CFTPException::~CFTPException() = default;

void ThrowFTP(CFTPException::FTPError error, const CString& message)
{
    // Allocated with new and thrown by pointer, as MFC exceptions are, so every catcher must call
    // Delete() on it.
    throw new CFTPException(error, message);
}

// Must run inside a catch block: the bare throw re-raises the active exception so it can be sorted
// by type. With none active, the program terminates.
void RethrowAsFTP()
{
    try {
        throw;
    } catch (CFTPException*) {
        throw;
    } catch (CFileException* e) {
        CString text;
        text.Format("Errore file - Nome del file = \"%s\", Codice d'errore: %d", (const char*)e->m_strFileName,
                    e->m_cause);
        // The name and cause are already copied into text, because Delete frees the original
        // exception.
        e->Delete();
        ThrowFTP(CFTPException::localFileError, text);
    } catch (CException* e) {
        e->Delete();
        ThrowFTP(CFTPException::unknownError, "Errore sconosciuto");
    } catch (...) {
        ThrowFTP(CFTPException::unknownError, "Errore sconosciuto");
    }
}

CString LastServerResponse()
{
    DWORD code = 0;
    char buffer[256] = {0};
    DWORD len = sizeof(buffer);
    // Most replies fit the 256-byte buffer. If the call fails, the reply is taken as longer: its
    // length is asked for, it is read whole, and then it is cut.
    if (!::InternetGetLastResponseInfo(&code, buffer, &len)) {
        // Longer than the buffer: its first 255 characters.
        DWORD need = 0;
        ::InternetGetLastResponseInfo(&code, nullptr, &need);
        // One extra byte for the terminator, e.g. a need of 300 gives a 301-byte buffer, later cut
        // to 255 characters.
        std::string all(need + 1, '\0');
        DWORD n = need + 1;
        if (!::InternetGetLastResponseInfo(&code, all.data(), &n)) return CString();
        all.resize(std::min<size_t>(n, 255));
        return CString(all.c_str());
    }
    return CString(buffer);
}

// ---- path helpers --------------------------------------------------------------------

void EnsureTrailingSeparator(CString& text, char separator)
{
    int n = text.GetLength();
    // E.g. "/pub\" becomes "/pub/", "/pub" becomes "/pub/", and an empty text becomes "/".
    if (n > 0 && (text[n - 1] == '\\' || text[n - 1] == '/')) {
        text.SetAt(n - 1, separator);
        return;
    }
    text += separator;
}

void TrimLeadingBlanks(CString& text) { text.TrimLeft(" \t\r\n"); }

// Backtracks only to the latest "*", which takes one more text character on each mismatch. E.g.
// "*.txt" on "a.b.txt" tries ".txt" from index 0, then index 1 (fails at "b"), then 2, and lines
// up at index 3.
bool WildcardMatch(const char* pattern, const char* text)
{
    const char* p = pattern;
    const char* t = text;
    const char* starP = nullptr;  // pattern position after the last "*"
    const char* starT = nullptr;  // text position that "*" is tried to end at
    while (*t) {
        if (*p == '*') {
            while (*p == '*') ++p;
            // A trailing "*" matches whatever text is left.
            if (!*p) return true;
            starP = p;
            starT = t;
            continue;
        }
        if (*p && (*p == '?' || *p == *t)) {
            ++p;
            ++t;
            continue;
        }
        // There is no earlier "*" to fall back on, so the mismatch is final.
        if (!starP) return false;
        // Let the last "*" take one more character and try again.
        p = starP;
        t = ++starT;
    }
    while (*p == '*') ++p;
    // The text is used up, so only stars may remain in the pattern: "ab*" matches "ab", but "ab?"
    // does not.
    return *p == '\0';
}

bool IsSafeRemoteName(const CString& name)
{
    const char* s = name;
    if (!*s || name == "." || name == "..") return false;
    // A ":" as the second character marks a drive prefix such as "C:x", and the name is refused.
    if (name.GetLength() >= 2 && s[1] == ':') return false;
    for (const char* c = s; *c; ++c)
        if (*c == '/' || *c == '\\' || (unsigned char)*c < 0x20 || *c == 0x7f) return false;
    return true;
}

void CPorthold::RemoveFirstBS(CString& path)
{
    // Only one separator is removed, e.g. "//a" becomes "/a".
    if (!path.IsEmpty() && (path[0] == '\\' || path[0] == '/')) path = path.Mid(1);
}

void CPorthold::SeperateFilename(const CString& path, CString& folder, CString& name, char separator)
{
    // E.g. "a/b/c.txt" with '/' gives folder "a/b/" and name "c.txt".
    int at = path.ReverseFind(separator);
    if (at < 0) {
        folder.Empty();
        name = path;
        return;
    }
    folder = path.Left(at + 1);
    name = path.Mid(at + 1);
}

// ---- the client ------------------------------------------------------------------------

CPorthold::CPorthold()
    : CInternetSession(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS, nullptr, nullptr, 0),
      m_pConnection(nullptr),
      m_bLoggedIn(0)
{
    // Connecting, receiving and sending each wait up to 30 seconds before the call fails.
    SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kTimeoutMs);
    SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kTimeoutMs);
    SetOption(INTERNET_OPTION_SEND_TIMEOUT, kTimeoutMs);
}

CPorthold::~CPorthold()
{
    // Close errors are swallowed so the destructor never lets an exception out. The connection is
    // deleted either way.
    if (m_pConnection) {
        try {
            m_pConnection->Close();
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
        delete m_pConnection;
        m_pConnection = nullptr;
        m_strRemoteDir.Empty();
    }
}

// True from a successful Login until Logoff.
bool CPorthold::IsInitialized() { return m_pConnection != nullptr; }

void CPorthold::Login(const CString& server, const CString& user, const CString& password, int passive, int port,
                      int attempts, int retryDelaySeconds, int showProgress)
{
    // A second login is refused until Logoff clears the connection.
    if (m_pConnection)
        ThrowFTP(CFTPException::alreadyConnected,
                 "Un'altra sessione non è ancora disconnessa. Effettuare il logoff prima di ritentare la connessione!");
    // Declared before the dialog, the event is destroyed after it, so the dialog's handle stays
    // open for the dialog's whole life.
    CancelEvent cancel;
    CProgressDlg progress;
    progress.m_nAnimationId = IDR_AVI_LOGIN;
    const bool shown = showProgress == 1;
    if (shown && !progress.Create(nullptr, cancel.Get()))
        ThrowFTP(CFTPException::unknownError, kProgressWindowFailed);
    // Zero or negative attempts are treated as one try.
    if (attempts < 1) attempts = 1;

    for (int n = 1; n <= attempts; ++n) {
        CString line;
        if (shown) {
            line.Format("In connessione a %s (Tentativo %d di %d)", (const char*)server, n, attempts);
            progress.SetLine1(line);
            PumpMessages();
        }
        try {
            // The exception from a failed attempt is dropped; the null pointer is what marks the
            // attempt as failed.
            m_pConnection = GetFtpConnection(server, user, password, (INTERNET_PORT)port, passive ? TRUE : FALSE);
        } catch (CInternetException* e) {
            m_pConnection = nullptr;
            e->Delete();
        }
        if (m_pConnection) {
            CString dir;
            // The folder is normalized, e.g. " /home/u" becomes "/home/u/", so relative paths can
            // be appended to it directly.
            m_pConnection->GetCurrentDirectory(dir);
            TrimLeadingBlanks(dir);
            EnsureTrailingSeparator(dir, '/');
            dir.Replace('\\', '/');
            m_strRemoteDir = dir;
            break;
        }
        // The last attempt throws without a pause. With attempts 3, tries 1 and 2 wait
        // retryDelaySeconds, and try 3 fails at once.
        if (n == attempts) ThrowFTP(CFTPException::loginFailed, CString("Impossibile loggarsi al server ") + server);
        if (shown) {
            line.Format("Connessione fallita a %s (Tentativo %d di %d)", (const char*)server, n, attempts);
            progress.SetLine1(line);
            line.Format("Nuovo tentativo fra %d secondi...", retryDelaySeconds);
            progress.SetLine2(line);
        }
        // The pause: the thread's messages are handled, "Annulla" ends the login.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds((long long)retryDelaySeconds * 1000);
        for (;;) {
            // Checked first on each pass, so a cancel set while messages were pumped ends the
            // login on the next pass.
            if (cancel.IsSet()) ThrowFTP(CFTPException::cancelledByUser, "Login interrotto dall'utente");
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) break;
            PumpMessages();
            // Skips the sleep so the throw above comes at once.
            if (cancel.IsSet()) continue;
            // Sleeps at most 10 ms at a time, so the window keeps handling messages and a cancel
            // is seen quickly.
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(10)));
        }
        // Clears the countdown line before the next attempt.
        if (shown) progress.SetLine2("");
    }
    // Reached only through the break after a connection, because every failing path above throws.
    m_bLoggedIn = 1;
}

void CPorthold::Logoff()
{
    // Close errors are ignored, and the connection and state are always cleared, so Login can run
    // again afterwards.
    if (!m_pConnection) ThrowFTP(CFTPException::notConnected, "Non ancora connesso!");
    try {
        m_pConnection->Close();
    } catch (CException* e) {
        e->Delete();
    }
    delete m_pConnection;
    m_pConnection = nullptr;
    m_strRemoteDir.Empty();
    m_bLoggedIn = 0;
}

void CPorthold::GetFileList(const CString& folder, bool absolute, CStringArray& list, bool recursive, bool skipHidden)
{
    if (!m_pConnection) ThrowFTP(CFTPException::notConnected, kNotConnected);
    CString target = folder;
    // A relative folder is joined to the login folder, e.g. "/home/u/" and "\logs" give
    // "/home/u/logs".
    if (!absolute) {
        CString rel = folder;
        RemoveFirstBS(rel);
        target = m_strRemoteDir + rel;
    }
    // This changes the server's current folder, which stays changed after the call. A refusal
    // throws the server's own reply.
    if (!m_pConnection->SetCurrentDirectory(target))
        ThrowFTP(CFTPException::remoteFolderRefused, LastServerResponse());
    CString current;
    // The server's spelling of the folder, ending in "/", becomes the folder part of every entry.
    m_pConnection->GetCurrentDirectory(current);
    TrimLeadingBlanks(current);
    EnsureTrailingSeparator(current, '/');
    CString entry;
    // The listed folder's own entry, e.g. "|/home/u/logs/|0".
    entry.Format("|%s|0", (const char*)current);
    list.Add(entry);

    // Sub-folders are only collected here and visited after finder.Close(), because WinInet allows
    // one FTP find at a time per connection.
    std::vector<CString> subFolders;
    CFtpFileFind finder(m_pConnection);
    BOOL more = finder.FindFile("*", INTERNET_FLAG_RELOAD);
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots()) continue;
        CString name = finder.GetFileName();
        if (finder.IsDirectory()) {
            CString path = current + name;
            subFolders.push_back(path);
            // When recursive, each sub-folder's entry comes from its own call instead, so it is
            // not listed twice.
            if (!recursive) {
                entry.Format("|%s|0", (const char*)path);
                list.Add(entry);
            }
        } else {
            // skipHidden filters files only; folders are always listed.
            if (skipHidden && finder.IsHidden()) continue;
            // E.g. "a.txt|/home/u/logs/|1024".
            entry.Format("%s|%s|%llu", (const char*)name, (const char*)current, (unsigned long long)finder.GetLength());
            list.Add(entry);
        }
    }
    finder.Close();
    // Sub-folders are visited after all of this folder's files, each by absolute path.
    if (recursive)
        for (const CString& sub : subFolders) GetFileList(sub, true, list, true, false);
}

void CPorthold::CreateMultiFolder(const CString& path)
{
    if (!m_pConnection) ThrowFTP(CFTPException::notConnected, kNotConnected);
    CString rest = path;
    RemoveFirstBS(rest);
    std::vector<CString> prefixes;
    CString built;
    // One prefix is pushed per separator, plus the final piece, e.g. "a\b/c" gives "a", "a/b" and
    // "a/b/c", all "/"-separated.
    for (int i = 0; i < rest.GetLength(); ++i) {
        char c = rest[i];
        if (c == '\\' || c == '/') {
            prefixes.push_back(built);
            built += '/';
        } else {
            built += c;
            if (i == rest.GetLength() - 1) prefixes.push_back(built);
        }
    }
    for (const CString& prefix : prefixes) {
        // An empty prefix, from a second leading separator, would name the login folder itself and
        // is skipped.
        if (prefix.IsEmpty()) continue;
        CString full = m_strRemoteDir + prefix;
        CFtpFileFind finder(m_pConnection);
        // The find is closed before CreateDirectory because of the same one-find rule. An existing
        // folder is left as it is, and a failed creation throws with the full path.
        BOOL found = finder.FindFile(full, INTERNET_FLAG_RELOAD);
        finder.Close();
        if (!found && !m_pConnection->CreateDirectory(full))
            ThrowFTP(CFTPException::cannotCreateRemoteFolder, CString("Impossibile creare la cartella ") + full);
    }
}
