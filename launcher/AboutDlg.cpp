/*
 * The launcher's about box. OnInitDialog shows the launcher's own version, then one line per
 * program of the set, read from that program's registry key. A line is hidden when its key cannot
 * be opened. It also sets the software code, a heading font and a link font, and the two links.
 * OnCtlColor colours only the text lines; OnPaint draws the page, frame and pictures.
 */
#include "stdafx.h"
#include "AboutDlg.h"
#include "AboutBox.h"
#include "MaskedBitmap.h"
#include "Quessel.h"

namespace {
const COLORREF kPurple = RGB(156, 60, 156);
const COLORREF kBlue = RGB(0, 0, 255);
}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_MURVANT, m_verMurvant);
    DDX_Control(pDX, IDC_ABOUT_HALDURXG, m_verHaldurXG);
    DDX_Control(pDX, IDC_ABOUT_PLANKOR, m_verPlankor);
    DDX_Control(pDX, IDC_ABOUT_GRAVIK, m_verGravik);
    DDX_Control(pDX, IDC_ABOUT_SCODE, m_softwareCode);
    DDX_Control(pDX, IDC_ABOUT_MAIL, m_mail);
    DDX_Control(pDX, IDC_ABOUT_WEB, m_web);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The launcher's own version.
    CCFileVersion reader;
    const CString version = AboutVersionByPosition(ReadProgramFileVersion(reader));

    // One line per installed program of the set.
    struct Line {
        const char* word;
        UINT label;
        CStatic& control;
    } lines[] = {{"Murvant", IDS_ABOUT_MURVANT, m_verMurvant},
                 {"HaldurXG", IDS_ABOUT_HALDURXG, m_verHaldurXG},
                 {"Plankor", IDS_ABOUT_PLANKOR, m_verPlankor},
                 {"Gravik", IDS_ABOUT_GRAVIK, m_verGravik}};
    for (Line& l : lines) {
        HKEY key = nullptr;
        CString path = CString("SOFTWARE\\Vornel\\Quessel\\") + l.word;
        // The key is opened with create and set rights as well as read, so a key that can be read
        // but not opened with those rights hides its line too.
        if (::RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
            l.control.ShowWindow(SW_HIDE);
            continue;
        }
        // The size passed is one less than the zeroed buffer, so the last byte stays 0 even when
        // the stored string has no terminator.
        char value[1024] = {0};
        DWORD type = 0, size = sizeof(value) - 1;
        // A failed read or a non-string value leaves the version empty; the label is still shown.
        if (::RegQueryValueEx(key, "Program ver", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            value[0] = '\0';
        ::RegCloseKey(key);
        CString label;
        label.LoadString(l.label);
        l.control.SetWindowText(label + value + "          ");
    }
    m_softwareCode.SetWindowText("S Code: " QUESSEL_SOFTWARE_CODE);

    // One LOGFONT serves both fonts: the heading font is created before the second SetAboutFont
    // call overwrites it.
    LOGFONT lf;
    SetAboutFont(lf, FALSE);
    m_headingFont.CreateFontIndirect(&lf);
    SetAboutFont(lf, TRUE);
    m_linkFont.CreateFontIndirect(&lf);
    CString heading;
    heading.Format("Menù                               ver. %s          ", (const char*)version);
    GetDlgItem(IDC_ABOUT_VERSION)->SetFont(&m_headingFont);
    SetDlgItemText(IDC_ABOUT_VERSION, heading);
    // Each of these controls must exist in the dialog template, as GetDlgItem's result is used
    // without a check.
    for (UINT id : {IDC_ABOUT_COMPANY, IDC_ABOUT_HALDURXG, IDC_ABOUT_MURVANT, IDC_ABOUT_PLANKOR, IDC_ABOUT_SCODE,
                    IDC_ABOUT_GRAVIK})
        GetDlgItem(id)->SetFont(&m_headingFont, TRUE);

    m_mail.SetURL("mailto:" QUESSEL_SUPPORT_MAIL);
    m_web.SetURL(QUESSEL_WEB_ADDRESS);
    for (CMyHyperLink* link : {&m_mail, &m_web}) {
        link->SetLinkColour(kPurple);
        link->SetHoverColour(kBlue);
        link->SetFont(&m_linkFont);
        link->EnableTipText(TRUE);
    }
    return TRUE;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Only the text lines are coloured; the link controls keep their own colours.
    switch (pWnd->GetDlgCtrlID()) {
    case IDC_ABOUT_VERSION:
    case IDC_ABOUT_COMPANY:
    case IDC_ABOUT_HALDURXG:
    case IDC_ABOUT_MURVANT:
    case IDC_ABOUT_PLANKOR:
    case IDC_ABOUT_GRAVIK:
    case IDC_ABOUT_SCODE:
        pDC->SetTextColor(kPurple);
        pDC->SetBkColor(RGB(255, 255, 255));
        break;
    default: break;
    }
    return brush;
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The frame spans 11 to 400 across and 30 to 300 down. A dividing line runs at y = 177 from x
    // = 136.
    dc.FillSolidRect(0, 0, client.Width(), client.Height(), RGB(255, 255, 255));
    CPen pen;
    pen.CreatePen(PS_SOLID, 2, kPurple);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(11, 30);
    dc.LineTo(400, 30);
    dc.LineTo(400, 300);
    dc.LineTo(11, 300);
    dc.LineTo(11, 30);
    dc.MoveTo(136, 177);
    dc.LineTo(400, 177);
    dc.SelectObject(old);
    struct Picture {
        UINT id;
        int x, y;
    } pictures[] = {{IDB_ABOUT_TOP, 109, 40}, {IDB_ABOUT_SIDE, 15, 111}};
    for (Picture& p : pictures) {
        CMaskedBitmap bmp;
        // A bitmap that fails to load is skipped.
        if (bmp.LoadBitmap(p.id)) bmp.Draw(&dc, p.x, p.y);
    }
}
