// Inside the FTP library: the path helpers, the message pump, the progress window
// and the throw helper shared by its operations.
#pragma once

#include "Porthold.h"
#include "resource.h"

// Makes `text` end in `separator` (a final "\" or "/" is replaced by it).
void EnsureTrailingSeparator(CString& text, char separator);
// Removes blanks (space, tab, CR, LF) at the start.
void TrimLeadingBlanks(CString& text);
// "*" and "?" test, case-sensitive; the whole text must be matched.
bool WildcardMatch(const char* pattern, const char* text);
// True for a name from a listing that may become a local file or folder name:
// not empty, not "." or "..", no separator, no drive prefix, no control character.
bool IsSafeRemoteName(const CString& name);

// Takes, translates and dispatches every waiting message of the thread.
void PumpMessages();

// Throws a new CFTPException.
[[noreturn]] void ThrowFTP(CFTPException::FTPError error, const CString& message);
// Rethrows the exception being handled as the library reports it: a CFTPException
// as it is, a file exception as code 6, anything else as code 0.
[[noreturn]] void RethrowAsFTP();
// The server's last reply (at most 255 characters).
CString LastServerResponse();

extern const char* const kNotConnected;
extern const char* const kProgressWindowFailed;
extern const char* const kTransferCancelled;

class CProgressDlg : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CProgressDlg();
    ~CProgressDlg() override;

    BOOL Create(CWnd* pParent, HANDLE cancelEvent);
    void SetLine1(const char* text);
    void SetLine2(const char* text);
    void SetTitle(const char* text);
    void SetRange(int upper);
    void SetPos(int position);
    void PumpMessages();
    // TRUE once "Annulla" (or Escape) has set the cancel event: the event's state,
    // read without a wait.
    BOOL CancelRequested() const { return m_bCancelled; }

    int m_nAnimationId = IDR_AVI_TRANSFER;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    afx_msg void OnDestroy();

private:
    CAnimateCtrl m_animate;
    CProgressCtrl m_progress;
    CString m_strTitle;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 1;
    HANDLE m_hCancel = nullptr;
    BOOL m_bCancelled = FALSE;
    bool m_bAlive = false;
};
