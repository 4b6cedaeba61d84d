// The parameter dialog: the parameter of a printer command put on a key or changed on it.
// The input follows the command: Normal/Historical, one character, one digit, a number in
// the command's bounds, or the Id of an element of the printer database, whose
// description is shown and whose Ids can be stepped through. Inputs and the result pass
// through the application object (description, minimum, maximum, new assignment and
// current parameter).
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "IconButton.h"
#include "ProductTargetFunctions.h"

class CParameterDialog : public CDialog {
public:
    explicit CParameterDialog(CWnd* pParent = nullptr);
    ~CParameterDialog() override;

    enum { IDD = IDD_PARAMETER };

    void SetCommandId(CString id) { m_strCommandId = id; }

    CComboBox m_comboList;
    CIconButton m_btnNext;
    CIconButton m_btnPrevious;
    CxShadeButton m_btnShow;
    CxShadeButton m_btnCancel;
    CxShadeButton m_btnOK;
    CEdit m_editNumber;
    CEdit m_editCharacter;
    CString m_strFunction;      // shown in 1058
    CString m_strDescription;   // shown in 1079

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnShow();
    afx_msg void OnNext();
    afx_msg void OnPrevious();
    DECLARE_MESSAGE_MAP()

    // The printer database serves this command: the option is on and the command has an
    // element table.
    bool UsesTable() const;
    // A parameter maximum short enough for its range to be checked.
    BOOL CanCheckRange() const;
    // Shows element `id` of the table: its description and the step buttons; FALSE (and
    // "Not present value") when the table has no such element.
    BOOL ShowElement(const CString& id);
    // The nearest Id after (next) or before the current one.
    void Step(bool next);
    // A refused value: a message with the program's caption, the dialog stays open.
    void Refuse(UINT text, const CString& a, const CString& b = CString(), const CString& c = CString());

    CProductTargetFunctions m_catalogue;
    CString m_strCommandId;
    CString m_strTable;
    CString m_strCurrentId;
    CString m_strFirstId;
    CString m_strLastId;
};
