#include "stdafx.h"
#include "AboutDlg.h"

// The version is read from the characters' places of the file version text.
CAboutDlg::CAboutDlg()
    : CAboutBox(IDD_ABOUTBOX, StandardAboutLook({IDC_ABOUT_VERSION, IDC_ABOUT_COMPANY, IDC_ABOUT_MAIL, IDC_ABOUT_WEB},
                                                IDB_ABOUT_BANNER, IDB_ABOUT_PICTURE, "mailto:support@vornel.example",
                                                "https://www.vornel.example/", 368, "Murvant", AboutVersionByPosition))
{
}
