// Symbolic ids of the launcher's resources.
#pragma once

#define IDD_ABOUTBOX                    100
#define IDS_ABOUTBOX                    101
// Resources are looked up by type as well as number, so 102 can name both this dialog and the
// string IDS_EXE_HALDURXG.
#define IDD_QUESSEL_DIALOG              102
#define IDS_EXE_HALDURXG                102
#define IDS_EXE_MURVANT                 103
#define IDS_EXE_PLANKOR                 104
#define IDS_ERROR_CAPTION               105
#define IDS_SHELL_OOM                   106
#define IDS_SHELL_ACCESSDENIED          107
#define IDS_SHELL_ASSOCINCOMPLETE       108
#define IDS_SHELL_DLLNOTFOUND           109
#define IDS_SHELL_FNF                   110
#define IDS_SHELL_NOASSOC               111
#define IDS_SHELL_NOMEMORY              112
#define IDS_SHELL_PNF                   113
#define IDS_SHELL_GENERIC               114
#define IDS_HELP_FILE                   116
// Descriptions for the text shown while the mouse is over each program's button.
#define IDS_DESC_HALDURXG               117
#define IDS_DESC_MURVANT                118
#define IDS_DESC_PLANKOR                119
#define IDS_DESC_HELP                   120
#define IDS_EXE_GRAVIK                  121
#define IDS_DESC_GRAVIK                 122
#define IDS_ABOUT_HALDURXG              123
#define IDS_ABOUT_MURVANT               124
#define IDS_ABOUT_PLANKOR               125
#define IDS_ABOUT_GRAVIK                126
#define IDS_BALLOON_TITLE               133
#define IDS_BALLOON_TEXT                134

// Image ids must stay distinct within each resource type; a number in a gap, such as 131, is not
// taken by any image listed here.
#define IDR_MAINFRAME                   128
#define IDB_PIC_HALDURXG                129
#define IDB_PIC_MURVANT                 130
#define IDB_PIC_PLANKOR                 135
#define IDB_BACKGROUND                  138
#define IDB_PIC_START                   139
#define IDB_ABOUT_TOP                   141
#define IDB_ABOUT_SIDE                  142
#define IDB_BTN_HALDURXG                145
#define IDB_BTN_MURVANT                 146
#define IDB_BTN_PLANKOR                 147
#define IDB_PIC_HELP                    148
#define IDB_BTN_HELP                    149
#define IDB_BTN_GRAVIK                  151
#define IDB_PIC_GRAVIK                  152

// Main window
#define IDC_BTN_MURVANT                 1000
#define IDC_BTN_HALDURXG                1001
#define IDC_PREVIEW                     1002
#define IDC_BTN_PLANKOR                 1003
#define IDC_BTN_HELP                    1004
#define IDC_BTN_GRAVIK                  1005
#define IDC_DESCRIPTION                 1008
#define IDC_GROUP                       1009
#define IDC_LABEL1                      1010
#define IDC_LABEL2                      1011
#define IDC_PREVIEW2                    1016
#define IDC_PREVIEW3                    1017

// About box
#define IDC_ABOUT_VERSION               1004
// 1005 is also IDC_BTN_GRAVIK, and 1011 is also IDC_LABEL2: control ids need only be unique within
// one dialog, so the about box reuses the main window's numbers.
#define IDC_ABOUT_COMPANY               1005
#define IDC_ABOUT_WEB                   1006
#define IDC_ABOUT_MAIL                  1007
#define IDC_ABOUT_HALDURXG              1011
#define IDC_ABOUT_MURVANT               1012
#define IDC_ABOUT_PLANKOR               1013
#define IDC_ABOUT_GRAVIK                1014
#define IDC_ABOUT_SCODE                 1018

// A system-menu command id: WM_SYSCOMMAND keeps its low four bits for the system, so this value
// leaves them zero and stays below 0xF000, where the system's own commands begin.
#define IDM_ABOUTBOX                    0x0010
