// The frame every element dialog shares: a modal dialog that edits one row of one element
// table through the application object (the row, the mode, the proposed Id, the Ids in
// use, the lookup lists) and never opens the database.
//
// A dialog declares its fields in DefineFields (the Id rule, the Description and the
// fields bound to row positions); the frame shows them from the row, records their start
// values, checks the Id (range, empty, in use) and the fields on OK, and writes every
// declared field back when one of them changed. Fields the frame does not know are the
// dialog's own (InitOwnFields, CheckFields, OwnFieldsChanged, WriteOwnFields).
#pragma once

#include "stdafx.h"

#include "AmountFields.h"
#include "HaldurArm.h"
#include "elemdlg_res.h"

#include <vector>

// Whether the text is digits only (and not empty).
bool IsDigits(const CString& text);
// TRUE when two Ids name the same row: digit strings compare as numbers ("07" is 7),
// anything else as text.
BOOL IsSameElementId(const CString& a, const CString& b);
// The text a control shows.
CString WindowText(const CWnd& wnd);

class CElementDialog : public CDialog {
public:
    CElementDialog(UINT nIDTemplate, CWnd* pParent);
    ~CElementDialog() override;

protected:
    // ---- declarations (in DefineFields) ----
    // The Id edit's digits (also its character limit) and the Ids accepted; no range test
    // when maxId is below 0.
    void SetIdRule(int digits, long long minId, long long maxId);
    // A text as typed, at most `limit` characters.
    void AddText(CEdit& edit, int pos, int limit);
    // An amount in hundredths; `label` names it in the range message.
    void AddAmount(CAMSNumericEdit& edit, int pos, UINT label);
    // A flag, "0" or "1".
    void AddCheck(CxShadeButton& box, int pos);
    // A foreign key chosen from a lookup list; `label` names it when nothing is chosen.
    void AddLookup(CComboBox& combo, int pos, const CString* names, const CString* ids, int count, UINT label);
    // A percentage in hundredths of a percent (edit, spin and slider of the template).
    void AddPercent(CPercentFields& group, int pos, UINT editId, UINT spinId, UINT sliderId);

    virtual void DefineFields() = 0;
    // The dialog's own controls, after the declared ones were shown (start values are
    // recorded after it).
    virtual void InitOwnFields() {}
    // The checks after the Id's; by default the amounts, then the lookups, in the order
    // declared. FALSE after a message.
    virtual BOOL CheckFields();
    virtual BOOL OwnFieldsChanged() { return FALSE; }
    virtual void WriteOwnFields() {}

    BOOL CheckAmounts();
    BOOL CheckLookups();
    // Shows message `textId` (formatted with string `labelId` when given), caption
    // "Error!", error icon.
    void RefuseInput(UINT textId, UINT labelId = 0) { ::RefuseInput(this, textId, labelId); }

    BOOL IsModifyMode() const { return theApp.m_bModifyMode == 1; }
    // Row position `pos` as the caller handed it.
    CString RowValue(int pos) const;
    // TRUE when the row has a column of this name (modify and insert).
    int FindRowColumn(const char* name) const;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

protected:
    CxShadeButton m_btnOK;
    CxShadeButton m_btnCancel;
    CAMSNumericEdit m_editId;
    CEdit m_editDescription;

    int m_nIdDigits = 5;
    long long m_nMinId = 0;
    long long m_nMaxId = 65535;

private:
    enum FieldKind { kText, kAmount, kCheck, kLookup, kPercent };
    struct Field {
        FieldKind kind;
        CWnd* control;
        int pos;
        UINT label = 0;
        int limit = 0;
        const CString* names = nullptr;
        const CString* ids = nullptr;
        int count = 0;
        CPercentFields* percent = nullptr;
        UINT percentIds[3] = {};
        CString startText;      // texts, amounts (as shown), percentages
        long long startValue;   // check state, lookup start Id
    };
    BOOL CheckId();
    BOOL FieldChanged(const Field& f) const;
    CString FieldValue(const Field& f) const;
    long long SelectedLookupId(const Field& f) const;
    std::vector<Field> m_fields;
    CString m_strStartId;
};
