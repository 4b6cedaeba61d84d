// The database options window: the option rows of the printer database that apply
// to the current model, grouped by option table, each changed in one of two modify
// dialogs (a choice from a lookup table, or a number in a range) and written at once.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "tools_res.h"
#include "ProductTargetFunctions.h"
#include "ToolThread.h"

class COptionsDialog : public CToolWindow {
public:
    explicit COptionsDialog(CWnd* pParent = nullptr);
    ~COptionsDialog() override;

    enum { IDD = IDD_OPTIONS };

    // What a row of the list is.
    enum RowKind { ROW_HEADER, ROW_SEPARATOR, ROW_LOOKUP, ROW_NUMBER };

    CxShadeButton m_btnModify;
    CxShadeButton m_btnClose;
    CListCtrl m_list;
    CProductTargetFunctions m_functions;
    int m_bModified = 0;
    CString m_strSeparator;
    // The option tables listed, ascending by name, and the list row of each header.
    std::vector<CString> m_pTables;
    int m_nTables = 0;
    std::vector<int> m_pHeaderRows;
    CppSQLite3DB m_db;

    // Runs the modify dialog of the first selected row.
    afx_msg void OnModifyOption();
    afx_msg void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPaintListItem(NMHDR* pNMHDR, LRESULT* pResult);

    // The kind of a list row.
    RowKind KindOfRow(int nRow) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void ReleaseTool() override;

    // A row of the list: its table and its description as stored (printer bytes),
    // which address it in the statements.
    struct Row {
        RowKind kind;
        CString table;
        CString description;
    };

    // Finds the option tables to list.
    void FindTables();
    // Rebuilds the list from the listed tables.
    void FillList();
    BOOL IsTableVisible(const CString& table);
    BOOL IsRowVisible(LPCTSTR applicability, LPCTSTR taxation);
    // The lookup table an option names: the existing table of that name when it
    // begins with "_", else empty.
    CString LookupTable(const CString& tabValue);
    // Writes IdValue of the option row; TRUE when written.
    BOOL ModifyLookupOption(const Row& row, const CString& tabValue, const CString& idValue);
    BOOL ModifyNumberOption(const Row& row, const CString& tabValue, const CString& idValue);
    void WriteValue(const Row& row, const CString& value);
    void AddRow(RowKind kind, const CString& table, const CString& description, const CString& text0,
                const CString& text1);

    std::vector<Row> m_rows;
    // The choices offered to COptionModifier (lent to the application object).
    std::vector<CString> m_choiceIds;
    std::vector<CString> m_choices;

    DECLARE_MESSAGE_MAP()
};

// Chooses a lookup option's value among the application object's choices.
class COptionModifier : public CDialog {
public:
    explicit COptionModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_OPTION_MODIFIER };

    CxShadeButton m_btnOK;
    CxShadeButton m_btnCancel;
    CComboBox m_combo;
    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Takes a number option's value, within the range the application object gives.
class COptionModifier1 : public CDialog {
public:
    explicit COptionModifier1(CWnd* pParent = nullptr);
    enum { IDD = IDD_OPTION_MODIFIER_NUMBER };

    CxShadeButton m_btnOK;
    CxShadeButton m_btnCancel;
    CEdit m_edit;
    CString m_strName;
    CString m_strMin;
    CString m_strMax;
    // 1: the value must have exactly as many digits as the maximum has characters.
    int m_bExactDigits = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
