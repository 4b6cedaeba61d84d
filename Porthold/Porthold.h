// Porthold: the FTP client library of the set (libPorthold.so). A host creates a
// CPorthold, logs in, runs transfers and remote folder operations and logs off.
// Every failure is thrown as a CFTPException created with new; the catcher owns it
// and releases it with Delete(). Loading the library adds its progress dialog and
// animations to the host's resource chain.
#pragma once

#include "vafx.h"

#define PORTHOLD_API __attribute__((visibility("default")))

class PORTHOLD_API CFTPException : public CException {
public:
    enum FTPError {
        unknownError = 0,
        loginFailed = 1,
        alreadyConnected = 2,
        notConnected = 3,
        cannotCreateLocalFile = 4,
        cannotOpenLocalFile = 5,
        localFileError = 6,
        remoteFolderRefused = 7,
        cannotOpenRemoteFileForReading = 8,
        cannotOpenRemoteFileForWriting = 9,
        cannotCreateRemoteFolder = 10,
        fileDeletionFailed = 11,
        folderDeletionFailed = 12,
        rootDeletionRefused = 13,
        emptyLocalFolder = 14,
        cancelledByUser = 16,
    };

    CFTPException(FTPError error, const CString& message);
    ~CFTPException() override;

    FTPError m_error;
    CString m_strMessage;
};

class PORTHOLD_API CPorthold : public CInternetSession {
public:
    CPorthold();
    ~CPorthold();

    bool IsInitialized();
    // passive != 0: passive mode; showProgress == 1: the progress window is shown.
    // attempts <= 0 tries once.
    void Login(const CString& server, const CString& user, const CString& password, int passive, int port,
               int attempts, int retryDelaySeconds, int showProgress);
    void Logoff();

    // Appends the entries of a remote folder: "|folder/|0" for a folder,
    // "name|folder/|size" for a file; the listed folder's own entry comes first.
    void GetFileList(const CString& folder, bool absolute, CStringArray& list, bool recursive, bool skipHidden);
    // Makes every folder along `path` (relative to the remote folder) exist.
    void CreateMultiFolder(const CString& path);
    // `remote`: a file or a pattern ("Logs/*.txt") relative to the remote folder.
    // A true *cancel stops quietly between files and blocks.
    void Download(const CString& remote, const CString& localFolder, bool* cancel, bool recursive,
                  unsigned long reserved, int showProgress);
    // `local`: a file, or a folder followed by a mask ("C:\data\*.txt").
    void Upload(const CString& local, const CString& remote, bool* cancel, bool recursive, unsigned long reserved);
    void DeleteFiles(const CString& path, bool* cancel, bool recursive, bool stopAtFirstFailure);
    void DeleteFolders(const CString& path, bool* cancel, bool recursive, bool stopAtFirstFailure);

    CFtpConnection* m_pConnection;
    CString m_strRemoteDir;  // the server's folder after login, "/"-separated, ending in "/"
    int m_bLoggedIn;

protected:
    void RemoveFirstBS(CString& path);
    void SeperateFilename(const CString& path, CString& folder, CString& name, char separator);

private:
    void DeleteRemoteFiles(bool folders, const CString& path, bool* cancel, bool recursive, bool stopAtFirstFailure);
    friend class CPortholdJob;
};
