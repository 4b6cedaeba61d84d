// Ids of the editor's tool windows (tools.rc).
#pragma once

// IDD_ values name dialog templates and IDC_ values name controls; a control id only has to be
// unique inside its own dialog, while each IDD_ value must differ from every other dialog
// template's.
#define IDD_OPTIONS                     160
#define IDD_OPTION_MODIFIER             161
#define IDD_OPTION_MODIFIER_NUMBER      225
#define IDD_LOGOS                       142
#define IDD_ZEROING_SEQUENCE            228
#define IDD_SCROLL_TEXT                 245

// Scroll message window
#define IDC_SCROLL_EDIT                 1191
#define IDC_SCROLL_LOAD_DEFAULT         1193
#define IDC_SCROLL_SAVE                 1194
#define IDC_SCROLL_LOAD_PRINTER         1195
#define IDC_SCROLL_GROUP                1196

// Zeroing sequence window
#define IDC_ZEROING_LIST                1155
#define IDC_ZEROING_ACTIVATE            1156

// Database options window and its two modify dialogs
#define IDC_OPTION_NAME                 1103
#define IDC_OPTION_CHOICES              1104
#define IDC_OPTION_LIST                 1105
#define IDC_OPTION_MODIFY               1106
#define IDC_OPTION_NUMBER               1152

// Logos window
#define IDC_LOGO_ADD                    1081
#define IDC_LOGO_PREVIEW                1083
#define IDC_LOGO_DELETE                 1084
#define IDC_LOGO_FOLDERS                1086
#define IDC_LOGO_FILES                  1088
// The three label ids let code reach the static texts through GetDlgItem; each IDC_ value must
// equal the id its control has in the dialog template, or GetDlgItem returns no window.
#define IDC_LOGO_FOLDERS_LABEL          1089
#define IDC_LOGO_FILES_LABEL            1090
#define IDC_LOGO_PREVIEW_LABEL          1091
