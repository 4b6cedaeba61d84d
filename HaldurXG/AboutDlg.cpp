/*
 * Builds the About box by handing its base class the dialog template and a standard look made of
 * the text controls, two bitmaps, both link targets, the title and a version formatter.
 */
#include "stdafx.h"
#include "AboutDlg.h"

CAboutDlg::CAboutDlg()
    : CAboutBox(CAboutDlg::IDD,
                StandardAboutLook({IDC_ABOUT_VERSION, IDC_ABOUT_COMPANY, IDC_ABOUT_MAIL, IDC_ABOUT_WEB},
                                  IDB_ABOUT_BANNER, IDB_ABOUT_PICTURE, HALDUR_ABOUT_MAIL_URL, HALDUR_ABOUT_WEB_URL,
                                  350, "HaldurXG", FormatAboutVersion))
{
}
