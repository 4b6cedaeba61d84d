/*
 * The designer's about box. OnInitDialog reads the program's file version, puts it in the heading
 * with a title font, and gives the two link controls their address, colours and an underlined
 * font. OnPaint draws a white page, a purple frame and two masked bitmaps. OnCtlColor gives every
 * control purple text on white. Both fonts are members, because a control keeps using the font it
 * was given after the call returns.
 */
#include "stdafx.h"

#include "AboutDlg.h"
#include "AboutBox.h"
#include "MaskedBitmap.h"

namespace {

const COLORREF kPurple = RGB(156, 60, 156);

} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(CAboutDlg::IDD, nullptr)
{
    // Both LOGFONTs start zeroed, so no field holds an indeterminate value before SetAboutFont
    // fills them.
    std::memset(&m_lfTitle, 0, sizeof m_lfTitle);
    std::memset(&m_lfLink, 0, sizeof m_lfLink);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_MAIL, m_linkMail);
    DDX_Control(pDX, IDC_ABOUT_WEB, m_linkWeb);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    const CString version = FormatAboutVersion(ReadProgramFileVersion(m_version));

    SetAboutFont(m_lfTitle, FALSE);
    m_fontTitle.CreateFontIndirect(&m_lfTitle);
    SetAboutFont(m_lfLink, TRUE);
    // The link font is built like the title font but with the TRUE flag, and it is also
    // underlined.
    m_lfLink.lfUnderline = TRUE;
    m_fontLink.CreateFontIndirect(&m_lfLink);

    CString line;
    line.Format("Plankor ver. %s", (LPCTSTR)version);
    GetDlgItem(IDC_ABOUT_VERSION)->SetFont(&m_fontTitle, TRUE);
    GetDlgItem(IDC_ABOUT_VERSION)->SetWindowText(line);
    GetDlgItem(IDC_ABOUT_COMPANY)->SetFont(&m_fontTitle, TRUE);

    struct {
        CMyHyperLink& link;
        const char* url;
    } links[] = {{m_linkMail, PLANKOR_ABOUT_MAIL_URL}, {m_linkWeb, PLANKOR_ABOUT_WEB_URL}};
    // The two links differ only in their address; colours and font are shared.
    for (auto& l : links) {
        l.link.SetURL(l.url);
        l.link.SetLinkColour(kPurple);
        l.link.SetVisitedColour(RGB(0, 0, 255));
        l.link.SetFont(&m_fontLink, TRUE);
    }
    return TRUE;
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The frame runs from 11 to 400 across and from 30 to 224 down, drawn with a 2-pixel pen. The
    // old pen is put back before the local pen is destroyed.
    dc.FillSolidRect(&client, RGB(255, 255, 255));

    CPen pen(PS_SOLID, 2, kPurple);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.MoveTo(11, 30);
    dc.LineTo(400, 30);
    dc.LineTo(400, 224);
    dc.LineTo(11, 224);
    dc.LineTo(11, 30);
    dc.SelectObject(oldPen);

    const struct {
        UINT id;
        int x, y;
    } pictures[] = {{IDB_ABOUT_BANNER, 145, 40}, {IDB_ABOUT_PICTURE, 15, 35}};
    for (const auto& p : pictures) {
        CMaskedBitmap bitmap;
        // A bitmap that fails to load is skipped, and the rest still paints.
        if (bitmap.LoadBitmap(p.id))
            bitmap.Draw(&dc, p.x, p.y);
    }
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base class brush is returned; only the text colour and background change, for every
    // control.
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetTextColor(kPurple);
    pDC->SetBkColor(RGB(255, 255, 255));
    return brush;
}
