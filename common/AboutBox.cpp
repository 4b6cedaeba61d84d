/*
 * An About dialog whose look comes from an AboutBoxLook. OnInitDialog builds the title and link
 * fonts once and sets up both hyperlinks. OnPaint draws a white ground, a purple frame with extra
 * lines, and then the masked bitmaps, while OnCtlColor makes chosen controls purple text on white.
 * The version line is written only when the look carries a formatter, which gets the program's
 * FileVersion as read by ReadProgramFileVersion. FormatAboutVersion and AboutVersionByPosition are
 * two such formatters.
 */
#include "AboutBox.h"

#include "MaskedBitmap.h"

#include <algorithm>
#include <cstring>

namespace {

const COLORREF kPurple = RGB(156, 60, 156);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);

} // namespace

BEGIN_MESSAGE_MAP(CAboutBox, CDialog)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

AboutBoxLook StandardAboutLook(const AboutBoxControls& ids, UINT banner, UINT picture, const char* mailUrl,
                               const char* webUrl, int frameRight, const char* programName,
                               CString (*formatVersion)(const char*))
{
    // The fields are given by position, so this list must follow the order AboutBoxLook declares;
    // the two bitmaps land at (145,40) and (15,35).
    return AboutBoxLook{ids.version,
                        ids.company,
                        ids.mail,
                        ids.web,
                        mailUrl,
                        webUrl,
                        {ids.version, ids.company},
                        frameRight,
                        224,
                        {},
                        {{banner, 145, 40}, {picture, 15, 35}},
                        false,
                        true,
                        programName,
                        formatVersion};
}

CAboutBox::CAboutBox(UINT idd, const AboutBoxLook& look) : CDialog(idd, nullptr), m_look(look)
{
    // Both LOGFONTs start zeroed, and SetAboutFont fills them in OnInitDialog before any font is
    // made.
    std::memset(&m_lfTitle, 0, sizeof m_lfTitle);
    std::memset(&m_lfLink, 0, sizeof m_lfLink);
}

CAboutBox::~CAboutBox() = default;

void CAboutBox::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Subclassing the link controls here lets CMyHyperLink handle them, and it must happen before
    // OnInitDialog configures them.
    DDX_Control(pDX, m_look.mailId, m_linkMail);
    DDX_Control(pDX, m_look.webId, m_linkWeb);
}

BOOL CAboutBox::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the link members used below.
    CDialog::OnInitDialog();

    SetAboutFont(m_lfTitle, FALSE);
    m_fontTitle.CreateFontIndirect(&m_lfTitle);
    SetAboutFont(m_lfLink, TRUE);
    m_lfLink.lfUnderline = m_look.underlinedLinks ? TRUE : FALSE;
    m_fontLink.CreateFontIndirect(&m_lfLink);

    GetDlgItem(m_look.versionId)->SetFont(&m_fontTitle, TRUE);
    GetDlgItem(m_look.companyId)->SetFont(&m_fontTitle, TRUE);

    // A struct of references lets both links share one setup loop.
    struct {
        CMyHyperLink& link;
        const char* url;
    } links[] = {{m_linkMail, m_look.mailUrl}, {m_linkWeb, m_look.webUrl}};
    for (auto& l : links) {
        l.link.SetURL(l.url);
        l.link.SetLinkColour(kPurple);
        // Hover links get a blue hover colour and a tooltip; other links turn blue only once
        // visited.
        if (m_look.hoverLinks)
            l.link.SetHoverColour(kBlue);
        else
            l.link.SetVisitedColour(kBlue);
        // The box's own font replaces the underlined one the link made.
        l.link.SetFont(&m_fontLink, TRUE);
        if (m_look.hoverLinks)
            l.link.EnableTooltip(TRUE);
    }
    // With no formatter, the version control keeps the text the dialog template gave it.
    if (m_look.formatVersion)
        SetVersionLine(CString(m_look.programName) + " ver. " + m_look.formatVersion(ProgramFileVersion()));
    return TRUE;
}

CString CAboutBox::ProgramFileVersion()
{
    return ReadProgramFileVersion(m_version);
}

void CAboutBox::SetVersionLine(const CString& text)
{
    GetDlgItem(m_look.versionId)->SetWindowText(text);
}

void CAboutBox::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The ground is filled first so that the frame and lines are drawn over it.
    dc.FillSolidRect(&client, kWhite);

    CPen pen(PS_SOLID, 2, kPurple);
    CPen* oldPen = dc.SelectObject(&pen);
    // The frame is a rectangle from (11,30) to (frameRight, frameBottom), closed by returning to
    // its start.
    dc.MoveTo(11, 30);
    dc.LineTo(m_look.frameRight, 30);
    dc.LineTo(m_look.frameRight, m_look.frameBottom);
    dc.LineTo(11, m_look.frameBottom);
    dc.LineTo(11, 30);
    for (const AboutBoxLook::Line& line : m_look.lines) {
        dc.MoveTo(line.from.x, line.from.y);
        dc.LineTo(line.to.x, line.to.y);
    }
    // The old pen is put back before the local pen is destroyed at the end of the scope.
    dc.SelectObject(oldPen);

    for (const AboutBoxLook::Picture& p : m_look.pictures) {
        CMaskedBitmap bitmap;
        // A bitmap that fails to load is skipped without notice.
        if (bitmap.LoadBitmap(p.bitmap))
            bitmap.Draw(&dc, p.x, p.y);
    }
}

HBRUSH CAboutBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    const UINT id = pWnd != nullptr ? (UINT)pWnd->GetDlgCtrlID() : 0;
    const std::vector<UINT>& ids = m_look.purpleIds;
    // An empty purpleIds list colours every control; otherwise only the listed ids are coloured.
    // The base brush is returned unchanged.
    if (ids.empty() || std::find(ids.begin(), ids.end(), id) != ids.end()) {
        pDC->SetTextColor(kPurple);
        pDC->SetBkColor(kWhite);
    }
    return brush;
}

void SetAboutFont(LOGFONT& lf, BOOL italic)
{
    std::memset(&lf, 0, sizeof lf);
    // A negative height asks GDI for a character height, not a cell height, of 15 logical units.
    lf.lfHeight = -15;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = (BYTE)italic;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "Arial");
}

CString ReadProgramFileVersion(CCFileVersion& reader)
{
    // The extra byte and the zero fill keep the path terminated even when GetModuleFileName
    // truncates it.
    char program[MAX_PATH + 1] = {};
    ::GetModuleFileName(nullptr, program, MAX_PATH);
    CString text;
    if (reader.Open(program))
        text = reader.QueryValue("FileVersion");
    // Close runs even when Open failed, and in that case the returned text stays empty.
    reader.Close();
    return text;
}

CString FormatAboutVersion(const char* fileVersion)
{
    // The numbers of the text, whatever separates them ("2, 0, 0, 0", "2.0.0.0").
    unsigned numbers[3] = {};
    int count = 0;
    // A null text counts as empty, and scanning stops after three numbers, so a fourth is ignored.
    for (const char* p = fileVersion ? fileVersion : ""; *p != 0 && count < 3;) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        unsigned long n = 0;
        while (*p >= '0' && *p <= '9') {
            // Digits stop accumulating once n reaches 100000, so "1234567" yields 123456 and
            // cannot overflow.
            if (n < 100000)
                n = n * 10 + (unsigned long)(*p - '0');
            ++p;
        }
        numbers[count++] = (unsigned)n;
    }
    CString version;
    // For "2, 0, 1, 5" the numbers are 2, 0 and 1, giving "2.01"; with fewer than three numbers
    // the result is empty.
    if (count == 3)
        version.Format("%u.%u%u", numbers[0], numbers[1], numbers[2]);
    return version;
}

CString AboutVersionByPosition(const char* fileVersion)
{
    CString version;
    // The text must be at least 7 characters long; for "2, 0, 1, 5" the characters at positions 0,
    // 3 and 6 are '2', '0' and '1', giving "2.01".
    if (fileVersion && std::strlen(fileVersion) > 6)
        version.Format("%c.%c%c", fileVersion[0], fileVersion[3], fileVersion[6]);
    return version;
}
