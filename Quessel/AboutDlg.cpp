/*
 * Fills the launcher's about box on top of CAboutBox, which receives the fixed look in kLook.
 * DoDataExchange binds the four program lines and the code line to members. OnInitDialog, after
 * the base set-up, writes each program's version read from its key under HKEY_CURRENT_USER and
 * hides the line of any program without a key. It then sets the software code and the launcher's
 * own version line.
 */
#include "stdafx.h"
#include "AboutDlg.h"

namespace {

const AboutBoxLook kLook = {
    IDC_ABOUT_VERSION, IDC_ABOUT_COMPANY, IDC_ABOUT_MAIL, IDC_ABOUT_WEB,
    "mailto:" QUESSEL_SUPPORT_MAIL, QUESSEL_WEB_ADDRESS,
    {IDC_ABOUT_VERSION, IDC_ABOUT_COMPANY, IDC_ABOUT_HALDURXG, IDC_ABOUT_MURVANT, IDC_ABOUT_PLANKOR,
     IDC_ABOUT_GRAVIK, IDC_ABOUT_SCODE},
    400, 300, {{{136, 177}, {400, 177}}},
    {{IDB_ABOUT_TOP, 109, 40}, {IDB_ABOUT_SIDE, 15, 111}},
    false, true,
    nullptr, nullptr,  // its own version line (below)
};

}  // namespace

CAboutDlg::CAboutDlg() : CAboutBox(IDD_ABOUTBOX, kLook) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CAboutBox::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_MURVANT, m_verMurvant);
    DDX_Control(pDX, IDC_ABOUT_HALDURXG, m_verHaldurXG);
    DDX_Control(pDX, IDC_ABOUT_PLANKOR, m_verPlankor);
    DDX_Control(pDX, IDC_ABOUT_GRAVIK, m_verGravik);
    DDX_Control(pDX, IDC_ABOUT_SCODE, m_softwareCode);
}

BOOL CAboutDlg::OnInitDialog()
{
    CAboutBox::OnInitDialog();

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
        l.control.SetFont(&m_fontTitle, TRUE);
        HKEY key = nullptr;
        CString path = CString("SOFTWARE\\Vornel\\Quessel\\") + l.word;
        // The key is opened with create and set rights as well as read; when that open fails for
        // any reason the program counts as absent and its line is hidden rather than left empty.
        if (::RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
            l.control.ShowWindow(SW_HIDE);
            continue;
        }
        char value[1024] = {0};
        // One byte less than the buffer is offered, so the zeroed last byte stays a terminator
        // even when the stored text has none: at most 1023 bytes arrive.
        DWORD type = 0, size = sizeof(value) - 1;
        // A missing value, or one that is not REG_SZ, leaves the label shown with no version after
        // it.
        if (::RegQueryValueEx(key, "Program ver", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            value[0] = '\0';
        ::RegCloseKey(key);
        CString label;
        label.LoadString(l.label);
        l.control.SetWindowText(label + value + "          ");
    }
    m_softwareCode.SetWindowText("S Code: " QUESSEL_SOFTWARE_CODE);
    m_softwareCode.SetFont(&m_fontTitle, TRUE);

    // The launcher's own version.
    CString heading;
    heading.Format("Menù                               ver. %s          ",
                   (const char*)AboutVersionByPosition(ProgramFileVersion()));
    // The version line goes through SetVersionLine because kLook leaves that slot null.
    SetVersionLine(heading);
    return TRUE;
}
