// The viewer's main window: the open database, its table list, the table view with its
// filters and pages, the workers that load, export and mail, and their control states.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "GestUnicodeChars.h"
#include "JournalView.h"
#include "MaskedBitmap.h"

#include <atomic>
#include <functional>

// Sent by the table loader to run its steps on the window's thread (lParam a
// const std::function<void()>*).
#define WM_LOADER_CALL (WM_APP + 14)

class CVornelMurvantDlg : public CDialog {
public:
    explicit CVornelMurvantDlg(CWnd* pParent = nullptr);
    ~CVornelMurvantDlg() override;

    enum { IDD = IDD_MURVANT_DIALOG };

    // ---- opening (the command line, a dropped file, "Open Database") ----
    // `shownName`, when given, is the name the messages give the file: the one the user
    // chose, where the file opened is a working copy of it.
    void LoadDatabase(const CString& path, const CString& fileName, const CString& shownName = CString());
    int OpenDatabase();
    void CheckJournalTable();
    void CheckFiscalMemoryTable();

    // ---- the table view ----
    void StartTableLoad();
    void StartLoader();
    void CheckDateFilterAvailability();
    void CheckAmountFilterAvailability();
    void CheckTicketFilterAvailability();
    void ApplyFilterAvailability();
    void ApplyDateFilter();
    void ApplyAmountFilter();
    void ApplyTicketFilter();
    CString ConvertPrinterText(const CString& text);
    // The loader's work, on its own thread.
    void RunTableLoad();
    // What the user reads when a statement on the open file fails: a value over the limits
    // of a file from outside has a message of its own, any other error SQLite's reason.
    CString DatabaseErrorMessage(const CppSQLite3Exception& e);
    // The exports' work, on the same thread slot.
    void RunTableExport();
    void RunDatabaseExport();
    // The mail worker's work, on a thread of its own.
    void RunSendDatabase();

    // ---- controls while a worker runs ----
    void SaveControlStates();
    void EnableSavedControls(BOOL enable);

    // Waits for the loader or export worker to end (keeping the windows painting).
    void WaitForWorkers();

    // ---- state ----
    CGestUnicodeChars m_charset;
    CCriticalSection m_csLoader;
    CppSQLite3DB m_db;
    CppSQLite3DB m_sendDb;
    CString m_strDatabasePath;
    CString m_strFileStem;
    CString m_strShownStem;  // the stem the messages name
    CString m_strTable;
    int m_bJournal = 0;
    int m_bFiscalMemory = 0;
    int m_bDateFilter = 0, m_bAmountFilter = 0, m_bTicketFilter = 0;
    CString m_strDateFrom, m_strDateTo;
    long long m_nBoundFrom = 0, m_nBoundTo = 0;
    CString m_strTicketDay;
    int m_bDateAvail = 0, m_bAmountAvail = 0, m_bTicketAvail = 0;
    int m_bRecompute = 1;
    int m_nPage = 1;
    int m_nPageCount = 0;
    int m_bFirstLoad = 0;
    std::atomic<int> m_bStop{0};  // set by the window, read by the loader and the export
    std::atomic<int> m_bBusy{0};
    // What the loader reads of the controls, taken when it starts.
    int m_nTablePosition = 0;
    bool m_bLayoutChecked = false;
    BOOL m_savedStates[14] = {};
    int m_nColumns = 0;
    int m_nExportPart = 0;
    CString m_strFirstColumn;
    CString m_strDateColumn;
    CWinThread* m_pWorker = nullptr;
    CWinThread* m_pSendThread = nullptr;
    HICON m_hIcon = nullptr;
    CFont m_fontList, m_fontHint, m_fontCourier;
    CMaskedBitmap m_emblem;  // loaded at the first paint, kept for the next ones

    CListBox m_tables;
    CListCtrl m_rows;
    CProgressCtrl m_loadProgress, m_exportProgress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnDestroy();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg LRESULT OnWorkerBusy(WPARAM wParam, LPARAM lParam);
    // Puts the page's rows (read by the loader, newest last) into the list.
    void ShowLoaderRows(const std::vector<std::vector<CString>>& rows);
    afx_msg LRESULT OnLoaderCall(WPARAM wParam, LPARAM lParam);
    afx_msg void OnOpenDatabase();
    afx_msg void OnSelectTable();
    afx_msg void OnPrinterLayout();
    afx_msg void OnNextPage();
    afx_msg void OnPreviousPage();
    afx_msg void OnDateSearch();
    afx_msg void OnAmountSearch();
    afx_msg void OnTicketSearch();
    afx_msg void OnExportTable();
    afx_msg void OnExportDatabase();
    afx_msg void OnSendDatabase();
    afx_msg void OnStop();
    afx_msg void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    struct ExportRun;
    void RunOnWindow(const std::function<void()>& steps);
    void StartWorker(AFX_THREADPROC proc);
    bool ChooseExportFile(const CString& proposed, CString& path, CString& name);
    std::vector<int> ColumnWidths(const CString& table, const std::vector<CString>& names,
                                  const std::vector<CString>& headings, bool journalTable, bool fiscalTable);
    void BeginExport(ExportRun& run);
    void EndExport(ExportRun& run, bool tableExport);
    bool OpenExport(ExportRun& run, const CString& proposed, bool tableExport);
    void ReportFileInUse(UINT id, const CString& name);
    bool WriteExcelHeading(ExportRun& run, const CString& heading);
    void RunExportSteps(ExportRun& run, bool tableExport, const std::function<void()>& steps);
    // The two forms of each export (the chosen file is open in `run`); each form writes
    // through the one writer of its export.
    void ExportTableText(ExportRun& run);
    void ExportTableExcel(ExportRun& run);
    void ExportDatabaseText(ExportRun& run);
    void ExportDatabaseExcel(ExportRun& run);
    void WriteTableExport(ExportRun& run);
    void WriteDatabaseExport(ExportRun& run);
    void StepProgress(CProgressCtrl& bar, long long& done);
    void ShowError(UINT id, const CString& arg);
    void PageStep(int delta);
    void EndWorkerThread();
};
