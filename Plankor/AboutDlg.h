// The keyboard designer's About box: its name and file version, the maker's line and two
// links (web and mail), on a white page with a frame and two pictures.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "commands_res.h"
#include "AboutBox.h"

class CAboutDlg : public CAboutBox {
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg();
};
