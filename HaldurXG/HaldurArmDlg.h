// The editor's main window: the open printer database as three lists (categories,
// elements, values), the buttons of every operation, and the state they share.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "IconButton.h"
#include "PreviewRect.h"
#include "ElementIds.h"
#include "ProductTargetFunctions.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CHaldurArmDlg : public CDialog {
public:
    explicit CHaldurArmDlg(CWnd* pParent = nullptr);
    ~CHaldurArmDlg() override;

    enum { IDD = IDD_HALDURARM_DIALOG };

    // The integrity level (0 to 5, only 5 is accepted) of the database open on m_db.
    int ValidateDatabase();

    CProductTargetFunctions m_targetFunctions;  // model catalogue and text conversion

    // ---- controls ----
    CEdit m_editDbVersion;
    CIconButton m_btnScrollText;
    CIconButton m_btnEthernet;
    CEdit m_editPrinterName;
    CStatic m_stPrinterName;
    CxShadeButton m_btnChange;
    CIconButton m_btnZeroings;
    CIconButton m_btnNewDatabase;
    CPreviewRect m_preview;
    CIconButton m_btnHelp;
    CxShadeButton m_btnSaveDisk;
    CEdit m_editStatus;
    CIconButton m_btnRefresh;
    CProgressCtrl m_progress2;
    CxShadeButton m_btnStop;
    CProgressCtrl m_progress;
    CxShadeButton m_btnSavePrinter;
    CxShadeButton m_btnOpenDefault;
    CxShadeButton m_btnExportCategory;
    CxShadeButton m_btnExportDatabase;
    CxShadeButton m_btnOpenDisk;
    CxShadeButton m_btnOpenPrinter;
    CIconButton m_btnOptions;
    CIconButton m_btnDelete;
    CIconButton m_btnModify;
    CIconButton m_btnCopy;
    CIconButton m_btnSearch;
    CIconButton m_btnLogos;
    CIconButton m_btnInsert;
    CListBox m_lbIds;
    CListBox m_lbValues;
    CListBox m_lbElements;
    CListBox m_lbCategories;

    // ---- texts of edits 1119, 1122, 1125 ----
    CString m_strDbName;
    CString m_strStatus;
    CString m_strModelName;

    HICON m_hIcon = nullptr;
    LOGFONT m_lfButton;
    CFont m_fontButton;
    int m_bModified = 0;          // the open database has unsaved changes
    CString m_strSourcePath;  // the file last opened from disk or dropped
    CString m_strBlinkText;
    int m_bNewStatus = 0;
    int m_nDbVersion = 0;
    CString m_strSearchValue;
    int m_bAppendValues = 0;
    CppSQLite3DB m_db;  // the connection to the working copy

    // ---- the open working copy ----
    CString m_strWorkFile;    // its name in the Temp folder
    CString m_strWorkPath;    // its full path
    CString m_strSaveAsName;  // the name the save-as dialog offers

    // ---- the selected category and its elements ----
    CString m_strTable;
    CString m_strSearchColumn;
    int m_nCategory = 0;
    int m_nElements = 0;
    // m_nElements entries, in the order of the element list; an entry is filled when its
    // line is listed. Changed on the window's thread only.
    CElementIds m_pElementIds;
    // Lines the loader has read and the window has not listed yet: the loader goes on
    // reading while the window lists them (WM_APPEND_ELEMENTS, posted when the first
    // lines arrive in an empty queue). Each buffer holds its texts one after another, each
    // ended by a NUL: a batch of thousands of lines costs no allocation per line. The
    // lines go to the element list and the Ids to m_pElementIds (list 1014 stays empty:
    // each Id is held once).
    std::mutex m_pendingLock;
    std::string m_pendingLines, m_pendingIds;
    int m_nPendingCount = 0;  // lines in m_pendingLines (and Ids in m_pendingIds)
    int m_nPendingLoaded = 0;
    bool m_bAppendPosted = false;

    // ---- _Visibility columns ----
    CString* m_pVisTables = nullptr;
    CString* m_pVisApplicability = nullptr;
    CString* m_pVisTaxation = nullptr;
    int m_nVisCount = 0;
    // The arrays LoadVisibility made: the current ones, and earlier ones only while the
    // database-options window they were lent to still runs (m_pVisLent).
    struct VisibilityArrays {
        std::unique_ptr<CString[]> tables, applicability, taxation;
    };
    std::vector<VisibilityArrays> m_visArrays;
    const CString* m_pVisLent = nullptr;
    void ReleaseVisibility();

    char* m_pszProbeError = nullptr;
    int m_nExportPart = 0;

    // ---- long operations ----
    // Every long job runs on a worker thread inside one frame: BeginLongOperation
    // records and disables the operation controls, shows the blinking status text,
    // the progress bar and "Stop"; the job tests m_bStop (IsStopRequested) between
    // its units; EndLongOperation puts everything back.
    CWinThread* m_pWorker = nullptr;
    int m_bStop = 0;  // 1 from a click on "Stop" until the frame ends; read atomically
    int m_bSavedEnabled[17] = {};
    CCriticalSection m_lock;
    std::atomic<int> m_nRunningJobs{0};  // frames begun and not yet ended
    // Workers that may still call into the window, from their start to their very end (a
    // job may start a load as it ends): the window is not closed under them.
    std::atomic<int> m_nLiveWorkers{0};
    struct LiveWorker {
        CHaldurArmDlg* dlg;
        ~LiveWorker() { dlg->m_nLiveWorkers.fetch_sub(1); }
    };
    CWinThread* StartWorker(AFX_THREADPROC proc);
    void WaitForWorkers();

    // The operation controls, in the order of m_bSavedEnabled.
    static const int kLongOperationControls[17];

    void SaveButtonStates();
    void EnableSavedButtons(BOOL enable);
    // Frame start (on the worker, after its thread language is set): records and
    // disables the controls, shows the status text of string statusId with timer 1,
    // "Stop" and the progress bar over 0..total. With statusId 0 only the controls are
    // recorded and disabled; the job shows the rest later (ShowLongOperationFromWorker).
    // Each start is ended by one EndLongOperation.
    void BeginLongOperation(UINT statusId, int total);
    void EndLongOperation();
    void EndFrame();  // EndLongOperation's work, on the window's thread
    // TRUE from the start of a frame to the very end of its EndLongOperation (after
    // which the worker touches the dialog no more): the Delete key and a dropped file
    // start nothing then.
    BOOL IsLongOperationRunning() const;
    BOOL IsStopRequested() const;

    // ---- new database ----
    CString m_strNewDbPath;  // the file the creation worker makes
    // Resets the new-database settings of the application object to their defaults.
    static void SetWizardDefaults();
    // The creation worker (parameter: the main dialog): makes m_strNewDbPath in the
    // long-operation frame from the application object's new-database settings. The
    // database is made in the program's work folder and put at the name whole, through the
    // rule for replacing a file (PlaceNewDatabase); what a stop or an error left is put
    // there as well.
    static UINT CreateDatabaseThread(LPVOID pParam);

    // ---- opening a printer database (OpenDatabase.cpp) ----
    afx_msg void OnOpenDatabaseOnPrinter();
    afx_msg void OnOpenDatabaseOnDisk();
    afx_msg void OnOpenDefaultDatabase();
    afx_msg void OnDropFiles(HDROP hDropInfo);
    // The drop way for one dropped file (OnDropFiles with a single file).
    void OpenDroppedFile(const CString& strPath);
    // 0 when the working copy opens and "SELECT count(*) FROM sqlite_master" runs on
    // it, else the SQLite result code (its text in m_pszProbeError after a failed query).
    int OpenAndProbeDatabase();
    void LoadVisibility();
    BOOL IsZeroingSequenceApplicable();
    BOOL IsNetworkSettingsApplicable();
    BOOL IsPrinterNameApplicable();

    // ---- saving and the close prompt (SaveDatabase.cpp) ----
    afx_msg void OnSaveDatabaseOnPrinter();
    afx_msg void OnSaveDatabaseOnDisk();
    // The save-as step of the save questions: FALSE only when a chosen save failed
    // (strings 209, 210); a cancelled file dialog is TRUE (nothing to save).
    BOOL SaveDatabaseToDisk();
    void OnOK() override;
    afx_msg void OnClose();

    // ---- printer name ----
    void ShowPrinterName();
    afx_msg void OnChangePrinterName();

    // ---- categories, elements and values (ElementList.cpp) ----
    afx_msg void OnSelectCategory();
    static UINT LoadElementsThread(LPVOID pParam);
    CString GetCategoryTable(int index);
    afx_msg void ShowElementValues();
    CString ColumnLabel(CString column, int stripId);
    void UpdateInsertButton();
    afx_msg void OnSearchElement();
    // Rows the loader hands to the lists in one go (on the GUI thread).
    afx_msg LRESULT OnAppendElements(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLongOperation(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnElementsLoaded(WPARAM wParam, LPARAM lParam);
    // The table of the category with this text and the most rows it takes.
    static BOOL GetCategoryRowMaximum(const CString& text, CString& table, long long& maximum);

    // ---- editing, copying and deleting elements (ElementEditing.cpp) ----
    // The row edited (at least 20 entries, m_nColumns of them the table's), its column
    // names, and what the element dialog said of it.
    std::unique_ptr<CString[]> m_pRow;
    std::unique_ptr<CString[]> m_pColumns;
    int m_nColumns = 0;
    int m_bRowChanged = 0;
    int m_bModify = 0;
    // The lookup lists lent to the element dialogs, by table (see ElementEditing.cpp).
    std::vector<CString> m_lookupNames[8];
    std::vector<CString> m_lookupIds[8];
    afx_msg void OnModifyElement();
    afx_msg void OnInsertElement();
    // Runs the element dialog of category nCategory (an index of the category list) on the
    // row the application object holds.
    void OpenElementDialog(int nCategory);
    // The smallest free Id after the run of Ids from 1 (see NextElementId) into the
    // application object's proposed Id.
    void ProposeNextId(const CElementIds& ids);
    // The Id proposed for a new row of a table whose first n Ids, ascending, are ids.
    static CString NextElementId(const CElementIds& ids, int n);
    afx_msg void OnCopyElement();
    afx_msg void OnDeleteElement();
    // After the user's Yes: takes the selected elements' Ids, begins the frame and starts
    // the deletion worker.
    void StartDeletion();
    std::vector<CString> m_deleteIds;  // for the deletion worker, in list order
    // The deletion worker (parameter: the main dialog): deletes m_deleteIds (blanks
    // headings) and clears the references to them, ends the frame and reloads the list.
    static UINT DeleteElementThread(LPVOID pParam);

    // ---- export (Export.cpp) ----
    afx_msg void OnExportCategory();
    afx_msg void OnExportDatabase();
    static UINT ExportCategoryThread(LPVOID pParam);
    static UINT ExportDatabaseThread(LPVOID pParam);
    void ExportCategoryText(CString strPath);
    void ExportDatabaseText(CString strPath);
    void ExportCategoryTabbed(CString strPath, CString strName);
    void ExportDatabaseTabbed(CString strPath, CString strName);
    // The frame's display part: status text, timer 1, "Stop" and the bar over 0..total
    // (BeginLongOperation is SaveButtonStates, EnableSavedButtons(FALSE) and this).
    void ShowLongOperation(UINT statusId, int total);
    // The same from a worker whose frame began with BeginLongOperation(0, 0): run on the
    // window's thread, so the status text is never written beside the timer that reads it.
    void ShowLongOperationFromWorker(UINT statusId, int total);

    // ---- tool windows (ToolStarters.cpp) ----
    afx_msg void OnLogos();
    afx_msg void OnDatabaseOptions();
    afx_msg void OnMultipleZeroings();
    afx_msg void OnEthernetSettings();
    afx_msg void OnScrollText();
    afx_msg LRESULT OnLogosClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOptionsClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnZeroingClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEthernetClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnScrollTextClosed(WPARAM wParam, LPARAM lParam);
    // The working copy each database tool was started on (by tool mode): its
    // closed message marks the open database modified only when it is that file.
    CString m_strToolPath[6];
    // Fills the application object for tool mode nMode and starts its thread.
    void StartTool(int nMode);
    // Enables the tool's button; wParam 1 from a window started on the open
    // working copy marks it modified.
    void ToolClosed(int nMode, UINT nButton, WPARAM wParam);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnHelp();
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnStop();
    afx_msg void OnCreateNewDatabase();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()
};

// Whether the name `path` chosen for a new database can take it: the rule for replacing a
// file lets it (core/besidefile.h: a read-only file does not pass), and a file there is not
// held open by a database connection. Nothing is opened or changed to tell.
bool CanTakeNewDatabase(const CString& path);
// Puts the new database `made` (a file of the program's work folder, closed) at the name
// `path`, whole, by the layer's writer: ERROR_SUCCESS, or the failure's Win32 error (the
// name as it was).
DWORD PlaceNewDatabase(const CString& made, const CString& path);
