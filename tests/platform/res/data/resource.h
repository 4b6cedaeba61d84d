// Ids of the test resources.
#define IDD_MAIN                        100
#define IDD_ITALIAN_ONLY                101
#define IDB_LOGO                        200
#define IDI_APP                         201
#define IDR_DATA                        300
#define IDR_BLOB                        301
// String ids start at 1000, apart from the dialog (100s), image (200s), data (300s) and control
// (1100s) ranges.
#define IDS_HELLO                       1000
#define IDS_ONLY_IT                     1001
#define IDS_ONLY_EN                     1002
#define IDS_EXTRA                       1003
#define IDS_SHARED                      1004
#define IDC_NAME                        1100
#define IDC_KIND                        1101
#define IDC_LIST                        1102
#define IDC_PROGRESS                    1103
#define IDC_ACTIVE                      1104
#define IDC_OPTION                      1105
#define IDC_SPIN                        1106

#ifdef APSTUDIO_INVOKED
#ifndef APSTUDIO_READONLY_SYMBOLS
// Seen only when APSTUDIO_INVOKED is defined and APSTUDIO_READONLY_SYMBOLS is not, so ordinary
// builds never see it.
#define _APS_NEXT_RESOURCE_VALUE        102
#endif
#endif
