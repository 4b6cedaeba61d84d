/*
 * Lists the zeroing types from ProZeroingSequence that apply to the current model (and, from
 * database version 4, the edition), each with an on or off lamp, and lets the user switch the
 * selected rows. OnInitDialog opens a working copy of the database into m_db and fills the list. A
 * click copies a row's lamp into the Activate toggle. OnActivate writes that state to every
 * selected row by the Id kept as item data, then refills the list. m_db stays open until
 * ReleaseTool, which the destructor calls.
 */
#include "stdafx.h"
#include "ZeroingSequence.h"

#include "HaldurArm.h"
#include "PrinterExchange.h"

BEGIN_MESSAGE_MAP(CZeroingSequence, CToolWindow)
    ON_NOTIFY(NM_CLICK, IDC_ZEROING_LIST, &CZeroingSequence::OnClickList)
    ON_BN_CLICKED(IDC_ZEROING_ACTIVATE, &CZeroingSequence::OnActivate)
END_MESSAGE_MAP()

CZeroingSequence::CZeroingSequence(CWnd* pParent) : CToolWindow(IDD, TOOL_ZEROING)
{
    CreateTool(pParent);
}

CZeroingSequence::~CZeroingSequence() { ReleaseTool(); }

void CZeroingSequence::DoDataExchange(CDataExchange* pDX)
{
    CToolWindow::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnClose);
    DDX_Control(pDX, IDC_ZEROING_ACTIVATE, m_btnActivate);
    DDX_Control(pDX, IDC_ZEROING_LIST, m_list);
}

BOOL CZeroingSequence::OnInitDialog()
{
    CToolWindow::OnInitDialog();
    m_bModified = 0;
    m_btnClose.SetShade(1, 8, 10, 5, RGB(55, 55, 55));
    m_btnActivate.SetShade(1, 8, 10, 5, RGB(55, 55, 55));
    m_btnActivate.SetIcon(192, BS_RIGHT, 191);

    CString heading;
    heading.LoadString(IDS_ZEROING_TYPE);
    m_list.InsertColumn(0, heading, LVCFMT_LEFT, 200);
    // A strip of 16-pixel-wide images with magenta as the transparent colour; FillList uses image
    // 0 for off and 1 for on.
    m_images.Create(IDB_ZEROING_LAMPS, 16, 0, RGB(255, 0, 255));
    m_list.SetImageList(&m_images, LVSIL_SMALL);
    m_btnActivate.EnableWindow(FALSE);
    // If opening or reading fails, the error is shown and the dialog still opens with whatever
    // rows were already listed.
    try {
        OpenWorkingCopy(m_db, Start().strDatabasePath);
        FillList(FALSE);
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(e);
    }
    return TRUE;
}

BOOL CZeroingSequence::IsRowVisible(LPCTSTR applicability, LPCTSTR taxation)
{
    // Only databases from version 4 carry the Taxation mask, so older ones are filtered on
    // applicability alone.
    if (Start().nDbVersion >= 4) {
        const CString bits = CProductTargetFunctions::MaskBitText(taxation);
        if (!CProductTargetFunctions::IsMaskBitSet(bits, Start().nEdition))
            return FALSE;
    }
    return m_functions.IsModelApplicable(CProductTargetFunctions::MaskBitText(applicability));
}

void CZeroingSequence::FillList(BOOL bReselect)
{
    m_list.DeleteAllItems();
    const bool taxation = Start().nDbVersion >= 4;
    // Rows arrive in descending Id and each is inserted at index 0, so Ids 3, 2, 1 end up shown as
    // 1, 2, 3.
    CppSQLite3Query q = m_db.execQuery(
        taxation ? "select Description, EnableZeroing, Applicability, Id, Taxation from ProZeroingSequence order by Id desc;"
                 : "select Description, EnableZeroing, Applicability, Id from ProZeroingSequence order by Id desc;");
    while (!q.eof()) {
        if (IsRowVisible(q.getStringField(2, ""), taxation ? q.getStringField(4, "") : nullptr)) {
            const int on = q.getIntField(1, 0) ? 1 : 0;
            const int row = m_list.InsertItem(0, m_functions.FromPrinterCharset(q.getStringField(0, "")), on);
            m_list.SetItemData(row, (DWORD_PTR)q.getInt64Field(3, 0));
        }
        q.nextRow();
    }
    q.finalize();
    // m_nLastClicked is a list position, not an Id, so it is checked against the refilled list's
    // size before reselecting.
    if (bReselect && m_nLastClicked >= 0 && m_nLastClicked < m_list.GetItemCount()) {
        m_list.SetItemState(m_nLastClicked, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(m_nLastClicked, FALSE);
    }
}

void CZeroingSequence::OnClickList(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_btnActivate.EnableWindow(TRUE);
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    while (pos) {
        const int row = m_list.GetNextSelectedItem(pos);
        LVITEM item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        m_list.GetItem(&item);
        // With several rows selected, the last one walked sets both the toggle and m_nLastClicked.
        m_btnActivate.SetCheck(item.iImage ? 1 : 0);
        m_nLastClicked = row;
    }
}

void CZeroingSequence::OnActivate()
{
    // One state goes to all selected rows: with the toggle checked and rows of Id 2 and 5
    // selected, both get EnableZeroing = 1.
    const int state = m_btnActivate.GetCheck() ? 1 : 0;
    int written = 0;
    try {
        POSITION pos = m_list.GetFirstSelectedItemPosition();
        while (pos) {
            const int row = m_list.GetNextSelectedItem(pos);
            CString sql;
            sql.Format("update ProZeroingSequence set EnableZeroing = %d where Id = %lld;", state,
                       (long long)m_list.GetItemData(row));
            m_db.execDML(sql);
            ++written;
        }
    } catch (const CppSQLite3Exception& e) {
        ShowDatabaseError(e);
    }
    if (written) {
        m_bModified = 1;
        m_wClosedParam = 1;
        try {
            FillList(TRUE);
        } catch (const CppSQLite3Exception& e) {
            ShowDatabaseError(e);
        }
    }
}

void CZeroingSequence::ReleaseTool()
{
    m_db.close();
}
