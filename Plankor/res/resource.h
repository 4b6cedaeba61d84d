// Symbolic ids of the keyboard designer's resources.
#pragma once

// Dialogs
#define IDD_PLANKOR_DIALOG              102
// Dialog template ids only have to differ from other dialog templates, because Windows finds a
// resource by type and id together.
#define IDD_KEYBOARD_SELECT             158
#define IDD_PASSWORD                    266
#define IDD_PARAMETER                   167
#define IDD_KEY_SETTING                 265
#define IDD_JOIN                        213

// Icons and cursors
#define IDR_MAINFRAME                   128
#define IDI_HELP_BUTTON                 183
#define IDI_OPTIONS_BUTTON              185
#define IDI_PRINT_BUTTON                186
#define IDI_EDIT_KEY                    198
#define IDI_DELETE_KEY                  210
#define IDI_PREVIOUS_ID                 193
#define IDI_NEXT_ID                     194
#define IDC_CURSOR_LIST_DRAG            165
#define IDC_CURSOR_KEY_DRAG             166

// Bitmaps: the keyboard pictures of the models
#define IDB_KEYBOARD_MODEL0             131
// The model bitmaps are not in numeric order (model 3 is 288, model 4 is 275). Model n's picture
// therefore cannot be reached by adding n to IDB_KEYBOARD_MODEL0, so each id has to be named or
// kept in a table.
#define IDB_KEYBOARD_MODEL1             161
#define IDB_KEYBOARD_MODEL2             246
#define IDB_KEYBOARD_MODEL3             288
#define IDB_KEYBOARD_MODEL4             275
#define IDB_KEYBOARD_MODEL5             290
#define IDB_KEYBOARD_MODEL6             294
#define IDB_KEYBOARD_MODEL7             302
#define IDB_KEYBOARD_MODEL8             346
// A bitmap the main window attaches at start; the program has none of this id.
#define IDB_NO_KEYBOARD_PICTURE         148
// Decorations
#define IDB_EMBLEM                      182
#define IDB_UNION_MODE                  221
// Display pictures of the keyboards with display: first of six states
#define IDB_DISPLAY2_SHOWN              253
#define IDB_DISPLAY2_HIDDEN             259
#define IDB_DISPLAY4_SHOWN              276
#define IDB_DISPLAY4_HIDDEN             282
// Panel-key pictures of the touch keyboard: 329 to 343
#define IDB_PANEL_FIRST                 329
#define IDB_PANEL_LAST                  343

// Template databases (type DATABASE)
#define IDR_STRUCTURE_MODEL0            267
// These are out of order too: the run 267 to 269 jumps to 289 for model 3, and model 4 falls back
// to 274.
#define IDR_STRUCTURE_MODEL1            268
#define IDR_STRUCTURE_MODEL2            269
#define IDR_STRUCTURE_MODEL3            289
#define IDR_STRUCTURE_MODEL4            274
#define IDR_STRUCTURE_MODEL5            291
#define IDR_STRUCTURE_MODEL6            293
#define IDR_STRUCTURE_MODEL7            313
#define IDR_STRUCTURE_MODEL8            345
#define IDR_KEYBOARD_MODEL0             270
// There are seven keyboard template ids against nine structure templates, so no fixed offset maps
// a model number to its keyboard template.
#define IDR_KEYBOARD_MODEL135           271
#define IDR_KEYBOARD_MODEL2             272
#define IDR_KEYBOARD_MODEL4             273
#define IDR_KEYBOARD_MODEL6             292
#define IDR_KEYBOARD_MODEL7             312
#define IDR_KEYBOARD_MODEL8             344

// Controls of the main window
#define IDC_FUNCTION_TEXT               1005
#define IDC_EDIT_KEY                    1011
#define IDC_NEW_PROJECT                 1019
#define IDC_PROJECT_NAME                1020
// 1028 is also IDC_FIT_TEXT in the key face editors. That is allowed only while the two stay in
// different dialogs, because a control id has to be unique only inside its own dialog.
#define IDC_OPEN_PROJECT                1028
#define IDC_SAVE_PROJECT                1030
#define IDC_SAVE_PROJECT_AS             1031
#define IDC_DELETE_KEY                  1032
#define IDC_OPTIONS                     1033
#define IDC_COMMANDS_DISK               1044
#define IDC_COMMANDS_PRINTER            1045
#define IDC_LAYER_LABEL                 1046
#define IDC_FUNCTIONS_LABEL             1047
#define IDC_LAYER                       1048
#define IDC_FUNCTIONS                   1051
#define IDC_FUNCTION_LABEL              1055
#define IDC_MODIFY_PARAMETER            1060
#define IDC_SAVE_KEYBOARD_PRINTER       1063
#define IDC_DELETE_KEY_FUNCTION         1066
#define IDC_DELETE_LAYER_FUNCTIONS      1067
#define IDC_ASSOCIATE_FUNCTION          1068
#define IDC_PRINT                       1083
#define IDC_UNION_MODE                  1096
#define IDC_JOIN_MERGE                  1097
#define IDC_JOIN_SPLIT                  1098
// 1101 is also IDC_DELETE_SYMBOL, and IDC_DEMO_LABEL's 1109 is also IDC_KEY_FUNCTION0. Both pairs
// rely on the same one-id-per-dialog rule.
#define IDC_OPEN_DEFAULT_PROJECT        1101
#define IDC_VERSION_GROUP               1106
#define IDC_VERSION_LABEL               1107
#define IDC_BETA_LABEL                  1108
#define IDC_DEMO_LABEL                  1109
#define IDC_STATISTICS                  1140
#define IDC_PROJECT_NAME_LABEL          1146

// Controls of the keyboard selection
#define IDC_KEYBOARD_MODEL              1001
#define IDC_KEYBOARD_LABEL              1145
// Key rectangles 150 to 229 (key n has id 149 + n) and the display picture
#define IDC_KEY_FIRST                   150
#define IDC_KEY_LAST                    229
#define IDC_DISPLAY_PICTURE             230

// Strings
#define IDS_ABOUTBOX                    101
// String 102 shares its number with dialog 102, and string 291 with bitmap and template 291. They
// don't clash because each resource type has its own id space.
#define IDS_PROJECT_FILTER              102
#define IDS_CAPTION                     103
#define IDS_OVERWRITE_PROJECT           107
#define IDS_CORRUPT_PROJECT             108
#define IDS_PICTURE_TOO_LARGE           291
#define IDS_TEMP_FILES_FAILED           109
#define IDS_TEMP_FOLDER_FAILED          110
#define IDS_PROJECT_FILES_FAILED        113
#define IDS_COMMAND_FILTER              114
#define IDS_NOT_COMMAND_DATABASE        115
#define IDS_TABLE_PROGRAMMING           116
#define IDS_TABLE_NORMALRUN             117
#define IDS_SAVE_BEFORE_CONTINUE        120
#define IDS_DELETE_LAYER_SETTINGS       123
#define IDS_NOT_SQLITE                  127
#define IDS_SAVE_BEFORE_EXIT            121
#define IDS_SAVED                       139
#define IDS_SAVE_FAILED_CONTINUE        140
#define IDS_SAVE_FAILED                 141
#define IDS_PASSWORD_LENGTH             167
#define IDS_PASSWORD_MISMATCH           168
#define IDS_PASSWORD_WRONG              170
#define IDS_PASSWORD_NEW                171
#define IDS_NOT_INSTALLED               175
#define IDS_COMMANDS_UPDATE             158
#define IDS_OVERWRITE_DEFAULT           164
#define IDS_COMMANDS_INCOMPATIBLE       165
#define IDS_KEYBOARD_UNSUPPORTED        169
#define IDS_STATISTICS_QUESTION         186
#define IDS_COMMANDS_NOT_TOUCH          191
#define IDS_FACE_RENAME_FAILED          154
#define IDS_UNION_KEEP_QUESTION         155
#define IDS_LAYOUT_SAVE_FAILED          156
#define IDS_UNION_START_FAILED          157
#define IDS_HELP_FILE                   143
#define IDS_OTHER_PAYMENTS              161
// These eight layer strings run from 210 to 217 without a gap.
#define IDS_LAYER_NORMAL1               210
#define IDS_LAYER_NORMAL2               211
#define IDS_LAYER_PROGRAMMING1          212
#define IDS_LAYER_PROGRAMMING2          213
#define IDS_FUNCTIONS_COLUMN            214
#define IDS_LAYER_MAIN                  215
#define IDS_LAYER_SECOND                216
#define IDS_LAYER_PANEL1_MAIN           217
#define IDS_PARAM                       223
// Seven strings, 224 to 230 inclusive. The two report strings follow at 231 and 232, so a loop
// that stops at IDS_VIEW_LAST leaves them out.
#define IDS_VIEW_FIRST                  224
#define IDS_VIEW_LAST                   230
#define IDS_REPORT_NORMAL               231
#define IDS_REPORT_HISTORICAL           232
// 233 to 278 inclusive is forty-six strings. The three code prompts follow directly at 279 to 281.
#define IDS_LABEL_FIRST                 233
#define IDS_LABEL_LAST                  278
#define IDS_CUSTOMER_CODE               279
#define IDS_OPERATOR_CODE               280
#define IDS_AGREEMENT_CODE              281
#define IDS_NOT_ADMITTED_VALUE          118
#define IDS_ENTER_PARAMETER             119
#define IDS_TABLE_CUSTOMER              130
#define IDS_NOT_PRESENT_VALUE           137
#define IDS_DELETE_LAYER_QUESTION       142
#define IDS_ONLY_ADMITTED_VALUE         162
#define IDS_NO_DATABASE_VALUES          163
#define IDS_PANEL_KEY_NO_ASSIGN         185
#define IDS_STATISTICS_NO_ASSIGN        187
#define IDS_PANEL_KEY_NO_MODIFY         189
#define IDS_PANEL_KEY_NO_DELETE         190
#define IDS_FUNCTION                    283

// 0xE146 matches the value MFC gives ID_HELP, so help commands routed by the framework reach
// handlers bound to this name.
#define ID_HELP                         0xE146

// Controls of the parameter dialog
#define IDC_PARAM_CHARACTER             1056
#define IDC_PARAM_NUMBER                1057
#define IDC_PARAM_FUNCTION              1058
#define IDC_PARAM_SHOW                  1076
#define IDC_PARAM_NEXT                  1077
#define IDC_PARAM_PREVIOUS              1078
#define IDC_PARAM_DESCRIPTION           1079
#define IDC_PARAM_LIST                  1141

// Controls of the key setting dialog: the position text and the six function choices
#define IDC_KEY_FUNCTION0               1109
#define IDC_KEY_FUNCTION1               1110
#define IDC_KEY_FUNCTION2               1111
#define IDC_KEY_FUNCTION3               1112
#define IDC_KEY_FUNCTION4               1113
#define IDC_KEY_POSITION                1114
// 1115 is also IDC_PASSWORD_ENTRY. That stays valid only while the key setting and password
// controls sit in separate dialogs.
#define IDC_KEY_FUNCTION5               1115

// Controls of the password dialog
#define IDC_PASSWORD_ENTRY              1115
#define IDC_PASSWORD_CONFIRM            1116
#define IDC_PASSWORD_CONFIRM_LABEL      1117
#define IDC_PASSWORD_CURRENT            1118
#define IDC_PASSWORD_CURRENT_LABEL      1119
#define IDC_PASSWORD_ENTRY_LABEL        1120

// The key face editors (KeyFaceEditors.rc)
#define IDD_BUTTON_MODIFY               149
#define IDD_BUTTON_TOUCH_MODIFY         328
#define IDC_APPLY_TEXT                  3
#define IDC_KEY_CANVAS                  1012
#define IDC_ADD_TEXT                    1013
#define IDC_SELECT_FONT                 1014
#define IDC_FACE_TEXT                   1015
#define IDC_KEY_TITLE                   1016
#define IDC_BACKGROUND_COLOR            1017
#define IDC_BACKGROUND_IMAGE            1018
#define IDC_MODIFY_TEXT                 1021
#define IDC_DELETE_TEXT                 1022
#define IDC_ADAPT_TEXT                  1023
#define IDC_EASY_MOVE                   1024
#define IDC_DELETE_ALL_TEXTS            1025
#define IDC_CENTER_HORIZONTALLY         1026
#define IDC_CENTER_VERTICALLY           1027
#define IDC_FIT_TEXT                    1028
#define IDC_ADD_SYMBOL                  1100
#define IDC_DELETE_SYMBOL               1101
#define IDC_TEXT_TOOLS                  1104
#define IDC_SYMBOL_TOOLS                1105
#define IDC_FONT_SIZE                   1134
#define IDC_BACKGROUND_LIST             1135
#define IDC_KEY_TYPE                    1136
#define IDC_APPLY_FACE_TEXT             1137
#define IDC_PASTE_TEXT                  1142
#define IDC_ELEMENT_DESCRIPTION         1144
#define IDC_TEXT_LABEL                  1147
#define IDC_FONT_LABEL                  1148
#define IDC_COLOR_LABEL                 1149
#define IDC_TYPE_LABEL                  1150
#define IDC_ARROW_LABEL                 1151
// Editor icons and main-window icons share the icon id space. Checked one by one, the editor set
// (201 to 233) reuses none of the main set (183, 185, 186, 193, 194, 198, 210).
#define IDI_BACKGROUND_COLOR            201
#define IDI_MODIFY_TEXT                 203
#define IDI_ADD_TEXT                    204
#define IDI_DELETE_TEXT                 205
#define IDI_SELECT_FONT                 206
#define IDI_CENTER_HORIZONTALLY         207
#define IDI_CENTER_VERTICALLY           208
#define IDI_DELETE_ALL_TEXTS            209
#define IDI_BACKGROUND_IMAGE            212
#define IDI_ADD_SYMBOL                  231
#define IDI_DELETE_SYMBOL               232
#define IDI_ADAPT_TEXT                  233
// The font-size strings are not a run: small is 105 while medium to extra large are 172 to 174. A
// loop over all four cannot start at IDS_FONT_SMALL.
#define IDS_FONT_SMALL                  105
#define IDS_NOT_BMP                     106
#define IDS_BITMAP_FILTER               138
#define IDS_SYMBOL_FAILED               159
#define IDS_FONT_MEDIUM                 172
#define IDS_FONT_LARGE                  173
#define IDS_FONT_EXTRA_LARGE            174
#define IDS_WARNING                     192
#define IDS_TOO_LONG_15                 193
#define IDS_TOO_LONG_21                 194
// No other string id lies between 197 and 206 or between 206 and 210. The colour strings can
// therefore use up to nine ids from 197, and the key types up to four from 206, before meeting
// another string.
#define IDS_COLOR_FIRST                 197
#define IDS_KEY_TYPE_FIRST              206
#define IDS_KEY                         282
#define IDS_CHART_PANEL_FACE            188
