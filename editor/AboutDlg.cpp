/*
 * The About box's page: a white background with a purple frame, two masked pictures, purple title
 * lines and two links. The constructor zeroes both LOGFONTs. OnInitDialog fills them through
 * SetAboutFont, creates the fonts and hands them to the controls. The fonts are members because
 * the controls keep using them for the dialog's life. OnPaint draws the page and OnCtlColor gives
 * the two text lines their colours.
 */
#include "stdafx.h"
#include "AboutDlg.h"
#include "AboutBox.h"
#include "MaskedBitmap.h"

namespace {

const COLORREF kPurple = RGB(156, 60, 156);

// The pictures of the page: resource, top-left corner in client pixels.
struct Picture {
    UINT bitmap;
    int x, y;
};
const Picture kPictures[] = {
    {IDB_ABOUT_BANNER, 145, 40},
    {IDB_ABOUT_PICTURE, 15, 35},
};

} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(CAboutDlg::IDD, nullptr)
{
    // Fields that SetAboutFont leaves alone stay zero, so they take the font mapper's defaults.
    std::memset(&m_lfTitle, 0, sizeof m_lfTitle);
    std::memset(&m_lfLink, 0, sizeof m_lfLink);
}

CAboutDlg::~CAboutDlg() {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_MAIL, m_linkMail);
    DDX_Control(pDX, IDC_ABOUT_WEB, m_linkWeb);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The program's file version is read into m_version and formatted for the title line.
    const CString version = FormatAboutVersion(ReadProgramFileVersion(m_version));

    SetAboutFont(m_lfTitle, FALSE);
    m_fontTitle.CreateFontIndirect(&m_lfTitle);
    SetAboutFont(m_lfLink, TRUE);
    m_fontLink.CreateFontIndirect(&m_lfLink);

    CWnd* title = GetDlgItem(IDC_ABOUT_VERSION);
    title->SetFont(&m_fontTitle, TRUE);
    CString line;
    line.Format("HaldurXG ver. %s", (LPCTSTR)version);
    title->SetWindowText(line);

    GetDlgItem(IDC_ABOUT_COMPANY)->SetFont(&m_fontTitle, TRUE);

    struct {
        CMyHyperLink& link;
        const char* url;
    } links[] = {{m_linkMail, HALDUR_ABOUT_MAIL_URL}, {m_linkWeb, HALDUR_ABOUT_WEB_URL}};
    for (auto& l : links) {
        l.link.SetURL(l.url);
        l.link.SetLinkColour(kPurple);
        l.link.SetHoverColour(RGB(0, 0, 255));
        // The About box's own font replaces the underlined one the link made.
        l.link.SetFont(&m_fontLink, TRUE);
        l.link.EnableTipText(TRUE);
    }
    return TRUE;
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);

    CRect window;
    GetWindowRect(&window);
    // The window size is at least the client area, so the whole page from 0,0 turns white.
    dc.FillSolidRect(0, 0, window.Width(), window.Height(), RGB(255, 255, 255));

    CPen pen(PS_SOLID, 2, kPurple);
    CPen* oldPen = dc.SelectObject(&pen);
    // A closed rectangle from (11,30) to (350,224), drawn with a 2-pixel pen.
    dc.MoveTo(11, 30);
    dc.LineTo(350, 30);
    dc.LineTo(350, 224);
    dc.LineTo(11, 224);
    dc.LineTo(11, 30);
    dc.SelectObject(oldPen);

    // A bitmap that fails to load is skipped; the banner is drawn before the picture.
    for (const Picture& p : kPictures) {
        CMaskedBitmap bitmap;
        if (bitmap.LoadBitmap(p.bitmap))
            bitmap.Draw(&dc, p.x, p.y);
    }
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    const int id = pWnd != nullptr ? pWnd->GetDlgCtrlID() : 0;
    // Only the version and company lines get purple on white; the brush stays the base class's.
    if (id == IDC_ABOUT_VERSION || id == IDC_ABOUT_COMPANY) {
        pDC->SetTextColor(kPurple);
        pDC->SetBkColor(RGB(255, 255, 255));
    }
    return brush;
}
