// The editor's tool windows (logos, database options, zeroing sequence, Ethernet
// settings, scroll message): each is a modeless window in a user-interface thread
// of its own, started by the main dialog's tool buttons.
//
// A starter fills a CToolStart with what the window needs (a copy, taken when the
// button is pressed) and starts a CThread with it; the thread builds the window
// the mode names and shows it. On its end (Close, the close box or Escape) a tool
// window posts its closed message to the main dialog, releases what it holds and
// destroys itself, which ends its thread.
#pragma once

#include "stdafx.h"

// Which window a CThread builds.
enum {
    TOOL_LOGOS = 1,
    TOOL_OPTIONS = 2,
    TOOL_ZEROING = 3,
    TOOL_ETHERNET = 4,
    TOOL_SCROLL = 5,
};

// What a tool window works on, copied at its start: a window keeps working on the
// file it was started with even when the main dialog opens another one meanwhile.
struct CToolStart {
    int nMode = 0;
    CString strDatabasePath;  // the working copy (options, zeroing, Ethernet)
    int nDbVersion = 0;       // its format version
    // The _Visibility columns (lent by the main dialog, which never frees them
    // while the program runs) and their count.
    int nVisibilityCount = 0;
    CString* pVisibilityTables = nullptr;
    CString* pVisibilityApplicability = nullptr;
    CString* pVisibilityTaxation = nullptr;
    int nConnection = 0;  // 1 USB drive, 0 LAN
    CString strPrinterAddress;
    CString strModelName;
    int nEdition = 0;
};

// The application object's inputs for a window of this mode.
CToolStart ToolStartFromApp(int nMode);

// The closed message of a tool mode (WM_LOGOS_CLOSED ...), 0 for an unknown mode.
UINT ToolClosedMessage(int nMode);


class CThread : public CWinThread {
    DECLARE_DYNCREATE(CThread)
public:
    CThread();
    ~CThread() override;

    BOOL InitInstance() override;

    // Starts a tool thread for `start` (the thread is handed its inputs before it
    // runs, so a later start cannot change what an earlier one reads).
    static CThread* Start(const CToolStart& start);

    CToolStart m_start;

protected:
    DECLARE_MESSAGE_MAP()
};

// The inputs of the tool window being built: those of the tool thread it runs in,
// else (a window built outside a tool thread) the application object's.
CToolStart CurrentToolStart(int nMode);

// The base of the five tool windows: a modeless dialog that ends in one way only.
class CToolWindow : public CDialog {
public:
    CToolWindow(UINT nIDTemplate, int nMode);
    ~CToolWindow() override;

    // Creates the hidden modeless window from its template (the constructors of
    // the tool windows call it); its initialisation has run when it returns.
    BOOL CreateTool(CWnd* pParent);
    // Posts the closed message (wParam m_wClosedParam), releases the window's
    // connections and destroys the window (which deletes the object).
    void EndTool();
    // The window asked to end while it was being built (a failed connection):
    // the thread ends it instead of showing it.
    BOOL IsEndPending() const { return m_bEndPending; }

    const CToolStart& Start() const { return m_start; }

protected:
    // Closes what the window holds (database, FTP); called once by EndTool.
    virtual void ReleaseTool() {}
    // The closed message's wParam: 1 once the printer database was changed.
    virtual WPARAM ClosedParam() { return m_wClosedParam; }
    // Ends the window now, or once its creation has returned.
    void EndToolWhenPossible();
    // A database error caught at a handler, shown with the program's caption.
    void ShowDatabaseError(const CppSQLite3Exception& e);

    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    afx_msg void OnClose();

    CToolStart m_start;
    int m_nMode;
    UINT m_nTemplate;
    WPARAM m_wClosedParam = 0;  // 1 once the printer database was changed
    BOOL m_bCreating = FALSE;
    BOOL m_bEndPending = FALSE;
    BOOL m_bEnded = FALSE;

    DECLARE_MESSAGE_MAP()
};
