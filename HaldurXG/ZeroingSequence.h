// The zeroing sequence window: the zeroing types of the printer's multiple zeroing
// that apply to the current model, each with its lamp, switched on or off.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "tools_res.h"
#include "ProductTargetFunctions.h"
#include "ToolThread.h"

class CZeroingSequence : public CToolWindow {
public:
    explicit CZeroingSequence(CWnd* pParent = nullptr);
    ~CZeroingSequence() override;

    enum { IDD = IDD_ZEROING_SEQUENCE };

    CxShadeButton m_btnClose;
    CxShadeButton m_btnActivate;
    CListCtrl m_list;
    CImageList m_images;
    CppSQLite3DB m_db;
    CProductTargetFunctions m_functions;
    int m_nLastClicked = 0;
    int m_bModified = 0;

    afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnActivate();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ReleaseTool() override;

    // Lists the visible rows in ascending Id; reselects m_nLastClicked when asked.
    void FillList(BOOL bReselect);
    // Whether a row applies to the current model and edition.
    BOOL IsRowVisible(LPCTSTR applicability, LPCTSTR taxation);

    DECLARE_MESSAGE_MAP()
};
