// Symbolic ids of the keyboard designer's main window commands and About box.
#pragma once

// Dialog, bitmap, control and string ids each belong to their own resource table, so a number here
// may repeat an id of another kind.
#define IDD_ABOUTBOX                    100

#define IDB_ABOUT_BANNER                195
#define IDB_ABOUT_PICTURE               196

#define IDC_ABOUT_VERSION               1091
#define IDC_ABOUT_COMPANY               1092
#define IDC_ABOUT_WEB                   1093
#define IDC_ABOUT_MAIL                  1094

// String table ids must differ from every other IDS_ id in the program's string table; the
// IDS_HELP_ ids run from 144 to 152.
#define IDS_DELETE_KEY_QUESTION         112
#define IDS_HELP_OUT_OF_RESOURCES       144
#define IDS_HELP_ACCESS_DENIED          145
#define IDS_HELP_ASSOC_INCOMPLETE       146
#define IDS_HELP_DLL_NOT_FOUND          147
#define IDS_HELP_FILE_NOT_FOUND         148
#define IDS_HELP_NO_ASSOC               149
#define IDS_HELP_OUT_OF_MEMORY          150
#define IDS_HELP_PATH_NOT_FOUND         151
#define IDS_HELP_GENERIC_ERROR          152
#define IDS_ERROR                       153
