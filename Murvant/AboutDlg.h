// The viewer's About box: its version read from its own version block, the maker, and two
// links, on a white page with a frame and two pictures.
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "AboutBox.h"

class CAboutDlg : public CAboutBox {
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg();
};
