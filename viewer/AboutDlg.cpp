/*
 * Shows the About dialog. OnInitDialog lets the base class run DoDataExchange, which binds the two
 * link members to their controls, then fills in the version line and sets up the links with fonts
 * built by MakeFont. OnCtlColor colours the version and company texts purple on white. OnPaint
 * draws a white page, a purple frame and two masked bitmaps.
 */
#include "stdafx.h"
#include "AboutDlg.h"
#include "AboutBox.h"
#include "MaskedBitmap.h"

namespace {

const COLORREF kPurple = RGB(156, 60, 156);

void MakeFont(CFont& font, BOOL italic)
{
    LOGFONT lf;
    SetAboutFont(lf, italic);
    font.CreateFontIndirect(&lf);
}

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX, nullptr) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_WEB, m_linkWeb);
    DDX_Control(pDX, IDC_ABOUT_MAIL, m_linkMail);
}

BOOL CAboutDlg::OnInitDialog()
{
    // This must come first, because it runs DoDataExchange, which attaches the link members set up
    // below.
    CDialog::OnInitDialog();
    const CString fileVersion = ReadProgramFileVersion(m_version);

    // The fonts are members, not locals, because the controls keep using these font handles after
    // SetFont.
    MakeFont(m_fontText, FALSE);
    MakeFont(m_fontLink, TRUE);
    CString line;
    line.Format("Murvant ver. %s", (LPCTSTR)AboutVersionByPosition(fileVersion));
    GetDlgItem(IDC_ABOUT_VERSION)->SetFont(&m_fontText);
    SetDlgItemText(IDC_ABOUT_VERSION, line);
    GetDlgItem(IDC_ABOUT_COMPANY)->SetFont(&m_fontText);

    struct {
        CMyHyperLink& link;
        const char* url;
    } links[] = {{m_linkMail, MURVANT_ABOUT_MAIL_URL}, {m_linkWeb, MURVANT_ABOUT_WEB_URL}};
    for (auto& l : links) {
        l.link.SetURL(l.url);
        l.link.SetLinkColour(kPurple);
        l.link.SetHoverColour(RGB(0, 0, 255));
        l.link.SetFont(&m_fontLink, TRUE);
        l.link.EnableTipText(TRUE);
    }
    return TRUE;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // A null window gives id 0, which matches neither static, so only the base brush is returned.
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    if (id == IDC_ABOUT_VERSION || id == IDC_ABOUT_COMPANY) {
        pDC->SetTextColor(kPurple);
        pDC->SetBkColor(RGB(255, 255, 255));
    }
    return brush;
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect window;
    GetWindowRect(&window);
    dc.FillSolidRect(0, 0, window.Width(), window.Height(), RGB(255, 255, 255));
    CPen pen(PS_SOLID, 2, kPurple);
    CPen* oldPen = dc.SelectObject(&pen);
    // The last point repeats the first because Polyline does not close the shape on its own.
    const POINT frame[] = {{11, 30}, {368, 30}, {368, 224}, {11, 224}, {11, 30}};
    dc.Polyline(frame, 5);
    // The old pen is put back before the local pen is destroyed.
    dc.SelectObject(oldPen);
    const struct {
        UINT id;
        int x, y;
    } pictures[] = {{IDB_ABOUT_BANNER, 145, 40}, {IDB_ABOUT_PICTURE, 15, 35}};
    for (const auto& p : pictures) {
        CMaskedBitmap bitmap;
        // A bitmap that fails to load is skipped and nothing is drawn for it.
        if (bitmap.LoadBitmap(p.id)) bitmap.Draw(&dc, p.x, p.y);
    }
}
