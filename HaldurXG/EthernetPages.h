// The pages of the Ethernet settings window and their edit dialogs. Each page lists
// the rows of one network table (four on the "SMTP & UDP" page) that apply to the
// current model; the selected row is changed in a small modal dialog and written at
// once. Rows are addressed by their Description as stored; every value is bound.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "ethernet_res.h"
#include "ProductTargetFunctions.h"
#include "ToolThread.h"

// ---- edit dialogs ---------------------------------------------------------------------

// A field of an edit dialog.
struct EthernetField {
    enum Kind {
        TEXT,      // plain text, at most 40 characters
        HOST,      // plain text without a limit (a host name or a dotted address)
        SECRET,    // like TEXT, shown masked
        IP,        // IP address control: dotted text
        PORT,      // port: digits, 0 to 65535 (an empty field stays empty)
        CHOICE,    // drop-down list: the index chosen, as decimal text (-1: none)
    };
    UINT id;
    Kind kind;
    std::vector<UINT> choices;  // the strings of a CHOICE field
};

// The edit dialog of one network row: the row's description (read-only) and its
// editable values, handed in before DoModal and read back after IDOK.
class CEthernetModifier : public CDialog {
public:
    CEthernetModifier(UINT nIDTemplate, UINT nDescriptionId, std::vector<EthernetField> fields);
    ~CEthernetModifier() override;

    void SetDescription(const CString& text) { m_strDescription = text; }
    void SetValue(size_t field, const CString& value) { m_values.at(field) = value; }
    CString GetValue(size_t field) const { return m_values.at(field); }
    const EthernetField& Field(size_t i) const { return m_fields.at(i); }

    CxShadeButton m_btnOK;
    CxShadeButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Checks the values taken from the fields; FALSE keeps the dialog open.
    virtual BOOL CheckValues() { return TRUE; }

    UINT m_nDescriptionId;
    CString m_strDescription;
    std::vector<EthernetField> m_fields;
    std::vector<CString> m_values;
    std::vector<std::unique_ptr<CWnd>> m_controls;
};

class CEthernetSettings_Email_Modifier : public CEthernetModifier {
public:
    CEthernetSettings_Email_Modifier();
};
class CEthernetSettings_NetAddress_Modifier : public CEthernetModifier {
public:
    CEthernetSettings_NetAddress_Modifier();
};
class CEthernetSettings_Porthold_Modifier : public CEthernetModifier {
public:
    CEthernetSettings_Porthold_Modifier();
};
class CEthernetSettings_Registration_Modifier : public CEthernetModifier {
public:
    CEthernetSettings_Registration_Modifier();
};
class CEthernetSettings_TcpClient_Modifier : public CEthernetModifier {
public:
    CEthernetSettings_TcpClient_Modifier();
};
class CEthernetSettings_SMTPUDP_Modifier : public CEthernetModifier {
public:
    CEthernetSettings_SMTPUDP_Modifier();
};
class CEthernetSettings_SMTPUDP_Modifier1 : public CEthernetModifier {
public:
    CEthernetSettings_SMTPUDP_Modifier1();
};
// The UDP server: a receiving port other than 15021 is confirmed first, and both
// ports need a value (they are stored as numbers).
class CEthernetSettings_SMTPUDP_Modifier2 : public CEthernetModifier {
public:
    CEthernetSettings_SMTPUDP_Modifier2();

protected:
    BOOL CheckValues() override;
};
class CEthernetSettings_SMTPUDP_Modifier3 : public CEthernetModifier {
public:
    CEthernetSettings_SMTPUDP_Modifier3();
};

// ---- pages ------------------------------------------------------------------------------

// One network table as a page lists and edits it.
struct EthernetTable {
    UINT listId;
    const char* table;
    // Columns listed after Description, with their headings (string id, or a fixed
    // text when the id is 0) and widths; Description's heading and width come first.
    struct Column {
        const char* name;
        UINT heading;
        const char* fixedHeading;
        int width;
        enum Shown { AS_STORED, CONVERTED, REPLY_MODE, AUTHENTICATION, MASKED } shown;
    };
    std::vector<Column> columns;
    // The columns the edit dialog changes, in the order of its fields; a column
    // whose name is also listed keeps that name here.
    struct Edit {
        const char* name;
        enum Stored { TEXT, PRINTER_TEXT, NUMBER } stored;
    };
    std::vector<Edit> edits;
};

// A page of the Ethernet settings window: lists of network tables, its own connection
// while it is the active page, and the changed flag the window reads on closing.
class CEthernetPage : public CPropertyPage {
    DECLARE_DYNAMIC(CEthernetPage)
public:
    CEthernetPage(UINT nIDTemplate, std::vector<EthernetTable> tables, BOOL bSwallowEnter);
    ~CEthernetPage() override;

    // What the window was started on (the database path and the edition).
    void SetToolStart(const CToolStart* pStart) { m_pStart = pStart; }
    // Closes the page's connection.
    void CloseConnection() { m_db.close(); }

    int m_bChanged = 0;
    CProductTargetFunctions m_functions;
    CppSQLite3DB m_db;

    // The list of table `i`.
    CListCtrl& List(size_t i) { return *m_lists.at(i); }
    // Edits the first selected row of table `i`'s list.
    void ModifyTable(size_t i);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Whether the table's list is shown (an optional table that the file lacks is not).
    virtual BOOL IsTableShown(size_t) { return TRUE; }
    // The edit dialog of table `i`.
    virtual std::unique_ptr<CEthernetModifier> MakeModifier(size_t i) = 0;

    // Fills the page's lists on activation: each table's in turn.
    virtual void FillLists();
    // Shows table `i`'s list filled from its table, or hides it emptied when the table is
    // not shown.
    void FillTable(size_t i);
    void FillList(size_t i);
    BOOL IsRowVisible(LPCTSTR applicability, LPCTSTR taxation);
    void ShowDatabaseError(const CppSQLite3Exception& e);

    std::vector<EthernetTable> m_tables;
    std::vector<std::unique_ptr<CListCtrl>> m_lists;
    // Per list, the stored Description of each row (by item data).
    std::vector<std::vector<CString>> m_descriptions;
    BOOL m_bSwallowEnter;
    const CToolStart* m_pStart = nullptr;
};

class CEthernetSettings_Email : public CEthernetPage {
public:
    CEthernetSettings_Email();
    void ModifySelected() { ModifyTable(0); }

protected:
    std::unique_ptr<CEthernetModifier> MakeModifier(size_t) override;
};

class CEthernetSettings_NetAddress : public CEthernetPage {
public:
    CEthernetSettings_NetAddress();
    void ModifySelected() { ModifyTable(0); }

protected:
    std::unique_ptr<CEthernetModifier> MakeModifier(size_t) override;
};

class CEthernetSettings_Ftp : public CEthernetPage {
public:
    CEthernetSettings_Ftp();
    void ModifySelected() { ModifyTable(0); }

protected:
    std::unique_ptr<CEthernetModifier> MakeModifier(size_t) override;
};

class CEthernetSettings_Registration : public CEthernetPage {
public:
    CEthernetSettings_Registration();
    void ModifySelected() { ModifyTable(0); }

protected:
    std::unique_ptr<CEthernetModifier> MakeModifier(size_t) override;
};

class CEthernetSettings_Tcp : public CEthernetPage {
public:
    CEthernetSettings_Tcp();
    void ModifySelected() { ModifyTable(0); }

protected:
    std::unique_ptr<CEthernetModifier> MakeModifier(size_t) override;
};

// The SMTP server, UDP client, UDP server and (when the file has it) secure SMTP
// server lists; "Modify Setting" edits the list clicked last.
class CEthernetSettings_SMTPUDP : public CEthernetPage {
public:
    CEthernetSettings_SMTPUDP();

    // -1 before any click, else 0 SMTP, 1 UDP client, 2 UDP server, 3 secure SMTP.
    int m_nActiveList = -1;

    void ModifySmtpServer() { ModifyTable(0); }
    void ModifyUdpClient() { ModifyTable(1); }
    void ModifyUdpServer() { ModifyTable(2); }
    void ModifySmtpsServer() { ModifyTable(3); }

    // The lists, each from its table (the secure SMTP list only when the file has it).
    void FillSmtpServerList() { FillTable(0); }
    void FillUdpClientList() { FillTable(1); }
    void FillUdpServerList() { FillTable(2); }
    void FillSmtpsServerList() { FillTable(3); }

protected:
    BOOL IsTableShown(size_t i) override;
    std::unique_ptr<CEthernetModifier> MakeModifier(size_t i) override;
    void FillLists() override
    {
        FillSmtpServerList();
        FillUdpClientList();
        FillUdpServerList();
        FillSmtpsServerList();
    }

    // A click makes its list the one "Modify Setting" edits; a double click edits the
    // list's selected row.
    afx_msg void OnClickSmtpServerList(NMHDR*, LRESULT* pResult) { Activate(0, pResult); }
    afx_msg void OnClickUdpClientList(NMHDR*, LRESULT* pResult) { Activate(1, pResult); }
    afx_msg void OnClickUdpServerList(NMHDR*, LRESULT* pResult) { Activate(2, pResult); }
    afx_msg void OnClickSmtpsServerList(NMHDR*, LRESULT* pResult) { Activate(3, pResult); }
    afx_msg void OnDblclkSmtpServerList(NMHDR*, LRESULT* pResult) { ModifySmtpServer(); *pResult = 0; }
    afx_msg void OnDblclkUdpClientList(NMHDR*, LRESULT* pResult) { ModifyUdpClient(); *pResult = 0; }
    afx_msg void OnDblclkUdpServerList(NMHDR*, LRESULT* pResult) { ModifyUdpServer(); *pResult = 0; }
    afx_msg void OnDblclkSmtpsServerList(NMHDR*, LRESULT* pResult) { ModifySmtpsServer(); *pResult = 0; }
    DECLARE_MESSAGE_MAP()

private:
    void Activate(int list, LRESULT* pResult)
    {
        m_nActiveList = list;
        *pResult = 0;
    }
};
