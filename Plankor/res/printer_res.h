// Symbolic ids of the keyboard designer's options, printer transfer and print windows.
#pragma once

// Dialogs
#define IDD_OPTIONS                     162
// Dialog template ids must not repeat those of other dialogs, such as IDD_ABOUTBOX or the print
// dialogs.
#define IDD_SELECT_PRINTER              168

// Icons of the shaded check boxes: cleared and pressed
#define IDI_CHECK_PRESSED               187
// The shaded check boxes' two icons take consecutive ids, 187 for pressed and 188 for cleared.
#define IDI_CHECK_CLEARED               188

// Controls of the options dialog
#define IDC_SHOW_KEYBOARD_IMAGE         1034
// Control ids only need to be distinct within the dialog that holds them, so these may repeat ids
// used by controls of other dialogs.
#define IDC_MULTIPLE_WRITING            1035
#define IDC_AUTO_SAVE                   1036
#define IDC_AUTO_SAVE_SPIN              1038
#define IDC_AUTO_SAVE_LABEL             1039
#define IDC_AUTO_SAVE_MINUTES_LABEL     1040
#define IDC_AUTO_SAVE_MINUTES           1041
// The printer-database controls run from 1070 to 1079, with gaps at 1073.
#define IDC_USE_PRINTER_DATABASE        1070
#define IDC_DATABASE_ON_DISK            1071
#define IDC_DATABASE_ON_PRINTER         1072
#define IDC_DATABASE_NAME_LABEL         1074
#define IDC_DATABASE_NAME               1075
#define IDC_KEY_COLOR                   1076
#define IDC_KEY_IMAGE                   1077
#define IDC_INSERT_PASSWORD             1078
#define IDC_MODIFY_PASSWORD             1079
#define IDC_KEY_PREVIEW_LABEL           1088
#define IDC_KEY_PREVIEW                 1103

// Controls of the printer selection
#define IDC_PRINTER_TYPE                1122
// IDC_USB and IDC_ETHERNET are consecutive ids, 1123 and 1124, between the search and type
// controls of the printer selection.
#define IDC_USB                         1123
#define IDC_ETHERNET                    1124
#define IDC_USB_SEARCH                  1125
#define IDC_PRINTER_LIST                1126
#define IDC_LAN_SEARCH                  1127
#define IDC_INTERFACE_LABEL             1128
#define IDC_INTERFACE                   1129
#define IDC_PRINTER_TYPE_LABEL          1130
// IDC_DRIVE and IDC_INCLUDE_PROJECT lie outside the printer selection's run from 1122 to 1130; the
// numbers carry no order.
#define IDC_DRIVE                       1062
#define IDC_INCLUDE_PROJECT             1143

// Strings
#define IDS_PROJECT_NOT_SAVED           111
// These string ids share the string table with the other resource headers' IDS_ ids, and none of
// the shown values repeat.
#define IDS_DELETE_PRINTER_KEYS         124
#define IDS_DATABASE_FILTER             126
#define IDS_NOT_VALID_DATABASE          129
#define IDS_SEARCH_FAILED               179
#define IDS_NO_PRINTER                  180
#define IDS_NO_DATABASE_FOLDER          181
#define IDS_PRINTER_FILE_FAILED         182
#define IDS_RENAME_FAILED               183
#define IDS_SAVED_ON_PRINTER            184
#define IDS_PROJECT_TAKES_TIME          195
