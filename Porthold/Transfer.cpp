// Download and upload of files and folder trees, and remote deletion.
#include "FileInfoArray.h"
#include "PortholdImpl.h"

#include "core/besidefile.h"

#include <chrono>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Downloads read in large blocks (fewer calls per file); uploads write blocks the data socket takes at once.
constexpr UINT kBlock = 64 * 1024;
constexpr UINT kUploadBlock = 4096;
// The progress window shows a transfer's progress at most this often; painting it
// after every block would cost more than the transfer itself.
constexpr auto kRefresh = std::chrono::milliseconds(25);

bool HasWildcard(const CString& s) { return s.Find('*') >= 0 || s.Find('?') >= 0; }

bool Stopped(const bool* cancel) { return cancel && *cancel; }

// A path of listing entries relative to the listed folder: every part a plain name.
bool IsSafeRelativePath(const CString& rel)
{
    CString part;
    for (int i = 0; i <= rel.GetLength(); ++i) {
        char c = i < rel.GetLength() ? rel[i] : '/';
        if (c == '/') {
            if (!part.IsEmpty() && !IsSafeRemoteName(part)) return false;
            part.Empty();
        } else {
            part += c;
        }
    }
    return true;
}

// Creates a local folder with its missing parents; failures are ignored.
void CreateLocalFolders(const CString& path)
{
    if (::GetFileAttributes(path) == FILE_ATTRIBUTE_DIRECTORY) return;
    CString prefix;
    bool first = true;
    for (int i = 0; i <= path.GetLength(); ++i) {
        char c = i < path.GetLength() ? path[i] : '\\';
        if (c == '\\') {
            if (!first && !prefix.IsEmpty() && ::GetFileAttributes(prefix) == INVALID_FILE_ATTRIBUTES) {
                if (::CreateDirectory(prefix, nullptr)) ::SetFileAttributes(prefix, FILE_ATTRIBUTE_NORMAL);
            }
            first = false;
        }
        prefix += c;
    }
}

// True (and the exception released) for a transfer that the window's "Annulla" gave
// up while it waited on the server: the layer has aborted it already.
bool GaveUp(CInternetException* e)
{
    if (e->m_dwError != ERROR_INTERNET_OPERATION_CANCELLED) return false;
    e->Delete();
    return true;
}

}  // namespace

// One transfer: the remote base, the cancel event and the progress window.
class CPortholdJob {
public:
    CPortholdJob(CPorthold* client, const CString& remote, const CString& local)
        : m_client(client), m_remote(remote), m_local(local), m_base(client->m_strRemoteDir),
          m_cancel(::CreateEvent(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~CPortholdJob()
    {
        m_progress.reset();
        if (m_cancel) ::CloseHandle(m_cancel);
    }
    CPortholdJob(const CPortholdJob&) = delete;
    CPortholdJob& operator=(const CPortholdJob&) = delete;

    void OpenWindow(int animation)
    {
        m_progress = std::make_unique<CProgressDlg>();
        m_progress->m_nAnimationId = animation;
        if (!m_progress->Create(nullptr, m_cancel)) {
            m_progress.reset();
            ThrowFTP(CFTPException::unknownError, kProgressWindowFailed);
        }
        ::PumpMessages();
    }
    // Only the window's "Annulla" sets the cancel event.
    bool CancelSet() const { return m_progress && m_progress->CancelRequested(); }

    // The window's texts, when it is shown.
    void Title(const CString& t)
    {
        if (m_progress) m_progress->SetTitle(t);
    }
    void Line1(const CString& t)
    {
        if (m_progress) m_progress->SetLine1(t);
    }
    void Line2(const CString& t)
    {
        if (m_progress) m_progress->SetLine2(t);
    }
    void Range(int upper)
    {
        if (m_progress) m_progress->SetRange(upper);
    }
    void Pos(int pos)
    {
        if (m_progress) m_progress->SetPos(pos);
    }
    // The file under way starts: `name` is what its progress line shows.
    void StartProgress(const CString& name)
    {
        m_progressName = name;
        m_moved = m_shownMoved = 0;
    }
    // Notes the bytes of the file moved so far. The window shows them at most every
    // kRefresh (the last block always); what is still unshown when the transfer next
    // waits on the server is shown there (PollWhileWaiting).
    void Moved(unsigned long long total, bool last)
    {
        m_moved = total;
        if (m_progress && (last || std::chrono::steady_clock::now() - m_lastRefresh >= kRefresh)) ShowProgress();
    }
    bool ProgressBehind() const { return m_progress && m_moved != m_shownMoved; }
    void ShowProgress()
    {
        m_lastRefresh = std::chrono::steady_clock::now();
        m_shownMoved = m_moved;
        // The bar first: SetPos pumps the messages before it moves the bar, so the line
        // set after it is drawn with the bar, at once, never before it.
        Pos(m_size ? (int)(m_moved * 100 / m_size) : 0);
        CString line;
        line.Format("%s (%llu of %llu  KBytes trasmessi)", (const char*)m_progressName, m_moved / 1024, m_size / 1024);
        Line1(line);
        m_progress->PumpMessages();
    }

    // While the window is shown, a transfer that waits on the server keeps it live
    // and gives up at once on "Annulla", however slow or silent the server is.
    class PollWhileWaiting {
    public:
        PollWhileWaiting(CPortholdJob& job, CFtpConnection* conn) : m_conn(job.m_progress ? conn : nullptr)
        {
            if (m_conn)
                m_conn->SetTransferPoll([&job] {
                    if (job.ProgressBehind())
                        job.ShowProgress();
                    else
                        job.m_progress->PumpMessages();
                    return job.CancelSet() != FALSE;
                });
        }
        ~PollWhileWaiting()
        {
            if (m_conn) m_conn->SetTransferPoll(nullptr);
        }
        PollWhileWaiting(const PollWhileWaiting&) = delete;
        PollWhileWaiting& operator=(const PollWhileWaiting&) = delete;

    private:
        CFtpConnection* m_conn;
    };

    void RunDownload(bool* cancel, bool recursive, int showProgress);
    void RunUpload(bool* cancel, bool recursive);
    void FetchFile(const CString& remotePath, const CString& localFolder, bool* cancel);
    void PutFile(const CString& localPath, const CString& remoteFolder, bool* cancel);

    CPorthold* m_client;
    CString m_remote, m_local, m_base;
    // The size of the file under way: from the listing for a download (then it is
    // also the most the download may bring), the local file's for an upload.
    unsigned long long m_size = 0;
    bool m_listed = false;
    HANDLE m_cancel;
    std::unique_ptr<CProgressDlg> m_progress;
    CString m_progressName;
    unsigned long long m_moved = 0, m_shownMoved = 0;  // of the file under way
    std::chrono::steady_clock::time_point m_lastRefresh{};
};

// ---- download --------------------------------------------------------------------------

void CPorthold::Download(const CString& remote, const CString& localFolder, bool* cancel, bool recursive,
                         unsigned long, int showProgress)
{
    if (!m_pConnection) ThrowFTP(CFTPException::notConnected, kNotConnected);
    CString r = remote;
    RemoveFirstBS(r);
    // A local path keeps its first separator: on this system it names the root.
    CPortholdJob job(this, r, localFolder);
    job.RunDownload(cancel, recursive, showProgress);
}

void CPortholdJob::RunDownload(bool* cancel, bool recursive, int showProgress)
{
    if (showProgress == 1) OpenWindow(IDR_AVI_TRANSFER);
    try {
        TrimLeadingBlanks(m_local);
        EnsureTrailingSeparator(m_local, '\\');
        m_local.Replace('/', '\\');
        TrimLeadingBlanks(m_remote);
        m_remote.Replace('\\', '/');
        TrimLeadingBlanks(m_base);
        EnsureTrailingSeparator(m_base, '/');
        m_base.Replace('\\', '/');

        CString folder, pattern;
        m_client->SeperateFilename(m_remote, folder, pattern, '/');
        if (pattern.IsEmpty()) pattern = "*";
        if (!HasWildcard(pattern)) {
            m_size = 0;
            m_listed = false;
            FetchFile(m_base + m_remote, m_local, cancel);
            return;
        }
        Title("Ricezione lista directory remota...");
        Line1("Ricezione lista directory remota...");
        Line2("");
        Pos(0);
        CStringArray list;
        m_client->GetFileList(m_base + folder, true, list, recursive, false);
        CString listed;  // the listed folder, as the first entry names it
        if (list.GetSize() > 0) {
            CString first = list[0];
            int a = first.Find('|');
            int b = first.Find('|', a + 1);
            listed = first.Mid(a + 1, b - a - 1);
        }
        int baseLength = listed.GetLength();
        for (INT_PTR i = 0; i < list.GetSize() && !Stopped(cancel); ++i) {
            const CString& entry = list[i];
            int a = entry.Find('|');
            int b = entry.Find('|', a + 1);
            if (a < 0 || b < 0) continue;
            CString name = entry.Left(a);
            CString path = entry.Mid(a + 1, b - a - 1);
            CString rel = path.Mid(baseLength);
            // Entries outside the listed folder, or with names that are not plain
            // names, never become local paths.
            if (path.Left(baseLength) != listed || !IsSafeRelativePath(rel)) continue;
            CString target = m_local + rel;
            target.Replace('/', '\\');
            m_size = strtoull(entry.Mid(b + 1), nullptr, 10);
            m_listed = true;
            if (name.IsEmpty()) {
                CreateLocalFolders(target);
            } else {
                if (!IsSafeRemoteName(name)) continue;
                CString remotePath = path;
                EnsureTrailingSeparator(remotePath, '/');
                remotePath += name;
                if (WildcardMatch(pattern, remotePath)) FetchFile(remotePath, target, cancel);
            }
        }
    } catch (...) {
        RethrowAsFTP();
    }
}

void CPortholdJob::FetchFile(const CString& remotePath, const CString& localFolder, bool* cancel)
{
    CFtpConnection* conn = m_client->m_pConnection;
    Title(CString("Ricezione ") + remotePath);
    Pos(0);
    Line2("");
    CString remoteFolder, fileName;
    m_client->SeperateFilename(remotePath, remoteFolder, fileName, '/');
    CString localFile = localFolder;
    if (!localFile.IsEmpty() && localFile[localFile.GetLength() - 1] != '\\' && localFile[localFile.GetLength() - 1] != '/')
        localFile += '\\';
    localFile += fileName;
    if (!conn->SetCurrentDirectory(remoteFolder)) ThrowFTP(CFTPException::remoteFolderRefused, LastServerResponse());
    Line1(fileName);
    Line2(CString("a: ") + VafxShownPath(localFile));

    // The data goes to a new file beside the local one (CReplacingFile, core/besidefile.h)
    // that takes the file's name only when complete, both in the folder the rule for
    // replacing a file reached; a link at the local name stays: the file it leads to is
    // replaced. What is given up is removed: the local file stays as it was.
    CReplacingFile local;
    if (!local.Open(localFile, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        ThrowFTP(CFTPException::cannotCreateLocalFile, CString("Impossibile creare il file ") + localFile);
    auto dropPartial = [&] { local.Abort(); };
    Line1(CString("Apertura ") + fileName);
    std::unique_ptr<CInternetFile> remote;
    try {
        remote.reset(conn->OpenFile(fileName, GENERIC_READ, FTP_TRANSFER_TYPE_BINARY));
    } catch (CInternetException* e) {
        e->Delete();
        dropPartial();
        ThrowFTP(CFTPException::cannotOpenRemoteFileForReading, CString("Impossibile aprire il file remoto ") + fileName);
    }
    Range(100);
    StartProgress(fileName);
    std::vector<char> block(kBlock);
    char* buffer = block.data();
    unsigned long long total = 0;
    bool stopped = false, overrun = false;
    PollWhileWaiting poll(*this, conn);
    try {
        try {
            for (;;) {
                if (CancelSet() || Stopped(cancel)) {
                    stopped = true;
                    break;
                }
                UINT n = remote->Read(buffer, kBlock);
                if (n == 0) {
                    // The data stream has ended (and was checked).
                    if (ProgressBehind()) ShowProgress();
                    break;
                }
                total += n;
                // More than the listing named: the server is not sending that file.
                if (m_listed && total > m_size) {
                    overrun = true;
                    break;
                }
                local.Write(buffer, n);
                // A socket read may return less than a block at any time: the last block is the one that reaches the listed size.
                Moved(total, m_size != 0 && total >= m_size);
            }
        } catch (CInternetException* e) {
            if (!GaveUp(e)) throw;
            stopped = true;
        }
        if (stopped || overrun) {
            // Given up at once: the server is told, its answers get a short wait.
            remote->Abort();
            dropPartial();
        } else {
            remote->Close();
        }
    } catch (...) {
        dropPartial();
        throw;
    }
    remote.reset();
    if (stopped) {
        if (CancelSet()) ThrowFTP(CFTPException::cancelledByUser, kTransferCancelled);
        return;
    }
    if (overrun || (m_listed && total != m_size)) {
        dropPartial();
        ThrowFTP(CFTPException::unknownError, "Errore sconosciuto");
    }
    try {
        local.Close();
    } catch (CFileException* e) {
        e->Delete();
        ThrowFTP(CFTPException::cannotCreateLocalFile, CString("Impossibile creare il file ") + localFile);
    }
}

// ---- upload ----------------------------------------------------------------------------

void CPorthold::Upload(const CString& local, const CString& remote, bool* cancel, bool recursive, unsigned long)
{
    if (!m_pConnection) ThrowFTP(CFTPException::notConnected, kNotConnected);
    CString r = remote;
    RemoveFirstBS(r);
    CPortholdJob job(this, r, local);
    job.RunUpload(cancel, recursive);
}

void CPortholdJob::RunUpload(bool* cancel, bool recursive)
{
    OpenWindow(IDR_AVI_TRANSFER);
    try {
        TrimLeadingBlanks(m_local);
        m_local.Replace('/', '\\');
        TrimLeadingBlanks(m_remote);
        EnsureTrailingSeparator(m_remote, '/');
        m_remote.Replace('\\', '/');
        TrimLeadingBlanks(m_base);
        EnsureTrailingSeparator(m_base, '/');
        m_base.Replace('\\', '/');

        CString localFolder, mask;
        m_client->SeperateFilename(m_local, localFolder, mask, '\\');
        if (localFolder.IsEmpty()) ThrowFTP(CFTPException::emptyLocalFolder, "Il nome della directory locale è vuoto!");
        if (mask.IsEmpty()) mask = "*";
        if (!HasWildcard(mask)) {
            PutFile(m_local, m_base + m_remote, cancel);
            return;
        }
        Title("Ricezione lista della directory locale...");
        Line1("Ricezione lista della directory locale...");
        Line2("");
        Pos(0);
        int baseLength = localFolder.GetLength();
        CFileInfoArray files;
        files.AddDir(localFolder, mask, recursive, CFileInfoArray::noSort, true);
        m_client->CreateMultiFolder(m_remote);
        CString target = m_base + m_remote;
        Title("Creazione directories remote...");
        Line1("Creazione directories remote...");
        for (INT_PTR i = 0; i < files.GetSize(); ++i)
            if (files[i].IsDirectory()) m_client->CreateMultiFolder(m_remote + files[i].GetFilePath().Mid(baseLength));
        for (INT_PTR i = 0; i < files.GetSize() && !Stopped(cancel); ++i) {
            if (files[i].IsDirectory()) continue;
            CString folder = target + files[i].GetFileDir().Mid(baseLength);
            folder.Replace('\\', '/');
            PutFile(files[i].GetFilePath(), folder, cancel);
        }
    } catch (...) {
        RethrowAsFTP();
    }
}

void CPortholdJob::PutFile(const CString& localPath, const CString& remoteFolder, bool* cancel)
{
    CFtpConnection* conn = m_client->m_pConnection;
    const CString shownPath = VafxShownPath(localPath);
    Title(CString("Invio ") + shownPath);
    Pos(0);
    Line2("");
    if (!conn->SetCurrentDirectory(remoteFolder)) ThrowFTP(CFTPException::remoteFolderRefused, LastServerResponse());
    Line1(shownPath);
    Line2(CString("a: ") + remoteFolder);
    CFile local;
    if (!local.Open(localPath, CFile::modeRead | CFile::typeBinary))
        ThrowFTP(CFTPException::cannotOpenLocalFile, CString("Impossibile aprire il file") + localPath);
    CString name = local.GetFileName();
    Line1(CString("Apertura ") + remoteFolder + name);
    std::unique_ptr<CInternetFile> remote;
    try {
        remote.reset(conn->OpenFile(name, GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY));
    } catch (CInternetException* e) {
        e->Delete();
        ThrowFTP(CFTPException::cannotOpenRemoteFileForWriting,
                 CString("Impossibile aprire il file remoto ") + remoteFolder + name + " per la scrittura");
    }
    Range(100);
    m_size = local.GetLength();
    StartProgress(shownPath);
    std::vector<char> block(kUploadBlock);
    char* buffer = block.data();
    unsigned long long total = 0;
    bool stopped = false;
    PollWhileWaiting poll(*this, conn);
    try {
        for (;;) {
            if (CancelSet() || Stopped(cancel)) {
                stopped = true;
                break;
            }
            UINT n = local.Read(buffer, kUploadBlock);
            if (n == 0) break;
            remote->Write(buffer, n);
            total += n;
            Moved(total, n < kUploadBlock || total >= m_size);
        }
        // The server confirms the whole file; "Annulla" meanwhile still gives it up.
        if (!stopped) remote->Close();
    } catch (CInternetException* e) {
        if (!GaveUp(e)) throw;
        stopped = true;
    }
    local.Close();
    if (stopped) {
        // Given up at once, and what reached the server is not the file: it goes.
        remote->Abort();
        remote.reset();
        conn->Remove(name);
        if (CancelSet()) ThrowFTP(CFTPException::cancelledByUser, kTransferCancelled);
    }
}

// ---- deletion --------------------------------------------------------------------------

void CPorthold::DeleteFiles(const CString& path, bool* cancel, bool recursive, bool stopAtFirstFailure)
{
    if (!m_pConnection) ThrowFTP(CFTPException::notConnected, kNotConnected);
    CString p = path;
    RemoveFirstBS(p);
    DeleteRemoteFiles(false, p, cancel, recursive, stopAtFirstFailure);
}

void CPorthold::DeleteFolders(const CString& path, bool* cancel, bool recursive, bool stopAtFirstFailure)
{
    if (!m_pConnection) ThrowFTP(CFTPException::notConnected, kNotConnected);
    CString p = path;
    RemoveFirstBS(p);
    DeleteRemoteFiles(true, p, cancel, recursive, stopAtFirstFailure);
}

void CPorthold::DeleteRemoteFiles(bool folders, const CString& path, bool* cancel, bool recursive,
                                  bool stopAtFirstFailure)
{
    if (!m_pConnection) ThrowFTP(CFTPException::notConnected, kNotConnected);
    static const char* const kFilesFailed = "Cancellazione di tutti i files non riuscita!";
    static const char* const kFoldersFailed = "Cancellazione di tutte le cartelle non riuscita!";
    auto fail = [&] {
        if (folders) ThrowFTP(CFTPException::folderDeletionFailed, kFoldersFailed);
        ThrowFTP(CFTPException::fileDeletionFailed, kFilesFailed);
    };
    try {
        CString p = path;
        TrimLeadingBlanks(p);
        p.Replace('\\', '/');
        CString folder, pattern;
        SeperateFilename(p, folder, pattern, '/');
        if (folders && pattern.IsEmpty() && folder.IsEmpty())
            ThrowFTP(CFTPException::rootDeletionRefused, "Cancellazione della cartella root non consentita!");
        if (!HasWildcard(pattern)) {
            CString full = m_strRemoteDir + p;
            BOOL ok = folders ? m_pConnection->RemoveDirectory(full) : m_pConnection->Remove(full);
            if (!ok) fail();
            return;
        }
        HANDLE event = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
        struct EventGuard {
            HANDLE h;
            ~EventGuard() { ::CloseHandle(h); }
        } guard{event};
        CProgressDlg progress;
        progress.m_nAnimationId = IDR_AVI_TRANSFER;
        if (!progress.Create(nullptr, event)) ThrowFTP(CFTPException::unknownError, kProgressWindowFailed);
        progress.SetTitle("Ricezione lista directory remota...");
        progress.SetLine1("Ricezione lista directory remota...");
        progress.SetLine2("");
        progress.SetPos(0);
        CStringArray list;
        GetFileList(m_strRemoteDir + folder, true, list, !folders && recursive, false);
        progress.SetRange((int)list.GetSize());
        progress.SetTitle("Cancellazione files...");
        progress.SetLine1("Cancellazione files...");
        bool failed = false;
        for (INT_PTR i = 0; i < list.GetSize() && !Stopped(cancel); ++i) {
            if (progress.CancelRequested())
                ThrowFTP(CFTPException::cancelledByUser, "Cancellazione di file/cartella interrotta dall'utente");
            const CString& entry = list[i];
            int a = entry.Find('|');
            int b = entry.Find('|', a + 1);
            CString name = entry.Left(a);
            CString entryFolder = b > a ? entry.Mid(a + 1, b - a - 1) : entry.Mid(a + 1);
            if (!folders && !name.IsEmpty()) {
                CString full = entryFolder;
                EnsureTrailingSeparator(full, '/');
                full += name;
                if (WildcardMatch(pattern, full)) {
                    progress.SetLine1(CString("Cancellazione file ") + full);
                    if (!m_pConnection->Remove(full)) {
                        if (stopAtFirstFailure) fail();
                        failed = true;
                    }
                }
            } else if (folders && name.IsEmpty() && i > 0) {
                if (WildcardMatch(pattern, entryFolder)) {
                    if (recursive && !m_strRemoteDir.IsEmpty() && m_strRemoteDir.GetLength() < entryFolder.GetLength()) {
                        CString inner = entryFolder.Mid(m_strRemoteDir.GetLength());
                        EnsureTrailingSeparator(inner, '/');
                        DeleteRemoteFiles(true, inner + pattern, cancel, recursive, stopAtFirstFailure);
                    }
                    progress.SetLine1(CString("Cancellazione cartella ") + entryFolder);
                    if (!m_pConnection->RemoveDirectory(entryFolder)) {
                        if (stopAtFirstFailure) fail();
                        failed = true;
                    }
                }
            }
            progress.SetPos((int)i);
        }
        progress.DestroyWindow();
        if (failed) fail();
    } catch (...) {
        RethrowAsFTP();
    }
}
