// Symbolic ids of the editor's resources, shared by HaldurXG.rc and the code.
#pragma once

// Dialogs
#define IDD_ABOUTBOX                    100
// Dialogs, strings, bitmaps and icons are separate resource types, so 102 can name both this
// dialog and IDS_ERROR. The system-menu command below, 0x0010, keeps its low four bits zero,
// because WM_SYSCOMMAND reserves them and handlers mask with 0xFFF0, and it stays below 0xF000,
// where the system's own commands begin.
#define IDD_HALDURARM_DIALOG            102

// System-menu command of the main window
#define IDM_ABOUTBOX                    0x0010

// Commands and buttons the framework also knows
#ifndef IDOK
#define IDOK                            1
#endif
#ifndef IDCANCEL
// The guards skip a define that framework headers already made; 1 and 2 are the Windows values a
// dialog sends for Enter and Escape, so they must not change.
#define IDCANCEL                        2
#endif
#ifndef IDC_STATIC
// Any number of static controls may carry -1, since none of them is ever looked up by id.
#define IDC_STATIC                      (-1)
#endif
#ifndef VS_VERSION_INFO
// The version resource is looked up under id 1.
#define VS_VERSION_INFO                 1
#endif
#ifndef ID_HELP
// 0xE146 is the value MFC uses for its help command, so routing to the framework's help handler
// keeps working.
#define ID_HELP                         0xE146
#endif

// Icons
#define IDR_MAINFRAME                   128
// Icon ids only need to differ among icons; their order does not matter, as IDI_ADD_LOGO at 193
// listed after 257 shows.
#define IDI_DELETE_ELEMENT              178
#define IDI_LOGOS                       184
#define IDI_SEARCH_ELEMENT              185
#define IDI_COPY_ELEMENT                186
#define IDI_MODIFY_ELEMENT              187
#define IDI_INSERT_ELEMENT              188
#define IDI_DATABASE_OPTIONS            189
#define IDI_REFRESH                     195
#define IDI_HELP                        200
#define IDI_NEW_DATABASE                213
#define IDI_MULTIPLE_ZEROINGS           230
#define IDI_ETHERNET_SETTINGS           235
#define IDI_SCROLL_TEXT                 256
#define IDI_SAVE_SCROLL_TEXT            257
#define IDI_ADD_LOGO                    193
#define IDI_DELETE_LOGO                 194

// Bitmaps
#define IDB_PRINTER_EMBLEM              148
// 229 is also IDS_CHARS42 and 230 also IDI_MULTIPLE_ZEROINGS, which is allowed because bitmaps,
// strings and icons are kept apart.
#define IDB_HEADER_CATEGORIES           154
#define IDB_HEADER_ELEMENTS             155
#define IDB_HEADER_VALUES               156
#define IDB_HEADER_TOOLS                157
#define IDB_ABOUT_BANNER                206
// The zeroing window cuts this bitmap into 16-pixel-wide images with magenta as transparent, image
// 0 for a row switched off and 1 for one switched on.
#define IDB_ZEROING_LAMPS               229
#define IDB_ABOUT_PICTURE               207

// Printer model pictures
#define IDB_MODEL_202                   202
// Each name carries its own value, e.g. IDB_MODEL_238 is 238, so renumbering one leaves its name
// out of step.
#define IDB_MODEL_205                   205
#define IDB_MODEL_224                   224
#define IDB_MODEL_231                   231
#define IDB_MODEL_232                   232
#define IDB_MODEL_233                   233
#define IDB_MODEL_234                   234
#define IDB_MODEL_238                   238
#define IDB_MODEL_239                   239
#define IDB_MODEL_240                   240

// Controls of the main window
#define IDC_CATEGORIES                  1005
// These need be unique only within the main window's dialog; 1153 here also names
// IDC_SELECTDB_MODEL in printerdlg_res.h.
#define IDC_ELEMENTS                    1008
#define IDC_VALUES                      1009
#define IDC_SEARCH_ELEMENT              1010
#define IDC_ELEMENT_IDS                 1014
#define IDC_INSERT_ELEMENT              1019
#define IDC_MODIFY_ELEMENT              1021
#define IDC_DELETE_ELEMENT              1022
#define IDC_LOGOS                       1078
#define IDC_DATABASE_OPTIONS            1079
#define IDC_COPY_ELEMENT                1089
#define IDC_OPEN_PRINTER                1093
#define IDC_OPEN_DISK                   1096
#define IDC_EXPORT_CATEGORY             1098
#define IDC_EXPORT_DATABASE             1099
#define IDC_OPEN_DEFAULT                1107
#define IDC_SAVE_PRINTER                1108
#define IDC_PROGRESS                    1109
#define IDC_STOP                        1110
#define IDC_PROGRESS2                   1111
#define IDC_DATABASE_NAME               1119
#define IDC_REFRESH                     1120
#define IDC_PRINTER_NAME                1121
#define IDC_STATUS                      1122
#define IDC_SAVE_DISK                   1123
#define IDC_MODEL_NAME                  1125
#define IDC_MODEL_PICTURE               1126
#define IDC_NEW_DATABASE                1139
#define IDC_PRINTER_NAME_LABEL          1153
#define IDC_MULTIPLE_ZEROINGS           1154
#define IDC_ETHERNET_SETTINGS           1155
#define IDC_CHANGE_PRINTER_NAME         1157
#define IDC_SCROLL_TEXT                 1192
#define IDC_DATABASE_VERSION            1227

// String table
#define IDS_ABOUTBOX                            101
// The whole program has one string table, so every IDS_ value across resource.h, elemdlg_res.h and
// ethernet_res.h must be distinct; the runs interleave, e.g. 252 is in elemdlg_res.h and 255 and
// 256 in ethernet_res.h, between 254 and 257 here.
#define IDS_ERROR                               102
#define IDS_ELEMENT_NOT_FOUND                   103
#define IDS_AGREEMENT                           104
#define IDS_COMPANY                             105
#define IDS_CUSTOMER                            106
#define IDS_DEPARTMENT                          107
#define IDS_DEPARTMENT_GROUP                    108
#define IDS_OPERATOR                            109
#define IDS_PAYMENT                             110
#define IDS_PLU                                 111
#define IDS_VAT_RATE                            112
#define IDS_VAT_RATE_GROUP                      113
#define IDS_DESCRIPTION                         114
#define IDS_VALUE                               115
#define IDS_ADDRESS_1                           116
#define IDS_TAX_NUMBER                          117
#define IDS_DISCOUNT                            118
#define IDS_MAXIMUM_BALANCE                     119
#define IDS_PRICE_LEVEL_1                       120
#define IDS_PRICE_LEVEL_2                       121
#define IDS_PRICE_LEVEL_3                       122
#define IDS_MINIMUM_PRICE                       123
#define IDS_MAXIMUM_PRICE                       124
#define IDS_DISCOUNTABLE                        125
#define IDS_REQUIRED_QUANTITY                   126
#define IDS_FIXED_PRICE_MENU                    127
#define IDS_SINGLE_ITEM                         128
#define IDS_DESCRIPTIVE                         129
#define IDS_CURRENCY                            130
#define IDS_EXCHANGE                            131
#define IDS_MAXIMUM_AMOUNT                      132
#define IDS_MAXIMUM_CHANGE                      133
#define IDS_ROUNDING                            134
#define IDS_EXTERNAL_CONFIRMATION               135
#define IDS_CASH_DRAWER_OPENING                 136
#define IDS_CASH_IN_DRAWER                      137
#define IDS_NOT_TAKEN_CORRESPONDING             138
#define IDS_ALLOW_CHANGE_CALCULATION            139
#define IDS_ALREADY_TAKEN                       140
#define IDS_MANAGER_KEY_REQUIRED                141
#define IDS_SUBTOTAL_REQUIRED                   142
#define IDS_ALLOW_NEGATIVE_TRANSACTION          143
#define IDS_ALLOW_MIXED_PAYMENT                 144
#define IDS_PROMOTION                           145
#define IDS_HEADING                             146
#define IDS_MODIFIER                            147
#define IDS_ROUNDING_2                          148
#define IDS_UNIT                                149
#define IDS_MAXIMUM_VALUE                       150
#define IDS_INCREMENTAL_AMOUNT                  151
#define IDS_AS_PERCENTAGE                       152
#define IDS_MANUAL_INPUT                        153
#define IDS_PRINT_DETAILS                       154
#define IDS_RECURRENT                           155
#define IDS_SYMBOL                              156
#define IDS_NUMBER_NOT_VALID                    158
#define IDS_ID_EMPTY                            159
#define IDS_ID_EXISTS                           161
#define IDS_FIELD_VALUE_MISSING                 162
#define IDS_ID                                  163
#define IDS_RATE                                164
#define IDS_YES                                 165
#define IDS_NO                                  166
#define IDS_NOT_REGULAR_BMP_FILE                167
#define IDS_LOGOS_SUFFIX                        168
#define IDS_REMOTE_PRINTER                      169
#define IDS_PASSWORD_TOO_SHORT                  170
#define IDS_ADDRESS_2                           171
#define IDS_TOO_MANY_ELEMENTS                   172
#define IDS_NOT_SQLITE_DATABASE                 173
#define IDS_LOGO_ALREADY_EXISTS_OVERWRITE       175
#define IDS_DISPLAYING_OPTIONS                  176
#define IDS_REMOTE_PRINTER_OPTIONS              177
#define IDS_PRINTING_OPTIONS                    178
#define IDS_WORKING_OPTIONS                     179
// The table-name strings run 180 to 191 and continue with IDS_TABLE_UNIT at 224 and
// IDS_TABLE_HEADER2 at 251, so they can't be assumed consecutive.
#define IDS_TABLE_AGREEMENT                     180
#define IDS_TABLE_COMPANY                       181
#define IDS_TABLE_CUSTOMER                      182
#define IDS_TABLE_DEPARTMENT                    183
#define IDS_TABLE_DEPTGROUP                     184
#define IDS_TABLE_OPERATOR                      185
#define IDS_TABLE_PAYMENT                       186
#define IDS_TABLE_TAX                           187
#define IDS_TABLE_TAXGROUP                      188
#define IDS_TABLE_HEADERINT                     189
#define IDS_TABLE_MODIFIER                      190
#define IDS_TABLE_REMOTEPRINTER                 191
#define IDS_FILE_IN_USE                         192
#define IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE    193
#define IDS_CHECK_TABLE                         194
#define IDS_NOT_VALID_DATABASE                  195
#define IDS_LOGOS_DIRECTORY_DOES_NOT            196
#define IDS_DATABASE_DIRECTORY_DOES_NOT         197
#define IDS_IMPOSSIBLE_COPY_DATABASE_SELECTED   198
#define IDS_IMPOSSIBLE_FIND_COPY_DEFAULT        200
#define IDS_PROGRAM_TITLE                       201
#define IDS_STATUS_EXPORT                       202
#define IDS_STATUS_DELETION                     203
#define IDS_STATUS_LOADING                      204
#define IDS_CONFIRM_REMOVAL                     205
#define IDS_IMPOSSIBLE_CREATE_TEMPORARY_DIRECTORY 206
#define IDS_IMPOSSIBLE_FIND_COPY_TEMPORARY      207
#define IDS_IMPOSSIBLE_RENAME_TEMPORARY_DATABASE 208
#define IDS_IMPOSSIBLE_SAVE_SELECTED_PATH       209
#define IDS_IMPOSSIBLE_RENAME_TEMPORARY_FILE    210
#define IDS_SAVE_BEFORE_PROCEEDING              211
#define IDS_SAVE_BEFORE_EXIT                    212
#define IDS_EXPORT_FILTER                       213
// The help strings form one run from 214 to 223.
#define IDS_HELP_FILE                           214
#define IDS_HELP_OUT_OF_RESOURCES               215
#define IDS_HELP_ACCESS_DENIED                  216
#define IDS_HELP_ASSOC_INCOMPLETE               217
#define IDS_HELP_DLL_NOT_FOUND                  218
#define IDS_HELP_FILE_NOT_FOUND                 219
#define IDS_HELP_NO_ASSOC                       220
#define IDS_HELP_OUT_OF_MEMORY                  221
#define IDS_HELP_PATH_NOT_FOUND                 222
#define IDS_HELP_GENERIC_ERROR                  223
#define IDS_TABLE_UNIT                          224
#define IDS_FILE_IN_USE_EXPORT                  225
#define IDS_FORCE_SUBTOTAL                      226
#define IDS_ITALIC                              227
#define IDS_BOLD                                228
#define IDS_CHARS42                             229
#define IDS_HEIGHT                              230
#define IDS_WIDTH                               231
#define IDS_SUCCESSFULLY_SAVED                  232
#define IDS_DATABASE_FILTER                     233
#define IDS_BITMAP_FILTER                       234
#define IDS_CREATE_DATABASE_RETRY               235
#define IDS_CREDIT                              236
#define IDS_STATUS_CREATION                     237
#define IDS_CONFIRM_CREATION_ABORT              238
#define IDS_CASH_DRAWER_NUMBER_USED             239
#define IDS_NO_CASH_DRAWER                      240
#define IDS_TOO_MANY_RESULTS                    241
#define IDS_VERSION_NOT_SUPPORTED               242
#define IDS_VALUE_OUT_OF_RANGE                  243
#define IDS_PRINTER_DATABASE_CORRUPTED          244
#define IDS_QUOTE_NOT_ADMITTED                  245
#define IDS_INTEGRITY_CHECK_FAILED              246
#define IDS_IMPOSSIBLE_GET_FREE_DISK            247
#define IDS_DISK_SPACE_LOW                      248
#define IDS_DISK_SPACE_NOT_ENOUGH               249
#define IDS_INVOICE_HEADING                     250
#define IDS_TABLE_HEADER2                       251
// These pair with IDS_VAT_RATE_1 at 252 in elemdlg_res.h, so the three VAT labels run 252 to 254.
#define IDS_VAT_RATE_2                          253
#define IDS_VAT_RATE_3                          254
#define IDS_PRINTER_DATABASE_OLDER              257
#define IDS_NO_PRINTER_SELECTED                 259
#define IDS_UNABLE_SEARCH_ETHERNET_PRINTERS     260
#define IDS_UNABLE_VISUALIZE_LOGOS_ETHERNET     261
#define IDS_UNABLE_ADD_LOGO                     263
#define IDS_UNABLE_DELETE_SELECTED_LOGO         264
#define IDS_ADDRESS_3                           266
#define IDS_TAX_NUMBER_2                        267
#define IDS_SERVICES                            268
#define IDS_AVAILABLE_PIECES                    269
#define IDS_VALUE_DIGITS                        270
#define IDS_IMPOSSIBLE_OPEN_FILE_DATA           271
#define IDS_IMPOSSIBLE_CREATE_ETHERNET_CONNECTION 272
#define IDS_CONFIRM_SCROLL_CHANGE               273
#define IDS_IMPOSSIBLE_DELETE_PREVIOUS_CONFIGURATION 274
#define IDS_IMPOSSIBLE_DELETE_ETHERNET_CONFIG   275
#define IDS_IMPOSSIBLE_SAVE_FILES_ETHERNET      276
#define IDS_IMPOSSIBLE_SAVE_DESTINATION_DISK    277
#define IDS_IMPOSSIBLE_CREATE_FILES_TEMP        278
#define IDS_FILE_CORRECTLY_SAVED                279
// Listed out of order as 302, 310 and 301; the value is all that matters.
#define IDS_DATABASE_IN_USE                     302
#define IDS_FILE_CHANGED_BY_OTHER               310
// The zeroing window loads this as the heading of its list's only column, 200 pixels wide.
#define IDS_ZEROING_TYPE                        301

// Controls of the About box
#define IDC_ABOUT_VERSION               1134
// 1137 is also IDC_HEAD_ITALIC in elemdlg2_res.h, which works only while the About box and the
// heading dialog stay separate.
#define IDC_ABOUT_COMPANY               1135
#define IDC_ABOUT_WEB                   1136
#define IDC_ABOUT_MAIL                  1137
