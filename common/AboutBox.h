// The programs' About boxes: a white page with a purple frame and pictures, the program's
// name and version, the maker's line and two links (mail and web). CAboutBox is the box;
// each program's CAboutDlg gives it its look (AboutBoxLook) and writes its own texts.
#pragma once

#include "vafx.h"
#include "FileVersion.h"
#include "MyHyperLink.h"

#include <vector>

// One program's About box: the controls it binds, what its page shows and how its links
// behave. The control ids are the program's own (its resource.h).
struct AboutBoxLook {
    struct Picture {
        UINT bitmap;
        int x, y;  // top-left corner, client pixels
    };
    struct Line {
        POINT from, to;
    };

    UINT versionId;  // the version line: title font, purple
    UINT companyId;  // the maker's line: title font, purple
    UINT mailId;
    UINT webId;
    const char* mailUrl;
    const char* webUrl;
    // The controls whose text is purple on white; empty: every control of the box.
    std::vector<UINT> purpleIds;
    // The frame, 2 pixels wide, from (11, 30) to the corner (right, bottom), and any
    // further purple lines.
    int frameRight, frameBottom;
    std::vector<Line> lines;
    std::vector<Picture> pictures;
    // The links' own font is underlined.
    bool underlinedLinks;
    // TRUE: blue under the mouse, with the address as tip; FALSE: blue once visited.
    bool hoverLinks;
    // The version line: the program's name, " ver. " and the version its file version text
    // gives by `formatVersion`; none (the box writes its own line) without formatVersion.
    const char* programName;
    CString (*formatVersion)(const char* fileVersion);
};

// The controls every About box binds (the program's own ids).
struct AboutBoxControls {
    UINT version, company, mail, web;
};

// The look of most of the set's boxes: frame from (11, 30) to (frameRight, 224), the banner
// at (145, 40) and the picture at (15, 35), the version and maker's lines purple, links in
// the italic title font that turn blue under the mouse and show their address as tip.
AboutBoxLook StandardAboutLook(const AboutBoxControls& ids, UINT banner, UINT picture, const char* mailUrl,
                               const char* webUrl, int frameRight, const char* programName,
                               CString (*formatVersion)(const char*));

class CAboutBox : public CDialog {
public:
    CAboutBox(UINT idd, const AboutBoxLook& look);
    ~CAboutBox() override;

    CMyHyperLink m_linkMail;
    CMyHyperLink m_linkWeb;
    LOGFONT m_lfTitle;
    CFont m_fontTitle;
    LOGFONT m_lfLink;
    CFont m_fontLink;
    CCFileVersion m_version;

protected:
    // Binds the two links.
    void DoDataExchange(CDataExchange* pDX) override;
    // The fonts, the version line, the maker's line and the links.
    BOOL OnInitDialog() override;

    // The "FileVersion" text of the running program's version block.
    CString ProgramFileVersion();
    // Shows `text` on the version line.
    void SetVersionLine(const CString& text);

    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    AboutBoxLook m_look;
};

// The About boxes' text: Arial, 15 pixels high, bold, italic when asked.
void SetAboutFont(LOGFONT& lf, BOOL italic);

// The "FileVersion" text of the running program's own version block, read with `reader`
// (left closed); empty when there is none.
CString ReadProgramFileVersion(CCFileVersion& reader);

// The version an About box shows after the program's name: from a file version text
// such as "2, 0, 0, 0", the major number, a point, then the minor and build numbers
// ("2.00"; "10, 1, 0, 0" gives "10.10"); empty when the text holds fewer than three
// numbers.
CString FormatAboutVersion(const char* fileVersion);

// The same by the characters' places: "%c.%c%c" of characters 0, 3 and 6 ("1, 0, 5, 0"
// gives "1.05"); empty when the text is shorter than 7 characters.
CString AboutVersionByPosition(const char* fileVersion);
