// Resource ids of the journal viewer Murvant.
#pragma once

#define IDR_MAINFRAME                   128
#define IDB_EMBLEM                      141

// Dialog templates. A number may also serve a string of the same value (102 here and below),
// because Windows finds a resource by its type and id together.
#define IDD_ABOUTBOX                    100
#define IDD_MURVANT_DIALOG              102
#define IDD_SELECT_DATES                158
#define IDD_SELECT_DATABASE             161

// Commands put on the window menu need the low four bits clear, because Windows uses those bits of
// WM_SYSCOMMAND for itself.
#define IDM_ABOUTBOX                    0x0010

// Strings
#define IDS_ABOUTBOX                    101
// String ids need only differ from other string ids, and this list is not in numeric order: 139
// comes after 143, and 129 comes near the end.
#define IDS_NOT_VALID_DATABASE          102
#define IDS_JOURNAL                     105
#define IDS_FISCAL_MEMORY               106
#define IDS_COL_TYPE                    107
#define IDS_COL_DATE                    108
#define IDS_COL_TIME                    109
#define IDS_COL_DAILY_TOTAL             110
#define IDS_COL_VALUE                   111
#define IDS_COL_ITEM                    112
#define IDS_NOT_SQLITE_DATABASE         113
#define IDS_COL_CLOSURE_NUMBER          114
#define IDS_COL_TICKET_NUMBER           115
#define IDS_COL_ITEM_NUMBER             116
#define IDS_COL_FISCAL_SEAL             117
#define IDS_TYPE_DAILY_CLOSURE          131
#define IDS_FISCAL_RESETS               132
#define IDS_DGFE_INITS                  133
#define IDS_COL_TYPOLOGY_PROGRESSIVE    134
#define IDS_EXPORT_FILTER               141
#define IDS_FILE_IN_USE                 143
#define IDS_FILE_IN_USE_ABORTED         160
#define IDS_TOO_MANY_FILES              139
#define IDS_CAPTION                     142
#define IDS_HELP_FILE                   145
// The number in each name is only part of the name. The ids run 146 to 153 in another order, with
// IDS_SHELL_ERROR_OTHER next at 154.
#define IDS_SHELL_ERROR_0               146
#define IDS_SHELL_ERROR_5               147
#define IDS_SHELL_ERROR_27              148
#define IDS_SHELL_ERROR_32              149
#define IDS_SHELL_ERROR_2               150
#define IDS_SHELL_ERROR_31              151
#define IDS_SHELL_ERROR_8               152
#define IDS_SHELL_ERROR_3               153
#define IDS_SHELL_ERROR_OTHER           154
// 129 lies below every other string id in this list, and no other string uses it.
#define IDS_ERROR_CAPTION               129
#define IDS_SENDING_STATUS              166
#define IDS_BOUND_NOT_NUMBER            180

// Controls of the main window
#define IDC_TABLES                      1000
// Control ids only have to differ among the controls of one dialog. Nothing in this list takes
// 1001 or 1002.
#define IDC_OPEN_DATABASE               1003
#define IDC_EXPORT_TABLE                1004
#define IDC_EXPORT_DATABASE             1006
#define IDC_TRANSLATION                 1007
#define IDC_ROWS                        1009
// The date range has two fields, one label for each, a group box and, at 1075, a search button.
// The amount and ticket ranges repeat this pattern.
#define IDC_DATE_FROM                   1013
#define IDC_DATE_TO                     1014
#define IDC_DATE_GROUP                  1016
#define IDC_DATE_FROM_LABEL             1017
#define IDC_DATE_TO_LABEL               1018
#define IDC_AMOUNT_FROM_LABEL           1022
#define IDC_AMOUNT_TO_LABEL             1023
#define IDC_AMOUNT_GROUP                1024
#define IDC_TICKET_FROM_LABEL           1026
#define IDC_TICKET_TO_LABEL             1027
#define IDC_TICKET_GROUP                1028
// The ticket range has one more field, with its own label.
#define IDC_TICKET_DAY                  1031
#define IDC_TICKET_DAY_LABEL            1032
#define IDC_PRINTER_LAYOUT              1033
#define IDC_STOP                        1036
#define IDC_LOAD_PROGRESS               1038
#define IDC_EXPORT_PROGRESS             1039
#define IDC_TABLES_LABEL                1045
#define IDC_NEXT_PAGE                   1046
#define IDC_PREVIOUS_PAGE               1047
#define IDC_PAGE_LABEL                  1049
#define IDC_HELP_BUTTON                 1054
#define IDC_SEND_DATABASE               1055
#define IDC_SEND_STATUS                 1072
// These search and range field ids come after the earlier ones with a gap, from 1075 to 1081, near
// the send controls.
#define IDC_DATE_SEARCH                 1075
#define IDC_AMOUNT_FROM                 1076
#define IDC_AMOUNT_TO                   1077
#define IDC_AMOUNT_SEARCH               1078
#define IDC_TICKET_FROM                 1079
#define IDC_TICKET_TO                   1080
#define IDC_TICKET_SEARCH               1081
// 1100 stands apart from the 1000 to 1081 range used by the other controls here.
#define IDC_ABOUT_VERSION               1100
