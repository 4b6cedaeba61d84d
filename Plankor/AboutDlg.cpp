#include "stdafx.h"

#include "AboutDlg.h"

namespace {

// The set's look, but every text of the box purple, and links underlined that turn blue
// once used (no tip).
AboutBoxLook PlankorLook()
{
    AboutBoxLook look = StandardAboutLook({IDC_ABOUT_VERSION, IDC_ABOUT_COMPANY, IDC_ABOUT_MAIL, IDC_ABOUT_WEB},
                                          IDB_ABOUT_BANNER, IDB_ABOUT_PICTURE, "mailto:info@vornel.example",
                                          "https://www.vornel.example/", 400, "Plankor", FormatAboutVersion);
    look.purpleIds.clear();
    look.underlinedLinks = true;
    look.hoverLinks = false;
    return look;
}

} // namespace

CAboutDlg::CAboutDlg() : CAboutBox(CAboutDlg::IDD, PlankorLook()) {}
