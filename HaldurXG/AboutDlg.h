// The About box: the program's name and file version, the maker's line and two
// links (web and mail), on a white page with a frame and two pictures.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "AboutBox.h"

// The About box's link targets.
#define HALDUR_ABOUT_WEB_URL "https://www.vornel.example/"
#define HALDUR_ABOUT_MAIL_URL "mailto:info@vornel.example"

class CAboutDlg : public CAboutBox {
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg();
};
