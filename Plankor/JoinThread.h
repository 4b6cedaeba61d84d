// The union-mode window and its user-interface thread: Merge, Split, OK and Cancel. The
// window never touches the project: it posts its requests to the main window, and the
// main window tells it, through thread messages, which buttons to enable.
#pragma once

#include "stdafx.h"
#include "resource.h"

class CJoinDialog : public CDialog {
public:
    explicit CJoinDialog(CWnd* pParent = nullptr);
    ~CJoinDialog() override;

    enum { IDD = IDD_JOIN };

    CxShadeButton m_btnSplit;
    CxShadeButton m_btnMerge;
    CxShadeButton m_btnCancel;
    CxShadeButton m_btnOK;

    afx_msg LRESULT OnEnableMerge(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUnionDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEnableSplit(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMerge();
    afx_msg void OnSplit();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    // Disables every button, ends the key selection and posts `message` (merge or split)
    // to the main window.
    void PostRequest(UINT message);
    // Posts WM_UNION_END with `keep` to the main window and ends the window (and with it
    // the thread).
    void EndSession(WPARAM keep);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};

class CJoinThread : public CWinThread {
    DECLARE_DYNCREATE(CJoinThread)
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

protected:
    void OnUnionState(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
